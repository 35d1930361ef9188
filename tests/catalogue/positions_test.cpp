// The catalogue's position functions name the entries the lists hold there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/positions.h"

namespace {

// Sizes the vector before the fill, because the fill functions write into existing strings and add
// none.
template <class Fill>
std::vector<std::string> list(Fill fill, int count) {
  std::vector<std::string> names(static_cast<std::size_t>(count));
  fill(names.data(), count);
  return names;
}

TEST(CataloguePositions, NameTheEntriesOfTheLists) {
  const auto params = list(fill_param_names, kParamCount);
  const auto ndgv = list(fill_ndgv_names, kNdgvCount);
  const auto acts = list(fill_activity_names, kActivityCount);
  const auto reactions = list(fill_reaction_names, kReactionCount);
  // The order matters: the index g passed to the gas position functions below is the index into
  // this array.
  const char* const gases[] = {"H2", "H2S", "NH3"};
  for (int s = 0; s < kSiteTypeCount; ++s) {
    const std::string site = siteTypeNames[s];
    EXPECT_EQ(params[catpos::param_site_term(s)], site);
    EXPECT_EQ(params[catpos::param_cust_factor(s)], site + "_CustFactor");
    // Samples the start, the middle and the last species rather than all of them. The last one
    // shows an offset that drifts along a site's block, the first ones a wrong start.
    for (int j : {0, 1, 2, 3, 1000, kSpeciesCount - 1})
      EXPECT_EQ(params[catpos::param_kads(s, j)], "KAds_" + std::string(speciesNameTable[j]) + "_" + site);
    EXPECT_EQ(ndgv[catpos::ndgv(s, catpos::kNdgvConst)], site + "_Const_NDGV");
    EXPECT_EQ(ndgv[catpos::ndgv(s, catpos::kNdgvAromRing)], site + "_AromRingNum_NDGV");
    // The NDGV block of a site without this term is one entry shorter, so the computed position
    // must hold some other entry. That is why a mismatch is expected here, and it guards against
    // the term being added to the list alone.
    if (catpos::site_has_naphthenic_heat(s))
      EXPECT_EQ(ndgv[catpos::ndgv(s, catpos::kNdgvNaphRing)], site + "_NaphRingNum_NDGV");
    else
      EXPECT_NE(ndgv[catpos::ndgv(s, catpos::kNdgvNaphRing)], site + "_NaphRingNum_NDGV");
    for (int g = 0; g < 3; ++g) {
      EXPECT_EQ(ndgv[catpos::ndgv_gas_const(s, g)], site + "_" + gases[g] + "_Const_NDGV");
      EXPECT_EQ(ndgv[catpos::ndgv_gas_heat(s, g)], site + "_" + gases[g] + "_NDGV");
    }
  }
  EXPECT_EQ(params[catpos::kParamWpct700p], "WPCT700P");
  EXPECT_EQ(acts[catpos::kActivityGlobal], "Global_Activity");
  for (int f = 0; f < kFamilyCount; ++f) {
    const std::string family = familyTable[f].name;
    EXPECT_EQ(params[catpos::param_fwd_cust(f)], family + "_FWDCust");
    EXPECT_EQ(params[catpos::param_bwd_cust(f)], family + "_BWDCust");
    EXPECT_EQ(ndgv[catpos::ndgv_h_order(f)], family + "_FWDHPWR_NDGV");
    EXPECT_EQ(acts[catpos::activity_family(f)], family + "_Act");
  }
  // The expected text comes from the reaction list itself, so this checks that activities and
  // reactions stay in step, whatever the reactions are called.
  for (int k : {0, 1, 3000, kReactionCount - 1}) EXPECT_EQ(acts[catpos::activity_reaction(k)], reactions[k] + "_Act");
}

}  // namespace
