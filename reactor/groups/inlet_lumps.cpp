// The inlet lumps (lumping mode, once per block): the feed of the species
// the lumping dropped is handed to the carried species of the same core,
// keeping each core's mass.  With y the inlet mole fractions "INLET_%s" and
// MW the molecular weights:
//   - per core c:  sum over its members of y * MW - K_c = 0   ("INLET_Core%d")
//   - per core c:  sum over its carried species of y * MW - L_c = 0
//                                                          ("INLET_LumpCore%d")
//   - per core c, per carried species s in carbon order:
//                  K_c * y_s * 1/L_c - W_s = 0                ("INLET_Wt_Lump_%s")
//   - sum of W_s over the carried molecular species in index order - T = 0
//                                                          ("INLET_Total_Wt_Lump")
// 1/L is the guarded reciprocal signed_pow(L, -1), which is 0 at L = 0.
// Entries, in this order: each core row by its members' (or carried
// species') y, then its own variable; each lump row by y_s, K_c, L_c, W_s;
// the total row by each W_s, then T.  The derivatives by the fixed inlet
// fractions are part of the pattern.
#include "reactor/groups/lumping.h"
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_inlet_lumps(Sink& out, const double* x, const IndexMap& m) const {
  // The fragment mode has neither the variables nor the maps.
  if (!lumping()) return;
  auto y = [&](int s) { return x[m.var_INLET[static_cast<std::size_t>(s)]]; };
  auto MW = [&](int s) { return speciesProps[static_cast<std::size_t>(s)][columns.MW]; };
  auto mass_row = [&](int eqn, int own, const std::vector<int>& species) {
    out.residual(eqn, [&] {
      double sum = 0.0;
      for (int s : species) sum += y(s) * MW(s);
      return sum - x[own];
    });
    for (int s : species) out.entry(eqn, m.var_INLET[static_cast<std::size_t>(s)], [&] { return MW(s); });
    out.entry(eqn, own, [] { return -1.0; });
  };

  for (int c = 0; c < coreCount; ++c)
    mass_row(m.eqn_INLET_Core[c], m.var_INLET_Core[c], coreCarbonMaps[static_cast<std::size_t>(c)].memberSpecies);
  for (int c = 0; c < coreCount; ++c)
    mass_row(m.eqn_INLET_LumpCore[c], m.var_INLET_LumpCore[c],
             coreCarbonMaps[static_cast<std::size_t>(c)].activeSpecies);

  for (int c = 0; c < coreCount; ++c) {
    const int K = m.var_INLET_Core[c], L = m.var_INLET_LumpCore[c];
    for (int s : coreCarbonMaps[static_cast<std::size_t>(c)].activeSpecies) {
      const int eqn = m.eqn_INLET_Wt_Lump[static_cast<std::size_t>(s)];
      const int W = m.var_INLET_Wt_Lump[static_cast<std::size_t>(s)];
      lumping::LumpedFeed f;
      if constexpr (Sink::kValues) f = lumping::lumped_feed(y(s), x[K], x[L]);
      out.residual(eqn, [&] { return f.value - x[W]; });
      out.entry(eqn, m.var_INLET[static_cast<std::size_t>(s)], [&] { return f.byFraction; });
      out.entry(eqn, K, [&] { return f.byCore; });
      out.entry(eqn, L, [&] { return f.byLump; });
      out.entry(eqn, W, [] { return -1.0; });
    }
  }

  const int eqn = m.eqn_INLET_Total_Wt_Lump;
  out.residual(eqn, [&] {
    double sum = 0.0;
    for (int s = 0; s < molecularCount; ++s)
      if (speciesActive[static_cast<std::size_t>(s)]) sum += x[m.var_INLET_Wt_Lump[static_cast<std::size_t>(s)]];
    return sum - x[m.var_INLET_Total_Wt_Lump];
  });
  for (int s = 0; s < molecularCount; ++s)
    if (speciesActive[static_cast<std::size_t>(s)])
      out.entry(eqn, m.var_INLET_Wt_Lump[static_cast<std::size_t>(s)], [] { return 1.0; });
  out.entry(eqn, m.var_INLET_Total_Wt_Lump, [] { return -1.0; });
}

KZ_INSTANTIATE_WALK(walk_inlet_lumps, const double*, const IndexMap&)

// The equations solved in their order, each from the values written before
// it: the core masses, the carried masses, the lumped feeds, the total.
void KZEORXR::init_inlet_lumps(double* x, const IndexMap& m) const {
  if (!lumping()) return;
  auto y = [&](int s) { return x[m.var_INLET[static_cast<std::size_t>(s)]]; };
  auto MW = [&](int s) { return speciesProps[static_cast<std::size_t>(s)][columns.MW]; };
  for (int c = 0; c < coreCount; ++c) {
    const lumping::CoreFeed f = lumping::core_feed(coreCarbonMaps[static_cast<std::size_t>(c)], y, MW);
    x[m.var_INLET_Core[c]] = f.core;
    x[m.var_INLET_LumpCore[c]] = f.lump;
  }
  for (int c = 0; c < coreCount; ++c) {
    const double K = x[m.var_INLET_Core[c]], L = x[m.var_INLET_LumpCore[c]];
    for (int s : coreCarbonMaps[static_cast<std::size_t>(c)].activeSpecies)
      x[m.var_INLET_Wt_Lump[static_cast<std::size_t>(s)]] = lumping::lumped_feed(y(s), K, L).value;
  }
  double total = 0.0;
  for (int s = 0; s < molecularCount; ++s)
    if (speciesActive[static_cast<std::size_t>(s)]) total += x[m.var_INLET_Wt_Lump[static_cast<std::size_t>(s)]];
  x[m.var_INLET_Total_Wt_Lump] = total;
}
