// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_kfwd(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_kfwd, const double*, int, const IndexMap&)

void KZEORXR::init_kfwd(double*, int, const IndexMap&) const {}
