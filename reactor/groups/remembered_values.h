// What the equation groups remember between calls, in one record that the
// block holds (KZEORXR::remembered): the rate law's input table and shared
// powers, the viscosity group's blending numbers and the adsorption group's
// constants.  The right-hand side of the march and the walks over a point
// evaluate the same functions of the same arguments again and again; a
// kept value spares forming them anew.
//
// A value is kept with the bits of the arguments it was formed from and is
// taken again only for arguments equal to those bit for bit (value_bits.h),
// so that a kept value is the value forming it afresh gives, whatever was
// evaluated in between; the residual and the Jacobian walks read the same
// kept values.
//
// One thread at a time: the walks are const members of the block and still
// write here, so a block must not be evaluated by two threads at once.
// Nothing here is shared between blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reactor/groups/rate_law.h"
#include "reactor/groups/transport.h"

struct RememberedValues {
  // ---- Rate group ----------------------------------------------------------
  // Where the rate law of each active reaction reads its inputs at a point
  // (built with the network), and the powers of those inputs, shared by
  // the reactions that raise one input to one order and remembered by
  // their bases, so that a power whose base did not move is not formed
  // again (see rate_law.h).
  ratelaw::RateInputTable rateInputs;
  ratelaw::PowerMemo ratePowers;

  // ---- Viscosity group -----------------------------------------------------
  // The blending number of each active species (in activeSpecies order),
  // each with the temperature and correlation it was formed from
  // (KZEORXR::blending_numbers_at).
  struct BlendingKey {
    bool valid = false;
    std::uint64_t T = 0;                // bits of the temperature
    std::uint64_t correlation[4] = {};  // bits of VisA .. VisD
    bool operator==(const BlendingKey& o) const {
      return valid == o.valid && T == o.T && correlation[0] == o.correlation[0] && correlation[1] == o.correlation[1] &&
             correlation[2] == o.correlation[2] && correlation[3] == o.correlation[3];
    }
  };
  std::vector<transport::BlendingNumber> blendingNumbers;
  std::vector<BlendingKey> blendingKeys;

  // ---- Adsorption group ----------------------------------------------------
  // The adsorption constant of each parameter, with the E, C and T it was
  // formed from (KZEORXR::adsorption_constant_of).
  struct AdsorptionConstant {
    std::uint64_t E = 0, C = 0, T = 0;  // bits of the arguments
    double value = 0.0;
    bool valid = false;
  };
  std::vector<AdsorptionConstant> adsorptionConstants;

  // Room for the blending numbers of `species` active species, or for the
  // constants of `params` parameters, none of them kept.  Sized with the
  // network, so that no call allocates.
  void size_blending(std::size_t species) {
    blendingNumbers.assign(species, transport::BlendingNumber{});
    blendingKeys.assign(species, BlendingKey{});
  }
  void size_adsorption(std::size_t params) { adsorptionConstants.assign(params, AdsorptionConstant{}); }
};
