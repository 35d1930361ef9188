// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_geometry(Sink&, const double*, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_geometry, const double*, const IndexMap&)

void KZEORXR::init_geometry(double*, const IndexMap&) const {}
