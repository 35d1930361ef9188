// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_flow(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_flow, const double*, int, const IndexMap&)

void KZEORXR::init_flow(double*, int, const IndexMap&) const {}
