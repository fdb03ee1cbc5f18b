#include "flow/flow_init.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/fixfmt.hpp"
#include "boundary/bnd_init.hpp"
#include "flow/flow_latitudes.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/water_props.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"

namespace tav {

namespace {

void init_water_properties() {
  FlowVars& f = flow;
  switch (f.settings.rhow_method) {
    case kPropGiven:  // density given: the salinity that goes with it
      f.settings.salw = water_salinity_from_density(f.settings.tempw, f.settings.rhow);
      break;
    case 1:
      f.settings.rhow = water_density_eckart(f.settings.tempw, f.settings.salw);
      break;
    case 3:
      f.settings.rhow = water_density_unesco_alt(f.settings.tempw, f.settings.salw);
      break;
    default:
      f.settings.rhow = water_density_unesco(f.settings.tempw, f.settings.salw);
      break;
  }
  if (f.settings.viscos_method == kPropComputed)
    f.settings.viscos = water_visc_dyn(f.settings.tempw, f.settings.salw) / f.settings.rhow;
  else if (f.settings.viscos_method == 1)
    f.settings.viscos = water_visc_kin_fresh(f.settings.tempw);
}

// Mean of a[1..n] in double precision; 0 when n < 1.
real mean_active(const Array1<real>& a, int n) {
  if (n < 1) return 0.0f;
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += a(i);
  return static_cast<real>(s / n);
}

void init_coriolis() {
  FlowVars& f = flow;
  const int n = grid.ncells, nd = grid.ncellsD;

  if (!grid.settings.lat_path.empty() && grid.settings.lat_path != "NONE") {
    Array1<real> lat(nd);
    read_latitudes(lat);
    grid.settings.latavg = mean_active(lat, n);
    grid.settings.latavg_given = true;
  }

  f.settings.fcor0 = coriolis_f(grid.settings.latavg);
  f.settings.fcor.resize(nd);
  if (f.settings.coriolis_mode == kCoriolisBetaPlane) {
    f.settings.fcor_beta = coriolis_beta(grid.settings.latavg);
    // Northing: the global, unrotated y of Cartesian and telescoping cells, else the cell y.
    grid_global_centres();
    const bool global = grid.ncellsimple > 0 && grid.yglob.size() >= nd;
    const Array1<real>& yn = global ? grid.yglob : grid.y;
    coriolis_beta_plane(yn, mean_active(yn, n), grid.settings.latavg, f.settings.fcor);
  } else if (std::bit_cast<std::uint32_t>(f.settings.fcor0) != 0u) {
    f.settings.fcor.fill(f.settings.fcor0);
  }
  // An F-plane parameter of +0 (on the equator, or no latitude given) is what new storage holds
  // already: the array is left unwritten and costs no memory.
}

void init_solver_rules() {
  FlowVars& f = flow;
  // Eddy-viscosity models that scale with the horizontal shear need its coefficient.
  if (f.settings.turb_model >= kTurbSubgridWu && f.settings.visc_hor < 1e-6f) f.settings.turb_model = kTurbParabolic;
  // Without any diffusion the central-weighted schemes lose their damping: use upwinding.
  if (f.settings.visc_const < 1e-6f && f.settings.turb_model == kTurbConstant && f.settings.conv_scheme >= 2 && f.settings.conv_scheme <= 4)
    f.settings.conv_scheme = 1;
  // The stencil solvers need the five-point structure of a regular Cartesian grid.
  solv_fit_grid();

  std::array<int, kSolvNumEq + 1> def{};
  if (solv_maxit_defaults(solv.type, def)) {
    for (int k = 1; k <= 4; ++k)
      if (solv.maxit0(k) == 0) solv.maxit(k) = def[static_cast<std::size_t>(k)];
    // Under ICCG the salinity limit follows the sediment limit's default only.
    const bool sal_default = solv.type == kSolvIccg ? solv.maxit0(4) == 0 : solv.maxit0(5) == 0;
    if (sal_default) solv.maxit(5) = def[5];
    if (f.settings.maxit0 == 0) f.settings.maxit = solv_outer_iter_default(solv.type, grid.ncells);
  }

  f.settings.maxit0 = f.settings.maxit;
  for (int k = 1; k <= kSolvNumEq; ++k) {
    solv.maxit0(k) = solv.maxit(k);
    f.work.res0(k) = 1e10f;
    f.work.res(k) = 0.0f;
  }
  f.work.sal_res = 0.0f;

  // Regular grids have no skewed faces to correct.
  if (grid.ncelljoint == 0 && grid.ncellpoly == 0) f.settings.skew_corr = false;
}

}  // namespace

void flow_init(const StepHooks& hooks) {
  FlowVars& f = flow;

  // Gravity and water properties.
  f.settings.gravinv = 1.0f / f.settings.grav;
  f.settings.sqrtgrav = std::sqrt(f.settings.grav);
  init_water_properties();

  // A run cannot advance without a time step.
  if (!(run.dtime > 0.0f))
    diag_print_error("Invalid time step: ", "  " + trim(fmt_es(run.dtime, 12, 4)) + " sec",
                     "  Give a positive time step on the card HYDRO_TIMESTEP");

  // Ramp of at least one step [h]; a ramp over several steps starts from zero forcing.
  run.rampdur = std::max(run.rampdur, run.dtime / 3600.0f);
  const double nramp = std::floor(static_cast<double>(run.rampdur) * 3600.0 / run.dtime);
  run.ramp = nramp > 1.0 ? time_ramp_cos(run.timehrs, run.rampdur) : 1.0f;

  // Model clock.
  run.timehrs = f.settings.time_start_sec / 3600.0f;
  run.timesec = f.settings.time_start_sec;
  run.timesec8 = f.settings.time_start_sec;
  run.flow_nstep = 0;
  run.flow_nstep_dt = 0;
  run.flow_nprt = 0;

  // Time levels and progress interval.
  const bool implicit = f.settings.solution_scheme == kSchemeImplicit;
  run.flow_tlev = (f.settings.theta > 1e-4f && implicit) ? 2 : 1;
  run.flow_prt_int = implicit ? 20 : 4000;
  if (!implicit)
    bnd_warn_not_implicit(f.settings.solution_scheme == kSchemeExplicit ? "EXPLICIT" : "SEMI_IMPLICIT");

  flow_alloc();

  // Drying depths: unstructured grids keep narrow channels; otherwise the one- and two-cell
  // depths follow the drying depth.
  if (grid.ncellpoly > 0) f.settings.narrow = true;
  if (!f.settings.narrow) {
    f.settings.hdry_one_cell = 5.0f * f.settings.hdry;
    f.settings.hdry_two_cell = f.settings.hdry + f.settings.hdry;
  }
  f.settings.hmin = std::min(f.settings.hmin, f.settings.hdry);

  flow_wetdry(hooks);

  // Previous time levels start as the initial state.
  f.state.u1 = f.state.u;
  f.state.v1 = f.state.v;
  f.state.p1 = f.state.p;
  f.state.h1 = f.state.h;
  if (run.flow_tlev == 2) {
    f.state.u2 = f.state.u1;
    f.state.v2 = f.state.v1;
    f.state.p2 = f.state.p1;
    f.state.h2 = f.state.h1;
    f.settings.tfac3 = 0.5f * f.settings.theta;
    f.settings.tfac2 = 1.0f + f.settings.theta;
    f.settings.tfac1 = 1.0f + 0.5f * f.settings.theta;
  }

  init_coriolis();

  // Smagorinsky terms of the subgrid eddy viscosity.
  f.settings.visc_smag = f.settings.visc_hor * f.settings.visc_hor * grid.geom_area_mean;
  f.settings.visc_smag2 = f.settings.visc_smag * f.settings.visc_smag;

  init_solver_rules();
}

}  // namespace tav
