/*
 * Builds small algebraic systems with chosen numerical behaviour for exercising a flowsheet
 * solver, selected by a type text such as "TOYCIRCLE,WRONG". The factory turns that text into a
 * kind and a flaw; the block's constructor then fills tables of variables, equations, nonzeros and
 * port members, and the dimension, record and pattern methods merely walk those tables. Residuals
 * and derivatives are written out by hand for each kind, addressed by the same local numbers. So
 * the order of a kind's tables, its residual lines and its Jacobian lines must be changed
 * together.
 */
#include "toy/toy_blocks.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kolv/records.h"
#include "kolv/solve_judge.h"

namespace toy {

namespace {

struct ToyVariable {
  const char* name;
  double value;
  bool fixed;
  // Bounds so wide that they do not bind; TOYBOUNDED alone replaces the lower one.
  double lower = -1e20, upper = 1e20;
};

struct Nonzero {
  int equation, variable;  // local, from 0
};

// A of TOYCIRCLE: the number in "TOYCFG.dat" of the current folder, where
// there is one (as the model library reads its configuration files).
double configured_a() {
  // The default stands when the file is missing or does not start with a number. With A = 4 and B
  // = 1 the circle reads X^2 + Y^2 = 4, X Y = 1.
  double a = 4.0;
  if (std::FILE* f = std::fopen("TOYCFG.dat", "r")) {
    if (std::fscanf(f, "%lf", &a) != 1) a = 4.0;
    std::fclose(f);
  }
  return a;
}

enum class Kind { Par, Circle, Singular, NoRoot, CalcPort, Wide, Bend, Huge, Atan, Bounded, Steep };

// Where TOYBEND bends: sqrt(X^2 + kBend^2) turns from |X| to kBend.
constexpr double kBend = 1e-7;

// TOYBOUNDED's lower bound on X, and TOYSTEEP's switch: where it sits, how
// sharp it is and its heights in X and Y.
constexpr double kLowest = 5e-3;
constexpr double kSwitchAt = 1.0 + 3e-6, kSwitchWidth = 1e-8, kSwitchX = 6.0, kSwitchY = 6e-7;
// Rises from 0 to 2 within a few widths of kSwitchAt. At v = 1 the argument is -300, tanh rounds
// to -1 and the switch is exactly 0.
double steep_switch(double v) { return 1.0 + std::tanh((v - kSwitchAt) / kSwitchWidth); }
// Derivative of steep_switch: 0 in floating point at v = 1, but 1 / kSwitchWidth = 1e8 at the
// switch itself, so it must change along with that function.
double steep_slope(double v) {
  const double t = std::tanh((v - kSwitchAt) / kSwitchWidth);
  return (1.0 - t * t) / kSwitchWidth;
}

// Wrong halves one derivative of Circle or Bend; Missing gives Circle's second residual a
// dependence on A that the pattern lacks; Twice sets a pattern position two times; Scaled
// multiplies Circle's residuals and derivatives alike, so they still agree. For other kinds Wrong,
// Missing and Scaled change nothing.
enum class Flaw { None, Wrong, Missing, Twice, Scaled };

class ToyBlock : public ZELEOBlockImpl {
 public:
  ToyBlock(const char* name, Kind kind, Flaw flaw) : ZELEOBlockImpl(name), kind_(kind), flaw_(flaw) {
    switch (kind) {
      case Kind::Par:
        vars_ = {{"A", 5.0, true}, {"B", 2.0, true}, {"ISOMERDIST_X_[0, 1]", 0.25, true}};
        port_ = {0, 1};
        portDirection_ = 2;
        break;
      case Kind::Circle:
        // X and Y start off the solution: with A = 4 the residuals are 9 + 0.25 - 4 = 5.25 and 1.5
        // - 1 = 0.5. A and B are fixed, yet have nonzeros of their own, since the equations depend
        // on them.
        vars_ = {{"X", 3.0, false}, {"Y", 0.5, false}, {"A", configured_a(), true}, {"B", 1.0, true}};
        eqns_ = {"EQN_CIRCLE", "EQN_PRODUCT"};
        pattern_ = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 3}};
        port_ = {2, 3};
        break;
      case Kind::Singular:
        // The second equation is twice the first, so the Jacobian has rank 1 at every point,
        // although the equations do not contradict each other.
        vars_ = {{"X", 0.0, false}, {"Y", 0.0, false}};
        eqns_ = {"EQN_ONE", "EQN_TWO"};
        pattern_ = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        break;
      case Kind::NoRoot:
        vars_ = {{"X", 1.0, false}};
        eqns_ = {"EQN_SQUARE"};
        pattern_ = {{0, 0}};
        break;
      case Kind::CalcPort:
        // A is free but no equation here determines it, so the block alone has one unknown too
        // many.
        vars_ = {{"A", 4.0, false}, {"B", 1.0, true}};
        port_ = {0, 1};
        break;
      case Kind::Wide:
        vars_ = {{"A", 4.0, true}, {"B", 1.0, true}, {"C", 0.0, true}};
        port_ = {0, 1, 2};
        break;
      case Kind::Bend:
        // No finite root exists, as sqrt(X^2 + kBend^2) exceeds X everywhere. The gap shrinks as X
        // grows, while the Jacobian's determinant, 1 - X / sqrt(X^2 + kBend^2), falls from 0.29 at
        // this start towards 0.
        vars_ = {{"X", kBend, false}, {"Y", kBend, false}};
        eqns_ = {"EQN_BEND", "EQN_LINE"};
        pattern_ = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        break;
      case Kind::Atan:
        // A start from which full Newton steps overshoot: with Y eliminated, the residual at X = 3
        // is about 1.219 and the slope 0.09, so X jumps to about -10.5, beyond the point near
        // -9.95 where the slope changes sign. T appears in the last equation only and follows X.
        vars_ = {{"X", 3.0, false}, {"Y", 0.0, false}, {"T", 0.0, false}};
        eqns_ = {"EQN_ATAN", "EQN_LINE", "EQN_TAIL"};
        pattern_ = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 2}};
        break;
      case Kind::Bounded:
        // The root is X = 0.01, above the bound. From X = 1 the residual is 0.9 and the slope 0.5,
        // so a full step of -1.8 lands at -0.8, where user_res refuses to evaluate.
        vars_ = {{"X", 1.0, false, kLowest, 1e20}};
        eqns_ = {"EQN_ROOT"};
        pattern_ = {{0, 0}};
        break;
      case Kind::Steep:
        // The start is already a root, both switches being 0 there; but moving X up by some 3e-6
        // reaches the switch and adds about 6 to the first residual.
        vars_ = {{"X", 1.0, false}, {"Y", 1.0, false}};
        eqns_ = {"EQN_STEEP", "EQN_LINE"};
        pattern_ = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        break;
      case Kind::Huge:
        break;
    }
  }

 protected:
  void user_dim(int& v, int& e, int& nz, long long& status) override {
    if (kind_ == Kind::Huge) {
      // Claims 2^30 variables, which still fits an int, while vars_ stays empty: one double for
      // each would take 8 GiB.
      v = 1 << 30;
      e = nz = 0;
      status = 0;
      return;
    }
    v = static_cast<int>(vars_.size());
    e = static_cast<int>(eqns_.size());
    nz = static_cast<int>(pattern_.size());
    status = 0;
  }

  void user_ini(long long& status) override {
    status = 0;
    vxvarlst_t* vl = nullptr;
    vxattrdict_t* el = nullptr;
    vx_jac_t* jl = nullptr;
    inq_matrix(vl, el, jl);
    for (std::size_t i = 0; i < vars_.size(); ++i) {
      vex_var_record r;
      // Zeroing also terminates the name, because full_name leaves the field's last byte
      // untouched.
      std::memset(&r, 0, sizeof r);
      r.tag = kVarRecordTag;
      full_name(vars_[i].name, r.name);
      r.value = r.value_again = vars_[i].value;
      r.lower = vars_[i].lower;
      r.upper = vars_[i].upper;
      // The tables count from 0 within the block; the shared lists take flowsheet positions, hence
      // the offset from vstart() here and estart() for equations.
      const int p = vstart() + static_cast<int>(i);
      vexvarlst_initialize_var(vl, p, &r, true);
      if (vars_[i].fixed)
        vexvarlst_fix_var(vl, p);
      else
        vexvarlst_free_var(vl, p);
    }
    for (std::size_t i = 0; i < eqns_.size(); ++i) {
      vex_eqn_record r;
      std::memset(&r, 0, sizeof r);
      r.tag = kEqnRecordTag;
      full_name(eqns_[i], r.name);
      vexeqnlst_initialize_eqn(el, estart() + static_cast<int>(i), &r);
    }
    if (!port_.empty()) {
      zel_port* port = zelport_create("PARAMS", 0, portDirection_, 0);
      port->var_resize(static_cast<int>(port_.size()));
      // Ports too hold flowsheet positions: for Circle, members 0 and 1 become vstart() + 2 and
      // vstart() + 3, its A and B.
      for (std::size_t k = 0; k < port_.size(); ++k) port->var_set(static_cast<int>(k), vstart() + port_[k]);
      port_add(port);
    }
  }

  void user_init(long long& status) override {
    status = 0;
    if (kind_ != Kind::Circle) return;
    double* x = values();
    // A sum of squares cannot equal a negative A, so the start is refused before X and Y are
    // touched. A is read from the value array, not from the table, so a value set since user_ini
    // counts.
    if (x[vstart() + 2] < 0.0) {
      report("cannot start: A = %g is negative", x[vstart() + 2]);
      status = 1;
      return;
    }
    for (int point = 1; point <= 3; ++point) report("point %d of 3\n", point);
    x[vstart()] = 3.0;
    x[vstart() + 1] = 0.5;
  }

  // Nonzeros fill consecutive positions from nzstart() in the order of pattern_, the order in
  // which user_jac writes J[0], J[1] and so on.
  void user_pat(vx_jac_t* j, long long& status) override {
    status = 0;
    int p = nzstart();
    for (const Nonzero& nz : pattern_) {
      // Needs a pattern of two entries or more. The first pair repeats entry (0, 0); the final
      // pattern is the same as without the flaw.
      if (flaw_ == Flaw::Twice && p == nzstart() + 1) {
        // A first pair at this position, then overwritten by the right one.
        vexjac_set_nz_eqnnum(j, p, estart());
        vexjac_set_nz_varnum(j, p, vstart());
      }
      vexjac_set_nz_eqnnum(j, p, estart() + nz.equation);
      vexjac_set_nz_varnum(j, p, vstart() + nz.variable);
      ++p;
    }
    // The last position used, inclusive; with an empty pattern it is nzstart() - 1.
    nzlast = p - 1;
  }

  void user_res(long long& status) override {
    status = 0;
    const double* x = values() + vstart();
    double* f = residuals() + estart();
    switch (kind_) {
      case Kind::Circle:
        f[0] = x[0] * x[0] + x[1] * x[1] - x[2];
        f[1] = x[0] * x[1] - x[3];
        // Zero at A = 4, so the flaw shows only once A moves: A = 5 adds 0.5 to this residual,
        // with no nonzero to announce it.
        if (flaw_ == Flaw::Missing) f[1] += 0.5 * (x[2] - 4.0);
        if (flaw_ == Flaw::Scaled) {
          f[0] *= 1e10;
          f[1] *= 1e-3;
        }
        break;
      case Kind::Singular:
        f[0] = x[0] + x[1] - 1.0;
        f[1] = 2.0 * x[0] + 2.0 * x[1] - 2.0;
        break;
      case Kind::NoRoot:
        f[0] = x[0] * x[0] + 1.0;
        break;
      case Kind::Bend:
        f[0] = std::sqrt(x[0] * x[0] + kBend * kBend) - x[1];
        f[1] = x[0] - x[1];
        break;
      case Kind::Atan:
        f[0] = std::atan(x[0]) - x[1];
        f[1] = x[1] - 0.01 * x[0];
        f[2] = 1.0 / (x[0] * x[0] + 1e-4) - x[2];
        break;
      case Kind::Bounded:
        // The failure leaves the residual unwritten; status 1 is what tells the caller not to use
        // it.
        if (x[0] < kLowest) {
          report("cannot evaluate at X = %g, below its bound %g", x[0], kLowest);
          status = 1;
          return;
        }
        f[0] = std::sqrt(x[0]) - 0.1;
        break;
      case Kind::Steep:
        f[0] = x[0] + x[1] - 2.0 + kSwitchX * steep_switch(x[0]) + kSwitchY * steep_switch(x[1]);
        f[1] = x[0] - x[1];
        break;
      default:
        break;
    }
  }

  void user_jac(long long& status) override {
    status = 0;
    const double* x = values() + vstart();
    double* J = jacobian() + nzstart();
    switch (kind_) {
      case Kind::Circle: {
        // Must equal the factors in user_res, or Scaled would become a wrong Jacobian as well.
        const double s0 = flaw_ == Flaw::Scaled ? 1e10 : 1.0, s1 = flaw_ == Flaw::Scaled ? 1e-3 : 1.0;
        J[0] = s0 * 2.0 * x[0];
        // The flawed entry is half the true one: at Y = 0.5 it gives 0.5 instead of 1.
        J[1] = s0 * (flaw_ == Flaw::Wrong ? x[1] : 2.0 * x[1]);
        J[2] = -s0;
        J[3] = s1 * x[1];
        J[4] = s1 * x[0];
        J[5] = -s1;
        break;
      }
      case Kind::Singular:
        J[0] = J[1] = 1.0;
        J[2] = J[3] = 2.0;
        break;
      case Kind::NoRoot:
        J[0] = 2.0 * x[0];
        break;
      case Kind::Bend:
        J[0] = x[0] / std::sqrt(x[0] * x[0] + kBend * kBend) * (flaw_ == Flaw::Wrong ? 0.5 : 1.0);
        J[1] = -1.0;
        J[2] = 1.0;
        J[3] = -1.0;
        break;
      case Kind::Atan: {
        const double d = x[0] * x[0] + 1e-4;
        J[0] = 1.0 / (1.0 + x[0] * x[0]);
        J[1] = -1.0;
        J[2] = -0.01;
        J[3] = 1.0;
        J[4] = -2.0 * x[0] / (d * d);
        J[5] = -1.0;
        break;
      }
      case Kind::Bounded:
        // Unlike user_res this does not refuse X below the bound; the clamp avoids a division by
        // zero or a negative root, holding the slope at about 7.07 there.
        J[0] = 0.5 / std::sqrt(std::max(x[0], kLowest));
        break;
      case Kind::Steep:
        // At the start both slopes are 0 and this row is 1, 1; at the switch the X entry jumps to
        // about 6e8.
        J[0] = 1.0 + kSwitchX * steep_slope(x[0]);
        J[1] = 1.0 + kSwitchY * steep_slope(x[1]);
        J[2] = 1.0;
        J[3] = -1.0;
        break;
      default:
        break;
    }
  }

 private:
  // Joins block and variable as in "C.X". A name too long is cut without a terminator, so the
  // caller must pass a zeroed field.
  void full_name(const char* local, char (&field)[kRecordNameSize]) const {
    const std::string full = std::string(name()) + "." + local;
    std::strncpy(field, full.c_str(), kRecordNameSize - 1);
  }
  // Returns the base of the shared array, not this block's part: callers add vstart(). The pointer
  // is looked up afresh on each call, as in the two methods below.
  double* values() {
    vxvarlst_t* v = nullptr;
    vxattrdict_t* e = nullptr;
    vx_jac_t* j = nullptr;
    inq_matrix(v, e, j);
    return vexvarlst_vec_value(v);
  }
  double* residuals() {
    vxvarlst_t* v = nullptr;
    vxattrdict_t* e = nullptr;
    vx_jac_t* j = nullptr;
    inq_matrix(v, e, j);
    return vexeqnlst_vec_residual(e);
  }
  double* jacobian() {
    vxvarlst_t* v = nullptr;
    vxattrdict_t* e = nullptr;
    vx_jac_t* j = nullptr;
    inq_matrix(v, e, j);
    return vexjac_vec_bj(j);
  }

  Kind kind_;
  Flaw flaw_;
  std::vector<ToyVariable> vars_;
  std::vector<const char*> eqns_;
  std::vector<Nonzero> pattern_;
  std::vector<int> port_;  // local variable numbers, from 0
  int portDirection_ = 1;
};

// A toy block that judges solves: it reports the stop it heard by number
// and where it lies in its own equations and variables, counted from 0
// ("-" where it lies elsewhere).
class JudgingToyBlock final : public ToyBlock, public kolv::SolveJudge {
 public:
  using ToyBlock::ToyBlock;
  void judge_solve(const kolv::SolveOutcome& outcome, long long& status) override {
    // Position 0 or less means the stop is not in this block; otherwise, with first = 3, position
    // 4 becomes "1".
    auto own = [](int position, int first) {
      return position > 0 ? std::to_string(position - first) : std::string("-");
    };
    // The temporary strings live until the whole call ends, so their c_str() pointers stay valid
    // while report formats them.
    report("stop %d, equation %s, variable %s", static_cast<int>(outcome.stop), own(outcome.equation, estart()).c_str(),
           own(outcome.variable, vstart()).c_str());
    status = 0;
  }
};

}  // namespace

// Requires a factory made with new, and no use of it afterwards.
void ToyFactory::destroy_factory() { delete this; }

// Splits the type at its first comma and matches both parts without regard to case. An unknown
// kind or suffix yields null; so does "TOYCIRCLE,WRONG,JUDGE", whose suffix is "WRONG,JUDGE".
ZELEOBlock* ToyFactory::create_block(const char* blockName, const block_request* request) {
  if (!request || !request->type) return nullptr;
  std::string type = request->type, suffix;
  const std::size_t comma = type.find(',');
  if (comma != std::string::npos) {
    suffix = type.substr(comma + 1);
    type.erase(comma);
  }
  static const struct {
    const char* name;
    Kind kind;
  } kinds[] = {{"TOYPAR", Kind::Par},       {"TOYCIRCLE", Kind::Circle},     {"TOYSINGULAR", Kind::Singular},
               {"TOYNOROOT", Kind::NoRoot}, {"TOYCALCPORT", Kind::CalcPort}, {"TOYWIDE", Kind::Wide},
               {"TOYBEND", Kind::Bend},     {"TOYHUGE", Kind::Huge},         {"TOYATAN", Kind::Atan},
               {"TOYBOUNDED", Kind::Bounded}, {"TOYSTEEP", Kind::Steep}};
  static const struct {
    const char* name;
    Flaw flaw;
  } flaws[] = {{"", Flaw::None},
               {"WRONG", Flaw::Wrong},
               {"MISSING", Flaw::Missing},
               {"TWICE", Flaw::Twice},
               {"SCALED", Flaw::Scaled}};
  for (const auto& k : kinds) {
    if (strcasecmp(k.name, type.c_str()) != 0) continue;
    // Tried before the flaws, so a judging block is built without one.
    if (strcasecmp(suffix.c_str(), "JUDGE") == 0) return new JudgingToyBlock(blockName, k.kind, Flaw::None);
    for (const auto& f : flaws)
      if (strcasecmp(f.name, suffix.c_str()) == 0) return new ToyBlock(blockName, k.kind, f.flaw);
  }
  return nullptr;
}

const char* ToyFactory::factory_name() { return "TOY"; }
const char* ToyFactory::error_text() { return "toy block creation failed"; }
void* ToyFactory::null_answer() { return nullptr; }

}  // namespace toy
