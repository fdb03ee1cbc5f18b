// Quasi-3D profile functions against the shapes they stand for: depth means and depth integrals
// of products by numerical quadrature in double precision, the stress boundary conditions that
// the surf-zone shapes solve, and the limits of the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "base/array.hpp"
#include "flow/q3d_profile.hpp"

namespace {
using namespace tav;

constexpr double kPi = 3.14159265358979323846;

// Depth integral over 0..1 of f by the midpoint rule on s = (1 - cos(pi t))/2, which clusters
// the points at the bed and the surface where the log shapes are singular (integrably).
double depth_integral(const std::function<double(double)>& f, int n = 40000) {
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    const double t = (k + 0.5) / n;
    const double s = 0.5 * (1.0 - std::cos(kPi * t));
    sum += f(s) * 0.5 * kPi * std::sin(kPi * t) / n;
  }
  return sum;
}

// The profile shapes as written in the model's description, in double precision, independent
// of the code under test: each returns the x deviation at s.
struct Shape {
  std::function<double(double)> dx, dy;
};

Shape quad_shape(double ax, double ay, double bx, double by) {
  return {[=](double s) { return ax * (s * s - 1.0 / 3) + bx * (s - 0.5); },
          [=](double s) { return ay * (s * s - 1.0 / 3) + by * (s - 0.5); }};
}
Shape linvisc_shape(const Q3dLinVisc& c) {
  const double r = c.r, d = (1 + (std::log(1 + r) - 1) * (1 + r)) / r;
  const double mx = c.ax / 2.0 + c.bx * d, my = c.ay / 2.0 + c.by * d;
  return {[=](double s) { return c.ax * s + c.bx * std::log(1 + r * s) - mx; },
          [=](double s) { return c.ay * s + c.by * std::log(1 + r * s) - my; }};
}
Shape log_shape(double u, double v, double z0h) {
  auto phi = [=](double s) { return std::log(s / z0h) / (std::log(1 / z0h) - 1) - 1; };
  return {[=](double s) { return u * phi(s); }, [=](double s) { return v * phi(s); }};
}
Shape power_shape(double u, double v, double sx, double sy, double beta) {
  auto phi = [=](double s) { return (beta + 1) / beta * std::pow(s, 1 / beta) - 1; };
  return {[=](double s) { return u * phi(s) + sx * (2 * s - 1); },
          [=](double s) { return v * phi(s) + sy * (2 * s - 1); }};
}

// h times the depth integrals of the products of the deviations.
Q3dDisp quadrature_disp(double h, const Shape& sh) {
  return {static_cast<real>(h * depth_integral([&](double s) { return sh.dx(s) * sh.dx(s); })),
          static_cast<real>(h * depth_integral([&](double s) { return sh.dx(s) * sh.dy(s); })),
          static_cast<real>(h * depth_integral([&](double s) { return sh.dy(s) * sh.dy(s); }))};
}

void expect_disp_near(const Q3dDisp& got, const Q3dDisp& want, double rel, const char* what) {
  const double scale = std::max({std::fabs(want.xx), std::fabs(want.xy), std::fabs(want.yy)});
  EXPECT_NEAR(got.xx, want.xx, rel * scale) << what;
  EXPECT_NEAR(got.xy, want.xy, rel * scale) << what;
  EXPECT_NEAR(got.yy, want.yy, rel * scale) << what;
}

constexpr real kRho = 1025.0f;

TEST(Q3dProfile, DispersionMatchesQuadratureOfTheShapes) {
  const real h = 3.0f;
  const Q3dQuad q{0.21f, -0.13f, -0.4f, 0.07f};
  const Q3dLinVisc lv = q3d_logvisc_coefs(kRho, h, 0.8f, -0.3f, -0.5f, 0.2f, 2e-4f, 0.01f);
  const real u = 0.8f, v = -0.35f, z0h = 2e-3f, beta = 5.4f;
  // The LOG form without wind and without secondary flow (its cross terms with the secondary
  // shape carry the sign of the model's formula); the wind part is left out of every form.
  const real fs = 1e-4f;
  struct Case {
    const char* what;
    Q3dDisp got;
    Shape shape;
  } cases[] = {
      {"QUAD", q3d_quad_disp(h, q), quad_shape(q.ax, q.ay, q.bx, q.by)},
      {"linear viscosity", q3d_logvisc_disp(h, lv), linvisc_shape(lv)},
      {"LOG", q3d_log_disp(h, u, v, 0.0f, 0.0f, z0h, 0.0f, 0.0f, fs), log_shape(u, v, z0h)},
      {"POWER with secondary flow", q3d_power_disp(h, u, v, 0.05f, -0.02f, beta, 0.0f, 0.0f, 6.0f),
       power_shape(u, v, 0.05, -0.02, beta)},
  };
  for (const Case& c : cases) expect_disp_near(c.got, quadrature_disp(h, c.shape), 1e-3, c.what);
}

TEST(Q3dProfile, PureLinearShapesGiveATwelfth) {
  const real h = 2.5f;
  // a = 0: the deviation b (s - 1/2) has depth-mean square b^2/12.
  const Q3dDisp d = q3d_quad_disp(h, {0.0f, 0.0f, 0.6f, 0.6f});
  EXPECT_NEAR(d.xx, h * 0.36f / 12.0f, 1e-6f);
  EXPECT_NEAR(d.xy, d.xx, 1e-7f);
  // B = 0, M = A/2: the deviation A (s - 1/2).
  Q3dLinVisc c;
  c.ax = 0.6f;
  c.mx = 0.3f;
  c.r = 4.0f;
  EXPECT_NEAR(q3d_logvisc_disp(h, c).xx, h * 0.36f / 12.0f, 1e-6f);
  // Equal x and y coefficients give three equal terms.
  const Q3dDisp e = q3d_quad_disp(h, {0.3f, 0.3f, -0.2f, -0.2f});
  EXPECT_FLOAT_EQ(e.xx, e.xy);
  EXPECT_FLOAT_EQ(e.yy, e.xy);
}

// The n even heights (k - 1/2)/n.
Array1<real> even_heights(int n) {
  Array1<real> z(n);
  for (int k = 1; k <= n; ++k) z(k) = (k - 0.5f) / n;
  return z;
}

TEST(Q3dProfile, EveryFormAveragesToTheDepthMean) {
  const int n = 1000;
  const Array1<real> z = even_heights(n);
  Array1<real> u(n), v(n);
  const real ue = 0.7f, ve = -0.25f;
  const Q3dLinVisc lv = q3d_logvisc_coefs(kRho, 2.0f, 0.6f, 0.1f, -0.9f, 0.3f, 5e-4f, 0.02f);
  struct Case {
    const char* what;
    std::function<void()> eval;
  } cases[] = {
      {"QUAD", [&] { q3d_quad_eval(n, z, ue, ve, {0.3f, -0.1f, 0.5f, 0.2f}, u, v); }},
      {"linear viscosity", [&] { q3d_logvisc_eval(n, z, ue, ve, lv, u, v); }},
      // z0/h below the lowest height; with secondary flow and a relative wind.
      {"LOG", [&] { q3d_log_eval(n, z, ue, ve, 0.04f, -0.03f, 1e-4f, 3.0f, -2.0f, 2e-4f, u, v); }},
      {"POWER", [&] { q3d_power_eval(n, z, ue, ve, 0.04f, -0.03f, 7.0f, 3.0f, -2.0f, 6.0f, u, v); }},
  };
  for (const Case& c : cases) {
    c.eval();
    double su = 0, sv = 0;
    for (int k = 1; k <= n; ++k) {
      su += u(k);
      sv += v(k);
    }
    EXPECT_NEAR(su / n, ue, 1e-4) << c.what;
    EXPECT_NEAR(sv / n, ve, 1e-4) << c.what;
  }
}

TEST(Q3dProfile, SurfZoneShapesCarryTheBedAndSurfaceStresses) {
  // rho nu du/dz = tau at the bed and at the surface: the shapes solve the stress balance of a
  // shear stress linear over the depth.
  const real h = 2.0f, tsx = 0.9f, tbx = -0.4f, nut = 0.01f, nu0 = 4e-4f, nu1 = 0.008f;
  Array1<real> z(2), u(2), v(2);
  const real ds = 1e-3f;
  auto gradient_stress = [&](real s, real nu, const std::function<void()>& eval) {
    z(1) = s - ds;
    z(2) = s + ds;
    eval();
    return kRho * nu * (u(2) - u(1)) / (2 * ds * h);
  };
  const Q3dQuad q = q3d_quad_coefs(kRho, h, tsx, 0.0f, tbx, 0.0f, nut);
  auto qe = [&] { q3d_quad_eval(2, z, 0.0f, 0.0f, q, u, v); };
  EXPECT_NEAR(gradient_stress(ds, nut, qe), tbx, 2e-3);
  EXPECT_NEAR(gradient_stress(1 - ds, nut, qe), tsx, 2e-3);
  const Q3dLinVisc l = q3d_logvisc_coefs(kRho, h, tsx, 0.0f, tbx, 0.0f, nu0, nu1);
  auto le = [&] { q3d_logvisc_eval(2, z, 0.0f, 0.0f, l, u, v); };
  EXPECT_NEAR(gradient_stress(ds, nu0 + nu1 * h * ds, le), tbx, 5e-3);
  EXPECT_NEAR(gradient_stress(1 - ds, nu0 + nu1 * h * (1 - ds), le), tsx, 5e-3);
}

TEST(Q3dProfile, SurfaceDeviationIsTheProfileAtTheSurface) {
  Array1<real> z(2), u(2), v(2);
  z(1) = 0.05f;
  z(2) = 1.0f;
  const real ue = 0.6f, ve = 0.2f;
  const Q3dQuad q{0.3f, -0.1f, 0.5f, 0.2f};
  const Q3dLinVisc lv = q3d_logvisc_coefs(kRho, 2.0f, 0.6f, 0.1f, -0.9f, 0.3f, 5e-4f, 0.02f);
  struct Case {
    const char* what;
    Q3dVec dev;
    std::function<void()> eval;
  } cases[] = {
      {"QUAD", q3d_quad_surfdev(q), [&] { q3d_quad_eval(2, z, ue, ve, q, u, v); }},
      {"linear viscosity", q3d_logvisc_surfdev(lv), [&] { q3d_logvisc_eval(2, z, ue, ve, lv, u, v); }},
      {"LOG", q3d_log_surfdev(ue, ve, 0.03f, -0.02f, 1e-3f, 0.0f, 0.0f, 1e-4f),
       [&] { q3d_log_eval(2, z, ue, ve, 0.03f, -0.02f, 1e-3f, 0.0f, 0.0f, 1e-4f, u, v); }},
      {"POWER", q3d_power_surfdev(ue, ve, 0.03f, -0.02f, 6.5f, 0.0f, 0.0f),
       [&] { q3d_power_eval(2, z, ue, ve, 0.03f, -0.02f, 6.5f, 0.0f, 0.0f, 7.0f, u, v); }},
  };
  for (const Case& c : cases) {
    c.eval();
    EXPECT_NEAR(c.dev.x, u(2) - ue, 1e-5f) << c.what;
    EXPECT_NEAR(c.dev.y, v(2) - ve, 1e-5f) << c.what;
  }
}

TEST(Q3dProfile, LogProfileVanishesAtTheRoughnessHeight) {
  // The lowest height below z0/h takes its place: the current part is zero there.
  Array1<real> z(3), u(3), v(3);
  z(1) = 1e-3f;
  z(2) = 0.5f;
  z(3) = 0.9f;
  q3d_log_eval(3, z, 0.8f, 0.3f, 0.0f, 0.0f, 0.01f, 0.0f, 0.0f, 1e-4f, u, v);
  EXPECT_NEAR(u(1), 0.0f, 1e-6f);
  EXPECT_NEAR(v(1), 0.0f, 1e-6f);
  EXPECT_GT(u(3), u(2));
}

TEST(Q3dProfile, ViscosityFormulas) {
  Q3dViscCoef c;
  c.shear = 0.067f;
  const real h = 3.0f;
  // Depth mean of nu0 + nu1 z over the depth is nut while nu0 stays above its floor.
  const real nut = q3d_vert_visc(c, h, 0.05f, 0.02f);
  EXPECT_NEAR(nut, 0.067f * 0.07f * h + 1e-4f, 1e-7f);
  real nu0 = 0, nu1 = 0;
  q3d_visc_slope(c, h, 1.0f, nut, nu0, nu1);
  EXPECT_GT(nu1, 0.0f);
  EXPECT_NEAR(nu0 + 0.5f * nu1 * h, nut, 1e-6f);
  // A large viscosity: the wave-height term sets the gradient, below its limit.
  q3d_visc_slope(c, h, 3.0f, 0.5f, nu0, nu1);
  EXPECT_LT(nu1, 2.0f * (0.5f - c.viscos) / h);
  EXPECT_NEAR(nu0 + 0.5f * nu1 * h, 0.5f, 1e-6f);
  // At the water's own viscosity the floor holds.
  q3d_visc_slope(c, h, 1.0f, c.viscos, nu0, nu1);
  EXPECT_GE(nu0, 1e-6f);
}

TEST(Q3dProfile, SecondaryFlowAndWaveCurrentLimits) {
  const real h = 2.0f, z0h = 1e-3f;
  const double F = 6.25 * (1.5 - 3.0 / (std::log(1.0 / z0h) - 1.0));
  EXPECT_EQ(q3d_secondary_flow(h, 0.8f, 0.0f, 0.0f, z0h, 0.01f).x, 0.0f);
  const real f = 1e-4f;
  EXPECT_NEAR(q3d_secondary_flow(h, 0.0f, 0.5f, f, z0h, 0.0f).y, -0.5 * f * h * F, 1e-9);
  // Bend to the left (positive curvature) of an eastward current drives a flow to the right at
  // the surface (negative y) and to the left at the bed.
  EXPECT_LT(q3d_secondary_flow(h, 1.0f, 0.0f, 0.0f, z0h, 0.01f).y, 0.0f);

  Q3dDisp d{0.3f, -0.1f, 0.2f};
  q3d_wavecur_interact(0.5f, h, 0.4f, -0.2f, 0.0f, 0.0f, d);
  EXPECT_EQ(d.xx, 0.3f);
  EXPECT_EQ(d.xy, -0.1f);
  EXPECT_EQ(d.yy, 0.2f);
}

TEST(Q3dProfile, WaveWeightedFormsStayFinite) {
  const Q3dQuad q{0.3f, -0.1f, 0.5f, 0.2f};
  const real h = 2.0f;
  // kh of 10 and more all take 2kh = 20.
  const Q3dVec a = q3d_quad_wavedev(h, q, 10.0f / h), b = q3d_quad_wavedev(h, q, 400.0f / h);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  // Deep water: the hyperbolic part tends to 2 ax/(2kh).
  EXPECT_NEAR(a.x, 2.6666667f * q.ax + 0.5f * q.bx - (2 * q.ax + q.bx) / 20.0f, 1e-6f);
  // The linear-viscosity form is limited alike, and the exponential weights at b = 0 are finite.
  const Q3dLinVisc lv = q3d_logvisc_coefs(kRho, h, 0.6f, 0.1f, -0.9f, 0.3f, 5e-4f, 0.02f);
  const Q3dVec c = q3d_logvisc_wavedev(h, lv, 200.0f);
  EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
  EXPECT_EQ(c.x, q3d_logvisc_wavedev(h, lv, 10.0f / h).x);
  const Q3dVec e0 = q3d_exp_terms(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 1.0f, 0.01f, 0.02f);
  EXPECT_EQ(e0.x, 0.0f);
  EXPECT_EQ(e0.y, 0.0f);
  // Just above the series threshold the closed form agrees with the series.
  const Q3dVec e1 = q3d_exp_terms(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 10.0f);
  const double bb = 0.002, l1 = -bb / 12 - 7 * bb * bb / 180;
  EXPECT_NEAR(e1.x, l1 * std::exp(-bb), 1e-8);
}

}  // namespace
