// The parameter block's index map: array lengths, presets, and release.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "parblock/par_index_map.h"

namespace {

void expect_unassigned(const int* positions, int count, const char* what) {
  for (int i = 0; i < count; ++i) ASSERT_EQ(positions[i], -1) << what << "[" << i << "]";
}

}  // namespace

TEST(ParIndexMap, NewMapHasEveryPositionUnassignedAndNoCounts) {
  struct Case {
    int ndgv, family, site, activity;
  };
  const Case cases[] = {
      {55, 21, 4, 6549},  // the block's counts
      {0, 0, 0, 0},       // all empty: still a complete map
      {3, 0, 2, 1},       // no families: the four family arrays are empty
      {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ndgv << "," << c.family << "," << c.site << "," << c.activity);
    ParIndexMapHolder map(new_par_index_map(c.ndgv, c.family, c.site, c.activity));
    ASSERT_NE(map, nullptr);
    for (const auto* array : {&map->ndgvPos, &map->lgAPos, &map->e0Pos, &map->alphaPos, &map->deltaSCoeffPos,
                              &map->catMolPos, &map->activityPos})
      EXPECT_NE(*array, nullptr);
    expect_unassigned(map->ndgvPos.get(), c.ndgv, "ndgvPos");
    expect_unassigned(map->lgAPos.get(), c.family, "lgAPos");
    expect_unassigned(map->e0Pos.get(), c.family, "e0Pos");
    expect_unassigned(map->alphaPos.get(), c.family, "alphaPos");
    expect_unassigned(map->deltaSCoeffPos.get(), c.family, "deltaSCoeffPos");
    expect_unassigned(map->catMolPos.get(), c.site, "catMolPos");
    expect_unassigned(map->activityPos.get(), c.activity, "activityPos");
    for (int ParIndexMap::*single :
         {&ParIndexMap::reactorIdPos, &ParIndexMap::reactorOdPos, &ParIndexMap::reactorLengthPos,
          &ParIndexMap::voidFractionPos, &ParIndexMap::particleDiameterPos, &ParIndexMap::particleDensityPos,
          &ParIndexMap::turbCoefPos, &ParIndexMap::lamCoefPos})
      EXPECT_EQ(map.get()->*single, -1);
    EXPECT_EQ(map->nvar, 0);
    EXPECT_EQ(map->neqn, 0);
    EXPECT_EQ(map->nnz, 0);
  }
}

// A negative count is an invalid array length.  Whichever array it sizes,
// the creation fails with the allocator's exception and what was already
// allocated goes back (the sanitizer build's leak check sees it if not):
// the site count sizes the last array made, after the six others.
TEST(ParIndexMap, ANegativeCountFailsTheCreationWithoutLeaking) {
  struct Case {
    const char* which;
    int ndgv, family, site, activity;
  };
  const Case cases[] = {
      {"ndgv", -1, 21, 4, 6549},
      {"family", 55, -21, 4, 6549},
      {"site", 55, 21, -4, 6549},
      {"activity", 55, 21, 4, -1},
  };
  for (const Case& c : cases) {
    ParIndexMap* made = nullptr;
    EXPECT_THROW(made = new_par_index_map(c.ndgv, c.family, c.site, c.activity), std::bad_array_new_length)
        << c.which;
    EXPECT_EQ(made, nullptr) << c.which;
  }
}

TEST(ParIndexMap, ReleaseTakesNullAndFilledMapsAlike) {
  free_par_index_map(nullptr);
  ParIndexMap* map = new_par_index_map(2, 2, 2, 2);
  map->nvar = 14;
  map->activityPos[1] = 7;
  free_par_index_map(map);
}
