// The substitution streams of the incomplete LU factor: a factorisation straight into the
// streams gives the streams laid out from the row storage, bit for bit; the forward and backward
// substitutions read from the streams (run by run, rows of equal offsets together) give the same
// vector, to the last bit, as those read from the factor's row storage; the runs cover every row
// once; factors the streams cannot hold fall back to the row storage; a kept factor takes its
// streams with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/solv.hpp"
#include "solv_test_systems.hpp"

using namespace tav;
using solvtest::System;

namespace {

// Bit patterns of x(1..n) equal.
::testing::AssertionResult same_bits(const Array1<real>& a, const Array1<real>& b, int n) {
  for (int i = 1; i <= n; ++i)
    if (std::memcmp(&a(i), &b(i), sizeof(real)) != 0)
      return ::testing::AssertionFailure() << "entry " << i << ": " << a(i) << " vs " << b(i);
  return ::testing::AssertionSuccess();
}

// A right-hand side with entries of both signs and several magnitudes.
Array1<real> rhs(int n) {
  Array1<real> y(n);
  for (int i = 1; i <= n; ++i) y(i) = std::sin(0.7f * static_cast<real>(i)) * (1.0f + static_cast<real>(i % 5));
  return y;
}

// Face coefficients that vary from face to face, so that the factor's fill differs between rows
// and rows keep different numbers of entries; sp < 0 adds storage to the diagonal.
void varied(System& s, real sp) {
  for (int i = 1; i <= grid.ncells; ++i) {
    for (int k = 1; k <= grid.ncface(i); ++k)
      s.acoef(k, i) = 1.0f + 0.9f * std::sin(1.3f * static_cast<real>(i) + 2.1f * static_cast<real>(k));
    s.sp(i) = sp;
  }
  s.make_ap();
}

// Fresh solver module and a system of zeros on the grid drawn by rows ('.' water, '#' land).
System system_on(const std::vector<std::string>& rows) {
  solvtest::new_system(2, 2);
  flowtest::make_grid(rows);
  System s;
  s.acoef.resize(4, grid.ncellsD);
  for (Array1<real>* a : {&s.su, &s.sp, &s.phi, &s.res}) a->resize(grid.ncellsD);
  return s;
}

// Bit patterns of a(1..n) and b(1..n) equal, for any element type.
template <class T>
bool same_entries(const Array1<T>& a, const Array1<T>& b, int n) {
  return n == 0 || (a.size() >= n && b.size() >= n && std::memcmp(&a(1), &b(1), sizeof(T) * n) == 0);
}

// What only a factorisation reads is released after it: the row buffers and the per-entry
// offsets and per-row counts of the streams (the runs carry them for the substitutions).
void expect_factor_scratch_released(const SolverWork& w) {
  EXPECT_FALSE(w.row_val.allocated());
  EXPECT_FALSE(w.row_col.allocated());
  EXPECT_FALSE(w.upos.allocated());
  EXPECT_FALSE(w.lu.loff.allocated());
  EXPECT_FALSE(w.lu.uoff.allocated());
  EXPECT_FALSE(w.lu.nl.allocated());
  EXPECT_FALSE(w.lu.nu.allocated());
}

// Factorises the matrix of s twice: in the row storage with the streams laid out from it (the
// plain form), then straight into the streams, which must come out the same to the last bit:
// values, inverse pivots, and the runs, which hold every row's entry count and offsets. The row
// storage stays for the comparisons below.
void factorise_both(const SolvConn& c, const System& s) {
  SolverWork& w = solv.work;
  w.factor_plain = true;
  solv_ilutp(c, s.acoef, s.ap);
  w.factor_plain = false;
  if (!w.lu.ok) {  // the streams cannot hold this factor: the row storage serves
    solv_ilutp(c, s.acoef, s.ap);
    EXPECT_FALSE(w.lu.ok);
    return;
  }
  expect_factor_scratch_released(w);
  const SolverWork::LuStreams packed = w.lu;
  solv_ilutp(c, s.acoef, s.ap);
  expect_factor_scratch_released(w);
  const SolverWork::LuStreams& lu = w.lu;
  const int n = c.ncells;
  ASSERT_TRUE(lu.ok);
  // Entry counts from the row storage of the plain factorisation.
  const int nlow = [&] {
    int m = 0;
    for (int i = 1; i <= n; ++i) m += w.ju(i) - w.jlu(i);
    return m;
  }();
  const int nupp = w.jlu(n + 1) - w.jlu(1) - nlow;
  EXPECT_TRUE(same_entries(lu.dinv, packed.dinv, n));
  EXPECT_TRUE(same_entries(lu.lval, packed.lval, nlow));
  EXPECT_TRUE(same_entries(lu.uval, packed.uval, nupp));
  EXPECT_TRUE(same_entries(lu.lruns, packed.lruns, packed.lruns.size()));
  EXPECT_TRUE(same_entries(lu.uruns, packed.uruns, packed.uruns.size()));
}

// Factorises the system's matrix with fill limit lfil and drop tolerance droptol, both ways.
void factorise(const System& s, int lfil, real droptol) {
  solv.lfil = lfil;
  solv.droptol = droptol;
  const SolvConn c = solv_conn();
  solv_factor_setup(c);
  factorise_both(c, s);
}

// x = (LU)^-1 y by both substitutions, from the streams and from the row storage; and the scaled
// form (y scaled by s on the way), whose scaled y must agree as well.
void expect_streams_match_rows(const char* what) {
  const int n = grid.ncells;
  const Array1<real> y = rhs(n);
  Array1<real> xs(n), xr(n), ys = y, yr = y, zs(n), zr(n);
  ASSERT_TRUE(solv.work.lu.ok) << what;
  solv_lusol(n, y, xs);
  solv_lusol_scaled(n, 0.37f, ys, zs);
  solv.work.lu.ok = false;  // the substitutions read the row storage
  solv_lusol(n, y, xr);
  solv_lusol_scaled(n, 0.37f, yr, zr);
  solv.work.lu.ok = true;
  EXPECT_TRUE(same_bits(xs, xr, n)) << what;
  EXPECT_TRUE(same_bits(ys, yr, n)) << what;
  EXPECT_TRUE(same_bits(zs, zr, n)) << what;
  // In place (x and y the same vector), as the Krylov solvers may call it.
  Array1<real> v = y;
  solv_lusol(n, v, v);
  EXPECT_TRUE(same_bits(v, xs, n)) << what;
}

}  // namespace

TEST(SolvStreams, SubstitutionsFromTheStreamsEqualThoseFromTheRowStorage) {
  // Grids with land (cells of two to four faces, numbering broken by the land), fill limits of
  // GMRES and BiCGSTAB, a pressure-like (weak storage) and a momentum-like (strong storage)
  // diagonal, and a drop tolerance of zero (every fill entry up to the limit kept).
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int lfil;
    real droptol;
    real sp;
  };
  const std::vector<std::string> open(9, std::string(11, '.'));
  const std::vector<std::string> wide(5, std::string(40, '.'));
  const std::vector<std::string> land = {"...........", "..##.....#.", "...#....##.", "...........",
                                         ".#..###....", "...........", "#.........#"};
  const Case cases[] = {
      {"open basin, GMRES fill", open, 8, 0.001f, -0.04f},
      {"open basin, BiCGSTAB fill", open, 35, 0.001f, -0.04f},
      {"open basin, strong storage", open, 8, 0.001f, -40.0f},
      {"land, GMRES fill", land, 8, 0.001f, -0.04f},
      {"land, no dropping", land, 35, 0.0f, -0.01f},
      {"wide basin, GMRES fill", wide, 8, 0.001f, -0.04f},
      {"wide basin, fill 3", wide, 3, 0.001f, -0.04f},
  };
  for (const Case& c : cases) {
    System s = system_on(c.rows);
    varied(s, c.sp);
    factorise(s, c.lfil, c.droptol);
    expect_streams_match_rows(c.what);
  }
}

TEST(SolvStreams, ColumnPivotedFactorMatchesToo) {
  // Rows (1, 4) and (4, 1): the factor holds the matrix with its columns swapped; the offsets of
  // the streams follow the renumbered columns.
  System s = solvtest::new_system(2, 1);
  s.acoef(2, 1) = -4.0f;
  s.acoef(4, 2) = -4.0f;
  s.sp(1) = s.sp(2) = -5.0f;
  s.make_ap();
  factorise(s, 8, 0.001f);
  expect_streams_match_rows("pivoted");
  Array1<real> v(2);
  v(1) = 9.0f;  // A (1, 2)
  v(2) = 6.0f;
  solv_lusol(2, v, v);
  EXPECT_NEAR(v(1), 2.0f, 1e-6);
  EXPECT_NEAR(v(2), 1.0f, 1e-6);
}

TEST(SolvStreams, FactorsTheStreamsCannotHoldUseTheRowStorage) {
  // A strip 32800 cells long and two wide, numbered along it: a cell's neighbour across the strip
  // lies 32800 columns away, beyond a 16-bit offset, so the substitutions read the row storage.
  // They still solve L U x = z: z is formed from a known x by the factor's own products.
  System s = system_on(std::vector<std::string>(2, std::string(32800, '.')));
  varied(s, -0.04f);
  factorise(s, 8, 0.001f);
  EXPECT_FALSE(solv.work.lu.ok);
  const int n = grid.ncells;
  const SolverWork& w = solv.work;
  std::vector<double> x(static_cast<std::size_t>(n) + 1), u(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i)] = std::cos(0.11 * i) + 0.5;
  for (int i = 1; i <= n; ++i) {  // u = U x, the pivots stored inverted
    double t = x[static_cast<std::size_t>(i)] / w.alu(i);
    for (int k = w.ju(i); k < w.jlu(i + 1); ++k) t += w.alu(k) * x[static_cast<std::size_t>(w.jlu(k))];
    u[static_cast<std::size_t>(i)] = t;
  }
  Array1<real> v(n);
  for (int i = 1; i <= n; ++i) {  // z = L u, unit diagonal
    double t = u[static_cast<std::size_t>(i)];
    for (int k = w.jlu(i); k < w.ju(i); ++k) t += w.alu(k) * u[static_cast<std::size_t>(w.jlu(k))];
    v(i) = static_cast<real>(t);
  }
  solv_lusol(n, v, v);
  for (int i = 1; i <= n; ++i) ASSERT_NEAR(v(i), x[static_cast<std::size_t>(i)], 1e-3) << i;
  // A factor that fits again makes its streams.
  System t = system_on(std::vector<std::string>(2, std::string(300, '.')));
  varied(t, -0.04f);
  factorise(t, 8, 0.001f);
  expect_streams_match_rows("strip of 300");
}

TEST(SolvStreams, KeptFactorsTakeTheirStreamsAlong) {
  // Two equations with different matrices keep a factor each; holding one, then the other, then
  // the first again gives back its own substitution, bit for bit.
  std::vector<real> exact;
  System s = solvtest::manufactured(10, exact);
  const int n = grid.ncells;
  const Array1<real> y = rhs(n);
  // The factorisation is set up once: its factorisations reuse it.
  solv.lfil = 8;
  const SolvConn c = solv_conn();
  solv_factor_setup(c);
  auto factor = [&](int eq, real sp) {
    varied(s, sp);
    solv_factor_hold(eq);
    factorise_both(c, s);
  };
  factor(1, -0.04f);
  Array1<real> x1(n), x2(n), again(n);
  solv_lusol(n, y, x1);
  factor(2, -40.0f);
  solv_lusol(n, y, x2);
  solv_factor_hold(1);
  ASSERT_TRUE(solv.work.lu.ok);
  solv_lusol(n, y, again);
  EXPECT_TRUE(same_bits(again, x1, n));
  EXPECT_FALSE(same_bits(x2, x1, n));
  expect_streams_match_rows("held again");
  solv_factor_hold(0);
}

TEST(SolvStreams, RunsCoverEveryRowOnceAndGatherTheRowsOfARegularBlock) {
  // With equal face coefficients (a basin of equal depth) the rows of an open basin away from
  // the walls share their offsets: the runs are far fewer than the rows. On any grid the runs
  // name every row once, in the order of each sweep, with the entry counts of the rows.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int lfil;
    bool few;  // fewer runs than a quarter of the rows
  };
  // Under the large fill of BiCGSTAB the kept entries of a row vary with the drop test.
  const Case cases[] = {
      {"wide basin", std::vector<std::string>(6, std::string(60, '.')), 8, true},
      {"land", {"..........", "..##....#.", "...#...##.", ".........."}, 8, false},
      {"wide basin, BiCGSTAB fill", std::vector<std::string>(10, std::string(40, '.')), 35, false},
  };
  for (const Case& c : cases) {
    System s = system_on(c.rows);
    for (int i = 1; i <= grid.ncells; ++i) {
      for (int k = 1; k <= grid.ncface(i); ++k) s.acoef(k, i) = 1.0f;
      s.sp(i) = -0.04f;
    }
    s.make_ap();
    factorise(s, c.lfil, 0.001f);
    const SolverWork::LuStreams& lu = solv.work.lu;
    ASSERT_TRUE(lu.ok) << c.what;
    const int n = grid.ncells;
    for (const bool lower : {true, false}) {
      const Array1<int>& runs = lower ? lu.lruns : lu.uruns;
      int q = 1, next = lower ? 1 : n, nruns = 0;
      for (; runs(q) != 0; q += 3 + runs(q + 2), ++nruns) {
        EXPECT_EQ(runs(q), next) << c.what;
        ASSERT_GE(runs(q + 1), 1) << c.what;
        // The entry counts of the rows, from the row storage of the plain factorisation.
        const SolverWork& w = solv.work;
        for (int r = 0; r < runs(q + 1); ++r) {
          const int i = lower ? next + r : next - r;
          EXPECT_EQ(runs(q + 2), lower ? w.ju(i) - w.jlu(i) : w.jlu(i + 1) - w.ju(i)) << c.what << " row " << i;
        }
        next += lower ? runs(q + 1) : -runs(q + 1);
      }
      EXPECT_EQ(next, lower ? n + 1 : 0) << c.what;
      if (c.few) EXPECT_LT(nruns, n / 4) << c.what << (lower ? " lower" : " upper");
    }
    expect_streams_match_rows(c.what);
  }
}

TEST(SolvStreams, FaceRunsGiveThePassesOfThePlainLoops) {
  // The solve entry's residual pass and GMRES's residuals and products address the neighbours by
  // the offsets of the face runs on a grid of four-face cells. From the same system, a solve by
  // the runs and one by the plain loops give the same diagonal, source, residuals and solution to
  // the last bit: for GMRES (the entry's residual handed on) and for Gauss-Seidel (the entry pass
  // alone), relaxed or not, with dry cells and land. Where a cell has three faces there are no
  // runs. The runs name every active cell once, in order, with its offsets.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int type;
    real relax;
    bool runs;  // every cell keeps four faces (else cell 6 loses its west face)
  };
  const std::vector<std::string> open(9, std::string(11, '.'));
  const std::vector<std::string> wide(5, std::string(40, '.'));
  const std::vector<std::string> land = {"...........", "..##.....#.", "...#....##.", "..........."};
  const Case cases[] = {
      {"open basin, GMRES", open, kSolvGmres, 1.0f, true},
      {"open basin, GMRES relaxed", open, kSolvGmres, 0.7f, true},
      {"wide basin, GMRES", wide, kSolvGmres, 1.0f, true},
      {"wide basin, Gauss-Seidel relaxed", wide, kSolvGaussSeidel, 0.8f, true},
      {"land, GMRES", land, kSolvGmres, 0.7f, true},
      {"a three-face cell, GMRES", open, kSolvGmres, 0.7f, false},
  };
  for (const Case& c : cases) {
    System s = system_on(c.rows);
    if (!c.runs) {
      grid.ncface(6) = 3;
      grid.cell2cell(4, 6) = 0;
    }
    varied(s, -0.04f);
    const int n = grid.ncells;
    s.iwet.resize(grid.ncellsD);
    for (int i = 1; i <= grid.ncellsD; ++i) {
      s.iwet(i) = i % 13 == 5 ? 0 : 1;
      s.phi(i) = 0.3f * std::cos(0.9f * static_cast<real>(i));
      s.su(i) = std::sin(0.4f * static_cast<real>(i));
    }
    auto solve = [&](bool plain) {
      System t = s;
      tavtest::reset_module("solv");
      solv.type = c.type;
      for (int k = 1; k <= 5; ++k) {
        solv.relax(k) = c.relax;
        solv.maxit(k) = solv.maxit0(k) = 4;
      }
      solv.work.runs_off = plain;
      solv_solve(t.acoef, t.su, t.sp, t.res, t.phi, 1, t.iwet, t.flow_res);
      t.ap = solv.work.ap;
      return t;
    };
    const System fast = solve(false), plain = solve(true);
    EXPECT_TRUE(same_bits(fast.ap, plain.ap, n)) << c.what;
    EXPECT_TRUE(same_bits(fast.su, plain.su, n)) << c.what;
    EXPECT_TRUE(same_bits(fast.res, plain.res, n)) << c.what;
    EXPECT_TRUE(same_bits(fast.phi, plain.phi, n)) << c.what;
    EXPECT_EQ(std::memcmp(&fast.flow_res(1), &plain.flow_res(1), sizeof(real)), 0) << c.what;
    bool moved = false;  // the solver ran
    for (int i = 1; i <= n; ++i) moved = moved || fast.phi(i) != s.phi(i);
    EXPECT_TRUE(moved) << c.what;

    const Array1<int>& runs = solv_face_runs(solv_conn());
    if (!c.runs) {
      EXPECT_EQ(runs(1), 0) << c.what;
      continue;
    }
    int next = 1, nruns = 0;
    for (int q = 1; runs(q) != 0; q += 6, ++nruns) {
      ASSERT_EQ(runs(q), next) << c.what;
      for (int i = next; i < next + runs(q + 1); ++i)
        for (int k = 1; k <= 4; ++k) ASSERT_EQ(grid.cell2cell(k, i), i + runs(q + 1 + k)) << c.what << " cell " << i;
      next += runs(q + 1);
    }
    EXPECT_EQ(next, n + 1) << c.what;
    if (c.rows != land) EXPECT_LT(nruns, n / 2) << c.what;  // the interior of each row is one run
  }
}
