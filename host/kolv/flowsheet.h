// The host's side of a flowsheet: it creates blocks through the factory
// registry, lays them out at contiguous positions, sizes the variable list,
// the equation list and the Jacobian from what each block reports, and runs
// the blocks' hooks.  It is strict where a real host would corrupt memory
// silently: every position a block touches is checked against the ranges
// its user_dim reported, and every violation is recorded as an error.
#pragma once
#include <memory>
#include <string>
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
  vex_var_record record{};  // the record as the block handed it over
};

struct Equation {
  int created = 0;
  std::string name;
  vex_eqn_record record{};
};

// The flowsheet's lists.  Every array has a leading unused element, so that
// element p belongs to position p.
class KOLV_API Storage {
 public:
  void resize(int variables, int equations, int nonzeros);
  void violation(const std::string& text);

  std::vector<Variable> vars;
  std::vector<double> values;
  std::vector<Equation> eqns;
  std::vector<double> residuals;
  std::vector<int> nzEquation, nzVariable;
  std::vector<double> jacobian;
  std::vector<std::string> violations;
  std::string current;  // name of the block whose hook runs, for messages
};

// Lets the host set what the block base keeps for it and call the hooks.
class KOLV_API HostAccess {
 public:
  static void set_positions(ZELEOBlockImpl& b, int vstart, int estart, int nzstart);
  static void set_lists(ZELEOBlockImpl& b, vxvarlst_t* v, vxattrdict_t* e, vx_jac_t* j);
  static void user_dim(ZELEOBlockImpl& b, int& nv, int& ne, int& nnz, long long& status);
  static void user_ini(ZELEOBlockImpl& b, long long& status);
  static void user_init(ZELEOBlockImpl& b, long long& status);
  static void user_pat(ZELEOBlockImpl& b, vx_jac_t* jac, long long& status);
  static void user_res(ZELEOBlockImpl& b, long long& status);
  static void user_jac(ZELEOBlockImpl& b, int equation, long long& status);
  static void user_jac(ZELEOBlockImpl& b, long long& status);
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
  // lists sized to the totals and handed to the blocks.
  bool layout(int firstVariable = 1, int firstEquation = 1, int firstNonzero = 1);
  // user_ini of every block; every position of its ranges must be created
  // exactly once.
  bool declare();
  // user_pat of every block; every nonzero position of its range must get
  // both halves of one pair, and the last-nonzero member must follow.
  bool pattern();
  bool initial_values();  // user_init
  bool residuals();       // user_res
  bool jacobian();        // user_jac, all values

  int block_count() const { return static_cast<int>(slots_.size()); }
  BlockSlot& slot(int i) { return *slots_[i]; }
  const BlockSlot& slot(int i) const { return *slots_[i]; }
  Storage& storage() { return storage_; }
  const Storage& storage() const { return storage_; }

  // Hook failures and violations, oldest first; empty while all is well.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  enum class Hook { Init, Pattern, Residual, Jacobian };
  bool run(Hook hook);
  bool laid_out(const char* step);  // records an error when not
  void collect(const BlockSlot& s, const char* hook, long long status);

  ZELFactoryLib& registry_;
  Storage storage_;
  std::vector<std::unique_ptr<BlockSlot>> slots_;
  std::vector<std::string> errors_;
  bool laidOut_ = false;
};

}  // namespace kolv
