/*
 * Lays a set of blocks side by side in one shared numbering of variables, equations and nonzeros,
 * calls their hooks and gathers what goes wrong. add_block comes first, then layout, which sizes
 * the storage, then declare, and only then connect; pattern and the evaluation hooks need a
 * layout. Blocks reach the shared arrays through views kept in their slots, and breaches recorded
 * in the storage move to the error list after each hook. Connections are kept as a feeder for each
 * position and flattened into copy pairs that transfer applies. A step succeeds when the error
 * list is as long at its end as at its start.
 */
#include "kolv/flowsheet.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "array_watch.h"
#include "names.h"

namespace kolv {

// Every array has one spare element at index 0, because positions count from 1 and 0 serves as
// "none". assign, unlike a plain resize, also overwrites the elements already there, so values,
// records and creation counts of an earlier layout do not survive.
void Storage::resize(int variables, int equations, int nonzeros) {
  vars.assign(static_cast<std::size_t>(variables) + 1, Variable{});
  values.assign(static_cast<std::size_t>(variables) + 1, 0.0);
  eqns.assign(static_cast<std::size_t>(equations) + 1, Equation{});
  residuals.assign(static_cast<std::size_t>(equations) + 1, 0.0);
  nzEquation.assign(static_cast<std::size_t>(nonzeros) + 1, 0);
  nzVariable.assign(static_cast<std::size_t>(nonzeros) + 1, 0);
  nzEquationSets.assign(static_cast<std::size_t>(nonzeros) + 1, 0);
  nzVariableSets.assign(static_cast<std::size_t>(nonzeros) + 1, 0);
  jacobian.assign(static_cast<std::size_t>(nonzeros) + 1, 0.0);
}

// The count goes up even when the text is dropped, so that collect can later report how many were
// left out.
void Storage::violation(const std::string& kind, const std::string& text) {
  if (++violationCounts[kind] <= kErrorsKeptPerKind) violations.emplace_back(kind, text);
}

void HostAccess::set_positions(ZELEOBlockImpl& b, int vstart, int estart, int nzstart) {
  b.vstart_ = vstart;
  b.estart_ = estart;
  b.nzstart_ = nzstart;
}
// Only the pointers are stored, so the views must stay at one address for as long as the block may
// use them. Flowsheet keeps them inside the block's own slot, next to the block.
void HostAccess::set_lists(ZELEOBlockImpl& b, vxvarlst_t* v, vxattrdict_t* e, vx_jac_t* j) {
  b.variables_ = v;
  b.equations_ = e;
  b.jacobian_ = j;
}
void HostAccess::user_dim(ZELEOBlockImpl& b, int& nv, int& ne, int& nnz, long long& status) {
  b.user_dim(nv, ne, nnz, status);
}
void HostAccess::user_ini(ZELEOBlockImpl& b, long long& status) { b.user_ini(status); }
void HostAccess::user_init(ZELEOBlockImpl& b, long long& status) { b.user_init(status); }
void HostAccess::user_pat(ZELEOBlockImpl& b, vx_jac_t* jac, long long& status) { b.user_pat(jac, status); }
void HostAccess::user_post_solve(ZELEOBlockImpl& b, int converged, long long& status) {
  b.user_post_solve(converged, status);
}
void HostAccess::user_res(ZELEOBlockImpl& b, long long& status) { b.user_res(status); }
void HostAccess::user_jac(ZELEOBlockImpl& b, int equation, long long& status) { b.user_jac(equation, status); }
void HostAccess::user_jac(ZELEOBlockImpl& b, long long& status) { b.user_jac(status); }
// Without a sink the context is cleared too, so a block holds no pointer to a listener that is
// switched off.
void HostAccess::set_progress(ZELEOBlockImpl& b, ProgressSink sink, void* context) {
  b.progressSink_ = sink;
  b.progressContext_ = sink ? context : nullptr;
}

Flowsheet::Flowsheet(ZELFactoryLib& registry) : registry_(registry) {}

Flowsheet::~Flowsheet() {
  // Blocks go first, while whatever made them is still loaded.
  slots_.clear();
}

// Kinds are counted separately, so a flood of one kind cannot crowd out the first messages of
// another.
void ErrorList::add(const std::string& kind, std::string text) {
  if (++counts_[kind] <= kErrorsKeptPerKind) lines_.push_back(std::move(text));
}

// Turns the surplus of each kind into one closing line and starts the counts afresh, so the next
// step shows its own first few errors. Leaving the counts in place would silence a kind in all
// later steps once it had reached its limit.
void ErrorList::close() {
  for (const auto& [kind, count] : counts_)
    if (count > kErrorsKeptPerKind)
      lines_.push_back(std::to_string(count - kErrorsKeptPerKind) + " more errors not shown: " + kind);
  counts_.clear();
}

// Makes text printable for a message: bytes outside printable ASCII become four characters such as
// \x0a. With longest = 40, kept is 24, so 50 plain letters overflow at the 41st and come back as
// the first 24 followed by "...(50 characters)". The number counts the input's bytes, not the
// escaped output.
std::string shown(const std::string& text, std::size_t longest) {
  // A cut text keeps room for the note of its length.
  const std::size_t kept = longest > 16 ? longest - 16 : longest;
  std::string out;
  std::size_t cut = 0;  // the length of the output that fits in `kept`
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    // cut moves only after a whole character or escape has been appended, so trimming to it cannot
    // split an escape in the middle.
    if (out.size() <= kept) cut = out.size();
    if (out.size() > longest) {
      out.resize(cut);
      return out + "...(" + std::to_string(text.size()) + " characters)";
    }
  }
  return out;
}

// Bytes from 0x80 up do not count as control characters, so UTF-8 text passes. The cast to
// unsigned char matters: isspace is undefined for a negative char.
bool holds_control(const std::string& text, bool blanksAllowed) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 || c == 0x7f) && !(blanksAllowed && std::isspace(c))) return true;
  }
  return false;
}

void Flowsheet::error(const std::string& kind, const std::string& text) { errors_.add(kind, text); }

void Flowsheet::close_step() { errors_.close(); }

// A plain function that blocks can hold as a sink; the context carries the flowsheet back in. A
// null line becomes an empty string before it reaches the callback.
void Flowsheet::forward_progress(void* context, const ZELEOBlockImpl& block, const char* line) {
  const auto* sheet = static_cast<const Flowsheet*>(context);
  if (sheet->progress_) sheet->progress_(block, line ? line : "");
}

// Reaches the blocks that exist now; add_block does the same for later ones. Blocks hold the
// address of this flowsheet rather than the callback, so replacing the callback takes effect for
// all of them.
void Flowsheet::set_progress(Progress progress) {
  progress_ = std::move(progress);
  for (auto& s : slots_) HostAccess::set_progress(*s->impl, progress_ ? &forward_progress : nullptr, this);
}

ZELEOBlockImpl* Flowsheet::add_block(const std::string& type, const std::string& name) {
  ZELEOBlock* made = registry_.CreateBlock(type.c_str(), name.c_str());
  if (!made) {
    errors_.add("no factory makes a block of type '" + shown(type) + "'");
    return nullptr;
  }
  auto slot = std::make_unique<BlockSlot>();
  // The slot owns the block from here on, so the early return for a foreign class also destroys
  // it.
  slot->block.reset(made);
  slot->impl = dynamic_cast<ZELEOBlockImpl*>(made);
  slot->type = type;
  if (!slot->impl) {
    errors_.add("block '" + label(name) + "' does not derive from the host's block class");
    return nullptr;
  }
  HostAccess::set_progress(*slot->impl, progress_ ? &forward_progress : nullptr, this);
  // The vector holds pointers to slots, so its growth moves no slot, and the view addresses given
  // to earlier blocks stay good.
  slots_.push_back(std::move(slot));
  // The new block has no positions yet, so every later step is closed until layout runs again.
  laidOut_ = declared_ = patterned_ = false;
  return slots_.back()->impl;
}

// Has to run after each hook, before the next block's hook, or a violation would be reported along
// with the wrong block. With a limit of K and K + 4 violations of one kind, K texts are added one
// by one and 4 more are only counted, which close then reports.
void Flowsheet::collect(const BlockSlot& s, const char* hook, long long status) {
  if (status != 0) errors_.add(label(s.impl->name()) + ": " + hook + " answered status " + std::to_string(status));
  for (auto& [kind, text] : storage_.violations) error(kind, text);
  // The violations a full storage did not keep still count.
  for (const auto& [kind, count] : storage_.violationCounts)
    if (count > kErrorsKeptPerKind) errors_.count(kind, count - kErrorsKeptPerKind);
  storage_.violations.clear();
  storage_.violationCounts.clear();
}

// Works in two passes, since the storage can be sized only when every block has told its
// dimensions. Starting at variable 1, blocks with 3 and 2 variables get vstart 1 and 4, and v ends
// at 6, one past the last position.
bool Flowsheet::layout(int firstVariable, int firstEquation, int firstNonzero) {
  const std::size_t before = errors_.size();
  int v = firstVariable, e = firstEquation, nz = firstNonzero;
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    int nv = 0, ne = 0, nn = 0;
    storage_.current = label(s.impl->name());
    HostAccess::user_dim(*s.impl, nv, ne, nn, status);
    collect(s, "user_dim", status);
    if (nv < 0 || ne < 0 || nn < 0) {
      errors_.add(label(s.impl->name()) + ": user_dim reported a negative count");
      // Zero counts keep the running positions from moving backwards, so the remaining blocks can
      // still be asked and their errors gathered.
      nv = ne = nn = 0;
    }
    s.nvar = nv;
    s.neqn = ne;
    s.nnz = nn;
    s.vstart = v;
    s.estart = e;
    s.nzstart = nz;
    s.names.clear();
    v += nv;
    e += ne;
    nz += nn;
  }
  storage_.current.clear();
  // The running positions stand one past the end, so subtracting 1 gives the highest position in
  // use. This replaces all stored values; they have to be set again after a new layout.
  storage_.resize(v - 1, e - 1, nz - 1);
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    // Both ends of a view are inclusive. A block without variables at vstart 4 gets the range 4 to
    // 3, which is empty.
    s.varView = vxvarlst_t{&storage_, s.vstart, s.vstart + s.nvar - 1};
    s.eqnView = vxattrdict_t{&storage_, s.estart, s.estart + s.neqn - 1};
    s.jacView = vx_jac_t{&storage_,      s.nzstart,       s.nzstart + s.nnz - 1, s.varView.first,
                         s.varView.last, s.eqnView.first, s.eqnView.last};
    HostAccess::set_positions(*s.impl, s.vstart, s.estart, s.nzstart);
    HostAccess::set_lists(*s.impl, &s.varView, &s.eqnView, &s.jacView);
  }
  // 0 means that nothing feeds the position. Old connections refer to the old numbering, so a new
  // layout drops them all.
  feeder_.assign(static_cast<std::size_t>(v), 0);
  flow_.clear();
  close_step();
  laidOut_ = errors_.size() == before;
  declared_ = patterned_ = false;
  return laidOut_;
}

bool Flowsheet::laid_out(const char* step) {
  if (!laidOut_) errors_.add(std::string(step) + ": the flowsheet is not laid out");
  return laidOut_;
}

// Lets each block create its variables and equations, then checks the outcome position by
// position. All blocks are visited even after an error, so one call reports the faults of all of
// them.
bool Flowsheet::declare() {
  if (!laid_out("declare")) return false;
  const std::size_t before = errors_.size();
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    const std::string who = label(s.impl->name());
    storage_.current = who;
    s.names.clear();
    HostAccess::user_ini(*s.impl, status);
    collect(s, "user_ini", status);
    // A full name is the block name, a dot and the local name: a block name
    // that fills the record's name field leaves no room for any of them.
    const std::size_t nameLength = std::strlen(s.impl->name());
    // The field must hold the block name, the dot, at least one character and the terminating
    // null. If it were 32 bytes, a name of 29 characters would just fit and one of 30 would be
    // refused.
    if (s.nvar + s.neqn > 0 && nameLength + 2 >= kRecordNameSize)
      errors_.add(who + ": the block name has " + std::to_string(nameLength) +
                  " characters; a full variable or equation name holds at most " + std::to_string(kRecordNameSize - 1));
    // A count of 0 is a gap and one above 1 a clash. A block that creates position 4 twice and
    // forgets 5 gets an error for each.
    for (int p = s.vstart; p < s.vstart + s.nvar; ++p) {
      const int n = storage_.vars[static_cast<std::size_t>(p)].created;
      if (n != 1)
        error("variable position created other than once",
              who + ": variable position " + std::to_string(p) + " created " + std::to_string(n) + " times");
    }
    for (int p = s.estart; p < s.estart + s.neqn; ++p) {
      const int n = storage_.eqns[static_cast<std::size_t>(p)].created;
      if (n != 1)
        error("equation position created other than once",
              who + ": equation position " + std::to_string(p) + " created " + std::to_string(n) + " times");
    }
    // Connections read and write through these positions, so an entry pointing into a neighbour
    // would link the wrong block's variable.
    for (const auto& port : s.impl->ports())
      for (int pos : port->positions())
        if (pos < s.vstart || pos >= s.vstart + s.nvar)
          error("port entry outside the block",
                who + ": port " + port->name() + " holds position " + std::to_string(pos) + " outside the block");
    close_step();
  }
  storage_.current.clear();
  declared_ = errors_.size() == before;
  // A pattern taken before this declaration no longer counts as current.
  patterned_ = false;
  return declared_;
}

bool Flowsheet::pattern() {
  if (!laid_out("pattern")) return false;
  const std::size_t before = errors_.size();
  // The registration counts add up over calls, so without this reset a second pattern call would
  // find every position registered twice.
  std::fill(storage_.nzEquation.begin(), storage_.nzEquation.end(), 0);
  std::fill(storage_.nzVariable.begin(), storage_.nzVariable.end(), 0);
  std::fill(storage_.nzEquationSets.begin(), storage_.nzEquationSets.end(), 0);
  std::fill(storage_.nzVariableSets.begin(), storage_.nzVariableSets.end(), 0);
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    const std::string who = label(s.impl->name());
    storage_.current = who;
    s.impl->nzlast = s.nzstart - 1;  // "none registered" until the hook says otherwise
    HostAccess::user_pat(*s.impl, &s.jacView, status);
    collect(s, "user_pat", status);
    // With nzstart 5 and nnz 3 the preset is 4 and the hook must leave 7. For a block without
    // nonzeros the expected value equals the preset, so a hook that does nothing passes.
    if (s.impl->nzlast != s.nzstart + s.nnz - 1)
      errors_.add(who + ": user_pat left the last nonzero at " + std::to_string(s.impl->nzlast) + ", expected " +
                  std::to_string(s.nzstart + s.nnz - 1));
    for (int p = s.nzstart; p < s.nzstart + s.nnz; ++p) {
      if (storage_.nzEquation[static_cast<std::size_t>(p)] == 0 ||
          storage_.nzVariable[static_cast<std::size_t>(p)] == 0) {
        errors_.add(who + ": nonzero position " + std::to_string(p) + " has no complete pair");
        // One incomplete position per block is reported; a hook that registers nothing would
        // otherwise give a message for every nonzero.
        break;
      }
    }
    // A position registered twice holds the second pair only: the first
    // one's value would land on the wrong (equation, variable).
    for (int p = s.nzstart; p < s.nzstart + s.nnz; ++p) {
      // The two halves of a pair are counted apart, and the larger count is taken, so setting just
      // one half twice is noticed as well.
      const int n = std::max(storage_.nzEquationSets[static_cast<std::size_t>(p)],
                             storage_.nzVariableSets[static_cast<std::size_t>(p)]);
      if (n > 1)
        error("nonzero position registered more than once",
              who + ": nonzero position " + std::to_string(p) + " registered " + std::to_string(n) + " times");
    }
    close_step();
  }
  storage_.current.clear();
  patterned_ = errors_.size() == before;
  return patterned_;
}

// Calls one hook on all blocks in the order they were added, moving connected values when flow is
// set and, when watching, comparing the shared arrays before and after each call. An error in one
// block does not stop the others.
bool Flowsheet::run(Hook hook, bool flow, bool converged) {
  if (!laid_out(hook == Hook::Init        ? "user_init"
                : hook == Hook::Residual  ? "user_res"
                : hook == Hook::PostSolve ? "user_post_solve"
                                          : "user_jac"))
    return false;
  const std::size_t before = errors_.size();
  if (flow) transfer();
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    const std::string who = label(s.impl->name());
    storage_.current = who;
    // An earlier block's user_init may have changed values that feed this block, so they are
    // copied again just before its turn. The other hooks make do with the single transfer ahead of
    // the loop.
    if (flow && hook == Hook::Init) transfer();
    // The hook after a solve, once per solve, is always watched.
    const bool watch = watchWrites_ || hook == Hook::PostSolve;
    const ArrayCopies kept = watch ? copy_arrays(storage_) : ArrayCopies{};
    const bool copied = kept.copied;
    const char* name = "";
    // Each hook may write only its own block's part of one array.
    int vFirst = 1, vLast = 0, rFirst = 1, rLast = 0, jFirst = 1, jLast = 0;
    // The ranges chosen here are the ones left out of the comparison. For Init with vstart 4 and
    // nvar 2, values 4 and 5 may change while any other value, and all residuals and Jacobian
    // values, may not. The starting range 1 to 0 leaves nothing out.
    switch (hook) {
      case Hook::Init:
        vFirst = s.vstart, vLast = s.vstart + s.nvar - 1;
        break;
      case Hook::Residual:
        rFirst = s.estart, rLast = s.estart + s.neqn - 1;
        break;
      case Hook::Jacobian:
        jFirst = s.nzstart, jLast = s.nzstart + s.nnz - 1;
        break;
      case Hook::PostSolve:  // writes nothing: every range stays empty
      case Hook::Pattern:
        break;
    }
    // Without memory for copies, digests tell a write, but not where.
    auto digests = [&] {
      return std::vector<std::uint64_t>{digest_outside(storage_.values, vFirst, vLast),
                                        digest_outside(storage_.residuals, rFirst, rLast),
                                        digest_outside(storage_.jacobian, jFirst, jLast)};
    };
    // This name hides the error count of the same name inside the loop only; the final return
    // reads the outer one.
    std::vector<std::uint64_t> before;
    if (watch && !copied) before = digests();
    switch (hook) {
      case Hook::Init:
        name = "user_init";
        HostAccess::user_init(*s.impl, status);
        break;
      case Hook::Residual:
        name = "user_res";
        HostAccess::user_res(*s.impl, status);
        break;
      case Hook::Jacobian:
        name = "user_jac";
        HostAccess::user_jac(*s.impl, status);
        break;
      case Hook::PostSolve:
        name = "user_post_solve";
        HostAccess::user_post_solve(*s.impl, converged ? 1 : 0, status);
        break;
      case Hook::Pattern:
        break;
    }
    collect(s, name, status);
    if (watch && !copied && digests() != before)
      errors_.add(who + ": " + name +
                  " changed a value, residual or Jacobian value outside its own (no memory was left to tell where)");
    if (watch && copied) {
      // The table holds references, so the arrays are not copied a second time. At most one
      // position per array is reported, the first that differs.
      const struct {
        const char* what;
        const std::vector<double>& before;
        const std::vector<double>& now;
        int first, last;
      } arrays[] = {{"value", kept.values, storage_.values, vFirst, vLast},
                    {"residual", kept.residuals, storage_.residuals, rFirst, rLast},
                    {"Jacobian value", kept.jacobian, storage_.jacobian, jFirst, jLast}};
      for (const auto& a : arrays)
        if (const int at = first_difference_outside(a.before, a.now, a.first, a.last); at >= 0)
          errors_.add(who + ": " + name + " changed the " + a.what + " at position " + std::to_string(at));
    }
    close_step();
  }
  // A block's own march may not overwrite what a connection feeds it.
  if (flow && hook == Hook::Init) transfer();
  storage_.current.clear();
  return errors_.size() == before;
}

bool Flowsheet::initial_values(bool flow) { return run(Hook::Init, flow); }
bool Flowsheet::residuals(bool flow) { return run(Hook::Residual, flow); }
bool Flowsheet::jacobian(bool flow) { return run(Hook::Jacobian, flow); }
// Flow is off here, so the values stay just as the solve left them.
bool Flowsheet::post_solve(bool converged) { return run(Hook::PostSolve, false, converged); }

// Compares names without regard to case and returns the first match in block order, or -1.
int Flowsheet::find_block(const std::string& name) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (strcasecmp(slots_[i]->impl->name(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

// Returns 0 for a bad block, an unknown name or a flowsheet not yet declared. The name table is
// filled on first use with upper-case keys; layout and declare empty it, since positions and names
// may then differ.
int Flowsheet::find_variable(int block, const std::string& name) {
  if (block < 0 || block >= block_count() || !declared_) return 0;
  BlockSlot& s = *slots_[static_cast<std::size_t>(block)];
  if (s.names.empty()) {
    for (int p = s.vstart; p < s.vstart + s.nvar; ++p)
      s.names.emplace(upper(storage_.vars[static_cast<std::size_t>(p)].name), p);
  }
  const auto it = s.names.find(upper(name));
  return it == s.names.end() ? 0 : it->second;
}

// Gives the direct feeder, not the start of the chain: if 3 feeds 7 and 7 feeds 12, the answer for
// 12 is 7.
int Flowsheet::source_of(int position) const {
  if (position < 1 || position >= static_cast<int>(feeder_.size())) return 0;
  return feeder_[static_cast<std::size_t>(position)];
}

std::vector<bool> Flowsheet::joined_blocks() const {
  std::vector<bool> joined(slots_.size(), false);
  // The block of every position, from the blocks' contiguous ranges.
  std::vector<int> blockAt(feeder_.size(), -1);
  for (std::size_t b = 0; b < slots_.size(); ++b)
    for (int p = slots_[b]->vstart; p < slots_[b]->vstart + slots_[b]->nvar; ++p)
      if (p >= 0 && p < static_cast<int>(blockAt.size())) blockAt[static_cast<std::size_t>(p)] = static_cast<int>(b);
  for (std::size_t p = 1; p < feeder_.size(); ++p) {
    if (feeder_[p] == 0) continue;
    const int target = blockAt[p], source = blockAt[static_cast<std::size_t>(feeder_[p])];
    // A feed between two variables of one block joins it to no other block, so it does not count.
    if (target < 0 || source < 0 || target == source) continue;
    joined[static_cast<std::size_t>(target)] = joined[static_cast<std::size_t>(source)] = true;
  }
  return joined;
}

// Takes effect entirely or not at all: new feeds are entered in a copy of the feeder table, which
// replaces the real one only if no error was added. Only the ports of the first block are walked,
// so further ports of the second are left alone. No value moves here; that waits for transfer.
bool Flowsheet::connect(int from, int to) {
  if (from < 0 || from >= block_count() || to < 0 || to >= block_count()) {
    errors_.add("connect: no such block");
    return false;
  }
  if (!declared_) {
    errors_.add("connect: the flowsheet is not declared");
    return false;
  }
  const std::size_t before = errors_.size();
  const BlockSlot& a = *slots_[static_cast<std::size_t>(from)];
  BlockSlot& b = *slots_[static_cast<std::size_t>(to)];
  const std::string aName = label(a.impl->name()), bName = label(b.impl->name());
  const auto& vars = storage_.vars;
  std::vector<std::pair<int, int>> pairs;  // (source, target)
  for (const auto& port : a.impl->ports()) {
    const zel_port* other = b.impl->port_get(port->name().c_str());
    if (!other) {
      errors_.add("port " + shown(port->name()) + " of " + aName + " has no port of the same name in " + bName);
      continue;
    }
    if (other->var_count() != port->var_count()) {
      errors_.add("port " + shown(port->name()) + " has " + std::to_string(port->var_count()) + " entries in " + aName +
                  " but " + std::to_string(other->var_count()) + " in " + bName);
      continue;
    }
    for (int k = 0; k < port->var_count(); ++k) {
      const int src = port->var_at(k), dst = other->var_at(k);
      const std::string entry = "port " + shown(port->name()) + " entry " + std::to_string(k + 1);
      bool usable = true;
      // Both ends are tested before the pair is dropped, so a message appears for each end that is
      // unfit.
      for (int pos : {src, dst}) {
        if (pos < 1 || pos >= static_cast<int>(vars.size())) {
          error("connected entry without a variable", entry + ": position " + std::to_string(pos) + " is no variable");
          usable = false;
        } else if (!vars[static_cast<std::size_t>(pos)].fixed) {
          error("connected variable not fixed", entry + ": " +
                                                    shown(vars[static_cast<std::size_t>(pos)].name, kShownFullName) +
                                                    " is CALC; a connection joins fixed (CONST) variables only");
          usable = false;
        }
      }
      if (usable) pairs.emplace_back(src, dst);
    }
  }
  // The targets must be free of other feeds, and no value may come back to
  // where it started.  A variable two ports share (a reactor's family
  // activities stand in "RFACT" and in "RXNACT") is fed twice by the same
  // source, which is one feed.
  std::vector<int> fed = feeder_;
  for (const auto& [src, dst] : pairs) {
    const std::string dstName = shown(vars[static_cast<std::size_t>(dst)].name, kShownFullName);
    if (fed[static_cast<std::size_t>(dst)] == src) continue;
    if (fed[static_cast<std::size_t>(dst)] != 0) {
      error("variable fed twice",
            dstName + " is already fed by " +
                shown(vars[static_cast<std::size_t>(fed[static_cast<std::size_t>(dst)])].name, kShownFullName));
      continue;
    }
    // Walks upstream from the source. If 3 feeds 7 and 7 feeds 12, then letting 12 feed 3 goes 12,
    // 7, 3 and meets the target, which is a loop. The walk ends because each feed already in the
    // table passed this same test.
    int origin = src;
    while (origin != dst && fed[static_cast<std::size_t>(origin)] != 0) origin = fed[static_cast<std::size_t>(origin)];
    if (origin == dst) {
      error("connection loop", dstName + " would feed itself through the connections");
      continue;
    }
    fed[static_cast<std::size_t>(dst)] = src;
  }
  close_step();
  if (errors_.size() != before) return false;
  feeder_.swap(fed);
  // Every fed position takes its value from the start of its chain, so the
  // order of the copies does not matter.
  flow_.clear();
  // Rebuilt from all feeds, not just the new ones, since a new feed may lengthen an existing
  // chain. With 3 feeding 7 and 7 feeding 12 the pairs are (3, 7) and (3, 12), so one pass of
  // transfer carries a value to the end.
  for (std::size_t p = 1; p < feeder_.size(); ++p) {
    if (feeder_[p] == 0) continue;
    int origin = feeder_[p];
    while (feeder_[static_cast<std::size_t>(origin)] != 0) origin = feeder_[static_cast<std::size_t>(origin)];
    flow_.emplace_back(origin, static_cast<int>(p));
  }
  return true;
}

void Flowsheet::transfer() {
  for (const auto& [origin, target] : flow_)
    storage_.values[static_cast<std::size_t>(target)] = storage_.values[static_cast<std::size_t>(origin)];
}

// A fed position is refused because the next transfer would overwrite the value. The origin of the
// chain is the one to set. A variable that is not fixed is accepted here, though its block's
// user_init may replace the value.
bool Flowsheet::set_value(int position, double value) {
  if (position < 1 || position >= static_cast<int>(storage_.values.size())) {
    errors_.add("no variable at position " + std::to_string(position));
    return false;
  }
  if (const int src = source_of(position)) {
    errors_.add(shown(storage_.vars[static_cast<std::size_t>(position)].name, kShownFullName) + " is fed by " +
                shown(storage_.vars[static_cast<std::size_t>(src)].name, kShownFullName) +
                "; the connection sets its value");
    return false;
  }
  storage_.values[static_cast<std::size_t>(position)] = value;
  return true;
}

}  // namespace kolv
