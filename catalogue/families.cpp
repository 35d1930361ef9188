/*
 * Joins each family name, taken from an included list, to its site and hydrogen data; the position
 * in both arrays is the family code.
 */
#include "catalogue/families.h"

namespace {
// The names, in code order, from the catalogue's data file.
const char* const kNames[kFamilyCount] = {
#include "families.inc"
};
}  // namespace

// Inserting or reordering rows shifts the codes used by reactionRunTable. Row 20 reads: metal
// site, site term squared, no backward term, two H2 produced.
const FamilyInfo familyTable[kFamilyCount] = {
    {kNames[0], 0, 2.0, 1, 3},   {kNames[1], 0, 2.0, 1, 3},   {kNames[2], 0, 2.0, 1, 3},
    {kNames[3], 0, 2.0, 1, 2},   {kNames[4], 0, 2.0, 1, 2},   {kNames[5], 0, 2.0, 1, 2},
    {kNames[6], 0, 2.0, 1, 1},   {kNames[7], 0, 2.0, 1, 1},   {kNames[8], 1, 1.0, 0, 1},
    {kNames[9], 1, 1.0, 0, 1},   {kNames[10], 1, 1.0, 1, 0},  {kNames[11], 0, 2.0, 0, 1},
    {kNames[12], 2, 3.0, 0, 2},  {kNames[13], 2, 3.0, 0, 2},  {kNames[14], 2, 3.0, 0, 3},
    {kNames[15], 2, 3.0, 0, 4},  {kNames[16], 3, 2.0, 0, 2},  {kNames[17], 1, 1.0, 0, 1},
    {kNames[18], 2, 3.0, 0, 1},  {kNames[19], 1, 1.0, 0, 1},  {kNames[20], 0, 2.0, 0, -2},
};
