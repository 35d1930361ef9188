#include "parblock/kzeorxr_par.h"

KZEORXRPar::KZEORXRPar(const char* blockName) : BlockImpl(blockName) {
  can_supply_derivatives(true);
  can_supply_pattern(true);
  pat_set_ini_type(1);
}

KZEORXRPar::~KZEORXRPar() = default;
