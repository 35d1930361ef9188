// Shared mechanics of the reactor block's declarations: names formed from
// their templates, and a definer that numbers the block's variables or
// equations from 1 in definition order, hands each to the host and answers
// its host position (offset + local number).  A definition the host refuses
// stops nothing: its position is answered all the same and the numbering
// goes on, and the definer remembers that one failed.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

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

// What both definers share: the numbering from 1, the host offset and
// whether a definition failed.
class Definer : public NameBuffer {
 public:
  int count() const { return next_ - 1; }
  bool failed() const { return failed_; }

 protected:
  Definer(KZEORXR& block, int offset) : block_(block), offset_(offset) {}
  // Notes the host's status of the definition just made and answers its
  // position; the next definition takes the next number.
  int taken(long long status) {
    failed_ = failed_ || status != 0;
    return offset_ + next_++;
  }

  KZEORXR& block_;
  int offset_;
  int next_ = 1;
  bool failed_ = false;
};

class VariableDefiner : public Definer {
 public:
  // Lists the position of every fixed ("CONST") variable it defines in
  // `fixed`, emptied first.
  VariableDefiner(KZEORXR& block, int offset, std::vector<int>& fixed) : Definer(block, offset), fixed_(fixed) {
    fixed_.clear();
  }
  // Defines the next variable (upper bound 1e20) and answers its position.
  int define(const char* name, double lower, const char* unit, double value, const char* statusWord);

 private:
  std::vector<int>& fixed_;
};

class EquationDefiner : public Definer {
 public:
  EquationDefiner(KZEORXR& block, int offset) : Definer(block, offset) {}
  int define(const char* name);
};
