// Structures and output points in the march: the transmission divisors of porous and floating
// breakwaters, the capture of spectra at backward reflection cells, bottom mounds at the far
// end of the grid, and whole runs through a floating breakwater (against the transmission of
// Macagno 1953 for linear waves) and with a station spectrum (its variance against the height).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/testutil.hpp"
#include "wave/wave_run.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_struct_march.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using wavetest::contains;

using WaveStructUnit = wavetest::WaveUnit;

// The height a divisor leaves of a solved height hs.
double left(double hs, double divisor) { return hs / std::sqrt(divisor); }

TEST(WaveStructMarch, PorousBreakwatersTransmitByKtAndCutOvertoppingHeights) {
  struct Case {
    int type;
    double h_up, width, crest, hs;
    double expect;  // height left [m]
  };
  const double hp = 1.0 + 0.01;
  const double kt = 0.64 * std::pow(1.0 / 10.0, 0.31) + 0.4 * 0.2 / hp;  // 0.393
  const std::vector<Case> cases{
      {6, 1.0, 10, 0.2, 0.5, 0.5 * kt},             // r below 0.9: Kt
      {6, 1.0, 10, 0.2, 0.95, hp / std::sqrt(1.25)},  // r above 0.9: the overtopping cut
      {7, 1.0, 10, 0.2, 0.95, 0.95 * kt},           // type 7 cuts only above 1.01
      {7, 1.0, 10, 0.2, 1.2, hp / std::sqrt(1.5)},
      {6, 1.0, 10, 5.0, 0.5, 0.5 * 0.99},           // Kt above 0.99 takes 0.99
      {7, 0.0, 10, -1.0, 0.001, 0.001 * 0.01},      // no upwave waves, crest above water: 0.01
  };
  for (const Case& c : cases) {
    const real d = wave_porous_divisor(c.type, static_cast<real>(c.h_up), static_cast<real>(c.width),
                                       static_cast<real>(c.crest), static_cast<real>(c.hs));
    EXPECT_NEAR(left(c.hs, d), c.expect, 1e-4 * c.expect + 1e-7) << c.type << " " << c.hs << " " << c.crest;
  }
}

TEST(WaveStructMarch, AFloatingBreakwaterAsDeepAsTheWaterDampsMost) {
  // k = 0.1641 rad/m (6 s in 5 m), B = 10 m: 1 + (k B sinh kD)^2 = 3.258.
  EXPECT_NEAR(wave_float_divisor(0.1641f, 10, 5, 5), 3.258, 0.005);
  EXPECT_LT(wave_float_divisor(0.1641f, 10, 5, 2), wave_float_divisor(0.1641f, 10, 5, 5));
  EXPECT_TRUE(std::isfinite(wave_float_divisor(5.0f, 10, 50, 50)));  // arguments capped at 10
}

TEST_F(WaveStructUnit, AReflectionCellListedTwiceIsCapturedIntoItsFirstEntry) {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  s.wave_ngy = 2;
  sp.wave_nfreq = 2;
  sp.wave_bin1 = 1;
  sp.wave_ndir = 3;
  grw.wave_nbref = 3;
  const int cells[3][2] = {{4, 2}, {3, 1}, {3, 1}};
  for (int n = 1; n <= 3; ++n) {
    grw.wave_bref_ij(1, n) = cells[n - 1][0];
    grw.wave_bref_ij(2, n) = cells[n - 1][1];
  }
  for (int q = 1; q <= 2; ++q)
    for (int k = 1; k <= 3; ++k) {
      sy.wave_spec(1, q, k) = static_cast<real>(10 * q + k);
      for (int n = 1; n <= 3; ++n) sy.wave_bref_spec(n, q, k) = 0.0f;
    }
  wave_march_capture_bref(3, 1);
  for (int q = 1; q <= 2; ++q)
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(sy.wave_bref_spec(2, q, k), static_cast<real>(10 * q + k));
      EXPECT_EQ(sy.wave_bref_spec(3, q, k), 0.0f);
      EXPECT_EQ(sy.wave_bref_spec(1, q, k), 0.0f);
    }
}

TEST_F(WaveStructUnit, AMoundInTheLastColumnRaisesNoDepthBeyondTheGrid) {
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  gr.ni = s.wave_ngx = 4;
  gr.nj = s.wave_ngy = 3;
  s.imod = 0;
  grw.wave_mound_n = 1;
  grw.wave_mound_list(1, 1) = 4;
  grw.wave_mound_list(2, 1) = 2;
  grw.wave_mound_list(3, 1) = 4;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 4; ++j) {
      wg.wave_depw(i, j) = i <= 4 ? 2.0f : 0.0f;
      wg.wave_node_h(i, j) = i <= 5 ? 2.0f : 0.0f;
    }
  rs.wave_hs_fwd(3, 2) = 1.0f;
  wave_march_mounds(3);
  // D1 = 2 + 0.5 * 0.5 / 2 = 2.125; nothing beyond column 4 changes.
  EXPECT_FLOAT_EQ(wg.wave_depw(4, 2), 2.125f);
  EXPECT_EQ(wg.wave_depw(5, 2), 0.0f);
  EXPECT_FLOAT_EQ(wg.wave_node_h(4, 2), 2.125f);
  EXPECT_FLOAT_EQ(wg.wave_node_h(5, 3), 2.125f);
  EXPECT_EQ(wg.wave_node_h(6, 2), 0.0f);
}

// ---- Whole runs -----------------------------------------------------------------------------

double wavenumber_of(double h, double t) {
  const double g = 9.806, w = 2 * M_PI / t;
  double k = w * w / g;
  for (int n = 0; n < 200; ++n) k = w * w / (g * std::tanh(k * h));
  return k;
}

class WaveStructRun : public wavetest::WaveRun {
 protected:
  std::string run(const std::string& options, int ni, int nj, double depth, const std::string& spec) {
    return run_deck(options, wavetest::depth_file(ni, nj, 10, depth), spec);
  }
};

TEST_F(WaveStructRun, AFloatingBreakwaterAcrossAChannelTransmitsAsLinearTheorySays) {
  std::string st = "5\n";
  for (int j = 1; j <= 5; ++j) st += "10 " + std::to_string(j) + " 3 5.0\n";
  dir.write("struct.dat", st);
  const std::string out = run(wavetest::options_line({}), 20, 5, 5, wavetest::narrow_spectrum(0.5, 18, 1.0 / 6.0));
  EXPECT_TRUE(contains(out, "*** Floating Breakwater ***")) << out;
  const std::size_t p = out.find("Total Struc 3 Cell(s)=");
  ASSERT_NE(p, std::string::npos) << out;
  EXPECT_EQ(std::stoi(out.substr(p + 22, 12)), 5);
  // Linear theory at 6 s in 5 m: k = 0.1650 rad/m, transmission 0.549.
  const double k = wavenumber_of(5, 6);
  const double kbs = k * 10 * std::sinh(k * 5);
  const double expect = 1 / std::sqrt(1 + kbs * kbs);
  const auto h = [](int i) { return wave_res.state.wave_hs_fwd(i, 3); };
  EXPECT_NEAR(h(10) / h(9), expect, 0.02 * expect);
  for (int i = 11; i <= 20; ++i) EXPECT_NEAR(h(i), h(10), 0.02 * h(10)) << i;
}

TEST_F(WaveStructRun, AStationSpectrumHoldsTheVarianceOfItsHeight) {
  run(wavetest::options_line({{"kout", 1}}) + "20 3\n0\n", 40, 5, 10, wavetest::narrow_spectrum(0.5));
  const std::vector<double> v = tavtest::numbers_of(tavtest::read_file(dir.file("spec.out")));
  // Counts, three frequencies, then stamp, I, J, turn, height and 3 x 35 densities.
  ASSERT_EQ(v.size(), 2u + 3u + 5u + 105u);
  EXPECT_EQ(v[6], 20);
  const double dtheta = 5.0 * M_PI / 180.0, df = 0.01;
  double m0 = 0;
  for (int f = 0; f < 3; ++f)
    for (int d = 0; d < 35; ++d) {
      const double e = v[10 + 35 * f + d];
      EXPECT_TRUE(std::isfinite(e));
      if (f != 1) {
        EXPECT_EQ(e, 0.0) << "frequency record " << f + 1;
      }
      m0 += e * dtheta * df;
    }
  EXPECT_NEAR(4 * std::sqrt(m0), v[9], 0.01 * v[9]);
  EXPECT_NEAR(4 * std::sqrt(m0), 0.5, 0.005);
}

}  // namespace
