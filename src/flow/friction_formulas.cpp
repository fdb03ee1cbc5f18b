/*
 * Turns flow, wave and sediment quantities into drag coefficients, bed stresses, ripple and dune
 * sizes and roughness heights, keeping no state between calls. For the tabulated wave-current
 * models, fric_wc_coef_table must first fill the FricWcCoef. The stress procedures then find a
 * wave friction factor and hand it to stress_frame, which forms the current and wave stresses and
 * scales the current stress by the model's ratio. The time-dependent ripple procedures first
 * compute an equilibrium size, then let sw_relax move the caller's height and length towards it;
 * those two arguments carry the history from step to step.
 */
#include "flow/friction_formulas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tav {

namespace {

constexpr real kTwoPi = 6.2831855f;
// Largest depth-averaged drag coefficient: the log law at z0 = h/2, (0.4/(ln 2 - 1))^2.
const real kCdMax = [] {
  // ln 2 - 1 is negative, about -0.307, so d is about -1.304; squaring gives the positive bound
  // 1.699.
  const real d = std::log(2.0f) - 1.0f;
  return (0.4f / d) * (0.4f / d);
}();

// Segment of a four-point table in its abscissa x (2..5 for points 1..4): the index k of the
// right-hand point, 2..4, with linear extension beyond both ends.
int table_segment(real x) { return x < 3.0f ? 2 : (x < 4.0f ? 3 : 4); }

// Value at x of the piecewise-linear table through (2, t[0]) .. (5, t[3]), extended linearly.
real table_value(const real t[4], real x) {
  // A vanishing argument (A/z0 or z0/h of zero) lies far along the extension; -30 decades
  // already give the limit that the caller's cap or exponential reaches.
  if (!(x < 30.0f)) x = 30.0f;
  // Together the two negated tests map infinities and NaN into the range as well: log10(0) = -inf
  // becomes -30, while a NaN fails the first comparison and becomes 30.
  if (!(x > -30.0f)) x = -30.0f;
  const int k = table_segment(x);
  const real xk = static_cast<real>(k);
  // The weights sum to 1. At x = 2.25, k is 2 and the result is 0.75 t[0] + 0.25 t[1]; at x = 6, k
  // stays 4 and the last slope continues as 2 t[3] - t[2].
  return (xk + 1.0f - x) * t[k - 2] + (x - xk) * t[k - 1];
}

// b, p, q (or a, m, n) of the fit of Soulsby et al. (1993): (c1 + c2 |cos phi|^e) + (c3 + c4 |cos phi|^e) lambda.
real fit_coef(const real c[4], real cpow, real lambda) { return (c[0] + c[1] * cpow) + (c[2] + c[3] * cpow) * lambda; }

// Orbital amplitude A of a sinusoidal motion with velocity amplitude Uw and period T: Uw divided
// by the angular frequency 2 pi / T.
real orbital_excursion(real Uw, real T) { return Uw * T / kTwoPi; }

// The frame shared by the wave-current models: the no-wave branch below an orbital velocity of
// 1 mm/s, else the current stress, the wave stress 0.5 rho fw Uw^2 and the model's ratio of mean
// to current stress.
template <class Ratio>
FricStress stress_frame(real rho, real cd, real u, real v, real us, real vs, real Uw, real fw, Ratio ratio) {
  FricStress r;
  // In this branch us and vs are not subtracted and the ratio is not called, so fw may be zero
  // here although the ratio functions take its logarithm.
  if (Uw <= 0.001f) {
    r.U = std::sqrt(u * u + v * v);
    r.taum = rho * cd * r.U * r.U;
    r.ue = r.U;
    return r;
  }
  const real du = u - us, dv = v - vs;
  r.U = std::sqrt(du * du + dv * dv);
  const real tauc = rho * cd * r.U * r.U;
  const real tauw = 0.5f * rho * fw * Uw * Uw;
  const real R = ratio(tauc, tauw);
  r.taum = tauc * R;
  // The factor R goes into ue and not into U, which keeps taum = rho cd U ue: rho cd U (R U) is
  // tauc R.
  r.ue = R * r.U;
  return r;
}

// The table models DATA13, F84, DSK88 and GM79 with a given wave friction factor.
FricStress stress_table_model(const FricWcCoef& c, real rho, real cd, real u, real v, real us, real vs, real Uw,
                              real fw, real wdir) {
  // The difference needs no wrapping to 0..pi because the ratio uses just |cos phi|. With wdir = 3
  // and a current direction of -3, phi is 6 and |cos 6| = 0.96, the same as for the true
  // separation of 0.283.
  const real phi = std::fabs(wdir - std::atan2(v, u));
  return stress_frame(rho, cd, u, v, us, vs, Uw, fw,
                      [&](real tauc, real tauw) { return fric_ratio_mean(c, tauc, tauw, cd, fw, phi); });
}

FricStress stress_fit(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs, real Uw,
                      real T, real wdir) {
  // The threshold must match the no-wave branch of stress_frame: the zero put in for fw is not
  // read there, but would make log10(fw / cd) infinite in the wave branch.
  const real fw = Uw > 0.001f ? fric_fw_table(c, z0, Uw, T) : 0.0f;
  return stress_table_model(c, rho, cd, u, v, us, vs, Uw, fw, wdir);
}

}  // namespace

// --- Drag coefficient, Manning's n and roughness length ------------------------------------------

real fric_cd_log(real L, real z0) {
  // The cap is applied last, so it wins over the floor in very thin layers: L = 1e-6 gives z =
  // 5e-7 and r = 2. With L = 0 the quotient is 0/0, a NaN, which the negated test below also turns
  // into 2.
  const real z = std::min(std::max(z0, 1e-6f), 0.5f * L);
  real r = L / z;
  if (!(r >= 2.0f)) r = 2.0f;  // a zero or negative distance takes the cap
  const real d = 0.4f / std::log(r);
  return d * d;
}

real fric_cd_from_z0(real z0, real h) {
  // Here the floor is applied last, the reverse of fric_cd_log, so z stays positive even at zero
  // depth.
  const real z = std::max(std::min(z0, 0.5f * h), 1e-5f);
  const real d = 0.4f / (std::log(h / z) - 1.0f);
  // Squaring loses the sign of d, and the cap acts for h/z from 2 to about 3.69, on both sides of
  // the pole at e. Well away from it, h = 2 and z0 = 0.02 give d = 0.4/3.605 = 0.111 and a
  // coefficient of 0.0123.
  return std::min(d * d, kCdMax);
}

real fric_z0_factor(real cd) { return std::exp(-(1.0f + 0.4f / std::sqrt(cd))); }

real fric_z0_from_factor(real factor, real h) { return std::max(h * factor, 1e-6f); }

real fric_z0_from_cd(real cd, real h) { return fric_z0_from_factor(fric_z0_factor(cd), h); }

// Inverse of fric_cd_from_manning as long as the depth is above that function's 0.1 n floor; both
// must be given the same g and hcap.
real fric_manning_from_cd(real g, real cd, real h, real hcap) {
  return std::sqrt(cd * std::pow(std::min(h, hcap), 0.3333f) / g);
}

real fric_cd_from_manning(real g, real n, real h, real hcap) {
  // The 0.1 n floor keeps the coefficient finite as the depth vanishes: for n = 0.03, depths under
  // 0.003 m count as 0.003 m. Depths beyond hcap no longer lower the drag.
  return g * n * n / std::pow(std::max(std::min(h, hcap), 0.1f * n), 0.3333f);
}

real fric_manning_from_z0(real z0, real h) {
  const real z = std::max(std::min(z0, 0.5f * h), 1e-5f);
  // This is n = h^(1/6) / C with the Chezy coefficient C = 18 log10(12 h / ks); ks = 30 z0 turns
  // 12/30 into the 0.4.
  return std::pow(h, 1.0f / 6.0f) / (18.0f * std::log10(0.4f * h / z));
}

// Fixed-point iteration: the coefficient gives a shear velocity sqrt(U c), that gives the wall
// distance yp in viscous units, and yp selects the log law or the viscous sublayer for the next
// coefficient. It starts from the rough log law of fric_cd_log and runs at most ten rounds.
real fric_wall_law(real nu, real z, real z0, real U) {
  if (!(U > 0.0f)) return 0.0f;  // no flow, no wall stress
  const real c0 = U * fric_cd_log(z, z0);
  real c = c0;
  real cn = c0;
  for (int it = 1; it <= 10; ++it) {
    const real us = std::sqrt(std::fabs(U * c));
    const real yp = z * us / nu;
    if (yp > 11.63f) {
      // Log law with the roughness function of Cebeci and Bradshaw (1977), B = 5.2.
      const real ksp = 30.0f * z0 * us / nu;
      // Roughness shift of the log law, zero for a smooth wall. The sine blends the regimes
      // without a jump: at ksp = 2.25, ln ksp = 0.811 makes it 0, and at ksp = 90 its argument is
      // 0.4258 x 3.689 = 1.571, where it reaches 1.
      real dB = 0.0f;
      if (ksp >= 90.0f)
        dB = 2.5f * std::log(ksp) - 3.3f;
      else if (ksp >= 2.25f)
        dB = (2.5f * std::log(ksp) - 3.3f) * std::sin(0.4258f * (std::log(ksp) - 0.811f));
      cn = 0.4f * us / std::log(std::exp(0.4f * (5.2f - dB)) * std::max(yp, 0.001f));
    } else {
      cn = nu / z;  // viscous sublayer
    }
    // The log-law denominator can pass through zero, giving negative or huge values; the starting
    // estimate is then returned instead of iterating on them.
    if (cn < 0.0f || cn > 1.0f) return c0;
    // A relative change below 0.1 percent ends the iteration, returning the value that was tested
    // and not the new one.
    if (std::fabs(cn - c) / c < 0.001f) return c;
    c = cn;
  }
  return cn;
}

// --- Wave-current bed stress -----------------------------------------------------------------------

void fric_wc_coef_table(int model, FricWcCoef& c) {
  // The array reference fixes the row length at four. Each case writes just the rows its model
  // uses and leaves the others as they were, so a struct reused for a second model keeps rows of
  // the first.
  auto set = [](real (&d)[4], real a, real b, real e, real f) {
    d[0] = a;
    d[1] = b;
    d[2] = e;
    d[3] = f;
  };
  switch (model) {
    case kWcData13:
      // No F row is written for this model: fric_stress_data13 takes its friction factor from
      // fric_fw_soulsby instead of fric_fw_table.
      c.J = 8.8f;
      set(c.b, 0.47f, 0.69f, -0.09f, -0.08f);
      set(c.p, -0.53f, 0.47f, 0.07f, -0.02f);
      set(c.q, 2.34f, -2.41f, 0.45f, -0.61f);
      break;
    case kWcHt91:
      set(c.F, -2.5902672f, -3.6045382f, -4.41455f, -5.083206f);
      set(c.G, -4.397343f, -5.3349814f, -6.0448656f, -6.5641656f);
      c.I = 0.82f;
      c.J = 2.7f;
      set(c.a, -0.07f, 1.87f, -0.34f, -0.12f);
      set(c.m, 0.72f, -0.33f, 0.08f, 0.34f);
      set(c.n, 0.78f, -0.23f, 0.12f, -0.12f);
      set(c.b, 0.27f, 0.51f, -0.10f, -0.24f);
      set(c.p, -0.75f, 0.13f, 0.12f, 0.02f);
      set(c.q, 0.89f, 0.40f, 0.50f, -0.28f);
      break;
    case kWcF84:
      set(c.F, -2.8268337f, -3.8121777f, -4.5853677f, -5.1849885f);
      c.I = 0.80f;
      c.J = 3.0f;
      set(c.a, -0.06f, 1.70f, -0.29f, 0.29f);
      set(c.m, 0.67f, -0.29f, 0.09f, 0.42f);
      set(c.n, 0.75f, -0.27f, 0.11f, -0.02f);
      set(c.b, 0.29f, 0.55f, -0.10f, -0.14f);
      set(c.p, -0.77f, 0.10f, 0.27f, 0.14f);
      set(c.q, 0.91f, 0.25f, 0.50f, 0.45f);
      break;
    case kWcDsk88:
      set(c.F, -2.6578324f, -3.8680062f, -4.4228487f, -5.0191717f);
      c.I = 0.82f;
      c.J = 2.7f;
      set(c.a, 0.05f, 1.62f, -0.38f, 0.25f);
      set(c.m, 1.05f, -0.72f, -0.08f, 0.59f);
      set(c.n, 0.66f, -0.25f, 0.19f, -0.03f);
      set(c.b, 0.22f, 0.73f, -0.05f, -0.35f);
      set(c.p, -0.86f, 0.26f, 0.34f, -0.07f);
      set(c.q, -0.89f, 2.33f, 2.60f, -2.50f);
      break;
    case kWcGm79:
      set(c.F, -2.2471504f, -3.4545982f, -4.3050656f, -4.976234f);
      c.I = 0.67f;
      c.J = 0.5f;
      set(c.a, 0.11f, 1.95f, -0.49f, -0.28f);
      set(c.m, 0.65f, -0.22f, 0.15f, 0.06f);
      set(c.n, 0.71f, -0.19f, 0.17f, -0.15f);
      set(c.b, 0.73f, 0.40f, -0.23f, -0.24f);
      set(c.p, -0.68f, 0.13f, 0.24f, -0.07f);
      set(c.q, 1.04f, -0.56f, 0.34f, -0.27f);
      break;
    default:
      break;
  }
}

// Example with the F84 row: A/z0 = 1000 gives a = 3, so the result is exp(-3.812) = 0.0221. With
// no orbital motion a is -inf, table_value clamps it, and the steep extension ends at the 0.3 cap.
real fric_fw_table(const FricWcCoef& c, real z0, real Uw, real T) {
  const real a = std::log10(orbital_excursion(Uw, T) / z0);
  return std::min(std::exp(table_value(c.F, a)), 0.3f);
}

real fric_cd_table(const FricWcCoef& c, real h, real z0) {
  const real L = std::log10(z0 / std::max(h, 1e-5f));
  // The sign is flipped because G is tabulated for log10(z0/h) = -2..-5 while table_value expects
  // 2..5; z0/h = 0.01 thus reads the first entry.
  return std::exp(table_value(c.G, -L));
}

real fric_ratio_mean(const FricWcCoef& c, real tauc, real tauw, real cd, real fw, real phi) {
  // Without this return x would be 0, and p is negative in each table at equal friction factors,
  // so the power would be infinite. The logarithm below also needs fw and cd positive.
  if (tauc < 1e-15f) return 1.0f;
  const real cj = std::pow(std::fabs(std::cos(phi)), c.J);
  const real lam = std::log10(fw / cd);
  const real x = tauc / (tauc + tauw);
  // Example with DATA13, waves across the current, fw = cd and tauc = tauw: b = 0.47, p = -0.53, q
  // = 2.34 and x = 0.5 give 1 + 0.47 x 0.5^1.81 = 1.134.
  return 1.0f + fit_coef(c.b, cj, lam) * std::pow(x, fit_coef(c.p, cj, lam)) * std::pow(1.0f - x, fit_coef(c.q, cj, lam));
}

// Uses the I, a, m, n entries, separate from those of fric_ratio_mean. DATA13 does not write them;
// with a freshly initialised struct they are zero and the result is the plain sum of the stresses.
real fric_tau_max(const FricWcCoef& c, real tauc, real tauw, real cd, real fw, real phi) {
  const real tsum = tauc + tauw;
  if (!(tsum > 0.0f)) return 0.0f;  // no stress at all
  if (!(tauc > 0.0f)) return tsum;  // waves alone: the maximum is the wave stress
  const real ci = std::pow(std::fabs(std::cos(phi)), c.I);
  const real lam = std::log10(fw / cd);
  const real x = tauc / tsum;
  return tsum * (1.0f + fit_coef(c.a, ci, lam) * std::pow(x, fit_coef(c.m, ci, lam)) *
                            std::pow(1.0f - x, fit_coef(c.n, ci, lam)));
}

real fric_vel_wavecur(real U, real Uw, real theta) {
  const real a = U + Uw * std::cos(theta), b = Uw * std::sin(theta);
  return std::sqrt(a * a + b * b);
}

FricStress fric_stress_nowave(real rho, real cd, real u, real v) {
  FricStress r;
  r.U = std::sqrt(u * u + v * v);
  r.ue = r.U;
  r.taum = rho * cd * r.U * r.U;
  return r;
}

FricStress fric_stress_quad(real k, real rho, real cd, real u, real v, real us, real vs, real Uw) {
  FricStress r;
  const real du = u - us, dv = v - vs;
  r.U = std::sqrt(du * du + dv * dv);
  // Waves raise the effective velocity but not U, so the stress still vanishes with the relative
  // current. With k = 0.5, Uw = 1 and U = 0.5, ue is 0.866; rho = 1000 and cd = 0.0025 then give
  // 1.08 Pa instead of 0.625 Pa.
  r.ue = std::sqrt(k * Uw * Uw + r.U * r.U);
  r.taum = rho * cd * r.U * r.ue;
  return r;
}

FricStress fric_stress_data2(real rho, real cd, real z0, real u, real v, real us, real vs, real Uw, real T) {
  // This is evaluated even without waves; the floor on the argument in fric_fw_soulsby keeps it
  // finite, at most 0.443.
  const real fw = fric_fw_soulsby(orbital_excursion(Uw, T) / (30.0f * z0));
  return stress_frame(rho, cd, u, v, us, vs, Uw, fw, [](real tauc, real tauw) {
    return 1.0f + 1.2f * std::pow(tauw / (tauc + tauw), 3.2f);
  });
}

FricStress fric_stress_data13(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                              real Uw, real T, real wdir) {
  const real fw = fric_fw_soulsby(orbital_excursion(Uw, T) / (30.0f * z0));
  return stress_table_model(c, rho, cd, u, v, us, vs, Uw, fw, wdir);
}

// This function, fric_stress_dsk88 and fric_stress_gm79 run identical code; the model actually
// applied is the one whose table was written into c.
FricStress fric_stress_f84(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs, real Uw,
                           real T, real wdir) {
  return stress_fit(c, rho, cd, z0, u, v, us, vs, Uw, T, wdir);
}

FricStress fric_stress_dsk88(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                             real Uw, real T, real wdir) {
  return stress_fit(c, rho, cd, z0, u, v, us, vs, Uw, T, wdir);
}

FricStress fric_stress_gm79(const FricWcCoef& c, real rho, real cd, real z0, real u, real v, real us, real vs,
                            real Uw, real T, real wdir) {
  return stress_fit(c, rho, cd, z0, u, v, us, vs, Uw, T, wdir);
}

FricStress fric_stress_ht91(const FricWcCoef& c, real rho, real h, real z0, real u, real v, real us, real vs,
                            real Uw, real T, real wdir) {
  // The table value replaces a caller's drag coefficient throughout, both in the current stress
  // and in the ratio's log10(fw / cd), and also applies when there are no waves.
  return stress_fit(c, rho, fric_cd_table(c, h, z0), z0, u, v, us, vs, Uw, T, wdir);
}

// --- Wave friction factors and boundary layer ------------------------------------------------------

real fric_fw_soulsby(real r) { return 0.237f * std::pow(std::max(r, 0.3f), -0.52f); }
// The exponential grows without bound as r falls to 0; the cap takes over below r of about 1.57,
// and below about 1.46 in fric_fw_nielsen.
real fric_fw_swart(real r) { return std::min(std::exp(5.213f * std::pow(r, -0.194f) - 5.977f), 0.3f); }
real fric_fw_nielsen(real r) { return std::min(std::exp(5.5f * std::pow(r, -0.2f) - 6.3f), 0.3f); }
real fric_fw_exp(real r) { return 0.00278f * std::exp(4.65f * std::pow(r, -0.22f)); }
real fric_rel_excursion(real z0, real Uw, real T) { return orbital_excursion(Uw, T) / (30.0f * z0); }
real wave_reynolds(real nu, real Uw, real T) { return Uw * orbital_excursion(Uw, T) / std::max(nu, 1e-20f); }

real fric_z0h(real a, real b, real c) {
  // C is the drag coefficient scaled by a/b, and the return line is the expression of
  // fric_z0_factor at C. Its upper cap of 0.01 acts once C exceeds about 0.0123. At the floor of
  // 1e-5 the exponent is about -127.5.
  const real C = std::max(a / std::max(b, 1e-6f) * c, 1e-5f);
  // At the smallest C the exponential underflows single precision; the ratio stays positive so
  // that the log profiles built on it stay finite.
  return std::max(std::min(std::exp(-1.0f - 0.4f / std::sqrt(C)), 0.01f), std::numeric_limits<real>::min());
}

real fric_log_rough(real x) { return -2.0f * std::log10(x); }

void fric_log_damping(real p, real a, real b, real c, real d, real& r1, real& r2) {
  // Needs a, b and c + d positive. When a/(c + d) equals e the term l is zero and r1 is p
  // undamped; with a = b, r2 is then 9 p.
  const real l = std::log(a / (c + d)) - 1.0f;
  r1 = p / (1.0f + 1.5625f * (a / b) * l * l);
  r2 = r1 * (1.0f + 8.0f * a / b);
}

void fric_stress_components(real tau, real u, real v, real us, real vs, real& du, real& dv, real& m, real& taux,
                            real& tauy) {
  du = u - us;
  dv = v - vs;
  // The floor turns a zero relative velocity into zero stress components instead of 0/0.
  m = std::max(std::sqrt(du * du + dv * dv), 1e-8f);
  taux = tau * du / m;
  tauy = tau * dv / m;
}

real fric_bbl_streaming(real rho, real /*z0*/, real Uw, real T, real L) {
  // The constant is close to 0.237 (60 pi)^0.52 = 3.613: the power law of fric_fw_soulsby
  // rewritten in z0/(Uw T), without its floor on r. The floor on Uw protects this division alone;
  // the stress still goes to zero with Uw^3.
  const real fw = 3.6147f * std::pow(1.25e-5f / (std::max(Uw, 1e-6f) * T), 0.52f);
  return 0.0637f * rho * fw * Uw * Uw * Uw * L / T;
}

// --- Bedforms and roughness heights ----------------------------------------------------------------

void fric_dune_dims(real h, real d50, real T, real& hgt, real& len) {
  len = 7.3f * h;
  // No water, no dunes: the height goes to zero with the depth (as h^0.7), and a dry cell's zero
  // depth would otherwise give 0 times infinity.
  if (!(h > 0.0f)) {
    len = 0.0f;
    hgt = 0.0f;
    return;
  }
  // The height is positive just for T between 0 and 25, while the length stays at 7.3 h outside
  // that range. For h = 5, d50 = 0.0005 and T = 10 it is 0.0347 x 0.993 x 15 = 0.52 m.
  hgt = std::max(0.11f * h * std::pow(d50 / h, 0.3f) * (1.0f - std::exp(-0.5f * T)) * (25.0f - T), 0.0f);
}

void fric_megaripple_dims(real h, real U, real Uw, real& hgt, real& len) {
  len = std::max(std::min(h, 5.0f), 0.3f);
  hgt = 0.0f;
  if (Uw > 0.5f) return;  // (0.5 - Uw)^0.1 undefined: no megaripples under strong waves
  // The product is positive for U between about 0.09, where exp(-4 U) falls to 0.7, and 0.6;
  // elsewhere the height keeps its zero. For h = 1, U = 0.3 and no waves it is 0.033 m.
  const real e = 0.3f * std::pow(h, 0.6f) * (0.7f - std::exp(-4.0f * U)) * (0.6f - U) * std::pow(0.5f - Uw, 0.1f);
  if (e > 0.0f) hgt = e;
}

// This function and fric_ripple_raudkivi return the length first and the height second, the
// reverse of the other size predictors here; swapped arguments would compile.
void fric_ripple_soulsby(real d50, real& len, real& hgt) {
  len = 1000.0f * d50;
  hgt = len / 7.0f;
}

void fric_ripple_raudkivi(real d50, real& len, real& hgt) {
  len = 2.7489f * std::pow(d50, 0.35f);
  hgt = 0.0129f * len * std::pow(d50, -0.253f);
}

void ripple_vanrijn(real g, real s, real d50, real Uw, real T, real& hgt, real& len) {
  const real psi = Uw * Uw / ((s - 1.0f) * g * d50);
  const real A = orbital_excursion(Uw, T);
  if (psi < 10.0f) {
    hgt = 0.22f * A;
    len = 1.25f * A;
  } else if (psi < 250.0f) {
    // The powers continue the constants of the low-mobility branch: at psi = 10 they give 0.223 A
    // and 1.249 A, and both fall to zero at psi = 250.
    hgt = 2.8e-13f * A * std::pow(250.0f - psi, 5.0f);
    len = 1.4e-6f * A * std::pow(250.0f - psi, 2.5f);
  } else {
    hgt = 0.0f;
    len = 0.0f;
  }
}

namespace {

// Equilibrium ripples of Soulsby and Whitehouse (2005).
struct SwEq {
  real hgt = 0, len = 0;
};

// Wave-dominated: from the relative excursion A/d50.
SwEq sw_wave_eq(real d50, real A) {
  SwEq e;
  const real dr = A / d50;
  // Washed-out ripples keep their default zero height but still have a length. The divisor 9.2063
  // is the value of the bracket below at dr = 6000, so the length is continuous there.
  if (dr >= 6000.0f) {
    e.len = A / 9.2063f;
  } else {
    e.len = A / (1.0f + 0.00187f * dr * (1.0f - std::exp(-std::pow(2e-4f * dr, 1.5f))));
    e.hgt = 0.15f * e.len * (1.0f - std::exp(-std::pow(5000.0f / dr, 3.5f)));
  }
  return e;
}

// Current-dominated: from D*, washed out between theta_wo and theta_sf.
SwEq sw_current_eq(real d50, real dstar, real theta_c) {
  SwEq e;
  e.len = d50 * (500.0f + 1881.0f * std::pow(dstar, -1.5f));
  e.hgt = 202.0f * d50 * std::pow(dstar, -0.554f);
  // Limits for fine grains; the power laws meet them at D* = 1.58. For D* = 5 they are 0.205 and
  // 0.279, so a Shields number of 0.242, halfway between, halves the height.
  real two = 0.916f, tsf = 1.25f;
  if (dstar > 1.58f) {
    two = 1.66f * std::pow(dstar, -1.3f);
    tsf = 2.26f * std::pow(dstar, -1.3f);
  }
  if (theta_c > tsf)
    e.hgt = 0.0f;
  else if (theta_c > two)
    e.hgt = e.hgt * (tsf - theta_c) / (tsf - two);
  return e;
}

// The grain roughness is z0 = d50/12, that is ks = 2.5 d50; sw_wave_shields uses the same height,
// so the two Shields numbers can be compared.
real sw_current_shields(real B, real d50, real h, real U) { return fric_cd_from_z0(d50 / 12.0f, h) * U * U / B; }

real sw_wave_shields(real B, real d50, real Uw, real A) {
  return 0.5f * fric_fw_swart(A / (30.0f * d50 / 12.0f)) * Uw * Uw / B;
}

// Relaxation over dt towards the equilibrium with the time scale Ts and the rates of height and
// length; the decay term of an immobile bed when Tb > 0. A vanishing time scale (no ripples yet
// in the current-dominated scale eta*lambda) is the limit of instant adjustment: the equilibrium.
void sw_relax(const SwEq& eq, real Ts, real rh, real rl, real Tb, real dt, real& hgt, real& len, real* dir, real wdir) {
  if (!(Ts > 0.0f)) {
    hgt = eq.hgt;
    len = eq.len;
    if (dir) *dir = wdir;
    return;
  }
  // The floors make the exponents at least 1.6, so one call covers at least 1 - exp(-1.6) = 0.80
  // of the way to the target, even with zero rates. dt must be positive.
  rh = std::max(rh, 1.6f * Ts / dt);
  rl = std::max(rl, 1.6f * Ts / dt);
  const real h0 = hgt;
  if (Tb > 0.0f) {
    // Growth and decay act together: k is the sum of their rates and the target shrinks by the
    // growth share. If both rates are equal, the height tends to half the equilibrium.
    const real k = rh / Ts + 1.0f / (5193.7f * Tb);
    hgt = h0 + ((rh / Ts) / k * eq.hgt - h0) * (1.0f - std::exp(-k * dt));
  } else {
    hgt = h0 + (eq.hgt - h0) * (1.0f - std::exp(-dt * rh / Ts));
  }
  const real f = 1.0f - std::exp(-dt * rl / Ts);
  len = len + (eq.len - len) * f;
  if (dir) *dir = *dir + (wdir - *dir) * f;
}

void sw_wave_rates(real psi, real& rh, real& rl) {
  const real X = std::pow(psi, 1.07f);
  rh = rl = 2.996f * X / (21700.0f + X);
}

void sw_current_rates(real theta_c, real theta_cr, real& rh, real& rl) {
  // The excess is cut at zero because a negative base with exponent 1.5 gives NaN. At Y = 2.5 the
  // rates are half their limits, 10 for height and 6 for length.
  const real Y = std::pow(std::max(theta_c - theta_cr, 0.0f), 1.5f);
  rh = 20.0f * Y / (2.5f + Y);
  rl = 12.0f * Y / (2.5f + Y);
}

real sw_current_timescale(real g, real s, real d50, real hgt, real len) {
  return hgt * len / std::sqrt((s - 1.0f) * g * d50 * d50);
}

}  // namespace

void fric_ripple_sw(real g, real s, real d50, real dstar, real theta_cr, real h, real U, real Uw, real T, real wdir,
                    real Tb, real& hgt, real& len, real& dir, const real* dt) {
  const real B = (s - 1.0f) * g * d50;
  const real A = orbital_excursion(Uw, T);
  const real thw = sw_wave_shields(B, d50, Uw, A);
  const real thc = sw_current_shields(B, d50, h, U);
  // Nothing is written on this path, with or without dt, so the caller must have set hgt, len and
  // dir beforehand.
  if (theta_cr >= std::max(thw, thc)) return;  // immobile bed: the ripples stand
  // The larger Shields number decides the regime, for the equilibrium and the rates alike; a tie
  // goes to the current.
  const bool wave = thw > thc;
  const SwEq eq = wave ? sw_wave_eq(d50, A) : sw_current_eq(d50, dstar, thc);
  if (!dt) {
    hgt = eq.hgt;
    len = eq.len;
    dir = wdir;
    return;
  }
  real rh = 0, rl = 0, Ts = 0;
  if (wave) {
    Ts = T;
    sw_wave_rates(Uw * Uw / B, rh, rl);
  } else {
    Ts = sw_current_timescale(g, s, d50, hgt, len);
    sw_current_rates(thc, theta_cr, rh, rl);
  }
  sw_relax(eq, Ts, rh, rl, Tb, *dt, hgt, len, &dir, wdir);
}

// Has no immobile-bed return as in fric_ripple_sw: theta_cr enters through the rates and is unused
// when dt is null. hgt and len are read as the previous state when dt is given.
void ripple_sw_current(real g, real s, real d50, real dstar, real theta_cr, real h, real U, real& hgt, real& len,
                       const real* dt) {
  const real B = (s - 1.0f) * g * d50;
  const real thc = sw_current_shields(B, d50, h, U);
  const SwEq eq = sw_current_eq(d50, dstar, thc);
  if (!dt) {
    hgt = eq.hgt;
    len = eq.len;
    return;
  }
  real rh = 0, rl = 0;
  sw_current_rates(thc, theta_cr, rh, rl);
  sw_relax(eq, sw_current_timescale(g, s, d50, hgt, len), rh, rl, 0.0f, *dt, hgt, len, nullptr, 0.0f);
}

void ripple_sw_wave(real g, real s, real d50, real Uw, real T, real& hgt, real& len, const real* dt) {
  const real B = (s - 1.0f) * g * d50;
  const SwEq eq = sw_wave_eq(d50, orbital_excursion(Uw, T));
  if (!dt) {
    hgt = eq.hgt;
    len = eq.len;
    return;
  }
  real rh = 0, rl = 0;
  sw_wave_rates(Uw * Uw / B, rh, rl);
  sw_relax(eq, T, rh, rl, 0.0f, *dt, hgt, len, nullptr, 0.0f);
}

real ripple_fit_grain(real g, real rho, real rhos, real a, real b) {
  // The guard returns zero size before the logarithm and division can fail; rhos must exceed rho
  // for the logarithm to exist.
  if (!(a > 0.001f && b >= 0.001f)) return 0.0f;
  const real x = std::log(a * a / ((rhos / rho - 1.0f) * g * b));
  real p;
  // The three polynomials nearly meet at x = -4 and x = -1. At x = 0 the result is b exp(-3.908),
  // about 0.020 b.
  if (x < -4.0f)
    p = (0.0083f * x + 1.269405f) * x - 4.167248f;
  else if (x < -1.0f)
    p = (0.022333f * x + 1.376399f) * x - 3.95803f;
  else
    p = ((0.028461f * x + 0.086438f) * x + 1.461098f) * x - 3.907731f;
  return b * std::exp(p);
}

real ripple_fit_orbit(real g, real rho, real rhos, real a, real b) {
  if (!(a > 0.0f && b > 0.0f)) return 0.0f;
  const real x = std::log(a / ((rhos / rho - 1.0f) * g * b));
  real p;
  // The pieces agree to about 3 percent in size at x = -5 and x = -3, so the fit has small steps
  // there.
  if (x < -5.0f)
    p = (0.03004f * x + 1.62956f) * x + 0.58184f;
  else if (x < -3.0f)
    p = (0.1411f * x + 2.70983f) * x + 3.23319f;
  else
    p = ((2.43875f * x + 19.85308f) * x + 56.02861f) * x + 51.59618f;
  return a * b / kTwoPi * std::exp(p);
}

// Taking H into the maximum limits the result to 8.01 H for forms steeper than 1, and the last
// entry keeps a flat bed with H = L = 0 at zero instead of 0/0.
real fric_ks_bedform(real H, real L) { return 8.01f * H * H / std::max({L, H, 1e-4f}); }
real fric_ks_dune(real H, real L) {
  if (!(H > 0.0f)) return 0.0f;  // no dune (also none of zero length, in a dry cell)
  return 1.1f * H * (1.0f - std::exp(-25.0f * H / L));
}
real fric_ks_grain(real d90) { return 3.0f * d90; }

real fric_ks_transp1(real d50, real theta, real theta_cr) {
  // The test also keeps the root's argument positive. A d50 of 0.0002 with an excess of 0.25 gives
  // 170 x 0.0002 x 0.5 = 0.017 m.
  return theta > theta_cr ? 170.0f * d50 * std::sqrt(theta - theta_cr) : 0.0f;
}

real fric_ks_transp2(real d50, real T) {
  return 0.0038f * d50 * T / (1.0f + T * (0.0204f * std::log(100.0f * d50 * d50) + 0.0709f * std::log(100.0f * d50)));
}

}  // namespace tav
