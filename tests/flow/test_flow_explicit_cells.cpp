// The block-wise per-cell passes of the explicit step against the plain cell-by-cell walks they
// replace, bit for bit: the outflow limit (several passes of limits that lower neighbours'
// inflows) and the depths from continuity after it (the end of the semi-implicit and implicit
// steps), the two in one pass where no cell needs the limit, the conservative update (wet, drying and dry cells, with and without the wave mass
// flux), on grids whose cells all have four faces (blocks summed four cells at a time) and on
// grids with cells of fewer faces (the cell-by-cell sums). The limit is also checked on what it
// is for: no cell gives more water than it holds and receives, and each face keeps opposite
// fluxes on its two sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "base/array.hpp"
#include "flow/flow_step_explicit.hpp"
#include "flow/flow_wetdry.hpp"

using namespace tav;

namespace {

// An nx x ny block of cells (more than one block of the passes), faces north, east, south, west;
// faces on the edge lead to ghost cells numbered after the active ones. With ragged, every
// seventh cell loses its west face (a cell of three faces).
struct Mesh {
  int n = 0, nd = 0;
  Array1<int> ncface;
  Array2<int> c2c, kback;
  Array1<real> areap;
  Mesh(int nx, int ny, bool ragged) {
    n = nx * ny;
    nd = n + 2 * (nx + ny);
    ncface.resize(nd);
    c2c.resize(4, nd);
    kback.resize(4, nd);
    areap.resize(nd);
    ncface.fill(0);
    c2c.fill(0);
    kback.fill(0);
    int ghost = n;
    const int di[4] = {0, 1, 0, -1}, dj[4] = {1, 0, -1, 0}, back[4] = {3, 4, 1, 2};
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int c = j * nx + i + 1;
        ncface(c) = ragged && c % 7 == 0 ? 3 : 4;
        areap(c) = 100.0f + static_cast<real>(c % 5);
        for (int k = 0; k < ncface(c); ++k) {
          const int ii = i + di[k], jj = j + dj[k];
          const bool inside = ii >= 0 && ii < nx && jj >= 0 && jj < ny;
          const int nb = inside ? jj * nx + ii + 1 : ++ghost;
          c2c(k + 1, c) = nb;
          kback(k + 1, c) = inside && back[k] <= (ragged && nb % 7 == 0 ? 3 : 4) ? back[k] : 0;
        }
      }
  }
};

// The outflow limit as a plain walk over the cells, one cell at a time.
void limit_reference(const Mesh& g, View1<const real> h1, View1<const real> h2, WdContinuity c, real dt,
                     View2<real> flux, View1<const real> stor) {
  for (int pass = 1; pass <= 8; ++pass) {
    bool limited = false;
    for (int i = 1; i <= g.n; ++i) {
      const int nf = g.ncface(i);
      real out = 0.0f, in = 0.0f;
      for (int k = 1; k <= nf; ++k) {
        out += std::max(flux(k, i), 0.0f);
        in += std::max(-flux(k, i), 0.0f);
      }
      const real held = c.c2 * h1(i) - c.c3 * h2(i);
      const real avail =
          std::max(stor.size() > 0 ? stor(i) * held + c.rain : held + c.rain, 0.0f) * g.areap(i) + in * dt;
      if (out * dt <= avail) continue;
      limited = true;
      const real s = avail / (out * dt);
      for (int k = 1; k <= nf; ++k) {
        if (flux(k, i) <= 0.0f) continue;
        flux(k, i) *= s;
        const int kb = g.kback(k, i);
        if (kb > 0) flux(kb, g.c2c(k, i)) = -flux(k, i);
      }
    }
    if (!limited) return;
  }
}

// The depths from continuity as a plain walk over the cells, one cell at a time.
void depth_reference(const Mesh& g, View1<const real> zb, View1<const real> h1, View1<const real> h2,
                     WdContinuity c, real dt, real grav, View2<const real> flux, View1<const int> iwet,
                     View1<real> h, View1<real> eta, View1<real> p, View1<const real> stor) {
  for (int i = 1; i <= g.n; ++i) {
    real q = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) q += flux(k, i);
    real gain = c.rain - q * dt / g.areap(i);
    if (stor.size() > 0) gain /= stor(i);
    h(i) = std::max((c.c2 * h1(i) - c.c3 * h2(i) + gain) / c.c1, 0.0f);
    if (iwet(i) == 0) continue;
    eta(i) = zb(i) + h(i);
    p(i) = grav * eta(i);
  }
}

// Face fluxes that are opposite on the two sides of each face between active cells, of either
// sign and up to `scale` [m^3/s].
void random_fluxes(const Mesh& g, std::mt19937& rng, real scale, Array2<real>& flux) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  flux.resize(4, g.nd);
  flux.fill(0.0f);
  for (int i = 1; i <= g.n; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.c2c(k, i), kb = g.kback(k, i);
      if (kb > 0 && nb < i) continue;  // set from the other side
      flux(k, i) = scale * u(rng);
      if (kb > 0) flux(kb, nb) = -flux(k, i);
    }
}

bool same_bits(const real* a, const real* b, int n) { return std::memcmp(a, b, sizeof(real) * n) == 0; }

struct LimitCase {
  const char* name;
  bool ragged, porous;
  WdContinuity c;
};

class LimitOutflowBlocks : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitOutflowBlocks, MatchesTheCellByCellWalkAndKeepsEveryCellsWater) {
  const LimitCase tc = GetParam();
  const Mesh g(37, 23, tc.ragged);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Array1<real> h1(g.nd), h2(g.nd), stor;
  for (int i = 1; i <= g.nd; ++i) {
    // a third of the cells nearly empty, some with nothing at all
    h1(i) = i % 3 == 0 ? 0.01f * u(rng) : (i % 11 == 0 ? 0.0f : 2.0f * u(rng));
    h2(i) = h1(i) * 0.9f;
  }
  if (tc.porous) {
    stor.resize(g.nd);
    for (int i = 1; i <= g.nd; ++i) stor(i) = i % 4 == 0 ? 0.4f : 1.0f;
  }
  const real dt = 10.0f;
  Array2<real> flux;
  random_fluxes(g, rng, 5.0f, flux);
  const Array2<real> start = flux;
  Array2<real> ref = flux;
  wd_limit_outflow(g.n, g.ncface, g.c2c, g.kback, g.areap, h1, h2, tc.c, dt, flux, stor);
  limit_reference(g, h1, h2, tc.c, dt, ref, stor);
  EXPECT_TRUE(same_bits(flux.data(), ref.data(), flux.size()));
  // The random fluxes are far beyond what the nearly empty cells hold: limits were needed.
  int changed = 0, over = 0;
  for (int i = 1; i <= g.n; ++i) {
    real out = 0.0f, in = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      changed += flux(k, i) != start(k, i) ? 1 : 0;
      out += std::max(flux(k, i), 0.0f);
      in += std::max(-flux(k, i), 0.0f);
      const int kb = g.kback(k, i);
      if (kb > 0) {
        EXPECT_EQ(flux(kb, g.c2c(k, i)), -flux(k, i)) << "cell " << i << " face " << k;
      }
    }
    const real held = tc.c.c2 * h1(i) - tc.c.c3 * h2(i);
    const real s = tc.porous ? stor(i) : 1.0f;
    const double avail = std::max(static_cast<double>(s * held + tc.c.rain), 0.0) * g.areap(i) + in * dt;
    over += out * dt > avail * (1.0 + 1e-5) + 1e-6 ? 1 : 0;
  }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(over, 0);
  // The depths from the limited fluxes, block by block, against the walk cell by cell: every
  // fifth cell dry (its level kept), the rest wet. The limit leaves no cell below its bed by more
  // than round-off, so the depths are those continuity gives: the volume change of each cell is
  // its net inflow over the step (with one level, no rain and no pores).
  Array1<real> zb(g.nd), h(g.nd), eta(g.nd), p(g.nd);
  Array1<int> iwet(g.nd);
  for (int i = 1; i <= g.nd; ++i) {
    zb(i) = -1.0f - 0.1f * static_cast<real>(i % 9);
    iwet(i) = i % 5 == 0 ? 0 : 1;
    eta(i) = 7.0f + static_cast<real>(i);
    p(i) = -3.0f - static_cast<real>(i);
  }
  Array1<real> hr = h, er = eta, pr = p;
  const real grav = 9.81f;
  wd_depth_from_fluxes(g.n, g.ncface, g.areap, zb, h1, h2, tc.c, dt, grav, flux, iwet, h, eta, p, stor);
  depth_reference(g, zb, h1, h2, tc.c, dt, grav, flux, iwet, hr, er, pr, stor);
  EXPECT_TRUE(same_bits(h.data(), hr.data(), g.n));
  EXPECT_TRUE(same_bits(eta.data(), er.data(), g.n));
  EXPECT_TRUE(same_bits(p.data(), pr.data(), g.n));
  if (tc.c.c1 == 1.0f && tc.c.rain == 0.0f && !tc.porous) {
    for (int i = 1; i <= g.n; ++i) {
      real q = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) q += flux(k, i);
      EXPECT_NEAR((h(i) - h1(i)) * g.areap(i), -q * dt, 1e-4 * (1.0 + h1(i) * g.areap(i))) << "cell " << i;
      if (iwet(i) == 0) EXPECT_EQ(eta(i), 7.0f + static_cast<real>(i)) << "cell " << i;
      else EXPECT_FLOAT_EQ(p(i), grav * (zb(i) + h(i))) << "cell " << i;
    }
  }
}

// The limit and the depths in one pass (wd_keep_water) against the two in turn, bit for bit, on
// fluxes that some cells cannot give (the limit runs, then the depths follow it), on fluxes every
// cell can give (the depths of the test pass stand) and on fluxes only the last cell cannot give
// (the test must reach the end of the grid). The no-limit case is checked against continuity too.
TEST_P(LimitOutflowBlocks, KeepWaterInOnePassMatchesLimitThenDepths) {
  const LimitCase tc = GetParam();
  const Mesh g(37, 23, tc.ragged);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Array1<real> h1(g.nd), h2(g.nd), zb(g.nd), stor;
  Array1<int> iwet(g.nd);
  for (int i = 1; i <= g.nd; ++i) {
    h1(i) = i % 3 == 0 ? 0.01f * u(rng) : 0.5f + 2.0f * u(rng);
    h2(i) = h1(i) * 0.9f;
    zb(i) = -1.0f - 0.1f * static_cast<real>(i % 9);
    iwet(i) = i % 5 == 0 ? 0 : 1;
  }
  if (tc.porous) {
    stor.resize(g.nd);
    for (int i = 1; i <= g.nd; ++i) stor(i) = i % 4 == 0 ? 0.4f : 1.0f;
  }
  const real dt = 10.0f, grav = 9.81f;
  struct Fluxes {
    const char* what;
    real scale;
    bool last_cell_drains;
  };
  for (const Fluxes fc : {Fluxes{"far beyond what cells hold", 5.0f, false}, Fluxes{"small", 1e-6f, false},
                          Fluxes{"small, the last cell drained", 1e-6f, true}}) {
    SCOPED_TRACE(fc.what);
    Array2<real> flux;
    random_fluxes(g, rng, fc.scale, flux);
    if (fc.last_cell_drains) {
      // Every face of the last cell gives out far more than the cell holds.
      for (int k = 1; k <= g.ncface(g.n); ++k) {
        flux(k, g.n) = 100.0f;
        if (g.kback(k, g.n) > 0) flux(g.kback(k, g.n), g.c2c(k, g.n)) = -100.0f;
      }
    }
    const Array2<real> start = flux;
    Array2<real> fref = flux;
    Array1<real> h(g.nd), eta(g.nd), p(g.nd);
    for (int i = 1; i <= g.nd; ++i) {
      eta(i) = 7.0f + static_cast<real>(i);
      p(i) = -3.0f - static_cast<real>(i);
    }
    Array1<real> hr = h, er = eta, pr = p;
    wd_limit_outflow(g.n, g.ncface, g.c2c, g.kback, g.areap, h1, h2, tc.c, dt, fref, stor);
    wd_depth_from_fluxes(g.n, g.ncface, g.areap, zb, h1, h2, tc.c, dt, grav, fref, iwet, hr, er, pr, stor);
    wd_keep_water(g.n, g.ncface, g.c2c, g.kback, g.areap, zb, h1, h2, tc.c, dt, grav, flux, iwet, h, eta, p, stor);
    EXPECT_EQ(!same_bits(fref.data(), start.data(), flux.size()), fc.scale > 1.0f || fc.last_cell_drains)
        << "the limit changed fluxes";
    EXPECT_TRUE(same_bits(flux.data(), fref.data(), flux.size()));
    EXPECT_TRUE(same_bits(h.data(), hr.data(), g.n));
    EXPECT_TRUE(same_bits(eta.data(), er.data(), g.n));
    EXPECT_TRUE(same_bits(p.data(), pr.data(), g.n));
    if (fc.scale < 1.0f && !fc.last_cell_drains && tc.c.c1 == 1.0f && tc.c.rain == 0.0f && !tc.porous) {
      // No cell needed a limit: each cell's volume changes by its net inflow over the step.
      for (int i = 1; i <= g.n; ++i) {
        double q = 0.0;
        for (int k = 1; k <= g.ncface(i); ++k) q += flux(k, i);
        EXPECT_NEAR((static_cast<double>(h(i)) - h1(i)) * g.areap(i), -q * dt, 1e-6 * (1.0 + h1(i) * g.areap(i)))
            << "cell " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, LimitOutflowBlocks,
                         ::testing::Values(LimitCase{"FourFaces", false, false, {}},
                                           LimitCase{"Ragged", true, false, {}},
                                           LimitCase{"ThreeLevelsPorousRain", false, true, {1.5f, 2.0f, 0.5f, 0.001f}},
                                           LimitCase{"RaggedPorous", true, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The conservative update as a plain walk over the cells, one cell at a time.
void update_reference(const ExplicitUpdateIn& in, const ExplicitUpdateOut& out) {
  const real dt = in.dt;
  for (int i = 1; i <= in.ncells; ++i) {
    const real lin = in.bedslope(i) * in.cfrict(i) * in.uelwc(i);
    out.lincoef(i) = lin;
    real sp = -lin;
    real su = in.h1(i) * (in.fcor(i) * in.v1(i) - in.dpx(i));
    real sv = in.h1(i) * (-in.fcor(i) * in.u1(i) - in.dpy(i));
    if (in.wave_mass_flux) {
      su += in.us(i) * lin;
      sv += in.vs(i) * lin;
    }
    out.su(i) = su;
    out.sv(i) = sv;
    out.sp(i) = sp;
    const real r = dt / in.areap(i);
    real sq = 0.0f, smx = 0.0f, smy = 0.0f;
    for (int k = 1; k <= in.ncface(i); ++k) {
      sq += in.flux(k, i);
      smx += in.mfx(k, i);
      smy += in.mfy(k, i);
    }
    const real hn = in.h1(i) - r * sq;
    if (hn >= in.hdry && out.iwet(i) == 1) {
      const real c = 1.0f / (hn - sp * dt);
      out.h(i) = hn;
      out.iwet(i) = 1;
      out.u(i) = c * (in.h1(i) * in.u1(i) + dt * su - r * smx);
      out.v(i) = c * (in.h1(i) * in.v1(i) + dt * sv - r * smy);
    } else {
      out.iwet(i) = 0;
      out.u(i) = 0.0f;
      out.v(i) = 0.0f;
      out.h(i) = std::max(hn, 0.0f);
    }
    out.eta(i) = out.h(i) + in.zb(i);
  }
}

// The arrays of one update's outputs.
struct UpdateOut {
  Array1<real> h, u, v, eta, su, sv, sp, lin;
  Array1<int> iwet;
  explicit UpdateOut(int nd) {
    for (Array1<real>* a : {&h, &u, &v, &eta, &su, &sv, &sp, &lin}) {
      a->resize(nd);
      a->fill(-7.0f);
    }
    iwet.resize(nd);
  }
  ExplicitUpdateOut views() { return {h, u, v, eta, iwet, su, sv, sp, lin}; }
};

struct UpdateCase {
  const char* name;
  bool ragged, waves;
};

class ExplicitUpdateBlocks : public ::testing::TestWithParam<UpdateCase> {};

// The inputs of an update on mesh g: random cell values (depths from empty to 2 m, many near the
// drying depth 0.05 m, and a negative zero) and face fluxes; the views in `in` point into them.
struct UpdateInputs {
  Array1<real> zb, h1, u1, v1, fcor, dpx, dpy, cf, uel, slope, us, vs;
  Array2<real> flux, mfx, mfy;
  ExplicitUpdateIn in;
  UpdateInputs(const Mesh& g, std::mt19937& rng, bool waves) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const int nd = g.nd;
    for (Array1<real>* a : {&zb, &h1, &u1, &v1, &fcor, &dpx, &dpy, &cf, &uel, &slope, &us, &vs}) a->resize(nd);
    for (int i = 1; i <= nd; ++i) {
      zb(i) = -2.0f + u(rng);
      h1(i) = i % 4 == 0 ? 0.05f + 0.01f * u(rng) : (i % 13 == 0 ? -0.0f : 1.0f + u(rng));
      u1(i) = u(rng);
      v1(i) = u(rng);
      fcor(i) = 1e-4f * u(rng);
      dpx(i) = 0.01f * u(rng);
      dpy(i) = 0.01f * u(rng);
      cf(i) = 0.003f * (1.0f + u(rng));
      uel(i) = 1.0f + u(rng);
      slope(i) = 1.0f + 0.1f * u(rng);
      us(i) = 0.1f * u(rng);
      vs(i) = 0.1f * u(rng);
    }
    random_fluxes(g, rng, 2.0f, flux);
    random_fluxes(g, rng, 1.0f, mfx);
    random_fluxes(g, rng, 1.0f, mfy);
    in.ncells = g.n;
    in.ncface = g.ncface;
    in.areap = g.areap;
    in.zb = zb;
    in.h1 = h1;
    in.u1 = u1;
    in.v1 = v1;
    in.fcor = fcor;
    in.dpx = dpx;
    in.dpy = dpy;
    in.cfrict = cf;
    in.uelwc = uel;
    in.bedslope = slope;
    in.us = us;
    in.vs = vs;
    in.flux = flux;
    in.mfx = mfx;
    in.mfy = mfy;
    in.dt = 5.0f;
    in.hdry = 0.05f;
    in.hmin = 0.01f;
    in.wave_mass_flux = waves;
  }
  UpdateInputs(const UpdateInputs&) = delete;
};

TEST_P(ExplicitUpdateBlocks, MatchesTheCellByCellWalk) {
  const UpdateCase tc = GetParam();
  const Mesh g(37, 23, tc.ragged);
  std::mt19937 rng(11);
  const int nd = g.nd;
  UpdateInputs inputs(g, rng, tc.waves);
  ExplicitUpdateIn& in = inputs.in;
  const Array2<real>&mfx = inputs.mfx, &mfy = inputs.mfy;
  Array1<real>& slope = inputs.slope;
  UpdateOut a(nd), b(nd);
  for (int i = 1; i <= nd; ++i) a.iwet(i) = b.iwet(i) = i % 5 == 0 ? 0 : 1;
  explicit_update_cells(in, a.views());
  update_reference(in, b.views());
  int wet = 0, dried = 0;
  for (int i = 1; i <= g.n; ++i) {
    wet += a.iwet(i);
    dried += i % 5 != 0 && a.iwet(i) == 0 ? 1 : 0;
  }
  EXPECT_GT(wet, g.n / 2);
  EXPECT_GT(dried, 0);
  EXPECT_TRUE(same_bits(a.h.data(), b.h.data(), nd));
  EXPECT_TRUE(same_bits(a.u.data(), b.u.data(), nd));
  EXPECT_TRUE(same_bits(a.v.data(), b.v.data(), nd));
  EXPECT_TRUE(same_bits(a.eta.data(), b.eta.data(), nd));
  EXPECT_TRUE(same_bits(a.su.data(), b.su.data(), nd));
  EXPECT_TRUE(same_bits(a.sv.data(), b.sv.data(), nd));
  EXPECT_TRUE(same_bits(a.sp.data(), b.sp.data(), nd));
  EXPECT_TRUE(same_bits(a.lin.data(), b.lin.data(), nd));
  EXPECT_EQ(std::memcmp(a.iwet.data(), b.iwet.data(), sizeof(int) * nd), 0);
  // Given each cell's momentum sums (as the first-order face loop leaves them, added face 1
  // first), the update reads them in place of the face arrays: the same bits.
  Array1<real> smx(nd), smy(nd);
  for (int i = 1; i <= g.n; ++i) {
    real x = 0.0f, y = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      x += mfx(k, i);
      y += mfy(k, i);
    }
    smx(i) = x;
    smy(i) = y;
  }
  in.mfx = in.mfy = {};
  in.smx = smx;
  in.smy = smy;
  UpdateOut c(nd);
  for (int i = 1; i <= nd; ++i) c.iwet(i) = i % 5 == 0 ? 0 : 1;
  explicit_update_cells(in, c.views());
  for (Array1<real> UpdateOut::*m : {&UpdateOut::h, &UpdateOut::u, &UpdateOut::v, &UpdateOut::eta, &UpdateOut::su,
                                     &UpdateOut::sv, &UpdateOut::sp, &UpdateOut::lin})
    EXPECT_TRUE(same_bits((a.*m).data(), (c.*m).data(), nd));
  EXPECT_EQ(std::memcmp(a.iwet.data(), c.iwet.data(), sizeof(int) * nd), 0);
  // Without the sources and friction coefficient (no reader keeps them), the same new level.
  UpdateOut d(nd);
  for (int i = 1; i <= nd; ++i) d.iwet(i) = i % 5 == 0 ? 0 : 1;
  explicit_update_cells(in, {d.h, d.u, d.v, d.eta, d.iwet, {}, {}, {}, {}});
  for (Array1<real> UpdateOut::*m : {&UpdateOut::h, &UpdateOut::u, &UpdateOut::v, &UpdateOut::eta})
    EXPECT_TRUE(same_bits((a.*m).data(), (d.*m).data(), nd));
  EXPECT_EQ(std::memcmp(a.iwet.data(), d.iwet.data(), sizeof(int) * nd), 0);
  // Without a bed-slope factor (none given), the bits of a factor of 1 in every cell.
  slope.fill(1.0f);
  UpdateOut e(nd), f(nd);
  for (int i = 1; i <= nd; ++i) e.iwet(i) = f.iwet(i) = i % 5 == 0 ? 0 : 1;
  explicit_update_cells(in, e.views());
  in.bedslope = {};
  explicit_update_cells(in, f.views());
  for (Array1<real> UpdateOut::*m : {&UpdateOut::h, &UpdateOut::u, &UpdateOut::v, &UpdateOut::eta, &UpdateOut::su,
                                     &UpdateOut::sv, &UpdateOut::sp, &UpdateOut::lin})
    EXPECT_TRUE(same_bits((e.*m).data(), (f.*m).data(), nd));
  EXPECT_EQ(std::memcmp(e.iwet.data(), f.iwet.data(), sizeof(int) * nd), 0);
}

// The second stage ending the two-stage step: its update averaging each cell with the start of
// the step as it goes, written over the first stage's values in place, and the two stages' face
// fluxes over the second stage's, against the update into arrays of its own followed by the stage
// average and the flux average: the same bits (every face slot, ghost columns included), with and
// without a bed-slope factor, from the face arrays and from momentum sums; among the cells some
// stay wet, some the stage dries, and some the mean of a low start and the stage leaves below the
// drying depth.
TEST_P(ExplicitUpdateBlocks, SecondStageEndingTheStepIsUpdateThenAverage) {
  const UpdateCase tc = GetParam();
  const Mesh g(37, 23, tc.ragged);
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> r(-1.0f, 1.0f);
  const int nd = g.nd, n = g.n;
  UpdateInputs inputs(g, rng, tc.waves);
  ExplicitUpdateIn& in = inputs.in;
  // The start of the step: deep, or low enough that the mean of it and the stage may fall below
  // the drying depth.
  Array1<real> h0(nd), u0(nd), v0(nd);
  for (int i = 1; i <= nd; ++i) {
    h0(i) = i % 3 == 0 ? 0.03f + 0.02f * r(rng) : 1.0f + r(rng);
    u0(i) = r(rng);
    v0(i) = r(rng);
  }
  Array1<real> smx(nd), smy(nd);
  for (int i = 1; i <= n; ++i) {
    real x = 0.0f, y = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      x += inputs.mfx(k, i);
      y += inputs.mfy(k, i);
    }
    smx(i) = x;
    smy(i) = y;
  }
  // The first stage's fluxes, in every slot of the face arrays.
  Array2<real> first(4, nd);
  for (int i = 1; i <= nd; ++i)
    for (int k = 1; k <= 4; ++k) first(k, i) = 3.0f * r(rng);
  auto flags = [nd] {
    Array1<int> w(nd);
    for (int i = 1; i <= nd; ++i) w(i) = i % 5 == 0 ? 0 : 1;
    return w;
  };
  for (const bool sums : {false, true})
    for (const bool slope : {true, false}) {
      SCOPED_TRACE(std::string(sums ? "momentum sums" : "face arrays") + (slope ? ", bed-slope factor" : ""));
      in.bedslope = slope ? View1<const real>(inputs.slope) : View1<const real>();
      in.mfx = sums ? View2<const real>() : View2<const real>(inputs.mfx);
      in.mfy = sums ? View2<const real>() : View2<const real>(inputs.mfy);
      in.smx = sums ? View1<const real>(smx) : View1<const real>();
      in.smy = sums ? View1<const real>(smy) : View1<const real>();
      in.h0 = in.u0 = in.v0 = {};
      // The plain form: the stage's result, then the mean.
      Array1<real> h2(nd), u2(nd), v2(nd), eta2(nd), ha(nd), ua(nd), va(nd), ea(nd);
      Array1<int> wa = flags();
      explicit_update_cells(in, {h2, u2, v2, eta2, wa, {}, {}, {}, {}});
      int stage_dry = 0;
      for (int i = 1; i <= n; ++i) stage_dry += i % 5 != 0 && wa(i) == 0;
      ExplicitStageAverageIn avg;
      avg.ncells = n;
      avg.h0 = h0;
      avg.u0 = u0;
      avg.v0 = v0;
      avg.h2 = h2;
      avg.u2 = u2;
      avg.v2 = v2;
      avg.zb = inputs.zb;
      avg.hdry = in.hdry;
      explicit_stage_average(avg, wa, ha, ua, va, ea);
      Array2<real> fa = inputs.flux;
      explicit_flux_average(fa, first);
      // The stage ending the step, over copies of the first stage's values and of its own face
      // fluxes in place.
      Array1<real> hb = inputs.h1, ub = inputs.u1, vb = inputs.v1, eb(nd);
      Array2<real> fb = inputs.flux;
      Array1<int> wb = flags();
      ExplicitUpdateIn mean = in;
      mean.h1 = hb;
      mean.u1 = ub;
      mean.v1 = vb;
      mean.h0 = h0;
      mean.u0 = u0;
      mean.v0 = v0;
      mean.flux = fb;
      mean.flux_first = first;
      explicit_update_cells(mean, {hb, ub, vb, eb, wb, {}, {}, {}, {}, fb});
      EXPECT_TRUE(same_bits(fa.data(), fb.data(), fa.size()));
      EXPECT_TRUE(same_bits(ha.data(), hb.data(), n));
      EXPECT_TRUE(same_bits(ua.data(), ub.data(), n));
      EXPECT_TRUE(same_bits(va.data(), vb.data(), n));
      EXPECT_TRUE(same_bits(ea.data(), eb.data(), n));
      EXPECT_EQ(std::memcmp(wa.data(), wb.data(), sizeof(int) * n), 0);
      int wet = 0, mean_dry = 0;
      for (int i = 1; i <= n; ++i) {
        wet += wb(i);
        mean_dry += wb(i) == 0 && h2(i) >= in.hdry && i % 5 != 0;
      }
      EXPECT_GT(wet, n / 3);
      EXPECT_GT(stage_dry, 0);
      EXPECT_GT(mean_dry, 0);
    }
}

// The update tells whether every depth and velocity it stored is finite, which spares the step
// its pass over them: the answer is that of a scan of the stored values, for an update with and
// without sources and for the second stage ending the step, on a clean level and on levels where
// one input is not a number or infinite (a NaN or an infinity must be caught wherever it lands
// in a stored value; a dry cell stores no velocity, so an infinite one there is no fault).
TEST_P(ExplicitUpdateBlocks, FindsWhetherWhatItStoresIsFinite) {
  const UpdateCase tc = GetParam();
  const Mesh g(37, 23, tc.ragged);
  const int nd = g.nd;
  constexpr real kNaN = std::numeric_limits<real>::quiet_NaN(), kInf = std::numeric_limits<real>::infinity();
  struct Fault {
    const char* what;
    int cell;  // 0: none
    real h1, u1, dpy, flux;
    bool caught;  // the stored level is not finite
  };
  const Fault faults[] = {{"clean", 0, 0, 0, 0, 0, false},
                          {"depth NaN", 58, kNaN, 0, 0, 0, true},
                          {"velocity infinite", 91, 0, kInf, 0, 0, true},
                          {"slope term infinite", 140, 0, 0, kInf, 0, true},
                          {"face flux NaN", 203, 0, 0, 0, kNaN, true}};
  for (const Fault& fc : faults) {
    for (const int form : {0, 1, 2}) {  // with sources, without, the second stage ending the step
      SCOPED_TRACE(std::string(fc.what) + (form == 0 ? ", sources" : form == 1 ? ", no sources" : ", step mean"));
      std::mt19937 rng(11);
      UpdateInputs inputs(g, rng, tc.waves);
      ExplicitUpdateIn& in = inputs.in;
      if (fc.cell > 0) {
        ASSERT_LE(fc.cell, g.n);
        inputs.h1(fc.cell) = fc.h1 != 0 ? fc.h1 : 50.0f;  // deep: the cell stays wet
        ASSERT_GE(g.ncface(fc.cell), 1);
        if (fc.u1 != 0) inputs.u1(fc.cell) = fc.u1;
        if (fc.dpy != 0) inputs.dpy(fc.cell) = fc.dpy;
        if (fc.flux != 0) inputs.flux(1, fc.cell) = fc.flux;
      }
      const Array1<real> h0 = inputs.h1, u0 = inputs.u1, v0 = inputs.v1;
      UpdateOut a(nd);
      for (int i = 1; i <= nd; ++i) a.iwet(i) = i % 5 == 0 && i != fc.cell ? 0 : 1;
      bool finite = false;
      if (form == 0) {
        finite = explicit_update_cells(in, a.views());
      } else if (form == 1) {
        finite = explicit_update_cells(in, {a.h, a.u, a.v, a.eta, a.iwet, {}, {}, {}, {}});
      } else {
        in.h0 = h0;
        in.u0 = u0;
        in.v0 = v0;
        finite = explicit_update_cells(in, {a.h, a.u, a.v, a.eta, a.iwet, {}, {}, {}, {}});
      }
      bool scan = true;
      for (int i = 1; i <= g.n; ++i)
        scan = scan && std::isfinite(a.h(i)) && std::isfinite(a.u(i)) && std::isfinite(a.v(i));
      EXPECT_EQ(finite, scan);
      EXPECT_EQ(finite, !fc.caught);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, ExplicitUpdateBlocks,
                         ::testing::Values(UpdateCase{"FourFaces", false, false}, UpdateCase{"Ragged", true, false},
                                           UpdateCase{"FourFacesWaves", false, true},
                                           UpdateCase{"RaggedWaves", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The step's start in one pass: the copy of the previous level into the current one and the
// wet/dry update, against the copy followed by the wet/dry update, bit for bit (every cell, ghosts
// included), on a level with shallow and dry cells (the wetting walk runs) and on one deep
// everywhere with a few cells flagged dry (most cells in runs of wet ones); the current level
// starts with values of its own that must all be replaced, but the surface of a cell wet at the
// start, which stays.
TEST(ExplicitStartWetDry, OnePassIsCopyThenWetDry) {
  const Mesh g(29, 17, true);
  const int nd = g.nd;
  // Every face of a cell as one it owns: the wetting walk then looks across each face both ways.
  Array1<int> nfuniq(nd);
  Array2<int> kfuniq(4, nd);
  for (int i = 1; i <= nd; ++i) {
    nfuniq(i) = g.ncface(i);
    for (int k = 1; k <= 4; ++k) kfuniq(k, i) = k;
  }
  const real hdry = 0.05f;
  for (const bool shallow : {true, false}) {
    SCOPED_TRACE(shallow ? "shallow and dry cells" : "deep everywhere, a few cells flagged dry");
    std::mt19937 rng(5);
    std::uniform_real_distribution<real> u(-1.0f, 1.0f);
    Array1<real> zb(nd), h1(nd), u1(nd), v1(nd), p1(nd), eta0(nd);
    Array1<int> iwet1(nd);
    for (int i = 1; i <= nd; ++i) {
      zb(i) = -1.0f + 0.5f * u(rng);
      h1(i) = shallow && i % 3 == 0 ? 0.06f + 0.04f * u(rng) : 1.0f + 0.5f * u(rng);
      u1(i) = u(rng);
      v1(i) = u(rng);
      p1(i) = 9.81f * (h1(i) + zb(i));
      eta0(i) = u(rng);
      iwet1(i) = (shallow && i % 4 == 0) || i % 37 == 0 ? 0 : 1;
    }
    struct Level {
      Array1<real> h, u, v, p, eta;
      Array1<int> iwet;
      explicit Level(const Array1<real>& eta0) : h(eta0.size()), u(eta0.size()), v(eta0.size()), p(eta0.size()),
                                                 eta(eta0), iwet(eta0.size()) {
        for (Array1<real>* a : {&h, &u, &v, &p}) a->fill(-7.0f);
        iwet.fill(3);
      }
    };
    Level a(eta0), b(eta0);
    for (int i = 1; i <= nd; ++i) {
      a.h(i) = h1(i);
      a.u(i) = u1(i);
      a.v(i) = v1(i);
      a.p(i) = p1(i);
      a.iwet(i) = iwet1(i);
    }
    explicit_wetdry_cells(g.n, nd, nfuniq, kfuniq, g.c2c, zb, hdry, a.h, a.eta, a.iwet);
    explicit_start_wetdry_cells({h1, u1, v1, p1, iwet1, b.h, b.u, b.v, b.p, b.iwet}, g.n, nd, nfuniq, kfuniq, g.c2c, zb,
                                hdry, b.eta);
    int wetted = 0;
    for (int i = 1; i <= g.n; ++i) wetted += iwet1(i) == 0 && b.iwet(i) == 1;
    if (shallow) {
      EXPECT_GT(wetted, 0);
    }
    for (Array1<real> Level::*m : {&Level::h, &Level::u, &Level::v, &Level::p, &Level::eta})
      EXPECT_TRUE(same_bits((a.*m).data(), (b.*m).data(), nd));
    EXPECT_EQ(std::memcmp(a.iwet.data(), b.iwet.data(), sizeof(int) * nd), 0);
    // A cell dry at the start (below hdry, or flagged dry) stands at its water over its bed; every
    // other cell keeps the level it had, whether or not its neighbours are dry.
    for (int i = 1; i <= nd; ++i) {
      const bool dry = h1(i) < hdry || iwet1(i) == 0;
      const real want = dry ? h1(i) + zb(i) : eta0(i);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(b.eta(i)), std::bit_cast<std::uint32_t>(want)) << "cell " << i;
    }
  }
}

// An update that would write an array it reads is a programming fault, refused.
TEST(ExplicitUpdateBlocks, RefusesToWriteAnArrayItReads) {
  const Mesh g(3, 3, false);
  Array1<real> a(g.nd), b(g.nd);
  Array1<int> iwet(g.nd);
  Array2<real> flux(4, g.nd);
  ExplicitUpdateIn in;
  in.ncells = g.n;
  in.ncface = g.ncface;
  in.areap = g.areap;
  in.zb = in.h1 = in.u1 = in.v1 = in.fcor = in.dpx = in.dpy = in.cfrict = in.uelwc = in.bedslope = a;
  in.flux = in.mfx = in.mfy = flux;
  EXPECT_THROW(explicit_update_cells(in, {a, b, b, b, iwet, b, b, b, b}), std::logic_error);
  // Over the start level in place, array for array, is allowed; over another input it is not.
  Array1<real> h1(g.nd), u1(g.nd), v1(g.nd), c(g.nd);
  in.zb = in.fcor = in.dpx = in.dpy = in.cfrict = in.uelwc = in.bedslope = a;
  in.h1 = h1;
  in.u1 = u1;
  in.v1 = v1;
  EXPECT_NO_THROW(explicit_update_cells(in, {h1, u1, v1, c, iwet, {}, {}, {}, {}}));
  EXPECT_THROW(explicit_update_cells(in, {u1, h1, v1, c, iwet, {}, {}, {}, {}}), std::logic_error);
}

}  // namespace
