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

// What the capacity kernel reads, per cell (1..ncells); the wave views only when waves run.
struct SedLkFields {
  View1<const real> h, uv, u, v, d50;
  View1<const int> iwet;
  View1<const real> worb, wper, wang, wdiss;
};
struct SedLkSettings {
  bool waves = false;
  real blsf = 1.0f, slsf = 1.0f, cap_max = 200.0f;
  real rhos = 2650.0f, rhow = 1025.0f, g = 9.81f;
};

// Potential capacity ctstarp(i,k) [kg/m^3], suspended share rsk(i,k), mixing coefficient
// eps(i,k) [m^2/s] and reference concentration cr(i,k) of every cell and class; the hiding
// coefficient xi(i,k) (an empty view for 1) divides both rates. Classes: diameter [m], D*,
// settling velocity [m/s], critical stress [Pa]. Dry cells carry nothing (rsk 1).
void sed_cap_lundkemo(int ncells, int nsed, const SedLkSettings& s, const SedLkFields& f, View1<const real> diam,
                      View1<const real> dstar, View1<const real> ws, View1<const real> taucr, View2<const real> xi,
                      View2<real> ctstarp, View2<real> rsk, View2<real> eps, View2<real> cr);

}  // namespace tav
