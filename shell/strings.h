// Byte-string helpers shared by every part that reads text or builds names.
// No locale is involved: letters are the bytes 'a' to 'z', white space the
// bytes 9 to 13 and 32.
#pragma once
#include <string>
#include <vector>

std::string to_upper(std::string text);
// One byte of to_upper.
inline char upper_byte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
// The non-empty pieces between non-overlapping occurrences of the delimiter,
// left to right.  An empty delimiter gives the whole text as one piece (or
// none, for an empty text).
std::vector<std::string> split(const std::string& text, const std::string& delimiter);
std::string& replace_all(std::string& text, const std::string& pattern, const std::string& replacement);
std::string& trim_left(std::string& text);
std::string& trim_right(std::string& text);

// A piece of text as a progress line shows it: each byte outside the
// printable ASCII range as \xHH, and at most its first 40 bytes, then
// "...".
std::string shown_piece(const std::string& piece);

// Words as a sentence lists them: "a", "a and b", "a, b and c" ("" for
// none).
std::string listed(const std::vector<std::string>& words);

// printf's formatting into a string of any length.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The white space of the two trims.
inline bool is_blank_byte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
