// Sediment state for runs of the sediment step on a basin set up by the flow test runner: the
// settings of a sand bed of one or several classes, and every array the step reads sized to the
// grid, with grain properties from the formula library and a uniform bed. The step's levels are
// saved as the time loop saves them.
#pragma once
#include <algorithm>
#include <cmath>

#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_grain.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"
#include "support/module_reset.hpp"

namespace sedtest {

// nsed classes from 0.1 mm up, each twice the last (0.2 mm alone), SOULSBY capacity, constant
// correction factor 1, adaptation length alen [m], no bed slope; several classes in five layers.
inline void sed_case_setup(int nsed, tav::real alen = 50.0f) {
  using namespace tav;
  tavtest::reset_module("sed");
  SedVars::Settings& s = sed.settings;
  s.on = true;
  s.nsed = nsed;
  s.single = nsed == 1;
  s.capform = SedCapForm::kSoulsby;
  s.rhosed = 2650.0f;
  s.poros = 0.4f;
  s.profile = SedProfile::kConstant;
  s.adapt_tot = SedAdaptTotal::kConstantLength;
  s.alen_tot = alen;
  s.schmidt = 1.0f;
  s.mix_coef = 0.0f;
  s.bedslope_form = SedBedSlope::kNone;
  s.bedslope_on = false;
  s.hidexp = SedHiding::kNone;
  s.morfac = 1.0f;
  s.morph_start = 0.0f;
  s.maxit = 10;
  s.tol_conc = 1e-8f;
  s.tol_bed = 1e-8f;
  s.cap_max = std::min(200.0f, s.rhosed * (1.0f - s.poros));
  s.scale_bed = s.scale_susp = 1.0f;
  s.inflow_bc = SedInflowRule::kCapacity;
  s.inflow_factor = 1.0f;
  s.nlay = nsed > 1 ? 5 : 1;
  s.mixlay_const = false;
  s.mixlay_min = 0.01f;
  s.laymin_thick = 0.05f;
  s.laymax_thick = 0.5f;
  s.bedcomp_on = nsed > 1;
  s.repose_angle = 0.6249f;
  const FlowVars& f = flow;
  s.sg = s.rhosed / f.settings.rhow;
  s.solid = 1.0f - s.poros;
  s.rgrav = (s.sg - 1.0f) * f.settings.grav;
  s.dstar_fac = std::cbrt(s.rgrav / (f.settings.viscos * f.settings.viscos));

  const int nd = grid.ncellsD, nl = s.nlay;
  SedVars::Work& w = sed.work;
  sed.state.ctk.resize(nd, nsed);
  sed.state.pbk.resize(nd, nsed, nl);
  sed.state.db.resize(nd, nl);
  for (Array2<real>* a : {&w.ctk1, &w.btk, &w.btk1, &w.pbk1, &w.pbkint, &w.dzbk, &w.ctstarp, &w.rsk, &w.varsigma,
                          &w.sb, &w.slopework, &w.ikwork2, &w.ikwork3, &w.dcx, &w.dcy, &w.qwave, &w.ctkstar, &w.betas,
                          &w.u_b, &w.qwon})
    a->resize(nd, nsed);
  w.db1.resize(nd, nl);
  for (Array1<real>* a : {&w.zb1, &w.dzb, &w.vlbed, &w.resid, &w.hardzb, &w.d50, &w.d90, &w.ctot, &w.cstot, &w.qtx,
                          &w.qty, &w.fsus, &w.cres, &w.alphat, &w.vlsus, &w.vltot})
    a->resize(nd);
  for (Array1<real>* a : {&w.dstar, &w.wsfall, &w.shields_cr, &w.tau_cr, &w.coreyk, &w.diam}) a->resize(nsed);
  w.cumfrac.resize(nsed + 1);
  w.hardzb.fill(-999.0f);
  w.btk.fill(1.0f);
  w.btk1.fill(1.0f);
  w.varsigma.fill(1.0f);
  for (int k = 1; k <= nsed; ++k) {
    const real d = nsed == 1 ? 0.0002f : 0.0001f * std::pow(2.0f, static_cast<real>(k - 1));
    w.diam(k) = d;
    w.dstar(k) = sed_dimless_diam(f.settings.grav, f.settings.viscos, s.sg, d);
    w.wsfall(k) = sed_fall_soulsby(f.settings.viscos, d, w.dstar(k), 0.0f);
    w.shields_cr(k) = sed_shields_crit_soulsby(w.dstar(k));
    w.tau_cr(k) = w.shields_cr(k) * (s.rhosed - f.settings.rhow) * f.settings.grav * d;
    w.coreyk(k) = 0.7f;
  }
  for (int k = 1; k <= nsed + 1; ++k) w.cumfrac(k) = std::log(0.0001f * std::pow(2.0f, k - 1.5f));
  for (int i = 1; i <= nd; ++i) {
    for (int k = 1; k <= nsed; ++k) {
      for (int j = 1; j <= nl; ++j) sed.state.pbk(i, k, j) = 1.0f / static_cast<real>(nsed);
      w.pbk1(i, k) = 1.0f / static_cast<real>(nsed);
    }
    for (int j = 1; j <= nl; ++j) sed.state.db(i, j) = w.db1(i, j) = j == 1 ? 0.02f : 0.25f;
    w.d50(i) = w.diam((nsed + 1) / 2);
    w.d90(i) = 1.5f * w.d50(i);
    w.zb1(i) = grid.state.zb(i);
  }
  sed_step_alloc();
}

}  // namespace sedtest
