#include "flow/flow_explicit_flux.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "base/bit_select.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_cell_blocks.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/riemann_kernels.hpp"

// The gathers of a run's states into a batch are short copies (a batch at most): left as loops
// they fuse with the face arithmetic beside them, where calls to memcpy would cost more than the
// copies.
#pragma GCC optimize("no-tree-loop-distribute-patterns")

namespace tav {

namespace {

// The face arrays the loops write, and the face viscosity they read, all (nmaxfaces, ncellsD):
// one offset per face side serves the five, so the loop forms it once from the volume flux (with
// its index check) and keeps five pointers where it would keep five views. The momentum fluxes go
// to the whole arrays at the same offsets, or to the window of face columns, at the offset wo
// gives. The face depths may be left out (hk null) where nothing reads them.
struct FaceCols {
  real* flux;
  real* mfx;  // whole x momentum flux array, or the window
  real* mfy;
  real* hk;
  const real* visk;
  const real* wf;
  bool window = false;
  int nf = 0, lo2 = 1;
  int wlast = std::numeric_limits<int>::max();  // last cell with a column of its own in mfx, mfy
  std::ptrdiff_t keep = 0;                      // cell bits dropped by the window: none, or ~(W - 1)
  std::ptrdiff_t spare = 0;                     // the window's spare column
  FaceCols(const FaceFluxOut& o, View2<const real> visk_, View2<const real> wf_, int ncells)
      : flux(o.flux.data()), mfx(o.mfx.data()), mfy(o.mfy.data()), hk(o.hk.data()), visk(visk_.data()),
        wf(wf_.data()), window(o.sumx.size() > 0), nf(o.flux.size(1)), lo2(o.flux.lbound(2)) {
    for (int d = 1; d <= 2; ++d)
      if ((!window && (o.mfx.size(d) != o.flux.size(d) || o.mfy.size(d) != o.flux.size(d) ||
                       o.mfx.lbound(d) != o.flux.lbound(d) || o.mfy.lbound(d) != o.flux.lbound(d))) ||
          (o.hk.data() != nullptr && (o.hk.size(d) != o.flux.size(d) || o.hk.lbound(d) != o.flux.lbound(d))) ||
          visk_.size(d) != o.flux.size(d) || wf_.size(d) != o.flux.size(d) || visk_.lbound(d) != o.flux.lbound(d) ||
          wf_.lbound(d) != o.flux.lbound(d))
        throw std::logic_error("face-flux arrays of different shapes");
    if (!window) return;
    const int w = o.winx.size(2) - 1;
    if (w < 1 || (w & (w - 1)) != 0 || o.winx.size(1) != nf || o.winy.size(1) != nf || o.winy.size(2) != w + 1 ||
        o.sumx.size() < ncells || o.sumy.size() < ncells || o.sumx.lbound() != 1 || o.sumy.lbound() != 1)
      throw std::logic_error("momentum-flux window of another shape");
    mfx = o.winx.data();
    mfy = o.winy.data();
    wlast = ncells;
    keep = ~static_cast<std::ptrdiff_t>(w - 1);
    spare = static_cast<std::ptrdiff_t>(nf) * w;
  }
  // The momentum-flux offset of the face at offset off of the flux arrays, a face of cell c: the
  // same offset for the whole arrays; in the window the column of c, or the spare column for a
  // ghost cell.
  std::ptrdiff_t wo(std::ptrdiff_t off, int c) const {
    return c <= wlast ? off - static_cast<std::ptrdiff_t>(nf) * ((c - lo2) & keep) : spare;
  }
  // The same for a cell known to be active.
  std::ptrdiff_t wo_active(std::ptrdiff_t off, int c) const {
    return off - static_cast<std::ptrdiff_t>(nf) * ((c - lo2) & keep);
  }
  // Writes one face's values to both sides: offsets a and ra as given, b and rb mirrored, the
  // face depth with Hk (always inlined: a call per face would cost more than the stores).
  template <bool Hk = true>
  [[gnu::always_inline]] void store(std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t ra, std::ptrdiff_t rb, real q,
                                    real mx, real my, real h) const {
    flux[a] = q;
    mfx[ra] = mx;
    mfy[ra] = my;
    if constexpr (Hk) hk[a] = h;
    flux[b] = -q;
    mfx[rb] = -mx;
    mfy[rb] = -my;
    if constexpr (Hk) hk[b] = h;
  }
  // The same with the whole momentum-flux arrays.
  [[gnu::always_inline]] void store(std::ptrdiff_t a, std::ptrdiff_t b, real q, real mx, real my, real h) const {
    store(a, b, a, b, q, mx, my, h);
  }
  // Sums the window's momentum fluxes over the faces of cells first .. last, face 1 first, into
  // sx, sy (cells' columns summed as in the whole arrays: the same bits). Stretches whose columns
  // follow one another, of cells of four faces in a window of four, go four cells at a time.
  void window_sums(View1<const int> ncface, int first, int last, View1<real> sx, View1<real> sy) const {
    const int w = static_cast<int>(~keep) + 1;
    for (int c0 = first; c0 <= last;) {
      const int col0 = (c0 - lo2) & (w - 1);
      const int m = std::min(last - c0 + 1, w - col0);  // up to the end of the window
      const real* x = mfx + static_cast<std::ptrdiff_t>(nf) * col0;
      const real* y = mfy + static_cast<std::ptrdiff_t>(nf) * col0;
      detail::check_index(1, c0 + m - 1, sx.lbound(), sx.ubound());
      detail::check_index(1, c0 + m - 1, sy.lbound(), sy.ubound());
      real* const ox = sx.data() + (c0 - sx.lbound());
      real* const oy = sy.data() + (c0 - sy.lbound());
      if (nf == 4 && cell_block_has_faces(ncface, c0, m, 4)) {
        face_sums4(x, y, m, ox, oy);
      } else {
        for (int j = 0; j < m; ++j) {
          const int n = ncface(c0 + j);
          real a = 0.0f, b = 0.0f;
          for (int k = 0; k < n; ++k) {
            a += x[nf * j + k];
            b += y[nf * j + k];
          }
          ox[j] = a;
          oy[j] = b;
        }
      }
      c0 += m;
    }
  }
};

// The cell arrays the first-order loop reads, and the neighbour table of the face arrays' shape,
// as pointers indexed by cell number: one view each would hold more than the registers do, and
// the loop would reload its bounds at every access. The shapes are checked once. The face seen
// back may be kept once for all active cells (a Cartesian grid): its column of cell i is column
// max(i - kb_shift, 0) of its storage.
struct CellCols {
  const real *h, *eta, *u, *v;
  const int *iwet, *cell2cell, *kback;
  int lo, nf, lo2;  // the face arrays' lower bounds and first extent
  int kb_shift;     // column shift of the face seen back (the lower bound when one column per cell)
  CellCols(const FaceFluxIn& in, const FaceFluxOut& o)
      : lo(o.flux.lbound(1)), nf(o.flux.size(1)), lo2(o.flux.lbound(2)) {
    const int n = in.h.size(), l = in.h.lbound();
    bool same = in.iwet.size() == n && in.iwet.lbound() == l;
    for (const auto* a : {&in.eta, &in.u, &in.v}) same = same && a->size() == n && a->lbound() == l;
    if (!same) throw std::logic_error("face-flux cell arrays of different shapes");
    for (int d = 1; d <= 2; ++d)
      if (in.cell2cell.size(d) != o.flux.size(d) || in.cell2cell.lbound(d) != o.flux.lbound(d) ||
          in.kback.size(d) != o.flux.size(d) || in.kback.lbound(d) != o.flux.lbound(d))
        throw std::logic_error("face-flux neighbour tables of another shape");
    if (o.flux.lbound(2) != l || o.flux.size(2) != n) throw std::logic_error("face arrays of another cell count");
    h = in.h.data() - l;
    eta = in.eta.data() - l;
    u = in.u.data() - l;
    v = in.v.data() - l;
    iwet = in.iwet.data() - l;
    cell2cell = in.cell2cell.data();
    kback = in.kback.data();
    kb_shift = in.kback.shift();
  }
  // Offset of face k of cell i in the face arrays (indices checked in the test build).
  std::ptrdiff_t at(int k, int i) const {
    detail::check_index(1, k, lo, lo + nf - 1);
    return static_cast<std::ptrdiff_t>(k - lo) + static_cast<std::ptrdiff_t>(nf) * (i - lo2);
  }
  // The face through which the neighbour across face k sees cell i back.
  int back(int k, int i) const { return kback[at(k, lo2 + std::max(i - kb_shift, 0))]; }
};

// What the first-order loop needs to sum the volume fluxes of the cells it has passed and to test
// the outflow limit on them, as pointers indexed by cell number.
struct OutflowSums {
  real* sq;           // each cell's volume fluxes summed [m^3/s]
  const real* hold;   // depth the cell holds at the start of the step [m]
  const real* area;   // cell area [m^2]
  WdContinuity c;
  real dt;
};

// Sums over the faces of the m cells from first, whose flux columns (nf entries each) start at q,
// NF faces each (0: as many as ncface gives), face 1 first: the volume flux into t.sq as the
// update adds it, and the outflow and inflow as the outflow limit adds them, with that limit's
// test on them (the same operations on the same values); 1 when some cell gives more water than
// it can. Window (NF = 4): each cell's momentum fluxes too, from its window columns at x, y (four
// entries a cell), summed face 1 first into ox, oy as FaceCols::window_sums sums them, in the same
// walk, so that each cell's columns are read once.
template <int NF, bool Window = false>
int outflow_sums(const real* __restrict q, int nf, View1<const int> ncface, int first, int m, const OutflowSums& t,
                 const real* __restrict x = nullptr, const real* __restrict y = nullptr, real* __restrict ox = nullptr,
                 real* __restrict oy = nullptr) {
  static_assert(!Window || NF == 4, "momentum sums of four-faced cells only");
  // Through local pointers that the compiler knows apart, so that it runs cells side by side.
  real* __restrict sq = t.sq + first;
  const real* __restrict hold = t.hold + first;
  const real* __restrict area = t.area + first;
  const WdContinuity c = t.c;
  const real dt = t.dt;
  int gives = 0;
  for (int j = 0; j < m; ++j) {
    const int n = NF > 0 ? NF : ncface(first + j);
    const real* f = q + static_cast<std::ptrdiff_t>(NF > 0 ? NF : nf) * j;
    real s = 0.0f, o = 0.0f, a = 0.0f, bx = 0.0f, by = 0.0f;
    for (int k = 0; k < n; ++k) {
      const real fk = f[k], gk = -fk;
      s += fk;
      o += select_bits(select_mask(fk < 0.0f), 0.0f, fk);
      a += select_bits(select_mask(gk < 0.0f), 0.0f, gk);
      if constexpr (Window) {
        bx += x[4 * j + k];
        by += y[4 * j + k];
      }
    }
    sq[j] = s;
    if constexpr (Window) {
      ox[j] = bx;
      oy[j] = by;
    }
    const real avail = wd_water_available(c, hold[j], hold[j], 1.0f, area[j], a, dt);
    gives |= static_cast<int>(!(o * dt <= avail));
  }
  return gives;
}

// The volume sums and the outflow test of outflow_sums over cells first .. last, whose faces are
// all written, a block of cells at a time; 1 when some cell gives more water than it can.
inline int volume_sums(const FaceFluxIn& in, const CellCols& cc, const FaceCols& col, const OutflowSums& os, int first,
                       int last) {
  int gives = 0;
  for (int c0 = first; c0 <= last; c0 += kCellBlock) {
    const int m = std::min(kCellBlock, last - c0 + 1);
    detail::check_index(2, c0 + m - 1, in.h.lbound(), in.h.ubound());
    const real* q = col.flux + cc.at(1, c0);
    if (cc.nf == 4 && cell_block_has_faces(in.ncface, c0, m, 4)) gives |= outflow_sums<4>(q, 4, in.ncface, c0, m, os);
    else gives |= outflow_sums<0>(q, cc.nf, in.ncface, c0, m, os);
  }
  return gives;
}

// The sums of each passed cell first .. last: its momentum fluxes from the window into sumx, sumy
// (FaceCols::window_sums) and, given volume, its volume fluxes with the outflow test
// (volume_sums); where both are asked for, stretches of four-faced cells whose window columns
// follow one another go through outflow_sums<4, true>, a block of cells at a time, so that each
// cell's columns are read once. 1 when some cell gives more water than it can.
inline int passed_cell_sums(const FaceFluxIn& in, const CellCols& cc, const FaceCols& col, const OutflowSums& os,
                            bool volume, int first, int last, View1<real> sumx, View1<real> sumy) {
  if (!volume || cc.nf != 4) {
    col.window_sums(in.ncface, first, last, sumx, sumy);
    return volume ? volume_sums(in, cc, col, os, first, last) : 0;
  }
  const int w = static_cast<int>(~col.keep) + 1;
  int gives = 0;
  for (int c0 = first; c0 <= last;) {
    const int col0 = (c0 - col.lo2) & (w - 1);
    const int m = std::min({last - c0 + 1, w - col0, kCellBlock});  // within the window and a block
    if (cell_block_has_faces(in.ncface, c0, m, 4)) {
      detail::check_index(2, c0 + m - 1, in.h.lbound(), in.h.ubound());
      detail::check_index(1, c0 + m - 1, sumx.lbound(), sumx.ubound());
      detail::check_index(1, c0 + m - 1, sumy.lbound(), sumy.ubound());
      gives |= outflow_sums<4, true>(col.flux + cc.at(1, c0), 4, in.ncface, c0, m, os,
                                     col.mfx + static_cast<std::ptrdiff_t>(4) * col0,
                                     col.mfy + static_cast<std::ptrdiff_t>(4) * col0, sumx.data() + (c0 - sumx.lbound()),
                                     sumy.data() + (c0 - sumy.lbound()));
    } else {
      col.window_sums(in.ncface, c0, c0 + m - 1, sumx, sumy);
      gives |= volume_sums(in, cc, col, os, c0, c0 + m - 1);
    }
    c0 += m;
  }
  return gives;
}

// The face viscosity [m^2/s] of the face at offset a of cell i toward nb, whose neighbour weight is
// w: read from the face array, or formed from the cell values as the eddy viscosity forms the face
// array (the same operations on the same values).
struct VisFaces {
  const real* visk;
  real operator()(std::ptrdiff_t a, int, int, real) const { return visk[a]; }
};
struct VisCells {
  const real* vis;  // indexed by cell number
  const std::uint8_t* wet;
  real operator()(std::ptrdiff_t, int i, int nb, real w) const {
    const real lin = (1.0f - w) * vis[i] + w * vis[nb];
    // By a select, so that a loop of faces runs side by side.
    return select_bits(select_mask((wet[i] == 1) & (wet[nb] == 1)), lin, 0.0f);
  }
};

// The checked build compares a stretch of n cells from i0 of run r, face position q, with the
// neighbour tables.
inline void check_run([[maybe_unused]] const CellCols& cc, [[maybe_unused]] const FaceRun& r, [[maybe_unused]] int q,
                      [[maybe_unused]] int i0, [[maybe_unused]] int n) {
#ifdef TAV_BOUNDS_CHECK
  for (int m = 0; m < n; ++m) {
    const std::ptrdiff_t a = cc.at(r.k[q], i0 + m);
    if (cc.cell2cell[a] != i0 + m + r.stride[q] || cc.back(r.k[q], i0 + m) != r.kb[q])
      throw std::logic_error("face run of cell " + std::to_string(i0 + m) + " does not match the grid");
  }
#endif
}

// True when both sides of face position q are wet for each of the n cells from i0 of run r (which
// the checked build compares with the neighbour tables first).
inline bool run_wet(const CellCols& cc, const FaceRun& r, int q, int i0, int n) {
  check_run(cc, r, q, i0, n);
  const int s = r.stride[q];
  int wet = 1;
  for (int m = 0; m < n; ++m) wet &= static_cast<int>(cc.iwet[i0 + m] * cc.iwet[i0 + m + s] != 0);
  return wet != 0;
}

// Faces gathered per batch: the batch's arrays stay in the first-level cache.
constexpr int kBatch = 64;
using Batch = riemann_kernels::FaceBatch<kBatch>;

// HLL's batch kernel, by a type of its own so that a loop can solve its faces as it forms them.
struct HllKernel {
  void operator()(Batch& b, int n, const RiemannConst& rc) const { riemann_kernels::hll_batch(b, n, rc); }
};

// The owned faces of a run of whole cells, listed before their states are read: the cell and its
// neighbour, the face and the face seen back, and the two offsets in the face arrays. Listing
// them in a loop of their own keeps the table look-ups apart from the state gather, so that
// neither loop holds more values than the registers do.
struct FaceList {
  int c[kBatch], nb[kBatch], k[kBatch], kb[kBatch];
  std::ptrdiff_t a[kBatch], b[kBatch];
  int n = 0;
  // Lists the owned faces of cells i, i+1, ... up to ncells, as many whole cells as fit, and at
  // most a batch of cells (cells that own no face included); returns the first cell not listed.
  int fill(const CellCols& cc, View1<const int> nfuniq, View2<const int> kfuniq, int i, int ncells) {
    n = 0;
    for (const int i1 = i + kBatch; i <= ncells && i < i1; ++i) {
      const int nfi = nfuniq(i);
      if (n + nfi > kBatch) break;
      for (int j = 1; j <= nfi; ++j) {
        const int kf = kfuniq(j, i);
        const std::ptrdiff_t oa = cc.at(kf, i);
        const int nbr = cc.cell2cell[oa];
        const int kbk = cc.back(kf, i);
        c[n] = i;
        nb[n] = nbr;
        k[n] = kf;
        kb[n] = kbk;
        a[n] = oa;
        b[n] = cc.at(kbk, nbr);
        ++n;
      }
    }
    return i;
  }
  // Lists face k of the n cells i0 .. i0+n-1 (n at most a batch), their neighbours and the faces
  // seen back through the tables.
  void fill_face(const CellCols& cc, int k, int i0, int cells) {
    for (int m = 0; m < cells; ++m) {
      const int i = i0 + m;
      const std::ptrdiff_t oa = cc.at(k, i);
      const int nbr = cc.cell2cell[oa];
      const int kbk = cc.back(k, i);
      c[m] = i;
      nb[m] = nbr;
      this->k[m] = k;
      kb[m] = kbk;
      a[m] = oa;
      b[m] = cc.at(kbk, nbr);
    }
    n = cells;
  }
  // Lists face position q of the n cells i0 .. i0+n-1 of run r (n at most a batch), their
  // neighbours and offsets by stride.
  void fill_run(const CellCols& cc, const FaceRun& r, int q, int i0, int cells) {
    const int s = r.stride[q];
    const std::ptrdiff_t a0 = cc.at(r.k[q], i0), b0 = cc.at(r.kb[q], i0 + s);
    for (int m = 0; m < cells; ++m) {
      c[m] = i0 + m;
      nb[m] = i0 + m + s;
      k[m] = r.k[q];
      kb[m] = r.kb[q];
      a[m] = a0 + static_cast<std::ptrdiff_t>(cc.nf) * m;
      b[m] = b0 + static_cast<std::ptrdiff_t>(cc.nf) * m;
    }
    n = cells;
  }
};

// The wet faces of a batch with what each needs besides its Riemann flux: its two offsets (and
// those of its momentum fluxes, the same unless the first-order loop sets them to the window's),
// length, face depth and viscous momentum fluxes.
struct WetBatch {
  Batch fb;
  std::ptrdiff_t a[kBatch], b[kBatch], ra[kBatch], rb[kBatch];
  real d[kBatch], hk[kBatch], vx[kBatch], vy[kBatch];
  int n = 0;
  // Adds a face with left and right states (depth, level, velocity), normal, offsets, length,
  // face depth and viscous fluxes; true when the batch is full.
  bool add(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
           std::ptrdiff_t oa, std::ptrdiff_t ob, real ds, real h, real visx, real visy) {
    put(n, hL, hR, etaL, etaR, uL, uR, vL, vR, nx, ny, oa, ob, ds, h, visx, visy);
    return ++n == kBatch;
  }
  // The same face as entry m (a loop filling the batch side by side; it sets n itself).
  void put(int m, real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
           std::ptrdiff_t oa, std::ptrdiff_t ob, real ds, real h, real visx, real visy) {
    put_face(m, hL, hR, etaL, etaR, uL, uR, vL, vR, nx, ny, ds, h, visx, visy);
    a[m] = oa;
    b[m] = ob;
    ra[m] = oa;
    rb[m] = ob;
  }
  // Entry m's states, normal, length, face depth and viscous fluxes, without its offsets (a batch
  // of consecutive cells' faces, whose offsets follow from the first).
  void put_face(int m, real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                real ds, real h, real visx, real visy) {
    put_states(m, hL, hR, etaL, etaR, uL, uR, vL, vR, h, visx, visy);
    fb.nx[m] = nx;
    fb.ny[m] = ny;
    d[m] = ds;
  }
  // The same without the normal and the length, for a loop that holds them for all its faces.
  void put_states(int m, real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real h, real visx,
                  real visy) {
    fb.hL[m] = hL;
    fb.hR[m] = hR;
    fb.etaL[m] = etaL;
    fb.etaR[m] = etaR;
    fb.uL[m] = uL;
    fb.uR[m] = uR;
    fb.vL[m] = vL;
    fb.vR[m] = vR;
    hk[m] = h;
    vx[m] = visx;
    vy[m] = visy;
  }
  // Solves the faces gathered and writes them: the advective flux per unit length times the face
  // length, less the viscous flux, and with Hk the face depth.
  template <bool Hk = true, class BatchSolver>
  void finish(BatchSolver& solver, const RiemannConst& rc, const FaceCols& col) {
    solver(fb, n, rc);
    for (int m = 0; m < n; ++m)
      col.store<Hk>(a[m], b[m], ra[m], rb[m], fb.f0[m] * d[m], fb.f1[m] * d[m] - vx[m], fb.f2[m] * d[m] - vy[m],
                    hk[m]);
    n = 0;
  }
  // The same for a batch of consecutive cells' faces of one position, whose offsets follow from
  // the first ones by the face arrays' first extent nf (not listed).
  // The fluxes are formed side by side first, then written (the stride known to the compiler
  // for four faces a column).
  // The faces are those of cells i0 .. i0+n-1 toward their neighbours s places on, all active,
  // whose momentum fluxes go to the window's columns when the loop keeps one.
  template <bool Hk = true, class BatchSolver>
  void finish_run(BatchSolver& solver, const RiemannConst& rc, const FaceCols& col, std::ptrdiff_t a0,
                  std::ptrdiff_t b0, int nf, int i0, int s) {
    solver(fb, n, rc);
    for (int m = 0; m < n; ++m) {
      fb.f0[m] = fb.f0[m] * d[m];
      fb.f1[m] = fb.f1[m] * d[m] - vx[m];
      fb.f2[m] = fb.f2[m] * d[m] - vy[m];
    }
    write_run<Hk>(col, a0, b0, nf, i0, s);
  }
  // The momentum-flux offsets ra0, rb0 of the first face of each side of the n faces of a run
  // batch (as write_run takes them): the window's columns of consecutive cells follow one another
  // up to the window's end, so unless either side's cells wrap around it, the momentum fluxes go
  // by the same stride from the first cell's columns (the offsets wo_active gives, found once);
  // false where they wrap.
  static bool run_offsets(const FaceCols& col, std::ptrdiff_t a0, std::ptrdiff_t b0, int nf, int i0, int s, int n,
                          std::ptrdiff_t& ra0, std::ptrdiff_t& rb0) {
    ra0 = a0;
    rb0 = b0;
    if (!col.window) return true;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(nf) * (n - 1);
    ra0 = col.wo_active(a0, i0);
    rb0 = col.wo_active(b0, i0 + s);
    return col.wo_active(a0 + last, i0 + n - 1) == ra0 + last && col.wo_active(b0 + last, i0 + n - 1 + s) == rb0 + last;
  }
  // The writes of finish_run: the face fluxes as they stand in f0, f1, f2 (solved and scaled).
  template <bool Hk = true>
  void write_run(const FaceCols& col, std::ptrdiff_t a0, std::ptrdiff_t b0, int nf, int i0, int s) {
    std::ptrdiff_t ra0, rb0;
    if (!run_offsets(col, a0, b0, nf, i0, s, n, ra0, rb0)) {
      for (int m = 0; m < n; ++m) {
        const std::ptrdiff_t a = a0 + static_cast<std::ptrdiff_t>(nf) * m, b = b0 + static_cast<std::ptrdiff_t>(nf) * m;
        col.store<Hk>(a, b, col.wo_active(a, i0 + m), col.wo_active(b, i0 + m + s), fb.f0[m], fb.f1[m], fb.f2[m],
                      hk[m]);
      }
      n = 0;
      return;
    }
    auto write = [&](auto stride) {
      for (int m = 0; m < n; ++m) {
        const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(stride(nf)) * m;
        col.store<Hk>(a0 + o, b0 + o, ra0 + o, rb0 + o, fb.f0[m], fb.f1[m], fb.f2[m], hk[m]);
      }
    };
    if (nf == 4) write([](int) { return 4; });
    else write([](int q) { return q; });
    n = 0;
  }
};

// Face geometry the loops read, through the views: any grid.
struct GeomViews {
  FaceView ds_, fnx_, fny_, dsxy_, rx_, ry_, rpx_, rpy_;
  explicit GeomViews(const FaceFluxIn& in)
      : ds_(in.ds), fnx_(in.fnx), fny_(in.fny), dsxy_(in.dsxy), rx_(in.rx), ry_(in.ry), rpx_(in.rpx), rpy_(in.rpy) {}
  // Face k of active cell i.
  real ds(int k, int i) const { return ds_(k, i); }
  real fnx(int k, int i) const { return fnx_(k, i); }
  real fny(int k, int i) const { return fny_(k, i); }
  real dsxy(int k, int i) const { return dsxy_(k, i); }
  real rx(int k, int i) const { return rx_(k, i); }
  real ry(int k, int i) const { return ry_(k, i); }
  real rpx(int k, int i) const { return rpx_(k, i); }
  real rpy(int k, int i) const { return rpy_(k, i); }
  // Face k of cell i, which may be a ghost.
  real rx_any(int k, int i) const { return rx_(k, i); }
  real ry_any(int k, int i) const { return ry_(k, i); }
  real rpx_any(int k, int i) const { return rpx_(k, i); }
  real rpy_any(int k, int i) const { return rpy_(k, i); }
};

// Face geometry of a grid of equal cells: one value per face position serves every active cell,
// held in a small table indexed by the face; a ghost cell's own column is read through its view.
struct GeomEqual {
  enum { kDs, kFnx, kFny, kDsxy, kRx, kRy, kRpx, kRpy, kQty };
  GeomViews v;
  int lo, nact;
  real t[kQty][kBatch];
  GeomEqual(const FaceFluxIn& in, int nf) : v(in), lo(in.ds.lbound(1)), nact(in.ncells) {
    const FaceView* src[kQty] = {&v.ds_, &v.fnx_, &v.fny_, &v.dsxy_, &v.rx_, &v.ry_, &v.rpx_, &v.rpy_};
    for (int q = 0; q < kQty; ++q)
      for (int k = lo; k < lo + nf; ++k) t[q][k - lo] = (*src[q])(k, 1);
  }
  real ds(int k, int) const { return t[kDs][k - lo]; }
  real fnx(int k, int) const { return t[kFnx][k - lo]; }
  real fny(int k, int) const { return t[kFny][k - lo]; }
  real dsxy(int k, int) const { return t[kDsxy][k - lo]; }
  real rx(int k, int) const { return t[kRx][k - lo]; }
  real ry(int k, int) const { return t[kRy][k - lo]; }
  real rpx(int k, int) const { return t[kRpx][k - lo]; }
  real rpy(int k, int) const { return t[kRpy][k - lo]; }
  real rx_any(int k, int i) const { return i <= nact ? t[kRx][k - lo] : v.rx_(k, i); }
  real ry_any(int k, int i) const { return i <= nact ? t[kRy][k - lo] : v.ry_(k, i); }
  real rpx_any(int k, int i) const { return i <= nact ? t[kRpx][k - lo] : v.rpx_(k, i); }
  real rpy_any(int k, int i) const { return i <= nact ? t[kRpy][k - lo] : v.rpy_(k, i); }
};

// The set-up both loops share: the views copied into the loop's own frame, where no store through
// them can change them, and the face tables checked against the batch.
struct LoopFrame {
  const FaceFluxIn in;
  const FaceFluxOut out;
  const FaceCols col;
  const CellCols cc;
  // The loop sums the volume fluxes of the cells it has passed and tests the outflow limit on
  // them (FaceFluxIn::hold, FaceFluxOut::sumq given, with the momentum-flux window).
  const bool volume;
  LoopFrame(const FaceFluxIn& in_, const FaceFluxOut& out_)
      : in(in_), out(out_), col(out, in.visk, in.wf, in.ncells), cc(in, out),
        volume(col.window && out.sumq.size() > 0 && in.hold.size() > 0) {
    if (in.kfuniq.size(1) > kBatch) throw std::logic_error("more faces per cell than a face batch holds");
    if (volume) {
      detail::check_index(1, in.ncells, out.sumq.lbound(), out.sumq.ubound());
      detail::check_index(1, in.ncells, in.hold.lbound(), in.hold.ubound());
      detail::check_index(1, in.ncells, in.areap.lbound(), in.areap.ubound());
    }
  }
  // The arrays of the volume sums as pointers indexed by cell number (null without them).
  OutflowSums outflow_sums() const {
    auto base = [this](auto v) { return volume ? v.data() - v.lbound() : nullptr; };
    return OutflowSums{base(out.sumq), base(in.hold), base(in.areap), in.wd, in.dt};
  }
};

// Entry m of batch wb: the wet face k of cell i toward nb at offsets a and b at second order,
// each side reconstructed linearly to the face centre with its own gradient and vector (the
// neighbour's vectors rxr, ryr to the face centre and qx, qy to its viscous point given), its
// depth taken over the face bed, a side left below hmin standing at hmin over the face bed (by
// selects, so that a loop of faces runs side by side), and the viscous flux between the points
// of the two cells offset along the face.
template <class Geom, class Vis>
inline void face_2nd(WetBatch& wb, int m, const FaceFluxIn& in, const CellCols& cc, const FaceCols& col, int i,
                     int nb, int k, std::ptrdiff_t a, std::ptrdiff_t b, real rxr, real ryr, real qx, real qy,
                     const Geom& geom, const Vis& vis) {
  const real hmin = in.hmin;
  const real rxl = geom.rx(k, i), ryl = geom.ry(k, i);
  const real uL = cc.u[i] + in.dux(i) * rxl + in.duy(i) * ryl;
  const real vL = cc.v[i] + in.dvx(i) * rxl + in.dvy(i) * ryl;
  const real eL = cc.eta[i] + in.detax(i) * rxl + in.detay(i) * ryl;
  const real uR = cc.u[nb] + in.dux(nb) * rxr + in.duy(nb) * ryr;
  const real vR = cc.v[nb] + in.dvx(nb) * rxr + in.dvy(nb) * ryr;
  const real eR = cc.eta[nb] + in.detax(nb) * rxr + in.detay(nb) * ryr;
  const real zf = in.zbk(k, i);
  const real dL = eL - zf, dR = eR - zf;
  const bool lowL = dL < hmin, lowR = dR < hmin;
  const real hL = lowL ? hmin : dL, hR = lowR ? hmin : dR;
  const real w = col.wf[a];
  const real hk = (1.0f - w) * hL + w * hR;
  const real cv = hk * vis(a, i, nb, w) * geom.dsxy(k, i);  // viscous conductance [m^3/s]
  const real px = geom.rpx(k, i), py = geom.rpy(k, i);
  const real uP = cc.u[i] + in.dux(i) * px + in.duy(i) * py;
  const real vP = cc.v[i] + in.dvx(i) * px + in.dvy(i) * py;
  const real uN = cc.u[nb] + in.dux(nb) * qx + in.duy(nb) * qy;
  const real vN = cc.v[nb] + in.dvx(nb) * qx + in.dvy(nb) * qy;
  wb.put(m, hL, hR, lowL ? zf + hmin : eL, lowR ? zf + hmin : eR, uL, uR, vL, vR, geom.fnx(k, i), geom.fny(k, i), a,
         b, geom.ds(k, i), hk, cv * (uN - uP), cv * (vN - vP));
  wb.ra[m] = col.wo(a, i);
  wb.rb[m] = col.wo(b, nb);
}

// A cell value carried to a point at offset (rx, ry) from the centre with its gradient (gx, gy):
// c + gx rx + gy ry. An offset component the caller knows to be zero (ZX: rx, ZY: ry) is left
// out, its gradient unread. The value is the same: x + g 0 is x, save that the sum turns a -0
// into +0 when g 0 is +0 (equal values), and that it makes NaN of an infinite or NaN gradient
// where the zero offset gives that gradient no weight.
template <bool ZX, bool ZY>
[[gnu::always_inline]] inline real offset_value(real c, real gx, real gy, real rx, real ry) {
  if constexpr (ZX && ZY) return c;
  else if constexpr (ZX) return c + gy * ry;
  else if constexpr (ZY) return c + gx * rx;
  else return c + gx * rx + gy * ry;
}

// How the faces of one position lie on a grid of equal cells. kX: a face across x, whose normal
// is (+-1, 0), whose centre lies straight along x from both cells' centres (ry zero on both
// sides), and whose viscous points are the cell centres themselves (rpx, rpy zero on both
// sides), as on a Cartesian grid; kY the same across y; kAny any other face.
enum class Axis { kAny, kX, kY };
inline Axis face_axis(real rxl, real ryl, real rxr, real ryr, real px, real py, real qx, real qy, real nx, real ny) {
  if (px != 0.0f || py != 0.0f || qx != 0.0f || qy != 0.0f) return Axis::kAny;
  if (ryl == 0.0f && ryr == 0.0f && ny == 0.0f) return Axis::kX;
  if (rxl == 0.0f && rxr == 0.0f && nx == 0.0f) return Axis::kY;
  return Axis::kAny;
}

// The checked build compares the n face weights from wf0 (nf apart) with a run's weight w.
inline void check_run_weight([[maybe_unused]] const real* wf0, [[maybe_unused]] int nf, [[maybe_unused]] int n,
                             [[maybe_unused]] real w) {
#ifdef TAV_BOUNDS_CHECK
  for (int m = 0; m < n; ++m)
    if (std::bit_cast<std::uint32_t>(wf0[static_cast<std::ptrdiff_t>(nf) * m]) != std::bit_cast<std::uint32_t>(w))
      throw std::logic_error("face weight of a run that does not match the grid");
#endif
}

// The n wet faces of position k (seen back as kb) of the consecutive active cells i0 .. i0+n-1,
// whose neighbours lie s places on, into entries 0 .. n-1 of batch wb: face_2nd's operations in
// its order on the same values, so the same bits, for a grid of equal cells (one geometry for
// the face position on either side). The face weights, viscosities and beds, read by stride, are
// first copied to consecutive buffers; the reconstruction then reads consecutive cells only and
// chooses a low side by select, a loop the compiler runs several faces at a time.
//
// With Hll the faces are also solved with HLL, scaled as finish_run does and written as
// write_run writes them (the same operations on the same values), b0 being the offset of the
// first face seen back and Hk whether the face depths are written. HLL's chain of square roots
// and divisions goes in two passes, each a loop over the batch: the reconstruction with HLL's
// first part (hll_star), whose values wait in the loop's own buffers (the states in the batch),
// then its second part (hll_flux), whose fluxes go to the face arrays as they are formed where
// the run's columns follow one another with four faces a column (else through the batch and
// write_run). Each pass holds fewer values than the fused loop and waits on a shorter chain, so
// that more faces are in flight.
//
// Given wrun (not null), every face of the stretch has the neighbour weight *wrun (the run's
// weight of the face position, FaceRun::wsame), which then is not read face by face.
//
// The faces of a Cartesian grid lie across x or across y (face_axis): a face across x has its
// centre straight along x from both cells' centres and its viscous points at the centres, so
// that the reconstruction reads and weighs only the x gradients at the face centre and the
// centre values at the viscous points, and HLL leaves out the normal's zero component. That
// skips terms x + g 0 of the plain form: the same values, save that such a term turns a sum of
// -0 into +0 (the flux values are equal, their bits may not be), and that a gradient that is
// not finite is not carried into a face where it has no weight (a state that is not finite is:
// the step stops on it all the same).
template <bool Hll = false, bool Hk = true, class Vis>
inline void face_2nd_run(WetBatch& wb, const FaceFluxIn& in, const CellCols& cc, const FaceCols& col, int i0, int n,
                         int s, int k, int kb, std::ptrdiff_t a0, std::ptrdiff_t b0, const GeomEqual& geom,
                         const Vis& vis, const real* wrun) {
  real w[kBatch], vk[kBatch], zb[kBatch];
  // HLL's first part of each face (celerities, normal velocities, star depth) between the passes.
  real cl[kBatch], cr[kBatch], unl[kBatch], unr[kBatch], hs[kBatch];
  const int nf = cc.nf;
  detail::check_index(2, i0 + n - 1, in.zbk.lbound(2), in.zbk.ubound(2));
  const real* zf0 = &in.zbk(k, i0);
  const int nz = in.zbk.size(1);
  const real* wf0 = col.wf + a0;
  // With four faces a column (quadrilaterals), the stride is known to the compiler, which then
  // gathers several faces at a time. The face viscosity is read from the face array or formed
  // from the two cells' values (Vis), from the weight just gathered.
  auto gather = [&](auto stride, auto weight) {
    for (int m = 0; m < n; ++m) {
      const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(stride(nf)) * m;
      w[m] = weight(o);
      vk[m] = vis(a0 + o, i0 + m, i0 + m + s, w[m]);
      zb[m] = zf0[static_cast<std::ptrdiff_t>(stride(nz)) * m];
    }
  };
  if (wrun != nullptr) {
    check_run_weight(wf0, nf, n, *wrun);
    const real wr = *wrun;
    if (nf == 4 && nz == 4) gather([](int) { return 4; }, [wr](std::ptrdiff_t) { return wr; });
    else gather([](int q) { return q; }, [wr](std::ptrdiff_t) { return wr; });
  } else if (nf == 4 && nz == 4) {
    gather([](int) { return 4; }, [wf0](std::ptrdiff_t o) { return wf0[o]; });
  } else {
    gather([](int q) { return q; }, [wf0](std::ptrdiff_t o) { return wf0[o]; });
  }
  for (const View1<const real>* a : {&in.dux, &in.duy, &in.dvx, &in.dvy, &in.detax, &in.detay}) {
    detail::check_index(1, i0, a->lbound(), a->ubound());
    detail::check_index(1, i0 + n - 1 + s, a->lbound(), a->ubound());
  }
  auto at = [](View1<const real> a, int i) { return a.data() + (i - a.lbound()); };
  const real *uL0 = cc.u + i0, *vL0 = cc.v + i0, *eL0 = cc.eta + i0;
  const real *uR0 = cc.u + i0 + s, *vR0 = cc.v + i0 + s, *eR0 = cc.eta + i0 + s;
  const real *duxL = at(in.dux, i0), *duyL = at(in.duy, i0), *dvxL = at(in.dvx, i0), *dvyL = at(in.dvy, i0);
  const real *dexL = at(in.detax, i0), *deyL = at(in.detay, i0);
  const real *duxR = duxL + s, *duyR = duyL + s, *dvxR = dvxL + s, *dvyR = dvyL + s;
  const real *dexR = dexL + s, *deyR = deyL + s;
  const real hmin = in.hmin;
  const real rxl = geom.rx(k, i0), ryl = geom.ry(k, i0), rxr = geom.rx(kb, i0), ryr = geom.ry(kb, i0);
  const real px = geom.rpx(k, i0), py = geom.rpy(k, i0), qx = geom.rpx(kb, i0), qy = geom.rpy(kb, i0);
  const real dsxy = geom.dsxy(k, i0), ds = geom.ds(k, i0), nx = geom.fnx(k, i0), ny = geom.fny(k, i0);
  const real grav = in.rc.grav, hdry = in.rc.hdry;
  // The reconstruction of the n faces, the offset components known to be zero (ZX: rx to the face
  // centre on both sides, ZY: ry, ZP: all four components to the viscous points) left out with
  // the gradients they would weigh.
  auto reconstruct = [&](auto zx, auto zy, auto zp) __attribute__((always_inline)) {
    constexpr bool ZX = decltype(zx)::value, ZY = decltype(zy)::value, ZP = decltype(zp)::value;
    // The batch is written only, the cell arrays read only: no entry depends on another.
#pragma GCC ivdep
    for (int m = 0; m < n; ++m) {
      const real uL = offset_value<ZX, ZY>(uL0[m], duxL[m], duyL[m], rxl, ryl);
      const real vL = offset_value<ZX, ZY>(vL0[m], dvxL[m], dvyL[m], rxl, ryl);
      const real eL = offset_value<ZX, ZY>(eL0[m], dexL[m], deyL[m], rxl, ryl);
      const real uR = offset_value<ZX, ZY>(uR0[m], duxR[m], duyR[m], rxr, ryr);
      const real vR = offset_value<ZX, ZY>(vR0[m], dvxR[m], dvyR[m], rxr, ryr);
      const real eR = offset_value<ZX, ZY>(eR0[m], dexR[m], deyR[m], rxr, ryr);
      const real zf = zb[m];
      const real dL = eL - zf, dR = eR - zf;
      const bool lowL = dL < hmin, lowR = dR < hmin;
      const real hL = select_if(lowL, hmin, dL), hR = select_if(lowR, hmin, dR);
      const real hk = (1.0f - w[m]) * hL + w[m] * hR;
      const real cv = hk * vk[m] * dsxy;
      const real uP = offset_value<ZP, ZP>(uL0[m], duxL[m], duyL[m], px, py);
      const real vP = offset_value<ZP, ZP>(vL0[m], dvxL[m], dvyL[m], px, py);
      const real uN = offset_value<ZP, ZP>(uR0[m], duxR[m], duyR[m], qx, qy);
      const real vN = offset_value<ZP, ZP>(vR0[m], dvxR[m], dvyR[m], qx, qy);
      if constexpr (Hll) {
        // The second pass takes the normal and the length of the face position itself.
        wb.put_states(m, hL, hR, select_if(lowL, zf + hmin, eL), select_if(lowR, zf + hmin, eR), uL, uR, vL, vR, hk,
                      cv * (uN - uP), cv * (vN - vP));
        // A face across x (its centre offsets along x only) has the normal (+-1, 0), one across y
        // (0, +-1).
        riemann_kernels::hll_star<ZX, ZY>(hL, hR, uL, uR, vL, vR, nx, ny, grav, cl[m], cr[m], unl[m], unr[m],
                                          hs[m]);
      } else {
        wb.put_face(m, hL, hR, select_if(lowL, zf + hmin, eL), select_if(lowR, zf + hmin, eR), uL, uR, vL, vR, nx,
                    ny, ds, hk, cv * (uN - uP), cv * (vN - vP));
      }
    }
  };
  // The faces of a Cartesian grid: across x or across y, centres straight across.
  const Axis axis = face_axis(rxl, ryl, rxr, ryr, px, py, qx, qy, nx, ny);
  using T = std::true_type;
  using F = std::false_type;
  if (axis == Axis::kX) reconstruct(F{}, T{}, T{});
  else if (axis == Axis::kY) reconstruct(T{}, F{}, T{});
  else reconstruct(F{}, F{}, F{});
  wb.n = n;
  if constexpr (Hll) {
    // The second pass, each face's scaled flux handed to put(m, f0, f1, f2).
    auto solve_axis = [&](auto zx, auto zy, auto put) __attribute__((always_inline)) {
      constexpr bool ZX = decltype(zx)::value, ZY = decltype(zy)::value;
      const Batch& fb = wb.fb;
#pragma GCC ivdep
      for (int m = 0; m < n; ++m) {
        real f0, f1, f2;
        riemann_kernels::hll_flux<ZX, ZY>(fb.hL[m], fb.hR[m], fb.etaL[m], fb.etaR[m], fb.uL[m], fb.uR[m], fb.vL[m],
                                          fb.vR[m], nx, ny, hdry, cl[m], cr[m], unl[m], unr[m], hs[m], f0, f1, f2);
        put(m, f0 * ds, f1 * ds - wb.vx[m], f2 * ds - wb.vy[m]);
      }
    };
    auto solve = [&](auto put) __attribute__((always_inline)) {
      if (axis == Axis::kX) solve_axis(F{}, T{}, put);
      else if (axis == Axis::kY) solve_axis(T{}, F{}, put);
      else solve_axis(F{}, F{}, put);
    };
    std::ptrdiff_t ra0, rb0;
    if (nf == 4 && WetBatch::run_offsets(col, a0, b0, nf, i0, s, n, ra0, rb0)) {
      solve([&](int m, real f0, real f1, real f2) __attribute__((always_inline)) {
        const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(4) * m;
        col.store<Hk>(a0 + o, b0 + o, ra0 + o, rb0 + o, f0, f1, f2, wb.hk[m]);
      });
      wb.n = 0;
    } else {
      solve([&](int m, real f0, real f1, real f2) __attribute__((always_inline)) {
        wb.fb.f0[m] = f0;
        wb.fb.f1[m] = f1;
        wb.fb.f2[m] = f2;
      });
      wb.template write_run<Hk>(col, a0, b0, nf, i0, s);
    }
  }
}

// The face loops with the batch solver and the geometry reader as template arguments. A wet face
// is gathered into the batch, a face with a dry side written at once; a full batch is solved and
// written together. The frame and the geometry table are copied into the loop's own frame, where
// no store of a flux can change them, so that they stay in registers. The second-order loop,
// which reads more per face, first lists the owned faces of a batch of whole cells.
template <bool Hk, class Geom, class Vis, class BatchSolver>
bool faceflux_1st_loop(BatchSolver solver, const LoopFrame& lf_, const Geom& geom_, const Vis& vis_) {
  const LoopFrame lf = lf_;
  const Geom geom = geom_;
  const Vis vis = vis_;
  const FaceFluxIn& in = lf.in;
  const CellCols& cc = lf.cc;
  const FaceCols& col = lf.col;
  const real hmin = in.hmin;
  WetBatch wb;
  // Face k of cell i to its neighbour nb, at offsets a (cell i's side) and b (the neighbour's).
  auto face = [&](int i, int k, int nb, std::ptrdiff_t a, std::ptrdiff_t b) {
    detail::check_index(2, nb, in.h.lbound(), in.h.ubound());
    const std::ptrdiff_t ra = col.wo(a, i), rb = col.wo(b, nb);
    if (cc.iwet[i] * cc.iwet[nb] == 0) {
      col.store<Hk>(a, b, ra, rb, 0.0f, 0.0f, 0.0f, hmin);
      return;
    }
    const real hi = cc.h[i], ui = cc.u[i], vi = cc.v[i];
    const real hn = cc.h[nb], un = cc.u[nb], vn = cc.v[nb];
    const real w = col.wf[a];
    const real hk = (1.0f - w) * hi + w * hn;
    const real cv = hk * vis(a, i, nb, w) * geom.dsxy(k, i);  // viscous conductance [m^3/s]
    const int m = wb.n;
    wb.put(m, hi, hn, cc.eta[i], cc.eta[nb], ui, un, vi, vn, geom.fnx(k, i), geom.fny(k, i), a, b, geom.ds(k, i), hk,
           cv * (un - ui), cv * (vn - vi));
    wb.ra[m] = ra;
    wb.rb[m] = rb;
    if (++wb.n == kBatch) wb.template finish<Hk>(solver, in.rc, col);
  };
  // Every owned face of cell i, its neighbour found through the tables.
  auto cell = [&](int i) {
    const int nfi = in.nfuniq(i);
    for (int j = 1; j <= nfi; ++j) {
      const int k = in.kfuniq(j, i);
      const std::ptrdiff_t a = cc.at(k, i);
      const int nb = cc.cell2cell[a];
      face(i, k, nb, a, cc.at(cc.back(k, i), nb));
    }
  };
  // With the momentum-flux window: every face of the cells up to c is written (the faces waiting
  // in the batch first), so their sums are formed, which frees their columns. The loop comes here
  // at least once a batch of cells, so that no column is reused before it is summed.
  // With the volume sums asked for, the passed cells' flux columns are summed there too, and the
  // outflow limit's test applied to them.
  int summed = 0;
  const bool volume = lf.volume;
  const OutflowSums os = lf.outflow_sums();
  int gives = 0;
  auto complete = [&](int c) {
    if (!col.window) return;
    wb.template finish<Hk>(solver, in.rc, col);
    gives |= passed_cell_sums(in, cc, col, os, volume, summed + 1, c, lf.out.sumx, lf.out.sumy);
    summed = c;
  };
  // Cells first .. last through the tables.
  auto cells = [&](int first, int last) {
    for (int c0 = first; c0 <= last; c0 += kBatch) {
      const int c1 = std::min(last, c0 + kBatch - 1);
      for (int c = c0; c <= c1; ++c) cell(c);
      complete(c1);
    }
  };
  // A run of cells whose neighbours lie at fixed strides: the faces of one position of up to a
  // batch of cells, wet on both sides, are gathered by consecutive loads into a batch of their
  // own; a stretch with a dry cell on either side takes the face-by-face walk. Every face gets the
  // same operations on the same values as in that walk, so the same bits.
  WetBatch rb;
  auto run = [&](const FaceRun& r) {
    for (int j0 = 0; j0 < r.m; j0 += kBatch) {
      const int n = std::min(kBatch, r.m - j0), i0 = r.i0 + j0;
      for (int q = 0; q < r.nf; ++q) {
        const int k = r.k[q], s = r.stride[q];
        const std::ptrdiff_t a0 = cc.at(k, i0), b0 = cc.at(r.kb[q], i0 + s);
        detail::check_index(2, i0 + n - 1 + s, in.h.lbound(), in.h.ubound());
        if (!run_wet(cc, r, q, i0, n)) {
          for (int m = 0; m < n; ++m) face(i0 + m, k, i0 + m + s, a0 + cc.nf * m, b0 + cc.nf * m);
          continue;
        }
        // The faces' viscosity first, in a loop of its own: the gather below then stays a loop
        // that runs side by side whichever way the viscosity is found. The weight wf(a) of the
        // face at offset a: read from the face array, or the one the run's position holds for
        // all its cells (the same value; a grid of equal cells then streams no face array in).
        auto gather = [&](auto wf) {
          real fvis[kBatch];
          for (int m = 0; m < n; ++m) {
            const std::ptrdiff_t a = a0 + cc.nf * m;
            fvis[m] = vis(a, i0 + m, i0 + m + s, wf(a));
          }
          for (int m = 0; m < n; ++m) {
            const int i = i0 + m, nb = i + s;
            detail::check_index(2, nb, in.h.lbound(), in.h.ubound());
            const std::ptrdiff_t a = a0 + cc.nf * m;
            const real hi = cc.h[i], ui = cc.u[i], vi = cc.v[i];
            const real hn = cc.h[nb], un = cc.u[nb], vn = cc.v[nb];
            const real w = wf(a);
            const real hk = (1.0f - w) * hi + w * hn;
            const real cv = hk * fvis[m] * geom.dsxy(k, i);
            rb.put(m, hi, hn, cc.eta[i], cc.eta[nb], ui, un, vi, vn, geom.fnx(k, i), geom.fny(k, i), a,
                   b0 + cc.nf * m, geom.ds(k, i), hk, cv * (un - ui), cv * (vn - vi));
          }
        };
        if ((r.wsame >> q & 1) != 0) {
          const real wq = r.w[q];
          check_run_weight(col.wf + a0, cc.nf, n, wq);
          gather([wq](std::ptrdiff_t) { return wq; });
        } else {
          gather([&col](std::ptrdiff_t a) { return col.wf[a]; });
        }
        // The momentum fluxes' offsets: the same in the whole arrays; in the window, every
        // neighbour of a run being active, its columns.
        if (col.window)
          for (int m = 0; m < n; ++m) {
            rb.ra[m] = col.wo_active(rb.a[m], i0 + m);
            rb.rb[m] = col.wo_active(rb.b[m], i0 + m + s);
          }
        rb.n = n;
        rb.template finish<Hk>(solver, in.rc, col);
      }
      complete(i0 + n - 1);
    }
  };
  int i = 1;
  for (int r = 1; r <= in.runs.size(); ++r) {
    const FaceRun& fr = in.runs(r);
    cells(i, fr.i0 - 1);
    run(fr);
    i = fr.i0 + fr.m;
  }
  cells(i, in.ncells);
  wb.template finish<Hk>(solver, in.rc, col);
  return volume && summed == in.ncells && gives == 0;
}

// True when cell j owns the same faces as cell i, in the same order, each leading to a ghost
// cell for both or to the active cell the same number of places on for both, seen back as the
// same face; at most four faces (what a FaceRun holds).
inline bool same_owned_faces(const FaceFluxIn& in, const CellCols& cc, int i, int j) {
  const int n = in.nfuniq(i);
  if (in.nfuniq(j) != n || n > 4) return false;
  for (int q = 1; q <= n; ++q) {
    const int k = in.kfuniq(q, i);
    if (in.kfuniq(q, j) != k) return false;
    const int ni = cc.cell2cell[cc.at(k, i)], nj = cc.cell2cell[cc.at(k, j)];
    const bool gi = ni > in.ncells, gj = nj > in.ncells;
    if (gi != gj) return false;
    if (!gi && (ni - i != nj - j || cc.back(k, i) != cc.back(k, j))) return false;
  }
  return true;
}

// Faces toward ghost cells break a face run: a row of cells beside a wall, each owning a wall
// face, is no run. Such a stretch of cells i0 .. i0+m-1 whose owned faces follow one pattern
// (same_owned_faces) is walked as a run r of its faces toward active cells, the faces toward
// ghosts (positions gk[0..ng-1]) listed through the tables, formed from the first cell's faces.
struct WallStretch {
  FaceRun r;
  int gk[4] = {};
  int ng = 0;
  void form(const FaceFluxIn& in, const CellCols& cc, int i0, int m) {
    r = FaceRun{};
    r.i0 = i0;
    r.m = m;
    ng = 0;
    for (int q = 1; q <= in.nfuniq(i0); ++q) {
      const int k = in.kfuniq(q, i0);
      const int nb = cc.cell2cell[cc.at(k, i0)];
      if (nb > in.ncells) {
        gk[ng++] = k;
      } else {
        r.k[r.nf] = k;
        r.stride[r.nf] = nb - i0;
        r.kb[r.nf] = cc.back(k, i0);
        ++r.nf;
      }
    }
  }
};

template <bool Hk, class Geom, class Vis, class BatchSolver>
bool faceflux_2nd_loop(BatchSolver solver, const LoopFrame& lf_, const Geom& geom_, const Vis& vis_) {
  const LoopFrame lf = lf_;
  const Geom geom = geom_;
  const Vis vis = vis_;
  const FaceFluxIn& in = lf.in;
  const CellCols& cc = lf.cc;
  const FaceCols& col = lf.col;
  FaceList fl;
  WetBatch wb;
  // The gradients formed as the loop goes (in.grad_walk): before the faces of cells up to c are
  // computed, every cell up to c + W, the window's width; without the window all of them first.
  GradWalk* const walk = in.grad_walk;
  const int ahead_cells = col.window ? static_cast<int>(~col.keep) + 1 : in.ncells;
  auto ahead = [&](int c) {
    if (walk != nullptr) walk->form_to(c + ahead_cells);
  };
  ahead(0);
  // The faces listed, solved in batches.
  auto faces = [&] {
    for (int m = 0; m < fl.n; ++m) {
      const int i = fl.c[m], nb = fl.nb[m], k = fl.k[m], kb = fl.kb[m];
      const std::ptrdiff_t a = fl.a[m], b = fl.b[m];
      detail::check_index(2, nb, in.h.lbound(), in.h.ubound());
      if (cc.iwet[i] * cc.iwet[nb] == 0) {
        col.store<Hk>(a, b, col.wo(a, i), col.wo(b, nb), 0.0f, 0.0f, 0.0f, std::max(cc.h[i], cc.h[nb]));
        continue;
      }
      // The neighbour may be a ghost, whose own geometry its view holds.
      face_2nd(wb, wb.n, in, cc, col, i, nb, k, a, b, geom.rx_any(kb, nb), geom.ry_any(kb, nb), geom.rpx_any(kb, nb),
               geom.rpy_any(kb, nb), geom, vis);
      if (++wb.n == kBatch) wb.template finish<Hk>(solver, in.rc, col);
    }
    wb.template finish<Hk>(solver, in.rc, col);
  };
  // With the momentum-flux window: every face of the cells up to c is written, so their sums are
  // formed, which frees their columns. Both walks below come here at least once a batch of cells
  // (a list holds at most a batch of cells), so that no column is reused before it is summed.
  // With the volume sums asked for, the passed cells' flux columns are summed there too, and the
  // outflow limit's test applied to them, as in the first-order loop.
  int summed = 0;
  const OutflowSums os = lf.outflow_sums();
  int gives = 0;
  auto complete = [&](int c) {
    if (!col.window) return;
    gives |= passed_cell_sums(in, cc, col, os, lf.volume, summed + 1, c, lf.out.sumx, lf.out.sumy);
    summed = c;
  };
  // A run of cells whose neighbours lie at fixed strides: the faces of one position of up to a
  // batch of cells, wet on both sides, are reconstructed from consecutive loads into a batch of
  // their own, a side below hmin raised by a select; a stretch with a dry cell on either side is
  // listed by stride for the face-by-face walk. Every face gets the same operations on the same
  // values as in that walk (a neighbour in a run is active, so its geometry is that of the
  // table), so the same bits.
  // The faces toward ghosts of a stretch beside a wall (positions gk[0..ng-1]) go through the
  // tables with the cells' other faces, before the cells' sums.
  WetBatch rb;
  auto run = [&](const FaceRun& r, const int* gk, int ng) {
    for (int j0 = 0; j0 < r.m; j0 += kBatch) {
      const int n = std::min(kBatch, r.m - j0), i0 = r.i0 + j0;
      ahead(i0 + n - 1);
      for (int q = 0; q < r.nf; ++q) {
        const int k = r.k[q], kb = r.kb[q], s = r.stride[q];
        const real* const wrun = (r.wsame >> q & 1) != 0 ? &r.w[q] : nullptr;
        const std::ptrdiff_t a0 = cc.at(k, i0), b0 = cc.at(kb, i0 + s);
        detail::check_index(2, i0 + n - 1 + s, in.h.lbound(), in.h.ubound());
        if (!run_wet(cc, r, q, i0, n)) {
          fl.fill_run(cc, r, q, i0, n);
          faces();
          continue;
        }
        if constexpr (std::is_same_v<Geom, GeomEqual> && std::is_same_v<BatchSolver, HllKernel>) {
          face_2nd_run<true, Hk>(rb, in, cc, col, i0, n, s, k, kb, a0, b0, geom, vis, wrun);
        } else if constexpr (std::is_same_v<Geom, GeomEqual>) {
          face_2nd_run(rb, in, cc, col, i0, n, s, k, kb, a0, b0, geom, vis, wrun);
          rb.template finish_run<Hk>(solver, in.rc, col, a0, b0, cc.nf, i0, s);
        } else {
          for (int m = 0; m < n; ++m) {
            const int i = i0 + m, nb = i + s;
            face_2nd(rb, m, in, cc, col, i, nb, k, a0 + static_cast<std::ptrdiff_t>(cc.nf) * m,
                     b0 + static_cast<std::ptrdiff_t>(cc.nf) * m, geom.rx(kb, nb), geom.ry(kb, nb), geom.rpx(kb, nb),
                     geom.rpy(kb, nb), geom, vis);
          }
          rb.n = n;
          rb.template finish<Hk>(solver, in.rc, col);
        }
      }
      for (int g = 0; g < ng; ++g) {
        fl.fill_face(cc, gk[g], i0, n);
        faces();
      }
      complete(i0 + n - 1);
    }
  };
  // Cells outside runs are listed through the neighbour tables, save the stretches of at least
  // kFaceRunMin cells beside a wall whose faces follow one pattern, walked as runs.
  // Cells first .. last through the tables, a batch at a time.
  auto tables = [&](int first, int last) {
    for (int i0 = first; i0 <= last;) {
      ahead(i0 + kBatch - 1);
      i0 = fl.fill(cc, in.nfuniq, in.kfuniq, i0, last);
      faces();
      complete(i0 - 1);
    }
  };
  WallStretch ws;
  auto outside = [&](int first, int end) {
    for (int i0 = first; i0 <= end;) {
      // The next such stretch: c .. c+m-1 (c past end where none is left).
      int c = i0, m = 0;
      while (c <= end) {
        m = 1;
        while (c + m <= end && same_owned_faces(in, cc, c, c + m)) ++m;
        if (m >= kFaceRunMin) break;
        c += m;
      }
      tables(i0, c - 1);
      if (c > end) break;
      ws.form(in, cc, c, m);
      run(ws.r, ws.gk, ws.ng);
      i0 = c + m;
    }
  };
  // Without runs (a grid of unequal cells, or the plain walk asked for) every cell goes through
  // the tables.
  if (in.runs.size() == 0) {
    tables(1, in.ncells);
    return lf.volume && summed == in.ncells && gives == 0;
  }
  int i0 = 1;
  for (int r = 1; r <= in.runs.size(); ++r) {
    outside(i0, in.runs(r).i0 - 1);
    run(in.runs(r), nullptr, 0);
    i0 = in.runs(r).i0 + in.runs(r).m;
  }
  outside(i0, in.ncells);
  return lf.volume && summed == in.ncells && gives == 0;
}

// Runs loop(kernel, geom) with the geometry reader the grid allows: the per-position tables on a
// grid of equal cells, the views elsewhere.
template <class Loop>
void with_geom(const LoopFrame& lf, Loop loop) {
  if (lf.in.equal_geom) loop(GeomEqual(lf.in, lf.in.kfuniq.size(1)));
  else loop(GeomViews(lf.in));
}

// Calls loop with the solver as a batch kernel: HLL's own, or the face-by-face form of the
// others (inlined where they are named solvers).
template <class Loop>
void with_kernel(RiemannFn solver, Loop loop) {
  namespace rk = riemann_kernels;
  if (solver == riemann_hll) {
    loop(HllKernel{});
  } else if (solver == riemann_hllc) {
    loop([](Batch& b, int n, const RiemannConst& rc) {
      rk::batch_by_face([](auto&&... a) { rk::hllc(a...); }, b, n, rc);
    });
  } else if (solver == riemann_roe) {
    loop([](Batch& b, int n, const RiemannConst& rc) {
      rk::batch_by_face([](auto&&... a) { rk::roe(a...); }, b, n, rc);
    });
  } else {
    loop([solver](Batch& b, int n, const RiemannConst& rc) { rk::batch_by_face(solver, b, n, rc); });
  }
}

// The face viscosity formed from the cell values of the inputs (given).
VisCells cell_viscosity(const FaceFluxIn& in) {
  if (in.vis.size() != in.h.size() || in.vis.lbound() != in.h.lbound() || in.vis_wet.size() != in.h.size() ||
      in.vis_wet.lbound() != in.h.lbound())
    throw std::logic_error("cell viscosity of another shape");
  return VisCells{in.vis.data() - in.vis.lbound(), in.vis_wet.data() - in.vis_wet.lbound()};
}

}  // namespace

namespace {

// Runs loop(hk, kernel, lf, geom, vis) with every choice the inputs make: whether the face depths
// are stored (hk: std::true_type or std::false_type; without them the loop leaves out their
// stores, a loop of its own rather than a test per face, the depths still weighing the viscous
// fluxes), the batch kernel of the solver, the geometry reader and the face viscosity's source.
// Returns what the loop returns: whether its volume sums stand for the fluxes.
template <class Loop>
bool face_loops(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out, Loop loop) {
  const LoopFrame lf(in, out);
  bool within = false;
  auto loops = [&](const auto& vis) {
    with_geom(lf, [&](const auto& geom) {
      with_kernel(solver, [&](auto kernel) {
        if (out.hk.data() != nullptr) within = loop(std::true_type{}, kernel, lf, geom, vis);
        else within = loop(std::false_type{}, kernel, lf, geom, vis);
      });
    });
  };
  if (in.vis.size() > 0) loops(cell_viscosity(in));
  else loops(VisFaces{lf.col.visk});
  return within;
}

}  // namespace

bool faceflux_1st(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out) {
  return face_loops(solver, in, out, [](auto hk, auto kernel, const LoopFrame& lf, const auto& geom, const auto& vis) {
    return faceflux_1st_loop<decltype(hk)::value>(kernel, lf, geom, vis);
  });
}

bool faceflux_2nd(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out) {
  const bool within =
      face_loops(solver, in, out, [](auto hk, auto kernel, const LoopFrame& lf, const auto& geom, const auto& vis) {
        return faceflux_2nd_loop<decltype(hk)::value>(kernel, lf, geom, vis);
      });
  if (in.grad_walk != nullptr) in.grad_walk->form_to(in.ncells);
  return within;
}

FaceFluxIn faceflux_inputs() {
  const FlowVars& f = flow;
  FaceFluxIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.nfuniq = grid.geom_nfuniq;
  in.kfuniq = grid.geom_kfuniq;
  in.cell2cell = grid.cell2cell;
  in.kback = grid.geom_kback;
  in.ds = grid.ds;
  in.fnx = grid.fnx;
  in.fny = grid.fny;
  in.wf = interp.wf;
  in.dsxy = grid.dsxy;
  in.runs = f.work.face_runs;
  in.equal_geom = grid.ds.compressed() && grid.fnx.compressed() && grid.fny.compressed() && grid.dsxy.compressed() &&
                  grid.rx.compressed() && grid.ry.compressed() && grid.rpx.compressed() && grid.rpy.compressed();
  in.visk = f.work.visk;
  if (f.work.visk_from_cells) {
    in.vis = f.work.vis;
    in.vis_wet = f.work.vis_wet;
  }
  in.h = f.state.h;
  in.eta = f.state.eta;
  in.u = f.state.u;
  in.v = f.state.v;
  in.iwet = f.state.iwet;
  in.hmin = f.settings.hmin;
  in.rc = RiemannConst{f.settings.grav, f.settings.hdry, f.settings.hmin};
  in.rx = grid.rx;
  in.ry = grid.ry;
  in.rpx = grid.rpx;
  in.rpy = grid.rpy;
  in.zbk = grid.state.zbk;
  in.dux = f.work.dux;
  in.duy = f.work.duy;
  in.dvx = f.work.dvx;
  in.dvy = f.work.dvy;
  in.detax = f.work.detax;
  in.detay = f.work.detay;
  // The first-order step starts from the first level (its only stage); each stage of the
  // second-order step from the depths of the state it reads (the first level at the first stage,
  // whose copy they are; the first stage's result at the second).
  if (f.settings.solution_scheme == kSchemeExplicit) {
    in.hold = f.settings.explicit_order == 1 ? f.state.h1 : f.state.h;
    in.areap = grid.areap;
    in.dt = run.dtime;
  }
  return in;
}

FaceFluxOut faceflux_outputs() {
  FlowVars& f = flow;
  const View2<real> hk = f.work.hk_faces == FlowVars::Work::Depths::kAll ? View2<real>(f.work.hk) : View2<real>();
  return FaceFluxOut{f.state.flux,          f.work.momflux_x,      f.work.momflux_y, hk,
                     f.work.momflux_win_x, f.work.momflux_win_y, f.work.momsum_x,  f.work.momsum_y,
                     f.work.fluxsum};
}

void flow_face_depth_plan(bool transport) {
  FlowVars& f = flow;
  using Depths = FlowVars::Work::Depths;
  const bool expl = f.settings.solution_scheme == kSchemeExplicit;
  const bool first_order = expl && f.settings.explicit_order == 1;
  // The second-order step forms its string faces' depths in the loop, from the reconstructed
  // sides: all faces where any reader is, none without.
  if (!expl || transport || fric.settings.wall_on) f.work.hk_faces = Depths::kAll;
  else if (bnd.nstr > 0) f.work.hk_faces = first_order ? Depths::kStrings : Depths::kAll;
  else f.work.hk_faces = Depths::kNone;
  if (f.work.hk_faces == Depths::kNone) f.work.hk.clear();
}

void flow_face_run_weights() { face_runs_weights(flow.work.face_runs, interp.wf); }

void flow_string_face_depths() {
  FlowVars& f = flow;
  View2<real> hk = f.work.hk;
  const View2<const real> wf = interp.wf;
  const View1<const real> h = f.state.h;
  const View1<const int> iwet = f.state.iwet;
  const real hmin = f.settings.hmin;
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& r = bnd.cellstring(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int c = r.cells(j), k = r.faces(j), gh = grid.cell2cell(k, c);
      const real w = wf(k, c);
      const real d = iwet(c) * iwet(gh) == 0 ? hmin : (1.0f - w) * h(c) + w * h(gh);
      hk(k, c) = d;
      hk(grid.geom_kback(k, c), gh) = d;
    }
  }
}

int face_window_cells(int ncells, View1<const int> nfuniq, View2<const int> kfuniq, View2<const int> cell2cell) {
  // Beyond this many columns a window saves little over the whole arrays.
  constexpr int kMaxWindow = 1 << 16;
  int reach = 0;
  for (int i = 1; i <= ncells; ++i)
    for (int j = 1; j <= nfuniq(i); ++j) {
      const int nb = cell2cell(kfuniq(j, i), i);
      // A face owned by the higher-numbered cell would reach a cell already summed.
      if (nb >= 1 && nb < i) return 0;
      if (nb <= ncells) reach = std::max(reach, nb - i);
    }
  // The loop sums the cells it has passed at least once a batch of cells; until then a batch's
  // faces reach up to `reach` cells beyond it.
  if (reach > kMaxWindow - 2 * kBatch) return 0;
  return static_cast<int>(std::bit_ceil(static_cast<unsigned>(reach + 2 * kBatch)));
}

void flow_faceflux_1st(RiemannFn solver) {
  flow.work.fluxsum_ready = faceflux_1st(solver, faceflux_inputs(), faceflux_outputs());
  if (flow.work.hk_faces == FlowVars::Work::Depths::kStrings) flow_string_face_depths();
}
void flow_faceflux_2nd(RiemannFn solver, GradWalk* walk) {
  FaceFluxIn in = faceflux_inputs();
  in.grad_walk = walk;
  flow.work.fluxsum_ready = faceflux_2nd(solver, in, faceflux_outputs());
}

}  // namespace tav
