// The species selection of the network set-up: which molecular species are
// excluded, and which species the block carries, by carbon-number lumping
// or by core and side-chain fragments.  Free functions over property rows,
// so that a few made-up rows can show each rule.
#pragma once
#include <vector>

#include "model/species_props.h"
#include "reactor/core_carbon.h"
#include "reactor/species_columns.h"

struct ExclusionLimits {
  int maxCarbon = 40;
  int maxTb = 800;
  int maxDbe = 18;
  const int* excludeSpc = nullptr;   // molecularCount flags, or none
  const int* excludeCore = nullptr;  // coreCount flags, or none
  int coreCount = 0;                 // length of excludeCore; a core outside it is not excluded
};

// speciesExcluded[i] = 1 for every molecular species i (0 .. molecularCount
// - 1) with CarbonNum > maxCarbon, Tb > maxTb, 1 - (HydrogenNum - 2
// CarbonNum) / 2 > maxDbe, its ExcludeSPC flag or its core's ExcludeCore
// flag set; every comparison strict, in double.  "H2" (h2Index) is never
// excluded: the adsorption equations read its partial pressure everywhere.
// Other entries are left as they are.
void mark_excluded(const SpeciesRows& rows, const SpeciesColumns& columns, int molecularCount,
                   const ExclusionLimits& limits, int h2Index, int* speciesExcluded);

// The lumping selection.  Within each core (row of the table): every
// non-excluded species below MinLumpCarbon is carried; from there on the
// carbon numbers MinLumpCarbon - 1 + k * LumpCarbonInterval, the core's
// heaviest species and, when the core has none at MinLumpCarbon - 1, its
// lightest from MinLumpCarbon on.  The cells of excluded species are
// cleared to -1 and those species made inactive; every species from
// molecularCount on (the fragments) is made inactive.  A minLumpCarbon or
// lumpCarbonInterval below 1 is taken as 1.
void select_lumped(CoreCarbonTable& table, const int* speciesExcluded, int minLumpCarbon, int lumpCarbonInterval,
                   int molecularCount, int speciesCount, int* speciesActive);

struct FragmentLimits {
  int minAroRingNum = 4;
  int minTotalRingNum = 4;
  int minDbe = 13;
  int minScLength = 0;
};

// The fragment-mode flags and lists; every flag array has one entry per
// species.
struct FragmentSelection {
  std::vector<int> fragIndividual;       // molecular species carried as itself
  std::vector<int> fragIndividualShort;  // ... with a side chain no longer than the limit
  std::vector<int> fragSideChainUsed;    // side-chain fragment whose length some non-excluded molecule has
  std::vector<int> fragSideChainLong;    // ... longer than the limit
  std::vector<int> fragSideChainShort;   // ... no longer than the limit
  std::vector<int> fragCoreUsed;         // core fragment whose core keeps the fragment representation
  std::vector<int> fragCoreMark;         // used bare core fragment that reaches a fragment limit itself
  std::vector<int> coreMaxSideChainLength;  // per core, longest side chain of its non-excluded molecules; -1 none
  int maxSideChainLength = -1;              // longest over the cores; -1 when no molecule is left
  std::vector<int> armCoreFragments;        // species indices of the core fragments (classes 1, 2), ascending
  std::vector<int> armSideChainFragments;   // species indices of the side-chain fragments (class 3), ascending
};

// The fragment selection: sets speciesActive of every species (molecules
// carried as themselves, the fragments in use) and returns the flags and
// lists.  speciesExcluded and speciesActive hold speciesCount flags.  "H2"
// (h2Index) is always carried as itself, whatever the limits: the
// adsorption equations read its partial pressure everywhere.
// maxCarbonSlots bounds the side-chain lengths that can occur: a length
// outside 0 .. maxCarbonSlots - 1 counts as not occurring, and a core
// outside 0 .. coreCount - 1 as holding no molecule.
FragmentSelection select_fragments(const SpeciesRows& rows, const SpeciesColumns& columns, const int* speciesExcluded,
                                   int molecularCount, int speciesCount, int coreCount, int maxCarbonSlots,
                                   const FragmentLimits& limits, int h2Index, int* speciesActive);
