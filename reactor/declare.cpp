#include "reactor/declare.h"

#include <charconv>
#include <cstring>

#include "reactor/kzeorxr.h"

// The templates hold only %s and %d: formatted here by appending, which
// costs a fraction of the C library's formatting for the block's 100,000
// and more names.
const char* NameBuffer::name(const char* format, ...) {
  std::string& out = text_;
  out.clear();
  va_list args;
  va_start(args, format);
  for (const char* c = format; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      out.append(va_arg(args, const char*));
      ++c;
    } else if (c[0] == '%' && c[1] == 'd') {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, va_arg(args, int)).ptr;
      out.append(digits, end);
      ++c;
    } else {
      out.push_back(*c);
    }
  }
  va_end(args);
  return out.c_str();
}

int VariableDefiner::define(const char* name, double lower, const char* unit, double value, const char* statusWord) {
  long long status = 0;
  block_.define_var(name, lower, 1e20, next_, unit, status, value, statusWord);
  const int position = taken(status);
  if (std::strcmp(statusWord, "CONST") == 0) fixed_.push_back(position);
  return position;
}

int EquationDefiner::define(const char* name) {
  long long status = 0;
  block_.define_eqn(name, next_, status, 1);
  return taken(status);
}
