#include "kolv/flowsheet.h"

#include <cstring>

namespace kolv {

void Storage::resize(int variables, int equations, int nonzeros) {
  vars.assign(static_cast<std::size_t>(variables) + 1, Variable{});
  values.assign(static_cast<std::size_t>(variables) + 1, 0.0);
  eqns.assign(static_cast<std::size_t>(equations) + 1, Equation{});
  residuals.assign(static_cast<std::size_t>(equations) + 1, 0.0);
  nzEquation.assign(static_cast<std::size_t>(nonzeros) + 1, 0);
  nzVariable.assign(static_cast<std::size_t>(nonzeros) + 1, 0);
  jacobian.assign(static_cast<std::size_t>(nonzeros) + 1, 0.0);
}

void Storage::violation(const std::string& text) { violations.push_back(text); }

void HostAccess::set_positions(ZELEOBlockImpl& b, int vstart, int estart, int nzstart) {
  b.vstart_ = vstart;
  b.estart_ = estart;
  b.nzstart_ = nzstart;
}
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
void HostAccess::user_res(ZELEOBlockImpl& b, long long& status) { b.user_res(status); }
void HostAccess::user_jac(ZELEOBlockImpl& b, int equation, long long& status) { b.user_jac(equation, status); }
void HostAccess::user_jac(ZELEOBlockImpl& b, long long& status) { b.user_jac(status); }

Flowsheet::Flowsheet(ZELFactoryLib& registry) : registry_(registry) {}

Flowsheet::~Flowsheet() {
  // Blocks go first, while whatever made them is still loaded.
  slots_.clear();
}

ZELEOBlockImpl* Flowsheet::add_block(const std::string& type, const std::string& name) {
  ZELEOBlock* made = registry_.CreateBlock(type.c_str(), name.c_str());
  if (!made) {
    errors_.push_back("no factory makes a block of type '" + type + "'");
    return nullptr;
  }
  auto slot = std::make_unique<BlockSlot>();
  slot->block.reset(made);
  slot->impl = dynamic_cast<ZELEOBlockImpl*>(made);
  slot->type = type;
  if (!slot->impl) {
    errors_.push_back("block '" + name + "' does not derive from the host's block class");
    return nullptr;
  }
  slots_.push_back(std::move(slot));
  laidOut_ = false;
  return slots_.back()->impl;
}

void Flowsheet::collect(const BlockSlot& s, const char* hook, long long status) {
  if (status != 0)
    errors_.push_back(std::string(s.impl->name()) + ": " + hook + " answered status " + std::to_string(status));
  for (auto& v : storage_.violations) errors_.push_back(v);
  storage_.violations.clear();
}

bool Flowsheet::layout(int firstVariable, int firstEquation, int firstNonzero) {
  const std::size_t before = errors_.size();
  int v = firstVariable, e = firstEquation, nz = firstNonzero;
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    int nv = 0, ne = 0, nn = 0;
    storage_.current = s.impl->name();
    HostAccess::user_dim(*s.impl, nv, ne, nn, status);
    collect(s, "user_dim", status);
    if (nv < 0 || ne < 0 || nn < 0) {
      errors_.push_back(std::string(s.impl->name()) + ": user_dim reported a negative count");
      nv = ne = nn = 0;
    }
    s.nvar = nv;
    s.neqn = ne;
    s.nnz = nn;
    s.vstart = v;
    s.estart = e;
    s.nzstart = nz;
    v += nv;
    e += ne;
    nz += nn;
  }
  storage_.current.clear();
  storage_.resize(v - 1, e - 1, nz - 1);
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    s.varView = vxvarlst_t{&storage_, s.vstart, s.vstart + s.nvar - 1};
    s.eqnView = vxattrdict_t{&storage_, s.estart, s.estart + s.neqn - 1};
    s.jacView = vx_jac_t{&storage_,  s.nzstart, s.nzstart + s.nnz - 1, s.varView.first, s.varView.last,
                         s.eqnView.first, s.eqnView.last};
    HostAccess::set_positions(*s.impl, s.vstart, s.estart, s.nzstart);
    HostAccess::set_lists(*s.impl, &s.varView, &s.eqnView, &s.jacView);
  }
  laidOut_ = errors_.size() == before;
  return laidOut_;
}

bool Flowsheet::laid_out(const char* step) {
  if (!laidOut_) errors_.push_back(std::string(step) + ": the flowsheet is not laid out");
  return laidOut_;
}

bool Flowsheet::declare() {
  if (!laid_out("declare")) return false;
  const std::size_t before = errors_.size();
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    storage_.current = s.impl->name();
    HostAccess::user_ini(*s.impl, status);
    collect(s, "user_ini", status);
    const std::string who = s.impl->name();
    for (int p = s.vstart; p < s.vstart + s.nvar; ++p) {
      const int n = storage_.vars[static_cast<std::size_t>(p)].created;
      if (n != 1)
        errors_.push_back(who + ": variable position " + std::to_string(p) + " created " + std::to_string(n) +
                          " times");
    }
    for (int p = s.estart; p < s.estart + s.neqn; ++p) {
      const int n = storage_.eqns[static_cast<std::size_t>(p)].created;
      if (n != 1)
        errors_.push_back(who + ": equation position " + std::to_string(p) + " created " + std::to_string(n) +
                          " times");
    }
    for (const auto& port : s.impl->ports())
      for (int pos : port->positions())
        if (pos < s.vstart || pos >= s.vstart + s.nvar)
          errors_.push_back(who + ": port " + port->name() + " holds position " + std::to_string(pos) +
                            " outside the block");
  }
  storage_.current.clear();
  return errors_.size() == before;
}

bool Flowsheet::pattern() {
  if (!laid_out("pattern")) return false;
  const std::size_t before = errors_.size();
  std::fill(storage_.nzEquation.begin(), storage_.nzEquation.end(), 0);
  std::fill(storage_.nzVariable.begin(), storage_.nzVariable.end(), 0);
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    storage_.current = s.impl->name();
    s.impl->nzlast = s.nzstart - 1;  // "none registered" until the hook says otherwise
    HostAccess::user_pat(*s.impl, &s.jacView, status);
    collect(s, "user_pat", status);
    const std::string who = s.impl->name();
    if (s.impl->nzlast != s.nzstart + s.nnz - 1)
      errors_.push_back(who + ": user_pat left the last nonzero at " + std::to_string(s.impl->nzlast) +
                        ", expected " + std::to_string(s.nzstart + s.nnz - 1));
    for (int p = s.nzstart; p < s.nzstart + s.nnz; ++p) {
      if (storage_.nzEquation[static_cast<std::size_t>(p)] == 0 ||
          storage_.nzVariable[static_cast<std::size_t>(p)] == 0) {
        errors_.push_back(who + ": nonzero position " + std::to_string(p) + " has no complete pair");
        break;
      }
    }
  }
  storage_.current.clear();
  return errors_.size() == before;
}

namespace {

// Compares two arrays bit for bit outside [first, last].
bool same_outside(const std::vector<double>& a, const std::vector<double>& b, int first, int last, int* where) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int p = static_cast<int>(i);
    if (p >= first && p <= last) continue;
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) {
      *where = p;
      return false;
    }
  }
  return true;
}

}  // namespace

bool Flowsheet::run(Hook hook) {
  if (!laid_out(hook == Hook::Init ? "user_init" : hook == Hook::Residual ? "user_res" : "user_jac")) return false;
  const std::size_t before = errors_.size();
  for (auto& sp : slots_) {
    BlockSlot& s = *sp;
    long long status = 0;
    storage_.current = s.impl->name();
    const std::vector<double> values = storage_.values;
    const std::vector<double> residuals = storage_.residuals;
    const std::vector<double> jac = storage_.jacobian;
    const char* name = "";
    // Each hook may write only its own block's part of one array.
    int vFirst = 1, vLast = 0, rFirst = 1, rLast = 0, jFirst = 1, jLast = 0;
    switch (hook) {
      case Hook::Init:
        name = "user_init";
        vFirst = s.vstart, vLast = s.vstart + s.nvar - 1;
        HostAccess::user_init(*s.impl, status);
        break;
      case Hook::Residual:
        name = "user_res";
        rFirst = s.estart, rLast = s.estart + s.neqn - 1;
        HostAccess::user_res(*s.impl, status);
        break;
      case Hook::Jacobian:
        name = "user_jac";
        jFirst = s.nzstart, jLast = s.nzstart + s.nnz - 1;
        HostAccess::user_jac(*s.impl, status);
        break;
      case Hook::Pattern:
        break;
    }
    collect(s, name, status);
    const std::string who = s.impl->name();
    int at = 0;
    if (!same_outside(values, storage_.values, vFirst, vLast, &at))
      errors_.push_back(who + ": " + name + " changed the value at position " + std::to_string(at));
    if (!same_outside(residuals, storage_.residuals, rFirst, rLast, &at))
      errors_.push_back(who + ": " + name + " changed the residual at position " + std::to_string(at));
    if (!same_outside(jac, storage_.jacobian, jFirst, jLast, &at))
      errors_.push_back(who + ": " + name + " changed the Jacobian value at position " + std::to_string(at));
  }
  storage_.current.clear();
  return errors_.size() == before;
}

bool Flowsheet::initial_values() { return run(Hook::Init); }
bool Flowsheet::residuals() { return run(Hook::Residual); }
bool Flowsheet::jacobian() { return run(Hook::Jacobian); }

}  // namespace kolv
