// Vertical profile functions of the quasi-3D mode: the current at relative height sigma above
// the bed (0 at the bed, 1 at the surface) is the depth-averaged current plus deviations of
// prescribed shapes with zero depth mean. These pure functions give the shape coefficients, the
// dispersion terms (depth h times the depth mean of the products of the deviations, m^3/s^2),
// the surface deviations, the profile at given heights, wave-weighted deviations, the
// wave-current correction, the secondary-flow strength and the vertical eddy viscosity.
//
// Shapes of the deviation:
//   surf zone, constant viscosity (QUAD):  a (s^2 - 1/3) + b (s - 1/2)
//   surf zone, linear viscosity:            A s + B ln(1 + r s) - M,  M = A/2 + B D
//   current, LOG:    U (ln(s/s0)/(ln(1/s0) - 1) - 1),  s0 = z0/h
//   current, POWER:  U ((beta + 1)/beta s^(1/beta) - 1),  beta = -2 log10(z0/h)
//   secondary flow S (2s - 1); wind-driven surface layer scaled by the wind relative to the current.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Wind-surface layer scale of the dispersion and surface-deviation forms [-].
constexpr real kQ3dWindScale = 0.034921516f;
// Wind-surface layer scale of the point profiles (sqrt(2)/40) [-].
constexpr real kQ3dWindScalePts = 0.035355337f;

// Coefficients of the vertical eddy viscosity.
struct Q3dViscCoef {
  real base = 1e-4f;         // background viscosity [m^2/s]
  real cel = 0.0f;           // wave-celerity coefficient [-]
  real shear = 0.067f;       // current-shear coefficient [-]
  real slope_base = 0.05f;   // base of the surf-zone viscosity gradient [m/s]
  real slope_coef = 0.0085f; // coefficient of the surf-zone viscosity gradient [-]
  real viscos = 1.1812e-6f;  // kinematic viscosity of water [m^2/s]
  real grav = 9.81f;         // gravity [m/s^2]
};

struct Q3dDisp {
  real xx = 0, xy = 0, yy = 0;  // dispersion terms [m^3/s^2]
};
struct Q3dVec {
  real x = 0, y = 0;
};
// Quadratic (constant viscosity) shape coefficients [m/s].
struct Q3dQuad {
  real ax = 0, ay = 0, bx = 0, by = 0;
};
// Linear-viscosity shape coefficients [m/s] and the viscosity ratio r = h nu1/nu0 [-].
struct Q3dLinVisc {
  real ax = 0, ay = 0, bx = 0, by = 0, mx = 0, my = 0, r = 0;
};

// Depth-mean vertical eddy viscosity [m^2/s] from the bed and surface shear velocities [m/s]:
// (cel sqrt(g h) + shear (u*b + u*s)) h + base.
real q3d_vert_visc(const Q3dViscCoef& c, real h, real ustar_b, real ustar_s);
// Linear viscosity nu0 + nu1 z with depth mean nut where the limit allows: nu1 the smaller of
// the wave-height term and 2 (nut - viscos)/h, nu0 = max(nut - nu1 h/2, 1e-6).
void q3d_visc_slope(const Q3dViscCoef& c, real h, real hwave, real nut, real& nu0, real& nu1);

// Shape coefficients from the surface and bed stresses [Pa] (shear stress linear over depth).
Q3dQuad q3d_quad_coefs(real rho, real h, real tsx, real tsy, real tbx, real tby, real nut);
Q3dLinVisc q3d_logvisc_coefs(real rho, real h, real tsx, real tsy, real tbx, real tby, real nu0, real nu1);

// Dispersion terms in closed form.
Q3dDisp q3d_quad_disp(real h, const Q3dQuad& c);
Q3dDisp q3d_logvisc_disp(real h, const Q3dLinVisc& c);
Q3dDisp q3d_log_disp(real h, real u, real v, real sx, real sy, real z0h, real wx, real wy, real fs);
Q3dDisp q3d_power_disp(real h, real u, real v, real sx, real sy, real beta, real wx, real wy, real gamma);

// Deviation of the surface velocity from the depth mean [m/s].
Q3dVec q3d_quad_surfdev(const Q3dQuad& c);
Q3dVec q3d_logvisc_surfdev(const Q3dLinVisc& c);
Q3dVec q3d_log_surfdev(real u, real v, real sx, real sy, real z0h, real wx, real wy, real fs);
Q3dVec q3d_power_surfdev(real u, real v, real sx, real sy, real beta, real wx, real wy);

// Velocity at the n relative heights sig(1..n) into (u, v)(1..n) [m/s]. The LOG form takes
// s0 = min(z0/h, sig(1)), so that no height lies below the zero-velocity level.
void q3d_quad_eval(int n, View1<const real> sig, real u0, real v0, const Q3dQuad& c, View1<real> u, View1<real> v);
void q3d_logvisc_eval(int n, View1<const real> sig, real u0, real v0, const Q3dLinVisc& c, View1<real> u,
                      View1<real> v);
void q3d_log_eval(int n, View1<const real> sig, real u0, real v0, real sx, real sy, real z0h, real wx, real wy,
                  real fs, View1<real> u, View1<real> v);
void q3d_power_eval(int n, View1<const real> sig, real u0, real v0, real sx, real sy, real beta, real wx, real wy,
                    real gamma, View1<real> u, View1<real> v);

// Deviations weighted by the wave motion of wave number k [1/m]; 2kh is limited to 20 so that
// the hyperbolic functions stay finite in single precision.
Q3dVec q3d_quad_wavedev(real h, const Q3dQuad& c, real k);
Q3dVec q3d_logvisc_wavedev(real h, const Q3dLinVisc& c, real k);
// Exponential-profile weights of the quadratic shape: b = a1 a7/a8, o = (a2, a3) L1 + (a4, a5) L2
// times exp(-b) a6; small b takes the limit of L1 and L2 (both -b/12).
Q3dVec q3d_exp_terms(real a1, real a2, real a3, real a4, real a5, real a6, real a7, real a8);
// Wave-averaged weights of the log, wind and linear shapes over kappa = min(a10 a1, 10).
Q3dVec q3d_wave_terms(real a1, real a2, real a3, real a4, real a5, real a6, real a7, real a8, real a9, real a10);

// Wave-current correction of the dispersion terms by the surface deviation (udsx, udsy) and the
// wave mass-flux velocity (us, vs), w = factor h.
void q3d_wavecur_interact(real factor, real h, real udsx, real udsy, real us, real vs, Q3dDisp& d);

// Secondary-flow amplitudes [m/s] from streamline curvature kc [1/m] and Coriolis f [1/s]
// (Rozovskii-type helical flow, strength F = 6.25 (1.5 - 3/(ln(h/z0) - 1))).
Q3dVec q3d_secondary_flow(real h, real u, real v, real f, real z0h, real kc);

// Roughness ratio of the wind-driven surface layer, exp(1 - 0.4/sqrt(Cd)), from the wind drag
// coefficient Cd = (kappa/(14.56 - 2 ln W))^2 up to 30 m/s and max(0.00386 - 4e-5 W, 0.0015)
// above.
real wind_prof_factor(real wx, real wy, real kappa = 0.4f);

}  // namespace tav
