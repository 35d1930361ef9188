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
// kept values.  The arguments are those the value is formed from, fixed
// species properties included: a property changed on a block is seen at
// the next call, as a changed NDGV value is.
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
#include "reactor/groups/value_bits.h"

struct RememberedValues {
  // ---- Rate group ----------------------------------------------------------
  // Where the rate law of each active reaction reads its inputs at a point
  // (built with the network), and the powers of those inputs, shared by
  // the reactions that raise one input to one order and remembered by
  // their bases, so that a power whose base did not move is not formed
  // again (see rate_law.h).
  ratelaw::RateInputTable rateInputs;
  ratelaw::PowerMemo ratePowers;

  // ---- Values of the temperature alone --------------------------------------
  // The viscosity group's blending numbers and the adsorption group's
  // constants depend on the temperature, the NDGV values and fixed species
  // properties alone.  Each table is checked once per call of its group:
  // the bits of every such input against those it was formed from (a
  // change makes it anew), then the bits of T against the two temperatures
  // it keeps.  A difference Jacobian of the march evaluates every column at
  // one temperature but the temperature's own, so keeping the last two
  // spares forming the table when T flips between them.
  //
  // The march's right-hand side is the one caller that checks less often:
  // its inputs other than the state are fixed for a march, so it checks
  // each table when it takes them over (KZEORXR::load_rhs_constants) and
  // then goes by the table's count of remakings alone.  Any check that
  // finds other inputs (a walk over another state, say) makes the table
  // anew and counts it, and the right-hand side checks again at its next
  // call.

  // Values formed at a temperature, kept for the two temperatures asked for
  // last, each recognised by its bits.
  template <class V>
  struct TwoTemperatures {
    struct Slot {
      bool valid = false;
      std::uint64_t T = 0;
      std::vector<V> values;
    };
    Slot slot[2];
    int last = 0;  // the slot taken last

    void forget() { slot[0].valid = slot[1].valid = false; }
    // The values at T: kept ones, or those form(T, values) writes into the
    // slot taken less recently (values sized by form).
    template <class Form>
    const V* at(double T, Form&& form) {
      const std::uint64_t t = value_bits(T);
      for (int k : {last, 1 - last}) {
        if (slot[k].valid && slot[k].T == t) {
          last = k;
          return slot[k].values.data();
        }
      }
      last = 1 - last;
      Slot& s = slot[last];
      s.valid = false;
      form(T, s.values);
      s.T = t;
      s.valid = true;
      return s.values.data();
    }
  };

  // Viscosity group: the blending number of each active species (in
  // activeSpecies order), from its correlation VisA .. VisD
  // (KZEORXR::blending_numbers_at).
  struct BlendingTable {
    std::vector<std::uint64_t> correlations;  // bits of VisA .. VisD of each species, 4 a species
    TwoTemperatures<transport::BlendingNumber> numbers;
    std::uint64_t remade = 0;  // times a check made the table anew
  } blending;

  // Adsorption group: the constant of each species on each site where it
  // counts (site by site, each site's species in ascending order), from the
  // heat E and the constant C that the NDGV values and the species' ring
  // counts give (KZEORXR::adsorption_constants_at).
  struct AdsorptionTable {
    std::vector<std::vector<int>> sites;  // the species of each site it was laid out for
    std::vector<int> ringSpecies;         // the species from 3 on of any site, ascending
    std::vector<std::uint64_t> rings;     // bits of their AromRingNum and NaphRingNum, 2 a species
    std::vector<std::uint64_t> ndgv;      // bits of every NDGV value
    std::vector<double> heat, constant;   // E and C of each constant
    TwoTemperatures<double> constants;
    std::uint64_t remade = 0;  // times a check made the table anew
  } adsorption;
};
