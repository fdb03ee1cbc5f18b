// Debug checks of the momentum and transport equations: what each finding reports, where the
// diagnostic datasets are written, the dry-face thresholds and the state word of a clean equation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/diag.hpp"
#include "flow/flow_check.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::contains;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

tavtest::Console* console = nullptr;
std::vector<std::string> at_write;  // console text at each write of the diagnostic datasets
// The writer of the diagnostic datasets the checks are given: it notes the console text.
void write() { at_write.push_back(console->text()); }

// A 4 x 3 basin of 2 m still water with every coefficient 0.
class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    TearDown();  // one basin at a time: a basin resets the modules when it goes
    b = std::make_unique<flowtest::BasinRun>(4, 3, 10.0, [](int, int) { return 2.0; }, "HYDRO_TIMESTEP 60\n");
    b->set_state([](double, double) { return 0.0; });
    con = std::make_unique<tavtest::Console>();
    console = con.get();
    at_write.clear();
    FlowVars& f = flow;
    for (Array1<real>* a : {&f.work.su, &f.work.sv, &f.work.sp, &f.work.spu, &f.work.spv}) a->fill(0.0f);
    f.work.acoef.fill(0.0f);
    f.state.flux.fill(0.0f);
    solv.status = 7;
  }
  void TearDown() override {
    con.reset();
    b.reset();
  }
  std::unique_ptr<flowtest::BasinRun> b;
  std::unique_ptr<tavtest::Console> con;
};

TEST_F(Check, CleanEquationsLeaveTheStateWordAtOne) {
  flow_check_coef(write);
  EXPECT_EQ(solv.status, 1);
  solv.status = 7;
  flow_check_nan(1, write);
  EXPECT_EQ(solv.status, 1);
  EXPECT_TRUE(at_write.empty());
  EXPECT_EQ(con->text(), "");
}

// NaN in su and spu of one cell: two warnings, two U-momentum dumps; with a second bad cell the
// datasets are still written once, after the whole scan.
TEST_F(Check, MomentumNaNsAreReportedOneByOne) {
  flow.work.su(5) = std::nanf("");
  flow.work.spu(5) = std::nanf("");
  flow.work.sv(9) = std::nanf("");
  flow_check_coef(write);
  EXPECT_EQ(solv.status, 0);
  const std::string text = con->text();
  EXPECT_TRUE(contains(text, "WARNING: Source term su(i) = NaN\nfor U velocity component")) << text;
  EXPECT_TRUE(contains(text, "WARNING: Source term spu(i) = NaN\nfor U velocity component")) << text;
  EXPECT_TRUE(contains(text, "WARNING: Source term sv(i) = NaN\nfor V velocity component")) << text;
  EXPECT_EQ(count(text, "ERROR in solving the U-momentum equation"), 2u);
  EXPECT_EQ(count(text, "ERROR in solving the V-momentum equation"), 1u);
  ASSERT_EQ(at_write.size(), 1u);
  EXPECT_EQ(at_write[0], text);  // nothing follows the write
}

// Faces that touch a dry cell: a flux is reported above 1e-15, a coefficient from 1e-15 on.
TEST_F(Check, DryFaceThresholds) {
  struct Case {
    real flux, acoef;
    const char* report;  // nullptr: none
  };
  const Case cases[] = {
      {0.0f, 0.0f, nullptr},
      {1e-15f, 0.0f, nullptr},
      {-2e-15f, 0.0f, "Non-zero flux between at dry boundary"},
      {0.0f, 1e-15f, "Non-zero coefficient at dry boundary for velocity fields"},
  };
  for (const Case& c : cases) {
    SetUp();
    flow.state.iwet(6) = 0;
    flow.state.flux(1, 6) = c.flux;
    flow.work.acoef(1, 6) = c.acoef;
    flow_check_coef(write);
    const std::string text = con->text();
    EXPECT_EQ(solv.status, c.report ? 0 : 1) << c.flux << " " << c.acoef;
    EXPECT_EQ(count(text, "WARNING: "), c.report ? 1u : 0u) << text;
    if (c.report) {
      EXPECT_TRUE(contains(text, std::string("WARNING: ") + c.report + "\n")) << text;
    }
    TearDown();
  }
}

// The transport check writes plain console lines (not to the log) and the datasets right after
// the first bad cell.
TEST_F(Check, TransportNaNsWriteTheDatasetsAfterTheFirstBadCell) {
  flow.work.su(2) = std::nanf("");
  flow.work.sp(8) = std::nanf("");
  flow.work.acoef(3, 8) = std::nanf("");
  flow_check_nan(1, write);
  EXPECT_EQ(solv.status, 0);
  const std::string text = con->text();
  EXPECT_TRUE(contains(text, "su(i)=NaN\n")) << text;
  EXPECT_TRUE(contains(text, "\nsp(i)=NaN\n")) << text;
  EXPECT_TRUE(contains(text, "\nacoef(k,i)=NaN\n")) << text;
  EXPECT_EQ(count(text, "ERROR in solving the pressure equation"), 3u);
  ASSERT_EQ(at_write.size(), 1u);
  EXPECT_TRUE(contains(at_write[0], "su(i)=NaN"));
  EXPECT_FALSE(contains(at_write[0], "sp(i)=NaN"));
  diag_log_close();
  const std::string log = tavtest::read_file(b->dir().file("TAV_DIAG.txt"));
  EXPECT_FALSE(contains(log, "su(i)=NaN"));
  EXPECT_TRUE(contains(log, "ERROR in solving the pressure equation"));
}

// A sound step in debug mode: the checks run in every iteration and find nothing, walls and a
// drying beach included.
TEST(CheckInStep, SoundStepReportsNothing) {
  flowtest::BasinRun b(8, 3, 50.0, [](int i, int) { return i < 8 ? 4.0 : -1.0; }, "HYDRO_TIMESTEP 20\nDEBUG_MODE ON\n");
  b.set_state([](double x, double) { return 0.05 * std::cos(3.14159265 * x / 400.0); });
  int writes = 0;
  static int* counter = nullptr;
  counter = &writes;
  b.hooks.diag_write = [] { ++*counter; };
  tavtest::Console con;
  b.step(2);
  flow_implicit_reset();
  const std::string text = con.text();
  EXPECT_FALSE(contains(text, "WARNING")) << text;
  EXPECT_FALSE(contains(text, "NaN")) << text;
  EXPECT_EQ(writes, 0);
}

}  // namespace
