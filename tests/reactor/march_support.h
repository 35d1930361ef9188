// Support of the march tests: the mild-chemistry case on a reactor block,
// and what the march's results are checked against (the residuals of the
// block's own equations, the element flows along the bed).
#pragma once
#include <string>
#include <vector>

#include "reactor_sheet.h"

namespace marchtest {

// The mild case: a bed 1 m across and 3 m long of 2 mm particles of
// 1000 kg/m3 with 40 % voids; every family at lgA; 1e-3 kmol/s at 644 K
// and 1e7 Pa of H2 (0.9) and, for the rest, the lightest species of every
// core the network keeps (the lightest active one in the lumping mode, so
// that the inlet lumps keep it).
void set_mild(const KZEORXR& b, std::vector<double>& x, double lgA);
// Every non-excluded molecular species in equal parts (the bed that does
// nothing reads no more).
void set_even_feed(const KZEORXR& b, std::vector<double>& x);

// The block's residuals after a residual pass of the sheet, each against
// the scale of its row (the largest |entry * value| of its Jacobian row):
// the worst relative residual over the rows that pass `row`, and its name.
struct Worst {
  double relative = 0.0;
  std::string name;
};
Worst worst_residual(rxtest::ReactorSheet& s, bool skipCollocation);

// The element flows (kmol/s of atoms) of the given property column at a
// point: sum of MF * MOLES * count over the active species.
double element_flow(const KZEORXR& b, const std::vector<double>& x, int pt, int column);
// Whether every active reaction balances the column's atoms.
bool reactions_balance(const KZEORXR& b, int column);

// How much of the feed other than H2 changed between two points: the sum
// of |flow change| over the active species, over their feed.
double changed_share(const KZEORXR& b, const std::vector<double>& x, int from, int to);

// The flow of a species at a point.
inline double flow(const KZEORXR& b, const std::vector<double>& x, int pt, int i) {
  return x[b.indexMap.var_MF.row(pt)[i]] * x[b.indexMap.var_MOLES[pt]];
}

}  // namespace marchtest
