// Case files: a flowsheet written down.  Plain text, one statement a line,
// '#' starts a comment that runs to the end of the line:
//
//   block NAME TYPE       a block of the type string TYPE (the rest of the
//                         line; NAME holds no '.' and no '*'); blocks are
//                         laid out in file order
//   connect FROM TO       every port of FROM feeds the same-named port of TO
//   NAME.VARIABLE VALUE   a variable's value; the name is everything before
//                         the line's last word, since names may hold blanks
//   NAME.PATTERN VALUE    the value of every CONST variable of the block
//                         whose name matches: '*' in the variable part
//                         stands for any run of characters (none included)
//
// Statements may come in any order: blocks are created and declared first,
// then connected, then the values are set.  A plain assignment wins over
// every pattern that matches its variable, wherever it stands; of two
// patterns that match one variable the later one wins.  A pattern leaves
// CALC variables and those a connection feeds as they are (one note per
// pattern counts them), and one that can set no variable is an error.
//
// Every error names the file and the line of the statement it comes from;
// of the errors of one kind only the first few are kept, and a last line
// counts the rest.  A byte-order mark at the start of the file is skipped.
// Block names and types hold no control characters, and values are decimal
// numbers within the range of a double: a nonzero number that would read
// as 0, or one beyond the largest double, is out of range.
#pragma once
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "kolv/flowsheet.h"

namespace kolv {

struct CaseBlock {
  std::string name, type;
  int line = 0;
};

struct CaseConnection {
  std::string from, to;
  int line = 0;
};

struct CaseValue {
  std::string block;     // the part of the name before the first '.'
  std::string variable;  // the full name as written ("B1.ISOMERDIST_X_[0, 1]")
  double value = 0.0;
  bool pattern = false;  // the variable part holds a '*'
  int line = 0;
};

class KOLV_API Case {
 public:
  // How far build() takes a flowsheet.
  enum class Stage { Layout, Complete };

  // Reads a case file; false when it cannot be read or a statement is bad
  // (errors() says which).  folder() is the file's folder, in which the
  // blocks are meant to be created (see ScopedFolder).
  bool read(const std::string& path);
  // Parses text; `file` names it in the messages.
  bool parse(std::istream& in, const std::string& file);

  // Creates the blocks in `sheet` (which should hold none yet) and lays them
  // out; at Stage::Complete also declares them, joins the connections and
  // sets the values.  False on the first stage that fails, with the
  // flowsheet's errors and the case's own in errors().
  bool build(Flowsheet& sheet, Stage stage = Stage::Complete);

  const std::string& file() const { return file_; }
  const std::string& folder() const { return folder_; }
  const std::vector<CaseBlock>& blocks() const { return blocks_; }
  const std::vector<CaseConnection>& connections() const { return connections_; }
  const std::vector<CaseValue>& values() const { return values_; }
  const std::vector<std::string>& errors() const { return errors_.lines(); }
  // After build(): one line that warns of the values the case sets for
  // CALC variables, which user_init overwrites; empty when it sets none.
  const std::string& calc_warning() const { return calcWarning_; }
  // After build(): the lines a person should read whatever the command, in
  // the order of the case's lines: how many fed variables each pattern
  // skipped (it skips CALC variables without a word), and a warning for
  // every block of a case of several blocks that no connection joins to
  // another.
  const std::vector<std::string>& notes() const { return noteLines_; }

 private:
  void fail(int line, const std::string& kind, const std::string& text);
  void take_sheet_errors(Flowsheet& sheet, int line, const std::string& kind);
  std::string where(int line) const;  // "file:line" as messages show it
  // Sets the block's variables that the pattern statement matches, each
  // through Flowsheet::set_value as a plain assignment.
  void set_by_pattern(Flowsheet& sheet, int block, const CaseValue& v, const std::vector<int>& plainAt);
  void warn_of_unjoined_blocks(const Flowsheet& sheet);

  std::string file_, folder_;
  std::vector<CaseBlock> blocks_;
  std::vector<CaseConnection> connections_;
  std::vector<CaseValue> values_;
  ErrorList errors_;
  std::string calcWarning_;
  std::vector<std::pair<int, std::string>> notes_;  // line, text
  std::vector<std::string> noteLines_;
};

// Enters a folder for as long as it lives and returns to the folder it
// left.  ok() is false (and nothing changed) when the folder cannot be
// entered; error() says why.
class KOLV_API ScopedFolder {
 public:
  explicit ScopedFolder(const std::string& folder);
  ~ScopedFolder();
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;
  bool ok() const { return entered_; }
  const std::string& error() const { return error_; }

 private:
  std::string previous_, error_;
  bool entered_ = false;
};

// Why `name` cannot name a block, as a message ("block name 'P.Q' holds a
// '.'"); empty when it can.  A block name heads every full name of its
// variables ("NAME.VARIABLE") and messages: it is not empty and holds no
// control character, no blank, no '.' and no '*' (which would make every
// value statement of the block a pattern).
KOLV_API std::string block_name_fault(const std::string& name);

// True when `path` names an existing regular file (a case, as the driver
// tells it from a type string).
KOLV_API bool is_case_file(const std::string& path);
// Why `path` cannot be read as a case file: empty for an existing regular
// file, else "a folder, not a case file", "not a regular file" or the
// system's reason ("No such file or directory").
KOLV_API std::string case_file_problem(const std::string& path);

}  // namespace kolv
