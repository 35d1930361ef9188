// The parse of the configuration file's text into a ReactorConfig, with its
// reading of numbers, its suggestions for a mistyped key and its notes; it
// reads no file (the search for the file is config_search.cpp).
#include "reactor/config.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "shell/block_type.h"
#include "shell/strings.h"

namespace {

// The keys of the file; a key's position is its code.
const char* const kKeyTexts[] = {
    "MinLumpCarbon",      // 0
    "LumpCarbonInterval",
    "EnergyMode",
    "MaxCarbon",
    "MaxTb",
    "MaxDBE",             // 5
    "Spline_No",
    "Spline_Order",
    "ReactorType",
    "Spline_Prof",
    "RK4Cell_No",         // 10
    "ARMMode",
    "ARMMinARORingNum",
    "ARMMinTotalRingNum",
    "ARMMinDBE",
    "ARMMinSCLength",     // 15
    "RefTemp",
    "TempDepartureFunctionMode",
    "ODESolverMode",
    "ExcludeCore",
    "ExcludeSPC",         // 20
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeyTexts / sizeof kKeyTexts[0]);
static_assert(kKeyCount == 21, "the file has 21 keys");

constexpr int kSplineProfCode = 9;
// The keys of the fragment mode's selection, ARMMinARORingNum to
// ARMMinSCLength: nothing reads them in the lumping mode (ARMMode 0).
constexpr int kFirstFragmentCode = 12;
constexpr int kLastFragmentCode = 15;
constexpr int kODESolverModeCode = 18;
constexpr int kExcludeCoreCode = 19;
constexpr int kExcludeSPCCode = 20;

// An integer key: its field and the values the block can work with; any
// other value counts as not given.
struct IntegerKey {
  int ReactorConfig::*field;
  int low;
  int high;
};
constexpr int kAny = INT_MIN;
constexpr int kMax = INT_MAX;
// By code; the three list keys have no field.
const IntegerKey kIntegerKeys[kKeyCount] = {
    {&ReactorConfig::MinLumpCarbon, 1, kMax},
    {&ReactorConfig::LumpCarbonInterval, 1, kMax},
    {&ReactorConfig::EnergyMode, 0, 1},
    {&ReactorConfig::MaxCarbon, kAny, kMax},
    {&ReactorConfig::MaxTb, kAny, kMax},
    {&ReactorConfig::MaxDBE, kAny, kMax},
    {&ReactorConfig::Spline_No, 1, kMaxZones},
    {&ReactorConfig::Spline_Order, 1, kMaxSplineOrder},
    {&ReactorConfig::ReactorType, 0, 1},
    {nullptr, 0, 0},  // Spline_Prof
    {&ReactorConfig::RK4Cell_No, 1, kMax},
    {&ReactorConfig::ARMMode, kAny, kMax},
    {&ReactorConfig::ARMMinARORingNum, kAny, kMax},
    {&ReactorConfig::ARMMinTotalRingNum, kAny, kMax},
    {&ReactorConfig::ARMMinDBE, kAny, kMax},
    {&ReactorConfig::ARMMinSCLength, kAny, kMax},
    {&ReactorConfig::RefTemp, 1, kMax},
    {&ReactorConfig::TempDepartureFunctionMode, kAny, kMax},
    {&ReactorConfig::ODESolverMode, kAny, kMax},  // a negative value is stored as 1
    {nullptr, 0, 0},  // ExcludeCore
    {nullptr, 0, 0},  // ExcludeSPC
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a real from the start of piece into value, without the locale:
// white space, an optional sign, digits with an optional decimal point (at
// least one digit), an optional exponent (e or E, an optional sign,
// digits).  Reading stops at the first byte that cannot continue the
// number, so "inf", "nan" and "0x1p3" give 0, 0 and 0 (the leading "0").  A
// piece that does not begin with a number gives 0.  False, value 0, when
// the number is beyond the range of a double or so small that it would
// read as 0 although it is not (a subnormal value is read as it is).
bool read_real(const std::string& piece, double& value) {
  value = 0.0;
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end && is_blank_byte(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  const char* const start = p;
  bool anyDigit = false;
  for (; p < end && is_digit(*p); ++p) anyDigit = true;
  if (p < end && *p == '.') {
    ++p;
    for (; p < end && is_digit(*p); ++p) anyDigit = true;
  }
  if (!anyDigit) return true;

  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && is_digit(*q)) {
      while (q < end && is_digit(*q)) ++q;
      p = q;
    }
  }

  double read = 0.0;
  const std::from_chars_result result = std::from_chars(start, p, read, std::chars_format::general);
  // from_chars answers out of range for an overflow and for a nonzero
  // number that underflows to 0, never for a subnormal result.
  if (result.ec == std::errc::result_out_of_range) return false;
  if (result.ec != std::errc()) return true;
  value = negative ? -read : read;
  return true;
}

// Upper-cased name to position, for the first count names; where two names
// are equal after upper-casing, the later position stands.
using NameMap = std::unordered_map<std::string, int>;
NameMap make_name_map(const std::string* names, int count) {
  NameMap map;
  if (!names) return map;
  for (int i = 0; i < count; ++i) map[to_upper(names[i])] = i;
  return map;
}

// Sets the flag of every value that names an entry of the map.
void flag_names(const std::vector<std::string>& pieces, const NameMap& map, std::vector<int>& flags) {
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const auto found = map.find(to_upper(pieces[k]));
    if (found == map.end()) continue;
    const int position = found->second;
    if (position >= 0 && static_cast<std::size_t>(position) < flags.size()) flags[position] = 1;
  }
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The notes of one parse, the first kMaxConfigNotes of them kept.
class Notes {
 public:
  explicit Notes(std::vector<std::string>* out) : out_(out) {}
  // Answers the note's place in the list, -1 where it is not kept.
  int add(const std::string& text) {
    if (!out_) return -1;
    const int at = kept_ < kMaxConfigNotes ? static_cast<int>(out_->size()) : -1;
    if (at >= 0)
      out_->push_back(text);
    else
      ++dropped_;
    ++kept_;
    return at;
  }
  // Adds text to the end of the kept note at place at.
  void extend(int at, const std::string& text) {
    if (out_ && at >= 0 && static_cast<std::size_t>(at) < out_->size()) (*out_)[static_cast<std::size_t>(at)] += text;
  }
  // The count of notes not kept, as one last note.
  void close() {
    if (out_ && dropped_ > 0) out_->push_back(std::to_string(dropped_) + " more notes not shown");
  }

 private:
  std::vector<std::string>* out_;
  int kept_ = 0;
  int dropped_ = 0;
};

// The range of an integer key as a note words it.
std::string range_text(const IntegerKey& key) {
  if (key.high == kMax) return "below " + std::to_string(key.low);
  return "outside " + std::to_string(key.low) + " .. " + std::to_string(key.high);
}

// Whether a piece is a number written with an exponent ("1e9", "2.5E+3"):
// read from its start as an integer it would be cut at the 'e'.
bool exponent_form(const std::string& piece) {
  std::size_t i = 0;
  while (i < piece.size() && is_blank_byte(piece[i])) ++i;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) ++i;
  bool digits = false;
  for (; i < piece.size() && is_digit(piece[i]); ++i) digits = true;
  if (i < piece.size() && piece[i] == '.')
    for (++i; i < piece.size() && is_digit(piece[i]); ++i) digits = true;
  if (!digits || i >= piece.size() || (piece[i] != 'e' && piece[i] != 'E')) return false;
  ++i;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) ++i;
  return i < piece.size() && is_digit(piece[i]);
}

// The codes of the mode keys that take 0 for one thing and any other value
// for the other: a value other than 0 and 1 is taken as 1, and said so.
struct ModeKey {
  int code;
  const char* otherThanZero;
};
const ModeKey kModeKeys[] = {
    {11, "the fragment mode"},
    {17, "the thermochemistry at each point's temperature"},
    {kODESolverModeCode, "the march with the integrator"},
};

// What store_integer did with a value.
struct Stored {
  std::string note;      // "" when the value was taken as it stands
  bool refused = false;  // the field keeps what it held
};

// Integers follow the grammar of the type strings' integers: white space,
// a sign, digits up to the first other byte, 0 without digits, and a value
// beyond 32 bits counts as not given.  A number written with an exponent
// is refused: cut at its 'e' it would be another number (1e9 would be 1).
Stored store_integer(int code, const std::string& piece, ReactorConfig& config) {
  const IntegerKey& key = kIntegerKeys[code];
  if (!key.field) return {};
  const std::string what = std::string(kKeyTexts[code]) + " " + shown_piece(piece);
  int value = 0;
  if (exponent_form(piece)) {
    read_type_integer(piece, value);
    return {what + " refused: an integer setting takes no exponent, and cut at the 'e' it would read " +
                std::to_string(value),
            true};
  }
  if (!read_type_integer(piece, value)) return {what + " refused: not a 32-bit integer", true};
  std::string note;
  for (const ModeKey& mode : kModeKeys) {
    if (mode.code != code || value == 0 || value == 1) continue;
    value = 1;
    note = what + " taken as 1: any value other than 0 is " + mode.otherThanZero;
  }
  if (value < key.low || value > key.high)
    return {what + " refused: " + (integer_read(piece) == IntegerRead::NotANumber ? "not a number" : range_text(key)),
            true};
  config.*key.field = value;
  // The value stands, but a piece it does not stand for whole ("650.7",
  // "abc") may not mean what the user thinks.
  if (note.empty()) {
    const IntegerRead read = integer_read(piece);
    if (read == IntegerRead::NotANumber) note = what + " read as 0: not a number";
    if (read == IntegerRead::Start) note = what + " read as " + std::to_string(value);
  }
  return {note, false};
}

// What one call of the parse keeps between lines.
struct ParseState {
  const ConfigKeys& keys;
  const ConfigNames& names;
  ReactorConfig& config;
  Notes& notes;
  std::vector<double> fractions;  // every "Spline_Prof" value, in file order
  bool fractionsRefused = false;  // a value out of range: the list is dropped
  int lineNumber = 0;             // of the line in hand, from 1
  int setAt[kKeyCount] = {};      // the line that last set an integer key's field, 0 for none
  // The notes of values refused, by place, with their keys' codes: each
  // ends, once the file is read, with the value that stands instead.
  std::vector<std::pair<int, int>> refusals;
  // Built at the first exclusion line: most files have none.
  bool mapsBuilt = false;
  NameMap coreMap;
  NameMap speciesMap;

  void handle_line(std::string line);
  std::string line_text() const { return "line " + std::to_string(lineNumber) + ": "; }
  // Sets the flags of the names found; notes a name of H2, which the block
  // carries whatever the lists say, and the names that match nothing.
  void exclude(int code, const std::vector<std::string>& pieces);
  // Notes a line that starts with no key, unless it is a comment.
  void pass_over(const std::vector<std::string>& pieces, const std::string& key);
};

void ParseState::exclude(int code, const std::vector<std::string>& pieces) {
  if (!mapsBuilt) {
    coreMap = make_name_map(names.coreNames, names.coreCount);
    speciesMap = make_name_map(names.speciesNames, names.molecularCount);
    mapsBuilt = true;
  }
  const bool cores = code == kExcludeCoreCode;
  const NameMap& map = cores ? coreMap : speciesMap;
  flag_names(pieces, map, cores ? config.ExcludeCore : config.ExcludeSPC);
  // The names that match nothing: the first few shown, the rest counted.
  constexpr int kShownNames = 5;
  std::string unknown;
  int unknownCount = 0;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const std::string name = to_upper(pieces[k]);
    if (name == "H2" && map.count("H2")) {
      notes.add(line_text() + kKeyTexts[code] + " H2 refused: the block always carries H2");
    } else if (!map.count(name)) {
      if (unknownCount < kShownNames) unknown += " " + shown_piece(pieces[k]);
      ++unknownCount;
    }
  }
  if (unknownCount == 0) return;
  if (unknownCount > kShownNames) unknown += " and " + std::to_string(unknownCount - kShownNames) + " more";
  notes.add(line_text() + kKeyTexts[code] + unknown + " ignored: " +
            (cores ? "no core of that name" : "no gas or molecular lump of that name"));
}

// A comment is not noted: a first piece that starts with '#', ';' or "//".
bool is_comment(const std::string& key) {
  return !key.empty() && (key[0] == '#' || key[0] == ';' || key.compare(0, 2, "//") == 0);
}

// Edits (insertions, deletions, replacements) that turn a into b, letter
// case ignored; counting stops above limit.
int edit_distance(const std::string& a, const std::string& b, int limit) {
  if (std::abs(static_cast<long long>(a.size()) - static_cast<long long>(b.size())) > limit) return limit + 1;
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    int best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      const int same = upper_byte(a[i - 1]) == upper_byte(b[j - 1]) ? 0 : 1;
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + same});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
  }
  return row[b.size()];
}

// The key a mistyped first piece most likely meant: the one key within two
// edits of it, or the key before a ':' or '=' glued to it; nullptr when
// there is none or more than one.
const char* meant_key(const std::string& piece, const ConfigKeys& keys) {
  constexpr std::size_t kLongest = 40;  // longer pieces are no keys mistyped
  if (piece.size() > kLongest) return nullptr;
  const std::size_t cut = piece.find_first_of(":=");
  if (cut != std::string::npos && cut > 0) {
    const auto found = keys.find(to_upper(piece.substr(0, cut)));
    if (found != keys.end() && found->second >= 0 && found->second < kKeyCount) return kKeyTexts[found->second];
  }
  if (piece.size() < 4) return nullptr;
  const char* meant = nullptr;
  for (const char* key : kKeyTexts) {
    if (edit_distance(piece, key, 2) > 2) continue;
    if (meant) return nullptr;
    meant = key;
  }
  return meant;
}

void ParseState::pass_over(const std::vector<std::string>& pieces, const std::string& key) {
  if (is_comment(key)) return;
  const char* meant = meant_key(key, keys);
  const std::string hint = meant ? std::string("; did you mean ") + meant + "?" : std::string();
  if (pieces.size() < 2)
    notes.add(line_text() + "'" + shown_piece(pieces[0]) + "' is not a key and a value" + hint);
  else
    notes.add(line_text() + "unknown key '" + shown_piece(pieces[0]) + "' ignored" + hint);
}

void ParseState::handle_line(std::string line) {
  replace_all(line, "\t", " ");
  replace_all(line, ",", " ");
  const std::vector<std::string> pieces = split(line, " ");
  if (pieces.empty()) return;
  std::string key = pieces[0];
  trim_left(key);
  trim_right(key);
  if (key.empty() && pieces.size() < 2) return;  // white space alone
  const auto found = keys.find(to_upper(key));
  const int code = found == keys.end() ? -1 : found->second;
  if (code < 0 || code >= kKeyCount) {
    pass_over(pieces, key);
    return;
  }
  if (pieces.size() < 2) {
    notes.add(line_text() + "key '" + shown_piece(pieces[0]) + "' without a value ignored");
    return;
  }

  if (code == kSplineProfCode) {
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      double value = 0.0;
      if (!read_real(pieces[k], value)) {
        notes.add(line_text() + "Spline_Prof " + shown_piece(pieces[k]) +
                  " refused: out of range; the zones keep equal lengths");
        fractionsRefused = true;
      }
      fractions.push_back(value);
    }
  } else if (code == kExcludeCoreCode || code == kExcludeSPCCode) {
    exclude(code, pieces);
  } else {
    const Stored stored = store_integer(code, pieces[1], config);
    const int at = stored.note.empty() ? -1 : notes.add(line_text() + stored.note);
    if (stored.refused)
      refusals.emplace_back(at, code);
    else
      setAt[code] = lineNumber;
  }
}

// Why the fractions cannot be the zones' length fractions, "" when they
// can: one per zone, each finite and above 0 (a zone of no length, or of a
// negative one, is no bed), their sum (in file order) 1 within 1e-8.
std::string fractions_refusal(const std::vector<double>& fractions, int zoneCount) {
  if (fractions.size() != static_cast<std::size_t>(zoneCount))
    return std::to_string(fractions.size()) + " values for " + std::to_string(zoneCount) + " zones";
  double sum = 0.0;
  for (const double f : fractions) {
    if (!std::isfinite(f)) return "a fraction is not finite";
    if (f <= 0.0) return "the fraction " + number_text(f) + " is not above 0";
    sum += f;
  }
  if (!(std::fabs(sum - 1.0) < 1e-8)) return "the fractions sum to " + number_text(sum) + ", not 1";
  return std::string();
}

}  // namespace

std::unique_ptr<ReactorConfig> new_reactor_config(int coreCount, int molecularCount) {
  auto config = std::make_unique<ReactorConfig>();
  config->ExcludeCore.assign(coreCount > 0 ? coreCount : 0, 0);
  config->ExcludeSPC.assign(molecularCount > 0 ? molecularCount : 0, 0);
  set_zone_count(*config, config->Spline_No);
  return config;
}

void set_zone_count(ReactorConfig& config, int zoneCount) {
  if (zoneCount < 0) zoneCount = 0;
  config.Spline_No = zoneCount;
  config.Spline_Prof.assign(zoneCount, zoneCount > 0 ? 1.0 / zoneCount : 0.0);
}

void fill_config_keys(ConfigKeys& keys) {
  keys.clear();
  for (int code = 0; code < kKeyCount; ++code) keys.emplace(to_upper(kKeyTexts[code]), code);
}

void parse_reactor_config(const std::string& text, const ConfigKeys& keys, const ConfigNames& names,
                          ReactorConfig& config, std::vector<std::string>* notes) {
  Notes kept(notes);
  ParseState state{keys, names, config, kept, {}, false, 0, {}, {}, false, {}, {}};
  // A byte-order mark that some editors put before UTF-8 text.
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    ++state.lineNumber;
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    // A carriage return before the line feed, or at the very end of the
    // text, belongs to the line end.
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    state.handle_line(text.substr(start, stop - start));
    start = next;
  }

  // What stands of a value refused: the record's own value, or a later or
  // earlier line's.
  for (const auto& [at, code] : state.refusals) {
    const int value = config.*kIntegerKeys[code].field;
    const int line = state.setAt[code];
    kept.extend(at, line == 0 ? " (the default " + std::to_string(value) + " stands)"
                              : " (" + std::to_string(value) + " of line " + std::to_string(line) + " stands)");
  }
  if (config.ARMMode == 0)
    for (int code = kFirstFragmentCode; code <= kLastFragmentCode; ++code)
      if (state.setAt[code] > 0)
        kept.add("line " + std::to_string(state.setAt[code]) + ": " + kKeyTexts[code] + " " +
                 std::to_string(config.*kIntegerKeys[code].field) +
                 " ignored: it sets which molecules the fragment mode carries as fragments, and ARMMode 0 is the "
                 "lumping mode");
  set_zone_count(config, config.Spline_No);
  if (!state.fractions.empty() && !state.fractionsRefused) {
    const std::string refusal = fractions_refusal(state.fractions, config.Spline_No);
    if (refusal.empty())
      config.Spline_Prof = state.fractions;
    else
      kept.add("Spline_Prof refused: " + refusal + "; the zones keep equal lengths");
  }
  kept.close();
}
