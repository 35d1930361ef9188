// KZEORXRPar: the parameter block.  For now it is the model base with the
// site-type table, the block the factory makes for "KZEORXRPAR"; it
// declares nothing yet.
#pragma once
#include "model/kz_model.h"
#include "model/site_types.h"

class KZEORXRPar : public KZModel, public KZEORXRInterface {
 public:
  explicit KZEORXRPar(const char* blockName);
  ~KZEORXRPar() override;

  void define_names() override;
  void reserved_hook() override;
  void row_jacobian(void* c1, void* c2, double** rows, int n, int ld, void* c3, void* c4) override;
  void eval_functions(double* x, double* f, int n, int reservedA, int reservedB) override;
};
