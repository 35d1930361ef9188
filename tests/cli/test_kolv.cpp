// The driver and the plug-in as people and scripts see them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs a program of the build's bin/ folder with the arguments given.
Outcome run_tool(const std::string& tool, const std::string& args) {
  const std::string errFile = std::string(KZ_BINARY_DIR) + "/" + tool + "-test-" + std::to_string(::getpid()) + ".err";
  const std::string command = std::string(KZ_BINARY_DIR) + "/bin/" + tool + " " + args + " 2>" + errFile;
  Outcome r{-1, "", ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (FILE* e = std::fopen(errFile.c_str(), "r")) {
    while ((n = fread(buffer, 1, sizeof buffer, e)) > 0) r.err.append(buffer, n);
    std::fclose(e);
  }
  std::remove(errFile.c_str());
  return r;
}

Outcome run_kolv(const std::string& args) { return run_tool("kolv", args); }

int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(Kolv, Info) {
  const Outcome r = run_kolv("info");
  EXPECT_EQ(r.status, 0);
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
  const char* cases[] = {
      "dims NOSUCHBLOCK",
      "dims 'KZEORXR '",
      "--plugin /nonexistent/libkzeorxr.so info",
      "frobnicate",
      "dims",
  };
  for (const char* args : cases) {
    const Outcome r = run_kolv(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(lines(r.err), 1) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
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
    if (!name.empty()) names.insert(name);
  }
  ASSERT_EQ(pclose(p), 0);
  EXPECT_EQ(names, (std::set<std::string>{"zeldll_identity", "zeldll_init", "zeldll_unload", "zeldll_version"}));
}

TEST(Kzdump, SitesAndUsage) {
  const Outcome sites = run_tool("kzdump", "sites");
  EXPECT_EQ(sites.status, 0);
  EXPECT_EQ(sites.out, "0\tMet_ADS\n1\tAcid_ADS\n2\tHDS_ADS\n3\tHDN_ADS\n");
  const Outcome unknown = run_tool("kzdump", "nosuchtable");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("sites"), std::string::npos);
}
