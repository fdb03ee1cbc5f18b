#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "flow/flow_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "output/h5dump_util.hpp"
#include "common/listread.hpp"
#include "run/run_flow.hpp"
#include "run/run_setup.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "support/module_reset.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

class TimeStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    flow.settings.p_tol = 1e-4f;
    flow.work.res.fill(0.0f);
    flow.settings.theta = 0.0f;
    run.dtime_card = run.dtime8 = 60.0;
    run.dtime = 60.0f;
  }
  // One step of the loop's clock: control, advance, rotate the levels, finish.
  void step(int status, real pressure_residual) {
    solv.status = status;
    flow.work.res(1) = pressure_residual;
    run.flow_nprt += 1;
    run_time_step_control();
    run_advance_time();
    run_rotate_levels();
    run_finish_step();
  }
  tavtest::Console con;
};

}  // namespace

TEST_F(TimeStepTest, RepeatedSolverFailuresHalveFourTimesThenHold) {
  const double want[] = {30, 15, 7.5, 3.75, 3.75, 3.75};
  for (double w : want) {
    step(3, 1.0f);
    EXPECT_DOUBLE_EQ(run.dtime8, w);
    EXPECT_FLOAT_EQ(run.dtime, static_cast<real>(w));
  }
  EXPECT_EQ(run.flow_nstep_dt, 4);
  EXPECT_NE(con.text().find(" Time Step Reduced"), std::string::npos);
}

TEST_F(TimeStepTest, LargerStepReturnsOnlyAtItsMultipleAfterQuietSteps) {
  step(1, 0.0f);  // t = 60 at 60 s
  step(3, 0.0f);  // halved: t = 90 at 30 s
  EXPECT_DOUBLE_EQ(run.dtime8, 30.0);
  EXPECT_DOUBLE_EQ(run.timesec8, 90.0);
  step(1, 0.0f);  // one step since the change: too soon; t = 120
  EXPECT_DOUBLE_EQ(run.dtime8, 30.0);
  step(1, 0.0f);  // two quiet steps and t = 120 is a multiple of 60: restored, t = 180
  EXPECT_DOUBLE_EQ(run.dtime8, 60.0);
  EXPECT_DOUBLE_EQ(run.timesec8, 180.0);

  // At an odd multiple of 30 s the 30 s step stays one more step.
  SetUp();
  run.timesec8 = 30.0;
  run.flow_nstep_dt = 1;
  run.dtime8 = 30.0;
  run.dtime = 30.0f;
  run.flow_nstep = 2;
  step(1, 0.0f);  // t = 30 + 30: 60 is a multiple? the candidate is checked at t before advance
  // (t + d) mod d with t = 30, d = 60 is 30: not a multiple, the step stays 30.
  EXPECT_DOUBLE_EQ(run.dtime8, 30.0);
  step(1, 0.0f);  // t = 60 now: restored
  EXPECT_DOUBLE_EQ(run.dtime8, 60.0);

  // A residual that is not small keeps the halved step.
  SetUp();
  run.timesec8 = 120.0;
  run.flow_nstep_dt = 1;
  run.dtime8 = 30.0;
  run.flow_nstep = 3;
  step(1, 5e-6f);  // below p_tol/10 but not p_tol/100, and fewer than four steps
  EXPECT_DOUBLE_EQ(run.dtime8, 30.0);
}

TEST_F(TimeStepTest, RampFollowsHalfCosine) {
  run.rampdur = 1.0f;  // hours
  for (int k = 0; k < 90; ++k) {
    step(1, 0.0f);
    const double t = std::min(static_cast<double>(run.timehrs), 1.0);
    EXPECT_NEAR(run.ramp, 0.5 - 0.5 * std::cos(M_PI * t / 1.0), 1e-6);
  }
  EXPECT_FLOAT_EQ(run.ramp, 1.0f);
}

// The time levels move on by exchanging storage: after a rotation the current level has the
// storage (and values) of the oldest one, nothing is copied or allocated, and three rotations
// bring every array back to where it started.
TEST(TimeLevels, RotateByExchangingStorage) {
  tavtest::reset_modules();
  struct Case {
    real theta;
    bool three;  // the level before the previous one is kept
  };
  for (const Case c : {Case{0.0f, false}, Case{0.6f, true}}) {
    SCOPED_TRACE(c.theta);
    flow.settings.theta = c.theta;
    for (Array1<real>* a : {&flow.state.h, &flow.state.h1, &flow.state.h2, &flow.state.u, &flow.state.u1, &flow.state.u2}) a->resize(3);
    flow.state.iwet.resize(3);
    flow.state.iwet1.resize(3);
    flow.state.flux.resize(4, 3);
    flow.state.flux1.resize(4, 3);
    flow.state.h.fill(0.0f);
    flow.state.h1.fill(1.0f);
    flow.state.h2.fill(2.0f);
    flow.state.iwet.fill(1);
    flow.state.iwet1.fill(0);
    const real* ph = flow.state.h.data();
    const real* ph1 = flow.state.h1.data();
    const real* ph2 = flow.state.h2.data();
    const int* pw = flow.state.iwet.data();
    const real* pf1 = flow.state.flux1.data();
    run_rotate_levels();
    EXPECT_EQ(flow.state.h1.data(), ph);
    EXPECT_EQ(flow.state.iwet1.data(), pw);
    EXPECT_EQ(flow.state.flux.data(), pf1);
    EXPECT_EQ(flow.state.h1(2), 0.0f);
    EXPECT_EQ(flow.state.iwet(2), 0);
    if (c.three) {
      EXPECT_EQ(flow.state.h2.data(), ph1);
      EXPECT_EQ(flow.state.h.data(), ph2);
      EXPECT_EQ(flow.state.h(2), 2.0f);
      EXPECT_EQ(flow.state.h2(2), 1.0f);
      run_rotate_levels();
      run_rotate_levels();
      EXPECT_EQ(flow.state.h.data(), ph);
      EXPECT_EQ(flow.state.h1.data(), ph1);
      EXPECT_EQ(flow.state.h2.data(), ph2);
    } else {
      EXPECT_EQ(flow.state.h.data(), ph1);
      EXPECT_EQ(flow.state.h2.data(), ph2);  // untouched
      EXPECT_EQ(flow.state.h(2), 1.0f);
    }
  }
}

TEST(CardLoop, SkipsCommentsAndSteeringCardsAndReportsUnknownCards) {
  tavtest::TempDir dir;
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  EXPECT_TRUE(run_card_skipped("STEERING_INTERVAL"));
  EXPECT_TRUE(run_card_skipped("TAV_VERSION"));
  EXPECT_FALSE(run_card_skipped("FOO"));
  CardFile cards;
  const std::string longname(45, 'Z');
  cards.open_text("! comment\n# another\n   FOO 1 2\nSTEERING_INTERVAL 3.0\n" + longname +
                  "\nEND_PARAMETERS\nBAR\n");
  run_read_cards(cards);
  const std::string want = " FOO not found\n " + std::string(37, 'Z') + " not found\n";
  EXPECT_EQ(con.text(), want);
  EXPECT_EQ(tavtest::read_file(diag.file), want);
}

TEST(FlowRun, RunsTheLoopOverASmallGridToTheEnd) {
  tavtest::TempDir dir;
  std::string grid = "GRID_TYPE REGULAR\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0\n"
                     "GRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 10.0\n"
                     "GRID_RESOLUTION_Y 10.0\nGRID_DEPTHS_BEGIN\n2\n2\n2\n2\n2\n2\nGRID_DEPTHS_END\n";
  dir.write("run_grid.cart", grid);
  dir.write("run.tacards",
            "! a closed basin\nGRID_FILE run_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 1\nFOO 1\n"
            "END_PARAMETERS\n");
  auto r = tavtest::run_tav("run.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" FOO not found"), std::string::npos);
  EXPECT_NE(r.output.find("START OF SIMULATION"), std::string::npos);
  EXPECT_NE(r.output.find("END OF SIMULATION"), std::string::npos);
  EXPECT_NE(r.output.find("Computational Speed"), std::string::npos);
  // Progress at steps 11, 20, 40 and 60 of the 60 steps of one hour.
  std::regex progress("Elapsed Simulation Time:");
  auto n = std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), progress), std::sregex_iterator());
  EXPECT_EQ(n, 4) << r.output;
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  EXPECT_NE(log.find(" FOO not found"), std::string::npos);
  EXPECT_NE(log.find("END OF SIMULATION"), std::string::npos);
  EXPECT_NE(log.find("Hydrodynamics"), std::string::npos);
}

// One hour at 30 s steps with the water level written every 30 s: 120 steps however the list
// gives its increment. An increment of 0.008333333 h (29.9999988 s) lists 121 times, the last
// 0.99999996 h, a little short of the end: each listed time is written at its step and the run
// still ends at 3600 s, after step 120.
TEST(FlowRun, TimeListOfARoundedIncrementEndsAtTheLastStep) {
  for (const char* list : {"0 1.0 0.008333333", "0 1.0 0.0083333333333", "0 60 0.5 min"}) {
    tavtest::TempDir dir;
    dir.write("t_grid.cart", "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 100\n"
                             "GRID_RESOLUTION_Y 100\nGRID_DEPTHS_BEGIN\n2\n2\n2\n2\n2\n2\nGRID_DEPTHS_END\n");
    dir.write("t.tacards", "GRID_FILE t_grid.cart\nHYDRO_TIMESTEP 30\nDURATION_RUN 1.0\nDURATION_RAMP 0 hrs\n"
                           "TIME_LIST_1 1 " + std::string(list) + "\nWSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
    const auto r = tavtest::run_tav("t.tacards", dir.path().string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("ntime=     120,"), std::string::npos) << list;
    EXPECT_EQ(r.output.find("ntime=     121,"), std::string::npos) << list;
    const std::vector<double> times = tavtest::h5_values(dir.file("t_sol.h5"), "/Simulation/Water_Elevation/Times");
    ASSERT_EQ(times.size(), 121u) << list;
    for (std::size_t j = 0; j < times.size(); ++j) EXPECT_NEAR(times[j], j / 120.0, 1e-6) << list << " record " << j;
  }
}

TEST(FlowRun, GridSummaryAndAsciiEchoOfTheGrid) {
  tavtest::TempDir dir;
  const std::string grid = "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 3\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 10.0\n"
                           "GRID_RESOLUTION_Y 10.0\nGRID_DEPTHS_BEGIN\n1\n2\n3\n4\n5\n6\nGRID_DEPTHS_END\n";
  dir.write("input.cart", grid);
  dir.write("run.tacards",
            "GRID_FILE input.cart\nOUTPUT_ASCII_INPUT ON\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nEND_PARAMETERS\n");
  auto r = tavtest::run_in_process("run.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("  Total cells:                      16"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  Active cells:                      6"), std::string::npos) << r.output;
  // The echo reads back as the same grid: a second run on it gives the same summary.
  ASSERT_TRUE(std::filesystem::exists(dir.file("run_grid.cart")));
  dir.write("echo.tacards", "GRID_FILE run_grid.cart\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nEND_PARAMETERS\n");
  auto r2 = tavtest::run_in_process("echo.tacards", dir.path().string());
  ASSERT_EQ(r2.status, 0) << r2.output;
  EXPECT_NE(r2.output.find("  Active cells:                      6"), std::string::npos);

  // An echo that would land on the input grid file leaves that file untouched.
  const std::string own = grid + "! the user's own notes\n";
  dir.write("run_grid.cart", own);
  dir.write("run.tacards",
            "GRID_FILE run_grid.cart\nOUTPUT_ASCII_INPUT ON\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nEND_PARAMETERS\n");
  auto r3 = tavtest::run_in_process("run.tacards", dir.path().string());
  ASSERT_EQ(r3.status, 0) << r3.output;
  EXPECT_NE(r3.output.find("It is the input grid file"), std::string::npos) << r3.output;
  EXPECT_EQ(tavtest::read_file(dir.file("run_grid.cart")), own);
}

// The log ends with the clock time of each phase of the time step that ran and its share of the
// loop: the phases of the modules that run are listed, the others not, and the shares add up to
// the whole loop.
TEST(FlowRun, LogSharesTheLoopTimeAmongTheStepPhases) {
  struct Case {
    const char* cards;
    std::vector<std::string> listed, absent;
  };
  const Case cases[] = {
      {"",
       {"Time loop", "Boundary conditions", "Hydrodynamics", "Output"},
       {"Salinity", "Sediment transport", "Waves", "Structures"}},
      {"CALC_SALINITY ON\nSOLUTION_SCHEME EXPLICIT\n",
       {"Time loop", "Boundary conditions", "Hydrodynamics", "Salinity", "Output"},
       {"Sediment transport", "Hot start"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 1\nCELLS 2\nDISTRIBUTION_COEFFICIENT 1\nORIENTATION 2\n"
       "FLOW_COEFFICIENT 0.5 0.5\nCREST_ELEVATION 0\nMETH 1\nWEIR_END\n",
       {"Time loop", "Boundary conditions", "Hydrodynamics", "Structures", "Output"},
       {"Salinity", "Sediment transport"}},
  };
  for (const Case& c : cases) {
    tavtest::TempDir dir;
    dir.write("p_grid.cart", "GRID_TYPE REGULAR\nGRID_NUMBER_CELLS_X 4\nGRID_NUMBER_CELLS_Y 2\nGRID_RESOLUTION_X 20\n"
                             "GRID_RESOLUTION_Y 20\nGRID_DEPTHS_BEGIN\n2\n2\n2\n2\n2\n2\n2\n2\nGRID_DEPTHS_END\n");
    dir.write("p.tacards", "GRID_FILE p_grid.cart\nHYDRO_TIMESTEP 10\nDURATION_RUN 0.5\n" + std::string(c.cards) +
                               "END_PARAMETERS\n");
    const auto r = tavtest::run_tav("p.tacards", dir.path().string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Phase of the time step"), std::string::npos);  // the log only
    const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
    const std::size_t end = log.find("END OF SIMULATION"), head = log.find("  Phase of the time step");
    ASSERT_NE(head, std::string::npos) << log;
    EXPECT_LT(end, head);
    std::map<std::string, double> share;
    double sum = 0.0;
    for (const std::string& line : tavtest::split_lines(log.substr(head))) {
      if (line.size() != 56 || line.find("Phase") != std::string::npos) continue;
      const double seconds = std::stod(line.substr(28, 16)), s = std::stod(line.substr(44, 12));
      EXPECT_GE(seconds, 0.0) << line;
      EXPECT_GE(s, 0.0) << line;
      share[trim(line.substr(2, 26))] = s;
      sum += s;
    }
    for (const std::string& name : c.listed) EXPECT_EQ(share.count(name), 1u) << name << "\n" << log.substr(head);
    for (const std::string& name : c.absent) EXPECT_EQ(share.count(name), 0u) << name << "\n" << log.substr(head);
    EXPECT_NEAR(sum, 100.0, 0.6) << log.substr(head);
  }
}
