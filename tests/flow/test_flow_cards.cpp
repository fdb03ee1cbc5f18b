/*
 * Feeds short pieces of card text to the flow-card reader, and in a few rows to the friction and
 * grid readers, then compares the global settings and the console messages with what is expected.
 * The tests are mostly tables: a row holds the text, a function that fetches one setting after the
 * read, and the wanted value or message lines. The settings live in globals (flow, run, solv,
 * fric, grid) that a read changes in place, so a row is independent of the one before it only if
 * the modules are reset first. The table loops therefore call SetUp by hand, then read the text,
 * then compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/fatal.hpp"
#include "flow/flow_cards.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "flow_card_deck.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {

using flowtest::read_cards;

// Fixture that puts the global modules back to their starting state. Its SetUp also serves as the
// reset between the rows of a table, so it must stay harmless when called many times in one test.
class FlowCards : public ::testing::Test {
 protected:
  // GoogleTest calls this once per test, not once per table row, which is why the loops below call
  // it again themselves.
  void SetUp() override {
    tavtest::reset_modules();
    // Set after the reset, so that the path holds whatever the reset does to diag. It points into
    // the temporary folder and keeps the diagnostic file out of the working directory.
    diag.file = dir.file("TAV_DIAG.txt");
  }
  // Belongs to the fixture object, so one folder lasts for the whole test and repeated SetUp calls
  // reuse it.
  TempDir dir;
};

// One table row: card text, the setting it should change, and the wanted value. Flags, integers
// and floats are all widened to double so that settings of different types fit in one table.
struct CardCase {
  const char* text;
  // A function rather than a value, because the table is built before the cards are read. It looks
  // at the globals when the loop calls it, after the read.
  std::function<double()> got;
  double want;
};

// A read-only alias of the global, not a copy, so it follows each reset and each card read. Writes
// have to go through flow itself.
const FlowVars& F = flow;

}  // namespace

// The defaults that the plain-value card rows give, restored by every call of flow_default even
// after cards changed them; a value out of a card's range is brought to the nearer bound.
TEST_F(FlowCards, DefaultsComeBackAndRangesHold) {
  // Moves several settings off their defaults before the restore is tested. The out-of-range
  // values show the clamping: order 7 becomes 2, weighting factor -3 becomes 0 and spin-up -4
  // becomes 0.
  read_cards("DRYING_DEPTH 1\nVARIABLE_TIMESTEP OFF\nEXPLICIT_ORDER 7\nIMPLICIT_WEIGHTING_FACTOR -3\n"
             "SPINUP_ITERATIONS -4\nEDDY_VISCOSITY_MAX 3\nMAKE_FLOW_1D 2147483647\n");
  EXPECT_EQ(F.settings.hdry, 1.0f);
  EXPECT_FALSE(F.settings.var_dt);
  EXPECT_EQ(F.settings.explicit_order, 2);
  EXPECT_EQ(F.settings.theta, 0.0f);
  EXPECT_EQ(F.settings.spinup, 0);
  // The largest 32-bit integer is stored unchanged, so this card has no upper bound and the number
  // is read without passing through a float, which would round it to 2147483648.
  EXPECT_EQ(F.settings.flow_1d, 2147483647);
  // Written directly, so that this setting differs from its default of 20 before the restore,
  // independently of the card above.
  flow.settings.visc_max = 3;
  flow_default();
  // The text column stays empty because no card is read here. Wanted values carry the f suffix
  // where the decimal is not exact in binary: 9.81f widened to double differs from 9.81, and the
  // comparison below is exact. The -1 for theta lies outside the 0 to 1 that the weighting card
  // can store, so it can be told apart from a value given by that card.
  const CardCase defaults[] = {
      {"", [] { return F.settings.grav; }, 9.81f},           {"", [] { return F.settings.tempw; }, 15.0f},
      {"", [] { return F.settings.hmin; }, 0.05f},           {"", [] { return F.settings.hdry; }, 0.05f},
      {"", [] { return F.settings.hdry_one_cell; }, 0.25f},  {"", [] { return F.settings.hdry_two_cell; }, 0.1f},
      {"", [] { return F.settings.var_dt; }, 1},             {"", [] { return F.settings.theta; }, -1},
      {"", [] { return F.settings.explicit_order; }, 1},     {"", [] { return F.settings.skew_corr; }, 1},
      {"", [] { return F.settings.visc_const; }, 1e-6f},     {"", [] { return F.settings.visc_bot; }, 0.0667f},
      {"", [] { return F.settings.visc_hor; }, 0.2f},        {"", [] { return F.settings.visc_max; }, 20.0f},
      {"", [] { return F.settings.p_relax; }, 1.0f},         {"", [] { return F.settings.pres_corr_fac; }, 0.2f},
      {"", [] { return F.settings.p_res_max; }, 0.001f},     {"", [] { return F.settings.p_tol; }, 1e-4f},
      {"", [] { return F.settings.p_res_min; }, 1e-8f},      {"", [] { return F.settings.v_res_max; }, 0.01f},
      {"", [] { return F.settings.v_tol; }, 0.001f},         {"", [] { return F.settings.v_res_min; }, 1e-7f},
      {"", [] { return F.settings.spinup; }, 0},             {"", [] { return F.settings.flow_1d; }, 0},
  };
  // With empty texts the index is what identifies a failing row. It counts from 0, left to right
  // and two to a line, so row 5 is hdry_two_cell.
  for (std::size_t k = 0; k < std::size(defaults); ++k) EXPECT_EQ(defaults[k].got(), defaults[k].want) << "row " << k;
}

// Every card name and alias, with and without units, and the value it stores.
TEST_F(FlowCards, EveryCardAndAliasStoresItsValue) {
  // Values with a unit are wanted in the stored unit: 68 F is (68 - 32) x 5/9 = 20 C, and 2 knots
  // is 2 x 1852/3600 = 1.028889 m/s. In rows with two cards the first moves the setting off its
  // default, so that the effect of the second shows: EXPLICIT then IMPLICIT gives 0, while
  // EXPLICIT then the unknown ADI stays at 1. Sums check two slots at once: VEL_ITER 7 fills both
  // velocity slots and gives 14, and VEL_RELAX 0.4 leaves the 1.0 of slot 1 alone and gives 1.4.
  const CardCase cases[] = {
      // Water properties, wetting and drying.
      {"GRAVITY 9.8", [] { return F.settings.grav; }, 9.8},
      {"GRAVITATIONAL_CONSTANT 9.806", [] { return F.settings.grav; }, 9.806},
      {"WATER_DENSITY 1000", [] { return F.settings.rhow; }, 1000},
      {"WATER_DENSITY 1.02 g/cm^3", [] { return F.settings.rhow; }, 1020},
      {"WATER_DENSITY 1010", [] { return F.settings.rhow_method; }, 0},
      {"WATER_TEMPERATURE 12", [] { return F.settings.tempw; }, 12},
      {"WATER_TEMPERATURE 68 F", [] { return F.settings.tempw; }, 20},
      {"WATER_VISCOSITY_KINEMATIC 1.0e-6", [] { return F.settings.viscos; }, 1.0e-6},
      {"WATER_KINMATIC_VISCOSITY 1.3e-6", [] { return F.settings.viscos; }, 1.3e-6},
      {"WATER_KINMATIC_VISCOSITY 1.3e-6", [] { return F.settings.viscos_method; }, 0},
      {"MIN_DEPTH 0.01", [] { return F.settings.hmin; }, 0.01},
      {"MINIMUM_DEPTH 2 cm", [] { return F.settings.hmin; }, 0.02},
      {"MINIMUM_WATER_DEPTH 0.03 m", [] { return F.settings.hmin; }, 0.03},
      {"DRYING_DEPTH 0.1 ft", [] { return F.settings.hdry; }, 0.03048},
      {"DRYING_DEPTH_ONE_CELL 0.3", [] { return F.settings.hdry_one_cell; }, 0.3},
      {"ONE_CELL_DRYING_DEPTH 0.4", [] { return F.settings.hdry_one_cell; }, 0.4},
      {"DRYING_DEPTH_TWO_CELL 0.2", [] { return F.settings.hdry_two_cell; }, 0.2},
      {"TWO_CELL_DRYING_DEPTH 15 cm", [] { return F.settings.hdry_two_cell; }, 0.15},
      {"WATER_PONDING ON", [] { return F.settings.ponding; }, 1},
      {"ONE_CELL_WIDE_CHANNELS ON", [] { return F.settings.narrow; }, 1},
      {"ONE-CELL-WIDE_CHANNELS on", [] { return F.settings.narrow; }, 1},
      {"NARROW_CHANNELS ON", [] { return F.settings.narrow; }, 1},
      {"CORIOLIS_APPROXIMATION BETA-PLANE", [] { return F.settings.coriolis_mode; }, 2},
      {"CORIOLIS_PLANE beta", [] { return F.settings.coriolis_mode; }, 2},
      {"CORIOLIS_PLANE BETA-PLANE\nCORIOLIS_PLANE F-PLANE", [] { return F.settings.coriolis_mode; }, 1},
      // Time.
      {"HYDRO_TIMESTEP 30", [] { return run.dtime; }, 30},
      {"HYDRO_TIMESTEP 2 min", [] { return run.dtime8; }, 120},
      {"HYDRO_TIMESTEP 2 min", [] { return run.dtime_card; }, 120},
      {"HYDRO_TIMESTEP 2 min", [] { return run.dtime_old; }, 120},
      {"VARIABLE_TIMESTEP OFF", [] { return F.settings.var_dt; }, 0},
      {"ADAPTATIVE_TIMESTEP OFF", [] { return F.settings.var_dt; }, 0},
      {"DURATION_RUN 48", [] { return F.settings.duration_hrs; }, 48},
      {"DURATION_RUN 48", [] { return run.stimet; }, 172800},
      {"SIMULATION_DURATION 2 days", [] { return F.settings.duration_hrs; }, 48},
      {"SPIN_UP_ITERATIONS -3", [] { return F.settings.spinup; }, 0},
      {"SPINUP_ITERATIONS 4", [] { return F.settings.spinup; }, 4},
      // Schemes.
      {"SOLUTION_SCHEME EXPLICIT", [] { return F.settings.solution_scheme; }, 1},
      {"SOLUTION_SCHEME SEMI_IMPLICIT", [] { return F.settings.solution_scheme; }, 2},
      {"SOLUTION_SCHEME SEMI", [] { return F.settings.solution_scheme; }, 2},
      {"SOLUTION_SCHEME explicit", [] { return F.settings.solution_scheme; }, 0},
      {"SOLUTION_SCHEME EXPLICIT\nSOLUTION_SCHEME IMPLICIT", [] { return F.settings.solution_scheme; }, 0},
      {"SOLUTION_SCHEME EXPLICIT\nSOLUTION_SCHEME ADI", [] { return F.settings.solution_scheme; }, 1},
      {"TEMPORAL_SCHEME THREE-LEVEL", [] { return F.settings.theta; }, 1},
      {"IMPLICIT_SCHEME TWO-LEVEL", [] { return F.settings.theta; }, 0},
      {"IMPLICIT_WEIGHTING_FACTOR 0.5", [] { return F.settings.theta; }, 0.5},
      {"IMPLICIT_WEIGHTING_FACTOR 2", [] { return F.settings.theta; }, 1},
      {"IMPLICIT_WEIGHTING_FACTOR -1", [] { return F.settings.theta; }, 0},
      {"PREDICTOR_CORRECTOR_SCHEME ON", [] { return F.settings.pred_corr; }, 1},
      {"PREDICTOR_CORRECTOR ON", [] { return F.settings.pred_corr; }, 1},
      {"RIEMANN_SOLVER ROE", [] { return F.settings.riemann_solver; }, 1},
      {"RIEMANN_SOLVER HLLC", [] { return F.settings.riemann_solver; }, 3},
      {"RIEMANN_SOLVER HLLC\nRIEMANN_SOLVER EXACT", [] { return F.settings.riemann_solver; }, 3},
      {"ADVECTION_SCHEME HLPA", [] { return F.settings.conv_scheme; }, 5},
      {"ADVECTION_SCHEME VAN_ALBADA", [] { return F.settings.conv_scheme; }, 17},
      {"ADVECTION_SCHEME SMART", [] { return F.settings.conv_scheme; }, 18},
      {"ADVECTION_SCHEME QUICKEST", [] { return F.settings.conv_scheme; }, 4},
      {"USE_ADVECTION_TERMS ON", [] { return F.settings.conv_scheme; }, 4},
      {"SKEWNESS_CORRECTION OFF", [] { return F.settings.skew_corr; }, 0},
      {"VOLUME_CONSERVATION_CORRECTION ON", [] { return F.settings.volcorr; }, 1},
      {"VOLUME_CORRECTION ON", [] { return F.settings.volcorr; }, 1},
      {"WATER_VOLUME_CORRECTION ON", [] { return F.settings.volcorr; }, 1},
      {"WATER_BALANCE ON", [] { return F.settings.volbal; }, 1},
      {"WATER_VOLUME_BALANCE ON", [] { return F.settings.volbal; }, 1},
      {"MAKE_FLOW_1D 1", [] { return F.settings.flow_1d; }, 1},
      {"2D_MODE", [] { return F.settings.solution_scheme; }, 0},
      {"NUM_THREADS 8", [] { return F.settings.num_threads; }, 1},
      {"OPENMP_THREADS 4", [] { return F.settings.nthreads_used; }, 1},
      // Turbulence.
      {"TURBULENCE_MODEL CONSTANT", [] { return F.settings.turb_model; }, 0},
      {"TURBULENCE_MODEL FALCONER", [] { return F.settings.turb_model; }, 1},
      {"TURBULENCE_MODEL PARABOLIC", [] { return F.settings.turb_model; }, 2},
      {"TURBULENCE_MODEL SUBGRID-WU", [] { return F.settings.turb_model; }, 3},
      {"TURBULENCE_MODEL SUBGRID_WU", [] { return F.settings.turb_model; }, 3},
      {"TURBULENCE_MODEL MIXING-LENGTH", [] { return F.settings.turb_model; }, 4},
      {"TURBULENCE_MODEL MIXING_LENGTH", [] { return F.settings.turb_model; }, 4},
      {"TURBULENCE_MODEL MIXING", [] { return F.settings.turb_model; }, 4},
      {"TURBULENCE_MODEL CONSTANT\nTURBULENCE_MODEL SUBGRID", [] { return F.settings.turb_model; }, 5},
      {"TURBULENCE_MODEL CONSTANT\nTURBULENCE_MODEL SUBGRID-V2", [] { return F.settings.turb_model; }, 5},
      {"USE_MIXING_TERMS ON", [] { return F.settings.turb_model; }, 5},
      {"EDDY_VISCOSITY_CONSTANT 0.01", [] { return F.settings.visc_const; }, 0.01},
      {"EDDY_VISCOSITY_BOTTOM 0.1", [] { return F.settings.visc_bot; }, 0.1},
      {"EDDY_VISCOSITY_HORIZONTAL 0.3", [] { return F.settings.visc_hor; }, 0.3},
      {"EDDY_VISCOSITY_HORIZ 0.4", [] { return F.settings.visc_hor; }, 0.4},
      {"EDDY_VISCOSITY_WAVE 0.6", [] { return F.settings.visc_wave; }, 0.6},
      {"EDDY_VISCOSITY_BREAKING 0.2", [] { return F.settings.visc_brk; }, 0.2},
      {"VISCOSITY_COEF_WAVE_BREAKING 0.3", [] { return F.settings.visc_brk; }, 0.3},
      {"EDDY_VISCOSITY_MAX_LIMIT 5", [] { return F.settings.visc_max; }, 5},
      {"EDDY_VISCOSITY_MAX 6", [] { return F.settings.visc_max; }, 6},
      {"EDDY_VISCOSITY_MAXIMUM 7", [] { return F.settings.visc_max; }, 7},
      {"EDDY_VISCOSITY_CROSS_DIFFUSION ON", [] { return F.settings.vis_crossdiff; }, 1},
      {"CROSS_DIFFUSION ON", [] { return F.settings.vis_crossdiff; }, 1},
      {"WAVE_FLUX ON", [] { return F.settings.wave_mass_flux; }, 1},
      {"WAVE_MASS_FLUX ON", [] { return F.settings.wave_mass_flux; }, 1},
      {"STOKES_VELOCITY ON", [] { return F.settings.wave_mass_flux; }, 1},
      {"STOKES_VELOCITIES ON", [] { return F.settings.wave_mass_flux; }, 1},
      {"WAVE_VOLUME_FLUX ON", [] { return F.settings.wave_mass_flux; }, 1},
      {"WAVE_TRANSPORT_VELOCITY ON", [] { return F.settings.wave_mass_flux; }, 1},
      {"ROLLER_MASS_FLUX ON", [] { return F.settings.roller_mass_flux; }, 1},
      {"ROLLER_VOLUME_FLUX ON", [] { return F.settings.roller_mass_flux; }, 1},
      {"ROLLER_FLUX_VELOCITY ON", [] { return F.settings.roller_mass_flux; }, 1},
      // Solver, iterations, residuals and limits.
      {"MATRIX_SOLVER GAUSS-SEIDEL", [] { return solv.type; }, 1},
      {"MATRIX_SOLVER GAUSS-SEIDEL-SOR", [] { return solv.type; }, 2},
      {"SOLVER_TYPE SIP", [] { return solv.type; }, 6},
      {"SOLVER_TYPE ICCGSTAB", [] { return solv.type; }, 8},
      {"SOLVER_TYPE SIP\nSOLVER_TYPE PARDISO", [] { return solv.type; }, 6},
      {"HYDRO_MAX_ITERATIONS 30", [] { return F.settings.maxit; }, 30},
      {"HYDRO_MAX_ITER 31", [] { return F.settings.maxit0; }, 31},
      {"SOLVER_MAX_ITER 32", [] { return F.settings.maxit; }, 32},
      {"PRESSURE_ITERATIONS 50", [] { return solv.maxit(1); }, 50},
      {"PRESSURE_ITER 51", [] { return solv.maxit0(1); }, 51},
      {"PRES_ITER 52", [] { return solv.maxit(1); }, 52},
      {"PRESS_ITER 53", [] { return solv.maxit0(1); }, 53},
      {"VELOCITY_ITERATIONS 9", [] { return solv.maxit(3); }, 9},
      {"VELOCITY_ITER 8", [] { return solv.maxit0(2); }, 8},
      {"VEL_ITER 7", [] { return solv.maxit0(3) + solv.maxit(2); }, 14},
      {"VELOCITY_RELAXATION 0.6", [] { return solv.relax(3); }, 0.6},
      {"VELOCITY_RELAX 0.5", [] { return solv.relax(2); }, 0.5},
      {"VEL_RELAX 0.4", [] { return solv.relax(2) + solv.relax(1); }, 1.4},
      {"PRESSURE_RELAXATION 0.9", [] { return F.settings.p_relax; }, 0.9},
      {"PRESSURE_RELAX 0.8", [] { return F.settings.p_relax; }, 0.8},
      {"PRES_RELAX 0.7", [] { return F.settings.p_relax; }, 0.7},
      {"PRESSURE_CORRECTION_FACTOR 0.3", [] { return F.settings.pres_corr_fac; }, 0.3},
      {"PRES_CORR_FAC 0.4", [] { return F.settings.pres_corr_fac; }, 0.4},
      {"PRES_COR_FAC 0.5", [] { return F.settings.pres_corr_fac; }, 0.5},
      {"SUCCESSIVE_OVER_RELAXATION_CONSTANT 1.5", [] { return solv.sor_relax; }, 1.5},
      {"SOR_CONSTANT 1.6", [] { return solv.sor_relax; }, 1.6},
      {"PRESSURE_MAX_RESIDUAL 0.002", [] { return F.settings.p_res_max; }, 0.002},
      {"PRES_MAX_RES 0.003", [] { return F.settings.p_res_max; }, 0.003},
      {"PRESSURE_TARGET_RESIDUAL 2e-4", [] { return F.settings.p_tol; }, 2e-4},
      {"PRES_TARGET_RES 3e-4", [] { return F.settings.p_tol; }, 3e-4},
      {"PRESSURE_MIN_RESIDUAL 2e-8", [] { return F.settings.p_res_min; }, 2e-8},
      {"PRES_MIN_RES 3e-8", [] { return F.settings.p_res_min; }, 3e-8},
      {"VELOCITY_MAX_RESIDUAL 0.02", [] { return F.settings.v_res_max; }, 0.02},
      {"VEL_MAX_RES 0.03", [] { return F.settings.v_res_max; }, 0.03},
      {"VELOCITY_TARGET_RESIDUAL 0.002", [] { return F.settings.v_tol; }, 0.002},
      {"VEL_TARGET_RES 0.003", [] { return F.settings.v_tol; }, 0.003},
      {"VELOCITY_MIN_RESIDUAL 2e-7", [] { return F.settings.v_res_min; }, 2e-7},
      {"VEL_MIN_RES 3e-7", [] { return F.settings.v_res_min; }, 3e-7},
      {"VELOCITY_MAX -3", [] { return F.settings.vel_max; }, 3},
      {"VELOCITY_MAXIMUM 2 knots", [] { return F.settings.vel_max; }, 1.028889},
      {"WATER_SURFACE_ELEVATION_MAXIMUM 10 ft", [] { return F.settings.wse_max; }, 3.048 * 9.81},
      {"WATER_LEVEL_MAX 4", [] { return F.settings.wse_max; }, 4 * 9.81},
      {"WATER_LEVEL_MAXIMUM 4", [] { return F.settings.wse_max; }, 4 * 9.81},
  };
  // New aliases or cards need only a new row in the table above; the failure message prints the
  // card text, so a failing row names itself.
  for (const CardCase& c : cases) {
    // Without this reset rows would see each other's settings. The row with lower-case "explicit"
    // wants the default 0, but the row before it leaves a 2.
    SetUp();
    // Made anew for each row, so warnings from rows with unknown words are taken up here and do
    // not pile up across the table.
    Console con;
    read_cards(c.text);
    // The tolerance is 1e-5 for wanted values up to 1 in size and relative above that, so 172800
    // may be off by 1.728. It absorbs the difference between a setting held as float and the
    // double in the table.
    EXPECT_NEAR(c.got(), c.want, 1e-5 * std::max(1.0, std::fabs(c.want))) << c.text;
  }
}

// The cards whose reading has rules of their own: two-digit years, ramp units, the gravity in
// force for the water-level limit, the bounds of the explicit order.
TEST_F(FlowCards, ValueRules) {
  // Has the same shape as CardCase but is local to this test, so a column can be added here
  // without touching the other tables.
  struct Case {
    const char* text;
    std::function<double()> got;
    double want;
  };
  // Dates are packed into one number, year x 10000 + month x 100 + day, so a single row covers
  // three settings. Day 32 of 2021 is 1 February, giving 20210201; day 60 of 2000 is 29 February
  // and day 366 of 2024 is 31 December, both of which exist only in leap years. For the level
  // limit the order of cards matters: GRAVITY 10 before WSE_MAX 5 gives 50, after it the limit
  // stays 5 x 9.81 = 49.05, and GRAVITY alone does not rescale the default limit.
  const Case cases[] = {
      // Day of year with a two-digit year pivoting at 50.
      {"STARTING_JDATE 99365", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 19991231},
      {"STARTING_JDATE 21032", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 20210201},
      {"STARTING_JDATE 05032", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 20050201},
      {"STARTING_JDATE 49001", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 20490101},
      {"STARTING_JDATE 50001", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 19500101},
      {"STARTING_JDATE 00060", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 20000229},
      {"STARTING_JDATE 24366", [] { return F.settings.start_year * 10000 + F.settings.start_month * 100 + F.settings.start_day; }, 20241231},
      {"STARTING_JDATE_HOUR 6", [] { return F.settings.start_hour * 10000 + F.settings.start_min * 100 + F.settings.start_sec; }, 60000},
      // A ramp without a unit is in days; stored in hours.
      {"DURATION_RAMP 1", [] { return run.rampdur; }, 24},
      {"DURATION_RAMP 6 hrs", [] { return run.rampdur; }, 6},
      {"RAMP_DURATION 0.5 ! half a day", [] { return run.rampdur; }, 12},
      {"RAMP_DURATION 90 min", [] { return run.rampdur; }, 1.5},
      // The water-level limit is held as pressure with the gravity known when the card is read.
      {"WSE_MAX -3", [] { return F.settings.wse_max; }, 3 * 9.81},
      {"GRAVITY 10\nWSE_MAX 5", [] { return F.settings.wse_max; }, 50},
      {"WSE_MAX 5\nGRAVITY 10", [] { return F.settings.wse_max; }, 5 * 9.81},
      {"GRAVITY 10", [] { return F.settings.wse_max; }, 196.20001},
      // Spatial order of the explicit schemes is 1 or 2.
      {"EXPLICIT_ORDER 5", [] { return F.settings.explicit_order; }, 2},
      {"EXPLICIT_SOLUTION_ORDER 0", [] { return F.settings.explicit_order; }, 1},
      {"EXPLICIT_ORDER 2", [] { return F.settings.explicit_order; }, 2},
  };
  for (const Case& c : cases) {
    // Needed because gravity carries over otherwise: a 10 left by one row would turn the 5 x 9.81
    // wanted by the "WSE_MAX 5" row into 50.
    SetUp();
    read_cards(c.text);
    EXPECT_NEAR(c.got(), c.want, 1e-5 * std::max(1.0, std::fabs(c.want))) << c.text;
  }
}

// Checks the split into calendar fields first, then the three derived times: days and hours on the
// serial scale, and hours since the start of the year. For this date the last is 62 x 24 + 5.1,
// about 1493.1.
TEST_F(FlowCards, StartDateAndTimeGiveDayNumbers) {
  read_cards("STARTING_DATE_TIME 2021-03-04 05:06:07 UTC");
  EXPECT_EQ(F.settings.start_year, 2021);
  EXPECT_EQ(F.settings.start_month, 3);
  EXPECT_EQ(F.settings.start_day, 4);
  EXPECT_EQ(F.settings.start_hour, 5);
  EXPECT_EQ(F.settings.start_min, 6);
  EXPECT_EQ(F.settings.start_sec, 7);
  // 4 March 2021 is day 44259 counted from 30 December 1899 (the spreadsheet serial date).
  const double frac = 5 / 24.0 + 6 / 1440.0 + 7 / 86400.0;
  // The fraction is 0.2083 + 0.0042 + 0.0001 = 0.2126 day. The tolerance of 0.005 day leaves room
  // for single precision, whose steps near 44259 are 1/256, about 0.004 day.
  EXPECT_NEAR(F.settings.start_jday, 44259 + frac, 0.005);
  // In hours the number is about 1062221, where single precision moves in steps of 0.125. The
  // tolerance is wider than one such step, and tightening it below half a step would make the
  // check depend on rounding.
  EXPECT_NEAR(F.settings.start_jhrs, 24 * (44259 + frac), 0.2);
  // 62 days of January, February and March before the 4th.
  EXPECT_NEAR(F.settings.start_toff, 62 * 24 + 24 * frac, 0.2);
}

// The reads follow each other without a reset and rely on flow_path staying as set below. The
// relative names after an absolute one still get /data/run/, which shows that reading an absolute
// name does not replace the folder.
TEST_F(FlowCards, ParamsFileTakesTheCardFolder) {
  // Ends with a slash; the expected names are this folder followed directly by the name on the
  // card.
  run.flow_path = "/data/run/";
  read_cards("PARAMS_FILE model_mp.h5");
  EXPECT_EQ(run.flow_name, "/data/run/model_mp.h5");
  // A leading slash marks the name as absolute, so the card folder is not put in front.
  read_cards("PARAMS_FILE /other/m_mp.h5");
  EXPECT_EQ(run.flow_name, "/other/m_mp.h5");
  // A name with a folder of its own lies in that folder beside the card file; a drive letter
  // makes a name absolute.
  read_cards("PARAMS_FILE 'sub folder/m_mp.h5'");
  EXPECT_EQ(run.flow_name, "/data/run/sub folder/m_mp.h5");
  // The doubled backslashes are C++ escapes, so the card holds single ones, and they must come
  // through unchanged. The card uses double quotes here and single quotes elsewhere; both are
  // stripped from the stored name.
  read_cards("PARAMS_FILE \"c:\\runs\\m_mp.h5\"");
  EXPECT_EQ(run.flow_name, "c:\\runs\\m_mp.h5");
  // The quotes keep the blank inside the name, so the value is not cut off at "my".
  read_cards("PARAMS_FILE 'my model_mp.h5'");
  EXPECT_EQ(run.flow_name, "/data/run/my model_mp.h5");
}

// The messages of the cards: each case gives the text and whether the run stops.
TEST_F(FlowCards, MessagesOfInvalidValues) {
  // One row per message. The rows fall into two kinds: values that cannot be used, such as a zero
  // time step or a word in place of a number, stop the run, while unknown or discouraged choices
  // print a warning and reading goes on.
  struct Case {
    const char* text;
    bool fatal;
    // Empty strings stand for the blank lines printed around some warnings, so the layout is
    // checked as well as the words.
    std::vector<std::string> lines;  // lines expected on the console, in order
  };
  // A time step of 0 or below has a message of its own, separate from the range message that a far
  // too large step gets in a later test. For STARTING_JDATE, 21400 fails because 2021 has no day
  // 400, and 2021032 because the year must have two digits.
  const Case cases[] = {
      {"HYDRO_TIMESTEP 0", true, {"ERROR: Invalid time step:", "  0.0000E+00 sec"}},
      {"HYDRO_TIMESTEP -5 sec", true, {"ERROR: Invalid time step:", "  -5.0000E+00 sec"}},
      {"HYDRO_TIMESTEP", true, {"ERROR: Invalid Card Specification:", "HYDRO_TIMESTEP", "  Missing Card Value"}},
      {"TURBULENCE_MODEL LES",
       false,
       {"", "WARNING: Invalid turbulence model", "  Check TAV-Flow Card File", "  Using Subgrid model", ""}},
      {"ADVECTION_SCHEME NONE",
       false,
       {"", "WARNING: Turning off advection", "  Only recomended for testing or idealized cases", ""}},
      {"USE_ADVECTION_TERMS OFF", false, {"WARNING: Turning off advection"}},
      {"USE_MIXING_TERMS OFF",
       false,
       {"", "WARNING: Turning off diffusion", "  Only recomended for testing or idealized cases", ""}},
      {"MATRIX_SOLVER ADI",
       false,
       {"WARNING: Matrix solver ADI is not available", "  Line 1 of basin.tacards",
        "  Using the default solver GMRES"}},
      {"STARTING_JDATE 21400",
       true,
       {"ERROR: Invalid Card Specification:", "STARTING_JDATE 21400",
        "  Start date must be YYDDD, a two-digit year and a day of that year: 21400", "  Line 1 of basin.tacards"}},
      {"STARTING_JDATE 2021032", true, {"ERROR: Invalid Card Specification:", "STARTING_JDATE 2021032"}},
      {"EXPLICIT_ORDER two",
       true,
       {"ERROR: Invalid Card Specification:", "EXPLICIT_ORDER two", "  Card value is not a number: two",
        "  Line 1 of basin.tacards"}},
      {"GRAVITY", true, {"ERROR: Invalid Card Specification:", "GRAVITY", "  Missing Card Value"}},
      {"PARAMS_FILE", true, {"ERROR: Could not read file name of card:", "PARAMS_FILE", "  Line 1 of basin.tacards"}},
  };
  for (const Case& c : cases) {
    // Also clears whatever a fatal row had set before its exception cut the reading short.
    SetUp();
    Console con;
    if (c.fatal) {
      // The messages are printed before the exception is thrown, so the console check after this
      // branch works for both kinds of row.
      EXPECT_THROW(read_cards(c.text), FatalError) << c.text;
    } else {
      read_cards(c.text);
    }
    // The expected lines appear consecutively.
    EXPECT_TRUE(flowtest::has_lines(con.lines(), c.lines)) << c.text << "\n" << con.text();
  }
  // After the warnings the settings are as the rules give them.
  SetUp();
  {
    // The block limits this capture to the one read, so the text checked at the end of the test
    // comes from a later Console and holds only the last card's output.
    Console con;
    // Pairs a valid card with an invalid one to see what remains: the turbulence and solver cards
    // are first given a good value and then a bad one. USE_MIXING_TERMS OFF comes last and has the
    // final say on the turbulence model.
    read_cards(
        "TURBULENCE_MODEL CONSTANT\nTURBULENCE_MODEL LES\nMATRIX_SOLVER SIP\nMATRIX_SOLVER ADI\n"
        "ADVECTION_SCHEME NONE\nUSE_MIXING_TERMS OFF");
  }
  // This 0 and the zero constant viscosity below belong together: mixing is switched off by
  // choosing the constant model with a coefficient of 0, so changing one without the other would
  // bring some viscosity back.
  EXPECT_EQ(F.settings.turb_model, 0);
  EXPECT_EQ(F.settings.visc_const, 0.0f);
  // ADI falls back to the default solver even though SIP had been chosen before it. This differs
  // from the SIP then PARDISO row in the alias table, where SIP is kept.
  EXPECT_EQ(solv.type, kSolvGmres);
  // Scheme 0 stands for no advection; without the NONE card the setting would be 4.
  EXPECT_EQ(F.settings.conv_scheme, 0);
  // An unknown advection name after NONE keeps NONE and warns again.
  Console con;
  // Deliberately read without a reset, because it needs the NONE left by the cards above. After a
  // reset the unknown word would leave the default scheme in place and the warning about advection
  // would not be expected.
  read_cards("ADVECTION_SCHEME QUICK");
  EXPECT_EQ(F.settings.conv_scheme, 0);
  EXPECT_NE(con.text().find("WARNING: Turning off advection"), std::string::npos);
}

// Checks the contract that lets several readers be offered the same card: one that does not know
// the name reports so, reads no further and leaves its settings alone.
TEST_F(FlowCards, ForeignCardIsNotFoundAndChangesNothing) {
  CardFile cf;
  cf.open_text("GRID_ANGLE 30\n", "x.tacards");
  std::string line;
  // The reader is given the name of a card whose line has already been read, so the file has to
  // stand on that line before the call.
  cf.read_line(line);
  // Starts as true, so the test passes only if the reader itself sets it to false.
  bool found = true;
  flow_cards(cf, "GRID_ANGLE", found);
  EXPECT_FALSE(found);
  EXPECT_EQ(cf.line_number(), 1);
  bool found2 = true;
  // The name begins with a known card, GRAVITY, but names are compared as a whole, so it must not
  // be taken for that card.
  flow_cards(cf, "GRAVITY_X", found2);
  EXPECT_FALSE(found2);
  EXPECT_EQ(F.settings.grav, 9.81f);
}

// A word that names none of a card's choices keeps the setting and says so, naming the card,
// the word and the line.
TEST_F(FlowCards, UnknownSchemeWordsWarnAndKeepTheSetting) {
  // The word is kept apart from the text because the message has to quote the rejected value on
  // its own as well as name the line.
  struct Case {
    const char* text;
    const char* word;
  };
  // The words resemble valid ones on purpose, so that a loose comparison would be noticed. GAUSS
  // is the start of GAUSS-SEIDEL and still is not accepted; short forms count only where they are
  // choices of their own, as SEMI and MIXING are.
  const Case cases[] = {{"SOLUTION_SCHEME EXLPICIT", "EXLPICIT"},
                        {"RIEMANN_SOLVER EXACT", "EXACT"},
                        {"ADVECTION_SCHEME QUIK", "QUIK"},
                        {"MATRIX_SOLVER GAUSS", "GAUSS"}};
  for (const Case& c : cases) {
    SetUp();
    Console con;
    read_cards(c.text);
    // Copied once, then searched for three separate fragments, so the test does not depend on the
    // exact layout between them.
    const std::string out = con.text();
    EXPECT_NE(out.find("WARNING: Invalid value for card:"), std::string::npos) << c.text << out;
    EXPECT_NE(out.find(std::string("Value not recognised: ") + c.word), std::string::npos) << out;
    EXPECT_NE(out.find("Line 1 of basin.tacards"), std::string::npos) << out;
  }
  // Each row began with a reset, so these two checks see what the last row, MATRIX_SOLVER GAUSS,
  // left behind: the default scheme and the default solver.
  EXPECT_EQ(flow.settings.solution_scheme, kSchemeImplicit);
  EXPECT_EQ(solv.type, kSolvGmres);
}

// A physical card value outside its range stops the run naming the card, the value, the range
// and the line; values at the ends of the ranges, the defaults and ordinary values are taken.
TEST_F(FlowCards, PhysicalValuesOutsideTheirRangeStop) {
  using flowtest::CardReaderFn;
  // Besides the text, a row carries the reader to use, because the friction and latitude cards
  // belong to other modules than the flow cards.
  struct Case {
    const char* text;
    CardReaderFn reader;
    // The value is printed after conversion to the stored unit, not as typed: -5 cm appears as
    // -5.0000E-02 m, 2 days as 1.7280E+05 sec, and a ramp of -0.5 without a unit, taken as days,
    // as -1.2000E+01 hrs.
    std::vector<std::string> lines;  // value line and range line
  };
  // Short names for the table columns. A local called grid would hide the global of that name,
  // which the latitude rows further down read.
  const CardReaderFn hydro = flow_cards, friction = fric_cards, grid_reader = grid_cards;
  // The range line quotes the card name as it was typed, so aliases of one setting give different
  // messages. "Above 0" rejects zero itself, as for gravity and density, whereas "0 or more"
  // accepts it, as for the depths and viscosity coefficients.
  const Case cases[] = {
      {"GRAVITY 0", hydro, {"  0.0000E+00", "  GRAVITY must be above 0"}},
      {"GRAVITATIONAL_CONSTANT -9.81", hydro, {"  -9.8100E+00", "  GRAVITATIONAL_CONSTANT must be above 0"}},
      {"WATER_DENSITY 0", hydro, {"  0.0000E+00 kg/m^3", "  WATER_DENSITY must be above 0 kg/m^3"}},
      {"WATER_TEMPERATURE -300", hydro, {"  -3.0000E+02 C", "  WATER_TEMPERATURE must be from 0 to 100 C"}},
      {"WATER_TEMPERATURE 104 C", hydro, {"  1.0400E+02 C", "  WATER_TEMPERATURE must be from 0 to 100 C"}},
      {"WATER_VISCOSITY_KINEMATIC -1e-6", hydro,
       {"  -1.0000E-06 m^2/s", "  WATER_VISCOSITY_KINEMATIC must be 0 or more m^2/s"}},
      {"MIN_DEPTH -1", hydro, {"  -1.0000E+00 m", "  MIN_DEPTH must be 0 or more m"}},
      {"DRYING_DEPTH -5 cm", hydro, {"  -5.0000E-02 m", "  DRYING_DEPTH must be 0 or more m"}},
      {"ONE_CELL_DRYING_DEPTH -0.1", hydro, {"  -1.0000E-01 m", "  ONE_CELL_DRYING_DEPTH must be 0 or more m"}},
      {"DRYING_DEPTH_TWO_CELL -0.1", hydro, {"  -1.0000E-01 m", "  DRYING_DEPTH_TWO_CELL must be 0 or more m"}},
      {"EDDY_VISCOSITY_CONSTANT -5", hydro, {"  -5.0000E+00", "  EDDY_VISCOSITY_CONSTANT must be 0 or more"}},
      {"EDDY_VISCOSITY_BOTTOM -0.1", hydro, {"  -1.0000E-01", "  EDDY_VISCOSITY_BOTTOM must be 0 or more"}},
      {"EDDY_VISCOSITY_HORIZ -0.1", hydro, {"  -1.0000E-01", "  EDDY_VISCOSITY_HORIZ must be 0 or more"}},
      {"EDDY_VISCOSITY_WAVE -0.1", hydro, {"  -1.0000E-01", "  EDDY_VISCOSITY_WAVE must be 0 or more"}},
      {"VISCOSITY_COEF_WAVE_BREAKING -0.1", hydro,
       {"  -1.0000E-01", "  VISCOSITY_COEF_WAVE_BREAKING must be 0 or more"}},
      {"EDDY_VISCOSITY_MAX -1", hydro, {"  -1.0000E+00", "  EDDY_VISCOSITY_MAX must be 0 or more"}},
      {"HYDRO_TIMESTEP 1e30", hydro, {"  1.0000E+30 sec", "  HYDRO_TIMESTEP must be from 1e-06 to 86400 sec"}},
      {"HYDRO_TIMESTEP 2 days", hydro, {"  1.7280E+05 sec", "  HYDRO_TIMESTEP must be from 1e-06 to 86400 sec"}},
      {"DURATION_RUN -2.0", hydro, {"  -2.0000E+00 hrs", "  DURATION_RUN must be 0 or more hrs"}},
      {"SIMULATION_DURATION -1 days", hydro, {"  -2.4000E+01 hrs", "  SIMULATION_DURATION must be 0 or more hrs"}},
      {"DURATION_RAMP -1 hours", hydro, {"  -1.0000E+00 hrs", "  DURATION_RAMP must be 0 or more hrs"}},
      {"RAMP_DURATION -0.5", hydro, {"  -1.2000E+01 hrs", "  RAMP_DURATION must be 0 or more hrs"}},
      {"VELOCITY_MAX 0", hydro, {"  0.0000E+00 m/s", "  VELOCITY_MAX must be above 0 m/s"}},
      {"WSE_MAX 0", hydro, {"  0.0000E+00 m", "  WSE_MAX must be above 0 m"}},
      {"WATER_LEVEL_MAXIMUM 0 ft", hydro, {"  0.0000E+00 m", "  WATER_LEVEL_MAXIMUM must be above 0 m"}},
      {"MANNINGS_N_CONSTANT -0.025", friction, {"  -2.5000E-02", "  MANNINGS_N_CONSTANT must be from 0 to 1"}},
      {"MANNINGS_N_VALUE 1e30", friction, {"  1.0000E+30", "  MANNINGS_N_VALUE must be from 0 to 1"}},
      {"BOTTOM_FRICTION_COEF_CONSTANT -0.003", friction,
       {"  -3.0000E-03", "  BOTTOM_FRICTION_COEF_CONSTANT must be 0 or more"}},
      {"ROUGHNESS_HEIGHT_CONSTANT -2 mm", friction,
       {"  -2.0000E-03 m", "  ROUGHNESS_HEIGHT_CONSTANT must be 0 or more m"}},
      {"AVERAGE_LATITUDE 999", grid_reader, {"  9.9900E+02 deg", "  AVERAGE_LATITUDE must be from -90 to 90 deg"}},
      {"LATITUDE_AVERAGE -90.5", grid_reader,
       {"  -9.0500E+01 deg", "  LATITUDE_AVERAGE must be from -90 to 90 deg"}},
  };
  for (const Case& c : cases) {
    SetUp();
    Console con;
    EXPECT_THROW(read_cards(std::string("! a comment line\n") + c.text, c.reader), FatalError) << c.text;
    // Copied because the table is constant. The location line is the same for all rows and is
    // added here, and the three lines must then follow each other directly on the console.
    std::vector<std::string> lines = c.lines;
    lines.push_back("  Line 2 of basin.tacards");
    EXPECT_TRUE(flowtest::has_lines(con.lines(), lines)) << c.text << "\n" << con.text();
  }

  // The defaults, the ends of the ranges and ordinary values are taken as given.
  struct Good {
    // The counterpart of the failing rows: text that must be accepted, with the reader and the
    // exact value it should store.
    const char* text;
    CardReaderFn reader;
    std::function<double()> got;
    double want;
  };
  // Rows sit on the bounds where possible: 0 and 100 C, 1e-6 s and 1 day = 86400 s, latitude 90.
  // Wants such as 9.81f have the f suffix since the stored float is compared exactly; whole
  // numbers and -35.5 are exact in binary and do not need it.
  const Good good[] = {
      {"GRAVITY 9.81", hydro, [] { return F.settings.grav; }, 9.81f},
      {"WATER_DENSITY 1025", hydro, [] { return F.settings.rhow; }, 1025},
      {"WATER_TEMPERATURE 0", hydro, [] { return F.settings.tempw; }, 0},
      {"WATER_TEMPERATURE 100", hydro, [] { return F.settings.tempw; }, 100},
      {"WATER_VISCOSITY_KINEMATIC 0", hydro, [] { return F.settings.viscos; }, 0},
      {"MIN_DEPTH 0", hydro, [] { return F.settings.hmin; }, 0},
      {"DRYING_DEPTH 0.05", hydro, [] { return F.settings.hdry; }, 0.05f},
      {"EDDY_VISCOSITY_CONSTANT 0", hydro, [] { return F.settings.visc_const; }, 0},
      {"HYDRO_TIMESTEP 1 days", hydro, [] { return run.dtime; }, 86400},
      {"HYDRO_TIMESTEP 1e-6", hydro, [] { return run.dtime; }, 1e-6f},
      {"DURATION_RUN 0", hydro, [] { return F.settings.duration_hrs; }, 0},
      {"DURATION_RAMP 0", hydro, [] { return run.rampdur; }, 0},
      {"VELOCITY_MAX 10", hydro, [] { return F.settings.vel_max; }, 10},
      // The maximum level is taken by its size.
      {"GRAVITY 10\nWSE_MAX -5", hydro, [] { return F.settings.wse_max; }, 50},
      // The clamped cards still bring their values into range.
      {"IMPLICIT_WEIGHTING_FACTOR 2", hydro, [] { return F.settings.theta; }, 1},
      {"SPINUP_ITERATIONS -4", hydro, [] { return F.settings.spinup; }, 0},
      {"EXPLICIT_ORDER 0", hydro, [] { return F.settings.explicit_order; }, 1},
      {"MANNINGS_N_CONSTANT 0.025", friction, [] { return fric.settings.const_value; }, 0.025f},
      {"MANNINGS_N_CONSTANT 1", friction, [] { return fric.settings.const_value; }, 1},
      {"ROUGHNESS_HEIGHT_CONSTANT 0", friction, [] { return fric.settings.const_value; }, 0},
      {"AVERAGE_LATITUDE 90", grid_reader, [] { return grid.settings.latavg; }, 90},
      {"AVERAGE_LATITUDE -35.5 deg", grid_reader, [] { return grid.settings.latavg; }, -35.5},
  };
  for (const Good& g : good) {
    // Gives each row the default gravity again; otherwise the 10 set in the WSE_MAX row would stay
    // in force for the rows after it.
    SetUp();
    read_cards(g.text, g.reader);
    // Exact equality, unlike the tolerance used for the alias table, so a bound that shifted an
    // accepted value even slightly would show up.
    EXPECT_EQ(g.got(), g.want) << g.text;
  }
}
