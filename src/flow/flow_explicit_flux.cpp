#include "flow/flow_explicit_flux.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>

#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/riemann_kernels.hpp"

namespace tav {

namespace {

// The face arrays the loops write, and the face viscosity they read, all (nmaxfaces, ncellsD):
// one offset per face side serves the five, so the loop forms it once from the volume flux (with
// its index check) and keeps five pointers where it would keep five views.
struct FaceCols {
  real* flux;
  real* mfx;
  real* mfy;
  real* hk;
  const real* visk;
  explicit FaceCols(const FaceFluxOut& o, View2<const real> visk_)
      : flux(o.flux.data()), mfx(o.mfx.data()), mfy(o.mfy.data()), hk(o.hk.data()), visk(visk_.data()) {
    for (int d = 1; d <= 2; ++d)
      if (o.mfx.size(d) != o.flux.size(d) || o.mfy.size(d) != o.flux.size(d) || o.hk.size(d) != o.flux.size(d) ||
          visk_.size(d) != o.flux.size(d) || o.mfx.lbound(d) != o.flux.lbound(d) ||
          o.mfy.lbound(d) != o.flux.lbound(d) || o.hk.lbound(d) != o.flux.lbound(d) ||
          visk_.lbound(d) != o.flux.lbound(d))
        throw std::logic_error("face-flux arrays of different shapes");
  }
  // Writes one face's values to both sides: offset a as given, offset b mirrored.
  void store(std::ptrdiff_t a, std::ptrdiff_t b, real q, real mx, real my, real h) const {
    flux[a] = q;
    mfx[a] = mx;
    mfy[a] = my;
    hk[a] = h;
    flux[b] = -q;
    mfx[b] = -mx;
    mfy[b] = -my;
    hk[b] = h;
  }
};

// The face loops with the solver as a template argument, inlined where it is a kernel; the views are copied into the
// loop's own frame, where no store through them can change them.
template <class Solver>
void faceflux_1st_loop(Solver solver, const FaceFluxIn& in_, const FaceFluxOut& out_) {
  const FaceFluxIn in = in_;
  const FaceFluxOut out = out_;
  const FaceCols col(out, in.visk);
  std::array<real, 3> f{};
  for (int i = 1; i <= in.ncells; ++i) {
    for (int j = 1; j <= in.nfuniq(i); ++j) {
      const int k = in.kfuniq(j, i);
      const int nb = in.cell2cell(k, i);
      const int kb = in.kback(k, i);
      const std::ptrdiff_t a = &out.flux(k, i) - col.flux, b = &out.flux(kb, nb) - col.flux;
      if (in.iwet(i) * in.iwet(nb) == 0) {
        col.store(a, b, 0.0f, 0.0f, 0.0f, in.hmin);
        continue;
      }
      solver(in.h(i), in.h(nb), in.eta(i), in.eta(nb), in.u(i), in.u(nb), in.v(i), in.v(nb), in.fnx(k, i),
             in.fny(k, i), in.rc, f);
      const real w = in.wf(k, i);
      const real d = in.ds(k, i);
      const real hk = (1.0f - w) * in.h(i) + w * in.h(nb);
      const real c = hk * col.visk[a] * in.dsxy(k, i);  // viscous conductance [m^3/s]
      col.store(a, b, f[0] * d, f[1] * d - c * (in.u(nb) - in.u(i)), f[2] * d - c * (in.v(nb) - in.v(i)), hk);
    }
  }
}

template <class Solver>
void faceflux_2nd_loop(Solver solver, const FaceFluxIn& in_, const FaceFluxOut& out_) {
  const FaceFluxIn in = in_;
  const FaceFluxOut out = out_;
  const FaceCols col(out, in.visk);
  std::array<real, 3> f{};
  const real hmin = in.hmin;
  for (int i = 1; i <= in.ncells; ++i) {
    for (int j = 1; j <= in.nfuniq(i); ++j) {
      const int k = in.kfuniq(j, i);
      const int nb = in.cell2cell(k, i);
      const int kb = in.kback(k, i);
      const std::ptrdiff_t a = &out.flux(k, i) - col.flux, b = &out.flux(kb, nb) - col.flux;
      if (in.iwet(i) * in.iwet(nb) == 0) {
        col.store(a, b, 0.0f, 0.0f, 0.0f, std::max(in.h(i), in.h(nb)));
        continue;
      }
      // Linear reconstruction of each side to the face centre, with its own gradient and vector.
      const real rxl = in.rx(k, i), ryl = in.ry(k, i);
      const real rxr = in.rx(kb, nb), ryr = in.ry(kb, nb);
      const real uL = in.u(i) + in.dux(i) * rxl + in.duy(i) * ryl;
      const real vL = in.v(i) + in.dvx(i) * rxl + in.dvy(i) * ryl;
      real etaL = in.eta(i) + in.detax(i) * rxl + in.detay(i) * ryl;
      const real uR = in.u(nb) + in.dux(nb) * rxr + in.duy(nb) * ryr;
      const real vR = in.v(nb) + in.dvx(nb) * rxr + in.dvy(nb) * ryr;
      real etaR = in.eta(nb) + in.detax(nb) * rxr + in.detay(nb) * ryr;
      // Depths over the face bed; a side left below hmin stands at hmin over the face bed.
      const real zf = in.zbk(k, i);
      real hL = etaL - zf, hR = etaR - zf;
      if (hL < hmin) {
        hL = hmin;
        etaL = zf + hmin;
      }
      if (hR < hmin) {
        hR = hmin;
        etaR = zf + hmin;
      }
      solver(hL, hR, etaL, etaR, uL, uR, vL, vR, in.fnx(k, i), in.fny(k, i), in.rc, f);
      const real w = in.wf(k, i);
      const real d = in.ds(k, i);
      const real hk = (1.0f - w) * hL + w * hR;
      const real c = hk * col.visk[a] * in.dsxy(k, i);
      // Viscous flux between the points of the two cells offset along the face.
      const real px = in.rpx(k, i), py = in.rpy(k, i), qx = in.rpx(kb, nb), qy = in.rpy(kb, nb);
      const real uP = in.u(i) + in.dux(i) * px + in.duy(i) * py;
      const real vP = in.v(i) + in.dvx(i) * px + in.dvy(i) * py;
      const real uN = in.u(nb) + in.dux(nb) * qx + in.duy(nb) * qy;
      const real vN = in.v(nb) + in.dvx(nb) * qx + in.dvy(nb) * qy;
      col.store(a, b, f[0] * d, f[1] * d - c * (uN - uP), f[2] * d - c * (vN - vP), hk);
    }
  }
}

// Calls loop with the solver as an inlined kernel where it is one of the named solvers.
template <class Loop>
void with_kernel(RiemannFn solver, Loop loop) {
  namespace rk = riemann_kernels;
  if (solver == riemann_hll) loop([](auto&&... a) { rk::hll(a...); });
  else if (solver == riemann_hllc) loop([](auto&&... a) { rk::hllc(a...); });
  else if (solver == riemann_roe) loop([](auto&&... a) { rk::roe(a...); });
  else loop(solver);
}

}  // namespace

void faceflux_1st(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out) {
  with_kernel(solver, [&](auto kernel) { faceflux_1st_loop(kernel, in, out); });
}

void faceflux_2nd(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out) {
  with_kernel(solver, [&](auto kernel) { faceflux_2nd_loop(kernel, in, out); });
}

FaceFluxIn faceflux_inputs() {
  const FlowVars& f = flow;
  FaceFluxIn in;
  in.ncells = grid.ncells;
  in.nfuniq = grid.geom_nfuniq;
  in.kfuniq = grid.geom_kfuniq;
  in.cell2cell = grid.cell2cell;
  in.kback = grid.geom_kback;
  in.ds = grid.ds;
  in.fnx = grid.fnx;
  in.fny = grid.fny;
  in.wf = interp.wf;
  in.dsxy = grid.dsxy;
  in.visk = f.work.visk;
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
  return in;
}

FaceFluxOut faceflux_outputs() {
  FlowVars& f = flow;
  return FaceFluxOut{f.state.flux, f.work.momflux_x, f.work.momflux_y, f.work.hk};
}

void flow_faceflux_1st(RiemannFn solver) { faceflux_1st(solver, faceflux_inputs(), faceflux_outputs()); }
void flow_faceflux_2nd(RiemannFn solver) { faceflux_2nd(solver, faceflux_inputs(), faceflux_outputs()); }

}  // namespace tav
