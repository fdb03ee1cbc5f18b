// Creation and release of the flow arrays. The set of arrays follows the solution scheme, the
// time levels, the turbulence model and the optional predictor and water-balance switches.
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "common/run_vars.hpp"

namespace tav {

namespace {
// A per-cell array of n entries filled with v, or a face array (nf, n).
template <class T>
void cell(Array1<T>& a, int n, T v = T(0)) {
  a.resize(n);
  a.fill(v);
}
void face(Array2<real>& a, int nf, int n) {
  a.resize(nf, n);
  a.fill(0.0f);
}
}  // namespace

void flow_alloc() {
  const int nd = grid.ncellsD;
  const int nf = grid.nmaxfaces;
  FlowVars& f = flow;

  cell(f.iwet, nd, 1);
  cell(f.iwet1, nd, 1);
  cell(f.iedge, nd, 0);

  face(f.flux, nf, nd);
  face(f.flux1, nf, nd);
  cell(f.p, nd);
  cell(f.p1, nd);
  face(f.pk, nf, nd);
  cell(f.dpx, nd);
  cell(f.dpy, nd);
  cell(f.eta, nd);
  cell(f.uv, nd);
  cell(f.h, nd);
  cell(f.h1, nd);
  face(f.hk, nf, nd);
  cell(f.u, nd);
  cell(f.u1, nd);
  cell(f.dux, nd);
  cell(f.duy, nd);
  cell(f.v, nd);
  cell(f.v1, nd);
  cell(f.dvx, nd);
  cell(f.dvy, nd);

  cell(f.su, nd);
  cell(f.sv, nd);
  cell(f.sp, nd);

  if (f.volbal) {
    cell(f.aux4, nd);
    f.bal_stor = f.bal_qbnd = f.bal_qcell = f.bal_prec = f.bal_evap = 0.0;
  }

  switch (f.solution_scheme) {
    case kSchemeExplicit:
      face(f.momflux_x, nf, nd);
      face(f.momflux_y, nf, nd);
      cell(f.detax, nd);
      cell(f.detay, nd);
      cell(f.dhx, nd);
      cell(f.dhy, nd);
      face(f.acoef, nf, nd);
      break;
    case kSchemeSemiImplicit:
      face(f.momflux_x, nf, nd);
      face(f.momflux_y, nf, nd);
      cell(f.detax, nd);
      cell(f.detay, nd);
      face(f.acoef, nf, nd);
      cell(f.ap, grid.ncells);
      cell(f.qx_pred, nd);
      cell(f.qy_pred, nd);
      cell(f.spu, nd);
      cell(f.spv, nd);
      face(f.flux_pred, nf, nd);
      break;
    default:  // implicit
      face(f.acoef, nf, nd);
      cell(f.spu, nd);
      cell(f.spv, nd);
      cell(f.aux3, nd);
      cell(f.aux2, nd);
      cell(f.pt_src, nd);
      cell(f.aux1, nd);
      cell(f.pt_coef, nd);
      cell(f.pp, nd);
      cell(f.dppx, nd);
      cell(f.dppy, nd);
      cell(f.anbsum, nd);
      cell(f.dcoef, nd);
      cell(f.dcoefx, nd);
      cell(f.dcoefy, nd);
      cell(f.uhat, nd);
      cell(f.uhatx, nd);
      cell(f.uhaty, nd);
      cell(f.vhat, nd);
      cell(f.vhatx, nd);
      cell(f.vhaty, nd);
      cell(f.resp, nd);
      cell(f.resu, nd);
      cell(f.resv, nd);
      if (run.flow_tlev == 2) {
        cell(f.u2, nd);
        cell(f.v2, nd);
        cell(f.p2, nd);
        f.h2 = f.h;
      }
      break;
  }

  cell(f.vis, nd);
  face(f.difk, nf, nd);
  face(f.visk, nf, nd);

  // Far from any wall until the first wetting and drying finds the dry cells.
  if (f.turb_model == kTurbMixingLength) cell(f.walldist, nd, 1e8f);

  cell(f.us, nd);
  cell(f.vs, nd);

  if (f.pred_corr) {
    f.hpred = f.h;
    cell(f.vpred, nd);
    cell(f.upred, nd);
  }

  // Work storage of the wetting and drying, so that the per-step update allocates nothing.
  cell(f.wd_flag, nd, 0);
  cell(f.wd_queue, nd, 0);
  cell(f.wd_list, nd, 0);
}

void flow_dealloc() {
  FlowVars& f = flow;
  for (Array1<int>* a : {&f.iwet, &f.iwet1, &f.iedge, &f.wd_flag, &f.wd_queue, &f.wd_list}) a->clear();
  for (Array1<real>* a :
       {&f.h,      &f.h1,     &f.h2,      &f.p,       &f.p1,    &f.p2,    &f.u,     &f.u1,       &f.u2,
        &f.v,      &f.v1,     &f.v2,      &f.eta,     &f.uv,    &f.dpx,   &f.dpy,   &f.dux,      &f.duy,
        &f.dvx,    &f.dvy,    &f.dhx,     &f.dhy,     &f.detax, &f.detay, &f.dppx,  &f.dppy,     &f.su,
        &f.sv,     &f.sp,     &f.spu,     &f.spv,     &f.ap,    &f.pp,    &f.vis,   &f.walldist, &f.us,
        &f.vs,     &f.fcor,   &f.qx_pred, &f.qy_pred, &f.aux1,  &f.aux2,  &f.aux3,  &f.pt_coef,  &f.pt_src,
        &f.dcoef,  &f.dcoefx, &f.dcoefy,  &f.uhat,    &f.vhat,  &f.uhatx, &f.uhaty, &f.vhatx,    &f.vhaty,
        &f.anbsum, &f.resp,   &f.resu,    &f.resv,    &f.hpred, &f.upred, &f.vpred, &f.aux4})
    a->clear();
  for (Array2<real>* a :
       {&f.flux, &f.flux1, &f.hk, &f.pk, &f.acoef, &f.visk, &f.difk, &f.momflux_x, &f.momflux_y, &f.flux_pred})
    a->clear();
}

}  // namespace tav
