// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_ngen(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_ngen, const double*, int, const IndexMap&)

void KZEORXR::init_ngen(double*, int, const IndexMap&) const {}
