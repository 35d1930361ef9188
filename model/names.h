// The compiled-in catalogue of the model base: the catalogue counts and the
// species, core and attribute name lists.  Each list is held once, here;
// every block's builder copies its names from these tables, so the blocks
// cannot disagree on a name or its position.
#pragma once
#include <string>

// The ten catalogue counts.  They are fixed constants of the library; the
// name tables below and the reactor catalogue are checked against them when
// they are compiled.
constexpr int kSpeciesCount = 2931;
constexpr int kReactionCount = 6527;
constexpr int kMolecularCount = 2696;  // "H2", "H2S", "NH3" and the molecular lumps
constexpr int kFragmentCount = 235;    // core fragments, then side-chain fragments
constexpr int kFamilyNameCount = 21;
constexpr int kParamCount = 11775;
constexpr int kNdgvCount = 55;
constexpr int kActivityCount = 6549;
constexpr int kAttributeCount = 44;
constexpr int kCoreCount = 181;

static_assert(kMolecularCount + kFragmentCount == kSpeciesCount);
static_assert(kActivityCount == 1 + kFamilyNameCount + kReactionCount);
static_assert(kParamCount == 5 + 2 * kFamilyNameCount + 4 * (1 + kSpeciesCount));

// Species index k names species k; core index k names core k; attribute
// index k names column k of the species property table.
extern const char* const speciesNameTable[kSpeciesCount];
extern const char* const coreNameTable[kCoreCount];
extern const char* const attributeNameTable[kAttributeCount];

// Store the list into names[0] .. names[count - 1], in list order.  A count
// other than the list's length writes only the positions both have; a null
// array is left alone.
void fill_species_names(std::string* names, int count);
void fill_core_names(std::string* names, int count);
void fill_attribute_names(std::string* names, int count);
