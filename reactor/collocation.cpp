/*
 * Builds the matrices that turn values at the collocation points of a zone into first and second
 * derivatives there, plus quadrature weights. build_collocation fixes both ends as nodes and has
 * jacobi_roots find the interior ones and the node polynomial's derivatives. Those arrays must be
 * filled before collocation_operator_row runs, since it derives each row from them alone. Results
 * pass through caller-owned arrays, which are written without any size check.
 */
#include "reactor/collocation.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

void jacobi_roots(int n, int left, int right, double alpha, double beta, double* d1, double* d2, double* d3,
                  double* x) {
  if (n < 0) n = 0;
  const int leftEnd = left != 0 ? 1 : 0;
  const int rightEnd = right != 0 ? 1 : 0;

  // Recurrence coefficients of the monic shifted Jacobi polynomials on [0, 1].
  const double s = alpha + beta;
  const double d = beta - alpha;
  const double p = alpha * beta;
  std::vector<double> g(static_cast<std::size_t>(n)), h(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    if (k == 0) {
      g[0] = (d / (s + 2.0) + 1.0) * 0.5;
      h[0] = 0.0;
      continue;
    }
    // For k = 0 and s = 0 this m would be 0 and the general g would divide 0 by 0, hence the
    // separate first case.
    const double m = 2.0 * k + s;
    g[k] = (s * d / m / (m + 2.0) + 1.0) * 0.5;
    if (k == 1) {
      const double m1 = 2.0 + s;
      h[1] = (s + p + 1.0) / (m1 * m1 * (m1 + 1.0));
    } else {
      const double y = k * (s + k);
      h[k] = y * (p + y) / (m * m * (m * m - 1.0));
    }
  }

  // The degree-n polynomial (up to sign) and its derivative at t.
  const auto evaluate = [&](double t, double& q, double& dq) {
    double qPrev = 0.0, dqPrev = 0.0;
    q = 1.0;
    dq = 0.0;
    for (int k = 0; k < n; ++k) {
      // Both new values need the old q, so q and dq are overwritten only after the two are
      // computed.
      const double qNew = (g[k] - t) * q - h[k] * qPrev;
      const double dqNew = (g[k] - t) * dq - h[k] * dqPrev - q;
      qPrev = q;
      q = qNew;
      dqPrev = dq;
      dq = dqNew;
    }
  };

  // Newton's method with deflation of the roots already found, from the
  // left: each search starts just above the root before it.
  double* roots = x + leftEnd;
  double t = 0.0;
  for (int r = 0; r < n; ++r) {
    // The offset keeps t off the root just found, where the deflation sum would divide by zero.
    if (r > 0) t = roots[r - 1] + 1e-4;
    double delta = 0.0;
    do {
      double q = 0.0, dq = 0.0;
      evaluate(t, q, dq);
      const double u = q / dq;
      double sum = 0.0;
      for (int m = 0; m < r; ++m) sum += u / (t - roots[m]);
      // This is the Newton step for the polynomial divided by the factors of the known roots, so
      // the search is not drawn back to them.
      delta = u / (1.0 - sum);
      t -= delta;
    } while (std::fabs(delta) > 1e-9);
    roots[r] = t;
  }

  const int N = n + leftEnd + rightEnd;
  if (leftEnd) x[0] = 0.0;
  if (rightEnd) x[N - 1] = 1.0;

  // Derivatives of the node polynomial, the product of (t - x_j), at each node.
  for (int i = 0; i < N; ++i) {
    double a = 1.0, b = 0.0, c = 0.0;
    for (int j = 0; j < N; ++j) {
      if (j == i) continue;
      const double y = x[i] - x[j];
      // Multiplies one more factor into the product; c, b, a must be updated in this order because
      // each uses the previous value of the next. Nodes 0, 0.5, 1 at i = 0 end with a = 0.5, b =
      // -3, c = 6.
      c = y * c + 3.0 * b;
      b = y * b + 2.0 * a;
      a = y * a;
    }
    d1[i] = a;
    d2[i] = b;
    d3[i] = c;
  }
}

void collocation_operator_row(int left, int right, int n, int i, const double* d1, const double* d2,
                              const double* d3, const double* x, double* a, double* b, double* w) {
  const int N = n + (left != 0 ? 1 : 0) + (right != 0 ? 1 : 0);
  for (int j = 0; j < N; ++j) {
    if (j == i) {
      a[i] = d2[i] / (2.0 * d1[i]);
      b[i] = d3[i] / (3.0 * d1[i]);
    } else {
      const double D = x[i] - x[j];
      a[j] = d1[i] / (D * d1[j]);
      // Reuses the a[j] just computed.
      b[j] = (d2[i] / d1[i] - 2.0 / D) * a[j];
    }
  }

  double sum = 0.0;
  for (int j = 0; j < N; ++j) {
    // An included end point gets weight 0 from this product; nodes 0, 0.5, 1 give 0, 4, 0,
    // normalised to 0, 1, 0.
    double u = (1.0 - x[j]) * x[j];
    if (left == 0) u = u / (x[j] * x[j]);
    if (right == 0) u = u / ((1.0 - x[j]) * (1.0 - x[j]));
    u = u / (d1[j] * d1[j]);
    w[j] = u;
    sum += u;
  }
  // Every node an end point: no weight anywhere, rather than 0/0.
  for (int j = 0; j < N; ++j) w[j] = sum == 0.0 ? 0.0 : w[j] / sum;
}

CollocationOps build_collocation(int N) {
  if (N < 2) throw std::invalid_argument("build_collocation: a zone needs at least two points");
  CollocationOps ops;
  ops.includesRightEnd = 1;
  ops.includesLeftEnd = 1;
  ops.interiorPointCount = N - 2;
  ops.pointCount = N;
  const std::size_t size = static_cast<std::size_t>(N);
  ops.firstDerivative.assign(size, std::vector<double>(size, 0.0));
  ops.secondDerivative.assign(size, std::vector<double>(size, 0.0));
  ops.quadWeights.assign(size, std::vector<double>(size, 0.0));
  ops.nodes.assign(size, 0.0);

  std::vector<double> d1(size), d2(size), d3(size), x(size);
  // With N = 2 there are no interior roots, and the nodes are just 0 and 1.
  jacobi_roots(ops.interiorPointCount, ops.includesLeftEnd, ops.includesRightEnd, 0.0, 0.0, d1.data(), d2.data(),
               d3.data(), x.data());
  for (int i = 0; i < N; ++i) {
    const std::size_t row = static_cast<std::size_t>(i);
    collocation_operator_row(ops.includesLeftEnd, ops.includesRightEnd, ops.interiorPointCount, i, d1.data(),
                             d2.data(), d3.data(), x.data(), ops.firstDerivative[row].data(),
                             ops.secondDerivative[row].data(), ops.quadWeights[row].data());
    ops.nodes[row] = x[row];
  }
  return ops;
}
