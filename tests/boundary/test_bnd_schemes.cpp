// Open boundaries of the explicit and semi-implicit schemes on hand-built records: the ghost
// states the explicit scheme leaves for its Riemann fluxes, the Dirichlet level in the
// semi-implicit water-level system, the order of the walk over the records, and the set-up
// warning for boundaries that act only under the implicit scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boundary/bnd_explicit.hpp"
#include "boundary/bnd_test_fields.hpp"
#include "boundary/bnd_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using bndtest::Fields;
using bndtest::vals;

constexpr real kNone = -99.0f;  // a value no routine writes: marks fields left untouched

class BndSchemes : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  void TearDown() override { tavtest::reset_modules(); }
};

// One string of one entry: cell c across face k, with level eta where the kind carries one.
template <class Rec>
Rec& one_entry(Rec& r, int c, int k) {
  r.cs_ncells = 1;
  r.cs_cells = Array1<int>(1);
  r.cs_faces = Array1<int>(1);
  r.cs_cells(1) = c;
  r.cs_faces(1) = k;
  return r;
}

template <class Rec>
Rec& level_entry(Rec& r, int c, int k, real eta) {
  one_entry(r, c, k).wse_cell = vals({eta});
  if constexpr (requires { r.wse_corr_on; }) r.wse_corr_on = false;
  return r;
}

// --- Explicit scheme ---------------------------------------------------------------------------

// East face of cell 3 of a row of 10 m cells: normal (1, 0), length 10 m. A level string puts its
// level on the ghost and the normal velocity Q/(ds hk) of the face discharge; a face without
// wetted area leaves the ghost at rest. A flux string gives the ghost the depth of its cell on
// the ghost's own bed and leaves p and the velocities alone.
TEST_F(BndSchemes, ExplicitGhosts) {
  tavtest::cart_rows({"..."}, 10.0, -2.0);
  struct Case { bool flux_string; real level, q, hk, cell_h, zbg; real eta, p, h, u; };
  const Case cases[] = {
      {false, 0.5f, 12.0f, 3.0f, 2.0f, -4.0f, 0.5f, 4.905f, 4.5f, 0.4f},
      {false, 0.5f, -12.0f, 3.0f, 2.0f, -4.0f, 0.5f, 4.905f, 4.5f, -0.4f},
      {false, 0.5f, 12.0f, 0.0f, 2.0f, -4.0f, 0.5f, 4.905f, 4.5f, 0.0f},
      {true, 0.0f, 12.0f, 3.0f, 2.0f, -3.0f, -1.0f, kNone, 2.0f, kNone},
  };
  Array1<int> cells(1), faces(1);
  cells(1) = 3;
  faces(1) = 2;
  const int g = grid.cell2cell(2, 3);
  ASSERT_GT(g, grid.ncells);
  ASSERT_EQ(grid.fnx(2, 3), 1.0f);
  ASSERT_FLOAT_EQ(grid.ds(2, 3), 10.0f);
  for (const Case& c : cases) {
    Fields fl(c.cell_h);
    for (View1<real> a : {fl.f.eta, fl.f.p, fl.f.h, fl.f.u, fl.f.v}) a(g) = kNone;
    fl.flux(2, 3) = c.q;
    fl.hk(2, 3) = c.hk;
    grid.state.zb(g) = c.zbg;
    const Array1<real> level = vals({c.level});
    if (c.flux_string) bnd_flux_string_explicit(1, cells, faces, fl.f);
    else bnd_wse_string_explicit(1, cells, faces, level, fl.f);
    const std::string at = "flux string " + std::to_string(c.flux_string) + ", Q " + std::to_string(c.q) +
                           ", hk " + std::to_string(c.hk);
    EXPECT_FLOAT_EQ(fl.eta(g), c.eta) << at;
    EXPECT_FLOAT_EQ(fl.p(g), c.p) << at;
    EXPECT_FLOAT_EQ(fl.h(g), c.h) << at;
    EXPECT_FLOAT_EQ(fl.u(g), c.u) << at;
    EXPECT_FLOAT_EQ(fl.v(g), c.flux_string ? kNone : 0.0f) << at;
  }
}

// --- Semi-implicit scheme ----------------------------------------------------------------------

// The east face of cell 3 with coefficient a = 3, source 1 and ghost bed -4 m, through the walk.
// A level of 1.5 m: ghost p 14.715, h 5.5, su + 14.715 a, coefficient 0. A flux string only cuts
// the link. A second level string (a later kind) on the same face finds no coefficient and only
// rewrites the ghost. A flux and a level string on one face: the level changes only the ghost.
TEST_F(BndSchemes, SemiImplicitSystem) {
  tavtest::cart_rows({"..."}, 10.0, -2.0);
  struct Case { bool flux; real level1, level2; real su, p, h; };
  const real a = 3.0f;
  const Case cases[] = {
      {false, 1.5f, kNone, 1.0f + 14.715f * a, 14.715f, 5.5f},
      {true, kNone, kNone, 1.0f, kNone, kNone},
      {false, 1.5f, 2.0f, 1.0f + 14.715f * a, 19.62f, 6.0f},
      {true, 1.5f, kNone, 1.0f, 14.715f, 5.5f},
  };
  const int g = grid.cell2cell(2, 3);
  for (const Case& c : cases) {
    tavtest::reset_modules();
    tavtest::cart_rows({"..."}, 10.0, -2.0);
    Fields fl(2.0f);
    grid.state.zb(g) = -4.0f;
    fl.p(g) = fl.h(g) = kNone;
    fl.acoef(2, 3) = a;
    fl.acoef(4, 3) = 5.0f;
    fl.su(3) = 1.0f;
    if (c.flux) one_entry(bnd_flux_grow(), 3, 2);
    if (c.level1 != kNone) level_entry(bnd_wse_grow(), 3, 2, c.level1);
    if (c.level2 != kNone) level_entry(bnd_mwse_grow(), 3, 2, c.level2);
    bnd_semi_implicit(fl.f);
    const std::string at = "flux " + std::to_string(c.flux) + ", levels " + std::to_string(c.level1) + " " +
                           std::to_string(c.level2);
    EXPECT_EQ(fl.acoef(2, 3), 0.0f) << at;
    EXPECT_EQ(fl.acoef(4, 3), 5.0f) << at;  // the interior link stays
    EXPECT_NEAR(fl.su(3), c.su, 1e-4f) << at;
    EXPECT_NEAR(fl.p(g), c.p, 1e-5f) << at;
    EXPECT_NEAR(fl.h(g), c.h, 1e-6f) << at;
  }
}

// --- Both schemes ------------------------------------------------------------------------------

struct SchemeCase {
  const char* name;
  void (*apply)(const BndFlowFields&);
};
const SchemeCase kSchemes[] = {{"Explicit", bnd_explicit}, {"SemiImplicit", bnd_semi_implicit}};

class BndSchemeWalk : public ::testing::TestWithParam<SchemeCase> {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  void TearDown() override { tavtest::reset_modules(); }
};

// Every field a scheme may write, for comparison.
std::vector<real> snapshot(const Fields& fl) {
  std::vector<real> s;
  for (const Array1<real>* a : {&fl.p, &fl.h, &fl.u, &fl.v, &fl.eta, &fl.su})
    for (int i = 1; i <= a->size(); ++i) s.push_back((*a)(i));
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.nmaxfaces; ++k) s.push_back(fl.acoef(k, i));
  return s;
}

// Fields with distinct values everywhere, so that any write shows.
void scramble(Fields& fl) {
  real x = 0.37f;
  for (Array1<real>* a : {&fl.p, &fl.h, &fl.u, &fl.v, &fl.eta, &fl.su})
    for (int i = 1; i <= a->size(); ++i) (*a)(i) = x += 0.11f;
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.nmaxfaces; ++k) {
      fl.acoef(k, i) = x += 0.07f;
      fl.flux(k, i) = x - 5.0f;
    }
}

// Without open boundaries nothing changes.
TEST_P(BndSchemeWalk, NoBoundariesChangeNothing) {
  tavtest::cart_rows({"...", "..."}, 10.0, -2.0);
  Fields fl(2.0f);
  scramble(fl);
  const std::vector<real> before = snapshot(fl);
  GetParam().apply(fl.f);
  EXPECT_EQ(snapshot(fl), before);
}

// A boundary with velocity imposes exactly what its water-level twin does: its velocities are
// not used by these schemes.
TEST_P(BndSchemeWalk, VelocityBoundaryActsAsItsLevelTwin) {
  tavtest::cart_rows({"..."}, 10.0, -2.0);
  using Grow = std::function<void()>;
  struct Twin { const char* kinds; Grow level, with_velocity; };
  const real eta = 0.8f;
  const Twin twins[] = {
      {"multiple", [&] { level_entry(bnd_mwse_grow(), 3, 2, eta); },
       [&] {
         BndMwsevelRec& r = level_entry(bnd_mwsevel_grow(), 3, 2, eta);
         r.vel_u_cell = vals({1.0f});
         r.vel_v_cell = vals({-1.0f});
       }},
      {"nested", [&] { level_entry(bnd_nest_wse_grow(), 3, 2, eta); },
       [&] {
         BndNestWsevelRec& r = level_entry(bnd_nest_wsevel_grow(), 3, 2, eta);
         r.vel_u_cell = vals({1.0f});
         r.vel_v_cell = vals({-1.0f});
       }},
      {"tidal database", [&] { level_entry(bnd_tdb_wse_grow(), 3, 2, eta); },
       [&] {
         BndTdbWsevelRec& r = level_entry(bnd_tdb_wsevel_grow(), 3, 2, eta);
         r.vel_u_cell = vals({1.0f});
         r.vel_v_cell = vals({-1.0f});
       }},
  };
  for (const Twin& t : twins) {
    std::vector<real> result[2];
    for (int v = 0; v < 2; ++v) {
      tavtest::reset_module("bnd");
      Fields fl(2.0f);
      scramble(fl);
      (v == 0 ? t.level : t.with_velocity)();
      GetParam().apply(fl.f);
      result[v] = snapshot(fl);
    }
    EXPECT_EQ(result[1], result[0]) << t.kinds;
  }
}

// A string of five cells along x, 1000 m apart, 10 m deep, under a wind stress of 1e-4 m^2/s^2,
// level 0.3 m: with the correction on, the ghosts stand at 0.3 m plus the set-up g h d(eta)/dx =
// tau/rho integrated from the anchor (cell 2), 1.019e-3 m per cell. With it off they get 0.3 m
// and the corrected levels are neither written nor read (left unallocated here).
TEST_P(BndSchemeWalk, ForcingCorrectionSetUp) {
  tavtest::cart_rows({"....."}, 1000.0, -10.0);
  const real d = 1e-4f * 1000.0f / (9.81f * 10.0f);
  for (bool on : {true, false}) {
    tavtest::reset_module("bnd");
    Fields fl(10.0f);
    bnd.work.grav = 9.81f;
    bnd.work.force.wind_curve_on = true;
    bnd.work.force.wind_taux = 1e-4f;
    BndWseRec& r = bnd_wse_grow();
    r.cs_ncells = 5;
    r.cs_cells = Array1<int>(5);
    r.cs_faces = Array1<int>(5);
    for (int j = 1; j <= 5; ++j) r.cs_cells(j) = j;
    r.cs_faces.fill(1);  // north faces: the string runs along x
    r.wse_cell = vals({0.3f, 0.3f, 0.3f, 0.3f, 0.3f});
    r.wse_corr_on = on;
    if (on) r.wse_cell_corr = vals({0, 0, 0, 0, 0});
    GetParam().apply(fl.f);
    for (int j = 1; j <= 5; ++j) {
      const real expect = 0.3f + (on ? static_cast<real>(j - 2) * d : 0.0f);
      EXPECT_NEAR(fl.p(grid.cell2cell(1, j)) / 9.81f, expect, 3e-7f) << "correction " << on << ", entry " << j;
    }
    EXPECT_EQ(r.wse_cell_corr.size(), on ? 5 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, BndSchemeWalk, ::testing::ValuesIn(kSchemes),
                         [](const ::testing::TestParamInfo<SchemeCase>& i) { return std::string(i.param.name); });

// --- Set-up --------------------------------------------------------------------------------------

// A cross-shore boundary under the explicit or semi-implicit scheme is named in a warning at
// set-up; under the implicit scheme, where it acts, nothing is said.
TEST(BndSchemeSetup, CrossShoreWarnsOutsideImplicit) {
  struct Case { const char* scheme; bool warns; };
  for (const Case& c : {Case{"IMPLICIT", false}, Case{"EXPLICIT", true}, Case{"SEMI_IMPLICIT", true}}) {
    tavtest::TempDir strings;
    const std::string bid = strings.write("xs.bid", "1\n3\n1 2 3\n");
    flowtest::BasinRun basin(3, 3, 100.0, [](int, int) { return 5.0; },
                             std::string("SOLUTION_SCHEME ") + c.scheme + "\nHYDRO_TIMESTEP 5\nDURATION_RUN 1\n" +
                                 "CROSS-SHORE_CELLSTRING " + bid + " 1\n");
    const std::string out = basin.console();
    EXPECT_EQ(tavtest::contains(out, "Boundary acts only under SOLUTION_SCHEME IMPLICIT"), c.warns) << out;
    if (c.warns) {
      EXPECT_TRUE(tavtest::contains(out, "Boundary: cross-shore 1, Boundary ID 1 of")) << out;
      EXPECT_TRUE(tavtest::contains(out, std::string("Under SOLUTION_SCHEME ") + c.scheme + " it is not applied"))
          << out;
    }
  }
}

}  // namespace
