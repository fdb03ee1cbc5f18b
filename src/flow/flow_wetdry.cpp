#include "flow/flow_wetdry.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_cell_blocks.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_terms.hpp"
#include "structures/struct_vars.hpp"

namespace tav {

namespace {

// Face direction codes of Cartesian and telescoping cells.
constexpr int kNorth = 1, kEast = 2, kSouth = 3, kWest = 4;

// The grid connectivity as the wet/dry kernels read it, unpacked from the grid module once per
// call.
struct WdGrid {
  int ncells, ncellsD;
  View1<const int> ncface, nfuniq;
  View2<const int> cell2cell;
  FaceIntView idir;
  View2<const int> kfuniq;
  FaceIntView kback;
};

WdGrid wd_grid() {
  const GridVars& g = grid;
  return {g.ncells, g.ncellsD, g.ncface, g.geom_nfuniq, g.cell2cell, g.geom_idir, g.geom_kfuniq, g.geom_kback};
}

// Depth and wet flag of cells 1..nd from the water level (as p = g eta) and the bed: wet where
// the depth reaches hdry. A cell wet at the previous level holds the water of its level; a dry
// one, none where its level lies below the bed (no film of hmin is made up for it). An active
// cell dry at the previous level (iwet1 = 0) keeps the water it holds (h on entry): its level
// then only follows its wet neighbours (the pressure correction carries it along for their
// gradients) and decides whether it wets, not how much water it has.
void wd_depth_flags(View1<const real> p, View1<const real> zb, View1<const int> iwet1, View1<real> h,
                    View1<int> iwet, int n, int nd, real gravinv, real hdry) {
  for (int i = 1; i <= nd; ++i) {
    const real d = p(i) * gravinv - zb(i);
    const bool dry = d < hdry;
    iwet(i) = dry ? 0 : 1;
    if (i <= n && iwet1(i) == 0) continue;
    h(i) = dry ? std::max(d, 0.0f) : d;
  }
}

// A wet cell whose own water fell below hdry stays wet while a wet neighbour's level stands
// hdry or more above its bed: that is the level at which it would wet again were it dry, and
// water runs in from there. Without this a cell wetted from no water (its level drops to the
// little it holds) dried at the next step, then wetted again from its neighbour's level, its
// faces opening every other step, and it filled a millimetre or so a step.
void wd_keep_filling(int n, View1<const int> ncface, View2<const int> cell2cell, View1<const real> p,
                     View1<const real> zb, View1<const int> iwet1, View1<int> iwet, real gravinv, real hdry) {
  for (int i = 1; i <= n; ++i) {
    if (iwet1(i) != 1 || iwet(i) != 0) continue;
    const real wets = zb(i) + hdry;  // the level that wets the cell [m]
    const int nf = ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = cell2cell(k, i);
      if (nb >= 1 && nb <= n && iwet(nb) == 1 && p(nb) * gravinv >= wets) {
        iwet(i) = 1;
        break;
      }
    }
  }
}

// Cells wetted from dry start from the water they hold: their level drops to it, so that water
// reaches them only through their faces, which open now.
void wd_wetted_levels(int n, View1<const int> iwet1, View1<const int> iwet, View1<const real> zb,
                      View1<const real> h, View1<real> p, real grav) {
  for (int i = 1; i <= n; ++i)
    if (iwet1(i) == 0 && iwet(i) == 1) p(i) = grav * (zb(i) + h(i));
}

// True when some cell across a face of cell i with direction code `dir` is wet.
bool wet_across(const WdGrid& g, View1<const int> iwet, int i, int dir) {
  const int nf = g.ncface(i);
  for (int k = 1; k <= nf; ++k)
    if (g.idir(k, i) == dir && iwet(g.cell2cell(k, i)) == 1) return true;
  return false;
}

// Two-cell test: true when no cell is wet across the `dir` faces of cell i, nor across the
// `back` faces of each of its neighbours in direction `back` (a strip two cells wide whose
// outer sides are both dry).
bool two_cell_dry(const WdGrid& g, View1<const int> iwet, int i, int dir, int back) {
  if (wet_across(g, iwet, i, dir)) return false;
  const int nf = g.ncface(i);
  for (int k = 1; k <= nf; ++k) {
    if (g.idir(k, i) != back) continue;
    const int nb = g.cell2cell(k, i);
    if (wet_across(g, iwet, nb, back)) return false;
  }
  return true;
}

// Drying depths of the narrow-channel rules [m].
struct NarrowDepths {
  real one_cell, two_cell;
};

// Whether the wet active cell i is to be dried by the narrow-channel rules at the present flags.
// Narrow: one-cell-wide channels stay wet, only a cell without a wet neighbour dries.
template <bool Narrow>
bool narrow_dries(const WdGrid& g, View1<const int> iwet, View1<const real> h, NarrowDepths dd, int i) {
  const int nf = g.ncface(i);
  if (nf == 0) return true;
  int nwet = 0;
  for (int k = 1; k <= nf; ++k) nwet += iwet(g.cell2cell(k, i)) == 1 ? 1 : 0;
  if constexpr (Narrow) {
    return nwet == 0;
  } else {
    // (a) a dead end or an isolated cell
    if (nwet <= 1) return true;
    // (b) one cell wide across x or across y and shallower than the one-cell drying depth
    const real hi = h(i);
    if (hi < dd.one_cell) {
      const bool wet_y = wet_across(g, iwet, i, kNorth) || wet_across(g, iwet, i, kSouth);
      const bool wet_x = wet_across(g, iwet, i, kEast) || wet_across(g, iwet, i, kWest);
      if (!wet_y || !wet_x) return true;
    }
    // (c) two cells wide and shallower than the two-cell drying depth; the strip along x is
    // tested from its northern cell only, its southern cell then falls to rule (b)
    if (hi < dd.two_cell) {
      if (two_cell_dry(g, iwet, i, kNorth, kSouth)) return true;
      if (two_cell_dry(g, iwet, i, kEast, kWest)) return true;
      if (two_cell_dry(g, iwet, i, kWest, kEast)) return true;
    }
    return false;
  }
}

// Narrow-channel rules to a fixed point. Drying is monotone (a cell's rules only get easier to
// meet as cells around it dry), so the cells left wet do not depend on the order in which cells
// are examined: every active cell is examined once, in a sweep, and after that only the cells
// within two faces of a cell that has just dried, as those are the only ones whose rules can have
// changed. A cell ahead of the sweep will be examined by it anyway, so only cells behind it are
// queued. The queue is a ring buffer q of at least ncells entries holding each cell at most once
// (marked in queued, all 0 between calls): the storage is touched only as far as cells dry.
template <bool Narrow>
void wetdry_narrow(const WdGrid& g, View1<int> iwet, View1<const real> h, NarrowDepths dd, View1<std::uint8_t> queued,
                   View1<int> q) {
  const int n = g.ncells;
  if (n <= 0) return;
  int head = 0, count = 0;
  int swept = 0;  // cells 1..swept have been examined by the sweep
  auto push = [&](int c) {
    if (c < 1 || c > swept || queued(c) != 0 || iwet(c) != 1) return;
    queued(c) = 1;
    q((head + count) % n + 1) = c;
    ++count;
  };
  auto examine = [&](int i) {
    if (iwet(i) != 1 || !narrow_dries<Narrow>(g, iwet, h, dd, i)) return;
    iwet(i) = 0;
    const int nf = g.ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = g.cell2cell(k, i);
      push(nb);
      if (nb < 1) continue;
      const int nf2 = g.ncface(nb);
      for (int k2 = 1; k2 <= nf2; ++k2) push(g.cell2cell(k2, nb));
    }
  };
  for (int i = 1; i <= n; ++i) {
    swept = i;
    examine(i);
  }
  while (count > 0) {
    const int i = q(head + 1);
    head = (head + 1) % n;
    --count;
    queued(i) = 0;
    examine(i);
  }
}

// Every wet active cell with two or more dry neighbours, in ascending order (Cartesian and
// telescoping grids). Such cells lie along the wet/dry front, so the list is kept as long as the
// front, not as the grid.
void wetdry_edge_cells(const WdGrid& g, View1<const int> iwet, std::vector<int>& edge) {
  edge.clear();
  for (int i = 1; i <= g.ncells; ++i) {
    if (iwet(i) != 1) continue;
    int ndry = 0;
    const int nf = g.ncface(i);
    for (int k = 1; k <= nf; ++k) ndry += iwet(g.cell2cell(k, i)) == 0 ? 1 : 0;
    if (ndry >= 2) edge.push_back(i);
  }
}

// Newly wetted cells (wet now, dry at the previous level iwet1) start from the mean velocity of
// their wet neighbours, damped by 1/1.25, and the mean eddy viscosity. The sums run over all
// neighbours (dry ones hold what they last had); five Gauss-Seidel passes let the values spread
// along newly wetted strips. list is work storage of at least ncells entries.
void wetdry_new_cells(const WdGrid& g, View1<const int> iwet, View1<const int> iwet1, View1<real> u, View1<real> v,
                      View1<real> vis, View1<int> list) {
  int nnew = 0;
  for (int i = 1; i <= g.ncells; ++i)
    if (iwet(i) == 1 && iwet1(i) == 0) list(++nnew) = i;
  for (int pass = 1; pass <= 5 && nnew > 0; ++pass) {
    for (int m = 1; m <= nnew; ++m) {
      const int i = list(m);
      const int nf = g.ncface(i);
      int nwet = 0;
      real su = 0.0f, sv = 0.0f, svis = 0.0f;
      for (int k = 1; k <= nf; ++k) {
        const int nb = g.cell2cell(k, i);
        nwet += iwet(nb);
        su += u(nb);
        sv += v(nb);
        svis += vis(nb);
      }
      // A wet cell keeps at least one wet neighbour through the narrow-channel rules; without
      // one there is nothing to start from and the cell keeps its values.
      if (nwet == 0) continue;
      const real rn = static_cast<real>(nwet) + 1e-15f;
      u(i) = su / rn / 1.25f;
      v(i) = sv / rn / 1.25f;
      vis(i) = svis / rn;
    }
  }
}

// No flux and no viscous exchange through a face between a wet and a dry cell.
void wetdry_close_faces(const WdGrid& g, View1<const int> iwet, View2<real> flux, View2<real> visk) {
  // A face viscosity that holds +0 already is left unwritten: where the face loops form it from
  // the cells, visk is never written otherwise and takes no memory, although every face of a
  // grid that starts dry is closed here.
  const auto zero = [](real& x) {
    if (std::bit_cast<std::uint32_t>(x) != 0u) x = 0.0f;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    const int nu = g.nfuniq(i);
    for (int m = 1; m <= nu; ++m) {
      const int k = g.kfuniq(m, i);
      const int nb = g.cell2cell(k, i);
      if (iwet(i) * iwet(nb) != 0) continue;
      flux(k, i) = 0.0f;
      zero(visk(k, i));
      const int kb = g.kback(k, i);
      if (kb > 0) {
        flux(kb, nb) = 0.0f;
        zero(visk(kb, nb));
      }
    }
  }
}

// Outflow and inflow [m^3/s] of m cells of NF faces each, whose face fluxes start at q and follow
// one another: each cell's faces are added first to last from zero.
template <int NF>
void limit_sums(const real* q, int m, real* out, real* in) {
  for (int j = 0; j < m; ++j) {
    real o = 0.0f, a = 0.0f;
    for (int k = 0; k < NF; ++k) {
      // std::max(f, 0) and std::max(-f, 0), chosen by the bits so that both sums add every face
      const real f = q[NF * j + k], g = -f;
      o += select_bits(select_mask(f < 0.0f), 0.0f, f);
      a += select_bits(select_mask(g < 0.0f), 0.0f, g);
    }
    out[j] = o;
    in[j] = a;
  }
}

// The same through the neighbour tables for cells i0 .. i0+m-1 of any number of faces.
void limit_sums_tables(View1<const int> ncface, View2<const real> flux, int i0, int m, real* out, real* in) {
  for (int j = 0; j < m; ++j) {
    const int i = i0 + j;
    real o = 0.0f, a = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      o += std::max(flux(k, i), 0.0f);
      a += std::max(-flux(k, i), 0.0f);
    }
    out[j] = o;
    in[j] = a;
  }
}

}  // namespace

void wd_limit_outflow(int n, View1<const int> ncface, View2<const int> cell2cell, FaceIntView kback,
                      View1<const real> areap, View1<const real> h1, View1<const real> h2, WdContinuity c, real dt,
                      View2<real> flux, View1<const real> stor) {
  // A cell can give what it holds plus what flows in over the step: a cell that water passes
  // through (a current crossing it in less than a step) is not a cell running dry. Limiting one
  // cell lowers its neighbours' inflow, so the pass repeats until no cell needs a limit.
  // Within a pass the cells are examined in order, each at the fluxes its predecessors' limits
  // left: the outflows and inflows of a block of cells are summed at once, and after a limit the
  // sums start again from the next cell, over a short block at first (limits often come in
  // runs of cells) that doubles while no cell in it needs one.
  constexpr int kPasses = 8;
  constexpr int kRestartBlock = 8;
  const int lo1 = flux.lbound(1), nf = flux.size(1), lo2 = flux.lbound(2), ub2 = flux.ubound(2);
  real out[kCellBlock], in[kCellBlock];  // outflow and inflow [m^3/s]
  real avail[kCellBlock];                // water each cell can give over the step [m^3]
  int gives[kCellBlock];                 // 1 where the cell gives more than it can
  for (int pass = 1; pass <= kPasses; ++pass) {
    bool limited = false;
    int i0 = 1, span = kCellBlock;
    while (i0 <= n) {
      const int m = std::min(span, n - i0 + 1);
      if ((nf == 4 || nf == 3) && cell_block_has_faces(ncface, i0, m, nf)) {
        detail::check_index(2, i0 + m - 1, lo2, ub2);
        const real* q = flux.data() + face_column(i0, lo1, nf, lo2, ub2);
        if (nf == 4) limit_sums<4>(q, m, out, in);
        else limit_sums<3>(q, m, out, in);
      } else {
        limit_sums_tables(ncface, flux, i0, m, out, in);
      }
      int any = 0;
      for (int j = 0; j < m; ++j) {
        const int i = i0 + j;
        avail[j] = wd_water_available(c, h1(i), h2(i), stor.size() > 0 ? stor(i) : 1.0f, areap(i), in[j], dt);
        gives[j] = out[j] * dt <= avail[j] ? 0 : 1;
        any |= gives[j];
      }
      if (any == 0) {
        i0 += m;
        span = std::min(2 * span, kCellBlock);
        continue;
      }
      int j = 0;
      while (gives[j] == 0) ++j;
      const int i = i0 + j;
      limited = true;
      const real s = avail[j] / (out[j] * dt);
      for (int k = 1; k <= ncface(i); ++k) {
        if (flux(k, i) <= 0.0f) continue;
        flux(k, i) *= s;
        const int kb = kback(k, i);
        if (kb > 0) flux(kb, cell2cell(k, i)) = -flux(k, i);
      }
      i0 = i + 1;
      span = kRestartBlock;
    }
    if (!limited) return;
  }
}

namespace {

// The depths of wd_depth_from_fluxes; with Test (std::true_type) the same pass also tests each
// cell as the first pass of wd_limit_outflow does (the outflow and inflow summed from zero face
// 1 first, the water the cell can give, the comparison) and returns true when some cell gives
// more than it can, i.e. when the limit would change a flux. Without Test it returns false.
template <class Test>
bool depth_pass(Test, int n, View1<const int> ncface, View1<const real> areap, View1<const real> zb,
                View1<const real> h1, View1<const real> h2, WdContinuity c, real dt, real grav,
                View2<const real> flux, View1<const int> iwet, View1<real> h, View1<real> eta, View1<real> p,
                View1<const real> stor) {
  constexpr bool kTest = Test::value;
  if (n < 1) return false;
  // A block of cells at a time: the net outflows first (by consecutive loads where every cell of
  // the block has four faces filling the flux columns, face 1 first as cell by cell), then the
  // depths of the block side by side, a dry cell's level kept by a select of the value it holds.
  // The same operations on the same values as the walk one cell at a time, so the same bits.
  for (const View1<const real>* a : {&areap, &zb, &h1, &h2}) {
    detail::check_index(1, 1, a->lbound(), a->ubound());
    detail::check_index(1, n, a->lbound(), a->ubound());
  }
  for (const View1<real>* a : {&h, &eta, &p}) {
    detail::check_index(1, 1, a->lbound(), a->ubound());
    detail::check_index(1, n, a->lbound(), a->ubound());
  }
  detail::check_index(1, n, iwet.lbound(), iwet.ubound());
  const bool porous = stor.size() > 0;
  if (porous) detail::check_index(1, n, stor.lbound(), stor.ubound());
  const real *ar = areap.data() - areap.lbound(), *zbp = zb.data() - zb.lbound();
  const real *h1p = h1.data() - h1.lbound(), *h2p = h2.data() - h2.lbound();
  const real* sp = porous ? stor.data() - stor.lbound() : nullptr;
  const int* iw = iwet.data() - iwet.lbound();
  real *hp = h.data() - h.lbound(), *ep = eta.data() - eta.lbound(), *pp = p.data() - p.lbound();
  const int lo1 = flux.lbound(1), nf = flux.size(1), lo2 = flux.lbound(2), ub2 = flux.ubound(2);
  real qs[kCellBlock];                  // net outflow [m^3/s]
  real out[kCellBlock], in[kCellBlock];  // outflow and inflow, with Test [m^3/s]
  int gives = 0;                        // with Test: 1 once a cell gives more than it can
  for (int i0 = 1; i0 <= n; i0 += kCellBlock) {
    const int m = std::min(kCellBlock, n - i0 + 1);
    if (nf == 4 && cell_block_has_faces(ncface, i0, m, 4)) {
      detail::check_index(2, i0 + m - 1, lo2, ub2);
      const real* q = flux.data() + face_column(i0, lo1, nf, lo2, ub2);
      for (int j = 0; j < m; ++j) {
        real a = 0.0f;
        for (int k = 0; k < 4; ++k) a += q[4 * j + k];
        qs[j] = a;
      }
      if constexpr (kTest) limit_sums<4>(q, m, out, in);
    } else {
      for (int j = 0; j < m; ++j) {
        real a = 0.0f;
        for (int k = 1; k <= ncface(i0 + j); ++k) a += flux(k, i0 + j);
        qs[j] = a;
      }
      if constexpr (kTest) limit_sums_tables(ncface, flux, i0, m, out, in);
    }
    if constexpr (kTest)
      for (int j = 0; j < m; ++j) {
        const int i = i0 + j;
        const real avail = wd_water_available(c, h1p[i], h2p[i], porous ? sp[i] : 1.0f, ar[i], in[j], dt);
        gives |= out[j] * dt <= avail ? 0 : 1;
      }
    const auto depths = [&](auto with_stor) {
#pragma GCC ivdep
      for (int j = 0; j < m; ++j) {
        const int i = i0 + j;
        real gain = c.rain - qs[j] * dt / ar[i];  // water gained over the step as a depth on the cell [m]
        if constexpr (decltype(with_stor)::value) gain /= sp[i];
        const real d = (c.c2 * h1p[i] - c.c3 * h2p[i] + gain) / c.c1;
        const real hn = std::max(d, 0.0f);
        hp[i] = hn;
        const std::uint32_t wet = select_mask(iw[i] != 0);
        const real e = zbp[i] + hn;
        ep[i] = select_bits(wet, e, ep[i]);
        pp[i] = select_bits(wet, grav * e, pp[i]);
      }
    };
    if (porous) depths(std::true_type{});
    else depths(std::false_type{});
  }
  return gives != 0;
}

}  // namespace

void wd_depth_from_fluxes(int n, View1<const int> ncface, View1<const real> areap, View1<const real> zb,
                          View1<const real> h1, View1<const real> h2, WdContinuity c, real dt, real grav,
                          View2<const real> flux, View1<const int> iwet, View1<real> h, View1<real> eta,
                          View1<real> p, View1<const real> stor) {
  depth_pass(std::false_type{}, n, ncface, areap, zb, h1, h2, c, dt, grav, flux, iwet, h, eta, p, stor);
}

void wd_keep_water(int n, View1<const int> ncface, View2<const int> cell2cell, FaceIntView kback,
                   View1<const real> areap, View1<const real> zb, View1<const real> h1, View1<const real> h2,
                   WdContinuity c, real dt, real grav, View2<real> flux, View1<const int> iwet, View1<real> h,
                   View1<real> eta, View1<real> p, View1<const real> stor) {
  // The limit's first pass tests every cell at the fluxes as they are and changes nothing when no
  // cell gives more than it can; the depths formed beside that test then stand. Otherwise the
  // limit runs and the depths follow its fluxes.
  if (!depth_pass(std::true_type{}, n, ncface, areap, zb, h1, h2, c, dt, grav, flux, iwet, h, eta, p, stor)) return;
  wd_limit_outflow(n, ncface, cell2cell, kback, areap, h1, h2, c, dt, flux, stor);
  depth_pass(std::false_type{}, n, ncface, areap, zb, h1, h2, c, dt, grav, flux, iwet, h, eta, p, stor);
}

void flow_wetdry_keep_water(real rain_depth) {
  FlowVars& f = flow;
  const GridVars& g = grid;
  WdContinuity c;
  c.rain = rain_depth;
  View1<const real> h2 = f.state.h1;  // no second level in the two-level scheme
  if (run.flow_tlev != 1) {
    c = {f.settings.tfac1, f.settings.tfac2, f.settings.tfac3, rain_depth};
    h2 = f.state.h2;
  }
  const real dt = run.dtime;
  const View1<const real> stor = struct_storage();  // rubble mounds hold water only in their pores
  wd_keep_water(g.ncells, g.ncface, g.cell2cell, g.geom_kback, g.areap, g.state.zb, f.state.h1, h2, c, dt,
                f.settings.grav, f.state.flux, f.state.iwet, f.state.h, f.state.eta, f.state.p, stor);
  if (struct_any())
    struct_depth_sources(f.state.h, f.state.eta, f.state.p, f.state.iwet, g.state.zb, dt, c.c1, f.settings.grav);
}

void flow_wetdry(const StepHooks& hooks) {
  FlowVars& f = flow;
  const WdGrid g = wd_grid();

  // Depth and wet flag of every cell, ghost cells included.
  wd_depth_flags(f.state.p, grid.state.zb, f.state.iwet1, f.state.h, f.state.iwet, g.ncells, g.ncellsD,
                 f.settings.gravinv, f.settings.hdry);
  wd_keep_filling(g.ncells, g.ncface, g.cell2cell, f.state.p, grid.state.zb, f.state.iwet1, f.state.iwet,
                  f.settings.gravinv, f.settings.hdry);

  // Ghost cells behind closed boundaries are dry.
  for (int j = 1; j <= bnd.ncell; ++j) f.state.iwet(g.cell2cell(bnd.kface(j), bnd.icell(j))) = 0;

  // Tide gates and weirs closed at this time.
  hook_call(hooks, StepPhase::kStructures, hooks.struct_gates, f.state.iwet, f.state.p, grid.state.zb,
            f.settings.grav, f.settings.hmin, run.timehrs, run.timesec);

  const NarrowDepths dd{f.settings.hdry_one_cell, f.settings.hdry_two_cell};
  if (f.settings.narrow)
    wetdry_narrow<true>(g, f.state.iwet, f.state.h, dd, f.work.wd_mark, f.work.wd_queue);
  else
    wetdry_narrow<false>(g, f.state.iwet, f.state.h, dd, f.work.wd_mark, f.work.wd_queue);

  if (!f.settings.ponding) flow_wetdry_connect();

  if (grid.ncellpoly == 0) wetdry_edge_cells(g, f.state.iwet, f.work.edge_cells);

  wetdry_new_cells(g, f.state.iwet, f.state.iwet1, f.state.u, f.state.v, f.work.vis, f.work.wd_list);
  wd_wetted_levels(g.ncells, f.state.iwet1, f.state.iwet, grid.state.zb, f.state.h, f.state.p, f.settings.grav);

  if (f.settings.turb_model == kTurbMixingLength) flow_wall_distance_update();

  wetdry_close_faces(g, f.state.iwet, f.state.flux, f.work.visk);
}

void flow_wetdry_start(const StepHooks& hooks) {
  flow_wetdry(hooks);
  for (int i = 1; i <= grid.ncells; ++i)
    if (flow.state.iwet(i) == 1) return;
  flow.settings.ponding = true;
  flow_wetdry(hooks);
}

void flow_wetdry_connect() {
  FlowVars& f = flow;
  const WdGrid g = wd_grid();
  const int n = g.ncells;
  const int nd = g.ncellsD;
  const View1<int> iwet = f.state.iwet;
  const View1<int> w = f.work.wd_flag;  // 1: joined to a boundary or structure through wet cells
  // Cleared where set only, so that storage no seed ever reached stays untouched.
  for (int i = 1; i <= nd; ++i)
    if (w(i) != 0) w(i) = 0;

  // Seeds: the cells of every boundary cell string and their ghost cells, and the structures.
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& str = bnd.cellstring(s);
    for (int j = 1; j <= str.ncells; ++j) {
      const int c = str.cells(j);
      w(c) = iwet(c);
      const int gc = g.cell2cell(str.faces(j), c);
      w(gc) = iwet(gc);
    }
  }
  struct_wet_copy(iwet, w);

  // Flood fill through the wet active cells; each active cell enters the queue at most once.
  const View1<int> q = f.work.wd_queue;
  int nq = 0;
  for (int i = 1; i <= n; ++i)
    if (w(i) == 1) q(++nq) = i;
  for (int m = 1; m <= nq; ++m) {
    const int i = q(m);
    const int nf = g.ncface(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = g.cell2cell(k, i);
      if (w(nb) == 1 || iwet(nb) != 1) continue;
      w(nb) = 1;
      if (nb <= n) q(++nq) = nb;
    }
  }

  for (int i = 1; i <= nd; ++i)
    if (iwet(i) == 1 && w(i) == 0) iwet(i) = 0;
}

}  // namespace tav
