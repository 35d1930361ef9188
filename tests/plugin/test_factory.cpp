/*
 * Follows a block type string from text to finished block. The parse splits it at commas into a
 * block name and integers, puts defaults where an integer is absent or refused, and records a note
 * for what it passes over. The factory then turns the request into a reactor or parameter block,
 * or into null when the string or the request kind does not fit. The last test looks at the notes
 * stored on the reactor, where the block adds its own checks and the presence of a settings file
 * to what the parse found.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "parblock/kzeorxr_par.h"
#include "reactor/kzeorxr.h"
#include "plugin/test_factory.h"
#include "support/fresh_dir.h"

namespace {

// The expected integers are compared for reactor rows alone, so the other rows leave them empty.
struct TypeCase {
  const char* type;
  BlockTypeRequest::Kind kind;
  int values[6];
};

constexpr BlockTypeRequest::Kind R = BlockTypeRequest::Reactor;
constexpr BlockTypeRequest::Kind P = BlockTypeRequest::Parameter;
constexpr BlockTypeRequest::Kind N = BlockTypeRequest::None;

// Empty pieces vanish before counting, so ",,KZEORXR" still names the reactor and "KZEORXR,,25,6"
// gives two integers. Two integers replace the first two defaults, six replace the whole set, and
// another number of them changes nothing: "KZEORXR,1,2,3" keeps 19, 4, 1, 40, 800, 18. The name
// ignores case but not blanks. The first two integers must be at least 1 and the last four at
// least 0, which is why 0 is taken in "25,6,0,0,0,0" but not in "0,-2".
const TypeCase kTypeCases[] = {
    {"KZEORXR", R, {19, 4, 1, 40, 800, 18}},
    {"kzEorxr", R, {19, 4, 1, 40, 800, 18}},
    {",,KZEORXR", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,25,6", R, {25, 6, 1, 40, 800, 18}},
    {"KZEORXR,0,-2", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,25", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,1,2,3", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,1,2,3,4", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,1,2,3,4,5", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,1,2,3,4,5,6,7", R, {19, 4, 1, 40, 800, 18}},
    {"KZEORXR,25,6,0,0,0,0", R, {25, 6, 0, 0, 0, 0}},
    {"KZEORXR,25,6,-1,-1,-1,-1", R, {25, 6, 1, 40, 800, 18}},
    {"KZEORXR,ab,cd,x,y,z,w", R, {19, 4, 0, 0, 0, 0}},
    {"KZEORXR,,25,6", R, {25, 6, 1, 40, 800, 18}},
    {"KZEORXR, 25x,\t+6", R, {25, 6, 1, 40, 800, 18}},
    {"KZEORXR,2,3,2,35,700,12", R, {2, 3, 2, 35, 700, 12}},
    // Values outside the 32-bit range count as not given.
    {"KZEORXR,99999999999,6", R, {19, 6, 1, 40, 800, 18}},
    {"KZEORXR,1,1,1,1,2147483648,-2147483649", R, {1, 1, 1, 1, 800, 18}},
    {"KZEORXR,2147483647,1,1,1,1,1", R, {2147483647, 1, 1, 1, 1, 1}},
    {"KZEORXRPAR", P, {}},
    {"kzeorxrPar,1,2", P, {}},
    {"KZEORXR ", N, {}},
    {" KZEORXR", N, {}},
    {"KZEORX", N, {}},
    {"KZEORXRX", N, {}},
    {"", N, {}},
    {",,,", N, {}},
    {"OTHER", N, {}},
};

}  // namespace

TEST(BlockTypeString, PiecesAndDefaults) {
  for (const auto& c : kTypeCases) {
    const BlockTypeRequest r = parse_block_type(c.type, kBlockRequestKind);
    EXPECT_EQ(r.kind, c.kind) << c.type;
    // The second condition keeps a failed kind check from adding six misleading integer failures.
    if (c.kind != R || r.kind != R) continue;
    const ReactorTypeIntegers& v = r.integers;
    // The order here is that of the pieces in the type string and of the values in the table, so
    // the three must change together.
    const int got[6] = {v.minLumpCarbon, v.lumpCarbonInterval, v.energyMode, v.maxCarbon, v.maxTb, v.maxDbe};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], c.values[k]) << c.type << " integer " << k;
  }
}

// The integers the parse passes over, each named with its reason, and the
// pieces it read of each integer, taken or not; the values above are what
// it takes.
TEST(BlockTypeString, NotesEachIntegerPassedOver) {
  struct Row {
    const char* type;
    std::vector<std::string> notes;
    std::vector<std::string> pieces;  // of the six integers, in order
  };
  // The tail shared by the notes for a wrong number of integers; the piece goes in front and the
  // number found goes behind.
  const std::string twoOrSix = " ignored: a reactor type string gives 2 integers or 6, not ";
  // A refused integer gets one note, which gives the reason and the default kept, and its piece is
  // still recorded as written, blanks included. A piece with trailing characters that is taken
  // gets a "read as" note instead: "2.5" becomes 2. Blanks around a number cause no note. When the
  // number of integers is wrong, none is assigned to a setting, so the six pieces stay empty.
  const Row rows[] = {
      {"KZEORXR", {}, {"", "", "", "", "", ""}},
      {"KZEORXR,25,6", {}, {"25", "6", "", "", "", ""}},
      {"KZEORXR, 25 ,\t+6", {}, {" 25 ", "\t+6", "", "", "", ""}},
      {"KZEORXR,999999", {"999999" + twoOrSix + "1"}, {"", "", "", "", "", ""}},
      {"KZEORXR,25,6,1", {"25" + twoOrSix + "3", "6" + twoOrSix + "3", "1" + twoOrSix + "3"}, {"", "", "", "", "", ""}},
      {"KZEORXR,0,-2",
       {"MinLumpCarbon 0 refused: below 1 (the default 19 stands)",
        "LumpCarbonInterval -2 refused: below 1 (the default 4 stands)"},
       {"0", "-2", "", "", "", ""}},
      // Letters read as 0: refused as no number for the first two, taken
      // for the rest.
      {"KZEORXR,ab,cd,x,3y,2.5,-1",
       {"MinLumpCarbon ab refused: not a number (the default 19 stands)",
        "LumpCarbonInterval cd refused: not a number (the default 4 stands)", "EnergyMode x read as 0: not a number",
        "MaxCarbon 3y read as 3", "MaxTb 2.5 read as 2", "MaxDBE -1 refused: below 0 (the default 18 stands)"},
       {"ab", "cd", "x", "3y", "2.5", "-1"}},
      {"KZEORXR,abc,4",
       {"MinLumpCarbon abc refused: not a number (the default 19 stands)"},
       {"abc", "4", "", "", "", ""}},
      {"KZEORXR,-,+,-x,  ,.5,e3",
       {"MinLumpCarbon - refused: not a number (the default 19 stands)",
        "LumpCarbonInterval + refused: not a number (the default 4 stands)", "EnergyMode -x read as 0: not a number",
        "MaxCarbon    read as 0: not a number", "MaxTb .5 read as 0", "MaxDBE e3 read as 0: not a number"},
       {"-", "+", "-x", "  ", ".5", "e3"}},
      {"KZEORXR,0.5,-0",
       {"MinLumpCarbon 0.5 refused: below 1 (the default 19 stands)",
        "LumpCarbonInterval -0 refused: below 1 (the default 4 stands)"},
       {"0.5", "-0", "", "", "", ""}},
      {"KZEORXR,99999999999,6",
       {"MinLumpCarbon 99999999999 refused: not a 32-bit integer (the default 19 stands)"},
       {"99999999999", "6", "", "", "", ""}},
      // Bytes a terminal would act on are shown, not sent.
      {"KZEORXR,\x1b[2J,6",
       {"MinLumpCarbon \\x1B[2J refused: not a number (the default 19 stands)"},
       {"\x1b[2J", "6", "", "", "", ""}},
      {"KZEORXRPAR,1,2", {}, {"", "", "", "", "", ""}},
  };
  for (const Row& r : rows) {
    const BlockTypeRequest got = parse_block_type(r.type, kBlockRequestKind);
    EXPECT_EQ(got.notes, r.notes) << r.type;
    EXPECT_EQ(std::vector<std::string>(got.pieces.begin(), got.pieces.end()), r.pieces) << r.type;
  }
  // A long piece is shown cut short.
  const std::string longPiece(50, '7');
  // The 50 digits overflow 32 bits, so the piece is refused, and its note shows the first 40
  // digits followed by dots. The 6 before it is valid and adds no note.
  const BlockTypeRequest cut = parse_block_type(("KZEORXR,6," + longPiece).c_str(), kBlockRequestKind);
  EXPECT_EQ(cut.notes, std::vector<std::string>{"LumpCarbonInterval " + longPiece.substr(0, 40) +
                                                "... refused: not a 32-bit integer (the default 4 stands)"});
  // Of many pieces, the first few notes and a count of the rest.
  std::string many = "KZEORXR";
  // This gives the integers 0 to 99, and 100 is neither 2 nor 6, so each would earn a note. The
  // list keeps kMaxTypeNotes of them plus one closing line that counts the rest, hence the size of
  // one more.
  for (int k = 0; k < 100; ++k) many += "," + std::to_string(k);
  const std::vector<std::string> notes = parse_block_type(many.c_str(), kBlockRequestKind).notes;
  ASSERT_EQ(notes.size(), static_cast<std::size_t>(kMaxTypeNotes) + 1);
  EXPECT_EQ(notes.front(), "0" + twoOrSix + "100");
  EXPECT_EQ(notes.back(), std::to_string(100 - kMaxTypeNotes) + " more notes not shown");
}

TEST(BlockTypeString, OnlyRequestKindTwoAsksForABlock) {
  for (int kind : {0, 1, 3, -2})
    for (const char* type : {"KZEORXR", "KZEORXRPAR"})
      EXPECT_EQ(parse_block_type(type, kind).kind, BlockTypeRequest::None) << type << " kind " << kind;
}

// Leading blanks, one sign and then digits are read up to the first other character, so "12abc"
// gives 12. Text without digits still counts as given and yields 0; refusing it is left to the
// parse. Only a number outside the 32-bit range returns false.
TEST(BlockTypeString, IntegersAreReadAsAtoiReadsThem) {
  struct Case {
    const char* piece;
    bool given;
    int value;
  };
  const Case cases[] = {
      {"42", true, 42},         {"  \t-7", true, -7}, {"+3", true, 3},       {"12abc", true, 12},
      {"abc", true, 0},         {"", true, 0},        {"-", true, 0},        {"- 5", true, 0},
      {"2147483647", true, INT_MAX},                  {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0}, {"-2147483649", false, 0},                   {"123456789012345678901234567890", false, 0},
  };
  for (const auto& c : cases) {
    // No case expects -99, so finding it afterwards proves that a refused piece leaves the output
    // untouched.
    int value = -99;
    EXPECT_EQ(read_type_integer(c.piece, value), c.given) << c.piece;
    EXPECT_EQ(value, c.given ? c.value : -99) << c.piece;
  }
}

class FactoryTest : public FreshDirTest {};

TEST_F(FactoryTest, MakesTheBlockTheTypeStringNames) {
  TestFactory factory;
  EXPECT_STREQ(factory.factory_name(), "KZEORXR");
  EXPECT_STREQ(factory.error_text(), "KZModel block creation failed");
  EXPECT_EQ(factory.null_answer(), nullptr);

  // One request serves the whole test; each later step changes only the field it is about, so the
  // order of the steps matters.
  block_request request{};
  request.kind = kBlockRequestKind;
  request.type = "kzeorxr,25,6,0,35,700,12";
  // The factory hands back a raw pointer that the caller owns, so it goes into a unique_ptr at
  // once.
  std::unique_ptr<ZELEOBlock> reactor(factory.create_block("R1", &request));
  ASSERT_NE(reactor, nullptr);
  // The settings are members of the concrete class, and the cast also proves that the string
  // selected the reactor.
  auto* r = dynamic_cast<KZEORXR*>(reactor.get());
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(reactor->name(), "R1");
  EXPECT_EQ(r->minLumpCarbon, 25);
  EXPECT_EQ(r->lumpCarbonInterval, 6);
  EXPECT_EQ(r->energyMode, 0);
  EXPECT_EQ(r->maxCarbon, 35);
  EXPECT_EQ(r->maxTb, 700);
  EXPECT_EQ(r->maxDbe, 12);
  EXPECT_TRUE(r->supplies_derivatives());
  EXPECT_TRUE(r->supplies_pattern());
  EXPECT_EQ(r->initial_sparsity_type(), 1);

  request.type = "KZEORXRPar";
  std::unique_ptr<ZELEOBlock> par(factory.create_block("P1", &request));
  ASSERT_NE(dynamic_cast<KZEORXRPar*>(par.get()), nullptr);
  EXPECT_STREQ(par->name(), "P1");

  // A wrong kind, an unknown name and a null request each give a null pointer rather than an
  // exception, so callers have to test the result.
  request.kind = 1;
  EXPECT_EQ(factory.create_block("X", &request), nullptr);
  request.kind = kBlockRequestKind;
  request.type = "KZEORXR2";
  EXPECT_EQ(factory.create_block("X", &request), nullptr);
  EXPECT_EQ(factory.create_block("X", nullptr), nullptr);
}

// What the block made of its type string's integers: the parse's notes, the
// energy mode the block holds to its two modes, and, with a settings file,
// every integer given unused whatever the parse made of it.
TEST_F(FactoryTest, TheReactorNotesTheIntegersItPassesOver) {
  struct Row {
    const char* type;
    bool settingsFile;
    std::vector<std::string> notes;
  };
  const std::string unused = " unused: the settings come from ./KZRXRCfg.dat";
  // The parse accepts an energy mode of 2 and the block then refuses it. "2x" therefore earns two
  // notes, one for reading it as 2 and one for the range. The block's note stands at its integer's
  // place, ahead of the one for MaxTb. With a settings file, "unused" replaces the other verdicts
  // on an assigned integer: the 0 that would be refused as below 1 is reported only as unused.
  const Row rows[] = {
      {"KZEORXR,25,6", false, {}},
      {"KZEORXR,25", false, {"25 ignored: a reactor type string gives 2 integers or 6, not 1"}},
      {"KZEORXR,19,4,2,40,-1,18",
       false,
       {"EnergyMode 2 refused: outside 0 .. 1 (the default 1 stands)",
        "MaxTb -1 refused: below 0 (the default 800 stands)"}},
      {"KZEORXR,0,4,2x,40,800,18",
       false,
       {"MinLumpCarbon 0 refused: below 1 (the default 19 stands)", "EnergyMode 2x read as 2",
        "EnergyMode 2x refused: outside 0 .. 1 (the default 1 stands)"}},
      {"KZEORXR", true, {}},
      {"KZEORXR,25,6", true, {"MinLumpCarbon 25" + unused, "LumpCarbonInterval 6" + unused}},
      {"KZEORXR,0,6,7,1,2,3",
       true,
       {"MinLumpCarbon 0" + unused, "LumpCarbonInterval 6" + unused, "EnergyMode 7" + unused, "MaxCarbon 1" + unused,
        "MaxTb 2" + unused, "MaxDBE 3" + unused}},
      // Pieces the count leaves unread are ignored with a file or without.
      {"KZEORXR,25,6,1",
       true,
       {"25 ignored: a reactor type string gives 2 integers or 6, not 3",
        "6 ignored: a reactor type string gives 2 integers or 6, not 3",
        "1 ignored: a reactor type string gives 2 integers or 6, not 3"}},
  };
  TestFactory factory;
  block_request request{};
  request.kind = kBlockRequestKind;
  for (const Row& r : rows) {
    // The rows share one directory, so a file left by an earlier row would turn the next row's
    // notes into "unused" ones.
    std::remove("KZRXRCfg.dat");
    // The file must exist before the block is created, since the notes are read straight after
    // creation. Its contents do not matter to the expected notes, only its presence.
    if (r.settingsFile) write_file("KZRXRCfg.dat", "MaxCarbon 30\n");
    request.type = r.type;
    std::unique_ptr<ZELEOBlock> block(factory.create_block("R1", &request));
    const auto* reactor = dynamic_cast<KZEORXR*>(block.get());
    ASSERT_NE(reactor, nullptr) << r.type;
    EXPECT_EQ(reactor->typeStringNotes, r.notes) << r.type << (r.settingsFile ? " with a settings file" : "");
  }
}
