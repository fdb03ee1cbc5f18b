// Column solvers: GSR, GSM and ADI on small five-band systems worked out by hand, the start that
// is not iterated, the runaway cut, and the failures that keep the upwave action.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_col_solve.hpp"
#include "wave/wave_col_vars.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::contains;

using Solver = int (*)(int, int, int, int);

class WaveColSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    wave_size(20, 20);
    wave_spc.state.wave_bin1 = 1;
    wave_spc.state.wave_ndir = nb;
    wave_grid.state.wave_cell_size = 10.0f;
  }
  void TearDown() override { tavtest::reset_modules(); }

  // A segment of rows r1..r1+nr-1 and nb bins: diagonal 4, couplings -1 to every neighbour inside
  // the segment (none outside); right-hand side A x for the solution x(m) = m.
  int build_poisson() {
    const int n = nr * nb;
    WaveSysVars::Work& sy = wave_sys.work;
    for (int m = 1; m <= n; ++m) {
      const int l = (m - 1) / nb + 1, b = (m - 1) % nb + 1;
      const int nbr[5] = {m, l > 1 ? m - nb : 0, l < nr ? m + nb : 0, b > 1 ? m - 1 : 0, b < nb ? m + 1 : 0};
      sy.wave_amat(1, m) = 4.0f;
      sy.wave_aidx(1, m) = m;
      real rhs = 4.0f * static_cast<real>(m);
      for (int k = 2; k <= 5; ++k) {
        sy.wave_aidx(k, m) = nbr[k - 1];
        sy.wave_amat(k, m) = nbr[k - 1] > 0 ? -1.0f : 0.0f;
        if (nbr[k - 1] > 0) rhs -= static_cast<real>(nbr[k - 1]);
      }
      sy.wave_rhs(m) = rhs;
    }
    return n;
  }
  static constexpr int nr = 4, nb = 3, r1 = 7;
};

TEST_F(WaveColSolve, EverySolverFindsTheSolutionOfADominantSystem) {
  for (const Solver s : {&wave_solve_gsr, &wave_adi_solve, &wave_solve_gsm}) {
    SetUp();
    wave_grid.state.wave_cell_size = 0.5f;  // the fine-grid tolerance, 1e-6
    const int n = build_poisson();
    wave_sys.work.wave_act(r1 - 1, 1) = -7.0f;  // outside the segment: untouched
    EXPECT_EQ(s(3, r1, r1 + nr - 1, n), 0);
    for (int l = 1; l <= nr; ++l)
      for (int b = 1; b <= nb; ++b)
        EXPECT_NEAR(wave_sys.work.wave_act(r1 + l - 1, b), (l - 1) * nb + b, 1e-3) << "row " << l << " bin " << b;
    EXPECT_EQ(wave_sys.work.wave_act(r1 - 1, 1), -7.0f);
  }
}

// A reflection coupling from the last row's outward slot to an unknown of another bin of the same
// row: every solver reads that unknown's value as the outside neighbour.
TEST_F(WaveColSolve, AReflectionCouplingNamesAnUnknownOfTheSegment) {
  for (const Solver s : {&wave_solve_gsr, &wave_adi_solve, &wave_solve_gsm}) {
    SetUp();
    const int n = build_poisson();
    const int top = (nr - 1) * nb;  // unknowns top+1 .. top+nb are the last row
    wave_sys.work.wave_amat(3, top + 1) = -1.0f;
    wave_sys.work.wave_aidx(3, top + 1) = top + 3;  // bin 1 of the last row coupled to bin 3
    wave_sys.work.wave_rhs(top + 1) -= static_cast<real>(top + 3);
    EXPECT_EQ(s(3, r1, r1 + nr - 1, n), 0);
    for (int m = 1; m <= n; ++m)
      EXPECT_NEAR(wave_sys.work.wave_act(r1 + (m - 1) / nb, (m - 1) % nb + 1), m, 2e-2 * m) << "unknown " << m;
  }
}

TEST_F(WaveColSolve, NoPositiveStartIsStoredWithoutIterating) {
  for (const Solver s : {&wave_solve_gsr, &wave_adi_solve, &wave_solve_gsm}) {
    SetUp();
    const int n = build_poisson();
    for (int m = 1; m <= n; ++m) wave_sys.work.wave_rhs(m) = -8.0f;
    wave_sys.work.wave_amat(1, 2) = 5e-5f;  // a vanishing diagonal starts, and stays, at 0
    EXPECT_EQ(s(1, r1, r1 + nr - 1, n), 0);
    EXPECT_EQ(wave_sys.work.wave_act(r1, 1), -2.0f);
    EXPECT_EQ(wave_sys.work.wave_act(r1, 2), 0.0f);
  }
}

TEST_F(WaveColSolve, ARunawayValueAbove5000IsStoredAs0) {
  View1<real> x(wave_sys.work.wave_xsol.data(), 1, 3);
  x(1) = 5000.0f;
  x(2) = 5000.5f;
  x(3) = -6000.0f;
  wave_store_solution(x, 2, 1, 1, 3, wave_sys.work.wave_act);
  EXPECT_EQ(wave_sys.work.wave_act(2, 1), 5000.0f);
  EXPECT_EQ(wave_sys.work.wave_act(2, 2), 0.0f);
  EXPECT_EQ(wave_sys.work.wave_act(2, 3), -6000.0f);
  EXPECT_EQ(x(2), 0.0f);
}

// A system whose iterate cycles cannot converge: the console names the solver, the column and
// the sweeps made, and the segment keeps the action it had (the upwave action). Unknowns 1 and 2
// read x1 = 3 - x2, x2 = x1 - 1, with negative neighbours counting as 0: Gauss-Seidel alternates
// between (3, 2) and (1, 0), changing x1 by 1 and 2 in turn; the line solver,
// exact along each line, is given couplings of three times the diagonal instead.
TEST_F(WaveColSolve, AFailureIsReportedAndKeepsTheUpwaveAction) {
  struct Case {
    Solver s;
    std::string line;
    bool structure;  // a diagonal slot that names another unknown
  };
  const std::vector<Case> cases{{&wave_solve_gsr, " GSR TYPE 2: 9 1000 1", false},
                                {&wave_solve_gsm, " GSM TYPE 2: 9 1001 2", false},
                                {&wave_adi_solve, " ADI TYPE 2 9 500", false},
                                {&wave_solve_gsr, " GSR TYPE 1: 9", true},
                                {&wave_solve_gsm, " GSM TYPE 1: 9", true}};
  for (const Case& c : cases) {
    SetUp();
    const int n = build_poisson();
    WaveSysVars::Work& sy = wave_sys.work;
    if (c.s == &wave_adi_solve) {
      for (int m = 1; m <= n; ++m)
        for (int k = 2; k <= 5; ++k) sy.wave_amat(k, m) *= 12.0f;
    } else {
      for (int m = 1; m <= n; ++m) {
        for (int k = 2; k <= 5; ++k) sy.wave_amat(k, m) = 0;
        sy.wave_amat(1, m) = 1.0f;
        sy.wave_rhs(m) = 0.25f;
      }
      sy.wave_rhs(1) = 3.0f;
      sy.wave_amat(5, 1) = 1.0f;  // x1 + x2 = 3
      sy.wave_rhs(2) = -1.0f;
      sy.wave_amat(4, 2) = -1.0f;  // x2 - x1 = -1
    }
    if (c.structure) sy.wave_aidx(1, 4) = 5;
    for (int l = 0; l < nr; ++l)
      for (int b = 1; b <= nb; ++b) sy.wave_act(r1 + l, b) = 0.5f;
    tavtest::Console con;
    EXPECT_GT(c.s(9, r1, r1 + nr - 1, n), 0) << c.line;
    EXPECT_TRUE(contains(con.text(), c.line)) << con.text();
    for (int l = 0; l < nr; ++l)
      for (int b = 1; b <= nb; ++b) EXPECT_EQ(sy.wave_act(r1 + l, b), 0.5f) << c.line;
  }
}

TEST(WaveColSolveLimits, TheGridSpacingSetsToleranceAndLimit) {
  EXPECT_EQ(wave_gs_limits(0.5f).limit, 10000);
  EXPECT_EQ(wave_gs_limits(0.5f).tol, 1e-6f);
  EXPECT_EQ(wave_gs_limits(0.51f).limit, 1000);
  EXPECT_EQ(wave_adi_limits(0.5f).limit, 5000);
  EXPECT_EQ(wave_adi_limits(2.0f).limit, 500);
  EXPECT_EQ(wave_adi_limits(2.0f).tol, 0.001f);
}

}  // namespace
