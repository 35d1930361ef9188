// Not written yet: the initial-value march leaves the declared values.
#include "reactor/kzeorxr.h"

void KZEORXR::ode_rhs(double, double*, double*, void*) {}

void KZEORXR::user_init(long long& status) { status = 0; }
