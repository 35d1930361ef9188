// A block's copy of the species property table, and `kzdump props`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "props/table_helpers.h"

using namespace props_test;

namespace {

// The values are compared with same_bits because == would accept -0.0 for 0.0 and would reject a
// NaN that was copied correctly.
TEST(SpeciesPropsCopy, HoldsTheBuiltInTableBitForBit) {
  const SpeciesRows rows = copy_builtin_species_props();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSpeciesRows));
  for (int r = 0; r < kSpeciesRows; ++r) {
    // Every row is a separate allocation, so its pointer is checked before the columns are read
    // through it.
    ASSERT_NE(rows[r], nullptr);
    for (int c = 0; c < kAttributeColumns; ++c)
      ASSERT_TRUE(same_bits(rows[r][c], builtinSpeciesProps[r][c])) << r << " " << c;
  }
}

// A change to one copy reaches neither the built-in table nor another copy,
// made before or after it.
TEST(SpeciesPropsCopy, CopiesAreIndependent) {
  SpeciesRows first = copy_builtin_species_props();
  const SpeciesRows second = copy_builtin_species_props();
  const int h2 = index_of("H2"), sc1 = index_of("SC_C1"), tb = col("Tb"), mw = col("MW");
  first[h2][tb] = -1;
  first[sc1][mw] = 99;
  // Taken after the writes, this copy would show -1 and 99 if they had reached the built-in table;
  // the second copy, taken before them, would show them if rows were shared.
  const SpeciesRows third = copy_builtin_species_props();
  for (const SpeciesRows* other : {&second, &third}) {
    EXPECT_EQ((*other)[h2][tb], 20.39);
    EXPECT_EQ((*other)[sc1][mw], 15);
  }
  EXPECT_EQ(builtinSpeciesProps[h2][tb], 20.39);
  EXPECT_EQ(builtinSpeciesProps[sc1][mw], 15);
  EXPECT_NE(first[h2].get(), second[h2].get());
}

// The two zero counts differ: no rows gives an empty result, while no columns still gives the
// requested rows, each with a non-null pointer.
TEST(SpeciesPropsCopy, CountedCopyTakesTheLeadingRowsAndColumns) {
  EXPECT_TRUE(copy_builtin_species_props(0, kAttributeColumns).empty());
  const SpeciesRows rows = copy_builtin_species_props(2895, 3);
  ASSERT_EQ(rows.size(), 2895u);
  for (int r : {0, 2716, 2894})
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(same_bits(rows[r][c], builtinSpeciesProps[r][c])) << r << " " << c;
  const SpeciesRows noColumns = copy_builtin_species_props(2, 0);
  ASSERT_EQ(noColumns.size(), 2u);
  EXPECT_NE(noColumns[1], nullptr);
}

// A negative count throws bad_alloc, while one past the table's end throws out_of_range, so a
// caller can tell the two apart by type.
TEST(SpeciesPropsCopy, CountedCopyRefusesImpossibleCounts) {
  EXPECT_THROW(copy_builtin_species_props(-1, kAttributeColumns), std::bad_alloc);
  EXPECT_THROW(copy_builtin_species_props(kSpeciesRows, -1), std::bad_alloc);
  // more than the table holds would read past it
  EXPECT_THROW(copy_builtin_species_props(kSpeciesRows + 1, kAttributeColumns), std::out_of_range);
  EXPECT_THROW(copy_builtin_species_props(kSpeciesRows, kAttributeColumns + 1), std::out_of_range);
}

// `kzdump props` prints the attribute names, then every row, each value
// reading back as the stored double.
TEST(KzdumpProps, PrintsEveryRowExactly) {
  const std::string command = std::string(KZ_BINARY_DIR) + "/bin/kzdump props";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[1 << 16];
  // The output is read to its end before pclose, because closing early could break the command's
  // writing and spoil its exit status. The block is appended by length, as fread adds no
  // terminator.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  ASSERT_EQ(pclose(pipe), 0);

  std::istringstream lines(out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  std::string header;
  for (const std::string& name : catalogue().attributes) header += (header.empty() ? "" : "\t") + name;
  EXPECT_EQ(line, header);
  int r = 0;
  for (; std::getline(lines, line); ++r) {
    // This stops at a surplus line before it can index past the built-in table.
    ASSERT_LT(r, kSpeciesRows);
    const char* p = line.c_str();
    for (int c = 0; c < kAttributeColumns; ++c) {
      char* end = nullptr;
      const double x = std::strtod(p, &end);
      ASSERT_NE(end, p) << "row " << r << " column " << c;
      EXPECT_TRUE(same_bits(x, builtinSpeciesProps[r][c])) << "row " << r << " column " << c;
      // A tab must follow each value but the last, which must end the line, so a missing or an
      // extra column fails here.
      ASSERT_EQ(*end, c + 1 < kAttributeColumns ? '\t' : '\0') << "row " << r << " column " << c;
      // Steps over the tab, but adds 0 at the end of the line so that the pointer never passes the
      // terminator.
      p = end + (*end != '\0');
    }
  }
  // Surplus rows have already failed inside the loop; this catches output that ends too soon.
  EXPECT_EQ(r, kSpeciesRows);
}

}  // namespace
