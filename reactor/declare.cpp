#include "reactor/declare.h"

#include <cstdio>

#include "reactor/kzeorxr.h"

std::string format_name(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n));
    std::vsnprintf(&out[0], out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

int VariableDefiner::define(const std::string& name, double lower, const char* unit, double value,
                            const char* statusWord) {
  long long status = 0;
  block_.define_var(name.c_str(), lower, 1e20, next_, unit, status, value, statusWord);
  failed_ = failed_ || status != 0;
  return offset_ + next_++;
}

int EquationDefiner::define(const std::string& name) {
  long long status = 0;
  block_.define_eqn(name.c_str(), next_, status, 1);
  failed_ = failed_ || status != 0;
  return offset_ + next_++;
}
