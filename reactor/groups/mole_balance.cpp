// Not written yet: the group states no equation.
#include "reactor/kzeorxr.h"

template <class Sink>
void KZEORXR::walk_mole_balance(Sink&, const double*, int, const IndexMap&) const {}

KZ_INSTANTIATE_WALK(walk_mole_balance, const double*, int, const IndexMap&)

