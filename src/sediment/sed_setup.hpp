// Pieces of the sediment set-up that work on arrays: the bed fractions of a layer from its
// percentile diameters, the hard bottom from a dataset of hard-bottom depths, and the default
// number of transport-bed coupling iterations.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Coupling iterations of a step: when not given (maxit < 0), 18 more with larger grids, more
// classes and stronger morphologic acceleration, trunc(0.15 sqrt(ncells/1000) nsed^1.2
// morfac^0.8) + 18; never fewer than 5.
int sed_maxit_default(int maxit, int ncells, int nsed, real morfac);

// Fractions plane(i,k) of classes between limits lim(1..n+1) in cells 1..ncells from npct
// percentile diameters dpct(i,h) (ascending with h) of the percentages pct(1..npct): the
// percentage finer than each limit, 0 at or below the finest given diameter, 100 above the
// coarsest, linear in diameter between the two that bracket it. Each share at least 1e-10,
// normalised; a cell whose shares add up to less than 0.8 is reported ("Sum of fractions is less
// than 0.8", with the cell and the sum) and normalised anyway.
void sed_frac_from_percentiles(int n, View1<const real> lim, int ncells, int npct, View1<const real> pct,
                               View2<const real> dpct, View2<real> plane);

// Hard bottom of cells 1..ncells: hardzb(i) holds the dataset's hard-bottom depth [m, positive
// down] or -999 for none; it becomes the elevation -depth, lowered to the bed zb(i) where it
// would lie more than 1 mm above it (reported: "Specified hard bottom above bed elevation").
// ids (1..nhard, ascending) and elev receive the cells that have one and their elevations; the
// number of such cells is returned.
int sed_hardbottom_set(int ncells, View1<const real> zb, View1<real> hardzb, Array1<int>& ids, Array1<real>& elev);

}  // namespace tav
