/*
 * Checks that a default-built KZEORXRInterface holds four sites in a fixed order, each code equal
 * to its position, and that instances do not share their tables.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/site_types.h"

TEST(SiteTypes, FourSitesWhoseCodesAreTheirPositions) {
  KZEORXRInterface t;
  ASSERT_EQ(t.siteCount, 4);
  const char* names[] = {"Met_ADS", "Acid_ADS", "HDS_ADS", "HDN_ADS"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.siteNames[i], names[i]);
    EXPECT_EQ(t.siteCodes[i], i);
  }
  EXPECT_EQ(t.siteNames[t.siteCodes[2]], "HDS_ADS");
}

TEST(SiteTypes, EveryTableIsItsOwn) {
  auto first = std::make_unique<KZEORXRInterface>();
  KZEORXRInterface second;
  first->siteNames[0] = "changed";
  // Destroyed before the second is read, so shared storage would show.
  first.reset();
  EXPECT_EQ(second.siteNames[0], "Met_ADS");
  EXPECT_EQ(second.siteCodes[3], 3);
}
