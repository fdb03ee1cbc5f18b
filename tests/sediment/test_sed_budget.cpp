// The global sediment budget on hand-built cells: the empty step (error 0, not a division by
// zero), a deposit balanced by the water column with a morphologic factor of 10, the sign of
// the boundary efflux, the dry cell's bed in the Net budget without storage, and the table's
// rows and fields for one and two classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/array.hpp"
#include "sediment/sed_budget.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

// Two active cells of 1 m^2 and one ghost cell behind face 2 (east) of cell 2.
struct Cells {
  int nsed;
  Array2<real> ctk, ctk1, ctk2, btk, dzbk, ds, fnx, fny;
  Array1<real> dzb, zb, zb0, h, h1, h2, u, v, areap;
  Array1<int> iwet, bcell, bface;
  Array2<int> c2c;
  std::vector<SedBudgetRec> step, cum, net;

  explicit Cells(int ns) : nsed(ns), step(ns + 1), cum(ns + 1), net(ns + 1) {
    for (auto* a : {&ctk, &ctk1, &ctk2, &btk, &dzbk}) a->resize(3, nsed);
    for (auto* a : {&ds, &fnx, &fny}) a->resize(4, 3);
    for (auto* a : {&dzb, &zb, &zb0, &h, &h1, &h2, &u, &v, &areap}) a->resize(3);
    for (auto* a : {&ctk, &ctk1, &ctk2, &dzbk, &ds, &fnx, &fny}) a->fill(0.0f);
    for (auto* a : {&dzb, &zb, &zb0, &h, &h1, &h2, &u, &v}) a->fill(0.0f);
    btk.fill(1.0f);
    areap.fill(1.0f);
    h.fill(1.0f);
    h1.fill(1.0f);
    iwet.resize(3);
    iwet.fill(1);
    c2c.resize(4, 3);
    c2c.fill(0);
    c2c(2, 2) = 3;
    ds(2, 2) = 1.0f;
    fnx(2, 2) = 1.0f;
    bcell.resize(1);
    bface.resize(1);
    bcell(1) = 2;
    bface(1) = 2;
  }
  SedBudgetIn in(real morfac = 1.0f) const {
    SedBudgetIn b;
    b.ncells = 2;
    b.nsed = nsed;
    b.ctk = ctk;
    b.ctk1 = ctk1;
    b.ctk2 = ctk2;
    b.btk = btk;
    b.btk1 = btk;
    b.btk2 = btk;
    b.dzb = dzb;
    b.dzbk = dzbk;
    b.zb = zb;
    b.zb0 = zb0;
    b.h = h;
    b.h1 = h1;
    b.h2 = h2;
    b.u = u;
    b.v = v;
    b.iwet = iwet;
    b.areap = areap;
    b.cell2cell = c2c;
    b.ds = ds;
    b.fnx = fnx;
    b.fny = fny;
    b.bcell = bcell;
    b.bface = bface;
    b.nbnd = 1;
    b.dtime = 10.0f;
    b.rhosed = 2650.0f;
    b.solid = 0.5f;
    b.morfac = morfac;
    return b;
  }
  std::vector<std::string> run(real morfac = 1.0f) {
    tavtest::Console con;
    sed_budget(in(morfac), step, cum, net);
    return con.lines();
  }
};

const std::string kZero = " 0.00E+00";

TEST(Budget, EmptyStepPrintsZeroError) {
  Cells c(1);
  const auto lines = c.run();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Sediment Balance Volumes, m^3 (Including Morphologic Acceleration Factor)");
  EXPECT_EQ(lines[1], "                 Storage, Net Efflux, Erosion, Deposition, Balance, % Error");
  std::string zeros;
  for (int m = 0; m < 6; ++m) zeros += " " + kZero;
  EXPECT_EQ(lines[2], " Current       " + zeros);
  EXPECT_EQ(lines[3], " Cumulative    " + zeros);
  EXPECT_EQ(lines[4], " Net           " + zeros);
}

// 10 m^3 of bed gained (20 m x 1 m^2 x solid 0.5) while 1 m^3 leaves the water column: with a
// morphologic factor of 10 the balance is 10/10 - 1 = 0; the columns show the full 10 m^3.
TEST(Budget, MorphologicFactorDividesOnlyTheBalance) {
  Cells c(1);
  c.dzb(1) = 20.0f;
  c.zb(1) = 20.0f;
  c.ctk1(1, 1) = 2650.0f;  // 1 m depth x 1 m^2 x 2650 kg/m^3 = 1 m^3 of grains one level back
  const auto lines = c.run(10.0f);
  const SedBudgetRec& s = c.step[0];
  EXPECT_FLOAT_EQ(s.storage, -1.0f);
  EXPECT_FLOAT_EQ(s.deposition, 10.0f);
  EXPECT_FLOAT_EQ(s.erosion, 0.0f);
  EXPECT_NEAR(s.balance, 0.0f, 1e-6f);
  EXPECT_NEAR(s.error_pct, 0.0f, 1e-4f);
  EXPECT_EQ(lines[2].substr(0, 55), " Current        -1.00E+00  0.00E+00  0.00E+00  1.00E+01");
  // Net: the bed since the start and the sediment now suspended (none).
  EXPECT_FLOAT_EQ(c.net[0].bed_change, 10.0f);
  EXPECT_FLOAT_EQ(c.net[0].storage, 0.0f);
}

struct EffluxCase {
  real u;
  real efflux;  // u x 1 m x 1 m x 10 s x 26.5 kg/m^3 / 2650 kg/m^3
};

class BudgetEfflux : public ::testing::TestWithParam<EffluxCase> {};

TEST_P(BudgetEfflux, OutflowCountsPositiveAndAccumulates) {
  Cells c(1);
  c.u(2) = GetParam().u;
  c.ctk(3, 1) = 26.5f;  // ghost concentration
  c.run();
  c.run();
  EXPECT_NEAR(c.step[0].efflux, GetParam().efflux, 1e-6f);
  EXPECT_NEAR(c.cum[0].efflux, 2.0f * GetParam().efflux, 1e-6f);
  EXPECT_NEAR(c.net[0].balance, 2.0f * GetParam().efflux, 1e-6f);  // Net takes the cumulative efflux
}

INSTANTIATE_TEST_SUITE_P(Sign, BudgetEfflux, ::testing::Values(EffluxCase{1.0f, 0.1f}, EffluxCase{-1.0f, -0.1f}));

// Two classes: a cell where one class erodes and the other deposits adds to both columns; the
// dry cell holds no suspended sediment but its bed counts in Net; the class rows.
TEST(Budget, TwoClassesRowsAndTerms) {
  Cells c(2);
  c.dzbk(1, 1) = -2.0f;
  c.dzbk(1, 2) = 4.0f;
  c.dzb(1) = 2.0f;
  c.zb(1) = 2.0f;
  c.zb(2) = -1.0f;  // earlier erosion of the dry cell
  c.iwet(2) = 0;
  c.ctk(1, 1) = 265.0f;
  c.ctk(1, 2) = 530.0f;
  c.ctk(2, 1) = 1000.0f;  // ignored: dry
  const auto lines = c.run();
  EXPECT_FLOAT_EQ(c.step[0].erosion, -1.0f);
  EXPECT_FLOAT_EQ(c.step[0].deposition, 2.0f);
  EXPECT_FLOAT_EQ(c.step[1].erosion, -1.0f);
  EXPECT_FLOAT_EQ(c.step[2].deposition, 2.0f);
  EXPECT_FLOAT_EQ(c.net[0].storage, 0.3f);
  EXPECT_FLOAT_EQ(c.net[1].storage, 0.1f);
  EXPECT_FLOAT_EQ(c.net[0].erosion, -0.5f);
  EXPECT_FLOAT_EQ(c.net[0].deposition, 1.0f);
  EXPECT_FLOAT_EQ(c.net[1].bed_change, 0.0f);
  ASSERT_EQ(lines.size(), 9u);
  const std::vector<std::string> labels{" Current       ", " Current_01    ", " Current_02    ", " Cumulative    ",
                                        " Cummulative_01", " Cummulative_02", " Net           "};
  for (std::size_t m = 0; m < labels.size(); ++m) {
    EXPECT_EQ(lines[m + 2].substr(0, 15), labels[m]);
    EXPECT_EQ(lines[m + 2].size(), 15u + 6u * 10u) << lines[m + 2];
  }
}

}  // namespace
