// The parameter block's declarations: its fixed variables and its five
// ports.
#include <string>

#include "catalogue/positions.h"
#include "parblock/kzeorxr_par.h"

namespace {

constexpr double kUnbounded = 1e20;

// The geometry and packing variables in the order of their local numbers
// 1 to 8.  Every one starts at 1, a value the host replaces.
struct GeometryVariable {
  const char* name;
  const char* unit;
  int ParIndexMap::*position;
};
constexpr GeometryVariable kGeometry[] = {
    {"REACTOR_INLET_ID", "METER", &ParIndexMap::reactorIdPos},
    {"REACTOR_OutLET_OD", "METER", &ParIndexMap::reactorOdPos},
    {"REACTOR_LENGTH", "METER", &ParIndexMap::reactorLengthPos},
    {"VOID_FRACTION", "*", &ParIndexMap::voidFractionPos},
    {"PARTICLE_DIAMETER", "METER", &ParIndexMap::particleDiameterPos},
    {"PARTICLE_DENSITY", "KG/CUM", &ParIndexMap::particleDensityPos},
    {"TURB_COEF", "*", &ParIndexMap::turbCoefPos},
    {"LAM_COEF", "*", &ParIndexMap::lamCoefPos},
};

// The geometry entries of "RXRGEOMETRY", in port order: particle density,
// particle diameter and void fraction stand in the reverse of their
// declaration order, as in the reactor block's port.
constexpr int ParIndexMap::*kGeometryPort[] = {
    &ParIndexMap::reactorIdPos,        &ParIndexMap::reactorOdPos,        &ParIndexMap::reactorLengthPos,
    &ParIndexMap::particleDensityPos,  &ParIndexMap::particleDiameterPos, &ParIndexMap::voidFractionPos,
    &ParIndexMap::turbCoefPos,         &ParIndexMap::lamCoefPos,
};

// The four per-family coefficients, each declared over all families before
// the next: name prefix, start value, lower bound and the map's array.
struct FamilyCoefficient {
  const char* prefix;
  double value;
  double lower;
  std::unique_ptr<int[]> ParIndexMap::*positions;
};
const FamilyCoefficient kFamilyCoefficients[] = {
    {"lgA_", 0.0, -kUnbounded, &ParIndexMap::lgAPos},
    {"E0_", 30.0, 0.0, &ParIndexMap::e0Pos},
    {"alpha_", 0.25, -kUnbounded, &ParIndexMap::alphaPos},
    {"deltaSCoeff_", 1.0, -kUnbounded, &ParIndexMap::deltaSCoeffPos},
};

}  // namespace

void KZEORXRPar::declare_par_variables(int offset, long long& status, ParIndexMap* map) {
  bool failed = false;
  int k = 1;
  // Defines local number k and answers its host position, or -1 when the
  // host did not take the variable.  The numbering goes on either way, so
  // every later variable keeps its place.
  auto define = [&](const char* name, double lower, const char* unit, double value) {
    long long one = 0;
    define_var(name, lower, kUnbounded, k, unit, one, value, "CONST");
    const int position = one == 0 ? offset + k : -1;
    failed = failed || one != 0;
    ++k;
    return position;
  };

  for (const GeometryVariable& g : kGeometry) map->*g.position = define(g.name, -kUnbounded, g.unit, 1.0);

  std::string name;
  for (int s = 0; s < siteCount; ++s) {
    name.assign("CAT_MOL_").append(siteNames[s]);
    map->catMolPos[s] = define(name.c_str(), -kUnbounded, "*", 3.32e-5);
  }
  for (const FamilyCoefficient& c : kFamilyCoefficients) {
    int* positions = (map->*c.positions).get();
    for (int f = 0; f < familyCount; ++f) {
      name.assign(c.prefix).append(familyNames[f]);
      positions[f] = define(name.c_str(), c.lower, "*", c.value);
    }
  }
  for (int n = 0; n < ndgvCount; ++n) map->ndgvPos[n] = define(ndgvNames[n].c_str(), -kUnbounded, "*", 0.0);
  for (int a = 0; a < activityCount; ++a)
    map->activityPos[a] = define(activityNames[a].c_str(), 0.0, "*", 1.0);

  status = failed ? 1 : 0;
}

void KZEORXRPar::declare_par_ports(int offset, long long& status, ParIndexMap* map) {
  bool failed = false;
  // Creates the port and answers it as the host holds it; null (and a
  // failure) when the host cannot find it by its name.
  auto create = [&](const char* name) -> zel_port* {
    long long ignored = 0;
    define_port(ignored, name, 0);
    zel_port* port = port_get(name);
    if (!port) failed = true;
    return port;
  };
  // Appends the variable at that host position; an undeclared one (-1) is
  // left out, so that no entry names a variable the host does not hold.
  auto add = [&](zel_port* port, int position) {
    if (position >= 0) port_add_var(port, position - offset);
  };

  if (zel_port* port = create("RXRGEOMETRY")) {
    for (int ParIndexMap::*g : kGeometryPort) add(port, map->*g);
    for (int s = 0; s < siteCount; ++s) add(port, map->catMolPos[s]);
  }
  // The family activities, entries 1 to familyCount; "Global_Activity"
  // (entry 0) is only in "RXNACT".
  if (zel_port* port = create("RFACT"))
    for (int f = 0; f < familyCount && catpos::activity_family(f) < activityCount; ++f)
      add(port, map->activityPos[catpos::activity_family(f)]);
  if (zel_port* port = create("RXNACT"))
    for (int a = 0; a < activityCount; ++a) add(port, map->activityPos[a]);
  if (zel_port* port = create("RXNRTK")) {
    for (int f = 0; f < familyCount; ++f) {
      add(port, map->lgAPos[f]);
      add(port, map->e0Pos[f]);
      add(port, map->alphaPos[f]);
    }
  }
  if (zel_port* port = create("RXNMISC")) {
    for (int n = 0; n < ndgvCount; ++n) add(port, map->ndgvPos[n]);
    for (int f = 0; f < familyCount; ++f) add(port, map->deltaSCoeffPos[f]);
  }

  status = failed ? 1 : 0;
}
