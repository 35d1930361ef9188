// The mean-molecular-weight group: one equation per point
// ("EQN_AMW_[%d,%d]").  At a zone start (the first point of a zone after
// the first) continuity with the point before:
//     AMW[pt - 1] - AMW[pt] = 0,
// entries AMW[pt - 1], AMW[pt].  At every other point, the reactor's first
// included, the mole-fraction weighted mean over the active species:
//     M / S - AMW = 0,   S = sum of MF_i, M = sum of MF_i * MW_i,
// entries MF_i of every active species in species order, then AMW.
#include "reactor/groups/chemistry_formulas.h"
#include "reactor/kzeorxr.h"

// Helpers of the walk live in a named namespace: the walk's lambdas capture
// them, and the walk is a member of the block.
namespace amw {

double molecular_weight(const KZEORXR& b, int i) { return b.speciesProps[static_cast<std::size_t>(i)][b.columns.MW]; }

// S and M of the active species' mole fractions at point pt of x.
chemistry::MeanWeight mean_weight(const KZEORXR& b, const double* x, int pt, const IndexMap& m) {
  const int* mf = m.var_MF.row(pt);
  chemistry::MeanWeight w;
  for (int i : b.activeSpecies) w.add(x[mf[i]], molecular_weight(b, i));
  return w;
}

}  // namespace amw

template <class Sink>
void KZEORXR::walk_amw(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int eq = m.eqn_AMW[pt];
  const int av = m.var_AMW[pt];
  if (m.point(pt).zone_start()) {
    const int before = m.var_AMW[pt - 1];
    out.residual(eq, [&] { return x[before] - x[av]; });
    out.entry(eq, before, [] { return 1.0; });
    out.entry(eq, av, [] { return -1.0; });
    return;
  }
  const int* mf = m.var_MF.row(pt);
  chemistry::MeanWeight w;
  if constexpr (Sink::kValues) w = amw::mean_weight(*this, x, pt, m);
  out.residual(eq, [&] { return w.value() - x[av]; });
  for (int i : activeSpecies)
    out.entry(eq, mf[i], [&] { return w.slope(amw::molecular_weight(*this, i)); });
  out.entry(eq, av, [] { return -1.0; });
}

KZ_INSTANTIATE_WALK(walk_amw, const double*, int, const IndexMap&)

void KZEORXR::init_amw(double* x, int pt, const IndexMap& m) const {
  const int av = m.var_AMW[pt];
  if (m.point(pt).zone_start()) {
    x[av] = x[m.var_AMW[pt - 1]];
    return;
  }
  x[av] = amw::mean_weight(*this, x, pt, m).value();
}
