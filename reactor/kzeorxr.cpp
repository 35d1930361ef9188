#include "reactor/kzeorxr.h"

#include "catalogue/catalogue.h"

namespace {
std::unique_ptr<std::string[]> empty_names(int count) {
  return std::make_unique<std::string[]>(static_cast<std::size_t>(count > 0 ? count : 0));
}
}  // namespace

KZEORXR::KZEORXR(const char* blockName, int MinLumpCarbon, int LumpCarbonInterval, int EnergyMode, int MaxCarbon,
                 int MaxTb, int MaxDBE)
    : KZModel(blockName),
      minLumpCarbon(MinLumpCarbon),
      lumpCarbonInterval(LumpCarbonInterval),
      energyMode(EnergyMode),
      maxCarbon(MaxCarbon),
      maxTb(MaxTb),
      maxDbe(MaxDBE) {
  can_supply_derivatives(true);
  can_supply_pattern(true);
  pat_set_ini_type(1);

  reactionNames = empty_names(reactionCount);
  paramNames = empty_names(paramCount);
  ndgvNames = empty_names(ndgvCount);
  familyNames = empty_names(familyCount);
  activityNames = empty_names(activityCount);
  KZEORXR::define_names();
}

KZEORXR::~KZEORXR() = default;

void KZEORXR::define_names() {
  fill_species_names(speciesNames.get(), speciesCount);
  fill_core_names(coreNames.get(), coreCount);
  fill_reaction_names(reactionNames.get(), reactionCount);
  fill_family_names(familyNames.get(), familyCount);
  fill_param_names(paramNames.get(), paramCount);
  fill_ndgv_names(ndgvNames.get(), ndgvCount);
  fill_activity_names(activityNames.get(), activityCount);
  fill_attribute_names(attributeNames.get(), attributeCount);
}

void KZEORXR::reserved_hook() {}
void KZEORXR::row_jacobian(void*, void*, double**, int, int, void*, void*) {}
void KZEORXR::eval_functions(double*, double*, int, int, int) {}
