// The network set-up: the last step of construction.  It turns the fixed
// catalogue into the network the block models, in this order; each step is
// one named call and nothing else happens here.
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "reactor/groups/rate_law.h"
#include "reactor/kzeorxr.h"

// Fills the block's tables in an order set by what each step reads: exclusion before selection,
// selection before the lists of species and reactions, and those before the index map and the
// counts.
void KZEORXR::setup_network() {
  reactionTable = build_reaction_table(reactionCount);
  speciesProps = copy_species_props();
  columns = SpeciesColumns::of(*this);

  ExclusionLimits limits;
  limits.maxCarbon = maxCarbon;
  limits.maxTb = maxTb;
  limits.maxDbe = maxDbe;
  limits.excludeSpc = reactorConfig->ExcludeSPC.data();
  limits.excludeCore = reactorConfig->ExcludeCore.data();
  limits.coreCount = coreCount;
  // Must precede both selections below, which read these marks to leave species out.
  mark_excluded(speciesProps, columns, molecularCount, limits, h2Index, speciesExcluded.data());

  coreCarbonTable = build_core_carbon_table(speciesProps, columns, molecularCount, coreCount);
  maxCarbonSlots = coreCarbonTable.maxCarbonSlots;

  if (lumping()) {
    // Besides setting speciesActive, this empties the table's cells of excluded species. The maps
    // are built from the table afterwards so that they see it in that state.
    select_lumped(coreCarbonTable, speciesExcluded.data(), minLumpCarbon, lumpCarbonInterval, molecularCount,
                  speciesCount, speciesActive.data());
    coreCarbonMaps =
        build_core_carbon_maps(coreCarbonTable, speciesActive.data(), speciesProps, columns, minLumpCarbon);
  } else {
    FragmentLimits fragmentLimits;
    fragmentLimits.minAroRingNum = armMinAroRingNum;
    fragmentLimits.minTotalRingNum = armMinTotalRingNum;
    fragmentLimits.minDbe = armMinDbe;
    fragmentLimits.minScLength = armMinScLength;
    FragmentSelection f = select_fragments(speciesProps, columns, speciesExcluded.data(), molecularCount, speciesCount,
                                           coreCount, maxCarbonSlots, fragmentLimits, h2Index, speciesActive.data());
    fragIndividual = std::move(f.fragIndividual);
    fragIndividualShort = std::move(f.fragIndividualShort);
    fragSideChainUsed = std::move(f.fragSideChainUsed);
    fragSideChainLong = std::move(f.fragSideChainLong);
    fragSideChainShort = std::move(f.fragSideChainShort);
    fragCoreUsed = std::move(f.fragCoreUsed);
    fragCoreMark = std::move(f.fragCoreMark);
    coreMaxSideChainLength = std::move(f.coreMaxSideChainLength);
    // Has to be known before the index map is made, as its shape reserves maxSideChainLength + 1
    // side-chain slots.
    maxSideChainLength = f.maxSideChainLength;
    armCoreFragments = std::move(f.armCoreFragments);
    armSideChainFragments = std::move(f.armSideChainFragments);
    // Counts the fragments of the class whether in use or not; which are in use is told by
    // fragCoreUsed and fragSideChainUsed.
    armCoreFragmentCount = static_cast<int>(armCoreFragments.size());
    armSideChainFragmentCount = static_cast<int>(armSideChainFragments.size());
  }
  // Both modes have set speciesActive by now, and the lists are drawn from it.
  list_species();

  activeReactions = select_active_reactions(reactionTable, speciesActive.data());
  activeReactionCount = static_cast<int>(activeReactions.size());
  // Stops the set-up before the rate input table is built from a reaction too long for the rate
  // law.
  for (const ReactionRecord* r : activeReactions)
    if (ratelaw::rate_law_shape(*r).length() > ratelaw::kMaxRateLawInputs)
      throw std::length_error("reactor block: a reaction with more species than the rate law takes");
  stoichMatrix = build_stoich_matrix(activeReactions, speciesCount);
  remembered.rateInputs = ratelaw::build_rate_input_table(activeReactions, remembered.ratePowers);

  // Comes after the reactions are chosen, since activeReactionCount is part of the shape, and
  // before set_counts, whose totals a new map would overwrite.
  indexMap = new_index_map(index_map_shape(zoneCount, pointsPerZone));

  paramActive.assign(static_cast<std::size_t>(paramCount), 1);
  // Fills familySiteSlot, which check_network reads next.
  assign_site_slots();
  check_network();

  reactionThermo = build_reaction_thermo(activeReactions.data(), activeReactionCount, speciesProps, columns,
                                         speciesCount, h2Index, static_cast<double>(refTemp));
  collocationOps = build_collocation(pointsPerZone);

  adsorptionNonzeros = prune_adsorption_params();
  set_counts();
  localIndexMap = build_local_index_map();
}

// What the equation groups rely on of the catalogue: "H2" is carried (the
// adsorption group reads its partial pressure at every point), every active
// reaction's site type has a slot (its rate reads the slot's catalyst
// amount), and in the fragment mode every side-chain fragment in use has a
// length of its own within 0 .. maxSideChainLength (the length indexes its
// variables).
void KZEORXR::check_network() const {
  // The range is tested first, so that an h2Index of -1 is refused without being used as an index.
  if (h2Index < 0 || h2Index >= speciesCount || !speciesActive[static_cast<std::size_t>(h2Index)])
    throw std::logic_error("reactor block: the network does not carry H2");
  // A slot still at -1 means that no entry of siteCodes matched the reaction's site type.
  for (const ReactionRecord* r : activeReactions)
    if (familySiteSlot[static_cast<std::size_t>(r->familyCode)] < 0)
      throw std::logic_error("reactor block: reaction " + std::to_string(r->reactionIndex) +
                             " on a site type the site table does not hold");
  // One mark for each length from 0 to the longest: 6 marks for a longest of 5. With
  // maxSideChainLength -1 there are none, and a fragment in use then fails the range test below.
  std::vector<char> lengthUsed(static_cast<std::size_t>(maxSideChainLength + 1 > 0 ? maxSideChainLength + 1 : 0), 0);
  for (int sc : armSideChainFragments) {
    if (fragSideChainUsed[static_cast<std::size_t>(sc)] <= 0) continue;
    const int length = side_chain_length(sc);
    // The range test comes before the look-up that it guards. Two fragments of one length would
    // share the variables indexed by it, so the second is refused.
    if (length < 0 || length > maxSideChainLength || lengthUsed[static_cast<std::size_t>(length)])
      throw std::logic_error("reactor block: side-chain fragment " + speciesNames[sc] +
                             " has no length of its own within the network's longest side chain");
    lengthUsed[static_cast<std::size_t>(length)] = 1;
  }
}

// Gives each reaction family the slot of its site type and flags, slot by slot, the species that
// react there. Both tables are reset first, so nothing is left from an earlier call.
void KZEORXR::assign_site_slots() {
  siteSpeciesFlags.assign(static_cast<std::size_t>(siteCount),
                          std::vector<int>(static_cast<std::size_t>(speciesCount), 0));
  familySiteSlot.assign(static_cast<std::size_t>(familyCount), -1);
  for (const ReactionRecord* r : activeReactions) {
    for (int k = 0; k < siteCount; ++k) {
      // The loop does not end at a match. With siteCodes 2, 5, 5 a reaction of type 5 flags its
      // species in slots 1 and 2, while its family keeps slot 1, the first found.
      if (siteCodes[k] != r->siteType) continue;
      int& slot = familySiteSlot[static_cast<std::size_t>(r->familyCode)];
      if (slot < 0) slot = k;
      std::vector<int>& flags = siteSpeciesFlags[static_cast<std::size_t>(k)];
      // Reactants and products count alike, and a species in several reactions still holds just 1.
      for (int i = 0; i < r->reactantCount; ++i) flags[static_cast<std::size_t>(r->reactants[i])] = 1;
      for (int i = 0; i < r->productCount; ++i) flags[static_cast<std::size_t>(r->products[i])] = 1;
    }
  }
  list_site_species();
}

// Turns the flags into one list for each slot, in rising species order, of the species both
// flagged and active.
void KZEORXR::list_site_species() {
  siteSpecies.assign(static_cast<std::size_t>(siteCount), {});
  for (int s = 0; s < siteCount; ++s)
    for (int j = 0; j < speciesCount; ++j)
      if (speciesActive[static_cast<std::size_t>(j)] != 0 &&
          siteSpeciesFlags[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] > 0)
        siteSpecies[static_cast<std::size_t>(s)].push_back(j);
}

// Lists the active species in rising order, and again those among them that are not core fragments
// of either class.
void KZEORXR::list_species() {
  activeSpecies.clear();
  sourceSpecies.clear();
  for (int i = 0; i < speciesCount; ++i) {
    if (!speciesActive[static_cast<std::size_t>(i)]) continue;
    activeSpecies.push_back(i);
    const int cls = whole(speciesProps[static_cast<std::size_t>(i)][columns.SPCAtt]);
    if (cls != kBareCoreFragment && cls != kCoreFragment) sourceSpecies.push_back(i);
  }
}

void KZEORXR::set_counts() {
  // The host's counts are 32-bit; the reader's grid limits keep every
  // network within them, and a block that would not fit is not made.
  const NetworkSizes sizes = network_sizes();
  // The totals stay 64-bit until they have been checked; narrowed first, a total too large could
  // pass as a small one.
  const long long nnz = nonzero_count(sizes);
  const long long neqn = equation_count(sizes);
  const long long nvar = variable_count(sizes);
  if (nnz > INT_MAX || neqn > INT_MAX || nvar > INT_MAX)
    throw std::overflow_error("reactor block: more variables, equations or nonzeros than the host can number");
  // Written once all three have passed, so a refusal leaves the map's counts untouched.
  indexMap.nnz = static_cast<int>(nnz);
  indexMap.neqn = static_cast<int>(neqn);
  indexMap.nvar = static_cast<int>(nvar);
}

// Here k counts the active reactions, while the names are held by the catalogue's index, hence the
// step through the record. The pointer is into the stored name and is good as long as that string
// is.
const char* KZEORXR::reaction_name(int k) const {
  return reactionNames[activeReactions[static_cast<std::size_t>(k)]->reactionIndex].c_str();
}

// The carbons beyond the core: 18 with a core of 10 give 8.
int KZEORXR::side_chain_length(int species) const {
  const double* row = speciesProps[static_cast<std::size_t>(species)].get();
  return whole(row[columns.CarbonNum] - row[columns.CoreCarbonNum]);
}

// Tells where a lumped species stands on its core's spline. With active carbon numbers 8, 9, 10,
// 15, 20, 25 and firstLumpPos 2, species 10 and 25 are End, 15 and 20 Interior, and 8 and 9 None,
// being below the lumped range.
KZEORXR::SplineKnot KZEORXR::spline_knot(int species) const {
  if (!lumping() || species >= molecularCount || !speciesActive[static_cast<std::size_t>(species)])
    return SplineKnot::None;
  const double* row = speciesProps[static_cast<std::size_t>(species)].get();
  const CoreCarbonMap& m = coreCarbonMaps[static_cast<std::size_t>(whole(row[columns.Core]))];
  if (m.firstLumpPos < 0 || whole(row[columns.CarbonNum]) < m.activeCarbon[static_cast<std::size_t>(m.firstLumpPos)])
    return SplineKnot::None;
  const bool end = species == m.activeSpecies[static_cast<std::size_t>(m.firstLumpPos)] ||
                   species == m.activeSpecies[static_cast<std::size_t>(m.activeCount - 1)];
  return end ? SplineKnot::End : SplineKnot::Interior;
}

// The grid is passed in while the rest comes from the network already set up, so the reaction
// count and longest side chain must be final.
IndexMapShape KZEORXR::index_map_shape(int zones, int points) const {
  IndexMapShape shape;
  shape.zoneCount = zones;
  shape.pointsPerZone = points;
  shape.reactions = activeReactionCount;
  shape.species = speciesCount;
  shape.params = paramCount;
  shape.ndgv = ndgvCount;
  shape.families = familyCount;
  // One more than the longest length, as a side chain of length 0 has a slot too.
  shape.sideChainSlots = maxSideChainLength + 1;
  shape.sites = siteCount;
  shape.activities = activityCount;
  shape.cores = coreCount;
  return shape;
}
