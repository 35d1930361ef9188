// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_viscosity(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_viscosity, const double*, int, const IndexMap&)

void KZEORXR::init_viscosity(double*, int, const IndexMap&) const {}
