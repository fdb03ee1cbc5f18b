// Bed friction formulas: log-law drag coefficients and the conversions between drag
// coefficient, Manning's n and roughness length; wave friction factors; the mean bed shear stress
// under waves and currents by the parametric models of Soulsby et al. (1993); ripple, megaripple
// and dune predictors with the roughness heights of bedforms, grains and moving sediment; and the
// stress of wave boundary-layer streaming. Pure single-precision functions of their arguments;
// their only guards are the floors and caps stated with each.
//
// Roughness length z0 and Nikuradse roughness height ks stand in the ratio ks = 30 z0; the von
// Karman constant is 0.4 throughout. Lengths in metres, velocities in m/s, times in seconds,
// stresses in Pa, angles in radians.
#pragma once
#include <cmath>

#include "base/types.hpp"

namespace tav {

// --- Drag coefficient, Manning's n and roughness length --------------------------------------

// Drag coefficient of a log-law layer of thickness L over roughness z0: (0.4 / ln(L/z0'))^2 with
// z0' = z0 floored at 1e-6 and capped at L/2, so the coefficient never exceeds (0.4/ln 2)^2 = 0.333.
real fric_cd_log(real L, real z0);
// Depth-averaged log-law drag coefficient (0.4 / (ln(h/z0') - 1))^2, z0' = z0 within [1e-5, h/2];
// capped at its value for z0 = h/2, (0.4/(ln 2 - 1))^2 = 1.6993, which also removes the pole at
// z0 = h/e.
real fric_cd_from_z0(real z0, real h);
// Roughness length of a drag coefficient: h exp(-(1 + 0.4/sqrt(cd))), at least 1e-6 m.
real fric_z0_from_cd(real cd, real h);
// The same in two factors, for cells that share a coefficient: the depth-free factor
// exp(-(1 + 0.4/sqrt(cd))), and the roughness length max(h factor, 1e-6) of a depth.
real fric_z0_factor(real cd);
real fric_z0_from_factor(real factor, real h);
// Manning's n of a drag coefficient: sqrt(cd min(h, hcap)^0.3333 / g) [s/m^(1/3)].
real fric_manning_from_cd(real g, real cd, real h, real hcap);
// Drag coefficient of Manning's n: g n^2 / max(min(h, hcap), 0.1 n)^0.3333.
real fric_cd_from_manning(real g, real n, real h, real hcap);
// Manning's n of a roughness length: h^(1/6) / (18 log10(0.4 h / z0')), z0' within [1e-5, h/2].
real fric_manning_from_z0(real z0, real h);

// Wall-function coefficient c of the wall stress tau = rho c U at distance z from a wall of
// roughness z0, by the log law with the roughness function of Cebeci and Bradshaw (1977); nu the
// kinematic viscosity. 0 at zero speed.
real fric_wall_law(real nu, real z, real z0, real U);

// --- Wave-current bed stress -------------------------------------------------------------------

// Fitting coefficients of the parametric wave-current models (Soulsby et al. 1993, Table 2):
// ln fw at log10(A/z0) = 2..5 (F), ln CD at log10(z0/h) = -2..-5 (G, HT91 only), the exponents of
// |cos phi| for the maximum (I) and mean (J) stress, and the coefficients of the maximum (a, m, n)
// and mean (b, p, q) stress.
struct FricWcCoef {
  real F[4]{}, G[4]{};
  real I = 0, J = 0;
  real a[4]{}, m[4]{}, n[4]{};
  real b[4]{}, p[4]{}, q[4]{};
};
// Wave-current models.
enum FricWcModel : int { kWcQuad = 1, kWcData2, kWcData13, kWcHt91, kWcF84, kWcDsk88, kWcGm79 };
// Writes into c the entries of model 3..7 (DATA13 its fit to data: b, p, q, J only); other
// models write nothing.
void fric_wc_coef_table(int model, FricWcCoef& c);

// Wave friction factor from the table F: ln fw linear in log10(A/z0) through the four points,
// extended with the end slopes; capped at 0.3.
real fric_fw_table(const FricWcCoef& c, real z0, real Uw, real T);
// HT91 current drag coefficient from the table G: ln CD linear in log10(z0/h), extended with the
// end slopes; not capped.
real fric_cd_table(const FricWcCoef& c, real h, real z0);
// Mean stress over current stress, 1 + b x^p (1 - x)^q with x = tauc/(tauc + tauw); 1 when
// tauc < 1e-15. phi the angle between waves and current.
real fric_ratio_mean(const FricWcCoef& c, real tauc, real tauw, real cd, real fw, real phi);
// Maximum stress (tauc + tauw)(1 + a x^m (1 - x)^n); 0 when both stresses are 0.
real fric_tau_max(const FricWcCoef& c, real tauc, real tauw, real cd, real fw, real phi);
// Magnitude of the current U plus the orbital velocity Uw at angle theta to it.
real fric_vel_wavecur(real U, real Uw, real theta);

// Outputs of the bed-stress procedures: U the current speed of the stress, ue the effective
// velocity with taum = rho cd U ue, taum the mean bed shear stress.
struct FricStress {
  real U = 0, ue = 0, taum = 0;
};
// Shear velocity sqrt(taum/rho + 1e-15).
inline real fric_shear_velocity(real taum, real rho);
// No waves: U = ue = |(u, v)|, taum = rho cd U^2.
FricStress fric_stress_nowave(real rho, real cd, real u, real v);
// Quadratic law with the wave orbital velocity: U = |(u - us, v - vs)|, ue = sqrt(k Uw^2 + U^2).
FricStress fric_stress_quad(real k, real rho, real cd, real u, real v, real us, real vs, real Uw);
// DATA2 (Soulsby 1995): ratio 1 + 1.2 (tauw/(tauc + tauw))^3.2 with the Soulsby wave friction factor.
FricStress fric_stress_data2(real rho, real cd, real z0, real u, real v, real us, real vs, real Uw, real T);
// DATA13, F84, DSK88 and GM79: the mean-stress ratio of the coefficient table c (filled for the
// model), with the Soulsby friction factor (DATA13) or that of the table F (the others).
FricStress fric_stress_data13(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                              real Uw, real T, real wdir);
FricStress fric_stress_f84(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                           real Uw, real T, real wdir);
FricStress fric_stress_dsk88(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                             real Uw, real T, real wdir);
FricStress fric_stress_gm79(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                            real Uw, real T, real wdir);
// HT91: the current drag coefficient from the table G (depth h in place of a drag coefficient).
FricStress fric_stress_ht91(const FricWcCoef& c, real rho, real h, real z0, real u, real v, real us, real vs,
                            real Uw, real T, real wdir);

// --- Wave friction factors and boundary layer --------------------------------------------------

real fric_fw_soulsby(real r);  // Soulsby (1997): 0.237 max(r, 0.3)^-0.52, r = A/ks
real fric_fw_swart(real r);    // Swart (1974): min(exp(5.213 r^-0.194 - 5.977), 0.3)
real fric_fw_nielsen(real r);  // Nielsen (1992): min(exp(5.5 r^-0.2 - 6.3), 0.3)
real fric_fw_exp(real r);      // 0.00278 exp(4.65 r^-0.22), not capped
real fric_rel_excursion(real z0, real Uw, real T);  // A/(30 z0)
real wave_reynolds(real nu, real Uw, real T);       // Uw A / max(nu, 1e-20)
// Bed roughness length relative to the depth from the effective velocity a, the current speed b
// and the drag coefficient c: min(exp(-1 - 0.4/sqrt(C)), 0.01), C = max(a/max(b, 1e-6) c, 1e-5).
real fric_z0h(real a, real b, real c);
real fric_log_rough(real x);  // -2 log10 x
// Log-law damping of a quantity p: r1 = p/(1 + 1.5625 (a/b)(ln(a/(c + d)) - 1)^2), r2 = r1 (1 + 8 a/b).
void fric_log_damping(real p, real a, real b, real c, real d, real& r1, real& r2);
// Components of a bed stress tau along the current relative to the wave mass flux.
void fric_stress_components(real tau, real u, real v, real us, real vs, real& du, real& dv, real& m, real& taux,
                            real& tauy);
// Mean bed stress of wave boundary-layer streaming (Longuet-Higgins 1958, with the friction
// factor of a fixed roughness length 1.25e-5 m): 0.0637 rho fw Uw^3 L / T. z0 is not used.
real fric_bbl_streaming(real rho, real z0, real Uw, real T, real L);

// --- Bedforms and roughness heights -------------------------------------------------------------

// Dunes of van Rijn (1984) in depth h for grain size d50 and transport stage T: height and length.
void fric_dune_dims(real h, real d50, real T, real& hgt, real& len);
// Megaripples (van Rijn 2007) for depth h, current speed U and orbital velocity Uw: height 0 when
// negative or Uw above 0.5 m/s; length the depth within 0.3..5 m.
void fric_megaripple_dims(real h, real U, real Uw, real& hgt, real& len);
void fric_ripple_soulsby(real d50, real& len, real& hgt);   // Soulsby (1997) current ripples
void fric_ripple_raudkivi(real d50, real& len, real& hgt);  // Raudkivi (1997) current ripples
// Van Rijn (1993) wave ripples by the mobility number psi = Uw^2/((s - 1) g d50).
void ripple_vanrijn(real g, real s, real d50, real Uw, real T, real& hgt, real& len);
// Soulsby and Whitehouse (2005) ripples under waves and currents. With dt null the ripples take
// their equilibrium; otherwise they relax towards it over dt from (hgt, len, dir), with the decay
// time scale Tb of ripples on an immobile bed.
void fric_ripple_sw(real g, real s, real d50, real dstar, real theta_cr, real h, real U, real Uw, real T, real wdir,
                    real Tb, real& hgt, real& len, real& dir, const real* dt);
void ripple_sw_current(real g, real s, real d50, real dstar, real theta_cr, real h, real U, real& hgt, real& len,
                       const real* dt);
void ripple_sw_wave(real g, real s, real d50, real Uw, real T, real& hgt, real& len, const real* dt);
// Fitted ripple sizes of grain-scale and orbit-scale ripples.
real ripple_fit_grain(real g, real rho, real rhos, real a, real b);
real ripple_fit_orbit(real g, real rho, real rhos, real a, real b);
// Roughness height of bedforms of height H and length L (van Rijn 2007): 8.01 H^2 / max(L, H, 1e-4).
real fric_ks_bedform(real H, real L);
// Dune roughness height (van Rijn 1984): 1.1 H (1 - exp(-25 H/L)).
real fric_ks_dune(real H, real L);
real fric_ks_grain(real d90);  // 3 d90
// Transport roughness (Wilson 1989 form): 170 d50 sqrt(theta - theta_cr) above the threshold.
real fric_ks_transp1(real d50, real theta, real theta_cr);
// Sheet-flow roughness (van Rijn 1993) of transport stage T.
real fric_ks_transp2(real d50, real T);

inline real fric_shear_velocity(real taum, real rho) { return std::sqrt(taum / rho + 1e-15f); }

}  // namespace tav
