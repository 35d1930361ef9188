/*
 * Runs BlockImpl's definers, ports and default hooks against a minimal block whose sizes and
 * declarations each test supplies. For the flowsheet tests, OneBlock registers the factory, adds
 * the block and lays it out; the test's lambda then runs through user_ini when the sheet declares.
 * A definer's answers therefore mean something only after declare(), when they are read from the
 * sheet's storage by absolute position. The remaining tests build a block on its own, to see how
 * it behaves with no host lists or with a constructor that throws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "kolv/flowsheet.h"
#include "kolv/records.h"
#include "shell/block_impl.h"
#include "support/fresh_dir.h"

namespace {

// A block whose declarations the test supplies.
class ProbeBlock : public BlockImpl {
 public:
  using Declare = std::function<void(ProbeBlock&, long long&)>;
  ProbeBlock(const char* name, int nvar, int neqn, Declare declare)
      : BlockImpl(name), nvar_(nvar), neqn_(neqn), declare_(std::move(declare)) {}

 protected:
  void user_dim(int& v, int& e, int& nz, long long& status) override {
    v = nvar_;
    e = neqn_;
    nz = 0;
    status = 0;
  }
  // The lambda receives the block itself, so it can call the definers, and the hook's own status
  // by reference, which stays as passed unless the lambda writes it.
  void user_ini(long long& status) override { declare_(*this, status); }

 private:
  int nvar_, neqn_;
  Declare declare_;
};

class ProbeFactory : public ZELBlkFactory {
 public:
  explicit ProbeFactory(ProbeBlock::Declare d, int nvar, int neqn) : d_(std::move(d)), nvar_(nvar), neqn_(neqn) {}
  // The factory deletes itself, so it must be created with new, as OneBlock does when it hands it
  // to the registry.
  void destroy_factory() override { delete this; }
  ZELEOBlock* create_block(const char* name, const block_request*) override {
    // Each block gets its own copy of the declarations, so the factory can make another one later.
    return new ProbeBlock(name, nvar_, neqn_, d_);
  }
  const char* factory_name() override { return "PROBE"; }
  const char* error_text() override { return ""; }
  void* null_answer() override { return nullptr; }

 private:
  ProbeBlock::Declare d_;
  int nvar_, neqn_;
};

// A flowsheet of one probe block, laid out at the first positions given.
struct OneBlock {
  ZELFactoryLib registry;
  // Holds on to the registry, so it has to be declared after it: members are built in this order
  // and destroyed in reverse.
  kolv::Flowsheet sheet{registry};
  ProbeBlock* block = nullptr;
  OneBlock(ProbeBlock::Declare d, int nvar, int neqn, int firstVar = 101, int firstEqn = 201) {
    registry.AddFactory(new ProbeFactory(std::move(d), nvar, neqn));
    // The downcast is valid because the probe factory is the only one registered.
    block = static_cast<ProbeBlock*>(sheet.add_block("PROBE", "blk"));
    // An index counts from 1, so index i lands at firstVar + i - 1: with the defaults, variable 3
    // is at 103 and equation 3 at 203.
    sheet.layout(firstVar, firstEqn, 1);
  }
};

class BlockImplTest : public FreshDirTest {};

}  // namespace

TEST_F(BlockImplTest, VariablesAtFirstPositionPlusIndex) {
  // 9 is neither of the answers expected below, so a status the definer failed to write would
  // show.
  long long statuses[4] = {9, 9, 9, 9};
  OneBlock one(
      [&](ProbeBlock& b, long long&) {
        b.define_var("Temp_[0,1]", 200.0, 900.0, 1, "K", statuses[0], 650.0, "CONST");
        b.define_var("flow", 0.0, 1e3, 2, "KMOL/SEC", statuses[1], 1.5, "CALC");
        b.define_var("odd", -1.0, 1.0, 3, "NOUNIT", statuses[2], 0.25, "const");
        // Index 5 gives position 101 + 5 - 1 = 105 and leaves 104 empty. The trailing blank is not
        // trimmed, so the word is unknown and the answer is 1, yet the variable is created.
        b.define_var("x", -1.0, 1.0, 5, "*", statuses[3], 0.0, "CALC ");
      },
      5, 0);
  // Position 105 was skipped for 104: the host sees the gap.
  EXPECT_FALSE(one.sheet.declare());
  // The two answers of 1 stay in the test's array and never reach the hook's status, so the gap is
  // the only error reported.
  ASSERT_EQ(one.sheet.errors().size(), 1u);
  EXPECT_EQ(one.sheet.errors()[0], "blk: variable position 104 created 0 times");
  const auto& st = one.sheet.storage();
  EXPECT_EQ(statuses[0], 0);
  EXPECT_EQ(statuses[1], 0);
  EXPECT_EQ(statuses[2], 1);  // unknown status word: defined, counted, status 1
  EXPECT_EQ(statuses[3], 1);
  EXPECT_EQ(one.block->defined_variables(), 4);

  const kolv::Variable& t = st.vars[101];
  // Only the variable's own name is put in upper case; the block's prefix keeps its case.
  EXPECT_EQ(t.name, "blk.TEMP_[0,1]");
  EXPECT_EQ(st.values[101], 650.0);
  EXPECT_EQ(t.lower, 200.0);
  EXPECT_EQ(t.upper, 900.0);
  EXPECT_TRUE(t.fixed);
  EXPECT_STREQ(vexuom_word(t.unit), "K");
  EXPECT_EQ(t.unit, t.baseUnit);
  EXPECT_EQ(varPhysicalType(t.status), 2);
  // The record as the host received it.
  EXPECT_EQ(t.record.tag, kVarRecordTag);
  EXPECT_EQ(t.record.value, 650.0);
  EXPECT_EQ(t.record.valueAgain, 650.0);
  EXPECT_TRUE(t.record.reservedClear);

  EXPECT_EQ(st.vars[102].name, "blk.FLOW");
  EXPECT_FALSE(st.vars[102].fixed);
  EXPECT_EQ(st.vars[103].name, "blk.ODD");
  EXPECT_EQ(st.vars[103].unit, 0);  // unknown unit word: still defined
  EXPECT_EQ(st.vars[105].created, 1);
  EXPECT_EQ(st.vars[104].created, 0);
}

TEST_F(BlockImplTest, EquationRecordsCarryTheFirstEquationPosition) {
  long long status = 9;
  OneBlock one(
      [&](ProbeBlock& b, long long& s) {
        b.define_eqn("EQN_a", 1, s, 1);
        b.define_eqn("eqn_b", 3, status, 1);
      },
      0, 3);
  // The result is not asserted, because equation 2, at position 202, is left undefined.
  one.sheet.declare();
  const auto& st = one.sheet.storage();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(one.block->defined_equations(), 2);
  for (int p : {201, 203}) {
    const kolv::Equation::Record& r = st.eqns[p].record;
    EXPECT_EQ(r.tag, kEqnRecordTag);
    EXPECT_EQ(r.scale, 1e35);
    EXPECT_EQ(r.k, 1.0);
    // Both records hold the block's first position, so the equation at 203 carries 201 as well.
    EXPECT_EQ(r.firstEquation, 201);
    EXPECT_EQ(r.block, static_cast<ZELEOBlock*>(one.block));
  }
  EXPECT_EQ(st.eqns[201].name, "blk.EQN_A");
  EXPECT_EQ(st.eqns[203].name, "blk.EQN_B");
}

TEST_F(BlockImplTest, DefinersWithoutListsAnswerStatusOne) {
  // This block belongs to no flowsheet, so the definers have no lists to write to and the lambda
  // never runs.
  ProbeBlock b("lonely", 1, 1, [](ProbeBlock&, long long&) {});
  long long status = 0;
  b.define_var("x", 0, 1, 1, "K", status, 0, "CONST");
  EXPECT_EQ(status, 1);
  status = 0;
  b.define_eqn("e", 1, status, 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(b.defined_variables(), 0);
  EXPECT_EQ(b.defined_equations(), 0);
}

TEST_F(BlockImplTest, AFullNameThatDoesNotFitIsRefused) {
  const std::string fits(kRecordNameSize - 1 - 4, 'a');  // "blk." + name = 1031 bytes
  // One character more makes the full name 1032 bytes, which is kRecordNameSize itself and one
  // over the limit.
  const std::string tooLong = fits + "b";
  long long s1 = 9, s2 = 9, s3 = 9;
  OneBlock one(
      [&](ProbeBlock& b, long long&) {
        b.define_var(fits.c_str(), 0, 1, 1, "K", s1, 0, "CALC");
        b.define_var(tooLong.c_str(), 0, 1, 2, "K", s2, 0, "CALC");
        b.define_eqn(tooLong.c_str(), 1, s3, 1);
      },
      2, 1);
  one.sheet.declare();
  const auto& st = one.sheet.storage();
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(st.vars[101].name.size(), kRecordNameSize - 1);
  // Here 1 means that nothing was created or counted, unlike the 1 for an unknown status word, so
  // the status alone does not tell whether the variable exists.
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(s3, 1);
  EXPECT_EQ(st.vars[102].created, 0);
  EXPECT_EQ(st.eqns[201].created, 0);
  EXPECT_EQ(one.block->defined_variables(), 1);
}

TEST_F(BlockImplTest, PortsHoldPositionsInCallOrder) {
  OneBlock one(
      [](ProbeBlock& b, long long& s) {
        for (int i = 1; i <= 5; ++i) b.define_var(("v" + std::to_string(i)).c_str(), 0, 1, i, "*", s, 0, "CALC");
        EXPECT_EQ(b.define_port(s, "OutLET", 1), 0);
        zel_port* out = b.port_get("OutLET");
        // A failed assertion here leaves only the lambda, so the test body looks the port up again
        // after declare().
        ASSERT_NE(out, nullptr);
        b.port_add_var(out, 5);
        b.port_add_var(out, 1);
        b.port_add_var(out, 5);
        b.define_port(s, "inlet", 0);
      },
      5, 0);
  ASSERT_TRUE(one.sheet.declare()) << (one.sheet.errors().empty() ? "" : one.sheet.errors()[0]);
  zel_port* out = one.block->port_get("OUTLET");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->name(), "OUTLET");
  EXPECT_EQ(out->direction(), 2);
  EXPECT_EQ(out->type(), 0);
  EXPECT_EQ(out->basis(), 0);
  // Indices 5, 1, 5 become 105, 101, 105: the port neither sorts its entries nor drops repeats.
  EXPECT_EQ(out->positions(), (std::vector<int>{105, 101, 105}));
  zel_port* in = one.block->port_get("Inlet");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->direction(), 1);
  EXPECT_EQ(in->var_count(), 0);
  EXPECT_EQ(one.block->port_get("Cond"), nullptr);
}

TEST_F(BlockImplTest, DeclaringPortsAgainReplacesThem) {
  OneBlock one(
      [](ProbeBlock& b, long long& s) {
        b.define_var("v", 0, 1, 1, "*", s, 0, "CALC");
        b.define_port(s, "INLET", 0);
        b.port_add_var(b.port_get("INLET"), 1);
      },
      1, 0);
  one.sheet.declare();
  long long status = 0;
  one.block->define_port(status, "Inlet", 0);
  // The port is looked up again after the redefinition, since a pointer taken earlier would belong
  // to the replaced one.
  one.block->port_add_var(one.block->port_get("inlet"), 1);
  EXPECT_EQ(one.block->ports().size(), 1u);
  // Had the second definition added to the first, the list would be 101, 101, or there would be
  // two ports.
  EXPECT_EQ(one.block->port_get("INLET")->positions(), std::vector<int>{101});
}

namespace {
// A block with the base's hook bodies, made callable.
class BareBlock : public BlockImpl {
 public:
  using BlockImpl::BlockImpl;
  using BlockImpl::user_dim;
  using BlockImpl::user_init;
  using BlockImpl::user_jac;
  using BlockImpl::user_pat;
  using BlockImpl::user_res;
};
}  // namespace

TEST_F(BlockImplTest, DefaultHookBodies) {
  BareBlock b("b");
  long long status = 7;
  b.user_pat(nullptr, status);
  EXPECT_EQ(status, 0);
  status = 7;
  b.user_jac(3, status);
  EXPECT_EQ(status, 1);
  status = 7;
  b.res(3, status);
  EXPECT_EQ(status, 1);
  // The empty bodies leave everything as passed.
  int v = 11, e = 12, nz = 13;
  // One status passes through all four empty hooks, so a write by any of them that changed it
  // would show in the last check.
  status = 7;
  b.user_dim(v, e, nz, status);
  EXPECT_EQ(v, 11);
  EXPECT_EQ(e, 12);
  EXPECT_EQ(nz, 13);
  b.user_init(status);
  b.user_res(status);
  b.user_jac(status);
  EXPECT_EQ(status, 7);
}

namespace {
class ThrowingBlock : public BlockImpl {
 public:
  // The array is already held when the body throws. The language then destroys the member and the
  // base and calls the class's operator delete; the destructor of ThrowingBlock itself does not
  // run.
  explicit ThrowingBlock(const char* name) : BlockImpl(name), held(new int[64]) {
    throw std::runtime_error("construction failed");
  }
  std::unique_ptr<int[]> held;
};
}  // namespace

TEST(BlockStorage, IsZeroFilledAndReleasedWhenConstructionFails) {
  // Calling the operator directly runs no constructor, so the bytes checked are exactly as the
  // allocation left them.
  void* p = BlockImpl::operator new(4096);
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << i;
  BlockImpl::operator delete(p);
  // The sanitizer build's leak check sees the storage if it is not released.
  EXPECT_THROW(new ThrowingBlock("t"), std::runtime_error);
}
