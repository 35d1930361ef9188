// `kzdump structures` against `kzdump props`, `kzdump species` and `kzdump
// cores`: every row names the species of its index, holds that species'
// values of the property table, and the core its name is built on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string kzdump(const std::string& command) {
  const std::string line = std::string(KZ_BINARY_DIR) + "/bin/kzdump " + command;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  return pclose(pipe) == 0 ? out : std::string();
}

std::vector<std::vector<std::string>> rows_of(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line, field;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// A table with a header line: each row's fields by the header's names.
std::vector<std::map<std::string, std::string>> named_rows(const std::string& text) {
  const std::vector<std::vector<std::string>> rows = rows_of(text);
  std::vector<std::map<std::string, std::string>> named;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> fields;
    for (std::size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c) fields[rows[0][c]] = rows[r][c];
    named.push_back(fields);
  }
  return named;
}

double number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' ? value : -12345.678;
}

}  // namespace

TEST(KzdumpStructures, AgreesWithPropsSpeciesAndCoresOnEveryRow) {
  const std::string listing = kzdump("structures");
  ASSERT_NE(listing, "");
  EXPECT_EQ(listing.substr(0, listing.find('\n')),
            "Index\tName\tCarbonNum\tMW\tTb\tCoreName\tAromRingNum\tNaphRingNum\tThphRingNum\tTotalSulfur\t"
            "TotalNitrogen\tSideChainNum");
  const auto rows = named_rows(listing);
  const auto props = named_rows(kzdump("props"));
  const auto species = rows_of(kzdump("species"));
  const auto cores = rows_of(kzdump("cores"));
  ASSERT_EQ(rows.size(), props.size());
  ASSERT_EQ(rows.size(), species.size());
  ASSERT_FALSE(cores.empty());

  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto row = rows[r];
    const auto& p = props[r];
    SCOPED_TRACE("row " + std::to_string(r) + ": " + row["Name"]);
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row["Index"], species[r][0]);
    EXPECT_EQ(row["Name"], species[r][1]);
    // The values read back as the table's doubles.
    for (const char* column : {"CarbonNum", "MW", "Tb", "AromRingNum", "NaphRingNum", "ThphRingNum", "TotalSulfur",
                               "TotalNitrogen", "SideChainNum"})
      EXPECT_EQ(number(row[column]), number(p.at(column))) << column;

    // The core: the one the Core column names, and the one the name is
    // built on ("<core>_C<n>", "CR_<core>_C<n>", a gas's own name); a side
    // chain "SC_C<n>" names none.
    const std::string& name = row["Name"];
    const std::string carbons = "_C" + row["CarbonNum"];
    if (p.at("SPCAtt") == "3") {
      EXPECT_EQ(row["CoreName"], "-");
      EXPECT_EQ(name, "SC" + carbons);
      continue;
    }
    const auto core = static_cast<std::size_t>(number(p.at("Core")));
    ASSERT_LT(core, cores.size());
    EXPECT_EQ(row["CoreName"], cores[core][1]);
    if (r < 3)
      EXPECT_EQ(name, row["CoreName"]);
    else
      EXPECT_EQ(name, (p.at("SPCAtt") == "0" ? "" : "CR_") + row["CoreName"] + carbons);
  }
}
