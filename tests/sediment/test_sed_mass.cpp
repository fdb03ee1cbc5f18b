// Sediment mass in whole runs with the set-up and time loop of the model: what leaves the bed is
// held in the water column or leaves through the boundaries, over hundreds of steps, to the
// round-off of the sums. Measured here from the model's state (the bed elevation, the
// concentrations and the face fluxes), independently of the budget table, and then against it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
constexpr double kPi = 3.14159265358979;

// Suspended sediment of the wet cells [m^3 of grains].
double suspended() {
  const SedVars::Settings& s = sed.settings;
  double v = 0.0;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (flow.state.iwet(i) != 1) continue;
    for (int k = 1; k <= s.nsed; ++k)
      v += static_cast<double>(grid.areap(i)) * flow.state.h(i) * sed.state.ctk(i, k) / sed.work.btk(i, k) / s.rhosed;
  }
  return v;
}

// Bed volume gained since the start [m^3 of grains], from the model's bed elevation.
double bed_gain() {
  double v = 0.0;
  for (int i = 1; i <= grid.ncells; ++i)
    v += static_cast<double>(grid.areap(i)) * (1.0 - sed.settings.poros) * (sed.state.zbd(i) - grid.state.zb0(i));
  return v;
}

// Bed volume exchanged with the water in the last step, erosion and deposition alike [m^3].
double step_exchange() {
  double v = 0.0;
  for (int i = 1; i <= grid.ncells; ++i)
    v += static_cast<double>(grid.areap(i)) * (1.0 - sed.settings.poros) * std::fabs(sed.work.dzb(i));
  return v;
}

// Sediment carried out through the open-boundary faces in the last step [m^3]: the face's water
// flux (outward positive) with the concentration behind the face.
double step_efflux() {
  double v = 0.0;
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& r = bnd.cellstring(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int i = r.cells(j), f = r.faces(j);
      const int g = grid.cell2cell(f, i);
      for (int k = 1; k <= sed.settings.nsed; ++k)
        v += static_cast<double>(flow.state.flux(f, i)) * sed.state.ctk(g, k) * run.dtime / sed.settings.rhosed;
    }
  }
  return v;
}

// The cards of the closed sloshing basin below.
const char* const kBasinCards =
    "HYDRO_TIMESTEP 10\nDURATION_RUN 10\nTURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.1\n"
    "BOTTOM_FRICTION_COEF_CONSTANT 0.003\n"
    "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA SOULSBY\nCONSTANT_GRAIN_SIZE 0.2 mm\n"
    "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 1\nADAPTATION_LENGTH_TOTAL 10\n";

// The closed basin of 200 m x 30 m (20 x 3 cells of 10 m), 2 m deep, set sloshing with
// u = 0.8 sin(pi x / L) over 0.2 mm sand, for 120 steps of 10 s: the bed gives the water what the
// water holds, to 1e-5 of all the bed has exchanged in the steps (the single-precision bed alone
// loses the changes of a step below half its last digit, 1.2e-7 m at 2 m, a percent of the
// exchange within minutes).
TEST(SedMass, ClosedBasinKeepsItsSediment) {
  flowtest::BasinRun b(20, 3, 10.0, [](int, int) { return 2.0; }, kBasinCards);
  b.set_state([](double, double) { return 0.0; }, [](double x, double) { return 0.8 * std::sin(kPi * x / 200.0); });
  const double s0 = suspended();
  double exchanged = 0.0;
  for (int n = 1; n <= 120; ++n) {
    b.step();
    exchanged += step_exchange();
    if (n % 40 != 0) continue;
    ASSERT_GT(exchanged, 0.0);
    EXPECT_NEAR(suspended() - s0 + bed_gain(), 0.0, 1e-5 * exchanged) << "step " << n;
  }
  // The sediment did move: over ten times what rounding the bed of every cell once by half its
  // last digit (6e-8 m) would make.
  EXPECT_GT(exchanged, 10.0 * 6e-8 * 6000.0 * 0.6) << exchanged;
}

// The basin sloshing for 100 s writes a hot-start file; a run continued from it starts from the
// bed the first run reached in double precision, not from its single-precision rounding (which
// differs from it in some cell).
TEST(SedMass, HotStartCarriesTheBed) {
  tavtest::TempDir keep;
  std::vector<double> bed;
  bool rounded = false;
  {
    flowtest::BasinRun a(20, 3, 10.0, [](int, int) { return 2.0; },
                         std::string(kBasinCards) + "HOT_START_TIME 0.0277777778\n");
    a.set_state([](double, double) { return 0.0; },
                [](double x, double) { return 0.8 * std::sin(kPi * x / 200.0); });
    a.step(10);
    ASSERT_TRUE(std::filesystem::exists(a.dir().file("Hot_Start.h5")));
    std::filesystem::copy_file(a.dir().file("Hot_Start.h5"), keep.file("hot.h5"));
    for (int i = 1; i <= grid.ncells; ++i) {
      bed.push_back(sed.state.zbd(i));
      rounded = rounded || sed.state.zbd(i) != static_cast<double>(grid.state.zb(i));
    }
  }
  ASSERT_TRUE(rounded);
  flowtest::BasinRun c(20, 3, 10.0, [](int, int) { return 2.0; },
                       std::string(kBasinCards) + "INITIAL_CONDITION_FILE " + keep.file("hot.h5") + "\n");
  ASSERT_EQ(static_cast<std::size_t>(grid.ncells), bed.size());
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(sed.state.zbd(i), bed[static_cast<std::size_t>(i - 1)], 1e-12) << "cell " << i;
    EXPECT_EQ(static_cast<real>(sed.state.zbd(i)), grid.state.zb(i)) << "cell " << i;
  }
}

// A hump 0.2 m high and 50 m long on the bed of a channel 200 m x 10 m (20 cells of 10 m), 2 m
// deep, carrying 1 m/s from a discharge boundary fed at capacity to a level boundary, for a day
// in steps of 120 s: the bed change, the suspended sediment and what crossed the boundaries add
// up to 0.1 % of the hump's volume; the budget's "Net" row closes likewise.
TEST(SedMassChannel, HumpKeepsItsVolume) {
  const auto depth = [](int i, int) {
    const double x = (i - 0.5) * 10.0;
    const double s = std::sin(kPi * (x - 50.0) / 50.0);
    return x >= 50.0 && x <= 100.0 ? 2.0 - 0.2 * s * s : 2.0;
  };
  flowtest::BasinRun b(20, 1, 10.0, depth,
                       "HYDRO_TIMESTEP 120\nDURATION_RUN 24\nDURATION_RAMP 0.1\nMANNINGS_N_CONSTANT 0.02\n"
                       "BOUNDARY_BEGIN\nCELLSTRING c.bid 1\nFLUX_BEGIN\nFLUX_VALUE 20 m^3/s/boundary\nEND\nBOUNDARY_END\n"
                       "BOUNDARY_BEGIN\nCELLSTRING c.bid 2\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n"
                       "CALC_SEDIMENT_TRANSPORT ON\nCONSTANT_GRAIN_SIZE 0.2 mm\nTRANSPORT_FORMULA SOULSBY\n"
                       "ADAPTATION_LENGTH_TOTAL 10\nSEDIMENT_INFLOW_BC CAPACITY\nGLOBAL_SEDIMENT_BUDGET ON\n",
                       {{"c.bid", "2\n1\n1\n1\n20\n"}});
  double hump = 0.0;
  for (int i = 1; i <= grid.ncells; ++i) hump += grid.areap(i) * (1.0 - sed.settings.poros) * (grid.state.zb(i) + 2.0);
  ASSERT_NEAR(hump, 0.1 * 50.0 * 10.0 * 0.6, 0.05 * hump);
  const double s0 = suspended();
  double out = 0.0;
  for (int n = 0; n < 2000 && run.timesec8 < 86400.0 - 1e-3; ++n) {
    b.step();
    out += step_efflux();
  }
  ASSERT_NEAR(run.timesec8, 86400.0, 1e-3);
  EXPECT_GT(std::fabs(out), 0.5 * hump) << out;  // the channel carried half the hump through
  EXPECT_NEAR(bed_gain() + suspended() - s0 + out, 0.0, 1e-3 * hump);

  // The last "Net" row: suspended volume, cumulative efflux, erosion, deposition, balance.
  const std::vector<std::string> lines = tavtest::split_lines(b.console());
  std::string net;
  for (const std::string& l : lines)
    if (l.rfind(" Net           ", 0) == 0) net = l;
  ASSERT_FALSE(net.empty());
  const double balance = std::stod(net.substr(15 + 40 + 1, 9));
  EXPECT_NEAR(balance, 0.0, 1e-3 * hump) << net;
}

}  // namespace
