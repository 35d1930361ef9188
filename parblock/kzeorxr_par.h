// KZEORXRPar: the parameter block.  It holds the reactor's geometry and
// packing, the catalyst site amounts and the kinetic parameters as 6,700
// fixed variables and offers them on the five ports "RXRGEOMETRY",
// "RFACT", "RXNACT", "RXNRTK" and "RXNMISC", which match the reactor
// block's ports of the same names entry by entry.  It has no equations.
#pragma once
#include <memory>
#include <string>

#include "model/kz_model.h"
#include "model/site_types.h"
#include "parblock/par_index_map.h"

class KZEORXRPar : public KZModel, public KZEORXRInterface {
 public:
  // Builds the model base and the site-type table, declares the block's
  // capabilities to the host, fills the name lists and makes the index map
  // with every position unassigned.  Running out of memory throws; whatever
  // was made by then is released.
  explicit KZEORXRPar(const char* blockName);
  ~KZEORXRPar() override;

  // Stores the species names once more (the same texts) and fills
  // familyNames, ndgvNames and activityNames from the catalogue the reactor
  // block fills its lists from.
  void define_names() override;
  void reserved_hook() override;
  void row_jacobian(void* c1, void* c2, double** rows, int n, int ld, void* c3, void* c4) override;
  void eval_functions(double* x, double* f, int n, int reservedA, int reservedB) override;

  // Makes parIndexMap from the block's counts and sets the dimensions the
  // block reports: nvar = 8 + sites + 4 x families + NDGV + activities, no
  // equations, no nonzeros.
  void build_par_index_map();

  // Defines the parameter variables, all fixed, with local numbers from 1:
  // the eight geometry variables, "CAT_MOL_<site>" per site type, then
  // "lgA_", "E0_", "alpha_" and "deltaSCoeff_" each over all families, the
  // NDGV parameters and the activities.  offset is vstart - 1; the map
  // receives offset + local number for every variable the host accepted and
  // -1 for one it did not.  The status ends 1 when any definition failed,
  // else 0.
  void declare_par_variables(int offset, long long& status, ParIndexMap* map);
  // Creates the five ports (inlet direction) and fills each from the map in
  // port order.  A position that is -1 (a variable that was not declared)
  // is left out.  The status ends 1 when a port just created cannot be
  // found by its name, else 0.
  void declare_par_ports(int offset, long long& status, ParIndexMap* map);

  ParIndexMapHolder parIndexMap;
  std::unique_ptr<std::string[]> ndgvNames;      // ndgvCount: NDGV parameter names
  std::unique_ptr<std::string[]> familyNames;    // familyCount: position = family code
  std::unique_ptr<std::string[]> activityNames;  // activityCount: activity names

 protected:
  // nvar, neqn and nnz of parIndexMap; status 0.
  void user_dim(int& variables, int& equations, int& nonzeros, long long& status) override;
  // Declares the variables and then the ports at the host's vstart.  Status
  // 0 when everything was declared, 1 when a definition failed.
  void user_ini(long long& status) override;
  // No equations and no nonzeros: status 0, nothing written.
  void user_init(long long& status) override;
  void user_pat(vx_jac_t* pattern, long long& status) override;
  void user_res(long long& status) override;
  void user_jac(long long& status) override;
  // One equation's Jacobian row: not provided, status 1.
  void user_jac(int equation, long long& status) override;
};
