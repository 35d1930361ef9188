#include "reactor/kzeorxr.h"

KZEORXR::KZEORXR(const char* blockName, int MinLumpCarbon, int LumpCarbonInterval, int EnergyMode, int MaxCarbon,
                 int MaxTb, int MaxDBE)
    : BlockImpl(blockName),
      minLumpCarbon(MinLumpCarbon),
      lumpCarbonInterval(LumpCarbonInterval),
      energyMode(EnergyMode),
      maxCarbon(MaxCarbon),
      maxTb(MaxTb),
      maxDbe(MaxDBE) {
  can_supply_derivatives(true);
  can_supply_pattern(true);
  pat_set_ini_type(1);
}

KZEORXR::~KZEORXR() = default;
