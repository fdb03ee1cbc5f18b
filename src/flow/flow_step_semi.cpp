#include "flow/flow_step_semi.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/bit_select.hpp"
#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_cell_blocks.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_step_explicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_limiters.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"
#include "numerics/solv.hpp"

namespace tav {

namespace {

constexpr real kAxisAligned = 0.999f;  // a face normal this close to an axis counts as aligned
// Gauss-Seidel sweeps of the water-level equation: at least kLevelSweepsMin, then until no cell's
// level changes by more than kLevelTol over a sweep (or by more than the rounding of a large
// level), at most kLevelSweepsMax. The volume balance of every cell closes to this accuracy.
constexpr int kLevelSweepsMin = 10;
constexpr int kLevelSweepsMax = 500;
constexpr real kLevelTol = 1e-7f;       // water level [m]
constexpr real kLevelRel = 4e-7f;       // relative to p, a few roundings of a 32-bit real [-]

}  // namespace

namespace {

// Pointer p with p[i] entry i of the view, whatever its lower bound.
template <class T>
T* at0(View1<T> v) {
  return v.data() - v.lbound();
}

// Cells first .. last of a cell view (or of a neighbour stride s on) lie within it.
template <class V>
void check_cells(const V& a, int first, int last) {
  detail::check_index(1, first, a.lbound(), a.ubound());
  detail::check_index(1, last, a.lbound(), a.ubound());
}

// A face quantity of face k along the consecutive active cells i0 .. i0+m-1: the value of cell
// i0+j is p[step j], step being the distance between two cells' columns (zero for a quantity that
// one column serves for every active cell). The checked build confirms that the last cell lies
// where the step says.
struct FaceStep {
  const real* p;
  std::ptrdiff_t step;
  real operator[](int j) const { return p[step * j]; }
};
FaceStep face_step(FaceView f, int k, int i0, int m) {
  const real* a = &f(k, i0);
  const std::ptrdiff_t step = m > 1 ? &f(k, i0 + 1) - a : 0;
#ifdef TAV_BOUNDS_CHECK
  if (&f(k, i0 + m - 1) != a + step * (m - 1)) throw std::logic_error("face quantity not evenly spaced along a run");
#endif
  return {a, step};
}

// Four values side by side, and the selectors of their shuffles.
typedef real Lanes4 __attribute__((vector_size(16)));
typedef int IntLanes4 __attribute__((vector_size(16)));

// The 4 x 4 values r[0..3] (four faces of each of four cells, say) turned over: lane j of
// result k is lane k of r[j].
inline void transpose4(const Lanes4 (&r)[4], Lanes4 (&t)[4]) {
  const Lanes4 a = __builtin_shuffle(r[0], r[1], IntLanes4{0, 4, 1, 5});
  const Lanes4 b = __builtin_shuffle(r[2], r[3], IntLanes4{0, 4, 1, 5});
  const Lanes4 c = __builtin_shuffle(r[0], r[1], IntLanes4{2, 6, 3, 7});
  const Lanes4 d = __builtin_shuffle(r[2], r[3], IntLanes4{2, 6, 3, 7});
  t[0] = __builtin_shuffle(a, b, IntLanes4{0, 1, 4, 5});
  t[1] = __builtin_shuffle(a, b, IntLanes4{2, 3, 6, 7});
  t[2] = __builtin_shuffle(c, d, IntLanes4{0, 1, 4, 5});
  t[3] = __builtin_shuffle(c, d, IntLanes4{2, 3, 6, 7});
}

template <class V>
V load4(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A face quantity with one value for every cell of a run (a compressed one on a grid of equal
// cells), and the call of a run's loop with it: f(a) with a the FaceStep or, when its step is
// zero, its value as a constant that the loop keeps in a register.
struct FaceConst {
  real v;
  real operator[](int) const { return v; }
};
template <class F>
void with_face(const FaceStep& a, F f) {
  if (a.step == 0) f(FaceConst{a.p[0]});
  else f(a);
}

// The call f(a) of a run's loop with the neighbour weights w of its face position q: a constant
// where one column serves every cell (step zero) or where the run is marked as having one weight
// for all its cells (FaceRun::wsame, the same bits, which the checked build confirms), else w.
template <class F>
void with_weight(const FaceRun& r, int q, const FaceStep& w, [[maybe_unused]] int m, F f) {
  if (w.step == 0) {
    f(FaceConst{w.p[0]});
    return;
  }
  if ((r.wsame >> q & 1) != 0) {
#ifdef TAV_BOUNDS_CHECK
    for (int j = 0; j < m; ++j)
      if (std::memcmp(&w.p[w.step * j], &r.w[q], sizeof(real)) != 0)
        throw std::logic_error("face run marked with one neighbour weight that its cells do not share");
#endif
    f(FaceConst{r.w[q]});
    return;
  }
  f(w);
}

// The same for a face array of one column per cell: entry (k, i0+j) at p[nf j].
template <class T>
T* face_at(View2<T> a, int k, int i0, int m) {
  detail::check_index(2, i0 + m - 1, a.lbound(2), a.ubound(2));
  return &a(k, i0);
}

// Sums over the faces of each of the cells i0 .. i0+m-1 of two face arrays (the momentum fluxes),
// face 1 first as in the cell-by-cell walk: by consecutive loads where every cell of the block
// has four faces filling the arrays' columns, else cell by cell.
void face_sums2(View1<const int> ncface, View2<const real> x, View2<const real> y, int i0, int m, real* sx,
                real* sy) {
  if (x.size(1) == 4 && y.size(1) == 4 && cell_block_has_faces(ncface, i0, m, 4)) {
    face_sums4(face_at(x, 1, i0, m), face_at(y, 1, i0, m), m, sx, sy);
    return;
  }
  for (int j = 0; j < m; ++j) {
    const int i = i0 + j;
    real a = 0.0f, b = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      a += x(k, i);
      b += y(k, i);
    }
    sx[j] = a;
    sy[j] = b;
  }
}

// Each cell's sources of the momentum predictor: the linearised bed friction lin (the implicit
// coefficient is -lin), and the Coriolis terms of the previous level, with Waves the bed friction
// on the Stokes velocity added. Slope: with the bed-slope factor (without it the factor is 1, and
// 1 cd = cd exactly).
struct CellSources {
  real lin, su, sv;
};
struct SourceCols {
  const real *bs = nullptr, *cf, *ue, *fc, *u1, *v1, *h1, *us = nullptr, *vs = nullptr;
  SourceCols(const SemiPredictIn& in, int n, bool slope, bool waves) {
    for (const View1<const real>* a : {&in.cfrict, &in.uelwc, &in.fcor, &in.u1, &in.v1, &in.h1})
      detail::check_index(1, n, a->lbound(), a->ubound());
    cf = at0(in.cfrict);
    ue = at0(in.uelwc);
    fc = at0(in.fcor);
    u1 = at0(in.u1);
    v1 = at0(in.v1);
    h1 = at0(in.h1);
    if (slope) {
      detail::check_index(1, n, in.bedslope.lbound(), in.bedslope.ubound());
      bs = at0(in.bedslope);
    }
    if (waves) {
      detail::check_index(1, n, in.us.lbound(), in.us.ubound());
      detail::check_index(1, n, in.vs.lbound(), in.vs.ubound());
      us = at0(in.us);
      vs = at0(in.vs);
    }
  }
  template <bool Slope, bool Waves>
  [[gnu::always_inline]] CellSources at(int i) const {
    CellSources c;
    c.lin = (Slope ? bs[i] * cf[i] : cf[i]) * ue[i];
    c.su = fc[i] * v1[i] * h1[i];
    c.sv = -fc[i] * u1[i] * h1[i];
    if constexpr (Waves) {
      c.su += c.lin * us[i];
      c.sv += c.lin * vs[i];
    }
    return c;
  }
};

// Calls f(std::bool_constant<slope>, std::bool_constant<waves>) for the run's bed-slope factor and
// wave mass flux, so that the cell loops carry neither test.
template <class F>
void with_source_terms(const SemiPredictIn& in, F f) {
  const bool slope = in.bedslope.size() > 0;
  if (slope && in.wave_mass_flux) f(std::true_type{}, std::true_type{});
  else if (slope) f(std::true_type{}, std::false_type{});
  else if (in.wave_mass_flux) f(std::false_type{}, std::true_type{});
  else f(std::false_type{}, std::false_type{});
}

// The sources and the momentum predictor of semi_predict_cells over blocks of cells, with the
// same operations in the same order on the same values (so the same bits): the per-cell passes
// through pointers, a dry cell's values chosen by select rather than by a branch, and the sums of
// the momentum fluxes of a block of four-faced cells by consecutive loads, so that the passes run
// cells side by side. The wall friction, a walk over the faces toward dry cells, is the plain one.
void predict_sources_blocks(const SemiPredictIn& in, const SemiPredictOut& out) {
  const int n = in.ncells;
  if (n < 1) return;
  for (const View1<real>* a : {&out.lincoef, &out.sp, &out.su, &out.sv})
    detail::check_index(1, n, a->lbound(), a->ubound());
  real *lc = at0(out.lincoef), *sp = at0(out.sp), *su = at0(out.su), *sv = at0(out.sv);
  with_source_terms(in, [&](auto slope, auto waves) {
    constexpr bool Slope = decltype(slope)::value, Waves = decltype(waves)::value;
    const SourceCols sc(in, n, Slope, Waves);
#pragma GCC ivdep
    for (int i = 1; i <= n; ++i) {
      const CellSources c = sc.template at<Slope, Waves>(i);
      lc[i] = c.lin;
      sp[i] = -c.lin;
      su[i] = c.su;
      sv[i] = c.sv;
    }
  });
}

// The momentum predictor by blocks. With Sources (no wall friction) it forms each cell's sources
// itself, as predict_sources_blocks would have stored them and with the same operations, where it
// reads them, so that su, sv, sp and lincoef are not written: Slope and Waves as the bed-slope
// factor and the wave mass flux of the run. Otherwise it reads the stored sources.
template <bool Sources, bool Slope, bool Waves>
void predict_momentum_blocks(const SemiPredictIn& in, const SemiPredictOut& out) {
  const int n = in.ncells;
  if (n < 1) return;
  for (const View1<const real>* a : {&in.areap, &in.u1, &in.v1, &in.h1})
    detail::check_index(1, n, a->lbound(), a->ubound());
  for (const View1<real>* a : {&out.h, &out.u, &out.v, &out.qx, &out.qy})
    detail::check_index(1, n, a->lbound(), a->ubound());
  const real *ar = at0(in.areap), *u1 = at0(in.u1), *v1 = at0(in.v1), *h1 = at0(in.h1);
  const real *su = nullptr, *sv = nullptr, *spu = nullptr, *spv = nullptr;
  const SourceCols sc(in, n, Slope, Waves);
  if constexpr (!Sources) {
    for (const View1<real>* a : {&out.su, &out.sv, &out.sp})
      detail::check_index(1, n, a->lbound(), a->ubound());
    if (in.wall_on)
      for (const View1<real>* a : {&out.spu, &out.spv}) detail::check_index(1, n, a->lbound(), a->ubound());
    su = at0(out.su);
    sv = at0(out.sv);
    // Without wall friction both implicit coefficients are sp itself.
    spu = at0(in.wall_on ? out.spu : out.sp);
    spv = at0(in.wall_on ? out.spv : out.sp);
  }
  real *h = at0(out.h), *u = at0(out.u), *v = at0(out.v), *qx = at0(out.qx), *qy = at0(out.qy);
  const real dt = in.dt, hdry = in.hdry, hmin = in.hmin;
  const bool summed = in.smx.size() > 0;
  if (summed) {
    check_cells(in.smx, 1, n);
    check_cells(in.smy, 1, n);
  }
  real bx[kCellBlock], by[kCellBlock];
  for (int i0 = 1; i0 <= n; i0 += kCellBlock) {
    const int m = std::min(kCellBlock, n - i0 + 1);
    // The cells' sums as the face loop left them, or summed here from the whole face arrays.
    const real *smx = bx, *smy = by;
    if (summed) {
      smx = at0(in.smx) + i0;
      smy = at0(in.smy) + i0;
    } else {
      face_sums2(in.ncface, in.mfx, in.mfy, i0, m, bx, by);
    }
    // The predicted discharges may go to the storage of the sums they are formed from: each
    // cell's sums are read before its discharges are written.
#pragma GCC ivdep
    for (int j = 0; j < m; ++j) {
      const int i = i0 + j;
      const std::uint32_t dry = select_mask(h[i] < hdry);
      const real r = dt / ar[i];
      real sui, svi, spui, spvi;
      if constexpr (Sources) {
        // Without wall friction both implicit coefficients are sp, -lin.
        const CellSources cs = sc.template at<Slope, Waves>(i);
        sui = cs.su;
        svi = cs.sv;
        spui = spvi = -cs.lin;
      } else {
        sui = su[i];
        svi = sv[i];
        spui = spu[i];
        spvi = spv[i];
      }
      const real px = (u1[i] * h1[i] + dt * sui - r * smx[j]) / (1.0f - spui * dt / h1[i]);
      const real py = (v1[i] * h1[i] + dt * svi - r * smy[j]) / (1.0f - spvi * dt / h1[i]);
      h[i] = select_bits(dry, std::max(h[i], hmin), h[i]);
      u[i] = select_bits(dry, 0.0f, u[i]);
      v[i] = select_bits(dry, 0.0f, v[i]);
      qx[i] = select_bits(dry, 0.0f, px);
      qy[i] = select_bits(dry, 0.0f, py);
    }
  }
}

// The plain forms: cell by cell through the views.
void predict_sources_plain(const SemiPredictIn& in, const SemiPredictOut& out) {
  const int n = in.ncells;
  // Bed friction (linearised, implicit) and Coriolis of the previous level.
  for (int i = 1; i <= n; ++i) {
    const real cd = in.bedslope.size() > 0 ? in.bedslope(i) * in.cfrict(i) : in.cfrict(i);
    const real lin = cd * in.uelwc(i);
    out.lincoef(i) = lin;
    out.sp(i) = -lin;
    out.su(i) = in.fcor(i) * in.v1(i) * in.h1(i);
    out.sv(i) = -in.fcor(i) * in.u1(i) * in.h1(i);
  }
  // With the wave mass flux the bed friction acts on the velocity less the Stokes velocity.
  if (in.wave_mass_flux) {
    for (int i = 1; i <= n; ++i) {
      out.su(i) += out.lincoef(i) * in.us(i);
      out.sv(i) += out.lincoef(i) * in.vs(i);
    }
  }
}

void predict_momentum_plain(const SemiPredictIn& in, const SemiPredictOut& out) {
  const int n = in.ncells;
  const real dt = in.dt;
  for (int i = 1; i <= n; ++i) {
    if (out.h(i) < in.hdry) {
      out.h(i) = std::max(out.h(i), in.hmin);
      out.u(i) = out.v(i) = 0.0f;
      out.qx(i) = out.qy(i) = 0.0f;
      continue;
    }
    real smx = 0.0f, smy = 0.0f;
    if (in.smx.size() > 0) {
      smx = in.smx(i);
      smy = in.smy(i);
    } else {
      for (int k = 1; k <= in.ncface(i); ++k) {
        smx += in.mfx(k, i);
        smy += in.mfy(k, i);
      }
    }
    const real r = dt / in.areap(i);
    const real spu = in.wall_on ? out.spu(i) : out.sp(i), spv = in.wall_on ? out.spv(i) : out.sp(i);
    out.qx(i) = (in.u1(i) * in.h1(i) + dt * out.su(i) - r * smx) / (1.0f - spu * dt / in.h1(i));
    out.qy(i) = (in.v1(i) * in.h1(i) + dt * out.sv(i) - r * smy) / (1.0f - spv * dt / in.h1(i));
  }
}

}  // namespace

void semi_predict_cells(const SemiPredictIn& in, const SemiPredictOut& out) {
  const int n = in.ncells;
  // Without wall friction the sources go from the inputs straight into the predictor by blocks,
  // unstored (their arrays left as they are); see predict_momentum_blocks.
  if (in.by_blocks && !in.wall_on) {
    with_source_terms(in, [&](auto slope, auto waves) {
      predict_momentum_blocks<true, decltype(slope)::value, decltype(waves)::value>(in, out);
    });
    return;
  }
  // Bed friction (linearised, implicit), Coriolis of the previous level, and with the wave mass
  // flux the bed friction on the velocity less the Stokes velocity.
  if (in.by_blocks) predict_sources_blocks(in, out);
  else predict_sources_plain(in, out);
  // Wall friction of a log-law layer at faces toward dry cells and closed-boundary ghosts, with
  // the velocity at the start of the step. Without it the momentum predictor reads sp for both
  // components, and spu, spv are left as they are (not touched, they take no memory).
  if (in.wall_on) {
    for (int i = 1; i <= n; ++i) {
      if (in.iwet(i) != 1) continue;
      real spu = out.sp(i), spv = out.sp(i);
      const real L = in.wall_factor * in.kstot(i);
      const real u = out.u(i), v = out.v(i);
      for (int k = 1; k <= in.ncface(i); ++k) {
        if (in.iwet(in.cell2cell(k, i)) != 0) continue;
        const real g = in.ds(k, i) * in.hk(k, i) / in.areap(i);
        if (std::fabs(in.fny(k, i)) > kAxisAligned) {
          spu -= fric_cd_log(std::fabs(in.ry(k, i)), L) * std::fabs(u) * g;
        } else if (std::fabs(in.fnx(k, i)) > kAxisAligned) {
          spv -= fric_cd_log(std::fabs(in.rx(k, i)), L) * std::fabs(v) * g;
        } else {
          const real d = std::sqrt(in.rx(k, i) * in.rx(k, i) + in.ry(k, i) * in.ry(k, i));
          const real un = in.fnx(k, i) * u + in.fny(k, i) * v;
          const real ut = u - in.fnx(k, i) * un, vt = v - in.fny(k, i) * un;
          const real c = fric_cd_log(d, L) * std::sqrt(ut * ut + vt * vt) * g;
          spu -= c;
          spv -= c;
        }
      }
      out.spu(i) = spu;
      out.spv(i) = spv;
    }
  }
  // Momentum predictor without the water-level gradient. A cell below hdry stands still for the
  // step and predicts no discharge, so no stale value enters its face fluxes.
  if (in.by_blocks) predict_momentum_blocks<false, false, false>(in, out);
  else predict_momentum_plain(in, out);
}

namespace {

// The checked build compares face position q of run r with the neighbour tables.
void check_face_run([[maybe_unused]] View2<const int> cell2cell, [[maybe_unused]] FaceIntView kback,
                    [[maybe_unused]] const FaceRun& r, [[maybe_unused]] int q) {
#ifdef TAV_BOUNDS_CHECK
  for (int i = r.i0; i < r.i0 + r.m; ++i)
    if (cell2cell(r.k[q], i) != i + r.stride[q] || kback(r.k[q], i) != r.kb[q])
      throw std::logic_error("face run of cell " + std::to_string(i) + " does not match the grid");
#endif
}

// The checked build compares every level sweep run with the connectivity at each use: runs found
// for another grid would reach the wrong neighbours. The runs must lie among the active cells, in
// order.
void check_sweep_runs([[maybe_unused]] int ncells, [[maybe_unused]] View1<const int> ncface,
                      [[maybe_unused]] View2<const int> cell2cell, [[maybe_unused]] View1<const SweepRun> runs) {
#ifdef TAV_BOUNDS_CHECK
  int next = 1;
  for (int j = 1; j <= runs.size(); ++j) {
    const SweepRun& g = runs(j);
    if (g.i0 < next || g.i0 + g.m - 1 > ncells || g.nf < 1 || g.nf > 4)
      throw std::logic_error("level sweep run " + std::to_string(j) + " out of order or beyond the active cells");
    for (int i = g.i0; i < g.i0 + g.m; ++i) {
      bool same = ncface(i) == g.nf;
      for (int k = 1; same && k <= g.nf; ++k) same = cell2cell(k, i) == i + g.stride[k - 1];
      if (!same) throw std::logic_error("level sweep run of cell " + std::to_string(i) + " does not match the grid");
    }
    next = g.i0 + g.m;
  }
#endif
}

// The checked build finds the pieces of every band again from the connectivity at each use.
void check_sweep_bands([[maybe_unused]] int ncells, [[maybe_unused]] View1<const int> ncface,
                       [[maybe_unused]] View2<const int> cell2cell, [[maybe_unused]] View1<const SweepBand> bands,
                       [[maybe_unused]] View1<const SweepPiece> pieces) {
#ifdef TAV_BOUNDS_CHECK
  int next = 1;
  std::vector<SweepPiece> pc;
  for (int j = 1; j <= bands.size(); ++j) {
    const SweepBand& b = bands(j);
    if (b.i0 < next || !sweep_band_pieces(b.i0, b.len, b.rows, ncells, ncface, cell2cell, pc) ||
        static_cast<int>(pc.size()) != b.npieces || b.first < 1 || b.first + b.npieces - 1 > pieces.size())
      throw std::logic_error("level sweep band " + std::to_string(j) + " does not match the grid");
    for (int q = 0; q < b.npieces; ++q) {
      const SweepPiece &x = pc[static_cast<std::size_t>(q)], &y = pieces(b.first + q);
      if (x.t0 != y.t0 || x.m != y.m || x.nf != y.nf || !std::equal(x.stride, x.stride + 4, y.stride))
        throw std::logic_error("level sweep band " + std::to_string(j) + " does not match the grid");
    }
    next = b.i0 + b.rows * b.len;
  }
#endif
}

// Every owned face of the active cells 1..ncells once (face_runs_walk_by_run), each run checked
// against the neighbour tables in the checked build before it is walked.
template <class Face, class Run>
void owned_faces(View1<const FaceRun> runs, int ncells, View1<const int> nfuniq, View2<const int> kfuniq,
                 View2<const int> cell2cell, FaceIntView kback, Face face, Run run) {
  face_runs_walk_by_run(runs, ncells, nfuniq, kfuniq, cell2cell, kback, face, [&](const FaceRun& fr, int q) {
    check_face_run(cell2cell, kback, fr, q);
    run(fr, q);
  });
}

// Face flux through face k of cell i (nb across it) of the predicted discharges, linearly
// interpolated to the face; nothing through a face with a dry cell on either side.
real semi_pred_face_flux(const SemiLevelIn& in, int i, int k, int nb) {
  const real w = in.wf(k, i);
  const real sx = in.dsx(k, i), sy = in.dsy(k, i);
  return ((1.0f - w) * (in.qx(i) * sx + in.qy(i) * sy) + w * (in.qx(nb) * sx + in.qy(nb) * sy)) *
         static_cast<real>(in.iwet(i) * in.iwet(nb));
}

}  // namespace

void semi_level_equation(const SemiLevelIn& in, View2<real> acoef, View1<real> ap, View1<real> su) {
  const int n = in.ncells;
  // Face flux of the predicted discharges (semi_pred_face_flux), held in acoef's storage until
  // the cell pass below has summed it into su and put each face's coefficient in its place: the
  // flux of every face (k,i) of an active cell is read by cell i alone, before it writes acoef(k,i).
  // A ghost cell's side is not written (no cell pass reads it). A run's faces of one position are
  // walked through pointers by stride, with the same operations on the same values.
  auto face = [&](int i, int k, int nb, int kb) {
    const real q = semi_pred_face_flux(in, i, k, nb);
    acoef(k, i) = q;
    if (nb <= n) acoef(kb, nb) = -q;
  };
  const int nf = acoef.size(1);
  auto run = [&](const FaceRun& r, int q) {
    const int k = r.k[q], kb = r.kb[q], s = r.stride[q], i0 = r.i0, m = r.m;
    for (const View1<const real>* a : {&in.qx, &in.qy}) {
      check_cells(*a, i0, i0 + m - 1);
      check_cells(*a, i0 + s, i0 + m - 1 + s);
    }
    check_cells(in.iwet, i0 + s, i0 + m - 1 + s);
    const FaceStep w = face_step(in.wf, k, i0, m), dx = face_step(in.dsx, k, i0, m), dy = face_step(in.dsy, k, i0, m);
    const real *qx = at0(in.qx), *qy = at0(in.qy);
    const int* iw = at0(in.iwet);
    real* fa = face_at(acoef, k, i0, m);
    real* fb = face_at(acoef, kb, i0 + s, m);
    auto loop = [&](const auto& w, const auto& dxr, const auto& dyr) {
      // The face arrays are written only, at faces apart: no entry depends on another. The wet
      // flags' product is taken in reals (the same value: the flags are small whole numbers, exact
      // in a real, and so is their product), which the vector unit multiplies at once.
#pragma GCC ivdep
      for (int j = 0; j < m; ++j) {
        const int i = i0 + j, nb = i + s;
        const real wj = w[j], sx = dxr[j], sy = dyr[j];
        const real qf = ((1.0f - wj) * (qx[i] * sx + qy[i] * sy) + wj * (qx[nb] * sx + qy[nb] * sy)) *
                        (static_cast<real>(iw[i]) * static_cast<real>(iw[nb]));
        fa[nf * j] = qf;
        fb[nf * j] = -qf;
      }
    };
    with_weight(r, q, w, m, [&](const auto& wr) {
      if (dx.step == 0 && dy.step == 0) loop(wr, FaceConst{dx[0]}, FaceConst{dy[0]});
      else loop(wr, dx, dy);
    });
  };
  owned_faces(in.runs, n, in.nfuniq, in.kfuniq, in.cell2cell, in.kback, face, run);
  // Continuity: areap (p - p1)/(g dt) + sum [flux_pred - acoef (p(nb) - p)] = 0, flux_pred the
  // predicted face flux acoef holds until its coefficient replaces it.
  const real rgdt = 1.0f / (in.grav * in.dt);
  auto tables = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const real c0 = in.areap(i) * rgdt;
      real s = c0 * in.p1(i), a = c0;
      for (int k = 1; k <= in.ncface(i); ++k) {
        const int nb = in.cell2cell(k, i);
        s -= acoef(k, i);
        const real c = static_cast<real>(in.iwet(i) * in.iwet(nb)) * in.dt * in.hk(k, i) * in.dsxy(k, i);
        acoef(k, i) = c;
        a += c;
      }
      su(i) = s;
      ap(i) = a;
    }
  };
  // The cells of a sweep run a block at a time: the sums over each cell's faces in face order,
  // one pass per face over the block's cells by stride, the same operations on the same values.
  check_sweep_runs(n, in.ncface, in.cell2cell, in.sweep_runs);
  const real dt = in.dt;
  // Cells of four faces whose coefficients and face depths fill their columns, four cells at a
  // time side by side: the four columns of each array read at once and turned into a vector a
  // face (and the coefficients back), the same operations in the same order on the same values
  // in each lane as the loops of `block` below (which take the cells left over).
  auto block4 = [&](const SweepRun& g, int i0, int m) {
    check_cells(in.areap, i0, i0 + m - 1);
    check_cells(in.p1, i0, i0 + m - 1);
    check_cells(in.iwet, i0, i0 + m - 1);
    check_cells(su, i0, i0 + m - 1);
    check_cells(ap, i0, i0 + m - 1);
    for (int k = 0; k < 4; ++k) check_cells(in.iwet, i0 + g.stride[k], i0 + m - 1 + g.stride[k]);
    const real *ar = at0(in.areap), *p1 = at0(in.p1);
    const int* iw = at0(in.iwet);
    const real* hk = face_at(in.hk, 1, i0, m);
    real* ac = face_at(acoef, 1, i0, m);
    const FaceStep d[4] = {face_step(in.dsxy, 1, i0, m), face_step(in.dsxy, 2, i0, m), face_step(in.dsxy, 3, i0, m),
                           face_step(in.dsxy, 4, i0, m)};
    real *sp = at0(su), *pp = at0(ap);
    const Lanes4 rg{rgdt, rgdt, rgdt, rgdt}, dtv{dt, dt, dt, dt};
    int j = 0;
    // The wet flags' product as the product of the flags in reals, the same value (the flags are
    // small whole numbers, exact in a real, and so is their product); dsxy(k, .) of the lanes from
    // dk(k, j).
    auto lanes = [&](auto dk) __attribute__((always_inline)) {
      for (; j + 4 <= m; j += 4) {
        const int i = i0 + j;
        Lanes4 r[4], f[4], h[4], c[4];
        for (int q = 0; q < 4; ++q) r[q] = load4<Lanes4>(ac + 4 * (j + q));
        transpose4(r, f);
        for (int q = 0; q < 4; ++q) r[q] = load4<Lanes4>(hk + 4 * (j + q));
        transpose4(r, h);
        const Lanes4 c0 = load4<Lanes4>(ar + i) * rg;
        Lanes4 sb = c0 * load4<Lanes4>(p1 + i), ab = c0;
        const Lanes4 wi = __builtin_convertvector(load4<IntLanes4>(iw + i), Lanes4);
        for (int k = 0; k < 4; ++k) {
          sb -= f[k];
          const Lanes4 wk = __builtin_convertvector(load4<IntLanes4>(iw + i + g.stride[k]), Lanes4);
          c[k] = wi * wk * dtv * h[k] * dk(k, j);
          ab += c[k];
        }
        transpose4(c, r);
        for (int q = 0; q < 4; ++q) std::memcpy(ac + 4 * (j + q), &r[q], sizeof r[q]);
        std::memcpy(sp + i, &sb, sizeof sb);
        std::memcpy(pp + i, &ab, sizeof ab);
      }
    };
    // On a grid of equal cells each face's dsxy is one value for the run, kept in a register.
    if (d[0].step == 0 && d[1].step == 0 && d[2].step == 0 && d[3].step == 0) {
      auto all = [](real v) { return Lanes4{v, v, v, v}; };
      const Lanes4 dc[4] = {all(d[0][0]), all(d[1][0]), all(d[2][0]), all(d[3][0])};
      lanes([&](int k, int) { return dc[k]; });
    } else {
      lanes([&](int k, int jj) { return Lanes4{d[k][jj], d[k][jj + 1], d[k][jj + 2], d[k][jj + 3]}; });
    }
    return j;
  };
  auto block = [&](const SweepRun& g, int i0, int m) {
    if (g.nf == 4 && nf == 4 && in.hk.size(1) == 4 && in.by_lanes) {
      const int done = block4(g, i0, m);
      i0 += done;
      m -= done;
      if (m == 0) return;
    }
    check_cells(in.areap, i0, i0 + m - 1);
    check_cells(in.p1, i0, i0 + m - 1);
    check_cells(su, i0, i0 + m - 1);
    check_cells(ap, i0, i0 + m - 1);
    const real *ar = at0(in.areap), *p1 = at0(in.p1);
    const int* iw = at0(in.iwet);
    real sb[kCellBlock], ab[kCellBlock];
    for (int j = 0; j < m; ++j) {
      const real c0 = ar[i0 + j] * rgdt;
      sb[j] = c0 * p1[i0 + j];
      ab[j] = c0;
    }
    for (int k = 1; k <= g.nf; ++k) {
      const int st = g.stride[k - 1];
      check_cells(in.iwet, i0 + st, i0 + m - 1 + st);
      const real* hk = face_at(in.hk, k, i0, m);
      real* ac = face_at(acoef, k, i0, m);
      const int nfh = in.hk.size(1);
      with_face(face_step(in.dsxy, k, i0, m), [&](const auto& dxy) {
        // Each entry's predicted flux is read before its coefficient is written over it.
#pragma GCC ivdep
        for (int j = 0; j < m; ++j) {
          const int i = i0 + j;
          sb[j] -= ac[nf * j];
          const real c = static_cast<real>(iw[i] * iw[i + st]) * dt * hk[nfh * j] * dxy[j];
          ac[nf * j] = c;
          ab[j] += c;
        }
      });
    }
    real *sp = at0(su), *pp = at0(ap);
    for (int j = 0; j < m; ++j) {
      sp[i0 + j] = sb[j];
      pp[i0 + j] = ab[j];
    }
  };
  int i = 1;
  for (int r = 1; r <= in.sweep_runs.size(); ++r) {
    const SweepRun& g = in.sweep_runs(r);
    tables(i, g.i0 - 1);
    for (int b0 = 0; b0 < g.m; b0 += kCellBlock) block(g, g.i0 + b0, std::min(kCellBlock, g.m - b0));
    i = g.i0 + g.m;
  }
  tables(i, n);
}

void semi_flux_string_level(int n, View1<const int> cells, View1<const int> faces, const SemiLevelIn& in,
                            View2<const real> flux, View2<const real> acoef, View1<real> ap, View1<real> su) {
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j), k = faces(j);
    su(c) += semi_pred_face_flux(in, c, k, in.cell2cell(k, c)) - flux(k, c);
    ap(c) -= acoef(k, c);
  }
}

void semi_correct_cells(const SemiCorrectIn& in, View1<real> h, View1<real> eta, View1<real> u, View1<real> v,
                        View2<real> flux) {
  const int n = in.ncells;
  const real dt = in.dt;
  if (in.by_blocks && n > 0) {
    // The same operations through pointers, a cell below hdry chosen by select rather than by a
    // branch, so that the cells run side by side.
    for (const View1<const real>* a : {&in.p, &in.zb, &in.qx, &in.qy, &in.h1, &in.dpx, &in.dpy}) check_cells(*a, 1, n);
    for (const View1<real>* a : {&h, &eta, &u, &v}) check_cells(*a, 1, n);
    const real *p = at0(in.p), *zb = at0(in.zb), *qx = at0(in.qx), *qy = at0(in.qy), *h1 = at0(in.h1);
    const real *dpx = at0(in.dpx), *dpy = at0(in.dpy);
    real *ph = at0(h), *pe = at0(eta), *pu = at0(u), *pv = at0(v);
    const real gravinv = in.gravinv, hdry = in.hdry, hmin = in.hmin;
#pragma GCC ivdep
    for (int i = 1; i <= n; ++i) {
      const real e = p[i] * gravinv;
      pe[i] = e;
      const real hn = e - zb[i];
      const std::uint32_t dry = select_mask(hn < hdry);
      ph[i] = select_bits(dry, std::max(hn, hmin), hn);
      pu[i] = select_bits(dry, 0.0f, (qx[i] - dt * h1[i] * dpx[i]) / hn);
      pv[i] = select_bits(dry, 0.0f, (qy[i] - dt * h1[i] * dpy[i]) / hn);
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      eta(i) = in.p(i) * in.gravinv;
      const real hn = eta(i) - in.zb(i);
      if (hn < in.hdry) {
        h(i) = std::max(hn, in.hmin);
        u(i) = v(i) = 0.0f;
      } else {
        h(i) = hn;
        u(i) = (in.qx(i) - dt * in.h1(i) * in.dpx(i)) / hn;
        v(i) = (in.qy(i) - dt * in.h1(i) * in.dpy(i)) / hn;
      }
    }
  }
  // The face relation of the level equation, so that each cell's volume balance closes: the
  // predicted face flux is formed again as the level equation formed it (the same operations on
  // the same predicted discharges, so the same bits; its dry-face factor is 1 on a wet face). The
  // faces of the flux strings, whose predicted flux gave way to their discharge, take the
  // discharge back from the boundary after this pass, which leaves the ghost cells as they are. A
  // run's faces of one position are walked through pointers by stride; a face with a dry side
  // keeps its flux (a select of the value it holds), with the same operations on the same values.
  auto face = [&](int i, int k, int nb, int kb) {
    if (in.iwet(i) == 0 || in.iwet(nb) == 0) return;
    const real w = in.wf(k, i);
    const real sx = in.dsx(k, i), sy = in.dsy(k, i);
    const real fp = (1.0f - w) * (in.qx(i) * sx + in.qy(i) * sy) + w * (in.qx(nb) * sx + in.qy(nb) * sy);
    const real q = fp - dt * in.hk(k, i) * in.dsxy(k, i) * (in.p(nb) - in.p(i));
    flux(k, i) = q;
    flux(kb, nb) = -q;
  };
  const int nf = flux.size(1), nfh = in.hk.size(1);
  auto run = [&](const FaceRun& r, int q) {
    const int k = r.k[q], kb = r.kb[q], s = r.stride[q], i0 = r.i0, m = r.m;
    for (const View1<const real>* a : {&in.p, &in.qx, &in.qy}) {
      check_cells(*a, i0, i0 + m - 1);
      check_cells(*a, i0 + s, i0 + m - 1 + s);
    }
    check_cells(in.iwet, i0 + s, i0 + m - 1 + s);
    const real *p = at0(in.p), *qx = at0(in.qx), *qy = at0(in.qy);
    const int* iw = at0(in.iwet);
    const real* hk = face_at(in.hk, k, i0, m);
    real* fa = face_at(flux, k, i0, m);
    real* fb = face_at(flux, kb, i0 + s, m);
    const FaceStep w = face_step(in.wf, k, i0, m), dx = face_step(in.dsx, k, i0, m), dy = face_step(in.dsy, k, i0, m);
    auto loop = [&](const auto& w, const auto& dxr, const auto& dyr, const auto& dxy) {
      // Each face's two entries are read and written by that face alone.
#pragma GCC ivdep
      for (int j = 0; j < m; ++j) {
        const int i = i0 + j, nb = i + s;
        const std::uint32_t wet = select_mask((iw[i] != 0) & (iw[nb] != 0));
        const real wj = w[j], sx = dxr[j], sy = dyr[j];
        const real fp = (1.0f - wj) * (qx[i] * sx + qy[i] * sy) + wj * (qx[nb] * sx + qy[nb] * sy);
        const real qf = fp - dt * hk[nfh * j] * dxy[j] * (p[nb] - p[i]);
        fa[nf * j] = select_bits(wet, qf, fa[nf * j]);
        fb[nf * j] = select_bits(wet, -qf, fb[nf * j]);
      }
    };
    with_weight(r, q, w, m, [&](const auto& wr) {
      with_face(face_step(in.dsxy, k, i0, m), [&](const auto& dxy) {
        if (dx.step == 0 && dy.step == 0) loop(wr, FaceConst{dx[0]}, FaceConst{dy[0]}, dxy);
        else loop(wr, dx, dy, dxy);
      });
    });
  };
  owned_faces(in.runs, n, in.nfuniq, in.kfuniq, in.cell2cell, in.kback, face, run);
}

namespace {

// Whether every change of a sweep stays within the tolerance, and the largest change.
struct SweepAcc {
  bool within = true;
  real big = 0.0f;
};

// The checked build confirms that the units cover the cells 1..ncells in order, each holding
// its bands whole, and that every active neighbour of a cell lies in its unit or the next to it
// on either side.
void check_sweep_units([[maybe_unused]] int ncells, [[maybe_unused]] View1<const int> ncface,
                       [[maybe_unused]] View2<const int> cell2cell, [[maybe_unused]] View1<const SweepUnit> units,
                       [[maybe_unused]] View1<const SweepBand> bands) {
#ifdef TAV_BOUNDS_CHECK
  if (units.size() == 0) return;
  std::vector<int> unit(static_cast<std::size_t>(ncells) + 1, 0);
  int next = 1;
  for (int j = 1; j <= units.size(); ++j) {
    const SweepUnit& u = units(j);
    if (u.first != next || u.last < u.first || u.b0 < 1 || u.b1 < u.b0 || u.b1 > bands.size() + 1)
      throw std::logic_error("level sweep unit " + std::to_string(j) + " does not follow the cells or the bands");
    for (int k = u.b0; k < u.b1; ++k)
      if (bands(k).i0 < u.first || bands(k).i0 + bands(k).rows * bands(k).len - 1 > u.last)
        throw std::logic_error("level sweep unit " + std::to_string(j) + " does not hold band " + std::to_string(k));
    for (int i = u.first; i <= u.last; ++i) unit[static_cast<std::size_t>(i)] = j;
    next = u.last + 1;
  }
  if (next != ncells + 1) throw std::logic_error("level sweep units do not cover the cells");
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb >= 1 && nb <= ncells &&
          std::abs(unit[static_cast<std::size_t>(nb)] - unit[static_cast<std::size_t>(i)]) > 1)
        throw std::logic_error("level sweep units short of the neighbours of cell " + std::to_string(i));
    }
#endif
}

}  // namespace

SolvSweeps semi_level_sweeps(const SolvConn& c, View1<const SweepRun> runs, int nmin, int nmax, real tol, real rel,
                             View2<const real> acoef, View1<const real> ap, View1<const real> su, View1<real> p,
                             View1<const SweepBand> bands, View1<const SweepPiece> pieces,
                             View1<const SweepUnit> units) {
  SolvSweeps r;
  if (c.ncells < 1) {
    r.converged = true;
    return r;
  }
  check_sweep_runs(c.ncells, c.ncface, c.cell2cell, runs);
  check_sweep_bands(c.ncells, c.ncface, c.cell2cell, bands, pieces);
  check_sweep_units(c.ncells, c.ncface, c.cell2cell, units, bands);
  detail::check_index(1, c.ncellsD, p.lbound(), p.ubound());
  check_cells(su, 1, c.ncells);
  check_cells(ap, 1, c.ncells);
  real* const pp = p.data() - p.lbound();  // pp[i] is p(i)
  const real* const sp = at0(su);
  const real* const app = at0(ap);
  const int nfa = acoef.size(1);
  // One sweep over the cells of unit u (all of them for the whole grid); with Test
  // (std::true_type) it also finds whether every change stays within the tolerance, and the
  // largest change, into acc. The sweeps before the nmin-th cannot end the solve and their largest
  // change is overwritten, so they go without the test (the same levels).
  auto walk = [&](auto test, SweepAcc& acc, const SweepUnit& u) {
    constexpr bool kTest = decltype(test)::value;
    // Each loop below keeps its own test (the tolerances, whether every change so far is within
    // them, the largest change) in registers and adds it to acc at its end. In acc itself the
    // largest change would go to memory and back at every cell: a real that, as far as the
    // compiler knows, the stores of the levels might overwrite. Whether every change is within the
    // tolerance and the largest change do not depend on the order of the cells.
    struct Local {
      real tol, rel;
      bool within;
      real big;
    };
    auto local = [&] { return Local{tol, rel, true, 0.0f}; };
    auto merge = [&](const Local& t) {
      if constexpr (kTest) {
        acc.within = acc.within && t.within;
        acc.big = std::max(acc.big, t.big);
      }
    };
    // The update of cell i from the neighbour sum s, as in the table sweep, into the test t.
    // put: the same for a level x with its source and diagonal.
    auto put = [](Local& t, real& x, real sx, real ax, real s) __attribute__((always_inline)) {
      const real v = (s + sx) / ax;
      if constexpr (kTest) {
        const real d = std::fabs(v - x);
        t.within &= d <= t.tol + t.rel * std::fabs(v);
        t.big = std::max(t.big, d);
      }
      x = v;
      return v;
    };
    auto update = [&](Local& t, int i, real s) { return put(t, pp[i], sp[i], app[i], s); };
    auto tables = [&](int first, int last) {
      Local t = local();
      for (int i = first; i <= last; ++i) {
        real s = 0.0f;
        const int nf = c.ncface(i);
        for (int k = 1; k <= nf; ++k) s += acoef(k, i) * pp[c.cell2cell(k, i)];
        update(t, i, s);
      }
      merge(t);
    };
    // Cells i0 .. i0+m-1 of a run of cells with four faces, the common case, with the strides in
    // registers and the coefficients read by stride. Face KW (0..3) leads to the cell before,
    // whose new level the loop keeps in a register from the cell before rather than reading back
    // what it stored: the same value, without the wait for the store (each cell waits on the one
    // before it). KW -1: no face leads to the cell before.
    auto run4 = [&](const int* st, int i0, int m, auto kw) {
      constexpr int KW = decltype(kw)::value;
      const int s1 = st[0], s2 = st[1], s3 = st[2], s4 = st[3];
      const real* a = face_at(acoef, 1, i0, m);
      detail::check_index(1, 4, acoef.lbound(1), acoef.ubound(1));
      real last = KW >= 0 ? pp[i0 - 1] : 0.0f;  // the level of the cell before
      Local t = local();
      // Unrolled: the loop's own count and test once for four cells.
#pragma GCC unroll 4
      for (int i = i0; i < i0 + m; ++i, a += nfa) {
        real s = 0.0f;
        s += a[0] * (KW == 0 ? last : pp[i + s1]);
        s += a[1] * (KW == 1 ? last : pp[i + s2]);
        s += a[2] * (KW == 2 ? last : pp[i + s3]);
        s += a[3] * (KW == 3 ? last : pp[i + s4]);
        last = update(t, i, s);
      }
      merge(t);
    };
    // Steps t0 .. t0+m-1 of R stretches of a band, len cells apart, their cells with four faces
    // at the strides st: the same sums and updates as run4 for each stretch, along the band's
    // diagonals. The cell of step t in stretch q reads the new levels of the cell before it (t-1
    // in stretch q) and of the same step in the stretch before (t in stretch q-1), and the old ones
    // of the cell after and of the stretch after; the cells of one diagonal, t + q the same, read
    // none of each other's levels, so diagonal e updates every cell with t + q = e (from the last
    // stretch to the first) before the next: R independent chains next to each other in the
    // instruction stream, each cell reading the same new and old levels as in the sweep cell by
    // cell (a face that the band allows leads from stretch q to a step no later in a later
    // stretch, or no earlier in an earlier one, so it crosses the diagonals the same way). The pieces
    // before and after come before and after the whole piece, as in the sweep cell by cell.
    // Face KW (0..3, -1 none) leads to the cell before and KS (0..3, -1 none) to the stretch before
    // (stride -len); their new levels come from the registers that hold them (last[q] and, for
    // every stretch but the first, last[q - 1] of the diagonal before, not yet replaced as the
    // stretches go from the last to the first): the same values, without the wait for the store.
    auto band4 = [&](const int* st, int i0, int len, int t0, int m, auto rows, auto kw, auto ks, auto pk) {
      constexpr int R = decltype(rows)::value;
      constexpr int KW = decltype(kw)::value;
      constexpr int KS = decltype(ks)::value;
      const std::ptrdiff_t s1 = st[0], s2 = st[1], s3 = st[2], s4 = st[3];
      detail::check_index(1, 4, acoef.lbound(1), acoef.ubound(1));
      face_at(acoef, 1, i0 + t0, m);
      face_at(acoef, 1, i0 + (R - 1) * len + t0, m);
#ifdef TAV_BOUNDS_CHECK
      if (KS >= 0 && st[KS] != -len) throw std::logic_error("level sweep band: no face to the stretch before");
#endif
      // The coefficients of cell c at ac[nfa c].
      const real* const ac = &acoef(1, 1) - static_cast<std::ptrdiff_t>(nfa);
      real last[R];
      for (int q = 0; q < R; ++q) last[q] = KW >= 0 ? pp[i0 + q * len + t0 - 1] : 0.0f;
      Local t = local();
      // Cell of step t0 + e - q in stretch q: c0 + e + q (len - 1).
      const std::ptrdiff_t c0 = i0 + t0, lm = len - 1;
      // With four coefficients a cell (the common case), every value of cell c is addressed from
      // the address x of its level p(c) alone: its source and diagonal a fixed distance on (dsp,
      // dap bytes), its neighbours' levels x + 4 stride, and its coefficients at 4 x + dac, four
      // times as far apart as the levels. x is hidden from the compiler at each cell, so that it
      // cannot split the addresses into a pointer per stretch and array (five for each of the
      // rows, more than the registers hold, which it would keep on the stack and load back at
      // every cell); one address a stretch stays in a register instead. The same values.
      constexpr bool packed = decltype(pk)::value;
      const std::uintptr_t pa = reinterpret_cast<std::uintptr_t>(pp);
      std::uintptr_t dsp = reinterpret_cast<std::uintptr_t>(sp) - pa;
      std::uintptr_t dap = reinterpret_cast<std::uintptr_t>(app) - pa;
      std::uintptr_t dac = reinterpret_cast<std::uintptr_t>(ac) - 4 * pa;
      asm("" : "+r"(dsp), "+r"(dap), "+r"(dac));
      std::uintptr_t xa[R];
      for (int q = 0; q < R; ++q) xa[q] = pa + 4 * static_cast<std::uintptr_t>(c0 + q * lm);
      const std::uintptr_t sb[4] = {4 * static_cast<std::uintptr_t>(s1), 4 * static_cast<std::uintptr_t>(s2),
                                    4 * static_cast<std::uintptr_t>(s3), 4 * static_cast<std::uintptr_t>(s4)};
      // Inlined, so that last[] stays in registers.
      auto cell = [&](auto qc, std::ptrdiff_t e) __attribute__((always_inline)) {
        constexpr int q = decltype(qc)::value;
        if constexpr (packed) {
          std::uintptr_t x = xa[q] + 4 * static_cast<std::uintptr_t>(e);
          asm("" : "+r"(x));
          auto val = [](std::uintptr_t a) __attribute__((always_inline)) { return *reinterpret_cast<const real*>(a); };
          auto nb = [&](int k) __attribute__((always_inline)) {
            if (KW == k) return last[q];
            if (KS == k && q > 0) return last[q > 0 ? q - 1 : 0];
            return val(x + sb[k]);
          };
          const std::uintptr_t a = 4 * x + dac;
          real s = 0.0f;
          s += val(a) * nb(0);
          s += val(a + 4) * nb(1);
          s += val(a + 8) * nb(2);
          s += val(a + 12) * nb(3);
          last[q] = put(t, *reinterpret_cast<real*>(x), val(x + dsp), val(x + dap), s);
          return;
        }
        const std::ptrdiff_t c = c0 + e + q * lm;
        real* const xq = pp + c;
        const real* const aq = ac + nfa * c;
        auto nb = [&](int k, std::ptrdiff_t sk) __attribute__((always_inline)) {
          if (KW == k) return last[q];
          if (KS == k && q > 0) return last[q > 0 ? q - 1 : 0];
          return xq[sk];
        };
        real s = 0.0f;
        s += aq[0] * nb(0, s1);
        s += aq[1] * nb(1, s2);
        s += aq[2] * nb(2, s3);
        s += aq[3] * nb(3, s4);
        last[q] = put(t, *xq, sp[c], app[c], s);
      };
      // The stretches from the last to the first, each where its step lies within the piece.
      auto diagonal = [&](std::ptrdiff_t e, auto whole) __attribute__((always_inline)) {
        [&]<int... Q>(std::integer_sequence<int, Q...>) __attribute__((always_inline)) {
          ((decltype(whole)::value || (e - (R - 1 - Q) >= 0 && e - (R - 1 - Q) < m)
                ? cell(std::integral_constant<int, R - 1 - Q>{}, e)
                : void()),
           ...);
        }(std::make_integer_sequence<int, R>{});
      };
      const std::ptrdiff_t ne = m + R - 1, head = std::min<std::ptrdiff_t>(R - 1, ne);
      std::ptrdiff_t e = 0;
      for (; e < head; ++e) diagonal(e, std::false_type{});
      for (; e < m; ++e) diagonal(e, std::true_type{});
      for (; e < ne; ++e) diagonal(e, std::false_type{});
      merge(t);
    };
    // The face leading to the cell before, as a constant for the loops above.
    auto with_kw = [](const int* st, auto f) {
      if (st[0] == -1) f(std::integral_constant<int, 0>{});
      else if (st[1] == -1) f(std::integral_constant<int, 1>{});
      else if (st[2] == -1) f(std::integral_constant<int, 2>{});
      else if (st[3] == -1) f(std::integral_constant<int, 3>{});
      else f(std::integral_constant<int, -1>{});
    };
    // The face leading to the cell of the same step in the stretch before, likewise.
    auto with_ks = [](const int* st, int len, auto f) {
      if (st[0] == -len) f(std::integral_constant<int, 0>{});
      else if (st[1] == -len) f(std::integral_constant<int, 1>{});
      else if (st[2] == -len) f(std::integral_constant<int, 2>{});
      else if (st[3] == -len) f(std::integral_constant<int, 3>{});
      else f(std::integral_constant<int, -1>{});
    };
    auto run = [&](const SweepRun& g, int i0, int m) {
      if (g.nf == 4) {
        with_kw(g.stride, [&](auto kw) { run4(g.stride, i0, m, kw); });
        return;
      }
      Local t = local();
      for (int i = i0; i < i0 + m; ++i) {
        real s = 0.0f;
        for (int k = 1; k <= g.nf; ++k) s += acoef(k, i) * pp[i + g.stride[k - 1]];
        update(t, i, s);
      }
      merge(t);
    };
    // Cells first .. last one after the other: by stride along the runs, the rest by the tables.
    int jr = u.jr;  // the first run not yet passed
    auto cells = [&](int first, int last) {
      int i = first;
      for (; jr <= runs.size() && i <= last; ++jr) {
        const SweepRun& g = runs(jr);
        const int e = g.i0 + g.m - 1;
        if (e < i) continue;
        if (g.i0 > last) break;
        const int b = std::max(g.i0, i), l = std::min(e, last);
        tables(i, b - 1);
        run(g, b, l - b + 1);
        i = l + 1;
        if (l < e) break;  // the rest of this run lies beyond last
      }
      tables(i, last);
    };
    auto band = [&](const SweepBand& b) {
      for (int q = b.first; q < b.first + b.npieces; ++q) {
        const SweepPiece& pc = pieces(q);
        if (pc.nf == 4) {
          with_kw(pc.stride, [&](auto kw) {
            with_ks(pc.stride, b.len, [&](auto ks) {
              auto rows = [&](auto r) {
                if (nfa == 4) band4(pc.stride, b.i0, b.len, pc.t0, pc.m, r, kw, ks, std::true_type{});
                else band4(pc.stride, b.i0, b.len, pc.t0, pc.m, r, kw, ks, std::false_type{});
              };
              if (b.rows == 8) rows(std::integral_constant<int, 8>{});
              else if (b.rows == 4) rows(std::integral_constant<int, 4>{});
              else if (b.rows == 2) rows(std::integral_constant<int, 2>{});
              else
                for (int j = 0; j < b.rows; ++j) run4(pc.stride, b.i0 + j * b.len + pc.t0, pc.m, kw);
            });
          });
        } else {
          for (int t = pc.t0; t < pc.t0 + pc.m; ++t)
            for (int j = 0; j < b.rows; ++j) tables(b.i0 + j * b.len + t, b.i0 + j * b.len + t);
        }
      }
    };
    int i = u.first;
    for (int j = u.b0; j < u.b1; ++j) {
      const SweepBand& b = bands(j);
      cells(i, b.i0 - 1);
      band(b);
      i = b.i0 + b.rows * b.len;
    }
    cells(i, u.last);
  };
  const SweepUnit whole{1, c.ncells, 1, bands.size() + 1, 1};
  auto sweep = [&](auto test) {
    SweepAcc acc;
    walk(test, acc, whole);
    if constexpr (decltype(test)::value) r.change = acc.big;
    return acc.within;
  };
  // The sweeps that always run, min(nmin, nmax), the last of them with the test, one after the
  // other over the units of consecutive cells (cut at set-up, sweep_units): every neighbour of a
  // cell of unit u lies in unit u-1, u or u+1. Sweep s may update unit u once sweep s has
  // passed unit u-1 and sweep s-1 unit u+1, and must before sweep s-1 passes unit u+2 and
  // sweep s+1 unit u-1: at stage j, sweeps 1, 2, .. in turn each update their unit j+1-s. Each
  // cell then reads the same new and old levels as in the sweeps one after the other (the same
  // bits), and the few units in flight stay in the cache for all the sweeps instead of each
  // sweep streaming the whole level equation from memory.
  const int fixed = std::min(nmin, nmax);
  if (fixed > 1 && units.size() > 1) {
    const int nu = units.size();
    SweepAcc acc, none;
    for (int j = 0; j < nu + fixed - 1; ++j)
      for (int s = 0; s < fixed; ++s) {
        const int u = j - s;
        if (u < 0 || u >= nu) continue;
        if (s == fixed - 1) walk(std::true_type{}, acc, units(u + 1));
        else walk(std::false_type{}, none, units(u + 1));
      }
    r.sweeps = fixed;
    r.change = acc.big;
    if (acc.within && r.sweeps >= nmin) {
      r.converged = true;
      return r;
    }
  }
  while (r.sweeps < nmax) {
    ++r.sweeps;
    if (r.sweeps < nmin && r.sweeps < nmax) {
      sweep(std::false_type{});
      continue;
    }
    if (sweep(std::true_type{}) && r.sweeps >= nmin) {
      r.converged = true;
      break;
    }
  }
  return r;
}

SemiPredictIn semi_predict_inputs() {
  FlowVars& f = flow;
  SemiPredictIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.cell2cell = grid.cell2cell;
  in.areap = grid.areap;
  in.h1 = f.state.h1;
  in.u1 = f.state.u1;
  in.v1 = f.state.v1;
  in.fcor = f.settings.fcor;
  in.cfrict = fric.work.cfrict;
  in.uelwc = fric.work.uelwc;
  in.bedslope = fric.work.bedslope;
  in.us = f.work.us;
  in.vs = f.work.vs;
  in.kstot = fric.state.kstot;
  in.mfx = f.work.momflux_x;
  in.mfy = f.work.momflux_y;
  in.smx = f.work.momsum_x;
  in.smy = f.work.momsum_y;
  in.ds = grid.ds;
  in.fnx = grid.fnx;
  in.fny = grid.fny;
  in.rx = grid.rx;
  in.ry = grid.ry;
  in.hk = f.work.hk;
  in.iwet = f.state.iwet;
  in.dt = run.dtime;
  in.hdry = f.settings.hdry;
  in.hmin = f.settings.hmin;
  in.wave_mass_flux = run_with_waves(run.run_mode) && f.settings.wave_mass_flux;
  in.wall_on = fric.settings.wall_on;
  in.wall_factor = fric.settings.wall_factor;
  return in;
}

namespace {

// The predicted unit discharges: in the storage of the face loop's momentum sums where the loop
// keeps them (the predictor reads each cell's sums once, before it writes its discharges, and
// nothing reads the sums after it), else in arrays of their own.
Array1<real>& pred_discharges(bool x) {
  FlowVars& f = flow;
  if (f.work.qx_pred.allocated()) return x ? f.work.qx_pred : f.work.qy_pred;
  return x ? f.work.momsum_x : f.work.momsum_y;
}

}  // namespace

SemiPredictOut semi_predict_outputs() {
  FlowVars& f = flow;
  return SemiPredictOut{f.state.h,  f.state.u,  f.state.v,      f.work.su,           f.work.sv,          f.work.sp,
                        f.work.spu, f.work.spv, fric.work.aux2, pred_discharges(true), pred_discharges(false)};
}

void flow_semi_predict() { semi_predict_cells(semi_predict_inputs(), semi_predict_outputs()); }

namespace {

// The first step whose level equation does not converge, and every hundredth after it, get a
// warning; the step goes on with the level the sweeps left.
void level_not_converged(const SolvSweeps& r) {
  int& n = flow.work.level_unconverged;
  ++n;
  if (n != 1 && n % 100 != 0) return;
  diag_print_warning("Water-level equation not converged", "  Time step:       " + std::to_string(run.flow_nprt),
                     "  Sweeps:          " + std::to_string(r.sweeps) + ", last change of the level " +
                         trim(fmt_es(r.change * flow.settings.gravinv, 10, 3)) + " m",
                     "  Steps not converged so far: " + std::to_string(n),
                     "  Reduce HYDRO_TIMESTEP");
}

}  // namespace

SemiLevelIn semi_level_inputs() {
  FlowVars& f = flow;
  SemiLevelIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.nfuniq = grid.geom_nfuniq;
  in.kfuniq = grid.geom_kfuniq;
  in.cell2cell = grid.cell2cell;
  in.kback = grid.geom_kback;
  in.dsx = grid.dsx;
  in.dsy = grid.dsy;
  in.dsxy = grid.dsxy;
  in.wf = interp.wf;
  in.hk = f.work.hk;
  in.areap = grid.areap;
  in.p1 = f.state.p1;
  in.qx = pred_discharges(true);
  in.qy = pred_discharges(false);
  in.iwet = f.state.iwet;
  in.dt = run.dtime;
  in.grav = f.settings.grav;
  in.runs = f.work.face_runs;
  in.sweep_runs = f.work.sweep_runs;
  return in;
}

void flow_semi_level() {
  FlowVars& f = flow;
  // Ghost cells of the boundary cell strings carry their cell's predicted discharge.
  Array1<real>&qx = pred_discharges(true), &qy = pred_discharges(false);
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& r = bnd.cellstring(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int c = r.cells(j), g = grid.cell2cell(r.faces(j), c);
      qx(g) = qx(c);
      qy(g) = qy(c);
    }
  }
  const SemiLevelIn in = semi_level_inputs();
  semi_level_equation(in, f.work.acoef, f.work.ap, f.work.su);
  for (const BndFluxRec& r : bnd.flux)
    semi_flux_string_level(r.cs_ncells, r.cs_cells, r.cs_faces, in, f.state.flux, f.work.acoef, f.work.ap,
                           f.work.su);
  flow_bnd_semi_implicit();
  const SolvSweeps r = semi_level_sweeps(solv_conn(), f.work.sweep_runs, kLevelSweepsMin, kLevelSweepsMax,
                                         kLevelTol * f.settings.grav, kLevelRel, f.work.acoef, f.work.ap, f.work.su,
                                         f.state.p, f.work.sweep_bands.bands, f.work.sweep_bands.pieces,
                                         f.work.sweep_bands.units);
  if (!r.converged) level_not_converged(r);
  flow_bnd_flux_ghosts_semi();
}

SemiCorrectIn semi_correct_inputs() {
  FlowVars& f = flow;
  SemiCorrectIn in;
  in.ncells = grid.ncells;
  in.nfuniq = grid.geom_nfuniq;
  in.kfuniq = grid.geom_kfuniq;
  in.cell2cell = grid.cell2cell;
  in.kback = grid.geom_kback;
  in.dsx = grid.dsx;
  in.dsy = grid.dsy;
  in.dsxy = grid.dsxy;
  in.wf = interp.wf;
  in.hk = f.work.hk;
  in.p = f.state.p;
  in.zb = grid.state.zb;
  in.h1 = f.state.h1;
  in.qx = pred_discharges(true);
  in.qy = pred_discharges(false);
  in.dpx = f.work.dpx;
  in.dpy = f.work.dpy;
  in.iwet = f.state.iwet;
  in.dt = run.dtime;
  in.gravinv = f.settings.gravinv;
  in.hdry = f.settings.hdry;
  in.hmin = f.settings.hmin;
  in.runs = f.work.face_runs;
  return in;
}

void flow_semi_correct() {
  FlowVars& f = flow;
  semi_correct_cells(semi_correct_inputs(), f.state.h, f.state.eta, f.state.u, f.state.v, f.state.flux);
}

namespace {

// Gradient of the new level: dpx, dpy unlimited, and the elevation gradient kept for the next
// step's second-order reconstruction and for the level-gradient output (and where the explicit
// step keeps it, on grids with joints or polygons); a first-order run without those leaves it.
void semi_level_gradient() {
  FlowVars& f = flow;
  grad_runs_eval(der.opts2, f.work.grad_runs, 0, f.state.p, f.work.dpx, f.work.dpy);
  if (f.settings.explicit_order != 2 && !out.settings.wsegrad_on && grid.ncelljoint == 0 && grid.ncellpoly == 0) return;
  const real gi = f.settings.gravinv;
  for (int i = 1; i <= grid.ncells; ++i) {
    f.work.detax(i) = f.work.dpx(i) * gi;
    f.work.detay(i) = f.work.dpy(i) * gi;
  }
}

}  // namespace

void flow_step_semi(const StepHooks& hooks) {
  FlowVars& f = flow;
  const RiemannFn solver = riemann_select(f.settings.riemann_solver);
  const bool second = f.settings.explicit_order == 2;
  flow_step_start_wetdry();
  flow_step_stencils_follow();
  flow_bnd_eval(hooks);
  hook_call(hooks, StepPhase::kWaves, hooks.wave_props);
  if (second && der.limiter > 0) der_grad_lim(f.state.eta, der.limiter, f.work.detax, f.work.detay);
  if (second) flow_faceflux_2nd(solver);
  else flow_faceflux_1st(solver);
  flow_semi_predict();
  flow_bnd_flux_distribute();
  flow_semi_level();
  semi_level_gradient();
  flow_semi_correct();
  flow_bnd_flux_faces();
  flow_wetdry_keep_water();
  flow_bnd_level_ghosts_semi();
  grad_runs_evalvec(der.opts2, f.work.grad_runs, der.limiter, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx,
                    f.work.dvy);
  fric_coef(wave_fric_fields(), fric.settings.manning_each_step);
  flow_eddy_viscosity();
  flow_step_check_finite();
  if (run.flow_nprt % 100 == 0) flow_step_report();
}

}  // namespace tav
