// Creation and release of the flow arrays. The set of arrays follows the solution scheme, the
// time levels, the turbulence model and the optional predictor and water-balance switches.
#include <cstdint>

#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "common/run_vars.hpp"

namespace tav {

namespace {
// A per-cell array of n entries filled with v, or a face array (nf, n) of zeros. New storage
// comes zeroed and takes memory only where it is written, so zeros are not written again: an
// array the run's scheme and switches never touch costs nothing.
template <class T>
void cell(Array1<T>& a, int n, T v = T(0)) {
  a.resize(n);
  if (v != T(0)) a.fill(v);
}
void face(Array2<real>& a, int nf, int n) { a.resize(nf, n); }
}  // namespace

void flow_alloc() {
  const int nd = grid.ncellsD;
  const int nf = grid.nmaxfaces;
  FlowVars& f = flow;

  cell(f.state.iwet, nd, 1);
  cell(f.state.iwet1, nd, 1);
  f.work.edge_cells.clear();

  face(f.state.flux, nf, nd);
  cell(f.state.p, nd);
  cell(f.state.p1, nd);
  cell(f.work.dpx, nd);
  cell(f.work.dpy, nd);
  cell(f.state.eta, nd);
  cell(f.work.uv, nd);
  cell(f.state.h, nd);
  cell(f.state.h1, nd);
  face(f.work.hk, nf, nd);
  cell(f.state.u, nd);
  cell(f.state.u1, nd);
  cell(f.work.dux, nd);
  cell(f.work.duy, nd);
  cell(f.state.v, nd);
  cell(f.state.v1, nd);
  cell(f.work.dvx, nd);
  cell(f.work.dvy, nd);

  cell(f.work.su, nd);
  cell(f.work.sv, nd);
  cell(f.work.sp, nd);

  if (f.settings.volbal) {
    cell(f.work.aux4, nd);
    f.work.bal_stor = f.work.bal_qbnd = f.work.bal_qcell = f.work.bal_prec = f.work.bal_evap = 0.0;
    f.work.bal_gross = 0.0;
    f.work.bal_vol0 = -1.0;
  }

  // Every scheme walks its face loops (the face viscosity, the implicit pressure-correction faces)
  // over the regular runs of cells by stride.
  f.work.face_runs = face_runs_find(grid.ncells, grid.geom_nfuniq, grid.geom_kfuniq, grid.cell2cell, grid.geom_kback);
  f.work.ghost_side_cells = ghost_side_cells(grid.ncells, grid.ncface, grid.cell2cell);

  // The momentum fluxes of the face loop. Where the step reads only each cell's sums (summed) and
  // the grid allows it, a window of face columns that follows the loop along the cells and two
  // cell arrays of sums, with the volume sums too where the step reads them (volume), in place of
  // two whole face arrays.
  auto momentum_fluxes = [&](bool summed, bool volume) {
    if (const int w = summed ? face_window_cells(grid.ncells, grid.geom_nfuniq, grid.geom_kfuniq, grid.cell2cell) : 0;
        w > 0) {
      face(f.work.momflux_win_x, nf, w + 1);
      face(f.work.momflux_win_y, nf, w + 1);
      cell(f.work.momsum_x, nd);
      cell(f.work.momsum_y, nd);
      if (volume) cell(f.work.fluxsum, nd);
    } else {
      face(f.work.momflux_x, nf, nd);
      face(f.work.momflux_y, nf, nd);
    }
  };
  switch (f.settings.solution_scheme) {
    case kSchemeExplicit:
      // The step (each stage at second order) sums each cell's momentum fluxes, and its volume
      // fluxes, as the face loop leaves it behind.
      momentum_fluxes(true, true);
      cell(f.work.detax, nd);
      cell(f.work.detay, nd);
      cell(f.work.dhx, nd);
      cell(f.work.dhy, nd);
      face(f.work.acoef, nf, nd);
      if (f.settings.explicit_order == 2) {
        cell(f.work.h_stage, nd);  // written only where wall friction reads it
        face(f.work.flux_stage, nf, nd);
      }
      break;
    case kSchemeSemiImplicit:
      // The first-order predictor reads each cell's momentum fluxes summed, as the explicit step
      // does. The predicted discharges then take the storage of those sums, which nothing reads
      // after the predictor.
      momentum_fluxes(f.settings.explicit_order != 2, false);
      cell(f.work.detax, nd);
      cell(f.work.detay, nd);
      face(f.work.acoef, nf, nd);
      cell(f.work.ap, grid.ncells);
      if (!f.work.momsum_x.allocated()) {
        cell(f.work.qx_pred, nd);
        cell(f.work.qy_pred, nd);
      }
      cell(f.work.spu, nd);
      cell(f.work.spv, nd);
      f.work.sweep_runs = sweep_runs_find(grid.ncells, grid.ncface, grid.cell2cell);
      f.work.sweep_bands = sweep_bands_find(grid.ncells, grid.ncface, grid.cell2cell, f.work.sweep_runs);
      break;
    default:  // implicit: the fluxes of the previous level and the face pressures are its own; the
              // storage terms aux1..3 are made by the first step that keeps them (flow_time_terms)
      face(f.state.flux1, nf, nd);
      face(f.work.acoef, nf, nd);
      cell(f.work.spu, nd);
      cell(f.work.spv, nd);
      cell(f.work.pp, nd);
      cell(f.work.dppx, nd);
      cell(f.work.dppy, nd);
      if (f.settings.skew_corr && (grid.ncelljoint > 0 || grid.ncellpoly > 0)) face(f.work.skew_t, nf, nd);
      cell(f.work.anbsum, nd);
      cell(f.work.dcoef, nd);
      cell(f.work.dcoefx, nd);
      cell(f.work.dcoefy, nd);
      cell(f.work.uhatx, nd);
      cell(f.work.uhaty, nd);
      cell(f.work.vhatx, nd);
      cell(f.work.vhaty, nd);
      cell(f.work.resp, nd);
      cell(f.work.resu, nd);
      cell(f.work.resv, nd);
      if (run.flow_tlev == 2) {
        cell(f.state.u2, nd);
        cell(f.state.v2, nd);
        cell(f.state.p2, nd);
        f.state.h2 = f.state.h;
      }
      break;
  }

  cell(f.work.vis, nd);
  face(f.work.difk, nf, nd);
  face(f.work.visk, nf, nd);
  f.work.visk_from_cells = false;
  if (f.settings.solution_scheme != kSchemeImplicit) cell(f.work.vis_wet, nd);

  // Far from any wall until the first wetting and drying finds the dry cells.
  if (f.settings.turb_model == kTurbMixingLength) cell(f.work.walldist, nd, 1e8f);
  f.work.wall = FlowVars::Work::WallBins();

  cell(f.work.us, nd);
  cell(f.work.vs, nd);

  if (f.settings.pred_corr) {
    f.work.hpred = f.state.h;
    cell(f.work.vpred, nd);
    cell(f.work.upred, nd);
  }

  // Work storage of the wetting and drying, so that the per-step update allocates nothing.
  cell(f.work.wd_flag, nd, 0);
  cell(f.work.wd_mark, nd, std::uint8_t{0});
  cell(f.work.wd_queue, nd, 0);
  cell(f.work.wd_list, nd, 0);
  cell(f.work.stencil_wet, nd, std::uint8_t{0});
}

void flow_dealloc() {
  FlowVars& f = flow;
  for (Array1<int>* a : {&f.state.iwet, &f.state.iwet1, &f.work.wd_flag, &f.work.wd_queue, &f.work.wd_list}) a->clear();
  for (Array1<std::uint8_t>* a : {&f.work.vis_wet, &f.work.wd_mark, &f.work.stencil_wet}) a->clear();
  f.work.visk_from_cells = false;
  f.work.edge_cells = {};
  for (Array1<real>* a :
       {&f.state.h,      &f.state.h1,     &f.state.h2,      &f.state.p,       &f.state.p1,    &f.state.p2,    &f.state.u,     &f.state.u1,       &f.state.u2,
        &f.state.v,      &f.state.v1,     &f.state.v2,      &f.state.eta,     &f.work.uv,    &f.work.dpx,   &f.work.dpy,   &f.work.dux,      &f.work.duy,
        &f.work.dvx,    &f.work.dvy,    &f.work.dhx,     &f.work.dhy,     &f.work.detax, &f.work.detay, &f.work.dppx,  &f.work.dppy,     &f.work.su,
        &f.work.sv,     &f.work.sp,     &f.work.spu,     &f.work.spv,     &f.work.ap,    &f.work.pp,    &f.work.vis,   &f.work.walldist, &f.work.us,
        &f.work.vs,     &f.settings.fcor,   &f.work.qx_pred, &f.work.qy_pred, &f.work.aux1,  &f.work.aux2,  &f.work.aux3,
        &f.work.dcoef,  &f.work.dcoefx, &f.work.dcoefy,  &f.work.uhatx, &f.work.uhaty, &f.work.vhatx,    &f.work.vhaty,
        &f.work.anbsum, &f.work.resp,   &f.work.resu,    &f.work.resv,    &f.work.hpred, &f.work.upred, &f.work.vpred, &f.work.aux4,
        &f.work.h_stage, &f.work.momsum_x, &f.work.momsum_y, &f.work.fluxsum})
    a->clear();
  f.work.wall = FlowVars::Work::WallBins();
  f.work.face_runs.clear();
  f.work.ghost_side_cells.clear();
  f.work.sweep_runs.clear();
  f.work.sweep_bands = SweepBands();
  f.work.grad_runs.clear();
  for (Array2<real>* a :
       {&f.state.flux, &f.state.flux1, &f.work.hk, &f.work.acoef, &f.work.visk, &f.work.difk, &f.work.momflux_x, &f.work.momflux_y, &f.work.skew_t,
        &f.work.flux_stage, &f.work.momflux_win_x, &f.work.momflux_win_y})
    a->clear();
}

}  // namespace tav
