// The model base: counts, folders, name maps, resolved columns, and the
// construction order that makes the base's own define_names fill the lists.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "model/kz_model.h"
#include "parblock/kzeorxr_par.h"
#include "reactor/kzeorxr.h"
#include "support/fresh_dir.h"

namespace {

// A minimal concrete model.  Its define_names only counts calls: the base
// must never reach it while it is being constructed.
int probeDefineNamesCalls = 0;

class ProbeModel : public KZModel {
 public:
  explicit ProbeModel(const char* name) : KZModel(name) {}
  // A virtual call made inside the KZModel constructor runs KZModel's own version, because the
  // derived part does not exist yet. This counter would show it if that changed.
  void define_names() override { ++probeDefineNamesCalls; }
  void reserved_hook() override {}
  void row_jacobian(void*, void*, double**, int, int, void*, void*) override {}
  void eval_functions(double*, double*, int, int, int) override {}
};

class ModelBaseTest : public FreshDirTest {};

TEST_F(ModelBaseTest, ConstructionFillsListsThroughTheBasesOwnBuilder) {
  // The counter is global and would otherwise carry over from an earlier run in the same process.
  probeDefineNamesCalls = 0;
  auto model = std::make_unique<ProbeModel>("M1");
  EXPECT_EQ(probeDefineNamesCalls, 0);
  EXPECT_EQ(model->speciesNames[0], "H2");
  // The last valid index, 2931 - 1.
  EXPECT_EQ(model->speciesNames[2930], "SC_C37");
  EXPECT_EQ(model->coreNames[180], "A6_3A4_5N1Ph3");
  EXPECT_EQ(model->attributeNames[43], "SPCAtt");
  // As many index entries as names, so no two species share a name.
  EXPECT_EQ(model->speciesIndex.size(), 2931u);
  EXPECT_EQ(model->attributeIndex.size(), 44u);
  EXPECT_STREQ(model->name(), "M1");
}

TEST_F(ModelBaseTest, CatalogueCountsAndTheirRelations) {
  auto model = std::make_unique<ProbeModel>("M1");
  EXPECT_EQ(model->speciesCount, 2931);
  EXPECT_EQ(model->reactionCount, 6527);
  EXPECT_EQ(model->molecularCount, 2696);
  EXPECT_EQ(model->fragmentCount, 235);
  EXPECT_EQ(model->familyCount, 21);
  EXPECT_EQ(model->paramCount, 11775);
  EXPECT_EQ(model->ndgvCount, 55);
  EXPECT_EQ(model->activityCount, 6549);
  EXPECT_EQ(model->attributeCount, 44);
  EXPECT_EQ(model->coreCount, 181);
  // 2696 + 235 = 2931: each species is either molecular or a fragment.
  EXPECT_EQ(model->molecularCount + model->fragmentCount, model->speciesCount);
  // 1 + 21 + 6527 = 6549.
  EXPECT_EQ(model->activityCount, 1 + model->familyCount + model->reactionCount);
  // 5 + 2 * 21 + 4 * 2932 = 5 + 42 + 11728 = 11775. A new species therefore moves paramCount by 4
  // and a new family by 2, and the literals above must follow.
  EXPECT_EQ(model->paramCount, 5 + 2 * model->familyCount + 4 * (1 + model->speciesCount));
  // The last molecular species and the first fragment.
  EXPECT_EQ(model->speciesNames[model->molecularCount - 1], "A6_2A4_8_C78");
  // Ties the split to the order of the list: index 2695 is still molecular and 2696 is already a
  // fragment, so code may use molecularCount as the first fragment's index.
  EXPECT_EQ(model->speciesNames[model->molecularCount], "CR_A6_1N1Ph1SS1_C14");
}

TEST_F(ModelBaseTest, FoldersWithoutConfigurationFile) {
  auto model = std::make_unique<ProbeModel>("M1");
  EXPECT_EQ(model->workDir, ".");
  EXPECT_EQ(model->modelDir, ".");
  // The right-hand tempDir is the fixture's folder, held without a final separator; the model adds
  // one.
  EXPECT_EQ(model->tempDir, tempDir + "/");
}

TEST_F(ModelBaseTest, TemporaryFolder) {
  // The longest result accepted, separator included: 1 + 257 + 1 = 259. The rows below go one past
  // it in two ways, by a separator that has to be added (259 + 1) and by one already present.
  const std::string longest = "/" + std::string(257, 'a') + "/";  // 259 characters
  struct Case {
    const char* label;
    // Tells an unset variable from one set to the empty string; both are expected to give /tmp/.
    bool set;
    std::string tmpdir;
    std::string expected;
  };
  const Case cases[] = {
      {"unset", false, "", "/tmp/"},
      {"empty", true, "", "/tmp/"},
      {"no separator", true, "/var/tmp", "/var/tmp/"},
      {"separator kept, not doubled", true, "/var/tmp/", "/var/tmp/"},
      {"relative", true, "scratch", "scratch/"},
      {"259 with its separator", true, longest, longest},
      {"259 without separator needs 260", true, "/" + std::string(258, 'a'), ""},
      {"260 with separator", true, "/" + std::string(258, 'a') + "/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The final 1 makes setenv replace the value left by the row before; without it the later rows
    // would test a stale folder.
    if (c.set)
      setenv("TMPDIR", c.tmpdir.c_str(), 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(kz::system_temp_folder(), c.expected);
  }
  // A folder that cannot be had leaves tempDir empty; construction goes on.
  setenv("TMPDIR", ("/" + std::string(300, 'b')).c_str(), 1);
  // 301 characters, over the limit even before a separator is added.
  auto model = std::make_unique<ProbeModel>("M1");
  EXPECT_EQ(model->tempDir, "");
  // Filled names show that the constructor ran on past the failed folder lookup.
  EXPECT_EQ(model->speciesNames[0], "H2");
}

TEST_F(ModelBaseTest, SpeciesLookups) {
  auto model = std::make_unique<ProbeModel>("M1");
  // Taken before the lookups, because a lookup that inserts missing names, as operator[] of a
  // standard map does, would make the index grow and a second query find the name.
  const std::size_t sizeBefore = model->speciesIndex.size();
  struct Case {
    const char* name;
    int index;
  };
  // Names match exactly: a different case, a trailing blank or an empty name gives -1, the answer
  // for an unknown name.
  const Case cases[] = {
      {"H2", 0},           {"H2S", 1},      {"NH3", 2},          {"LE_C1", 3},
      {"MBP_C20", 209},    {"MBP_C21", -1},  // the lumps of MBP end at C20
      {"h2", -1},          {"H2 ", -1},     {"", -1},            {"SC_C0", 2895},
      {"SC_C37", 2930},    {"CR_LE_C4", 2794}, {"A6_1A4_1N1Ph1SS1_C18", 510},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(model->species_index_of(c.name), c.index);
  }
  EXPECT_EQ(model->speciesIndex.size(), sizeBefore);
  EXPECT_EQ(model->attribute_column("MW"), 0);
  EXPECT_EQ(model->attribute_column("SPCAtt"), 43);
  EXPECT_EQ(model->attribute_column("mw"), -1);
  EXPECT_EQ(model->attribute_column("Molecular Weight"), -1);
  EXPECT_EQ(model->attributeIndex.size(), 44u);
  // The round trip of each name through the index. ASSERT stops at the first mismatch, since one
  // shifted entry could otherwise report thousands.
  for (int i = 0; i < model->speciesCount; ++i) ASSERT_EQ(model->species_index_of(model->speciesNames[i]), i);
}

// The resolved columns, and the eleven attributes that get no column
// member: together they name every column once.
TEST_F(ModelBaseTest, ResolvedColumnsCoverTheAttributeList) {
  auto model = std::make_unique<ProbeModel>("M1");
  // A row gives the expected column as a literal, next to the value the model resolved for itself,
  // so the two can be compared independently.
  struct Column {
    const char* attribute;
    int column;
    int resolved;  // -2 for an attribute without a column member
  };
  // Reading through a const reference also requires attribute_column to be a const method.
  const KZModel& m = *model;
  const Column columns[] = {
      {"Tb", 17, m.colTb},
      {"MW", 0, m.colMW},
      {"HVap", 25, m.colHVap},
      {"Hform", 19, m.colHform},
      {"Gform", 20, m.colGform},
      {"Cp_a", 21, m.colCp_a},
      {"Cp_b", 22, m.colCp_b},
      {"Cp_c", 23, m.colCp_c},
      {"Cp_d", 24, m.colCp_d},
      {"Density", 18, m.colDensity},
      {"CoreCarbonNum", 42, m.colCoreCarbonNum},
      {"Core", 41, m.colCore},
      {"SPCAtt", 43, m.colSPCAtt},
      {"CarbonNum", 1, m.colCarbonNum},
      {"HydrogenNum", 2, m.colHydrogenNum},
      {"TotalSulfur", 9, m.colTotalSulfur},
      {"TotalNitrogen", 10, m.colTotalNitrogen},
      {"TotalOxygen", 11, m.colTotalOxygen},
      {"AromCarbonNum", 12, m.colAromCarbonNum},
      {"AromRingNum", 4, m.colAromRingNum},
      {"NaphRingNum", 5, m.colNaphRingNum},
      {"ThphRingNum", 6, m.colThphRingNum},
      {"PyrrolicRingNum", 7, m.colPyrrolicRingNum},
      {"PyrridenicRingNum", 8, m.colPyrridenicRingNum},
      {"DBE", 31, m.colDBE},
      {"VisA", 32, m.colVisA},
      {"VisB", 33, m.colVisB},
      {"VisC", 34, m.colVisC},
      {"VisD", 35, m.colVisD},
      {"CpLiq_a", 27, m.colCpLiq_a},
      {"CpLiq_b", 28, m.colCpLiq_b},
      {"CpLiq_c", 29, m.colCpLiq_c},
      {"HfLiq", 26, m.colHfLiq},
      {"SideChainNum", 3, -2},
      {"NaphCarbonNum", 13, -2},
      {"ParCarbonNum", 14, -2},
      {"Naph6Ring", 15, -2},
      {"Naph5Ring", 16, -2},
      {"HDBT", 30, -2},
      {"MON", 36, -2},
      {"RON", 37, -2},
      {"CetaneNO", 38, -2},
      {"CCR", 39, -2},
      {"MolNum", 40, -2},
  };
  // With 44 rows here and the tally below at exactly 1 per column, the table is a permutation of
  // the columns: a row left out or a column named twice fails.
  ASSERT_EQ(std::size(columns), 44u);
  std::vector<int> seen(44, 0);
  for (const Column& c : columns) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(m.attributeNames[c.column], c.attribute);
    EXPECT_EQ(m.attribute_column(c.attribute), c.column);
    // The marker is -2 and not -1 because -1 is what a failed lookup answers. A member left at -1
    // is thus still compared with its column and fails.
    if (c.resolved != -2) {
      EXPECT_EQ(c.resolved, c.column);
    }
    ++seen[c.column];
  }
  for (int j = 0; j < 44; ++j) EXPECT_EQ(seen[j], 1) << "column " << j;
  EXPECT_EQ(m.h2Index, 0);
}

TEST_F(ModelBaseTest, BothBlocksResolveTheSameColumnsAndNoBlockCopiesPropertiesYet) {
  // Two different derived blocks are built in the same folder, so the columns and folders compared
  // below come from the shared base.
  std::unique_ptr<KZEORXR> reactor(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
  std::unique_ptr<KZEORXRPar> parameters(new KZEORXRPar("P1"));
  // The casts give the braced list a single element type. The pointers only borrow; the two
  // unique_ptrs keep ownership.
  for (const KZModel* m : {static_cast<const KZModel*>(reactor.get()), static_cast<const KZModel*>(parameters.get())}) {
    EXPECT_EQ(m->h2Index, 0);
    EXPECT_EQ(m->colTb, 17);
    EXPECT_EQ(m->colCore, 41);
    EXPECT_EQ(m->colVisD, 35);
    EXPECT_EQ(m->colHfLiq, 26);
    EXPECT_EQ(m->workDir, ".");
    EXPECT_EQ(m->tempDir, tempDir + "/");
  }
  EXPECT_TRUE(parameters->speciesProps.empty());
}

// Each construction reads the configuration file and the temporary folder
// anew; nothing is carried over from the block before.
TEST_F(ModelBaseTest, EachBlockReadsItsFoldersAnew) {
  write_file("KZModel.cfg", "modeldir /first\n");
  auto first = std::make_unique<ProbeModel>("M1");
  // This file has no modeldir line, so a folder kept from the first block would show up as
  // "/first" in the second.
  write_file("KZModel.cfg", "workdir /second\n");
  // Changed after the first block exists, so that its tempDir must be a stored copy and not a
  // fresh reading.
  setenv("TMPDIR", "/elsewhere", 1);
  auto second = std::make_unique<ProbeModel>("M2");
  // Checked after the second construction, which must leave the first block's folders as they
  // were.
  EXPECT_EQ(first->modelDir, "/first");
  EXPECT_EQ(first->workDir, ".");
  EXPECT_EQ(first->tempDir, tempDir + "/");
  EXPECT_EQ(second->modelDir, ".");
  EXPECT_EQ(second->workDir, "/second");
  EXPECT_EQ(second->tempDir, "/elsewhere/");
}

}  // namespace
