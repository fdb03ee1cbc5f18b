// The flow set-up in-process: the starting state it leaves for the first time step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "coupling/steer.hpp"
#include "boundary/bnd_vars.hpp"
#include "flow/flow_vars.hpp"
#include "structures/struct_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "output/hotstart.hpp"
#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "run/run_setup.hpp"
#include "flow/flow_run_case.hpp"
#include "structures/struct_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

// Bed of the test mesh, a tilted plane: depth 2 + 0.1 x + 0.05 y [m, positive down].
double plane_bed(double x, double y) { return -(2.0 + 0.1 * x + 0.05 * y); }

// A 50 m square of 6 x 6 nodes 10 m apart, the inner nodes moved off the lattice by up to 3 m,
// each quadrilateral cut into two triangles along alternating diagonals; node depths on the plane
// above. Most interior faces are skewed: the line between the two centroids misses the face's
// midpoint.
std::string tilted_mesh() {
  constexpr int n = 6;
  auto id = [](int i, int j) { return j * n + i + 1; };
  std::string s = "MESH2D\n";
  int e = 0;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      auto tri = [&](int p, int q, int r) {
        s += "E3T " + std::to_string(++e) + " " + std::to_string(p) + " " + std::to_string(q) + " " +
             std::to_string(r) + " 1\n";
      };
      if ((i + j) % 2 == 0) {
        tri(a, b, c);
        tri(a, c, d);
      } else {
        tri(a, b, d);
        tri(b, c, d);
      }
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const bool inner = i > 0 && j > 0 && i + 1 < n && j + 1 < n;
      const double x = 10.0 * i + (inner ? 3.0 * std::sin(1.7 * i + 2.3 * j) : 0.0);
      const double y = 10.0 * j + (inner ? 3.0 * std::cos(2.9 * i + 0.7 * j) : 0.0);
      s += "ND " + std::to_string(id(i, j)) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(-plane_bed(x, y)) + "\n";
    }
  return s;
}

TEST(RunSetup, SkewedFacesTakeTheBedAtTheirMidpoints) {
  tavtest::TempDir dir;
  tavtest::Console con;
  tavtest::reset_modules();
  diag.file = dir.file("TAV_DIAG.txt");
  run.run_mode = kRunFlowOnly;
  run.flow_on = true;
  run.flow_path = dir.folder();
  run.out_label = "case";
  run.flow_card_file = dir.folder() + "case.tacards";
  run.grid_file = dir.folder() + "case_grid.h5";
  run.flow_name = dir.folder() + "case_mp.h5";
  run.grid_tel_file = dir.folder() + "case.tel";
  dir.write("mesh.2dm", tilted_mesh());
  // The skewness correction is on by default and stays on for a mesh of polygonal cells; the
  // bed slopes come from weighted least squares over the face neighbours.
  dir.write("case.tacards",
            "GRID_FILE mesh.2dm\nSPATIAL_DERIVATIVE_SCHEME CBWLSFS\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\n"
            "END_PARAMETERS\n");

  run_setup();
  diag_log_close();

  ASSERT_EQ(grid.ncells, 50);
  ASSERT_TRUE(flow.settings.skew_corr);
  // A cell whose three neighbours are all active cells: its bed slope comes from cells on the
  // plane only.
  auto inner = [](int i) {
    if (i < 1 || i > grid.ncells) return false;
    for (int k = 1; k <= grid.ncface(i); ++k)
      if (grid.cell2cell(k, i) < 1 || grid.cell2cell(k, i) > grid.ncells) return false;
    return true;
  };
  // The bed of a triangle is the plane at its centroid. The plain weighted mean of two cells is
  // the plane where the centroid line crosses the face, which on a skewed face is not its
  // midpoint; carried with the bed slopes from the centres to the midpoint, the face bed comes
  // close to the plane there (as close as the least-squares slopes of this coarse mesh allow).
  int faces = 0;
  double err = 0, err_plain = 0;  // summed distance from the plane at the face midpoints [m]
  for (int i = 1; i <= grid.ncells; ++i) {
    if (!inner(i)) continue;
    EXPECT_NEAR(grid.state.zb(i), plane_bed(grid.x(i), grid.y(i)), 1e-4) << "cell " << i;
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i);
      if (!inner(nb)) continue;
      ++faces;
      const double want = plane_bed(grid.x(i) + grid.rx(k, i), grid.y(i) + grid.ry(k, i));
      const double w = interp.wf(k, i);
      err += std::fabs(grid.state.zbk(k, i) - want);
      err_plain += std::fabs((1 - w) * grid.state.zb(i) + w * grid.state.zb(nb) - want);
    }
  }
  ASSERT_GT(faces, 40);
  EXPECT_GT(err_plain / faces, 0.05);     // the faces are skewed enough to matter
  EXPECT_LT(err, 0.3 * err_plain);        // the set-up applies the correction to the bed
}

}  // namespace

// The set-up gives the time loop a hook for each module that runs and none for one that does
// not: the wind update with a wind curve (and the relative-wind coefficient in the Lagrangian
// frame only), the constant waves (with the breaking fraction), salinity, the gate and weir
// states with weirs or gates and the discharge report with those or culverts; the diagnostic
// dump and the restore of transported levels always.
TEST(RunSetup, StepHooksFollowTheModulesThatRun) {
  struct Case {
    const char* name;
    std::string cards;
    bool met, wind_stress, waves, salinity, gates, report;
  };
  const std::string wind = "WIND_SPEED_CURVE spd.xys\nWIND_DIRECTION_CURVE dir.xys\n";
  const std::string weir =
      "WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 1\nCELLS 6\nDISTRIBUTION_COEFFICIENT 1\nORIENTATION 2\n"
      "FLOW_COEFFICIENT 0.5 0.5\nCREST_ELEVATION 0\nMETH 1\nWEIR_END\n";
  const std::string culvert =
      "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 5 8\nTYPE BOX\nWIDTH 2\nHEIGHT 1\nLENGTH 10\n"
      "INVERT_ELEVATIONS 0 0\nOUTFLOW_ANGLES 0 180\nCULVERT_END\n";
  const Case cases[] = {
      {"flow only", "", false, false, false, false, false, false},
      {"wind, Eulerian", wind, true, false, false, false, false, false},
      {"wind, Lagrangian", wind + "WIND_REFERENCE_FRAME LAGRANGIAN\n", true, true, false, false, false, false},
      {"constant waves", "CONSTANT_WAVE_HEIGHT 1\nCONSTANT_WAVE_PERIOD 8\n", false, false, true, false, false, false},
      {"salinity", "CALC_SALINITY ON\n", false, false, false, true, false, false},
      {"weir", weir, false, false, false, false, true, true},
      {"culvert", culvert, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    flowtest::BasinRun b(4, 3, 100.0, [](int, int) { return 2.0; }, "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n" + c.cards,
                         {{"spd.xys", "XYS 1 2\n0 10\n100 10\n"}, {"dir.xys", "XYS 1 2\n0 270\n100 270\n"}});
    const StepHooks& h = b.hooks;
    EXPECT_EQ(h.met_update != nullptr, c.met) << c.name;
    EXPECT_EQ(h.met_wind_stress != nullptr, c.wind_stress) << c.name;
    EXPECT_EQ(h.waves != nullptr, c.waves) << c.name;
    EXPECT_EQ(h.wave_break_prob != nullptr, c.waves) << c.name;  // the sediment step's breaking fraction
    EXPECT_EQ(h.wave_props, nullptr) << c.name;  // constant waves complete their own fields
    EXPECT_EQ(h.salinity != nullptr, c.salinity) << c.name;
    EXPECT_EQ(h.struct_gates != nullptr, c.gates) << c.name;
    EXPECT_EQ(h.struct_report != nullptr, c.report) << c.name;
    EXPECT_EQ(h.sediment, nullptr) << c.name;
    EXPECT_EQ(h.sed_save_levels, nullptr) << c.name;
    EXPECT_EQ(h.dredging, nullptr) << c.name;
    EXPECT_NE(h.diag_write, nullptr) << c.name;
    EXPECT_NE(h.restore_levels, nullptr) << c.name;
  }
}
