// The sediment step in whole runs: a channel three cells of 10 m long, three rows (or one row)
// wide and 2 m deep, carrying 1 m/s from a discharge boundary at the west to a level boundary at
// the east, with the set-up and time loop of the model. Against the steady upwind solution of the
// transport equation, against the capacity itself where the inflow brings it, with an inflow
// series read from the boundary's cell-string group, and the statistics of the transport. A
// shorter channel that the flow cannot carry at its card time step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "output/stat.hpp"
#include "sediment/sed_vars.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::TempDir;

// Boundary groups of a channel of `rows` rows of three cells: the west cells with an optional
// sediment series (times [h], total rates [kg/s]), the east cells.
std::string channel_bc(const TempDir& d, int rows, const std::vector<float>& times = {},
                       const std::vector<float>& rates = {}) {
  const std::string f = d.file("bc.h5");
  xid fid = -1;
  EXPECT_GE(datafile_create(f, true, fid), 0);
  std::vector<std::int32_t> west, east;
  for (int j = 0; j < rows; ++j) {
    west.push_back(1 + 3 * j);
    east.push_back(3 + 3 * j);
  }
  xid g = -1;
  EXPECT_GE(group_create_generic(fid, "BC/In", g), 0);
  EXPECT_GE(prop_write_int(g, "Cells", rows, west, -1), 0);
  if (!times.empty()) {
    EXPECT_GE(prop_write_float(g, "Sed_Times", static_cast<int>(times.size()), times, -1), 0);
    EXPECT_GE(prop_write_float(g, "Sediment", static_cast<int>(rates.size()), rates, -1), 0);
  }
  group_close(g);
  EXPECT_GE(group_create_generic(fid, "BC/Out", g), 0);
  EXPECT_GE(prop_write_int(g, "Cells", rows, east, -1), 0);
  group_close(g);
  datafile_close(fid);
  return f;
}

// The channel deck: 1 m/s (U h W, 20 m^3/s per row) in at the west, level 0 at the east, no
// friction or mixing, 0.2 mm sand with the SOULSBY capacity, adaptation length 50 m, no bed change
// in the first day.
std::string channel_cards(const std::string& bc, int rows, const std::string& sed_cards) {
  return "USE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\nMANNINGS_N_CONSTANT 0.0\n"
         "HYDRO_TIMESTEP 60\nDURATION_RUN 1\nDURATION_RAMP 0\n"
         "BOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/In\nFLUX_BEGIN\nFLUX_VALUE " + std::to_string(20 * rows) +
         " m^3/s/boundary\nEND\nBOUNDARY_END\n"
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
  int rows;
  flowtest::BasinRun basin;
  explicit Channel(const std::string& sed_cards, const std::vector<float>& times = {},
                   const std::vector<float>& rates = {}, int nrows = 3)
      : rows(nrows),
        basin(3, nrows, 10.0, [](int, int) { return 2.0; },
              channel_cards(channel_bc(data, nrows, times, rates), nrows, sed_cards)) {
    basin.set_state([](double, double) { return 0.0; }, [](double, double) { return 1.0; });
  }
};

// Values of the n-th cell from the inflow in the middle row (the only one of a one-row channel).
int cell(int n) { return grid.idact(grid.ncells > 3 ? 3 + n : n); }
real conc(int n) { return sed.state.ctk(cell(n), 1); }
real capacity(int n) { return sed.work.ctkstar(cell(n), 1); }

// Clear water enters: the n-th cell holds C*(1 - 1.2^-n), the steady upwind solution of
// u h dC/dx = (u h / L)(C* - C) on cells of dx/L = 0.2 (the limit C*(1 - e^(-x/L))). The same in
// a channel one cell wide, whose boundary cells have open faces along the channel's sides too.
TEST(SedChannel, ClearWaterInflowApproachesCapacity) {
  for (const int rows : {3, 1}) {
    Channel c("SEDIMENT_INFLOW_BC CLEAR_WATER\n", {}, {}, rows);
    run_to(c.basin, 3600.0);
    ASSERT_NEAR(static_cast<double>(run.timesec), 3600.0, 1e-3) << rows << " rows";
    for (int n = 1; n <= 3; ++n) {
      const real cs = capacity(n);
      ASSERT_GT(cs, 0.0f);
      EXPECT_NEAR(flow.state.u(cell(n)), 1.0f, 1e-3f) << rows << " rows, cell " << n;
      EXPECT_NEAR(flow.state.v(cell(n)), 0.0f, 1e-3f) << rows << " rows, cell " << n;
      EXPECT_NEAR(conc(n), cs * (1.0 - std::pow(1.2, -n)), 0.005 * cs) << rows << " rows, cell " << n;
    }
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

// Total inflow lines of each step: the specified and the calculated rate [kg/s].
struct InflowLines {
  std::vector<double> spec, calc;
};
InflowLines inflow_lines(const std::string& screen) {
  InflowLines r;
  const std::string sp = "Specified Total Inflow Sediment Transport Rate: ",
                    ca = "Calculated Total Inflow Sediment Transport Rate: ";
  for (const std::string& l : tavtest::split_lines(screen)) {
    if (l.rfind(sp, 0) == 0) r.spec.push_back(std::stod(l.substr(sp.size())));
    if (l.rfind(ca, 0) == 0) r.calc.push_back(std::stod(l.substr(ca.size())));
  }
  return r;
}

// A flux boundary whose group holds "Sed_Times" 0.5, 1.5 h and "Sediment" 2, 4 kg/s: the
// specified and the calculated total inflow agree in every step from the first, 2 kg/s before the
// first time and 3 kg/s at 1 h. The series is the sediment that enters, whatever the loading of
// the capacity inflow: with clear water too the first cell holds the upwind mix of the series'
// concentration Q/(u h W) and the capacity, (C_in + 0.2 C*)/1.2.
TEST(SedChannel, InflowSeriesFromTheBoundaryGroup) {
  for (const char* loading : {"CAPACITY", "CLEAR_WATER"}) {
    Channel c(std::string("SEDIMENT_INFLOW_BC ") + loading + "\n", {0.5f, 1.5f}, {2.0f, 4.0f});
    ASSERT_EQ(sed.work.inflow.size(), 1);
    EXPECT_EQ(sed.work.inflow(1).ntimes, 2);
    std::vector<double> times;
    for (int k = 0; k < 1000 && run.timesec < 3600.0 - 1e-3; ++k) {
      c.basin.step();
      times.push_back(run.timesec);
    }
    const InflowLines l = inflow_lines(c.basin.console());
    ASSERT_EQ(l.spec.size(), times.size()) << loading;
    ASSERT_EQ(l.calc.size(), times.size()) << loading;
    for (std::size_t s = 0; s < l.spec.size(); ++s) {
      EXPECT_NEAR(l.calc[s], l.spec[s], 1e-3 * l.spec[s]) << loading << " step " << s + 1;
      if (std::fabs(times[s] - 300.0) < 1e-3) EXPECT_NEAR(l.spec[s], 2.0, 1e-4) << loading;  // 5 minutes
    }
    EXPECT_NEAR(l.spec.back(), 3.0, 1e-4) << loading;  // 1 hour
    const double cin = 3.0 / (1.0 * 2.0 * 30.0);
    EXPECT_NEAR(conc(1), (cin + 0.2 * capacity(1)) / 1.2, 0.01 * cin) << loading;
  }
}

// Sediment statistics over the hour, sampled every step: with the inflow at capacity the
// concentration is the capacity everywhere, so the total-load transport is the advective u h C*,
// its largest sample; the transport runs one way only, so the net rate (the mean of the samples)
// equals the gross rate and lies within the adjustment of the first steps below the maximum.
TEST(SedChannel, StatisticsOfTheTransport) {
  Channel c("SEDIMENT_INFLOW_BC CAPACITY\nSEDIMENT_STATISTICS 0 1 0.0166666667\n");
  run_to(c.basin, 3600.0);
  const std::string screen = c.basin.console();
  EXPECT_TRUE(tavtest::contains(screen, "Writing Sediment Statistics at:    1.00 hrs")) << screen;
  const int nd = grid.ncellsD;
  auto scalar = [&](const std::string& name) {
    Array1<real> v(nd);
    real t = -1;
    int st = 0;
    read_scal_step(stats.settings.file, stats.settings.path + name, 1, t, v, st);
    EXPECT_EQ(st, 0) << name;
    EXPECT_FLOAT_EQ(t, 1.0f) << name;
    return v;
  };
  const Array1<real> mx = scalar("Sed_Transp_Max_Mag"), net = scalar("Sed_Transp_Net_Mag"),
                     gross = scalar("Sed_Transp_Gross_Mag"), res = scalar("Conc_Norm_Res_Avg");
  for (int n = 1; n <= 3; ++n) {
    const int i = cell(n);
    const double q = flow.state.u(i) * flow.state.h(i) * capacity(n);
    ASSERT_GT(q, 0.0);
    EXPECT_NEAR(mx(i), q, 0.01 * q) << "cell " << n;
    EXPECT_NEAR(net(i), gross(i), 1e-5 * q) << "cell " << n;
    EXPECT_LE(net(i), mx(i) * (1.0 + 1e-5)) << "cell " << n;
    EXPECT_NEAR(net(i), q, 0.02 * q) << "cell " << n;
    EXPECT_LT(std::fabs(res(i)), 1e-3f) << "cell " << n;
  }
}

}  // namespace

namespace {

// A channel the flow cannot carry at a time step of 60 s: 10 x 3 cells of 1 m, 2 m deep, 1 m/s
// fed at the west, level 0 at the east. With the bed held (bed change only after 10 h) the
// sediment cannot act on the flow, so a run with sediment must take the very steps of the flow
// alone: the same shortened steps the flow asks for after an unconverged step, and the same stop
// "Model is divergent" if the shortest step fails.
struct StepTrace {
  std::vector<double> times;
  bool stopped = false;
  std::string screen;
};
// The model times of the steps taken, whether the run stopped, and the screen.
StepTrace short_channel(bool sediment) {
  flowtest::BasinRun b(10, 3, 1.0, [](int, int) { return 2.0; },
                       "MANNINGS_N_CONSTANT 0.02\nUSE_WALL_FRICTION_TERMS OFF\nHYDRO_TIMESTEP 60\n"
                       "DURATION_RUN 0.5\nDURATION_RAMP 0\n"
                       "BOUNDARY_BEGIN\nCELLSTRING c.bid 1\nFLUX_BEGIN\nFLUX_VALUE 6 m^3/s/boundary\nEND\nBOUNDARY_END\n"
                       "BOUNDARY_BEGIN\nCELLSTRING c.bid 2\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n" +
                           std::string(sediment ? "CALC_SEDIMENT_TRANSPORT ON\nCONSTANT_GRAIN_SIZE 0.2 mm\n"
                                                  "TRANSPORT_FORMULA SOULSBY\nADAPTATION_LENGTH_TOTAL 50\n"
                                                  "SEDIMENT_INFLOW_BC CLEAR_WATER\nMORPH_START_TIME 10\n"
                                                : ""),
                       {{"c.bid", "2\n3\n1 11 21\n3\n10 20 30\n"}});
  StepTrace t;
  try {
    for (int k = 0; k < 2000 && run.timesec < 1800.0f - 1e-3f; ++k) {
      b.step();
      t.times.push_back(run.timesec8);
    }
  } catch (const FatalError&) {
    t.stopped = true;
  }
  t.screen = b.console();
  return t;
}

TEST(SedChannelTimeStep, FlowVerdictStands) {
  const StepTrace flow_alone = short_channel(false);
  ASSERT_TRUE(tavtest::contains(flow_alone.screen, "\n Time Step Reduced\n")) << flow_alone.screen;
  const StepTrace with_sed = short_channel(true);
  EXPECT_EQ(with_sed.stopped, flow_alone.stopped);
  EXPECT_EQ(tavtest::contains(with_sed.screen, "ERROR: Model is divergent"),
            tavtest::contains(flow_alone.screen, "ERROR: Model is divergent"));
  EXPECT_EQ(with_sed.times, flow_alone.times);
}

}  // namespace
