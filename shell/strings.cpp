/*
 * Copies, cuts, edits and builds byte strings for callers that parse settings or report progress.
 * Some helpers return a new string, while replace_all and the two trims edit the caller's string
 * in place and return a reference to it, so that calls can be chained. The trims share the
 * header's inline blank test, and to_upper its inline byte rule, so callers that test single bytes
 * agree with them.
 */
#include "shell/strings.h"

#include <cstdarg>
#include <cstdio>

std::string to_upper(std::string text) {
  for (char& c : text) c = upper_byte(c);
  return text;
}

std::vector<std::string> split(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  if (delimiter.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  std::size_t start = 0;
  std::size_t end = 0;
  // For "a,,b" the pieces are "a" and "b": the middle search finds end equal to start, and nothing
  // is pushed. A delimiter at the end puts start at text.size(), which ends the loop.
  do {
    end = text.find(delimiter, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + delimiter.size();
  } while (end < text.size() && start < text.size());
  return pieces;
}

std::string& replace_all(std::string& text, const std::string& pattern, const std::string& replacement) {
  if (pattern.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(pattern, at)) != std::string::npos) {
    text.replace(at, pattern.size(), replacement);
    // Stepping over the inserted text keeps a replacement that contains the pattern, such as "a"
    // by "aa", from being matched again without end.
    at += replacement.size();
  }
  return text;
}

std::string& trim_left(std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank_byte(text[i])) ++i;
  text.erase(0, i);
  return text;
}

std::string& trim_right(std::string& text) {
  std::size_t n = text.size();
  while (n > 0 && is_blank_byte(text[n - 1])) --n;
  text.erase(n);
  return text;
}

std::string shown_piece(const std::string& piece) {
  constexpr std::size_t kShown = 40;
  std::string out;
  for (std::size_t k = 0; k < piece.size() && k < kShown; ++k) {
    // Without the unsigned cast, a byte above 0x7f could be negative and print as more than two
    // hex digits.
    const unsigned char c = static_cast<unsigned char>(piece[k]);
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (piece.size() > kShown) out += "...";
  return out;
}

std::string listed(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t k = 0; k < words.size(); ++k)
    text += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
  return text;
}

std::string formatted(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  // The measuring pass uses up args, so the second pass needs its own copy. The extra byte holds
  // the terminating zero and is cut off afterwards; a formatting error gives "".
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}
