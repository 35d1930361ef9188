// Not written yet: states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_fragment_outlet(Sink&, const double*, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_fragment_outlet, const double*, const IndexMap&)
