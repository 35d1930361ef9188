/*
 * Puts a reactor block into a test flowsheet, fills its variables with random values, and compares
 * the derivatives a walk stated with central differences of that walk's residuals. The sheet is
 * declared first, so that the state vector exists and the names used in reports can be looked up
 * by position. check_walk in the header then records one walk and passes it to
 * compare_with_differences, which shifts one variable at a time and calls back for the residuals.
 * Each disagreement becomes a line of text, so an empty problem list means the walk agreed.
 */
#include "reactor_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rxtest {

std::string small_config(bool fragments, const std::string& extra) {
  // Lumping: 55 of 79 molecular species carried (cores thinned from carbon
  // number 3 on), 62 reactions in 13 families.  Fragments: 49 molecules,
  // 18 core and 7 side-chain fragments, 79 reactions.
  const std::string text = fragments ? "MaxCarbon 10\nARMMode 1\nARMMinARORingNum 1\nARMMinTotalRingNum 1\n"
                                     : "MaxCarbon 10\nMinLumpCarbon 3\nLumpCarbonInterval 2\n";
  // The base text ends in a newline, so extra can start directly with a setting of its own.
  return text + extra;
}

ReactorSheet::ReactorSheet(const std::string& type, const std::string& name) {
  // Registered before add_block, which needs a factory for the type it is asked for.
  registry.AddFactory(new TestFactory);
  // The cast leaves block null when the sheet returns no block or one of another class.
  block = dynamic_cast<KZEORXR*>(sheet.add_block(type, name));
}

bool ReactorSheet::declare(int firstVariable, int firstEquation, int firstNonzero) {
  // Variables are declared only once the layout has succeeded.
  return sheet.layout(firstVariable, firstEquation, firstNonzero) && sheet.declare();
}

std::string ReactorSheet::errors() const {
  std::string all;
  for (const auto& e : sheet.errors()) all += e + "\n";
  return all;
}

// All draws come from one generator in call order, so adding, removing or moving a set call
// changes every later value for the same seed.
void random_state(const KZEORXR& b, std::vector<double>& x, unsigned seed) {
  std::mt19937 rng(seed);
  auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const IndexMap& m = b.indexMap;
  auto set = [&](int pos, double lo, double hi) {
    // Positions count from 1; one that is 0 or below is skipped without using up a draw.
    if (pos > 0) x[static_cast<std::size_t>(pos)] = u(lo, hi);
  };
  auto set_all = [&](const std::vector<int>& positions, double lo, double hi) {
    for (int p : positions) set(p, lo, hi);
  };
  auto set_table = [&](const PointTable& t, double lo, double hi) {
    for (int pt = 0; pt < t.points(); ++pt)
      for (int k = 0; k < t.extent(); ++k) set(t.row(pt)[k], lo, hi);
  };

  // Everything first: around its declared value, or around 1 where that is 0.
  for (int p = b.vstart(); p < b.vstart() + m.nvar; ++p) {
    double& v = x[static_cast<std::size_t>(p)];
    // A declared 300 lands between 210 and 390, a declared 0 between 0.7 and 1.3. The calls below
    // overwrite this where a narrower range matters, so this pass has to run first.
    v = (v != 0.0 ? v : 1.0) * u(0.7, 1.3);
  }
  set_table(m.var_MF, 0.05, 0.4);
  set_table(m.var_P, 0.2, 5.0);
  set_table(m.var_kfwd, 0.01, 2.0);
  set_table(m.var_keq, 0.5, 5.0);
  set_table(m.var_rate, 1e-4, 1e-2);
  set_table(m.var_ngen, 1e-4, 1e-2);
  set_table(m.var_param, 0.5, 2.0);
  set_table(m.var_TotalCoreFracof, 0.05, 0.4);
  set_table(m.var_IsomerDist, 0.1, 1.0);
  set_all(m.var_Temp, 600, 700);
  set_all(m.var_Pres, 3e6, 1e7);
  set_all(m.var_MOLES, 5e-4, 2e-3);
  set_all(m.var_Z, 0.05, 1.0);
  set_all(m.var_VolRate, 1e-4, 1e-3);
  set_all(m.var_Velocity, 1e-3, 1e-2);
  set_all(m.var_AMW, 20, 80);
  set_all(m.var_viscosity, 1e-5, 3e-5);
  for (int p : {m.var_INLET_Temp, m.var_OutLET_Temp}) set(p, 600, 700);
  for (int p : {m.var_INLET_Pres, m.var_OutLET_Pres}) set(p, 3e6, 1e7);
  for (int p : {m.var_INLET_Moles, m.var_OutLET_Moles}) set(p, 5e-4, 2e-3);
  set_all(m.var_INLET, 0.01, 0.3);
  set_all(m.var_OutLET, 0.01, 0.3);
  set(m.var_REACTOR_INLET_ID, 0.1, 0.3);
  set(m.var_REACTOR_INLET_OD, 0.8, 1.2);
  set(m.var_REACTOR_LENGTH, 1.0, 3.0);
  set(m.var_VOID_FRACTION, 0.3, 0.5);
  set(m.var_PARTICLE_DIAMETER, 1e-3, 3e-3);
  set(m.var_PARTICLE_DENSITY, 800, 1200);
  set_all(m.var_CAT_MOL, 1e-5, 1e-4);
  set_all(m.var_lgA, 0.5, 3.0);
  set_all(m.var_E0, 20, 40);
  set_all(m.var_alpha, 0.1, 0.4);
  set_all(m.var_deltaSCoeff, 0.5, 1.5);
  // NDGV: constants of order 1, heats of a few kcal/mol, hydrogen orders
  // between 0.5 and 1.5.
  for (int n = 0; n < static_cast<int>(m.var_NDGV.size()); ++n)
    set(m.var_NDGV[static_cast<std::size_t>(n)], n >= 34 ? 0.5 : -1.0, n >= 34 ? 1.5 : 1.0);
  set_all(m.var_activity, 0.5, 1.5);
}

namespace {

struct Problem {
  // Sort key: the error over its tolerance, or a stray derivative over the row's scale. Structural
  // faults get 1e30 to come out on top.
  double badness;
  std::string text;
};

}  // namespace

// x must be the state the record was taken at. It is changed in place during probing and put back
// after each variable.
WalkCheck compare_with_differences(
    const ReactorSheet& s, const WalkRecord& record, std::vector<double>& x,
    const std::function<void(const std::vector<double>&, std::vector<double>&)>& residuals, bool probeAll) {
  WalkCheck out;
  out.entries = record.entryCount;
  out.residuals = static_cast<long long>(record.residuals.size());
  std::vector<Problem> problems;
  auto name_of = [&](int eqn, int var) {
    return (eqn > 0 ? s.eqn_name(eqn) : std::string("(equation ") + std::to_string(eqn) + ")") + " / " +
           (var > 0 ? s.var_name(var) : std::string("(variable ") + std::to_string(var) + ")");
  };

  // Largest entry of each row by magnitude, which sets the absolute part of the tolerances below.
  std::map<int, double> rowScale;
  std::set<int> patternVars;
  for (const auto& e : record.entries) {
    const int eqn = e.first.first, var = e.first.second;
    rowScale[eqn] = std::max(rowScale[eqn], std::fabs(e.second));
    patternVars.insert(var);
    // The comparison below loops over residual rows only, so an entry in another row would go
    // unnoticed if it were not reported here.
    if (!record.residuals.count(eqn)) problems.push_back({1e30, "entry outside the walk's rows: " + name_of(eqn, var)});
    if (eqn <= 0 || var <= 0) problems.push_back({1e30, "unassigned position in " + name_of(eqn, var)});
  }

  std::set<int> probe(patternVars.begin(), patternVars.end());
  const int first = s.block->vstart(), last = first + s.block->indexMap.nvar - 1;
  if (probeAll) {
    for (int v = first; v <= last; ++v) probe.insert(v);
  } else {
    // The fixed seed probes the same sample on every run; repeated picks merge in the set.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(first, last);
    for (int k = 0; k < 300; ++k) probe.insert(pick(rng));
  }

  std::vector<double> fPlus, fMinus;
  for (int v : probe) {
    if (v <= 0) continue;
    double& xv = x[static_cast<std::size_t>(v)];
    const double keep = xv;
    // The step is relative, with a floor for small values: 650 moves by 6.5e-4, anything below
    // 1e-3 by 1e-9.
    const double h = 1e-6 * std::max(std::fabs(keep), 1e-3);
    xv = keep + h;
    // Read back after rounding, so that the quotient divides by the distance really moved.
    const double up = xv;
    residuals(x, fPlus);
    xv = keep - h;
    const double down = xv;
    residuals(x, fMinus);
    xv = keep;
    std::size_t r = 0;
    for (const auto& row : record.residuals) {
      const int eqn = row.first;
      const double d = (fPlus[r] - fMinus[r]) / (up - down);
      // Advanced before the continue below, to keep r in step with the row order of fPlus and
      // fMinus.
      ++r;
      const auto found = record.entries.find({eqn, v});
      const double scale = std::max(rowScale[eqn], 1e-300);
      if (found == record.entries.end()) {
        // Written as a negated comparison so that a not-a-number difference is reported too; the
        // same holds for the check on err.
        if (!(std::fabs(d) <= 1e-8 * scale))
          problems.push_back({std::fabs(d) / scale,
                              "missing from the pattern: " + name_of(eqn, v) + ": difference " + std::to_string(d)});
        continue;
      }
      const double a = found->second;
      const double err = std::fabs(a - d);
      // With a derivative of 2 in a row whose largest entry is 100, this allows 2e-5 + 1e-6 =
      // 2.1e-5.
      const double allowed = 1e-5 * std::max(std::fabs(a), std::fabs(d)) + 1e-8 * scale;
      if (!(err <= allowed)) {
        char text[128];
        std::snprintf(text, sizeof text, ": analytic %.10g, difference %.10g", a, d);
        problems.push_back({err / std::max(allowed, 1e-300), name_of(eqn, v) + text});
      }
    }
  }
  std::sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) { return a.badness > b.badness; });
  for (std::size_t k = 0; k < problems.size() && k < 20; ++k) out.problems.push_back(problems[k].text);
  // 25 problems give 20 texts and a closing "... and 5 more".
  if (problems.size() > 20) out.problems.push_back("... and " + std::to_string(problems.size() - 20) + " more");
  return out;
}

}  // namespace rxtest
