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

std::string formatted(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
