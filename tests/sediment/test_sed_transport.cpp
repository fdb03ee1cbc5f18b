// The transport equation of a size class driven through its kernels on small channels of cells
// in a row, solved with the shared Gauss-Seidel solver: the steady clear-water solution of the
// upwind scheme, capacity inflow, the conservation of sediment between water and bed in a closed
// basin, the morphologic factor, the dry-cell rule, the clamp and the coefficient check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/array.hpp"
#include "boundary/bnd_vars.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/solv.hpp"
#include "sediment/sed_bc.hpp"
#include "sediment/sed_bed.hpp"
#include "sediment/sed_transport.hpp"

using namespace tav;

namespace {

// Cells 1..n in a row from west to east, 2 faces each (1 east, 2 west); ghost n+1 behind the
// west end, n+2 behind the east end. Cells dx long and wide wide; uniform depth and face flux.
struct Channel {
  int n = 0, nd = 0;
  real dx = 10.0f, width = 10.0f;
  Array1<int> ncface, iwet;
  Array2<int> c2c;
  Array2<real> dsxy, ds, wf, flux, hk, visk, acoef, ctstarp, ctkstar, rsk;
  Array1<real> areap, h, h1, c, c1, btk, su, sp, ap, alphat, pb, ustar, resid, cres, uv, zb;
  Array1<BndCellStringRec> strings;

  Channel(int ncells, real dx_, real width_) : n(ncells), nd(ncells + 2), dx(dx_), width(width_) {
    ncface.resize(nd);
    iwet.resize(nd);
    c2c.resize(2, nd);
    for (Array2<real>* a : {&dsxy, &ds, &wf, &flux, &hk, &visk, &acoef}) a->resize(2, nd);
    for (Array2<real>* a : {&ctstarp, &ctkstar, &rsk}) a->resize(nd, 1);
    for (Array1<real>* a :
         {&areap, &h, &h1, &c, &c1, &btk, &su, &sp, &ap, &alphat, &pb, &ustar, &resid, &cres, &uv, &zb})
      a->resize(nd);
    iwet.fill(1);
    pb.fill(1.0f);
    btk.fill(1.0f);
    for (int i = 1; i <= n; ++i) {
      ncface(i) = 2;
      c2c(1, i) = i == n ? n + 2 : i + 1;
      c2c(2, i) = i == 1 ? n + 1 : i - 1;
      for (int k = 1; k <= 2; ++k) {
        dsxy(k, i) = width / dx;
        ds(k, i) = width;
        wf(k, i) = 0.5f;
      }
      areap(i) = dx * width;
    }
    // Ghost cells: one face back to their cell.
    ncface(n + 1) = ncface(n + 2) = 1;
    c2c(1, n + 1) = 1;
    c2c(1, n + 2) = n;
    strings.resize(2);
    set_string(1, 1, 2);
    set_string(2, n, 1);
  }
  void set_string(int s, int cell, int face) {
    BndCellStringRec& r = strings(s);
    r.ncells = 1;
    r.cells.resize(1);
    r.faces.resize(1);
    r.cells(1) = cell;
    r.faces(1) = face;
  }
  SedMesh mesh() const { return {n, ncface, c2c, dsxy, areap, wf}; }
  SolvConn conn() const { return {n, nd, ncface, c2c}; }
  SedBndFlow bflow() const { return {c2c, flux, ds, h, uv, iwet}; }

  // One implicit step of the class over dt with fall velocity ws: time terms, exchange and
  // faces, open-boundary faces (open: the two strings apply), the solve.
  void step(real dt, real ws, bool open) {
    const SedTimeLevels tl{h, h1, h1, c1, c1, btk, btk, btk};
    sed_conc_time(n, false, dt, 1.0f, 1.0f, 0.0f, iwet, areap, tl, su, sp);
    const SedClassFields f{iwet, alphat, pb, sed_col(View2<const real>(ctstarp), 1), sed_col(View2<const real>(rsk), 1),
                           ustar, hk, visk, flux};
    ASSERT_EQ(sed_conc_coef(acoef_upwind, mesh(), ws, 0.0002f, 0.0f, f, c, sed_col(View2<real>(ctkstar), 1), su, sp,
                            acoef),
              0);
    if (open) {
      for (int s = 1; s <= 2; ++s)
        sed_conc_bnd(1, strings(s).cells, strings(s).faces, c2c, flux, iwet, sed_col(View2<const real>(ctstarp), 1), pb,
                     c, su, sp, acoef);
    }
    sed_conc_walls(mesh(), acoef);
    for (int i = 1; i <= n; ++i) ap(i) = acoef(1, i) + acoef(2, i) - sp(i);
    solv_gs_tol(conn(), 2, 2000, 1e-9f, 1e-7f, acoef, ap, su, c);
    for (int i = 1; i <= n; ++i) cres(i) = 0.0f;
    sed_conc_clamp(n, 1.0e4f, c, resid, cres);
    for (int i = 1; i <= nd; ++i) c1(i) = c(i);
  }
};

// The channel of the clear-water case: 10 cells of 10 m, 10 m wide, 2 m deep, 1 m/s eastwards,
// adaptation length 50 m (alpha ws = U h / L), capacity cstar everywhere.
Channel flowing_channel(real cstar) {
  Channel ch(10, 10.0f, 10.0f);
  const real u = 1.0f, depth = 2.0f, q = u * depth * ch.width;
  for (int i = 1; i <= ch.nd; ++i) {
    ch.h(i) = ch.h1(i) = depth;
    ch.uv(i) = u;
    ch.alphat(i) = u * depth / 50.0f;  // with ws = 1 m/s
    ch.ctstarp(i, 1) = cstar;
  }
  for (int i = 1; i <= ch.n; ++i) {
    ch.flux(1, i) = q;
    ch.flux(2, i) = -q;
    ch.hk(1, i) = ch.hk(2, i) = depth;
  }
  return ch;
}

}  // namespace

// Clear water enters a channel of uniform capacity: after an hour the n-th cell holds the exact
// steady solution of the upwind scheme, C*(1 - (1 + dx/L)^-n) = C*(1 - 1.2^-n), which tends to
// the continuous C*(1 - exp(-x/L)).
TEST(SedTransport, ClearWaterInflowApproachesCapacity) {
  const real cstar = 0.8f;
  Channel ch = flowing_channel(cstar);
  for (int it = 0; it < 360; ++it) {
    sed_bnd_inflow_strings(ch.strings, 2, SedInflowRule::kCapacity, 0.0f, 0.0f, 2650.0f, 1, ch.bflow(), ch.ctstarp);
    ch.step(10.0f, 1.0f, true);
  }
  EXPECT_EQ(ch.ctstarp(ch.n + 1, 1), 0.0f) << "clear water: no capacity in the inflow ghost";
  EXPECT_EQ(ch.ctstarp(ch.n + 2, 1), cstar) << "outflow ghost left alone";
  for (int i = 1; i <= ch.n; ++i) {
    const double exact = cstar * (1.0 - std::pow(1.2, -i));
    EXPECT_NEAR(ch.c(i), exact, 0.005 * cstar) << "cell " << i;
  }
  // The outflow ghost copies the last cell.
  EXPECT_EQ(ch.c(ch.n + 2), ch.c(ch.n));
}

// With the capacity as inflow concentration the channel holds the capacity everywhere and the
// bed does not change.
TEST(SedTransport, CapacityInflowKeepsEquilibrium) {
  const real cstar = 0.8f;
  Channel ch = flowing_channel(cstar);
  for (int it = 0; it < 360; ++it) {
    sed_bnd_inflow_strings(ch.strings, 2, SedInflowRule::kCapacity, 1.0f, 0.0f, 2650.0f, 1, ch.bflow(), ch.ctstarp);
    ch.step(10.0f, 1.0f, true);
  }
  Array1<real> dzb(ch.nd), sb(ch.nd);
  sed_bedchange_single(ch.n, {10.0f, 2650.0f * 0.6f}, 1.0f, ch.alphat, ch.c, sed_col(View2<const real>(ch.ctkstar), 1),
                       sb, dzb);
  for (int i = 1; i <= ch.n; ++i) {
    EXPECT_NEAR(ch.c(i), cstar, 0.001 * cstar) << "cell " << i;
    EXPECT_LT(std::fabs(dzb(i)), 5e-6f) << "cell " << i;
  }
}

// A closed basin 200 m x 30 m, 2 m deep, with the prescribed current u = 0.8 sin(pi x / L), its
// depths following continuity: the sediment taken from the bed is the sediment in the water,
// sum A (1 - p) dzb + sum A h C / (beta rhos) = 0, at every step to a small part of the volume
// exchanged. The correction factor beta = 0.5 and diffusion take part; the walls let nothing
// diffuse out to their ghost cells.
TEST(SedTransport, ClosedBasinConservesSediment) {
  Channel ch(20, 10.0f, 30.0f);
  const real len = 200.0f, rhos = 2650.0f, poros = 0.4f, beta = 0.5f, dt = 2.0f;
  const double pi = 3.14159265358979;
  for (int i = 1; i <= ch.nd; ++i) {
    ch.h(i) = ch.h1(i) = 2.0f;
    ch.btk(i) = beta;
    ch.rsk(i, 1) = 1.0f;
    ch.alphat(i) = 0.04f;
  }
  for (int i = 1; i <= ch.n; ++i) {
    const double x = (i - 0.5) * ch.dx;
    const double u = 0.8 * std::sin(pi * x / len);
    ch.ctstarp(i, 1) = static_cast<real>(0.1 + 0.5 * u * u);
    // Faces: east at x = i dx, west at (i - 1) dx; closed at both walls.
    ch.flux(1, i) = static_cast<real>(0.8 * std::sin(pi * i * ch.dx / len) * 2.0 * ch.width);
    ch.flux(2, i) = static_cast<real>(-0.8 * std::sin(pi * (i - 1) * ch.dx / len) * 2.0 * ch.width);
    for (int k = 1; k <= 2; ++k) {
      ch.hk(k, i) = 2.0f;
      ch.visk(k, i) = 0.1f;
    }
  }
  Array1<real> dzb(ch.nd), sb(ch.nd), zb(ch.nd);
  double exchanged = 0.0;
  for (int it = 1; it <= 30; ++it) {
    for (int i = 1; i <= ch.n; ++i) {
      ch.h1(i) = ch.h(i);
      ch.h(i) = ch.h1(i) - dt / ch.areap(i) * (ch.flux(1, i) + ch.flux(2, i));
    }
    ch.step(dt, 1.0f, false);
    sed_bedchange_single(ch.n, {dt, rhos * (1.0f - poros)}, 1.0f, ch.alphat, ch.c,
                         sed_col(View2<const real>(ch.ctkstar), 1), sb, dzb);
    double bed = 0.0, water = 0.0;
    for (int i = 1; i <= ch.n; ++i) {
      zb(i) += dzb(i);
      exchanged += ch.areap(i) * (1.0 - poros) * std::fabs(static_cast<double>(dzb(i)));
      bed += ch.areap(i) * (1.0 - poros) * zb(i);
      water += ch.areap(i) * ch.h(i) * ch.c(i) / (beta * rhos);
    }
    ASSERT_GT(exchanged, 0.0);
    EXPECT_LE(std::fabs(bed + water), 1e-3 * exchanged) << "step " << it;
  }
}

// The morphologic factor scales the bed change of a step and nothing else.
TEST(SedTransport, MorphologicFactorScalesBedChange) {
  Array1<real> dz1, dz10;
  for (real morfac : {1.0f, 10.0f}) {
    Channel ch = flowing_channel(0.8f);
    sed_bnd_inflow_strings(ch.strings, 2, SedInflowRule::kCapacity, 0.0f, 0.0f, 2650.0f, 1, ch.bflow(), ch.ctstarp);
    ch.step(10.0f, 1.0f, true);
    Array1<real> dzb(ch.nd), sb(ch.nd);
    sed_bedchange_single(ch.n, {morfac * 10.0f, 2650.0f * 0.6f}, 1.0f, ch.alphat, ch.c,
                         sed_col(View2<const real>(ch.ctkstar), 1), sb, dzb);
    (morfac == 1.0f ? dz1 : dz10) = dzb;
  }
  for (int i = 1; i <= 10; ++i) {
    EXPECT_LT(dz1(i), 0.0f) << "erosion under clear water, cell " << i;
    EXPECT_NEAR(dz10(i), 10.0f * dz1(i), 1e-5f * std::fabs(dz10(i))) << "cell " << i;
  }
}

// The time term of a cell without faces is the storage A h / (beta dt) on the diagonal, with
// the previous mass A h1 C1 / (beta1 dt) as source; a dry cell has none.
TEST(SedTransport, TimeTermIsStorage) {
  Array1<int> iwet(2);
  Array1<real> area(2), h(2), h1(2), c1(2), b(2), b1(2), su(2), sp(2);
  iwet(1) = 1;
  iwet(2) = 0;
  for (int i = 1; i <= 2; ++i) {
    area(i) = 50.0f;
    h(i) = h1(i) = 3.0f;
    c1(i) = 0.2f;
    b(i) = 0.4f;
    b1(i) = 0.5f;
  }
  const SedTimeLevels tl{h, h1, h1, c1, c1, b, b1, b1};
  sed_conc_time(2, false, 5.0f, 1.0f, 1.0f, 0.0f, iwet, area, tl, su, sp);
  EXPECT_NEAR(-sp(1), 50.0f * 3.0f / (0.4f * 5.0f), 1e-4f);
  EXPECT_NEAR(su(1), 50.0f * 3.0f * 0.2f / (0.5f * 5.0f), 1e-5f);
  EXPECT_EQ(sp(2), 0.0f);
  EXPECT_EQ(su(2), 0.0f);
}

// Dry cells: one with a single wet active neighbour takes exactly its concentration; one among
// dry cells takes the dsxy-weighted mean of its active neighbours, the ghost not counting; the
// wet cell exchanges nothing with its dry neighbour, which takes the wet value meanwhile.
TEST(SedTransport, DryCellsTakeNeighbourValues) {
  Channel ch(4, 10.0f, 10.0f);
  for (int i = 1; i <= ch.nd; ++i) {
    ch.h(i) = ch.h1(i) = 1.0f;
    ch.alphat(i) = 0.01f;
    ch.ctstarp(i, 1) = 0.3f;
    ch.c(i) = ch.c1(i) = 0.3f;
  }
  // Cells 1, 2 dry (2 next to wet 3), 3 and 4 wet; cell 1 weighs its east neighbour twice.
  ch.iwet(1) = ch.iwet(2) = 0;
  ch.c(1) = ch.c1(1) = 5.0f;
  ch.dsxy(1, 1) = 2.0f;
  ch.c(ch.n + 1) = 100.0f;  // the ghost must not count
  const SedTimeLevels tl{ch.h, ch.h1, ch.h1, ch.c1, ch.c1, ch.btk, ch.btk, ch.btk};
  sed_conc_time(ch.n, false, 10.0f, 1.0f, 1.0f, 0.0f, ch.iwet, ch.areap, tl, ch.su, ch.sp);
  const SedClassFields f{ch.iwet, ch.alphat, ch.pb, sed_col(View2<const real>(ch.ctstarp), 1),
                         sed_col(View2<const real>(ch.rsk), 1), ch.ustar, ch.hk, ch.visk, ch.flux};
  ASSERT_EQ(sed_conc_coef(acoef_upwind, ch.mesh(), 1.0f, 0.0002f, 0.0f, f, ch.c, sed_col(View2<real>(ch.ctkstar), 1),
                          ch.su, ch.sp, ch.acoef),
            0);
  EXPECT_EQ(ch.acoef(2, 3), 0.0f) << "no exchange with the dry neighbour";
  EXPECT_EQ(ch.acoef(1, 2), 1.0f);
  EXPECT_EQ(ch.acoef(2, 2), 0.0f);
  EXPECT_EQ(ch.acoef(2, 1), 0.0f) << "ghost neighbour of a cell among dry cells";
  EXPECT_EQ(ch.acoef(1, 1), 2.0f);
  for (int i = 1; i <= ch.n; ++i) ch.ap(i) = ch.acoef(1, i) + ch.acoef(2, i) - ch.sp(i);
  ch.c(3) = 0.7f;  // the wet value the dry neighbour follows
  solv_gs(ch.conn(), 200, ch.acoef, ch.ap, ch.su, ch.c);
  EXPECT_NEAR(ch.c(2), ch.c(3), 1e-6f);
  EXPECT_NEAR(ch.c(1), ch.c(2), 1e-6f);
  EXPECT_GT(ch.c(3), 0.0f);
}

// After the solve: every class is cut to the limit, a negative concentration or a non-number
// becomes 0; the residual field keeps the most negative residual.
TEST(SedTransport, ClampAndResidual) {
  Array1<real> c(4), res(4), cres(4);
  c(1) = 250.0f;
  c(2) = -1.0f;
  c(3) = std::numeric_limits<real>::quiet_NaN();
  c(4) = 3.0f;
  res(1) = -0.5f;
  res(2) = 0.2f;
  cres(1) = -0.1f;
  sed_conc_clamp(4, 200.0f, c, res, cres);
  EXPECT_EQ(c(1), 200.0f);
  EXPECT_EQ(c(2), 0.0f);
  EXPECT_EQ(c(3), 0.0f);
  EXPECT_EQ(c(4), 3.0f);
  EXPECT_EQ(cres(1), -0.5f);
  EXPECT_EQ(cres(2), 0.0f);
}

// A coefficient that is not a number or beyond 1e20 is reported by the first cell that has one.
TEST(SedTransport, UnsoundCoefficientNamesItsCell) {
  for (int mode = 0; mode < 3; ++mode) {
    Channel ch = flowing_channel(0.5f);
    ch.rsk.fill(1.0f);
    if (mode == 0) ch.hk(2, 3) = std::numeric_limits<real>::quiet_NaN();
    if (mode == 1) ch.flux(2, 3) = -3.0e20f;
    if (mode == 2) ch.visk(1, 3) = 1.0e25f;
    const SedClassFields f{ch.iwet, ch.alphat, ch.pb, sed_col(View2<const real>(ch.ctstarp), 1),
                           sed_col(View2<const real>(ch.rsk), 1), ch.ustar, ch.hk, ch.visk, ch.flux};
    EXPECT_EQ(sed_conc_coef(acoef_upwind, ch.mesh(), 1.0f, 0.0002f, 0.0f, f, ch.c, sed_col(View2<real>(ch.ctkstar), 1),
                            ch.su, ch.sp, ch.acoef),
              3)
        << mode;
  }
}

// The hard bottom: a cell whose bed lies at its hard bottom, without bed exchange term, may not
// hold more than C/pb, so the equilibrium does not exceed the present concentration; higher up
// the limit allows the erosion of the layer above the hard bottom.
TEST(SedTransport, HardBottomLimitsCapacity) {
  Array1<int> id(2);
  id(1) = 1;
  id(2) = 2;
  Array1<real> zb(2), hard(2), pb(2), alpha(2), c(2), sb(2), cap(2);
  zb(1) = -3.0f;
  hard(1) = -3.0f;
  zb(2) = -3.0f;
  hard(2) = -3.01f;
  for (int i = 1; i <= 2; ++i) {
    pb(i) = 0.5f;
    alpha(i) = 1.0f;
    c(i) = 0.2f;
    cap(i) = 5.0f;
  }
  const real bdry = 1590.0f, tbed = 100.0f, ws = 0.02f;
  sed_conc_hardcap(2, id, bdry, tbed, ws, zb, hard, pb, alpha, c, sb, cap);
  EXPECT_NEAR(cap(1), 0.2f / 0.5f, 1e-6f);
  const real lim2 = (bdry * 0.5f * 0.01f / (tbed * ws) + 0.2f) / 0.5f;
  EXPECT_NEAR(cap(2), std::min(5.0f, lim2), 1e-4f);
}
