// Surface roller solver: the steady roller against its analytic value, the transport terms of the
// three schemes worked by hand, the iteration control with its sweep lines and divergence, the
// depth taper of the forces, the small-grid guard, and the roller datasets of the wave model data
// file with their failures.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "coupling/roller_solve.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using tavtest::count;

// A wave grid of ni x nj points, uniform spacing d [m], with every field the solve reads.
struct WaveGrid {
  int ni, nj;
  Array2<real> h, hgt, ex, ey, u, v, diss, strx, stry;
  Array1<real> xc, yc, dx, dy;
  WaveGrid(int ni_, int nj_, real d) : ni(ni_), nj(nj_) {
    for (Array2<real>* a : {&h, &hgt, &ex, &ey, &u, &v, &diss, &strx, &stry}) a->resize(ni, nj);
    xc.resize(ni);
    dx.resize(ni);
    yc.resize(nj);
    dy.resize(nj);
    for (int i = 1; i <= ni; ++i) xc(i) = d * (i - 0.5f);
    for (int j = 1; j <= nj; ++j) yc(j) = d * (j - 0.5f);
    dx.fill(d);
    dy.fill(d);
  }
  RollerWaveFields fields() { return {h, hgt, ex, ey, u, v, diss, strx, stry}; }
};

// One step of a dataset of the "Dataset" group of a data file, with the dataset's times.
bool read_step(const std::string& file, const std::string& name, int step, int components, std::vector<float>& values,
               std::vector<double>& times) {
  DataFile f;
  DataGroup g;
  if (datafile_open(file, true, f) < 0 || group_open(f, "Dataset/" + name, g) < 0) return false;
  int n = 0, steps = 0;
  if (dset_num_values(g.id(), n) < 0 || dset_num_times(g.id(), steps) < 0) return false;
  values.assign(static_cast<std::size_t>(n * components), 0.0f);
  times.assign(static_cast<std::size_t>(steps), 0.0);
  if (dset_read_times(g.id(), steps, times) < 0) return false;
  return (components == 1 ? dset_read_scalar_step(g.id(), step, n, values)
                          : dset_read_vector_step(g.id(), step, n, 2, values)) >= 0;
}

class RollerSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("log.txt");
    env.grav = 9.81f;
    env.rhow = 1025.0f;
    env.hdry = 0.05f;
  }
  void TearDown() override {
    diag_log_close();
    tavtest::reset_modules();
  }
  // roller_check with the roller on, then one solve; the console it wrote.
  std::string solve(WaveGrid& g, bool* converged = nullptr) {
    roller.settings.on = true;
    tavtest::Console con;
    roller_check(g.xc, g.yc, g.dx, g.dy);
    const bool ok = roller_solve(g.fields(), env);
    if (converged) *converged = ok;
    return con.text();
  }
  tavtest::TempDir dir;
  RollerSolveEnv env;
};

// A beach-free strip of 1 m water with waves along J, no current and a breaking dissipation of
// 10 W/m^2 everywhere: the balance e Dw = g beta R / c with nothing transported along I gives
// R = e Dw c / (g beta) = 10 x 3.1321 / 0.981 = 31.93 at every point the sweeps update, whatever
// the scheme; the roller dissipation then equals Dw, and the uniform stress has no force.
struct SchemeCase {
  int scheme;
  const char* name;
};
class RollerSteady : public RollerSolve, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(RollerSteady, InteriorReachesTheAnalyticRoller) {
  WaveGrid g(6, 8, 10.0f);
  g.h.fill(1.0f);
  g.hgt.fill(0.5f);
  g.ey.fill(1.0f);
  g.diss.fill(10.0f);
  roller.settings.scheme = GetParam().scheme;
  env.xmdf = true;
  env.file = dir.file("beach_out.h5");
  bool ok = false;
  const std::string out = solve(g, &ok);
  ASSERT_TRUE(ok) << out;
  const real expect = 10.0f * std::sqrt(9.81f) / (9.81f * 0.1f);
  EXPECT_NEAR(expect, 31.93f, 0.005f);
  for (int j = 1; j <= g.nj; ++j)
    for (int i = 1; i <= g.ni; ++i) {
      const bool swept = i > 1 && i < g.ni;
      EXPECT_NEAR(roller.state.en(i, j), swept ? expect : 0.0f, 0.02f) << i << "," << j;
      EXPECT_NEAR(roller.work.diss(i, j), swept ? 10.0f : 0.0f, 0.01f) << i << "," << j;
      EXPECT_NEAR(g.diss(i, j), swept ? 20.0f : 10.0f, 0.01f) << i << "," << j;
      EXPECT_NEAR(roller.work.fx(i, j), 0.0f, 1e-5f);
      EXPECT_NEAR(roller.work.fy(i, j), 0.0f, 1e-5f);
      EXPECT_NEAR(g.stry(i, j), 0.0f, 1e-5f);
    }
  // The datasets: half of R as the energy, never negative and zero on the first and last I
  // columns; the total dissipation; one step at time 0.
  std::vector<float> e, d;
  std::vector<double> t;
  ASSERT_TRUE(read_step(env.file, "Roller_Energy", 1, 1, e, t));
  ASSERT_TRUE(read_step(env.file, "Dissipation", 1, 1, d, t));
  ASSERT_EQ(e.size(), 48u);
  EXPECT_EQ(t, std::vector<double>{0.0});
  for (int j = 1; j <= g.nj; ++j)
    for (int i = 1; i <= g.ni; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1 + (j - 1) * g.ni);
      EXPECT_FLOAT_EQ(e[k], 0.5f * roller.state.en(i, j));
      EXPECT_GE(e[k], 0.0f);
      if (i == 1 || i == g.ni) {
        EXPECT_EQ(e[k], 0.0f);
      }
      EXPECT_FLOAT_EQ(d[k], g.diss(i, j));
    }
  EXPECT_TRUE(contains(out, "*** Starting Roller ****")) << out;
  EXPECT_TRUE(contains(out, "Iteration  Error")) << out;
  EXPECT_TRUE(contains(out, "*** Roller Finished ****")) << out;
}

INSTANTIATE_TEST_SUITE_P(Schemes, RollerSteady,
                         ::testing::Values(SchemeCase{kRollerUpwind1, "Upwind1"}, SchemeCase{kRollerLax, "Lax"},
                                           SchemeCase{kRollerUpwind2, "Upwind2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing breaking and no roller left from before: every gain is zero, sweep 1 reports 0, sweep
// 20 is accepted, no force and the dissipation unchanged.
TEST_F(RollerSolve, NoBreakingGivesNoRoller) {
  WaveGrid g(5, 4, 10.0f);
  g.h.fill(2.0f);
  g.hgt.fill(1.0f);
  g.ex.fill(0.6f);
  g.ey.fill(0.8f);
  g.strx.fill(0.25f);
  const std::string out = solve(g);
  const auto lines = tavtest::split_lines(out);
  std::vector<std::string> sweeps;
  for (const std::string& l : lines)
    if (l.size() == 21 && l.compare(0, 3, "   ") == 0 && l[17] == 'E') sweeps.push_back(l);
  EXPECT_EQ(sweeps, (std::vector<std::string>{"      1     0.000E+00", "     20     0.000E+00"})) << out;
  for (int j = 1; j <= g.nj; ++j)
    for (int i = 1; i <= g.ni; ++i) {
      EXPECT_EQ(roller.work.fx(i, j), 0.0f);
      EXPECT_EQ(roller.work.fy(i, j), 0.0f);
      EXPECT_EQ(g.strx(i, j), 0.25f);
      EXPECT_EQ(g.diss(i, j), 0.0f);
    }
}

// A roller left by an earlier solve decaying with nothing feeding it, at a rate of 1.5 % per
// sweep (dt g beta / c = Cr d beta / h = 0.5 x 1 x 0.03 / 1): the error never settles within 1 %
// of the reference and stays above the tolerance, so the solve runs all 1000 sweeps and writes
// the lines of 1, 50, 100, ... 1000 and one with the count 1001. With beta negative the roller
// grows instead: the error of sweep 50 exceeds that of sweep 1 and the solve gives up.
struct DecayCase {
  real beta;
  bool converges;
  std::vector<int> lines;
};
class RollerSweeps : public RollerSolve, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(RollerSweeps, LinesAndDivergence) {
  const DecayCase& c = GetParam();
  WaveGrid g(3, 2, 1.0f);
  g.h.fill(1.0f);
  g.hgt.fill(1.0f);
  g.diss.fill(3.0f);
  g.strx.fill(0.5f);
  roller.settings.on = true;
  roller.settings.diss_coef = c.beta;
  env.xmdf = true;
  env.file = dir.file("run_out.h5");
  {
    tavtest::Console quiet;
    roller_check(g.xc, g.yc, g.dx, g.dy);
  }
  roller.state.en.fill(1.0e6f);
  g.diss.fill(0.0f);  // nothing feeds the roller
  g.diss(1, 1) = 3.0f;
  g.ex.fill(0.0f);
  tavtest::Console con;
  const bool ok = roller_solve(g.fields(), env);
  const std::string out = con.text();
  EXPECT_EQ(ok, c.converges);
  std::vector<int> seen;
  for (const std::string& l : tavtest::split_lines(out))
    if (l.size() == 21 && l.compare(0, 3, "   ") == 0 && l[17] == 'E') seen.push_back(std::stoi(l.substr(3, 4)));
  EXPECT_EQ(seen, c.lines) << out;
  if (c.converges) {
    EXPECT_TRUE(contains(out, "*** Roller Finished ****"));
    EXPECT_TRUE(std::filesystem::exists(env.file));
    return;
  }
  // The warning, and the wave grid left as it was: no roller dissipation, no force, no dataset.
  EXPECT_TRUE(contains(out, "WARNING: Roller Model Divergent\n  Roller Stresses Ignored\n*** Roller Finished ****\n")) << out;
  EXPECT_EQ(count(out, "*** Roller Finished ****"), 1u);
  EXPECT_EQ(g.diss(1, 1), 3.0f);
  EXPECT_EQ(g.diss(2, 1), 0.0f);
  EXPECT_EQ(g.strx(2, 1), 0.5f);
  EXPECT_EQ(roller.work.fx(2, 1), 0.0f);
  EXPECT_FALSE(std::filesystem::exists(env.file));
  EXPECT_GT(roller.state.en(2, 1), 1.0e6f);  // the last sweep's roller stays
}

std::vector<int> all_sweep_lines() {
  std::vector<int> n{1};
  for (int k = 50; k <= 1000; k += 50) n.push_back(k);
  n.push_back(1001);
  return n;
}

INSTANTIATE_TEST_SUITE_P(Control, RollerSweeps,
                         ::testing::Values(DecayCase{0.03f, true, all_sweep_lines()},
                                           DecayCase{-0.03f, false, {1, 50}}));

// The depth taper of the forces: none at a depth of at most hr = max(5 hdry, 0.05 m), full from
// 2 hr, half at 1.5 hr. The roller R = a xc along the waves (ex = 1) on points with no wave (so
// the sweeps keep it) has the force -a per unit area everywhere before the taper.
struct TaperCase {
  real hdry;
  real depth[5];
  real weight[5];
};
class RollerTaper : public RollerSolve, public ::testing::WithParamInterface<TaperCase> {};

TEST_P(RollerTaper, ForceFollowsTheDepth) {
  const TaperCase& c = GetParam();
  env.hdry = c.hdry;
  WaveGrid g(4, 5, 10.0f);
  g.ex.fill(1.0f);
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 4; ++i) g.h(i, j) = c.depth[j - 1];
  roller.settings.on = true;
  {
    tavtest::Console quiet;
    roller_check(g.xc, g.yc, g.dx, g.dy);
  }
  const real a = 2.0f;
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 4; ++i) roller.state.en(i, j) = a * g.xc(i);
  tavtest::Console con;
  ASSERT_TRUE(roller_solve(g.fields(), env));
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 4; ++i) {
      EXPECT_NEAR(roller.work.fx(i, j), -a * c.weight[j - 1] / 1025.0f, 1e-7f) << i << "," << j;
      EXPECT_EQ(roller.work.fy(i, j), 0.0f);
      EXPECT_FLOAT_EQ(g.strx(i, j), roller.work.fx(i, j));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, RollerTaper,
                         ::testing::Values(TaperCase{0.05f, {0.1f, 0.25f, 0.375f, 0.5f, 2.0f}, {0, 0, 0.5f, 1, 1}},
                                           TaperCase{0.005f, {0.02f, 0.05f, 0.075f, 0.1f, 1.0f}, {0, 0, 0.5f, 1, 1}}));

// One sweep on a tiny grid, worked by hand: dt 0.1, no source and no dissipation, so that the
// gain of a point is -0.1 (TI + TJ) from the values the sweep has reached.
struct SweepCase {
  const char* name;
  int scheme;
  int ni, nj;
  std::vector<real> dxf, dyf, dxc;
  real u, v;
  std::vector<real> r;       // I fastest
  std::vector<int> idle;     // points (1-based, I fastest) with no roller
  std::vector<real> expect;  // R after the sweep, I fastest
};

class RollerSweepKernel : public ::testing::TestWithParam<SweepCase> {};

TEST_P(RollerSweepKernel, OneSweepByHand) {
  const SweepCase& c = GetParam();
  // The sweep's fields are stored J first.
  Array2<int> act(c.nj, c.ni);
  Array2<real> cel(c.nj, c.ni), u(c.nj, c.ni), v(c.nj, c.ni), dw(c.nj, c.ni), r(c.nj, c.ni), rd(c.nj, c.ni);
  Array1<real> dxf(c.ni), dyf(c.nj), dxc(c.ni), dyc(c.nj);
  const RollerField<real> rf(r), rdf(rd);
  auto at = [&](int k) { return std::pair{(k - 1) % c.ni + 1, (k - 1) / c.ni + 1}; };  // point k, I fastest
  act.fill(1);
  const RollerField<int> actf(act);
  for (int k : c.idle) actf(at(k).first, at(k).second) = 0;
  cel.fill(1.0f);
  u.fill(c.u);
  v.fill(c.v);
  rd.fill(7.0f);
  for (int i = 1; i <= c.ni; ++i) {
    dxf(i) = c.dxf[i - 1];
    dxc(i) = c.dxc.empty() ? 1.0f : c.dxc[i - 1];
  }
  for (int j = 1; j <= c.nj; ++j) {
    dyf(j) = c.dyf[j - 1];
    dyc(j) = 1.0f;
  }
  for (int k = 1; k <= c.ni * c.nj; ++k) rf(at(k).first, at(k).second) = c.r[k - 1];
  RollerSweep s;
  s.ni = c.ni;
  s.nj = c.nj;
  s.dt = 0.1f;
  s.grav_beta = 0.0f;
  s.eff = 1.0f;
  s.dxf = dxf;
  s.dyf = dyf;
  s.dxc = dxc;
  s.dyc = dyc;
  s.act = act;
  s.c = cel;
  s.u = u;
  s.v = v;
  s.dw = dw;
  s.r = r;
  s.rdiss = rd;
  const real sum = roller_sweep(s, c.scheme);
  real gains = 0.0f;
  for (int k = 1; k <= c.ni * c.nj; ++k) {
    EXPECT_NEAR(rf(at(k).first, at(k).second), c.expect[k - 1], 1e-5f) << "point " << k;
    const real g = c.expect[k - 1] - c.r[k - 1];
    gains += g * g;
  }
  EXPECT_NEAR(sum, gains, 1e-6f);
  // Points without a roller keep their R and roller dissipation; the others had none (R g beta
  // = 0); the I ends are never visited.
  for (int k : c.idle) EXPECT_EQ(rdf(at(k).first, at(k).second), 7.0f);
  EXPECT_EQ(rdf(1, 1), 7.0f);
  EXPECT_EQ(rdf(c.ni, 1), 7.0f);
  if (c.idle.empty()) {
    EXPECT_EQ(rdf(2, 1), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RollerSweepKernel,
    ::testing::Values(
        // Second-order upwind along I, u > 0: point 2 takes the first-order term over dxf(2),
        // (2 - 1) / 2; points 3 and 4 the three-point term over 2 dxf(i) with the new values,
        // (9 - 4 x 1.95 + 1) / 6 and (12 - 4 x 2.963333 + 1.95) / 8.
        SweepCase{"Upwind2ForwardI", kRollerUpwind2, 5, 1, {1, 2, 3, 4, 4}, {1}, {}, 1.0f, 0.0f,
                  {1, 2, 3, 4, 5}, {}, {1, 1.95f, 2.9633333f, 3.9737916f, 5}},
        // u < 0 (F = -R): points 2 and 3 take the three-point term over 2 dxf(i), (6 - 12 + 4) / 4
        // and (9 - 16 + 5) / 6; point 4 = ni - 1 the first-order term over dxf(5), (-5 + 4) / 4.
        SweepCase{"Upwind2BackwardI", kRollerUpwind2, 5, 1, {1, 2, 3, 4, 4}, {1}, {}, -1.0f, 0.0f,
                  {1, 2, 3, 4, 5}, {}, {1, 2.05f, 3.0333333f, 4.025f, 5}},
        // First-order upwind along J, v > 0: row 1 has no J term; rows 2 and 3 divide by dyf(j).
        SweepCase{"Upwind1ForwardJ", kRollerUpwind1, 3, 3, {1, 1, 1}, {1, 2, 2}, {}, 0.0f, 1.0f,
                  {0, 1, 0, 0, 2, 0, 0, 3, 0}, {}, {0, 1, 0, 0, 1.95f, 0, 0, 2.9475f, 0}},
        // v < 0: rows 1 and 2 divide by dyf(j + 1); the last row has no J term.
        SweepCase{"Upwind1BackwardJ", kRollerUpwind1, 3, 3, {1, 1, 1}, {1, 2, 2}, {}, 0.0f, -1.0f,
                  {0, 1, 0, 0, 2, 0, 0, 3, 0}, {}, {0, 1.05f, 0, 0, 2.05f, 0, 0, 3, 0}},
        // A point without a roller keeps it and passes its old value on: (3 - 2) / 2.
        SweepCase{"Upwind1IdlePoint", kRollerUpwind1, 3, 3, {1, 1, 1}, {1, 2, 2}, {}, 0.0f, 1.0f,
                  {0, 1, 0, 0, 2, 0, 0, 3, 0}, {5}, {0, 1, 0, 0, 2, 0, 0, 2.95f, 0}},
        // Lax-Wendroff along I at (2, 2): (4 - 1) / dxc(2) - 0.05 (4 - 4 + 1) / (dxf(3) dxf(2)) =
        // 1 - 0.025; with v = 0 no J term.
        SweepCase{"LaxI", kRollerLax, 3, 3, {1, 1, 2}, {1, 1, 1}, {1, 3, 1}, 1.0f, 0.0f,
                  {0, 0, 0, 1, 2, 4, 0, 0, 0}, {}, {0, 0, 0, 1, 1.9025f, 4, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Too few points for the differences: the cell sizes stand in for every spacing, and the roller
// warns and stays off (no arrays); a solve on such a grid stops with a message.
TEST_F(RollerSolve, SmallGridTurnsTheRollerOff) {
  for (const auto& [ni, nj] : {std::pair{2, 5}, std::pair{4, 1}}) {
    tavtest::reset_modules();
    diag.file = dir.file("log.txt");
    WaveGrid g(ni, nj, 7.0f);
    roller.settings.on = true;
    flow.settings.roller_mass_flux = true;
    tavtest::Console con;
    roller_check(g.xc, g.yc, g.dx, g.dy);
    const std::string out = con.text();
    EXPECT_TRUE(contains(out, "WARNING: The wave grid is too small for the surface roller")) << out;
    EXPECT_FALSE(roller.settings.on);
    EXPECT_FALSE(flow.settings.roller_mass_flux);
    EXPECT_FALSE(roller.state.en.allocated());
    for (const Array1<real>* a : {&roller.work.dxc, &roller.work.dxf})
      EXPECT_EQ(std::vector<real>(a->begin(), a->end()), std::vector<real>(ni, 7.0f));
    for (const Array1<real>* a : {&roller.work.dyc, &roller.work.dyf})
      EXPECT_EQ(std::vector<real>(a->begin(), a->end()), std::vector<real>(nj, 7.0f));
    EXPECT_THROW(roller_solve(g.fields(), env), FatalError);
  }
}

// The datasets: created once ("CREATED DATASET - " each), then appended; the stress magnitude
// of (3, 4) is 5; the vector keeps its two components together.
TEST_F(RollerSolve, DatasetsAppendOneStepPerSolve) {
  WaveGrid g(3, 2, 10.0f);
  roller.settings.on = true;
  {
    tavtest::Console quiet;
    roller_check(g.xc, g.yc, g.dx, g.dy);
  }
  roller.state.en(2, 1) = 8.0f;
  roller.work.fx(2, 1) = 3.0f;
  roller.work.fy(2, 1) = 4.0f;
  g.diss(2, 1) = 6.0f;
  env.xmdf = true;
  env.file = dir.file("w_out.h5");
  env.reftime = 2451545.0;
  tavtest::Console con;
  roller_out_xmdf(g.diss, env);
  env.time = 0.5;
  roller.work.fx(2, 1) = -6.0f;
  roller.work.fy(2, 1) = 8.0f;
  roller_out_xmdf(g.diss, env);
  const std::string out = con.text();
  for (const char* name : {"Roller_Energy", "Roller_Stress_Mag", "Dissipation", "Roller_Stress"})
    EXPECT_EQ(count(out, " CREATED DATASET - " + std::string(name) + "\n"), 1u) << out;
  EXPECT_TRUE(contains(out, "BINARY FILE CREATED: " + env.file)) << out;
  std::vector<float> v;
  std::vector<double> t;
  ASSERT_TRUE(read_step(env.file, "Roller_Stress_Mag", 1, 1, v, t));
  EXPECT_FLOAT_EQ(v[1], 5.0f);
  EXPECT_EQ(t, (std::vector<double>{0.0, 0.5}));
  ASSERT_TRUE(read_step(env.file, "Roller_Stress_Mag", 2, 1, v, t));
  EXPECT_FLOAT_EQ(v[1], 10.0f);
  ASSERT_TRUE(read_step(env.file, "Roller_Stress", 1, 2, v, t));
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_EQ(v[3], 4.0f);
  ASSERT_TRUE(read_step(env.file, "Roller_Energy", 1, 1, v, t));
  EXPECT_EQ(v[1], 4.0f);
  ASSERT_TRUE(read_step(env.file, "Dissipation", 1, 1, v, t));
  EXPECT_EQ(v[1], 6.0f);
  // The reference time and the locations of the vector's components (I 3, J 4).
  DataFile f;
  DataGroup d;
  ASSERT_GE(datafile_open(env.file, true, f), 0);
  ASSERT_GE(group_open(f, "Dataset/Roller_Stress", d), 0);
  double ref = 0.0;
  EXPECT_GE(dset_read_reftime(d.id(), ref), 0);
  EXPECT_EQ(ref, 2451545.0);
  const std::string dump = tavtest::command_output("/usr/bin/h5dump -A -g /Dataset/Roller_Stress '" + env.file + "'");
  EXPECT_TRUE(contains(dump, "(0): 3")) << dump;
  EXPECT_TRUE(contains(dump, "(0): 4")) << dump;
}

TEST_F(RollerSolve, NoModelDataFileWritesNothing) {
  WaveGrid g(3, 2, 10.0f);
  roller.settings.on = true;
  tavtest::Console con;
  roller_check(g.xc, g.yc, g.dx, g.dy);
  env.xmdf = false;
  env.file = dir.file("w_out.h5");
  roller_out_xmdf(g.diss, env);
  EXPECT_FALSE(std::filesystem::exists(env.file));
  EXPECT_FALSE(contains(con.text(), "DATASET"));
}

// A file, group or dataset that cannot be made: its console line, then the stop (main's prompt
// returns at end of input). The group and the dataset are blocked by plain arrays of their names.
struct BadCase {
  const char* name;
  const char* blocker;  // path of an array that takes the name; empty: a file in a missing folder
  const char* line;
};
class RollerOutBad : public RollerSolve, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RollerOutBad, StopsWithTheConsoleLine) {
  const BadCase& c = GetParam();
  WaveGrid g(3, 2, 10.0f);
  roller.settings.on = true;
  {
    tavtest::Console quiet;
    roller_check(g.xc, g.yc, g.dx, g.dy);
  }
  env.xmdf = true;
  env.file = dir.file("w_out.h5");
  if (std::string(c.blocker).empty()) {
    env.file = dir.file("missing/w_out.h5");
  } else {
    {
      DataFile f;
      ASSERT_GE(datafile_create(env.file, true, f), 0);
    }
    const hid_t file = H5Fopen(env.file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const std::string path = c.blocker;
    if (path.find('/') != std::string::npos) H5Gclose(H5Gcreate2(file, "Dataset", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    const hsize_t n = 1;
    const hid_t space = H5Screate_simple(1, &n, nullptr);
    H5Dclose(H5Dcreate2(file, c.blocker, H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    H5Sclose(space);
    H5Fclose(file);
  }
  tavtest::Console con;
  EXPECT_THROW(roller_out_xmdf(g.diss, env), FatalError);
  const std::string out = con.text();
  EXPECT_TRUE(contains(out, std::string(c.line) + (std::string(c.blocker).empty() ? env.file : "") + "\n")) << out;
  EXPECT_FALSE(contains(out, "CREATED DATASET - Roller_Stress_Mag")) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RollerOutBad,
    ::testing::Values(BadCase{"File", "", "ERROR CREATING XMDF FILE "},
                      BadCase{"Group", "Dataset", " COULD NOT CREATE DATASET - Dataset"},
                      BadCase{"Dataset", "Dataset/Roller_Energy", " COULD NOT CREATE DATASET - Roller_Energy"}),
    [](const auto& info) { return std::string(info.param.name); });

// The coupled run's environment: the flow model's constants, the wave model's data file and the
// time (steer_count - 1) x steer_interval of the wave run in hours.
TEST_F(RollerSolve, CoupledEnvironment) {
  flow.settings.grav = 9.8f;
  flow.settings.rhow = 1000.0f;
  flow.settings.hdry = 0.02f;
  wave.settings.sw.xmdf = true;
  wave.settings.wave_xmdf_file = "w/beach_out.h5  ";
  steer.steer_count = 4;
  steer.steer_interval = 1800.0f;
  out.settings.time_ref_julian = 2450000.5;
  const RollerSolveEnv e = roller_env_coupled();
  EXPECT_EQ(e.grav, 9.8f);
  EXPECT_EQ(e.rhow, 1000.0f);
  EXPECT_EQ(e.hdry, 0.02f);
  EXPECT_TRUE(e.xmdf);
  EXPECT_EQ(e.file, "w/beach_out.h5");
  EXPECT_EQ(e.time, 1.5);
  EXPECT_EQ(e.reftime, 2450000.5);
}

// The flow cells take the solve's stress and dissipation through the coupling's interpolation;
// here each cell is tied to one wave point, so the stress magnitude of a cell is the wave point's.
TEST_F(RollerSolve, FlowCellsTakeTheInterpolatedFields) {
  WaveGrid g(3, 2, 10.0f);
  roller.settings.on = true;
  {
    tavtest::Console quiet;
    roller_check(g.xc, g.yc, g.dx, g.dy);
  }
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      roller.work.fx(i, j) = 3.0f * i;
      roller.work.fy(i, j) = 4.0f * i;
      roller.work.diss(i, j) = 1.0f * i + 10.0f * j;
    }
  for (Array1<real>* a : {&wavefl.work.roller_stx, &wavefl.work.roller_sty, &wavefl.work.roller_diss}) a->resize(6);
  auto point_of = [](int cell) { return std::pair{(cell - 1) % 3 + 1, (cell - 1) / 3 + 1}; };
  roller_fill_flow(
      [&](const Array2<real>& w, Array1<real>& f) {
        for (int k = 1; k <= f.size(); ++k) f(k) = w(point_of(k).first, point_of(k).second);
      },
      [&](const Array2<real>& wx, const Array2<real>& wy, Array1<real>& fx, Array1<real>& fy) {
        for (int k = 1; k <= fx.size(); ++k) {
          fx(k) = wx(point_of(k).first, point_of(k).second);
          fy(k) = wy(point_of(k).first, point_of(k).second);
        }
      });
  for (int k = 1; k <= 6; ++k) {
    const auto [i, j] = point_of(k);
    EXPECT_FLOAT_EQ(std::hypot(wavefl.work.roller_stx(k), wavefl.work.roller_sty(k)), 5.0f * i);
    EXPECT_EQ(wavefl.work.roller_diss(k), roller.work.diss(i, j));
  }
}

}  // namespace
