// Time-step reduction of the implicit step: failures forced through a stand-in for the solve
// entry on a closed basin, the halving sequence down to the divergence limit, the restored state
// and time, and the stop without reduction when the variable time step is off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "run/run_main.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::contains;

int fails_left = 0;    // solves still to fail
int diag_writes = 0;   // calls of the diagnostic-dataset writer

// The solve entry, with a failure reported while fails_left is positive.
void failing_solve(View2<const real> acoef, View1<real> su, View1<const real> sp, View1<real> res, View1<real> phi,
                   int ieq, View1<const int> iwet, View1<real> flow_res) {
  solv_solve(acoef, su, sp, res, phi, ieq, iwet, flow_res);
  if (fails_left > 0) {
    --fails_left;
    solv.status = 0;
  }
}

class Reduce : public ::testing::Test {
 protected:
  // A 5 x 4 basin of 3 m still water, stepped with the forced failures.
  std::unique_ptr<flowtest::BasinRun> basin(const std::string& cards, int fails) {
    auto b = std::make_unique<flowtest::BasinRun>(5, 4, 100.0, [](int, int) { return 3.0; },
                                                  "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n" + cards);
    b->set_state([](double, double) { return 0.0; });
    flow_implicit_reset();
    flow_implicit_init();
    flow_imp.links.solve = failing_solve;
    b->hooks.diag_write = [] { ++diag_writes; };
    fails_left = fails;
    diag_writes = 0;
    return b;
  }
};

std::vector<std::string> headers(const std::string& text) {
  std::vector<std::string> h;
  for (const std::string& l : tavtest::split_lines(text))
    if (l.rfind("ntime=", 0) == 0) h.push_back(l);
  return h;
}

// Every failure halves the step and repeats it under the same step number; the failure at one
// 256th of the card step writes the diagnostic datasets once and ends the run.
TEST_F(Reduce, RepeatedFailuresHalveDownToTheDivergenceLimit) {
  auto b = basin("", 1000);
  tavtest::Console con;
  const int rc = run_protected([&] {
    b->step();
    return 0;
  });
  EXPECT_EQ(rc, 1);
  const std::string text = con.text();
  const std::vector<std::string> h = headers(text);
  const char* dts[] = {"  60.000", "  30.000", "  15.000", "   7.500", "   3.750", "   1.875", "   0.938", "   0.469"};
  ASSERT_EQ(h.size(), std::size(dts)) << text;
  for (std::size_t k = 0; k < h.size(); ++k)
    EXPECT_EQ(h[k].substr(0, 28), std::string("ntime=       1,  dt=") + dts[k]) << h[k];
  std::size_t notices = 0;
  for (std::size_t p = text.find("\nTime Step Reduced. Recalculating ...\n"); p != std::string::npos;
       p = text.find("\nTime Step Reduced. Recalculating ...\n", p + 1))
    ++notices;
  EXPECT_EQ(notices, 7u);
  EXPECT_TRUE(contains(text, "\nERROR: Model is divergent\n  Please check model setup and restart run\n")) << text;
  EXPECT_TRUE(contains(text, "  Press any key to continue.")) << text;
  EXPECT_EQ(diag_writes, 1);
  const std::string log = tavtest::read_file(b->dir().file("TAV_DIAG.txt"));
  EXPECT_TRUE(contains(log, "Model is divergent"));
  EXPECT_FALSE(contains(log, "Recalculating"));  // the notice is for the console only
}

// A divergence found by the convergence test (a non-number in the starting state, which every
// repeat restores) writes the datasets before each of the seven reductions and at the limit.
TEST_F(Reduce, DivergingIterationsWriteTheDatasetsBeforeEachReduction) {
  auto b = basin("", 0);
  flow.state.u(7) = flow.state.u1(7) = std::nanf("");
  tavtest::Console con;
  EXPECT_THROW(b->step(), FatalError);
  const std::string text = con.text();
  EXPECT_EQ(headers(text).size(), 8u) << text;
  EXPECT_EQ(diag_writes, 9);
  EXPECT_TRUE(contains(text, "ERROR: Model is divergent")) << text;
}

// With the variable time step off the first failure stops the run, with the datasets and no notice.
TEST_F(Reduce, FixedStepStopsAtTheFirstFailure) {
  auto b = basin("VARIABLE_TIMESTEP OFF\n", 1000);
  tavtest::Console con;
  EXPECT_THROW(b->step(), FatalError);
  const std::string text = con.text();
  EXPECT_EQ(headers(text).size(), 1u);
  EXPECT_FALSE(contains(text, "Time Step Reduced"));
  EXPECT_TRUE(contains(text, "ERROR: Model is divergent\n  Please check model setup and restart run")) << text;
  EXPECT_EQ(diag_writes, 1);
}

// Three failures: the step is completed at 7.5 s from the start of the run; the driver lengthens
// it again one level at a time, by its own rule: after two steps at a length, and only where the
// model time is a multiple of the longer step.
TEST_F(Reduce, RecoveredStepAndTheDriverLengthening) {
  auto b = basin("", 3);
  tavtest::Console con;
  b->step();
  EXPECT_EQ(run.flow_nstep_dt, 3);
  EXPECT_DOUBLE_EQ(run.dtime8, 7.5);
  EXPECT_DOUBLE_EQ(run.timesec8, 7.5);
  EXPECT_EQ(diag_writes, 0);
  std::vector<double> dts;
  for (int k = 0; k < 6; ++k) {
    b->step();
    dts.push_back(run.dtime8);
  }
  // To 15 s from t = 15 s; from t = 45 s, 30 s would end at 75 s, no multiple of 30: it waits
  // for t = 60 s.
  const std::vector<double> want{7.5, 15.0, 15.0, 15.0, 30.0, 30.0};
  EXPECT_EQ(dts, want) << con.text();
}

// The reduction itself: the previous level comes back, the correction fields are cleared, and the
// time restarts at the start of the failed step but never before the start of the run.
struct TimeCase {
  float start;    // model time at the start of the run [s]
  double t, dt8;  // model time after the failed step and its step [s]
  int n0;         // halvings in force
  double t_new, dt_new;
};
TEST_F(Reduce, StateAndTimeAfterAReduction) {
  const TimeCase cases[] = {
      {0.0f, 600.0, 60.0, 0, 570.0, 30.0},
      {3600.0f, 3660.0, 60.0, 0, 3630.0, 30.0},
      {3630.0f, 3660.0, 60.0, 0, 3660.0, 30.0},  // the step began before the hot start: from 3630
      {0.0f, 1200.0, 15.0, 2, 1192.5, 7.5},
  };
  for (const TimeCase& c : cases) {
    auto b = basin("", 0);
    tavtest::Console con;
    FlowVars& f = flow;
    b->set_state([](double x, double) { return 0.01 * std::sin(x / 300.0); });
    for (int i = 1; i <= grid.ncells; ++i)
      for (int k = 1; k <= grid.ncface(i); ++k)
        if (grid.cell2cell(k, i) <= grid.ncells) f.state.flux1(k, i) = 0.25f * static_cast<float>(k);
    const FlowVars::State prev = f.state;
    for (int i = 1; i <= grid.ncellsD; ++i) {
      f.state.h(i) += 0.5f;
      f.state.p(i) += 1.0f;
      f.state.u(i) = f.state.v(i) = 2.0f;
      f.state.iwet(i) = 0;
      f.work.pp(i) = f.work.dppx(i) = f.work.dppy(i) = 3.0f;
      for (int k = 1; k <= grid.nmaxfaces; ++k) f.state.flux(k, i) = 9.0f;
    }
    f.settings.time_start_sec = c.start;
    run.timesec8 = c.t;
    run.dtime8 = c.dt8;
    run.flow_nstep_dt = c.n0;
    run.flow_tlev = 2;
    run.flow_nstep = 5;
    flow_step_reduce(b->hooks);
    EXPECT_DOUBLE_EQ(run.timesec8, c.t_new) << c.t;
    EXPECT_DOUBLE_EQ(run.dtime8, c.dt_new);
    EXPECT_FLOAT_EQ(run.dtime, static_cast<float>(c.dt_new));
    EXPECT_FLOAT_EQ(run.timehrs, static_cast<float>(c.t_new) / 3600.0f);
    EXPECT_EQ(run.flow_nstep_dt, c.n0 + 1);
    EXPECT_EQ(run.flow_tlev, 1);
    EXPECT_EQ(run.flow_nstep, 1);
    for (int i = 1; i <= grid.ncells; ++i) {
      EXPECT_NEAR(f.state.h(i), prev.h1(i), 1e-5f);  // from the restored level and the bed
      EXPECT_EQ(f.state.p(i), prev.p1(i));
      EXPECT_EQ(f.state.u(i), prev.u1(i));
      EXPECT_EQ(f.state.v(i), prev.v1(i));
      EXPECT_EQ(f.state.iwet(i), prev.iwet1(i));
      EXPECT_EQ(f.work.pp(i), 0.0f);
      EXPECT_EQ(f.work.dppx(i), 0.0f);
      EXPECT_EQ(f.work.dppy(i), 0.0f);
      for (int k = 1; k <= grid.ncface(i); ++k) EXPECT_EQ(f.state.flux(k, i), prev.flux1(k, i));
    }
    EXPECT_TRUE(contains(con.text(), "\nTime Step Reduced. Recalculating ...\n"));
  }
}

}  // namespace
