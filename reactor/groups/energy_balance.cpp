// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_energy_balance(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_energy_balance, const double*, int, const IndexMap&)

