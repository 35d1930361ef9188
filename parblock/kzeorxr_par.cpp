/*
 * Sets up the parameter block and answers the host's calls on it. The constructor allocates the
 * name lists, fills them and then sizes the index map, which the dimension call reads and the
 * declaration call fills with host positions. Residual and whole-Jacobian calls have nothing to
 * compute and report status 0.
 */
#include "parblock/kzeorxr_par.h"

#include "catalogue/catalogue.h"

namespace {

std::unique_ptr<std::string[]> empty_names(int count) {
  // A negative count is taken as 0, since the cast would turn -1 into the largest size_t.
  return std::make_unique<std::string[]>(static_cast<std::size_t>(count > 0 ? count : 0));
}

}  // namespace

KZEORXRPar::KZEORXRPar(const char* blockName) : KZModel(blockName), KZEORXRInterface() {
  can_supply_derivatives(true);
  can_supply_pattern(true);
  pat_set_ini_type(1);

  ndgvNames = empty_names(ndgvCount);
  familyNames = empty_names(familyCount);
  activityNames = empty_names(activityCount);
  KZEORXRPar::define_names();
  build_par_index_map();
}

KZEORXRPar::~KZEORXRPar() {
  parIndexMap.reset();
  ndgvNames.reset();
  familyNames.reset();
  activityNames.reset();
}

void KZEORXRPar::define_names() {
  fill_species_names(speciesNames.get(), speciesCount);
  fill_family_names(familyNames.get(), familyCount);
  fill_ndgv_names(ndgvNames.get(), ndgvCount);
  fill_activity_names(activityNames.get(), activityCount);
}

void KZEORXRPar::reserved_hook() {}
void KZEORXRPar::row_jacobian(void*, void*, double**, int, int, void*, void*) {}
void KZEORXRPar::eval_functions(double*, double*, int, int, int) {}

void KZEORXRPar::build_par_index_map() {
  parIndexMap.reset(new_par_index_map(ndgvCount, familyCount, siteCount, activityCount));
  parIndexMap->nnz = 0;
  parIndexMap->neqn = 0;
  // A family counts four times, for lgA, E0, alpha and deltaSCoeff; the sum must match the number
  // of variables declare_par_variables defines.
  parIndexMap->nvar = 8 + siteCount + 4 * familyCount + ndgvCount + activityCount;
}

void KZEORXRPar::user_dim(int& variables, int& equations, int& nonzeros, long long& status) {
  variables = parIndexMap->nvar;
  equations = parIndexMap->neqn;
  nonzeros = parIndexMap->nnz;
  status = 0;
}

void KZEORXRPar::user_ini(long long& status) {
  // Local number k lies at offset + k: with vstart 101 the first variable gets position 101.
  const int offset = vstart() - 1;
  long long variables = 0;
  long long ports = 0;
  // Variables go first because the ports are filled from the positions stored here; the ports are
  // still declared when a variable failed.
  declare_par_variables(offset, variables, parIndexMap.get());
  declare_par_ports(offset, ports, parIndexMap.get());
  status = variables != 0 || ports != 0 ? 1 : 0;
}

void KZEORXRPar::user_init(long long& status) { status = 0; }
void KZEORXRPar::user_pat(vx_jac_t* pattern, long long& status) { BlockImpl::user_pat(pattern, status); }
void KZEORXRPar::user_res(long long& status) { status = 0; }
void KZEORXRPar::user_jac(long long& status) { status = 0; }
void KZEORXRPar::user_jac(int equation, long long& status) { BlockImpl::user_jac(equation, status); }
