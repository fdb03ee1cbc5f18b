/*
 * Computes how much slower sediment travels than the water carrying it. A table of suspended-load
 * factors is built once by integrating velocity times concentration over the depth. sed_corr then
 * reads it for each size class of the wet cells, derives a bed-load factor from the grain shear
 * and blends the two. The table must be built before a lookup or sed_corr runs, and for the same
 * shape, because corr_cells takes its axis from the shape and not from the table.
 */
#include "sediment/sed_corr.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "flow/friction_formulas.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// y axes of the two shapes: start, step, count.
struct YAxis {
  real y0, dy;
  int ny;
};
constexpr YAxis kAxisExp{0.01f, 1.01f, 100};
constexpr YAxis kAxisRouse{0.001f, 0.05f, 100};

// Every shape other than Rouse gets the exponential axis, the constant one included.
YAxis axis_of(SedProfile shape) { return shape == SedProfile::kRouse ? kAxisRouse : kAxisExp; }

// Position on an axis of n nodes: the node below (1..n-1) and the weight of the node above.
// Values beyond the axis (and a value that is not a number) take the nearest edge.
inline void locate(real v, real v0, real dv, int n, int& i, real& w) {
  // Positions count from 1: x = 0.00025 on the x axis gives r = 2.5, so node 2 with weight 0.5 for
  // node 3.
  real r = (v - v0) / dv + 1.0f;
  // The comparison r > 1 is false for NaN, which therefore lands on node 1 before the conversion
  // to int.
  r = r > 1.0f ? (r < static_cast<real>(n) ? r : static_cast<real>(n)) : 1.0f;
  // At the upper edge r = n, so i stays n - 1 with weight 1 and node i + 1 still exists.
  i = std::min(static_cast<int>(r), n - 1);
  w = r - static_cast<real>(i);
}

inline real lookup(const Array2<real>& t, const YAxis& ax, real x, real y) {
  int ix, iy;
  real a, b;
  locate(x, SedBetasTable::x0, SedBetasTable::dx, SedBetasTable::nx, ix, a);
  locate(y, ax.y0, ax.dy, ax.ny, iy, b);
  return (t(ix, iy) * (1.0f - a) + t(ix + 1, iy) * a) * (1.0f - b) +
         (t(ix, iy + 1) * (1.0f - a) + t(ix + 1, iy + 1) * a) * b;
}

// Eight-point Gauss-Legendre rule on [-1, 1].
constexpr std::array<double, 8> kGlX{-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                     -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                     0.7966664774136267,  0.9602898564975363};
constexpr std::array<double, 8> kGlW{0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                     0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                     0.2223810344533745, 0.1012285362903763};
constexpr int kPanels = 32;

// Exponential integral E1(x) = -Ei(-x), x > 0.
double e1(double x) { return -std::expint(-x); }

}  // namespace

// Sets only the shape and its axis; the entries in t are left as they were, so lookups need
// sed_betas_build.
void sed_betas_axis(SedProfile shape, SedBetasTable& tab) {
  const YAxis ax = axis_of(shape);
  tab.shape = shape;
  tab.y0 = ax.y0;
  tab.dy = ax.dy;
  tab.ny = ax.ny;
}

// Needs 30 a below 1, or the interval vanishes or reverses. The table's largest a, 0.012, gives
// 0.36.
double sed_betas_integral(SedProfile shape, double a, double y) {
  // In s = ln(z/h) from ln(30 a) to 0: dz/h = e^s ds, u ~ s - ln a.
  const double s0 = std::log(30.0 * a), lna = std::log(a), za = 30.0 * a;
  // Half the width of one panel: the interval of length -s0 is cut into 32 equal panels, each with
  // its own eight points.
  const double hw = -s0 / (2.0 * kPanels);
  double num = 0.0, den = 0.0;
  for (int p = 0; p < kPanels; ++p) {
    const double mid = s0 + (2 * p + 1) * hw;
    for (int q = 0; q < 8; ++q) {
      const double s = mid + hw * kGlX[static_cast<std::size_t>(q)];
      const double z = std::exp(s);
      // log1p(-z) - s is ln((1 - z)/z), so the exponential gives the Rouse power. The quadrature
      // points lie strictly inside the panels, so z stays below 1 and the logarithm finite.
      const double c = shape == SedProfile::kRouse ? std::exp(y * (std::log1p(-z) - s)) : std::exp(-y * (z - za));
      // The factor z comes from dz = z ds. The panel half-width and the scale of c are left out
      // because they cancel in num/den.
      const double wc = kGlW[static_cast<std::size_t>(q)] * c * z;
      num += wc * (s - lna);
      den += wc;
    }
  }
  const double f = num / (den * (-lna - 1.0));
  return std::clamp(f, 0.1, 1.0);
}

void sed_betas_build(SedProfile shape, SedBetasTable& tab) {
  sed_betas_axis(shape, tab);
  tab.t.resize(SedBetasTable::nx, tab.ny);
  for (int iy = 1; iy <= tab.ny; ++iy) {
    // Each node is computed from its index, not by adding steps, so rounding does not build up
    // along the axis.
    const double y = static_cast<double>(tab.y0) + (iy - 1) * static_cast<double>(tab.dy);
    for (int ix = 1; ix <= SedBetasTable::nx; ++ix) {
      const double x = static_cast<double>(SedBetasTable::x0) + (ix - 1) * static_cast<double>(SedBetasTable::dx);
      tab.t(ix, iy) = static_cast<real>(std::round(1000.0 * sed_betas_integral(shape, x, y)) / 1000.0);
    }
  }
}

real sed_betas_lookup(const SedBetasTable& tab, real x, real y) { return lookup(tab.t, YAxis{tab.y0, tab.dy, tab.ny}, x, y); }

// With the constant profile the table is left untouched, and no lookup on it may follow.
void sed_betas_table_init() {
  const SedProfile shape = sed.settings.profile;
  if (shape != SedProfile::kExponential && shape != SedProfile::kRouse) return;
  sed_betas_build(shape, sed.work.betas_tab);
}

// Uses the fixed exponential axis, so the module's table must have been built for that shape; both
// shapes have 120 by 100 entries, so the sizes would not reveal a mismatch.
real sed_betas_lookup_exp(real x, real y) { return lookup(sed.work.betas_tab.t, kAxisExp, x, y); }
real sed_betas_lookup_rouse(real x, real y) { return lookup(sed.work.betas_tab.t, kAxisRouse, x, y); }

real sed_betas_exp_closed(real a, real b) {
  // In double precision: near the bed (30 a b up to 10) the two exponential integrals are small
  // and nearly cancel against the logarithmic terms, which single precision cannot resolve.
  const double ad = a, bd = b;
  // ta and tb are the integral of velocity times concentration at its lower limit 30 z0 and at the
  // surface. That is why ta carries ln 30 and tb carries l, the logarithms of z/z0 there. Needs b
  // above 0 and 30 a below 1, or the last divisor is zero.
  const double l = std::log(1.0 / ad);
  const double ab = 30.0 * ad * bd;
  const double ta = -e1(ab) - std::log(30.0) * std::exp(-ab);
  const double tb = -e1(bd) - l * std::exp(-bd);
  const double f = std::exp(ab) / (l - 1.0) / (1.0 - std::exp(ab - bd)) * (tb - ta);
  return static_cast<real>(std::clamp(f, 0.1, 1.0));
}

real sed_ub_velocity(real g, real tau, real taucr, real s, real d) {
  // The floor keeps the root real below the critical stress, where the velocity becomes tiny but
  // not zero. With tau five times taucr the root holds a factor 4, giving 3.28 sqrt((s - 1) g d).
  return 1.64f * std::sqrt((s - 1.0f) * g * d * std::max(tau / taucr - 1.0f, 1e-15f));
}

real sed_ub_vanrijn(real g, real tau, real taucr, real s, real d) {
  // Without the floor, a stress below critical would raise a negative number to the power 0.6,
  // which gives NaN.
  return 1.5f * std::sqrt((s - 1.0f) * g * d) * std::pow(std::max(tau / taucr - 1.0f, 1e-15f), 0.6f);
}

real sed_ub_shear(real p, real q, real r, real s) {
  return s > r ? 10.0f * std::sqrt(q / p) * (1.0f - 0.7f * std::sqrt(q / s)) : 0.0f;
}

real sed_ub_expo(real g, real tau, real taucr, real s, real d) {
  const real a = std::max(tau / taucr, 1e-15f);
  // There is no threshold here: grains move below the critical stress too, and the last factor
  // fades the velocity out smoothly as a goes to 0.
  return 1.1f * std::sqrt((s - 1.0f) * g * d) * std::pow(a, 0.67f) * (1.0f - std::exp(-5.0f * a));
}

namespace {

// The shape is a template parameter, so its choice is settled at compile time and not in the loop
// over classes.
template <SedProfile Shape>
void corr_cells(int ncells, const SedBetasTable& tab, real g, real s, const SedCorrFields& f, const SedCorrClasses& c,
                View2<const real> rsk, View2<const real> eps, View2<real> betas, View2<real> ub, View2<real> btk) {
  const YAxis ax = axis_of(Shape);
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      for (int k = 1; k <= c.nsed; ++k) {
        btk(i, k) = 1.0f;
        betas(i, k) = 1.0f;
        ub(i, k) = 0.0f;
      }
      continue;
    }
    const real u = f.uv(i);
    const real x = fric_z0h(f.uelwc(i), u, f.cfrict(i));
    // Grain shear: the grain's Manning coefficient d50^(1/6)/20 over the bed's.
    const real fr = std::min(0.05f * std::pow(f.d50(i), 1.0f / 6.0f) / f.manning(i), 1.0f);
    const real taup = std::pow(fr, 1.5f) * f.taubm(i);
    const real rouse_den = 0.4f * f.ustar(i);
    // Keeps the division for bb finite in still water.
    const real umax = std::max(u, 1e-6f);
    for (int k = 1; k <= c.nsed; ++k) {
      // With zero shear velocity the Rouse parameter becomes infinite for a settling grain, and
      // locate then takes the last node.
      const real y = Shape == SedProfile::kRouse ? c.ws(k) / rouse_den : f.h(i) * c.ws(k) / std::max(eps(i, k), 1e-6f);
      const real bs = lookup(tab.t, ax, x, y);
      real vb = sed_ub_velocity(g, taup, c.taucr(k), s, c.diam(k));
      // For the Rouse shape the stored velocity is held to the current speed; for the exponential
      // shape ub may exceed it, and only bb is capped.
      if constexpr (Shape == SedProfile::kRouse) vb = std::max(std::min(vb, u), 1e-20f);
      const real bb = std::max(std::min(vb / umax, 1.0f), 0.2f);
      const real r = rsk(i, k);
      betas(i, k) = bs;
      ub(i, k) = vb;
      // The blend is harmonic: rsk = 0.6, bs = 0.8 and bb = 0.2 give 1/(0.75 + 2) = 0.36, so the
      // slower part dominates. Neither divisor can reach zero, as bs starts from entries of at
      // least 0.1 and bb from 0.2.
      btk(i, k) = std::min(std::max(1.0f / (r / bs + (1.0f - r) / bb), 0.1f), 1.0f);
    }
  }
}

// The correction factors of the exponential and of the Rouse profile.
void sed_corr_exp(int ncells, const SedBetasTable& tab, real g, real s, const SedCorrFields& f, const SedCorrClasses& c,
                  View2<const real> rsk, View2<const real> eps, View2<real> betas, View2<real> ub, View2<real> btk) {
  corr_cells<SedProfile::kExponential>(ncells, tab, g, s, f, c, rsk, eps, betas, ub, btk);
}
void sed_corr_rouse(int ncells, const SedBetasTable& tab, real g, real s, const SedCorrFields& f,
                    const SedCorrClasses& c, View2<const real> rsk, View2<const real> eps, View2<real> betas,
                    View2<real> ub, View2<real> btk) {
  corr_cells<SedProfile::kRouse>(ncells, tab, g, s, f, c, rsk, eps, betas, ub, btk);
}

}  // namespace

void sed_corr(int ncells, const SedBetasTable& tab, real g, real s, const SedCorrFields& f, const SedCorrClasses& c,
              View2<const real> rsk, View2<const real> eps, View2<real> betas, View2<real> ub, View2<real> btk) {
  // Any shape but Rouse takes the exponential kernel, so a table still marked constant must not be
  // passed in.
  if (tab.shape == SedProfile::kRouse)
    sed_corr_rouse(ncells, tab, g, s, f, c, rsk, eps, betas, ub, btk);
  else
    sed_corr_exp(ncells, tab, g, s, f, c, rsk, eps, betas, ub, btk);
}

}  // namespace tav
