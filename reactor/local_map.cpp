// The one-point layout of the march's scratch vector: the global constants
// the point groups read (geometry, packing, site amounts, kinetic, NDGV and
// activity parameters), then the variables of one point in the order a
// point declares them.  Positions count from 0; nothing else is assigned.
#include "reactor/kzeorxr.h"

IndexMap KZEORXR::build_local_index_map() const {
  IndexMap m = new_index_map(index_map_shape(1, 1));

  int n = 0;
  for (int* single :
       {&m.var_REACTOR_INLET_ID, &m.var_REACTOR_INLET_OD, &m.var_REACTOR_LENGTH, &m.var_REACTOR_SectionArea,
        &m.var_VOID_FRACTION, &m.var_PARTICLE_DIAMETER, &m.var_PARTICLE_DENSITY, &m.var_TURB_COEF, &m.var_LAM_COEF})
    *single = n++;
  for (int& p : m.var_CAT_MOL) p = n++;
  m.var_CPCorr_a = n++;
  m.var_CPCorr_b = n++;
  for (std::vector<int>* family : {&m.var_lgA, &m.var_E0, &m.var_alpha, &m.var_deltaSCoeff})
    for (int& p : *family) p = n++;
  for (int& p : m.var_NDGV) p = n++;
  for (int& p : m.var_activity) p = n++;

  const int pt = 0;
  for (PointTable* speciesTable : {&m.var_MF, &m.var_P}) {
    int* row = speciesTable->row(pt);
    for (int i = 0; i < speciesCount; ++i)
      if (speciesActive[static_cast<std::size_t>(i)]) row[i] = n++;
  }
  for (int k = 0; k < activeReactionCount; ++k) m.var_kfwd.row(pt)[k] = n++;
  for (int k = 0; k < activeReactionCount; ++k)
    if (activeReactions[static_cast<std::size_t>(k)]->reversible > 0) m.var_keq.row(pt)[k] = n++;
  for (int p = 0; p < paramCount; ++p)
    if (paramActive[static_cast<std::size_t>(p)]) m.var_param.row(pt)[p] = n++;
  for (int k = 0; k < activeReactionCount; ++k) m.var_rate.row(pt)[k] = n++;
  for (int i = 0; i < speciesCount; ++i)
    if (speciesActive[static_cast<std::size_t>(i)]) m.var_ngen.row(pt)[i] = n++;
  for (std::vector<int>* single : {&m.var_Z, &m.var_MOLES, &m.var_Temp, &m.var_Pres, &m.var_VolRate, &m.var_Velocity,
                                   &m.var_AMW, &m.var_viscosity})
    (*single)[pt] = n++;
  m.nvar = n;
  return m;
}
