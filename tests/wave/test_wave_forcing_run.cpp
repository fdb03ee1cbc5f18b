// Radiation stresses, wave forcing and set-up of whole wave-only runs, checked against linear
// theory: a flat bed carries uniform stresses and no force; on a plane slope without breaking the
// force integrates to the change of Sxx = g E (2n - 1/2) (Longuet-Higgins and Stewart 1964); on a
// beach the mean level is drawn down seaward of the surf zone and raised in it (Longuet-Higgins
// and Stewart 1962; Bowen, Inman and Simmons 1968), and the force beside land stays limited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/testutil.hpp"
#include "wave/wave_linear.hpp"
#include "wave/wave_run.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using wavetest::depth_by_column;
using wavetest::narrow_spectrum;

// A simulation file that asks for the model data file "results_out.h5".
const char* const kXmdf = "TAV-WAVE  0.0 0.0 0.0\nXMDF  results.h5\n";

class WaveForcingRun : public wavetest::WaveRun {
 protected:
  // The first step of a dataset of the model data file; every value finite.
  std::vector<float> step(const std::string& name, int components) const {
    std::vector<float> v;
    std::vector<double> times;
    EXPECT_TRUE(wavetest::read_step(dir.file("results_out.h5"), name, 1, components, v, times)) << name;
    for (float x : v) EXPECT_TRUE(std::isfinite(x)) << name;
    return v;
  }
  std::string file(const std::string& name) const { return tavtest::read_file(dir.file(name)); }
  // A text output holds numbers only: no field of asterisks, no NaN or infinity.
  void expect_numbers(const std::string& name) const {
    const std::string t = file(name);
    ASSERT_FALSE(t.empty()) << name;
    EXPECT_EQ(t.find('*'), std::string::npos) << name;
    for (const char* bad : {"nan", "NaN", "inf"}) EXPECT_EQ(t.find(bad), std::string::npos) << name;
  }
};

// Radiation-stress ratio Sxx / (g E) = 2n - 1/2 of a wave of period t along the march at depth d.
double sxx_factor(double t, double d) { return 2.0 * wavetest::lin_n(wavetest::lin_wavenumber(t, d) * d) - 0.5; }

TEST_F(WaveForcingRun, AFlatBedHasUniformStressesAndNoForce) {
  run({{"irs", 1}, {"ixmdf", 1}}, depth_by_column(40, 5, 10, [](int) { return 10.0; }), narrow_spectrum(0.5), kXmdf);
  const std::vector<float> f = step("RadStress", 2);
  ASSERT_EQ(f.size(), 2u * 40 * 5);
  for (std::size_t k = 0; k < f.size(); ++k) EXPECT_LE(std::fabs(f[k]), 1e-5f) << k;
}

// A 1:50 plane from 10 m to 3 m, 0.5 m at 10 s, no breaking: the force summed over the interior
// columns equals the drop of Sxx between the two ends, S from the march's own heights and linear
// n (0.874 at 10 m, 0.960 at 3 m), and points towards the sea in every interior column.
TEST_F(WaveForcingRun, TheForceOnAShoalingSlopeBalancesTheStressChange) {
  const auto depth = [](int i) { return 10.0 - 0.2 * (i - 1); };
  const int n = 36, mid = 3;
  run({{"irs", 1}, {"ixmdf", 1}, {"ibk", 1}}, depth_by_column(n, 5, 10, depth), narrow_spectrum(0.5), kXmdf);
  const std::vector<float> f = step("RadStress", 2), h = step("Height", 1), brk = step("Breaking_Dissipation", 1);
  ASSERT_EQ(h.size(), 5u * n);
  const auto cell = [&](int i) { return static_cast<std::size_t>(i - 1 + (mid - 1) * n); };
  EXPECT_NEAR(wavetest::lin_n(wavetest::lin_wavenumber(10, 10) * 10), 0.874, 0.001);
  EXPECT_NEAR(wavetest::lin_n(wavetest::lin_wavenumber(10, 3) * 3), 0.960, 0.001);
  const auto s = [&](int i) { return wavetest::kGrav * h[cell(i)] * h[cell(i)] / 16 * sxx_factor(10, depth(i)); };
  double sum = 0;
  for (int i = 1; i <= n; ++i) ASSERT_EQ(brk[cell(i)], 0.0f) << i;
  for (int i = 2; i <= n - 1; ++i) {
    EXPECT_LT(f[2 * cell(i)], 0.0f) << i;
    sum += f[2 * cell(i)] * 10.0;
  }
  const double expect = 0.5 * (s(1) + s(2)) - 0.5 * (s(n - 1) + s(n));
  ASSERT_LT(expect, -0.01);
  EXPECT_NEAR(sum, expect, 0.03 * std::fabs(expect));
}

// The first `count` numbers of a field file after its size line and its stamp line; the rows of
// the file run from the last input row to the first.
std::vector<double> first_block(const std::string& text, int count) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> v;
  double x = 0;
  while (static_cast<int>(v.size()) < count && in >> x) v.push_back(x);
  return v;
}

// A 1:50 beach from 6 m to land, 1 m at 8 s, set-up on (irs 2).
TEST_F(WaveForcingRun, SetUpOnABeachFallsSeawardOfTheSurfAndRisesInIt) {
  const auto depth = [](int i) { return 6.0 - 0.2 * (i - 1); };
  const int ni = 40, nj = 5;
  run({{"irs", 2}, {"ibk", 1}}, depth_by_column(ni, nj, 10, depth), narrow_spectrum(1.0, 18, 0.125));
  expect_numbers("radstress");
  expect_numbers("setup.wav");
  const std::vector<double> eta = first_block(file("setup.wav"), ni * nj), brk = first_block(file("break"), ni * nj),
                            force = first_block(file("radstress"), 2 * ni * nj);
  ASSERT_EQ(eta.size(), static_cast<std::size_t>(ni * nj));
  ASSERT_EQ(brk.size(), eta.size());
  ASSERT_EQ(force.size(), 2 * eta.size());
  const auto cell = [&](int i, int j) { return static_cast<std::size_t>((nj - j) * ni + i - 1); };
  int first_break = ni + 1;
  for (int i = ni; i >= 1; --i)
    if (brk[cell(i, 3)] == 1) first_break = i;
  ASSERT_LT(first_break, ni) << "the waves never break";
  ASSERT_GT(first_break, 2);
  double top = -1;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const double e = eta[cell(i, j)], d = depth(i);
      if (d <= 0.01) continue;
      if (i < first_break) {
        EXPECT_LE(e, 0.0) << i << " " << j;
        EXPECT_GE(e, -0.058) << i << " " << j;  // set-down at breaking -H^2 k / (8 sinh 2kh)
      }
      if (d > 2.0) {
        EXPECT_LE(e, 0.01) << i << " " << j;
      }
      if (d <= 1.5) {
        EXPECT_GT(e, 0.0) << i << " " << j;
        top = std::max(top, e);
      }
    }
  // Above 1 cm and below the shoreline set-up of a saturated surf zone, K h_b with
  // K = 3 gamma^2 / (8 + 3 gamma^2) = 0.186 for gamma 0.78.
  EXPECT_GT(top, 0.01);
  EXPECT_LE(top, 0.30);

  // Beside land the force is limited to 0.0005 sqrt(dx^2 + dy^2) per land cell; dry cells have none.
  const double lim = 0.0005 * std::sqrt(200.0);
  const auto land = [&](int i) { return depth(std::clamp(i, 1, ni)) <= 0.0; };
  bool beside = false;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const double f = std::hypot(force[2 * cell(i, j)], force[2 * cell(i, j) + 1]);
      if (depth(i) < 0.01) {
        EXPECT_EQ(f, 0.0) << i << " " << j;
      } else if (land(i + 1) || land(i - 1)) {
        beside = true;
        EXPECT_LE(f, lim * 1.0001) << i << " " << j;  // one land cell at its side
      }
    }
  EXPECT_TRUE(beside);
}

// The surface roller (ibk 2, iroll 1) adds its momentum flux where the waves break: the forcing
// of the beach changes in the surf zone and stays as it was seaward of it.
TEST_F(WaveForcingRun, TheRollerChangesTheForceInTheSurfZoneOnly) {
  const auto depth = [](int i) { return 6.0 - 0.2 * (i - 1); };
  const int ni = 40, nj = 5, mid = 3;
  std::vector<double> force[2];
  std::vector<double> diss;
  for (int roll : {0, 1}) {
    SetUp();
    run({{"irs", 1}, {"ibk", 2}, {"iroll", roll}}, depth_by_column(ni, nj, 10, depth), narrow_spectrum(1.0, 18, 0.125));
    expect_numbers("radstress");
    force[roll] = first_block(file("radstress"), 2 * ni * nj);
    diss = first_block(file("break"), ni * nj);
  }
  const auto cell = [&](int i) { return static_cast<std::size_t>((nj - mid) * ni + i - 1); };
  int first_break = ni + 1;
  for (int i = ni; i >= 1; --i)
    if (diss[cell(i)] < 0) first_break = i;
  ASSERT_LT(first_break, 31) << "no breaking dissipation";
  for (int i = 1; i <= first_break - 2; ++i) EXPECT_EQ(force[1][2 * cell(i)], force[0][2 * cell(i)]) << i;
  bool changed = false;
  for (int i = first_break; i <= 30; ++i) changed = changed || force[1][2 * cell(i)] != force[0][2 * cell(i)];
  EXPECT_TRUE(changed);
}

}  // namespace
