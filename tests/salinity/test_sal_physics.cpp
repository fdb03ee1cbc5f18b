// Salinity transport against what is known independently of the code: diffusion of a step
// against the error-function solution with the salt mass kept, a front carried by a steady
// current at the current speed with the salt that entered, a front carried and spread as Ogata
// and Banks' solution under every solution scheme, the salt a boundary curve brings into a
// basin, and the scatter-set initial field as the solution of the discrete Laplace problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_start_fields.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/dataset_writer.hpp"
#include "salinity/sal_vars.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::TempDir;

// Salt of the active cells, sum of A h S [ppt m^3].
double salt() {
  double m = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    m += static_cast<double>(grid.areap(i)) * flow.state.h(i) * sal.state.sal(i);
  return m;
}

// Salinity of column i (1-based, from the west) in row j.
real at(int ni, int i, int j) { return sal.state.sal(grid.idact((j - 1) * ni + i)); }

// A model data file of boundary groups, each with its full-grid cells and a salinity curve.
struct Curve {
  std::string path;
  std::vector<std::int32_t> cells;
  std::vector<float> times, salinity;
};
std::string boundary_file(const TempDir& d, const std::vector<Curve>& curves) {
  const std::string f = d.file("bc.h5");
  xid fid = -1;
  EXPECT_GE(datafile_create(f, true, fid), 0);
  for (const Curve& c : curves) {
    xid g = -1;
    EXPECT_GE(group_create_generic(fid, c.path, g), 0);
    EXPECT_GE(prop_write_int(g, "Cells", static_cast<int>(c.cells.size()), c.cells, -1), 0);
    EXPECT_GE(prop_write_float(g, "Sal_Times", static_cast<int>(c.times.size()), c.times, -1), 0);
    EXPECT_GE(prop_write_float(g, "Salinity", static_cast<int>(c.salinity.size()), c.salinity, -1), 0);
    group_close(g);
  }
  datafile_close(fid);
  return f;
}

// A closed basin 1 km x 30 m at rest, 2 m deep, 10 ppt west and 20 ppt east of x = 500 m, with
// a constant diffusivity K = 1 m^2/s (eddy viscosity 1, Schmidt number 1): after one hour
// S = 15 + 5 erf((x - 500) / (2 sqrt(K t))), 18.920 ppt 105 m east of the step. Salt is kept to
// the accuracy of the solve: each step stops once the residual is below 1e-5 ppt, and the
// under-relaxed iterate then still differs from the solution by a few millionths of a ppt,
// which over the 30 steps adds up to about 1.4e-6 of the salt.
TEST(SalDiffusion, StepSpreadsAsTheErrorFunction) {
  const int ni = 100, nj = 3;
  TempDir data;
  std::vector<float> s0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) s0.push_back((i - 0.5) * 10.0 < 500.0 ? 10.0f : 20.0f);
  interptest::write_dataset(data.file("ic.h5"), "Datasets/Salinity", {0.0}, {s0});
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 2.0; },
                           "CALC_SALINITY ON\nSALINITY_IC_DATASET " + data.file("ic.h5") +
                               " Datasets/Salinity\nTURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 1\n"
                               "SALINITY_SCHMIDT_NUMBER 1\nHYDRO_TIMESTEP 120\nDURATION_RUN 1\nDURATION_RAMP 0\n");
  const double m0 = salt();
  basin.step(30);
  ASSERT_NEAR(static_cast<double>(run.timesec), 3600.0, 1e-3);
  const double width = 2.0 * std::sqrt(1.0 * 3600.0);
  double worst = 0;
  for (int i = 1; i <= ni; ++i) {
    const double x = (i - 0.5) * 10.0;
    const double want = 15.0 + 5.0 * std::erf((x - 500.0) / width);
    for (int j = 1; j <= nj; ++j) worst = std::max(worst, std::fabs(at(ni, i, j) - want));
  }
  EXPECT_LT(worst, 0.05);
  EXPECT_NEAR(at(ni, 61, 2), 18.920, 0.05);
  EXPECT_NEAR(salt() / m0, 1.0, 2e-6);
}

// A channel 1 km long and 30 m wide, 2 m deep, fed 30 m^3/s (0.5 m/s) from a discharge
// boundary at the west and open at a level boundary at the east, starting from rest; 35 ppt
// enters fresh water without mixing. After 15 minutes the 17.5 ppt point lies near U t = 450 m, no value leaves
// [0, 35], and the channel holds the 35 Q t that came in.
TEST(SalFront, FrontMovesWithTheCurrent) {
  const int ni = 100, nj = 3;
  TempDir data;
  const std::string bc = boundary_file(data, {{"BC/In", {1, 101, 201}, {0, 1}, {35, 35}},
                                              {"BC/Out", {100, 200, 300}, {0, 1}, {0, 0}}});
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 2.0; },
                           "CALC_SALINITY ON\nSALINITY_IC 0\nUSE_MIXING_TERMS OFF\nUSE_WALL_FRICTION_TERMS OFF\n"
                           "MANNINGS_N_CONSTANT 0.01\nHYDRO_TIMESTEP 30\nDURATION_RUN 1\nDURATION_RAMP 0\n"
                           "BOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/In\nFLUX_BEGIN\nFLUX_VALUE 30 m^3/s/boundary\n"
                           "END\nBOUNDARY_END\nBOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/Out\nWSE_BEGIN\n"
                           "WSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n");
  basin.step(30);
  ASSERT_NEAR(static_cast<double>(run.timesec), 900.0, 1e-3);
  double front = -1;
  for (int i = 1; i < ni && front < 0; ++i) {
    const double a = at(ni, i, 2), b = at(ni, i + 1, 2);
    if (a >= 17.5 && b < 17.5) front = (i - 0.5) * 10.0 + 10.0 * (a - 17.5) / (a - b);
  }
  EXPECT_NEAR(front, 450.0, 30.0);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_GE(sal.state.sal(i), -1e-4f);
    EXPECT_LE(sal.state.sal(i), 35.0f + 1e-4f);
  }
  EXPECT_NEAR(salt(), 35.0 * 30.0 * 900.0, 0.005 * 35.0 * 30.0 * 900.0);
}

// Ogata & Banks (1961): a semi-infinite column free of salt, held at C0 at x = 0 from t = 0 on,
// with a steady velocity u and diffusivity D: C/C0 = 0.5 [erfc((x - ut)/(2 sqrt(Dt)))
// + exp(ux/D) erfc((x + ut)/(2 sqrt(Dt)))].
double ogata_banks(double x, double u, double d, double t) {
  const double w = 2.0 * std::sqrt(d * t);
  return 0.5 * (std::erfc((x - u * t) / w) + std::exp(u * x / d) * std::erfc((x + u * t) / w));
}

// Where a profile falling along x first passes c, by linear interpolation between samples.
double crossing(const std::vector<double>& x, const std::vector<double>& c, double level) {
  for (std::size_t i = 0; i + 1 < x.size(); ++i)
    if (c[i] >= level && c[i + 1] < level) return x[i] + (x[i + 1] - x[i]) * (c[i] - level) / (c[i] - c[i + 1]);
  return -1.0;
}

// A frictionless channel 600 m long, 30 m wide and 1 m deep carries a steady 0.25 m/s from a
// discharge boundary at the west to a level boundary at the east; 35 ppt enters fresh water
// with an eddy diffusivity of 10 m^2/s (eddy viscosity 10, Schmidt number 1). After 800 s the
// middle row follows Ogata and Banks under every solution scheme: the 50 % point (234 m) within
// a cell, the 16 % to 84 % width (226 m) within 10 %, and no cell more than 3 % of C0 off. The
// cells (10 m, Peclet number 0.25) and steps (2 s, 20 s for the implicit scheme) add less than
// 7 % to the diffusivity; a front carried by the grid's diffusion alone is half as wide.
struct OgataBanksCase {
  const char* scheme;
  int dt;  // time step [s]
};
class SalOgataBanks : public ::testing::TestWithParam<OgataBanksCase> {};

TEST_P(SalOgataBanks, FrontFollowsTheAnalyticSolution) {
  const OgataBanksCase c = GetParam();
  const int ni = 60, nj = 3;
  const double dx = 10.0, u = 0.25, d = 10.0, t = 800.0;
  TempDir data;
  const std::string bc = boundary_file(data, {{"BC/In", {1, 61, 121}, {0, 1}, {35, 35}},
                                              {"BC/Out", {60, 120, 180}, {0, 1}, {0, 0}}});
  flowtest::BasinRun basin(ni, nj, dx, [](int, int) { return 1.0; },
                           std::string("SOLUTION_SCHEME ") + c.scheme + "\nHYDRO_TIMESTEP " + std::to_string(c.dt) +
                               "\nCALC_SALINITY ON\nSALINITY_IC 0\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                               "USE_WALL_FRICTION_TERMS OFF\nTURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 10\n"
                               "SALINITY_SCHMIDT_NUMBER 1\nDURATION_RUN 1\nDURATION_RAMP 0\n"
                               "BOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/In\nFLUX_BEGIN\nFLUX_VALUE 7.5 m^3/s/boundary\n"
                               "END\nBOUNDARY_END\nBOUNDARY_BEGIN\nCELLSTRING " + bc + " BC/Out\nWSE_BEGIN\n"
                               "WSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n");
  basin.set_state([](double, double) { return 0.0; }, [u](double, double) { return u; });
  flowtest::derive_start_fields();
  basin.step(static_cast<int>(t) / c.dt);
  ASSERT_NEAR(static_cast<double>(run.timesec), t, 1e-3);
  std::vector<double> xs, model, exact;
  double worst = 0.0;
  for (int i = 1; i <= ni; ++i) {
    xs.push_back((i - 0.5) * dx);
    model.push_back(at(ni, i, 2) / 35.0);
    exact.push_back(ogata_banks(xs.back(), u, d, t));
    worst = std::max(worst, std::fabs(model.back() - exact.back()));
    EXPECT_NEAR(flow.state.u(grid.idact(ni + i)), u, 0.01 * u) << "column " << i;
  }
  const double front = crossing(xs, model, 0.5), want_front = crossing(xs, exact, 0.5);
  const double width = crossing(xs, model, 0.16) - crossing(xs, model, 0.84);
  const double want_width = crossing(xs, exact, 0.16) - crossing(xs, exact, 0.84);
  EXPECT_NEAR(front, want_front, dx);
  EXPECT_NEAR(width, want_width, 0.1 * want_width);
  EXPECT_LT(worst, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SalOgataBanks,
                         ::testing::Values(OgataBanksCase{"IMPLICIT", 20}, OgataBanksCase{"EXPLICIT", 2},
                                           OgataBanksCase{"SEMI_IMPLICIT", 2}),
                         [](const ::testing::TestParamInfo<OgataBanksCase>& i) { return std::string(i.param.scheme); });

// 100 m^3/s into a closed basin 100 m x 100 m, 10 m deep, from 0 ppt, with salinity 30, 32,
// 36 ppt at 0, 1, 2 h on the inflow string and neither ramp nor mixing: the salt is Q times the
// integral of the curve, 31 ppt h after 1 h and 65 ppt h after 2 h (the level rises by 72 m).
TEST(SalCurve, SaltFromABoundaryCurve) {
  const int ni = 10, nj = 10;
  TempDir data;
  std::vector<std::int32_t> west;
  for (int j = 0; j < nj; ++j) west.push_back(j * ni + 1);
  const std::string bc = boundary_file(data, {{"BC/River", west, {0, 1, 2}, {30, 32, 36}}});
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 10.0; },
                           "CALC_SALINITY ON\nSALINITY_IC 0\nUSE_MIXING_TERMS OFF\nHYDRO_TIMESTEP 120\n"
                           "DURATION_RUN 2\nDURATION_RAMP 0\nBOUNDARY_BEGIN\nCELLSTRING " + bc +
                               " BC/River\nFLUX_BEGIN\nFLUX_VALUE 100 m^3/s/boundary\nEND\nBOUNDARY_END\n");
  const double q = 100.0 * 3600.0;  // m^3 per hour
  basin.step(30);
  EXPECT_NEAR(salt(), 31.0 * q, 0.005 * 31.0 * q);
  basin.step(30);
  EXPECT_NEAR(salt(), 65.0 * q, 0.005 * 65.0 * q);
}

// 10 ppt measured in column 2 and 30 ppt in column 9 of a closed 10 x 3 basin: the smoothed
// initial field is 10 + 20 (i - 2) / 7 between them and 10 or 30 beyond, and the previous level
// the first step starts from is the same. Without ponding the basin is wet only from the start
// of the run on (every cell is cut off from an open boundary until the start finds none wet),
// and the field is the same.
TEST(SalScatter, SolvesTheDiscreteLaplaceProblem) {
  const int ni = 10, nj = 3;
  TempDir data;
  std::string pts = "x y salinity\n";
  for (int j = 1; j <= nj; ++j)
    pts += std::to_string(15.0) + " " + std::to_string((j - 0.5) * 10.0) + " 10\n" + std::to_string(85.0) + ", " +
           std::to_string((j - 0.5) * 10.0) + ", 30\n";
  data.write("pts.txt", pts);
  for (const char* ponding : {"WATER_PONDING ON\n", "WATER_PONDING OFF\n"}) {
    SCOPED_TRACE(ponding);
    flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 2.0; },
                             std::string(ponding) + "CALC_SALINITY ON\nSALINITY_IC_ASCII " + data.file("pts.txt") +
                                 "\nHYDRO_TIMESTEP 60\n");
    for (int i = 1; i <= ni; ++i) {
      const double want = i <= 2 ? 10.0 : i >= 9 ? 30.0 : 10.0 + 20.0 * (i - 2) / 7.0;
      for (int j = 1; j <= nj; ++j) EXPECT_NEAR(at(ni, i, j), want, 0.01) << i << " " << j;
    }
    for (int c = 1; c <= grid.ncells; ++c) ASSERT_EQ(sal.state.sal1(c), sal.state.sal(c)) << c;
  }
}

}  // namespace
