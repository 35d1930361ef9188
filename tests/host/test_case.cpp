// Case files: the statements, what they build, and the errors they earn.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fresh_dir.h"
#include "toy_sheet.h"

namespace {

struct CaseText {
  const char* text;
  std::vector<std::string> errors;  // exactly these, in this order
};

}  // namespace

TEST(CaseFile, StatementsAndTheirErrors) {
  const CaseText cases[] = {
      // Good: comments, blank lines, any order, names with blanks, letter case.
      {"P.A 25   # radius squared\n"
       "\n"
       "   # a comment alone\n"
       "connect P C\n"
       "block C toycircle\n"
       "block P TOYPAR\n"
       "p.isomerdist_x_[0, 1] -1.5e-3\n"
       "C.x\t4.5\n",
       {}},
      // Statements.
      {"blok P TOYPAR", {"t.case:1: unknown statement 'blok'"}},
      {"block P", {"t.case:1: a block statement reads: block NAME TYPE"}},
      {"block P.Q TOYPAR", {"t.case:1: block name 'P.Q' holds a '.'"}},
      {"block P* TOYPAR", {"t.case:1: block name 'P*' holds a '*'"}},
      {"block P TOYPAR\nblock p TOYCIRCLE", {"t.case:2: block p is already made at line 1"}},
      {"block P TOYPAR\nconnect P", {"t.case:2: a connect statement reads: connect FROM TO"}},
      {"block P TOYPAR\nP.A", {"t.case:2: 'P.A' has no value: NAME.VARIABLE VALUE"}},
      {"block P TOYPAR\nP. 3", {"t.case:2: 'P.' names no variable"}},
      {"# nothing\n", {"t.case: the case makes no block"}},
      // Numbers.
      {"block P TOYPAR\nP.A five", {"t.case:2: 'five' is not a finite number"}},
      {"block P TOYPAR\nP.A 1.5x", {"t.case:2: '1.5x' is not a finite number"}},
      // Beyond a double's range either way; a subnormal number is a number.
      {"block P TOYPAR\nP.A 1e999",
       {"t.case:2: '1e999' is out of range: a nonzero value lies between 4.9e-324 and 1.8e308 in size"}},
      {"block P TOYPAR\nP.A -1e-400\nP.B 2e-324",
       {"t.case:2: '-1e-400' is out of range: a nonzero value lies between 4.9e-324 and 1.8e308 in size",
        "t.case:3: '2e-324' is out of range: a nonzero value lies between 4.9e-324 and 1.8e308 in size"}},
      {"block P TOYPAR\nP.A 1e-310\nP.B 0.0e-400", {}},
      {"block P TOYPAR\nP.A nan", {"t.case:2: 'nan' is not a finite number"}},
      {"block P TOYPAR\nP.A 0x10", {"t.case:2: '0x10' is not a finite number"}},
      {"block P TOYPAR\nP.A 0x1p-2", {"t.case:2: '0x1p-2' is not a finite number"}},
      // Every bad line is reported, not just the first; of one kind, the
      // first five, and a count of the rest.
      {"blok\nblock P TOYPAR\nP.A x\n", {"t.case:1: unknown statement 'blok'", "t.case:3: 'x' is not a finite number"}},
      {"a\nb\nc\nP.A x\nd\ne\nf\ng\nblock P TOYPAR\n",
       {"t.case:1: unknown statement 'a'", "t.case:2: unknown statement 'b'", "t.case:3: unknown statement 'c'",
        "t.case:4: 'x' is not a finite number", "t.case:5: unknown statement 'd'", "t.case:6: unknown statement 'e'",
        "2 more errors not shown: unknown statement"}},
      // Control characters: refused in names and types, escaped in messages.
      {"block P\x01 TOYPAR", {"t.case:1: block name 'P\\x01' holds a control character"}},
      {"block P TOY\x7fPAR", {"t.case:1: block type 'TOY\\x7fPAR' holds a control character"}},
      {"\x1b[2J 1", {"t.case:1: unknown statement '\\x1b[2J'"}},
      // A byte-order mark starts the first line only.
      {"\xEF\xBB\xBF"
       "block P TOYPAR",
       {}},
      {"block P TOYPAR\n\xEF\xBB\xBF"
       "P.A 1",
       {"t.case:2: unknown block '\\xef\\xbb\\xbfP'"}},
      // Names that the blocks do not know.
      {"block P NOSUCH", {"t.case:1: no factory makes a block of type 'NOSUCH'"}},
      {"block P TOYPAR\nconnect P Q", {"t.case:2: unknown block 'Q'"}},
      {"block P TOYPAR\nP.NOSUCH 1", {"t.case:2: block P has no variable 'P.NOSUCH'"}},
      {"block P TOYPAR\nP.ISOMERDIST_X_[0,1] 1", {"t.case:2: block P has no variable 'P.ISOMERDIST_X_[0,1]'"}},
      {"block P TOYPAR\nQ.A 1", {"t.case:2: unknown block 'Q'"}},
      {"block P TOYPAR\nP.A 1\np.a 2", {"t.case:3: p.a is already set at line 2"}},
      // Patterns.
      {"block P TOYPAR\nP*.A 1\n*.A 1",
       {"t.case:2: 'P*.A' has a '*' in the block name: a pattern stands for variables of one block",
        "t.case:3: '*.A' has a '*' in the block name: a pattern stands for variables of one block"}},
      {"block P TOYPAR\nP.Q* 1", {"t.case:2: block P has no CONST variable matching 'P.Q*'"}},
      {"block C TOYCIRCLE\nC.X* 1",
       {"t.case:2: block C has no CONST variable matching 'C.X*' to set: it matches 1 CALC variable (a pattern "
        "sets CONST ones only)"}},
      {"block P TOYPAR\nblock C TOYCIRCLE\nconnect P C\nC.* 1",
       {"t.case:4: block C has no CONST variable matching 'C.*' to set: it matches 2 CALC variables (a pattern "
        "sets CONST ones only) and 2 variables that a connection feeds"}},
      {"block P TOYPAR\nQ.* 1", {"t.case:2: unknown block 'Q'"}},
      // A pattern between them does not make two plain assignments one.
      {"block P TOYPAR\nP.A 1\nP.* 2\nP.A 3", {"t.case:4: P.A is already set at line 2"}},
      // Connections refused.
      {"block P TOYPAR\nblock W TOYWIDE\nconnect P W", {"t.case:3: port PARAMS has 2 entries in P but 3 in W"}},
      {"block P TOYPAR\nblock K TOYCALCPORT\nconnect P K",
       {"t.case:3: port PARAMS entry 1: K.A is CALC; a connection joins fixed (CONST) variables only"}},
      {"block P TOYPAR\nblock S TOYSINGULAR\nconnect P S",
       {"t.case:3: port PARAMS of P has no port of the same name in S"}},
      {"block P TOYPAR\nblock C TOYCIRCLE\nconnect P C\nC.A 3",
       {"t.case:4: C.A is fed by P.A; the connection sets its value"}},
      {"block P TOYPAR\nblock Q TOYPAR\nblock C TOYCIRCLE\nconnect P C\nconnect Q C",
       {"t.case:5: C.A is already fed by P.A", "t.case:5: C.B is already fed by P.B"}},
      {"block P TOYPAR\nblock Q TOYPAR\nconnect P Q\nconnect Q P",
       {"t.case:4: P.A would feed itself through the connections",
        "t.case:4: P.B would feed itself through the connections"}},
  };
  for (const CaseText& c : cases) {
    ToySheet s(c.text);
    EXPECT_EQ(s.built, c.errors.empty()) << c.text;
    EXPECT_EQ(s.c.errors(), c.errors) << c.text;
  }
}

TEST(CaseFile, BlocksInFileOrderValuesAfterDeclarationConnectionsFlow) {
  ToySheet s(
      "P.A 25\n"
      "connect P C\n"
      "block C TOYCIRCLE\n"
      "block P TOYPAR\n"
      "p.isomerdist_x_[0, 1] -1.5e-3\n"
      "C.x 4.5\n");
  ASSERT_TRUE(s.built) << s.errors();
  ASSERT_EQ(s.sheet.block_count(), 2);
  EXPECT_STREQ(s.sheet.slot(0).impl->name(), "C");
  EXPECT_EQ(s.value("C", "C.X"), 4.5);
  EXPECT_EQ(s.value("C", "C.Y"), 0.5);  // as declared
  EXPECT_EQ(s.value("P", "P.ISOMERDIST_X_[0, 1]"), -1.5e-3);
  EXPECT_EQ(s.value("C", "C.A"), 25.0);  // flowed from P.A
  EXPECT_EQ(s.value("C", "C.B"), 2.0);   // P.B as declared

  // Values flow again before every evaluation.
  ASSERT_TRUE(s.sheet.set_value(s.sheet.find_variable(1, "P.A"), 16.0));
  ASSERT_TRUE(s.sheet.residuals()) << s.errors();
  EXPECT_EQ(s.value("C", "C.A"), 16.0);
  EXPECT_EQ(s.sheet.storage().residuals[1], 4.5 * 4.5 + 0.25 - 16.0);
  // A fed variable is the connection's.
  EXPECT_FALSE(s.sheet.set_value(s.sheet.find_variable(0, "C.A"), 1.0));
}

// What patterns and plain assignments set, and the notes a case earns: a
// line for each pattern that skips fed variables, and a warning for each block
// of several that no connection joins to another.
TEST(CaseFile, PatternsPlainAssignmentsAndNotes) {
  struct Row {
    const char* text;
    std::vector<std::pair<const char*, double>> values;  // P's, or C's when named so
    std::vector<std::string> notes;
  };
  const char* const par = "block P TOYPAR\n";
  const Row rows[] = {
      // A plain assignment wins before and after a pattern.
      {"P.A 7\nP.* 3\n", {{"P.A", 7}, {"P.B", 3}, {"P.ISOMERDIST_X_[0, 1]", 3}}, {}},
      {"P.* 3\nP.A 7\n", {{"P.A", 7}, {"P.B", 3}, {"P.ISOMERDIST_X_[0, 1]", 3}}, {}},
      // Of two patterns the later one wins.
      {"P.* 3\nP.ISO* 4\n", {{"P.A", 3}, {"P.ISOMERDIST_X_[0, 1]", 4}}, {}},
      {"P.ISO* 4\nP.* 3\n", {{"P.A", 3}, {"P.ISOMERDIST_X_[0, 1]", 3}}, {}},
      {"P.* 1\nP.* 2\n", {{"P.A", 2}, {"P.B", 2}}, {}},
      // Letter case ignored; '*' for no character or for any, blanks and
      // brackets as they are; going back past a first '_'.
      {"p.a* 6\np.isomerdist_x_[0, * 5\n", {{"P.A", 6}, {"P.B", 2}, {"P.ISOMERDIST_X_[0, 1]", 5}}, {}},
      {"P.*_*_* 8\nP.*B 9\n", {{"P.A", 5}, {"P.B", 9}, {"P.ISOMERDIST_X_[0, 1]", 8}}, {}},
      {"P.A* 1e-310\n", {{"P.A", 1e-310}}, {}},
      // CALC variables are skipped without a word (a pattern that sets
      // nothing says what it matched: see StatementsAndTheirErrors), and
      // earn no CALC warning; those a connection feeds are skipped on one
      // line.
      {"block C TOYCIRCLE\nC.* 9\n",
       {{"C.A", 9}, {"C.B", 9}, {"C.X", 3}, {"C.Y", 0.5}},
       {"t.case:1: warning: block P joins no other block: no connection feeds its ports or takes from them",
        "t.case:2: warning: block C joins no other block: no connection feeds its ports or takes from them"}},
      {"block Q TOYPAR\nconnect P Q\nQ.* 9\nP.A 4\n",
       {{"Q.A", 4}, {"Q.B", 2}, {"Q.ISOMERDIST_X_[0, 1]", 9}},
       {"t.case:4: Q.* skips 2 variables that a connection feeds"}},
      // Blocks that no connection joins, in a case of several.
      {"block C TOYCIRCLE\n",
       {},
       {"t.case:1: warning: block P joins no other block: no connection feeds its ports or takes from them",
        "t.case:2: warning: block C joins no other block: no connection feeds its ports or takes from them"}},
      {"block S TOYSINGULAR\nblock C TOYCIRCLE\nconnect P C\nconnect S C\n",
       {},
       {"t.case:2: warning: block S joins no other block: no connection feeds its ports or takes from them"}},
      {"", {}, {}},
  };
  for (const Row& r : rows) {
    ToySheet s(par + std::string(r.text));
    ASSERT_TRUE(s.built) << r.text << s.errors();
    for (const auto& [name, value] : r.values) EXPECT_EQ(s.value(std::string(name, 1), name), value) << r.text << name;
    EXPECT_EQ(s.c.notes(), r.notes) << r.text;
    EXPECT_EQ(s.c.calc_warning(), "") << r.text;
  }
}

// init overwrites what a case sets for a CALC variable: one line says so,
// naming the first and counting the others; fixed values earn none.
TEST(CaseFile, ValuesForCalcVariablesEarnOneWarning) {
  ToySheet one("block C TOYCIRCLE\nC.A 9\nC.Y 2\n");
  ASSERT_TRUE(one.built) << one.errors();
  EXPECT_EQ(one.c.calc_warning(), "t.case:3: warning: C.Y is a CALC variable: init overwrites the value set here");
  ToySheet three("block C TOYCIRCLE\nblock D TOYCIRCLE\nC.X 1\nC.Y 2\nD.X 3\n");
  ASSERT_TRUE(three.built) << three.errors();
  EXPECT_EQ(three.c.calc_warning(),
            "t.case:3: warning: C.X is a CALC variable: init overwrites the value set here (and 2 more CALC values "
            "the case sets)");
  EXPECT_EQ(three.value("D", "D.X"), 3.0);  // set all the same
  ToySheet none("block C TOYCIRCLE\nC.A 9\n");
  EXPECT_EQ(none.c.calc_warning(), "");
}

TEST(CaseFile, ChainsFlowFromTheirOriginWhateverTheStatementOrder) {
  ToySheet s(
      "block P TOYPAR\nblock Q TOYPAR\nblock C TOYCIRCLE\n"
      "connect Q C\nconnect P Q\n"
      "P.A 7\n");
  ASSERT_TRUE(s.built) << s.errors();
  EXPECT_EQ(s.value("Q", "Q.A"), 7.0);
  EXPECT_EQ(s.value("C", "C.A"), 7.0);
  EXPECT_EQ(s.sheet.source_of(s.sheet.find_variable(2, "C.A")), s.sheet.find_variable(1, "Q.A"));
}

TEST(CaseFile, UserInitCannotOverwriteAFedVariable) {
  // The circle's march rewrites X and Y only; a fed A stays what flows in,
  // and a block after its source sees the source's values.
  ToySheet s("block P TOYPAR\nblock C TOYCIRCLE\nconnect P C\nP.A 9\n");
  ASSERT_TRUE(s.built) << s.errors();
  ASSERT_TRUE(s.sheet.initial_values()) << s.errors();
  EXPECT_EQ(s.value("C", "C.A"), 9.0);
  EXPECT_EQ(s.value("C", "C.X"), 3.0);
}

class CaseFolder : public FreshDirTest {};

TEST_F(CaseFolder, ReadNamesTheFileAndItsFolder) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  write_file("sub/a.case", "block B1 TOYCIRCLE\nB1.Y oops\n");
  kolv::Case c;
  EXPECT_FALSE(c.read("sub/a.case"));
  EXPECT_EQ(c.folder(), "sub");
  EXPECT_EQ(c.errors(), std::vector<std::string>{"sub/a.case:2: 'oops' is not a finite number"});

  kolv::Case missing;
  EXPECT_FALSE(missing.read("sub/none.case"));
  ASSERT_EQ(missing.errors().size(), 1u);
  EXPECT_EQ(missing.errors()[0].rfind("sub/none.case: cannot read", 0), 0u);

  kolv::Case folder;
  EXPECT_FALSE(folder.read("sub"));
  EXPECT_EQ(folder.errors(), std::vector<std::string>{"sub: cannot read: a folder, not a case file"});

  EXPECT_TRUE(kolv::is_case_file("sub/a.case"));
  EXPECT_FALSE(kolv::is_case_file("sub"));
  EXPECT_FALSE(kolv::is_case_file("TOYCIRCLE"));
}

TEST_F(CaseFolder, BlocksCreatedInTheCaseFolderReadItsFiles) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  write_file("sub/a.case", "block B1 TOYCIRCLE\n");
  write_file("sub/TOYCFG.dat", "9\n");
  kolv::Case c;
  ASSERT_TRUE(c.read("sub/a.case"));
  ZELFactoryLib registry;
  registry.AddFactory(new toy::ToyFactory);
  kolv::Flowsheet sheet(registry);
  {
    kolv::ScopedFolder in(c.folder());
    ASSERT_TRUE(in.ok()) << in.error();
    ASSERT_TRUE(c.build(sheet));
  }
  EXPECT_EQ(sheet.storage().values[3], 9.0);  // B1.A
  EXPECT_FALSE(kolv::ScopedFolder("no/such/folder").ok());
}
