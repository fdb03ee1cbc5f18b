// Radiation stresses per column and the wave forcing from their gradients: linear-theory values
// of one bin (Longuet-Higgins and Stewart 1964), exact derivatives of linear stress fields, the
// land limit and the momentum balance of a shoaling wave on a plane beach.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/module_reset.hpp"
#include "wave/wave_linear.hpp"
#include "wave/wave_rs.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using wavetest::kGrav;

constexpr real g = 9.806f;

// One column of `rows` rows, one frequency and one direction bin of energy e [m^2] at angle th
// [rad] with wavenumber k [rad/m], depth d [m] in every row.
struct OneBin {
  int rows;
  Array2<real> dep, sxx, sxy, syy;
  Array3<real> spec, kcell;
  Array1<real> cosd, sind;
  OneBin(int rows_, real e, real th, real k, real d)
      : rows(rows_), dep(1, std::max(rows_, 1)), sxx(1, std::max(rows_, 1)), sxy(1, std::max(rows_, 1)),
        syy(1, std::max(rows_, 1)), spec(std::max(rows_, 1), 1, 1), kcell(std::max(rows_, 1), 1, 1), cosd(1), sind(1) {
    cosd(1) = std::cos(th);
    sind(1) = std::sin(th);
    for (int j = 1; j <= std::max(rows, 1); ++j) {
      dep(1, j) = d;
      spec(j, 1, 1) = e;
      kcell(j, 1, 1) = k;
      sxx(1, j) = sxy(1, j) = syy(1, j) = 7.0f;  // stale values of an earlier pass
    }
  }
  void run(bool add = false) {
    wave_rs_column(1, 1, rows, 1, 1, 1, g, add, dep, spec, kcell, cosd, sind, sxx, sxy, syy);
  }
};

TEST(WaveRadStress, OneBinAgainstLinearTheory) {
  struct Case {
    const char* what;
    int rows;
    real th, k, d;
    double sxx, sxy, syy, tol;
  };
  const double q = M_PI / 4.0, n45 = wavetest::lin_n(1.0);
  const std::vector<Case> cases{
      // Deep water, kh 20: n = (1 + 40 / sinh 10) / 2 = 0.50182 with the capped sinh.
      {"kh 20", 3, 0.0f, 20.0f, 1.0f, 4.9386, 0.0, 0.0178, 2e-4},
      // Shallow water, kh -> 0: n -> 1, Sxx = 3/2 g E, Syy = g E / 2.
      {"kh 1e-6", 3, 0.0f, 1e-6f, 1.0f, 1.5 * kGrav, 0.0, 0.5 * kGrav, 2e-4},
      {"45 deg", 3, static_cast<real>(q), 1.0f, 1.0f, kGrav * (1.5 * n45 - 0.5), kGrav * n45 / 2.0,
       kGrav * (1.5 * n45 - 0.5), 2e-4},
      {"dry", 3, 0.0f, 1.0f, 0.001f, 0.0, 0.0, 0.0, 0.0},
      {"k not computed", 3, 0.0f, 1e-10f, 1.0f, 0.0, 0.0, 0.0, 0.0},
      {"two rows", 2, 0.0f, 1.0f, 1.0f, 0.0, 0.0, 0.0, 0.0},
      {"one row", 1, 0.0f, 1.0f, 1.0f, 0.0, 0.0, 0.0, 0.0},
  };
  EXPECT_NEAR(wave_rs_ratio(20.0f), 0.50182, 1e-5);
  for (const Case& c : cases) {
    OneBin b(c.rows, 1.0f, c.th, c.k, c.d);
    b.run();
    // Every row, the edge rows included (they copy their neighbours).
    for (int j = 1; j <= c.rows; ++j) {
      EXPECT_NEAR(b.sxx(1, j), c.sxx, c.tol) << c.what << " row " << j;
      EXPECT_NEAR(b.sxy(1, j), c.sxy, c.tol) << c.what << " row " << j;
      EXPECT_NEAR(b.syy(1, j), c.syy, c.tol) << c.what << " row " << j;
    }
  }
}

TEST(WaveRadStress, EdgeRowsAndShallowMeanDepth) {
  // Five rows; row 3 dry, row 2 with dry rows around it (three-row mean below 0.01 m uses its
  // own depth).
  OneBin b(5, 1.0f, 0.0f, 1.0f, 2.0f);
  b.dep(1, 1) = 0.0f;
  b.dep(1, 2) = 0.02f;
  b.dep(1, 3) = 0.0f;
  b.run();
  const double n2 = wavetest::lin_n(0.02f * 1.0);
  EXPECT_NEAR(b.sxx(1, 2), kGrav * (2.0 * n2 - 0.5), 1e-4);
  EXPECT_EQ(b.sxx(1, 3), 0.0f);
  EXPECT_EQ(b.sxx(1, 1), b.sxx(1, 2));
  EXPECT_EQ(b.sxx(1, 5), b.sxx(1, 4));
  EXPECT_EQ(b.syy(1, 5), b.syy(1, 4));
}

TEST(WaveRadStress, BackwardPassAddsReflectedWaves) {
  // The march's step routine on the model storage: forward stresses of a 45-degree bin, then
  // the same spectrum in the backward pass over the mirrored depth plane.
  tavtest::reset_modules();
  wave_size(4, 3);
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  s.wave_ngx = 4;
  s.wave_ngy = 3;
  sp.wave_nfreq = 1;
  sp.wave_bin1 = 1;
  sp.wave_ndir = 1;
  sp.wave_cosd(1) = sp.wave_sind(1) = std::sqrt(0.5f);
  wave.settings.wave_grav = g;
  for (int j = 1; j <= 3; ++j) {
    sy.wave_spec(j, 1, 1) = 1.0f;
    sy.wave_kcell(j, 1, 1) = 1.0f;
    for (int i = 1; i <= 4; ++i) wg.wave_depw(i, j) = i == 1 ? 1.0f : 0.0f;  // column 1 wet
  }
  wave_radstress(1);
  const real fx = rs.wave_sxx(1, 2), fxy = rs.wave_sxy(1, 2);
  EXPECT_GT(fxy, 0.0f);
  // Mirrored: the wet cells of column 1 sit in column 4 of the depth plane.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) wg.wave_depw(i, j) = i == 4 ? 1.0f : 0.0f;
  s.wave_bwd_flag = true;
  wave_radstress(1);
  EXPECT_FLOAT_EQ(rs.wave_sxx(1, 2), 2.0f * fx);
  EXPECT_FLOAT_EQ(rs.wave_sxx(1, 1), 2.0f * fx);
  EXPECT_FLOAT_EQ(rs.wave_sxy(1, 3), 0.0f);
  tavtest::reset_modules();
}

// A plane of n x m cells for the forcing kernels.
struct Plane {
  int n, m;
  Array1<real> dx, dy;
  Array2<real> dep, sxx, sxy, syy, a, b, c, d, fx, fy;
  Plane(int n_, int m_, real width)
      : n(n_), m(m_), dx(n_), dy(m_), dep(n_, m_), sxx(n_, m_), sxy(n_, m_), syy(n_, m_), a(n_, m_), b(n_, m_),
        c(n_, m_), d(n_, m_), fx(n_, m_), fy(n_, m_) {
    dx.fill(width);
    dy.fill(width);
    dep.fill(5.0f);
  }
  void force(bool add = false) {
    wave_force_gradients(n, m, dx, dy, sxx, sxy, syy, a, b, c, d);
    wave_force_cells(n, m, add, dx, dy, dep, a, b, c, d, fx, fy);
  }
};

TEST(WaveForce, LinearStressFieldsGiveTheirSlopes) {
  // S = slope x position of the cell centre: the forcing is minus the slope in every cell, the
  // first and last columns and rows included.
  struct Case {
    const char* what;
    real sxx_x, sxy_x, sxy_y, syy_y;
    real fx, fy;
  };
  const std::vector<Case> cases{
      {"Sxx = a x", 0.3f, 0, 0, 0, -0.3f, 0},
      {"Sxy = a y", 0, 0, 0.2f, 0, -0.2f, 0},
      {"Sxy = a x", 0, 0.5f, 0, 0, 0, -0.5f},
      {"Syy = a y", 0, 0, 0, 0.4f, 0, -0.4f},
      {"uniform", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Plane p(6, 5, 10.0f);
    for (int j = 1; j <= p.m; ++j)
      for (int i = 1; i <= p.n; ++i) {
        const real x = 10.0f * (i - 0.5f), y = 10.0f * (j - 0.5f);
        p.sxx(i, j) = 2.0f + c.sxx_x * x;
        p.sxy(i, j) = 1.0f + c.sxy_x * x + c.sxy_y * y;
        p.syy(i, j) = 3.0f + c.syy_y * y;
      }
    p.force();
    for (int j = 1; j <= p.m; ++j)
      for (int i = 1; i <= p.n; ++i) {
        EXPECT_NEAR(p.fx(i, j), c.fx, 1e-5) << c.what << " at " << i << "," << j;
        EXPECT_NEAR(p.fy(i, j), c.fy, 1e-5) << c.what << " at " << i << "," << j;
      }
  }
}

TEST(WaveForce, VariableWidthsUseTheDistanceOfTheCentres) {
  Plane p(5, 3, 10.0f);
  const real w[5] = {5, 10, 20, 10, 5};
  real x = 0;
  for (int i = 1; i <= 5; ++i) {
    p.dx(i) = w[i - 1];
    for (int j = 1; j <= 3; ++j) p.sxx(i, j) = 0.25f * (x + 0.5f * w[i - 1]);
    x += w[i - 1];
  }
  p.force();
  for (int i = 2; i <= 4; ++i) EXPECT_NEAR(p.fx(i, 2), -0.25f, 1e-6) << i;
}

TEST(WaveForce, LimitedBesideLandAndZeroInShallowCells) {
  // A steep stress field everywhere; land in a few cells. Each wet cell's force magnitude is
  // capped by 0.0005 sqrt(dx^2 + dy^2) / k for k land cells at its sides (else its corners).
  Plane p(7, 7, 10.0f);
  for (int j = 1; j <= 7; ++j)
    for (int i = 1; i <= 7; ++i) {
      p.sxx(i, j) = 50.0f * i;
      p.syy(i, j) = 20.0f * j;
    }
  p.dep(4, 4) = 0.0f;   // land: (3,4), (5,4), (4,3), (4,5) have one land side
  p.dep(2, 7) = -1.0f;  // land on the edge row
  p.dep(1, 6) = -1.0f;  // with (2,7): cell (1,7) has two land sides, (2,6) two
  p.dep(6, 1) = 0.005f; // shallower than 0.01 m: no force
  p.force();
  const real cap = 0.0005f * std::sqrt(200.0f);
  const real free = std::sqrt(5.0f * 5.0f + 2.0f * 2.0f);
  struct Case {
    int i, j;
    real mag;
  };
  const std::vector<Case> cases{
      {3, 4, cap}, {5, 4, cap}, {4, 3, cap}, {4, 5, cap},          // one land side
      {3, 3, cap}, {5, 5, cap},                                    // land at one corner only
      {1, 7, cap / 2}, {2, 6, cap / 2},                            // two land sides
      {4, 4, 0.0f}, {6, 1, 0.0f},                                  // land, too shallow
      {7, 7, free}, {1, 1, free}, {7, 1, free},                    // edges: no land counted
  };
  for (const Case& c : cases)
    EXPECT_NEAR(std::hypot(p.fx(c.i, c.j), p.fy(c.i, c.j)), c.mag, 1e-5 * (1 + c.mag)) << c.i << "," << c.j;
  // A force already below the cap stays unchanged.
  Plane q(3, 3, 10.0f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) q.sxx(i, j) = 0.001f * i;
  q.dep(3, 3) = 0.0f;
  q.force();
  EXPECT_NEAR(q.fx(2, 2), -1e-4f, 1e-9);
}

TEST(WaveForce, SecondViewAddsAndFirstViewTurns) {
  Plane p(3, 4, 10.0f);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) {
      p.fx(i, j) = static_cast<real>(10 * i + j);
      p.fy(i, j) = -static_cast<real>(10 * i + j);
    }
  wave_force_turn(3, 4, p.fx, p.fy);
  EXPECT_EQ(p.fx(1, 1), -34.0f);
  EXPECT_EQ(p.fx(2, 2), -23.0f);
  EXPECT_EQ(p.fy(3, 4), 11.0f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) p.sxx(i, j) = 0.1f * 10.0f * (i - 0.5f);
  p.force(true);
  EXPECT_NEAR(p.fx(1, 1), -34.1f, 1e-4);
}

TEST(WaveForce, MomentumBalanceOfShoalingWaveOnPlaneBeach) {
  // A 0.5 m, 10 s wave, normally incident on a 1:50 plane from 10 m to 3 m (10 m cells), no
  // breaking. The stresses come from one-bin spectra of the linearly shoaled height; the forcing
  // integrated over the interior columns must equal the drop of the linear-theory stress
  // S = g (H^2/16) (2n - 1/2) across the beach, and point towards the sea everywhere.
  const double period = 10.0, h0 = 0.5;
  const int n = 36, m = 5;
  Plane p(n, m, 10.0f);
  Array3<real> spec(m, 1, 1), kcell(m, 1, 1);
  Array1<real> cosd(1), sind(1);
  cosd(1) = 1.0f;
  sind(1) = 0.0f;
  std::vector<double> s_lin(n + 1);
  for (int i = 1; i <= n; ++i) {
    const double d = 10.0 - 10.0 * (i - 1) / 50.0;  // 10 m at the first column, 3 m at the last
    const double hgt = wavetest::lin_shoal(h0, 10.0, d, period);
    const double k = wavetest::lin_wavenumber(period, d);
    s_lin[i] = kGrav * hgt * hgt / 16.0 * (2.0 * wavetest::lin_n(k * d) - 0.5);
    for (int j = 1; j <= m; ++j) {
      p.dep(i, j) = static_cast<real>(d);
      spec(j, 1, 1) = static_cast<real>(hgt * hgt / 16.0);
      kcell(j, 1, 1) = static_cast<real>(k);
    }
    wave_rs_column(i, i, m, 1, 1, 1, g, false, p.dep, spec, kcell, cosd, sind, p.sxx, p.sxy, p.syy);
  }
  EXPECT_NEAR(wavetest::lin_n(wavetest::lin_wavenumber(period, 10.0) * 10.0), 0.874, 1e-3);
  EXPECT_NEAR(wavetest::lin_n(wavetest::lin_wavenumber(period, 3.0) * 3.0), 0.960, 1e-3);
  p.force();
  for (int j = 1; j <= m; ++j) {
    double sum = 0;
    for (int i = 2; i <= n - 1; ++i) {
      EXPECT_LT(p.fx(i, j), 0.0f) << i;
      sum += p.fx(i, j) * 10.0;
    }
    const double drop = 0.5 * (s_lin[1] + s_lin[2]) - 0.5 * (s_lin[n - 1] + s_lin[n]);
    EXPECT_NEAR(sum, drop, 0.03 * std::fabs(drop)) << "row " << j;
  }
}

}  // namespace
