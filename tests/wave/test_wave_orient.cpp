// Orientation of the working grid: the corner chosen by the wind over a calm boundary (whole
// runs), the working depths and cell sizes of each orientation, the land value, and the turn of
// a spectrum by a fraction of a bin.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "wave/wave_fixture.hpp"
#include "wave/wave_orient.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::run_tav;
using tavtest::TempDir;
using wavetest::contains;

double after(const std::string& out, const std::string& label) {
  const std::size_t p = out.find(label);
  if (p == std::string::npos) return std::nan("");
  return std::stod(out.substr(p + label.size()));
}

TEST(WaveOrient, CalmBoundaryTurnsTheGridToTheWind) {
  struct Case {
    const char* wind;
    const char* origin;
    double dir;  // wind direction of the working frame [deg]
  };
  const std::array<Case, 3> cases{{{"20.0", "*** Set Local Lower-Left Corner as Origin\n", 20},
                                   {"100.0", "*** Set Local Lower-Right Corner as Origin\n", 10},
                                   {"-170.0", "*** Set Local Upper-Right Corner as Origin\n", 10}}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("options.std", "0 0 0 0 0\n");
    dir.write("dep.in", wavetest::depth_file(4, 3, 10, 5, "10"));
    std::string spec = wavetest::spectrum_file(20, 35, {}, 0);
    spec += std::string("1 8.0 ") + c.wind + " 0.0 0.0\n";
    for (int k = 1; k <= 20; ++k) {
      for (int d = 1; d <= 35; ++d) spec += " 0";
      spec += "\n";
    }
    dir.write("spec.in", spec);
    dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\n");
    auto r = run_tav("x.sim", dir.path().string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(r.output, c.origin)) << c.wind << "\n" << r.output;
    const std::size_t p = r.output.find("m, wind speed,dirs =");
    ASSERT_NE(p, std::string::npos) << r.output;
    std::istringstream in(r.output.substr(p + 20));
    double speed = 0, wdir = 0;
    in >> speed >> wdir;
    EXPECT_NEAR(wdir, c.dir * M_PI / 180.0, 1e-5) << c.wind;
    if (std::string(c.wind) == "-170.0") EXPECT_EQ(after(r.output, "Original 4*sqrt(E) ="), 0.0);
  }
}

class WaveGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave_size(3, 3);
  }
  void TearDown() override { tavtest::reset_modules(); }
};

// A 3 x 2 input grid with depth 10 i + j and cell sizes dx = i, dy = 10 j.
TEST_F(WaveGrid, WorkingCellsFollowTheCornerOfOrigin) {
  struct Case {
    int imod, nx, ny;
    std::array<real, 4> corners;  // working depth at (1,1), (nx,1), (1,ny), (nx,ny)
    real dx1, dy1;
  };
  const std::array<Case, 4> cases{{{0, 3, 2, {11, 31, 12, 32}, 1, 10},
                                   {1, 2, 3, {31, 32, 11, 12}, 10, 3},
                                   {2, 3, 2, {32, 12, 31, 11}, 3, 20},
                                   {3, 2, 3, {12, 11, 32, 31}, 20, 1}}};
  for (const Case& c : cases) {
    WaveVars::State& s = wave.state;
    WaveGridVars::State& gr = wave_grid.state;
    gr.ni = 3;
    gr.nj = 2;
    for (int i = 1; i <= 3; ++i) gr.wave_dx(i) = static_cast<real>(i);
    for (int j = 1; j <= 2; ++j) gr.wave_dy(j) = 10.0f * static_cast<real>(j);
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 3; ++i) gr.wave_dep_in(i, j) = static_cast<real>(10 * i + j);
    s.imod = c.imod;
    wave_working_grid();
    const auto& d = wave_wgrid.work.wave_depw;
    EXPECT_EQ(gr.ni, c.nx) << c.imod;
    EXPECT_EQ(gr.nj, c.ny) << c.imod;
    EXPECT_EQ(d(1, 1), c.corners[0]) << c.imod;
    EXPECT_EQ(d(c.nx, 1), c.corners[1]) << c.imod;
    EXPECT_EQ(d(1, c.ny), c.corners[2]) << c.imod;
    EXPECT_EQ(d(c.nx, c.ny), c.corners[3]) << c.imod;
    EXPECT_EQ(wave_wgrid.work.wave_dxw(1), c.dx1) << c.imod;
    EXPECT_EQ(wave_wgrid.work.wave_dyw(1), c.dy1) << c.imod;
  }
}

TEST_F(WaveGrid, LandBeginsOneCentimetreAboveTheWater) {
  const std::array<std::array<real, 2>, 3> cases{{{-0.005f, -0.005f}, {-0.01f, -2.0002f}, {0.5f, 0.5f}}};
  for (const auto& c : cases) {
    WaveVars::State& s = wave.state;
    WaveGridVars::State& gr = wave_grid.state;
    gr.ni = 1;
    gr.nj = 1;
    gr.wave_dx(1) = gr.wave_dy(1) = 1;
    gr.wave_dep_in(1, 1) = c[0];
    s.imod = 0;
    wave_working_grid();
    EXPECT_EQ(wave_wgrid.work.wave_depw(1, 1), c[1]) << c[0];
  }
}

TEST_F(WaveGrid, HalfABinTurnSharesEachBinWithTheNextAndLosesHalfTheLast) {
  WaveSpecVars::State& sp = wave_spc.state;
  sp.wave_nfreq = 1;
  sp.wave_bin1 = 1;
  sp.wave_ndir = 4;
  const std::array<real, 4> e{4, 2, 0, 8};
  for (int d = 1; d <= 4; ++d) sp.wave_spc_in(1, d) = e[d - 1];
  wave_rotate_bins(0.5f);
  const std::array<real, 4> want{2, 3, 1, 4};  // half of 8 leaves the range
  for (int d = 1; d <= 4; ++d) EXPECT_FLOAT_EQ(sp.wave_spc_in(1, d), want[d - 1]) << d;
  wave_rotate_bins(-2.0f);  // whole bins: what would leave the range piles up in the first bin
  const std::array<real, 4> whole{6, 4, 0, 0};
  for (int d = 1; d <= 4; ++d) EXPECT_FLOAT_EQ(sp.wave_spc_in(1, d), whole[d - 1]) << d;
}

}  // namespace
