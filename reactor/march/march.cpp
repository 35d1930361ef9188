// The initial-value march (the block's answer to user_init): from the inlet
// point to the last point, in point order,
//   - the inlet point takes the feed (lumping mode: the lumped inlet
//     amounts; fragment mode: the fragment split of init_fragment_inlet);
//   - a zone start takes over the point before (fragment mode: with the
//     short side chains recombined, init_fragment_zone_start);
//   - any other point integrates the plug-flow state from the point before,
//     with the ODE integrator (one call per interval, the trajectory
//     continued from interval to interval and started afresh where the
//     march changed the state: a fragment-mode zone start) or with
//     "RK4Cell_No" Runge-Kutta steps when "ODESolverMode" is 0; MOLES is
//     the sum of the flows MOLES counts and every mole fraction a flow
//     over that sum (guarded only for a sum of 0 or one that is not
//     finite: guarded::per_total), as in ode_rhs;
// then, at the last point, the outlet stream, and at every point the point
// groups' explicit values.  A point whose interval cannot be integrated, or
// whose state the march does not go on from (state_fault: not finite, P or
// T not above 0, a flow below 0 beyond the march's tolerances or a mole
// fraction below -march_state::kFractionFloor), or that parts from what
// the bed conserves (march/conservation.h), ends the march with status 1
// and the reason on the progress channel; so does a Runge-Kutta step
// judged so, or by its course, and a point its steps hand over that twice
// as many do not confirm (march/judgement.h): the march stops at the state
// before, as at an integrator's stop, and a point of Runge-Kutta steps
// that parts from what the bed conserves is a stop of those steps too.
// The flows' absolute tolerance is the bed's own, set at its inlet
// (march_tolerance::flow_absolute).  A march of the integrator that
// completes says where its total flow lay below the integrator's absolute
// tolerance, which then holds no mole fraction.
#include <algorithm>
#include <cmath>

#include "reactor/groups/guarded.h"
#include "reactor/kzeorxr.h"
#include "reactor/march/conservation.h"
#include "reactor/march/judgement.h"
#include "reactor/march/stop_words.h"
#include "reactor/verdict.h"

void KZEORXR::user_init(long long& status) {
  status = 0;
  say_settings();
  vxvarlst_t* variables = host_lists().variables;
  if (!variables) {
    status = 1;
    return;
  }
  double* x = vexvarlst_vec_value(variables);
  marchTemperatures.clear();
  marchPressures.clear();
  marchHydrogen.clear();
  status = march_inputs_usable(x) && runge_kutta_within_budget() ? march(x) : 1;
  if (status != 0) return;
  for (int pt = 0; pt < indexMap.points(); ++pt) {
    marchTemperatures.push_back(x[indexMap.var_Temp[pt]]);
    marchPressures.push_back(x[indexMap.var_Pres[pt]]);
    marchHydrogen.push_back(x[indexMap.var_P.row(pt)[0]]);
  }
  marchedFrom = verdict::fixed_inputs_digest(*this, x);
}

int KZEORXR::march(double* x) {
  const IndexMap& m = indexMap;
  size_march_work();
  MarchWork& w = marchWork;
  marchCounters = MarchCounters{};
  w.capacityLoss = {};
  w.stopped.pt = -1;
  for (std::vector<double>* v : {&w.state, &w.slope, &w.result}) std::fill(v->begin(), v->end(), 0.0);

  // Any "ODESolverMode" but 0 is the integrator's (the reader stores it as 1).
  const ReactorConfig& c = *reactorConfig;
  const bool rungeKutta = c.ODESolverMode == 0;
  const int subSteps = rungeKutta ? std::max(1, c.RK4Cell_No) : 1;
  int istate = 1;
  // The integrator's arrays, kept for the block, serve all its fresh starts.
  if (!rungeKutta) keep_work();

  init_geometry(x, m);
  if (lumping()) init_inlet_lumps(x, m);
  // The global values ode_rhs reads stay as they are for the whole march.
  load_rhs_constants(x);
  w.constantsFrom = x;

  const int last = m.points() - 1;
  int status = 0;
  // The points whose total flow lies below the integrator's absolute
  // tolerance, and the least such flow with its point.
  int belowTolerance = 0, leastAt = -1;
  for (int pt = 0; pt <= last; ++pt) {
    const GridPoint g = m.point(pt);
    if (g.inlet()) {
      if (lumping())
        lumping_inlet(x, m);
      else
        init_fragment_inlet(x, m);
    } else if (g.zone_start()) {
      if (lumping()) {
        lumping_zone_start(x, pt, m);
      } else {
        init_fragment_zone_start(x, pt, m);
        istate = 1;  // the recombined composition starts the next interval
      }
    } else if (!march_interval(x, pt, rungeKutta, subSteps, &istate)) {
      status = 1;
      break;
    }
    point_state(x, pt, w.state.data());
    // The flows' absolute tolerance is the bed's, from its inlet's flow.
    if (g.inlet()) w.flowAbsolute = march_tolerance::flow_absolute(total_flow(w.state.data()));
    const StateFault fault = state_fault(w.state.data());
    if (fault == StateFault::NotFinite) {
      if (!w.trialMarch) report("%s", stopwords::not_finite_line(*this, x, pt).c_str());
      status = 1;
      break;
    }
    if (g.inlet() && !march_start_usable(x)) {
      status = 1;
      break;
    }
    if (g.inlet()) conservation::start(*this, x, w.state.data());
    // A bed whose pressure drop exceeds its inlet pressure, or that cools
    // below 0 K, has no physical state past this point.
    if (fault == StateFault::Pressure || fault == StateFault::Temperature) {
      if (!w.trialMarch) report("%s", stopwords::no_physical_state_line(*this, x, pt).c_str());
      status = 1;
      break;
    }
    if (fault == StateFault::FlowBelowZero || fault == StateFault::Composition) {
      if (!w.trialMarch) report("%s", stopwords::refused_flow_line(*this, x, pt, w.state.data(), fault).c_str());
      status = 1;
      break;
    }
    // What the bed conserves, summed from the inlet: a marched point is
    // held against it; a zone start's state is the model's (the fragment
    // mode recombines short side chains there) and moves the inlet's flows
    // by its own change.
    if (g.zone_start()) {
      conservation::zone_start(*this, pt, w.state.data());
    } else if (!g.inlet()) {
      const conservation::Parting parting = conservation::judge(*this, w.state.data());
      if (parting.parts()) {
        if (rungeKutta) {
          // The march stops at the point before, as where twice as many
          // steps do not confirm a point, and its line advises as every
          // Runge-Kutta stop does.
          const double z0 = x[m.var_Z[pt - 1]], z1 = x[m.var_Z[pt]];
          point_state(x, pt - 1, w.state.data());
          w.stopped = {pt, z0, w.state};
          if (!w.trialMarch)
            report_runge_kutta_stop(x, pt, subSteps, z0, (z1 - z0) / subSteps, {z1, false}, subSteps,
                                    StateFault::Unconserved);
        } else if (!w.trialMarch) {
          report("%s", stopwords::unconserved_line(*this, x, pt, w.state.data(), parting).c_str());
        }
        status = 1;
        break;
      }
      conservation::handed_over(*this, pt, w.state.data());
    }
    if (g.last()) {
      if (lumping())
        init_outlet_spline(x, pt, m);
      else
        init_fragment_outlet(x, pt, m);
      x[m.var_OutLET_Temp] = x[m.var_Temp[pt]];
      x[m.var_OutLET_Pres] = x[m.var_Pres[pt]];
    }
    point_groups(x, pt, m);
    ++marchCounters.points;
    if (!rungeKutta && x[m.var_MOLES[pt]] < w.flowAbsolute) {
      ++belowTolerance;
      if (leastAt < 0 || x[m.var_MOLES[pt]] < x[m.var_MOLES[leastAt]]) leastAt = pt;
    }
    if (!w.trialMarch)
      report("point [%d,%d] Z %.6g: flow %.6g kmol/s, T %.6g K, P %.6g Pa; %d integrator calls", g.zone, g.j,
                 x[m.var_Z[pt]], x[m.var_MOLES[pt]], x[m.var_Temp[pt]], x[m.var_Pres[pt]],
                 marchCounters.integratorCalls);
  }
  if (status != 0 && !rungeKutta) keep_work();
  w.constantsFrom = nullptr;
  w.ledger.started = false;
  if (status == 0 && !w.trialMarch)
    report("march done: %d points, %d integrator calls (%d continued, %d restarted), %lld right-hand sides",
                 marchCounters.points, marchCounters.integratorCalls, marchCounters.continuations,
                 marchCounters.restarts, marchCounters.rhsCalls);
  if (status == 0 && belowTolerance > 0 && !w.trialMarch) {
    const GridPoint g = m.point(leastAt);
    report(
        "the total flow lies below the integrator's absolute tolerance of %g kmol/s at %d of the %d points (the "
        "least %.3g kmol/s, at [%d,%d]): the integrator holds each flow to within that tolerance, and no mole "
        "fraction it handed over lies below %g",
        w.flowAbsolute, belowTolerance, m.points(), x[m.var_MOLES[leastAt]], g.zone, g.j, -march_state::kFractionFloor);
  }
  return status;
}

// The inlet point of the lumping mode: the lumped inlet amounts over their
// total, the feed times that total.
void KZEORXR::lumping_inlet(double* x, const IndexMap& m) const {
  const double W = x[m.var_INLET_Total_Wt_Lump];
  const int* fractions = m.var_MF.row(0);
  for (int i = 0; i < molecularCount; ++i) {
    if (!speciesActive[static_cast<std::size_t>(i)]) continue;
    x[fractions[i]] = W == 0.0 ? 0.0 : x[m.var_INLET_Wt_Lump[static_cast<std::size_t>(i)]] / W;
  }
  x[m.var_MOLES[0]] = W * x[m.var_INLET_Moles];
  x[m.var_Temp[0]] = x[m.var_INLET_Temp];
  x[m.var_Pres[0]] = x[m.var_INLET_Pres];
}

// A zone start of the lumping mode repeats the point before.
void KZEORXR::lumping_zone_start(double* x, int pt, const IndexMap& m) const {
  const int* now = m.var_MF.row(pt);
  const int* before = m.var_MF.row(pt - 1);
  for (int i : activeSpecies) x[now[i]] = x[before[i]];
  x[m.var_MOLES[pt]] = x[m.var_MOLES[pt - 1]];
  x[m.var_Temp[pt]] = x[m.var_Temp[pt - 1]];
  x[m.var_Pres[pt]] = x[m.var_Pres[pt - 1]];
}

// The interval from point pt - 1 to pt: the state there, its integration,
// and the point's flow, composition, temperature and pressure from the
// state reached.  False when the integrator could not complete it.
bool KZEORXR::march_interval(double* x, int pt, bool rungeKutta, int subSteps, int* istate) {
  const IndexMap& m = indexMap;
  MarchWork& w = marchWork;
  const int n = speciesCount + 2;
  const int last = m.points() - 1;
  double* state = w.state.data();
  double* result = w.result.data();

  point_state(x, pt - 1, state);
  const double z0 = x[m.var_Z[pt - 1]];
  const double z1 = x[m.var_Z[pt]];
  if (rungeKutta) {
    // Every step is judged (runge_kutta_step): the first one the march
    // would not go on from ends the interval at the state before it.
    const double h = (z1 - z0) / static_cast<double>(subSteps);
    double at = z0;
    bool smooth = true;
    w.underWay = {pt, z0, z1};
    for (int s = 0; s < subSteps; ++s) {
      if (s > 0) {
        for (int i : activeSpecies) state[i] = result[i];
        state[speciesCount] = result[speciesCount];
        state[speciesCount + 1] = result[speciesCount + 1];
      }
      ode_rhs(at, state, w.slope.data(), x);
      StepLeft where;
      const StateFault fault = runge_kutta_step(state, w.slope.data(), n, at, h, result, x, &where);
      if (fault != StateFault::None) {
        w.underWay = {};
        w.stopped = {pt, at, w.state};
        if (!w.trialMarch) report_runge_kutta_stop(x, pt, subSteps, at, h, where, subSteps - s, fault);
        return false;
      }
      smooth = smooth && marchjudge::step_course(*this, state, w.slope.data(), result, h).smooth();
      conservation::step(*this, result, w.stageCapLow, w.stageCapHigh);
      at += h;
    }
    // A point whose steps departed from their forecasts stands only where
    // twice as many steps confirm it; else the march stops at the point
    // before, whose state the stop line's replay starts from.
    const bool confirmed = smooth || marchjudge::check_point(*this, x, pt, subSteps, result).confirms();
    w.underWay = {};
    if (!confirmed) {
      point_state(x, pt - 1, state);
      w.stopped = {pt, z0, w.state};
      if (!w.trialMarch)
        report_runge_kutta_stop(x, pt, subSteps, z0, h, {z1, false}, subSteps, StateFault::Unconfirmed);
      return false;
    }
  } else {
    w.underWay = {pt, z0, z1};
    const double reached = integrate_interval(n, z0, z1, state, result, x, istate, pt == last);
    w.underWay = {};
    if (reached != z1 && !w.capacityLoss.lost) {
      w.stopped = {pt, reached, w.result};
      if (!w.trialMarch) report_interval_stop(x, pt, reached, *istate);
      return false;
    }
  }
  if (w.capacityLoss.lost) {
    if (!w.trialMarch) report("point [%d,%d]: %s", m.point(pt).zone, m.point(pt).j, capacity_loss_words(x).c_str());
    return false;
  }

  const double total = total_flow(result);
  const double inverse = guarded::per_total(total);
  const int* now = m.var_MF.row(pt);
  for (int i : activeSpecies) x[now[i]] = result[i] * inverse;
  x[m.var_MOLES[pt]] = total;
  x[m.var_Temp[pt]] = result[speciesCount];
  x[m.var_Pres[pt]] = result[speciesCount + 1];
  return true;
}

void KZEORXR::point_state(const double* x, int pt, double* state) const {
  const IndexMap& m = indexMap;
  const double moles = x[m.var_MOLES[pt]];
  const int* fractions = m.var_MF.row(pt);
  for (int i : activeSpecies) state[i] = x[fractions[i]] * moles;
  state[speciesCount] = x[m.var_Temp[pt]];
  state[speciesCount + 1] = x[m.var_Pres[pt]];
}

double KZEORXR::total_flow(const double* state) const {
  double total = 0.0;
  for (int i : sourceSpecies) total += state[i];
  return total;
}

// The point groups' explicit values, each reading what the ones before it
// set.
void KZEORXR::point_groups(double* x, int pt, const IndexMap& m) const {
  init_kfwd(x, pt, m);
  init_keq(x, pt, m);
  set_partial_pressures(x, pt, m);
  flow_and_rate_groups(x, pt, m);
}

void KZEORXR::flow_and_rate_groups(double* x, int pt, const IndexMap& m) const {
  init_amw(x, pt, m);
  init_flow(x, pt, m);
  init_viscosity(x, pt, m);
  init_adsorption(x, pt, m);
  init_rate(x, pt, m);
  init_ngen(x, pt, m);
}
