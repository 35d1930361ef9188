// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_inlet_lumps(Sink&, const double*, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_inlet_lumps, const double*, const IndexMap&)

void KZEORXR::init_inlet_lumps(double*, const IndexMap&) const {}
