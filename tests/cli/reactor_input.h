// The driver's reactor input tests: the mild example, with values and
// settings of a test's own, run by kolv in a fresh folder on the small
// networks of the reactor tests.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "reactor/reactor_sheet.h"
#include "run_tool.h"
#include "support/fresh_dir.h"

namespace rxinput {

// The small networks of the reactor tests; the lumping one without
// thinning, so that every species of the mild feed is carried (a thinned
// core whose carried species are all unfed would drop its feed).
inline std::string lumping(const std::string& extra = "") { return rxtest::small_config(false, "MinLumpCarbon 19\n" + extra); }
inline std::string fragments(const std::string& extra = "") { return rxtest::small_config(true, extra); }

// Where a row's settings file lies.
enum class Settings { CaseFolder, TempFolder, None };

struct InputRow {
  const char* label;
  std::vector<std::pair<std::string, std::string>> values;  // case variable, its value
  std::string config;                                       // KZRXRCfg.dat
  int status;                                               // of kolv init
  const char* message;                                      // held by a line on stderr
  Settings where = Settings::CaseFolder;
  bool refusedBeforeTheMarch = true;  // of a row that fails
  std::vector<const char*> unsaid = {};  // each held by no line on stderr
};

inline void PrintTo(const InputRow& r, std::ostream* out) { *out << r.label; }

class ReactorInput : public FreshDirTest {
 protected:
  // The mild example with the values given set (a variable the example
  // sets is set again in place, any other one added).
  static std::string mild_case(const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(std::string(KZ_SOURCE_DIR) + "/examples/mild/mild.case");
    std::string text, line;
    std::vector<bool> used(values.size(), false);
    while (std::getline(in, line)) {
      for (std::size_t k = 0; k < values.size(); ++k) {
        if (line.rfind(values[k].first + " ", 0) != 0) continue;
        line = values[k].first + " " + values[k].second;
        used[k] = true;
      }
      text += line + "\n";
    }
    for (std::size_t k = 0; k < values.size(); ++k)
      if (!used[k]) text += values[k].first + " " + values[k].second + "\n";
    return text;
  }

  // Writes case/mild.case (and the settings file where the row puts it)
  // and runs kolv on the case from the test's folder.
  Outcome kolv(const std::string& command, const InputRow& r) {
    std::filesystem::create_directories("case");
    write_file("case/mild.case", mild_case(r.values));
    if (r.where == Settings::CaseFolder) write_file("case/KZRXRCfg.dat", r.config);
    if (r.where == Settings::TempFolder) {
      const std::string path = tempDir + "/KZRXRCfg.dat";
      write_file(path, r.config);
      chmod(path.c_str(), 0600);
    }
    return run_kolv(command + " case/mild.case");
  }

  // tools/solve_summary.py on the listing and log of `kolv solve` of the
  // row; both must succeed.
  Outcome solved_summary(const InputRow& r) { return summary_of(kolv("solve", r)); }

  // tools/solve_summary.py on the listing and log of a solve; both must
  // succeed.
  Outcome summary_of(const Outcome& solved) {
    EXPECT_EQ(solved.status, 0) << solved.err;
    write_file("listing.tsv", solved.out);
    write_file("solve.log", solved.err);
    const Outcome summary = run_command(std::string(KZ_PYTHON) + " " + KZ_SOURCE_DIR +
                                        "/tools/solve_summary.py listing.tsv --log solve.log");
    EXPECT_EQ(summary.status, 0) << summary.err;
    return summary;
  }
};

}  // namespace rxinput
