// Not written yet: states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_lumping_outlet(Sink&, const double*, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_lumping_outlet, const double*, const IndexMap&)
