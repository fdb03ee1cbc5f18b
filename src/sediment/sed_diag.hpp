// Reports of the sediment step: the coupling-iteration lines, the derived per-cell fields the
// output reads (total concentration and capacity, suspended fraction, total-load transport), the
// extreme-value line of every step, the dump of one cell after a large bed change and the
// sediment block of a failed solve of the concentration equation.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Header of the iteration lines: with the bed-composition column (two) or without.
std::string sed_iter_header(bool two);
// 5 blanks, the iteration in 9 columns, a blank, the concentration residual (and the largest
// fraction change) each in ES13.4 followed by a blank.
std::string sed_iter_line(int iter, real res, real pbk_err, bool two);

// Inputs of the derived fields of every active cell.
struct SedTotalsFields {
  View1<const real> h, u, v, vis;   // depth [m], velocity [m/s], eddy viscosity [m^2/s]
  View1<const int> iwet;
  View1<const real> dzbx, dzby;     // bed gradient [m/m]
  View2<const real> conc, ctkstar, rsk, dcx, dcy, slopework;  // (cell, class)
  View2<const real> qwon;           // wave-induced transport (cell, class), read with waves only
  View1<const real> wunitx, wunity; // wave direction, read with waves only
};
struct SedTotalsOut {
  View1<real> ctot, cstot, fsus, qtx, qty;
};
// Total concentration and capacity, suspended fraction, and the total-load transport: the
// total concentration carried by the current, the suspended part of every class diffusing down
// its gradient (diffusivity h vis/schmidt), the bed-slope part down the bed gradient, the wave
// part along the waves; a dry cell has no transport.
void sed_transport_totals(int n, int nsed, real schmidt, real slope_coef, bool waves, const SedTotalsFields& f,
                          const SedTotalsOut& o);

// Extreme-value line over the wet cells: the largest total concentration, the bed change of
// largest magnitude (with its sign) and, with several classes, the largest change of a mixing-
// layer fraction pbk1 - pbk; a quantity that stays 0 is shown at cell 1. Cells are shown by
// their full-grid id when idfull is given, else by their number.
std::string sed_extremes_line(int n, int nsed, View1<const int> iwet, View1<const real> ctot, View1<const real> dzb,
                              View2<const real> pbk1, View2<const real> pb1, View1<const int> idfull);

// Dump of cell i, class k of the sediment, flow and wave fields to the console and then the log.
void sed_cell_dump(int i, int k);
// The sediment block of the solver-failure report of cell i, console then log.
void sed_fail_block(int i);
// A coefficient of the concentration equation at cell i that is no number or beyond 1e20: the
// solver-failure report of the cell with its sediment block, then the fatal error "Problem
// calculating transport capacity".
[[noreturn]] void sed_coef_fail(int i);

}  // namespace tav
