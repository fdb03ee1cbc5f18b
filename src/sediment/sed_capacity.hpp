// Transport rates of the sediment formula library that the capacity formulas are built from:
// the critical velocities of van Rijn, the Soulsby-van Rijn and van Rijn bed- and
// suspended-load rates under currents and under waves and currents, and the Watanabe total
// load. Pure single-precision functions: lengths in m, velocities in m/s, stresses in Pa;
// rates in m^2/s (volume per unit width and time) for a bed of one grain size. xi is the
// hiding and exposure coefficient, which multiplies the critical shear stress (so its square
// root multiplies a critical velocity).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Bed-load and suspended-load rates [m^2/s].
struct SedRates {
  real qb = 0.0f;
  real qs = 0.0f;
};

// Critical depth-averaged velocity of currents (van Rijn 1984; Soulsby 1997, eq. 133):
// 0.19 d50^0.1 log10(4h/d90) below d50 = 0.5 mm, 8.5 d50^0.6 log10(4h/d90) above.
real sed_ucrit_vanrijn(real h, real d50, real d90);
// Critical orbital velocity of waves of period t (van Rijn 1993, after Komar and Miller):
// 0.24 ((s-1)g)^0.66 d50^0.33 T^0.33 below d50 = 0.5 mm, 0.95 ((s-1)g)^0.57 d50^0.43 T^0.14 above.
real sed_uwcrit_vanrijn(real g, real t, real s, real d50);

// Soulsby-van Rijn (Soulsby 1997, eqs. 136): currents only, and waves and currents with the
// drag coefficient cd of the current and the rms orbital velocity urms, whose stirring adds
// (0.018/cd) urms^2 to U^2. Zero rates at or below the critical velocity sqrt(xi) U_cr.
SedRates sed_rate_svr_c(real g, real h, real u, real s, real d50, real d90, real dstar, real xi);
SedRates sed_rate_svr_wc(real g, real h, real u, real cd, real urms, real s, real d50, real d90, real dstar, real xi);

// Simplified van Rijn (van Rijn 1984, 1993): currents only, and waves of orbital velocity uw
// and period t with currents, the critical velocity blended by U/(U + uw) and the effective
// velocity U + 0.4 uw.
SedRates sed_rate_vr_c(real g, real h, real u, real s, real d50, real d90, real dstar, real xi);
SedRates sed_rate_vr_wc(real g, real h, real u, real uw, real t, real s, real d50, real d90, real dstar, real xi);

// Maximum bed shear stress of waves and currents for the Watanabe formula: the wave friction
// factor exp(5.5 (A/ks)^-0.2 - 6.3) (Swart 1974) with A = uw t/(2 pi), ks = 2.5 d50 and A/ks at
// least 1; tau_w = 0.5 rho fw uw^2, combined with the current stress tauc at the angle phi.
real sed_taumax_watanabe(real rho, real d50, real tauc, real phi, real uw, real t);
// Watanabe (1987) total load [m^2/s]: kw max(0, tau - xi taucr) U, kw = A/(rho g).
real sed_rate_watanabe(real kw, real u, real tau, real taucr, real xi);

// Wu et al. (2000) rates of class k under currents: the grain shear (n'/n)^1.5 tau_b with
// n' = d50^(1/6)/20 drives the bed load, the bed shear tau_b the suspended load; g_k is
// sqrt((s-1) g d_k^3), tauck the class's critical stress under hiding. A Manning n of 0 (no bed
// friction) gives no grain shear.
SedRates sed_rate_wu_c(real gk, real taub, real tauck, real nprime, real n, real u, real ws);

// The transport capacity formulas of the TRANSPORT_FORMULA card, numbered as its keywords.
// LUND-KEMO (Camenen and Larson) has its own kernel, sed_cap_lundkemo; this one runs the others.
enum class SedCapForm : int { kLundKemo = 1, kVanRijn, kWatanabe, kSoulsby, kWu };

// What the capacity kernel reads of the flow, the bed and the waves, per cell (1..ncells). The
// wave views are read only when waves run.
struct SedCapFields {
  View1<const real> h, uv, u, v;             // depth [m], speed and velocity [m/s]
  View1<const int> iwet;                     // 1 wet, 0 dry
  View1<const real> taubm, manning, cfrict;  // mean bed stress [Pa], Manning n [s/m^(1/3)], drag coefficient [-]
  View1<const real> d50, d90;                // the bed's median and 90th-percentile diameters [m]
  View1<const real> worb, worbrep, wper, wang;  // orbital and representative orbital velocity [m/s],
                                                // period [s], direction [rad, as atan2(v, u)]
};
// The size classes: diameter [m], D*, settling velocity [m/s], critical stress [Pa].
struct SedCapClasses {
  int nsed = 0;
  View1<const real> diam, dstar, ws, taucr;
};
struct SedCapSettings {
  SedCapForm formula = SedCapForm::kVanRijn;  // VAN_RIJN, WATANABE, SOULSBY or WU
  bool waves = false;            // waves run (the wave fields are read)
  real blsf = 1.0f, slsf = 1.0f;    // bed-load and suspended-load scale factors [-]
  real cap_max = 200.0f;            // upper limit of the capacity [kg/m^3]
  real rhos = 2650.0f, rhow = 1025.0f, g = 9.81f;  // densities [kg/m^3], gravity [m/s^2]
  real watanabe_k = 0.0f;           // A/(rho_w g) of the Watanabe formula [m s^2/kg]
  real hmin = 0.05f;                // minimum depth [m]
};

// Potential capacity ctstarp(i,k) [kg/m^3] and suspended share rsk(i,k) of every cell and class
// by the formula; xi(i,k) the hiding and exposure coefficients, or an empty view for 1. A dry
// cell gets no capacity (rsk 1, or 0 by WU).
void sed_capacity(int ncells, const SedCapSettings& s, const SedCapFields& f, const SedCapClasses& c,
                  View2<const real> xi, View2<real> ctstarp, View2<real> rsk);

}  // namespace tav
