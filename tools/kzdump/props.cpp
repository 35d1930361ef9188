/*
 * Dumps the property table as tab-separated text, the header and the rows walking the same column
 * order.
 */
#include <cstdio>

#include "kzdump.h"
#include "model/names.h"
#include "model/species_props.h"

namespace {
static_assert(kAttributeCount == kAttributeColumns,
              "the attribute list and the property table disagree on the number of columns");

int dump_props(const std::vector<std::string>&) {
  for (int c = 0; c < kAttributeColumns; ++c) std::printf(c ? "\t%s" : "%s", attributeNameTable[c]);
  std::printf("\n");
  for (int r = 0; r < kSpeciesRows; ++r) {
    // Seventeen significant digits let a double be read back exactly, so 0.1 prints as
    // 0.10000000000000001.
    for (int c = 0; c < kAttributeColumns; ++c) std::printf(c ? "\t%.17g" : "%.17g", builtinSpeciesProps[r][c]);
    std::printf("\n");
  }
  return 0;
}
}  // namespace

KZDUMP_COMMAND("props", "species property table: a header of the 44 attribute names, then one row per species",
               dump_props);
