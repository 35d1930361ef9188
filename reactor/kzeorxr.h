// KZEORXR: the reactor block.  For now it is the block the factory makes
// for a reactor type string, with the six integers the type string gave;
// it declares nothing yet.
#pragma once
#include "model/site_types.h"
#include "shell/block_impl.h"

class KZEORXR : public BlockImpl, public KZEORXRInterface {
 public:
  KZEORXR(const char* blockName, int MinLumpCarbon, int LumpCarbonInterval, int EnergyMode, int MaxCarbon,
          int MaxTb, int MaxDBE);
  ~KZEORXR() override;

  // The built-in values of the settings of the same names.
  int minLumpCarbon = 0;
  int lumpCarbonInterval = 0;
  int energyMode = 0;
  int maxCarbon = 0;
  int maxTb = 0;
  int maxDbe = 0;
};
