/*
 * Advances the sediment concentrations and the bed by one flow step. Per coupling iteration, the
 * classes are solved in turn, the exchange term is refreshed from bed slope and waves, and the bed
 * change is computed from the new concentrations; the fractions and exchange term it leaves feed
 * the next iteration. The bed itself moves only after the loop, when the step's bed change is
 * added to the previous level. State is shared through the module globals, and the flow's
 * coefficient, source and residual arrays are borrowed as work space, so the order of calls
 * matters. The previous levels must have been saved before the step, as they are the base of the
 * time terms and the bed change.
 */
#include "sediment/sed_step.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_check.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/q3d_profile.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"
#include "numerics/conv_deferred.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "sediment/sed_adapt.hpp"
#include "sediment/sed_aval.hpp"
#include "sediment/sed_bc.hpp"
#include "sediment/sed_bed.hpp"
#include "sediment/sed_budget.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_corr.hpp"
#include "sediment/sed_diag.hpp"
#include "sediment/sed_dryero.hpp"
#include "sediment/sed_equil.hpp"
#include "sediment/sed_hiding.hpp"
#include "sediment/sed_lundkemo.hpp"
#include "sediment/sed_mixlay.hpp"
#include "sediment/sed_slope.hpp"
#include "sediment/sed_transport.hpp"
#include "sediment/sed_vars.hpp"
#include "sediment/sed_wave_term.hpp"
#include "structures/struct_terms.hpp"

namespace tav {

namespace {

// Equation number of the sediment concentration in the solver's tables.
constexpr int kEqSed = 4;
// Iterations at which a line goes to the screen besides the first.
constexpr int kLineEvery = 10;

// The log is closed again if the open call returned true or if the log reports itself open, so the
// two lines leave no open log behind.
void log_lines(const std::string& a, const std::string& b) {
  const bool opened = diag_log_open();
  diag_log_line(a);
  diag_log_line(b);
  if (opened || diag_log_is_open()) diag_log_close();
}

// Higher-order advection of class k as a deferred correction of the upwind coefficients, from the
// concentrations before the solve and the gradients of the class's previous solve.
void deferred_corrections(View1<const real> c, View1<real> dcx, View1<real> dcy, View1<real> su) {
  const FlowVars& f = flow;
  const int cs = f.settings.conv_scheme;
  const ConvFlow fl{f.state.iwet, f.state.flux, f.work.acoef};
  const NvdFn lim = nvd_select(cs);
  // When every cell counts as simple, the regular-grid variants apply, which take no gradients.
  // This branch returns early, so the skewness correction below is reached only on other grids.
  if (grid.ncellsimple >= grid.ncells) {
    if (cs == 5) conv_hlpa_scal_reg(fl, c, su);
    else if (lim) conv_nvd_scal_reg(fl, lim, c, su);
    return;
  }
  // The three corrections exclude each other: scheme 5 first, then a limiter if the scheme has
  // one, and the skewness correction only for a scheme with neither.
  if (cs == 5) conv_hlpa_scal(fl, c, dcx, dcy, su);
  else if (lim) conv_nvd_scal(fl, lim, c, dcx, dcy, su);
  else if (f.settings.skew_corr) conv_skew_scal(fl, dcx, dcy, su);
}

// The class solve of class k: assembly, boundary and structure terms, the solve of equation 4,
// the clamp and the new gradients. Stops the run on an unsound coefficient or a failed solve,
// after the diagnostic datasets (diag_write, when given).
void class_solve(int k, void (*diag_write)()) {
  FlowVars& f = flow;
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  const SedVars::Settings& set = s.settings;
  const int n = grid.ncells;
  // These are views into the shared arrays, not copies, so the solve and the clamp below overwrite
  // the state's concentration of this class in place.
  const View1<real> conc = sed_col(View2<real>(s.state.ctk), k);
  const View1<real> pb = sed_col(sed_layer(s.state.pbk, 1), k);
  const View1<real> ctstarp = sed_col(View2<real>(w.ctstarp), k);
  const View1<real> dcx = sed_col(View2<real>(w.dcx), k), dcy = sed_col(View2<real>(w.dcy), k);
  const View1<const real> rsk = sed_col(View2<const real>(w.rsk), k);
  const View1<const real> sb = sed_col(View2<const real>(w.sb), k);
  const real ws = w.wsfall(k);

  // The three-level time scheme needs the setting and also the older depth, concentration and
  // correction factor. If one is missing, the level-2 views below point at level 1, so they refer
  // to allocated data in either case. The function budget() repeats this test and must stay in
  // agreement with it.
  const bool three = run.flow_tlev == 2 && f.state.h2.allocated() && w.ctk2.allocated() && w.btk2.allocated();
  const SedTimeLevels tl{f.state.h,
                         f.state.h1,
                         three ? View1<const real>(f.state.h2) : View1<const real>(f.state.h1),
                         sed_col(View2<const real>(w.ctk1), k),
                         sed_col(View2<const real>(three ? w.ctk2 : w.ctk1), k),
                         sed_col(View2<const real>(w.btk), k),
                         sed_col(View2<const real>(w.btk1), k),
                         sed_col(View2<const real>(three ? w.btk2 : w.btk1), k)};
  sed_conc_time(n, three, run.dtime, f.settings.tfac1, f.settings.tfac2, f.settings.tfac3, f.state.iwet, grid.areap,
                tl, f.work.su, f.work.sp);
  // The time for which the hard bottom must supply sediment is not shortened by a morphologic
  // factor below one: with dtime 10, a factor of 0.5 gives 10, while a factor of 20 gives 200.
  if (set.nhard > 0)
    sed_conc_hardcap(set.nhard, w.idhard, set.rhosed * (1.0f - set.poros), std::max(set.morfac, 1.0f) * run.dtime,
                     ws, grid.state.zb, w.hardzb, pb, w.alphat, conc, sb, ctstarp);

  const SedClassFields cf{f.state.iwet, w.alphat,    pb,     ctstarp, rsk, fric.work.taubmax,
                          f.work.hk,    f.work.visk, f.state.flux};
  // The diffusivity in visk is the one face_diffusivity() prepared before the loop. A positive
  // return value reports an unsound coefficient and goes to sed_coef_fail before the solver can
  // use the matrix.
  const int bad = sed_conc_coef(acoef_select(f.settings.conv_scheme, false), sed_mesh(), ws, w.diam(k),
                                set.bedload_disp, cf, conc, sed_col(View2<real>(w.ctkstar), k), f.work.su, f.work.sp,
                                f.work.acoef);
  if (bad > 0) sed_coef_fail(bad);
  // This has to stay ahead of the gradient evaluation at the end, because it works with the
  // concentrations and gradients that belong together from before this solve.
  deferred_corrections(conc, dcx, dcy, f.work.su);
  // At the open boundaries ctstarp holds what sed_bnd_inflow() put there, so the inflow must be
  // set before the first class solve of the step.
  for (int j = 1; j <= bnd.nstr; ++j) {
    const BndCellStringRec& r = bnd.cellstring(j);
    sed_conc_bnd(r.ncells, r.cells, r.faces, grid.cell2cell, f.state.flux, f.state.iwet, ctstarp, pb, conc,
                 f.work.su, f.work.sp, f.work.acoef);
  }
  sed_conc_walls(sed_mesh(), f.work.acoef);
  struct_sed_coef(conc, rsk, f.work.su, f.work.sp, f.work.acoef);
  // Checked only in debug mode, once the boundary, wall and structure terms are all in, so a bad
  // value from any of them is seen before the solve.
  if (diag.debug_mode) flow_check_nan(kEqSed, diag_write);

  solv_solve(f.work.acoef, f.work.su, f.work.sp, w.resid, conc, kEqSed, f.state.iwet, f.work.res);
  // A status of 0 means failure here, not success. The datasets are written before the throw so
  // that they show the state at the failure.
  if (solv.status == 0) {
    if (diag_write) diag_write();
    throw FatalError("sediment concentration solve failed");
  }
  // The solver's residual entry is reused by the next class, so the largest one is kept here:
  // residuals of 3e-5 and 1e-4 leave 1e-4. The iteration loop resets it to zero before the first
  // class.
  w.ctk_res = std::max(w.ctk_res, f.work.res(kEqSed));
  // The clamp comes before the gradients, so that the next deferred correction sees gradients of
  // the limited field.
  sed_conc_clamp(n, set.cap_max, conc, w.resid, w.cres);
  der_grad_eval(der.opts2, der.limiter, conc, dcx, dcy);
}

// Vertical mixing coefficient of every class from the vertical eddy viscosity of the cell.
void vertical_mixing() {
  SedVars::Work& w = sed.work;
  const Q3dCellIn in = q3d_cell_inputs(nullptr, nullptr);
  // The Schmidt number divides here and in face_diffusivity(), so it must not be zero; a value of
  // 0.5 doubles the eddy viscosity.
  const real rs = 1.0f / sed.settings.schmidt;
  for (int i = 1; i <= grid.ncells; ++i) {
    real tx = 0.0f, ty = 0.0f, us = 0.0f;
    // Fills tx, ty and us by reference; only us is used further, as the surface contribution to
    // the vertical viscosity.
    q3d_surf_stress(in, i, tx, ty, us);
    const real nu = q3d_vert_visc(in.visc, flow.state.h(i), fric.work.taubmax(i), us) * rs;
    // The value does not depend on the class, but corrections() hands the array on by cell and
    // class, so it is stored once per class.
    for (int k = 1; k <= sed.settings.nsed; ++k) w.ikwork2(i, k) = nu;
  }
}

// Face diffusivity of the sediment: the flow's over the Schmidt number plus the constant.
void face_diffusivity() {
  FlowVars& f = flow;
  const real rs = 1.0f / sed.settings.schmidt, c = sed.settings.mix_coef;
  for (int i = 1; i <= grid.ncells; ++i) {
    const int nf = grid.ncface(i);
    // With a flow diffusivity of 0.1, a Schmidt number of 0.5 and a constant of 0.01, the face
    // gets 0.1 * 2 + 0.01 = 0.21. The result goes to visk, so difk keeps the flow's own value.
    for (int k = 1; k <= nf; ++k) f.work.visk(k, i) = f.work.difk(k, i) * rs + c;
  }
}

// Shared input of the Dey and Bailard slope forms. The bed gradients are those of the bed before
// this step's change, since bed_update() renews them only after the coupling loop.
SedSlopeFields slope_fields() {
  return {flow.state.u, flow.state.v, flow.work.uv, grid.state.dzbx, grid.state.dzby};
}

// Collects the adaptation settings and computes the exchange coefficient alphat, which both the
// class solves and the bed change use. It runs once before the coupling loop, so alphat stays
// fixed over the iterations.
void adaptation() {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  const FlowVars& f = flow;
  SedAdaptSettings as;
  as.tot = s.adapt_tot;
  as.susp = s.adapt_susp;
  as.bed = s.adapt_bed;
  as.alen_tot = s.alen_tot;
  as.alen_tot_ero = s.alen_tot_ero;
  as.alen_tot_dep = s.alen_tot_dep;
  as.atime_tot = s.atime_tot;
  as.alen_bed_ero = s.alen_bed_ero;
  as.alen_bed_dep = s.alen_bed_dep;
  as.atime_bed = s.atime_bed;
  as.adepth_bed = s.adepth_bed;
  as.alen_susp_ero = s.alen_susp_ero;
  as.alen_susp_dep = s.alen_susp_dep;
  as.atime_susp = s.atime_susp;
  as.acoef_susp = s.acoef_susp;
  as.hdry = f.settings.hdry;
  as.sqrtg = f.settings.sqrtgrav;
  // The settling velocity of each cell's grains: the single class's, else that of its median.
  sed_adapt_fall(grid.ncells, s.single, s.fallform, w.wsfall(1), f.settings.viscos, s.dstar_fac, w.d50, s.nsed,
                 sed_layer(sed.state.pbk, 1), w.coreyk, w.wscell);
  // At this point dzb still holds the bed change of the previous step, or zero if that was
  // discarded, because bed_change() runs later in the step. The grain diameter d90 likewise dates
  // from the end of the previous step when there are several sizes.
  const SedAdaptFields af{f.state.h, f.work.uv, fric.work.taubmax, f.state.iwet, w.d90, w.dzb, w.fsus, w.wscell};
  sed_adapt_total(grid.ncells, as, af, w.alphat, w.vltot, w.vlbed, w.vlsus);
}

// Total-load correction factors btk from the vertical profile. Only the exponential and Rouse
// profiles are handled; for any other setting the function returns and btk keeps its values. It
// reads the suspended fraction rsk and the mixing coefficients in ikwork2, so it must follow the
// steps that set them.
void corrections() {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  if (s.profile != SedProfile::kExponential && s.profile != SedProfile::kRouse) return;
  const FlowVars& f = flow;
  const SedCorrFields cf{f.state.h,         f.work.uv,         f.state.iwet,    fric.work.taubmax, fric.work.taubm,
                         fric.work.manning, fric.work.cfrict, fric.work.uelwc, w.d50};
  const SedCorrClasses cc{s.nsed, w.diam, w.wsfall, w.tau_cr};
  sed_corr(grid.ncells, w.betas_tab, f.settings.grav, s.sg, cf, cc, w.rsk, w.ikwork2, w.betas, w.u_b, w.btk);
}

// One bundle of flow fields for both the boundary strings and the inflow records, so that the two
// work from the same discharge and depth.
SedBndFlow bnd_flow() {
  return {grid.cell2cell, flow.state.flux, grid.ds, flow.state.h, flow.work.uv, flow.state.iwet};
}

// Turns the concentrations of the iteration into a bed change dzb, and with several sizes also
// into new fractions. The bed level is left alone here; it follows after the loop.
void bed_change(const SedBedConst& bc) {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  if (s.settings.single) {
    sed_bedchange_single(grid.ncells, bc, w.wsfall(1), w.alphat, sed_col(View2<const real>(s.state.ctk), 1),
                         sed_col(View2<const real>(w.ctkstar), 1), sed_col(View2<const real>(w.sb), 1), w.dzb);
    return;
  }
  // The previous fractions and layer thickness, pbk1 and db1, are passed beside the current ones,
  // so each iteration starts from the level saved before the step and not from the result of the
  // iteration before.
  const SedMixedFields mf{flow.state.iwet, w.alphat, w.wsfall, s.state.ctk, w.ctkstar, w.sb, w.pbk1, s.state.db, w.db1};
  const real err = sed_bedchange_mixed(grid.ncells, s.settings.nsed, bc, mf, w.step_scratch, w.pbkint, w.dzb, w.dzbk,
                                       sed_layer(s.state.pbk, 1), sed_layer(s.state.pbk, 2));
  // A single size returns before this point, so its pbk_err stays at the zero set at the start of
  // the iteration.
  w.pbk_err = std::max(w.pbk_err, err);
}

// Computes the slope part of the exchange term sb for each class. The flow's coefficient array is
// passed as work space, so this may run only after all class solves of the iteration. The bed
// change of this iteration and the class solves of the next one read sb.
void slope_term() {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  const SedSlopeMesh m{grid.ncells,     grid.ncface, grid.cell2cell, grid.geom_nfuniq, grid.geom_kfuniq,
                       grid.geom_kback, grid.dsxy,   interp.wf,      grid.areap};
  const SedSlopeTermFields tf{flow.state.h, flow.work.uv, flow.state.iwet, grid.state.zb, w.zb1,
                              w.hardzb,     w.idhard,     s.settings.nhard};
  for (int k = 1; k <= s.settings.nsed; ++k)
    sed_bedslope_term(m, tf, bnd.cellstring, bnd.nstr, s.settings.bedslope_coef, sed_col(View2<const real>(w.rsk), k),
                      sed_col(View2<const real>(s.state.ctk), k), sed_col(View2<real>(w.slopework), k),
                      flow.work.acoef, sed_col(View2<real>(w.sb), k));
}

// Full-grid cell numbers for the reports where the grid keeps them.
View1<const int> report_ids() {
  return grid.ncellsimple > 0 ? View1<const int>(grid.idfull) : View1<const int>();
}

// Wave-induced transport of every class into the exchange term of the iteration. Without the
// bed-slope term nothing else sets the exchange term in the iteration, so it starts from zero:
// the wave term of an earlier iteration must not be counted again.
void wave_term() {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  // With the slope term on, sb already holds the slope part of this iteration and the waves add to
  // it, so slope_term() must run first.
  if (!s.settings.bedslope_on) w.sb.fill(0.0f);
  SedWaveGrid g;
  g.ncells = grid.ncells;
  g.cell2cell = grid.cell2cell;
  g.ncface = grid.ncface;
  g.kback = grid.geom_kback;
  g.ds = grid.ds;
  g.fnx = grid.fnx;
  g.fny = grid.fny;
  g.interp_wf = interp.wf;
  g.areap = grid.areap;
  // The arrays may be longer than the list they hold; only the first nbface entries, filled by
  // sed_step_alloc(), are valid.
  g.bcell = w.bcell;
  g.bface = w.bface;
  g.nbnd = w.nbface;
  g.idhard = w.idhard;
  g.nhard = s.settings.nhard;
  // The face factors live in the flow's coefficient array, free until the next class solve.
  sed_wave_transport(g, s.settings.nsed, s.state.pbk, w.qwave, wavefl.work.wunitx, wavefl.work.wunity,
                     flow.state.iwet, grid.state.zb, w.hardzb, s.state.ctk, w.ctkstar, w.qwon, flow.work.acoef,
                     w.sb);
}

// Faces steeper than the repose slope relaxed towards it.
void avalanche() {
  SedVars& s = sed;
  const SedVars::Settings& set = s.settings;
  SedVars::Work& w = s.work;
  SedAvalGrid g;
  g.ncells = grid.ncells;
  g.cell2cell = grid.cell2cell;
  g.ncface = grid.ncface;
  g.kback = grid.geom_kback;
  g.dcc = grid.geom_dcc;
  g.areap = grid.areap;
  g.dx = grid.dx;
  g.dy = grid.dy;
  g.idsimple = grid.geom_idsimple;
  g.nsimple = grid.ncellsimple;
  g.idjoint = grid.geom_idjoint;
  g.njoint = grid.ncelljoint;
  g.npoly = grid.ncellpoly;
  g.kfuniq = grid.geom_kfuniq;
  g.nfuniq = grid.geom_nfuniq;
  g.idfull = report_ids();
  // Receives the already updated bed and the step's bed change, but not the double-precision bed,
  // which the caller must rebuild afterwards.
  sed_avalanche(g, grid.state.zb, w.dzb, w.dzbk, s.state.pbk, w.hardzb, set.nsed, grid.nmaxfaces, set.repose_angle,
                set.aval_relax, set.aval_maxit);
}

// Part of the erosion of wet cells handed to the dry cells above them.
void dry_erosion() {
  SedVars& s = sed;
  const SedVars::Settings& set = s.settings;
  SedVars::Work& w = s.work;
  // Runs after avalanching and so works on the bed that left. Besides the new bed it gets the
  // previous one, zb1, and like avalanching it needs the double-precision bed rebuilt afterwards.
  sed_dry_erosion(grid.ncells, grid.ncellsD, grid.cell2cell, grid.ncface, grid.geom_dcc, grid.areap, flow.state.iwet,
                  w.dzb, grid.state.zb, w.zb1, w.dzbk, s.state.pbk, set.nsed, set.dryero_frac, set.dryero_slopemin,
                  set.dryero_slopemax);
}

// The bed of the step from the previous level and the bed change, accumulated in double
// precision; the single-precision bed is its rounded value.
void bed_from_change() {
  SedVars::Work& w = sed.work;
  Array1<double>& zbd = sed.state.zbd;
  Array1<real>& zb = grid.state.zb;
  for (int i = 1; i <= grid.ncells; ++i) {
    // Adding to the previous level zbd1, and not to zbd itself, makes a repeated call harmless.
    // With zbd1 = 2.0 and dzb = 0.01 each call gives 2.01, and if avalanching lowers dzb to 0.008
    // the second call gives 2.008.
    zbd(i) = w.zbd1(i) + static_cast<double>(w.dzb(i));
    // Near a level of 10 a single-precision number has a spacing of about 1e-6, so a change of
    // 1e-7 per step would be lost there; in zbd it adds up until the rounded bed moves.
    zb(i) = static_cast<real>(zbd(i));
  }
}

// The bed change applied to the bed (a warning and a cell dump where it exceeds half the depth
// of a wet cell), avalanching and dry-cell erosion on the new bed, the bed gradients and face
// values, the depth that follows.
void bed_update() {
  const SedVars::Settings& set = sed.settings;
  const SedVars::Work& w = sed.work;
  FlowVars& f = flow;
  const int n = grid.ncells;
  for (int i = 1; i <= n; ++i) {
    // The depth is still the one before the bed update. At a depth of 0.4 a change of 0.25 exceeds
    // the limit of 0.2 and is reported; the change is applied all the same and the run goes on.
    if (f.state.iwet(i) == 1 && std::fabs(w.dzb(i)) > 0.5f * f.state.h(i)) {
      diag_print_warning("Large bed change");
      sed_cell_dump(i, 1);
    }
  }
  bed_from_change();
  if (set.aval_on) avalanche();
  if (set.dryero_on) dry_erosion();
  // Both move bed between cells through the bed change of the step and the bed itself.
  if (set.aval_on || set.dryero_on) bed_from_change();
  // The bed exists under dry cells too, so its gradients use the all-wet operator, unlike those of
  // the concentration. The interpolation to the faces takes these gradients and must come after.
  der_grad_eval(der_all_wet(), 0, grid.state.zb, grid.state.dzbx, grid.state.dzby);
  interp_cell2face(grid.state.zb, kInterpLinear, f.state.iwet, f.settings.skew_corr, grid.state.zbk,
                   &grid.state.dzbx, &grid.state.dzby);
  // Needs the final bed, so it comes last.
  sed_depth_update();
}

// The global budget of the step: storage in the wet cells, bed change, efflux through the
// open-boundary faces.
void budget() {
  SedVars& s = sed;
  const SedVars::Settings& set = s.settings;
  SedVars::Work& w = s.work;
  const FlowVars& f = flow;
  // The same test as in class_solve(), so that the storage is balanced with the time levels the
  // transport equation was solved with.
  const bool three = run.flow_tlev == 2 && f.state.h2.allocated() && w.ctk2.allocated() && w.btk2.allocated();
  SedBudgetIn in;
  in.ncells = grid.ncells;
  in.nsed = set.nsed;
  in.ctk = s.state.ctk;
  in.ctk1 = w.ctk1;
  in.ctk2 = three ? w.ctk2 : w.ctk1;
  in.btk = w.btk;
  in.btk1 = w.btk1;
  in.btk2 = three ? w.btk2 : w.btk1;
  in.dzb = w.dzb;
  in.dzbk = w.dzbk;
  in.zb = grid.state.zb;
  // The bed is passed in both precisions; zbd keeps changes too small to show in zb.
  in.zbd = s.state.zbd;
  in.zb0 = grid.state.zb0;
  in.h = f.state.h;
  in.h1 = f.state.h1;
  in.h2 = three ? View1<const real>(f.state.h2) : View1<const real>(f.state.h1);
  in.flux = f.state.flux;
  in.u = f.state.u;
  in.v = f.state.v;
  in.iwet = f.state.iwet;
  in.areap = grid.areap;
  in.cell2cell = grid.cell2cell;
  in.ds = grid.ds;
  in.fnx = grid.fnx;
  in.fny = grid.fny;
  in.bcell = w.bcell;
  in.bface = w.bface;
  in.nbnd = w.nbface;
  // Follows the levels really available and not the setting: with flow_tlev at 2 but no older
  // level stored, the budget is taken with two levels as well.
  in.tlev = three ? 2 : 1;
  in.tfac1 = f.settings.tfac1;
  in.tfac2 = f.settings.tfac2;
  in.tfac3 = f.settings.tfac3;
  in.dtime = run.dtime;
  in.rhosed = set.rhosed;
  in.solid = set.solid;
  in.morfac = set.morfac;
  sed_budget(in, w.bud_step, w.bud_cum, w.bud_net);
}

// Without bed change in the step its bed change is dropped.
void bed_change_discard() {
  // The coupling loop computes a bed change even while the bed is held fixed. Without this reset
  // it would show up in the extremes line, reach the ghost cells and enter the next step's
  // adaptation.
  SedVars::Work& w = sed.work;
  const int n = grid.ncells, nsed = sed.settings.nsed;
  for (int i = 1; i <= n; ++i) w.dzb(i) = 0.0f;
  if (nsed > 1)
    for (int k = 1; k <= nsed; ++k)
      for (int i = 1; i <= n; ++i) w.dzbk(i, k) = 0.0f;
}

// The derived fields of the output: total concentration and capacity, suspended fraction and
// the total-load transport.
void totals() {
  SedVars& s = sed;
  const SedVars::Settings& set = s.settings;
  SedVars::Work& w = s.work;
  const FlowVars& f = flow;
  // Wave transport counts only if the setting is on and the run mode includes waves.
  const bool waves = set.wave_on && run_with_waves(run.run_mode);
  const SedTotalsFields tf{f.state.h,       f.state.u,       f.state.v,   f.work.vis, f.state.iwet,
                           grid.state.dzbx, grid.state.dzby, s.state.ctk, w.ctkstar,  w.rsk,
                           w.dcx,           w.dcy,           w.slopework, w.qwon,     wavefl.work.wunitx,
                           wavefl.work.wunity};
  // The suspended fraction fsus is more than output: adaptation() reads it in the next step.
  sed_transport_totals(grid.ncells, set.nsed, set.schmidt, set.bedslope_coef, waves, tf,
                       {w.ctot, w.cstot, w.fsus, w.qtx, w.qty});
}

// The line of the step's largest concentration, bed change and change of bed composition, on
// the screen and in the log.
void sed_print_extremes() {
  SedVars& s = sed;
  const SedVars::Settings& set = s.settings;
  SedVars::Work& w = s.work;
  const FlowVars& f = flow;
  const int n = grid.ncells, nsed = set.nsed;
  const View1<const int> ids = report_ids();
  // The previous and current fractions of the top layer, from which the change of composition is
  // found. A single size has none and passes empty views.
  const View2<const real> p1 = nsed > 1 ? View2<const real>(w.pbk1) : View2<const real>();
  const View2<const real> p = nsed > 1 ? View2<const real>(sed_layer(s.state.pbk, 1)) : View2<const real>();
  diag_print_message(sed_extremes_line(n, nsed, f.state.iwet, w.ctot, w.dzb, p1, p, ids));
}

// The derived fields of the output and the extreme-value line.
void reports() {
  // The extremes line reads the total concentration ctot, so the totals must be computed first.
  totals();
  sed_print_extremes();
}

}  // namespace

// Called at the start of each sediment step and again by sed_bnd_inflow(). Arrays are resized only
// if their size is wrong, so their contents survive repeated calls, while the list of boundary
// faces is rebuilt each time.
void sed_step_alloc() {
  const int nsed = std::max(sed.settings.nsed, 1);
  SedVars::Work& w = sed.work;
  if (w.step_scratch.size() != 4 * nsed) w.step_scratch.resize(4 * nsed);
  if (w.rec_rate.size() != nsed) w.rec_rate.resize(nsed);
  if (w.wscell.size() != grid.ncellsD) w.wscell.resize(grid.ncellsD);
  if (w.inflow_itime.size() != w.inflow.size()) w.inflow_itime.resize(w.inflow.size());
  // Counts all string entries, an upper bound for the list: five cells of which one has no
  // boundary face give a size of 5 and an nbface of 4.
  int nb = 0;
  for (int j = 1; j <= bnd.nstr; ++j) nb += bnd.cellstring(j).ncells;
  if (w.bcell.size() != nb) {
    w.bcell.resize(nb);
    w.bface.resize(nb);
  }
  // The double-precision bed, for a state set up without it.
  if (sed.state.zbd.size() != grid.state.zb.size() || w.zbd1.size() != grid.state.zb.size())
    sed_bed_exact_from(grid.state.zb);
  w.nbface = 0;
  for (int j = 1; j <= bnd.nstr; ++j) {
    const BndCellStringRec& r = bnd.cellstring(j);
    for (int m = 1; m <= r.ncells; ++m) {
      if (r.faces(m) < 1) continue;  // an entry without a boundary face has no ghost to read
      ++w.nbface;
      w.bcell(w.nbface) = r.cells(m);
      w.bface(w.nbface) = r.faces(m);
    }
  }
  // Budget records: sized once, at set-up, when the cumulative budget starts from nothing.
  const std::size_t nrec = sed.settings.budget_on ? static_cast<std::size_t>(nsed) + 1 : 0;
  // Three sizes give four records, and none are kept with the budget off. The cumulative budget
  // survives as long as this number does not change; a change clears all three sets.
  if (w.bud_cum.size() != nrec) {
    w.bud_step.assign(nrec, SedBudgetRec{});
    w.bud_cum.assign(nrec, SedBudgetRec{});
    w.bud_net.assign(nrec, SedBudgetRec{});
  }
}

bool sed_coupling_converged(bool single, int iter, int maxit, real res, real pbk_err, real tol_conc, real tol_bed,
                            real& res_prev) {
  // Integer division: a maxit of 30 tests from iteration 15 on, and a maxit of 1 from the first.
  // An iteration that is not tested leaves res_prev untouched.
  if (!(iter >= maxit / 2 || res < 1.0e-13f)) return false;
  if (single) {
    if (res <= tol_conc) return true;
    const real d = std::fabs(res - res_prev);
    // Taking the tolerance as a floor keeps the divisor from being zero at the first test, where
    // sed_step() has set res_prev to 0. With a tolerance of 1e-5, a residual going from 2.00e-4 to
    // 2.01e-4 changes by 0.5 % and stops the loop.
    if (d <= 1.0e-8f || d / std::max(res_prev, tol_conc) <= 0.01f) return true;
  } else if (res <= tol_conc && pbk_err <= tol_bed) {
    return true;
  }
  res_prev = res;
  return false;
}

bool sed_bed_change_active(real t, real morph_start, real morfac) { return !(t < morph_start || morfac < 1.0e-6f); }

void sed_depth_update() {
  // The concentrations are passed because keeping the suspended mass means rescaling them with the
  // depth: a depth falling from 2 to 1.6 raises a concentration of 1 to 1.25.
  sed_depth_update(grid.ncells, sed.settings.nsed, flow.settings.gravinv, flow.settings.hdry, flow.state.p,
                   grid.state.zb, flow.state.h, sed.state.ctk);
}

void sed_bnd_inflow() {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  const SedVars::Settings& set = s.settings;
  const SedBndFlow bf = bnd_flow();
  // Works on ctstarp, so the capacities of the step must be in place before; the records follow
  // and are applied to the same array.
  sed_bnd_inflow_strings(bnd.cellstring, bnd.nstr, set.inflow_bc, set.inflow_factor, set.inflow_rate, set.rhosed,
                         set.nsed, bf, w.ctstarp);
  // Makes sure the record arrays rec_rate and inflow_itime have their sizes before the loop, since
  // this function can also be called outside sed_step().
  sed_step_alloc();
  for (int r = 1; r <= w.inflow.size(); ++r) {
    // The entry inflow_itime(r) outlives the call, so each record has its own time index from one
    // step to the next.
    const SedBndTotals t = sed_bnd_record(w.inflow(r), w.inflow_itime(r), run.timehrs, run.ramp,
                                          set.nsed, bf, w.pbk1, sed_layer(s.state.pbk, 1), w.rec_rate, w.ctkstar,
                                          w.ctstarp);
    diag_print_message(sed_bnd_line(true, t.specified));
    diag_print_message(sed_bnd_line(false, t.calculated));
  }
}

void sed_continue_fields() {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  const int n = grid.ncells, nsed = s.settings.nsed;
  // The order matters: the correction factors need the suspended fraction, and the loop below
  // needs the capacities.
  sed_capacity_all();
  corrections();
  const View2<const real> pb = sed_layer(s.state.pbk, 1);
  for (int k = 1; k <= nsed; ++k) {
    // The equilibrium concentration is the capacity weighted with the top-layer fraction: a
    // fraction of 0.3 and a capacity of 2 give 0.6.
    for (int i = 1; i <= n; ++i) w.ctkstar(i, k) = pb(i, k) * w.ctstarp(i, k);
    const View1<real> conc = sed_col(View2<real>(s.state.ctk), k);
    der_grad_eval(der.opts2, der.limiter, conc, sed_col(View2<real>(w.dcx), k), sed_col(View2<real>(w.dcy), k));
    // The part of the transport not in suspension: depth 2, speed 0.5, suspended fraction 0.8 and
    // concentration 1 give 2 * 0.5 * 0.2 * 1 = 0.2.
    if (s.settings.bedslope_on)
      for (int i = 1; i <= n; ++i)
        w.slopework(i, k) = flow.state.h(i) * flow.work.uv(i) * (1.0f - w.rsk(i, k)) * conc(i);
  }
  totals();
}

void sed_bed_exact_from(View1<const real> zb) {
  Array1<double>& zbd = sed.state.zbd;
  zbd.resize(zb.size());
  // Widening to double is exact, so the value rounds back to the same zb and sed_save_levels()
  // will not take it for a bed changed elsewhere.
  for (int i = 1; i <= zb.size(); ++i) zbd(i) = zb(i);
  sed.work.zbd1 = zbd;
}

void sed_save_levels() {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  // A bed that another module set since the last step (dredging, a bathymetry update, the
  // ghost cells of the boundaries) no longer rounds to the double-precision bed: the latter
  // takes it over there.
  Array1<double>& zbd = s.state.zbd;
  const Array1<real>& zb = grid.state.zb;
  if (zbd.size() == zb.size()) {
    // Only cells that no longer agree are overwritten; the others keep the extra digits gathered
    // over earlier steps.
    for (int i = 1; i <= zb.size(); ++i)
      if (static_cast<real>(zbd(i)) != zb(i)) zbd(i) = zb(i);
    std::copy(zbd.begin(), zbd.end(), w.zbd1.begin());
  }
  // The older level is filled first. In the reverse order ctk1 would already hold the current
  // concentration and both levels would be the same. The correction factors below follow the same
  // rule.
  if (w.ctk2.allocated() && w.ctk1.allocated()) std::copy(w.ctk1.begin(), w.ctk1.end(), w.ctk2.begin());
  if (w.ctk1.allocated()) std::copy(s.state.ctk.begin(), s.state.ctk.end(), w.ctk1.begin());
  if (w.btk2.allocated() && w.btk1.allocated()) std::copy(w.btk1.begin(), w.btk1.end(), w.btk2.begin());
  if (w.btk1.allocated()) std::copy(w.btk.begin(), w.btk.end(), w.btk1.begin());
  if (w.zb1.allocated()) std::copy(grid.state.zb.begin(), grid.state.zb.end(), w.zb1.begin());
  if (!s.settings.single && w.pbk1.allocated() && w.db1.allocated()) {
    const View2<const real> pb = sed_layer(s.state.pbk, 1);
    for (int k = 1; k <= s.settings.nsed; ++k)
      for (int i = 1; i <= w.pbk1.size(1); ++i) w.pbk1(i, k) = pb(i, k);
    std::copy(s.state.db.begin(), s.state.db.end(), w.db1.begin());
  }
}

void sed_restore_levels() {
  SedVars& s = sed;
  SedVars::Work& w = s.work;
  // Does nothing with sediment off or before the concentration arrays exist, so a repeated flow
  // step may call it in any case.
  if (!s.settings.on || !s.state.ctk.allocated() || !w.ctk1.allocated()) return;
  std::copy(w.ctk1.begin(), w.ctk1.end(), s.state.ctk.begin());
  if (w.zb1.allocated()) std::copy(w.zb1.begin(), w.zb1.end(), grid.state.zb.begin());
  // Both beds go back together; if only one did, they would no longer round to each other and the
  // next save would replace the double-precision values.
  if (w.zbd1.size() == s.state.zbd.size()) std::copy(w.zbd1.begin(), w.zbd1.end(), s.state.zbd.begin());
  if (!s.settings.single && w.pbk1.allocated() && w.db1.allocated()) {
    const View2<real> pb = sed_layer(s.state.pbk, 1);
    for (int k = 1; k <= s.settings.nsed; ++k)
      for (int i = 1; i <= pb.size(1); ++i) pb(i, k) = w.pbk1(i, k);
    std::copy(w.db1.begin(), w.db1.end(), s.state.db.begin());
  }
}

// The order of the calls carries the data: capacity before exchange coefficients, those before the
// coupling loop, and the bed only after it. Throws if a class solve fails.
void sed_step(const StepHooks& hooks) {
  SedVars& s = sed;
  SedVars::Settings& set = s.settings;
  SedVars::Work& w = s.work;
  FlowVars& f = flow;
  const int n = grid.ncells, nsed = set.nsed;
  sed_step_alloc();

  // Capacity and exchange coefficients of the step.
  sed_hiding_update();
  if (set.bedslope_form == SedBedSlope::kDey) sed_bedslope_dey(n, nsed, set.repose_angle, slope_fields(), w.varsigma);
  // Dey's slope factor is prepared before this call, whereas Bailard's form below works on the
  // capacity and suspended fraction and so has to follow it.
  sed_capacity_update(true, hooks.wave_break_prob);
  if (set.capform != SedCapForm::kLundKemo) vertical_mixing();
  face_diffusivity();
  if (set.bedslope_form == SedBedSlope::kBailard)
    sed_bedslope_bailard(n, nsed, set.bedslope_cb, set.bedslope_cs, slope_fields(), fric.work.uelwc, w.wsfall,
                         w.ctstarp, w.rsk);
  // Must come after the slope form, which works on the same capacity array, so that the inflow
  // values stand at the boundaries.
  sed_bnd_inflow();
  set.morph_ramp = sed_bed_change_active(run.timehrs, set.morph_start, set.morfac);
  // Layer bookkeeping has its own start time, independent of that of the bed change.
  const bool bookkeeping = set.bedcomp_on && run.timehrs >= set.bedcomp_start;
  adaptation();
  corrections();
  if (nsed > 1) sed_mixlay_thickness(run_with_waves(run.run_mode), wavefl.work.worb, wavefl.work.wper);

  // Coupling iterations of the concentrations and the bed.
  const bool two = nsed > 1 && set.coupling;
  const std::string header = sed_iter_header(two);
  console_line(header);
  // The time over which the bed changes and the dry mass per bed volume: a density of 2650 and a
  // porosity of 0.4 give 1590.
  const SedBedConst bc{set.morfac * run.dtime, set.rhosed * (1.0f - set.poros)};
  w.ctk_res_prev = 0.0f;
  int iter = 1;
  for (; iter <= set.maxit; ++iter) {
    w.iter = iter;
    w.ctk_res = 0.0f;
    w.pbk_err = 0.0f;
    w.cres.fill(0.0f);
    // All classes are solved before the slope and wave terms, which borrow the coefficient array.
    for (int k = 1; k <= nsed; ++k) class_solve(k, hooks.diag_write);
    if (set.bedslope_on) slope_term();
    if (set.wave_on) wave_term();
    bed_change(bc);
    // Structures act on the computed bed change first and the hard-bottom limit comes last, so
    // that it bounds the combined change.
    struct_bed_change(w.dzb, w.dzbk, nsed);
    sed_hardbottom_limit(set.nhard, nsed, w.idhard, w.hardzb, w.zb1, w.dzb, w.ctstarp);
    if (iter == 1 || iter % kLineEvery == 0) console_line(sed_iter_line(iter, w.ctk_res, w.pbk_err, two));
    if (sed_coupling_converged(set.single, iter, set.maxit, w.ctk_res, w.pbk_err, set.tol_conc, set.tol_bed,
                               w.ctk_res_prev))
      break;
  }
  // A converged loop leaves iter at its last iteration, an exhausted one at maxit + 1.
  w.iter = iter;
  // The solver left the residual of the last class here; the largest over all classes replaces it.
  f.work.res(kEqSed) = w.ctk_res;
  // Done once with the final bed change and not within the loop, where each iteration would move
  // material between the layers again.
  if (!set.single && bookkeeping)
    sed_layer_update(n, nsed, set.nlay, set.laymin_thick, set.laymax_thick, f.state.iwet, w.dzb, w.db1, w.pbkint,
                     s.state.db, s.state.pbk);

  const std::string last = sed_iter_line(iter, w.ctk_res, w.pbk_err, two);
  log_lines(header, last);
  // Multiples of ten were already shown by the loop: stopping at 17 of 30 prints here, stopping at
  // 20 does not.
  if (iter % kLineEvery != 0 && iter < set.maxit - 1) console_line(last);

  // The percentiles follow the layer update, and the next step's adaptation uses them.
  if (!set.single) {
    sed_percentile_diameter(50.0f, w.d50);
    sed_percentile_diameter(90.0f, w.d90);
  }

  if (set.morph_ramp) bed_update();
  else bed_change_discard();

  reports();
  if (set.budget_on && set.morph_ramp) budget();
  // Comes last, so the ghost cells take the final bed and bed change.
  sed_bed_ghost(bnd.cellstring, bnd.nstr, grid.cell2cell, grid.state.zb, w.dzb);
}

}  // namespace tav
