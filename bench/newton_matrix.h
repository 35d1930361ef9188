// The Newton matrix of a reactor case, formed as `kolv solve` forms it:
// the mild example of examples/mild built in a folder of its own with a
// "KZRXRCfg.dat" of the caller's text (the grid, the mode), marched, then
// the Jacobian over the free variables with Newton's scaling (rows by
// their largest term, columns by max(|x|, 1)) and the scaled residuals as
// right-hand side.  Two points: the march's, and the one a full Newton step
// from it reaches (a sound solve), so that a later factorization sees other
// values on the same pattern as Newton's second iteration does.  Also the
// row layout by names that the solver once used (each equation "B.EQN_X"
// on the diagonal of the variable "B.X"), to measure the old settings.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "kolv/case.h"
#include "kolv/flowsheet.h"
#include "kolv/newton_matrix.h"
#include "kolv/sparse_lu.h"
#include "plugin/test_factory.h"

namespace newtonbench {

inline std::string source_folder() {
  std::string file = __FILE__;
  const std::size_t slash = file.find_last_of('/');
  file = slash == std::string::npos ? "." : file.substr(0, slash);
  return file + "/..";
}

struct NewtonMatrix {
  int n = 0;
  std::vector<int> colStart, rowIndex;
  std::vector<double> values[2], rhs[2];  // at the march's point, after one step
  std::vector<int> namedRows;             // row -> position by names (identity when names fail)
  std::string error;
};

inline std::string upper_case(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Each equation "B.EQN_X" at the column of the free variable "B.X" ("B.EQN_UDDV_X"
// at "B.X", "B.EQN_RATE__X" and "B.EQN_NGEN__X" at "B.RATE_X" and
// "B.NGEN_X"); the identity when the names do not pair every row.
inline std::vector<int> rows_by_names(const kolv::Storage& st, const std::vector<int>& column, int n) {
  std::vector<int> identity(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) identity[static_cast<std::size_t>(i)] = i;
  std::unordered_map<std::string, int> freeColumn;
  for (std::size_t v = 1; v < column.size(); ++v)
    if (column[v] >= 0) freeColumn.emplace(upper_case(st.vars[v].name), column[v]);
  std::vector<int> rowOf(static_cast<std::size_t>(n), -1);
  std::vector<char> taken(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    std::string name = upper_case(st.eqns[static_cast<std::size_t>(i) + 1].name);
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || name.compare(dot + 1, 4, "EQN_") != 0) return identity;
    std::string local = name.substr(dot + 5);
    if (local.compare(0, 5, "UDDV_") == 0) local.erase(0, 5);
    if (local.compare(0, 6, "RATE__") == 0 || local.compare(0, 6, "NGEN__") == 0) local.erase(4, 1);
    const auto found = freeColumn.find(name.substr(0, dot + 1) + local);
    if (found == freeColumn.end() || taken[static_cast<std::size_t>(found->second)]) return identity;
    taken[static_cast<std::size_t>(found->second)] = 1;
    rowOf[static_cast<std::size_t>(i)] = found->second;
  }
  return rowOf;
}

// ||b - A x|| / ||b|| in the largest entries, the residual in long double.
inline double relative_residual(const NewtonMatrix& m, const std::vector<double>& values, const std::vector<double>& b,
                                const std::vector<double>& x) {
  std::vector<long double> r(b.begin(), b.end());
  for (int c = 0; c < m.n; ++c)
    for (int k = m.colStart[static_cast<std::size_t>(c)]; k < m.colStart[static_cast<std::size_t>(c) + 1]; ++k)
      r[static_cast<std::size_t>(m.rowIndex[static_cast<std::size_t>(k)])] -=
          static_cast<long double>(values[static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(c)];
  long double rn = 0, bn = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    rn = std::max(rn, std::fabs(r[i]));
    bn = std::max(bn, static_cast<long double>(std::fabs(b[i])));
  }
  return static_cast<double>(bn > 0 ? rn / bn : rn);
}

// A reference solution: partial pivoting, then refinement with residuals in
// long double until the correction stops mattering.
inline std::vector<double> reference_solve(const NewtonMatrix& m, int point) {
  kolv::SparseLuOptions o;
  o.pivotTolerance = 1.0;
  o.refinementTolerance = 0.0;
  kolv::SparseLu lu(m.n, m.colStart, m.rowIndex, {}, o);
  std::vector<double> x = m.rhs[point];
  if (!lu.analyze().ok() || !lu.factor(m.values[point].data()).ok() || !lu.solve(x.data())) return {};
  for (int sweep = 0; sweep < 20; ++sweep) {
    std::vector<long double> r(m.rhs[point].begin(), m.rhs[point].end());
    for (int c = 0; c < m.n; ++c)
      for (int k = m.colStart[static_cast<std::size_t>(c)]; k < m.colStart[static_cast<std::size_t>(c) + 1]; ++k)
        r[static_cast<std::size_t>(m.rowIndex[static_cast<std::size_t>(k)])] -=
            static_cast<long double>(m.values[point][static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(c)];
    std::vector<double> d(r.begin(), r.end());
    if (!lu.solve(d.data())) return {};
    double dn = 0, xn = 0;
    for (std::size_t c = 0; c < x.size(); ++c) {
      x[c] += d[c];
      dn = std::max(dn, std::fabs(d[c]));
      xn = std::max(xn, std::fabs(x[c]));
    }
    if (dn <= 1e-17 * xn) break;
  }
  return x;
}

// ||x - reference|| / ||reference||, largest entries.
inline double forward_error(const std::vector<double>& x, const std::vector<double>& reference) {
  double e = 0, s = 0;
  for (std::size_t c = 0; c < x.size(); ++c) {
    e = std::max(e, std::fabs(x[c] - reference[c]));
    s = std::max(s, std::fabs(reference[c]));
  }
  return s > 0 ? e / s : e;
}

// Builds the case: the mild example with every lgA set to lgA (unless it
// is NaN) and configText as its "KZRXRCfg.dat".
inline NewtonMatrix newton_matrix(const std::string& configText, double lgA = NAN) {
  NewtonMatrix out;
  char tmpDir[] = "/tmp/kzbench-tmp-XXXXXX";
  char caseDir[] = "/tmp/kzbench-case-XXXXXX";
  if (!mkdtemp(tmpDir) || !mkdtemp(caseDir)) {
    out.error = "no temporary folders";
    return out;
  }
  setenv("TMPDIR", tmpDir, 1);
  const std::string folder = caseDir;
  {
    std::ifstream in(source_folder() + "/examples/mild/mild.case");
    std::ofstream caseFile(folder + "/bench.case");
    std::string line;
    while (std::getline(in, line)) {
      if (!std::isnan(lgA) && line.compare(0, 8, "PAR.lgA_") == 0) {
        const std::size_t blank = line.find(' ');
        line = line.substr(0, blank) + " " + std::to_string(lgA);
      }
      caseFile << line << "\n";
    }
    if (!configText.empty()) std::ofstream(folder + "/KZRXRCfg.dat") << configText;
  }
  {
    ZELFactoryLib registry;
    registry.AddFactory(new TestFactory);
    kolv::Flowsheet sheet(registry);
    kolv::Case c;
    bool built = c.read(folder + "/bench.case");
    if (built) {
      kolv::ScopedFolder inside(c.folder());
      built = inside.ok() && c.build(sheet);
    }
    for (const auto& e : c.errors()) out.error += e + "; ";
    if (built) sheet.watch_writes(false);
    if (!built || !sheet.initial_values() || (!sheet.patterned() && !sheet.pattern())) {
      if (out.error.empty()) out.error = "the case does not build or march";
    } else {
      kolv::Storage& st = sheet.storage();
      sheet.transfer();
      const kolv::NewtonMatrix matrix(st);
      const int n = matrix.size();
      const std::vector<int>& position = matrix.positions();
      out.n = n;
      out.colStart = matrix.colStart();
      out.rowIndex = matrix.rowIndex();
      out.namedRows = rows_by_names(st, matrix.columns(), n);

      auto form = [&](int point) {
        if (!sheet.residuals(false) || !sheet.jacobian(false)) return false;
        std::vector<double> w;
        if (matrix.row_scales(st, w) != 0) return false;
        matrix.scaled_values(st, w, out.values[point]);
        out.rhs[point].resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
          out.rhs[point][static_cast<std::size_t>(i)] =
              -w[static_cast<std::size_t>(i)] * st.residuals[static_cast<std::size_t>(i) + 1];
        return true;
      };
      if (!form(0)) {
        out.error = "the walks fail at the march's point";
      } else {
        const std::vector<double> step = reference_solve(out, 0);
        for (int c = 0; c < n && !step.empty(); ++c) {
          const int v = position[static_cast<std::size_t>(c)];
          const auto& var = st.vars[static_cast<std::size_t>(v)];
          double& x = st.values[static_cast<std::size_t>(v)];
          x += step[static_cast<std::size_t>(c)] * kolv::magnitude(x);
          if (var.lower <= var.upper) x = std::min(std::max(x, var.lower), var.upper);
        }
        if (step.empty() || !form(1)) out.error = "no second point";
      }
    }
  }
  unlink((folder + "/bench.case").c_str());
  unlink((folder + "/KZRXRCfg.dat").c_str());
  rmdir(caseDir);
  rmdir(tmpDir);
  return out;
}

}  // namespace newtonbench
