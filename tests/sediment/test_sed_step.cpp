// The whole sediment step after the implicit flow step on small closed basins: sediment is
// conserved between bed and water column, still water prints the iteration and extreme-value
// lines, several classes print the bed-composition column and keep their fractions summing to
// one, and no bed change happens before the morphology start time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "common/out_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"

using namespace tav;

namespace {

constexpr double kPi = 3.14159265358979;

const char* const kCards =
    "HYDRO_TIMESTEP 5\nDURATION_RUN 1\nTURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.1\n"
    "BOTTOM_FRICTION_COEF_CONSTANT 0.003\n";

// Sediment of one 0.2 mm class or of 0.1 and 0.2 mm in equal parts, SOULSBY capacity, correction
// factor 1, adaptation length alen [m].
std::string sed_cards(int nsed, const std::string& alen = "50") {
  return std::string("CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA SOULSBY\n"
                     "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 1\nADAPTATION_LENGTH_TOTAL ") +
         alen + "\n" +
         (nsed == 1 ? "CONSTANT_GRAIN_SIZE 0.2 mm\n"
                    : "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n");
}

// Solid volume in the bed change since the start and in the water column [m^3].
struct Volumes {
  double bed = 0.0, water = 0.0;
};
Volumes volumes(const Array1<real>& zb0) {
  Volumes v;
  const SedVars::Settings& s = sed.settings;
  for (int i = 1; i <= grid.ncells; ++i) {
    v.bed += grid.areap(i) * (1.0 - s.poros) * (grid.state.zb(i) - zb0(i));
    if (flow.state.iwet(i) != 1) continue;
    for (int k = 1; k <= s.nsed; ++k)
      v.water += grid.areap(i) * flow.state.h(i) * sed.state.ctk(i, k) / (sed.work.btk(i, k) * s.rhosed);
  }
  return v;
}

}  // namespace

// A closed basin of 200 m x 30 m, 2 m deep, set sloshing with u = 0.8 sin(pi x / L): at every
// step the sediment the bed has lost is in the water, sum A (1 - p) dzb + sum A h C / rhos = 0,
// within 1 % of the volume exchanged.
TEST(SedStep, ClosedBasinConservesSediment) {
  flowtest::BasinRun basin(20, 3, 10.0, [](int, int) { return 2.0; }, kCards + sed_cards(1, "10"));
  basin.set_state([](double, double) { return 0.0; },
                  [](double x, double) { return 0.8 * std::sin(kPi * x / 200.0); });
  const Array1<real> zb0 = grid.state.zb;
  double exchanged = 0.0;
  for (int it = 1; it <= 8; ++it) {
    basin.step();
    for (int i = 1; i <= grid.ncells; ++i)
      exchanged += grid.areap(i) * (1.0 - sed.settings.poros) * std::fabs(static_cast<double>(sed.work.dzb(i)));
    const Volumes v = volumes(zb0);
    ASSERT_GT(exchanged, 0.0);
    EXPECT_LE(std::fabs(v.bed + v.water), 0.01 * exchanged)
        << "step " << it << " bed " << v.bed << " water " << v.water << " exchanged " << exchanged;
    EXPECT_GT(v.water, 0.0);
  }
  const std::string text = basin.console();
  EXPECT_TRUE(tavtest::contains(text, " Sediment: iter      Ctk_res"));
}

// Still water: no capacity, no concentration; every step prints the header, the first iteration
// and the extreme-value line with zeros, on the screen and in the log.
TEST(SedStep, StillWaterLines) {
  flowtest::BasinRun basin(4, 3, 10.0, [](int, int) { return 2.0; }, kCards + sed_cards(1));
  basin.set_state([](double, double) { return 0.0; });
  for (int it = 1; it <= 2; ++it) {
    basin.step();
  }
  const std::string text = basin.console();
  EXPECT_EQ(tavtest::count_of(text, " Sediment: iter      Ctk_res\n"), 2u);
  EXPECT_EQ(tavtest::count_of(text, "   Ct(     1)=  0.00000, dzb(     1)=  0.00000\n"), 2u);
  EXPECT_TRUE(tavtest::contains(text, "\n             1 "));
  const std::string log = tavtest::read_file(basin.dir().file("TAV_DIAG.txt"));
  EXPECT_EQ(tavtest::count_of(log, " Sediment: iter      Ctk_res\n"), 2u);
  EXPECT_EQ(tavtest::count_of(log, "   Ct(     1)=  0.00000, dzb(     1)=  0.00000\n"), 2u);
}

// Two classes with the coupling column: the two-column header and lines, the fraction change in
// the extreme-value line, and mixing-layer fractions that sum to one in every cell.
TEST(SedStep, SeveralClassesReportComposition) {
  flowtest::BasinRun basin(20, 3, 10.0, [](int, int) { return 2.0; }, kCards + sed_cards(2, "10"));
  basin.set_state([](double, double) { return 0.0; },
                  [](double x, double) { return 0.8 * std::sin(kPi * x / 200.0); });
  sed.settings.coupling = true;
  for (int it = 1; it <= 3; ++it) {
    basin.step();
  }
  const std::string text = basin.console();
  EXPECT_TRUE(tavtest::contains(text, " Sediment: iter     Ctk_res       pbk_err\n"));
  EXPECT_TRUE(tavtest::contains(text, ", dpbk("));
  for (int i = 1; i <= grid.ncells; ++i) {
    const double s = sed.state.pbk(i, 1, 1) + sed.state.pbk(i, 2, 1);
    EXPECT_NEAR(s, 1.0, 1e-6) << "cell " << i;
    double dz = 0.0;
    for (int k = 1; k <= 2; ++k) dz += sed.work.dzbk(i, k);
    EXPECT_NEAR(dz, sed.work.dzb(i), 1e-6 * std::fabs(sed.work.dzb(i)) + 1e-12);
  }
}

// Before the morphology start the concentrations evolve and the bed stays.
TEST(SedStep, NoBedChangeBeforeMorphologyStart) {
  flowtest::BasinRun basin(20, 3, 10.0, [](int, int) { return 2.0; },
                           kCards + sed_cards(1, "10") + "MORPH_START_TIME 1\n");
  basin.set_state([](double, double) { return 0.0; },
                  [](double x, double) { return 0.8 * std::sin(kPi * x / 200.0); });
  const Array1<real> zb0 = grid.state.zb;
  for (int it = 1; it <= 2; ++it) {
    basin.step();
  }
  EXPECT_FALSE(sed.settings.morph_ramp);
  double c = 0.0;
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_EQ(grid.state.zb(i), zb0(i));
    EXPECT_EQ(sed.work.dzb(i), 0.0f);
    c += sed.state.ctk(i, 1);
  }
  EXPECT_GT(c, 0.0);
}

// A solve that leaves a non-number in debug mode stops the run after the diagnostic dump, which
// carries the sediment datasets.
TEST(SedStep, FailedSolveDumpsSedimentDatasets) {
  flowtest::BasinRun basin(4, 3, 10.0, [](int, int) { return 2.0; }, kCards + sed_cards(1));
  basin.set_state([](double, double) { return 0.0; },
                  [](double x, double) { return 0.3 * std::sin(kPi * x / 40.0); });
  basin.step();
  diag.debug_mode = true;
  sed.work.btk1(5, 1) = std::nanf("");
  EXPECT_THROW(sed_step(basin.hooks), FatalError);
  const std::string list = tavtest::command_output("h5ls -r " + out.settings.diag_file);
  for (const char* n : {"Concentration_Debug", "Capacity_Debug", "Total_Sediment_Transport_Debug", "alphat_Debug",
                        "Beta_t_Debug", "Beta_s_Debug"})
    EXPECT_TRUE(tavtest::contains(list, "/Simulation_diag/" + std::string(n) + " ")) << n << list;
  EXPECT_FALSE(tavtest::contains(list, "vLsus_Debug"));
  EXPECT_FALSE(tavtest::contains(list, "/D50 "));
}
