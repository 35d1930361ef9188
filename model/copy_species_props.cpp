// Kept apart from the rest of the model base: only a block that copies the
// property table pulls the table into the link.
#include "model/kz_model.h"

SpeciesRows KZModel::copy_species_props() const { return copy_builtin_species_props(speciesCount, attributeCount); }
