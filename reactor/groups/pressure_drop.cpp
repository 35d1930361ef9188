// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_pressure_drop(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_pressure_drop, const double*, int, const IndexMap&)

