// The reactor catalogue: the reaction, family, adjustable-parameter, NDGV
// and activity name lists.  Each list is built here and only here; the
// reactor block and the parameter block both fill their lists through
// these functions, so a family code, an NDGV index or an activity index
// means the same in both.
#pragma once
#include <string>

#include "catalogue/families.h"
#include "model/names.h"

// The reaction list is a sequence of runs: stretches of consecutive
// reactions of one family.  Reactions are numbered from 1 per family in
// list order, across runs, so a run's numbers follow where the family's
// previous run stopped; a reaction's name is its family's name followed by
// its number.
struct ReactionRun {
  int familyCode;
  int reactions;
};
constexpr int kReactionRunCount = 36;
extern const ReactionRun reactionRunTable[kReactionRunCount];

// Each stores its list into names[0] .. names[count - 1], in list order.  A
// count other than the list's length writes only the positions both have;
// a null array is left alone.
//
// 6527 names: "Sat6HTh1", ..., "DEALK2888".
void fill_reaction_names(std::string* names, int count);
// 21 names, position = family code.
void fill_family_names(std::string* names, int count);
// 11775 names: the four site names, "WPCT700P", each family's "_FWDCust"
// and "_BWDCust" (at 5 + 2 f and 6 + 2 f), then per site type s its
// "_CustFactor" (at 47 + 2932 s) and "KAds_<species>_<site>" of every
// species i (at 48 + 2932 s + i).
void fill_param_names(std::string* names, int count);
// 55 names: per site type the adsorption coefficients ("<site>_<term>_NDGV",
// nine terms on the metal and acid sites, eight on the others), then each
// family's hydrogen exponent "<family>_FWDHPWR_NDGV" at 34 + f.
void fill_ndgv_names(std::string* names, int count);
// 6549 names: "Global_Activity", each family's "<family>_Act" at 1 + f,
// each reaction's "<reaction>_Act" at 22 + k.
void fill_activity_names(std::string* names, int count);
