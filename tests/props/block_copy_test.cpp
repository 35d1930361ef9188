// A block's copy of the species property table belongs to the block: it
// starts equal to the built-in table and changes to it reach neither the
// built-in table nor another block's copy.
#include <gtest/gtest.h>

#include <memory>

#include "parblock/kzeorxr_par.h"
#include "reactor/kzeorxr.h"
#include "support/fresh_dir.h"

class BlockCopyTest : public FreshDirTest {};

TEST_F(BlockCopyTest, EachBlockOwnsItsCopy) {
  auto first = std::make_unique<KZEORXR>("R1", 19, 4, 1, 40, 800, 18);
  auto second = std::make_unique<KZEORXR>("R2", 19, 4, 1, 40, 800, 18);
  first->speciesProps = first->copy_species_props();
  second->speciesProps = second->copy_species_props();
  ASSERT_EQ(first->speciesProps.size(), static_cast<std::size_t>(first->speciesCount));
  for (int r = 0; r < first->speciesCount; ++r)
    for (int c = 0; c < first->attributeCount; ++c)
      ASSERT_EQ(first->speciesProps[r][c], builtinSpeciesProps[r][c]) << r << ", " << c;

  const double toluene = builtinSpeciesProps[22][first->colMW];
  first->speciesProps[22][first->colMW] = -1.0;
  EXPECT_EQ(second->speciesProps[22][second->colMW], toluene);
  EXPECT_EQ(builtinSpeciesProps[22][first->colMW], toluene);
  first.reset();
  EXPECT_EQ(second->speciesProps[22][second->colMW], toluene);

  // The parameter block makes no copy.
  KZEORXRPar par("P1");
  EXPECT_TRUE(par.speciesProps.empty());
}
