#include "flow/flow_step_explicit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_cell_blocks.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_limiters.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"

namespace tav {

namespace {

// A face counts as aligned with an axis when its normal is within about 2.6 degrees of it.
constexpr real kAxisAligned = 0.999f;

// The update writes no array it reads (the loops below run their cells side by side), except
// over the start level in place, array for array (h over h1, u over u1, v over v1): each cell
// reads its own entries of those before it writes them, and no other cell's.
void explicit_update_no_alias(const ExplicitUpdateIn& in, const ExplicitUpdateOut& out) {
  const void* const outs[] = {out.h.data(),  out.u.data(),  out.v.data(),  out.eta.data(),    out.iwet.data(),
                              out.su.data(), out.sv.data(), out.sp.data(), out.lincoef.data()};
  // h1, u1, v1 first, in the order of the outputs they may be.
  const void* const ins[] = {in.h1.data(),    in.u1.data(),     in.v1.data(),       in.areap.data(),
                             in.zb.data(),    in.fcor.data(),   in.dpx.data(),      in.dpy.data(),
                             in.cfrict.data(), in.uelwc.data(), in.bedslope.data(), in.us.data(),
                             in.vs.data(),    in.flux.data(),   in.mfx.data(),      in.mfy.data(),
                             in.smx.data(),   in.smy.data(),    in.h0.data(),       in.u0.data(),
                             in.v0.data(),    in.sq.data()};
  for (std::size_t j = 0; j < std::size(outs); ++j) {
    if (outs[j] == nullptr) continue;
    for (std::size_t a = 0; a < std::size(ins); ++a)
      if (ins[a] == outs[j] && a != j) throw std::logic_error("explicit update writes an array it reads");
  }
}

// The face arrays of the update (fluxes of volume and momentum, one shape) walked by one offset;
// with the momentum sums given (mom false) only the volume fluxes.
struct FaceSumCols {
  const real *flux, *mfx, *mfy;
  int lo1, nf, lo2, ub2;
  bool mom;
  explicit FaceSumCols(const ExplicitUpdateIn& in)
      : flux(in.flux.data()), mfx(in.mfx.data()), mfy(in.mfy.data()), lo1(in.flux.lbound(1)), nf(in.flux.size(1)),
        lo2(in.flux.lbound(2)), ub2(in.flux.ubound(2)), mom(in.smx.size() == 0) {
    if (!mom) {
      if (in.smx.size() < in.ncells || in.smy.size() < in.ncells || in.smx.lbound() != 1 || in.smy.lbound() != 1)
        throw std::logic_error("explicit update momentum sums of another size");
      return;
    }
    for (int d = 1; d <= 2; ++d)
      if (in.mfx.size(d) != in.flux.size(d) || in.mfy.size(d) != in.flux.size(d) ||
          in.mfx.lbound(d) != in.flux.lbound(d) || in.mfy.lbound(d) != in.flux.lbound(d))
        throw std::logic_error("explicit update face arrays of different shapes");
  }
  // Sums over the NF faces of each of the cells i0 .. i0+m-1, face 1 first as in the cell-by-cell
  // walk, NF being the first extent of the face arrays (the momentum fluxes with Mom).
  template <int NF, bool Mom>
  void sums(int i0, int m, real* sq, real* smx, real* smy) const {
    detail::check_index(1, NF, lo1, lo1 + nf - 1);
    detail::check_index(2, i0 + m - 1, lo2, ub2);
    const std::ptrdiff_t o0 = face_column(i0, lo1, nf, lo2, ub2);
    const real *q = flux + o0, *x = mfx + o0, *y = mfy + o0;
    for (int j = 0; j < m; ++j) {
      real a = 0.0f, b = 0.0f, c = 0.0f;
      for (int k = 0; k < NF; ++k) {
        a += q[NF * j + k];
        if constexpr (Mom) {
          b += x[NF * j + k];
          c += y[NF * j + k];
        }
      }
      sq[j] = a;
      if constexpr (Mom) {
        smx[j] = b;
        smy[j] = c;
      }
    }
  }
  template <int NF>
  void sums(int i0, int m, real* sq, real* smx, real* smy) const {
    if (mom) sums<NF, true>(i0, m, sq, smx, smy);
    else sums<NF, false>(i0, m, sq, smx, smy);
  }
};

// 1 when any of a depth and a velocity pair is not finite (NaN fails the test as an infinity
// does), by comparisons without branches.
inline int not_finite(real h, real u, real v) {
  constexpr real kMax = std::numeric_limits<real>::max();
  return !(std::fabs(h) <= kMax) | !(std::fabs(u) <= kMax) | !(std::fabs(v) <= kMax);
}

// The update of cells i0 .. i0+m-1 from their sums of face fluxes sq [m^3/s] and momentum
// fluxes smx, smy [m^4/s^2]; Waves: bed friction acts on the velocity less the Stokes velocity;
// Sources: the sources and the friction coefficient are kept for their readers; Slope: the bed
// friction carries the bed-slope factor (without it the factor is 1, and 1 cd = cd exactly);
// Mean: the second stage ending the step, its result averaged with the step's start level.
// Returns 1 when a depth or velocity it stores is not finite (NaN fails the test as an infinity
// does), 0 otherwise: the step's finite check made on the values in registers.
template <bool Waves, bool Sources, bool Slope, bool Mean = false>
int explicit_update_block(const ExplicitUpdateIn& in, const ExplicitUpdateOut& out, int i0, int m,
                          const real* sq, const real* smx, const real* smy) {
  const real dt = in.dt, hdry = in.hdry;
  int bad = 0;
#pragma GCC ivdep
  for (int j = 0; j < m; ++j) {
    const int i = i0 + j;
    // Bed friction, linearised: tau/rho = cd |U| u, implicit in u.
    const real cd = Slope ? in.bedslope(i) * in.cfrict(i) : in.cfrict(i);
    const real lin = cd * in.uelwc(i);
    if constexpr (Sources) out.lincoef(i) = lin;
    const real sp = -lin;
    // Coriolis and surface slope of the previous level, per unit area [m^2/s^2].
    real su = in.h1(i) * (in.fcor(i) * in.v1(i) - in.dpx(i));
    real sv = in.h1(i) * (-in.fcor(i) * in.u1(i) - in.dpy(i));
    if constexpr (Waves) {
      su += in.us(i) * lin;
      sv += in.vs(i) * lin;
    }
    if constexpr (Sources) {
      out.su(i) = su;
      out.sv(i) = sv;
      out.sp(i) = sp;
    }

    const real r = dt / in.areap(i);
    const real hn = in.h1(i) - r * sq[j];
    // The update only dries: a cell the wet/dry update left dry exchanged nothing and stays dry,
    // even when its floor depth hmin reaches hdry (else a dry island would turn wet at hmin and
    // lend its raised surface to its neighbours' slope).
    const int wet = (hn >= hdry) & (out.iwet(i) == 1);
    const std::uint32_t mask = select_mask(wet);
    const real c = 1.0f / (hn - sp * dt);
    const real un = c * (in.h1(i) * in.u1(i) + dt * su - r * smx[j]);
    const real vn = c * (in.h1(i) * in.v1(i) + dt * sv - r * smy[j]);
    // A drying cell keeps what is left (the outflow limit keeps it off the bed's underside;
    // below zero by round-off only).
    const real h = select_bits(mask, hn, std::max(hn, 0.0f));
    if constexpr (Mean) {
      // The stage's result (h, u2, v2 and the flag wet), kept in registers, averaged with the
      // start level in volume and momentum as explicit_stage_average does.
      const real u2 = select_bits(mask, un, 0.0f), v2 = select_bits(mask, vn, 0.0f);
      const real h0 = in.h0(i);
      const real hm = 0.5f * (h0 + h);
      const int wm = (wet == 1) & (hm >= hdry);
      const std::uint32_t mm = select_mask(wm);
      const real cm = 0.5f / hm;
      const real um = select_bits(mm, cm * (h0 * in.u0(i) + h * u2), 0.0f);
      const real vm = select_bits(mm, cm * (h0 * in.v0(i) + h * v2), 0.0f);
      out.h(i) = hm;
      out.eta(i) = hm + in.zb(i);
      out.u(i) = um;
      out.v(i) = vm;
      out.iwet(i) = wm;
      bad |= not_finite(hm, um, vm);
    } else {
      const real u = select_bits(mask, un, 0.0f), v = select_bits(mask, vn, 0.0f);
      out.iwet(i) = wet;
      out.u(i) = u;
      out.v(i) = v;
      out.h(i) = h;
      out.eta(i) = h + in.zb(i);
      bad |= not_finite(h, u, v);
    }
  }
  return bad;
}

}  // namespace

namespace {

// The wet/dry update of explicit_wetdry_cells; given start, each cell first takes its start
// level (start->copy(i) returns its depth and flag) in the same pass.
template <class Start>
void wetdry_cells(int ncells, int ncellsD, View1<const int> nfuniq, View2<const int> kfuniq,
                  View2<const int> cell2cell, View1<const real> zb, real hdry, View1<real> h, View1<real> eta,
                  View1<int> iwet, const Start& start) {
  // Dry cells keep the water they hold, their surface on it (never refilled to hmin: that water
  // would come from nowhere). Every cell's level on its water is formed and kept where dry. The
  // pass also finds whether any active cell holds no more than hdry (or a depth that is not a
  // number).
  // A cell that holds more than hdry is wet, whatever its flag: the two-stage step can end a
  // cell dry on more water than that (its second stage left it dry, the mean depth is more), and
  // no wet neighbour would ever wet it, both standing above hdry. Left dry, such a cell walls its
  // neighbours in for good, and a wet cell so penned in gains speed from the surface slope
  // without moving any water. (Ghost flags are set below.)
  int shallow = 0;
  // Each cell reads and writes its own entries only.
#pragma GCC ivdep
  for (int i = 1; i <= ncellsD; ++i) {
    const auto [hi, wi] = start(i);
    const int dry = (hi < hdry) | (wi == 0);
    eta(i) = select_bits(select_mask(dry), hi + zb(i), eta(i));
    shallow |= (i <= ncells) & !(hi > hdry);
    iwet(i) = wi | static_cast<int>(hi > hdry);
  }
  // A dry cell is wetted when a wet neighbour's surface stands higher than its own and more than
  // hdry above its bed. Cells are never dried here. Nothing wets across a face whose two cells
  // stand on the same side of hdry, as between two wet cells, so nothing at all when every
  // active cell is deeper than hdry.
  for (int i = 1; i <= (shallow != 0 ? ncells : 0); ++i) {
    const real hi = h(i);
    const bool above = hi > hdry;
    for (int j = 1; j <= nfuniq(i); ++j) {
      const int nb = cell2cell(kfuniq(j, i), i);
      if (nb > ncells) continue;
      const real hb = h(nb);
      if ((hb > hdry) == above) continue;
      if (hi > hdry && hb <= hdry && eta(i) > eta(nb) && eta(i) - zb(nb) > hdry) iwet(nb) = 1;
      else if (hi <= hdry && hb > hdry && eta(nb) > eta(i) && eta(nb) - zb(i) > hdry) iwet(i) = 1;
    }
  }
  for (int i = ncells + 1; i <= ncellsD; ++i) iwet(i) = 0;
}

}  // namespace

void explicit_wetdry_cells(int ncells, int ncellsD, View1<const int> nfuniq, View2<const int> kfuniq,
                           View2<const int> cell2cell, View1<const real> zb, real hdry, View1<real> h,
                           View1<real> eta, View1<int> iwet) {
  wetdry_cells(ncells, ncellsD, nfuniq, kfuniq, cell2cell, zb, hdry, h, eta, iwet,
               [&](int i) { return std::pair<real, int>(h(i), iwet(i)); });
}

void explicit_start_wetdry_cells(const StartLevel& s, int ncells, int ncellsD, View1<const int> nfuniq,
                                 View2<const int> kfuniq, View2<const int> cell2cell, View1<const real> zb, real hdry,
                                 View1<real> eta) {
  for (const View1<const real>* a : {&s.h1, &s.u1, &s.v1, &s.p1})
    if (a->lbound() != 1 || a->size() < ncellsD) throw std::logic_error("start level of another size");
  for (const View1<real>* a : {&s.h, &s.u, &s.v, &s.p})
    if (a->lbound() != 1 || a->size() < ncellsD) throw std::logic_error("start level of another size");
  if (s.iwet1.lbound() != 1 || s.iwet1.size() < ncellsD || s.iwet.lbound() != 1 || s.iwet.size() < ncellsD)
    throw std::logic_error("start level of another size");
  // Through pointers: the copies stay plain loads and stores beside the wet/dry test.
  const real *h1 = s.h1.data() - 1, *u1 = s.u1.data() - 1, *v1 = s.v1.data() - 1, *p1 = s.p1.data() - 1;
  real *u = s.u.data() - 1, *v = s.v.data() - 1, *p = s.p.data() - 1, *h = s.h.data() - 1;
  const int* w1 = s.iwet1.data() - 1;
  wetdry_cells(ncells, ncellsD, nfuniq, kfuniq, cell2cell, zb, hdry, s.h, eta, s.iwet, [=](int i) {
    const real hi = h1[i];
    h[i] = hi;
    u[i] = u1[i];
    v[i] = v1[i];
    p[i] = p1[i];
    return std::pair<real, int>(hi, w1[i]);
  });
}

template <bool Slope>
int update_block_slope(const ExplicitUpdateIn& in, const ExplicitUpdateOut& out, bool sources, bool mean, int i0,
                       int m, const real* sq, const real* smx, const real* smy) {
  if (mean) {
    if (in.wave_mass_flux) return explicit_update_block<true, false, Slope, true>(in, out, i0, m, sq, smx, smy);
    return explicit_update_block<false, false, Slope, true>(in, out, i0, m, sq, smx, smy);
  } else if (sources) {
    if (in.wave_mass_flux) return explicit_update_block<true, true, Slope>(in, out, i0, m, sq, smx, smy);
    return explicit_update_block<false, true, Slope>(in, out, i0, m, sq, smx, smy);
  }
  if (in.wave_mass_flux) return explicit_update_block<true, false, Slope>(in, out, i0, m, sq, smx, smy);
  return explicit_update_block<false, false, Slope>(in, out, i0, m, sq, smx, smy);
}

bool explicit_update_cells(const ExplicitUpdateIn& in_, const ExplicitUpdateOut& out_) {
  // The views are copied into the loop's own frame, where no store through them can change them.
  const ExplicitUpdateIn in = in_;
  const ExplicitUpdateOut out = out_;
  explicit_update_no_alias(in, out);
  const bool sources = out.su.size() > 0;
  if ((out.sv.size() > 0) != sources || (out.sp.size() > 0) != sources || (out.lincoef.size() > 0) != sources)
    throw std::logic_error("explicit update given some of its sources");
  const bool slope = in.bedslope.size() > 0;
  const bool mean = in.h0.size() > 0;
  if (mean) {
    if (sources) throw std::logic_error("explicit update ending the step given sources");
    for (const View1<const real>* a : {&in.h0, &in.u0, &in.v0})
      if (a->lbound() != 1 || a->size() < in.ncells) throw std::logic_error("explicit update start level of another size");
  }
  // The mean of the two stages' face fluxes, written over the second stage's (out.flux being
  // in.flux) column by column after the update has summed them.
  const bool flux_mean = in.flux_first.data() != nullptr;
  if (flux_mean != (out.flux.data() != nullptr) || (flux_mean && !mean))
    throw std::logic_error("explicit update given half of the mean face fluxes");
  if (flux_mean)
    for (int d = 1; d <= 2; ++d)
      if (out.flux.data() != in.flux.data() || in.flux_first.size(d) != in.flux.size(d) ||
          in.flux_first.lbound(d) != in.flux.lbound(d) || in.flux_first.data() == in.flux.data())
        throw std::logic_error("explicit update mean face fluxes of another array");
  auto average_columns = [&](int c0, int c1) {
    if (!flux_mean || c1 < c0) return;
    const int lo1 = in.flux.lbound(1), nf = in.flux.size(1), lo2 = in.flux.lbound(2), ub2 = in.flux.ubound(2);
    detail::check_index(2, c1, lo2, ub2);
    const std::ptrdiff_t o0 = face_column(c0, lo1, nf, lo2, ub2) - (1 - lo1);
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(nf) * (c1 - c0 + 1);
    real* a = out.flux.data() + o0;
    const real* b = in.flux_first.data() + o0;
    for (std::ptrdiff_t j = 0; j < n; ++j) a[j] = 0.5f * (a[j] + b[j]);
  };
  // Cells are taken a block at a time: the sums over each cell's faces first (a walk of varying
  // length per cell, or of the same length for the whole block), then the update of the block's
  // cells, one cell per vector lane.
  // With the momentum sums given, the block reads them where they are; with the volume sums
  // given too, it reads no face array at all.
  const FaceSumCols cols(in);
  const bool vol = in.sq.size() > 0;
  if (vol && (cols.mom || in.sq.lbound() != 1 || in.sq.size() < in.ncells))
    throw std::logic_error("explicit update given volume sums of another size or without momentum sums");
  real sq_block[kCellBlock], smx_block[kCellBlock], smy_block[kCellBlock];
  int bad = 0;
  for (int i0 = 1; i0 <= in.ncells; i0 += kCellBlock) {
    const int m = std::min(kCellBlock, in.ncells - i0 + 1);
    real* const sq = sq_block;
    if (!vol) {
      if (cols.nf == 4 && cell_block_has_faces(in.ncface, i0, m, 4)) {
        cols.sums<4>(i0, m, sq, smx_block, smy_block);
      } else if (cols.nf == 3 && cell_block_has_faces(in.ncface, i0, m, 3)) {
        cols.sums<3>(i0, m, sq, smx_block, smy_block);
      } else {
        for (int j = 0; j < m; ++j) {
          const int i = i0 + j;
          real q = 0.0f, mx = 0.0f, my = 0.0f;
          for (int k = 1; k <= in.ncface(i); ++k) {
            q += in.flux(k, i);
            if (cols.mom) {
              mx += in.mfx(k, i);
              my += in.mfy(k, i);
            }
          }
          sq[j] = q;
          smx_block[j] = mx;
          smy_block[j] = my;
        }
      }
    }
    const real* q = sq_block;
    const real* smx = smx_block;
    const real* smy = smy_block;
    if (vol) {
      detail::check_index(1, i0 + m - 1, in.sq.lbound(), in.sq.ubound());
      q = in.sq.data() + (i0 - 1);
    }
    if (!cols.mom) {
      detail::check_index(1, i0 + m - 1, in.smx.lbound(), in.smx.ubound());
      detail::check_index(1, i0 + m - 1, in.smy.lbound(), in.smy.ubound());
      smx = in.smx.data() + (i0 - 1);
      smy = in.smy.data() + (i0 - 1);
    }
    if (slope) bad |= update_block_slope<true>(in, out, sources, mean, i0, m, q, smx, smy);
    else bad |= update_block_slope<false>(in, out, sources, mean, i0, m, q, smx, smy);
    average_columns(i0, i0 + m - 1);
  }
  if (flux_mean) {
    average_columns(in.flux.lbound(2), 0);
    average_columns(in.ncells + 1, in.flux.ubound(2));
  }
  return bad == 0;
}

void explicit_wall_friction(const WallFrictionIn& in, View1<const real> h, View1<const int> iwet, View1<real> u,
                            View1<real> v) {
  for (int i = 1; i <= in.ncells; ++i) {
    if (iwet(i) != 1 || h(i) < in.hmin) continue;
    const real L = in.factor * in.kstot(i);  // wall roughness length [m]
    for (int k = 1; k <= in.ncface(i); ++k) {
      const int nb = in.cell2cell(k, i);
      if (iwet(nb) != 0 && h(nb) >= in.hmin) continue;
      const real g = in.dt * in.ds(k, i) * in.hk(k, i) / (h(i) * in.areap(i));
      if (std::fabs(in.fny(k, i)) > kAxisAligned) {
        const real cd = fric_cd_log(std::fabs(in.ry(k, i)), L);
        u(i) = u(i) / (1.0f + cd * std::fabs(u(i)) * g);
      } else if (std::fabs(in.fnx(k, i)) > kAxisAligned) {
        const real cd = fric_cd_log(std::fabs(in.rx(k, i)), L);
        v(i) = v(i) / (1.0f + cd * std::fabs(v(i)) * g);
      } else {
        const real d = std::sqrt(in.rx(k, i) * in.rx(k, i) + in.ry(k, i) * in.ry(k, i));
        const real un = in.fnx(k, i) * u(i) + in.fny(k, i) * v(i);
        const real ut = u(i) - in.fnx(k, i) * un, vt = v(i) - in.fny(k, i) * un;
        const real f = 1.0f + fric_cd_log(d, L) * std::sqrt(ut * ut + vt * vt) * g;
        u(i) = u(i) / f;
        v(i) = v(i) / f;
      }
    }
  }
}

void explicit_stage_average(const ExplicitStageAverageIn& in, View1<int> iwet, View1<real> h, View1<real> u,
                            View1<real> v, View1<real> eta) {
  const int n = in.ncells;
  if (n < 1) return;
  for (const View1<const real>* a : {&in.h0, &in.u0, &in.v0, &in.h2, &in.u2, &in.v2, &in.zb}) {
    detail::check_index(1, 1, a->lbound(), a->ubound());
    detail::check_index(1, n, a->lbound(), a->ubound());
  }
  for (const View1<real>* a : {&h, &u, &v, &eta}) {
    detail::check_index(1, 1, a->lbound(), a->ubound());
    detail::check_index(1, n, a->lbound(), a->ubound());
  }
  detail::check_index(1, 1, iwet.lbound(), iwet.ubound());
  detail::check_index(1, n, iwet.lbound(), iwet.ubound());
  // Through pointers, a still cell's values chosen by select rather than by a branch, so that
  // the cells run side by side. A cell stays wet (its flag 1) exactly when it was wet and the
  // mean depth reaches hdry, so the new flag is that test itself.
  auto at = [](auto a) { return a.data() - a.lbound(); };
  const real *h0 = at(in.h0), *u0 = at(in.u0), *v0 = at(in.v0), *h2 = at(in.h2), *u2 = at(in.u2), *v2 = at(in.v2);
  const real* zb = at(in.zb);
  real *ph = at(h), *pu = at(u), *pv = at(v), *pe = at(eta);
  int* iw = at(iwet);
  const real hdry = in.hdry;
#pragma GCC ivdep
  for (int i = 1; i <= n; ++i) {
    // Volume and momentum are averaged, so the step keeps the water that both stages keep.
    const real hn = 0.5f * (h0[i] + h2[i]);
    ph[i] = hn;
    pe[i] = hn + zb[i];
    const int wet = (iw[i] == 1) & (hn >= hdry);
    const std::uint32_t mask = select_mask(wet);
    const real c = 0.5f / hn;
    pu[i] = select_bits(mask, c * (h0[i] * u0[i] + h2[i] * u2[i]), 0.0f);
    pv[i] = select_bits(mask, c * (h0[i] * v0[i] + h2[i] * v2[i]), 0.0f);
    iw[i] = wet;
  }
}

void explicit_flux_average(View2<real> flux, View2<const real> flux_stage) {
  real* a = flux.data();
  const real* b = flux_stage.data();
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(flux.size(1)) * flux.size(2);
  for (std::ptrdiff_t j = 0; j < n; ++j) a[j] = 0.5f * (a[j] + b[j]);
}

namespace {

// Faces of closed boundaries lead to dry ghosts (walls); the ghosts of the boundary cell
// strings are wet when their cell is.
void wetdry_ghost_flags() {
  FlowVars& f = flow;
  for (int j = 1; j <= bnd.ncell; ++j) f.state.iwet(grid.cell2cell(bnd.kface(j), bnd.icell(j))) = 0;
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& r = bnd.cellstring(s);
    for (int j = 1; j <= r.ncells; ++j) f.state.iwet(grid.cell2cell(r.faces(j), r.cells(j))) = f.state.iwet(r.cells(j));
  }
}

}  // namespace

void flow_explicit_wetdry() {
  FlowVars& f = flow;
  explicit_wetdry_cells(grid.ncells, grid.ncellsD, grid.geom_nfuniq, grid.geom_kfuniq, grid.cell2cell, grid.state.zb,
                        f.settings.hdry, f.state.h, f.state.eta, f.state.iwet);
  wetdry_ghost_flags();
}

void flow_step_start_wetdry() {
  FlowVars& f = flow;
  FlowVars::State& s = f.state;
  f.work.level_finite = false;
  explicit_start_wetdry_cells({s.h1, s.u1, s.v1, s.p1, s.iwet1, s.h, s.u, s.v, s.p, s.iwet}, grid.ncells, grid.ncellsD,
                              grid.geom_nfuniq, grid.geom_kfuniq, grid.cell2cell, grid.state.zb, f.settings.hdry,
                              s.eta);
  wetdry_ghost_flags();
}

namespace {

// Sources, conservative update and wall friction of the active cells from the start level
// (h0, u0, v0) with the fluxes and gradients of the state in the flow module, into (h, u, v, eta).
// Given `mean` (a second stage without wall friction), the update ends the step: the mean of that
// start level of the step and the stage's result goes to (h, u, v, eta), which may be (h0, u0, v0),
// and the mean of the two stages' face fluxes (the first stage's in flux_stage) to the flux.
void explicit_update_level(View1<const real> h0, View1<const real> u0, View1<const real> v0, View1<real> h,
                           View1<real> u, View1<real> v, View1<real> eta, const ExplicitStageAverageIn* mean = nullptr) {
  FlowVars& f = flow;
  ExplicitUpdateIn in;
  in.ncells = grid.ncells;
  in.ncface = grid.ncface;
  in.areap = grid.areap;
  in.zb = grid.state.zb;
  in.h1 = h0;
  in.u1 = u0;
  in.v1 = v0;
  in.fcor = f.settings.fcor;
  in.dpx = f.work.dpx;
  in.dpy = f.work.dpy;
  in.cfrict = fric.work.cfrict;
  in.uelwc = fric.work.uelwc;
  in.bedslope = fric.work.bedslope;
  in.us = f.work.us;
  in.vs = f.work.vs;
  in.flux = f.state.flux;
  in.mfx = f.work.momflux_x;
  in.mfy = f.work.momflux_y;
  in.smx = f.work.momsum_x;
  in.smy = f.work.momsum_y;
  in.dt = run.dtime;
  in.hdry = f.settings.hdry;
  in.hmin = f.settings.hmin;
  in.wave_mass_flux = run_with_waves(run.run_mode) && f.settings.wave_mass_flux;
  if (mean != nullptr) {
    if (fric.settings.wall_on) throw std::logic_error("a stage with wall friction ends the step on its own result");
    in.h0 = mean->h0;
    in.u0 = mean->u0;
    in.v0 = mean->v0;
    in.flux_first = f.work.flux_stage;
  }
  // Nothing reads the sources and the friction coefficient of the explicit step: not formed.
  ExplicitUpdateOut out{h, u, v, eta, f.state.iwet, {}, {}, {}, {}};
  if (mean != nullptr) out.flux = f.state.flux;
  // No cell gives more water over the stage than it holds at its start. Where the face loop
  // found already that none does, the limit would change nothing, and the loop's sums of the
  // fluxes stand for the fluxes.
  if (f.work.fluxsum_ready) {
    in.sq = f.work.fluxsum;
  } else {
    wd_limit_outflow(grid.ncells, grid.ncface, grid.cell2cell, grid.geom_kback, grid.areap, h0, h0, {}, run.dtime,
                     f.state.flux);
  }
  f.work.fluxsum_ready = false;
  // Wall friction, after the update, changes velocities the update's own check has seen.
  f.work.level_finite = explicit_update_cells(in, out) && !fric.settings.wall_on;
  if (fric.settings.wall_on) {
    WallFrictionIn w;
    w.ncells = grid.ncells;
    w.ncface = grid.ncface;
    w.cell2cell = grid.cell2cell;
    w.ds = grid.ds;
    w.fnx = grid.fnx;
    w.fny = grid.fny;
    w.rx = grid.rx;
    w.ry = grid.ry;
    w.hk = f.work.hk;
    w.areap = grid.areap;
    w.kstot = fric.state.kstot;
    w.dt = run.dtime;
    w.hmin = f.settings.hmin;
    w.factor = fric.settings.wall_factor;
    explicit_wall_friction(w, h, f.state.iwet, u, v);
  }
}

}  // namespace

void flow_explicit_update() {
  FlowVars::State& s = flow.state;
  explicit_update_level(s.h1, s.u1, s.v1, s.h, s.u, s.v, s.eta);
}

void flow_step_check_finite() {
  const FlowVars::State& s = flow.state;
  // Where the update that ended the step found every value it stored finite, the values are
  // those; otherwise a pass without branches that finds whether any value is not finite (NaN
  // fails the test as an infinity does), and only then the walk that names the first such cell.
  if (flow.work.level_finite) {
    flow.work.level_finite = false;
    return;
  }
  int bad = 0;
  for (int i = 1; i <= grid.ncells; ++i) bad |= not_finite(s.h(i), s.u(i), s.v(i));
  if (bad == 0) return;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (std::isfinite(s.h(i)) && std::isfinite(s.u(i)) && std::isfinite(s.v(i))) continue;
    // The step's stability is the grid's: its largest Courant number at the start of the step.
    const FlowCourantMax m = flow_courant_max(s.h1, s.u1, s.v1, s.iwet1);
    diag_print_error("Flow solution is not finite", "  Time step:       " + std::to_string(run.flow_nprt),
                     "  Model time:     " + fmt_es(run.timesec, 11, 4) + " sec",
                     "  Cell:            " + std::to_string(flow_cell_id(i)),
                     "  Courant number:  " + trim(m.cr < 1e5f ? fmt_f(m.cr, 10, 3) : fmt_es(m.cr, 10, 3)) +
                         " at the start of the step, in cell " +
                         std::to_string(flow_cell_id(m.cell)),
                     "  Reduce HYDRO_TIMESTEP");
  }
}

void flow_step_report() {
  FlowVars& f = flow;
  diag_print_message(" ", " ntime=" + fmt_i(run.flow_nprt, 8) + ",  dt=" + fmt_es(run.dtime, 10, 3) +
                              ", time=" + fmt_es(run.timesec, 10, 3));
  for (int i = 1; i <= f.state.p.size(); ++i) f.state.p(i) = f.settings.grav * f.state.eta(i);
  flow_step_diag(1);
}

namespace {

// Velocity and unlimited elevation gradients, the surface-slope term, and for second order the
// depth gradient and the limited elevation gradient of the reconstruction. The first-order step
// reads the elevation gradient only as the slope term: unless the output writes it, or joint or
// polygonal cells correct it with its previous values, the walk stores that term in dpx, dpy
// as it forms the gradient (the same product of the same values, without a pass of its own). The
// depth gradient is read only by the output, after the step: a first stage that a second follows
// leaves it to the second, unless joint or polygonal cells correct it with its previous values.
//
// The fields' sums go in one walk of the gradient runs (the same bits as a walk per field); the
// limiter, which the elevation's slope term must not see, follows.
//
// The velocity gradients of the first-order step are read only by the eddy viscosity of the same
// stage (through its strain rate), unless a limiter changes them first, joint or polygonal cells
// correct them with their previous values, or readers after the step keep them (vel_grad_kept).
// Then the walk forms the strain rate of the shear models in their place (work.shear, one array
// written and read back instead of four), or nothing of the velocity for the other models.
//
// The second-order step without a limiter, on stencils of runs, leaves the walk to its face loop
// (given walk: the walk is set there and nothing formed yet), which forms the gradients a stretch
// of cells ahead of the faces it computes and reads them while they are in the cache; the
// surface-slope term is then stored beside the elevation gradient as the walk forms it.
void explicit_gradients(bool last_stage, std::optional<GradWalk>* walk = nullptr) {
  FlowVars& f = flow;
  const int lim = der.limiter;
  const View1<const GradRun> runs = f.work.grad_runs;
  const real g = f.settings.grav;
  const bool second = f.settings.explicit_order == 2;
  const bool skewed = grid.ncelljoint > 0 || grid.ncellpoly > 0;
  const bool keep_eta = second || out.settings.wsegrad_on || skewed;
  const bool depth = second && (last_stage || skewed);
  const bool vel_grads = second || lim > 0 || skewed || f.settings.vel_grad_kept;
  Array1<real>& gx = keep_eta ? f.work.detax : f.work.dpx;
  Array1<real>& gy = keep_eta ? f.work.detay : f.work.dpy;
  // In place, the slope term is stored by the walk as it forms the gradient.
  const GradField fields[] = {{f.state.u, f.work.dux, f.work.duy},
                              {f.state.v, f.work.dvx, f.work.dvy},
                              {f.state.eta, gx, gy, !keep_eta, g},
                              {f.state.h, f.work.dhx, f.work.dhy}};
  f.work.shear_ready = false;
  if (walk != nullptr && f.work.grads_ahead && second && lim <= 0 && !skewed && runs.size() > 0) {
    GradField with_slope[4] = {fields[0], fields[1], fields[2], fields[3]};
    with_slope[2].fx = f.work.dpx;
    with_slope[2].fy = f.work.dpy;
    walk->emplace(der.opts2, runs, with_slope, depth ? 4 : 3, grid.ncells);
    return;
  }
  if (vel_grads) {
    grad_runs_eval_fields(der.opts2, runs, 0, fields, depth ? 4 : 3);
  } else if (eddy_reads_strain(f.settings.turb_model)) {
    if (f.work.shear.size() != grid.ncellsD) throw std::logic_error("strain rate of the cells not set up");
    grad_runs_eval_shear(der.opts2, runs, fields + 2, 1, f.state.u, f.state.v, f.work.shear);
    f.work.shear_ready = true;
  } else {
    grad_runs_eval_fields(der.opts2, runs, 0, fields + 2, 1);
  }
  if (keep_eta)
    for (int i = 1; i <= grid.ncells; ++i) {
      f.work.dpx(i) = g * gx(i);
      f.work.dpy(i) = g * gy(i);
    }
  if (lim > 0) {
    der_gradvec_lim(f.state.u, f.state.v, lim, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy);
    if (depth) der_grad_lim(f.state.h, lim, f.work.dhx, f.work.dhy);
    if (second) der_grad_lim(f.state.eta, lim, f.work.detax, f.work.detay);
  }
}

}  // namespace

void flow_step_stencils_follow() {
  FlowVars& f = flow;
  const int n = grid.ncells, nd = grid.ncellsD;
  View1<const int> iwet = f.state.iwet;
  View1<std::uint8_t> built = f.work.stencil_wet;  // the flags the stencils hold
  View1<int> old = f.work.wd_queue;                // scratch: the flags the rebuild compares against
  // At the first step of a run the stencils hold the flags of the set-up; the gradient runs are
  // formed from them, and again whenever they follow the flags.
  if (run.flow_nprt == 1) {
    for (int i = 1; i <= nd; ++i) built(i) = static_cast<std::uint8_t>(f.state.iwet1(i));
    f.work.grad_runs = grad_runs_find(der.opts2, n);
  }
  int changed = 0;
  for (int i = 1; i <= nd; ++i) changed |= built(i) ^ iwet(i);
  if (changed == 0) return;
  for (int i = 1; i <= nd; ++i) old(i) = built(i);
  // A ghost cell's flag is seen through the stencil of the active cell it faces: that cell (and
  // with it its neighbours) is rebuilt.
  const int nf = grid.nmaxfaces;
  for (int g = n + 1; g <= nd; ++g) {
    if (built(g) == iwet(g)) continue;
    for (int k = 1; k <= nf; ++k) {
      const int c = grid.cell2cell(k, g);
      if (c >= 1 && c <= n) old(c) = 1 - iwet(c);
    }
  }
  der_update_wetdry(iwet, old);
  for (int i = 1; i <= nd; ++i) built(i) = static_cast<std::uint8_t>(iwet(i));
  f.work.grad_runs = grad_runs_find(der.opts2, n);
}

namespace {

// Gradients, face fluxes, ghost states, friction coefficients and eddy viscosity of the state in
// the flow module: everything the update of a stage reads. Manning's n is read within the step
// only by flux boundaries, after it by whatever the run set-up found (sediment): a first stage that
// a second follows leaves it to the second, a run without such readers to the output.
void explicit_stage_fluxes(RiemannFn solver, bool last_stage) {
  if (flow.settings.explicit_order == 2) {
    std::optional<GradWalk> walk;
    explicit_gradients(last_stage, &walk);
    flow_faceflux_2nd(solver, walk ? &*walk : nullptr);
  } else {
    explicit_gradients(last_stage);
    flow_faceflux_1st(solver);
  }
  flow_bnd_flux_distribute();
  // The discharges of flux boundaries are spread over their faces after the face loop.
  if (bnd.nflux > 0) flow.work.fluxsum_ready = false;
  flow_bnd_explicit();
  fric_coef(wave_fric_fields(), bnd.nflux > 0 || (last_stage && fric.settings.manning_each_step));
  flow_eddy_viscosity();
}

}  // namespace

void flow_explicit_second_stage(RiemannFn solver) {
  FlowVars& f = flow;
  // The first stage's face fluxes are kept; the second stage computes its own.
  swap(f.state.flux, f.work.flux_stage);
  flow_explicit_wetdry();
  flow_step_stencils_follow();
  explicit_stage_fluxes(solver, true);
  ExplicitStageAverageIn in;
  in.ncells = grid.ncells;
  in.h0 = f.state.h1;
  in.u0 = f.state.u1;
  in.v0 = f.state.v1;
  in.zb = grid.state.zb;
  in.hdry = f.settings.hdry;
  if (fric.settings.wall_on) {
    // Wall friction reads the depths of the stage's result at the neighbours: the stage's depths
    // are kept whole, its velocities (and a level nothing reads) written over the first stage's;
    // the mean then replaces them cell by cell.
    explicit_update_level(f.state.h, f.state.u, f.state.v, f.work.h_stage, f.state.u, f.state.v, f.state.eta);
    in.h2 = f.work.h_stage;
    in.u2 = f.state.u;
    in.v2 = f.state.v;
    explicit_stage_average(in, f.state.iwet, f.state.h, f.state.u, f.state.v, f.state.eta);
    explicit_flux_average(f.state.flux, f.work.flux_stage);
  } else {
    // Each cell's stage result is averaged as it is formed and written over the first stage's,
    // and each block's face fluxes once summed: one pass, and no stage arrays.
    explicit_update_level(f.state.h, f.state.u, f.state.v, f.state.h, f.state.u, f.state.v, f.state.eta, &in);
  }
}

void flow_step_explicit(const StepHooks& hooks) {
  FlowVars& f = flow;
  const RiemannFn solver = riemann_select(f.settings.riemann_solver);
  flow_step_start_wetdry();
  flow_step_stencils_follow();
  flow_bnd_eval(hooks);
  hook_call(hooks, StepPhase::kWaves, hooks.wave_props);
  explicit_stage_fluxes(solver, f.settings.explicit_order != 2);
  flow_explicit_update();
  if (f.settings.explicit_order == 2) flow_explicit_second_stage(solver);
  flow_step_stencils_follow();
  flow_step_check_finite();
  if (run.flow_nprt % 100 == 0) flow_step_report();
}

}  // namespace tav
