// kzdump prints each catalogue list as "index<TAB>name" lines in list
// order, the same texts a reactor block holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "reactor/kzeorxr.h"
#include "support/fresh_dir.h"

namespace {

// Returns what the command writes to standard output. A pipe that cannot be opened gives the same
// empty text as a command that prints nothing, and either one fails the comparison with a list
// that has entries.
std::string run(const std::string& command) {
  const std::string line = std::string(KZ_BINARY_DIR) + "/bin/kzdump " + command;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

class KzdumpCatalogueTest : public FreshDirTest {};

TEST_F(KzdumpCatalogueTest, ListsMatchTheReactorBlock) {
  // The integers are the defaults of ReactorTypeIntegers. The block must outlive cases, which
  // holds bare pointers into its name arrays.
  std::unique_ptr<KZEORXR> reactor(new KZEORXR("R1", 19, 4, 1, 40, 800, 18));
  struct Case {
    const char* command;
    const std::string* names;
    int count;
  };
  const Case cases[] = {
      {"species", reactor->speciesNames.get(), reactor->speciesCount},
      {"cores", reactor->coreNames.get(), reactor->coreCount},
      {"attributes", reactor->attributeNames.get(), reactor->attributeCount},
      {"families", reactor->familyNames.get(), reactor->familyCount},
      {"params", reactor->paramNames.get(), reactor->paramCount},
      {"ndgv", reactor->ndgvNames.get(), reactor->ndgvCount},
      {"activities", reactor->activityNames.get(), reactor->activityCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string expected;
    // The index counts from 0 and the last line ends with a newline too, so the first species line
    // is "0<TAB>H2".
    for (int i = 0; i < c.count; ++i) expected += std::to_string(i) + "\t" + c.names[i] + "\n";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole lists; the trace
    // names the command.
    EXPECT_TRUE(run(c.command) == expected);
  }
}

}  // namespace
