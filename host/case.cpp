/*
 * Turns the text of a case into lists of blocks, connections and values, and then applies those
 * lists to a flowsheet. read() checks the path and hands the open stream to parse(), which fills
 * the lists without touching a flowsheet; build() comes after and makes the blocks, lays out and
 * declares the sheet, connects, and sets values. Both go on past a faulty statement and gather
 * errors in errors_, comparing its size with the size at entry to decide whether they succeeded.
 * Notes that are no errors are collected with their line numbers and put in file order at the end
 * of build().
 */
#include "kolv/case.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "names.h"

namespace kolv {

namespace {

// The cast matters for bytes above 127, as in UTF-8 text: where char is signed they are negative,
// and isspace is undefined for them.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// As upper() does it, for one character.
char upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Offsets into the line, end exclusive, rather than copies, so that parse can also cut out a
// stretch of several words with the blanks between them.
struct Word {
  std::size_t begin, end;
};

// For "  a bc" the result is {2, 3} and {4, 6}; a blank or empty line gives no words.
std::vector<Word> words_of(const std::string& text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    // Blanks at the end of the line lead here; without this stop an empty word would be added.
    if (i == text.size()) break;
    const std::size_t begin = i;
    while (i < text.size() && !blank(text[i])) ++i;
    words.push_back({begin, i});
  }
  return words;
}

std::string trimmed(const std::string& text, std::size_t begin, std::size_t end) {
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

enum class Number { Read, NotANumber, OutOfRange };

// A decimal number written out in full, within the range of a double.
// Hexadecimal, "inf" and "nan" are no numbers; a number beyond the largest
// double, and a nonzero one so small that it would read as 0, are out of
// range (one that reads as a subnormal double is still read).
Number read_number(const std::string& word, double& value) {
  // Filters first because strtod itself accepts "0x10", "inf" and "nan".
  if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string::npos) return Number::NotANumber;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.2.3" ends after "1.2" and is refused
  // as a whole.
  if (end != word.c_str() + word.size()) return Number::NotANumber;
  if (std::isinf(v)) return Number::OutOfRange;
  if (!std::isfinite(v)) return Number::NotANumber;
  if (v == 0.0) {
    // Zero only when every digit before the exponent is.
    const std::size_t exponent = word.find_first_of("eE");
    // Tells a written zero from an underflow: "0.00e5" has no nonzero digit before the exponent
    // and is read as 0, while "1e-400" has a 1 there and is out of range. Without an exponent the
    // whole word is searched.
    if (word.substr(0, exponent).find_first_of("123456789") != std::string::npos) return Number::OutOfRange;
  }
  value = v;
  return Number::Read;
}

// Whether a full variable name matches a pattern upper-cased, in which '*'
// stands for any run of characters; letter case is ignored.  One pass over
// the name with one point to go back to: no copy, no recursion.
bool matches(const std::string& pattern, const std::string& name) {
  // Only the last '*' needs a way back. For "A*C" and "ABCXC", the '*' first stands for "B" and C
  // matches at index 2, but the pattern then ends too soon; the search resumes at index 3, passes
  // X, and matches the final C.
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == upper_char(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string counted(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "a/b" gives "a", "b" gives "." and "/b" gives "/"; without the case for a slash at 0 the last
// would give an empty path.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string Case::where(int line) const {
  return shown(file_, kShownPath) + (line > 0 ? ":" + std::to_string(line) : std::string());
}

void Case::fail(int line, const std::string& kind, const std::string& text) {
  errors_.add(kind, where(line) + ": " + text);
}

// The file name is stored before anything can fail, since where() takes it from there.
bool Case::read(const std::string& path) {
  file_ = path;
  folder_ = folder_of(path);
  // Checked before opening because on Linux a folder can be opened as a stream and fails only when
  // read.
  const std::string problem = case_file_problem(path);
  if (!problem.empty()) {
    errors_.add(where(0) + ": cannot read: " + problem);
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    errors_.add(where(0) + ": cannot read: " + std::strerror(errno));
    return false;
  }
  return parse(in, path);
}

// Returns an empty string for a usable name. A '.' is refused because a value statement takes the
// block name up to its first dot, and a '*' because it marks a pattern.
std::string block_name_fault(const std::string& name) {
  const std::string quoted = "block name '" + shown(name) + "'";
  if (name.empty()) return quoted + " is empty";
  if (holds_control(name)) return quoted + " holds a control character";
  const std::size_t at = name.find_first_of(" .*");
  if (at == std::string::npos) return "";
  return quoted + (name[at] == ' ' ? " holds a blank" : std::string(" holds a '") + name[at] + "'");
}

// Appends to the lists without clearing them. A faulty statement is reported and left out, and the
// parse moves on to the next line.
bool Case::parse(std::istream& in, const std::string& file) {
  file_ = file;
  if (folder_.empty()) folder_ = folder_of(file);
  const std::size_t before = errors_.size();
  std::map<std::string, int> blockLines;  // upper-cased name -> line
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    // Left in place, the mark would become part of the first word and make the first statement
    // unknown.
    if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
    const std::size_t hash = text.find('#');
    // A '#' cuts the line even inside a word: "R1.K#2 5" becomes "R1.K" and is reported as having
    // no value.
    if (hash != std::string::npos) text.erase(hash);
    const std::vector<Word> words = words_of(text);
    if (words.empty()) continue;
    const std::string first = text.substr(words[0].begin, words[0].end - words[0].begin);
    if (first == "block") {
      if (words.size() < 3) {
        fail(line, "bad block statement", "a block statement reads: block NAME TYPE");
        continue;
      }
      CaseBlock b;
      b.name = text.substr(words[1].begin, words[1].end - words[1].begin);
      // The type runs to the end of the line, so it may hold blanks: "block R1 Plug Flow" has the
      // type "Plug Flow".
      b.type = trimmed(text, words[2].begin, text.size());
      b.line = line;
      if (const std::string fault = block_name_fault(b.name); !fault.empty()) {
        fail(line, "bad block name", fault);
        continue;
      }
      if (holds_control(b.type, true)) {
        fail(line, "bad block type", "block type '" + shown(b.type) + "' holds a control character");
        continue;
      }
      const std::string key = upper(b.name);
      const auto known = blockLines.find(key);
      if (known != blockLines.end()) {
        fail(line, "block made twice",
             "block " + shown(b.name) + " is already made at line " + std::to_string(known->second));
        continue;
      }
      // Entered only once the statement has passed its checks, so a refused block does not reserve
      // its name.
      blockLines.emplace(key, line);
      blocks_.push_back(std::move(b));
    } else if (first == "connect") {
      if (words.size() != 3) {
        fail(line, "bad connect statement", "a connect statement reads: connect FROM TO");
        continue;
      }
      // The names are not looked up yet, so a connect statement may stand before the blocks it
      // joins; build() finds unknown ones.
      connections_.push_back({text.substr(words[1].begin, words[1].end - words[1].begin),
                              text.substr(words[2].begin, words[2].end - words[2].begin), line});
    } else {
      const std::size_t dot = first.find('.');
      if (dot == std::string::npos || dot == 0) {
        fail(line, "unknown statement", "unknown statement '" + shown(first) + "'");
        continue;
      }
      if (words.size() < 2) {
        fail(line, "value statement without a value",
             "'" + shown(first, kShownFullName) + "' has no value: NAME.VARIABLE VALUE");
        continue;
      }
      // The last word is the value and all before it the variable, so "R1.T out 5" sets "R1.T out"
      // to 5.
      const Word last = words.back();
      CaseValue v;
      v.block = first.substr(0, dot);
      // Keeps the block name and dot in front, because patterns are matched against full variable
      // names.
      v.variable = trimmed(text, words[0].begin, last.begin);
      v.line = line;
      // Nothing follows the dot: "R1. 5" gives "R1.", of length 3, with the dot at 2.
      if (v.variable.size() == dot + 1) {
        fail(line, "value statement without a variable", "'" + shown(v.variable) + "' names no variable");
        continue;
      }
      const std::size_t star = v.variable.find('*');
      if (star != std::string::npos && star < dot) {
        fail(line, "bad pattern",
             "'" + shown(v.variable, kShownFullName) +
                 "' has a '*' in the block name: a pattern stands for variables of one block");
        continue;
      }
      v.pattern = star != std::string::npos;
      const std::string number = text.substr(last.begin, last.end - last.begin);
      // A continue in here leaves the switch and goes on with the next line of the file, so a
      // value that was not read is never stored.
      switch (read_number(number, v.value)) {
        case Number::Read:
          break;
        case Number::NotANumber:
          fail(line, "value not a finite number", "'" + shown(number) + "' is not a finite number");
          continue;
        case Number::OutOfRange:
          fail(line, "value out of range",
               "'" + shown(number) + "' is out of range: a nonzero value lies between 4.9e-324 and 1.8e308 in size");
          continue;
      }
      values_.push_back(std::move(v));
    }
  }
  // The normal end of the file does not set bad(); only a failed read does.
  if (in.bad()) errors_.add(where(0) + ": read error");
  errors_.close();
  // Said only when nothing else went wrong, as refused block statements also leave the list empty.
  if (blocks_.empty() && errors_.size() == before) errors_.add(where(0) + ": the case makes no block");
  return errors_.size() == before;
}

// Moves the sheet's errors over and clears them there, so the next failure does not report them
// again. With a line above 0 they gain that position and kind; otherwise they go in as they are.
void Case::take_sheet_errors(Flowsheet& sheet, int line, const std::string& kind) {
  for (const auto& e : sheet.errors()) {
    if (line > 0)
      fail(line, kind, e);
    else
      errors_.add(e);
  }
  sheet.clear_errors();
}

// Each stage relies on the one before, so errors are checked between them. When it returns false,
// the sheet keeps what was already done to it.
bool Case::build(Flowsheet& sheet, Stage stage) {
  const std::size_t before = errors_.size();
  calcWarning_.clear();
  notes_.clear();
  noteLines_.clear();
  sheet.clear_errors();
  for (const auto& b : blocks_) {
    if (!sheet.add_block(b.type, b.name)) take_sheet_errors(sheet, b.line, "block not made");
  }
  errors_.close();
  if (errors_.size() != before) return false;
  if (!sheet.layout()) {
    take_sheet_errors(sheet, 0, "");
    return false;
  }
  if (stage == Stage::Layout) return true;
  if (!sheet.declare()) {
    take_sheet_errors(sheet, 0, "");
    return false;
  }
  auto block_at = [&](const std::string& name, int line) {
    const int i = sheet.find_block(name);
    if (i < 0) fail(line, "unknown block", "unknown block '" + shown(name) + "'");
    return i;
  };
  for (const auto& c : connections_) {
    // Both ends are looked up before either is tested, so two unknown names give two errors.
    const int from = block_at(c.from, c.line), to = block_at(c.to, c.line);
    if (from >= 0 && to >= 0 && !sheet.connect(from, to)) take_sheet_errors(sheet, c.line, "connection refused");
  }
  errors_.close();
  if (errors_.size() != before) return false;
  // A plain assignment wins over every pattern, wherever it stands: the
  // line of the plain assignment of each position (0 for none) is known
  // before any pattern sets a value.
  auto& storage = sheet.storage();
  std::vector<int> plainAt(storage.values.size(), 0);
  // Both run parallel to values_: block -1 means that the block is unknown, and position 0, which
  // is no variable, that there is no plain value to set.
  std::vector<int> valueBlock(values_.size(), -1), valuePosition(values_.size(), 0);
  for (std::size_t k = 0; k < values_.size(); ++k) {
    const CaseValue& v = values_[k];
    valueBlock[k] = block_at(v.block, v.line);
    if (valueBlock[k] < 0 || v.pattern) continue;
    const int position = sheet.find_variable(valueBlock[k], v.variable);
    if (position == 0) {
      fail(v.line, "unknown variable",
           "block " + shown(v.block) + " has no variable '" + shown(v.variable, kShownFullName) + "'");
      continue;
    }
    // Duplicates are found by position, not by the text of the name.
    int& at = plainAt[static_cast<std::size_t>(position)];
    if (at != 0) {
      fail(v.line, "value set twice",
           shown(v.variable, kShownFullName) + " is already set at line " + std::to_string(at));
      continue;
    }
    at = v.line;
    valuePosition[k] = position;
  }
  // Then the statements in file order: a later pattern overwrites what an
  // earlier one set, and neither touches a plainly set variable.
  const CaseValue* firstCalc = nullptr;
  long long calcValues = 0;
  // With "R1.K 5", "R1.* 1" and "R1.K* 2" in this order, R1.K stays 5, the other settable
  // variables of R1 become 1, and those of them starting with K end at 2.
  for (std::size_t k = 0; k < values_.size(); ++k) {
    const CaseValue& v = values_[k];
    if (valueBlock[k] < 0) continue;
    if (v.pattern) {
      set_by_pattern(sheet, valueBlock[k], v, plainAt);
      continue;
    }
    const int position = valuePosition[k];
    if (position == 0) continue;
    if (!sheet.set_value(position, v.value)) {
      take_sheet_errors(sheet, v.line, "value refused");
      continue;
    }
    // The counter moves only for a variable that is not fixed, and the first such statement is
    // kept for the warning.
    if (!storage.vars[static_cast<std::size_t>(position)].fixed && calcValues++ == 0) firstCalc = &v;
  }
  errors_.close();
  if (errors_.size() != before) return false;
  if (firstCalc) {
    calcWarning_ = where(firstCalc->line) + ": warning: " + shown(firstCalc->variable, kShownFullName) +
                   " is a CALC variable: init overwrites the value set here";
    if (calcValues > 1)
      calcWarning_ += " (and " + std::to_string(calcValues - 1) + " more CALC value" + (calcValues > 2 ? "s" : "") +
                      " the case sets)";
  }
  warn_of_unjoined_blocks(sheet);
  // Pattern notes were added before the block warnings, so sorting by line restores file order; a
  // stable sort keeps notes of one line as they came.
  std::stable_sort(notes_.begin(), notes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line, text] : notes_) noteLines_.push_back(std::move(text));
  notes_.clear();
  sheet.transfer();
  return true;
}

void Case::set_by_pattern(Flowsheet& sheet, int block, const CaseValue& v, const std::vector<int>& plainAt) {
  const BlockSlot& slot = sheet.slot(block);
  const Storage& storage = sheet.storage();
  const std::string pattern = upper(v.variable);
  long long set = 0, calc = 0, fed = 0;
  // Only this block's positions are walked, so a pattern cannot reach another block.
  for (int p = slot.vstart; p < slot.vstart + slot.nvar; ++p) {
    const auto at = static_cast<std::size_t>(p);
    if (!matches(pattern, storage.vars[at].name)) continue;
    if (!storage.vars[at].fixed) {
      ++calc;
    } else if (sheet.source_of(p) != 0) {
      ++fed;
    } else {
      // Counts a plainly set variable too, although its value is left alone, so a pattern whose
      // matches are all set plainly is no error.
      ++set;
      // The one path of every assignment, so that what it checks holds for
      // patterns as for plain assignments.
      if (plainAt[at] == 0 && !sheet.set_value(p, v.value)) take_sheet_errors(sheet, v.line, "value refused");
    }
  }
  const std::string fedText = counted(fed, "variable", "variables") + " that a connection feeds";
  if (set == 0) {
    std::string skipped;
    if (calc > 0) skipped = counted(calc, "CALC variable", "CALC variables") + " (a pattern sets CONST ones only)";
    if (fed > 0) skipped += (skipped.empty() ? "" : " and ") + fedText;
    fail(v.line, "pattern matching nothing",
         "block " + shown(v.block) + " has no CONST variable matching '" + shown(v.variable, kShownFullName) + "'" +
             (skipped.empty() ? "" : " to set: it matches " + skipped));
    return;
  }
  // The CALC variables a pattern passes over go unsaid: a pattern such as
  // INLET_* matches some in every case, and a note that is always there
  // teaches to skip notes.  A fed variable the pattern names may be one the
  // user meant to set.
  if (fed > 0)
    notes_.emplace_back(v.line, where(v.line) + ": " + shown(v.variable, kShownFullName) + " skips " + fedText);
}

void Case::warn_of_unjoined_blocks(const Flowsheet& sheet) {
  // A single block has no other to join, so a warning would be pointless.
  if (sheet.block_count() < 2) return;
  const std::vector<bool> joined = sheet.joined_blocks();
  for (const auto& b : blocks_) {
    const int i = sheet.find_block(b.name);
    if (i >= 0 && !joined[static_cast<std::size_t>(i)])
      notes_.emplace_back(b.line, where(b.line) + ": warning: block " + shown(b.name) +
                                      " joins no other block: no connection feeds its ports or takes from them");
  }
}

// The current folder is saved before the change, and entered_ is set only after both calls
// succeed, so a failed constructor leaves the process where it was. The folder belongs to the
// whole process, so other threads see the change too.
ScopedFolder::ScopedFolder(const std::string& folder) {
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) {
    error_ = std::string("cannot tell the current folder: ") + std::strerror(errno);
    return;
  }
  if (chdir(folder.c_str()) != 0) {
    error_ = "cannot enter " + folder + ": " + std::strerror(errno);
    return;
  }
  previous_ = here;
  entered_ = true;
}

ScopedFolder::~ScopedFolder() {
  if (entered_ && chdir(previous_.c_str()) != 0) {
    // The folder left behind is gone; there is nowhere better to be.
  }
}

bool is_case_file(const std::string& path) { return case_file_problem(path).empty(); }

// An empty result means a regular file is there. Permission to read it is not tested here and
// shows only when it is opened.
std::string case_file_problem(const std::string& path) {
  struct stat st {};
  // c_str() would end at the NUL, and stat would then look at a different, shorter path.
  if (path.find('\0') != std::string::npos) return "the path holds a NUL";
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a case file";
  // Refuses pipes and devices, where opening or reading could wait without end.
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return "";
}

}  // namespace kolv
