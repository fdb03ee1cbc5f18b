#include "flow/q3d_profile.hpp"

#include <algorithm>
#include <cmath>

#include "common/math_utils.hpp"

namespace tav {

namespace {

// Symmetric matrix of the depth integrals of products of three basis shapes.
struct Gram3 {
  real g11 = 0, g12 = 0, g13 = 0, g22 = 0, g23 = 0, g33 = 0;
};

// h (cx' G cx, cx' G cy, cy' G cy) for the coefficient vectors of the x and y deviations.
Q3dDisp gram_disp(real h, const Gram3& g, real x1, real x2, real x3, real y1, real y2, real y3) {
  auto form = [&](real a1, real a2, real a3, real b1, real b2, real b3) {
    return a1 * (g.g11 * b1 + g.g12 * b2 + g.g13 * b3) + a2 * (g.g12 * b1 + g.g22 * b2 + g.g23 * b3) +
           a3 * (g.g13 * b1 + g.g23 * b2 + g.g33 * b3);
  };
  return {h * form(x1, x2, x3, x1, x2, x3), h * form(x1, x2, x3, y1, y2, y3), h * form(y1, y2, y3, y1, y2, y3)};
}

// Logarithm of the relative distance below the surface at which the wind-surface shape of the
// LOG form is read (about 1e-5): its value at the surface itself is infinite.
constexpr real kLogSurfaceOffset = -11.511568f;

// Depth mean of ln(1 + r s) over 0..1.
real log_mean(real r) { return (1.0f + (std::log(1.0f + r) - 1.0f) * (1.0f + r)) / r; }

}  // namespace

real q3d_vert_visc(const Q3dViscCoef& c, real h, real ustar_b, real ustar_s) {
  return (c.cel * std::sqrt(c.grav * h) + c.shear * (ustar_b + ustar_s)) * h + c.base;
}

void q3d_visc_slope(const Q3dViscCoef& c, real h, real hwave, real nut, real& nu0, real& nu1) {
  nu1 = std::min(c.slope_coef * std::sqrt(c.grav * h) / (0.7071f * hwave / h) + c.slope_base,
                 2.0f * (nut - c.viscos) / h);
  nu0 = std::max(nut - 0.5f * nu1 * h, 1e-6f);
}

Q3dQuad q3d_quad_coefs(real rho, real h, real tsx, real tsy, real tbx, real tby, real nut) {
  const real c = h / (rho * nut);
  return {0.5f * c * (tsx - tbx), 0.5f * c * (tsy - tby), c * tbx, c * tby};
}

Q3dLinVisc q3d_logvisc_coefs(real rho, real h, real tsx, real tsy, real tbx, real tby, real nu0, real nu1) {
  // du/ds = h tau(s)/(rho (nu0 + nu1 h s)) with tau linear from tb at the bed to ts at the surface.
  Q3dLinVisc c;
  c.r = h * nu1 / nu0;
  const real rn = 1.0f / (rho * nu1);
  c.ax = (tsx - tbx) * rn;
  c.ay = (tsy - tby) * rn;
  c.bx = tbx * rn - c.ax / c.r;
  c.by = tby * rn - c.ay / c.r;
  const real d = log_mean(c.r);
  c.mx = 0.5f * c.ax + c.bx * d;
  c.my = 0.5f * c.ay + c.by * d;
  return c;
}

Q3dDisp q3d_quad_disp(real h, const Q3dQuad& c) {
  // Basis (s^2 - 1/3, s - 1/2): integrals 4/45, 1/12, 1/12.
  const Gram3 g{4.0f / 45.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f, 0.0f, 0.0f};
  return gram_disp(h, g, c.ax, c.bx, 0.0f, c.ay, c.by, 0.0f);
}

Q3dDisp q3d_logvisc_disp(real h, const Q3dLinVisc& c) {
  // Basis (s, ln(1 + r s), 1) with coefficients (A, B, -M).
  const real r = c.r, ri = 1.0f / r, l = std::log(1.0f + r);
  Gram3 g;
  g.g11 = 1.0f / 3.0f;
  g.g12 = 0.5f * ((1.0f - ri * ri) * l - 0.5f + ri);
  g.g13 = 0.5f;
  g.g22 = (1.0f + ri) * l * l - 2.0f * (1.0f + ri) * l + 2.0f;
  g.g23 = (1.0f + ri) * l - 1.0f;
  g.g33 = 1.0f;
  return gram_disp(h, g, c.ax, c.bx, -c.mx, c.ay, c.by, -c.my);
}

Q3dDisp q3d_log_disp(real h, real u, real v, real sx, real sy, real z0h, real wx, real wy, real fs) {
  // Basis (secondary, streamwise log, wind surface layer); pi^2/6 - 1 = 0.644934058.
  const real m = std::log(z0h) + 1.0f, o = std::log(fs) + 1.0f;
  const Gram3 g{1.0f / 3.0f, 1.0f / (2.0f * m), 1.0f / (2.0f * o), 1.0f / (m * m), 0.644934058f / (m * o),
                1.0f / (o * o)};
  return gram_disp(h, g, sx, u, kQ3dWindScale * wx, sy, v, kQ3dWindScale * wy);
}

Q3dDisp q3d_power_disp(real h, real u, real v, real sx, real sy, real beta, real wx, real wy, real gamma) {
  const real bg = beta * gamma;
  const Gram3 g{1.0f / 3.0f,
                1.0f / (2.0f * beta + 1.0f),
                1.0f / (2.0f * gamma + 1.0f),
                1.0f / ((2.0f + beta) * beta),
                ((beta + 1.0f + gamma + bg) * beta_func(1.0f / beta + 1.0f, 1.0f / gamma + 1.0f) - bg) / bg,
                1.0f / ((2.0f + gamma) * gamma)};
  return gram_disp(h, g, sx, u, kQ3dWindScale * wx, sy, v, kQ3dWindScale * wy);
}

Q3dVec q3d_quad_surfdev(const Q3dQuad& c) {
  return {0.6666667f * c.ax + 0.5f * c.bx, 0.6666667f * c.ay + 0.5f * c.by};
}

Q3dVec q3d_logvisc_surfdev(const Q3dLinVisc& c) {
  const real l = std::log(1.0f + c.r);
  return {c.ax - c.mx + c.bx * l, c.ay - c.my + c.by * l};
}

Q3dVec q3d_log_surfdev(real u, real v, real sx, real sy, real z0h, real wx, real wy, real fs) {
  const real lam = std::log(z0h), phi = std::log(fs);
  const real d = lam / (lam + 1.0f) - 1.0f;
  const real e = 1.0f + (kLogSurfaceOffset - phi) / (phi + 1.0f);
  return {u * d + sx + kQ3dWindScale * wx * e, v * d + sy + kQ3dWindScale * wy * e};
}

Q3dVec q3d_power_surfdev(real u, real v, real sx, real sy, real beta, real wx, real wy) {
  return {u / beta + sx + kQ3dWindScale * wx, v / beta + sy + kQ3dWindScale * wy};
}

void q3d_quad_eval(int n, View1<const real> sig, real u0, real v0, const Q3dQuad& c, View1<real> u, View1<real> v) {
  for (int k = 1; k <= n; ++k) {
    const real s = sig(k);
    u(k) = u0 + c.ax * (s * s - 0.33333334f) + c.bx * (s - 0.5f);
    v(k) = v0 + c.ay * (s * s - 0.33333334f) + c.by * (s - 0.5f);
  }
}

void q3d_logvisc_eval(int n, View1<const real> sig, real u0, real v0, const Q3dLinVisc& c, View1<real> u,
                      View1<real> v) {
  for (int k = 1; k <= n; ++k) {
    const real s = sig(k), l = std::log(1.0f + c.r * s);
    u(k) = u0 + c.ax * s + c.bx * l - c.mx;
    v(k) = v0 + c.ay * s + c.by * l - c.my;
  }
}

void q3d_log_eval(int n, View1<const real> sig, real u0, real v0, real sx, real sy, real z0h, real wx, real wy,
                  real fs, View1<real> u, View1<real> v) {
  if (n < 1) return;
  const real s0 = std::min(z0h, sig(1));
  const real den = std::log(1.0f / s0) - 1.0f, wden = 1.0f + std::log(fs);
  for (int k = 1; k <= n; ++k) {
    const real s = sig(k);
    const real p = std::log(s / s0) / den;                  // streamwise shape plus one
    // Wind-surface shape, read no closer to the surface than the surface deviation reads it.
    const real q = (std::max(std::log(1.0f - s), kLogSurfaceOffset) - std::log(fs)) / wden + 1.0f;
    u(k) = u0 * p + kQ3dWindScalePts * wx * q + sx * (2.0f * s - 1.0f);
    v(k) = v0 * p + kQ3dWindScalePts * wy * q + sy * (2.0f * s - 1.0f);
  }
}

void q3d_power_eval(int n, View1<const real> sig, real u0, real v0, real sx, real sy, real beta, real wx, real wy,
                    real gamma, View1<real> u, View1<real> v) {
  const real cb = (beta + 1.0f) / beta, cg = (gamma + 1.0f) / gamma;
  for (int k = 1; k <= n; ++k) {
    const real s = sig(k);
    const real p = cb * std::pow(s, 1.0f / beta);
    const real q = cg * std::pow(s, 1.0f / gamma) - 1.0f;
    u(k) = u0 * p + kQ3dWindScalePts * wx * q + sx * (2.0f * s - 1.0f);
    v(k) = v0 * p + kQ3dWindScalePts * wy * q + sy * (2.0f * s - 1.0f);
  }
}

Q3dVec q3d_quad_wavedev(real h, const Q3dQuad& c, real k) {
  const real a = std::min(2.0f * k * h, 20.0f);
  const real ch = std::cosh(a), den = a * std::sinh(a);
  return {2.6666667f * c.ax + 0.5f * c.bx - (2.0f * c.ax * ch + c.bx * (ch - 1.0f)) / den,
          2.6666667f * c.ay + 0.5f * c.by - (2.0f * c.ay * ch + c.by * (ch - 1.0f)) / den};
}

Q3dVec q3d_logvisc_wavedev(real h, const Q3dLinVisc& c, real k) {
  // 2kh limited as in the quadratic form: cosh and sinh of larger values overflow in single
  // precision, and the weights have reached their deep-water limit long before.
  const real a = std::min(2.0f * k * h, 20.0f);
  const real r = c.r, m = 2.0f + r;
  const real o = std::log(1.0f + 0.5f * r) + r / m - 2.0f * r * r * (a * a / 4.0f + 2.0f) / (a * a * m * m);
  const real sh = std::sinh(a), ch = std::cosh(a);
  const real t = (ch - 1.0f) / (a * sh), d = (ch + 1.0f) / (a * sh);
  auto dev = [&](real A, real B, real M) {
    return B * o + A - M - (A + 2.0f * B * r / m) * t + 2.0f * (1.0f + B * r * r) * d / (m * m);
  };
  return {dev(c.ax, c.bx, c.mx), dev(c.ay, c.by, c.my)};
}

Q3dVec q3d_exp_terms(real a1, real a2, real a3, real a4, real a5, real a6, real a7, real a8) {
  const real b = a1 * a7 / a8;
  // The closed forms cancel to noise for small b (their leading terms are of order 1/b^2): they
  // are formed in double precision, and below |b| = 1e-3 their series take over, both -b/12 at
  // b = 0.
  real l1 = 0.0f, l2 = 0.0f;
  if (std::fabs(b) < 1e-3f) {
    l1 = -b / 12.0f - 7.0f * b * b / 180.0f;
    l2 = -b / 12.0f - b * b / 24.0f;
  } else {
    const double bd = b, e = std::exp(bd);
    l1 = static_cast<real>(2.0 * (e - 1.0) / (bd * bd * bd) - 2.0 / (bd * bd) - (2.0 + e) / (3.0 * bd));
    l2 = static_cast<real>((e - 1.0) / (bd * bd) - (e + 1.0) / (2.0 * bd));
  }
  const real f = std::exp(-b) * a6;
  return {(a2 * l1 + a4 * l2) * f, (a3 * l1 + a5 * l2) * f};
}

Q3dVec q3d_wave_terms(real a1, real a2, real a3, real a4, real a5, real a6, real a7, real a8, real a9, real a10) {
  const real kap = std::min(a10 * a1, 10.0f);
  const real la = std::log(a6);
  const real f1 = (la + 0.5f * (expint_e1(2.0f * kap) - expint_e1(-2.0f * kap)) / std::sinh(2.0f * kap)) / (1.0f + la);
  const real f2 = kQ3dWindScalePts * kap * kap / (-1.0f - std::log(a9)) *
                  (0.5f / std::cosh(kap) + 0.0556f * kap / std::sinh(kap));
  const real f3 = 1.0f - std::tanh(kap) / kap;
  return {a2 * f1 + a7 * f2 + a4 * f3, a3 * f1 + a8 * f2 + a5 * f3};
}

void q3d_wavecur_interact(real factor, real h, real udsx, real udsy, real us, real vs, Q3dDisp& d) {
  const real w = factor * h;
  d.xx -= 2.0f * w * us * udsx;
  d.xy -= w * (us * udsy + udsx * vs);
  d.yy -= 2.0f * w * vs * udsy;
}

Q3dVec q3d_secondary_flow(real h, real u, real v, real f, real z0h, real kc) {
  const real F = 6.25f * (1.5f - 3.0f / (std::log(1.0f / z0h) - 1.0f));
  const real su = u >= 0.0f ? 1.0f : -1.0f, sv = v >= 0.0f ? 1.0f : -1.0f;
  return {(std::fabs(v) * kc + 0.5f * sv * f) * h * F, -(0.5f * su * f + std::fabs(u) * kc) * h * F};
}

real wind_prof_factor(real wx, real wy, real kappa) {
  const real w = std::sqrt(wx * wx + wy * wy);
  real cd = 0.0f;
  if (w <= 30.0f) {
    const real q = kappa / (14.56f - 2.0f * std::log(std::max(w, 0.01f)));
    cd = q * q;
  } else {
    cd = std::max(0.00386f - 4e-5f * w, 0.0015f);
  }
  return std::exp(1.0f - 0.4f / std::sqrt(cd));
}

}  // namespace tav
