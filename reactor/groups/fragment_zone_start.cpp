// Not written yet: states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_fragment_zone_start(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_fragment_zone_start, const double*, int, const IndexMap&)
