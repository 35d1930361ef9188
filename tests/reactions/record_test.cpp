/*
 * Checks new_reaction_record from two sides: what a fresh record holds and what bad counts do. The
 * first test walks a table of counts and reads the scalars and the array entries back against
 * their preset values. The second passes negative counts and expects an allocation failure, with a
 * valid call as the control.
 */
#include <gtest/gtest.h>

#include <new>

#include "reactions/reaction_record.h"

namespace {

struct PresetCase {
  int reactants, products, activities, kads;
  // Kept apart from kads because the count alone does not tell: with kads -1 the record stores -1
  // in kadsParamCount and still has no array.
  bool hasKads;
};

TEST(NewReactionRecord, StartsInThePresetState) {
  const PresetCase cases[] = {
      {2, 1, 3, 2, true},    // a hydrogenation row
      {1, 1, 3, 0, false},   // no adsorption references
      {0, 0, 0, 0, false},   // empty arrays that still exist
      {1, 2, 3, -1, false},  // a negative adsorption count gives none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reactants << ", " << c.products << ", " << c.activities << ", " << c.kads);
    const auto r = new_reaction_record(c.reactants, c.products, c.activities, c.kads);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->reactionIndex, -1);
    EXPECT_EQ(r->reactantCount, c.reactants);
    EXPECT_EQ(r->productCount, c.products);
    EXPECT_EQ(r->activityRefCount, c.activities);
    EXPECT_EQ(r->kadsParamCount, c.kads);
    EXPECT_EQ(r->siteType, -1);
    EXPECT_EQ(r->familyCode, -1);
    EXPECT_EQ(r->fwdCustParam, -1);
    EXPECT_EQ(r->bwdCustParam, -1);
    EXPECT_EQ(r->reversible, 0);
    EXPECT_EQ(r->sitePower, 0.0);
    ASSERT_NE(r->reactants, nullptr);
    ASSERT_NE(r->products, nullptr);
    ASSERT_NE(r->reactantCoefs, nullptr);
    ASSERT_NE(r->productCoefs, nullptr);
    ASSERT_NE(r->activityRefs, nullptr);
    for (int i = 0; i < c.reactants; ++i) {
      EXPECT_EQ(r->reactants[i], -1);
      EXPECT_EQ(r->reactantCoefs[i], 0.0);
    }
    for (int i = 0; i < c.products; ++i) {
      EXPECT_EQ(r->products[i], -1);
      EXPECT_EQ(r->productCoefs[i], 0.0);
    }
    for (int i = 0; i < c.activities; ++i) EXPECT_EQ(r->activityRefs[i], -1);
    EXPECT_EQ(r->kadsParams != nullptr, c.hasKads);
    // The bound is zero where no array is expected, so a null kadsParams is not indexed.
    for (int i = 0; i < (c.hasKads ? c.kads : 0); ++i) EXPECT_EQ(r->kadsParams[i], -1);
  }
}

TEST(NewReactionRecord, NegativeCountsFailAsAllocationsAndLeaveNothingBehind) {
  // Each count fails at a different point of the record's construction;
  // what was allocated before is released (the sanitizer build checks).
  const int cases[][4] = {{-1, 1, 3, 2}, {2, -1, 3, 2}, {2, 1, -3, 2}, {2, 1, 3, 2}};
  // Stops before the last row. Its counts 2, 1, 3, 2 are valid and must pass below, which ties the
  // three failures to the negative count.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(new_reaction_record(cases[i][0], cases[i][1], cases[i][2], cases[i][3]), std::bad_alloc);
  }
  EXPECT_NO_THROW(new_reaction_record(cases[3][0], cases[3][1], cases[3][2], cases[3][3]));
}

}  // namespace
