// Total-load correction factors of the sediment formula library: the sediment carried as a
// depth-averaged concentration moves more slowly than the current. The suspended-load factor
// (concentration-weighted mean velocity over the depth-averaged velocity) comes from a table of
// relative roughness and profile parameter, built once; the bed-load factor from the bed-load
// velocity; btk blends them by the suspended share. Bed-load velocity formulas of the library.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Concentration profile shapes of the correction table (the profile setting); a constant
// correction factor has no profile.
enum class SedProfile : int {
  kConstant = 0,     // the constant total-load correction factor
  kExponential = 1,  // exp(-y (z - 30 z0)/h), y = h ws / eps
  kRouse = 2         // ((h - z)/z)^y, y = ws / (0.4 u*)
};

// Suspended-load correction factor table of one profile shape: entry t(ix, iy) at the relative
// roughness x = x0 + (ix - 1) dx (z0/h) and the profile parameter y = y0 + (iy - 1) dy. The x
// axis is the same for both shapes; the y axis is the shape's own.
struct SedBetasTable {
  static constexpr int nx = 120;
  static constexpr real x0 = 0.0001f, dx = 0.0001f;
  SedProfile shape = SedProfile::kConstant;  // constant while not built
  int ny = 100;
  real y0 = 0.0f, dy = 0.0f;
  Array2<real> t;  // [-] (nx, ny)
};

// The y axis of a shape: exponential 0.01 + 1.01 (iy - 1), Rouse 0.001 + 0.05 (iy - 1).
void sed_betas_axis(SedProfile shape, SedBetasTable& tab);
// The suspended-load factor of a logarithmic velocity profile u ~ ln(z/z0) (depth mean
// ln(h/z0) - 1) and a concentration profile of the shape from the reference height 30 z0 to the
// surface, integral(u c dz) / (U integral(c dz)), within [0.1, 1]; a = z0/h, y the profile
// parameter. Evaluated by Gauss-Legendre quadrature in ln z in double precision.
double sed_betas_integral(SedProfile shape, double a, double y);
// Builds the table of the shape (exponential or Rouse): every entry the integral at its node, to three
// decimals.
void sed_betas_build(SedProfile shape, SedBetasTable& tab);
// Bilinear lookup; values beyond an axis take the table's edge there.
real sed_betas_lookup(const SedBetasTable& tab, real x, real y);

// The module's table: built for the profile setting when it is 1 or 2 (set-up), and the
// lookups on it of the exponential and the Rouse shape.
void sed_betas_table_init();
real sed_betas_lookup_exp(real x, real y);
real sed_betas_lookup_rouse(real x, real y);

// The exponential shape's factor in closed form, a = z0/h, b the profile parameter, with
// L = ln(1/a): A = -E1(30 a b) - ln 30 exp(-30 a b), B = -E1(b) - L exp(-b),
// F = exp(30 a b) (B - A) / ((L - 1)(1 - exp(30 a b - b))), within [0.1, 1]; evaluated in double.
real sed_betas_exp_closed(real a, real b);

// Bed-load velocity [m/s] of grains of diameter d [m] and specific gravity s under the grain
// shear stress tau and the critical stress taucr: 1.64 sqrt((s - 1) g d max(tau/taucr - 1, 1e-15)).
real sed_ub_velocity(real g, real tau, real taucr, real s, real d);
// van Rijn (1984): 1.5 sqrt((s - 1) g d) T^0.6, T = max(tau/taucr - 1, 1e-15).
real sed_ub_vanrijn(real g, real tau, real taucr, real s, real d);
// From the shear velocity: 10 sqrt(q/p) (1 - 0.7 sqrt(q/s)) when s > r, else 0.
real sed_ub_shear(real p, real q, real r, real s);
// Exponential form: 1.1 sqrt((s - 1) g d) a^0.67 (1 - exp(-5 a)), a = max(tau/taucr, 1e-15).
real sed_ub_expo(real g, real tau, real taucr, real s, real d);

// What the correction kernel reads per cell (1..ncells).
struct SedCorrFields {
  View1<const real> h, uv;            // depth [m], current speed [m/s]
  View1<const int> iwet;              // 1 wet, 0 dry
  View1<const real> ustar, taubm;     // shear velocity [m/s], mean bed stress [Pa]
  View1<const real> manning, cfrict;  // Manning n [s/m^(1/3)], drag coefficient [-]
  View1<const real> uelwc;            // velocity scale of the wave-current friction [m/s]
  View1<const real> d50;              // median diameter of the bed [m]
};
// The size classes: diameter [m], settling velocity [m/s], critical stress [Pa].
struct SedCorrClasses {
  int nsed = 0;
  View1<const real> diam, ws, taucr;
};

// sed_betas(i,k), u_b(i,k) [m/s] and btk(i,k) of cells 1..ncells for the table's shape, from the
// suspended share rsk(i,k) and (exponential shape) the mixing coefficient eps(i,k) [m^2/s]:
// btk = 1/(rsk/betas + (1 - rsk)/beta_b) within [0.1, 1], beta_b = u_b/U within [0.2, 1]. Dry
// cells get 1, 0, 1. g [m/s^2], s the specific gravity of the grains.
void sed_corr(int ncells, const SedBetasTable& tab, real g, real s, const SedCorrFields& f, const SedCorrClasses& c,
              View2<const real> rsk, View2<const real> eps, View2<real> betas, View2<real> ub, View2<real> btk);

}  // namespace tav
