// The formulas of the bed's transport groups: geometry (cross-section),
// flow and velocity, mixture viscosity and the Ergun pressure drop.  Pure
// functions of scalars, each giving its value and the partial derivatives
// its group's Jacobian rows need; the walks in geometry.cpp, flow.cpp,
// viscosity.cpp and pressure_drop.cpp evaluate them at the point's values.
//
// Beds: ReactorType 1 is the radial bed, any other value the axial bed (the
// configuration admits only 0 and 1).
#pragma once

namespace transport {

constexpr double kPi = 3.14159265;
constexpr double kHalfPi = 1.570796325;  // kPi / 2
constexpr double kGasConstant = 8.314;   // J/(mol K); times 1000 per kmol

inline bool radial_bed(int reactorType) { return reactorType == 1; }

// ---- geometry ----------------------------------------------------------------

// The flow cross-section "REACTOR_SectionArea" and its partials by the outer
// and inner diameter and the length: axial (OD^2 - ID^2) * pi / 4, radial
// (OD - ID) * pi / 2 * L (dL 0 for the axial bed).
struct SectionArea {
  double value = 0.0;
  double dOD = 0.0;
  double dID = 0.0;
  double dL = 0.0;
};
SectionArea section_area(int reactorType, double ID, double OD, double L);

// ---- flow and velocity -------------------------------------------------------

// The ideal-gas volumetric flow, m3/s, of N kmol/s at T K and P Pa:
// N * 8.314 * T / P * 1000.
double ideal_gas_volume_rate(double N, double T, double P);

// The radial bed's flow diameter at normalised position Z, (OD - ID) * Z +
// ID, and its flow area, the cylinder surface D * (L * pi).
double radial_diameter(double ID, double OD, double Z);
double radial_flow_area(double ID, double OD, double L, double Z);

// ---- viscosity ---------------------------------------------------------------

// A species' Refutas blending number at T K from its viscosity correlation
// v = exp(A + B / (T + D) + C ln T): 14.534 * ln(ln(v + 0.8)) + 10.975, both
// logarithms through safe_log; dT is its derivative by T.
struct BlendingNumber {
  double viscosity = 0.0;  // v
  double value = 0.0;      // b
  double dT = 0.0;
};
BlendingNumber blending_number(double A, double B, double C, double D, double T);

// The viscosity value of a blended number S, exp(exp((S - 10.975) /
// 14.534)) - 0.8, and its derivative by S.
struct BlendedViscosity {
  double value = 0.0;
  double dS = 0.0;
};
BlendedViscosity blended_viscosity(double S);

// ---- pressure drop -----------------------------------------------------------

// The flow path of the bed, m: the length (axial) or half the difference
// of the diameters (radial).
double flow_path(int reactorType, double L, double ID, double OD);

// Ergun's pressure loss of a packed bed, Pa/m, in its two parts: the
// laminar (viscous) one cL * 150 * mu * u / dp^2 * (1 - e)^2 / e^3 and the
// turbulent (inertial) one cT * 1.75 / dp * (1 - e) / e^3 * u^2 * rho, with
// cL and cT the factors "LAM_COEF" and "TURB_COEF", mu the viscosity (Pa
// s), u the superficial velocity (m/s), dp the particle diameter (m), e the
// void fraction and rho the gas density (kg/m3).  The one home of the
// formula: the pressure-drop group's equation and the march's pressure
// slope both take it from here.
struct ErgunLoss {
  double laminar = 0.0;
  double turbulent = 0.0;
};
inline ErgunLoss ergun_loss(double cL, double cT, double mu, double u, double dp, double e, double rho) {
  const double e3 = e * e * e;
  return {cL * 150 * mu * u / (dp * dp) * (1 - e) * (1 - e) / e3, cT * 1.75 / dp * (1 - e) / e3 * u * u * rho};
}

// The Ergun loss at the gas density rho = M * F / V (molecular weight,
// molar and volume flow), laminar plus turbulent part, with the partials
// by the nine variables in the pressure equation's order.
struct ErgunTerms {
  double value = 0.0;
  double dLamCoef = 0.0;
  double dViscosity = 0.0;
  double dVelocity = 0.0;
  double dParticleDiameter = 0.0;
  double dVoidFraction = 0.0;
  double dTurbCoef = 0.0;
  double dAmw = 0.0;
  double dMoles = 0.0;
  double dVolRate = 0.0;
};
ErgunTerms ergun_terms(double cL, double cT, double mu, double u, double dp, double e, double M, double F, double V);

}  // namespace transport
