// The lumping mode's outlet step at the last point: per core the values of
// lumping::core_outlet (the carried mass, the spline's second derivatives
// at the knots, the total of the members' shares and every member's
// amount); then the total amount S over the port species that are not
// excluded, every outlet mole fraction a_i r(S) (r the guarded reciprocal;
// 0 for an excluded species) and the outlet flow MOLES * S.  These are the
// explicit solutions of the lumping mode's outlet equations.
#include "reactor/groups/lumping.h"
#include "reactor/kzeorxr.h"

void KZEORXR::init_outlet_spline(double* x, int pt, const IndexMap& m) const {
  const int* mfPos = m.var_MF.row(pt);
  auto mf = [&](int s) { return x[mfPos[s]]; };
  auto mw = [&](int s) { return speciesProps[static_cast<std::size_t>(s)][columns.MW]; };

  for (std::size_t core = 0; core < coreCarbonMaps.size(); ++core) {
    const CoreCarbonMap& c = coreCarbonMaps[core];
    const lumping::CoreOutlet o = lumping::core_outlet(c, mf, mw);
    x[m.var_OutLET_LumpCore[core]] = o.lump;
    x[m.var_OutLET__Core[core]] = o.total;
    for (std::size_t j = 0; j < o.second.size(); ++j)
      x[m.var_OutLET_Wt_spline_dy2dx2[static_cast<std::size_t>(
          c.activeSpecies[static_cast<std::size_t>(c.firstLumpPos) + j])]] = o.second[j];
    for (std::size_t l = 0; l < o.amount.size(); ++l)
      x[m.var_OutLET_Wt_spline[static_cast<std::size_t>(c.memberSpecies[l])]] = o.amount[l];
  }

  double S = 0.0;
  for (int i = 0; i < molecularCount; ++i)
    if (!speciesExcluded[static_cast<std::size_t>(i)]) S += x[m.var_OutLET_Wt_spline[static_cast<std::size_t>(i)]];
  x[m.var_OutLET_Total_Wt_Lump] = S;
  const double perTotal = guarded::inverse(S);
  for (int i = 0; i < molecularCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x[m.var_OutLET[k]] = speciesExcluded[k] ? 0.0 : perTotal * x[m.var_OutLET_Wt_spline[k]];
  }
  x[m.var_OutLET_Moles] = x[m.var_MOLES[pt]] * S;
}
