// The model base's dense-Jacobian services: packing a Jacobian delivered
// row by row into column-major storage, and a forward-difference Jacobian
// of the model's function vector.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/kz_model.h"

void KZModel::pack_jacobian(int n, void* c1, void* c2, double* out, int ld, void* ignored, void* c3, void* c4) {
  pack_jacobian_rect(n, n, c1, c2, out, ld, ignored, c3, c4);
}

void KZModel::pack_jacobian_rect(int n, int m, void* c1, void* c2, double* out, int ld, void*, void* c3,
                                 void* c4) {
  const int rowCount = std::max(n, 0);
  const int columnCount = std::max(m, 0);
  // Each row holds ld doubles for the model to write; it is at least m wide
  // so that the packing never reads past a row, and preset to 0.
  const std::size_t width = static_cast<std::size_t>(std::max({ld, columnCount, 0}));
  std::vector<double> storage(static_cast<std::size_t>(rowCount) * width, 0.0);
  std::vector<double*> rows(static_cast<std::size_t>(rowCount));
  for (int k = 0; k < rowCount; ++k) rows[k] = storage.data() + static_cast<std::size_t>(k) * width;

  row_jacobian(c1, c2, rows.data(), n, ld, c3, c4);

  for (int i = 0; i < columnCount; ++i)
    for (int k = 0; k < rowCount; ++k) out[static_cast<std::size_t>(i) * ld + k] = rows[k][i];
}

namespace {

// Puts x[i] back to its saved value however the evaluation ends.
class RestoreEntry {
 public:
  RestoreEntry(double& entry, double saved) : entry_(entry), saved_(saved) {}
  ~RestoreEntry() { entry_ = saved_; }
  RestoreEntry(const RestoreEntry&) = delete;
  RestoreEntry& operator=(const RestoreEntry&) = delete;

 private:
  double& entry_;
  double saved_;
};

}  // namespace

void KZModel::fd_jacobian(int n, double* x, const double* f0, double** J) {
  if (n <= 0) return;
  std::vector<double> f(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    const double h = xi == 0.0 ? 1e-4 : 1e-4 * std::fabs(xi);
    double hr = 0.0;
    {
      RestoreEntry restore(x[i], xi);
      x[i] = xi + h;
      // The step as represented, so that a linear function gives its slope
      // exactly.
      hr = x[i] - xi;
      eval_functions(x, f.data(), n, 0, 0);
    }
    for (int k = 0; k < n; ++k) J[k][i] = (f[k] - f0[k]) / hr;
  }
}
