// The incident spectrum of a record through whole wave runs: heights against 4 sqrt(m0) worked by
// hand, the depth cap, the fast mode, the trimming and grouping of the frequency bins (energy
// kept), the light-wind rule; and the grouping by threes alone on a table of lists.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "wave/wave_fixture.hpp"
#include "wave/wave_incident.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::run_tav;
using tavtest::TempDir;
using wavetest::contains;

// A spectrum file of nf frequencies f0, f0 + df, ... and nd directions, one record with the wind
// given and energies e(k, d) (frequency bin k, direction bin d, from 1).
std::string spectrum(int nf, int nd, double f0, double df, const std::string& wind,
                     const std::function<double(int, int)>& e) {
  std::string t = std::to_string(nf) + " " + std::to_string(nd) + "\n";
  for (int k = 1; k <= nf; ++k) t += " " + std::to_string(f0 + df * (k - 1));
  t += "\n1 " + wind + " 0.0 0.0\n";
  for (int k = 1; k <= nf; ++k) {
    for (int d = 1; d <= nd; ++d) t += " " + std::to_string(e(k, d));
    t += "\n";
  }
  return t;
}

// The first number after `label` in the output (NaN when absent).
double after(const std::string& out, const std::string& label) {
  const std::size_t p = out.find(label);
  if (p == std::string::npos) return std::nan("");
  return std::stod(out.substr(p + label.size()));
}

struct DeckRun {
  int status;
  std::string out;
};

DeckRun run_deck(const std::string& options, double depth, const std::string& spec) {
  TempDir dir;
  dir.write("options.std", options);
  dir.write("dep.in", wavetest::depth_file(4, 3, 10, depth, "10"));
  dir.write("spec.in", spec);
  dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\n");
  auto r = run_tav("x.sim", dir.path().string());
  return {r.status, r.output};
}

// One bin of 10 m^2/(Hz rad) at 0.10 Hz, 35 bins of 5 degrees, 0.01 Hz bins:
// Hs = 4 sqrt(5 pi/180 x 10 x 0.01) = 0.37367 m.
double one_bin(int k, int d) { return k == 6 && d == 18 ? 10.0 : 0.0; }

TEST(WaveIncident, HeightOfOneBinAndItsDepthCap) {
  const double hs = 4.0 * std::sqrt(5.0 * M_PI / 180.0 * 10.0 * 0.01);
  struct Case {
    double depth, expect;
  };
  for (const Case& c : std::array<Case, 2>{{{5.0, hs}, {0.3, 0.78 * 0.3}}}) {
    DeckRun r = run_deck("0 0 0 0 0\n", c.depth, spectrum(20, 35, 0.05, 0.01, "0.0 0.0", one_bin));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(after(r.out, "Check 4*sqrt(E) ="), c.expect, 1e-4) << c.depth << "\n" << r.out;
  }
  EXPECT_NEAR(hs, 0.3737, 1e-4);
}

TEST(WaveIncident, FastModeKeepsTheHeight) {
  DeckRun r = run_deck("-1 0 0 0 0\n", 5.0, spectrum(20, 35, 0.05, 0.01, "8.0 0.0", one_bin));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "* FAST MODE SELECTED *\n")) << r.out;
  EXPECT_EQ(after(r.out, "New Total Direction Bins ="), 7);
  const double orig = after(r.out, "Original 4*sqrt(E) :");
  EXPECT_NEAR(orig, 0.37367, 1e-4);
  EXPECT_NEAR(after(r.out, "Check 4*sqrt(E) ="), orig, 1e-3 * orig) << r.out;
}

// 25 frequencies 0.05..0.29 Hz, peak at bin 10; the three lowest and four highest bins under 5 %.
double tails(int k, int d) {
  if (d < 17 || d > 19) return 0.0;
  if (k <= 3) return 0.04;
  if (k >= 22) return 0.03;
  return k == 10 ? 2.0 : 0.5 + 0.05 * k;
}

TEST(WaveIncident, TailsFoldIntoThePeakAndBinsGroupByThrees) {
  DeckRun r = run_deck("0 0 0 0 0\n", 5.0, spectrum(25, 35, 0.05, 0.01, "0.0 0.0", tails));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "Renew frequency bin ="), 18) << r.out;
  EXPECT_EQ(after(r.out, "New group total frequency bin ="), 6);
  const std::size_t group = r.out.find("New group total frequency bin =");
  EXPECT_EQ(after(r.out.substr(group), "New Peak Index="), 3);
  const double orig = after(r.out, "Original 4*sqrt(E) :");
  EXPECT_NEAR(after(r.out, "Check 4*sqrt(E) ="), orig, 1e-3 * orig) << r.out;
}

TEST(WaveIncident, LightWindOnACalmBoundaryBlowsAtFourMetresPerSecond) {
  DeckRun r = run_deck("0 0 0 0 0\n", 5.0, spectrum(20, 35, 0.05, 0.01, "1.5 0.0", [](int, int) { return 0.0; }));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "m, wind speed,dirs ="), 4.0) << r.out;
}

// Grouping by threes on evenly spaced lists keeps the energy sum S df and the peak in its group.
TEST(WaveIncident, GroupingByThreesKeepsTheEnergy) {
  struct Case {
    int n, p, groups, newp;
  };
  const std::array<Case, 4> cases{{{18, 7, 6, 3}, {19, 9, 6, 3}, {20, 8, 7, 3}, {21, 3, 7, 1}}};
  for (const Case& c : cases) {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave_size(1, 1);
    WaveSpecVars::State& sp = wave_spc.state;
    sp.wave_nfreq = c.n;
    sp.wave_ndir = 2;
    sp.wave_spc_in.fill(0);
    for (int k = 1; k <= c.n; ++k) {
      sp.wave_freq(k) = 0.05f + 0.01f * static_cast<float>(k - 1);
      sp.wave_spc_in(k, 1) = k == c.p ? 3.0f : 1.0f + 0.1f * static_cast<float>(k);
      sp.wave_spc_in(k, 2) = 0.5f;
      sp.wave_spec1d(k) = sp.wave_spc_in(k, 1) + 0.5f;
    }
    wave_freq_widths();
    double before = 0, after_sum = 0;
    for (int k = 1; k <= c.n; ++k) before += sp.wave_spec1d(k) * sp.wave_dfreq(k);
    int p = c.p;
    wave_group_threes(p);
    wave_freq_widths();
    double e = 0;
    for (int k = 1; k <= sp.wave_nfreq; ++k) {
      after_sum += sp.wave_spec1d(k) * sp.wave_dfreq(k);
      e += (sp.wave_spc_in(k, 1) + sp.wave_spc_in(k, 2)) * sp.wave_dfreq(k);
    }
    EXPECT_EQ(sp.wave_nfreq, c.groups) << c.n << " " << c.p;
    EXPECT_EQ(p, c.newp) << c.n << " " << c.p;
    EXPECT_NEAR(after_sum, before, 1e-5 * before) << c.n << " " << c.p;
    EXPECT_NEAR(e, before, 1e-5 * before) << c.n << " " << c.p;
  }
  tavtest::reset_modules();
}

// The error-function breaking law (code 4) gives way to the explicit law under a wind above
// 10 m/s or a wind field, and the named breaking switch follows within the same cycle; a light
// wind keeps it.
TEST(WaveIncident, StrongWindTurnsTheBreakingLawExplicit) {
  struct Case {
    float wind;
    bool erf_after;
  };
  for (const Case& c : std::array<Case, 2>{{{12.0f, false}, {3.0f, true}}}) {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave_size(3, 3);
    WaveVars::Settings& o = wave.settings;
    o.wave_grav = 9.806f;
    o.wave_pi = 3.1415927f;
    o.wave_halfpi = 1.5707964f;
    o.wave_twopi = 6.2831855f;
    o.wave_deg2rad = 0.017453292f;
    o.iwvbk = 4;
    wave_name_options();
    ASSERT_TRUE(o.sw.break_erf);
    wave_grid.state.ni = wave_grid.state.nj = 3;
    WaveSpecVars::State& sp = wave_spc.state;
    sp.wave_nfreq = 10;
    sp.wave_ndir = 5;
    sp.wave_bin1 = 1;
    sp.wave_dtheta = 30.0f * o.wave_deg2rad;
    for (int k = 1; k <= sp.wave_nfreq; ++k) {
      sp.wave_freq(k) = 0.05f + 0.01f * static_cast<float>(k - 1);
      sp.wave_spc_in(k, 3) = k == 5 ? 1.0f : 0.1f;
    }
    for (int d = 1; d <= sp.wave_ndir; ++d) sp.wave_theta(d) = static_cast<float>(d) * sp.wave_dtheta - o.wave_halfpi;
    wave_freq_widths();
    sp.wave_hs_in = 0.5f;
    sp.wave_wind_speed = c.wind;
    wave_incident_freqs();
    EXPECT_EQ(o.sw.break_erf, c.erf_after) << c.wind;
    EXPECT_EQ(o.iwvbk, c.erf_after ? 4 : 2) << c.wind;
  }
  tavtest::reset_modules();
}

}  // namespace
