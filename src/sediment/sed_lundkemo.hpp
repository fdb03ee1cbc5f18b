// The LUND-KEMO transport formula (Camenen and Larson 2005, 2007, 2008): bed roughness from
// ripples, sheet flow and grains, current and wave friction, the combined bed stresses, the
// sediment mixing and the near-bed reference concentration, and from them the bed load and the
// suspended load of each size class. Pure single-precision functions and the per-cell kernel of
// the capacity; lengths in m, velocities in m/s, stresses in Pa, rates in m^2/s.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Bed stresses and friction factors of one cell. Unprimed values include the ripple roughness;
// primed ones (suffix p) only grains and sheet flow. Wave stresses at their maximum (tau_w) and
// mean (tau_wm); combined mean (tau_cwm) and maximum (tau_cw).
struct SedLkStress {
  real tau_c = 0, tau_wm = 0, tau_w = 0, tau_cwm = 0, tau_cw = 0;
  real tau_cp = 0, tau_cwmp = 0, tau_cwp = 0;
  real f_c = 0, f_w = 0, f_cw = 0;
};

// The stresses of a current U in depth h and waves of orbital velocity uw and period t at the
// angle phi [rad] over a bed of median diameter d50 [m], grains of density rhos in water of
// density rhow; ripples are included when `ripples`.
SedLkStress sed_lk_stress(bool ripples, real g, real h, real u, real uw, real t, real phi, real rhos, real rhow,
                          real d50);

// Suspended load of a class of diameter dk [m], settling velocity ws and D* dstar, with the
// breaking dissipation db [W/m^2] and the critical stress taucr.
struct SedLkSusp {
  real eps = 0;    // sediment mixing coefficient [m^2/s]
  real cr = 0;     // near-bed reference concentration [-] (volume fraction)
  real qs = 0;     // suspended-load rate [m^2/s]
  real ustar_c = 0, ustar_w = 0;  // current and wave shear velocities [m/s]
  real profile = 0;               // (eps/ws)(1 - exp(-ws h/eps)) [m]
};
SedLkSusp sed_lk_susp(real g, real h, real u, real uw, real rhos, real rhow, real dk, real ws, real dstar,
                      const SedLkStress& st, real db, real taucr);

// Bed load [m^2/s] from the grain stresses: 12 sqrt(tau_c'/rho) tau_cwm' exp(-4.5 taucr/tau_cw')
// / ((rhos - rhow) g), none at or below tau_cw' = 0.2 taucr.
real sed_lk_bedload(real g, real rhos, real rhow, real tau_cp, real tau_cwmp, real tau_cwp, real taucr);

// Wave-induced transport of the undertow (Camenen and Larson 2007): the return current under
// the trough, the suspended load it carries offshore and that above the trough carried onshore
// with the rollers, and the bed load it drags offshore.
struct SedLkUndertow {
  real ur = 0;      // undertow velocity [m/s]
  real ur_rel = 0;  // ur (h - Hrms/2)/Hrms [m/s]
  real qus = 0;     // suspended load under the trough, offshore [m^2/s]
  real qroll = 0;   // suspended load above the trough, onshore [m^2/s]
  real qub = 0;     // bed load of the undertow, offshore [m^2/s]
};
// Waves of height hw [m] (Hrms = hw/sqrt 2), period t [s] and length l [m] with the breaking
// fraction qb in depth h: ur = 0.596448 Hrms^2/(c ht) + 0.0896 c (0.78 h) qb/ht, c = l/t, ht the
// depth below the trough h - Hrms/2. Nothing below 1e-4 m/s, and nothing where the trough
// reaches the bed (ht <= 0): no water column is left to carry a return flow. Class of diameter
// dk [m], settling velocity ws; the current friction factor fc, the critical stress taucr, the
// grain stresses tau_cwmp, tau_cwp [Pa], the reference concentration cr [-] and the mixing
// coefficient eps [m^2/s] of the cell and class.
SedLkUndertow sed_lk_undertow(real h, real hw, real t, real l, real qb, real rhos, real rhow, real dk, real ws, real fc,
                              real taucr, real tau_cwmp, real tau_cwp, real cr, real eps);
// The same from the rms height hrms and a roller term rf [m^3/s]: ur = 0.596448 Hrms^2/(c ht) +
// 1.12 rf/ht.
SedLkUndertow sed_lk_undertow2(real h, real hrms, real t, real l, real rf, real rhos, real rhow, real dk, real ws,
                               real fc, real taucr, real tau_cwmp, real tau_cwp, real cr, real eps);
// Bed load of the wave asymmetry [m^2/s], onshore: 6 sqrt(fw/2) dk 2 (1 - 0.4 Hrms/h) uwrep R
// theta_cwm' exp(-4.5 taucr/tau_cw'), with the asymmetry R of the Ursell number Hrms g T^2/h^2.
// l is accepted and not used.
real sed_lk_asymload(real g, real h, real hrms, real t, real l, real uwrep, real rhos, real rhow, real dk, real fw,
                     real taucr, real tau_cwmp, real tau_cwp);
// Fraction of breaking waves of a fit in a = (Hrms/(gamma h))^2: 0 below 0.13, 1 from 1 on.
real sed_lk_breakfrac(real h, real hrms, real gamma);

// Fraction of breaking waves q [-] at depth h [m] of rms height hrms [m], wavelength l [m] and
// breaker index gamma; the wave-forcing module provides it.
using SedBreakProbFn = void (*)(real h, real hrms, real l, real gamma, real& q);

// What the capacity kernel reads, per cell (1..ncells); the wave views only when waves run, and
// whgt, whgt_new, wlen, worbrep only with wave-induced transport.
struct SedLkFields {
  View1<const real> h, uv, u, v, d50;
  View1<const int> iwet;
  View1<const real> worb, wper, wang, wdiss;
  View1<const real> whgt, whgt_new, wlen, worbrep;  // wave height, of the latest wave run [m],
                                                     // length [m], representative orbital velocity [m/s]
};
struct SedLkSettings {
  bool waves = false;
  real blsf = 1.0f, slsf = 1.0f, cap_max = 200.0f;
  real rhos = 2650.0f, rhow = 1025.0f, g = 9.81f;
  // Wave-induced transport: its switch, the minimum depth [m], the factors on the asymmetry bed
  // load (onshore), the roller suspended load (onshore), the undertow suspended and bed load
  // (offshore), and the breaking fraction.
  bool wave_on = false;
  real hmin = 0.05f;
  real wfac_bed_on = 1.0f, wfac_sus_on = 1.0f, wfac_sus_off = 1.0f, wfac_bed_off = 1.0f;
  SedBreakProbFn break_prob = nullptr;
};

// Potential capacity ctstarp(i,k) [kg/m^3], suspended share rsk(i,k), mixing coefficient
// eps(i,k) [m^2/s] and reference concentration cr(i,k) of every cell and class; the hiding
// coefficient xi(i,k) (an empty view for 1) divides both rates. Classes: diameter [m], D*,
// settling velocity [m/s], critical stress [Pa]. Dry cells carry nothing (rsk 1). With waves and
// wave-induced transport, qwave(i,k) [kg/m/s, onshore positive] of cells deeper than 3 hmin
// under waves higher than 2 hmin; elsewhere qwave keeps its value.
void sed_cap_lundkemo(int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f, View1<const real> diam,
                      View1<const real> dstar, View1<const real> ws, View1<const real> taucr, View2<const real> xi,
                      View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr, View2<real> qwave);

}  // namespace tav
