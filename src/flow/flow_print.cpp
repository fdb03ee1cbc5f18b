// The "Hydrodynamics" block of the settings summary.
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "flow/flow_cards.hpp"
#include "flow/flow_init.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"

namespace tav {

namespace {

// Names of the spatial-derivative scheme and the slope limiter in force.
void derivative_names(std::string& scheme, std::string& limiter) {
  // Both names are copied into strings the caller owns, since flow_print needs them in either
  // scheme branch and prints them in a different order in each.
  scheme = std::string(der_scheme_name(der.scheme));
  limiter = std::string(der_limiter_name(der.limiter));
}

// A template so that name tables of different types can share one bounds check. Valid indices are
// 0 to n - 1: with n = 6, index 5 gives the last name, while 6 or -1 gives an empty string and
// leaves the label without a value. The caller must pass an n no larger than the table, because
// that is the only limit tested.
template <class T>
std::string name_of(const T& table, int n, int i) {
  // The range test comes first, so the table is never read with a bad index; rtrim drops the
  // padding after the name.
  return (i >= 0 && i < n) ? rtrim(table[i]) : std::string();
}

}  // namespace

// Collects the block line by line in a vector and hands it over in one call at the end. Lines come
// either from flow_card_summary, looked up by card name, or from a label and a value formatted
// here, whose padding is set by hand to keep the columns aligned. Settings are only read, so the
// block shows the values in force at the time of the call.
void flow_print() {
  const FlowVars& f = flow;
  std::vector<std::string> l;
  std::string der_scheme, der_limiter;
  derivative_names(der_scheme, der_limiter);
  const bool waves = run_with_waves(run.run_mode);

  // An empty string, giving a blank line ahead of the heading.
  l.emplace_back();
  l.emplace_back("Hydrodynamics");
  l.emplace_back("  Water Properties:");
  l.push_back(flow_card_summary("WATER_TEMPERATURE"));
  // Salinity is listed when either the density method is above zero or the viscosity is computed;
  // one of the two is enough.
  if (f.settings.rhow_method > 0 || f.settings.viscos_method == kPropComputed) {
    l.push_back("    Salinity:                " + fmt_f(f.settings.salw, 8, 2) + " ppt");
    l.emplace_back("      Note: Used for constant viscosity and density if not specified");
  }
  l.push_back("    Density:                  " + fmt_f(f.settings.rhow, 9, 2) + " kg/m^3");
  l.push_back("    Kinematic Viscosity:      " + fmt_es(f.settings.viscos, 11, 3) + " m^2/s");

  l.emplace_back("  Timing");
  l.push_back("    Simulation Start Time:      " + fmt_i(f.settings.start_year, 4) + "-" + fmt_i0(f.settings.start_month, 2, 2) + "-" +
              fmt_i0(f.settings.start_day, 2, 2) + " " + fmt_i0(f.settings.start_hour, 2, 2) + ":" + fmt_i0(f.settings.start_min, 2, 2) + ":" +
              fmt_i0(f.settings.start_sec, 2, 2) + " UTC");
  l.push_back("    Hydrodynamic time step:    " + fmt_f(run.dtime, 9, 3) + " sec");
  l.emplace_back("         Note: Same time step for sediment, morphology change and salinity");
  l.push_back("    Simulation Duration:    " + fmt_f(f.settings.duration_hrs, 11, 3) + " hours");
  l.push_back("    Ramp Duration:          " + fmt_f(run.rampdur, 10, 3) + " hours");

  l.emplace_back("  Wetting and Drying");
  l.push_back(flow_card_summary("MIN_DEPTH"));
  l.push_back(flow_card_summary("DRYING_DEPTH"));
  l.push_back(flow_card_summary("WATER_PONDING"));
  l.push_back(flow_card_summary("NARROW_CHANNELS"));
  // The one-cell and two-cell drying depths are listed only with the narrow-channel option on.
  if (f.settings.narrow) {
    l.push_back(flow_card_summary("DRYING_DEPTH_ONE_CELL"));
    l.push_back(flow_card_summary("DRYING_DEPTH_TWO_CELL"));
  }

  if (waves) {
    l.push_back(flow_card_summary("WAVE_MASS_FLUX"));
    // The roller flux is listed only beneath an active wave mass flux, so it needs both waves and
    // that option.
    if (f.settings.wave_mass_flux) l.push_back(flow_card_summary("ROLLER_MASS_FLUX"));
  }
  // Any mode other than the f-plane is reported as beta-plane, so a further mode would need its
  // own branch. The same fcor0 is labelled a constant in one case and a central value in the
  // other.
  if (f.settings.coriolis_mode == kCoriolisFPlane) {
    l.emplace_back("  Coriolis Approximation:       F-PLANE");
    l.push_back("    Average Latitude:         " + fmt_f(grid.settings.latavg, 8, 3) + " deg");
    l.push_back("    Constant Value:           " + fmt_es(f.settings.fcor0, 11, 3) + " 1/s");
  } else {
    l.emplace_back("  Coriolis Approximation:       BETA-PLANE");
    l.push_back("    Average Latitude:         " + fmt_f(grid.settings.latavg, 8, 3) + " deg");
    l.push_back("    Central Value:            " + fmt_es(f.settings.fcor0, 12, 3) + " 1/s");
  }
  l.push_back("  Turbulence Model:             " + name_of(flow_turb_names, 6, f.settings.turb_model));
  l.emplace_back("    Coefficients");
  l.push_back(flow_card_summary("EDDY_VISCOSITY_CONSTANT"));
  // This compares by order, not equality: models numbered below kTurbParabolic show just the
  // constant coefficient. Renumbering the models changes which lines appear.
  if (f.settings.turb_model >= kTurbParabolic) {
    l.push_back(flow_card_summary("EDDY_VISCOSITY_BOTTOM"));
    l.push_back(flow_card_summary("EDDY_VISCOSITY_HORIZONTAL"));
  }
  if (waves) {
    l.push_back(flow_card_summary("EDDY_VISCOSITY_WAVE"));
    l.push_back(flow_card_summary("EDDY_VISCOSITY_BREAKING"));
  }

  l.emplace_back("  Numerical Methods");
  if (f.settings.solution_scheme == kSchemeImplicit) {
    l.emplace_back("    Solution Scheme:            IMPLICIT");
    // A step of 0.5 s draws the warning and one of exactly 1 s does not. It only adds text to the
    // block; the step is left unchanged.
    if (run.dtime < 1.0f) {
      l.emplace_back(" ");
      l.emplace_back(" WARNING: Extremely small time step for implicit scheme");
    }
    l.push_back(flow_card_summary("PREDICTOR_CORRECTOR_SCHEME"));
    // The weighting factor is listed for the three-level scheme only, which here means any
    // flow_tlev other than 1.
    if (run.flow_tlev == 1) {
      l.emplace_back("    Temporal Scheme:            TWO-LEVEL");
    } else {
      l.emplace_back("    Temporal Scheme:            THREE-LEVEL");
      l.push_back(flow_card_summary("IMPLICIT_WEIGHTING_FACTOR"));
    }
    l.push_back("    Advection Scheme:           " +
                name_of(flow_advection_names, kNumAdvectionSchemes, f.settings.conv_scheme));
    l.push_back("    Matrix Solver:              " + name_of(solv.names, kSolvNumTypes, solv.type));
    if (solv.type == kSolvGaussSeidelSor || solv.type == kSolvHybrid)
      l.push_back("    SOR Constant:           " + fmt_f(solv.sor_relax, 9, 3));
    l.push_back("    Maximum Solver Iterations:  " + fmt_i(f.settings.maxit, 3));
    // Entry 1 of the solver arrays belongs to pressure and entry 2 to velocity, as with relax(2)
    // below.
    l.push_back("    Pressure Iterations:        " + fmt_i(solv.maxit(1), 3));
    l.push_back("    Velocity Iterations:        " + fmt_i(solv.maxit(2), 3));
    l.push_back(flow_card_summary("PRESSURE_RELAXATION"));
    l.push_back("    Velocity Relaxation:        " + fmt_f(solv.relax(2), 6, 3));
    l.push_back(flow_card_summary("PRESSURE_MAX_RESIDUAL"));
    l.push_back(flow_card_summary("PRESSURE_TARGET_RESIDUAL"));
    l.push_back(flow_card_summary("PRESSURE_MIN_RESIDUAL"));
    l.push_back(flow_card_summary("VELOCITY_MAX_RESIDUAL"));
    l.push_back(flow_card_summary("VELOCITY_TARGET_RESIDUAL"));
    l.push_back(flow_card_summary("VELOCITY_MIN_RESIDUAL"));
    // The limit is held as p = g eta, so gravinv converts it to metres for printing.
    l.push_back("    Water Level Max:            " + fmt_f(f.settings.wse_max * f.settings.gravinv, 7, 3) + " m");
    l.push_back("    Velocity Max:               " + fmt_f(f.settings.vel_max, 7, 3) + " m/s");
    l.push_back(flow_card_summary("SKEWNESS_CORRECTION"));
    l.push_back("    Slope Limiter:              " + der_limiter);
    l.push_back("    Spatial Derivative Scheme:  " + der_scheme);
  } else {
    // Reached for every scheme but the implicit one; whatever is not explicit is printed as
    // semi-implicit.
    l.emplace_back(f.settings.solution_scheme == kSchemeExplicit ? "   Solution Scheme:             EXPLICIT"
                                                        : "   Solution Scheme:             SEMI_IMPLICIT");
    l.push_back(flow_card_summary("EXPLICIT_ORDER"));
    l.push_back(flow_card_summary("RIEMANN_SOLVER"));
    l.push_back("    Spatial Derivative Scheme:  " + der_scheme);
    l.push_back("    Slope Limiter:              " + der_limiter);
  }
  l.push_back("    Maximum Number of Threads:  " + fmt_i(f.settings.num_threads, 3));
  l.push_back("    Number of Threads used:     " + fmt_i(f.settings.nthreads_used, 3));

  // Nothing is written before this call, so a line added to the block must be pushed above it.
  diag_write_block(l);
}

}  // namespace tav
