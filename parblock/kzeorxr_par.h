// KZEORXRPar: the parameter block.  For now it is the block the factory
// makes for "KZEORXRPAR"; it declares nothing yet.
#pragma once
#include "model/site_types.h"
#include "shell/block_impl.h"

class KZEORXRPar : public BlockImpl, public KZEORXRInterface {
 public:
  explicit KZEORXRPar(const char* blockName);
  ~KZEORXRPar() override;
};
