// The host stand-in refuses what a real host would let a block corrupt.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kolv/flowsheet.h"
#include "shell/block_impl.h"
#include "toy/toy_blocks.h"

namespace {

// What one scripted block does: the three sizes it claims and the callbacks its user routines run.
// The defaults do nothing, so a test fills in only the part it needs, and a count with no callback
// behind it makes a block that promises more than it delivers.
struct Script {
  int nvar = 0, neqn = 0, nnz = 0;
  std::function<void(BlockImpl&, long long&)> ini = [](BlockImpl&, long long&) {};
  std::function<void(BlockImpl&, vx_jac_t*, long long&)> pat = [](BlockImpl&, vx_jac_t*, long long&) {};
  std::function<void(BlockImpl&, long long&)> res = [](BlockImpl&, long long&) {};
};

class ScriptBlock : public BlockImpl {
 public:
  ScriptBlock(const char* name, Script s) : BlockImpl(name), s_(std::move(s)) {}

 protected:
  // The sizes come straight from the script and are not compared with what ini later creates, so a
  // script can claim one variable and define two.
  void user_dim(int& v, int& e, int& nz, long long& status) override {
    v = s_.nvar, e = s_.neqn, nz = s_.nnz, status = 0;
  }
  // The status goes to the script as the caller set it; user_pat and user_res clear it first.
  void user_ini(long long& status) override { s_.ini(*this, status); }
  // With the status cleared beforehand, a script that breaks the rules still answers success, so
  // the refusals in these tests have to come from the sheet's own checks.
  void user_pat(vx_jac_t* j, long long& status) override {
    status = 0;
    s_.pat(*this, j, status);
  }
  void user_res(long long& status) override {
    status = 0;
    s_.res(*this, status);
  }

 private:
  Script s_;
};

// Makes a ScriptBlock for every type string "S<n>" from a table of scripts.
class ScriptFactory : public ZELBlkFactory {
 public:
  explicit ScriptFactory(std::vector<Script> scripts) : scripts_(std::move(scripts)) {}
  // Deletes itself, so a factory must come from new and its pointer is dead after this call.
  void destroy_factory() override { delete this; }
  // The digits after 'S' index the table: with two scripts "S1" takes the second and "S9" gets
  // nullptr. An 'S' without digits reads as 0 and takes the first. The block receives its own copy
  // of the script.
  ZELEOBlock* create_block(const char* name, const block_request* r) override {
    const int i = r->type[0] == 'S' ? std::atoi(r->type + 1) : -1;
    if (i < 0 || i >= static_cast<int>(scripts_.size())) return nullptr;
    return new ScriptBlock(name, scripts_[i]);
  }
  const char* factory_name() override { return "SCRIPT"; }
  const char* error_text() override { return ""; }
  void* null_answer() override { return nullptr; }

 private:
  std::vector<Script> scripts_;
};

// Positions run from 1 within the block, not within the sheet, so the same call serves a block
// wherever layout places it.
void define_all(BlockImpl& b, int nvar, int neqn, long long& status) {
  for (int i = 1; i <= nvar; ++i) b.define_var(("v" + std::to_string(i)).c_str(), 0, 1, i, "*", status, 0, "CALC");
  for (int i = 1; i <= neqn; ++i) b.define_eqn(("e" + std::to_string(i)).c_str(), i, status, 1);
}

// Looks for a part of a message anywhere in the list, so neither the order of the errors nor
// further ones matter.
bool mentions(const std::vector<std::string>& errors, const std::string& text) {
  for (const auto& e : errors)
    if (e.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Flowsheet, ContiguousLayoutAndAWellBehavedBlock) {
  Script ok;
  ok.nvar = 2, ok.neqn = 1, ok.nnz = 2;
  ok.ini = [](BlockImpl& b, long long& s) { define_all(b, 2, 1, s); };
  ok.pat = [](BlockImpl& b, vx_jac_t* j, long long&) {
    // Both nonzeros lie in the block's single equation, one for each variable.
    for (int k = 0; k < 2; ++k) {
      vexjac_set_nz_eqnnum(j, b.nzstart() + k, b.estart());
      vexjac_set_nz_varnum(j, b.nzstart() + k, b.vstart() + k);
    }
    // nzlast is the index of the last nonzero itself, not one past it: for B, 23 + 1 = 24.
    b.nzlast = b.nzstart() + 1;
  };
  ok.res = [](BlockImpl& b, long long&) {
    vxvarlst_t* v = nullptr;
    vxattrdict_t* e = nullptr;
    vx_jac_t* j = nullptr;
    b.inq_matrix(v, e, j);
    // The residual vector is indexed by sheet-wide position, hence estart; block B writes element
    // 12.
    vexeqnlst_vec_residual(e)[b.estart()] = 1.5;
  };
  // Declared before the sheet and so destroyed after it, together with the factories it still
  // owns.
  ZELFactoryLib registry;
  registry.AddFactory(new ScriptFactory({ok, ok}));
  kolv::Flowsheet sheet(registry);
  ASSERT_NE(sheet.add_block("S0", "A"), nullptr);
  ASSERT_NE(sheet.add_block("S1", "B"), nullptr);
  EXPECT_EQ(sheet.add_block("S9", "C"), nullptr);
  ASSERT_TRUE(sheet.layout(101, 11, 21));
  // Block A takes 2 variables, 1 equation and 2 nonzeros from the starts 101, 11 and 21, which
  // puts B at 103, 12 and 23.
  EXPECT_EQ(sheet.slot(1).vstart, 103);
  EXPECT_EQ(sheet.slot(1).estart, 12);
  EXPECT_EQ(sheet.slot(1).nzstart, 23);
  ASSERT_TRUE(sheet.declare());
  ASSERT_TRUE(sheet.pattern());
  // Nonzero 24 is B's second, naming its second variable: 103 + 1 = 104.
  EXPECT_EQ(sheet.storage().nzVariable[24], 104);
  ASSERT_TRUE(sheet.residuals());
  EXPECT_EQ(sheet.storage().residuals[12], 1.5);
  EXPECT_EQ(sheet.errors().size(), 1u);  // the refused type string
}

TEST(Flowsheet, PositionsOutsideTheBlockAreRefusedAndReported) {
  Script rogue;
  rogue.nvar = 1, rogue.neqn = 1, rogue.nnz = 1;
  rogue.ini = [](BlockImpl& b, long long& s) {
    define_all(b, 1, 1, s);
    b.define_var("beyond", 0, 1, 2, "*", s, 0, "CALC");  // belongs to the next block
    b.define_eqn("before", 0, s, 1);
  };
  rogue.pat = [](BlockImpl& b, vx_jac_t* j, long long&) {
    vexjac_set_nz_eqnnum(j, b.nzstart(), b.estart());
    vexjac_set_nz_varnum(j, b.nzstart(), b.vstart() + 1);  // the other block's variable
    // This nonzero is refused for its position, whereas the one before has a valid position but a
    // foreign variable.
    vexjac_set_nz_eqnnum(j, b.nzstart() + 1, b.estart());  // past the block's nonzeros
    b.nzlast = b.nzstart();
  };
  rogue.res = [](BlockImpl& b, long long&) {
    vxvarlst_t* v = nullptr;
    vxattrdict_t* e = nullptr;
    vx_jac_t* j = nullptr;
    b.inq_matrix(v, e, j);
    vexeqnlst_vec_residual(e)[b.estart() + 1] = 3.0;  // the other block's equation
    vexvarlst_vec_value(v)[b.vstart()] = 2.0;         // values are read-only here
  };
  Script victim;
  victim.nvar = 1, victim.neqn = 1;
  victim.ini = [](BlockImpl& b, long long& s) { define_all(b, 1, 1, s); };

  ZELFactoryLib registry;
  registry.AddFactory(new ScriptFactory({rogue, victim}));
  kolv::Flowsheet sheet(registry);
  sheet.add_block("S0", "R");
  sheet.add_block("S1", "V");
  ASSERT_TRUE(sheet.layout());
  EXPECT_FALSE(sheet.declare());
  EXPECT_TRUE(mentions(sheet.errors(), "R: variable position 2 outside the block's range 1..1"));
  EXPECT_TRUE(mentions(sheet.errors(), "R: equation position 0 outside the block's range 1..1"));
  // Sheet position 2 is V's first variable, the very place R's "beyond" aimed at. The name defined
  // as "v1" is stored in upper case behind the block's name.
  EXPECT_EQ(sheet.storage().vars[2].name, "V.V1");  // the victim's variable is intact
  EXPECT_FALSE(sheet.pattern());
  EXPECT_TRUE(mentions(sheet.errors(), "R: nonzero 1 names variable 2 outside the block"));
  EXPECT_TRUE(mentions(sheet.errors(), "R: nonzero position 2 outside the block's range 1..1"));
  // The script did set both halves of nonzero 1, but the refused variable was not recorded, so the
  // pair counts as incomplete.
  EXPECT_TRUE(mentions(sheet.errors(), "R: nonzero position 1 has no complete pair"));
  EXPECT_FALSE(sheet.residuals());
  EXPECT_TRUE(mentions(sheet.errors(), "R: user_res changed the residual at position 2"));
  EXPECT_TRUE(mentions(sheet.errors(), "R: user_res changed the value at position 1"));
}

TEST(Flowsheet, PatternMustEndAtTheLastNonzero) {
  Script lazy;
  lazy.nnz = 0;
  Script forgetful;
  forgetful.nvar = 1, forgetful.neqn = 1, forgetful.nnz = 1;
  forgetful.ini = [](BlockImpl& b, long long& s) { define_all(b, 1, 1, s); };
  // Registers its one pair correctly but leaves nzlast untouched, so only the end check can fail.
  forgetful.pat = [](BlockImpl& b, vx_jac_t* j, long long&) {
    vexjac_set_nz_eqnnum(j, b.nzstart(), b.estart());
    vexjac_set_nz_varnum(j, b.nzstart(), b.vstart());
  };
  ZELFactoryLib registry;
  registry.AddFactory(new ScriptFactory({lazy, forgetful}));
  kolv::Flowsheet sheet(registry);
  sheet.add_block("S0", "L");
  sheet.add_block("S1", "F");
  // L has no nonzeros, so F also starts at 5. An untouched nzlast stands one before the start, at
  // 4; for L that is already the right end, and so only F is reported.
  ASSERT_TRUE(sheet.layout(1, 1, 5));
  ASSERT_TRUE(sheet.declare());
  EXPECT_FALSE(sheet.pattern());
  ASSERT_EQ(sheet.errors().size(), 1u);
  EXPECT_EQ(sheet.errors()[0], "F: user_pat left the last nonzero at 4, expected 5");
}

TEST(FactoryRegistry, LookupRemoveAndOwnership) {
  ZELFactoryLib registry;
  auto* a = new ScriptFactory({});
  EXPECT_EQ(registry.AddFactory(a), 0);
  EXPECT_EQ(registry.AddFactory(nullptr), 1);
  EXPECT_EQ(registry.Lookup("SCRIPT"), a);
  EXPECT_EQ(registry.Lookup("script"), nullptr);
  EXPECT_EQ(registry.Lookup(nullptr), nullptr);
  // Removal hands the factory back to the caller, who must destroy it; a second removal finds
  // nothing and answers 1.
  EXPECT_EQ(registry.Remove(a), 0);
  EXPECT_EQ(registry.Remove(a), 1);
  a->destroy_factory();
  // A factory still registered is destroyed with the registry (the sanitizer
  // build's leak check would see it otherwise).
  registry.AddFactory(new ScriptFactory({}));
}

TEST(Flowsheet, ErrorsOfOneKindKeepTheirFirstFewAndCountTheRest) {
  // Nothing declared: 20 positions created 0 times, and 12 registrations
  // outside the block's nonzeros, each kind counted past the fifth.
  Script silent;
  silent.nvar = 20;
  silent.nnz = 1;
  silent.pat = [](BlockImpl& b, vx_jac_t* j, long long&) {
    // Registers positions 2 to 13 while the block owns only 1, which gives twelve refusals and
    // leaves position 1 without a pair.
    for (int k = 1; k <= 12; ++k) vexjac_set_nz_eqnnum(j, b.nzstart() + k, 1);
    b.nzlast = b.nzstart();
  };
  ZELFactoryLib registry;
  registry.AddFactory(new ScriptFactory({silent}));
  kolv::Flowsheet sheet(registry);
  sheet.add_block("S0", "Q");
  ASSERT_TRUE(sheet.layout());
  EXPECT_FALSE(sheet.declare());
  // Five of the twenty messages are kept, and one line counts the other 15.
  ASSERT_EQ(sheet.errors().size(), 6u);
  EXPECT_EQ(sheet.errors()[4], "Q: variable position 5 created 0 times");
  EXPECT_EQ(sheet.errors()[5], "15 more errors not shown: variable position created other than once");
  sheet.clear_errors();
  EXPECT_FALSE(sheet.pattern());
  // Five of the twelve refusals, the single incomplete pair, which has its own count, and the
  // closing line for the remaining 7.
  ASSERT_EQ(sheet.errors().size(), 7u);
  EXPECT_EQ(sheet.errors()[0], "Q: nonzero position 2 outside the block's range 1..1");
  EXPECT_EQ(sheet.errors()[5], "Q: nonzero position 1 has no complete pair");
  EXPECT_EQ(sheet.errors()[6], "7 more errors not shown: nonzero position outside the block's range");
}

TEST(Flowsheet, LongBlockNamesAreCutShortInMessages) {
  Script one;
  one.nvar = 3;
  ZELFactoryLib registry;
  registry.AddFactory(new ScriptFactory({one}));
  kolv::Flowsheet sheet(registry);
  const std::string name(5000, 'N');
  sheet.add_block("S0", name);
  ASSERT_TRUE(sheet.layout());
  EXPECT_FALSE(sheet.declare());
  ASSERT_FALSE(sheet.errors().empty());
  // The default limit of 64 keeps 48 characters of a longer text, leaving 16 for the mark.
  const std::string shortName = std::string(48, 'N') + "...(5000 characters)";
  EXPECT_EQ(sheet.errors()[0], shortName +
                                   ": the block name has 5000 characters; a full variable or equation name "
                                   "holds at most 1031");
  for (const auto& e : sheet.errors()) EXPECT_LT(e.size(), 200u) << e;
}

// Input text in messages: every byte outside printable ASCII written \xHH,
// long text cut short without splitting an escape.
TEST(Flowsheet, MessagesShowInputTextEscapedAndShort) {
  using namespace std::string_literals;
  // The s suffix keeps the text whole past its embedded zero byte, where a plain literal would
  // end.
  EXPECT_EQ(kolv::shown("a\x1b[0m\0b\xc3\xa9~"s), "a\\x1b[0m\\x00b\\xc3\\xa9~");
  EXPECT_EQ(kolv::shown(std::string(64, 'x')), std::string(64, 'x'));
  // An escape takes four characters, and 46 + 4 would pass the 48 kept, so the cut falls before
  // it. The count given is of input bytes, 46 + 3 + 20 = 69, not of escaped characters.
  EXPECT_EQ(kolv::shown(std::string(46, 'x') + "\x01\x01\x01" + std::string(20, 'y')),
            std::string(46, 'x') + "...(69 characters)");
  EXPECT_EQ(kolv::shown(std::string(200, 'p'), 100), std::string(84, 'p') + "...(200 characters)");
}

TEST(Flowsheet, APatternPositionRegisteredTwiceIsRefused) {
  ZELFactoryLib registry;
  registry.AddFactory(new toy::ToyFactory);
  kolv::Flowsheet sheet(registry);
  sheet.add_block("TOYCIRCLE", "OK");
  sheet.add_block("TOYCIRCLE,TWICE", "T");
  ASSERT_TRUE(sheet.layout());
  ASSERT_TRUE(sheet.declare());
  EXPECT_FALSE(sheet.pattern());
  EXPECT_FALSE(sheet.patterned());
  // Comparing the whole list also shows that the block OK, of the same type without TWICE, drew no
  // error.
  EXPECT_EQ(sheet.errors(), std::vector<std::string>{"T: nonzero position 8 registered 2 times"});
}

TEST(Flowsheet, ProgressLinesReachTheCallbackWhenOneIsSet) {
  ZELFactoryLib registry;
  registry.AddFactory(new toy::ToyFactory);
  kolv::Flowsheet sheet(registry);
  sheet.add_block("TOYCIRCLE", "C");
  ASSERT_TRUE(sheet.layout());
  ASSERT_TRUE(sheet.declare());
  ASSERT_TRUE(sheet.initial_values());  // no callback: nothing to see, nothing breaks

  std::vector<std::string> lines;
  sheet.set_progress(
      [&](const ZELEOBlockImpl& b, const std::string& line) { lines.push_back(std::string(b.name()) + ": " + line); });
  ASSERT_TRUE(sheet.initial_values());
  EXPECT_EQ(lines, (std::vector<std::string>{"C: point 1 of 3", "C: point 2 of 3", "C: point 3 of 3"}));

  // A failing march says why through the same channel.
  lines.clear();
  sheet.storage().values[3] = -1.0;  // C.A
  EXPECT_FALSE(sheet.initial_values());
  // The march stops before its first point, so the reason is the only line.
  EXPECT_EQ(lines, std::vector<std::string>{"C: cannot start: A = -1 is negative"});
  // The error list holds just the status; the reason went to the callback.
  EXPECT_EQ(sheet.errors().back(), "C: user_init answered status 1");

  sheet.set_progress({});
  lines.clear();
  // A valid start value again, so the run succeeds and the empty list can only mean that the
  // callback is off.
  sheet.storage().values[3] = 4.0;
  ASSERT_TRUE(sheet.initial_values());
  EXPECT_TRUE(lines.empty());
}
