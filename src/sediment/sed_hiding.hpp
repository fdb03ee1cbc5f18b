// Hiding and exposure of the sediment formula library: in a mixture fine grains shelter behind
// coarse ones and coarse grains stand out into the flow. The coefficient xi of a size class
// multiplies its critical shear stress (or divides its transport rate); the per-cell kernel
// writes it for every cell and class, clamped to the range of the settings.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// The hiding and exposure formulas, numbered as the summary's keyword table lists them. Not
// given: the set-up chooses PARKER for one class with a D50 dataset and WU otherwise.
enum class SedHiding : int { kNotGiven = -1, kNone = 0, kEgiazaroff, kParker, kWu, kAshidaMichiue, kHayashi };

// Egiazaroff (1965): (log10 19 / log10(19 dk/dm))^2, dk the class and dm the mean diameter.
real sed_hide_egiazaroff(real dk, real dm);
// Ashida and Michiue (1972): Egiazaroff's form from dk/dm = 0.4 up; below it 0.843 dm/dk, the
// published 0.85 dm/dk rounded so that the two branches meet at 0.4.
real sed_hide_ashida(real dk, real dm);
// Hayashi et al. (1980): (log10 8 / log10(8 dk/dm))^2 from dk/dm = 1 up, dm/dk below.
real sed_hide_hayashi(real dk, real dm);
// Power law (Parker et al. 1982): (dref/dk)^m.
real sed_hide_power(real dk, real dref, real m);
// Wu et al. (2000): (ph/pe)^m with the hidden and exposed probabilities of class k among the
// classes d(1..n) of fractions p(1..n): ph = sum p_j d_j/(dk + d_j), pe = sum p_j dk/(dk + d_j).
real sed_hide_wu(int n, View1<const real> d, int k, View1<const real> p, real m);

// The coefficient brought into [lo, hi] (the minimum wins when it exceeds the maximum); one
// that is not a number is taken as hi.
real sed_hide_clamp(real xi, real lo, real hi);

// varsigma(i,k) for cells 1..ncells and classes 1..nsed by the formula: class diameters
// diam(k) [m], fractions frac(i,k) of the mixing layer, the cell's median diameter d50(i) [m]
// (PARKER), the exponent m of PARKER and WU, the clamp [lo, hi]. Formula 0 (NONE) writes nothing.
void sed_hiding(SedHiding formula, int ncells, int nsed, View1<const real> diam, View2<const real> frac,
                View1<const real> d50, real m, real lo, real hi, View2<real> varsigma);

}  // namespace tav
