// Connectivity of the grid module for the solvers, and the pool of work vectors they share.
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tav {

SolvConn solv_conn() { return {grid.ncells, grid.ncellsD, grid.ncface, grid.cell2cell}; }

int solv_uniform_faces(const SolvConn& c) {
  if (c.ncells < 1) return 0;
  const int nf = c.ncface(1);
  for (int i = 2; i <= c.ncells; ++i)
    if (c.ncface(i) != nf) return 0;
  return nf;
}

const Array1<int>& solv_face_runs(const SolvConn& c) {
  SolverWork& wk = solv.work;
  Array1<int>& runs = wk.face_runs;
  if (wk.face_runs_cells == c.ncells && wk.face_runs_cellsD == c.ncellsD) return runs;
  wk.face_runs_cells = c.ncells;
  wk.face_runs_cellsD = c.ncellsD;
  if (solv_uniform_faces(c) != 4) {
    runs.resize(1);
    runs(1) = 0;
    return runs;
  }
  // Two passes: count the records, then write them.
  auto pass = [&](bool write) {
    int q = 0, prev[4] = {0, 0, 0, 0}, rec = 0;
    for (int i = 1; i <= c.ncells; ++i) {
      int o[4];
      bool same = rec > 0;
      for (int k = 0; k < 4; ++k) {
        o[k] = c.cell2cell(k + 1, i) - i;
        same = same && o[k] == prev[k];
      }
      if (same) {
        if (write) ++runs(rec + 1);
        continue;
      }
      rec = q + 1;
      if (write) {
        runs(rec) = i;
        runs(rec + 1) = 1;
        for (int k = 0; k < 4; ++k) runs(rec + 2 + k) = o[k];
      }
      for (int k = 0; k < 4; ++k) prev[k] = o[k];
      q += 6;
    }
    if (write) runs(q + 1) = 0;
    return q + 1;
  };
  runs.resize(pass(false));
  pass(true);
  return runs;
}

void solv_work_reserve(int nd, int m) {
  Array2<real>& v = solv.work.vec;
  if (v.size(1) == nd && v.size(2) >= m) return;
#ifdef __GLIBC__
  // Made anew after a release: the free pages of the heap go back to the system first, so that
  // the pool does not come on top of storage freed since (output written between steps).
  if (!v.allocated()) malloc_trim(0);
#endif
  v.resize(nd, m);
}

void solv_work_release() {
  SolverWork& wk = solv.work;
  if (!wk.vec.allocated() && !wk.ap.allocated()) return;
  wk.vec.clear();
  wk.ap.clear();
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

View1<real> solv_work_vec(int j) {
  Array2<real>& v = solv.work.vec;
  return View1<real>(&v(1, j), 1, v.size(1));
}

}  // namespace tav
