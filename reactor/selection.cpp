/*
 * Decides which species of the catalogue the model carries and leaves the answer in speciesActive.
 * Molecules beyond the limits are first marked as excluded, and either of two selections then
 * reads those marks. The lumped one works core by core on the carbon table, keeping small
 * molecules singly and larger ones at regular carbon intervals. The fragment one first counts the
 * remaining molecules by core and side-chain length, then goes through the species and carries
 * light or short-chained molecules singly and the fragments that those counts call for.
 */
#include "reactor/selection.h"

#include <cstddef>

namespace {

const double* row_of(const SpeciesRows& rows, int species) { return rows[static_cast<std::size_t>(species)].get(); }

int species_class(const double* row, const SpeciesColumns& columns) { return whole(row[columns.SPCAtt]); }

// CarbonNum - CoreCarbonNum, as stored.
double side_chain(const double* row, const SpeciesColumns& columns) {
  return row[columns.CarbonNum] - row[columns.CoreCarbonNum];
}

// Any one of the three limits is enough, and meeting it exactly counts. One aromatic and two
// naphthenic rings reach a minTotalRingNum of 3 even where minAroRingNum is 2.
bool reaches_fragment_limit(const double* row, const SpeciesColumns& columns, const FragmentLimits& limits) {
  const double aromatic = row[columns.AromRingNum];
  const double rings = aromatic + row[columns.NaphRingNum];
  return aromatic >= static_cast<double>(limits.minAroRingNum) || rings >= static_cast<double>(limits.minTotalRingNum) ||
         row[columns.DBE] >= static_cast<double>(limits.minDbe);
}

}  // namespace

// Only sets marks and never clears one, so the caller's array must start at 0 or hold marks meant
// to stay. Fragments are not looked at.
void mark_excluded(const SpeciesRows& rows, const SpeciesColumns& columns, int molecularCount,
                   const ExclusionLimits& limits, int h2Index, int* speciesExcluded) {
  for (int i = 0; i < molecularCount; ++i) {
    // Hydrogen is left unmarked whatever the limits and lists say.
    if (i == h2Index) continue;
    const double* row = row_of(rows, i);
    const double C = row[columns.CarbonNum];
    const double H = row[columns.HydrogenNum];
    const int core = whole(row[columns.Core]);
    // A value equal to its limit is kept. The unsaturation is worked out from C and H, so C6H6
    // gives 1 - (6 - 12) / 2 = 4. A null list excludes nothing, and a core outside the list's
    // range is not looked up.
    const bool excluded =
        C > static_cast<double>(limits.maxCarbon) || row[columns.Tb] > static_cast<double>(limits.maxTb) ||
        1.0 - (H - 2.0 * C) * 0.5 > static_cast<double>(limits.maxDbe) ||
        (limits.excludeSpc && limits.excludeSpc[i] != 0) ||
        (limits.excludeCore && core >= 0 && core < limits.coreCount && limits.excludeCore[core] != 0);
    if (excluded) speciesExcluded[i] = 1;
  }
}

void select_lumped(CoreCarbonTable& table, const int* speciesExcluded, int minLumpCarbon, int lumpCarbonInterval,
                   int molecularCount, int speciesCount, int* speciesActive) {
  // Both are divisors or bounds below: an interval of 0 would divide by zero. The caller's values
  // do not change.
  if (minLumpCarbon < 1) minLumpCarbon = 1;
  if (lumpCarbonInterval < 1) lumpCarbonInterval = 1;
  const int slots = table.maxCarbonSlots;
  // Slots below n are carried singly. With minLumpCarbon 10, an interval of 5 and 31 slots, n is
  // 10 and the remainder 9 % 5 = 4, so slots 14, 19, 24 and 29 follow on from slot 9.
  const int n = minLumpCarbon < slots - 1 ? minLumpCarbon : slots - 1;
  // The carried carbon numbers from n on are those of n - 1's remainder.
  const int r = n >= 1 ? (n - 1) % lumpCarbonInterval : lumpCarbonInterval - 1;

  for (int core = 0; core < table.coreCount && slots > 0; ++core) {
    int* cells = table.row(core);
    for (int c = 0; c < n; ++c) {
      const int s = cells[c];
      if (s < 0) continue;
      if (speciesExcluded[s]) {
        // Emptied so that whatever is built from the table later does not meet the excluded
        // species.
        cells[c] = -1;
        speciesActive[s] = 0;
      } else {
        speciesActive[s] = 1;
      }
    }
    // The ends of what is left of this core from slot n on; both stay -1 if nothing is.
    int lowest = -1, highest = -1;
    for (int c = n < 0 ? 0 : n; c < slots; ++c) {
      const int s = cells[c];
      if (s < 0) continue;
      if (speciesExcluded[s]) {
        cells[c] = -1;
        speciesActive[s] = 0;
        continue;
      }
      // A slot on the interval that has no species, or an excluded one, is passed over; no
      // neighbour takes its place.
      speciesActive[s] = c % lumpCarbonInterval == r ? 1 : 0;
      if (lowest < 0) lowest = c;
      highest = c;
    }
    // The heaviest species is carried even off the interval, so that no remaining species lies
    // beyond the last one carried. In the example above, slot 30 would be added to 29.
    if (highest >= 0) speciesActive[cells[highest]] = 1;
    // Slot n - 1 normally starts the lumped range. Where it is empty, the lowest remaining species
    // takes that part, so the range still has a carried species at its lower end.
    const bool firstKnotEmpty = n < 1 || cells[n - 1] < 0;
    if (firstKnotEmpty && lowest >= 0) speciesActive[cells[lowest]] = 1;
  }
  // The species after the molecules are not carried in this mode.
  for (int i = molecularCount < 0 ? 0 : molecularCount; i < speciesCount; ++i) speciesActive[i] = 0;
}

FragmentSelection select_fragments(const SpeciesRows& rows, const SpeciesColumns& columns, const int* speciesExcluded,
                                   int molecularCount, int speciesCount, int coreCount, int maxCarbonSlots,
                                   const FragmentLimits& limits, int h2Index, int* speciesActive) {
  // Negative counts become 0 before they size the arrays.
  const std::size_t species = static_cast<std::size_t>(speciesCount > 0 ? speciesCount : 0);
  const std::size_t cores = static_cast<std::size_t>(coreCount > 0 ? coreCount : 0);
  const std::size_t lengths = static_cast<std::size_t>(maxCarbonSlots > 0 ? maxCarbonSlots : 0);
  const double shortLimit = static_cast<double>(limits.minScLength);

  FragmentSelection sel;
  sel.fragIndividual.assign(species, 0);
  sel.fragIndividualShort.assign(species, 0);
  sel.fragSideChainUsed.assign(species, 0);
  sel.fragSideChainLong.assign(species, 0);
  sel.fragSideChainShort.assign(species, 0);
  sel.fragCoreUsed.assign(species, 0);
  sel.fragCoreMark.assign(species, 0);
  // The value -1 stands for a core without a remaining molecule, and lets a side chain of length 0
  // count as the longest.
  sel.coreMaxSideChainLength.assign(cores, -1);
  sel.maxSideChainLength = -1;

  std::vector<int> keptCount(cores, 0);
  std::vector<int> ringFree(cores, 0);
  std::vector<int> lengthCount(lengths, 0);
  const auto in_range = [](int value, std::size_t size) { return value >= 0 && static_cast<std::size_t>(value) < size; };

  // The non-excluded molecules by core and by side-chain length.
  for (int s = 0; s < molecularCount; ++s) {
    if (speciesExcluded[s]) continue;
    const double* row = row_of(rows, s);
    const int length = whole(side_chain(row, columns));
    // Counted before the core is checked, so a molecule with a core out of range still calls for
    // its side-chain fragment.
    if (in_range(length, lengths)) ++lengthCount[static_cast<std::size_t>(length)];
    const int core = whole(row[columns.Core]);
    if (!in_range(core, cores)) continue;
    const std::size_t k = static_cast<std::size_t>(core);
    ++keptCount[k];
    if (length > sel.coreMaxSideChainLength[k]) sel.coreMaxSideChainLength[k] = length;
    // The core's last molecule decides.
    ringFree[k] = row[columns.AromRingNum] + row[columns.NaphRingNum] == 0.0 ? 1 : 0;
  }
  // Taken before the next loop clears some counts, so cores that need no fragment still add to the
  // longest side chain.
  for (std::size_t k = 0; k < cores; ++k)
    if (keptCount[k] != 0 && sel.coreMaxSideChainLength[k] > sel.maxSideChainLength)
      sel.maxSideChainLength = sel.coreMaxSideChainLength[k];
  // A core with rings whose molecules all have short side chains carries
  // them all individually and needs no core fragment.
  for (std::size_t k = 0; k < cores; ++k)
    if (keptCount[k] != 0 && sel.coreMaxSideChainLength[k] <= limits.minScLength && ringFree[k] == 0)
      keptCount[k] = 0;

  for (int i = 0; i < speciesCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const double* row = row_of(rows, i);
    switch (species_class(row, columns)) {
      case kMolecular: {
        const bool isShort = side_chain(row, columns) <= shortLimit;
        // An excluded molecule is never carried. Of the rest, hydrogen, those below each fragment
        // limit and those with a side chain up to minScLength are; a large molecule with a longer
        // chain is left inactive.
        const bool individual =
            !speciesExcluded[i] && (i == h2Index || !reaches_fragment_limit(row, columns, limits) || isShort);
        sel.fragIndividual[at] = individual ? 1 : 0;
        sel.fragIndividualShort[at] = individual && isShort ? 1 : 0;
        speciesActive[i] = individual ? 1 : 0;
        break;
      }
      case kSideChainFragment: {
        const int length = whole(side_chain(row, columns));
        // Needs one remaining molecule of this length, whether or not that molecule is carried
        // singly. The range test guards the look-up.
        const bool used = in_range(length, lengths) && lengthCount[static_cast<std::size_t>(length)] >= 1;
        sel.fragSideChainUsed[at] = used ? 1 : 0;
        sel.fragSideChainLong[at] = used && length > limits.minScLength ? 1 : 0;
        sel.fragSideChainShort[at] = used && length <= limits.minScLength ? 1 : 0;
        speciesActive[i] = used ? 1 : 0;
        break;
      }
      case kBareCoreFragment:
      case kCoreFragment: {
        const int core = whole(row[columns.Core]);
        // Reads the counts after the clearing above, so a ringed core with nothing but short side
        // chains gets no fragment.
        const bool used = in_range(core, cores) && keptCount[static_cast<std::size_t>(core)] > 0;
        sel.fragCoreUsed[at] = used ? 1 : 0;
        // Set for the bare core class alone, and only where the core itself reaches a fragment
        // limit.
        sel.fragCoreMark[at] = used && species_class(row, columns) == kBareCoreFragment &&
                                       reaches_fragment_limit(row, columns, limits)
                                   ? 1
                                   : 0;
        speciesActive[i] = used ? 1 : 0;
        break;
      }
      default:
        break;
    }
  }

  // Lists the fragments of each class in rising order, in use or not, so a reader of these lists
  // must test for use itself, as check_network does.
  for (int i = molecularCount < 0 ? 0 : molecularCount; i < speciesCount; ++i) {
    const int cls = species_class(row_of(rows, i), columns);
    if (cls == kBareCoreFragment || cls == kCoreFragment) sel.armCoreFragments.push_back(i);
    if (cls == kSideChainFragment) sel.armSideChainFragments.push_back(i);
  }
  return sel;
}
