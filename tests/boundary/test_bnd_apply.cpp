// Open boundaries applied to the implicit scheme, checked on hand-built records: the forcing at
// the model time, the spreading of a discharge over the faces of a flux boundary, the set-up of
// the forcing correction, the Dirichlet terms of the equations and the cross-shore sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_eval.hpp"
#include "boundary/bnd_flux.hpp"
#include "boundary/bnd_force.hpp"
#include "boundary/bnd_ghost.hpp"
#include "boundary/bnd_implicit.hpp"
#include "boundary/bnd_test_fields.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_setup.hpp"
#include "grid/grid_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::contains;
using bndtest::Fields;
using bndtest::vals;


class BndApply : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  void TearDown() override { tavtest::reset_modules(); }
  tavtest::TempDir dir;
};

// --- Forcing at the model time ----------------------------------------------------------------

// One harmonic of amplitude 1 and speed pi/6 rad/h: cos(w t) whatever the start date; the same
// as a tidal constituent with f = 1, V = 0 counts time from 1 January, 24 h earlier here.
TEST_F(BndApply, HarmonicAndTidalConstituent) {
  const real w = 3.14159265f / 6.0f;
  BndTidalRec& r = bnd_tidal_grow();
  r.cs_ncells = 1;
  r.tide_ncon = 1;
  r.tide_amp = vals({1.0f});
  r.tide_speed = vals({w});
  r.tide_phase = vals({0.0f});
  r.tide_nodal = vals({1.0f});
  r.tide_eqarg = vals({0.0f});
  r.tide_lag = Array2<real>(1, 1);
  r.tide_lag.fill(0.0f);
  r.wse_init = vals({0.0f});
  r.wse_cell = vals({0.0f});
  r.wse_grad = vals({0.0f});
  struct Case { bool astro; real t, expect; };
  for (const Case& c : {Case{false, 3.0f, 0.0f}, Case{false, 6.0f, -1.0f}, Case{true, 3.0f, std::cos(w * 27.0f)},
                        Case{true, 5.0f, std::cos(w * 29.0f)}}) {
    r.tide_astro = c.astro;
    bnd_eval({c.t, 24.0f, 1.0f, {}, {}});
    EXPECT_NEAR(r.wse_cell(1), c.expect, 1e-5f) << c.astro << " " << c.t;
  }
}

// The ramp blends the start-of-ramp level with the forcing; a flux is the ramp times the discharge.
TEST_F(BndApply, RampBlend) {
  BndWseRec& r = bnd_wse_grow();
  r.cs_ncells = 2;
  r.wse_value = 1.0f;
  r.wse_offset = 0.25f;
  r.wse_init = vals({0.5f, -0.5f});
  r.wse_cell = vals({0.0f, 0.0f});
  r.wse_grad = vals({0.0f, 0.1f});
  BndFluxRec& q = bnd_flux_grow();
  q.flux_kind = kFluxConstant;
  q.flux_const = 40.0f;
  for (real ramp : {0.0f, 0.5f, 1.0f}) {
    bnd_eval({1.0f, 0.0f, ramp, {}, {}});
    EXPECT_FLOAT_EQ(r.wse_cell(1), (1 - ramp) * 0.5f + ramp * 1.25f);
    EXPECT_FLOAT_EQ(r.wse_cell(2), (1 - ramp) * -0.5f + ramp * 1.35f);
    EXPECT_FLOAT_EQ(q.flux_value, 40.0f * ramp);
  }
}

// A rating curve follows the mean total depth of its cells, linearly, held at its end values.
TEST_F(BndApply, RatingCurve) {
  BndFluxRec& r = bnd_flux_grow();
  r.flux_kind = kFluxRating;
  r.cs_ncells = 2;
  r.cs_cells = Array1<int>(2);
  r.cs_cells(1) = 1;
  r.cs_cells(2) = 2;
  r.rc_npts = 2;
  r.rc_stage = vals({1.0f, 3.0f});
  r.rc_flow = vals({10.0f, 30.0f});
  struct Case { real h1, h2, ramp, q; };
  for (const Case& c : {Case{1.5f, 2.5f, 1.0f, 20.0f}, Case{2.0f, 2.0f, 0.5f, 10.0f}, Case{0.2f, 0.4f, 1.0f, 10.0f},
                        Case{5.0f, 7.0f, 1.0f, 30.0f}}) {
    Array1<real> h = vals({c.h1, c.h2});
    bnd_eval({0.0f, 0.0f, c.ramp, h, {}});
    EXPECT_NEAR(r.flux_value, c.q, 1e-4f) << c.h1 << " " << c.h2;
  }
}

// Database currents are turned into grid axes: 90 degrees takes (U, 0) to (0, -U).
TEST_F(BndApply, TidalDatabaseCurrentTurned) {
  BndTdbWsevelRec& r = bnd_tdb_wsevel_grow();
  r.cs_ncells = 1;
  r.tdb_ncon = 1;
  r.tdb_speed = vals({0.5f});
  r.tdb_nodal = vals({1.0f});
  r.tdb_eqarg = vals({0.0f});
  for (Array2<real>* a : {&r.tdb_amp, &r.tdb_u_amp, &r.tdb_v_amp, &r.tdb_phase, &r.tdb_u_phase, &r.tdb_v_phase}) {
    *a = Array2<real>(1, 1);
    a->fill(0.0f);
  }
  r.tdb_u_amp(1, 1) = 0.8f;
  for (Array1<real>* a : {&r.wse_init, &r.wse_cell, &r.vel_u_init, &r.vel_u_cell, &r.vel_v_init, &r.vel_v_cell})
    *a = vals({0.0f});
  for (real angle : {90.0f, 0.0f}) {
    r.tdb_vel_angle = angle;
    bnd_eval({0.0f, 0.0f, 1.0f, {}, {}});
    EXPECT_NEAR(r.vel_u_cell(1), angle == 0.0f ? 0.8f : 0.0f, 1e-6f);
    EXPECT_NEAR(r.vel_v_cell(1), angle == 0.0f ? 0.0f : -0.8f, 1e-6f);
  }
}

// A forcing series holding a value that is not a number stops the run, naming the boundary and
// the model time.
TEST_F(BndApply, ForcingNotFiniteStops) {
  BndWseRec& r = bnd_wse_grow();
  r.bid = 7;
  r.cs_ncells = 1;
  r.ts_npts = 2;
  r.ts_order = 1;
  r.ts_times = vals({0.0f, 2.0f});
  r.ts_values = vals({0.0f, std::nanf("")});
  r.wse_init = vals({0.0f});
  r.wse_cell = vals({0.0f});
  r.wse_grad = vals({0.0f});
  tavtest::Console con;
  diag.file = dir.file("TAV_DIAG.txt");
  EXPECT_THROW(bnd_eval({1.5f, 0.0f, 1.0f, {}, {}}), FatalError);
  EXPECT_TRUE(contains(con.text(), "Boundary ID 7")) << con.text();
  EXPECT_TRUE(contains(con.text(), "Model time:       1.5000 hrs")) << con.text();
}

// --- Flux distribution ------------------------------------------------------------------------

// A flux boundary on the west faces of a column of two cells.
struct FluxColumn {
  FluxColumn() {
    tavtest::cart_rows({"...", "..."}, 100.0, -10.0);
    BndFluxRec& r = bnd_flux_grow();
    r.cs_ncells = 2;
    r.cs_cells = Array1<int>(2);
    r.cs_faces = Array1<int>(2);
    r.cs_cells(1) = 1;
    r.cs_cells(2) = 4;
    r.cs_faces.fill(4);  // west
    r.flux_value = 50.0f;
  }
};

// Equal depths, inward: Q/n per face. Depths 2:1: the ghost velocities stand as the conveyance
// 2^0.667, the discharges as 2^1.667 and still add up to Q. Outward: the boundary extracts Q and
// warns; an all-dry string carries nothing and warns.
TEST_F(BndApply, FluxSpreadByConveyance) {
  FluxColumn col;
  Fields fl(2.0f);
  BndFluxRec& r = bnd.flux(1);
  struct Case { real dir, hk2; int dry; };
  for (const Case& c : {Case{0.0f, 2.0f, 0}, Case{0.0f, 1.0f, 0}, Case{180.0f, 2.0f, 0}, Case{0.0f, 2.0f, 1}}) {
    r.flux_dir = c.dir;
    fl.hk(4, 4) = c.hk2;
    for (int i : {1, 4}) fl.iwet(i) = c.dry ? 0 : 1;
    tavtest::Console con;
    diag.file = dir.file("TAV_DIAG.txt");
    bnd_flux_distribute(fl.f);
    const real ratio = std::pow(2.0f / c.hk2, 1.667f);
    const real sign = c.dir == 0.0f ? -1.0f : 1.0f;  // face fluxes count out of the cell
    const real q1 = c.dry ? 0.0f : sign * 50.0f * ratio / (ratio + 1.0f);
    const real q2 = c.dry ? 0.0f : sign * 50.0f / (ratio + 1.0f);
    EXPECT_NEAR(fl.flux(4, 1), q1, 1e-3f) << c.dir << " " << c.hk2;
    EXPECT_NEAR(fl.flux(4, 4), q2, 1e-3f) << c.dir << " " << c.hk2;
    const int g1 = grid.cell2cell(4, 1), g4 = grid.cell2cell(4, 4);
    if (!c.dry) {
      EXPECT_NEAR(fl.u(g1) / fl.u(g4), std::pow(2.0f / c.hk2, 0.667f), 1e-5f);
    }
    EXPECT_EQ(fl.flux(grid.geom_kback(4, 1), g1), -fl.flux(4, 1));
    const bool warns = c.dir != 0.0f || c.dry;
    EXPECT_EQ(contains(con.text(), "Problem distributing flow at flux boundary"), warns) << con.text();
    if (warns) {
      EXPECT_TRUE(contains(con.text(), c.dry ? "0.000000E+00 m^3/s" : "-5.000000E+01 m^3/s")) << con.text();
    }
  }
}

// --- Forcing correction -----------------------------------------------------------------------

// A string of five cells along x, 1000 m apart, 10 m deep, under a wind stress of 1e-4 m^2/s^2:
// the steady set-up g h d(eta)/dx = tau/rho raises each cell by 1.019e-3 m from the anchor (cell 2).
TEST_F(BndApply, ForcingCorrectionSetUp) {
  tavtest::cart_rows({"....."}, 1000.0, -10.0);
  Fields fl(10.0f);
  bnd.work.grav = 9.81f;
  Array1<int> cells(5), faces(5);
  for (int j = 1; j <= 5; ++j) cells(j) = j;
  faces.fill(1);  // north faces: the string runs along x
  const Array1<real> in = vals({0.3f, 0.3f, 0.3f, 0.3f, 0.3f});
  Array1<real> out(5);
  bnd_wse_forcing_correct(5, cells, faces, in, out);
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(out(j), 0.3f);
  bnd.work.force.wind_curve_on = true;
  bnd.work.force.wind_taux = 1e-4f;
  bnd_wse_forcing_correct(5, cells, faces, in, out);
  const real d = 1e-4f * 1000.0f / (9.81f * 10.0f);
  const std::vector<real> expect = {-d, 0.0f, d, 2 * d, 3 * d};
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(out(j) - 0.3f, expect[static_cast<std::size_t>(j - 1)], 2e-7f) << j;
  EXPECT_NEAR(d, 1.019e-3f, 1e-6f);
  // A string of one cell keeps its level; two cells of zero depth give a zero step.
  bnd_wse_forcing_correct(1, cells, faces, in, out);
  EXPECT_EQ(out(1), 0.3f);
  fl.h.fill(0.0f);
  bnd_wse_forcing_correct(2, cells, faces, in, out);
  EXPECT_EQ(out(2), 0.3f);
}

// A coupled run in quasi-3D mode: the divergence of the dispersion terms pushes the water like a
// wave forcing. With f3dxx = a x the steady balance g h d(eta)/dx = -ramp d(f3dxx)/dx gives a
// level falling by ramp a dx / (g h) per cell along a string that runs along x; without waves
// the term is absent and the levels stay as evaluated.
TEST(BndForcing, Quasi3dDispersionSetsUpTheLevel) {
  const int ni = 6, nj = 5;
  const double dx = 10.0, depth = 2.0;
  flowtest::BasinRun basin(ni, nj, dx, [&](int, int) { return depth; },
                           "HYDRO_TIMESTEP 5\nDURATION_RUN 1\nQUASI3D_MODE ON\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\n");
  basin.set_state([](double, double) { return 0.0; });
  ASSERT_TRUE(q3d.settings.on && q3d.settings.to_flow);
  const real a = 2e-3f, c = -7e-4f, ramp = 0.5f;
  Q3dVars::Work& w = q3d.work;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    w.f3dxx(i) = a * static_cast<real>(grid.x(i));
    w.f3dxy(i) = c * static_cast<real>(grid.x(i));  // no y derivative: the x component is -ramp a
    w.f3dyy(i) = 0.0f;
  }
  run.ramp = ramp;
  flow_bnd_fields();  // binds the forcing fields of the step
  bnd.work.grav = flow.settings.grav;
  // The four inner cells of the north row, their north faces on the boundary.
  const int n = ni - 2;
  Array1<int> cells(n), faces(n);
  for (int j = 1; j <= n; ++j) {
    cells(j) = grid.idact((nj - 1) * ni + j + 1);
    for (int k = 1; k <= grid.ncface(cells(j)); ++k)
      if (grid.ry(k, cells(j)) > 0.999f) faces(j) = k;
  }
  const Array1<real> in = vals({0.1f, 0.1f, 0.1f, 0.1f});
  Array1<real> out(n);
  bnd_wse_forcing_correct(n, cells, faces, in, out);  // no waves: no dispersion term
  for (int j = 1; j <= n; ++j) EXPECT_EQ(out(j), 0.1f) << j;

  Array1<real> zero(grid.ncellsD);
  zero.fill(0.0f);
  BndForceFields& f = bnd.work.force;
  f.waves = true;
  f.wavestrx = zero;
  f.wavestry = zero;
  f.streaming = false;
  for (int j = 1; j <= n; ++j) {
    EXPECT_NEAR(bnd_force_x(cells(j)), -ramp * a, 1e-6f) << j;
    EXPECT_NEAR(bnd_force_y(cells(j)), -ramp * c, 1e-6f) << j;
  }
  bnd_wse_forcing_correct(n, cells, faces, in, out);
  const double step = -ramp * a * dx / (9.81 * depth);  // -5.097e-4 m per cell
  for (int j = 1; j <= n; ++j) EXPECT_NEAR(out(j) - 0.1f, (j - n / 2) * step, 2e-6) << j;
}

// --- Equation terms ---------------------------------------------------------------------------

// A level of 1.5 m on a ghost: pp(g) = 14.715 - p(g), the face coefficient moved into the
// sources; a second string on the same face finds no coefficient and adds nothing.
TEST_F(BndApply, LevelOnGhostIsDirichlet) {
  tavtest::cart_rows({"..."}, 100.0, -10.0);
  Fields fl(10.0f);
  const int g = grid.cell2cell(2, 3);
  fl.p(g) = 4.0f;
  fl.acoef(2, 3) = 3.0f;
  fl.su(3) = 1.0f;
  fl.sp(3) = -2.0f;
  Array1<int> cells(1), faces(1);
  cells(1) = 3;
  faces(1) = 2;
  Array1<real> level = vals({1.5f});
  bnd_wse_string_implicit(1, cells, faces, level, fl.f);
  EXPECT_NEAR(fl.pp(g), 14.715f - 4.0f, 1e-5f);
  EXPECT_NEAR(fl.su(3), 1.0f + 3.0f * 10.715f, 1e-4f);
  EXPECT_FLOAT_EQ(fl.sp(3), -5.0f);
  EXPECT_EQ(fl.acoef(2, 3), 0.0f);
  level(1) = 2.0f;
  bnd_wse_string_implicit(1, cells, faces, level, fl.f);
  EXPECT_NEAR(fl.su(3), 1.0f + 3.0f * 10.715f, 1e-4f);
  EXPECT_FLOAT_EQ(fl.sp(3), -5.0f);
  EXPECT_NEAR(fl.pp(g), 9.81f * 2.0f - 4.0f, 1e-5f);
}

// A velocity-boundary face with no discharge is outflow: zero gradient, nothing on the diagonal.
// A ghost twice as deep as its cell carries half the velocity.
TEST_F(BndApply, VelocityFaceAndGhostFill) {
  tavtest::cart_rows({"..."}, 100.0, -10.0);
  Fields fl(2.0f);
  const int g = grid.cell2cell(2, 3);
  fl.h(g) = 4.0f;
  fl.u(3) = 0.6f;
  fl.acoef(2, 3) = 1.0f;
  Array1<int> cells(1), faces(1);
  cells(1) = 3;
  faces(1) = 2;
  Array1<real> ub = vals({1.0f}), vb = vals({0.0f});
  bnd_vel_face_mom(1, cells, faces, ub, vb, fl.f);
  EXPECT_EQ(fl.acoef(2, 3), 0.0f);
  EXPECT_EQ(fl.sp(3), 0.0f);
  EXPECT_EQ(fl.su(3), 0.0f);
  EXPECT_FLOAT_EQ(fl.u(g), 0.3f);
  fl.u(g) = 0.0f;
  bnd_string_ghost_vel(1, cells, faces, fl.f);
  EXPECT_FLOAT_EQ(fl.u(g), 0.3f);
}

// A cross-shore record over the first m cells of the south row, their south faces open: the
// string runs along x and its current is v, at rest.
BndXshoreRec& south_string(int m) {
  BndXshoreRec& r = bnd_xshore_grow();
  r.cs_ncells = m;
  r.cs_cells = Array1<int>(m);
  r.cs_faces = Array1<int>(m);
  for (int j = 1; j <= m; ++j) r.cs_cells(j) = j;
  r.cs_faces.fill(3);
  for (Array1<real>* a : {&r.xs_u_cell, &r.xs_v_cell, &r.xs_wse_cell}) {
    *a = Array1<real>(m);
    a->fill(0.0f);
  }
  return r;
}

// The longshore current relaxes by one half per sweep towards F/C; the number of sweeps falls
// with the outer iteration: 14 in the fourth, 5 from the fifth on.
TEST_F(BndApply, CrossShoreSweeps) {
  tavtest::cart_rows({"..", ".."}, 100.0, -10.0);
  Fields fl(2.0f);
  fl.cfrict.fill(1.0f);
  bnd.work.force.wind_curve_on = true;
  bnd.work.force.wind_tauy = 1.0f;
  BndXshoreRec& r = south_string(2);
  struct Case { int iter, sweeps; };
  for (const Case& c : {Case{4, 14}, Case{5, 5}, Case{9, 5}}) {
    r.xs_v_cell.fill(0.0f);
    fl.f.flow_iter = c.iter;
    bnd_xshore_current(fl.f);
    EXPECT_FLOAT_EQ(r.xs_v_cell(1), 1.0f - std::ldexp(1.0f, -c.sweeps)) << c.iter;
  }
}

// The longshore current of a cross-shore string carries the inertia of its cell: stepped by dt,
// each step starting from the cell's current of the step before, it spins up from rest as the
// alongshore momentum of a uniform beach does, h dv/dt = F - C v, v = F/C (1 - exp(-C t/h)), to
// within the first-order error of the step (C dt/h = 0.1: at most 2 % of F/C); a cell already at
// the steady current stays there, and a boundary without a time step takes the steady current.
// A steady balance alone would hand the cell's boundary face the full current in the first step.
TEST_F(BndApply, CrossShoreCurrentSpinsUpWithItsCell) {
  tavtest::cart_rows({"..", ".."}, 100.0, -10.0);
  const real depth = 2.0f, c = 0.002f, force = 1e-3f, dt = 100.0f;
  const double steady = force / c, rate = c / depth;
  Fields fl(depth);
  fl.cfrict.fill(c);  // without waves the friction coefficient of the balance is the bare one
  bnd.work.force.wind_curve_on = true;
  bnd.work.force.wind_tauy = force;
  Array1<real> h1(grid.ncellsD), u1(grid.ncellsD), v1(grid.ncellsD);
  h1.fill(depth);
  u1.fill(0.0f);
  v1.fill(0.0f);
  fl.f.h1 = h1;
  fl.f.u1 = u1;
  fl.f.v1 = v1;
  BndXshoreRec& r = south_string(2);
  // One time step: the outer iterations of the step each sweep again.
  auto step = [&] {
    for (int it = 1; it <= 6; ++it) {
      fl.f.flow_iter = it;
      bnd_xshore_current(fl.f);
    }
  };
  fl.f.dt = dt;
  for (int n = 1; n <= 20; ++n) {
    step();
    const double t = n * dt, exact = steady * (1.0 - std::exp(-rate * t));
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(r.xs_v_cell(j), exact, 0.02 * steady) << "step " << n << ", cell " << j;
    // The interior cell beside it has taken the same step.
    for (int i = 1; i <= 2; ++i) v1(i) = r.xs_v_cell(i);
  }
  v1.fill(static_cast<real>(steady));
  step();
  EXPECT_NEAR(r.xs_v_cell(1), steady, 1e-5 * steady);
  v1.fill(0.0f);
  fl.f.dt = 0.0f;
  step();
  EXPECT_NEAR(r.xs_v_cell(1), steady, 1e-5 * steady);
}

// After the pressure-correction solve the ghost of a cross-shore face that carries outflow keeps
// the correction that imposes its set-up level, so that the level update brings it there; behind
// a cross-shore face with inflow or no flow, and behind a flux boundary, the ghost takes the
// correction of its cell (zero gradient).
TEST_F(BndApply, CrossShoreOutflowGhostKeepsItsLevelCorrection) {
  tavtest::cart_rows({"...."}, 100.0, -10.0);
  Fields fl(2.0f);
  south_string(3);
  BndFluxRec& q = bnd_flux_grow();
  q.cs_ncells = 1;
  q.cs_cells = Array1<int>(1);
  q.cs_faces = Array1<int>(1);
  q.cs_cells(1) = 4;
  q.cs_faces(1) = 3;
  const real flux[4] = {0.5f, 0.0f, -0.5f, 0.5f};  // out, none, in; the flux boundary's out
  for (int i = 1; i <= 4; ++i) {
    fl.flux(3, i) = flux[i - 1];
    fl.pp(i) = 1.0f;
    fl.pp(grid.cell2cell(3, i)) = 5.0f;
  }
  bnd_ghost_pp_strings(fl.pp, fl.flux);
  const real expect[4] = {5.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(fl.pp(grid.cell2cell(3, i)), expect[i - 1]) << "cell " << i;
}

// Under waves the longshore current of a cross-shore string meets the bed stress of the
// wave-current model (QUAD: tau/rho = cd V sqrt(k Uw^2 + V^2), k = 0.65), the stress the interior
// cells feel: without mixing each cell settles where cd V sqrt(k Uw^2 + V^2) = F, so
// V^2 = (sqrt(k^2 Uw^4 + 4 (F/cd)^2) - k Uw^2) / 2, not at F/cd; with mixing along the string the
// bed stress summed over the string equals the force summed over it (mixing only moves momentum
// along the string).
TEST_F(BndApply, CrossShoreCurrentUnderWavesMeetsTheWaveCurrentBedStress) {
  tavtest::cart_rows({"....", "...."}, 10.0, -2.0);
  Fields fl(2.0f);
  const real cd = 0.003f, uw = 0.8f, k = 0.65f;
  fl.cfrict.fill(cd);
  fric.settings.wc_model = kWcQuad;
  fric.settings.wave_coef = k;
  const int nd = grid.ncellsD;
  Array1<real> fy(nd), zero(nd), worb(nd), per(nd), z0(nd);
  fy.fill(0.0f);
  zero.fill(0.0f);
  worb.fill(uw);
  per.fill(8.0f);
  z0.fill(1e-3f);
  for (int j = 1; j <= 4; ++j) fy(j) = 5e-4f * static_cast<real>(j);
  BndForceFields& bf = bnd.work.force;
  bf.waves = true;
  bf.wavestrx = zero;
  bf.wavestry = fy;
  fl.f.wavecur_stress = fric_wavecur_stress;
  fl.f.kstot = z0;
  fl.f.worb = worb;
  fl.f.worbrep = worb;
  fl.f.wper = per;
  fl.f.wang = zero;
  BndXshoreRec& r = south_string(4);
  auto settle = [&] {
    fl.f.flow_iter = 1;
    for (int call = 0; call < 10; ++call) bnd_xshore_current(fl.f);
  };
  settle();
  for (int j = 1; j <= 4; ++j) {
    const double a = k * uw * uw, b = fy(j) / cd;
    const double v = std::sqrt(0.5 * (std::sqrt(a * a + 4.0 * b * b) - a));
    EXPECT_NEAR(r.xs_v_cell(j), v, 1e-3 * v) << j;
  }
  fl.vis.fill(0.5f);
  settle();
  double stress = 0.0, force = 0.0;
  for (int j = 1; j <= 4; ++j) {
    const double v = r.xs_v_cell(j);
    stress += cd * v * std::sqrt(k * uw * uw + v * v);
    force += fy(j);
  }
  EXPECT_NEAR(stress, force, 1e-3 * force);
}

}  // namespace
