/*
 * Computes the factor varsigma that corrects each size class for the grains around it, by one of
 * five formulas. sed_hiding picks the formula once per call and runs a cell loop compiled for it,
 * so no choice is made inside the loop. Each raw factor passes through the clamp before it is
 * stored. The single-value functions serve the loop too, except for the Wu formula, whose sum is
 * written out there.
 */
#include "sediment/sed_hiding.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

constexpr real kLog19 = 1.278753f;  // log10 19
constexpr real kLog8 = 0.90309f;    // log10 8

// r = 1 gives a factor of 1, and finer grains above the pole get more: r = 0.1 gives about 21. At
// r = 1/19 the logarithm is 0 and the ratio grows without bound, which the caller's clamp has to
// limit.
real egiazaroff_ratio(real r) {
  const real a = kLog19 / std::log10(19.0f * r);
  return a * a;
}

// Mean diameter of the mixing layer of cell i: sum of fraction times diameter.
real mean_diameter(int i, int nsed, View1<const real> diam, View2<const real> frac) {
  real dm = 0.0f;
  for (int j = 1; j <= nsed; ++j) dm += frac(i, j) * diam(j);
  return dm;
}

// The loop of one formula; the formula is fixed for the whole call.
template <SedHiding Formula>
void hiding_cells(int ncells, int nsed, View1<const real> diam, View2<const real> frac, View1<const real> d50, real m,
                  real lo, real hi, View2<real> varsigma) {
  for (int i = 1; i <= ncells; ++i) {
    real dm = 0.0f;
    // Parker and Wu do not read the mean diameter, so dm stays 0 for them and the sum over the
    // classes is saved.
    if constexpr (Formula == SedHiding::kEgiazaroff || Formula == SedHiding::kAshidaMichiue ||
                  Formula == SedHiding::kHayashi)
      dm = mean_diameter(i, nsed, diam, frac);
    for (int k = 1; k <= nsed; ++k) {
      real xi;
      if constexpr (Formula == SedHiding::kEgiazaroff) {
        xi = sed_hide_egiazaroff(diam(k), dm);
      } else if constexpr (Formula == SedHiding::kAshidaMichiue) {
        xi = sed_hide_ashida(diam(k), dm);
      } else if constexpr (Formula == SedHiding::kHayashi) {
        xi = sed_hide_hayashi(diam(k), dm);
      } else if constexpr (Formula == SedHiding::kParker) {
        xi = sed_hide_power(diam(k), d50(i), m);
      } else {
        // The Wu formula, with the same sums as sed_hide_wu but one shared quotient per pair of
        // classes; a change to one belongs in the other as well.
        real ph = 0.0f, pe = 0.0f;
        for (int j = 1; j <= nsed; ++j) {
          const real w = frac(i, j) / (diam(k) + diam(j));
          ph += w * diam(j);
          pe += w * diam(k);
        }
        xi = std::pow(ph / pe, m);
      }
      varsigma(i, k) = sed_hide_clamp(xi, lo, hi);
    }
  }
}

// The formulas' kernels: varsigma of every cell and class by one formula.
void sed_hiding_egiazaroff(int ncells, int nsed, View1<const real> diam, View2<const real> frac, View1<const real> d50,
                           real m, real lo, real hi, View2<real> varsigma) {
  hiding_cells<SedHiding::kEgiazaroff>(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
}
void sed_hiding_parker(int ncells, int nsed, View1<const real> diam, View2<const real> frac, View1<const real> d50,
                       real m, real lo, real hi, View2<real> varsigma) {
  hiding_cells<SedHiding::kParker>(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
}
void sed_hiding_wu(int ncells, int nsed, View1<const real> diam, View2<const real> frac, View1<const real> d50, real m,
                   real lo, real hi, View2<real> varsigma) {
  hiding_cells<SedHiding::kWu>(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
}
void sed_hiding_ashida_michiue(int ncells, int nsed, View1<const real> diam, View2<const real> frac,
                               View1<const real> d50, real m, real lo, real hi, View2<real> varsigma) {
  hiding_cells<SedHiding::kAshidaMichiue>(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
}
void sed_hiding_hayashi(int ncells, int nsed, View1<const real> diam, View2<const real> frac, View1<const real> d50,
                        real m, real lo, real hi, View2<real> varsigma) {
  hiding_cells<SedHiding::kHayashi>(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
}

}  // namespace

real sed_hide_egiazaroff(real dk, real dm) { return egiazaroff_ratio(dk / dm); }

// The switch at 0.4 keeps the ratio away from the pole at 1/19, and the branches nearly meet
// there, both giving about 2.11.
real sed_hide_ashida(real dk, real dm) {
  const real r = dk / dm;
  return r >= 0.4f ? egiazaroff_ratio(r) : 0.843f / r;
}

real sed_hide_hayashi(real dk, real dm) {
  const real r = dk / dm;
  // Both branches give 1 at r = 1, so the factor is continuous; r = 2 gives (0.903/1.204)^2, about
  // 0.56.
  if (r < 1.0f) return 1.0f / r;
  const real a = kLog8 / std::log10(8.0f * r);
  return a * a;
}

// With m above 0, grains finer than dref get a factor above 1: dk = 1, dref = 4 and m = 0.5 give
// 2.
real sed_hide_power(real dk, real dref, real m) { return std::pow(dref / dk, m); }

// ph weighs the coarser neighbours and pe the finer ones, and together they add up to the sum of
// p. Diameters 1 and 3 with equal shares give ph/pe = 0.625/0.375 for the fine class and the
// inverse for the coarse one. If all fractions are 0 the quotient is 0/0.
real sed_hide_wu(int n, View1<const real> d, int k, View1<const real> p, real m) {
  real ph = 0.0f, pe = 0.0f;
  for (int j = 1; j <= n; ++j) {
    ph += p(j) * d(j) / (d(k) + d(j));
    pe += p(j) * d(k) / (d(k) + d(j));
  }
  return std::pow(ph / pe, m);
}

real sed_hide_clamp(real xi, real lo, real hi) {
  // Has to precede the bounds: min and max in this argument order would hand a NaN straight
  // through.
  if (std::isnan(xi)) xi = hi;
  return std::max(std::min(xi, hi), lo);
}

void sed_hiding(SedHiding formula, int ncells, int nsed, View1<const real> diam, View2<const real> frac,
                View1<const real> d50, real m, real lo, real hi, View2<real> varsigma) {
  switch (formula) {
    case SedHiding::kEgiazaroff:
      sed_hiding_egiazaroff(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
      break;
    case SedHiding::kParker:
      sed_hiding_parker(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
      break;
    case SedHiding::kWu:
      sed_hiding_wu(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
      break;
    case SedHiding::kAshidaMichiue:
      sed_hiding_ashida_michiue(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
      break;
    case SedHiding::kHayashi:
      sed_hiding_hayashi(ncells, nsed, diam, frac, d50, m, lo, hi, varsigma);
      break;
    // Without a formula varsigma keeps its earlier values.
    default:
      break;
  }
}

}  // namespace tav
