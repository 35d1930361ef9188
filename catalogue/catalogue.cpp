#include "catalogue/catalogue.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "model/site_types.h"

// Three blocks of runs: reactions of molecular species only (21 runs),
// reactions with a core fragment (14 runs), and the dealkylation of the
// side-chain fragments (1 run).  Within a block the runs stand in
// descending byte order of their family names.
constexpr ReactionRun reactionRunTable[kReactionRunCount] = {
    // molecular species only
    {0, 96}, {1, 81}, {2, 369}, {3, 34}, {4, 133}, {5, 329}, {6, 27}, {7, 28}, {8, 328}, {9, 162}, {10, 55},
    {19, 595}, {18, 38}, {11, 6}, {15, 35}, {14, 31}, {12, 94}, {13, 149}, {16, 279}, {17, 2521}, {20, 435},
    // with a core fragment
    {0, 8}, {1, 4}, {2, 19}, {4, 6}, {5, 23}, {8, 15}, {19, 12}, {15, 1}, {14, 1}, {12, 6}, {13, 6}, {16, 12},
    {17, 27}, {20, 222},
    // side-chain fragments
    {17, 340},
};

namespace {

// Every run holds reactions of a known family, and the runs together hold
// every reaction once.
constexpr bool runs_are_complete() {
  int total = 0;
  for (const ReactionRun& run : reactionRunTable) {
    if (run.reactions < 1 || run.familyCode < 0 || run.familyCode >= kFamilyCount) return false;
    total += run.reactions;
  }
  return total == kReactionCount;
}
static_assert(runs_are_complete());

// Calls visit(position, family code, number) for every reaction in list
// order, numbering each family's reactions from 1 across its runs.
template <typename Visit>
void each_reaction(Visit visit) {
  int nextNumber[kFamilyCount];
  std::fill(std::begin(nextNumber), std::end(nextNumber), 1);
  int position = 0;
  for (const ReactionRun& run : reactionRunTable)
    for (int r = 0; r < run.reactions; ++r) visit(position++, run.familyCode, nextNumber[run.familyCode]++);
}

// text followed by the decimal number, into out (reusing its storage).
void assign_numbered(std::string& out, const char* text, int number, const char* suffix = "") {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.assign(text);
  out.append(digits, end);
  out.append(suffix);
}

// The adsorption terms of a site type's NDGV block, in block order.  The
// desulfurisation and denitrogenation sites have no naphthenic-ring term.
constexpr const char* kNdgvTerms[] = {"Const", "H2_Const", "H2",          "H2S_Const",  "H2S",
                                      "NH3_Const", "NH3",  "AromRingNum", "NaphRingNum"};
constexpr int kNdgvTermsPerSite[kSiteTypeCount] = {9, 9, 8, 8};
static_assert(9 + 9 + 8 + 8 + kFamilyCount == kNdgvCount);

}  // namespace

void fill_reaction_names(std::string* names, int count) {
  if (!names) return;
  each_reaction([&](int position, int family, int number) {
    if (position < count) assign_numbered(names[position], familyTable[family].name, number);
  });
}

void fill_family_names(std::string* names, int count) {
  if (!names) return;
  for (int f = 0; f < kFamilyCount && f < count; ++f) names[f] = familyTable[f].name;
}

void fill_param_names(std::string* names, int count) {
  if (!names) return;
  int position = 0;
  // The next name, the concatenation of its parts, in one allocation.
  auto store = [&](auto... parts) {
    if (position < count) {
      std::string& out = names[position];
      out.clear();
      out.reserve((std::char_traits<char>::length(parts) + ...));
      (out.append(parts), ...);
    }
    ++position;
  };
  for (int s = 0; s < kSiteTypeCount; ++s) store(siteTypeNames[s]);
  store("WPCT700P");
  for (int f = 0; f < kFamilyCount; ++f) {
    store(familyTable[f].name, "_FWDCust");
    store(familyTable[f].name, "_BWDCust");
  }
  for (int s = 0; s < kSiteTypeCount; ++s) {
    store(siteTypeNames[s], "_CustFactor");
    for (int i = 0; i < kSpeciesCount; ++i) store("KAds_", speciesNameTable[i], "_", siteTypeNames[s]);
  }
}

void fill_ndgv_names(std::string* names, int count) {
  if (!names) return;
  int position = 0;
  for (int s = 0; s < kSiteTypeCount; ++s) {
    for (int t = 0; t < kNdgvTermsPerSite[s]; ++t, ++position) {
      if (position >= count) continue;
      std::string& out = names[position];
      out.assign(siteTypeNames[s]).append("_").append(kNdgvTerms[t]).append("_NDGV");
    }
  }
  for (int f = 0; f < kFamilyCount; ++f, ++position)
    if (position < count) names[position].assign(familyTable[f].name).append("_FWDHPWR_NDGV");
}

void fill_activity_names(std::string* names, int count) {
  if (!names) return;
  if (count > 0) names[0] = "Global_Activity";
  for (int f = 0; f < kFamilyCount; ++f)
    if (1 + f < count) names[1 + f].assign(familyTable[f].name).append("_Act");
  constexpr int firstReaction = 1 + kFamilyCount;
  each_reaction([&](int position, int family, int number) {
    if (firstReaction + position < count)
      assign_numbered(names[firstReaction + position], familyTable[family].name, number, "_Act");
  });
}
