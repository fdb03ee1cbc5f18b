// Surface roller of the wave model: hand-worked roller energies of the first columns behind the
// onset of breaking, the switches that leave the stresses alone, and the forcing that the roller
// changes only in the surf zone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/module_reset.hpp"
#include "wave/wave_roller.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;

constexpr real g = 9.806f, deg = 0.017453292f;

struct Grid {
  int n, m;
  Array1<real> dx, dy;
  Array2<real> dep, hs, dir, diss, cel, e;
  Array2<int> ibrk;
  Grid(int n_, int m_, real width, real depth, real angle)
      : n(n_), m(m_), dx(n_), dy(m_), dep(n_, m_), hs(n_, m_), dir(n_, m_), diss(n_, m_), cel(n_, m_), e(n_, m_),
        ibrk(n_, m_) {
    dx.fill(width);
    dy.fill(10.0f);
    dep.fill(depth);
    hs.fill(0.5f);
    dir.fill(angle);
  }
  void march(int iroll) { wave_roller_march(n, m, iroll, g, deg, dx, dy, dep, hs, dir, diss, ibrk, cel, e); }
};

TEST(WaveRollerMarch, FirstColumnsBehindBreakingByHand) {
  // Breaking from column 3 on with dissipation -0.01 m^3/s^3, depth 1 m (roller speed
  // sqrt(g) = 3.1315 m/s), uniform across, so the lateral flux vanishes.
  struct Case {
    const char* what;
    real dx, angle;
    int iroll, brk;
    double e3, e4;
  };
  const double c = std::sqrt(9.806);
  const double s1 = 0.25 * -0.01;  // share of the breaking fed to the roller, iroll 1
  const std::vector<Case> cases{
      {"10 m columns", 10, 0, 1, 0, 10 * s1 / c, (10 * s1 / c * c + 10 * (s1 - 0.025 * 9.806 * (10 * s1 / c) / c)) / c},
      {"iroll 2", 10, 0, 2, 0, 10 * 2 * s1 / c,
       (10 * 2 * s1 / c * c + 10 * (2 * s1 - 0.05 * 9.806 * (10 * 2 * s1 / c) / c)) / c},
      // Coarse columns that do not break: the source is floored at -1e-7.
      {"20 m, not breaking", 20, 0, 1, 0, 20 * -1e-7 / c, (20 * -1e-7 / c * c + 20 * -1e-7) / c},
      // Coarse columns breaking all across: no floor.
      {"20 m, breaking", 20, 0, 1, 1, 20 * s1 / c, (20 * s1 / c * c + 20 * (s1 - 0.025 * 9.806 * (20 * s1 / c) / c)) / c},
      // Waves across the march: the divisor is held at 0.5 m/s.
      {"90 degrees", 10, 90, 1, 0, 10 * s1 / 0.5, 10 * (s1 - 0.025 * 9.806 * (10 * s1 / 0.5) / c) / 0.5},
  };
  for (const Case& k : cases) {
    Grid gr(5, 4, k.dx, 1.0f, k.angle);
    for (int j = 1; j <= 4; ++j)
      for (int i = 3; i <= 5; ++i) {
        gr.diss(i, j) = -0.01f;
        gr.ibrk(i, j) = k.brk;
      }
    gr.march(k.iroll);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(gr.e(1, j), 0.0f) << k.what;
      EXPECT_EQ(gr.e(2, j), 0.0f) << k.what;
      EXPECT_NEAR(gr.e(3, j), k.e3, 1e-6 + 1e-4 * std::fabs(k.e3)) << k.what << " row " << j;
      EXPECT_NEAR(gr.e(4, j), k.e4, 1e-6 + 1e-4 * std::fabs(k.e4)) << k.what << " row " << j;
    }
    EXPECT_NEAR(gr.cel(1, 1), c, 1e-5);
  }
}

TEST(WaveRollerMarch, CalmOrDryCellsCutTheRoller) {
  Grid gr(5, 3, 10.0f, 1.0f, 0.0f);
  gr.diss.fill(-0.01f);
  gr.hs(3, 2) = 0.005f;   // calm: no roller in the cell ahead
  gr.dep(3, 2) = 0.005f;  // and its roller speed uses 0.01 m
  gr.march(1);
  EXPECT_EQ(gr.e(4, 2), 0.0f);
  EXPECT_LT(gr.e(5, 2), 0.0f);  // the march continues from the zero
  EXPECT_NEAR(gr.cel(3, 2), std::sqrt(0.09806f), 1e-6);
  Grid calm(5, 3, 10.0f, 1.0f, 0.0f);  // no breaking anywhere: no roller
  calm.march(1);
  for (real v : calm.e) EXPECT_EQ(v, 0.0f);
}

TEST(WaveRoller, SwitchesAndSurfZoneForcing) {
  // A 10 x 4 grid of uniform stresses with breaking from column 6 on: the roller raises the
  // stresses of the surf zone only, so the forcing changes there and stays zero seaward.
  struct Case {
    int ibk, iroll;
    bool roller;
  };
  const std::vector<Case> cases{{2, 1, true}, {3, 2, true}, {1, 1, false}, {0, 1, false}, {2, 0, false}};
  for (const Case& k : cases) {
    tavtest::reset_modules();
    wave_size(10, 4);
    WaveVars::State& s = wave.state;
    WaveResVars::State& rs = wave_res.state;
    WaveWorkGridVars::Work& wg = wave_wgrid.work;
    WaveVars::Settings& o = wave.settings;
    o.wave_grav = g;
    o.wave_deg2rad = deg;
    o.ibk = k.ibk;
    o.iroll = k.iroll;
    wave_name_options();
    s.wave_ngx = 10;
    s.wave_ngy = 4;
    for (int i = 1; i <= 10; ++i) wg.wave_dxw(i) = 10.0f;
    for (int j = 1; j <= 4; ++j) wg.wave_dyw(j) = 10.0f;
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 10; ++i) {
        wg.wave_depw(i, j) = 2.0f;
        rs.wave_hs_fwd(i, j) = 0.8f;
        rs.wave_dir(i, j) = 0.0f;
        rs.wave_diss(i, j) = i >= 6 ? -0.02f : 0.0f;
        rs.wave_sxx(i, j) = 3.0f;
        rs.wave_syy(i, j) = 1.0f;
        rs.wave_sxy(i, j) = 0.0f;
      }
    wave_roller();
    for (int j = 1; j <= 4; ++j) {
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(rs.wave_strx(i, j), 0.0f) << i;
      for (int i = 1; i <= 5; ++i) EXPECT_EQ(rs.wave_sxx(i, j), 3.0f) << i;
      if (k.roller) {
        EXPECT_GT(rs.wave_sxx(6, j), 3.0f);
        EXPECT_NE(rs.wave_strx(6, j), 0.0f);
      } else {
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(rs.wave_sxx(i, j), 3.0f) << i;
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(rs.wave_strx(i, j), 0.0f) << i;
      }
    }
  }
  tavtest::reset_modules();
}

}  // namespace
