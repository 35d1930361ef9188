// KZEORXR: the reactor block.  For now it is the model base with the
// site-type table and the reactor's eight name lists, built with the six
// integers the type string gave; it declares nothing yet.
#pragma once
#include <memory>
#include <string>

#include "model/kz_model.h"
#include "model/site_types.h"

class KZEORXR : public KZModel, public KZEORXRInterface {
 public:
  KZEORXR(const char* blockName, int MinLumpCarbon, int LumpCarbonInterval, int EnergyMode, int MaxCarbon,
          int MaxTb, int MaxDBE);
  ~KZEORXR() override;

  // The reactor catalogue: fills speciesNames, coreNames, reactionNames,
  // familyNames, paramNames, ndgvNames, activityNames and attributeNames,
  // in this order.  The species, core and attribute lists receive the texts
  // the model base stored, so its name maps stay valid.
  void define_names() override;
  void reserved_hook() override;
  void row_jacobian(void* c1, void* c2, double** rows, int n, int ld, void* c3, void* c4) override;
  void eval_functions(double* x, double* f, int n, int reservedA, int reservedB) override;

  // The built-in values of the settings of the same names.
  int minLumpCarbon = 0;
  int lumpCarbonInterval = 0;
  int energyMode = 0;
  int maxCarbon = 0;
  int maxTb = 0;
  int maxDbe = 0;

  // The reactor's own name lists; a name's position is the index by which
  // the block refers to the thing it names.
  std::unique_ptr<std::string[]> reactionNames;  // reactionCount: reaction index
  std::unique_ptr<std::string[]> paramNames;     // paramCount: parameter index
  std::unique_ptr<std::string[]> ndgvNames;      // ndgvCount: NDGV index
  std::unique_ptr<std::string[]> familyNames;    // familyCount: family code
  std::unique_ptr<std::string[]> activityNames;  // activityCount: activity index
};
