// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_keq(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_keq, const double*, int, const IndexMap&)

void KZEORXR::init_keq(double*, int, const IndexMap&) const {}
