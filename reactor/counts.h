// The closed counts of a reactor block: how many variables and equations
// user_ini declares and how many nonzeros user_pat registers, from the
// sizes of the network and the grid alone, so that user_dim can answer
// before anything is declared.  Each nonzero term belongs to one equation
// group and equals what that group's walk states over all points; the
// tests compare them group by group.
//
// The sizes are counted once from the block (network_sizes); the forms are
// pure functions of them, in 64 bits.
#pragma once

struct NetworkSizes {
  bool lumping = true;
  int reactorType = 0;
  int energyMode = 1;
  int tempDepartureFunctionMode = 0;

  long long Z = 0;   // zones
  long long P = 0;   // points per zone
  long long R = 0;   // active reactions
  long long V = 0;   // reversible active reactions
  long long Q = 0;   // parameters with paramActive set
  long long A = 0;   // active species (fragments included)
  long long Am = 0;  // active molecular species
  long long An = 0;  // active species that are not core fragments
  long long M = 0;   // molecular species
  long long X = 0;   // non-excluded molecular species
  long long C = 0;   // cores
  long long F = 0;   // families
  long long S = 0;   // site types
  long long N = 0;   // NDGV parameters
  long long T = 0;   // activities
  long long D = 0;   // adsorption entries per point
  long long W = 0;   // rate entries per point
  long long B = 0;   // non-zero stoichiometric entries of the active species

  // Lumping mode: sums over the core carbon maps.
  long long Sa = 0;  // active species
  long long Sm = 0;  // members
  long long L = 0;   // spline knots (lumped species)
  long long Li = 0;  // interior knots

  // Fragment mode.
  long long K = 0;         // side-chain fragments in use
  long long U = 0;         // core fragments in use
  long long H = 0;         // molecules carried individually
  long long coverSum = 0;  // sum over side-chain fragments in use of the core fragments covering them
  // Mole-balance entries of the fragment mode by point kind, and the outlet's.
  long long fragFirst = 0;
  long long fragZoneStart = 0;
  long long fragOutlet = 0;
};

long long variable_count(const NetworkSizes& s);
long long equation_count(const NetworkSizes& s);

// Nonzeros per group, each over the whole block, in the order of the walks.
long long nnz_geometry(const NetworkSizes& s);
long long nnz_inlet_lumps(const NetworkSizes& s);  // 0 in the fragment mode
long long nnz_kfwd(const NetworkSizes& s);
long long nnz_keq(const NetworkSizes& s);
long long nnz_partial_pressure(const NetworkSizes& s);
long long nnz_amw(const NetworkSizes& s);
long long nnz_flow(const NetworkSizes& s);
long long nnz_viscosity(const NetworkSizes& s);
long long nnz_adsorption(const NetworkSizes& s);
long long nnz_rate(const NetworkSizes& s);
long long nnz_ngen(const NetworkSizes& s);
long long nnz_mole_balance(const NetworkSizes& s);
long long nnz_energy_balance(const NetworkSizes& s);
long long nnz_pressure_drop(const NetworkSizes& s);
long long nonzero_count(const NetworkSizes& s);
