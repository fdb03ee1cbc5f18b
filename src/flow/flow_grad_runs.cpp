#include "flow/flow_grad_runs.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/grid_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_limiters.hpp"

namespace tav {

namespace {

// The stencils of cell i as a run of one cell; nx = ny = 0 when either holds more entries than a
// run does, or none.
GradRun cell_pattern(const DerCoefRec& rec, int i) {
  GradRun r;
  r.i0 = i;
  r.m = 1;
  const int nx = rec.x_count(i), ny = rec.y_count(i);
  if (nx < 1 || ny < 1 || nx > kGradRunEntries || ny > kGradRunEntries) return r;
  for (int e = 0; e < nx; ++e) {
    r.offx[e] = rec.x_cell(e + 1, i) - i;
    r.wx[e] = rec.x_weight(e + 1, i);
  }
  for (int e = 0; e < ny; ++e) {
    r.offy[e] = rec.y_cell(e + 1, i) - i;
    r.wy[e] = rec.y_weight(e + 1, i);
  }
  r.nx = nx;
  r.ny = ny;
  return r;
}

// The same offsets and the same weights, bit for bit.
bool same_pattern(const GradRun& a, const GradRun& b) {
  if (a.nx != b.nx || a.ny != b.ny) return false;
  return std::memcmp(a.offx, b.offx, sizeof(int) * a.nx) == 0 && std::memcmp(a.offy, b.offy, sizeof(int) * a.ny) == 0 &&
         std::memcmp(a.wx, b.wx, sizeof(real) * a.nx) == 0 && std::memcmp(a.wy, b.wy, sizeof(real) * a.ny) == 0;
}

// The checked build compares each cell of a run with its stencil tables.
void check_runs([[maybe_unused]] const DerCoefRec& rec, [[maybe_unused]] View1<const GradRun> runs) {
#ifdef TAV_BOUNDS_CHECK
  for (int r = 1; r <= runs.size(); ++r)
    for (int i = runs(r).i0; i < runs(r).i0 + runs(r).m; ++i)
      if (!same_pattern(cell_pattern(rec, i), runs(r)))
        throw std::logic_error("gradient run of cell " + std::to_string(i) + " does not match its stencils");
#endif
}

// out(i) = sum over the entries of w[e] f(i + off[e]) for the cells i0 .. i0+m-1, in entry order
// from zero: one pass per entry over a block of cells, each pass over consecutive cells.
void run_sums(int i0, int m, int n, const int* off, const real* w, const real* f, real* out) {
  constexpr int kBlock = 256;
  for (int b0 = 0; b0 < m; b0 += kBlock) {
    const int nb = std::min(kBlock, m - b0);
    real* const o = out + i0 + b0;
    for (int j = 0; j < nb; ++j) o[j] = 0.0f;
    for (int e = 0; e < n; ++e) {
      const real we = w[e];
      const real* const fe = f + i0 + b0 + off[e];
      for (int j = 0; j < nb; ++j) o[j] += we * fe[j];
    }
  }
}

// Both components of the gradient of f on cells i0 .. i0+m-1 of run g, whose stencils have NX
// and NY entries: run_sums' sums, each formed in a register and stored once.
template <int NX, int NY>
void run_grad(const GradRun& g, const real* f, real* ox, real* oy) {
  real wx[NX], wy[NY];
  const real *fx[NX], *fy[NY];
  for (int e = 0; e < NX; ++e) {
    wx[e] = g.wx[e];
    fx[e] = f + g.i0 + g.offx[e];
  }
  for (int e = 0; e < NY; ++e) {
    wy[e] = g.wy[e];
    fy[e] = f + g.i0 + g.offy[e];
  }
  real* const x = ox + g.i0;
  real* const y = oy + g.i0;
  // The outputs are other arrays than the field.
#pragma GCC ivdep
  for (int j = 0; j < g.m; ++j) {
    real sx = 0.0f, sy = 0.0f;
    for (int e = 0; e < NX; ++e) sx += wx[e] * fx[e][j];
    for (int e = 0; e < NY; ++e) sy += wy[e] * fy[e][j];
    x[j] = sx;
    y[j] = sy;
  }
}

// run_grad for the entry counts of run g; runs_sums entry by entry for counts beyond two.
void run_grad_any(const GradRun& g, const real* f, real* ox, real* oy) {
  switch (g.nx * 8 + g.ny) {
    case 1 * 8 + 1: run_grad<1, 1>(g, f, ox, oy); return;
    case 1 * 8 + 2: run_grad<1, 2>(g, f, ox, oy); return;
    case 2 * 8 + 1: run_grad<2, 1>(g, f, ox, oy); return;
    case 2 * 8 + 2: run_grad<2, 2>(g, f, ox, oy); return;
    default:
      run_sums(g.i0, g.m, g.nx, g.offx, g.wx, f, ox);
      run_sums(g.i0, g.m, g.ny, g.offy, g.wy, f, oy);
  }
}

// Pointer p with p[i] entry i of the view, whatever its lower bound.
inline const real* at0(View1<const real> f) { return f.data() - f.lbound(); }
inline real* at0(View1<real> f) { return f.data() - f.lbound(); }

}  // namespace

Array1<GradRun> grad_runs_find(const DerCoefRec& rec, int ncells) {
  if (rec.scheme == kDerCbggcr && grid.ncelljoint + grid.ncellpoly > 0) return {};
  std::vector<GradRun> runs;
  GradRun cur;
  auto close = [&] {
    if (cur.nx > 0 && cur.m >= kGradRunMin) runs.push_back(cur);
  };
  // A cell continues the run when its stencils, read in either storage form of the set, give
  // the same offsets and the same weights bit for bit.
  auto matches = [&](int i) { return same_pattern(cell_pattern(rec, i), cur); };
  for (int i = 1; i <= ncells; ++i) {
    if (cur.nx > 0 && matches(i)) {
      ++cur.m;
      continue;
    }
    close();
    cur = cell_pattern(rec, i);
  }
  close();
  Array1<GradRun> out(static_cast<int>(runs.size()));
  for (std::size_t j = 0; j < runs.size(); ++j) out(static_cast<int>(j) + 1) = runs[j];
  return out;
}

void grad_runs_eval(const DerCoefRec& rec, View1<const GradRun> runs, int limiter, View1<const real> phi,
                    View1<real> dphix, View1<real> dphiy) {
  const GradField field[] = {{phi, dphix, dphiy}};
  grad_runs_eval_fields(rec, runs, limiter, field, 1);
}

void grad_runs_eval_fields(const DerCoefRec& rec, View1<const GradRun> runs, int limiter, const GradField* fields,
                           int nfields) {
  if (runs.size() == 0) {
    for (int q = 0; q < nfields; ++q) der_grad_eval(rec, limiter, fields[q].phi, fields[q].gx, fields[q].gy);
    return;
  }
  check_runs(rec, runs);
  for (int q = 0; q < nfields; ++q) {
    detail::check_index(1, rec.ndim, fields[q].phi.lbound(), fields[q].phi.ubound());
    detail::check_index(1, grid.ncells, fields[q].gx.lbound(), fields[q].gx.ubound());
    detail::check_index(1, grid.ncells, fields[q].gy.lbound(), fields[q].gy.ubound());
  }
  // Cells outside the runs through their tables, field by field, then each run for every field
  // while its pattern is at hand.
  auto tables = [&](int first, int last) {
    for (int q = 0; q < nfields; ++q) {
      const GradField& fq = fields[q];
      for (int i = first; i <= last; ++i) der_grad_cell_scalar(rec, i, fq.phi, fq.gx(i), fq.gy(i));
    }
  };
  int i = 1;
  for (int r = 1; r <= runs.size(); ++r) {
    const GradRun& g = runs(r);
    tables(i, g.i0 - 1);
    for (int q = 0; q < nfields; ++q) run_grad_any(g, at0(fields[q].phi), at0(fields[q].gx), at0(fields[q].gy));
    i = g.i0 + g.m;
  }
  tables(i, grid.ncells);
  if (limiter >= kLimMinmod && limiter <= kLimLcdv)
    for (int q = 0; q < nfields; ++q) der_grad_lim(fields[q].phi, limiter, fields[q].gx, fields[q].gy);
}

void grad_runs_evalvec(const DerCoefRec& rec, View1<const GradRun> runs, int limiter, View1<const real> u,
                       View1<const real> v, View1<real> dux, View1<real> duy, View1<real> dvx, View1<real> dvy) {
  if (runs.size() == 0) {
    der_gradvec_eval(rec, limiter, u, v, dux, duy, dvx, dvy);
    return;
  }
  // Both components in one walk of the runs (the same bits as a walk per component).
  const GradField fields[] = {{u, dux, duy}, {v, dvx, dvy}};
  grad_runs_eval_fields(rec, runs, 0, fields, 2);
  if (limiter >= kLimMinmod && limiter <= kLimLcdv) der_gradvec_lim(u, v, limiter, dux, duy, dvx, dvy);
}

}  // namespace tav
