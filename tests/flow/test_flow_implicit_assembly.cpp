// Assembly of the implicit step: the momentum face coefficients that flow_mom_coef forms over
// runs of cells whose face slots are all faces (one flat, vectorised loop) must be bit for bit
// the coefficient of each face formed on its own, w(visk hk dsxy, flux), on a uniform Cartesian
// basin (one face-geometry column shared by every cell) and on a telescoping one (a column per
// cell, cells with fewer faces than face slots), and its cell terms those of each cell; the cell
// terms of the pressure-correction assembly, formed by blocks from the face sums, those of each
// cell; the face depths that flow_face_depths forms by
// blocks of cells are those of each face, and its Green-Gauss pressure gradient the face sum in
// face order; the exponential weight keeps the whole conductance, bit for bit, without flow
// and for a flux that is not a number; and the face loops and gradients of an outer iteration
// that walk the regular runs of cells by stride give the bits of the walk through the neighbour
// and stencil tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/solv.hpp"
#include "numerics/tel_block_grid.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

constexpr double kPi = 3.14159265358979;

bool same_bits(real a, real b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Scheme {
  const char* name;
  AcoefFn fn;
};
const Scheme kSchemes[] = {{"exponential", acoef_exponential}, {"hybrid", acoef_hybrid}, {"upwind", acoef_upwind},
                           {"powerlaw", acoef_powerlaw},       {"none", acoef_none}};

// Every face of every active cell against the coefficient formed face by face; returns the
// number of faces checked.
int expect_face_coefficients(AcoefFn fn) {
  const GridVars& g = grid;
  const FlowVars& f = flow;
  int checked = 0, wrong = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const real want = fn(f.work.visk(k, i) * f.work.hk(k, i) * g.dsxy(k, i), f.state.flux(k, i));
      ++checked;
      if (!same_bits(f.work.acoef(k, i), want) && ++wrong <= 5)
        ADD_FAILURE() << "cell " << i << " face " << k << ": " << f.work.acoef(k, i) << " != " << want;
    }
  return checked;
}

// A running state: a tilted, cross-sloped surface and a shear current, one implicit step, so
// that fluxes of both signs and varied face depths and viscosities enter the weights.
void run_one_step(flowtest::BasinRun& basin, double lx) {
  basin.set_state([&](double x, double y) { return 0.05 * std::cos(kPi * x / lx) + 0.02 * std::sin(kPi * y / 60.0); },
                  [&](double, double y) { return 0.1 - 0.004 * y; });
  basin.step();
}

// The cell terms of each cell: su = (f v - g deta/dx) h A + a3, sv = (-f u - g deta/dy) h A + a2,
// the bed friction factor phi cf |u| A and sp = a1 less it (no other source in the basin), with
// the storage terms of two time levels, l = A max(h1, hmin) / dt, a1 = -l, a3 = u1 l, a2 = l v1.
void expect_cell_terms() {
  const GridVars& g = grid;
  const FlowVars& f = flow;
  ASSERT_EQ(run.flow_tlev, 1);
  int wrong = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    const real A = g.areap(i), fc = f.settings.fcor.allocated() ? f.settings.fcor(i) : 0.0f;
    const real phi = fric.work.bedslope.allocated() ? fric.work.bedslope(i) : 1.0f;
    const real fa = phi * fric.work.cfrict(i) * fric.work.uelwc(i) * A;
    const real l = (1.0f / run.dtime) * A * std::max(f.state.h1(i), f.settings.hmin);
    const bool same =
        same_bits(f.work.su(i), (fc * f.state.v(i) - f.work.dpx(i)) * f.state.h(i) * A + f.state.u1(i) * l) &&
        same_bits(f.work.sv(i), (-fc * f.state.u(i) - f.work.dpy(i)) * f.state.h(i) * A + l * f.state.v1(i)) &&
        same_bits(fric.work.aux1(i), fa) && same_bits(f.work.sp(i), -l - fa);
    if (!same && ++wrong <= 5) ADD_FAILURE() << "cell terms of cell " << i;
  }
}

void check_all_schemes() {
  for (const Scheme& s : kSchemes) {
    SCOPED_TRACE(s.name);
    flow.work.acoef.fill(-1.0f);
    flow_mom_coef(s.fn);
    EXPECT_GT(expect_face_coefficients(s.fn), 0);
    expect_cell_terms();
  }
}

// Face depths max(hmin, pk/g - zbk) of every face slot of every active cell, and the pressure
// gradient (sum of ds pk over the faces in face order) / area, against flow_face_depths.
void check_face_depths() {
  const GridVars& g = grid;
  FlowVars& f = flow;
  f.work.hk.fill(-1.0f);
  f.work.dpx.fill(std::numeric_limits<real>::quiet_NaN());
  f.work.dpy.fill(std::numeric_limits<real>::quiet_NaN());
  flow_face_depths();
  int wrong = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    real sx = 0.0f, sy = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const real pk = flow_face_pressures()(k, i);
      const real want = std::max(f.settings.hmin, pk * f.settings.gravinv - g.state.zbk(k, i));
      if (!same_bits(f.work.hk(k, i), want) && ++wrong <= 5)
        ADD_FAILURE() << "cell " << i << " face " << k << ": " << f.work.hk(k, i) << " != " << want;
      sx += g.dsx(k, i) * pk;
      sy += g.dsy(k, i) * pk;
    }
    if (g.ncface(i) == 0) continue;
    if ((!same_bits(f.work.dpx(i), sx / g.areap(i)) || !same_bits(f.work.dpy(i), sy / g.areap(i))) && ++wrong <= 5)
      ADD_FAILURE() << "cell " << i << ": gradient " << f.work.dpx(i) << ", " << f.work.dpy(i);
  }
}

// 67 x 5 cells: the cell count is no multiple of the run length, so the last run is short.
struct UniformBasin {
  flowtest::BasinRun basin{67, 5, 10.0, [](int, int) { return 4.0; }, "HYDRO_TIMESTEP 5\nDURATION_RUN 100\n"};
  UniformBasin() {
    EXPECT_EQ(grid.ncells, 335);
    run_one_step(basin, 670.0);
  }
};

// Blocks of 2 x 2 refined cells scattered over a 9 x 6 block grid, the bed sloping along x.
struct TelescopingBasin {
  tavtest::TempDir dir;
  flowtest::BasinRun basin{2, 2, 50.0, [](int, int) { return 4.0; },
                           "TELESCOPING " +
                               dir.write("basin.tel", convtest::tel_block_text(
                                                          9, 6, 10.0,
                                                          [](int bx, int by) { return bx % 2 == 0 && by % 2 == 0; },
                                                          [](double x, double) { return 3.0 + 0.01 * x; })) +
                               "\nHYDRO_TIMESTEP 5\nDURATION_RUN 100\n"};
  TelescopingBasin() {
    EXPECT_EQ(grid.settings.type, 1);
    EXPECT_GT(grid.nmaxfaces, 4);  // cells beside a refinement have more faces than the others
    run_one_step(basin, 180.0);
  }
};

TEST(ImplicitAssembly, MomentumCoefficientsOnAUniformBasinAreThoseOfEachFace) {
  UniformBasin b;
  check_all_schemes();
}

TEST(ImplicitAssembly, MomentumCoefficientsOnATelescopingBasinAreThoseOfEachFace) {
  TelescopingBasin b;
  check_all_schemes();
}

// The momentum storage terms formed in the momentum cell pass, in place of the arrays aux1..3
// that the step fills when forcing adds to them: steps with either give the same bits, with two
// time levels and with three, on a uniform and a telescoping basin; the arrays are made only for
// the plain form. Each step hands the solver's work vectors back at its end.
TEST(ImplicitAssembly, StorageTermsFormedInTheCellPassGiveTheBitsOfTheArrays) {
  struct Case {
    const char* what;
    const char* cards;
    bool telescoping;
  };
  tavtest::TempDir dir;
  const std::string tel = dir.write(
      "basin.tel", convtest::tel_block_text(9, 6, 10.0, [](int bx, int by) { return bx % 2 == 0 && by % 2 == 0; },
                                            [](double x, double) { return 3.0 + 0.01 * x; }));
  const Case cases[] = {
      {"two levels", "", false},
      {"three levels", "IMPLICIT_WEIGHTING_FACTOR 0.5\n", false},
      {"telescoping, three levels", "IMPLICIT_WEIGHTING_FACTOR 0.5\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Result {
      std::vector<real> u, v, p, q;
      bool aux = false;
      int tlev = 0;
    };
    auto run_steps = [&](bool form) {
      const std::string cards = (c.telescoping ? "TELESCOPING " + tel + "\n" : std::string()) + c.cards +
                                "HYDRO_TIMESTEP 5\nDURATION_RUN 100\n";
      flowtest::BasinRun basin(c.telescoping ? 2 : 23, c.telescoping ? 2 : 7, c.telescoping ? 50.0 : 10.0,
                               [](int, int) { return 4.0; }, cards);
      flow_imp.settings.form_time_terms = form;
      basin.set_state([](double x, double y) { return 0.05 * std::cos(kPi * x / 230.0) + 0.02 * std::sin(kPi * y / 60.0); },
                      [](double, double y) { return 0.1 - 0.004 * y; });
      for (int k = 0; k < 3; ++k) basin.step();
      const FlowVars& f = flow;
      Result r;
      r.u.assign(f.state.u.begin(), f.state.u.end());
      r.v.assign(f.state.v.begin(), f.state.v.end());
      r.p.assign(f.state.p.begin(), f.state.p.end());
      r.q.assign(f.state.flux.begin(), f.state.flux.end());
      r.aux = f.work.aux1.allocated();
      r.tlev = run.flow_tlev;
      EXPECT_FALSE(solv.work.vec.allocated());
      EXPECT_FALSE(solv.work.ap.allocated());
      return r;
    };
    const Result formed = run_steps(true), plain = run_steps(false);
    EXPECT_TRUE(plain.aux);
    EXPECT_FALSE(formed.aux);
    EXPECT_EQ(formed.tlev, std::string(c.cards).empty() ? 1 : 2);
    auto same = [](const std::vector<real>& a, const std::vector<real>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(real)) == 0;
    };
    EXPECT_TRUE(same(formed.u, plain.u));
    EXPECT_TRUE(same(formed.v, plain.v));
    EXPECT_TRUE(same(formed.p, plain.p));
    EXPECT_TRUE(same(formed.q, plain.q));
    bool moved = false;  // the steps moved the water
    for (std::size_t k = 0; k < formed.u.size(); ++k) moved = moved || formed.u[k] != 0.1f;
    EXPECT_TRUE(moved);
  }
}

TEST(ImplicitAssembly, FaceDepthsAndPressureGradientAreThoseOfEachFace) {
  {
    SCOPED_TRACE("uniform basin");
    UniformBasin b;
    check_face_depths();
  }
  {
    SCOPED_TRACE("telescoping basin");
    TelescopingBasin b;
    check_face_depths();
  }
}

// The cell terms of the pressure-correction assembly, formed by blocks of cells from the face
// sums, against each cell on its own: d = alpha A / aP, r = alpha sum(a) / aP with the momentum
// coefficients summed in face order, the pseudo-velocities, and the volume source from the
// storage terms and the sum of the new face fluxes.
void check_pcorr_cell_terms() {
  const GridVars& g = grid;
  FlowVars& f = flow;
  const Array2<real> amom = f.work.acoef;
  const Array1<real> sp = f.work.sp;
  flow_pcorr_coef();
  const real alpha = solv.relax(2);
  ASSERT_EQ(run.flow_tlev, 1);  // two time levels: the old level's storage is p1 A a
  const real pf = 1.0f, a = 1.0f / (f.settings.grav * run.dtime);
  int wrong = 0;
  auto expect_bits = [&](real got, real want, int i, const char* what) {
    if (!same_bits(got, want) && ++wrong <= 5) ADD_FAILURE() << what << " of cell " << i << ": " << got << " != " << want;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    real s = 0.0f, q = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      s += amom(k, i);
      q += f.state.flux(k, i);
    }
    const real wet = static_cast<real>(f.state.iwet(i));
    const real c = alpha * wet / std::max(s - std::min(sp(i), 0.0f), 1e-6f);
    const real d = g.areap(i) * c;
    expect_bits(f.work.anbsum(i), s * c, i, "r");
    expect_bits(f.work.dcoef(i), d, i, "d");
    expect_bits(flow_pseudo_u()(i), (f.work.dpx(i) * d * f.state.h(i) + f.state.u(i)) * wet, i, "uhat");
    expect_bits(flow_pseudo_v()(i), wet * (d * f.work.dpy(i) * f.state.h(i) + f.state.v(i)), i, "vhat");
    expect_bits(f.work.sp(i), -(g.areap(i) * a), i, "sp");
    expect_bits(f.work.su(i), f.state.p(i) * pf * -(g.areap(i) * a) + f.state.p1(i) * g.areap(i) * a - q, i, "su");
  }
}

TEST(ImplicitAssembly, PressureCorrectionCellTermsAreThoseOfEachCell) {
  {
    SCOPED_TRACE("uniform basin");
    UniformBasin b;
    check_pcorr_cell_terms();
  }
  {
    SCOPED_TRACE("telescoping basin");
    TelescopingBasin b;
    check_pcorr_cell_terms();
  }
}

// Without flow the exponential weight is the conductance itself, as for a flux that is not a
// number (the whole diffusive coupling is kept); with flow it lies below.
TEST(ImplicitAssembly, ExponentialWeightKeepsTheConductanceWithoutFlow) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  for (real d : {0.0f, 1e-30f, 1e-7f, 0.5f, 3.0f, 1e6f}) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(same_bits(acoef_exponential(d, 0.0f), d));
    EXPECT_TRUE(same_bits(acoef_exponential(d, -0.0f), d));
    EXPECT_TRUE(same_bits(acoef_exponential(d, nan), d));
    if (d > 1e-6f) EXPECT_LT(acoef_exponential(d, 0.01f * d), d);
  }
}

// The pressure-correction coefficients and fluxes, the correction and the face values of an outer
// iteration, from one saved state, once over the runs (face runs and gradient runs) and once with
// no runs (every cell through its tables): the same bits in every field they write. A uniform
// basin, a sloping one with dry cells (faces with a dry side inside the runs) and a telescoping
// one (runs between refined blocks).
struct RunCase {
  const char* name;
  std::function<void(std::unique_ptr<flowtest::BasinRun>&, tavtest::TempDir&)> make;
  bool dry;         // the basin holds dry cells
  bool grad_runs;   // its gradient stencils form runs (joint cells correct theirs: none)
};

// Every field that the iteration's assembly, correction and face values read or write.
std::vector<real*> iteration_fields(std::vector<std::size_t>& sizes) {
  FlowVars& f = flow;
  std::vector<real*> at;
  sizes.clear();
  // The skewness correction of joint cells (telescoping) starts its gradients from the ones the
  // arrays hold, and keeps its face terms: both are part of the state.
  for (Array2<real>* a : {&f.work.acoef, &f.state.flux, &f.work.hk, &f.work.skew_t}) {
    at.push_back(a->data());
    sizes.push_back(static_cast<std::size_t>(a->size(1)) * static_cast<std::size_t>(a->size(2)));
  }
  for (Array1<real>* a : {&f.work.su, &f.work.sp, &f.work.dcoef, &f.work.anbsum, &flow_pseudo_u(), &flow_pseudo_v(), &f.state.u,
                          &f.state.v, &f.state.p, &f.state.h, &f.work.pp, &f.work.dppx, &f.work.dppy, &f.work.dux,
                          &f.work.duy, &f.work.dvx, &f.work.dvy, &f.work.dpx, &f.work.dpy, &f.work.dcoefx,
                          &f.work.dcoefy, &f.work.uhatx, &f.work.uhaty, &f.work.vhatx, &f.work.vhaty}) {
    at.push_back(a->data());
    sizes.push_back(static_cast<std::size_t>(a->size()));
  }
  return at;
}

std::vector<real> iteration_state() {
  std::vector<std::size_t> sizes;
  const std::vector<real*> at = iteration_fields(sizes);
  std::vector<real> out;
  for (std::size_t n = 0; n < at.size(); ++n) out.insert(out.end(), at[n], at[n] + sizes[n]);
  return out;
}

void restore_iteration_state(const std::vector<real>& saved) {
  std::vector<std::size_t> sizes;
  const std::vector<real*> at = iteration_fields(sizes);
  std::size_t o = 0;
  for (std::size_t n = 0; n < at.size(); ++n) {
    std::copy(saved.begin() + static_cast<std::ptrdiff_t>(o), saved.begin() + static_cast<std::ptrdiff_t>(o + sizes[n]),
              at[n]);
    o += sizes[n];
  }
}

// One iteration's assembly, correction and face values; the bits of every field afterwards.
std::vector<std::uint32_t> iteration_bits() {
  flow_pcorr_coef();
  flow_correct();
  flow_iteration_face_values();
  std::vector<std::uint32_t> out;
  for (const real x : iteration_state()) out.push_back(std::bit_cast<std::uint32_t>(x));
  return out;
}

TEST(ImplicitAssembly, RunWalksGiveTheBitsOfTheTableWalk) {
  const RunCase cases[] = {
      {"uniform",
       [](std::unique_ptr<flowtest::BasinRun>& b, tavtest::TempDir&) {
         b = std::make_unique<flowtest::BasinRun>(67, 5, 10.0, [](int, int) { return 4.0; },
                                                  "HYDRO_TIMESTEP 5\nDURATION_RUN 100\n");
         run_one_step(*b, 670.0);
       },
       false, true},
      {"wet/dry",
       [](std::unique_ptr<flowtest::BasinRun>& b, tavtest::TempDir&) {
         b = std::make_unique<flowtest::BasinRun>(
             30, 12, 40.0, [](int i, int j) { return 3.0 - 0.15 * i + 0.1 * std::sin(1.3 * j); },
             "HYDRO_TIMESTEP 5\nDURATION_RUN 100\n");
         b->set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
                      [](double x, double) { return 0.2 * std::sin(x / 70.0); });
         b->step(2);
       },
       true, true},
      {"telescoping",
       [](std::unique_ptr<flowtest::BasinRun>& b, tavtest::TempDir& dir) {
         b = std::make_unique<flowtest::BasinRun>(
             2, 2, 50.0, [](int, int) { return 4.0; },
             "TELESCOPING " +
                 dir.write("basin.tel",
                           convtest::tel_block_text(
                               18, 12, 10.0, [](int bx, int by) { return bx % 5 == 0 && by % 4 == 0; },
                               [](double x, double) { return 3.0 + 0.01 * x; })) +
                 "\nHYDRO_TIMESTEP 5\nDURATION_RUN 100\n");
         run_one_step(*b, 360.0);
       },
       false, false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    tavtest::TempDir dir;
    std::unique_ptr<flowtest::BasinRun> basin;
    c.make(basin, dir);
    FlowVars& f = flow;
    ASSERT_GT(f.work.face_runs.size(), 0);
    ASSERT_EQ(f.work.grad_runs.size() > 0, c.grad_runs);
    int dry = 0;
    for (int i = 1; i <= grid.ncells; ++i) dry += f.state.iwet(i) == 0;
    if (c.dry) {
      ASSERT_GT(dry, 0);
    }
    // A correction that varies from cell to cell, ghosts included.
    for (int i = 1; i <= grid.ncellsD; ++i) f.work.pp(i) = 0.02f * std::sin(0.37f * static_cast<real>(i));
    // The state the iteration starts from, restored before each walk.
    const std::vector<real> saved = iteration_state();
    const std::vector<std::uint32_t> by_runs = iteration_bits();
    restore_iteration_state(saved);
    Array1<FaceRun> face_runs;
    Array1<GradRun> grad_runs;
    swap(face_runs, f.work.face_runs);
    swap(grad_runs, f.work.grad_runs);
    const std::vector<std::uint32_t> by_tables = iteration_bits();
    swap(face_runs, f.work.face_runs);
    swap(grad_runs, f.work.grad_runs);
    ASSERT_EQ(by_runs.size(), by_tables.size());
    int wrong = 0;
    for (std::size_t n = 0; n < by_runs.size(); ++n)
      if (by_runs[n] != by_tables[n] && ++wrong <= 5) ADD_FAILURE() << "entry " << n;
    // The velocity correction of each cell on its own: u - c dpp/dx, v - c dpp/dy with
    // c = h d / (1 - r) in a wet cell (the depth before the correction), none in a dry one.
    restore_iteration_state(saved);
    flow_pcorr_coef();
    const Array1<real> h0 = f.state.h, u0 = f.state.u, v0 = f.state.v;
    flow_correct();
    for (int i = 1; i <= grid.ncells; ++i) {
      const bool wet = f.state.iwet(i) != 0;
      const real cc = h0(i) * f.work.dcoef(i) / (1.0f - f.work.anbsum(i));
      const real ue = wet ? u0(i) - f.work.dppx(i) * cc : u0(i), ve = wet ? v0(i) - cc * f.work.dppy(i) : v0(i);
      if ((!same_bits(f.state.u(i), ue) || !same_bits(f.state.v(i), ve)) && ++wrong <= 5)
        ADD_FAILURE() << "velocity of cell " << i;
    }
  }
}

}  // namespace
