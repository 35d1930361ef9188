// The lumping mode's outlet step at the last point: per core the lump
// weight, the spline's second derivatives at the knots, the total of the
// members' shares and every member's amount (outlet_spline.h); then the
// total amount S over the port species that are not excluded, every
// outlet mole fraction a_i r(S) (0 for an excluded species) and the outlet
// flow MOLES * S.  These are the explicit solutions of the lumping mode's
// outlet equations.
#include "reactor/march/outlet_spline.h"

#include <algorithm>
#include <cmath>

#include "reactor/kzeorxr.h"

namespace outlet_spline {

double floor_positive(double v) {
  double value = 0.0;
  smooth_positive(v, 1e-12, &value, nullptr, nullptr);
  return value;
}

double guarded_inverse(double v) {
  double value = 0.0, dx = 0.0, dp = 0.0;
  signed_pow(v, -1.0, &value, &dx, &dp);
  return value;
}

double spline_value(double zLow, double zHigh, double yLow, double yHigh, double y2Low, double y2High, double z) {
  const double h = zHigh - zLow;
  const double A = (zHigh - z) / h;
  const double B = 1.0 - A;
  return (std::pow(A, 3.0) - A) * 0.16666666666666666 * (h * h) * y2Low + (B * yHigh + A * yLow) +
         (std::pow(B, 3.0) - B) * 0.16666666666666666 * (h * h) * y2High;
}

}  // namespace outlet_spline

void KZEORXR::init_outlet_spline(double* x, int pt, const IndexMap& m) const {
  const int* mfPos = m.var_MF.row(pt);
  auto mf = [&](int s) { return x[mfPos[s]]; };
  auto mw = [&](int s) { return speciesProps[static_cast<std::size_t>(s)][columns.MW]; };
  std::size_t widest = 0;
  for (const CoreCarbonMap& c : coreCarbonMaps)
    widest = std::max(widest, static_cast<std::size_t>(std::max(c.activeCount, c.memberCount)));
  std::vector<double> y2(widest), amount(widest);
  outlet_spline::KnotWork work;

  for (std::size_t core = 0; core < coreCarbonMaps.size(); ++core) {
    const CoreCarbonMap& c = coreCarbonMaps[core];
    const outlet_spline::CoreValues v = outlet_spline::spline_core(c, mf, mw, y2.data(), amount.data(), work);
    x[m.var_OutLET_LumpCore[core]] = v.lump;
    x[m.var_OutLET__Core[core]] = v.total;
    if (c.firstLumpPos >= 0)
      for (int k = c.firstLumpPos; k < c.activeCount; ++k)
        x[m.var_OutLET_Wt_spline_dy2dx2[static_cast<std::size_t>(c.activeSpecies[static_cast<std::size_t>(k)])]] =
            y2[static_cast<std::size_t>(k)];
    for (int l = 0; l < c.memberCount; ++l)
      x[m.var_OutLET_Wt_spline[static_cast<std::size_t>(c.memberSpecies[static_cast<std::size_t>(l)])]] =
          amount[static_cast<std::size_t>(l)];
  }

  double S = 0.0;
  for (int i = 0; i < molecularCount; ++i)
    if (!speciesExcluded[static_cast<std::size_t>(i)]) S += x[m.var_OutLET_Wt_spline[static_cast<std::size_t>(i)]];
  x[m.var_OutLET_Total_Wt_Lump] = S;
  const double perTotal = outlet_spline::guarded_inverse(S);
  for (int i = 0; i < molecularCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x[m.var_OutLET[k]] = speciesExcluded[k] ? 0.0 : perTotal * x[m.var_OutLET_Wt_spline[k]];
  }
  x[m.var_OutLET_Moles] = x[m.var_MOLES[pt]] * S;
}
