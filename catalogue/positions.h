// Positions in the reactor catalogue's parameter, NDGV and activity lists.
// The lists are built in catalogue.cpp; every user that needs "the entry of
// family f" or "the adsorption constant of species j on site s" asks here,
// so the layout of the lists is written down once.  The functions are
// checked against the built lists by the catalogue tests.
#pragma once
#include "catalogue/families.h"
#include "model/names.h"
#include "model/site_types.h"

namespace catpos {

// ---- paramNames ------------------------------------------------------
// 0..3 the site terms ("Met_ADS" .. "HDN_ADS"), 4 "WPCT700P", then per
// family its forward and backward hydrogen factor, then per site one block
// of its custom factor followed by one adsorption constant per species.
constexpr int param_site_term(int site) { return site; }
constexpr int kParamWpct700p = kSiteTypeCount;
constexpr int param_fwd_cust(int family) { return kParamWpct700p + 1 + 2 * family; }
constexpr int param_bwd_cust(int family) { return kParamWpct700p + 2 + 2 * family; }
constexpr int kParamSiteBlockBase = param_fwd_cust(kFamilyCount);  // 47
constexpr int kParamSiteStride = 1 + kSpeciesCount;                 // 2932
constexpr int param_cust_factor(int site) { return kParamSiteBlockBase + kParamSiteStride * site; }
constexpr int param_kads(int site, int species) { return param_cust_factor(site) + 1 + species; }

static_assert(param_fwd_cust(0) == 5 && param_bwd_cust(20) == 46);
static_assert(param_cust_factor(3) == 8843 && param_kads(0, 0) == 48);
static_assert(param_kads(kSiteTypeCount - 1, kSpeciesCount - 1) == kParamCount - 1);

// ---- ndgvNames ---------------------------------------------------------
// Per site a block of adsorption parameters: the metal and acid sites have
// nine roles, the desulfurisation and denitrogenation sites the first
// eight (no naphthenic-ring heat); then each family's hydrogen order.
enum NdgvRole {
  kNdgvConst = 0,       // C of every species from index 3 on
  kNdgvH2Const = 1,     // C of H2
  kNdgvH2Heat = 2,      // E of H2
  kNdgvH2SConst = 3,    // C of H2S
  kNdgvH2SHeat = 4,     // E of H2S
  kNdgvNH3Const = 5,    // C of NH3
  kNdgvNH3Heat = 6,     // E of NH3
  kNdgvAromRing = 7,    // E per aromatic ring
  kNdgvNaphRing = 8,    // E per naphthenic ring (metal and acid sites only)
};
constexpr int ndgv_roles_of_site(int site) { return site < 2 ? 9 : 8; }
constexpr int ndgv_site_base(int site) {
  int base = 0;
  for (int s = 0; s < site; ++s) base += ndgv_roles_of_site(s);
  return base;
}
constexpr bool site_has_naphthenic_heat(int site) { return ndgv_roles_of_site(site) > kNdgvNaphRing; }
constexpr int ndgv(int site, NdgvRole role) { return ndgv_site_base(site) + role; }
// The constant (gas 0, 1, 2: H2, H2S, NH3) and the heat of one of the gases.
constexpr int ndgv_gas_const(int site, int gas) { return ndgv_site_base(site) + 1 + 2 * gas; }
constexpr int ndgv_gas_heat(int site, int gas) { return ndgv_site_base(site) + 2 + 2 * gas; }
constexpr int kNdgvHydrogenOrderBase = ndgv_site_base(kSiteTypeCount);  // 34
constexpr int ndgv_h_order(int family) { return kNdgvHydrogenOrderBase + family; }

static_assert(ndgv_site_base(1) == 9 && ndgv_site_base(2) == 18 && ndgv_site_base(3) == 26);
static_assert(ndgv_gas_heat(3, 1) == 30 && ndgv_h_order(kFamilyCount - 1) == kNdgvCount - 1);

// ---- activityNames -----------------------------------------------------
// "Global_Activity", then one per family, then one per reaction.
constexpr int kActivityGlobal = 0;
constexpr int activity_family(int family) { return 1 + family; }
constexpr int kActivityReactionBase = activity_family(kFamilyCount);  // 22
constexpr int activity_reaction(int reaction) { return kActivityReactionBase + reaction; }

static_assert(activity_reaction(kReactionCount - 1) == kActivityCount - 1);

}  // namespace catpos
