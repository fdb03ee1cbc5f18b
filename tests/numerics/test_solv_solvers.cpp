// The solvers through their common interface, against analytic and manufactured solutions, and
// their guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/solv.hpp"
#include "solv_test_systems.hpp"

using namespace tav;
using solvtest::System;

namespace {

using Solver = void (*)(const SolvConn&, int, View2<const real>, View1<const real>, View1<const real>, View1<real>);

void sor18(const SolvConn& c, int n, View2<const real> a, View1<const real> ap, View1<const real> su, View1<real> phi) {
  solv_sor(c, n, 1.8f, a, ap, su, phi);
}
void ssor18(const SolvConn& c, int n, View2<const real> a, View1<const real> ap, View1<const real> su,
            View1<real> phi) {
  solv_ssor(c, n, 1.8f, a, ap, su, phi);
}

struct SolverCase {
  const char* name;
  Solver run;
  int niter;  // enough to converge on the 50-cell strip
  int lfil;   // fill limit the set-up gives the Krylov solvers
};

// Point solvers with raised limits (Gauss-Seidel needs of the order of n^2 sweeps), the Krylov
// and stencil solvers with the pressure-correction defaults.
const SolverCase kSolvers[] = {
    {"GS", solv_gs, 6000, 8},         {"SOR", sor18, 600, 8},           {"SGS", solv_sgs, 6000, 8},
    {"SSOR", ssor18, 600, 8},         {"BICGSTAB", solv_bicgstab, 15, 35}, {"GMRES", solv_gmres, 20, 8},
    {"SIP", solv_sip, 30, 8},         {"ICCG", solv_iccg, 30, 8},       {"ICCGSTAB", solv_iccgstab, 30, 8},
};

void run(const SolverCase& sc, System& s, int niter) {
  solv.lfil = sc.lfil;
  sc.run(solv_conn(), niter, s.acoef, s.ap, s.su, s.phi);
}

}  // namespace

TEST(Solvers, StripReachesTheLinearProfile) {
  for (const SolverCase& sc : kSolvers) {
    System s = solvtest::strip(50);
    run(sc, s, sc.niter);
    EXPECT_EQ(solv.status, 1) << sc.name;
    for (int i = 1; i <= 50; ++i) ASSERT_NEAR(s.phi(i), i / 51.0, 1e-4) << sc.name << " cell " << i;
    // Ghost values are boundary data, never written.
    EXPECT_EQ(s.phi(grid.cell2cell(2, 50)), 1.0f) << sc.name;
    EXPECT_EQ(s.phi(grid.cell2cell(1, 10)), 7.0f) << sc.name;
  }
}

TEST(Solvers, NoIterationsLeavePhiUnchanged) {
  for (const SolverCase& sc : kSolvers) {
    std::vector<real> exact;
    System s = solvtest::manufactured(8, exact);
    for (int i = 1; i <= grid.ncells; ++i) s.phi(i) = 0.01f * i;
    const Array1<real> start = s.phi;
    run(sc, s, 0);
    for (int i = 1; i <= grid.ncellsD; ++i) ASSERT_EQ(s.phi(i), start(i)) << sc.name << " cell " << i;
    EXPECT_EQ(solv.status, 1) << sc.name;
  }
}

TEST(Solvers, KrylovSolversCutThePressureLikeResidualThousandfold) {
  const SolverCase* krylov[] = {&kSolvers[4], &kSolvers[5]};
  for (const SolverCase* sc : krylov) {
    std::vector<real> exact;
    System s = solvtest::manufactured(64, exact);
    const double r0 = solvtest::rms_residual(s);
    run(*sc, s, sc->niter);
    const double r1 = solvtest::rms_residual(s);
    EXPECT_LT(r1, 1e-3 * r0) << sc->name << " " << r0 << " -> " << r1;
    double err = 0.0;
    for (int i = 1; i <= grid.ncells; ++i) err = std::max(err, static_cast<double>(std::abs(s.phi(i) - exact[static_cast<std::size_t>(i)])));
    EXPECT_LT(err, 1e-2) << sc->name;
  }
}

TEST(Solvers, ExactStartIsKept) {
  // phi = 1 everywhere solves su = 0.25 with aP = 4.25 exactly in single precision: the residual
  // is exactly zero. GMRES then computes zero corrections in every cycle; BiCGSTAB meets a
  // breakdown (shadow residual orthogonal to a zero direction) at once and keeps the start.
  for (const SolverCase* sc : {&kSolvers[4], &kSolvers[5]}) {
    System s = solvtest::new_system(6, 5);
    for (int i = 1; i <= grid.ncellsD; ++i) s.phi(i) = 1.0f;
    for (int i = 1; i <= grid.ncells; ++i) {
      for (int k = 1; k <= 4; ++k) s.acoef(k, i) = 1.0f;
      s.sp(i) = -0.25f;
      s.su(i) = 0.25f;
    }
    s.make_ap();
    run(*sc, s, sc->niter);
    for (int i = 1; i <= grid.ncells; ++i) ASSERT_EQ(s.phi(i), 1.0f) << sc->name << " cell " << i;
    EXPECT_EQ(solv.status, 1) << sc->name;
  }
}

TEST(Solvers, BicgstabBreakdownKeepsTheLastFiniteIterate) {
  // A residual of 1e20 squares beyond single precision: the inner products are not finite.
  System s = solvtest::strip(10);
  s.su(4) = 1e20f;
  run(kSolvers[4], s, 15);
  EXPECT_EQ(solv.status, 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(s.phi(i), 0.0f);
}

TEST(Solvers, PointSweepOrderAndCounts) {
  // Three cells in a row between boundary values 0 and 1, aP = 2, su = 1, from zero. One forward
  // Gauss-Seidel sweep uses each new value at once: 1/2, (1/2 + 1)/2, (3/4 + 1 + 1)/2.
  System s = solvtest::strip(3);
  for (int i = 1; i <= 3; ++i) s.su(i) = 1.0f;
  System f = s;
  solv_gs(solv_conn(), 1, f.acoef, f.ap, f.su, f.phi);
  EXPECT_EQ(f.phi(1), 0.5f);
  EXPECT_EQ(f.phi(2), 0.75f);
  EXPECT_EQ(f.phi(3), 1.375f);
  // A symmetric double sweep then runs back: (3/4 + 1 + 1)/2, (1/2 + 11/8 + 1)/2, (0 + 23/16 + 1)/2.
  System b = s;
  solv_sgs(solv_conn(), 2, b.acoef, b.ap, b.su, b.phi);
  EXPECT_EQ(b.phi(3), 1.375f);
  EXPECT_EQ(b.phi(2), 1.4375f);
  EXPECT_EQ(b.phi(1), 1.21875f);

  // Symmetric sweeps come in pairs: niter 1 does nothing, niter 5 is niter 4.
  std::vector<real> exact;
  System m = solvtest::manufactured(8, exact);
  System m1 = m, m4 = m, m5 = m, g = m, r = m, sg = m, sr = m;
  solv_sgs(solv_conn(), 1, m1.acoef, m1.ap, m1.su, m1.phi);
  solv_ssor(solv_conn(), 1, 1.8f, m1.acoef, m1.ap, m1.su, m1.phi);
  for (int i = 1; i <= grid.ncells; ++i) ASSERT_EQ(m1.phi(i), 0.0f);
  solv_sgs(solv_conn(), 4, m4.acoef, m4.ap, m4.su, m4.phi);
  solv_sgs(solv_conn(), 5, m5.acoef, m5.ap, m5.su, m5.phi);
  // Over-relaxation by 1 is plain Gauss-Seidel, bit for bit.
  solv_gs(solv_conn(), 7, g.acoef, g.ap, g.su, g.phi);
  solv_sor(solv_conn(), 7, 1.0f, r.acoef, r.ap, r.su, r.phi);
  solv_sgs(solv_conn(), 7, sg.acoef, sg.ap, sg.su, sg.phi);
  solv_ssor(solv_conn(), 7, 1.0f, sr.acoef, sr.ap, sr.su, sr.phi);
  for (int i = 1; i <= grid.ncells; ++i) {
    ASSERT_EQ(m4.phi(i), m5.phi(i));
    ASSERT_EQ(g.phi(i), r.phi(i));
    ASSERT_EQ(sg.phi(i), sr.phi(i));
  }
  EXPECT_NE(m4.phi(1), 0.0f);
}

TEST(Solvers, VanishingStencilPivotFailsTheSolve) {
  // Two cells, aP = 1 each, coupled by 1: the second pivot 1 - 1*1 is exactly zero.
  for (Solver sv : {Solver{solv_sip}, Solver{solv_iccgstab}}) {
    System s = solvtest::new_system(2, 1);
    s.acoef(2, 1) = s.acoef(4, 2) = 1.0f;
    s.su(1) = s.su(2) = 1.0f;
    s.make_ap();
    solv.status = 1;
    sv(solv_conn(), 5, s.acoef, s.ap, s.su, s.phi);
    EXPECT_EQ(solv.status, 0);
    EXPECT_EQ(s.phi(1), 0.0f);
    EXPECT_EQ(s.phi(2), 0.0f);
  }
}
