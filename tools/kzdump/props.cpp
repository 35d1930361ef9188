#include <cstdio>

#include "kzdump.h"
#include "model/species_props.h"

namespace {
const char* const kAttributeNames[] = {
#include "kzdump/attribute_names.inc"
};
static_assert(sizeof kAttributeNames / sizeof kAttributeNames[0] == kAttributeColumns,
              "the attribute list and the property table disagree on the number of columns");

int dump_props(const std::vector<std::string>&) {
  for (int c = 0; c < kAttributeColumns; ++c) std::printf(c ? "\t%s" : "%s", kAttributeNames[c]);
  std::printf("\n");
  for (int r = 0; r < kSpeciesRows; ++r) {
    for (int c = 0; c < kAttributeColumns; ++c) std::printf(c ? "\t%.17g" : "%.17g", builtinSpeciesProps[r][c]);
    std::printf("\n");
  }
  return 0;
}
}  // namespace

KZDUMP_COMMAND("props", "species property table: a header of the 44 attribute names, then one row per species",
               dump_props);
