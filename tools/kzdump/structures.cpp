// One species a line with what picking a feed asks of it: its name, carbon
// number, molar mass and boiling point, its core and its ring, side-chain
// and hetero-atom counts, all as the species property table holds them.
#include <cstdio>
#include <cstring>

#include "kzdump.h"
#include "model/names.h"
#include "model/species_props.h"

namespace {

// The table's columns the listing prints after the species' name, in this
// order; "Core" (the core's index) is printed as the core's name.
const char* const kColumns[] = {"CarbonNum",   "MW",          "Tb",          "Core",          "AromRingNum",
                                "NaphRingNum", "ThphRingNum", "TotalSulfur", "TotalNitrogen", "SideChainNum"};
constexpr int kColumnCount = static_cast<int>(sizeof kColumns / sizeof kColumns[0]);

int column_of(const char* name) {
  for (int c = 0; c < kAttributeColumns; ++c)
    if (std::strcmp(attributeNameTable[c], name) == 0) return c;
  return -1;
}

int dump_structures(const std::vector<std::string>&) {
  int columns[kColumnCount];
  for (int k = 0; k < kColumnCount; ++k) {
    columns[k] = column_of(kColumns[k]);
    if (columns[k] < 0) {
      std::fprintf(stderr, "kzdump: the property table has no column %s\n", kColumns[k]);
      return 2;
    }
  }
  const int spcAtt = column_of("SPCAtt");
  std::printf("Index\tName");
  for (const char* name : kColumns) std::printf("\t%s", std::strcmp(name, "Core") == 0 ? "CoreName" : name);
  std::printf("\n");
  for (int r = 0; r < kSpeciesRows; ++r) {
    const double* row = builtinSpeciesProps[r];
    std::printf("%d\t%s", r, speciesNameTable[r]);
    for (int k = 0; k < kColumnCount; ++k) {
      const double value = row[columns[k]];
      if (std::strcmp(kColumns[k], "Core") != 0) {
        // Every value of the table is a decimal of at most ten significant
        // digits: %.10g prints it as it was written, and reads back as the
        // same double.
        std::printf("\t%.10g", value);
      } else {
        // A side-chain fragment (SPCAtt 3) names no core: its Core column
        // holds a placeholder.
        const int core = static_cast<int>(value);
        const bool named = (spcAtt < 0 || row[spcAtt] != 3.0) && core >= 0 && core < kCoreCount;
        std::printf("\t%s", named ? coreNameTable[core] : "-");
      }
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

KZDUMP_COMMAND("structures",
               "species to pick from: a header, then per species its index, name, CarbonNum, MW, Tb, core name, "
               "ring, hetero-atom and side-chain counts",
               dump_structures);
