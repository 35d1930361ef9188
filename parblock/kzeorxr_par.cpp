#include "parblock/kzeorxr_par.h"

KZEORXRPar::KZEORXRPar(const char* blockName) : KZModel(blockName) {
  can_supply_derivatives(true);
  can_supply_pattern(true);
  pat_set_ini_type(1);
}

KZEORXRPar::~KZEORXRPar() = default;

void KZEORXRPar::define_names() {}
void KZEORXRPar::reserved_hook() {}
void KZEORXRPar::row_jacobian(void*, void*, double**, int, int, void*, void*) {}
void KZEORXRPar::eval_functions(double*, double*, int, int, int) {}
