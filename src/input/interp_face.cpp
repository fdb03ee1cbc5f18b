#include "input/interp_face.hpp"

#include <cmath>

#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"

namespace tav {

void interp_weights_alloc() {
  const GridVars& g = grid;
  Array2<real>& wf = interp.wf;
  wf.resize(g.nmaxfaces, g.ncellsD);

  // Simple cells: faces 1..4 are north, east, south, west. A face between equal cells gets 0.5.
  for (int m = 1; m <= g.ncellsimple; ++m) {
    const int i = g.geom_idsimple(m);
    const int nn = g.cell2cell(1, i), ne = g.cell2cell(2, i), ns = g.cell2cell(3, i), nw = g.cell2cell(4, i);
    wf(1, i) = g.dy(i) / (g.dy(nn) + g.dy(i));
    wf(2, i) = g.dx(i) / (g.dx(ne) + g.dx(i));
    wf(3, i) = g.dy(i) / (g.dy(ns) + g.dy(i));
    wf(4, i) = g.dx(i) / (g.dx(nw) + g.dx(i));
  }

  // Joint cells: the extent across the face is dx on east and west faces, dy otherwise.
  for (int m = 1; m <= g.ncelljoint; ++m) {
    const int i = g.geom_idjoint(m);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(k, i);
      const int code = g.geom_idir(k, i);
      const Array1<real>& s = (code == 2 || code == 4) ? g.dx : g.dy;
      wf(k, i) = s(i) / (s(nb) + s(i));
    }
  }

  // Polygonal cells: the normal distances a and b of the two centres from the face; the twin
  // face of the neighbour gets the complement so both sides interpolate to the same value.
  for (int i = 1; i <= g.ncellpoly; ++i)
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i);
      const int nb = g.cell2cell(k, i);
      const int kb = g.geom_kback(k, i);
      const real a = std::sqrt(g.rnx(k, i) * g.rnx(k, i) + g.rny(k, i) * g.rny(k, i));
      const real b = std::sqrt(g.rnx(kb, nb) * g.rnx(kb, nb) + g.rny(kb, nb) * g.rny(kb, nb));
      wf(k, i) = a / (a + b);
      wf(kb, nb) = 1.0f - wf(k, i);
    }
}

}  // namespace tav
