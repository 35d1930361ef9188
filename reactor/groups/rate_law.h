// The rate law of one active reaction at one point: the Langmuir-Hinshelwood
// driving force
//
//   r = C_f k E PK F  -  C_b E B k Q PK     (second term: reversible only)
//
// with E = S^sigma (the site term to the record's sitePower), PK the product
// of the reactants' adsorption constants (each to the first power), F the
// product of the reactants' partial pressures each to its coefficient, B the
// same over the products, and Q = 1 / K_eq.  Every power, the reciprocal
// included, is formed by signed_pow: a negative base gives the odd
// extension, and K_eq within 1e-10 of 0 takes its smooth patch, so that
// K_eq = 0 gives Q = 0.
//
// The law reads its inputs as one list, one item per occurrence, in this
// order (the rate-law input list):
//   k; S; K_j for each adsorption constant; C_f; P of each reactant;
//   reversible only: C_b; P of each product; K_eq.
// pat_rate_driving_force gives the variable positions of that list, and
// rate_driving_force and jac_rate_driving_force read the values in the
// same order and give the derivatives in it, entry n belonging to input n.
// A caller that gathers values[n] = x[position[n]] and states entry n on
// position[n] cannot put a derivative on the wrong variable.
//
// A reaction counts as reversible for the law only when its record's
// `reversible` is exactly 1.
//
// The powers of the law (E, each pressure to its order, Q) can be handed in
// formed (RateLawPowers): the group's walks take them from a PowerMemo, in
// which many reactions share the power of one partial pressure to one
// order at a point, and a table of input positions built once per block
// (RateInputTable).  Every product is formed from the same factors in the
// same order either way, so the two paths agree bit for bit.
#pragma once
#include <cstdint>
#include <vector>

#include "model/numerics.h"
#include "reactions/reaction_record.h"
#include "reactor/groups/value_bits.h"
#include "reactor/index_map.h"

namespace ratelaw {

// What the law needs of a record: its list lengths, orders and site power.
// The orders stay owned by the record.
struct RateLawShape {
  int reactants = 0;
  int kads = 0;
  int products = 0;  // read only when reversible
  bool reversible = false;
  double sitePower = 0.0;
  const double* reactantOrders = nullptr;
  const double* productOrders = nullptr;

  // Places in the input list.
  constexpr int site() const { return 1; }
  constexpr int adsorption(int j) const { return 2 + j; }
  constexpr int forward_factor() const { return kads + 2; }
  constexpr int reactant(int i) const { return kads + 3 + i; }
  constexpr int backward_factor() const { return kads + reactants + 3; }
  constexpr int product(int i) const { return kads + reactants + 4 + i; }
  constexpr int equilibrium() const { return length() - 1; }
  // L: reactants + adsorption constants + 3, plus products + 2 when reversible.
  constexpr int length() const { return reactants + kads + 3 + (reversible ? products + 2 : 0); }
  // The same counts (the orders and the site power aside).
  constexpr bool counts_as(const RateLawShape& o) const {
    return reactants == o.reactants && kads == o.kads && reversible == o.reversible &&
           (!reversible || products == o.products);
  }
};

// The longest input list a reaction can have: two reactants with their
// adsorption constants and two products (11); the network set-up refuses a
// reaction table with a longer one.
constexpr int kMaxRateLawInputs = 16;

RateLawShape rate_law_shape(const ReactionRecord& r);

// The powers the law is built from, each signed_pow of its input: the site
// term E = S^sigma, each reactant's and (reversible) product's pressure to
// its order, and Q = K_eq^-1 (reversible); with their slopes by the base
// where derivatives are wanted.  Only the items of the reaction's shape
// are set.
struct RateLawPowers {
  double site, siteSlope;
  double reactant[kMaxRateLawInputs], reactantSlope[kMaxRateLawInputs];
  double product[kMaxRateLawInputs], productSlope[kMaxRateLawInputs];
  double inverseKeq, inverseKeqSlope;
};

// The powers of the L input values by signed_pow, slopes too when asked.
void form_powers(const RateLawShape& s, const double* in, bool slopes, RateLawPowers& p);

// The driving force's two terms from powers already formed: the forward
// term and the backward one (0 for an irreversible law), whose difference
// rate_driving_force is, bit for bit.
struct DrivingTerms {
  double forward = 0.0, backward = 0.0;
};
DrivingTerms driving_terms(const RateLawShape& s, const double* in, const RateLawPowers& p);

// The driving force from the L input values, in the order of the list.
double rate_driving_force(const RateLawShape& s, const double* in);
// The same from powers already formed (slopes not read).
double rate_driving_force(const RateLawShape& s, const double* in, const RateLawPowers& p);

// Writes d[0 .. L-1], the partial derivative of the driving force by each
// input, and returns the driving force itself (the value rate_driving_force
// gives for the same inputs).  The derivative by an adsorption constant is
// the product of the other constants times the rest, so it is exact also
// where that constant is 0.
double jac_rate_driving_force(const RateLawShape& s, const double* in, double* d);
// The same from powers already formed with their slopes.
double jac_rate_driving_force(const RateLawShape& s, const double* in, const RateLawPowers& p, double* d);

// The L variable positions of reaction `ordinal` (record r) at point pt of
// the map, in the order of the list: out[0 .. L-1].
void pat_rate_driving_force(const ReactionRecord& r, int pt, int ordinal, const IndexMap& m, int* out);

// ---- Shared powers ------------------------------------------------------------

// Powers remembered by their base: entry e stands for one (input, order)
// pair and holds signed_pow(base, order) of the last base it was asked
// for, recognised bit for bit, with the slope by the base once that was
// asked for too.  A power is a function of its base and order alone, so an
// entry answers for any point of any map: the reactions that raise one
// partial pressure to one order at a point form that power once, and an
// equilibrium constant that did not move keeps its reciprocal.  signed_pow
// gives the same value whether or not its slope is asked for.
class PowerMemo {
 public:
  // A new entry for powers to `order`; answers its number.
  int add(double order) {
    entries_.push_back(Entry{order, 0, 0.0, 0.0, kEmpty});
    return static_cast<int>(entries_.size()) - 1;
  }
  int size() const { return static_cast<int>(entries_.size()); }
  // Forgets every base (the entries stay).
  void forget() {
    for (Entry& e : entries_) e.state = kEmpty;
  }
  // Brings every entry to its base in x, at position base[e] of entry e,
  // so that held() answers for those bases.
  void update(const int* base, const double* x) {
    for (std::size_t e = 0; e < entries_.size(); ++e)
      if (base[e] >= 0) value(static_cast<int>(e), x[base[e]]);
  }
  // The power entry e holds: base^order of the last base it was asked for.
  double held(int e) const { return entries_[static_cast<std::size_t>(e)].value; }

  // base^order of entry e.
  double value(int e, double base) {
    Entry& n = entries_[static_cast<std::size_t>(e)];
    const std::uint64_t bits = value_bits(base);
    if (n.state == kEmpty || n.bits != bits) {
      signed_pow(base, n.order, &n.value, nullptr, nullptr);
      n.bits = bits;
      n.state = kValue;
    }
    return n.value;
  }
  // base^order of entry e and its slope by the base.
  double value_and_slope(int e, double base, double* slope) {
    Entry& n = entries_[static_cast<std::size_t>(e)];
    const std::uint64_t bits = value_bits(base);
    if (n.state != kSlope || n.bits != bits) {
      signed_pow(base, n.order, &n.value, &n.slope, nullptr);
      n.bits = bits;
      n.state = kSlope;
    }
    *slope = n.slope;
    return n.value;
  }

 private:
  enum State : unsigned char { kEmpty, kValue, kSlope };
  struct Entry {
    double order;
    std::uint64_t bits;
    double value;
    double slope;
    State state;
  };
  std::vector<Entry> entries_;
};

// Where the rate-law inputs of every active reaction sit at a point, and
// which PowerMemo entry each powered input takes; built once per block from
// the active reactions, so that a walk does not read the records' lists
// again at every point.  Input n of reaction k sits at
// rows[row[first + n]][column[first + n]] of the point's rows (Rows).
struct RateInputTable {
  enum Row : unsigned char { kKfwd, kParam, kPressure, kKeq, kRowCount };
  struct Reaction {
    RateLawShape shape;
    int first = 0;  // of its inputs in row, column and power
  };
  std::vector<Reaction> reactions;  // by active-reaction ordinal
  std::vector<unsigned char> row;
  std::vector<int> column;
  std::vector<int> power;  // PowerMemo entry of a powered input, -1 for the others

  // The rows of a point of a map that the inputs are read from.
  struct Rows {
    const int* row[kRowCount];
  };
  static Rows rows_at(const IndexMap& m, int pt) {
    return Rows{{m.var_kfwd.row(pt), m.var_param.row(pt), m.var_P.row(pt), m.var_keq.row(pt)}};
  }
  // The L positions of reaction k's inputs at the point of `rows`: what
  // pat_rate_driving_force gives.
  void positions(int k, const Rows& rows, int* out) const {
    const Reaction& r = reactions[static_cast<std::size_t>(k)];
    const int L = r.shape.length();
    const unsigned char* rw = row.data() + r.first;
    const int* col = column.data() + r.first;
    for (int n = 0; n < L; ++n) out[n] = rows.row[rw[n]][col[n]];
  }
  // The L input values of reaction k at the point of `rows` of x.
  void gather(int k, const Rows& rows, const double* x, double* in) const {
    const Reaction& r = reactions[static_cast<std::size_t>(k)];
    const int L = r.shape.length();
    const unsigned char* rw = row.data() + r.first;
    const int* col = column.data() + r.first;
    for (int n = 0; n < L; ++n) in[n] = x[rows.row[rw[n]][col[n]]];
  }
  // The table at one point of one map, for a caller that evaluates that
  // point again and again: the position of every input (in the order of
  // row and column) and of every memo entry's base, so that neither the
  // point's rows nor a reaction's list are walked to find them.
  struct AtPoint {
    std::vector<int> input;
    std::vector<int> entryBase;
  };
  AtPoint at_point(const IndexMap& m, int pt, int memoEntries) const {
    const Rows rows = rows_at(m, pt);
    AtPoint at;
    at.input.resize(row.size());
    at.entryBase.assign(static_cast<std::size_t>(memoEntries), -1);
    for (std::size_t n = 0; n < row.size(); ++n) {
      at.input[n] = rows.row[row[n]][column[n]];
      if (power[n] >= 0) at.entryBase[static_cast<std::size_t>(power[n])] = at.input[n];
    }
    return at;
  }
  // The powers of reaction k from its L input values, through the memo.
  void powers(int k, const double* in, bool slopes, PowerMemo& memo, RateLawPowers& p) const {
    const Reaction& r = reactions[static_cast<std::size_t>(k)];
    const RateLawShape& s = r.shape;
    const int* e = power.data() + r.first;
    if (!slopes) {
      p.site = memo.value(e[s.site()], in[s.site()]);
      for (int i = 0; i < s.reactants; ++i) p.reactant[i] = memo.value(e[s.reactant(i)], in[s.reactant(i)]);
      if (!s.reversible) return;
      for (int i = 0; i < s.products; ++i) p.product[i] = memo.value(e[s.product(i)], in[s.product(i)]);
      p.inverseKeq = memo.value(e[s.equilibrium()], in[s.equilibrium()]);
      return;
    }
    p.site = memo.value_and_slope(e[s.site()], in[s.site()], &p.siteSlope);
    for (int i = 0; i < s.reactants; ++i)
      p.reactant[i] = memo.value_and_slope(e[s.reactant(i)], in[s.reactant(i)], &p.reactantSlope[i]);
    if (!s.reversible) return;
    for (int i = 0; i < s.products; ++i)
      p.product[i] = memo.value_and_slope(e[s.product(i)], in[s.product(i)], &p.productSlope[i]);
    p.inverseKeq = memo.value_and_slope(e[s.equilibrium()], in[s.equilibrium()], &p.inverseKeqSlope);
  }
};

// The table of the given active reactions (ordinal order), with their
// entries added to memo: one entry per distinct (input, order) pair.
RateInputTable build_rate_input_table(const std::vector<const ReactionRecord*>& reactions, PowerMemo& memo);

}  // namespace ratelaw
