// The reactor block's eight ports: the feed and product streams, the
// operating conditions and bed data, and the five parameter ports that
// match the parameter block's ports of the same names entry by entry.
#include "catalogue/positions.h"
#include "reactor/kzeorxr.h"

void KZEORXR::declare_ports(int offset, long long& status, IndexMap& map) {
  bool failed = false;
  // Creates the port and answers it as the host holds it; null (and a
  // failure) when the host cannot find it by its name.
  auto create = [&](const char* portName, int direction) -> zel_port* {
    long long ignored = 0;
    define_port(ignored, portName, direction);
    zel_port* port = port_get(portName);
    if (!port) failed = true;
    return port;
  };
  auto add = [&](zel_port* port, int position) { port_add_var(port, position - offset); };

  // The bed data as "Cond" and "RXRGEOMETRY" list it: density before
  // particle diameter before void fraction.
  const int geometry[] = {map.var_REACTOR_INLET_ID, map.var_REACTOR_INLET_OD,  map.var_REACTOR_LENGTH,
                          map.var_PARTICLE_DENSITY, map.var_PARTICLE_DIAMETER, map.var_VOID_FRACTION};

  if (zel_port* port = create("INLET", 0)) {
    for (int p : {map.var_INLET_Moles, map.var_INLET_Temp, map.var_INLET_Pres}) add(port, p);
    for (int i = 0; i < molecularCount; ++i) add(port, map.var_INLET[i]);
  }
  if (zel_port* port = create("OutLET", 1)) {
    for (int p : {map.var_OutLET_Moles, map.var_OutLET_Temp, map.var_OutLET_Pres}) add(port, p);
    for (int i = 0; i < molecularCount; ++i) add(port, map.var_OutLET[i]);
  }
  if (zel_port* port = create("Cond", 0)) {
    for (int p : {map.var_INLET_Temp, map.var_INLET_Pres}) add(port, p);
    for (int p : geometry) add(port, p);
  }
  if (zel_port* port = create("RXRGEOMETRY", 0)) {
    for (int p : geometry) add(port, p);
    for (int p : {map.var_TURB_COEF, map.var_LAM_COEF}) add(port, p);
    for (int s = 0; s < siteCount; ++s) add(port, map.var_CAT_MOL[s]);
  }
  if (zel_port* port = create("RFACT", 0))
    for (int f = 0; f < familyCount; ++f) add(port, map.var_activity[catpos::activity_family(f)]);
  if (zel_port* port = create("RXNACT", 0))
    for (int a = 0; a < activityCount; ++a) add(port, map.var_activity[a]);
  if (zel_port* port = create("RXNRTK", 0)) {
    for (int f = 0; f < familyCount; ++f)
      for (int p : {map.var_lgA[f], map.var_E0[f], map.var_alpha[f]}) add(port, p);
  }
  if (zel_port* port = create("RXNMISC", 0)) {
    for (int n = 0; n < ndgvCount; ++n) add(port, map.var_NDGV[n]);
    for (int f = 0; f < familyCount; ++f) add(port, map.var_deltaSCoeff[f]);
  }
  if (failed) status = 1;
}
