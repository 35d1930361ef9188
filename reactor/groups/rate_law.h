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
#pragma once
#include "reactions/reaction_record.h"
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
  int site() const { return 1; }
  int adsorption(int j) const { return 2 + j; }
  int forward_factor() const { return kads + 2; }
  int reactant(int i) const { return kads + 3 + i; }
  int backward_factor() const { return kads + reactants + 3; }
  int product(int i) const { return kads + reactants + 4 + i; }
  int equilibrium() const { return length() - 1; }
  // L: reactants + adsorption constants + 3, plus products + 2 when reversible.
  int length() const { return reactants + kads + 3 + (reversible ? products + 2 : 0); }
};

// The longest input list a reaction can have: two reactants with their
// adsorption constants and two products (11); the network set-up refuses a
// reaction table with a longer one.
constexpr int kMaxRateLawInputs = 16;

RateLawShape rate_law_shape(const ReactionRecord& r);

// The driving force from the L input values, in the order of the list.
double rate_driving_force(const RateLawShape& s, const double* in);

// Writes d[0 .. L-1], the partial derivative of the driving force by each
// input, and returns the driving force itself (the value rate_driving_force
// gives for the same inputs).  The derivative by an adsorption constant is
// the product of the other constants times the rest, so it is exact also
// where that constant is 0.
double jac_rate_driving_force(const RateLawShape& s, const double* in, double* d);

// The L variable positions of reaction `ordinal` (record r) at point pt of
// the map, in the order of the list: out[0 .. L-1].
void pat_rate_driving_force(const ReactionRecord& r, int pt, int ordinal, const IndexMap& m, int* out);

}  // namespace ratelaw
