// SpeciesColumns: the columns of the species property table that the
// reactor block reads, resolved once by attribute name.  The network
// set-up and the thermochemistry take rows and these columns instead of
// the whole block, so that they can be tried on a handful of made-up rows.
#pragma once
#include <cstring>
#include <string>

#include "model/kz_model.h"

struct SpeciesColumns {
  int MW = -1;
  int Tb = -1;
  int CarbonNum = -1;
  int HydrogenNum = -1;
  int Core = -1;
  int CoreCarbonNum = -1;
  int SPCAtt = -1;
  int AromRingNum = -1;
  int NaphRingNum = -1;
  int DBE = -1;
  int Hform = -1;
  int Gform = -1;
  int Cp_a = -1, Cp_b = -1, Cp_c = -1, Cp_d = -1;
  int TotalSulfur = -1;
  int TotalNitrogen = -1;
  int TotalOxygen = -1;
  int VisA = -1, VisB = -1, VisC = -1, VisD = -1;

  // The columns the model base resolved.
  static SpeciesColumns of(const KZModel& model) {
    SpeciesColumns c;
    c.MW = model.colMW;
    c.Tb = model.colTb;
    c.CarbonNum = model.colCarbonNum;
    c.HydrogenNum = model.colHydrogenNum;
    c.Core = model.colCore;
    c.CoreCarbonNum = model.colCoreCarbonNum;
    c.SPCAtt = model.colSPCAtt;
    c.AromRingNum = model.colAromRingNum;
    c.NaphRingNum = model.colNaphRingNum;
    c.DBE = model.colDBE;
    c.Hform = model.colHform;
    c.Gform = model.colGform;
    c.Cp_a = model.colCp_a;
    c.Cp_b = model.colCp_b;
    c.Cp_c = model.colCp_c;
    c.Cp_d = model.colCp_d;
    c.TotalSulfur = model.colTotalSulfur;
    c.TotalNitrogen = model.colTotalNitrogen;
    c.TotalOxygen = model.colTotalOxygen;
    c.VisA = model.colVisA;
    c.VisB = model.colVisB;
    c.VisC = model.colVisC;
    c.VisD = model.colVisD;
    return c;
  }

  // The columns of a list of count attribute names, such as
  // attributeNameTable: each column is the position of its attribute's
  // name, the last one where a name stands twice, -1 where it is missing.
  static SpeciesColumns by_name(const char* const* names, int count) {
    return resolve([&](const char* attribute) {
      int column = -1;
      for (int j = 0; j < count; ++j)
        if (names[j] && std::strcmp(names[j], attribute) == 0) column = j;
      return column;
    });
  }
  static SpeciesColumns by_name(const std::string* names, int count) {
    return resolve([&](const char* attribute) {
      int column = -1;
      for (int j = 0; j < count; ++j)
        if (names[j] == attribute) column = j;
      return column;
    });
  }

 private:
  template <class Find>
  static SpeciesColumns resolve(Find find) {
    SpeciesColumns c;
    c.MW = find("MW");
    c.Tb = find("Tb");
    c.CarbonNum = find("CarbonNum");
    c.HydrogenNum = find("HydrogenNum");
    c.Core = find("Core");
    c.CoreCarbonNum = find("CoreCarbonNum");
    c.SPCAtt = find("SPCAtt");
    c.AromRingNum = find("AromRingNum");
    c.NaphRingNum = find("NaphRingNum");
    c.DBE = find("DBE");
    c.Hform = find("Hform");
    c.Gform = find("Gform");
    c.Cp_a = find("Cp_a");
    c.Cp_b = find("Cp_b");
    c.Cp_c = find("Cp_c");
    c.Cp_d = find("Cp_d");
    c.TotalSulfur = find("TotalSulfur");
    c.TotalNitrogen = find("TotalNitrogen");
    c.TotalOxygen = find("TotalOxygen");
    c.VisA = find("VisA");
    c.VisB = find("VisB");
    c.VisC = find("VisC");
    c.VisD = find("VisD");
    return c;
  }
};

// Species classes by their "SPCAtt" value.
enum SpeciesClass { kMolecular = 0, kBareCoreFragment = 1, kCoreFragment = 2, kSideChainFragment = 3 };

// Whole-number attributes are stored as doubles and truncated where an int
// is needed.
inline int whole(double value) { return static_cast<int>(value); }
