// The reactor configuration file "KZRXRCfg.dat" (search, reading, parse,
// refused and ignored values, what the block says of its settings) and the
// configuration-file checks it shares with "KZModel.cfg".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "parblock/kzeorxr_par.h"
#include "reactor/config_search.h"
#include "reactor_sheet.h"
#include "shell/text_file.h"
#include "support/fresh_dir.h"

namespace {

// A small catalogue: the three gases and two molecular lumps, then two
// fragments, which the exclusion list cannot name; four cores.
const std::string kSpecies[] = {"H2", "H2S", "NH3", "A6_1_C9", "NP_C10", "CR_A6_1SS1_C9", "CR_N1SS1_C9"};
constexpr int kMolecularCount = 5;
const std::string kCores[] = {"H2", "NP", "NN1", "A6_1"};
constexpr int kCoreCount = 4;
constexpr int kNH3 = 2, kH2S = 1, kNP_C10 = 4;
constexpr int kCoreNP = 1, kCoreA6_1 = 3;

// Compares every field, so that a row also shows what did not change.
void expect_same(const ReactorConfig& got, const ReactorConfig& want) {
#define KZ_FIELD(f) EXPECT_EQ(got.f, want.f) << #f
  KZ_FIELD(MinLumpCarbon);
  KZ_FIELD(LumpCarbonInterval);
  KZ_FIELD(EnergyMode);
  KZ_FIELD(MaxCarbon);
  KZ_FIELD(MaxTb);
  KZ_FIELD(MaxDBE);
  KZ_FIELD(Spline_No);
  KZ_FIELD(Spline_Order);
  KZ_FIELD(ReactorType);
  KZ_FIELD(ARMMode);
  KZ_FIELD(ARMMinARORingNum);
  KZ_FIELD(ARMMinTotalRingNum);
  KZ_FIELD(ARMMinDBE);
  KZ_FIELD(ARMMinSCLength);
  KZ_FIELD(RefTemp);
  KZ_FIELD(TempDepartureFunctionMode);
  KZ_FIELD(ExcludeCore);
  KZ_FIELD(ExcludeSPC);
  KZ_FIELD(Spline_Prof);
  KZ_FIELD(RK4Cell_No);
  KZ_FIELD(ODESolverMode);
#undef KZ_FIELD
}

// Where a row's file lies.
enum class Place {
  Work,                // "KZRXRCfg.dat" in the working folder
  Nowhere,             // no file at all
  WorkDirectory,       // a folder of that name in the working folder, the file in TMPDIR
  WorkFifo,            // a FIFO of that name in the working folder
  WorkLinkToDevZero,   // a symbolic link of that name to /dev/zero
  WorkDanglingLink,    // a symbolic link of that name to nothing
  WorkUnreadable,      // a file of that name its owner may not read (not arranged for root)
  Temp,                // the file in TMPDIR, owner-writable only
  TempGroupWritable,   // ... writable by its group
  TempOtherWritable,   // ... writable by others
  TempOtherOwner,      // ... owned by another user (needs root to arrange)
  TempLink,            // a link in TMPDIR to a file of the current user elsewhere
};

struct FileCase {
  const char* label;
  std::string text;
  // The settings the reader leaves, as changes to the defaults.
  std::function<void(ReactorConfig&)> settings;
  // Text that one of the reader's notes, or what the search passed over,
  // holds; "" when there is none.
  const char* note = "";
  Place place = Place::Work;
  bool found = true;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.label; }

using Settings = std::function<void(ReactorConfig&)>;
const Settings kDefaults = [](ReactorConfig&) {};
Settings zones(std::vector<double> fractions) {
  return [fractions](ReactorConfig& c) {
    c.Spline_No = static_cast<int>(fractions.size());
    c.Spline_Prof = fractions;
  };
}
Settings equalZones(int n) {
  return [n](ReactorConfig& c) { set_zone_count(c, n); };
}

std::string long_exclusion_line() {
  // About 100 kB of names that match nothing, with real names at the start,
  // past the first 511 bytes and at the very end.
  std::string line = "ExcludeSPC h2";
  for (int i = 0; i < 5000; ++i) {
    line += " NOSUCH_" + std::to_string(i);
    if (i == 2500) line += " np_c10";
  }
  return line + " NH3\n";
}

const FileCase kFileCases[] = {
    // Search.
    {"no file anywhere", "", kDefaults, "", Place::Nowhere, false},
    {"an empty file counts as found", "", kDefaults},
    {"empty lines alone", "\n\n\r\n\n", kDefaults},
    {"a folder named like the file is passed over", "MaxTb 700\n", [](ReactorConfig& c) { c.MaxTb = 700; },
     "./KZRXRCfg.dat (a folder)", Place::WorkDirectory},
    {"a FIFO named like the file is passed over", "", kDefaults, "./KZRXRCfg.dat (a FIFO)", Place::WorkFifo, false},
    {"a link to /dev/zero is passed over", "", kDefaults, "./KZRXRCfg.dat (a symbolic link to a device)",
     Place::WorkLinkToDevZero, false},
    {"a dangling link is passed over", "", kDefaults, "./KZRXRCfg.dat (a symbolic link to nothing)",
     Place::WorkDanglingLink, false},
    {"a file that cannot be opened is passed over", "MaxTb 700\n", kDefaults,
     "./KZRXRCfg.dat (cannot be opened: Permission denied)", Place::WorkUnreadable, false},
    {"own file in TMPDIR", "MaxTb 700\n", [](ReactorConfig& c) { c.MaxTb = 700; }, "", Place::Temp},
    {"group-writable file in TMPDIR", "MaxTb 700\n", kDefaults, "(writable by others than its owner)",
     Place::TempGroupWritable, false},
    {"file in TMPDIR writable by others", "MaxTb 700\n", kDefaults, "(writable by others than its owner)",
     Place::TempOtherWritable, false},
    {"file in TMPDIR of another user", "MaxTb 700\n", kDefaults, "(owned by another user)", Place::TempOtherOwner,
     false},
    {"link in TMPDIR", "MaxTb 700\n", kDefaults, "(a symbolic link, and in this folder only the user's own file",
     Place::TempLink, false},

    // Lines and pieces.
    {"empty lines and leading blanks", "\n\n  MaxTb 700\n\n\t\n   MaxDBE 10\n\n\n",
     [](ReactorConfig& c) {
       c.MaxTb = 700;
       c.MaxDBE = 10;
     }},
    {"key in small letters", "spline_no 4\n", equalZones(4)},
    {"key in mixed letters", "rEfTeMp 700\n", [](ReactorConfig& c) { c.RefTemp = 700; }},
    {"equals sign joins key and value into one piece", "MaxTb=700\nMaxTb =700\n", [](ReactorConfig& c) { c.MaxTb = 0; },
     "line 1: 'MaxTb=700' is not a key and a value; did you mean MaxTb?"},
    {"comma and tab separate", "MaxTb,700\nMaxDBE\t10\nMaxCarbon , ,\t30\n",
     [](ReactorConfig& c) {
       c.MaxTb = 700;
       c.MaxDBE = 10;
       c.MaxCarbon = 30;
     }},
    {"key without value", "MaxTb\nMaxDBE  \t,\n", kDefaults, "line 2: key 'MaxDBE' without a value ignored"},
    {"comments and white space stay quiet", "# MaxTb 700\n#MaxDBE 10\n; MaxTb 700\n// MaxTb 700\n#\n \t,\n\f\n",
     kDefaults},
    {"unknown keys", "MaxTemp 700\nSpline 4\n", kDefaults, "line 2: unknown key 'Spline' ignored\n"},
    {"misspelt key", "MaxCarbn 8\n", kDefaults, "line 1: unknown key 'MaxCarbn' ignored; did you mean MaxCarbon?"},
    {"key with a colon", "# zones\n\nSpline_No: 2\n", kDefaults,
     "line 3: unknown key 'Spline_No:' ignored; did you mean Spline_No?"},
    {"one word is not a key and a value", "MaxCarbon=8\n", kDefaults,
     "line 1: 'MaxCarbon=8' is not a key and a value; did you mean MaxCarbon?"},
    {"carriage returns before line feeds", "MaxTb 700\r\nExcludeSPC H2 NH3\r\nMaxDBE 10\r\n",
     [](ReactorConfig& c) {
       c.MaxTb = 700;
       c.MaxDBE = 10;
       c.ExcludeSPC[0] = c.ExcludeSPC[kNH3] = 1;
     },
     "line 2: ExcludeSPC H2 refused: the block always carries H2"},
    {"carriage return at the end of the last line", "ExcludeSPC NH3\r",
     [](ReactorConfig& c) { c.ExcludeSPC[kNH3] = 1; }},
    {"carriage return inside a line stays in its piece", "ExcludeSPC NH3\r H2S\n",
     [](ReactorConfig& c) { c.ExcludeSPC[kH2S] = 1; },
     "line 1: ExcludeSPC NH3\\x0D ignored: no gas or molecular lump of that name"},
    {"100 kB exclusion line loses no name", long_exclusion_line(),
     [](ReactorConfig& c) { c.ExcludeSPC[0] = c.ExcludeSPC[kNP_C10] = c.ExcludeSPC[kNH3] = 1; },
     "line 1: ExcludeSPC NOSUCH_0 NOSUCH_1 NOSUCH_2 NOSUCH_3 NOSUCH_4 and 4995 more ignored"},
    {"long comment line hides no key", "#" + std::string(600, ' ') + "MaxTb 700\n", kDefaults},

    // Integers.
    // A fraction is cut; an exponent is refused, which cut would be
    // another number.
    {"real read as integer", "RefTemp 650.7\nMaxTb 1e400\n", [](ReactorConfig& c) { c.RefTemp = 650; },
     "line 1: RefTemp 650.7 read as 650\nline 2: MaxTb 1e400 refused: an integer setting takes no exponent, and cut "
     "at the 'e' it would read 1 (the default 800 stands)\n"},
    {"integers written with an exponent", "RK4Cell_No 1e9\nMaxCarbon 2E+3\nMaxDBE 1.5e1\nMaxTb 7e\n",
     [](ReactorConfig& c) { c.MaxTb = 7; },
     "line 1: RK4Cell_No 1e9 refused: an integer setting takes no exponent, and cut at the 'e' it would read 1 (the "
     "default 5 stands)\nline 2: MaxCarbon 2E+3 refused: an integer setting takes no exponent, and cut at the 'e' it "
     "would read 2 (the default 40 stands)\nline 3: MaxDBE 1.5e1 refused: an integer setting takes no exponent, and "
     "cut at the 'e' it would read 1 (the default 18 stands)\nline 4: MaxTb 7e read as 7\n"},
    {"not a number gives 0", "MaxTb abc\nMaxDBE 0x10\n",
     [](ReactorConfig& c) {
       c.MaxTb = 0;
       c.MaxDBE = 0;
     },
     "line 1: MaxTb abc read as 0: not a number\nline 2: MaxDBE 0x10 read as 0\n"},
    {"first value of the line", "MaxCarbon 30 35\n", [](ReactorConfig& c) { c.MaxCarbon = 30; }},
    {"last line stands", "MaxCarbon 30\nMaxCarbon 35\n", [](ReactorConfig& c) { c.MaxCarbon = 35; }},
    {"signs and digits up to the first other byte", "MaxTb +700K\nMaxDBE -3\n",
     [](ReactorConfig& c) {
       c.MaxTb = 700;
       c.MaxDBE = -3;
     },
     "line 1: MaxTb +700K read as 700\n"},
    {"32-bit limits", "MaxTb 2147483647\nMaxDBE -2147483648\n",
     [](ReactorConfig& c) {
       c.MaxTb = INT_MAX;
       c.MaxDBE = INT_MIN;
     }},
    {"beyond 32 bits counts as not given", "MaxTb 2147483648\nMaxDBE -2147483649\nMaxCarbon 99999999999999999999\n",
     kDefaults, "line 3: MaxCarbon 99999999999999999999 refused: not a 32-bit integer"},

    // Zone fractions.
    {"fractions over two lines", "Spline_No 3\nSpline_Prof 0.5\nSpline_Prof 0.3 0.2\n", zones({0.5, 0.3, 0.2})},
    {"fractions before the zone count", "Spline_Prof 0.5\nSpline_Prof 0.3 0.2\nSpline_No 3\n", zones({0.5, 0.3, 0.2})},
    {"two full lists are one list too long", "Spline_Prof 0.5 0.3 0.2\nSpline_Prof 0.5 0.3 0.2\n", equalZones(3),
     "Spline_Prof refused: 6 values for 3 zones; the zones keep equal lengths"},
    {"decimal commas make six values", "Spline_Prof 0,48 0,32 0,2\n", equalZones(3), "6 values for 3 zones"},
    {"sum off by 1e-4", "Spline_Prof 0.3333 0.3333 0.3333\n", equalZones(3), "the fractions sum to 0.9999, not 1"},
    {"exact fractions", "Spline_Prof 0.25 0.25 0.5\n", zones({0.25, 0.25, 0.5})},
    {"negative fraction refused", "Spline_No 2\nSpline_Prof 1.5 -0.5\n", equalZones(2),
     "the fraction -0.5 is not above 0"},
    {"negative fraction among three", "Spline_Prof -1 1 1\n", equalZones(3), "the fraction -1 is not above 0"},
    {"huge fractions of opposite signs", "Spline_Prof 1e308 -1e308 1\n", equalZones(3), "-1e+308 is not above 0"},
    {"count differs from the zones", "Spline_No 2\nSpline_Prof 0.5 0.3 0.2\n", equalZones(2), "3 values for 2 zones"},
    {"real forms", "Spline_No 4\nSpline_Prof 25e-2 +.125 1.25E-1x 500e-3\n", zones({0.25, 0.125, 0.125, 0.5})},
    {"zero fraction refused", "Spline_No 2\nSpline_Prof 1 0e-999\n", equalZones(2), "the fraction 0 is not above 0"},
    {"underflow refused as out of range", "Spline_No 2\nSpline_Prof 0.5 0.5 1e-400\n", equalZones(2),
     "line 2: Spline_Prof 1e-400 refused: out of range; the zones keep equal lengths\n"},
    {"overflow refused as out of range", "Spline_No 2\nSpline_Prof 1 -1e400\n", equalZones(2),
     "line 2: Spline_Prof -1e400 refused: out of range"},
    {"subnormal fraction kept", "Spline_No 2\nSpline_Prof 1 1e-310\n", zones({1.0, 1e-310})},
    {"inf reads as 0", "Spline_No 2\nSpline_Prof inf 1\n", equalZones(2), "0 is not above 0"},
    {"nan reads as 0", "Spline_No 2\nSpline_Prof 1 nan\n", equalZones(2), "0 is not above 0"},
    {"hex fraction reads its leading 0", "Spline_No 2\nSpline_Prof 0x1p-1 1\n", equalZones(2), "0 is not above 0"},

    // Exclusion lists.
    {"species names in any case", "ExcludeSPC nh3 CR_A6_1SS1_C9 NOSUCH h2s\n",
     [](ReactorConfig& c) { c.ExcludeSPC[kNH3] = c.ExcludeSPC[kH2S] = 1; },
     "line 1: ExcludeSPC CR_A6_1SS1_C9 NOSUCH ignored: no gas or molecular lump of that name"},
    {"core named twice on two lines", "ExcludeCore np NP\nExcludeCore Np a6_1\n",
     [](ReactorConfig& c) { c.ExcludeCore[kCoreNP] = c.ExcludeCore[kCoreA6_1] = 1; }},
    {"a core is not a species", "ExcludeSPC NP NN1\nExcludeCore NP_C10\n", kDefaults,
     "line 2: ExcludeCore NP_C10 ignored: no core of that name"},

    // Values the block cannot use count as not given.
    {"zone counts out of range", "Spline_No 0\nSpline_No -1\nSpline_No 51\n", equalZones(3),
     "line 3: Spline_No 51 refused: outside 1 .. 50"},
    {"largest zone count", "Spline_No 50\n", equalZones(50)},
    {"refused zone count keeps the earlier line", "Spline_No 4\nSpline_No 0\n", equalZones(4),
     "line 2: Spline_No 0 refused"},
    {"spline orders out of range", "Spline_Order 0\nSpline_Order 21\n", kDefaults,
     "Spline_Order 21 refused: outside 1 .. 20"},
    {"spline order limits", "Spline_Order 20\n", [](ReactorConfig& c) { c.Spline_Order = 20; }},
    {"lumping steps below 1", "MinLumpCarbon 0\nLumpCarbonInterval 0\nLumpCarbonInterval -4\n", kDefaults,
     "line 1: MinLumpCarbon 0 refused: below 1"},
    // A value without digits reads as 0: refused as no number where 0 is.
    {"words where numbers belong", "MinLumpCarbon abc\nSpline_No x\nRefTemp warm\nMaxTb abc\n",
     [](ReactorConfig& c) { c.MaxTb = 0; },
     "line 1: MinLumpCarbon abc refused: not a number (the default 19 stands)\nline 2: Spline_No x refused: not a "
     "number (the default 3 stands)\nline 3: RefTemp warm refused: not a number (the default 644 stands)\nline 4: "
     "MaxTb abc read as 0: not a number\n"},
    {"lumping steps of 1", "MinLumpCarbon 1\nLumpCarbonInterval 1\n",
     [](ReactorConfig& c) { c.MinLumpCarbon = c.LumpCarbonInterval = 1; }},
    {"modes outside 0 and 1", "ReactorType 2\nReactorType -1\nEnergyMode 2\nEnergyMode -1\n", kDefaults,
     "line 4: EnergyMode -1 refused: outside 0 .. 1"},
    {"modes 1 and 0", "ReactorType 1\nEnergyMode 0\n",
     [](ReactorConfig& c) {
       c.ReactorType = 1;
       c.EnergyMode = 0;
     }},
    // A value refused says what stands instead: the default, or the value
    // of the line that last set the key, before or after it.
    {"no Runge-Kutta steps", "RK4Cell_No 0\nRK4Cell_No -5\nRK4Cell_No abc\n", kDefaults,
     "line 1: RK4Cell_No 0 refused: below 1 (the default 5 stands)\nline 2: RK4Cell_No -5 refused: below 1 (the "
     "default 5 stands)\nline 3: RK4Cell_No abc refused: not a number (the default 5 stands)\n"},
    {"a refused value after and before a value taken", "RK4Cell_No 7\nRK4Cell_No 0\nSpline_No 0\nSpline_No 4\n",
     [](ReactorConfig& c) {
       c.RK4Cell_No = 7;
       set_zone_count(c, 4);
     },
     "line 2: RK4Cell_No 0 refused: below 1 (7 of line 1 stands)\nline 3: Spline_No 0 refused: outside 1 .. 50 (4 of "
     "line 4 stands)\n"},
    {"reference temperature of 0 K or less", "RefTemp 0\nRefTemp -5\n", kDefaults, "line 2: RefTemp -5 refused"},
    {"negative solver mode", "ODESolverMode 0\nODESolverMode -3\n", kDefaults, "line 2: ODESolverMode -3 taken as 1"},
    // Modes of 0 and any other value: one other than 1 is said.
    {"modes other than 0 and 1 taken as 1", "ODESolverMode 2\nARMMode 7\nTempDepartureFunctionMode -1\n",
     [](ReactorConfig& c) { c.ARMMode = c.TempDepartureFunctionMode = 1; },
     "line 1: ODESolverMode 2 taken as 1: any value other than 0 is the march with the integrator\nline 2: ARMMode 7 "
     "taken as 1: any value other than 0 is the fragment mode\nline 3: TempDepartureFunctionMode -1 taken as 1: any "
     "value other than 0 is the thermochemistry at each point's temperature\n"},
    {"modes of 1 and 0 said nothing of", "ODESolverMode 1\nARMMode 1\nTempDepartureFunctionMode 1\nARMMode 0\n",
     [](ReactorConfig& c) { c.TempDepartureFunctionMode = 1; }},
    {"a note shows bytes outside printable text escaped", "Spline_No 0\x01\n", kDefaults,
     "line 1: Spline_No 0\\x01 refused"},
    {"a note shows the start of a long piece", "Spline_No 9" + std::string(60, '0') + "\n", kDefaults,
     "Spline_No 9000000000000000000000000000000000000000... refused"},

    // A byte-order mark.
    {"byte-order mark before the first key", "\xEF\xBB\xBFMaxTb 700\n", [](ReactorConfig& c) { c.MaxTb = 700; }},
    {"byte-order mark before a later key is part of it", "MaxDBE 10\n\xEF\xBB\xBFMaxTb 700\n",
     [](ReactorConfig& c) { c.MaxDBE = 10; }, "line 2: unknown key '\\xEF\\xBB\\xBFMaxTb' ignored\n"},
    {"solver mode 0", "ODESolverMode 0\n", [](ReactorConfig& c) { c.ODESolverMode = 0; }},

    // The fragment mode's selection keys: ignored in the lumping mode, and
    // said at the line whose value stands (the README's table of keys reads
    // them in the fragment mode without a note).
    {"fragment keys in the lumping mode", "ARMMinDBE 10\nMaxTb 700\nARMMinSCLength 2\nARMMinSCLength 3\n",
     [](ReactorConfig& c) {
       c.ARMMinDBE = 10;
       c.MaxTb = 700;
       c.ARMMinSCLength = 3;
     },
     "line 1: ARMMinDBE 10 ignored: it sets which molecules the fragment mode carries as fragments, and ARMMode 0 is "
     "the lumping mode\nline 4: ARMMinSCLength 3 ignored: it sets which molecules the fragment mode carries as "
     "fragments, and ARMMode 0 is the lumping mode\n"},
};

class ReactorConfigFileTest : public FreshDirTest {
 protected:
  std::string modelDir() const { return workDir + "/models"; }

  // Places text as the row says; false when the row cannot be arranged here.
  bool place(const FileCase& c) {
    const std::string name = kReactorConfigFile;
    const std::string inTemp = tempDir + "/" + name;
    switch (c.place) {
      case Place::Work:
        write_file(name, c.text);
        return true;
      case Place::Nowhere:
        return true;
      case Place::WorkDirectory:
        std::filesystem::create_directory(name);
        write_owned(inTemp, c.text, 0600);
        return true;
      case Place::WorkFifo:
        return mkfifo(name.c_str(), 0600) == 0;
      case Place::WorkLinkToDevZero:
        std::filesystem::create_symlink("/dev/zero", name);
        return true;
      case Place::WorkDanglingLink:
        std::filesystem::create_symlink("no-such-file", name);
        return true;
      case Place::WorkUnreadable:
        if (geteuid() == 0) return false;
        write_owned(name, c.text, 0200);
        return true;
      case Place::Temp:
        write_owned(inTemp, c.text, 0644);
        return true;
      case Place::TempGroupWritable:
        write_owned(inTemp, c.text, 0664);
        return true;
      case Place::TempOtherWritable:
        write_owned(inTemp, c.text, 0646);
        return true;
      case Place::TempOtherOwner:
        if (geteuid() != 0) return false;
        write_owned(inTemp, c.text, 0644);
        return chown(inTemp.c_str(), 65534, 65534) == 0;  // nobody
      case Place::TempLink:
        write_owned("elsewhere.dat", c.text, 0644);
        std::filesystem::create_symlink(workDir + "/elsewhere.dat", inTemp);
        return true;
    }
    return false;
  }

  // Why place cannot arrange a row here.
  static const char* unarranged(Place p) {
    switch (p) {
      case Place::WorkUnreadable:
        return "cannot be arranged when run as root, who opens any file";
      case Place::TempOtherOwner:
        return "cannot be arranged here (files of another user need root)";
      default:
        return "cannot be arranged here";
    }
  }

  static void write_owned(const std::string& path, const std::string& text, mode_t mode) {
    write_file(path, text);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }

  // What the block does with its folders: search, read and parse; notes
  // receives what the search passed over and the reader's notes.
  bool read(ReactorConfig& config, std::vector<std::string>* notes = nullptr) {
    ConfigKeys keys;
    keys["LEFT OVER"] = 99;
    fill_config_keys(keys);
    ConfigSearch found = search_reactor_config({{".", false}, {modelDir(), false}, {tempDir + "/", true}});
    if (notes) {
      *notes = found.passedOver;
      notes->insert(notes->end(), found.notes.begin(), found.notes.end());
    }
    if (!found.path.empty()) {
      const ConfigNames names{kCores, kCoreCount, kSpecies, kMolecularCount};
      parse_reactor_config(found.text, keys, names, config, notes);
    }
    EXPECT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys.count("LEFT OVER"), 0u);
    return !found.path.empty();
  }
};

class ReactorConfigFileRows : public ReactorConfigFileTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReactorConfigFileRows, Settings) {
  const FileCase& c = GetParam();
  if (!place(c)) GTEST_SKIP() << unarranged(c.place);
  std::unique_ptr<ReactorConfig> config = new_reactor_config(kCoreCount, kMolecularCount);
  std::vector<std::string> notes;
  EXPECT_EQ(read(*config, &notes), c.found);
  std::unique_ptr<ReactorConfig> want = new_reactor_config(kCoreCount, kMolecularCount);
  c.settings(*want);
  expect_same(*config, *want);
  std::string all;
  for (const std::string& n : notes) all += n + "\n";
  if (*c.note == '\0')
    EXPECT_EQ(all, "");
  else
    EXPECT_NE(all.find(c.note), std::string::npos) << all;
}

std::string row_name(const ::testing::TestParamInfo<FileCase>& info) {
  std::string name = info.param.label;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReactorConfigFileRows, ::testing::ValuesIn(kFileCases), row_name);

TEST_F(ReactorConfigFileTest, KeysAreTheFileKeysUpperCased) {
  ConfigKeys keys;
  fill_config_keys(keys);
  const char* const expected[] = {"MINLUMPCARBON", "LUMPCARBONINTERVAL", "ENERGYMODE", "MAXCARBON", "MAXTB",
                                  "MAXDBE", "SPLINE_NO", "SPLINE_ORDER", "REACTORTYPE", "SPLINE_PROF",
                                  "RK4CELL_NO", "ARMMODE", "ARMMINARORINGNUM", "ARMMINTOTALRINGNUM",
                                  "ARMMINDBE", "ARMMINSCLENGTH", "REFTEMP", "TEMPDEPARTUREFUNCTIONMODE",
                                  "ODESOLVERMODE", "EXCLUDECORE", "EXCLUDESPC"};
  ASSERT_EQ(keys.size(), 21u);
  for (int code = 0; code < 21; ++code) EXPECT_EQ(keys.at(expected[code]), code) << expected[code];
}

// Each test folder holds its own setting of MaxTb: 1 working, 2 model,
// 3 temporary folder.
TEST_F(ReactorConfigFileTest, SearchOrderIsWorkingThenModelThenTemporaryFolder) {
  std::filesystem::create_directory(modelDir());
  struct Order {
    bool work, model, temp;
    int maxTb;
  };
  const Order orders[] = {
      {true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3}, {true, false, true, 1},
      {false, true, false, 2},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(::testing::Message() << o.work << o.model << o.temp);
    std::filesystem::remove(kReactorConfigFile);
    std::filesystem::remove(modelDir() + "/" + kReactorConfigFile);
    std::filesystem::remove(tempDir + "/" + kReactorConfigFile);
    if (o.work) write_file(kReactorConfigFile, "MaxTb 1\n");
    if (o.model) write_file(modelDir() + "/" + kReactorConfigFile, "MaxTb 2\n");
    if (o.temp) write_owned(tempDir + "/" + kReactorConfigFile, "MaxTb 3\n", 0600);
    std::unique_ptr<ReactorConfig> config = new_reactor_config(kCoreCount, kMolecularCount);
    EXPECT_TRUE(read(*config));
    EXPECT_EQ(config->MaxTb, o.maxTb);
  }
}

// A folder given twice (the model folder at its default ".") is tried, and
// what it holds passed over, once.
TEST_F(ReactorConfigFileTest, PathsJoinFolderAndNameWithOneSlash) {
  write_owned(tempDir + "/" + kReactorConfigFile, "", 0600);
  const std::string expected = tempDir + "/" + kReactorConfigFile;
  EXPECT_EQ(search_reactor_config({{"", false}, {tempDir, true, "temp"}}).path, expected);
  EXPECT_EQ(search_reactor_config({{"", false}, {tempDir, true, "temp"}}).role, std::string("temp"));
  EXPECT_EQ(search_reactor_config({{tempDir + "/", false}}).path, expected);
  EXPECT_EQ(search_reactor_config({{""}, {"no-such-folder"}}).path, "");
  std::filesystem::create_directory(kReactorConfigFile);
  const ConfigSearch twice = search_reactor_config({{"."}, {"./"}, {"no-such-folder"}});
  EXPECT_EQ(twice.path, "");
  EXPECT_EQ(twice.passedOver, std::vector<std::string>{"./KZRXRCfg.dat (a folder)"});
}

// The first hook says where the settings came from (and what was passed
// over on the way), then the grid in use, then the reader's notes.  Any
// file replaces the built-in zone lengths, an empty one too.
TEST_F(ReactorConfigFileTest, FirstHookSaysTheSettingsAndTheGrid) {
  struct Said {
    const char* label;
    std::function<void()> arrange;
    std::vector<std::string> lines;
  };
  const std::string inTemp = tempDir + "/" + kReactorConfigFile;
  const Said rows[] = {
      {"built-in",
       [] {},
       {"built-in settings: no KZRXRCfg.dat in the working folder, the model folder or the temporary folder",
        "grid: lumping mode, 3 zones of 3 points, zone ends at Z 0.48 0.8 1"}},
      {"an empty file",
       [] { write_file(kReactorConfigFile, ""); },
       {"settings from ./KZRXRCfg.dat (the working folder)",
        "grid: lumping mode, 3 zones of 3 points, zone ends at Z 0.333333 0.666667 1"}},
      {"a folder passed over, a file of its own zones read",
       [&] {
         std::filesystem::create_directory(kReactorConfigFile);
         write_owned(inTemp,
                     rxtest::small_config(true, "Spline_No 2\nSpline_Order 1\nSpline_Prof 0.25 0.75\nMaxCarbn 8\n"),
                     0600);
       },
       {"settings from " + inTemp + " (the temporary folder); passed over ./KZRXRCfg.dat (a folder)",
        "grid: fragment mode, 2 zones of 2 points, zone ends at Z 0.25 1",
        "KZRXRCfg.dat: line 8: unknown key 'MaxCarbn' ignored; did you mean MaxCarbon?"}},
      {"only a dangling link",
       [] { std::filesystem::create_symlink("gone.dat", kReactorConfigFile); },
       {"built-in settings: no KZRXRCfg.dat to read in the working folder, the model folder or the temporary "
        "folder; passed over ./KZRXRCfg.dat (a symbolic link to nothing)",
        "grid: lumping mode, 3 zones of 3 points, zone ends at Z 0.48 0.8 1"}},
  };
  for (const Said& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove(kReactorConfigFile);
    std::filesystem::remove(inTemp);
    row.arrange();
    rxtest::ReactorSheet s;
    ASSERT_NE(s.block, nullptr);
    std::vector<std::string> said;
    s.sheet.set_progress([&said](const ZELEOBlockImpl&, const std::string& line) { said.push_back(line); });
    ASSERT_TRUE(s.declare()) << s.errors();
    EXPECT_EQ(said, row.lines);
  }
}

TEST(ReactorConfigRecord, DefaultsAndZoneCounts) {
  std::unique_ptr<ReactorConfig> config = new_reactor_config(3, 7);
  EXPECT_EQ(config->ExcludeCore, std::vector<int>(3, 0));
  EXPECT_EQ(config->ExcludeSPC, std::vector<int>(7, 0));
  EXPECT_EQ(config->Spline_No, 3);
  EXPECT_EQ(config->Spline_Prof, std::vector<double>(3, 1.0 / 3));

  set_zone_count(*config, 5);
  EXPECT_EQ(config->Spline_Prof, std::vector<double>(5, 0.2));
  set_zone_count(*config, 0);
  EXPECT_EQ(config->Spline_No, 0);
  EXPECT_TRUE(config->Spline_Prof.empty());
  set_zone_count(*config, -2);
  EXPECT_EQ(config->Spline_No, 0);
  EXPECT_TRUE(config->Spline_Prof.empty());
}

// Where two names are equal after upper-casing, the later one stands; a
// list shorter than the names (or no names at all) is never written past.
TEST(ReactorConfigParse, NameListsAndFlagListsOfOtherSizes) {
  ConfigKeys keys;
  fill_config_keys(keys);
  const std::string species[] = {"ab", "AB", "cd"};
  ReactorConfig config;
  config.ExcludeSPC.assign(1, 0);
  parse_reactor_config("ExcludeSPC aB CD\nExcludeCore x\n", keys, ConfigNames{nullptr, 5, species, 3}, config);
  EXPECT_EQ(config.ExcludeSPC, std::vector<int>{0});
  EXPECT_TRUE(config.ExcludeCore.empty());

  config.ExcludeSPC.assign(3, 0);
  parse_reactor_config("ExcludeSPC aB\n", keys, ConfigNames{nullptr, 0, species, 3}, config);
  EXPECT_EQ(config.ExcludeSPC, (std::vector<int>{0, 1, 0}));
}

// The reader keeps its first notes and counts the rest; a file longer than
// 1 MiB is read up to there, and a note says so.
TEST_F(ReactorConfigFileTest, NotesAreCappedAndALongFileIsCut) {
  ConfigKeys keys;
  fill_config_keys(keys);
  std::string text;
  for (int i = 0; i < kMaxConfigNotes + 5; ++i) text += "RefTemp 0\n";
  ReactorConfig config;
  std::vector<std::string> notes;
  parse_reactor_config(text, keys, ConfigNames{}, config, &notes);
  ASSERT_EQ(notes.size(), static_cast<std::size_t>(kMaxConfigNotes) + 1);
  EXPECT_EQ(notes.front(), "line 1: RefTemp 0 refused: below 1 (the default 644 stands)");
  EXPECT_EQ(notes.back(), "5 more notes not shown");

  for (const std::size_t size : {kMaxConfigFileBytes, kMaxConfigFileBytes + 7}) {
    write_file("long.dat", "MaxTb 700\n" + std::string(size - 10, '#'));
    notes.clear();
    ASSERT_TRUE(read_reactor_config_text("long.dat", false, text, &notes));
    EXPECT_EQ(text.size(), kMaxConfigFileBytes);
    EXPECT_EQ(notes, size > kMaxConfigFileBytes ? std::vector<std::string>{"longer than 1 MiB: the rest was not read"}
                                                : std::vector<std::string>{});
  }
  EXPECT_FALSE(read_reactor_config_text("no-such.dat", false, text, &notes));
}

// "KZModel.cfg" counts only as a regular file and is read up to 1 MiB.
// Each case builds a block in a child process, which a hang (open of a
// FIFO) or an endless file (/dev/zero) cannot outlast: the alarm and, where
// no sanitizer reserves address space, a memory limit end it.
class ModelConfigFileTest : public FreshDirTest {
 protected:
  // Builds a block and writes its model folder; ends the process.
  [[noreturn]] static void build_block_and_exit() {
    alarm(60);
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit limit{rlim_t{4} << 30, rlim_t{4} << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    {
      std::unique_ptr<KZEORXRPar> block(new KZEORXRPar("P1"));
      std::fprintf(stderr, "modelDir=[%s]\n", block->modelDir.c_str());
    }
    std::exit(0);
  }

  // Expects construction to return with the given model folder (a pattern).
  static void expect_model_dir(const std::string& modelDir) {
    EXPECT_EXIT(build_block_and_exit(), ::testing::ExitedWithCode(0), "modelDir=\\[" + modelDir + "\\]");
  }
};

TEST_F(ModelConfigFileTest, OnlyARegularFileIsReadAndOnlyItsFirstMebibyte) {
  std::filesystem::create_directory("KZModel.cfg");
  expect_model_dir("\\.");
  std::filesystem::remove("KZModel.cfg");

  ASSERT_EQ(mkfifo("KZModel.cfg", 0600), 0);
  expect_model_dir("\\.");
  std::filesystem::remove("KZModel.cfg");

  std::filesystem::create_symlink("/dev/zero", "KZModel.cfg");
  expect_model_dir("\\.");
  std::filesystem::remove("KZModel.cfg");

  // A link to a regular file is followed.
  write_file("real.cfg", "modeldir /linked\n");
  std::filesystem::create_symlink("real.cfg", "KZModel.cfg");
  expect_model_dir("/linked");
  std::filesystem::remove("KZModel.cfg");

  const std::string filler = "#" + std::string((std::size_t{1} << 20) - 20, ' ') + "\n";
  write_file("KZModel.cfg", "modeldir /early\n" + filler + "modeldir /late\n");
  expect_model_dir("/early");
}

TEST_F(ModelConfigFileTest, TextIsCutAtTheCap) {
  write_file("big.txt", std::string(100, 'x'));
  std::string text;
  ASSERT_TRUE(read_text_file("big.txt", 64, text));
  EXPECT_EQ(text, std::string(64, 'x'));
  ASSERT_TRUE(read_text_file("big.txt", 1000, text));
  EXPECT_EQ(text.size(), 100u);
  EXPECT_FALSE(read_text_file("no-such.txt", 1000, text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(read_text_file(std::string("big.txt\0x", 9), 1000, text));
}

}  // namespace
