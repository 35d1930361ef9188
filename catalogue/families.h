// The 21 reaction families.  A family's code is its position in this table
// and in the reactor block's familyNames.
#pragma once
#include "model/names.h"

struct FamilyInfo {
  const char* name;      // "Sat6HTh", ..., "ARConden"
  int siteType;          // 0 metal, 1 acid, 2 desulfurisation, 3 denitrogenation
  double sitePower;      // exponent of the site term in the rate
  int reversible;        // 1: equilibrium constant and backward term
  int hydrogen;          // coefficient of "H2": > 0 consumed, < 0 produced
};

// The model base counts the families; the table has one entry each.
constexpr int kFamilyCount = kFamilyNameCount;
extern const FamilyInfo familyTable[kFamilyCount];
