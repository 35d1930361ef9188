// The net-generation group: at every point one equation per active species
// i, in ascending species index ("EQN_ngen__<species>_[z,j]"):
//
//     sum over the active reactions k of nu[i][k] * rate_k  -  ngen_i = 0,
//
// nu the stoichiometric coefficient (minus for a reactant), the sum taken
// over the species' coefficient list in ascending active-reaction ordinal
// and skipping coefficients that are exactly 0.
//
// Entries of each equation, in order: the rate of each reaction of the sum
// (its coefficient), then the species' own net generation (-1).  The
// values are the same at every point.
#include "reactor/kzeorxr.h"

namespace ngen {

// The sum of nu[i][k] * rate_k over species i's coefficient list.
double net_generation(const StoichMatrix& nu, int i, const int* rate, const double* x) {
  double N = 0.0;
  for (int e = nu.begin(i); e < nu.end(i); ++e) {
    const double coef = nu.coef[static_cast<std::size_t>(e)];
    if (coef != 0.0) N += coef * x[rate[nu.ordinal[static_cast<std::size_t>(e)]]];
  }
  return N;
}

}  // namespace ngen

template <class Sink>
void KZEORXR::walk_ngen(Sink& out, const double* x, int pt, const IndexMap& m) const {
  const int* rate = m.var_rate.row(pt);
  const int* gen = m.var_ngen.row(pt);
  const int* eqn = m.eqn_ngen.row(pt);
  const StoichMatrix& nu = stoichMatrix;

  for (int i : activeSpecies) {
    const int eq = eqn[i];
    out.residual(eq, [&] { return ngen::net_generation(nu, i, rate, x) - x[gen[i]]; });
    for (int e = nu.begin(i); e < nu.end(i); ++e) {
      const double coef = nu.coef[static_cast<std::size_t>(e)];
      if (coef != 0.0) out.entry(eq, rate[nu.ordinal[static_cast<std::size_t>(e)]], [coef] { return coef; });
    }
    out.entry(eq, gen[i], [] { return -1.0; });
  }
}

KZ_INSTANTIATE_WALK(walk_ngen, const double*, int, const IndexMap&)

// Each net generation at its sum, from the point's rates.
void KZEORXR::init_ngen(double* x, int pt, const IndexMap& m) const {
  const int* rate = m.var_rate.row(pt);
  const int* gen = m.var_ngen.row(pt);
  const StoichMatrix& nu = stoichMatrix;
  for (int i : activeSpecies) x[gen[i]] = ngen::net_generation(nu, i, rate, x);
}

// The same sums at the march's one point, each term's rate position and
// coefficient resolved there (marchWork), in the order of the sum.
void KZEORXR::march_net_generations(double* x) const {
  const MarchWork& w = marchWork;
  const int* first = w.ngenFirst.data();
  const int* rate = w.ngenRate.data();
  const double* coef = w.ngenCoef.data();
  for (std::size_t k = 0; k < w.ngen.size(); ++k) {
    double N = 0.0;
    for (int e = first[k]; e < first[k + 1]; ++e) N += coef[e] * x[rate[e]];
    x[w.ngen[k]] = N;
  }
}

void KZEORXR::resolve_march_net_generations() {
  MarchWork& w = marchWork;
  const int* rate = localIndexMap.var_rate.row(0);
  const int* gen = localIndexMap.var_ngen.row(0);
  const StoichMatrix& nu = stoichMatrix;
  w.ngenFirst.assign(1, 0);
  w.ngenRate.clear();
  w.ngenCoef.clear();
  w.ngen.clear();
  for (int i : activeSpecies) {
    for (int e = nu.begin(i); e < nu.end(i); ++e) {
      const double coef = nu.coef[static_cast<std::size_t>(e)];
      if (coef == 0.0) continue;
      w.ngenRate.push_back(rate[nu.ordinal[static_cast<std::size_t>(e)]]);
      w.ngenCoef.push_back(coef);
    }
    w.ngenFirst.push_back(static_cast<int>(w.ngenRate.size()));
    w.ngen.push_back(gen[i]);
  }
}
