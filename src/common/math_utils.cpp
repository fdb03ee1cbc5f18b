#include "common/math_utils.hpp"

#include <cmath>

namespace tav {

namespace {
constexpr real sqrt_2pi = 2.5066283f;       // sqrt(2 pi)
constexpr real sqrt_pi = 1.7724539f;        // sqrt(pi)
constexpr real euler_gamma = 0.5772157f;    // Euler-Mascheroni constant
}  // namespace

void root_secant(SecantFunc f, real target, real data, std::array<real, 3>& x, std::array<real, 2>& r,
                 real& xtol, real& rtol, int& maxit) {
  r[0] = target - f(data, x[0]);
  r[1] = target - f(data, x[1]);
  int count = 1;
  real step = 0.0f;
  if (maxit >= 1) {
    for (;;) {
      // Equal residuals leave the secant without a slope; keep the latest point.
      if (r[0] == r[1]) {
        x[2] = x[1];
        step = 0.0f;
        break;
      }
      x[2] = x[1] - (x[0] - x[1]) * r[1] / (r[0] - r[1]);
      step = std::fabs(x[1] - x[2]);
      if (xtol > step) break;
      x[0] = x[1];
      x[1] = x[2];
      r[0] = r[1];
      r[1] = target - f(data, x[1]);
      if (rtol > std::fabs(r[1])) break;
      ++count;
      if (count > maxit) break;
    }
  }
  xtol = step;
  maxit = count;
  rtol = r[1];
}

real lognormal_pdf(real x, real mu, real sigma) {
  const real z = (std::log(x) - mu) / sigma;
  return std::exp(-0.5f * z * z) / (x * sigma * sqrt_2pi);
}

// Closed-form approximation of the inverse error function (Winitzki 2008) with a = 0.140012:
// erf_inv(x) = sign(x) sqrt(sqrt(t^2 - L/a) - t), L = ln(1 - x^2), t = 2/(pi a) + L/2.
real erf_inv(real x) {
  const real a = 0.140012f;
  const real l = std::log(1.0f - x * x);
  const real t = 4.546894f + 0.5f * l;
  const real sgn = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
  return sgn * std::sqrt(std::sqrt(t * t - l / a) - t);
}

real lognormal_inv(real p, real mu, real sigma) {
  return std::exp(mu - 1.4142135f * sigma * erf_inv(1.0f - 2.0f * p));
}

// erf(x) = (2x/sqrt(pi)) sum_k (-1)^k x^(2k) / (k! (2k+1)), at most 40 terms, summed until a
// term falls to 1e-4 of the result; erf is 1 to within 2e-5 beyond x = 3.
real erf_series(real x) {
  if (x < 0.0f) return -erf_series(-x);  // erf is odd; the series alone diverges in float for large |x|
  if (x > 3.0f) return 1.0f;
  const real b = 2.0f * x / sqrt_pi;
  const real tol = 0.0001f / b;
  real s = 1.0f;
  real t = 1.0f;
  for (int k = 1; k <= 40; ++k) {
    t = -t * static_cast<real>(2 * k - 1) * x * x / static_cast<real>(k * (2 * k + 1));
    if (std::fabs(t) <= tol) break;
    s += t;
  }
  const real e = s * b;
  return e > 1.0f ? 1.0f : e;
}

// Lanczos (1964) series with six terms and shift 5.5 (coefficients as in Press et al.,
// Numerical Recipes, gammln), evaluated in single precision.
real gamma_ln(real x) {
  static constexpr real c[6] = {76.18009172947146f,  -86.50532032941677f,    24.01409824083091f,
                                -1.231739572450155f, 0.1208650973866179e-2f, -0.5395239384953e-5f};
  const real xs = x + 5.5f;
  real ser = 1.0f;
  for (int j = 0; j < 6; ++j) ser += c[j] / (x + static_cast<real>(j + 1));
  return (x + 0.5f) * std::log(xs) - xs + std::log(sqrt_2pi * ser / x);
}

real beta_func(real a, real b) { return std::exp(gamma_ln(a) + gamma_ln(b) - gamma_ln(a + b)); }

// Ei(x) = gamma + ln x + sum_{k>=1} x^k / (k k!) for x <= 40; beyond, the asymptotic series
// Ei(x) ~ (e^x / x) sum_{k=0}^{20} k! / x^k (Abramowitz and Stegun 5.1.10, 5.1.51).
real expint_ei(real x) {
  if (x == 0.0f) return -1.0e25f;
  if (x <= 40.0f) {
    real s = 1.0f;
    real t = 1.0f;
    for (int k = 1;; ++k) {
      t = t * x * static_cast<real>(k) / static_cast<real>((k + 1) * (k + 1));
      s += t;
      if (std::fabs(t / s) <= 1.0e-15f || k + 1 > 100) break;
    }
    return euler_gamma + std::log(x) + x * s;
  }
  real s = 1.0f;
  real t = 1.0f;
  for (int k = 1; k <= 20; ++k) {
    t = t * static_cast<real>(k) / x;
    s += t;
  }
  return std::exp(x) / x * s;
}

// E1(z) = -gamma - ln z - sum_{k>=1} (-z)^k / (k k!) near the origin and on the negative real
// side (Abramowitz and Stegun 5.1.11); elsewhere the continued fraction
// E1(z) = e^-z / (z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...))))) (A&S 5.1.22), taken to 120 levels.
std::complex<real> expint_e1_cplx(std::complex<real> z) {
  using cplx = std::complex<real>;
  if (z == cplx(0.0f, 0.0f)) return cplx(1.0e30f, 0.0f);
  const real az = std::abs(z);
  if (az <= 10.0f || (z.real() < 0.0f && az < 20.0f)) {
    cplx s(1.0f, 0.0f);
    cplx t(1.0f, 0.0f);
    for (int k = 1; k <= 150; ++k) {
      const real kr = static_cast<real>(k);
      t = -t * kr * z / ((kr + 1.0f) * (kr + 1.0f));
      s += t;
      if (std::abs(t) <= 1.0e-6f * std::abs(s)) break;
    }
    return z * s - euler_gamma - std::log(z);
  }
  cplx t(0.0f, 0.0f);
  for (int k = 120; k >= 1; --k) {
    const real kr = static_cast<real>(k);
    t = kr / (1.0f + kr / (z + t));
  }
  cplx e1 = std::exp(-z) / (z + t);
  // On the negative real axis the fraction gives only the real part; the principal branch
  // (as ln z gives in the series) has the imaginary part -pi there.
  if (z.real() <= 0.0f && z.imag() == 0.0f) e1 -= cplx(0.0f, 3.14159265f);
  return e1;
}

real expint_e1(real x) {
  if (x == 0.0f) return 1.0e30f;
  return expint_e1_cplx(std::complex<real>(x, 0.0f)).real();
}

void sort_index(int n, Array1<real>& values, Array1<int>* index) {
  if (index) {
    if (index->size() < n) index->resize(n);
    for (int k = 1; k <= n; ++k) (*index)(k) = k;
  }
  for (int k = 1; k <= n - 1; ++k) {
    int kmin = k;
    for (int j = k + 1; j <= n; ++j)
      if (values(j) < values(kmin)) kmin = j;
    if (kmin != k) {
      std::swap(values(k), values(kmin));
      if (index) std::swap((*index)(k), (*index)(kmin));
    }
  }
}

real mean_val(int n, const Array1<real>& values) {
  real s = 0.0f;
  for (int k = 1; k <= n; ++k) s += values(k);
  return s / static_cast<real>(n);
}

void porous_coef_a(real d, real n, real& a, real& b) {
  a = 0.00333f * std::pow(d, -1.5f) * std::pow(n, 0.06f);
  b = 0.194f * std::pow(d, -1.265f) * std::pow(n, -1.14f);
}

void porous_coef_b(real nu, real g, real d, real n, real& a, real& b) {
  a = 255.0f * nu * (1.0f - n) / (std::pow(n, 3.7f) * g * d * d);
  b = 2.0f * (1.0f - n) / (g * n * n * n * d);
}

}  // namespace tav
