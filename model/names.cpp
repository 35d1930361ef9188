#include "model/names.h"

#include <algorithm>

namespace {

// The data files hold exactly one entry per position: a file with more
// entries fails to compile through the bounded tables below, one with fewer
// through these unbounded copies, which are only measured.
constexpr const char* kSpeciesEntries[] = {
#include "species.inc"
};
constexpr const char* kCoreEntries[] = {
#include "cores.inc"
};
constexpr const char* kAttributeEntries[] = {
#include "attributes.inc"
};
static_assert(sizeof kSpeciesEntries / sizeof kSpeciesEntries[0] == kSpeciesCount, "model/data/species.txt");
static_assert(sizeof kCoreEntries / sizeof kCoreEntries[0] == kCoreCount, "model/data/cores.txt");
static_assert(sizeof kAttributeEntries / sizeof kAttributeEntries[0] == kAttributeCount, "model/data/attributes.txt");

template <std::size_t N>
void fill(const char* const (&table)[N], std::string* names, int count) {
  if (!names || count <= 0) return;
  const std::size_t n = std::min<std::size_t>(N, static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) names[i] = table[i];
}

}  // namespace

// The tables themselves, transcribed once into model/data/.
const char* const speciesNameTable[kSpeciesCount] = {
#include "species.inc"
};
const char* const coreNameTable[kCoreCount] = {
#include "cores.inc"
};
const char* const attributeNameTable[kAttributeCount] = {
#include "attributes.inc"
};

void fill_species_names(std::string* names, int count) { fill(speciesNameTable, names, count); }
void fill_core_names(std::string* names, int count) { fill(coreNameTable, names, count); }
void fill_attribute_names(std::string* names, int count) { fill(attributeNameTable, names, count); }
