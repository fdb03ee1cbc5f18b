#include "flow/flow_grad_runs.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/flow_eddy_viscosity.hpp"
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
// from zero: one pass per entry over a block of cells, each pass over consecutive cells. Scaled:
// each sum then times fac, in the block while it is at hand.
template <bool Scaled>
void run_sums(int i0, int m, int n, const int* off, const real* w, const real* f, real* out, real fac) {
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
    if constexpr (Scaled)
      for (int j = 0; j < nb; ++j) o[j] = fac * o[j];
  }
}

// Both components of the gradient of f on cells i0 .. i0+m-1 of run g, whose stencils have NX
// and NY entries: run_sums' sums, each formed in a register (Scaled: then times fac) and stored
// once.
template <int NX, int NY, bool Scaled>
void run_grad(const GradRun& g, const real* f, real* ox, real* oy, real fac) {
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
    if constexpr (Scaled) {
      x[j] = fac * sx;
      y[j] = fac * sy;
    } else {
      x[j] = sx;
      y[j] = sy;
    }
  }
}

// run_grad for the entry counts of run g; runs_sums entry by entry for counts beyond two.
template <bool Scaled>
void run_grad_any(const GradRun& g, const real* f, real* ox, real* oy, real fac) {
  switch (g.nx * 8 + g.ny) {
    case 1 * 8 + 1: run_grad<1, 1, Scaled>(g, f, ox, oy, fac); return;
    case 1 * 8 + 2: run_grad<1, 2, Scaled>(g, f, ox, oy, fac); return;
    case 2 * 8 + 1: run_grad<2, 1, Scaled>(g, f, ox, oy, fac); return;
    case 2 * 8 + 2: run_grad<2, 2, Scaled>(g, f, ox, oy, fac); return;
    default:
      run_sums<Scaled>(g.i0, g.m, g.nx, g.offx, g.wx, f, ox, fac);
      run_sums<Scaled>(g.i0, g.m, g.ny, g.offy, g.wy, f, oy, fac);
  }
}

// The strain rate (eddy_strain_rate) of the velocity (u, v) on the cells i0 .. i0+m-1 of run g,
// whose stencils have NX and NY entries: the four gradient components of each cell as run_grad
// forms them (each a sum in entry order from zero, in a register), then the rate, stored once.
// No gradient component is stored.
template <int NX, int NY>
void run_shear(const GradRun& g, const real* u, const real* v, real* os) {
  real wx[NX], wy[NY];
  const real *ux[NX], *uy[NY], *vx[NX], *vy[NY];
  for (int e = 0; e < NX; ++e) {
    wx[e] = g.wx[e];
    ux[e] = u + g.i0 + g.offx[e];
    vx[e] = v + g.i0 + g.offx[e];
  }
  for (int e = 0; e < NY; ++e) {
    wy[e] = g.wy[e];
    uy[e] = u + g.i0 + g.offy[e];
    vy[e] = v + g.i0 + g.offy[e];
  }
  real* const s = os + g.i0;
  // The output is another array than the velocity's.
#pragma GCC ivdep
  for (int j = 0; j < g.m; ++j) {
    real sux = 0.0f, suy = 0.0f, svx = 0.0f, svy = 0.0f;
    for (int e = 0; e < NX; ++e) sux += wx[e] * ux[e][j];
    for (int e = 0; e < NY; ++e) suy += wy[e] * uy[e][j];
    for (int e = 0; e < NX; ++e) svx += wx[e] * vx[e][j];
    for (int e = 0; e < NY; ++e) svy += wy[e] * vy[e][j];
    s[j] = eddy_strain_rate(sux, suy, svx, svy);
  }
}

// The same for any entry counts of a run (up to kGradRunEntries), cell by cell.
void run_shear_cells(const GradRun& g, const real* u, const real* v, real* os) {
  for (int j = 0; j < g.m; ++j) {
    const int i = g.i0 + j;
    real sux = 0.0f, suy = 0.0f, svx = 0.0f, svy = 0.0f;
    for (int e = 0; e < g.nx; ++e) sux += g.wx[e] * u[i + g.offx[e]];
    for (int e = 0; e < g.ny; ++e) suy += g.wy[e] * u[i + g.offy[e]];
    for (int e = 0; e < g.nx; ++e) svx += g.wx[e] * v[i + g.offx[e]];
    for (int e = 0; e < g.ny; ++e) svy += g.wy[e] * v[i + g.offy[e]];
    os[i] = eddy_strain_rate(sux, suy, svx, svy);
  }
}

void run_shear_any(const GradRun& g, const real* u, const real* v, real* os) {
  switch (g.nx * 8 + g.ny) {
    case 1 * 8 + 1: run_shear<1, 1>(g, u, v, os); return;
    case 1 * 8 + 2: run_shear<1, 2>(g, u, v, os); return;
    case 2 * 8 + 1: run_shear<2, 1>(g, u, v, os); return;
    case 2 * 8 + 2: run_shear<2, 2>(g, u, v, os); return;
    default: run_shear_cells(g, u, v, os);
  }
}

// Pointer p with p[i] entry i of the view, whatever its lower bound.
inline const real* at0(View1<const real> f) { return f.data() - f.lbound(); }
inline real* at0(View1<real> f) { return f.data() - f.lbound(); }

// The copies of field q's gradient times its factor (GradField::fx, fy) on cells first .. last,
// from the components stored there.
void scaled_copy(const GradField& q, int first, int last) {
  if (q.fx.size() == 0) return;
  const real *gx = at0(View1<const real>(q.gx)), *gy = at0(View1<const real>(q.gy));
  real *fx = at0(q.fx), *fy = at0(q.fy);
  const real fac = q.factor;
#pragma GCC ivdep
  for (int i = first; i <= last; ++i) {
    fx[i] = fac * gx[i];
    fy[i] = fac * gy[i];
  }
}

// The gradient of field q on the cells of run g.
void run_grad_field(const GradRun& g, const GradField& q) {
  if (q.scaled) run_grad_any<true>(g, at0(q.phi), at0(q.gx), at0(q.gy), q.factor);
  else run_grad_any<false>(g, at0(q.phi), at0(q.gx), at0(q.gy), 1.0f);
  scaled_copy(q, g.i0, g.i0 + g.m - 1);
}

// The gradient of field q in cell i through its stencil tables.
void table_grad_field(const DerCoefRec& rec, int i, const GradField& q) {
  real gx, gy;
  der_grad_cell_scalar(rec, i, q.phi, gx, gy);
  if (q.scaled) {
    gx = q.factor * gx;
    gy = q.factor * gy;
  }
  q.gx(i) = gx;
  q.gy(i) = gy;
  if (q.fx.size() > 0) {
    q.fx(i) = q.factor * gx;
    q.fy(i) = q.factor * gy;
  }
}

// Whether any of the fields is scaled, or has scaled copies.
bool any_scaled(const GradField* fields, int nfields) {
  for (int q = 0; q < nfields; ++q)
    if (fields[q].scaled || fields[q].fx.size() > 0) return true;
  return false;
}

// The checked build's bounds of the fields' arrays: each field over the stencils' cells, its
// gradient over the active cells.
void check_fields(const DerCoefRec& rec, const GradField* fields, int nfields) {
  for (int q = 0; q < nfields; ++q) {
    detail::check_index(1, rec.ndim, fields[q].phi.lbound(), fields[q].phi.ubound());
    detail::check_index(1, grid.ncells, fields[q].gx.lbound(), fields[q].gx.ubound());
    detail::check_index(1, grid.ncells, fields[q].gy.lbound(), fields[q].gy.ubound());
    if (fields[q].fx.size() == 0) continue;
    if (fields[q].scaled) throw std::logic_error("scaled gradient given scaled copies");
    detail::check_index(1, grid.ncells, fields[q].fx.lbound(), fields[q].fx.ubound());
    detail::check_index(1, grid.ncells, fields[q].fy.lbound(), fields[q].fy.ubound());
  }
}

// The walks below form every value from the stencils as they stand: not for stencils that
// correct their previous gradients (joint or polygonal cells), which the runs never hold.
void check_no_correction(const DerCoefRec& rec, View1<const GradRun> runs, const char* what) {
  if (runs.size() == 0 && rec.scheme == kDerCbggcr && grid.ncelljoint + grid.ncellpoly > 0)
    throw std::logic_error(std::string(what) + " of stencils that correct their previous values");
}

// The active cells in order: tables(first, last) for the cells outside the runs, run(g) for each
// run g.
template <class Tables, class Run>
void walk_runs(View1<const GradRun> runs, Tables tables, Run run) {
  int i = 1;
  for (int r = 1; r <= runs.size(); ++r) {
    const GradRun& g = runs(r);
    tables(i, g.i0 - 1);
    run(g);
    i = g.i0 + g.m;
  }
  tables(i, grid.ncells);
}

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
  const bool limited = limiter >= kLimMinmod && limiter <= kLimLcdv;
  if (limited && any_scaled(fields, nfields)) throw std::logic_error("scaled gradient given a limiter");
  if (runs.size() == 0 && !any_scaled(fields, nfields)) {
    for (int q = 0; q < nfields; ++q) der_grad_eval(rec, limiter, fields[q].phi, fields[q].gx, fields[q].gy);
    return;
  }
  check_no_correction(rec, runs, "scaled gradient");
  check_runs(rec, runs);
  check_fields(rec, fields, nfields);
  // Cells outside the runs through their tables, field by field, then each run for every field
  // while its pattern is at hand.
  auto tables = [&](int first, int last) {
    for (int q = 0; q < nfields; ++q)
      for (int i = first; i <= last; ++i) table_grad_field(rec, i, fields[q]);
  };
  walk_runs(runs, tables, [&](const GradRun& g) {
    for (int q = 0; q < nfields; ++q) run_grad_field(g, fields[q]);
  });
  if (limited)
    for (int q = 0; q < nfields; ++q) der_grad_lim(fields[q].phi, limiter, fields[q].gx, fields[q].gy);
}

void grad_runs_eval_shear(const DerCoefRec& rec, View1<const GradRun> runs, const GradField* fields, int nfields,
                          View1<const real> u, View1<const real> v, View1<real> shear) {
  check_no_correction(rec, runs, "strain rate");
  check_runs(rec, runs);
  check_fields(rec, fields, nfields);
  detail::check_index(1, rec.ndim, u.lbound(), u.ubound());
  detail::check_index(1, rec.ndim, v.lbound(), v.ubound());
  detail::check_index(1, grid.ncells, shear.lbound(), shear.ubound());
  // As grad_runs_eval_fields: the cells outside the runs through their tables, then each run for
  // every field and the strain rate while its pattern is at hand.
  auto tables = [&](int first, int last) {
    for (int q = 0; q < nfields; ++q)
      for (int i = first; i <= last; ++i) table_grad_field(rec, i, fields[q]);
    for (int i = first; i <= last; ++i) {
      real ux, uy, vx, vy;
      der_grad_cell_scalar(rec, i, u, ux, uy);
      der_grad_cell_scalar(rec, i, v, vx, vy);
      shear(i) = eddy_strain_rate(ux, uy, vx, vy);
    }
  };
  walk_runs(runs, tables, [&](const GradRun& g) {
    for (int q = 0; q < nfields; ++q) run_grad_field(g, fields[q]);
    run_shear_any(g, at0(u), at0(v), at0(shear));
  });
}

GradWalk::GradWalk(const DerCoefRec& rec, View1<const GradRun> runs, const GradField* fields, int nfields, int ncells,
                   int stretch)
    : rec_(&rec), runs_(runs), nfields_(nfields), ncells_(ncells), stretch_(std::max(stretch, 1)) {
  if (nfields < 0 || nfields > kMaxFields) throw std::logic_error("gradient walk of too many fields");
  check_no_correction(rec, runs, "gradient walk");
  check_runs(rec, runs);
  check_fields(rec, fields, nfields);
  for (int q = 0; q < nfields; ++q) fields_[q] = fields[q];
}

void GradWalk::advance(int last) {
  last = std::min(last, ncells_);
  while (next_ <= last) {
    // Cells before the next run through their tables, field by field.
    if (run_ > runs_.size() || runs_(run_).i0 > next_) {
      const int end = std::min(last, run_ > runs_.size() ? ncells_ : runs_(run_).i0 - 1);
      for (int q = 0; q < nfields_; ++q)
        for (int i = next_; i <= end; ++i) table_grad_field(*rec_, i, fields_[q]);
      next_ = end + 1;
      continue;
    }
    // The part of the run up to last, a run of its own (each cell's sums are its own).
    GradRun g = runs_(run_);
    const int end = std::min(last, g.i0 + g.m - 1);
    if (end == g.i0 + g.m - 1) ++run_;
    g.m = end - next_ + 1;
    g.i0 = next_;
    for (int q = 0; q < nfields_; ++q) run_grad_field(g, fields_[q]);
    next_ = end + 1;
  }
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
