// Small numerical routines shared by the model modules: a secant root finder, the log-normal
// density and quantile of bed-sediment size distributions, the error function and an
// approximation of its inverse, ln Gamma and the beta function, the exponential integrals, an
// index sort, a mean, and two empirical resistance laws of porous (rubble) layers.
// All of it works in 32-bit reals; the exponential integral E1 works in single-precision complex
// arithmetic. None of the routines keeps state or reports errors: arguments outside a routine's
// domain give the floating-point result of its formula (infinity, not-a-number).
#pragma once
#include <array>
#include <complex>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// A function f(data, x) whose root in x is sought; `data` is passed through unchanged (for
// example the water temperature when the density law is solved for the salinity).
using SecantFunc = real (*)(real data, real x);

// Secant search for x with f(data, x) = target.
//   x[0], x[1]  two distinct start points (in; out: the last two iterates)
//   x[2]        the root estimate (out; left unwritten when maxit < 1)
//   r[0], r[1]  residuals target - f(data, x) at x[0] and x[1] (out)
//   xtol        tolerance on the change of x (in; out: the last change)
//   rtol        tolerance on the residual (in; out: the last residual target - f, signed)
//   maxit       iteration limit (in; out: the iteration count, maxit + 1 when the limit ended it)
// It stops when the change of x drops below xtol, the residual below rtol, or at the limit; no
// failure is reported, the returned residual says how close the estimate is. When the two
// residuals become equal the secant is undefined: the search stops there with x[2] = x[1] and a
// change of 0, and the residual shows whether that point is good enough.
void root_secant(SecantFunc f, real target, real data, std::array<real, 3>& x, std::array<real, 2>& r,
                 real& xtol, real& rtol, int& maxit);

// Log-normal density of a diameter x (x > 0) with log-mean mu and log standard deviation sigma.
real lognormal_pdf(real x, real mu, real sigma);
// The diameter below which the fraction p (0 < p < 1) of a log-normal distribution lies,
// exp(mu - sqrt(2) sigma erf_inv(1 - 2p)); exp(mu) at p = 0.5.
real lognormal_inv(real p, real mu, real sigma);
// Inverse error function for |x| < 1 by the closed-form approximation with a = 0.140012
// (relative error below 4e-3, largest in the tails); erf_inv(0) = 0.
real erf_inv(real x);
// Error function by its Maclaurin series, to about 1e-4; 1 for x > 3. Odd in x.
real erf_series(real x);
// ln Gamma(x), x > 0, by the six-term Lanczos series with shift 5.5.
real gamma_ln(real x);
// Beta function B(a, b) = Gamma(a) Gamma(b) / Gamma(a + b), a, b > 0.
real beta_func(real a, real b);
// Exponential integral Ei(x) for x > 0 (power series up to 40, asymptotic series beyond);
// -1e25 at x = 0.
real expint_ei(real x);
// Real part of the exponential integral E1(x) = integral from x to infinity of exp(-t)/t dt;
// for x < 0 this is -Ei(-x). 1e30 at x = 0. Power series for |x| <= 10 and for -20 < x < 0,
// continued fraction of 120 terms otherwise. In single precision the alternating power series
// cancels for large positive x: the absolute error grows to about 5e-6 at x = 10 (relative
// error 5e-4 at x = 5, of the order of the value itself near x = 10).
real expint_e1(real x);
// E1(z) of a complex argument, principal branch; for z on the negative real axis the
// imaginary part is -pi. 1e30 + 0i at z = 0. Power series for |z| <= 10 and for Re z < 0 with
// |z| < 20, continued fraction otherwise.
std::complex<real> expint_e1_cplx(std::complex<real> z);

// Sorts values(1..n) into ascending order in place by selection (the first of equal smallest
// values is taken; not a stable sort). When index is given it receives the permutation:
// index(k) is the original position of the value now at k; it is resized to n when smaller.
void sort_index(int n, Array1<real>& values, Array1<int>* index = nullptr);
// Arithmetic mean of values(1..n); n must be positive (n = 0 gives not-a-number).
real mean_val(int n, const Array1<real>& values);

// Coefficients a, b of the Forchheimer resistance law i = a u + b u^2 (hydraulic gradient i,
// seepage velocity u) of a porous stone layer, as empirical power-law fits in the stone size d
// and the porosity n [-]: a = 0.00333 d^-1.5 n^0.06, b = 0.194 d^-1.265 n^-1.14.
void porous_coef_a(real d, real n, real& a, real& b);
// The same coefficients from the kinematic viscosity nu [m^2/s], gravity g [m/s^2], stone size
// d [m] and porosity n [-]: a = 255 nu (1 - n) / (n^3.7 g d^2), b = 2 (1 - n) / (g n^3 d).
void porous_coef_b(real nu, real g, real d, real n, real& a, real& b);

}  // namespace tav
