// Reference values: error function, exponential integrals, gamma and beta functions from
// Abramowitz and Stegun, Handbook of Mathematical Functions (tables 7.1, 5.1, 6.1); inverse error
// function and normal quantiles from the standard normal distribution tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "common/math_utils.hpp"

using namespace tav;

namespace {

int g_calls = 0;
real square(real, real x) {
  ++g_calls;
  return x * x;
}
real scaled_square(real c, real x) { return c * x * x; }

Array1<real> make_array(const std::vector<real>& v) {
  Array1<real> a(static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
  return a;
}

}  // namespace

TEST(MathUtils, SecantFindsRootOfSquare) {
  std::array<real, 3> x{1.0f, 3.0f, 0.0f};
  std::array<real, 2> r{};
  real xtol = 0.001f, rtol = 0.001f;
  int maxit = 100;
  root_secant(square, 4.0f, 0.0f, x, r, xtol, rtol, maxit);
  EXPECT_NEAR(x[2], 2.0f, 1e-4f);
  EXPECT_LE(maxit, 6);
  EXPECT_LT(std::fabs(rtol), 0.001f);
  EXPECT_LT(xtol, 0.01f);

  // The data argument reaches the function: 2.5 x^2 = 10 at x = 2, searched from the far side.
  x = {5.0f, 4.0f, 0.0f};
  xtol = 1e-5f;
  rtol = 1e-5f;
  maxit = 100;
  root_secant(scaled_square, 10.0f, 2.5f, x, r, xtol, rtol, maxit);
  EXPECT_NEAR(x[2], 2.0f, 1e-4f);
}

TEST(MathUtils, SecantIterationLimitAndCount) {
  // Three secant steps on 4 - x^2 from 1 and 3, worked by hand: 1.75, 1.947368, 2.003558.
  std::array<real, 3> x{1.0f, 3.0f, 0.0f};
  std::array<real, 2> r{};
  real xtol = 0.0f, rtol = 0.0f;
  int maxit = 3;
  root_secant(square, 4.0f, 0.0f, x, r, xtol, rtol, maxit);
  EXPECT_NEAR(x[2], 2.003558f, 2e-5f);
  EXPECT_EQ(maxit, 4);  // the count passed the limit
  EXPECT_NEAR(rtol, 4.0f - 2.003558f * 2.003558f, 1e-4f);
  EXPECT_NEAR(xtol, 2.003558f - 1.947368f, 1e-4f);

  // No iteration: f is evaluated at both start points only, the root is left alone.
  g_calls = 0;
  x = {1.0f, 3.0f, -7.0f};
  xtol = rtol = 0.001f;
  maxit = 0;
  root_secant(square, 4.0f, 0.0f, x, r, xtol, rtol, maxit);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(maxit, 1);
  EXPECT_EQ(xtol, 0.0f);
  EXPECT_EQ(x[2], -7.0f);
  EXPECT_FLOAT_EQ(r[0], 3.0f);
  EXPECT_FLOAT_EQ(r[1], -5.0f);
  EXPECT_FLOAT_EQ(rtol, -5.0f);
}

TEST(MathUtils, SecantWithEqualResidualsStopsWithoutNaN) {
  // -3 and 3 give the same residual: no secant slope. The search must not divide by zero.
  std::array<real, 3> x{-3.0f, 3.0f, 0.0f};
  std::array<real, 2> r{};
  real xtol = 0.001f, rtol = 0.001f;
  int maxit = 100;
  root_secant(square, 4.0f, 0.0f, x, r, xtol, rtol, maxit);
  EXPECT_TRUE(std::isfinite(x[2]));
  EXPECT_EQ(x[2], 3.0f);
  EXPECT_FLOAT_EQ(rtol, -5.0f);  // the residual shows the target was not reached
}

TEST(MathUtils, ErrorFunctionSeries) {
  struct Case {
    real x, erf;
  };
  const Case cases[] = {{0.0f, 0.0f},        {0.5f, 0.5204999f},   {1.0f, 0.8427008f},
                        {2.0f, 0.9953223f},  {3.0f, 0.9999779f},   {3.1f, 1.0f},
                        {-1.0f, -0.8427008f}, {-2.0f, -0.9953223f}, {-6.0f, -1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(erf_series(c.x), c.erf, 1e-4f) << "x = " << c.x;
  EXPECT_EQ(erf_series(0.0f), 0.0f);
  EXPECT_EQ(erf_series(3.1f), 1.0f);

  // Within its stated accuracy over the whole range, never above 1.
  for (int i = -600; i <= 600; ++i) {
    const real x = 0.01f * static_cast<real>(i);
    const real e = erf_series(x);
    EXPECT_NEAR(e, std::erf(static_cast<double>(x)), 1.5e-4) << "x = " << x;
    EXPECT_LE(e, 1.0f);
  }
}

TEST(MathUtils, InverseErrorFunctionApproximation) {
  struct Case {
    real x, inv;
  };
  const Case cases[] = {{0.5f, 0.4769363f}, {0.9f, 1.1630872f}, {-0.3f, -0.2724627f}, {0.99f, 1.8213864f}};
  for (const auto& c : cases) EXPECT_NEAR(erf_inv(c.x), c.inv, 4e-3f * std::fabs(c.inv)) << "x = " << c.x;
  EXPECT_EQ(erf_inv(0.0f), 0.0f);
  EXPECT_TRUE(std::isinf(erf_inv(1.0f)));
}

TEST(MathUtils, LogNormalDensityAndQuantile) {
  const real mus[] = {0.0f, -1.2f, 2.0f};
  const real sigmas[] = {0.3f, 1.0f};
  for (real mu : mus) {
    for (real sigma : sigmas) {
      EXPECT_NEAR(lognormal_inv(0.5f, mu, sigma), std::exp(mu), 1e-6f * std::exp(mu));
      // P(X < exp(mu + sigma)) = Phi(1) = 0.8413447; standard normal quantiles of 0.001 and 0.98
      // are -3.090232 and 2.053749.
      const struct {
        real p, z;
      } q[] = {{0.8413447f, 1.0f}, {0.001f, -3.090232f}, {0.98f, 2.053749f}};
      for (const auto& c : q)
        EXPECT_NEAR(std::log(lognormal_inv(c.p, mu, sigma)), mu + c.z * sigma, 4e-3f * std::fabs(c.z) * sigma)
            << "p = " << c.p << " mu = " << mu << " sigma = " << sigma;

      // The density integrates to 1 (midpoint rule in ln x, where the density times x is the
      // normal density).
      double total = 0.0, below_median = 0.0;
      const int n = 4000;
      const double lo = mu - 8.0 * sigma, hi = mu + 8.0 * sigma, dl = (hi - lo) / n;
      for (int i = 0; i < n; ++i) {
        const double l = lo + (i + 0.5) * dl;
        const double x = std::exp(l);
        const double w = lognormal_pdf(static_cast<real>(x), mu, sigma) * x * dl;
        total += w;
        if (l < mu) below_median += w;
      }
      EXPECT_NEAR(total, 1.0, 1e-4);
      EXPECT_NEAR(below_median, 0.5, 1e-3);
    }
  }
}

TEST(MathUtils, LogGammaAndBeta) {
  struct G {
    real x, lng;
  };
  const G g[] = {{1.0f, 0.0f}, {0.5f, 0.5723649f}, {2.5f, 0.2846829f}, {5.0f, 3.1780538f}, {10.0f, 12.8018275f}};
  for (const auto& c : g) EXPECT_NEAR(gamma_ln(c.x), c.lng, 2e-5f) << "x = " << c.x;

  struct B {
    real a, b, beta;
  };
  const B b[] = {{2.0f, 3.0f, 1.0f / 12.0f},
                 {0.5f, 0.5f, std::numbers::pi_v<real>},
                 {1.0f, 1.0f, 1.0f},
                 {2.5f, 1.5f, 0.1963495f},
                 {3.0f, 4.0f, 1.0f / 60.0f}};
  for (const auto& c : b) EXPECT_NEAR(beta_func(c.a, c.b), c.beta, 2e-5f * c.beta) << c.a << ", " << c.b;
  // Symmetric in its arguments.
  EXPECT_NEAR(beta_func(1.7f, 0.4f), beta_func(0.4f, 1.7f), 1e-6f);
}

TEST(MathUtils, ExponentialIntegralE1) {
  struct Case {
    real x;
    double e1, rel;
  };
  const Case cases[] = {
      {0.5f, 0.5597736, 1e-5},        {1.0f, 0.2193839, 1e-5},        {2.0f, 0.04890051, 1e-5},
      {5.0f, 1.148296e-3, 1e-3},      {10.5f, 2.410313e-6, 1e-4},       {20.0f, 9.835525e-11, 1e-5},
      {25.0f, 5.348900e-13, 1e-5},    {-1.0f, -1.8951178, 1e-5},      {-15.0f, -234955.85, 1e-5},
      {-20.0f, -25615652.7, 1e-5},    {-25.0f, -3.0059509e9, 1e-5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(expint_e1(c.x), c.e1, c.rel * std::fabs(c.e1)) << "x = " << c.x;
  EXPECT_EQ(expint_e1(0.0f), 1e30f);
}

TEST(MathUtils, ExponentialIntegralE1Complex) {
  using cplx = std::complex<real>;
  const real pi = std::numbers::pi_v<real>;
  struct Case {
    cplx z, e1;
  };
  // E1(i) = -Ci(1) + i (Si(1) - pi/2); on the negative real axis E1(-x) = -Ei(x) - i pi.
  const Case cases[] = {
      {{0.0f, 1.0f}, {-0.3374039f, 0.9460831f - 0.5f * pi}},
      {{-1.0f, 0.0f}, {-1.8951178f, -pi}},
      {{-25.0f, 0.0f}, {-3.0059509e9f, -pi}},
      {{3.0f, 4.0f}, {8.639540e-4f, 8.786208e-3f}},
      {{12.0f, 1.0f}, {2.242861e-7f, -4.172029e-7f}},
      {{-15.0f, 2.0f}, {65450.09f, 223073.98f}},
  };
  for (const auto& c : cases) {
    const cplx e = expint_e1_cplx(c.z);
    const real tol = 1e-4f * std::abs(c.e1);
    EXPECT_NEAR(e.real(), c.e1.real(), tol) << "z = " << c.z;
    EXPECT_NEAR(e.imag(), c.e1.imag(), tol) << "z = " << c.z;
  }
  EXPECT_EQ(expint_e1_cplx(cplx(0.0f, 0.0f)), cplx(1e30f, 0.0f));
  // The real routine is the real part of the complex one.
  EXPECT_EQ(expint_e1(-3.0f), expint_e1_cplx(cplx(-3.0f, 0.0f)).real());
}

TEST(MathUtils, ExponentialIntegralEi) {
  struct Case {
    real x;
    double ei;
  };
  const Case cases[] = {{1.0f, 1.8951178},  {5.0f, 40.185275},      {10.0f, 2492.2290},
                        {20.0f, 25615652.7}, {45.0f, 7.9439160e17}, {50.0f, 1.0585637e20}};
  for (const auto& c : cases) EXPECT_NEAR(expint_ei(c.x), c.ei, 1e-5 * c.ei) << "x = " << c.x;
  EXPECT_EQ(expint_ei(0.0f), -1e25f);
  // Ei(x) = -E1(-x) for x > 0.
  EXPECT_NEAR(expint_ei(3.0f), -expint_e1(-3.0f), 1e-4f);
}

TEST(MathUtils, SortIndexSelectionSort) {
  Array1<real> v = make_array({3.0f, 1.0f, 2.0f, 1.0f});
  Array1<int> idx;
  sort_index(4, v, &idx);
  ASSERT_EQ(idx.size(), 4);
  const real want_v[] = {1.0f, 1.0f, 2.0f, 3.0f};
  const int want_i[] = {2, 4, 3, 1};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(v(k), want_v[k - 1]);
    EXPECT_EQ(idx(k), want_i[k - 1]);
  }

  // Only the first n values take part; the values are sorted without an index as well.
  Array1<real> w = make_array({5.0f, -1.0f, 4.0f, 0.0f, -9.0f});
  sort_index(3, w);
  const real want_w[] = {-1.0f, 4.0f, 5.0f, 0.0f, -9.0f};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(w(k), want_w[k - 1]);

  // A larger shuffled list: ascending, and the index maps every sorted value to its origin.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> dist(-20, 20);
  Array1<real> orig(200);
  for (auto& x : orig) x = static_cast<real>(dist(rng));
  Array1<real> s = orig;
  Array1<int> perm;
  sort_index(200, s, &perm);
  std::vector<bool> seen(201, false);
  for (int k = 1; k <= 200; ++k) {
    if (k > 1) {
      EXPECT_LE(s(k - 1), s(k));
    }
    EXPECT_EQ(s(k), orig(perm(k)));
    seen[perm(k)] = true;
  }
  for (int k = 1; k <= 200; ++k) EXPECT_TRUE(seen[k]) << "index " << k << " missing";

  // Nothing to sort.
  Array1<real> empty;
  sort_index(0, empty);
}

TEST(MathUtils, MeanOfFirstValues) {
  Array1<real> v = make_array({1.0f, 2.0f, 3.0f, 4.0f});
  EXPECT_FLOAT_EQ(mean_val(4, v), 2.5f);
  EXPECT_FLOAT_EQ(mean_val(2, v), 1.5f);
  EXPECT_TRUE(std::isnan(mean_val(0, v)));
}

TEST(MathUtils, PorousLayerCoefficients) {
  // Worked by hand for d = 0.1, n = 0.4 (and nu = 1e-6 m^2/s, g = 9.81 m/s^2).
  real a = 0, b = 0;
  porous_coef_a(1.0f, 1.0f, a, b);
  EXPECT_FLOAT_EQ(a, 0.00333f);
  EXPECT_FLOAT_EQ(b, 0.194f);
  porous_coef_a(0.1f, 0.4f, a, b);
  EXPECT_NEAR(a, 0.0996708f, 1e-5f * 0.0996708f);
  EXPECT_NEAR(b, 10.149703f, 1e-5f * 10.149703f);
  porous_coef_b(1e-6f, 9.81f, 0.1f, 0.4f, a, b);
  EXPECT_NEAR(a, 0.0462808f, 1e-5f * 0.0462808f);
  EXPECT_NEAR(b, 19.113150f, 1e-5f * 19.113150f);
  // A layer without solids (n = 1) offers no resistance.
  porous_coef_b(1e-6f, 9.81f, 0.1f, 1.0f, a, b);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
}
