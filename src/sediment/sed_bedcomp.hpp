// Bed composition from grain-size statistics: class limits spanning a layer's size range, class
// fractions of a log-normal mixture given by its median and spread (D50 and a geometric standard
// deviation, D16-D50-D84, or D35-D50-D90), and the name of the fraction dataset of a class and
// layer. All diameters in one unit (millimetres at set-up).
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Log-spaced limits lim(1..n+1) of n >= 2 classes spanning the layer: from the 0.1 % diameter
// of the finest cell (at least 0.05) to the 98 % diameter of the coarsest, of log-normal
// mixtures of medians d50(1..ncells) and geometric standard deviation sigmag; the class centres
// run evenly in ln d between the two.
void sed_class_limits(int n, int ncells, View1<const real> d50, real sigmag, View1<real> lim);

// Fractions plane(i,k) of classes diam(1..n) between limits lim(1..n+1) in cells 1..ncells of a
// log-normal mixture of median d50(i): the density at the class diameter times the class width,
// each at least 1e-20, normalised. The log standard deviation is ln sigmag; from D16 and D84
// ln sqrt(d84/d16); from D35 and D90 ln (d90/d35)^0.61.
void sed_frac_lognormal(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d50,
                        real sigmag, View2<real> plane);
void sed_frac_d16d84(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d16,
                     View1<const real> d50, View1<const real> d84, View2<real> plane);
void sed_frac_percentiles(int n, View1<const real> diam, View1<const real> lim, int ncells, View1<const real> d35,
                          View1<const real> d50, View1<const real> d90, View2<real> plane);

// Path of the fraction dataset of class k (two digits) in layer j: "<path>_03 (2)"; the form
// without the layer part, "<path>_03", when `with_layer` is false.
std::string sed_frac_dataset_path(const std::string& path, int k, int j, bool with_layer);

}  // namespace tav
