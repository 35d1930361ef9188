// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_rate(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_rate, const double*, int, const IndexMap&)

void KZEORXR::init_rate(double*, int, const IndexMap&) const {}
