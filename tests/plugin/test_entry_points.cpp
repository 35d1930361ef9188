/*
 * Calls the library's entry points directly and checks their return codes, the messages left on
 * the pipe and the effect on a factory registry. Init adds a factory and raises the global
 * loadCount, unload takes a factory off and lowers it, and both answer with an error code when the
 * registry is missing. Because loadCount is shared by the whole process, the fixture starts every
 * test from zero, which lets the tests expect exact numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kolv/vex.h"
#include "kolv/zel.h"
#include "plugin/entry_points.h"

using Messages = std::vector<std::string>;

// Each test restores the library-wide load count it found.
class EntryPoints : public ::testing::Test {
 protected:
  // The old count has to be saved before it is zeroed, or TearDown would put back 0 instead of
  // what was there.
  void SetUp() override { saved_ = loadCount; loadCount = 0; }
  void TearDown() override { loadCount = saved_; }
  int saved_ = 0;
};

TEST_F(EntryPoints, IdentityText) { EXPECT_STREQ(zeldll_identity(), "Reduced-Order Model Library"); }

TEST_F(EntryPoints, InitRegistersOneFactoryWithThreeMessages) {
  vexpipe pipe;
  ZELFactoryLib registry;
  EXPECT_EQ(zeldll_init(&pipe, &registry), 0);
  EXPECT_EQ(pipe.messages, (Messages{"Entering KZEORXR initialization\n", "Adding factory KZEORXR\n",
                                     "KOLV KZEORXR  initialized\n"}));
  EXPECT_EQ(loadCount, 1);
  ASSERT_NE(registry.Lookup("KZEORXR"), nullptr);
  EXPECT_EQ(registry.size(), 1);

  EXPECT_EQ(zeldll_unload(&pipe, &registry), 0);
  EXPECT_EQ(registry.size(), 0);
  EXPECT_EQ(loadCount, 0);
  EXPECT_EQ(pipe.messages.size(), 3u);  // unloading says nothing
}

TEST_F(EntryPoints, WithoutRegistryNothingIsRegistered) {
  vexpipe pipe;
  EXPECT_EQ(zeldll_init(&pipe, nullptr), 1);
  EXPECT_EQ(pipe.messages, (Messages{"Entering KZEORXR initialization\n", "No factory library\n"}));
  // The pipe is optional: with a null one the answer is the same and the messages are simply
  // dropped.
  EXPECT_EQ(zeldll_init(nullptr, nullptr), 1);
  EXPECT_EQ(loadCount, 0);

  EXPECT_EQ(zeldll_unload(&pipe, nullptr), -2);
  EXPECT_EQ(pipe.messages.back(), "Unable to remove block factories from library.\n");
  EXPECT_EQ(zeldll_unload(nullptr, nullptr), -2);
  EXPECT_EQ(loadCount, 0);
}

TEST_F(EntryPoints, UnloadCountsDownPerRegistry) {
  ZELFactoryLib registry;
  ASSERT_EQ(zeldll_init(nullptr, &registry), 0);
  ASSERT_EQ(zeldll_init(nullptr, &registry), 0);
  EXPECT_EQ(registry.size(), 2);
  EXPECT_EQ(zeldll_unload(nullptr, nullptr), -2);  // does not count
  // Two loads brought the count to 2, so this unload answers 1, the loads still outstanding, and
  // the next answers 0.
  EXPECT_EQ(zeldll_unload(nullptr, &registry), 1);
  EXPECT_EQ(registry.size(), 1);
  EXPECT_EQ(zeldll_unload(nullptr, &registry), 0);
  EXPECT_EQ(registry.size(), 0);
  // Nothing left to remove: the count still goes down.
  EXPECT_EQ(zeldll_unload(nullptr, &registry), 0);
  // The answer stopped at 0 while the counter went on to -1, so below zero the two differ.
  EXPECT_EQ(loadCount, -1);
}

TEST_F(EntryPoints, VersionTable) {
  struct Case {
    const char* name;
    int first, second;
  };
  // Names match whole and by exact case; a lower-case name, a trailing space or an extra character
  // falls through to the default pair 11, 0.
  const Case cases[] = {
      {"ZELBLKFACTORY", 11, 1}, {"ZELPIPE", 3, 0},         {"zelblkfactory", 11, 0}, {"zelpipe", 11, 0},
      {"ZELPIPE2", 11, 0},      {"ZELBLKFACTORY ", 11, 0}, {"ZELBLK", 11, 0},        {"", 11, 0},
      {"OTHER", 11, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1, a value no case expects, exposes an output the call left unwritten.
    int first = -1, second = -1;
    EXPECT_EQ(zeldll_version(c.name, &first, &second), 0);
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
  }
}
