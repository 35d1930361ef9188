// Names inside the host stand-in: the host compares block, variable and
// port names without regard to the letter case of a to z.
#pragma once
#include <string>

namespace kolv {

inline std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace kolv
