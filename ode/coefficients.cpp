// The method coefficients of the Adams formulas (orders 1 to 12) and of the
// backward differentiation formulas (orders 1 to 5), computed from products
// of linear polynomials.  The order of the operations fixes every value to
// the last bit.
#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

void lsodapack::build_method_coefficients(int meth) {
  kz::LsodaState& s = kz::lsodaState;
  double (*elco)[14] = s.methodCoeffs;
  double (*tesco)[4] = s.testCoeffs;
  double pc[13] = {};  // polynomial coefficients, pc[i] for x^(i-1)

  if (meth == 1) {
    tesco[1][1] = 0.0;
    tesco[1][2] = 2.0;
    tesco[2][1] = 1.0;
    tesco[12][3] = 0.0;
    elco[1][1] = 1.0;
    elco[1][2] = 1.0;
    pc[1] = 1.0;
    double factor = 1.0;  // 1/q!
    for (int q = 2; q <= 12; ++q) {
      const double previousFactor = factor;  // 1/(q-1)!
      pc[q] = 0.0;
      factor = factor / q;
      // Multiply the polynomial by (x + q - 1).
      const double qm1 = q - 1;
      for (int i = q; i >= 2; --i) pc[i] = qm1 * pc[i] + pc[i - 1];
      pc[1] = pc[1] * qm1;
      // Integrals of the polynomial and of -x times it over [-1, 0].
      double integral = pc[1];
      double momentIntegral = pc[1] * 0.5;
      double sign = 1.0;
      for (int i = 2; i <= q; ++i) {
        sign = -sign;
        const double term = sign * pc[i];
        integral = integral + term / i;
        momentIntegral = momentIntegral + term / (i + 1);
      }
      elco[q][1] = integral * previousFactor;
      elco[q][2] = 1.0;
      for (int i = 2; i <= q; ++i) elco[q][i + 1] = pc[i] * previousFactor / i;
      const double r = 1.0 / (momentIntegral * factor);
      tesco[q][2] = r;
      if (q < 12) tesco[q + 1][1] = r * factor / (q + 1);
      tesco[q - 1][3] = r;
    }
    return;
  }

  pc[1] = 1.0;
  double factor = 1.0;  // 1/(q-1)!
  for (int q = 1; q <= 5; ++q) {
    // Multiply the polynomial by (x + q).
    const double fq = q;
    pc[q + 1] = 0.0;
    for (int i = q + 1; i >= 2; --i) pc[i] = fq * pc[i] + pc[i - 1];
    pc[1] = pc[1] * fq;
    for (int i = 1; i <= q + 1; ++i) elco[q][i] = pc[i] / pc[2];
    elco[q][2] = 1.0;
    tesco[q][1] = factor;
    tesco[q][2] = (q + 1) / elco[q][1];
    tesco[q][3] = (q + 2) / elco[q][1];
    factor = factor / fq;
  }
}
