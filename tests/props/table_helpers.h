// Helpers for the species property table tests: the catalogue's name lists
// (read from model/data), name splitting, core increments and column access.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model/species_props.h"

namespace props_test {

inline std::vector<std::string> read_names(const std::string& file) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/model/data/" + file);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

struct Catalogue {
  std::vector<std::string> species, cores, attributes;
  std::map<std::string, int> speciesIndex, coreIndex, column;
};

inline const Catalogue& catalogue() {
  static const Catalogue c = [] {
    Catalogue k;
    k.species = read_names("species.txt");
    k.cores = read_names("cores.txt");
    k.attributes = read_names("attributes.txt");
    for (int i = 0; i < static_cast<int>(k.species.size()); ++i) k.speciesIndex[k.species[i]] = i;
    for (int i = 0; i < static_cast<int>(k.cores.size()); ++i) k.coreIndex[k.cores[i]] = i;
    for (int i = 0; i < static_cast<int>(k.attributes.size()); ++i) k.column[k.attributes[i]] = i;
    return k;
  }();
  return c;
}

constexpr int kMolecular = 2696;  // species 0..2695: the gases and the molecular lumps

// Column of an attribute; the test fails on an unknown name.
inline int col(const std::string& attribute) {
  auto it = catalogue().column.find(attribute);
  if (it == catalogue().column.end()) {
    ADD_FAILURE() << "no attribute " << attribute;
    return 0;
  }
  return it->second;
}

// Species index of a name, -1 when the catalogue has none.
inline int index_of(const std::string& name) {
  auto it = catalogue().speciesIndex.find(name);
  return it == catalogue().speciesIndex.end() ? -1 : it->second;
}

inline double value(int row, const std::string& attribute) { return builtinSpeciesProps[row][col(attribute)]; }
inline double value(const std::string& species, const std::string& attribute) {
  const int row = index_of(species);
  if (row < 0) {
    ADD_FAILURE() << "no species " << species;
    return 0;
  }
  return value(row, attribute);
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Distance from |x| to the next larger double.
inline double ulp(double x) {
  x = std::fabs(x);
  return std::nextafter(x, INFINITY) - x;
}

enum class Kind { Gas, Lump, CoreFragment, SideChain };
struct Name {
  Kind kind;
  std::string core;  // empty for a side-chain fragment
  int carbon;
};

inline Name split(const std::string& name) {
  if (name == "H2" || name == "H2S" || name == "NH3") return {Kind::Gas, name, 0};
  if (name.rfind("SC_C", 0) == 0) return {Kind::SideChain, "", std::stoi(name.substr(4))};
  const auto at = name.rfind("_C");
  std::string core = name.substr(0, at);
  const int n = std::stoi(name.substr(at + 2));
  if (core.rfind("CR_", 0) == 0) return {Kind::CoreFragment, core.substr(3), n};
  return {Kind::Lump, core, n};
}

inline std::string lump_name(const std::string& core, int carbon) { return core + "_C" + std::to_string(carbon); }

// Counts of a core's structural increments, in name order.
struct Increments {
  int A6 = 0, A4 = 0, N = 0, Ph = 0, ET = 0, HT = 0, BN = 0, NN = 0, SN = 0, SS = 0;
};

inline bool acyclic_or_gas(const std::string& core) {
  for (const char* c : {"NP", "SBP", "MBP", "LE", "HS", "H2", "H2S", "NH3", "LEO", "SBO", "NO", "MBO"})
    if (core == c) return true;
  return false;
}

// Reads an increment core ("A6_2A4_1N1Ph2BN1NN1"); the acyclic and gas cores
// have none.  Fails the test on a name the grammar does not allow.
inline Increments increments(const std::string& core) {
  Increments inc;
  if (acyclic_or_gas(core)) return inc;
  struct Tag {
    const char* text;
    int Increments::*count;
  };
  // "N" last, so that "NN" is read as itself.
  static const Tag tags[] = {{"A6_", &Increments::A6}, {"A4_", &Increments::A4}, {"Ph", &Increments::Ph},
                             {"ET", &Increments::ET},  {"HT", &Increments::HT},  {"BN", &Increments::BN},
                             {"NN", &Increments::NN},  {"SN", &Increments::SN},  {"SS", &Increments::SS},
                             {"N", &Increments::N}};
  std::size_t pos = 0;
  while (pos < core.size()) {
    bool matched = false;
    for (const Tag& tag : tags) {
      const std::size_t len = std::strlen(tag.text);
      if (core.compare(pos, len, tag.text) == 0 && pos + len < core.size() && core[pos + len] >= '1' &&
          core[pos + len] <= '9') {
        inc.*tag.count = core[pos + len] - '0';
        pos += len + 1;
        matched = true;
        break;
      }
    }
    if (!matched) {
      ADD_FAILURE() << "core " << core << " is not a sequence of increments";
      return inc;
    }
  }
  return inc;
}

// The core name of a set of increments, in the catalogue's order.
inline std::string core_of(const Increments& inc) {
  std::string name;
  auto add = [&](const char* tag, int count) {
    if (count) name += tag + std::to_string(count);
  };
  add("A6_", inc.A6);
  add("A4_", inc.A4);
  add("N", inc.N);
  add("Ph", inc.Ph);
  add("ET", inc.ET);
  add("HT", inc.HT);
  add("BN", inc.BN);
  add("NN", inc.NN);
  add("SN", inc.SN);
  add("SS", inc.SS);
  return name;
}

}  // namespace props_test
