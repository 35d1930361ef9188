// KZEORXR: the reactor block, a molecule-level kinetic model of a catalytic
// fixed-bed hydroprocessing reactor, as an equation-oriented block of the
// host.
//
// Life of a block:
//   1. Construction: the bases (model base, integrator, site-type table),
//      the name lists, the settings from "KZRXRCfg.dat" or the built-in
//      ones, and last the network set-up (species selection, active
//      reactions, index map, thermochemistry, collocation, counts).
//      Nothing is configured again afterwards.
//   2. user_dim reports the counts of construction; user_ini declares the
//      variables, equations and ports and records their positions in
//      indexMap.
//   3. user_pat, user_res, user_jac walk the equation groups in one fixed
//      order; user_init marches initial values from the inlet to the outlet.
//
// Every member has its value when construction ends, except the positions
// in indexMap (user_ini records them).  Everything is owned through
// containers, so a construction that fails part-way releases what it made.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kolv/solve_judge.h"
#include "model/kz_model.h"
#include "model/site_types.h"
#include "ode/lsodapack.h"
#include "reactions/reaction_table.h"
#include "reactor/collocation.h"
#include "reactor/config.h"
#include "reactor/core_carbon.h"
#include "reactor/counts.h"
#include "reactor/groups/group_forms.h"
#include "reactor/groups/remembered_values.h"
#include "reactor/groups/sinks.h"
#include "reactor/index_map.h"
#include "reactor/march/march_work.h"
#include "reactor/march/runge_kutta.h"
#include "reactor/selection.h"
#include "reactor/species_columns.h"
#include "reactor/stoich.h"
#include "reactor/thermo.h"
#include "shell/block_type.h"

class KZEORXR : public KZModel, public lsodapack, public KZEORXRInterface, public kolv::SolveJudge {
 public:
  // Builds the whole block from its name and the six integers of its type
  // string (ReactorTypeIntegers), which count only when no "KZRXRCfg.dat"
  // is found; or from the factory's parse, whose notes it says as well.
  KZEORXR(const char* blockName, int MinLumpCarbon, int LumpCarbonInterval, int EnergyMode, int MaxCarbon,
          int MaxTb, int MaxDBE);
  KZEORXR(const char* blockName, const BlockTypeRequest& type);
  ~KZEORXR() override;

  // The reactor catalogue: fills speciesNames, coreNames, reactionNames,
  // familyNames, paramNames, ndgvNames, activityNames and attributeNames,
  // in this order.  The species, core and attribute lists receive the texts
  // the model base stored, so its name maps stay valid.
  void define_names() override;
  void reserved_hook() override;
  void row_jacobian(void* c1, void* c2, double** rows, int n, int ld, void* c3, void* c4) override;
  void eval_functions(double* x, double* f, int n, int reservedA, int reservedB) override;

  // The march's plug-flow right-hand side; each state of the bed the integrator gives.
  void ode_rhs(double t, double* y, double* ydot, void* data) override;
  void step_accepted(double t, const double* y, void* data) override;

  // ---- Settings (constructor) -------------------------------------------
  int zoneCount = 0;
  int pointsPerZone = 0;
  std::vector<double> zoneFractions;  // zoneCount fractions of the reactor length
  int minLumpCarbon = 0;
  int lumpCarbonInterval = 0;
  int maxCarbon = 0;
  int maxTb = 0;
  int maxDbe = 0;
  int energyMode = 0;
  int reactorType = 0;
  int armMode = 0;  // 0 lumping mode, any other value fragment mode
  int armMinAroRingNum = 0;
  int armMinTotalRingNum = 0;
  int armMinDbe = 0;
  int armMinScLength = 0;
  int refTemp = 0;
  int tempDepartureFunctionMode = 0;
  // The record as read (or its defaults); the march reads RK4Cell_No and
  // ODESolverMode from it, the set-up the exclusion lists.
  std::unique_ptr<ReactorConfig> reactorConfig;
  ConfigKeys configKeys;
  // Where the settings came from: the file's path and folder ("" for the
  // built-in settings), what of the file's name was passed over and why,
  // the reader's notes, and which of the type string's integers the block
  // passed over.  The host hands the block its progress channel after
  // construction: the block says them at its first hook (say_settings).
  std::string settingsFile;
  const char* settingsFolder = "";
  std::vector<std::string> settingsPassedOver;
  std::vector<std::string> settingsNotes;
  std::vector<std::string> typeStringNotes;
  bool settingsSaid = false;

  bool lumping() const { return armMode == 0; }

  // ---- Name lists (constructor) -----------------------------------------
  std::unique_ptr<std::string[]> reactionNames;  // reactionCount: reaction index
  std::unique_ptr<std::string[]> paramNames;     // paramCount: parameter index
  std::unique_ptr<std::string[]> ndgvNames;      // ndgvCount: NDGV index
  std::unique_ptr<std::string[]> familyNames;    // familyCount: family code
  std::unique_ptr<std::string[]> activityNames;  // activityCount: activity index

  // ---- Network (setup_network) ------------------------------------------
  SpeciesColumns columns;  // the property columns the block reads
  ReactionTable reactionTable;
  std::vector<const ReactionRecord*> activeReactions;  // borrowed from reactionTable, table order
  int activeReactionCount = 0;
  StoichMatrix stoichMatrix;  // per species, its coefficients by active-reaction ordinal

  std::vector<int> speciesActive;    // 1 = carried at every point
  std::vector<int> speciesExcluded;  // 1 = molecular species excluded by the limits or the lists
  // The species speciesActive marks, ascending; and of them the species
  // whose flows MOLES counts (all but the core fragments), the one list the
  // mole balances, the march and the closed counts read.
  std::vector<int> activeSpecies;
  std::vector<int> sourceSpecies;
  std::vector<int> paramActive;      // 1 = the parameter has a variable and an equation at every point
  std::vector<std::vector<int>> siteSpeciesFlags;  // [site slot][species]: 1 = takes part in an active reaction there
  std::vector<int> familySiteSlot;   // site slot of each family's reactions, -1 without an active reaction
  // [site slot]: the species that count there (active, with the flag set),
  // ascending: the adsorption group's walks over a site.
  std::vector<std::vector<int>> siteSpecies;

  CoreCarbonTable coreCarbonTable;
  int maxCarbonSlots = 0;
  std::vector<CoreCarbonMap> coreCarbonMaps;  // per core, lumping mode only (empty in the fragment mode)

  // Fragment mode (all 0, or empty, in the lumping mode).  armCoreSampled
  // of older notes is fragCoreUsed: the two always agree.
  std::vector<int> fragIndividual;       // armIndividualSpecies
  std::vector<int> fragIndividualShort;  // armShortChainSpecies
  std::vector<int> fragSideChainUsed;    // armSideChainInUse
  std::vector<int> fragSideChainLong;    // armLongSideChain
  std::vector<int> fragSideChainShort;   // armShortSideChain
  std::vector<int> fragCoreUsed;         // armCoreInUse
  std::vector<int> fragCoreMark;         // armCoreFeed
  std::vector<int> coreMaxSideChainLength;  // per core, -1 without non-excluded molecules
  int maxSideChainLength = 0;
  int armCoreFragmentCount = 0;
  int armSideChainFragmentCount = 0;
  std::vector<int> armCoreFragments;       // species indices, ascending
  std::vector<int> armSideChainFragments;  // species indices, ascending ("SC_C4", "SC_C1", "SC_C0", ...)

  ReactionThermo reactionThermo;  // at refTemp
  CollocationOps collocationOps;
  int adsorptionNonzeros = 0;  // entries of the adsorption group at one point

  // ---- Network queries ---------------------------------------------------
  // The name of active reaction k (its ordinal).
  const char* reaction_name(int k) const;
  // CarbonNum - CoreCarbonNum of a species, truncated.
  int side_chain_length(int species) const;
  // Lumping mode: whether a molecular species is a knot of its core's
  // outlet spline (a carried species from the core's first lumped position
  // on), and whether a fixed end knot or an interior one.
  enum class SplineKnot { None, End, Interior };
  SplineKnot spline_knot(int species) const;

  // ---- Index maps --------------------------------------------------------
  IndexMap indexMap;       // host positions; counts at construction, positions at user_ini
  IndexMap localIndexMap;  // one point, positions from 0: the march's scratch vector

  // ---- Construction steps ------------------------------------------------
  // Fills configKeys and reads the first "KZRXRCfg.dat" of the working, the
  // model and the temporary folder into reactorConfig; true when one was
  // read (settingsFile, settingsFolder and settingsNotes say which and what
  // it refused).  settingsPassedOver lists what was passed over either way.
  bool read_reactor_config();
  // Once per block, a progress line each: where the settings came from, the
  // grid, and the notes on the file, on its name and on the type string.
  void say_settings();
  // "grid: lumping mode, 3 zones of 3 points, zone ends at Z 0.48 0.8 1":
  // the mode, the zones, the points per zone and the normalised position
  // of each zone's end.
  std::string grid_line() const;
  // The network, in its fixed order of steps.
  void setup_network();
  // siteSpeciesFlags and familySiteSlot from the active reactions, then
  // siteSpecies.
  void assign_site_slots();
  // siteSpecies from speciesActive and siteSpeciesFlags.
  void list_site_species();
  // Throws std::logic_error when the network breaks what the equation
  // groups rely on (H2 not carried, a reaction on an unknown site type,
  // side-chain fragments without lengths of their own).
  void check_network() const;
  // activeSpecies and sourceSpecies from speciesActive.
  void list_species();
  // nnz, neqn and nvar of indexMap, in this order.
  void set_counts();
  // The extents of an index map of the network on a grid.
  IndexMapShape index_map_shape(int zones, int points) const;
  // The one-point layout of the march's scratch vector.
  IndexMap build_local_index_map() const;
  // The sizes of the network and grid that the closed counts read, and the
  // counts of what user_ini declares and user_pat registers, in 64 bits.
  NetworkSizes network_sizes() const;
  long long count_variables() const;
  long long count_equations() const;
  long long count_nonzeros() const;

  // ---- Declarations (user_ini) -------------------------------------------
  void declare_variables(int offset, long long& status, IndexMap& map);
  void declare_equations(int offset, long long& status, IndexMap& map);
  void declare_ports(int offset, long long& status, IndexMap& map);

  // ---- Thermochemistry at a temperature ------------------------------------
  SpeciesThermo species_thermo(int species, double T) const;
  // Of active reaction k (its ordinal).
  ReactionThermoAt reaction_thermo_at(int k, double T) const;

  // ---- Equation groups -------------------------------------------------------
  // Each group is one walk over its equations (see groups/sinks.h), run by
  // the pattern, Jacobian, residual and count sinks, and, where its
  // variables have explicit values, an init_ operation that writes them in
  // their solved forms.  A walk reads positions only through the map it is
  // given and values only from the vector it is given; the pattern and
  // count walks are given no values.  Which entries a walk states never
  // depends on the values.
  template <class Sink>
  void walk_geometry(Sink& out, const double* x, const IndexMap& m) const;
  void init_geometry(double* x, const IndexMap& m) const;
  KZ_GLOBAL_GROUP_FORMS(geometry)

  template <class Sink>
  void walk_inlet_lumps(Sink& out, const double* x, const IndexMap& m) const;
  void init_inlet_lumps(double* x, const IndexMap& m) const;
  KZ_GLOBAL_GROUP_FORMS(inlet_lumps)

  // The twelve point groups in the order of the walks.
  template <class Sink>
  void walk_kfwd(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_kfwd(double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(kfwd)

  template <class Sink>
  void walk_keq(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_keq(double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(keq)

  template <class Sink>
  void walk_partial_pressure(Sink& out, const double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(partial_pressure)
  // The march's explicit values of the group, which the march sets itself
  // once the point's pressure and mole fractions are known: every active
  // species' partial pressure Pres / 101325 * MF.
  void set_partial_pressures(double* x, int pt, const IndexMap& m) const;

  template <class Sink>
  void walk_amw(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_amw(double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(amw)

  template <class Sink>
  void walk_flow(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_flow(double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(flow)

  template <class Sink>
  void walk_viscosity(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_viscosity(double* x, int pt, const IndexMap& m, bool checked = false) const;
  KZ_POINT_GROUP_FORMS(viscosity)
  // The blending number of each active species (in activeSpecies order) at
  // T, kept for the last two temperatures with the correlations they were
  // formed from (in remembered), so that a call at either forms none again.
  // The correlations are checked first (check_blending_inputs makes the
  // table anew, and counts it, where they differ) unless `checked`: the
  // caller checked them and the table's count of remakings is as it was.
  const transport::BlendingNumber* blending_numbers_at(double T, bool checked = false) const;
  void check_blending_inputs() const;

  template <class Sink>
  void walk_adsorption(Sink& out, const double* x, int pt, const IndexMap& m) const;
  // constantsInPlace: x holds the point's constants at its temperature.
  void init_adsorption(double* x, int pt, const IndexMap& m, bool checked = false, bool constantsInPlace = false) const;
  KZ_POINT_GROUP_FORMS(adsorption)
  // The adsorption constants exp(E / R / T + C) at point pt of x, one for
  // each species on each site where it counts (site by site, siteSpecies
  // order), kept for the last two temperatures with the NDGV values and
  // ring counts they were formed from; their inputs checked first
  // (check_adsorption_inputs) unless `checked`, as the blending numbers'.
  const double* adsorption_constants_at(const double* x, int pt, const IndexMap& m, bool checked = false) const;
  void check_adsorption_inputs(const double* x, const IndexMap& m) const;
  // The balance D of site type s at point pt, from the point's partial
  // pressures and the adsorption constants set there, as the explicit
  // values form it: its site term is 1 / (custom factor * D).
  double site_balance(const double* x, int pt, const IndexMap& m, int s) const;
  // Construction: clears paramActive of the adsorption constants of species
  // that do not count on their site, and answers the group's entries per
  // point.
  int prune_adsorption_params();

  template <class Sink>
  void walk_rate(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_rate(double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(rate)
  // init_rate at the march's one point (localIndexMap, point 0), through
  // the positions and activity products marchWork holds for it.
  void march_rates(double* x) const;

  template <class Sink>
  void walk_ngen(Sink& out, const double* x, int pt, const IndexMap& m) const;
  void init_ngen(double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(ngen)
  // init_ngen at the march's one point, through the terms marchWork holds.
  void march_net_generations(double* x) const;

  template <class Sink>
  void walk_mole_balance(Sink& out, const double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(mole_balance)
  // The mole-balance group's branches by mode: the fragment mode's
  // equations at the inlet point and at zone starts, and each mode's outlet
  // equations at the last point (after the point's own).
  template <class Sink>
  void walk_fragment_inlet(Sink& out, const double* x, const IndexMap& m) const;
  template <class Sink>
  void walk_fragment_zone_start(Sink& out, const double* x, int pt, const IndexMap& m) const;
  template <class Sink>
  void walk_fragment_outlet(Sink& out, const double* x, const IndexMap& m) const;
  template <class Sink>
  void walk_lumping_outlet(Sink& out, const double* x, const IndexMap& m) const;

  template <class Sink>
  void walk_energy_balance(Sink& out, const double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(energy_balance)

  template <class Sink>
  void walk_pressure_drop(Sink& out, const double* x, int pt, const IndexMap& m) const;
  KZ_POINT_GROUP_FORMS(pressure_drop)

  // The twelve point groups of one point, in order; and the whole block:
  // the global groups, then every point.
  template <class Sink>
  void walk_point(Sink& out, const double* x, int pt, const IndexMap& m) const;
  template <class Sink>
  void walk_block(Sink& out, const double* x, const IndexMap& m) const;

  // What the groups keep between calls: the rate law's input table and
  // shared powers, the blending numbers, the adsorption constants.  The
  // const walks write it, so a block is evaluated by one thread at a time.
  mutable RememberedValues remembered;

  // ---- March (user_init) -----------------------------------------------------
  // The initial-value march from the inlet point to the last, point by
  // point (march/march.cpp).  Its plug-flow state has speciesCount + 2
  // entries from 0: the molar flow (kmol/s) of every species (only the
  // active ones move; the others stay 0), then the temperature (K) and the
  // pressure (Pa); its independent variable is the normalised position of
  // "Z_[z,j]", and its total flow the sum over the species MOLES counts:
  // the active ones other than the core fragments.

  // Before the march, and at its first point: false, with the reason on
  // the progress channel, for values the march cannot start from (see
  // march/inputs.cpp); says which fed species the network drops and how a
  // feed that does not sum to 1 is taken.
  bool march_inputs_usable(double* x);
  bool march_start_usable(double* x);
  // Before the march: false, with the reason on the progress channel, for
  // a Runge-Kutta march ("ODESolverMode" 0) whose right-hand sides, four a
  // step, "RK4Cell_No" steps an interval, would exceed the march's budget.
  bool runge_kutta_within_budget();
  // The molecular species with an inlet fraction above 0 that the network
  // excludes, with their fractions, the largest first.
  std::vector<std::pair<int, double>> fed_but_not_carried(const double* x) const;
  // The host's name of one of the block's variables: "<block>.<NAME>".
  std::string variable_name(const char* localName) const;

  // Runs the march on the value vector x (addressed from 1 by the positions
  // of indexMap).  Answers 0 when every point was reached with a state the
  // march goes on from (state_fault); else 1, with the reason reported on
  // the progress channel: the march stops at the failing point and leaves
  // the points after it as they were.
  int march(double* x);

  // One classical fourth-order Runge-Kutta step of ode_rhs from (t, y),
  // dydx its slope there, to t + h (yout apart from both; n is
  // speciesCount + 2; data goes to ode_rhs).  Answers what keeps the march
  // from the first state it takes a slope at after y, from the state it
  // reaches (that state in yout, where it lies in *where), or from the
  // step's course (march/judgement.h), or StateFault::None.
  StateFault runge_kutta_step(const double* y, const double* dydx, int n, double t, double h, double* yout, void* data,
                              StepLeft* where = nullptr);
  // The stages of the step of length h from `from`, start its state and
  // slope its slope there, walked again (march/runge_kutta.h); the block's
  // record of work and of a lost heat capacity stays as it was.
  StageRunaway runge_kutta_runaway(const double* x, double from, double h, const double* start, const double* slope);
  RungeKuttaReplay runge_kutta_replay(const double* x, int pt, int subSteps, double h, double from,
                                      const double* accepted, int stepsToGo, int belowZero);

  // Integrates the state yIn (n = speciesCount + 2 entries) from t to tout
  // with the ODE integrator and writes the state reached to yOut.  *istate
  // 1 starts afresh from (t, yIn); 2 continues the integrator's trajectory
  // (yIn and t are not read).  A call that runs out of its step budget is
  // continued while the march's budget of work lasts, each call bounded by
  // what is left of it (see march/interval.cpp; marchWork.stop says why an
  // interval was not completed); one that fails otherwise is started
  // afresh once.  Answers the position reached, tout when the interval was
  // completed; *istate is then 2 (or 1 when the next interval has to start
  // afresh), else the integrator's negative code.  release ends the
  // integrator's problem; the block keeps its arrays.
  double integrate_interval(int n, double t, double tout, const double* yIn, double* yOut, void* data, int* istate,
                            bool release);

  // The point steps of the fragment mode: the inlet point from the inlet
  // variables, a zone start from the point before with the short side
  // chains recombined into the molecules carried individually.
  void init_fragment_inlet(double* x, const IndexMap& m) const;
  void init_fragment_zone_start(double* x, int pt, const IndexMap& m) const;
  // The outlet steps at the last point pt, once its flow and composition
  // are set: the lumping mode's carbon-number splines, the fragment mode's
  // recombination of fragments.
  void init_outlet_spline(double* x, int pt, const IndexMap& m) const;
  void init_fragment_outlet(double* x, int pt, const IndexMap& m) const;

  // The plug-flow state of point pt (from 0) of x, the heat capacity of a
  // species in kcal/(mol K) as ode_rhs takes it at T (at RefTemp, or at T),
  // and a state's total flow (the sum over the species MOLES counts).
  void point_state(const double* x, int pt, double* state) const;
  double heat_capacity_of(int species, double T) const;
  double total_flow(const double* state) const;
  // Whether the march goes on from a plug-flow state: T and P finite and
  // above 0, every active flow finite and none below 0 beyond the march's
  // tolerances, no mole fraction below -march_state::kFractionFloor, and
  // no state of the bed since the march began whose corrected heat capacity
  // was not above 0 (marchWork.capacityLoss); else what keeps it from
  // that.  The points and every Runge-Kutta step are judged by it.
  StateFault state_fault(const double* state) const;
  LowestFlow lowest_flow(const double* state) const;

  MarchWork marchWork;
  MarchCounters marchCounters;  // of the last march (ode_rhs counts its calls at any time)
  // The temperature, the pressure and hydrogen's partial pressure of every
  // point as the last march that reached the outlet left them (empty when
  // it stopped short), and the digest of the fixed inputs it was marched
  // from: what a solve's outcome is judged against (the verdict,
  // reactor/verdict.cpp).
  std::vector<double> marchTemperatures, marchPressures, marchHydrogen;
  std::uint64_t marchedFrom = 0;
  void judge_solve(const kolv::SolveOutcome& outcome, long long& status) override;

 private:
  void size_march_work();  // sizes marchWork once for the block's network
  // Copies the global values ode_rhs reads from x into its scratch vector,
  // with the activity products they give.
  void load_rhs_constants(const double* x);
  // What march_rates and march_net_generations read at the march's point:
  // the positions (once), the activity products (from scratch x).
  void resolve_march_rates();
  void resolve_march_net_generations();
  void march_activity_products(const double* x);
  // The march's own steps.
  void lumping_inlet(double* x, const IndexMap& m) const;
  void lumping_zone_start(double* x, int pt, const IndexMap& m) const;
  bool march_interval(double* x, int pt, bool rungeKutta, int subSteps, int* istate);
  // The line that says why the integrator stopped at reached, short of
  // point pt, with the state there (marchWork.result) and the code it
  // left in istate.
  void report_interval_stop(const double* x, int pt, double reached, int istate);
  // The likely cause that the state y, reached at `reached` short of point
  // pt, shows from its slopes: the clause the stop lines of both the
  // integrator and the Runge-Kutta steps end with (a total flow below the
  // integrator's absolute tolerance is a cause of the integrator's only).
  // With pressureGoes, whether that cause is the pressure heading to 0.
  std::string interval_stop_cause(const double* x, int pt, double* y, double reached, bool integrator,
                                  bool* pressureGoes = nullptr);
  // The line that says why a Runge-Kutta step from `from`, one of subSteps
  // of length h towards point pt, left the states the march goes on from
  // (fault) where it says: the state there (marchWork.result), the one it
  // started from (marchWork.state), its cause, and whether finer steps or
  // the integrator get on; stepsToGo steps were to go, this one included.
  void report_runge_kutta_stop(const double* x, int pt, int subSteps, double from, double h, StepLeft where,
                               int stepsToGo, StateFault fault);
  // The words for a corrected heat capacity that fell to 0 or below at a
  // right-hand side of the interval to point pt (marchWork.capacityLoss).
  std::string capacity_loss_words(const double* x) const;
  // The line that says how far the interval under way (marchWork.underWay)
  // has got: ode_rhs's position t and state y, and the work spent.
  void report_progress(double t, const double* y);
  void point_groups(double* x, int pt, const IndexMap& m) const;
  // The explicit values from the mean molecular weight to the net
  // generations, the constants and partial pressures being set.
  void flow_and_rate_groups(double* x, int pt, const IndexMap& m) const;

 protected:
  void user_dim(int& variables, int& equations, int& nonzeros, long long& status) override;
  void user_ini(long long& status) override;
  void user_init(long long& status) override;
  void user_pat(vx_jac_t* pattern, long long& status) override;
  void user_res(long long& status) override;
  void user_jac(int equation, long long& status) override;
  void user_jac(long long& status) override;
};

// Species i's heat capacity in kcal/(mol K) as the march takes it: at
// RefTemp (TempDepartureFunctionMode 0) or at the point's temperature T.
// Inline: the right-hand side and the march's judgement of every step it
// accepts read it for each active species.
inline double KZEORXR::heat_capacity_of(int species, double T) const {
  return tempDepartureFunctionMode == 0 ? reactionThermo.speciesCp[static_cast<std::size_t>(species)]
                                        : species_thermo(species, T).heatCapacity / kKjPerKcal;
}
