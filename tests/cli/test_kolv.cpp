// The driver and the plug-in as people and scripts see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

TEST(Kolv, Info) {
  const Outcome r = run_kolv("info");
  EXPECT_EQ(r.status, 0);
  // The whole of stdout is compared, so the order of the lines and the two blanks before
  // "initialized" count as well.
  EXPECT_EQ(r.out,
            "identity\tReduced-Order Model Library\n"
            "version\tZELBLKFACTORY\t11\t1\n"
            "version\tZELPIPE\t3\t0\n"
            "version\tOTHER\t11\t0\n"
            "pipe\tEntering KZEORXR initialization\n"
            "pipe\tAdding factory KZEORXR\n"
            "pipe\tKOLV KZEORXR  initialized\n"
            "unload\t0\n");
  EXPECT_EQ(r.err, "");
}

TEST(Kolv, FailuresSayOneLineAndExitTwo) {
  // Each entry passes through the shell: the single quotes keep the trailing blank inside the
  // block name instead of letting the shell drop it.
  const char* cases[] = {
      "dims NOSUCHBLOCK",
      "dims 'KZEORXR '",
      "--plugin /nonexistent/libkzeorxr.so info",
      "frobnicate",
      "dims",
      "--frobnicate info",
      "info --plugin",
      "vars KZEORXRPAR --name",
      "--name --plugin x info",
      "vars KZEORXRPAR --init",
      "info --name X",
      "check KZEORXRPAR --tolerance abc",
      "solve KZEORXRPAR --max-iterations -1",
  };
  for (const char* args : cases) {
    const Outcome r = run_kolv(args);
    // run_command gives -1 for a program ended by a signal, so a crash does not pass for a
    // refusal.
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(lines(r.err), 1) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
}

TEST(Kolv, AnOptionWithoutItsValueSaysSo) {
  for (const char* option : {"--plugin", "--name"}) {
    // The option comes last, after a valid command, so nothing is left that could be read as its
    // value.
    const Outcome r = run_kolv(std::string("info ") + option);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("kolv: option ") + option + " lacks its value\n");
  }
}

TEST(Tools, HelpGoesToStdoutWithStatusZero) {
  for (const char* tool : {"kolv", "kzdump"}) {
    const Outcome r = run_tool(tool, "--help");
    EXPECT_EQ(r.status, 0) << tool;
    EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << tool;
    EXPECT_EQ(r.err, "") << tool;
  }
}

// Output lost on a full device is a failure, not a success.
TEST(Tools, OutputThatCannotBeWrittenFailsWithStatusTwo) {
  // Linux's /dev/full fails each write with "no space left". A table as short as that of sites may
  // sit in a buffer until the final flush, so a program has to check that flush as well. Stderr
  // goes to its own file, which is why the message can still be read.
  for (const char* command : {"kolv vars KZEORXRPAR", "kolv --help", "kzdump sites", "kzdump --help"}) {
    const Outcome r = run_command(std::string(KZ_BINARY_DIR) + "/bin/" + command + " >/dev/full");
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << command << ": " << r.err;
  }
}

// A block name too long for any full name fails every definition; the
// errors say so once and count the rest instead of repeating the name.
TEST(Kolv, AnOverlongBlockNameEarnsAFewShortErrors) {
  // popen hands the whole command to sh as one argument, which Linux commonly caps at 128 KiB;
  // 100000 characters stay below that.
  const Outcome r = run_kolv("--name " + std::string(100000, 'N') + " vars KZEORXRPAR");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // A single repeat of the name would already break this bound.
  EXPECT_LT(r.err.size(), 2000u);
  EXPECT_NE(r.err.find("the block name has 100000 characters"), std::string::npos) << r.err;
  // The count is 5 short of the 6700 variables that dims reports for this block, so a change in
  // their number is likely to move it too.
  EXPECT_NE(r.err.find("6695 more errors not shown: variable position created other than once"), std::string::npos);
}

TEST(Plugin, ExportsExactlyTheFourEntryPoints) {
  FILE* p = popen(("nm -D --defined-only " + std::string(KZ_PLUGIN_PATH)).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string address, kind, name;
    in >> address >> kind >> name;
    // A symbol line has three fields: address, kind and name. A line with fewer leaves name empty
    // and is passed over.
    if (!name.empty()) names.insert(name);
  }
  // Checked before the names, so that a failure of nm itself is reported as such and not as a
  // wrong set of exports.
  ASSERT_EQ(pclose(p), 0);
  // Equality of sets fails on an extra symbol as well as on a missing one, whatever order nm
  // prints them in.
  EXPECT_EQ(names, (std::set<std::string>{"zeldll_identity", "zeldll_init", "zeldll_unload", "zeldll_version"}));
}

TEST(Kzdump, SitesAndUsage) {
  const Outcome sites = run_tool("kzdump", "sites");
  EXPECT_EQ(sites.status, 0);
  EXPECT_EQ(sites.out, "0\tMet_ADS\n1\tAcid_ADS\n2\tHDS_ADS\n3\tHDN_ADS\n");
  const Outcome unknown = run_tool("kzdump", "nosuchtable");
  EXPECT_EQ(unknown.status, 2);
  // The refusal has to name the valid tables; sites serves as the sample.
  EXPECT_NE(unknown.err.find("sites"), std::string::npos);
}

// Every command prints its whole table and takes nothing more: what it
// would pass over is refused, as kolv refuses it, and nothing is printed.
TEST(Kzdump, EveryCommandRefusesAnArgument) {
  // The commands are read from the usage text, so a newly listed one is tested without a change
  // here. A line "  sites ..." has its next blank at index 7, and 7 - 2 = 5 characters give
  // "sites".
  const Outcome usage = run_tool("kzdump", "--help");
  std::vector<std::string> commands;
  for (const std::string& line : split_lines(usage.out))
    if (line.rfind("  ", 0) == 0) commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  // Guards the loop below, which would pass without running anything if the usage layout changed
  // and no command were found.
  EXPECT_NE(std::find(commands.begin(), commands.end(), "structures"), commands.end()) << usage.out;
  for (const std::string& command : commands)
    for (const char* argument : {"--help", "NP_C16"}) {
      const Outcome r = run_tool("kzdump", command + " " + argument);
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_EQ(r.out, "") << command;
      EXPECT_EQ(r.err, "kzdump: " + command + " takes no argument, not '" + argument + "'\n");
    }
}

// The parameter block as the driver shows it: its dimensions, its 6,700
// fixed variables and its five ports.
TEST(Kolv, ParameterBlockDimsVarsAndPorts) {
  // The type is given in lower case here and in upper case below; both must find the same block.
  const Outcome dims = run_kolv("dims kzeorxrpar");
  EXPECT_EQ(dims.status, 0);
  // Variables, equations and nonzeros: a block of nothing but fixed values has no equations, hence
  // no nonzeros.
  EXPECT_EQ(dims.out, "6700\t0\t0\n");

  const Outcome vars = run_kolv("--name PB vars KZEORXRPAR");
  EXPECT_EQ(vars.status, 0);
  EXPECT_EQ(vars.err, "");
  EXPECT_EQ(lines(vars.out), 6700);
  // Samples from both ends of the table and between. Values carry up to 17 significant digits,
  // enough to read the same double back, so 3.32e-05 shows as 3.3200000000000001e-05.
  for (const char* line : {
           "1\tPB.REACTOR_INLET_ID\t1\t-1e+20\t1e+20\tMETER\tCONST\n",
           "2\tPB.REACTOR_OUTLET_OD\t1\t-1e+20\t1e+20\tMETER\tCONST\n",
           "6\tPB.PARTICLE_DENSITY\t1\t-1e+20\t1e+20\tKG/CUM\tCONST\n",
           "9\tPB.CAT_MOL_MET_ADS\t3.3200000000000001e-05\t-1e+20\t1e+20\t*\tCONST\n",
           "34\tPB.E0_SAT6HTH\t30\t0\t1e+20\t*\tCONST\n",
           "55\tPB.ALPHA_SAT6HTH\t0.25\t-1e+20\t1e+20\t*\tCONST\n",
           "151\tPB.ARCONDEN_FWDHPWR_NDGV\t0\t-1e+20\t1e+20\t*\tCONST\n",
           "6700\tPB.DEALK2888_ACT\t1\t0\t1e+20\t*\tCONST\n",
       })
    EXPECT_NE(vars.out.find(line), std::string::npos) << line;
  EXPECT_EQ(vars.out.find("CALC"), std::string::npos);

  const Outcome ports = run_kolv("--name PB ports KZEORXRPAR");
  EXPECT_EQ(ports.status, 0);
  EXPECT_EQ(ports.err, "");
  // The five port sizes checked below add up to this: 12 + 21 + 6549 + 63 + 76 = 6721. That is 21
  // more than the block has variables, so some variables appear on more than one line.
  EXPECT_EQ(lines(ports.out), 6721);
  std::istringstream in(ports.out);
  std::string line;
  std::map<std::string, int> sizes;
  // Holds the ports as first met, because the map sorts its keys by name and loses the order of
  // the output.
  std::vector<std::string> order;
  while (std::getline(in, line)) {
    const std::string port = line.substr(0, line.find('\t'));
    // Has to come before the increment, which creates the key; the other way round, order would
    // stay empty.
    if (sizes.find(port) == sizes.end()) order.push_back(port);
    ++sizes[port];
    EXPECT_NE(line.find("\tinlet\t"), std::string::npos) << line;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"RXRGEOMETRY", "RFACT", "RXNACT", "RXNRTK", "RXNMISC"}));
  EXPECT_EQ(sizes, (std::map<std::string, int>{
                       {"RXRGEOMETRY", 12}, {"RFACT", 21}, {"RXNACT", 6549}, {"RXNRTK", 63}, {"RXNMISC", 76}}));
  // The first number is the place within the port, the second the variable's position in the vars
  // table: PARTICLE_DENSITY is fourth in RXRGEOMETRY but variable 6, as in the vars sample above.
  for (const char* entry : {
           "RXRGEOMETRY\tinlet\t4\t6\tPB.PARTICLE_DENSITY\n",
           "RXRGEOMETRY\tinlet\t12\t12\tPB.CAT_MOL_HDN_ADS\n",
           "RFACT\tinlet\t1\t153\tPB.SAT6HTH_ACT\n",
           "RXNACT\tinlet\t6549\t6700\tPB.DEALK2888_ACT\n",
           "RXNRTK\tinlet\t2\t34\tPB.E0_SAT6HTH\n",
           "RXNMISC\tinlet\t56\t76\tPB.DELTASCOEFF_SAT6HTH\n",
       })
    EXPECT_NE(ports.out.find(entry), std::string::npos) << entry;
}
