// The host's side of a flowsheet: it creates blocks through the factory
// registry, lays them out at contiguous positions, sizes the variable list,
// the equation list and the Jacobian from what each block reports, and runs
// the blocks' hooks.  It is strict where a real host would corrupt memory
// silently: every position a block touches is checked against the ranges
// its user_dim reported, and every violation is recorded as an error.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kolv/records.h"
#include "kolv/zel.h"

namespace kolv {

struct Variable {
  int created = 0;  // how many times the position was initialised
  std::string name;
  double lower = 0.0, upper = 0.0;
  long long status = 0;
  int baseUnit = 0, unit = 0;
  bool fixed = false;
  // The record as the block handed it over, as far as the host reads it.
  struct Record {
    std::int64_t tag = 0;
    double value = 0.0, valueAgain = 0.0;
    bool reservedClear = false;  // the fields a block must leave 0 are 0
  } record;
};

struct Equation {
  int created = 0;
  std::string name;
  struct Record {
    std::int64_t tag = 0;
    double scale = 0.0, k = 0.0;
    int firstEquation = 0;
    ZELEOBlock* block = nullptr;
  } record;
};

// The flowsheet's lists.  Every array has a leading unused element, so that
// element p belongs to position p.
class KOLV_API Storage {
 public:
  void resize(int variables, int equations, int nonzeros);
  // Records a violation of a kind (a short description shared by every
  // violation of that kind).  Only the first few of each kind keep their
  // text; the rest are counted, so that a block that fails the same way at
  // every one of its positions does not bury the flowsheet in messages.
  void violation(const std::string& kind, const std::string& text);

  std::vector<Variable> vars;
  std::vector<double> values;
  std::vector<Equation> eqns;
  std::vector<double> residuals;
  std::vector<int> nzEquation, nzVariable;
  std::vector<int> nzEquationSets, nzVariableSets;  // registrations per position
  std::vector<double> jacobian;
  std::vector<std::pair<std::string, std::string>> violations;  // kind, text
  std::map<std::string, long long> violationCounts;             // kind, all of them
  // The name of the block whose hook runs, for messages.
  std::string current;
};

// How many errors of one kind keep their text; the rest are counted.
constexpr int kErrorsKeptPerKind = 5;

// A list of error lines in which only the first few of each kind (a short
// description shared by every error of that kind) keep their text, so that
// input or a block that fails the same way a million times earns a few
// lines and a count instead of a million lines.  close() ends a step: it
// adds a line per kind counting the errors not kept, and starts the counts
// afresh.
class KOLV_API ErrorList {
 public:
  // An error kept whatever its number.
  void add(std::string text) { lines_.push_back(std::move(text)); }
  // An error of a kind, kept while its kind has kept fewer than
  // kErrorsKeptPerKind since the last close().
  void add(const std::string& kind, std::string text);
  // `more` errors of a kind that were counted elsewhere and not kept.
  void count(const std::string& kind, long long more) { counts_[kind] += more; }
  void close();
  void clear() {
    lines_.clear();
    counts_.clear();
  }
  const std::vector<std::string>& lines() const { return lines_; }
  std::size_t size() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
  std::map<std::string, long long> counts_;  // since the last close(), by kind
};

// Text from the input (a name, a word, a path) as messages show it: every
// byte outside printable ASCII is written \xHH, so that no escape sequence
// reaches a terminal and no NUL cuts a message short, and text that would
// show longer than `longest` characters is cut short, saying how long it
// was.
KOLV_API std::string shown(const std::string& text, std::size_t longest = 64);
// Whether text holds a control character (a byte below 0x20, or 0x7f);
// with blanksAllowed, the white-space ones (tab, line and form feeds,
// carriage return) do not count.  Block names may hold none: they head
// every name in tab-separated listings and messages.
KOLV_API bool holds_control(const std::string& text, bool blanksAllowed = false);
// How long a full variable or equation name ("BLOCK.LOCAL_[1,2]") may show.
constexpr std::size_t kShownFullName = 160;
// How long a path may show.
constexpr std::size_t kShownPath = 1024;

// Lets the host set what the block base keeps for it and call the hooks.
class KOLV_API HostAccess {
 public:
  static void set_positions(ZELEOBlockImpl& b, int vstart, int estart, int nzstart);
  static void set_lists(ZELEOBlockImpl& b, vxvarlst_t* v, vxattrdict_t* e, vx_jac_t* j);
  static void user_dim(ZELEOBlockImpl& b, int& nv, int& ne, int& nnz, long long& status);
  static void user_ini(ZELEOBlockImpl& b, long long& status);
  static void user_init(ZELEOBlockImpl& b, long long& status);
  static void user_pat(ZELEOBlockImpl& b, vx_jac_t* jac, long long& status);
  static void user_post_solve(ZELEOBlockImpl& b, int converged, long long& status);
  static void user_res(ZELEOBlockImpl& b, long long& status);
  static void user_jac(ZELEOBlockImpl& b, int equation, long long& status);
  static void user_jac(ZELEOBlockImpl& b, long long& status);
  // Where the block's report() lines go; a null sink silences them.
  static void set_progress(ZELEOBlockImpl& b, ProgressSink sink, void* context);
};

struct BlockSlot {
  std::unique_ptr<ZELEOBlock> block;
  ZELEOBlockImpl* impl = nullptr;
  std::string type;
  int nvar = 0, neqn = 0, nnz = 0;
  int vstart = 0, estart = 0, nzstart = 0;
  vxvarlst_t varView{};
  vxattrdict_t eqnView{};
  vx_jac_t jacView{};
  // Upper-cased full variable name -> position; filled on first look-up.
  std::unordered_map<std::string, int> names;
};

class KOLV_API Flowsheet {
 public:
  explicit Flowsheet(ZELFactoryLib& registry);
  ~Flowsheet();
  Flowsheet(const Flowsheet&) = delete;
  Flowsheet& operator=(const Flowsheet&) = delete;

  // Asks the registry for a block of the type string; null (and an error)
  // when no factory makes one.
  ZELEOBlockImpl* add_block(const std::string& type, const std::string& name);

  // user_dim of every block; contiguous positions from the first ones given;
  // lists sized to the totals and handed to the blocks.  Connections made
  // before are dropped: they name positions of the old layout.
  bool layout(int firstVariable = 1, int firstEquation = 1, int firstNonzero = 1);
  // user_ini of every block; every position of its ranges must be created
  // exactly once.
  bool declare();
  // user_pat of every block; every nonzero position of its range must get
  // exactly one pair, and the last-nonzero member must follow.
  bool pattern();
  // user_init, user_res and user_jac (all values).  With flow set, values
  // first move along the connections (see transfer); user_init moves them
  // again before every block, so that a block sees what the blocks before
  // it computed.
  bool initial_values(bool flow = true);
  bool residuals(bool flow = true);
  bool jacobian(bool flow = true);
  // user_post_solve of every block, once a solve has ended (converged or
  // not, the last iterate in the values): each block may judge the outcome
  // and report what it finds.  A hook that writes a value, a residual or a
  // Jacobian entry is an error.
  bool post_solve(bool converged);

  int block_count() const { return static_cast<int>(slots_.size()); }
  BlockSlot& slot(int i) { return *slots_[i]; }
  const BlockSlot& slot(int i) const { return *slots_[i]; }
  Storage& storage() { return storage_; }
  const Storage& storage() const { return storage_; }
  bool declared() const { return declared_; }
  bool patterned() const { return patterned_; }

  // Whether user_init, user_res and user_jac are watched for writes outside
  // their block's part of the arrays (on by default).  Watching copies and
  // compares the value, residual and Jacobian arrays around every block's
  // hook (where no memory is left for the copies, their digests: a write is
  // told, but not where); a benchmark of the solver may switch it off to
  // time the blocks alone.
  void watch_writes(bool on) { watchWrites_ = on; }
  bool watching_writes() const { return watchWrites_; }

  // The block of that name, letter case ignored; -1 when none.
  int find_block(const std::string& name) const;
  // The position of the block's variable of that full name ("B1.X"),
  // letter case ignored; 0 when the block has none.  Needs declare().
  int find_variable(int block, const std::string& name);

  // Joins every port of block `from` to the port of block `to` with the
  // same name (letter case ignored), entry by entry, so that the values of
  // `from`'s entries flow to `to`'s (transfer).  Both sides must be fixed
  // variables, the ports of a pair equally long, every port of `from` must
  // have its namesake in `to`, and no variable may be fed twice or feed
  // itself around a loop.  All or nothing: on an error (recorded) no entry
  // is joined.  Needs declare().
  bool connect(int from, int to);
  // The position whose value flows into `position`; 0 when none does.
  int source_of(int position) const;
  int connected_count() const { return static_cast<int>(flow_.size()); }
  // Per block: whether a connection joins one of its variables to a
  // variable of another block.
  std::vector<bool> joined_blocks() const;
  // Copies every connected value from its origin.
  void transfer();
  // Sets a variable's value.  Refused (an error) for a position outside
  // the list or one that a connection feeds: the connection owns it.
  bool set_value(int position, double value);

  // Where the blocks' progress lines go (ZELEOBlockImpl::report); an empty
  // function silences them, which is how a flowsheet starts.
  using Progress = std::function<void(const ZELEOBlockImpl& block, const std::string& line)>;
  void set_progress(Progress progress);

  // Hook failures and violations, oldest first; empty while all is well.
  // Of the errors of one kind within one step only the first few keep their
  // text; a last line counts the rest.
  const std::vector<std::string>& errors() const { return errors_.lines(); }
  void clear_errors() { errors_.clear(); }

  // A block name as messages show it (see shown()).
  static std::string label(const std::string& blockName) { return shown(blockName); }

 private:
  enum class Hook { Init, Pattern, Residual, Jacobian, PostSolve };
  bool run(Hook hook, bool flow, bool converged = false);
  bool laid_out(const char* step);  // records an error when not
  void collect(const BlockSlot& s, const char* hook, long long status);
  void error(const std::string& kind, const std::string& text);
  void close_step();  // counts of the errors not kept
  static void forward_progress(void* context, const ZELEOBlockImpl& block, const char* line);

  ZELFactoryLib& registry_;
  Storage storage_;
  std::vector<std::unique_ptr<BlockSlot>> slots_;
  ErrorList errors_;  // closed at the end of every step
  bool laidOut_ = false;
  bool declared_ = false;
  bool patterned_ = false;
  bool watchWrites_ = true;
  std::vector<int> feeder_;                // per position: its source, 0 none
  std::vector<std::pair<int, int>> flow_;  // (origin, target) of every fed position
  Progress progress_;
};

}  // namespace kolv
