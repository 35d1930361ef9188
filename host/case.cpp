#include "kolv/case.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

struct Word {
  std::size_t begin, end;
};

std::vector<Word> words_of(const std::string& text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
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

// A finite decimal number written out in full; false for anything else
// (hexadecimal, "inf" and "nan" included).
bool read_number(const std::string& word, double& value) {
  if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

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

bool Case::read(const std::string& path) {
  file_ = path;
  folder_ = folder_of(path);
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

bool Case::parse(std::istream& in, const std::string& file) {
  file_ = file;
  if (folder_.empty()) folder_ = folder_of(file);
  const std::size_t before = errors_.size();
  std::map<std::string, int> blockLines;  // upper-cased name -> line
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
    const std::size_t hash = text.find('#');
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
      b.type = trimmed(text, words[2].begin, text.size());
      b.line = line;
      if (holds_control(b.name)) {
        fail(line, "bad block name", "block name '" + shown(b.name) + "' holds a control character");
        continue;
      }
      if (b.name.find('.') != std::string::npos) {
        fail(line, "bad block name", "block name '" + shown(b.name) + "' holds a '.'");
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
      blockLines.emplace(key, line);
      blocks_.push_back(std::move(b));
    } else if (first == "connect") {
      if (words.size() != 3) {
        fail(line, "bad connect statement", "a connect statement reads: connect FROM TO");
        continue;
      }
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
      const Word last = words.back();
      CaseValue v;
      v.block = first.substr(0, dot);
      v.variable = trimmed(text, words[0].begin, last.begin);
      v.line = line;
      if (v.variable.size() == dot + 1) {
        fail(line, "value statement without a variable", "'" + shown(v.variable) + "' names no variable");
        continue;
      }
      const std::string number = text.substr(last.begin, last.end - last.begin);
      if (!read_number(number, v.value)) {
        fail(line, "value not a finite number", "'" + shown(number) + "' is not a finite number");
        continue;
      }
      values_.push_back(std::move(v));
    }
  }
  if (in.bad()) errors_.add(where(0) + ": read error");
  errors_.close();
  if (blocks_.empty() && errors_.size() == before) errors_.add(where(0) + ": the case makes no block");
  return errors_.size() == before;
}

void Case::take_sheet_errors(Flowsheet& sheet, int line, const std::string& kind) {
  for (const auto& e : sheet.errors()) {
    if (line > 0)
      fail(line, kind, e);
    else
      errors_.add(e);
  }
  sheet.clear_errors();
}

bool Case::build(Flowsheet& sheet, Stage stage) {
  const std::size_t before = errors_.size();
  calcWarning_.clear();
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
    const int from = block_at(c.from, c.line), to = block_at(c.to, c.line);
    if (from >= 0 && to >= 0 && !sheet.connect(from, to)) take_sheet_errors(sheet, c.line, "connection refused");
  }
  errors_.close();
  if (errors_.size() != before) return false;
  std::map<int, int> setAt;  // position -> line
  const CaseValue* firstCalc = nullptr;
  long long calcValues = 0;
  for (const auto& v : values_) {
    const int block = block_at(v.block, v.line);
    if (block < 0) continue;
    const int position = sheet.find_variable(block, v.variable);
    if (position == 0) {
      fail(v.line, "unknown variable",
           "block " + shown(v.block) + " has no variable '" + shown(v.variable, kShownFullName) + "'");
      continue;
    }
    const auto [it, fresh] = setAt.emplace(position, v.line);
    if (!fresh) {
      fail(v.line, "value set twice",
           shown(v.variable, kShownFullName) + " is already set at line " + std::to_string(it->second));
      continue;
    }
    if (!sheet.set_value(position, v.value)) {
      take_sheet_errors(sheet, v.line, "value refused");
      continue;
    }
    if (!sheet.storage().vars[static_cast<std::size_t>(position)].fixed && calcValues++ == 0) firstCalc = &v;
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
  sheet.transfer();
  return true;
}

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

std::string case_file_problem(const std::string& path) {
  struct stat st {};
  if (path.find('\0') != std::string::npos) return "the path holds a NUL";
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a case file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return "";
}

}  // namespace kolv
