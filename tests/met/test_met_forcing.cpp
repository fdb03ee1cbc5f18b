// Met-station weights, series readers and the per-cell forcing kernels against hand values:
// inverse-distance weights, the station files with a missing observation, the shift of a TSD
// series to the run's start, the wind components, and the relative-wind coefficient.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "flow/flow_vars.hpp"
#include "met/met_forcing.hpp"
#include "met/met_series.hpp"
#include "met/met_vars.hpp"
#include "met/met_wind.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::TempDir;

Array1<real> arr(std::initializer_list<real> v) {
  Array1<real> a(static_cast<int>(v.size()));
  int i = 1;
  for (real x : v) a(i++) = x;
  return a;
}

// Two stations with power 1 at 1 km and 3 km from a cell weigh 0.75 and 0.25; a station on the
// centre of the second cell takes that cell's whole weight.
TEST(MetStations, InverseDistanceWeights) {
  const Array1<real> sx = arr({1000.0f, -3000.0f}), sy = arr({0.0f, 0.0f}), pw = arr({1.0f, 1.0f});
  const Array1<real> x = arr({0.0f, 1000.0f}), y = arr({0.0f, 0.0f});
  Array2<real> wt(2, 2);
  met_station_weights(2, 2, sx, sy, pw, x, y, wt);
  EXPECT_NEAR(wt(1, 1), 0.75f, 1e-6f);
  EXPECT_NEAR(wt(2, 1), 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(wt(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(wt(2, 2), 0.0f);
  // Each cell's wind is the weighted sum of the station winds.
  Array1<real> wu(2), wv(2);
  const Array1<real> uc = arr({0.0f, 4.0f}), vc = arr({-10.0f, 0.0f});
  met_stations_kernel(2, 2, wt, uc, vc, wu, wv);
  EXPECT_NEAR(wu(1), 1.0f, 1e-6f);
  EXPECT_NEAR(wv(1), -7.5f, 1e-6f);
  EXPECT_NEAR(wv(2), -10.0f, 1e-6f);
}

// A north wind of 10 m/s blows towards -y; an east wind towards -x.
TEST(MetStations, WindComponents) {
  Array1<real> s = arr({10.0f, 10.0f}), d = arr({0.0f, 90.0f});
  met_wind_components(2, 1.0f, 0.0f, s, d);
  EXPECT_NEAR(s(1), 0.0f, 1e-5f);
  EXPECT_NEAR(d(1), -10.0f, 1e-5f);
  EXPECT_NEAR(s(2), -10.0f, 1e-5f);
  EXPECT_NEAR(d(2), 0.0f, 1e-5f);
}

// Eulerian stress 0.0012 Cd W^2; a current equal to the wind gives no Lagrangian coefficient.
TEST(MetStations, StressAndRelativeWind) {
  Array1<real> tx(1), ty(1);
  const Array1<real> wu = arr({10.0f}), wv = arr({0.0f});
  met_cell_stress_kernel(1, 0.0012f, 0.4f, wu, wv, tx, ty);
  EXPECT_NEAR(tx(1), 1.9375e-4f, 0.0005e-4f);
  EXPECT_FLOAT_EQ(ty(1), 0.0f);
  Array1<real> aux(2);
  const Array1<real> zero = arr({0.0f, 0.0f}), area = arr({100.0f, 100.0f}), u = arr({10.0f, 0.0f});
  met_aux_uniform_kernel(2, 0.0012f, 0.4f, 10.0f, 0.0f, u, zero, zero, zero, area, aux);
  EXPECT_FLOAT_EQ(aux(1), 0.0f);
  EXPECT_NEAR(aux(2), 0.0012f * 10.0f * wind_drag_coef(10.0f) * 100.0f, 1e-8f);
}

class MetSeries : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    FlowVars::Settings& s = flow.settings;
    s.start_year = 2012;
    s.start_month = 12;
    s.start_day = 31;
    s.start_hour = 12;
  }
  TempDir dir_;
};

// Yearly files of station 44013 across the new year, anemometer at 2 m: 10 m/s at 12:00 and
// 18:00 on 31 December, 20 m/s at 00:00 and 06:00 on 1 January, and a line of direction 999
// between them that is skipped. Times count from the start at 12:00; the day numbers near
// 41,000 keep their hour.
TEST_F(MetSeries, StationFilesAcrossTheYear) {
  const std::string head = "#YY MM DD hh mm WDIR WSPD GST WVHT DPD APD MWD PRES\n#yr mo dy hr mn degT m/s\n";
  dir_.write("44013h2012.txt", head + "2012 12 31 10 00 180 3.0 0 0 0 0 0 1010\n"
                                      "2012 12 31 12 00 0 10.0 0 0 0 0 0 1010\n"
                                      "2012 12 31 18 00 0 10.0 0 0 0 0 0 1010\n"
                                      "2012 12 31 21 00 999 50.0 0 0 0 0 0 1010\n");
  dir_.write("44013h2013.txt", head + "2013 01 01 00 00 0 20.0 0 0 0 0 0 1012\n"
                                      "2013 01 01 06 00 0 20.0 0 0 0 0 0 1012\n"
                                      "2013 01 02 06 00 0 20.0 0 0 0 0 0 1012\n");
  const double t0 = met_start_day();
  int n = 0;
  Array1<real> t, s, d, p;
  met_read_station_file("44013", dir_.folder(), t0, t0 + 0.75, n, t, s, d, &p);
  ASSERT_EQ(n, 4);
  const real expect_t[] = {0.0f, 6.0f, 12.0f, 18.0f};
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(t(i), expect_t[i - 1]) << i;
  EXPECT_FLOAT_EQ(p(3), 1012.0f);
  met_wind_components(n, wind_height_conv(2.0f), 0.0f, s, d);
  const real expect_v[] = {-12.585f, -12.585f, -25.170f, -25.170f};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(d(i), expect_v[i - 1], 2e-3f) << i;
}

TEST_F(MetSeries, StationFileErrors) {
  const double t0 = met_start_day();
  int n = 0;
  Array1<real> t, s, d;
  {
    tavtest::Console con;
    EXPECT_THROW(met_read_station_file("44013", dir_.folder(), t0, t0 + 0.5, n, t, s, d), FatalError);
    EXPECT_TRUE(tavtest::contains(con.text(), "Could not find Met Station File:\n" + dir_.folder() + "44013h2012.txt"));
  }
  dir_.write("44013h2012.txt", "h\nh\n2012 12 31 13 00 999 5.0 0 0 0 0 0 0\n");
  tavtest::Console con;
  EXPECT_THROW(met_read_station_file("44013", dir_.folder(), t0, t0 + 0.4, n, t, s, d), FatalError);
  EXPECT_TRUE(tavtest::contains(con.text(), "No valid data found for Met Station:\n44013\n Remove station")) << con.text();
}

// A TSD series starting two days after the run's start is shifted by 48 hours.
TEST_F(MetSeries, TsdShiftedToTheRunStart) {
  const std::string f = dir_.write("w.tsd", "'Wind' 'x' 3 2 '01/02/2013 12:00:00'\n0 10 90\n3600 12 90\n");
  int n = 0;
  Array1<real> t, s, d;
  met_read_speed_dir(f, "", "tsd", n, t, s, d);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(t(1), 48.0f);
  EXPECT_FLOAT_EQ(t(2), 49.0f);
  EXPECT_FLOAT_EQ(s(2), 12.0f);
  EXPECT_FLOAT_EQ(d(1), 90.0f);
}

TEST_F(MetSeries, XysPairsMustMatch) {
  const std::string a = dir_.write("s.xys", "XYS 1 3\n0 1\n1 2\n2 3\n");
  const std::string b = dir_.write("d.xys", "XYS 1 2\n0 1\n1 2\n");
  int n = 0;
  Array1<real> t, s, d;
  tavtest::Console con;
  EXPECT_THROW(met_read_speed_dir(a, b, "xys", n, t, s, d), FatalError);
  EXPECT_TRUE(tavtest::contains(con.text(), "Time series length in wind speed and direction\n  files do not match"))
      << con.text();
}

}  // namespace
