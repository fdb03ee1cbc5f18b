// Rows of the active-cell matrix, ILUTP factor and partial selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/solv.hpp"
#include "solv_test_systems.hpp"

using namespace tav;
using solvtest::System;

namespace {

// Entries of each row (1..n) in the lower or the upper stream, as the runs of the stream give them
// (the per-row counts live only while the factor is made).
std::vector<int> stream_row_counts(bool lower) {
  const SolverWork::LuStreams& lu = solv.work.lu;
  const Array1<int>& runs = lower ? lu.lruns : lu.uruns;
  std::vector<int> cnt(static_cast<std::size_t>(grid.ncells) + 1, 0);
  for (int q = 1; runs(q) != 0; q += 3 + runs(q + 2))
    for (int r = 0; r < runs(q + 1); ++r) cnt[static_cast<std::size_t>(lower ? runs(q) + r : runs(q) - r)] = runs(q + 2);
  return cnt;
}

// Factorises the system with the given parameters (set up once per system) and
// returns the largest numbers of lower and
// strictly upper entries kept in a row.
std::pair<int, int> factor_row_counts(const System& s, int lfil, real droptol) {
  solv.lfil = lfil;
  solv.droptol = droptol;
  const SolvConn c = solv_conn();
  if (solv.work.pattern_cells != c.ncells) solv_factor_setup(c);  // kept between factorisations
  solv_ilutp(c, s.acoef, s.ap);
  int nl = 0, nu = 0;
  const SolverWork& w = solv.work;
  const std::vector<int> sl = w.lu.ok ? stream_row_counts(true) : std::vector<int>(),
                         su = w.lu.ok ? stream_row_counts(false) : std::vector<int>();
  for (int i = 1; i <= c.ncells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    nl = std::max(nl, w.lu.ok ? sl[k] : w.ju(i) - w.jlu(i));
    nu = std::max(nu, w.lu.ok ? su[k] : w.jlu(i + 1) - w.ju(i));
  }
  return {nl, nu};
}

// Inverse pivot of row i of the factor, from the streams or the row storage.
real inv_pivot(int i) { return solv.work.lu.ok ? solv.work.lu.dinv(i) : solv.work.alu(i); }

// (A x)(i) with A the matrix of the system: aP on the diagonal, -acoef towards active cells.
std::vector<double> matvec(const System& s, const std::vector<double>& x) {
  std::vector<double> y(x.size(), 0.0);
  for (int i = 1; i <= grid.ncells; ++i) {
    double v = s.ap(i) * x[static_cast<std::size_t>(i)];
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int j = grid.cell2cell(k, i);
      if (j <= grid.ncells) v -= s.acoef(k, i) * x[static_cast<std::size_t>(j)];
    }
    y[static_cast<std::size_t>(i)] = v;
  }
  return y;
}

}  // namespace

TEST(SolvIlut, MatrixRowsAroundTheDiagonal) {
  // 3 x 2 cells: 1 2 3 in the south row, 4 5 6 above (faces 1 N, 2 E, 3 S, 4 W). Row 5 holds
  // columns 2 (its south face), 4 (west), the diagonal, then 6 (east); the north face leads to a
  // ghost and has no entry. The factorisation reads the rows in this order.
  System s = solvtest::new_system(3, 2);
  const SolvConn c = solv_conn();
  solv_factor_setup(c);
  const SolverWork& w = solv.work;
  EXPECT_EQ(w.nnz, 20);  // six diagonals and seven interior faces seen from both sides
  struct Row {
    int i, nlow;
    std::vector<int> faces;
  };
  const Row rows[] = {{1, 0, {0, 2, 1}}, {2, 1, {4, 0, 2, 1}}, {3, 1, {4, 0, 1}},
                      {4, 1, {3, 0, 2}}, {5, 2, {3, 4, 0, 2}}, {6, 2, {3, 4, 0}}};
  Array1<int> faces(5);
  for (const Row& r : rows) {
    int nlow = -1;
    const int m = solv_row_faces(c, r.i, faces, nlow);
    ASSERT_EQ(m, static_cast<int>(r.faces.size())) << r.i;
    EXPECT_EQ(nlow, r.nlow) << r.i;
    for (int q = 1; q <= m; ++q) EXPECT_EQ(faces(q), r.faces[static_cast<std::size_t>(q - 1)]) << r.i << " " << q;
  }

  // A cell surrounded by ghosts (cells 2..5): its row is the diagonal alone. A cell that meets
  // one neighbour across two faces holds one entry for it, through the first face. The grid
  // reader refuses such grids, so the connectivity goes to the row routine directly.
  Array1<int> ncface(5);
  Array2<int> cell2cell(4, 5);
  ncface(1) = 4;
  for (int k = 1; k <= 4; ++k) cell2cell(k, 1) = 1 + k;
  solv_factor_setup(SolvConn{1, 5, ncface, cell2cell});
  EXPECT_EQ(solv.work.nnz, 1);
  ncface(1) = ncface(2) = 4;
  const int twice[2][4] = {{2, 2, 3, 4}, {1, 5, 1, 3}};  // cells 1 and 2 share faces 1, 2 and 1, 3
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 4; ++k) cell2cell(k, i) = twice[i - 1][k - 1];
  const SolvConn two{2, 5, ncface, cell2cell};
  solv_factor_setup(two);
  EXPECT_EQ(solv.work.nnz, 4);
  int nlow = -1;
  EXPECT_EQ(solv_row_faces(two, 1, faces, nlow), 2);
  EXPECT_EQ(faces(2), 1);
  EXPECT_EQ(solv_row_faces(two, 2, faces, nlow), 2);
  EXPECT_EQ(faces(1), 1);
  EXPECT_EQ(nlow, 1);
}

TEST(SolvIlut, QsplitBringsTheLargestForward) {
  const real vals[] = {0.5f, -7.0f, 3.0f, 0.25f, -2.0f, 9.0f, 1.0f, -0.75f, 4.0f, 6.0f, -5.0f, 0.1f};
  for (int ncut : {1, 3, 5, 11}) {
    Array1<real> a(12);
    Array1<int> ind(12);
    for (int i = 1; i <= 12; ++i) {
      a(i) = vals[i - 1];
      ind(i) = i;
    }
    solv_qsplit(a, ind, 12, ncut);
    real smallest_kept = 1e30f, largest_left = 0.0f;
    for (int i = 1; i <= 12; ++i) {
      EXPECT_EQ(a(i), vals[ind(i) - 1]);  // companions travel with their values
      if (i <= ncut)
        smallest_kept = std::min(smallest_kept, std::abs(a(i)));
      else
        largest_left = std::max(largest_left, std::abs(a(i)));
    }
    EXPECT_GT(smallest_kept, largest_left) << ncut;
  }
  // Nothing to split: the order stays.
  Array1<real> a(3);
  Array1<int> ind(3);
  for (int i = 1; i <= 3; ++i) a(i) = static_cast<real>(i), ind(i) = i;
  solv_qsplit(a, ind, 3, 3);
  solv_qsplit(a, ind, 3, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ind(i), i);
}

TEST(SolvIlut, FillLimitCapsEveryRow) {
  std::vector<real> exact;
  System s = solvtest::manufactured(40, exact);
  struct Case {
    int lfil;
    real droptol;
  };
  for (const Case& c : {Case{8, 0.001f}, Case{35, 0.001f}, Case{35, 1e-7f}}) {
    const auto [nl, nu] = factor_row_counts(s, c.lfil, c.droptol);
    EXPECT_LE(nl, c.lfil) << c.lfil;
    EXPECT_LE(nu, c.lfil - 1) << c.lfil;
    if (c.lfil == 8 || c.droptol < 1e-6f) {  // the limit bites
      EXPECT_EQ(nl, c.lfil);
      EXPECT_EQ(nu, c.lfil - 1);
    }
  }
}

TEST(SolvIlut, CompleteFactorInvertsTheMatrixAndGrowsItsStorage) {
  // Without dropping and with room for every entry the factor is the complete LU of the 50 x 50
  // five-point matrix, whose fill (the band of 50) outgrows the room first set aside, in the row
  // storage (the plain form) and in the streams the factorisation writes directly.
  std::vector<real> exact;
  System s = solvtest::manufactured(50, exact);
  const int n = grid.ncells;
  const int cap0 = 40 * grid.ncellsD;
  std::vector<double> x(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i)] = std::sin(0.37 * i) + 0.5;
  const std::vector<double> y = matvec(s, x);
  for (const bool plain : {true, false}) {
    solv.work.factor_plain = plain;
    factor_row_counts(s, n, 0.0f);
    solv.work.factor_plain = false;
    const SolverWork& w = solv.work;
    if (plain) {
      EXPECT_GT(w.jlu(n + 1), cap0);
      EXPECT_GE(w.alu.size(), w.jlu(n + 1) - 1);
    } else {
      ASSERT_TRUE(w.lu.ok);
      int entries = 0;
      const std::vector<int> sl = stream_row_counts(true), su = stream_row_counts(false);
      for (int i = 1; i <= n; ++i) entries += sl[static_cast<std::size_t>(i)] + su[static_cast<std::size_t>(i)];
      EXPECT_GT(entries, cap0);
      EXPECT_GE(w.lu.lval.size() + w.lu.uval.size(), entries);
    }
    Array1<real> v(n);
    for (int i = 1; i <= n; ++i) v(i) = static_cast<real>(y[static_cast<std::size_t>(i)]);
    solv_lusol(n, v, v);
    for (int i = 1; i <= n; ++i) ASSERT_NEAR(v(i), x[static_cast<std::size_t>(i)], 1e-3) << i << " plain " << plain;
  }
}

TEST(SolvIlut, PivotThatCancelsTakesAFractionOfTheRowNorm) {
  // Rows (1, 1) and (2, 2): the second pivot 2 - 2*1 vanishes and becomes (0.001 + 1e-4) times
  // the row's mean magnitude 2.
  System s = solvtest::new_system(2, 1);
  s.acoef(2, 1) = -1.0f;
  s.acoef(4, 2) = -2.0f;
  s.sp(1) = -2.0f;  // aP(1) = -1 + 2 = 1
  s.sp(2) = -4.0f;  // aP(2) = -2 + 4 = 2
  s.make_ap();
  factor_row_counts(s, 8, 0.001f);
  EXPECT_EQ(inv_pivot(1), 1.0f);
  EXPECT_EQ(inv_pivot(2), 1.0f / ((0.001f + 1e-4f) * 2.0f));
}

TEST(SolvIlut, ColumnPivotingWhenAnEntryDwarfsTheDiagonal) {
  // Rows (1, 4) and (4, 1): in row 1 the entry 4 is more than twice the diagonal and takes its
  // place, so the factor is that of the matrix with its two columns swapped, (4 1; 1 4), and the
  // preconditioner returns A^-1 y with its entries swapped. The column numbering stays swapped,
  // and the next factorisation reads the same swapped matrix without pivoting again.
  System s = solvtest::new_system(2, 1);
  s.acoef(2, 1) = -4.0f;
  s.acoef(4, 2) = -4.0f;
  s.sp(1) = s.sp(2) = -5.0f;  // aP = 1
  s.make_ap();
  for (int call = 1; call <= 2; ++call) {
    factor_row_counts(s, 8, 0.001f);
    ASSERT_TRUE(solv.work.colmap.allocated()) << call;
    EXPECT_EQ(solv.work.colmap(1), 2) << call;
    EXPECT_EQ(solv.work.colmap(2), 1) << call;
    Array1<real> v(2);
    v(1) = 9.0f;  // A (1, 2)
    v(2) = 6.0f;
    solv_lusol(2, v, v);
    EXPECT_NEAR(v(1), 2.0f, 1e-6) << call;
    EXPECT_NEAR(v(2), 1.0f, 1e-6) << call;
    EXPECT_EQ(inv_pivot(1), 0.25f);
  }
}
