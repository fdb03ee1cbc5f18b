// Module test of the hydrodynamic set-up on a small closed Cartesian basin: cards read from a
// card file, initialisation, the flow arrays each scheme needs, and the settings summary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "flow/flow_cards.hpp"
#include "flow/flow_init.hpp"
#include "flow/flow_test_grid.hpp"
#include "flow/flow_vars.hpp"
#include "flow/water_props.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow_card_deck.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {

using flowtest::read_cards;

// The settings live in module-wide objects (flow, grid, run, solv, diag) that outlast a test, so
// the fixture rebuilds them before each test body. Tests that loop over several decks call reset()
// again per case; without it, cards from one deck would carry over into the next.
class FlowInit : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // Defaults of every module involved, a closed basin of 4 x 3 cells of 20 m, 2 m deep.
  void reset() {
    // This goes first because it restores defaults; run after the lines below, it would undo the
    // log path, run mode and grid they set.
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.run_mode = kRunFlowOnly;
    // Dots are active cells and -2 is the bed level, so a water level of zero gives 2 m of depth.
    // The mean cell area of 400 m^2 is used again in the Smagorinsky check.
    flowtest::make_grid({"....", "....", "...."}, 20.0f, -2.0f);
    flowtest::close_all_boundaries();
  }
  TempDir dir;
};

// The units are mixed on purpose of the checks below: 0.5 min must become 30 s, 2 days 48 hours
// and 5 cm 0.05 m. Some cards do not survive initialisation: MIN_DEPTH 0.1 ends as 0.05,
// DRYING_DEPTH_ONE_CELL 0.3 as 0.25, and the skewness correction is switched off on this grid.
const char* const kBasinDeck =
    "! Hydrodynamics of a small closed basin\n"
    "GRAVITY 9.81\n"
    "WATER_DENSITY 1025\n"
    "WATER_TEMPERATURE 15 C\n"
    "HYDRO_TIMESTEP 0.5 min\n"
    "DURATION_RUN 2 days\n"
    "DURATION_RAMP 6 hrs\n"
    "STARTING_DATE_TIME 2021-03-04 05:06:07 UTC\n"
    "DRYING_DEPTH 5 cm\n"
    "MIN_DEPTH 0.1\n"
    "DRYING_DEPTH_ONE_CELL 0.3\n"
    "NARROW_CHANNELS OFF\n"
    "WATER_PONDING ON\n"
    "CORIOLIS_APPROXIMATION F-PLANE\n"
    "TURBULENCE_MODEL SUBGRID\n"
    "ADVECTION_SCHEME HYBRID\n"
    "MATRIX_SOLVER GAUSS-SEIDEL-SOR\n"
    "SOR_CONSTANT 1.7\n"
    "PRESSURE_ITERATIONS 60\n"
    "VELOCITY_RELAXATION 0.7\n"
    "WSE_MAX 10 m\n"
    "VELOCITY_MAX 5 m/s\n"
    "SKEWNESS_CORRECTION ON\n"
    "TEMPORAL_SCHEME THREE-LEVEL\n";

}  // namespace

TEST_F(FlowInit, ClosedBasinFromCards) {
  // The deck holds no latitude, so it is set on the grid before flow_init derives the Coriolis
  // parameter from it.
  grid.settings.latavg = 45.0f;
  {
    // The console capture is confined to this block, so what the set-up prints stays apart from
    // the checks that follow.
    Console con;
    read_cards(kBasinDeck);
    flow_init({});
  }
  const FlowVars& f = flow;
  // Water: the density was given, so the salinity is the one that gives 1025 kg/m^3 at 15 C.
  EXPECT_EQ(f.settings.rhow, 1025.0f);
  // Salinity is worked back from density and temperature here, the reverse of a run without a
  // density card, where 35 ppt is the input and density the result.
  EXPECT_NEAR(f.settings.salw, 33.74, 0.01);
  // The kinematic viscosity is the dynamic one divided by density. It is recomputed with the
  // derived salinity, so a viscosity taken at the default 35 ppt would miss the tight tolerance.
  EXPECT_NEAR(f.settings.viscos, water_visc_dyn(15.0f, f.settings.salw) / 1025.0f, 1e-12);
  EXPECT_FLOAT_EQ(f.settings.gravinv, 1.0f / 9.81f);
  EXPECT_FLOAT_EQ(f.settings.sqrtgrav, std::sqrt(9.81f));
  // Clock, ramp over 720 steps of 30 s starting from zero forcing, three-level scheme.
  EXPECT_EQ(run.dtime, 30.0f);
  // The run length is held in seconds but the ramp in hours: 2 days becomes 172800, while 6 hrs
  // stays 6.
  EXPECT_EQ(run.stimet, 48.0f * 3600.0f);
  EXPECT_EQ(run.rampdur, 6.0f);
  EXPECT_EQ(run.ramp, 0.0f);
  EXPECT_EQ(run.timesec, 0.0f);
  EXPECT_EQ(run.timesec8, 0.0);
  EXPECT_EQ(run.flow_nprt, 0);
  // THREE-LEVEL acts as a weighting factor of 1. The three factors checked below are then 1 + 1/2
  // = 1.5, 1 + 1 = 2 and 1/2 = 0.5; a factor of 0.5 gives 1.25, 1.5 and 0.25 in a later test.
  EXPECT_EQ(run.flow_tlev, 2);
  EXPECT_EQ(run.flow_prt_int, 20);
  EXPECT_FLOAT_EQ(f.settings.tfac1, 1.5f);
  EXPECT_FLOAT_EQ(f.settings.tfac2, 2.0f);
  EXPECT_FLOAT_EQ(f.settings.tfac3, 0.5f);
  // Drying depths follow the drying depth when narrow channels are off.
  EXPECT_FLOAT_EQ(f.settings.hdry_one_cell, 0.25f);
  // With a drying depth of 0.05 m, the one-cell depth is five times that, 0.25 m, and the two-cell
  // depth twice, 0.1 m. The card's 0.3 m is overridden.
  EXPECT_FLOAT_EQ(f.settings.hdry_two_cell, 0.1f);
  // MIN_DEPTH asked for 0.1 m, which lies above the drying depth, and the result is the drying
  // depth itself.
  EXPECT_FLOAT_EQ(f.settings.hmin, 0.05f);
  // 2 m of water everywhere (ponding allows the closed basin); ghosts behind the walls are dry.
  for (int c = 1; c <= grid.ncells; ++c) {
    EXPECT_EQ(f.state.iwet(c), 1);
    EXPECT_FLOAT_EQ(f.state.h(c), 2.0f);
    // The older time levels must start equal to the present one; otherwise the three-level scheme
    // would see a change in depth before the first step.
    EXPECT_EQ(f.state.h1(c), f.state.h(c));
    EXPECT_EQ(f.state.h2(c), f.state.h(c));
  }
  // Ghost cells are numbered straight after the active ones, from ncells + 1 to ncellsD.
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) EXPECT_EQ(f.state.iwet(g), 0);
  // Coriolis at 45 degrees north in every cell.
  EXPECT_NEAR(f.settings.fcor0, 1.0284e-4, 0.0001e-4);
  // A fatal check, since the loop below would index past the end of a shorter array. The
  // comparison in the loop is exact because an F-plane has one value for the whole grid, ghosts
  // included.
  ASSERT_EQ(f.settings.fcor.size(), grid.ncellsD);
  for (int c = 1; c <= grid.ncellsD; ++c) EXPECT_EQ(f.settings.fcor(c), f.settings.fcor0);
  // Solver: the card's pressure count, GAUSS-SEIDEL-SOR defaults for the others.
  EXPECT_EQ(solv.maxit(1), 60);
  // Entry 1 is pressure, 2 and 3 are the two velocity components, 4 is sediment and 5 salinity.
  // PRESSURE_ITERATIONS changes entry 1 and leaves the others at the solver's defaults.
  EXPECT_EQ(solv.maxit(2), 20);
  EXPECT_EQ(solv.maxit(3), 20);
  EXPECT_EQ(solv.maxit(4), 15);
  EXPECT_EQ(solv.maxit(5), 15);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(solv.maxit0(k), solv.maxit(k));
  // This is the outer iteration count that HYDRO_MAX_ITERATIONS sets, separate from the
  // per-equation counts in solv.maxit.
  EXPECT_EQ(f.settings.maxit, 30);
  EXPECT_EQ(f.settings.maxit0, 30);
  EXPECT_EQ(f.work.res0(1), 1e10f);
  // A Cartesian grid has no skewed faces.
  EXPECT_FALSE(f.settings.skew_corr);
}

TEST_F(FlowInit, SummaryBlockToConsoleAndLog) {
  grid.settings.latavg = 45.0f;
  {
    Console con;
    read_cards(kBasinDeck);
    flow_init({});
  }
  // Deleting the log after the set-up leaves flow_print to start a new one, so the file can be
  // compared with the captured console text as a whole.
  std::remove(diag.file.c_str());
  Console con;
  flow_print();
  // The list is compared whole, so order, column spacing and the leading blank line all count. It
  // shows the settings after initialisation and not the cards as read: minimum depth 0.05 m and
  // skewness correction OFF, although the deck asks for 0.1 and ON.
  const std::vector<std::string> want = {
      "",
      "Hydrodynamics",
      "  Water Properties:",
      "    Temperature:                15.00 deg C",
      "    Salinity:                   33.74 ppt",
      "      Note: Used for constant viscosity and density if not specified",
      "    Density:                    1025.00 kg/m^3",
      "    Kinematic Viscosity:        1.180E-06 m^2/s",
      "  Timing",
      "    Simulation Start Time:      2021-03-04 05:06:07 UTC",
      "    Hydrodynamic time step:       30.000 sec",
      "         Note: Same time step for sediment, morphology change and salinity",
      "    Simulation Duration:         48.000 hours",
      "    Ramp Duration:               6.000 hours",
      "  Wetting and Drying",
      "    Minimum Depth:             5.000E-02 m",
      "    Drying Depth:               0.050 m",
      "    Water Ponding:              ON",
      "    Narrow Channels:            OFF",
      "  Coriolis Approximation:       F-PLANE",
      "    Average Latitude:           45.000 deg",
      "    Constant Value:             1.028E-04 1/s",
      "  Turbulence Model:             SUBGRID",
      "    Coefficients",
      "    Constant:                   1.000E-06",
      "    Current Bottom Shear:       0.067",
      "    Current Horizontal Shear:   0.200",
      "  Numerical Methods",
      "    Solution Scheme:            IMPLICIT",
      "    Predictor-Corrector Scheme: OFF",
      "    Temporal Scheme:            THREE-LEVEL",
      "    Implicit Weighting Factor:  1.000",
      "    Advection Scheme:           HYBRID",
      "    Matrix Solver:              GAUSS-SEIDEL-SOR",
      "    SOR Constant:               1.700",
      "    Maximum Solver Iterations:   30",
      "    Pressure Iterations:         60",
      "    Velocity Iterations:         20",
      "    Pressure Relaxation:         1.000",
      "    Velocity Relaxation:         0.700",
      "    Pressure Max Residual:       1.00E-03",
      "    Pressure Target Residual:    1.00E-04",
      "    Pressure Min Residual:       1.00E-08",
      "    Velocity Max Residual:       1.00E-02",
      "    Velocity Target Residual:    1.00E-03",
      "    Velocity Min Residual:       1.00E-07",
      "    Water Level Max:             10.000 m",
      "    Velocity Max:                 5.000 m/s",
      "    Skewness Correction:        OFF",
      "    Slope Limiter:              NONE",
      "    Spatial Derivative Scheme:  CBGGCR",
      "    Maximum Number of Threads:    1",
      "    Number of Threads used:       1",
  };
  EXPECT_EQ(con.lines(), want);
  // Console and log must match character for character, which also catches a line sent to one of
  // them alone.
  EXPECT_EQ(tavtest::read_file(diag.file), con.text());
}

TEST_F(FlowInit, SummaryVariants) {
  // Lines in present must occur somewhere in the summary and those in absent must not; their order
  // is not checked.
  struct Case {
    const char* deck;
    int run_mode;
    std::vector<std::string> present, absent;
  };
  // Run mode 3 brings in the wave mass flux block, which the third case, in mode 2, must lack.
  // Solver and temporal lines belong to the implicit scheme, so the explicit case lists them as
  // absent. In the last case 20000000.000 needs 12 characters while the duration field has 11,
  // hence the eleven asterisks. The scheme line is indented by three spaces for the explicit and
  // semi-implicit schemes and by four for the implicit one, and exact matching depends on that.
  const Case cases[] = {
      // Explicit scheme in a coupled run with the wave mass flux.
      {"HYDRO_TIMESTEP 1\nSOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\nRIEMANN_SOLVER HLLC\nWAVE_MASS_FLUX ON\n"
       "CORIOLIS_PLANE BETA\nNARROW_CHANNELS ON\n",
       3,
       {"  Wave Mass Flux:               ON", "    Roller Mass Flux:           OFF",
        "    Wave Bottom Shear:          0.500", "    Wave Breaking:              0.100",
        "  Coriolis Approximation:       BETA-PLANE", "    Central Value:               0.000E+00 1/s",
        "    Narrow Channels:            ON", "    One-cell Drying Depth:    0.250 m",
        "    Two-cell Drying Depth:    0.100 m", "   Solution Scheme:             EXPLICIT",
        "    Order Accuracy:              2", "    Riemann Solver:             HLLC",
        "    Spatial Derivative Scheme:  CBGGCR", "    Slope Limiter:              NONE"},
       {"    Matrix Solver:              GMRES", "    Temporal Scheme:            TWO-LEVEL"}},
      {"HYDRO_TIMESTEP 1\nSOLUTION_SCHEME SEMI_IMPLICIT\n",
       3,
       {"  Wave Mass Flux:               OFF", "   Solution Scheme:             SEMI_IMPLICIT"},
       {"    Roller Mass Flux:           OFF"}},
      // Density and viscosity both given: no salinity lines; a tiny implicit step warns.
      {"HYDRO_TIMESTEP 0.5\nWATER_DENSITY 1000\nWATER_VISCOSITY_KINEMATIC 1e-6\nMATRIX_SOLVER BICGSTAB\n",
       2,
       {"    Density:                    1000.00 kg/m^3", "    Kinematic Viscosity:        1.000E-06 m^2/s",
        "    Solution Scheme:            IMPLICIT", "", " WARNING: Extremely small time step for implicit scheme",
        "    Predictor-Corrector Scheme: OFF", "    Temporal Scheme:            TWO-LEVEL",
        "    Matrix Solver:              BICGSTAB"},
       {"    Salinity:", "  Wave Mass Flux:               OFF", "    Wave Bottom Shear:", "    SOR Constant:"}},
      // A run longer than its field prints asterisks; constant viscosity shows no shear terms.
      {"HYDRO_TIMESTEP 2\nDURATION_RUN 20000000\nTURBULENCE_MODEL FALCONER\n",
       2,
       {"    Simulation Duration:    *********** hours", "  Turbulence Model:             FALCONER"},
       {"    Current Bottom Shear:"}},
  };
  for (const Case& c : cases) {
    reset();
    // This follows reset(), which puts the mode back to flow only, and precedes the cards and the
    // initialisation.
    run.run_mode = c.run_mode;
    {
      Console con;
      read_cards(c.deck);
      flow_init({});
    }
    Console con;
    flow_print();
    const auto lines = con.lines();
    // A line matches when it is identical, or when the wanted text ends in a colon and the line
    // begins with it. Thus "    SOR Constant:" finds that entry whatever its value. The empty
    // string in the third case has no last character to test, so it is guarded and matches a blank
    // line.
    auto has = [&](const std::string& l) {
      for (const auto& x : lines)
        if (x == l || (!l.empty() && l.back() == ':' && x.rfind(l, 0) == 0)) return true;
      return false;
    };
    for (const auto& l : c.present) EXPECT_TRUE(has(l)) << c.deck << "missing: [" << l << "]\n" << con.text();
    for (const auto& l : c.absent) EXPECT_FALSE(has(l)) << c.deck << "unexpected: [" << l << "]";
    // The warning follows the solution-scheme line directly.
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
      // A blank line comes before the warning, so the scheme line sits two places above it.
      // Writing the bound as i + 2 < size also avoids the unsigned wrap of size - 2 on a short
      // list. Cases without the warning pass through; the third case's present list makes sure
      // that it appears there.
      if (lines[i + 2] == " WARNING: Extremely small time step for implicit scheme") {
        EXPECT_EQ(lines[i], "    Solution Scheme:            IMPLICIT");
      }
    }
  }
}

// The arrays of each solution scheme and option, as flow_alloc leaves them.
TEST_F(FlowInit, ArraysFollowTheScheme) {
  // Names in present must have their full size, and names in absent a size of zero.
  struct Case {
    const char* deck;
    std::vector<const char*> present, absent;
  };
  // The first deck shows that a weighting factor adds no older time level to an explicit run.
  // Second order moves the semi-implicit scheme from momentum sums to face fluxes plus separate
  // predicted discharges, while the explicit scheme keeps its sums. The last deck names no scheme
  // and so gets the implicit default, with several options switched on together.
  const Case cases[] = {
      {"SOLUTION_SCHEME EXPLICIT\nIMPLICIT_WEIGHTING_FACTOR 0.5\n",
       {"dhx", "dhy", "detax", "detay", "momsum_x", "momsum_y", "acoef"},
       {"pp", "spu", "spv", "dppx", "u2", "h2", "ap", "aux1", "walldist", "hpred", "aux4", "momflux_x",
        "momflux_y"}},
      {"SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\n",
       {"dhx", "detax", "momsum_x", "momsum_y", "acoef"},
       {"pp", "momflux_x", "momflux_y"}},
      // The predicted discharges of the semi-implicit step go to the momentum sums where the face
      // loop keeps them.
      {"SOLUTION_SCHEME SEMI_IMPLICIT\n",
       {"detax", "momsum_x", "momsum_y", "acoef", "ap", "spu", "spv"},
       {"dhx", "pp", "u2", "aux1", "dcoef", "momflux_x", "momflux_y", "qx_pred", "qy_pred"}},
      {"SOLUTION_SCHEME SEMI_IMPLICIT\nEXPLICIT_ORDER 2\n",
       {"detax", "momflux_x", "momflux_y", "acoef", "ap", "qx_pred", "qy_pred"},
       {"momsum_x", "momsum_y", "pp"}},
      {"SOLUTION_SCHEME IMPLICIT\nTEMPORAL_SCHEME IMPLICIT_SCHEME\n",
       {"acoef", "spu", "spv", "pp", "dppx", "dppy", "anbsum", "dcoef",
        "dcoefx", "vhatx", "resp", "resu", "resv"},
       {"u2", "v2", "p2", "h2", "dhx", "detax", "momflux_x", "ap", "aux1", "aux2", "aux3"}},
      {"IMPLICIT_WEIGHTING_FACTOR 0.5\nTURBULENCE_MODEL MIXING-LENGTH\nPREDICTOR_CORRECTOR ON\nWATER_BALANCE ON\n",
       {"u2", "v2", "p2", "h2", "walldist", "hpred", "upred", "vpred", "aux4"},
       {"dhx"}},
  };
  // The tables point at the array objects inside flow and not at their data, so they stay valid
  // while the cases free and allocate storage.
  const std::pair<const char*, const Array1<real>*> cells[] = {
      {"dhx", &flow.work.dhx},         {"dhy", &flow.work.dhy},         {"detax", &flow.work.detax},
      {"detay", &flow.work.detay},     {"pp", &flow.work.pp},           {"spu", &flow.work.spu},
      {"spv", &flow.work.spv},         {"dppx", &flow.work.dppx},       {"dppy", &flow.work.dppy},
      {"u2", &flow.state.u2},           {"v2", &flow.state.v2},           {"p2", &flow.state.p2},
      {"h2", &flow.state.h2},           {"ap", &flow.work.ap},           {"qx_pred", &flow.work.qx_pred},
      {"qy_pred", &flow.work.qy_pred}, {"aux1", &flow.work.aux1},       {"aux2", &flow.work.aux2},
      {"aux3", &flow.work.aux3},
      {"anbsum", &flow.work.anbsum},   {"dcoef", &flow.work.dcoef},     {"dcoefx", &flow.work.dcoefx},
      {"vhatx", &flow.work.vhatx},     {"resp", &flow.work.resp},
      {"resu", &flow.work.resu},       {"resv", &flow.work.resv},       {"walldist", &flow.work.walldist},
      {"hpred", &flow.work.hpred},     {"upred", &flow.work.upred},     {"vpred", &flow.work.vpred},
      {"aux4", &flow.work.aux4},       {"momsum_x", &flow.work.momsum_x}, {"momsum_y", &flow.work.momsum_y}};
  // Face arrays have two dimensions and another type, so they need a table of their own; size()
  // without an argument is the total number of elements.
  const std::pair<const char*, const Array2<real>*> faces[] = {{"momflux_x", &flow.work.momflux_x},
                                                               {"momflux_y", &flow.work.momflux_y},
                                                               {"acoef", &flow.work.acoef}};
  // A misspelt name must not pass as an absent array. It records a failure and returns -1, which
  // equals neither a real size nor the zero expected for absent arrays.
  auto size_of = [&](const std::string& name) {
    for (auto& [n, a] : cells)
      if (name == n) return a->size();
    for (auto& [n, a] : faces)
      if (name == n) return a->size();
    ADD_FAILURE() << "no array " << name;
    return -1;
  };
  for (const Case& c : cases) {
    reset();
    read_cards(std::string("HYDRO_TIMESTEP 10\n") + c.deck);
    // The time levels as the initialisation decides them before it creates the arrays.
    run.flow_tlev = flow.settings.theta > 1e-4f && flow.settings.solution_scheme == kSchemeImplicit ? 2 : 1;
    // The allocation is called by itself, since a full flow_init would already have filled in the
    // 2 m depth and dried the ghosts, and the start values checked below would be gone.
    flow_alloc();
    for (const char* n : c.present) {
      // The array ap covers the active cells alone, 12 here. The momentum fluxes and acoef hold
      // nmaxfaces values per cell, ghosts included, and the remaining arrays one value per cell
      // with ghosts.
      const int want =
          std::string(n) == "ap" ? grid.ncells
          : (std::string(n).find("momflux") == 0 || std::string(n) == "acoef")
              ? grid.nmaxfaces * grid.ncellsD
              : grid.ncellsD;
      EXPECT_EQ(size_of(n), want) << c.deck << n;
    }
    for (const char* n : c.absent) EXPECT_EQ(size_of(n), 0) << c.deck << n;
    // Always there, all wet with zero depth until the first wetting and drying.
    ASSERT_EQ(flow.state.iwet.size(), grid.ncellsD);
    for (int i = 1; i <= grid.ncellsD; ++i) {
      EXPECT_EQ(flow.state.iwet(i), 1);
      EXPECT_EQ(flow.state.iwet1(i), 1);
      EXPECT_EQ(flow.state.h(i), 0.0f);
    }
    EXPECT_EQ(flow.state.flux.size(1), grid.nmaxfaces);
    EXPECT_EQ(flow.state.flux.size(2), grid.ncellsD);
    // Element 1 exists only when the deck's turbulence model brought in the wall distance, so the
    // size is tested first.
    if (flow.work.walldist.size() > 0) {
      EXPECT_EQ(flow.work.walldist(1), 1e8f);
    }
  }
  // Release is checked on state arrays that were allocated in each case above, so a size of zero
  // here cannot come from an array the last deck left out.
  flow_dealloc();
  EXPECT_EQ(flow.state.h.size(), 0);
  EXPECT_EQ(flow.state.flux.size(), 0);
  EXPECT_EQ(flow.state.iwet.size(), 0);
}

TEST_F(FlowInit, TimeLevelsAndProgressIntervalBySchemeAndRamp) {
  struct Case {
    const char* deck;
    int tlev, prt_int;
    float ramp, rampdur;
  };
  // The step is 60 s and the expected ramp length is in hours. A 10 s ramp is raised to one step,
  // 60/3600 h, and the forcing starts at 1; 2 min is two steps, 2/60 h, and starts at 0. Without a
  // ramp card the result is that of the one-step ramp. The weighting factor gives two time levels
  // under the implicit scheme but leaves the explicit one at a single level.
  const Case cases[] = {
      {"HYDRO_TIMESTEP 60\nIMPLICIT_WEIGHTING_FACTOR 0.5\n", 2, 20, 1.0f, 60.0f / 3600.0f},
      {"HYDRO_TIMESTEP 60\nSOLUTION_SCHEME EXPLICIT\nIMPLICIT_WEIGHTING_FACTOR 0.5\n", 1, 4000, 1.0f, 60.0f / 3600.0f},
      {"HYDRO_TIMESTEP 60\nSOLUTION_SCHEME SEMI\n", 1, 4000, 1.0f, 60.0f / 3600.0f},
      // A ramp shorter than a step is one step long and starts at full forcing.
      {"HYDRO_TIMESTEP 60\nDURATION_RAMP 10 sec\n", 1, 20, 1.0f, 60.0f / 3600.0f},
      // Two steps or more start from zero.
      {"HYDRO_TIMESTEP 60\nDURATION_RAMP 2 min\n", 1, 20, 0.0f, 2.0f / 60.0f},
  };
  for (const Case& c : cases) {
    reset();
    {
      Console con;
      read_cards(c.deck);
      flow_init({});
    }
    EXPECT_EQ(run.flow_tlev, c.tlev) << c.deck;
    EXPECT_EQ(run.flow_prt_int, c.prt_int) << c.deck;
    EXPECT_EQ(run.ramp, c.ramp) << c.deck;
    EXPECT_FLOAT_EQ(run.rampdur, c.rampdur) << c.deck;
    if (c.tlev == 2) {
      // For a weighting factor of 0.5 these are 1 + 0.5/2, 1 + 0.5 and 0.5/2. The first minus the
      // second plus the third is zero, so a quantity that is steady over three levels gives no
      // time derivative.
      EXPECT_FLOAT_EQ(flow.settings.tfac1, 1.25f);
      EXPECT_FLOAT_EQ(flow.settings.tfac2, 1.5f);
      EXPECT_FLOAT_EQ(flow.settings.tfac3, 0.25f);
    }
  }
  // A hot start's time carries into the clock.
  reset();
  // The start time is set after reset(), which would clear it, and before flow_init, which copies
  // it to the clocks: 7200 s also has to appear as 2 hours.
  flow.settings.time_start_sec = 7200.0f;
  read_cards("HYDRO_TIMESTEP 60\n");
  flow_init({});
  EXPECT_EQ(run.timesec, 7200.0f);
  EXPECT_EQ(run.timesec8, 7200.0);
  EXPECT_EQ(run.timehrs, 2.0f);
}

TEST_F(FlowInit, ConsistencyRulesAndIterationDefaults) {
  // The fields turb, conv and solver hold the values expected after initialisation, which may
  // differ from what the deck asked for.
  struct Case {
    const char* what;
    const char* deck;
    int ncelljoint;
    int turb, conv, solver;
    std::vector<int> maxit;  // equations 1..5
    int outer;
  };
  // Zero shear coefficient turns turbulence model 5 into 2. Zero constant viscosity turns the
  // default advection scheme 4 into 1, but a scheme chosen by card, HLPA, stays. A solver replaced
  // because of junctions must also take the GMRES counts: SIP alone would give 30, 7, 7, 5, 5, the
  // fallback gives 20, 5, 5, 3, 3. VELOCITY_ITERATIONS fills both velocity entries.
  const Case cases[] = {
      {"defaults", "", 0, 5, 4, kSolvGmres, {20, 5, 5, 3, 3}, 20},
      {"subgrid without shear coefficient", "EDDY_VISCOSITY_HORIZONTAL 0\n", 0, 2, 4, kSolvGmres, {20, 5, 5, 3, 3}, 20},
      {"constant zero viscosity",
       "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0\n",
       0,
       0,
       1,
       kSolvGmres,
       {20, 5, 5, 3, 3},
       20},
      {"constant zero viscosity keeps HLPA",
       "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0\n"
       "ADVECTION_SCHEME HLPA\n",
       0,
       0,
       5,
       kSolvGmres,
       {20, 5, 5, 3, 3},
       20},
      {"SIP on a regular grid", "MATRIX_SOLVER SIP\n", 0, 5, 4, kSolvSip, {30, 7, 7, 5, 5}, 20},
      {"SIP beside refinement junctions", "MATRIX_SOLVER SIP\n", 3, 5, 4, kSolvGmres, {20, 5, 5, 3, 3}, 20},
      {"ICCG beside refinement junctions", "MATRIX_SOLVER ICCG\n", 3, 5, 4, kSolvGmres, {20, 5, 5, 3, 3}, 20},
      {"ICCGSTAB beside refinement junctions",
       "MATRIX_SOLVER ICCGSTAB\n",
       3,
       5,
       4,
       kSolvGmres,
       {20, 5, 5, 3, 3},
       20},
      {"Gauss-Seidel with cards",
       "MATRIX_SOLVER GAUSS-SEIDEL\nVELOCITY_ITERATIONS 12\nHYDRO_MAX_ITERATIONS 9\n",
       0,
       5,
       4,
       kSolvGaussSeidel,
       {100, 12, 12, 15, 15},
       9},
      {"hybrid", "MATRIX_SOLVER HYBRID\n", 0, 5, 4, kSolvHybrid, {20, 5, 5, 3, 3}, 20},
  };
  for (const Case& c : cases) {
    reset();
    // The cells themselves stay regular; the junction count alone is what makes the initialisation
    // treat the grid as refined.
    grid.ncelljoint = c.ncelljoint;
    read_cards(std::string("HYDRO_TIMESTEP 10\n") + c.deck);
    flow_init({});
    EXPECT_EQ(flow.settings.turb_model, c.turb) << c.what;
    EXPECT_EQ(flow.settings.conv_scheme, c.conv) << c.what;
    EXPECT_EQ(solv.type, c.solver) << c.what;
    // The solver array counts from 1 and the vector from 0, hence k - 1.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(solv.maxit(k), c.maxit[static_cast<std::size_t>(k - 1)]) << c.what << k;
    EXPECT_EQ(flow.settings.maxit, c.outer) << c.what;
    // No deck here has a skewness card, so the correction is on by default and survives only where
    // there are junctions.
    EXPECT_EQ(flow.settings.skew_corr, c.ncelljoint > 0) << c.what;
  }
  // Under ICCG the salinity count takes its default only with the sediment count.
  reset();
  read_cards("HYDRO_TIMESTEP 10\nMATRIX_SOLVER ICCG\n");
  // The value goes in between reading the cards and flow_init, because flow_init is the step that
  // fills in missing counts. With entry 4 already given, the joint default is skipped and entry 5
  // stays at 0.
  solv.maxit(4) = solv.maxit0(4) = 11;  // as the sediment card SEDIMENT_CONCENTRATION_ITERATIONS sets it
  flow_init({});
  EXPECT_EQ(solv.maxit(4), 11);
  EXPECT_EQ(solv.maxit(5), 0);
  // The Smagorinsky terms from the horizontal coefficient and the mean cell area (20 m cells).
  EXPECT_FLOAT_EQ(flow.settings.visc_smag, 0.2f * 0.2f * 400.0f);
  // The first term is 0.04 x 400 = 16 and the second its square, 256.
  EXPECT_FLOAT_EQ(flow.settings.visc_smag2, 16.0f * 16.0f);
}

TEST_F(FlowInit, StencilSolverOffTheCartesianGridFallsBackToGmres) {
  // ICCGSTAB beside junctions and SIP on an unstructured grid: the five-point stencil does not
  // exist, so GMRES solves with its own iteration defaults, and the run says why.
  struct Case {
    const char* deck;
    int ncelljoint, ncellpoly;
    const char* line;
  };
  const Case cases[] = {
      {"MATRIX_SOLVER ICCGSTAB\n", 3, 0, "  MATRIX_SOLVER ICCGSTAB on a telescoping grid"},
      {"MATRIX_SOLVER SIP\n", 0, 12, "  MATRIX_SOLVER SIP on an unstructured grid"},
  };
  for (const Case& c : cases) {
    reset();
    // The two counts are set by hand to pass the plain test basin off as a telescoping or an
    // unstructured grid.
    grid.ncelljoint = c.ncelljoint;
    grid.ncellpoly = c.ncellpoly;
    read_cards(std::string("HYDRO_TIMESTEP 10\n") + c.deck);
    // The capture begins after the cards are read, so the message has to come from flow_init.
    Console con;
    flow_init({});
    EXPECT_EQ(solv.type, kSolvGmres) << c.line;
    EXPECT_EQ(solv.maxit(1), 20) << c.line;
    // Line breaks on both sides of the text make this match a complete line, not a piece of a
    // longer one.
    EXPECT_NE(con.text().find(std::string("\n") + c.line + "\n"), std::string::npos) << con.text();
  }
}

// A time step is the one card a run cannot do without; the remaining settings must come from
// defaults or be derived from them.
TEST_F(FlowInit, RunWithoutHydrodynamicCards) {
  read_cards("HYDRO_TIMESTEP 10\n");
  flow_init({});
  EXPECT_EQ(flow.settings.solution_scheme, kSchemeImplicit);
  EXPECT_EQ(flow.settings.conv_scheme, 4);
  EXPECT_EQ(flow.settings.turb_model, kTurbSubgrid);
  EXPECT_EQ(flow.settings.coriolis_mode, kCoriolisFPlane);
  // The F-plane is the default mode, but with no latitude given its parameter comes out as zero.
  EXPECT_EQ(flow.settings.fcor0, 0.0f);
  // Density and viscosity of sea water at 15 C and 35 ppt (EOS-80: 1025.97 kg/m^3).
  EXPECT_NEAR(flow.settings.rhow, 1025.97, 0.005);
  EXPECT_EQ(flow.settings.salw, 35.0f);
  EXPECT_NEAR(flow.settings.viscos, 1.181e-6, 0.0005e-6);
  EXPECT_EQ(flow.settings.wse_max, 196.20001f);
}

TEST_F(FlowInit, CoriolisFPlaneAndBetaPlane) {
  // No latitude at all: the F-plane parameter is zero everywhere.
  read_cards("HYDRO_TIMESTEP 10\n");
  flow_init({});
  for (int c = 1; c <= grid.ncellsD; ++c) EXPECT_EQ(flow.settings.fcor(c), 0.0f);

  // Beta-plane about 30 degrees: linear in the global northing, the latitude's value at the
  // mean northing of the active cells, 2 Omega cos(30) / R per metre.
  reset();
  // The latitude is set again after the reset and before initialisation, which needs it for both
  // the central value and the slope.
  grid.settings.latavg = 30.0f;
  read_cards("HYDRO_TIMESTEP 10\nCORIOLIS_PLANE BETA-PLANE\n");
  flow_init({});
  const double f0 = 1.4544411e-4 * std::sin(30.0 * std::numbers::pi / 180.0);
  // The slope is about 1.98e-11 per metre, so neighbouring rows 20 m apart differ by about 4e-10.
  // The tolerance of 1e-11 on the cell values is fine enough to tell rows apart and still leaves
  // room for single-precision rounding near 7e-5.
  const double beta = 1.4544411e-4 * std::cos(30.0 * std::numbers::pi / 180.0) / 6.371e6;
  EXPECT_NEAR(flow.settings.fcor0, f0, 1e-10);
  EXPECT_NEAR(flow.settings.fcor_beta, beta, 1e-15);
  // The mean runs over active cells alone, while the comparison below includes the ghosts, which
  // take their value from their own northing.
  double ybar = 0;
  for (int c = 1; c <= grid.ncells; ++c) ybar += grid.yglob(c);
  ybar /= grid.ncells;
  for (int c = 1; c <= grid.ncellsD; ++c) EXPECT_NEAR(flow.settings.fcor(c), f0 + beta * (grid.yglob(c) - ybar), 1e-11) << c;
  // The middle row lies at the mean northing.
  EXPECT_NEAR(flow.settings.fcor(5), f0, 1e-11);
}

TEST_F(FlowInit, MissingTimeStepStopsTheRun) {
  // The capture is opened outside the throwing call, so the message printed before the exception
  // can still be read afterwards.
  Console con;
  EXPECT_THROW(flow_init({}), FatalError);
  EXPECT_NE(con.text().find("ERROR: Invalid time step:"), std::string::npos);
  // The message has to name the card the user must supply, not just report a bad value.
  EXPECT_NE(con.text().find("HYDRO_TIMESTEP"), std::string::npos);
}
