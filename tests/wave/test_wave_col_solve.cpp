// Column solvers: GSR, GSM and ADI on small five-band systems worked out by hand, the start that
// is not iterated, the runaway cut, and the failures that keep the upwave action.
#include <gtest/gtest.h>

#include <algorithm>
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

// The sweeps relax the unknowns in the order of their numbers, whatever order the kernel works
// in: on segments of plain rows, rows with a reflection coupling to another bin or another row,
// and a part row at the end, the kernel's iterate equals that of a plain Gauss-Seidel loop over
// the unknowns written here, bit for bit, with the same sweeps and last change. The tolerance is
// loose, so that the iterate compared is still on its way (a converged one would hide the order).
TEST(WaveGsKernel, TheSweepsGiveThePlainOrdersIterateBitForBit) {
  struct Case {
    int nr, nb, n;
    std::vector<std::vector<int>> links;  // {unknown, slot, coupled unknown}
  };
  const std::vector<Case> cases{{9, 7, 63, {}},
                                {9, 7, 63, {{1, 2, 5}, {60, 3, 58}, {30, 5, 12}}},
                                {9, 7, 63, {{8, 4, 7}}},  // to the end of the row below
                                {9, 7, 63, {{28, 5, 29}}},  // to the start of the row above
                                {11, 5, 52, {{23, 4, 44}}},
                                {6, 3, 18, {}},
                                {13, 1, 13, {}}};
  for (const Case& c : cases) {
    const int n = c.n;
    std::vector<real> amat(5 * n), rhs(n), x(n), xr(n);
    std::vector<int> aidx(5 * n), mask(n);
    const View2<real> a(amat.data(), 1, 5, 1, n);
    const View2<int> idx(aidx.data(), 1, 5, 1, n);
    for (int m = 1; m <= n; ++m) {
      const int l = (m - 1) / c.nb + 1, b = (m - 1) % c.nb + 1;
      const int nbr[5] = {m, l > 1 ? m - c.nb : 0, m + c.nb <= n ? m + c.nb : 0, b > 1 ? m - 1 : 0, b < c.nb ? m + 1 : 0};
      const real w = static_cast<real>(m % 7);
      const real coef[5] = {1.1f + 0.05f * w, -0.4f - 0.01f * w, -0.05f, -0.2f + 0.02f * w, -0.15f - 0.01f * w};
      for (int k = 1; k <= 5; ++k) {
        idx(k, m) = nbr[k - 1];
        a(k, m) = nbr[k - 1] > 0 ? coef[k - 1] : 0.0f;
      }
      rhs[m - 1] = l == 1 ? 1.0f + 0.3f * std::sin(static_cast<real>(b)) : 1e-3f * static_cast<real>(b);
    }
    for (const std::vector<int>& t : c.links) {
      idx(t[1], t[0]) = t[2];
      a(t[1], t[0]) = -0.3f;
    }
    const WaveSystemView sys{a, idx, View1<const real>(rhs.data(), 1, n), View1<real>(x.data(), 1, n),
                             View1<int>(mask.data(), 1, n)};
    const WaveSolveResult r = wave_gs_kernel(WaveGsKind::kGsr, sys, n, c.nb, WaveSolveLimits{1e-2f, 1000});

    // The same sweeps, unknown after unknown.
    real xmax = 0;
    for (int m = 1; m <= n; ++m) {
      xr[m - 1] = rhs[m - 1] / a(1, m);
      xmax = std::max(xmax, std::fabs(xr[m - 1]));
    }
    int iters = 0;
    real d = 0;
    do {
      d = 0;
      for (int m = 1; m <= n; ++m) {
        real sum = 0;
        for (int k = 2; k <= 5; ++k) {
          const int p = idx(k, m);
          if (std::fabs(a(k, m)) < 1e-4f || p <= 0 || p > n || p == m || !(xr[p - 1] > 1e-18f)) continue;
          if (std::fabs(sum) > 100.0f) sum = 0;
          sum += a(k, m) * xr[p - 1];
        }
        const real xn = (rhs[m - 1] - sum) / a(1, m);
        if (std::fabs(xr[m - 1]) >= xmax / 1000.0f) d = std::max(d, std::fabs((xn - xr[m - 1]) / xr[m - 1]));
        xr[m - 1] = xn;
      }
      ++iters;
    } while (d > 1e-2f && iters < 1000);

    EXPECT_EQ(r.status, 0) << c.nr << " x " << c.nb;
    EXPECT_EQ(r.iters, iters) << c.nr << " x " << c.nb;
    EXPECT_EQ(r.change, d) << c.nr << " x " << c.nb;
    for (int m = 1; m <= n; ++m) EXPECT_EQ(x[m - 1], xr[m - 1]) << c.nr << " x " << c.nb << " unknown " << m;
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
