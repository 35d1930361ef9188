// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_amw(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_amw, const double*, int, const IndexMap&)

void KZEORXR::init_amw(double*, int, const IndexMap&) const {}
