// Salinity transport against what is known independently of the code: diffusion of a step
// against the error-function solution with the salt mass kept, a front carried by a steady
// current at the current speed with the salt that entered, the salt a boundary curve brings
// into a basin, and the scatter-set initial field as the solution of the discrete Laplace
// problem.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_run_case.hpp"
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
// initial field is 10 + 20 (i - 2) / 7 between them and 10 or 30 beyond.
TEST(SalScatter, SolvesTheDiscreteLaplaceProblem) {
  const int ni = 10, nj = 3;
  TempDir data;
  std::string pts = "x y salinity\n";
  for (int j = 1; j <= nj; ++j)
    pts += std::to_string(15.0) + " " + std::to_string((j - 0.5) * 10.0) + " 10\n" + std::to_string(85.0) + ", " +
           std::to_string((j - 0.5) * 10.0) + ", 30\n";
  data.write("pts.txt", pts);
  flowtest::BasinRun basin(ni, nj, 10.0, [](int, int) { return 2.0; },
                           "CALC_SALINITY ON\nSALINITY_IC_ASCII " + data.file("pts.txt") + "\nHYDRO_TIMESTEP 60\n");
  for (int i = 1; i <= ni; ++i) {
    const double want = i <= 2 ? 10.0 : i >= 9 ? 30.0 : 10.0 + 20.0 * (i - 2) / 7.0;
    for (int j = 1; j <= nj; ++j) EXPECT_NEAR(at(ni, i, j), want, 0.01) << i << " " << j;
  }
}

}  // namespace
