// Gradients formed by stride on runs of cells with one stencil pattern, the eddy viscosity's face
// values and wall correction, and the semi-implicit level sweeps by stride: each against its plain
// form, bit for bit, on basins with dry land, and the gradient of a plane against its slope.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_step_semi.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"
#include "numerics/solv.hpp"
#include "support/testutil.hpp"

using namespace tav;
using flowtest::BasinRun;

namespace {

// Entries 1..n of a cell array as bits.
std::vector<std::uint32_t> cell_bits(const Array1<real>& a, int n) {
  std::vector<std::uint32_t> b;
  for (int i = 1; i <= n; ++i) b.push_back(std::bit_cast<std::uint32_t>(a(i)));
  return b;
}

// 30 x 12 cells of 40 m, a bed rising to dry land in the east, a wave and a current, after a few
// steps of the scheme given (so that flags, stencils and eddy viscosity have moved on).
std::string wetdry_cards(const std::string& scheme) {
  return "SOLUTION_SCHEME " + scheme + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n";
}
void wetdry_state(BasinRun& b) {
  b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
              [](double x, double) { return 0.2 * std::sin(x / 70.0); });
}
double wetdry_depth(int i, int j) { return 3.0 - 0.15 * i + 0.1 * std::sin(1.3 * j); }

int dry_cells() {
  int dry = 0;
  for (int i = 1; i <= grid.ncells; ++i) dry += flow.state.iwet(i) == 0;
  return dry;
}

// The gradient runs of basin b at rest after one step, which forms them.
View1<const GradRun> runs_at_rest(BasinRun& b) {
  b.set_state([](double, double) { return 0.0; });
  b.step(1);
  return flow.work.grad_runs;
}

// The active cells none of whose faces leads to a ghost: their stencils take neighbours on both
// sides, so that a linear field has its exact gradient there.
std::vector<int> interior_cells() {
  std::vector<int> cells;
  for (int i = 1; i <= grid.ncells; ++i) {
    bool wall = false;
    for (int k = 1; k <= grid.ncface(i); ++k) wall |= grid.cell2cell(k, i) > grid.ncells;
    if (!wall) cells.push_back(i);
  }
  return cells;
}

}  // namespace

// The runs the steps keep are those of the stencils as they stand after the flags moved, they
// cover most cells, and the gradients by stride are the bits of the stencil tables for a scalar
// and a vector, with and without a limiter after the sums, and so are those of several fields
// in one walk.
TEST(GradRuns, SameBitsAsTheStencilTables) {
  for (const char* scheme : {"EXPLICIT", "SEMI_IMPLICIT"}) {
    SCOPED_TRACE(scheme);
    BasinRun b(30, 12, 40.0, wetdry_depth, wetdry_cards(scheme));
    wetdry_state(b);
    b.step(3);
    ASSERT_GT(dry_cells(), 0);
    FlowVars& f = flow;
    const Array1<GradRun> fresh = grad_runs_find(der.opts2, grid.ncells);
    const View1<const GradRun> runs = f.work.grad_runs;
    ASSERT_EQ(runs.size(), fresh.size());
    int covered = 0;
    for (int r = 1; r <= runs.size(); ++r) {
      EXPECT_EQ(runs(r).i0, fresh(r).i0);
      EXPECT_EQ(runs(r).m, fresh(r).m);
      EXPECT_GE(runs(r).m, kGradRunMin);
      covered += runs(r).m;
    }
    EXPECT_GT(covered, grid.ncells / 2);
    const int n = grid.ncells, nd = grid.ncellsD;
    Array1<real> ax(nd), ay(nd), bx(nd), by(nd), cx(nd), cy(nd), dx(nd), dy(nd);
    for (const int lim : {static_cast<int>(kLimNone), static_cast<int>(kLimMinmod), static_cast<int>(kLimBj)}) {
      SCOPED_TRACE("limiter " + std::to_string(lim));
      for (const Array1<real>* phi : {&f.state.eta, &f.state.h}) {
        ax.fill(7.0f), ay.fill(7.0f), bx.fill(7.0f), by.fill(7.0f);
        grad_runs_eval(der.opts2, runs, lim, *phi, ax, ay);
        der_grad_eval(der.opts2, lim, *phi, bx, by);
        EXPECT_EQ(cell_bits(ax, n), cell_bits(bx, n));
        EXPECT_EQ(cell_bits(ay, n), cell_bits(by, n));
      }
      grad_runs_evalvec(der.opts2, runs, lim, f.state.u, f.state.v, ax, ay, bx, by);
      der_gradvec_eval(der.opts2, lim, f.state.u, f.state.v, cx, cy, dx, dy);
      EXPECT_EQ(cell_bits(ax, n), cell_bits(cx, n));
      EXPECT_EQ(cell_bits(ay, n), cell_bits(cy, n));
      EXPECT_EQ(cell_bits(bx, n), cell_bits(dx, n));
      EXPECT_EQ(cell_bits(by, n), cell_bits(dy, n));
      // Four fields in one walk of the runs, each against its own stencil-table evaluation.
      const Array1<real>* phis[] = {&f.state.eta, &f.state.h, &f.state.u, &f.state.v};
      Array1<real>* outs[][2] = {{&ax, &ay}, {&bx, &by}, {&cx, &cy}, {&dx, &dy}};
      GradField fields[4];
      for (int q = 0; q < 4; ++q) {
        outs[q][0]->fill(7.0f), outs[q][1]->fill(7.0f);
        fields[q] = {*phis[q], *outs[q][0], *outs[q][1]};
      }
      grad_runs_eval_fields(der.opts2, runs, lim, fields, 4);
      Array1<real> px(nd), py(nd);
      for (int q = 0; q < 4; ++q) {
        der_grad_eval(der.opts2, lim, *phis[q], px, py);
        EXPECT_EQ(cell_bits(*outs[q][0], n), cell_bits(px, n)) << "field " << q;
        EXPECT_EQ(cell_bits(*outs[q][1], n), cell_bits(py, n)) << "field " << q;
      }
    }
  }
}

// A plane a x + b y has the gradient (a, b) in every cell whose stencil takes its neighbours on
// both sides, within the rounding of the values; the walk by stride gives it too.
TEST(GradRuns, PlaneHasItsSlope) {
  BasinRun b(24, 10, 25.0, [](int, int) { return 4.0; }, wetdry_cards("EXPLICIT"));
  const View1<const GradRun> runs = runs_at_rest(b);
  ASSERT_GT(runs.size(), 0);
  const int nd = grid.ncellsD;
  Array1<real> phi(nd), gx(nd), gy(nd);
  for (const auto& [a, c] : {std::pair{0.002, -0.001}, std::pair{-0.03, 0.0}, std::pair{0.0, 0.05}}) {
    for (int i = 1; i <= nd; ++i) phi(i) = static_cast<real>(1.0 + a * grid.x(i) + c * grid.y(i));
    grad_runs_eval(der.opts2, runs, 0, phi, gx, gy);
    const std::vector<int> interior = interior_cells();
    for (const int i : interior) {
      EXPECT_NEAR(gx(i), a, 2e-5) << "cell " << i;
      EXPECT_NEAR(gy(i), c, 2e-5) << "cell " << i;
    }
    EXPECT_GT(interior.size(), 150u);
  }
}

// The strain rate of the shear models formed in the gradient walk (with the level's gradient in
// the same walk, as it is or stored times g as the surface-slope term) is the bits of
// eddy_strain_rate of the velocity gradients that the stencil tables give, and the level's
// gradient theirs (times g after), by the runs and with no runs (the tables alone), on a basin
// with dry land; the walk writes no entry beyond the active cells.
TEST(GradRuns, StrainRateSameBitsAsItsGradients) {
  BasinRun b(30, 12, 40.0, wetdry_depth, wetdry_cards("EXPLICIT"));
  wetdry_state(b);
  b.step(3);
  ASSERT_GT(dry_cells(), 0);
  FlowVars& f = flow;
  const int n = grid.ncells, nd = grid.ncellsD;
  Array1<real> ux(nd), uy(nd), vx(nd), vy(nd), ex(nd), ey(nd);
  der_gradvec_eval(der.opts2, 0, f.state.u, f.state.v, ux, uy, vx, vy);
  der_grad_eval(der.opts2, 0, f.state.eta, ex, ey);
  Array1<real> plain(nd);
  int shearing = 0;
  for (int i = 1; i <= n; ++i) {
    plain(i) = eddy_strain_rate(ux(i), uy(i), vx(i), vy(i));
    shearing += plain(i) > 0.0f;
  }
  EXPECT_GT(shearing, n / 2);
  const View1<const GradRun> none, runs = f.work.grad_runs;
  ASSERT_GT(runs.size(), 0);
  const real g = f.settings.grav;
  Array1<real> sx(nd), sy(nd);
  for (int i = 1; i <= n; ++i) sx(i) = g * ex(i), sy(i) = g * ey(i);
  for (const View1<const GradRun>& r : {runs, none})
    for (const bool scaled : {false, true}) {
      SCOPED_TRACE(std::string(r.size() > 0 ? "runs" : "tables") + (scaled ? ", slope term" : ""));
      Array1<real> s(nd), gx(nd), gy(nd);
      s.fill(7.0f), gx.fill(7.0f), gy.fill(7.0f);
      const GradField eta[] = {{f.state.eta, gx, gy, scaled, g}};
      grad_runs_eval_shear(der.opts2, r, eta, 1, f.state.u, f.state.v, s);
      EXPECT_EQ(cell_bits(s, n), cell_bits(plain, n));
      EXPECT_EQ(cell_bits(gx, n), cell_bits(scaled ? sx : ex, n));
      EXPECT_EQ(cell_bits(gy, n), cell_bits(scaled ? sy : ey, n));
      for (int i = n + 1; i <= nd; ++i) ASSERT_EQ(s(i), 7.0f) << "ghost " << i;
      // The walk of the gradients alone stores the same slope term.
      gx.fill(7.0f), gy.fill(7.0f);
      grad_runs_eval_fields(der.opts2, r, 0, eta, 1);
      EXPECT_EQ(cell_bits(gx, n), cell_bits(scaled ? sx : ex, n));
      EXPECT_EQ(cell_bits(gy, n), cell_bits(scaled ? sy : ey, n));
    }
}

// A linear current u = a x + b y, v = c x + d y has the strain rate sqrt(2 a^2 + 2 d^2 + (b + c)^2)
// in every cell whose stencils take neighbours on both sides.
TEST(GradRuns, StrainRateOfALinearCurrent) {
  BasinRun b(24, 10, 25.0, [](int, int) { return 4.0; }, wetdry_cards("EXPLICIT"));
  const View1<const GradRun> runs = runs_at_rest(b);
  ASSERT_GT(runs.size(), 0);
  const int nd = grid.ncellsD;
  Array1<real> u(nd), v(nd), s(nd);
  struct Case {
    double a, b, c, d;
  };
  for (const Case& k : {Case{0.002, 0.0, 0.0, -0.002}, Case{0.0, 0.003, 0.001, 0.0}, Case{0.001, -0.002, 0.002, 0.0015}}) {
    for (int i = 1; i <= nd; ++i) {
      u(i) = static_cast<real>(0.5 + k.a * grid.x(i) + k.b * grid.y(i));
      v(i) = static_cast<real>(-0.2 + k.c * grid.x(i) + k.d * grid.y(i));
    }
    grad_runs_eval_shear(der.opts2, runs, nullptr, 0, u, v, s);
    const double exact = std::sqrt(2.0 * k.a * k.a + 2.0 * k.d * k.d + (k.b + k.c) * (k.b + k.c));
    const std::vector<int> interior = interior_cells();
    for (const int i : interior) EXPECT_NEAR(s(i), exact, 4e-5) << "cell " << i;
    EXPECT_GT(interior.size(), 150u);
  }
}

// The first-order explicit step whose velocity gradients only the eddy viscosity reads forms the
// strain rate in its gradient walk, or, for a model without it, no velocity gradient at all: over
// some steps on a basin with dry land the state and the viscosity are the bits of the step that
// keeps the gradients (as for the flow statistics), for each turbulence model, and the gradients
// poisoned beforehand are neither read nor written.
TEST(EddyViscosityPaths, StepWithoutVelocityGradientsSameBits) {
  for (const char* model : {"SUBGRID", "SUBGRID-WU", "MIXING-LENGTH", "FALCONER"}) {
    SCOPED_TRACE(model);
    const std::string cards = wetdry_cards("EXPLICIT") + "TURBULENCE_MODEL " + model + "\n";
    std::vector<std::vector<std::uint32_t>> kept;
    for (const bool keep : {true, false}) {
      BasinRun b(30, 12, 40.0, wetdry_depth, cards);
      wetdry_state(b);
      FlowVars& f = flow;
      ASSERT_FALSE(f.settings.vel_grad_kept);
      f.settings.vel_grad_kept = keep;
      const real nan = std::numeric_limits<real>::quiet_NaN();
      if (!keep)
        for (Array1<real>* a : {&f.work.dux, &f.work.duy, &f.work.dvx, &f.work.dvy}) a->fill(nan);
      b.step(4);
      ASSERT_GT(dry_cells(), 0);
      const int nd = grid.ncellsD;
      std::vector<std::vector<std::uint32_t>> got;
      for (const Array1<real>* a : {&f.state.h, &f.state.u, &f.state.v, &f.state.eta, &f.work.vis})
        got.push_back(cell_bits(*a, nd));
      if (keep) {
        kept = got;
        continue;
      }
      for (std::size_t q = 0; q < got.size(); ++q) EXPECT_EQ(got[q], kept[q]) << "array " << q;
      for (const Array1<real>* a : {&f.work.dux, &f.work.duy, &f.work.dvx, &f.work.dvy})
        for (int i = 1; i <= nd; ++i) ASSERT_TRUE(std::isnan((*a)(i))) << "cell " << i;
      EXPECT_EQ(f.work.shear.size() > 0, std::string(model) != "FALCONER");
    }
  }
}

// The face viscosity is the wet-only linear face value of the cell viscosity (interp_cell2face's
// rule) on every face, by stride or by table, on a basin with dry land.
TEST(EddyViscosityPaths, FaceValuesAreTheWetOnlyInterpolation) {
  for (const char* scheme : {"EXPLICIT", "SEMI_IMPLICIT", "IMPLICIT"}) {
    SCOPED_TRACE(scheme);
    BasinRun b(30, 12, 40.0, wetdry_depth, wetdry_cards(scheme));
    wetdry_state(b);
    b.step(2);
    ASSERT_GT(dry_cells(), 0);
    FlowVars& f = flow;
    // As in a run with a transport step, which reads the face viscosity (without one the
    // first-order explicit step forms it in its face loop; FaceViscosityFromCells checks that).
    f.settings.difk_copy = true;
    flow_eddy_viscosity();
    ASSERT_FALSE(f.work.visk_from_cells);
    Array2<real> plain = f.work.visk;
    plain.fill(7.0f);
    interp_cell2face(f.work.vis, kInterpWetOnly, f.state.iwet, false, plain);
    int nonzero = 0;
    for (int i = 1; i <= grid.ncellsD; ++i)
      for (int k = 1; k <= grid.nmaxfaces; ++k) {
        if (i <= grid.ncells && k > grid.ncface(i)) continue;
        if (i > grid.ncells && plain(k, i) == 7.0f) continue;  // a ghost face no cell owns
        ASSERT_EQ(std::bit_cast<std::uint32_t>(f.work.visk(k, i)), std::bit_cast<std::uint32_t>(plain(k, i)))
            << "face " << k << " of cell " << i;
        nonzero += f.work.visk(k, i) != 0.0f;
      }
    EXPECT_GT(nonzero, grid.ncells);
  }
}

// A wet basin of 20 x 9 cells, 3 m deep, walled all round, two explicit steps into a sloshing
// level and current: every cell wet, the eddy viscosity's wall correction at work along the walls.
struct WetWallBasin : BasinRun {
  WetWallBasin() : BasinRun(20, 9, 30.0, [](int, int) { return 3.0; }, wetdry_cards("EXPLICIT")) {
    set_state([](double x, double y) { return 0.2 * std::cos(x / 120.0) * std::cos(y / 80.0); },
              [](double x, double y) { return 0.3 * std::sin(x / 90.0) * std::cos(y / 40.0); });
    step(2);
  }
};

// With every cell wet, the wall correction passes over the cells away from the walls without
// reading a wet flag; with one interior cell dry it tests every cell. Both give the same viscosity
// wherever the dry cell cannot reach (two cells on), the walls and corners included, and the
// cells at the walls take the correction (their value differs from the uncorrected one).
TEST(EddyViscosityPaths, WallCorrectionSameWithAndWithoutADryCell) {
  WetWallBasin b;
  FlowVars& f = flow;
  ASSERT_EQ(dry_cells(), 0);
  flow_eddy_viscosity();
  const Array1<real> all_wet = f.work.vis;
  EddyCellIn in = eddy_cell_inputs();
  Array1<real> plain(grid.ncellsD);
  eddy_cell_values(f.settings.turb_model, in, plain);
  // The interior cell 10, 5 dry for one evaluation.
  const int c = 4 * 20 + 10;
  f.state.iwet(c) = 0;
  flow_eddy_viscosity();
  f.state.iwet(c) = 1;
  const real xc = grid.x(c), yc = grid.y(c);
  int far = 0, walls = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (std::fabs(grid.x(i) - xc) + std::fabs(grid.y(i) - yc) < 2.5f * 30.0f) continue;
    ++far;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(all_wet(i)), std::bit_cast<std::uint32_t>(f.work.vis(i))) << "cell " << i;
    bool wall = false;
    for (int k = 1; k <= grid.ncface(i); ++k) wall |= grid.cell2cell(k, i) > grid.ncells;
    walls += wall && all_wet(i) != plain(i);
  }
  EXPECT_GT(far, 150);
  EXPECT_GT(walls, 40);
}

// With every cell wet, the wall correction walks the cells beside a ghost from the list found at
// set-up instead of scanning the neighbour table: on a wet basin of 20 x 9 cells the list holds
// the 54 cells of the edge, and the viscosity is the same bits either way, ghosts included.
TEST(EddyViscosityPaths, WallCorrectionFromTheListOfCellsBesideAGhost) {
  WetWallBasin b;
  FlowVars& f = flow;
  ASSERT_EQ(dry_cells(), 0);
  const Array1<int> list = f.work.ghost_side_cells;
  ASSERT_EQ(list.size(), 2 * 20 + 2 * 7);
  for (int j = 1; j <= list.size(); ++j) {
    const int i = list(j), col = (i - 1) % 20, row = (i - 1) / 20;
    EXPECT_TRUE(col == 0 || col == 19 || row == 0 || row == 8) << "cell " << i;
    if (j > 1) {
      EXPECT_LT(list(j - 1), i);
    }
  }
  flow_eddy_viscosity();
  const Array1<real> by_list = f.work.vis;
  f.work.ghost_side_cells.clear();
  flow_eddy_viscosity();
  f.work.ghost_side_cells = list;
  for (int i = 1; i <= grid.ncellsD; ++i)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(by_list(i)), std::bit_cast<std::uint32_t>(f.work.vis(i))) << "cell " << i;
}

// The level sweeps of the semi-implicit step, by stride on runs of cells with four neighbours at
// fixed strides, and with bands of rows swept side by side, leave the same level bits after the
// same number of sweeps as the table sweeps, for a tolerance met after some sweeps, one never met,
// and one met at once. The runs and bands are those the set-up found and kept; the runs cover most
// of the basin's cells, and so do bands of eight rows, of four and of two (the fourteen rows
// between the walls), whose stretches mix cells by stride, swept along the band's diagonals, with
// cells at the walls that go through the tables.
TEST(SemiLevelSweeps, SameBitsAsTheTableSweeps) {
  BasinRun b(30, 16, 40.0, wetdry_depth, wetdry_cards("SEMI_IMPLICIT"));
  wetdry_state(b);
  b.step(2);
  ASSERT_GT(dry_cells(), 0);
  FlowVars& f = flow;
  const SolvConn c = solv_conn();
  const View1<const SweepRun> runs = f.work.sweep_runs;
  int covered = 0;
  for (int j = 1; j <= runs.size(); ++j) {
    const SweepRun& g = runs(j);
    covered += g.m;
    for (int i = g.i0; i < g.i0 + g.m; ++i)
      for (int k = 1; k <= g.nf; ++k) ASSERT_EQ(grid.cell2cell(k, i), i + g.stride[k - 1]) << "cell " << i;
  }
  EXPECT_GT(covered, grid.ncells / 2);
  const SweepBands& sb = f.work.sweep_bands;
  int banded = 0, rows8 = 0, rows4 = 0, rows2 = 0, by_tables = 0;
  for (int j = 1; j <= sb.bands.size(); ++j) {
    const SweepBand& g = sb.bands(j);
    EXPECT_EQ(g.len, 30);
    banded += g.rows * g.len;
    rows8 += g.rows == 8;
    rows4 += g.rows == 4;
    rows2 += g.rows == 2;
    for (int q = g.first; q < g.first + g.npieces; ++q) by_tables += sb.pieces(q).nf == 0;
  }
  EXPECT_GT(banded, grid.ncells / 2);
  EXPECT_GT(rows8, 0);
  EXPECT_GT(rows4, 0);
  EXPECT_GT(rows2, 0);
  EXPECT_GT(by_tables, 0);
  struct Case {
    int nmin, nmax;
    real tol, rel;
  };
  // The reach of the grid: a row of 30 cells.
  EXPECT_EQ(sb.reach, 30);
  // The sweeps that always run go through the cells together, in units of at least `reach` cells:
  // with the bands, and without them in units cut from the runs and tables alone, for the reach of
  // the grid and for a longer one.
  const Array1<SweepUnit> units_plain = sweep_units(grid.ncells, runs, {}, sb.reach),
                          units_long = sweep_units(grid.ncells, runs, {}, 2 * sb.reach + 7);
  ASSERT_GT(sb.units.size(), 2);
  ASSERT_GT(units_plain.size(), units_long.size());
  for (const Case& k : {Case{10, 500, 1e-6f, 4e-7f}, Case{3, 7, 0.0f, 0.0f}, Case{1, 50, 1e3f, 0.0f},
                        Case{6, 4, 0.0f, 0.0f}}) {
    SCOPED_TRACE("nmin " + std::to_string(k.nmin) + ", nmax " + std::to_string(k.nmax));
    Array1<real> a = f.state.p1, d = f.state.p1, t = f.state.p1, e = f.state.p1, g = f.state.p1, h = f.state.p1;
    const SolvSweeps ra =
        semi_level_sweeps(c, runs, k.nmin, k.nmax, k.tol, k.rel, f.work.acoef, f.work.ap, f.work.su, a);
    const SolvSweeps rd = semi_level_sweeps(c, runs, k.nmin, k.nmax, k.tol, k.rel, f.work.acoef, f.work.ap,
                                            f.work.su, d, sb.bands, sb.pieces);
    const SolvSweeps re = semi_level_sweeps(c, runs, k.nmin, k.nmax, k.tol, k.rel, f.work.acoef, f.work.ap,
                                            f.work.su, e, sb.bands, sb.pieces, sb.units);
    const SolvSweeps rg = semi_level_sweeps(c, runs, k.nmin, k.nmax, k.tol, k.rel, f.work.acoef, f.work.ap,
                                            f.work.su, g, {}, {}, units_plain);
    const SolvSweeps rh = semi_level_sweeps(c, runs, k.nmin, k.nmax, k.tol, k.rel, f.work.acoef, f.work.ap,
                                            f.work.su, h, {}, {}, units_long);
    // The same coefficients with room for a fifth face (a grid with some cells of more faces):
    // the bands then address the coefficients through their own pointers.
    Array2<real> a5(5, f.work.acoef.size(2));
    for (int i = 1; i <= a5.size(2); ++i)
      for (int kf = 1; kf <= 4; ++kf) a5(kf, i) = f.work.acoef(kf, i);
    Array1<real> w = f.state.p1;
    const SolvSweeps rw =
        semi_level_sweeps(c, runs, k.nmin, k.nmax, k.tol, k.rel, a5, f.work.ap, f.work.su, w, sb.bands, sb.pieces);
    const SolvSweeps rt = solv_gs_tol(c, k.nmin, k.nmax, k.tol, k.rel, f.work.acoef, f.work.ap, f.work.su, t);
    for (const SolvSweeps* r : {&ra, &rd, &re, &rg, &rh, &rw}) {
      EXPECT_EQ(r->sweeps, rt.sweeps);
      EXPECT_EQ(r->converged, rt.converged);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r->change), std::bit_cast<std::uint32_t>(rt.change));
    }
    for (const Array1<real>* x : {&a, &d, &e, &g, &h, &w})
      EXPECT_EQ(cell_bits(*x, grid.ncellsD), cell_bits(t, grid.ncellsD));
  }
}

// A band is refused where its stretches could not go side by side with the same levels: on the
// 30-cell rows of a basin, stretches of 29 cells put the east end of a row into the next stretch,
// where its west neighbour would be reached only after it; stretches of a whole row go, and a
// band that reaches past the active cells does not.
TEST(SemiLevelSweeps, BandsOnlyWhereTheOrderHolds) {
  BasinRun b(30, 12, 40.0, [](int, int) { return 3.0; }, wetdry_cards("SEMI_IMPLICIT"));
  std::vector<SweepPiece> pc;
  struct Case {
    int i0, len, rows;
    bool fits;
  };
  for (const Case& k : {Case{31, 30, 4, true}, Case{61, 30, 2, true}, Case{31, 29, 2, false},
                        Case{32, 30, 2, false}, Case{301, 30, 4, false}}) {
    SCOPED_TRACE("band from cell " + std::to_string(k.i0) + ", " + std::to_string(k.rows) + " x " +
                 std::to_string(k.len));
    EXPECT_EQ(sweep_band_pieces(k.i0, k.len, k.rows, grid.ncells, grid.ncface, grid.cell2cell, pc), k.fits);
    if (!k.fits) continue;
    int cells = 0;
    for (const SweepPiece& p : pc) {
      cells += p.m;
      for (int t = p.t0; t < p.t0 + p.m && p.nf == 4; ++t)
        for (int r = 0; r < k.rows; ++r)
          for (int f = 1; f <= 4; ++f) {
            const int i = k.i0 + r * k.len + t;
            ASSERT_EQ(grid.cell2cell(f, i), i + p.stride[f - 1]) << "cell " << i;
          }
    }
    EXPECT_EQ(cells, k.len);
  }
}

namespace {

// Copies of cell arrays and face arrays, to run a kernel twice from the same values.
Array1<real> cells_copy(const Array1<real>& a) { return a; }
Array1<real> cells_new() {
  Array1<real> a(grid.ncellsD);
  a.fill(-7.0f);
  return a;
}

std::vector<std::uint32_t> face_bits(const Array2<real>& a) {
  std::vector<std::uint32_t> b;
  for (int i = a.lbound(2); i <= a.ubound(2); ++i)
    for (int k = a.lbound(1); k <= a.ubound(1); ++k) b.push_back(std::bit_cast<std::uint32_t>(a(k, i)));
  return b;
}

// The outputs of the momentum predictor, the start-of-step state among them (which it changes):
// the discharges and state, with wall friction its implicit coefficients (the sources are
// scratch, which the predictor by blocks forms unstored without wall friction, and the level
// equation writes su anew).
struct PredictOut {
  Array1<real> h = cells_copy(flow.state.h), u = cells_copy(flow.state.u), v = cells_copy(flow.state.v);
  Array1<real> su = cells_new(), sv = cells_new(), sp = cells_new(), spu = cells_new(), spv = cells_new();
  Array1<real> lin = cells_new(), qx = cells_new(), qy = cells_new();
  SemiPredictOut views() { return SemiPredictOut{h, u, v, su, sv, sp, spu, spv, lin, qx, qy}; }
  std::vector<std::vector<std::uint32_t>> bits(bool wall) const {
    std::vector<std::vector<std::uint32_t>> b;
    for (const Array1<real>* a : {&h, &u, &v, &qx, &qy}) b.push_back(cell_bits(*a, grid.ncells));
    if (wall)
      for (const Array1<real>* a : {&spu, &spv}) b.push_back(cell_bits(*a, grid.ncells));
    return b;
  }
};

}  // namespace

// The predictor, the level equation and the correction of the semi-implicit step, by blocks of
// cells and by stride on the kept runs, give the same bits as their plain forms (cell by cell,
// through the neighbour tables) on a basin with dry land, where runs cross the shore: the
// predictor with and without the wave mass flux, and from the momentum sums of the face loop's
// window as from the whole face arrays, the level equation's face fluxes, coefficients and sums,
// and the correction's depths, levels, velocities and face fluxes.
TEST(SemiKernelPaths, SameBitsAsThePlainForms) {
  BasinRun b(30, 12, 40.0, wetdry_depth, wetdry_cards("SEMI_IMPLICIT"));
  wetdry_state(b);
  b.step(2);
  ASSERT_GT(dry_cells(), 0);
  FlowVars& f = flow;
  ASSERT_GT(f.work.face_runs.size(), 0);
  ASSERT_GT(f.work.sweep_runs.size(), 0);
  // A Stokes drift of a few centimetres a second, for the wave mass flux.
  Array1<real> us(grid.ncellsD), vs(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    us(i) = 0.03f * std::sin(0.37f * static_cast<real>(i));
    vs(i) = -0.02f * std::cos(0.23f * static_cast<real>(i));
  }
  // Bed-slope factors: none (the run's, a factor of 1), 1 in every cell, and a varying one.
  ASSERT_FALSE(fric.work.bedslope.allocated());
  Array1<real> ones(grid.ncellsD), slope(grid.ncellsD);
  ones.fill(1.0f);
  for (int i = 1; i <= grid.ncellsD; ++i) slope(i) = 1.0f + 0.05f * std::sin(0.41f * static_cast<real>(i));
  // With and without wall friction: without it the predictor by blocks forms the sources
  // unstored (their arrays untouched).
  for (const bool waves : {false, true}) {
    for (const bool wall : {false, true}) {
      SCOPED_TRACE(waves ? "predictor with the wave mass flux" : "predictor");
      SCOPED_TRACE(wall ? "wall friction" : "no wall friction");
      std::vector<std::vector<std::uint32_t>> no_factor;
      const Array1<real>* const factors[] = {nullptr, &ones, &slope};
      for (const Array1<real>* factor : factors) {
        SCOPED_TRACE(factor == nullptr ? "no bed-slope factor" : factor == &ones ? "factor 1" : "varying factor");
        SemiPredictIn in = semi_predict_inputs();
        in.wave_mass_flux = waves;
        in.wall_on = wall;
        in.us = us;
        in.vs = vs;
        if (factor != nullptr) in.bedslope = *factor;
        PredictOut fast, plain;
        semi_predict_cells(in, fast.views());
        in.by_blocks = false;
        semi_predict_cells(in, plain.views());
        EXPECT_EQ(fast.bits(wall), plain.bits(wall));
        if (!wall) {
          for (const Array1<real>* a : {&fast.su, &fast.sv, &fast.sp, &fast.lin})
            EXPECT_EQ(cell_bits(*a, grid.ncells), cell_bits(cells_new(), grid.ncells));
        }
        if (factor == nullptr) no_factor = fast.bits(wall);
        if (factor == &ones) {
          EXPECT_EQ(fast.bits(wall), no_factor);
        }
        if (factor == &slope) {
          EXPECT_NE(fast.bits(wall), no_factor);
        }
      }
      int dry = 0;
      for (int i = 1; i <= grid.ncells; ++i) dry += f.state.h(i) < f.settings.hdry;
      EXPECT_GT(dry, 0);
    }
  }
  {
    // The first-order face loop sums each cell's momentum fluxes through its window; the
    // predictor reading those sums gives the bits of the one summing the whole face arrays, also
    // where it writes the discharges over the sums (as the step does).
    SCOPED_TRACE("predictor from the face loop's sums");
    ASSERT_GT(f.work.momsum_x.size(), 0);
    ASSERT_FALSE(f.work.momflux_x.allocated());
    const RiemannFn solver = riemann_select(f.settings.riemann_solver);
    const FaceFluxIn fin = faceflux_inputs();
    Array2<real> q = f.state.flux, hk = f.work.hk, wx = f.work.momflux_win_x, wy = f.work.momflux_win_y;
    Array2<real> mx(grid.nmaxfaces, grid.ncellsD), my(grid.nmaxfaces, grid.ncellsD);
    Array1<real> sx = cells_new(), sy = cells_new();
    faceflux_1st(solver, fin, FaceFluxOut{q, mx, my, hk, {}, {}, {}, {}, {}});
    faceflux_1st(solver, fin, FaceFluxOut{q, {}, {}, hk, wx, wy, sx, sy, {}});
    for (const bool blocks : {true, false}) {
      SCOPED_TRACE(blocks ? "by blocks" : "cell by cell");
      SemiPredictIn in = semi_predict_inputs();
      in.by_blocks = blocks;
      in.smx = sx;
      in.smy = sy;
      PredictOut summed, whole;
      semi_predict_cells(in, summed.views());
      in.smx = {};
      in.smy = {};
      in.mfx = mx;
      in.mfy = my;
      semi_predict_cells(in, whole.views());
      EXPECT_EQ(summed.bits(false), whole.bits(false));
      PredictOut over;
      over.qx = sx;
      over.qy = sy;
      in.smx = over.qx;
      in.smy = over.qy;
      in.mfx = {};
      in.mfy = {};
      semi_predict_cells(in, over.views());
      EXPECT_EQ(over.bits(false), summed.bits(false));
    }
  }
  // The plain forms of the level equation and the correction: the predicted face fluxes in an
  // array of their own, from each owned face, the cells' sums through the tables in face order.
  const SemiLevelIn lin = semi_level_inputs();
  Array1<FaceRun> runs_each = f.work.face_runs;
  int marked = 0;
  for (int r = 1; r <= runs_each.size(); ++r) {
    marked += runs_each(r).wsame != 0;
    runs_each(r).wsame = 0;
  }
  EXPECT_GT(marked, 0);
  Array2<real> fp(grid.nmaxfaces, grid.ncellsD);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int m = 1; m <= grid.geom_nfuniq(i); ++m) {
      const int k = grid.geom_kfuniq(m, i), nb = grid.cell2cell(k, i);
      const real w = interp.wf(k, i), sx = grid.dsx(k, i), sy = grid.dsy(k, i);
      const real q = ((1.0f - w) * (lin.qx(i) * sx + lin.qy(i) * sy) + w * (lin.qx(nb) * sx + lin.qy(nb) * sy)) *
                     static_cast<real>(lin.iwet(i) * lin.iwet(nb));
      fp(k, i) = q;
      fp(grid.geom_kback(k, i), nb) = -q;
    }
  Array2<real> ac0 = f.work.acoef;
  Array1<real> ap0 = cells_new(), su0 = cells_new();
  for (int i = 1; i <= grid.ncells; ++i) {
    const real c0 = grid.areap(i) * (1.0f / (lin.grav * lin.dt));
    su0(i) = c0 * lin.p1(i);
    ap0(i) = c0;
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i);
      su0(i) -= fp(k, i);
      ac0(k, i) = static_cast<real>(lin.iwet(i) * lin.iwet(nb)) * lin.dt * f.work.hk(k, i) * grid.dsxy(k, i);
      ap0(i) += ac0(k, i);
    }
  }
  {
    SCOPED_TRACE("level equation");
    // By stride and by blocks (the four-faced cells four side by side, or a face at a time), and
    // through the tables alone; the face fluxes held in acoef until the coefficients replace them.
    // The basin's cells are all alike, so dsxy holds one value a face for all of them, and each
    // run is marked as having one neighbour weight a face position; with a value for every cell
    // and no run marked (as on a grid of unequal cells) each cell's own are read.
    Array2<real> dsxy_each(grid.nmaxfaces, grid.ncellsD);
    for (int i = 1; i <= grid.ncellsD; ++i)
      for (int k = 1; k <= grid.nmaxfaces; ++k) dsxy_each(k, i) = grid.dsxy(k, i);
    struct Mode {
      const char* name;
      bool by_runs, by_lanes, each;
    };
    for (const Mode& md : {Mode{"by runs, four cells side by side", true, true, false},
                           Mode{"by runs, four cells side by side, dsxy and weights for each cell", true, true, true},
                           Mode{"by runs, a face at a time", true, false, false},
                           Mode{"through the tables", false, false, false}}) {
      SCOPED_TRACE(md.name);
      SemiLevelIn in = lin;
      in.by_lanes = md.by_lanes;
      if (md.each) {
        in.dsxy = dsxy_each;
        in.runs = runs_each;
      }
      if (!md.by_runs) {
        in.runs = {};
        in.sweep_runs = {};
      }
      Array2<real> ac = f.work.acoef;
      Array1<real> ap = cells_new(), su = cells_new();
      semi_level_equation(in, ac, ap, su);
      EXPECT_EQ(face_bits(ac), face_bits(ac0));
      EXPECT_EQ(cell_bits(ap, grid.ncells), cell_bits(ap0, grid.ncells));
      EXPECT_EQ(cell_bits(su, grid.ncells), cell_bits(su0, grid.ncells));
    }
    // A face whose predicted flux gives way to a discharge: the flux formed again for it is the
    // one the level equation summed, so su and ap move by exactly the plain form's amounts. Every
    // face toward a ghost cell serves as such a face here.
    Array1<int> cells(grid.nmaxfaces * grid.ncells), faces(grid.nmaxfaces * grid.ncells);
    int n = 0;
    for (int i = 1; i <= grid.ncells; ++i)
      for (int k = 1; k <= grid.ncface(i); ++k)
        if (grid.cell2cell(k, i) > grid.ncells) {
          ++n;
          cells(n) = i;
          faces(n) = k;
        }
    ASSERT_GT(n, 0);
    Array2<real> q = f.state.flux;
    for (int j = 1; j <= n; ++j) q(faces(j), cells(j)) += 0.5f;
    Array1<real> ap = ap0, su = su0, ap1 = ap0, su1 = su0;
    semi_flux_string_level(n, cells, faces, lin, q, ac0, ap, su);
    for (int j = 1; j <= n; ++j) {
      const int c = cells(j), k = faces(j);
      su1(c) += fp(k, c) - q(k, c);
      ap1(c) -= ac0(k, c);
    }
    EXPECT_EQ(cell_bits(ap, grid.ncells), cell_bits(ap1, grid.ncells));
    EXPECT_EQ(cell_bits(su, grid.ncells), cell_bits(su1, grid.ncells));
  }
  {
    SCOPED_TRACE("correction");
    // The plain face relation from the stored predicted fluxes; a face with a dry side keeps its flux.
    const real dt = lin.dt;
    Array2<real> q0 = f.state.flux;
    for (int i = 1; i <= grid.ncells; ++i)
      for (int m = 1; m <= grid.geom_nfuniq(i); ++m) {
        const int k = grid.geom_kfuniq(m, i), nb = grid.cell2cell(k, i);
        if (f.state.iwet(i) == 0 || f.state.iwet(nb) == 0) continue;
        const real q = fp(k, i) - dt * f.work.hk(k, i) * grid.dsxy(k, i) * (f.state.p(nb) - f.state.p(i));
        q0(k, i) = q;
        q0(grid.geom_kback(k, i), nb) = -q;
      }
    SemiCorrectIn in = semi_correct_inputs();
    Array1<real> h1 = f.state.h, h2 = f.state.h, e1 = f.state.eta, e2 = f.state.eta;
    Array1<real> u1 = f.state.u, u2 = f.state.u, v1 = f.state.v, v2 = f.state.v;
    Array2<real> q1 = f.state.flux, q2 = f.state.flux;
    semi_correct_cells(in, h1, e1, u1, v1, q1);
    // The runs' neighbour weights read face by face, as where a run has no one weight.
    Array2<real> q3 = f.state.flux;
    Array1<real> h3 = f.state.h, e3 = f.state.eta, u3 = f.state.u, v3 = f.state.v;
    in.runs = runs_each;
    semi_correct_cells(in, h3, e3, u3, v3, q3);
    EXPECT_EQ(face_bits(q3), face_bits(q0));
    in.runs = {};
    in.by_blocks = false;
    semi_correct_cells(in, h2, e2, u2, v2, q2);
    for (const auto& [a, c] : {std::pair{&h1, &h2}, std::pair{&e1, &e2}, std::pair{&u1, &u2}, std::pair{&v1, &v2}})
      EXPECT_EQ(cell_bits(*a, grid.ncells), cell_bits(*c, grid.ncells));
    EXPECT_EQ(face_bits(q1), face_bits(q0));
    EXPECT_EQ(face_bits(q2), face_bits(q0));
  }
}
