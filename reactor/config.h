// ReactorConfig: the settings of the reactor block's optional configuration
// file "KZRXRCfg.dat", one field per key, with the defaults a block has
// when the file does not set the key; and the file's reader.
//
// The file is plain text, one key and its values per line; blanks, tabs and
// commas separate; keys ignore letter case; lines that do not start with a
// key are passed over (and noted, unless blank or a comment).  The reader
// is split in two: here a pure parse of the file's text into a record
// (parse_reactor_config), which touches no file; in config_search.h the
// search for the file in the working folder, the model folder and the
// temporary folder (search_reactor_config).  KZEORXR::read_reactor_config
// joins them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ReactorConfig {
  int MinLumpCarbon = 19;       // lumping: every species below this carbon number is carried
  int LumpCarbonInterval = 4;   // lumping: step of the carried carbon numbers from MinLumpCarbon on
  int EnergyMode = 1;           // 0 constant temperature, 1 energy balance
  int MaxCarbon = 40;           // molecular species with more carbon atoms are excluded
  int MaxTb = 800;              // ... with a higher normal boiling point (K)
  int MaxDBE = 18;              // ... with a larger double-bond equivalent
  int Spline_No = 3;            // zones, 1 .. kMaxZones
  int Spline_Order = 2;         // collocation points per zone minus one, 1 .. kMaxSplineOrder
  int ReactorType = 0;          // 0 axial bed, 1 radial bed
  int ARMMode = 0;              // 0 carbon-number lumping, any other value fragments
  int ARMMinARORingNum = 4;     // fragment limits of the species selection
  int ARMMinTotalRingNum = 4;
  int ARMMinDBE = 13;
  int ARMMinSCLength = 0;       // longest side chain that keeps a molecule individual
  int RefTemp = 644;            // K, the reaction thermochemistry's temperature
  int TempDepartureFunctionMode = 0;  // 0 thermochemistry at RefTemp, else at each point's temperature
  std::vector<int> ExcludeCore;       // coreCount flags, 1 = every species of the core excluded
  std::vector<int> ExcludeSPC;        // molecularCount flags, 1 = the species excluded
  std::vector<double> Spline_Prof;    // Spline_No zone length fractions
  int RK4Cell_No = 5;           // Runge-Kutta steps per interval of the march (ODESolverMode 0)
  int ODESolverMode = 1;        // march: 0 Runge-Kutta steps, 1 the ODE integrator
};

// Largest grids the reader accepts.  With them every count of the block
// (variables, equations, nonzeros of the whole network) fits in 32 bits.
constexpr int kMaxZones = 50;
constexpr int kMaxSplineOrder = 20;

// A record with every default: ExcludeCore of coreCount and ExcludeSPC of
// molecularCount zeros, Spline_Prof three fractions of 1/3.
std::unique_ptr<ReactorConfig> new_reactor_config(int coreCount, int molecularCount);

// Spline_No = zoneCount and Spline_Prof = zoneCount fractions of
// 1/zoneCount (none for 0).  A negative count is taken as 0.
void set_zone_count(ReactorConfig& config, int zoneCount);

// The 21 keys of the file, upper-cased, with their codes 0 .. 20.
using ConfigKeys = std::map<std::string, int>;
// Empties keys, then enters the 21 keys.
void fill_config_keys(ConfigKeys& keys);

// What the parse needs to turn names into positions: the core names and the
// names of the first molecularCount species (gases and molecular lumps).
struct ConfigNames {
  const std::string* coreNames = nullptr;
  int coreCount = 0;
  const std::string* speciesNames = nullptr;
  int molecularCount = 0;
};

// Reads the file's text into config, as the reader does once the file is
// open: line by line (a carriage return before a line feed, or at the end
// of the last line, belongs to the line end; a UTF-8 byte-order mark before
// the first line is passed over), integer keys take the first value of
// their last line, "Spline_Prof" values of all lines make one list,
// "ExcludeCore" and "ExcludeSPC" set the flags of the names they find
// (letter case ignored).  After the text: set_zone_count with Spline_No,
// then the list replaces the equal fractions when it has exactly Spline_No
// finite values above 0 summing to 1 within 1e-8.
//
// A value that would make the block unusable counts as not given, and the
// field keeps what it held: Spline_No outside 1 .. kMaxZones, Spline_Order
// outside 1 .. kMaxSplineOrder, MinLumpCarbon, LumpCarbonInterval or
// RK4Cell_No below 1, ReactorType or EnergyMode other than 0 and 1, RefTemp
// of 0 or less.  So does an integer written with an exponent ("1e9"), which
// read from its start would be cut at the 'e', and one outside the 32-bit
// range.  ARMMode, TempDepartureFunctionMode and ODESolverMode take 0 for
// one thing and any other value for the other: a value other than 0 and 1
// is stored as 1.  Numbers are read without the locale.
//
// A "Spline_Prof" value beyond the range of a double, or a nonzero one
// that would read as 0 (1e400, 1e-400; not a subnormal such as 1e-310), is
// refused as out of range, and with it the whole list.
//
// notes, when given, receives one line for each value refused, with the
// value that stands instead ("line 3: Spline_No 0 refused: outside 1 .. 50
// (the default 3 stands)", or "(4 of line 2 stands)"), or taken as another
// ("line 4: ODESolverMode 2 taken as 1: ..."), for an integer value read
// from the start of its piece only ("RefTemp 650.7 read as 650") or not a
// number at all (read as 0), for a "Spline_Prof" list that was
// dropped, for exclusion names that match nothing and for H2 in an
// exclusion list (the block carries H2 whatever the list says), and for
// each line passed over that is neither blank nor a comment (its first
// piece starting with '#', ';' or "//"): "line 3: unknown key 'MaxCarbn'
// ignored", "line 4: 'MaxCarbon=8' is not a key and a value", "line 5: key
// 'MaxTb' without a value ignored"; and, in the lumping mode (ARMMode 0),
// for each key of the fragment mode's selection the file sets (at the line
// whose value stands): "line 6: ARMMinDBE 10 ignored: ...".  The first
// kMaxConfigNotes of them, then one line that counts the rest.
void parse_reactor_config(const std::string& text, const ConfigKeys& keys, const ConfigNames& names,
                          ReactorConfig& config, std::vector<std::string>* notes = nullptr);
constexpr int kMaxConfigNotes = 20;

// The file's name.
constexpr const char* kReactorConfigFile = "KZRXRCfg.dat";
