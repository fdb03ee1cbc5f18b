// Skewness-corrected face fluxes of the implicit step on telescoping and unstructured grids.
//
// Where the line through two cell centres misses the face centre (a cell beside a refinement
// junction, a general polygon), the plain interpolation of the pseudo-velocities and pressure
// difference to the face is taken at the wrong point. The corrected form moves the values along
// the face to the point where the centre line meets it, with the cell gradients and the
// tangential offsets rpx, rpy of the face centre from the cell centre. The same offsets correct
// the face fluxes after the pressure-correction solve, and part of that correction enters the
// pressure-correction equation in advance as a deferred source.
#include <cmath>

#include "flow/flow_implicit.hpp"
#include "flow/flow_vars.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

// Offsets of at most this [m] count as a face centred on the centre line.
constexpr real kOffsetTol = 1.0e-6f;

// Cell values the corrected fluxes read, and the flux they write.
struct SkewFluxArgs {
  View1<const real> uhat, vhat, dcoef, p, h, dpx, dpy;
  View1<const real> duhx, duhy, dvhx, dvhy, ddx, ddy;
  View1<const int> iwet;
  View2<const real> hk;
  FaceView ds, dn, fnx, fny, wf, rpx, rpy;
  View2<const int> cell2cell;
  FaceIntView kback;
  int ncells;
  View2<real> flux;
};

// One owned face of a cell, along x (`along_x`) or y, of a simple (`joint` false) or joint cell:
// the pseudo-velocity component normal to the face and the pressure term, moved for a joint
// cell to the point where the centre line crosses the face.
inline void axis_face(const SkewFluxArgs& a, int i, int k, bool along_x, bool joint) {
  const int j = a.cell2cell(k, i);
  const real hf = a.hk(k, i);
  const real dp = a.p(j) - a.p(i);
  const View1<const real>& qhat = along_x ? a.uhat : a.vhat;
  const real fn = along_x ? a.fnx(k, i) : a.fny(k, i);
  real q = 0.0f;
  if (a.iwet(i) * a.iwet(j) != 0) {
    if (j > a.ncells) {
      q = a.ds(k, i) * hf * (qhat(i) * fn - a.dcoef(i) * hf * dp / a.dn(k, i));
    } else {
      const real w = a.wf(k, i);
      real df = a.dcoef(j) * w + a.dcoef(i) * (1.0f - w);
      real qf = qhat(j) * w + qhat(i) * (1.0f - w);
      real g = dp / a.dn(k, i);
      if (joint) {
        // Tangential offsets and tangential gradients: along y for an x-face, along x for a y-face.
        const int kb = a.kback(k, i);
        const real r = along_x ? a.rpy(k, i) : a.rpx(k, i);
        const real rb = along_x ? a.rpy(kb, j) : a.rpx(kb, j);
        const View1<const real>& dd = along_x ? a.ddy : a.ddx;
        const View1<const real>& dq = along_x ? a.duhy : a.dvhx;
        const View1<const real>& dpt = along_x ? a.dpy : a.dpx;
        if (std::fabs(r) > kOffsetTol) {
          df = a.dcoef(j) * w + (a.dcoef(i) + dd(i) * r) * (1.0f - w);
          qf = w * qhat(j) + (qhat(i) + dq(i) * r) * (1.0f - w);
          g = (dp - dpt(i) * r) / a.dn(k, i);
        } else if (std::fabs(rb) > kOffsetTol) {
          df = (a.dcoef(j) + dd(j) * rb) * w + a.dcoef(i) * (1.0f - w);
          qf = qhat(i) * (1.0f - w) + (qhat(j) + dq(j) * rb) * w;
          g = (dp + dpt(j) * rb) / a.dn(k, i);
        }
      }
      q = a.ds(k, i) * hf * (qf * fn - hf * df * g);
    }
  }
  a.flux(k, i) = q;
  a.flux(a.kback(k, i), j) = -q;
}

// One owned face of a polygonal cell: both sides reconstructed to the face centre.
inline void poly_face(const SkewFluxArgs& a, int i, int k) {
  const int j = a.cell2cell(k, i);
  const real hf = a.hk(k, i);
  const real dp = a.p(j) - a.p(i);
  real q = 0.0f;
  if (a.iwet(i) * a.iwet(j) != 0) {
    if (j > a.ncells) {
      // Toward a ghost cell the cell depth, not the face depth, carries the pressure term.
      q = hf * a.ds(k, i) *
          ((a.uhat(i) * a.fnx(k, i) + a.vhat(i) * a.fny(k, i)) - a.dcoef(i) * a.h(i) * dp / a.dn(k, i));
    } else {
      const int kb = a.kback(k, i);
      const real w = a.wf(k, i);
      const real rx = a.rpx(k, i), ry = a.rpy(k, i), rxb = a.rpx(kb, j), ryb = a.rpy(kb, j);
      const real uf = (a.uhat(j) + a.duhx(j) * rxb + a.duhy(j) * ryb) * w +
                      (a.uhat(i) + a.duhx(i) * rx + a.duhy(i) * ry) * (1.0f - w);
      const real vf = (a.vhat(j) + a.dvhx(j) * rxb + a.dvhy(j) * ryb) * w +
                      (a.vhat(i) + a.dvhx(i) * rx + a.dvhy(i) * ry) * (1.0f - w);
      const real g = (dp - a.dpx(i) * rx - a.dpy(i) * ry + a.dpx(j) * rxb + a.dpy(j) * ryb) / a.dn(k, i);
      const real df = a.dcoef(j) * w + a.dcoef(i) * (1.0f - w);
      q = a.ds(k, i) * hf * (uf * a.fnx(k, i) + vf * a.fny(k, i) - g * hf * df);
    }
  }
  a.flux(k, i) = q;
  a.flux(a.kback(k, i), j) = -q;
}

// Pressure-correction flux term of an axis face of a joint cell moved to the centre-line point:
// the value for (k, i), or false where neither side's face centre is offset.
inline bool joint_term(View1<const real> dpp, real acoef, real r, real rb, int i, int j, real& c) {
  if (std::fabs(r) > kOffsetTol) {
    c = -(dpp(i) * acoef * r);
    return true;
  }
  if (std::fabs(rb) > kOffsetTol) {
    c = acoef * dpp(j) * rb;
    return true;
  }
  return false;
}

// Visits the owned faces of the wet joint cells (axis faces) and polygonal cells whose neighbour
// passes `open`, with the pressure-correction flux term c of the face moved to the centre-line
// point(s): use(i, k, j, kb, c). c is the share of cell i's side; the flux correction is -c.
template <class Open, class Use>
void skew_terms(Open open, Use use) {
  geom_axis_faces();
  const GridVars& g = grid;
  View2<const real> acoef = flow.work.acoef;
  const FaceView rpx = g.rpx, rpy = g.rpy;
  View1<const real> dppx = flow.work.dppx, dppy = flow.work.dppy;
  View1<const int> iwet = flow.state.iwet;
  for (int n = 1; n <= g.ncelljoint; ++n) {
    const int i = g.geom_idjoint(n);
    if (iwet(i) == 0) continue;
    for (int axis = 0; axis < 2; ++axis) {
      const bool along_x = axis == 0;
      const int nf = along_x ? g.geom_nxface(i) : g.geom_nyface(i);
      for (int m = 1; m <= nf; ++m) {
        const int k = along_x ? g.geom_kxface(m, i) : g.geom_kyface(m, i);
        const int j = g.cell2cell(k, i);
        if (!open(j)) continue;
        const int kb = g.geom_kback(k, i);
        real c = 0.0f;
        const bool found = along_x ? joint_term(dppy, acoef(k, i), rpy(k, i), rpy(kb, j), i, j, c)
                                   : joint_term(dppx, acoef(k, i), rpx(k, i), rpx(kb, j), i, j, c);
        if (found) use(i, k, j, kb, c);
      }
    }
  }
  for (int i = 1; i <= g.ncellpoly; ++i) {
    if (iwet(i) == 0) continue;
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i);
      const int j = g.cell2cell(k, i);
      if (!open(j)) continue;
      const int kb = g.geom_kback(k, i);
      use(i, k, j, kb,
          (dppx(j) * rpx(kb, j) - dppx(i) * rpx(k, i) - dppy(i) * rpy(k, i) + dppy(j) * rpy(kb, j)) * acoef(k, i));
    }
  }
}

}  // namespace

void flow_face_flux_skew() {
  geom_axis_faces();
  FlowVars& f = flow;
  const GridVars& g = grid;
  // Gradients of the pseudo-velocities and of the response coefficient, limited as the other
  // gradients of the step.
  der_gradvec_eval(der.opts2, der.limiter, flow_pseudo_u(), flow_pseudo_v(), f.work.uhatx, f.work.uhaty, f.work.vhatx,
                   f.work.vhaty);
  der_grad_eval(der.opts2, der.limiter, f.work.dcoef, f.work.dcoefx, f.work.dcoefy);
  const SkewFluxArgs a{flow_pseudo_u(), flow_pseudo_v(), f.work.dcoef,  f.state.p,     f.state.h,    f.work.dpx,
                       f.work.dpy,  f.work.uhatx, f.work.uhaty, f.work.vhatx, f.work.vhaty, f.work.dcoefx,
                       f.work.dcoefy, f.state.iwet, f.work.hk, g.ds, g.dn, g.fnx, g.fny, interp.wf, g.rpx, g.rpy,
                       g.cell2cell, g.geom_kback, g.ncells, f.state.flux};
  for (int n = 1; n <= g.ncellsimple; ++n) {
    const int i = g.geom_idsimple(n);
    for (int m = 1; m <= g.geom_nxface(i); ++m) axis_face(a, i, g.geom_kxface(m, i), true, false);
    for (int m = 1; m <= g.geom_nyface(i); ++m) axis_face(a, i, g.geom_kyface(m, i), false, false);
  }
  for (int n = 1; n <= g.ncelljoint; ++n) {
    const int i = g.geom_idjoint(n);
    for (int m = 1; m <= g.geom_nxface(i); ++m) axis_face(a, i, g.geom_kxface(m, i), true, true);
    for (int m = 1; m <= g.geom_nyface(i); ++m) axis_face(a, i, g.geom_kyface(m, i), false, true);
  }
  for (int i = 1; i <= g.ncellpoly; ++i)
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) poly_face(a, i, g.geom_kfuniq(m, i));
}

void flow_pcorr_skew_source() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  View2<real> t = f.work.skew_t;
  View1<const int> iwet = f.state.iwet;
  View1<real> su = f.work.su;
  for (int n = 1; n <= g.ncelljoint; ++n) {
    const int i = g.geom_idjoint(n);
    for (int k = 1; k <= g.ncface(i); ++k) t(k, i) = 0.0f;
  }
  for (int i = 1; i <= g.ncellpoly; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) t(k, i) = 0.0f;
  // Every face with a wet neighbour, ghosts included.
  skew_terms([&](int j) { return iwet(j) != 0; },
             [&](int i, int k, int j, int kb, real c) {
               t(k, i) = c;
               t(kb, j) = -c;
             });
  // A fixed fifth of the correction enters the equation in advance.
  auto add = [&](int i) {
    real s = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) s += t(k, i);
    su(i) += 0.2f * s;
  };
  for (int n = 1; n <= g.ncelljoint; ++n) add(g.geom_idjoint(n));
  for (int i = 1; i <= g.ncellpoly; ++i) add(i);
}

void flow_correct_skew() {
  View2<real> flux = flow.state.flux;
  View1<const int> iwet = flow.state.iwet;
  const int ncells = grid.ncells;
  // Only faces between two wet active cells are corrected; the deferred source held +c on the
  // cell's side, so the flux moves by -c.
  skew_terms([&](int j) { return j <= ncells && iwet(j) != 0; },
             [&](int i, int k, int j, int kb, real c) {
               flux(k, i) -= c;
               flux(kb, j) = -flux(k, i);
             });
}

}  // namespace tav
