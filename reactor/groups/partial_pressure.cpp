// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_partial_pressure(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_partial_pressure, const double*, int, const IndexMap&)

