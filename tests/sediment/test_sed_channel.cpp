// The sediment step in whole runs: a channel three cells of 10 m long, three rows wide and 2 m
// deep, carrying 1 m/s from a discharge boundary at the west to a level boundary at the east, with the set-up
// and time loop of the model. Against the steady upwind solution of the transport equation,
// against the capacity itself where the inflow brings it, and with an inflow series read from
// the boundary's cell-string group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::TempDir;

// Boundary groups of the channel: the west cell with an optional sediment series (times [h],
// total rates [kg/s]), the east cell.
std::string channel_bc(const TempDir& d, const std::vector<float>& times = {}, const std::vector<float>& rates = {}) {
  const std::string f = d.file("bc.h5");
  xid fid = -1;
  EXPECT_GE(datafile_create(f, true, fid), 0);
  const std::vector<std::int32_t> west{1, 4, 7}, east{3, 6, 9};
  xid g = -1;
  EXPECT_GE(group_create_generic(fid, "BC/In", g), 0);
  EXPECT_GE(prop_write_int(g, "Cells", 3, west, -1), 0);
  if (!times.empty()) {
    EXPECT_GE(prop_write_float(g, "Sed_Times", static_cast<int>(times.size()), times, -1), 0);
    EXPECT_GE(prop_write_float(g, "Sediment", static_cast<int>(rates.size()), rates, -1), 0);
  }
  group_close(g);
  EXPECT_GE(group_create_generic(fid, "BC/Out", g), 0);
  EXPECT_GE(prop_write_int(g, "Cells", 3, east, -1), 0);
  group_close(g);
  datafile_close(fid);
  return f;
}

// The channel deck: 60 m^3/s (U h W) in at the west, level 0 at the east, no friction or mixing,
// 0.2 mm sand with the SOULSBY capacity, adaptation length 50 m, no bed change in the first day.
std::string channel_cards(const std::string& bc, const std::string& sed_cards) {
  return "USE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\nMANNINGS_N_CONSTANT 0.0\n"
         "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nDURATION_RAMP 0\n"
         "BOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/In\nFLUX_BEGIN\nFLUX_VALUE 60 m^3/s/boundary\nEND\nBOUNDARY_END\n"
         "BOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/Out\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n"
         "CALC_SEDIMENT_TRANSPORT ON\nCONSTANT_GRAIN_SIZE 0.2 mm\nTRANSPORT_FORMULA SOULSBY\n"
         "ADAPTATION_LENGTH_TOTAL 50\nSEDIMENT_CONSTANT_MIX_COEFF 0\nMORPH_START_TIME 1\n" + sed_cards;
}

// Steps until the model time reaches t [s] (the time step may be reduced on the way).
void run_to(flowtest::BasinRun& b, double t) {
  for (int k = 0; k < 1000 && run.timesec < t - 1e-3; ++k) b.step();
}

struct Channel {
  TempDir data;
  flowtest::BasinRun basin;
  explicit Channel(const std::string& sed_cards, const std::vector<float>& times = {},
                   const std::vector<float>& rates = {})
      : basin(3, 3, 10.0, [](int, int) { return 2.0; }, channel_cards(channel_bc(data, times, rates), sed_cards)) {
    basin.set_state([](double, double) { return 0.0; }, [](double, double) { return 1.0; });
  }
};

// Values of the n-th cell from the inflow in the middle row.
int cell(int n) { return grid.idact(3 + n); }
real conc(int n) { return sed.state.ctk(cell(n), 1); }
real capacity(int n) { return sed.work.ctkstar(cell(n), 1); }

// Clear water enters: the n-th cell holds C*(1 - 1.2^-n), the steady upwind solution of
// u h dC/dx = (u h / L)(C* - C) on cells of dx/L = 0.2 (the limit C*(1 - e^(-x/L))).
TEST(SedChannel, ClearWaterInflowApproachesCapacity) {
  Channel c("SEDIMENT_INFLOW_BC CLEAR_WATER\n");
  run_to(c.basin, 3600.0);
  ASSERT_NEAR(static_cast<double>(run.timesec), 3600.0, 1e-3);
  for (int n = 1; n <= 3; ++n) {
    const real cs = capacity(n);
    ASSERT_GT(cs, 0.0f);
    EXPECT_NEAR(conc(n), cs * (1.0 - std::pow(1.2, -n)), 0.005 * cs) << "cell " << n;
  }
}

// Inflow at capacity: the concentration is the capacity everywhere, and no bed changes.
TEST(SedChannel, CapacityInflowStaysAtCapacity) {
  Channel c("SEDIMENT_INFLOW_BC CAPACITY\n");
  run_to(c.basin, 3600.0);
  const std::string screen = c.basin.console();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NEAR(conc(n), capacity(n), 0.001 * capacity(n)) << "cell " << n;
    EXPECT_EQ(grid.state.zb(cell(n)), -2.0f);
    EXPECT_EQ(sed.work.dzb(cell(n)), 0.0f);
  }
  const std::vector<std::string> lines = tavtest::split_lines(screen);
  int extremes = 0;
  for (const std::string& l : lines) {
    const std::size_t at = l.find(", dzb(");
    if (at == std::string::npos) continue;
    ++extremes;
    EXPECT_EQ(l.substr(l.find(")=", at) + 2), "  0.00000") << l;
  }
  EXPECT_GE(extremes, 60);
}

// Every step prints the coupling iterations on the screen and in the log.
TEST(SedChannel, IterationLinesOnScreenAndLog) {
  Channel c("");
  c.basin.step(2);
  const std::string screen = c.basin.console();
  const std::string log = tavtest::read_file(c.basin.dir().file("TAV_DIAG.txt"));
  for (const std::string& text : {screen, log}) {
    const std::vector<std::string> lines = tavtest::split_lines(text);
    int headers = 0;
    for (std::size_t j = 0; j + 1 < lines.size(); ++j) {
      if (lines[j] != " Sediment: iter      Ctk_res") continue;
      ++headers;
      // Five blanks, the iteration in 9 columns, a blank, the residual in 13 columns.
      const std::string& l = lines[j + 1];
      ASSERT_EQ(l.size(), 28u) << l;
      EXPECT_EQ(l.substr(0, 5), "     ");
      EXPECT_GE(std::stoi(l.substr(5, 9)), 1);
      EXPECT_NO_THROW((void)std::stod(l.substr(15)));
    }
    EXPECT_GE(headers, 2) << text;
  }
}

// A flux boundary whose group holds "Sed_Times" 0.5, 1.5 h and "Sediment" 2, 4 kg/s: the
// specified and the calculated total inflow agree each step, 2 kg/s before the first time and
// 3 kg/s at 1 h.
TEST(SedChannel, InflowSeriesFromTheBoundaryGroup) {
  Channel c("SEDIMENT_INFLOW_BC CAPACITY\n", {0.5f, 1.5f}, {2.0f, 4.0f});
  ASSERT_EQ(sed.work.inflow.size(), 1);
  EXPECT_EQ(sed.work.inflow(1).ntimes, 2);
  std::vector<double> times;
  for (int k = 0; k < 1000 && run.timesec < 3600.0 - 1e-3; ++k) {
    c.basin.step();
    times.push_back(run.timesec);
  }
  const std::vector<std::string> lines = tavtest::split_lines(c.basin.console());
  std::vector<double> spec, calc;
  const std::string sp = "Specified Total Inflow Sediment Transport Rate: ",
                    ca = "Calculated Total Inflow Sediment Transport Rate: ";
  for (const std::string& l : lines) {
    if (l.rfind(sp, 0) == 0) spec.push_back(std::stod(l.substr(sp.size())));
    if (l.rfind(ca, 0) == 0) calc.push_back(std::stod(l.substr(ca.size())));
  }
  ASSERT_EQ(spec.size(), times.size());
  ASSERT_EQ(calc.size(), times.size());
  // From the second step on: the first one starts from a state without face fluxes.
  for (std::size_t s = 0; s < spec.size(); ++s) {
    if (s > 0) EXPECT_NEAR(calc[s], spec[s], 1e-3 * spec[s]) << s;
    if (std::fabs(times[s] - 300.0) < 1e-3) EXPECT_NEAR(spec[s], 2.0, 1e-4);  // 5 minutes
  }
  EXPECT_NEAR(spec.back(), 3.0, 1e-4);  // 1 hour
}

}  // namespace
