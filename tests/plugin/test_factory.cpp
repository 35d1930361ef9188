#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "parblock/kzeorxr_par.h"
#include "reactor/kzeorxr.h"
#include "plugin/test_factory.h"
#include "support/fresh_dir.h"

namespace {

struct TypeCase {
  const char* type;
  BlockTypeRequest::Kind kind;
  int values[6];
};

constexpr BlockTypeRequest::Kind R = BlockTypeRequest::Reactor;
constexpr BlockTypeRequest::Kind P = BlockTypeRequest::Parameter;
constexpr BlockTypeRequest::Kind N = BlockTypeRequest::None;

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
    if (c.kind != R || r.kind != R) continue;
    const ReactorTypeIntegers& v = r.integers;
    const int got[6] = {v.minLumpCarbon, v.lumpCarbonInterval, v.energyMode, v.maxCarbon, v.maxTb, v.maxDbe};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], c.values[k]) << c.type << " integer " << k;
  }
}

TEST(BlockTypeString, OnlyRequestKindTwoAsksForABlock) {
  for (int kind : {0, 1, 3, -2})
    for (const char* type : {"KZEORXR", "KZEORXRPAR"})
      EXPECT_EQ(parse_block_type(type, kind).kind, BlockTypeRequest::None) << type << " kind " << kind;
}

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

  block_request request{};
  request.kind = kBlockRequestKind;
  request.type = "kzeorxr,25,6,0,35,700,12";
  std::unique_ptr<ZELEOBlock> reactor(factory.create_block("R1", &request));
  ASSERT_NE(reactor, nullptr);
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

  request.kind = 1;
  EXPECT_EQ(factory.create_block("X", &request), nullptr);
  request.kind = kBlockRequestKind;
  request.type = "KZEORXR2";
  EXPECT_EQ(factory.create_block("X", &request), nullptr);
  EXPECT_EQ(factory.create_block("X", nullptr), nullptr);
}
