// Connectivity of the grid module for the solvers, and the pool of work vectors they share.
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"

namespace tav {

SolvConn solv_conn() { return {grid.ncells, grid.ncellsD, grid.ncface, grid.cell2cell}; }

int solv_uniform_faces(const SolvConn& c) {
  if (c.ncells < 1) return 0;
  const int nf = c.ncface(1);
  for (int i = 2; i <= c.ncells; ++i)
    if (c.ncface(i) != nf) return 0;
  return nf;
}

void solv_work_reserve(int nd, int m) {
  Array2<real>& v = solv.work.vec;
  if (v.size(1) == nd && v.size(2) >= m) return;
  v.resize(nd, m);
}

View1<real> solv_work_vec(int j) {
  Array2<real>& v = solv.work.vec;
  return View1<real>(&v(1, j), 1, v.size(1));
}

}  // namespace tav
