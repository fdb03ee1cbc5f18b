// The column march: the incident spectrum of the first column, the turning of a row's spectrum,
// the marching steps, and whole wave runs checked against linear theory: a flat bed keeps the
// incident height (energy flux without sources) with every solver, a plane slope shoals and
// refracts waves as energy-flux conservation and Snell's law say, and heights never exceed the
// breaker height of their depth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_run.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using wavetest::contains;
using wavetest::depth_by_column;
using wavetest::narrow_spectrum;
using wavetest::values_after;

using WaveMarchUnit = wavetest::WaveUnit;

TEST_F(WaveMarchUnit, TheFirstColumnCarriesTheIncidentVariancePerBin) {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  s.wave_ngy = 3;
  sp.wave_nfreq = 2;
  sp.wave_ndir = 3;
  sp.wave_dtheta = 0.1f;
  sp.wave_dfreq(1) = 0.01f;
  sp.wave_dfreq(2) = 0.02f;
  sp.wave_hs_in = 2.0f;
  sp.wave_dir_in = 0.3f;
  wg.wave_dxw(1) = 25.0f;
  for (int f = 1; f <= 2; ++f)
    for (int k = 1; k <= 3; ++k) sp.wave_spc_in(f, k) = static_cast<real>(10 * f + k);  // density [m^2/(Hz rad)]
  for (int j = 1; j <= 3; ++j) sy.wave_row_scale(j) = static_cast<real>(j);
  wave_inc_spectrum();
  for (int j = 1; j <= 3; ++j)
    for (int f = 1; f <= 2; ++f)
      for (int k = 1; k <= 3; ++k) {
        const real e = sp.wave_spc_in(f, k) * 0.1f * sp.wave_dfreq(f) * static_cast<real>(j);
        EXPECT_FLOAT_EQ(sy.wave_spec(j, f, k), e);
        EXPECT_FLOAT_EQ(sy.wave_spec_fwd(j, f, k), e);
      }
  EXPECT_EQ(s.wave_dx_step, 25.0f);
  EXPECT_EQ(sy.wave_row_hs(3), 2.0f);
  EXPECT_EQ(sy.wave_row_dir(2), 0.3f);
  EXPECT_EQ(sy.wave_row_eprev(3), 0.25f);  // the incident height, not the row-scaled spectrum

  // Boundary option 2 turns each row by its own shift; rows below 0.01 bins stay.
  wave.settings.ibnd = 2;
  wave_name_options();
  sy.wave_row_dshift(1) = 1.0f;
  sy.wave_row_dshift(2) = 0.005f;
  sy.wave_row_dshift(3) = 0.0f;
  wave_inc_spectrum();
  EXPECT_FLOAT_EQ(sy.wave_spec(1, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(sy.wave_spec(1, 1, 2), 11.0f * 0.1f * 0.01f);
  EXPECT_FLOAT_EQ(sy.wave_spec(1, 1, 3), (12.0f + 13.0f) * 0.1f * 0.01f);
  EXPECT_FLOAT_EQ(sy.wave_spec_fwd(1, 1, 3), sy.wave_spec(1, 1, 3));
  EXPECT_FLOAT_EQ(sy.wave_spec(2, 1, 1), 11.0f * 0.1f * 0.01f * 2.0f);
}

TEST(WaveMarch, TurningARowSpectrum) {
  struct Case {
    float shift;
    std::vector<float> after;
  };
  const std::vector<Case> cases{
      {1.5f, {0, 0.5f, 1.5f, 4.5f}},  // the top bin collects 3 + 4, then hands on half of it
      {-0.5f, {1.5f, 2.5f, 3.5f, 2}},  // half of every bin moves down; half of bin 1 leaves
      {-2.0f, {6, 4, 0, 0}},
      {0.005f, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<float> e{1, 2, 3, 4};
    wave_turn_bins(View1<real>(e.data(), 1, 4), 1, 4, c.shift);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(e[k], c.after[k]) << "shift " << c.shift << " bin " << k + 1;
  }
}

TEST(WaveMarch, TheMarchingBinPointsAlongTheMarch) {
  // 35 bins of 5 degrees from -85 degrees: bin 18 is 0 degrees; 7 bins of 22.5 degrees: bin 4.
  EXPECT_EQ(wave_march_bin(5.0f * 0.017453292f), 18);
  EXPECT_EQ(wave_march_bin(22.5f * 0.017453292f), 4);
}

TEST_F(WaveMarchUnit, DeepColumnsAreSteppedOverUpTo250m) {
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  struct Case {
    real dx, depth, wind, dmin;
    int s;
    real length;
  };
  const std::vector<Case> cases{
      {10, 30, 0, 999, 25, 250},   // no wind: only the 250 m cap
      {10, 30, 1, 999, 10, 100},   // wind: at most 10 columns
      {100, 30, 0, 999, 2, 200},   // two 100 m columns; a third would pass 250 m
      {300, 30, 0, 999, 1, 300},   // a column wider than 250 m is a step of its own
      {10, 20, 0, 999, 1, 10},     // shallower than 25 m: single columns
      {10, 30, 12, 25, 2, 20},     // strong wind over less than 30 m: two columns
      {10, 30, 12, 15, 1, 10},     // ... and single ones below 20 m
  };
  wave_size(60, 4);
  for (const Case& c : cases) {
    s.wave_ngx = 60;
    s.wave_ngy = 4;
    sp.wave_wind_speed = c.wind;
    for (int i = 1; i <= 60; ++i) {
      wg.wave_dxw(i) = c.dx;
      wg.wave_col_dmin(i) = c.dmin;
      for (int j = 1; j <= 4; ++j) {
        wg.wave_depw(i, j) = c.depth;
        wg.wave_celltype(i, j) = 1;
        rs.wave_ibrk(i, j) = 0;
      }
    }
    bool latch = false;
    const WaveStep st = wave_next_step(25, latch);
    EXPECT_EQ(st.s, c.s) << c.dx << " " << c.depth << " " << c.wind;
    EXPECT_FLOAT_EQ(st.length, c.length);
    EXPECT_FALSE(latch);
  }
  // A dry interior cell latches single steps for the rest of the sweep.
  wave_spc.state.wave_wind_speed = 0;
  wg.wave_depw(25, 2) = 0.0f;
  bool latch = false;
  EXPECT_EQ(wave_next_step(25, latch).s, 1);
  EXPECT_TRUE(latch);
  wg.wave_depw(25, 2) = 30.0f;
  EXPECT_EQ(wave_next_step(25, latch).s, 1);
}

// ---- Whole runs -----------------------------------------------------------------------------

// Gravity of the wave model and the group speed of linear theory at depth h for period t.
double group_speed(double h, double t) {
  const double g = 9.806, w = 2 * M_PI / t;
  double k = w * w / g;
  for (int n = 0; n < 100; ++n) k = w * w / (g * std::tanh(k * h));
  const double kh = k * h;
  return 0.5 * (1 + 2 * kh / std::sinh(2 * kh)) * w / k;
}

double phase_speed(double h, double t) {
  const double g = 9.806, w = 2 * M_PI / t;
  double k = w * w / g;
  for (int n = 0; n < 100; ++n) k = w * w / (g * std::tanh(k * h));
  return w / k;
}

class WaveMarchRun : public wavetest::WaveRun {
 protected:
  // Height of the forward march in the middle row of column i.
  static double h_mid(int i) { return wave_res.state.wave_hs_fwd(i, (wave.state.wave_ngy + 1) / 2); }
  // Block `block` (1 the first) of the first record of a field file of ni x nj cells, as
  // value(i, j): the file holds the grid line, the stamp, then blocks listing rows from the last.
  std::function<double(int, int)> field(const std::string& name, int ni, int nj, int block) const {
    const std::string text = tavtest::read_file(dir.file(name));
    EXPECT_EQ(text.find('*'), std::string::npos) << name;
    const std::vector<double> v = tavtest::numbers_of(text);
    const std::size_t first = 4 + static_cast<std::size_t>(block - 1) * ni * nj;
    EXPECT_GE(v.size(), first + static_cast<std::size_t>(ni) * nj) << name;
    return [v, first, ni, nj](int i, int j) {
      const std::size_t at = first + static_cast<std::size_t>(nj - j) * ni + (i - 1);
      return at < v.size() ? v[at] : std::nan("");
    };
  }
};

// Planes of a 20-column grid hold fewer rows than the 35 direction bins: the solvers' line
// buffers must still hold a line along the bins.
TEST_F(WaveMarchRun, AGridSmallerThanTheBinCountRunsWithEverySolver) {
  for (int isolv : {0, 1, 2}) {
    SetUp();
    const std::string out =
        run({{"isolv", isolv}}, depth_by_column(20, 5, 10, [](int) { return 10.0; }), narrow_spectrum(0.5));
    const std::vector<double> avg = values_after(out, "Average wave height = ");
    ASSERT_EQ(avg.size(), 20u) << "isolv " << isolv << "\n" << out;
    for (double h : avg) EXPECT_NEAR(h, 0.5, 0.005) << "isolv " << isolv;
  }
}

TEST_F(WaveMarchRun, AFlatBedKeepsTheIncidentHeightWithEverySolver) {
  std::vector<double> last;
  for (int isolv : {0, 1, 2}) {
    SetUp();
    const std::string out =
        run({{"isolv", isolv}}, depth_by_column(60, 5, 10, [](int) { return 10.0; }), narrow_spectrum(0.5));
    const std::vector<double> check = values_after(out, "Check 4*sqrt(E) =");
    ASSERT_FALSE(check.empty()) << out;
    EXPECT_NEAR(check.back(), 0.5, 0.005);
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(wave_res.state.wave_hs_fwd(1, j), check.back(), 0.01 * check.back());
    const std::vector<double> avg = values_after(out, "Average wave height = ");
    ASSERT_EQ(avg.size(), 60u) << "isolv " << isolv;
    for (double h : avg) EXPECT_NEAR(h, 0.5, 0.005) << "isolv " << isolv;
    if (!last.empty()) {
      for (int i = 1; i <= 60; ++i) EXPECT_NEAR(h_mid(i), last[i - 1], 0.01 * last[i - 1]) << "isolv " << isolv;
    }
    last.clear();
    for (int i = 1; i <= 60; ++i) last.push_back(h_mid(i));
    EXPECT_FALSE(contains(out, "TYPE")) << out;
  }
}

// Any other solver number marches the upwave action: on a flat bed the heights stay as well.
TEST_F(WaveMarchRun, AnUnknownSolverMarchesTheUpwaveAction) {
  const std::string out =
      run({{"isolv", 7}}, depth_by_column(20, 5, 10, [](int) { return 10.0; }), narrow_spectrum(0.5));
  const std::vector<double> avg = values_after(out, "Average wave height = ");
  ASSERT_EQ(avg.size(), 20u) << out;
  for (double h : avg) EXPECT_NEAR(h, 0.5, 0.01);
}

// Deep water (25 m and more) is stepped over, 250 m at a time without wind: on a bed of 60 m,
// then 30 m from column 14 and 20 m from column 37, the march solves columns 1, 26 and 36 and
// interpolates the energy of the columns between linearly (a ramp over the flat 30 m columns
// 26..36, which single steps would keep level); every column still reports its line.
TEST_F(WaveMarchRun, DeepColumnsAreInterpolatedBetweenSteps) {
  const auto depth = [](int i) { return i <= 13 ? 60.0 : i <= 36 ? 30.0 : 20.0; };
  const std::string out = run({}, depth_by_column(40, 5, 10, depth), narrow_spectrum(1));
  EXPECT_EQ(values_after(out, "Average wave height = ").size(), 40u);
  const auto e = [](int i) { return h_mid(i) * h_mid(i) / 16; };
  ASSERT_GT(std::fabs(e(36) - e(26)), 5e-3 * e(1));
  for (int i = 2; i <= 25; ++i) EXPECT_NEAR(e(i), e(1) + (i - 1) / 25.0 * (e(26) - e(1)), 1e-5 * e(1)) << i;
  for (int i = 27; i <= 35; ++i) EXPECT_NEAR(e(i), e(26) + (i - 26) / 10.0 * (e(36) - e(26)), 1e-5 * e(1)) << i;
}

// A 1:50 plane from 20 m to 5 m: H(5)/H(20) = sqrt(Cg(20)/Cg(5)) = 1.211 for 10 s waves.
TEST_F(WaveMarchRun, ShoalingOnAPlaneSlopeConservesEnergyFlux) {
  const auto depth = [](int i) { return 20.0 - 0.2 * (i - 1); };  // 10 m cells, 1:50
  run({}, depth_by_column(76, 5, 10, depth), narrow_spectrum(0.3));
  const double expect = std::sqrt(group_speed(20, 10) / group_speed(5, 10));
  EXPECT_NEAR(expect, 1.211, 0.002);
  EXPECT_NEAR(h_mid(76) / h_mid(1), expect, 0.02 * expect);
}

// The same slope, waves from 30 degrees: Snell's law sin(theta)/c constant turns them to 16.2
// degrees at 5 m, and refraction lowers the height by sqrt(cos 30 / cos 16.2).
TEST_F(WaveMarchRun, RefractionOnAPlaneSlopeFollowsSnell) {
  const auto depth = [](int i) { return 20.0 - 0.2 * (i - 1); };
  run({}, depth_by_column(76, 9, 10, depth), narrow_spectrum(0.3, 24));
  const double c20 = phase_speed(20, 10), c5 = phase_speed(5, 10);
  const double theta5 = std::asin(std::sin(30 * M_PI / 180) * c5 / c20);
  EXPECT_NEAR(theta5 * 180 / M_PI, 16.2, 0.1);
  const double kr = std::sqrt(std::cos(30 * M_PI / 180) / std::cos(theta5));
  const double ks = std::sqrt(group_speed(20, 10) / group_speed(5, 10));
  EXPECT_NEAR(ks * kr, 1.150, 0.002);
  // As the field file gives them: height block 1, direction block 3.
  const auto height = field("wavfld", 76, 9, 1), direction = field("wavfld", 76, 9, 3);
  EXPECT_NEAR(direction(76, 5), theta5 * 180 / M_PI, 2.5);
  EXPECT_NEAR(height(76, 5) / height(1, 5), ks * kr, 0.03 * ks * kr);
}

// Breaker height of linear theory at depth h for period t, in the marching direction.
double breaker_height(double h, double t) {
  real c = 0, cg = 0, sigma = 0, k = 0, hb = 0;
  dispersion_current(0.0f, static_cast<real>(h), 0.0f, 0.0f, static_cast<real>(2 * M_PI / t), c, cg, sigma, k);
  wave_break_height(static_cast<real>(h), 0.0f, k, hb);
  return hb;
}

// A 16 m sea (capped to 15.6 m by the 20 m first column) runs onto a 10 m shelf: the first shelf
// column is cut to sqrt(2) Hb = 10.11 m (Hb = 0.88/k tanh(gamma k h/0.88), k = 0.06754, gamma
// 0.803), and no later column exceeds it. A following current of 1 m/s lengthens the waves
// (k 0.05663 with tanh held at the first guess): 9.52 m.
TEST_F(WaveMarchRun, TheBreakerHeightCutsAShelf) {
  struct Case {
    double current;
    double cut;
  };
  for (const Case c : {Case{0, 10.11}, Case{1, 9.52}}) {
    SetUp();
    if (c.current > 0)
      dir.write("current.in", "8 5\n1\n" + wavetest::field_rows(8, 5, [&](int, int) {
                  return std::to_string(c.current) + " 0";
                }));
    run({{"icur", c.current > 0 ? 1 : 0}}, depth_by_column(8, 5, 10, [](int i) { return i == 1 ? 20.0 : 10.0; }),
        narrow_spectrum(16));
    EXPECT_NEAR(h_mid(2), c.cut, 0.01) << "current " << c.current;
    for (int i = 2; i <= 8; ++i)
      for (int j = 1; j <= 5; ++j) EXPECT_LE(wave_res.state.wave_hs_fwd(i, j), h_mid(2) * 1.0001);
  }
  EXPECT_NEAR(10.11, 1.4142135 * breaker_height(10, 10), 0.01);
}

// A 1:50 beach from 6 m to land under 1 m waves at 8 s: the run ends normally at the end of the
// spectrum file, no wet cell is above sqrt(2) Hb of its depth, land keeps no waves, and the
// breaking file flags no cell deeper than 3 m and every wet cell of 1.5 m and less.
TEST_F(WaveMarchRun, APlaneBeachBreaksInTheSurfZone) {
  const auto depth = [](int i) { return 6.0 - 0.2 * (i - 1); };  // land from column 31
  const std::string out = run({{"ibk", 1}}, depth_by_column(40, 5, 10, depth), narrow_spectrum(1, 18, 0.125));
  ASSERT_TRUE(contains(out, "Average wave height = ")) << out;
  EXPECT_TRUE(contains(out, "end of file encountered reading boundary spectrum")) << out;
  const auto flag = field("break", 40, 5, 1);
  for (int i = 1; i <= 40; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double h = depth(i);
      if (h > 3.0) {
        EXPECT_EQ(flag(i, j), 0) << "column " << i << " depth " << h;
      } else if (h >= 0.01 && h <= 1.5 + 1e-9) {
        EXPECT_EQ(flag(i, j), 1) << "column " << i << " depth " << h;
      }
    }
  for (int i = 1; i <= 40; ++i) {
    const double h = depth(i);
    for (int j = 1; j <= 5; ++j) {
      const double hs = wave_res.state.wave_hs_fwd(i, j);
      EXPECT_TRUE(std::isfinite(hs));
      if (h < 0.01) {
        EXPECT_EQ(hs, 0.0) << i;
        continue;
      }
      EXPECT_LE(hs, 1.4142135 * breaker_height(h, 8) * 1.0001) << "column " << i << " depth " << h;
    }
  }
}

}  // namespace
