// Shared mechanics of the reactor block's declarations: names formed from
// their templates, and a definer that numbers the block's variables or
// equations from 1 in definition order, hands each to the host and answers
// its host position (offset + local number).  A definition the host refuses
// stops nothing: its position is answered all the same and the numbering
// goes on, and the definer remembers that one failed.
#pragma once
#include <cstdarg>
#include <string>

class KZEORXR;

// Names from their templates, formed in one buffer that every definition
// reuses: each %s takes a text, each %d an int (no other conversion); any
// length.  The name lives until the next one is formed.
class NameBuffer {
 public:
  const char* name(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::string text_;
};

class VariableDefiner : public NameBuffer {
 public:
  VariableDefiner(KZEORXR& block, int offset) : block_(block), offset_(offset) {}
  // Defines the next variable (upper bound 1e20) and answers its position.
  int define(const char* name, double lower, const char* unit, double value, const char* statusWord);
  int count() const { return next_ - 1; }
  bool failed() const { return failed_; }

 private:
  KZEORXR& block_;
  int offset_;
  int next_ = 1;
  bool failed_ = false;
};

class EquationDefiner : public NameBuffer {
 public:
  EquationDefiner(KZEORXR& block, int offset) : block_(block), offset_(offset) {}
  int define(const char* name);
  int count() const { return next_ - 1; }
  bool failed() const { return failed_; }

 private:
  KZEORXR& block_;
  int offset_;
  int next_ = 1;
  bool failed_ = false;
};
