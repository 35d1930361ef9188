// ReactionRecord: one reaction of the network, with its species and
// coefficients, catalyst site, family and its positions in the parameter
// and activity name lists.  The record owns its arrays; releasing the
// record releases them.
#pragma once
#include <memory>

struct ReactionRecord {
  int reactionIndex = -1;     // position in the reaction table and in reactionNames
  int reactantCount = 0;      // length of reactants and reactantCoefs
  int productCount = 0;       // length of products and productCoefs
  int activityRefCount = 0;   // length of activityRefs
  int siteType = -1;          // 0 "Met_ADS", 1 "Acid_ADS", 2 "HDS_ADS", 3 "HDN_ADS"
  int familyCode = -1;        // position in familyNames
  int fwdCustParam = -1;      // position in paramNames of <family>_FWDCust
  int bwdCustParam = -1;      // position in paramNames of <family>_BWDCust
  std::unique_ptr<int[]> reactants;  // species indices
  std::unique_ptr<int[]> products;   // species indices
  int reversible = 0;         // 1: equilibrium constant and backward term
  int kadsParamCount = 0;     // length of kadsParams
  std::unique_ptr<int[]> kadsParams;       // per reactant, its KAds_<species>_<site> in paramNames; null when none
  std::unique_ptr<int[]> activityRefs;     // positions in activityNames
  std::unique_ptr<double[]> reactantCoefs;  // stoichiometric coefficients, also forward orders
  std::unique_ptr<double[]> productCoefs;   // stoichiometric coefficients, also backward orders
  double sitePower = 0.0;     // exponent of the site term
};

// A new record in its preset state: every index -1, reversible 0, sitePower
// 0.0, the arrays allocated with their counts (an empty array for a count of
// 0), indices -1 and coefficients 0.0; kadsParams only when kadsParamCount
// is greater than 0.  A negative reactant, product or activity count throws
// std::bad_array_new_length (a std::bad_alloc), as does a failed allocation;
// whatever was allocated before the failure is released.
std::unique_ptr<ReactionRecord> new_reaction_record(int reactantCount, int productCount, int activityRefCount,
                                                    int kadsParamCount);
