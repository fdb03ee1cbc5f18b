// Bed-slope effects: the Dey factor against its formula and at slopes beyond repose, the Bailard
// correction of the bed load (1 - 1.6 S_s), and the bed-slope diffusion term on a row of cells:
// nothing on a flat bed, down-slope exchange that sums to zero over a closed row, no flux next to
// dry cells, boundaries or an exposed hard bottom.
#include <gtest/gtest.h>

#include <cmath>

#include "base/array.hpp"
#include "boundary/bnd_vars.hpp"
#include "sediment/sed_slope.hpp"

using namespace tav;

namespace {

const real kTanPhi = static_cast<real>(std::tan(32.0 * 3.14159265358979 / 180.0));

// One cell with current (u, 0) over the bed gradient (zx, zy).
struct Cell1 {
  Array1<real> u{1}, v{1}, uv{1}, zx{1}, zy{1};
  Cell1(real speed, real gx, real gy) {
    u(1) = speed;
    v(1) = 0.0f;
    uv(1) = std::fabs(speed);
    zx(1) = gx;
    zy(1) = gy;
  }
  SedSlopeFields fields() const { return {u, v, uv, zx, zy}; }
};

// A row of n cells, 2 faces each (1 east, 2 west), ghosts n+1 (west) and n+2 (east), owned faces
// the east faces of cells 1..n-1; cells 10 m x 10 m.
struct Row {
  int n, nd;
  Array1<int> ncface, nfuniq, iwet, idhard;
  Array2<int> c2c, kfuniq, kback;
  Array2<real> dsxy, wf, acoef;
  Array1<real> areap, h, uv, zb, zb1, hard, rsk, conc, work, sb;
  explicit Row(int ncells) : n(ncells), nd(ncells + 2) {
    ncface.resize(nd);
    nfuniq.resize(nd);
    iwet.resize(nd);
    c2c.resize(2, nd);
    kfuniq.resize(2, nd);
    kback.resize(2, nd);
    for (Array2<real>* a : {&dsxy, &wf, &acoef}) a->resize(2, nd);
    for (Array1<real>* a : {&areap, &h, &uv, &zb, &zb1, &hard, &rsk, &conc, &work, &sb}) a->resize(nd);
    iwet.fill(1);
    hard.fill(-999.0f);
    for (int i = 1; i <= n; ++i) {
      ncface(i) = 2;
      c2c(1, i) = i == n ? n + 2 : i + 1;
      c2c(2, i) = i == 1 ? n + 1 : i - 1;
      kback(1, i) = 2;
      kback(2, i) = 1;
      nfuniq(i) = 1;
      kfuniq(1, i) = 1;
      for (int k = 1; k <= 2; ++k) {
        dsxy(k, i) = 1.0f;
        wf(k, i) = 0.5f;
      }
      areap(i) = 100.0f;
      h(i) = 2.0f;
      uv(i) = 1.0f;
      conc(i) = 0.5f;
      zb(i) = zb1(i) = -2.0f;
    }
  }
  SedSlopeMesh mesh() const { return {n, ncface, c2c, nfuniq, kfuniq, kback, dsxy, wf, areap}; }
  void term(const Array1<BndCellStringRec>& strings, int nstr, int nhard) {
    const SedSlopeTermFields f{h, uv, iwet, zb, zb1, hard, idhard, nhard};
    sed_bedslope_term(mesh(), f, strings, nstr, 0.1f, rsk, conc, work, acoef, sb);
  }
};

}  // namespace

// Dey (2003): f = (1 + S_s/tan phi)^0.75 (1 - |S_n|/tan phi)^0.37, here for a repose angle of 32
// degrees; 1 on a flat bed; slopes beyond the repose slope are held at it (no fractional power of
// a negative number).
TEST(SedSlope, DeyFactor) {
  const double t = std::tan(32.0 * 3.14159265358979 / 180.0);
  EXPECT_EQ(sed_dey_factor(0.0f, 0.0f, kTanPhi), 1.0f);
  EXPECT_NEAR(sed_dey_factor(0.1f, 0.0f, kTanPhi), std::pow(1.0 + 0.1 / t, 0.75), 1e-5);
  EXPECT_NEAR(sed_dey_factor(-0.2f, 0.15f, kTanPhi), std::pow(1.0 - 0.2 / t, 0.75) * std::pow(1.0 - 0.15 / t, 0.37),
              1e-5);
  EXPECT_EQ(sed_dey_factor(-2.0f, 0.0f, kTanPhi), 0.0f);
  EXPECT_EQ(sed_dey_factor(0.0f, -3.0f, kTanPhi), 0.0f);
  EXPECT_NEAR(sed_dey_factor(5.0f, 0.0f, kTanPhi), std::pow(2.0, 0.75), 1e-5);
}

// DEY and BAILARD on a flat bed change nothing; up a slope DEY raises the critical stress factor
// and BAILARD scales the bed load by 1 - 1.6 S_s (S_s = 0.1: 0.84), the suspended part by
// 1 - uelwc cs S_s/ws; a slow cell is left alone; steep up-slopes floor the capacity at 0.
TEST(SedSlope, DeyAndBailard) {
  Array1<real> ws(1), uelwc(1);
  ws(1) = 0.02f;
  uelwc(1) = 0.5f;
  {
    Cell1 c(1.0f, 0.0f, 0.0f);
    Array2<real> xi(1, 1), cap(1, 1), rsk(1, 1);
    xi(1, 1) = 1.3f;
    cap(1, 1) = 0.7f;
    rsk(1, 1) = 0.4f;
    sed_bedslope_dey(1, 1, kTanPhi, c.fields(), xi);
    sed_bedslope_bailard(1, 1, 1.6f, 0.02f, c.fields(), uelwc, ws, cap, rsk);
    EXPECT_EQ(xi(1, 1), 1.3f);
    EXPECT_FLOAT_EQ(cap(1, 1), 0.7f);
    EXPECT_FLOAT_EQ(rsk(1, 1), 0.4f);
  }
  {
    // The bed rises along the current (gradient 0.1 in x, current in +x).
    Cell1 c(0.8f, 0.1f, 0.0f);
    Array2<real> xi(1, 1), cap(1, 2), rsk(1, 2);
    Array1<real> ws2(2);
    ws2.fill(0.02f);
    xi(1, 1) = 1.0f;
    sed_bedslope_dey(1, 1, kTanPhi, c.fields(), xi);
    EXPECT_GT(xi(1, 1), 1.0f);
    cap(1, 1) = 0.5f;  // all bed load
    rsk(1, 1) = 0.0f;
    cap(1, 2) = 0.5f;  // half suspended
    rsk(1, 2) = 0.5f;
    sed_bedslope_bailard(1, 2, 1.6f, 0.02f, c.fields(), uelwc, ws2, cap, rsk);
    EXPECT_NEAR(cap(1, 1), 0.5f * (1.0f - 1.6f * 0.1f), 1e-6f);
    const real sus = (1.0f - 0.5f * 0.02f * 0.1f / 0.02f) * 0.25f;
    EXPECT_NEAR(cap(1, 2), 0.25f * 0.84f + sus, 1e-6f);
    EXPECT_NEAR(rsk(1, 2), sus / cap(1, 2), 1e-6f);
  }
  {
    Cell1 slow(0.00005f, 0.1f, 0.0f), steep(1.0f, 1.0f, 0.0f);
    Array2<real> xi(1, 1), cap(1, 1), rsk(1, 1);
    xi(1, 1) = 1.0f;
    cap(1, 1) = 0.5f;
    sed_bedslope_dey(1, 1, kTanPhi, slow.fields(), xi);
    sed_bedslope_bailard(1, 1, 1.6f, 0.02f, slow.fields(), uelwc, ws, cap, rsk);
    EXPECT_EQ(xi(1, 1), 1.0f);
    EXPECT_EQ(cap(1, 1), 0.5f);
    sed_bedslope_bailard(1, 1, 1.6f, 0.02f, steep.fields(), uelwc, ws, cap, rsk);
    EXPECT_EQ(cap(1, 1), 0.0f);
  }
}

// The diffusion term: 0 on a flat bed and with all load in suspension; on a sloping row the high
// end loses and the low end gains, the exchange sums to zero over the row (sum A Sb = 0), and a
// face next to a dry cell, on a boundary string or out of an exposed hard-bottom cell towards a
// lower cell carries nothing.
TEST(SedSlope, DiffusionTerm) {
  Array1<BndCellStringRec> none;
  {
    Row r(4);
    r.term(none, 0, 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.sb(i), 0.0f);
  }
  {
    Row r(4);
    for (int i = 1; i <= r.n; ++i) r.zb(i) = r.zb1(i) = -1.0f - 0.1f * i;  // falls eastwards
    r.rsk.fill(1.0f);
    r.term(none, 0, 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.sb(i), 0.0f) << "all suspended";
    r.rsk.fill(0.0f);
    r.term(none, 0, 0);
    EXPECT_LT(r.sb(1), 0.0f);
    EXPECT_GT(r.sb(4), 0.0f);
    double sum = 0.0;
    for (int i = 1; i <= 4; ++i) sum += r.areap(i) * r.sb(i);
    EXPECT_NEAR(sum, 0.0, 1e-7);
    // q = h uv C = 1 per cell: Sb(1) = 0.1/100 * 1 * (zb(2) - zb(1)) = -1e-4.
    EXPECT_NEAR(r.sb(1), -1e-4f, 1e-9f);
    EXPECT_NEAR(r.sb(2), 0.0f, 1e-9f);

    r.iwet(2) = 0;
    r.term(none, 0, 0);
    EXPECT_EQ(r.sb(1), 0.0f) << "dry neighbour";
    r.iwet(2) = 1;

    Array1<BndCellStringRec> strings(1);
    strings(1).ncells = 1;
    strings(1).cells.resize(1);
    strings(1).faces.resize(1);
    strings(1).cells(1) = 4;
    strings(1).faces(1) = 1;
    r.term(strings, 1, 0);
    EXPECT_EQ(r.acoef(1, 4), 0.0f);

    // Cell 2 lies on its hard bottom: nothing leaves it towards the lower cell 3, cell 1 still
    // feeds it from above.
    r.idhard.resize(1);
    r.idhard(1) = 2;
    r.hard(2) = r.zb(2);
    r.term(none, 0, 1);
    EXPECT_EQ(r.acoef(1, 2), 0.0f);
    EXPECT_EQ(r.acoef(2, 3), 0.0f);
    EXPECT_GT(r.acoef(2, 2), 0.0f);
  }
}
