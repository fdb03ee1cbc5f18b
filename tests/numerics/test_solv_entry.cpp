// The common solve entry: relaxation, start residuals, the choice of solver by setting, equation
// and residual, the status word and the debug check; the set-up of the solver storage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "numerics/diag_solver_fail.hpp"
#include "numerics/solv.hpp"
#include "solv_test_systems.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using solvtest::System;
using tavtest::Console;
using tavtest::TempDir;

namespace {

// Base iteration limits of equations 1..5, distinct so that a wrong entry shows.
constexpr int kBase[6] = {0, 6, 4, 3, 2, 2};

// A 4 x 4 five-point system (unit couplings, storage 1 % of the diagonal) whose start phi = 0
// has the normalised residual `level` in every cell.
System dispatch_system(real level) {
  std::vector<real> exact;
  System s = solvtest::manufactured(4, exact);
  for (int i = 1; i <= grid.ncellsD; ++i) s.phi(i) = 0.0f;
  for (int i = 1; i <= grid.ncells; ++i) s.su(i) = level * s.ap(i);
  for (int k = 1; k <= 5; ++k) solv.maxit(k) = solv.maxit0(k) = kBase[k];
  return s;
}

using Runner = void (*)(System&, int ieq);
void gs(System& s, int ieq) { solv_gs(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void sgs(System& s, int ieq) { solv_sgs(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void ssor(System& s, int ieq) { solv_ssor(solv_conn(), kBase[ieq], 1.8f, s.acoef, s.ap, s.su, s.phi); }
void bicgstab(System& s, int ieq) { solv_bicgstab(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void gmres(System& s, int ieq) { solv_gmres(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void sip(System& s, int ieq) { solv_sip(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void iccg(System& s, int ieq) { solv_iccg(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void iccgstab(System& s, int ieq) { solv_iccgstab(solv_conn(), kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
// HYBRID's point branch: four times the base limit for equations 1 to 3, three times the
// velocity limits for sediment (4) and salinity (5).
void sor_x4(System& s, int) { solv_sor(solv_conn(), 4 * kBase[1], 1.8f, s.acoef, s.ap, s.su, s.phi); }
void gs_x4(System& s, int ieq) { solv_gs(solv_conn(), 4 * kBase[ieq], s.acoef, s.ap, s.su, s.phi); }
void gs_x3(System& s, int ieq) { solv_gs(solv_conn(), 3 * kBase[ieq - 2], s.acoef, s.ap, s.su, s.phi); }

class SolvEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  TempDir dir;
};

}  // namespace

TEST_F(SolvEntry, ChoosesTheSolverBySettingEquationAndResidual) {
  struct Case {
    const char* what;
    int type, ieq;
    real level;  // start residual in every cell
    int dry;     // a dry cell, 0 for none
    Runner expect, other;
  };
  const Case cases[] = {
      {"Gauss-Seidel", kSolvGaussSeidel, 3, 1e-2f, 0, gs, sgs},
      {"GS-SOR pressure, small residual: SSOR", kSolvGaussSeidelSor, 1, 5e-4f, 0, ssor, sgs},
      {"GS-SOR pressure, large residual: SGS", kSolvGaussSeidelSor, 1, 2e-3f, 0, sgs, ssor},
      {"GS-SOR u, small residual: SGS", kSolvGaussSeidelSor, 2, 5e-5f, 0, sgs, ssor},
      {"BiCGSTAB", kSolvBicgstab, 4, 1e-2f, 0, bicgstab, gmres},
      {"GMRES, a dry cell", kSolvGmres, 1, 1e-2f, 6, gmres, bicgstab},
      {"HYBRID pressure at 2e-4: BiCGSTAB", kSolvHybrid, 1, 2e-4f, 0, bicgstab, sor_x4},
      {"HYBRID pressure at 5e-5: SOR x4", kSolvHybrid, 1, 5e-5f, 0, sor_x4, bicgstab},
      {"HYBRID v: GS x4", kSolvHybrid, 3, 1e-2f, 0, gs_x4, gs},
      {"HYBRID sediment: GS x3 velocity", kSolvHybrid, 4, 1e-2f, 0, gs_x3, gs},
      {"HYBRID salinity: GS x3 velocity, a dry cell", kSolvHybrid, 5, 1e-2f, 11, gs_x3, gs},
      {"SIP", kSolvSip, 1, 1e-2f, 0, sip, iccg},
      {"ICCG pressure", kSolvIccg, 1, 1e-2f, 0, iccg, sip},
      {"ICCG u: SIP", kSolvIccg, 2, 1e-2f, 0, sip, iccg},
      {"ICCG salinity: SIP", kSolvIccg, 5, 1e-2f, 0, sip, iccg},
      {"ICCGSTAB pressure: ICCG", kSolvIccgstab, 1, 1e-2f, 0, iccg, iccgstab},
      {"ICCGSTAB v", kSolvIccgstab, 3, 1e-2f, 0, iccgstab, iccg},
      {"ICCGSTAB sediment", kSolvIccgstab, 4, 1e-2f, 0, iccgstab, iccg},
  };
  for (const Case& c : cases) {
    System s = dispatch_system(c.level);
    if (c.dry) s.iwet(c.dry) = 0;
    System want = s, not_want = s;
    c.expect(want, c.ieq);
    c.other(not_want, c.ieq);
    solv.type = c.type;
    const Array1<real> su0 = s.su;
    solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, c.ieq, s.iwet, s.flow_res);

    // Relaxation 1: the diagonal is the plain one and the source is returned as it came.
    for (int i = 1; i <= grid.ncells; ++i) {
      ASSERT_EQ(s.su(i), su0(i)) << c.what;
      ASSERT_EQ(solv.work.ap(i), s.ap(i)) << c.what;
    }
    // The rms start residual over all active cells; a dry cell adds 0 but counts.
    const int nwet = grid.ncells - (c.dry ? 1 : 0);
    const real rms = c.level * std::sqrt(static_cast<real>(nwet) / static_cast<real>(grid.ncells));
    EXPECT_NEAR(s.flow_res(c.ieq), rms, 1e-6f * rms) << c.what;
    if (c.dry) {
      EXPECT_EQ(s.res(c.dry), 0.0f) << c.what;
    }
    EXPECT_FLOAT_EQ(s.res(1), c.level) << c.what;

    bool same = true, differs = false;
    for (int i = 1; i <= grid.ncells; ++i) {
      same = same && s.phi(i) == want.phi(i);
      differs = differs || want.phi(i) != not_want.phi(i);
    }
    EXPECT_TRUE(same) << c.what;
    EXPECT_TRUE(differs) << c.what << ": the two candidate solvers must be told apart";
    EXPECT_EQ(solv.status, 1) << c.what;
    // Every iteration limit is back at its base value, sediment and salinity included.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(solv.maxit(k), kBase[k]) << c.what << " equation " << k;
  }
}

TEST_F(SolvEntry, RelaxationKeepsAConvergedSolution) {
  // phi = 1 solves the unit-coupled system with storage 0.04 and su = 0.04. Relaxed by 0.8 the
  // diagonal becomes 4.04/0.8 = 5.05 and the source gains 0.2 x 5.05 x phi: the solution of the
  // relaxed system is still phi = 1, so its start residual stays zero.
  std::vector<real> exact;
  System s = solvtest::manufactured(3, exact);
  for (int i = 1; i <= grid.ncellsD; ++i) s.phi(i) = 1.0f;
  for (int i = 1; i <= grid.ncells; ++i) s.su(i) = 0.04f;
  solv.relax(2) = 0.8f;
  solv.maxit(2) = 0;
  solv.type = kSolvGaussSeidel;
  solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 2, s.iwet, s.flow_res);
  EXPECT_FLOAT_EQ(solv.work.ap(5), 5.05f);
  EXPECT_FLOAT_EQ(s.su(5), 1.05f);
  EXPECT_LT(s.flow_res(2), 1e-6f);
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_EQ(s.phi(i), 1.0f);
}

TEST_F(SolvEntry, OnlyTheStencilSolversReportDivergence) {
  // 2 x 2 cells coupled by 1 with aP = 0.5: a source that grows with phi (sp = 1.5) makes the
  // matrix indefinite. The Krylov solvers still find the solution; the point sweeps grow without
  // bound but report nothing; SIP and ICCG see their residual ratio pass 10 and fail the solve.
  struct Case {
    int type, ieq, status;
  };
  const Case cases[] = {
      {kSolvGaussSeidel, 1, 1}, {kSolvGaussSeidelSor, 1, 1}, {kSolvBicgstab, 1, 1},
      {kSolvGmres, 1, 1},       {kSolvHybrid, 1, 1},         {kSolvSip, 1, 0},
      {kSolvIccg, 1, 0},        {kSolvIccg, 2, 0},           {kSolvIccgstab, 2, 1},
  };
  for (const Case& c : cases) {
    System s = solvtest::new_system(2, 2);
    for (int i = 1; i <= 4; ++i) {
      for (int k = 1; k <= 4; ++k) s.acoef(k, i) = grid.cell2cell(k, i) <= grid.ncells ? 1.0f : 0.0f;
      s.sp(i) = 1.5f;
      s.su(i) = static_cast<real>(i);
    }
    for (int k = 1; k <= 5; ++k) solv.maxit(k) = solv.maxit0(k) = 30;
    solv.type = c.type;
    solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, c.ieq, s.iwet, s.flow_res);
    EXPECT_EQ(solv.status, c.status) << solv.names[static_cast<std::size_t>(c.type)] << " equation " << c.ieq;
  }
}

TEST_F(SolvEntry, DebugModeReportsTheFirstNonNumber) {
  System s = dispatch_system(1e-2f);
  s.phi(7) = s.phi(9) = std::numeric_limits<real>::quiet_NaN();
  solv.type = kSolvGmres;
  solv.maxit(1) = 0;
  diag.debug_mode = true;
  Console con;
  solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 1, s.iwet, s.flow_res);
  EXPECT_EQ(solv.status, 0);
  const std::string out = con.text();
  std::size_t n = 0;
  for (const std::string& l : tavtest::split_lines(out)) n += l == " isnan(phi(i))" ? 1 : 0;
  EXPECT_EQ(n, 1u) << out;
  EXPECT_NE(out.find(" ERROR in solving the pressure equation\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Cell ID: 7\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Cell ID: 9"), std::string::npos) << out;
  // The report goes to the log too; the marker line only to the console.
  const std::string log = tavtest::read_file(diag.file);
  EXPECT_NE(log.find(" ERROR in solving the pressure equation\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("isnan"), std::string::npos) << log;

  // Outside debug mode nothing is checked.
  diag.debug_mode = false;
  Console quiet;
  solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 1, s.iwet, s.flow_res);
  EXPECT_EQ(solv.status, 1);
  EXPECT_EQ(quiet.text(), "");
}

TEST_F(SolvEntry, FailureReportNamesEquationIterationAndCell) {
  struct Case {
    int ieq;
    const char* line;  // "" for no equation line
  };
  const Case cases[] = {{2, " ERROR in solving the U-momentum equation"},
                        {3, " ERROR in solving the V-momentum equation"},
                        {4, " ERROR in solving the sediment transport equation"},
                        {5, " ERROR in solving the salinity transport equation"},
                        {6, ""}};
  solvtest::new_system(4, 3);  // cell 6 is column 2 of row 2
  tavtest::reset_module("run");
  run.flow_iter = 12;
  for (const Case& c : cases) {
    Console con;
    diag_solver_fail(6, c.ieq);
    const auto lines = tavtest::split_lines(con.text());
    const bool has_eq = *c.line != 0;
    ASSERT_EQ(lines.size(), has_eq ? 6u : 5u) << c.ieq;
    EXPECT_EQ(lines[0], "");
    if (has_eq) {
      EXPECT_EQ(lines[1], c.line);
    }
    const std::size_t b = has_eq ? 2 : 1;
    EXPECT_EQ(lines[b], " Flow Iteration: 12");
    EXPECT_EQ(lines[b + 1], " Cell ID: 6");
    // Cell 6 of a 4-wide grid is column 2 of row 2, its centre 15 m from the grid origin, which
    // lies at (1000, 5000) in global coordinates.
    EXPECT_EQ(lines[b + 2], " Global Coordinates:  1015 5015");
    EXPECT_EQ(lines[b + 3], " i: 2, j: 2");
  }
}

TEST_F(SolvEntry, FirstSolveMakesSparseStorageForKrylovSolversOnly) {
  struct Case {
    const char* what;
    int type, ncelljoint, ncellpoly;
    bool sparse;
    int type_after, lfil;
    const char* warning;  // a line of the warning, "" for none
  };
  const Case cases[] = {
      {"GAUSS-SEIDEL", kSolvGaussSeidel, 0, 0, false, kSolvGaussSeidel, 8, ""},
      {"GAUSS-SEIDEL-SOR", kSolvGaussSeidelSor, 0, 0, false, kSolvGaussSeidelSor, 8, ""},
      {"BICGSTAB", kSolvBicgstab, 0, 0, true, kSolvBicgstab, 35, ""},
      {"GMRES", kSolvGmres, 0, 0, true, kSolvGmres, 8, ""},
      {"HYBRID", kSolvHybrid, 0, 0, true, kSolvHybrid, 35, ""},
      {"SIP", kSolvSip, 0, 0, false, kSolvSip, 8, ""},
      {"ICCG", kSolvIccg, 0, 0, false, kSolvIccg, 8, ""},
      {"ICCGSTAB", kSolvIccgstab, 0, 0, false, kSolvIccgstab, 8, ""},
      {"SIP beside junctions", kSolvSip, 4, 0, true, kSolvGmres, 8, ""},
      {"ICCG beside junctions", kSolvIccg, 4, 0, true, kSolvGmres, 8, ""},
      {"ICCGSTAB beside junctions", kSolvIccgstab, 4, 0, true, kSolvGmres, 8,
       "  MATRIX_SOLVER ICCGSTAB on a telescoping grid"},
      {"SIP unstructured", kSolvSip, 0, 12, true, kSolvGmres, 8, "  MATRIX_SOLVER SIP on an unstructured grid"},
      {"ICCG unstructured", kSolvIccg, 0, 12, true, kSolvGmres, 8, "  MATRIX_SOLVER ICCG on an unstructured grid"},
  };
  for (const Case& c : cases) {
    System s = solvtest::new_system(4, 3);
    grid.ncelljoint = c.ncelljoint;
    grid.ncellpoly = c.ncellpoly;
    solv.type = c.type;
    Console con;
    solv_init();
    EXPECT_EQ(solv.type, c.type_after) << c.what;
    EXPECT_EQ(solv.lfil, c.lfil) << c.what;
    // Set-up holds nothing: a run that never solves (an explicit one) pays for no storage.
    const SolverWork& w = solv.work;
    EXPECT_FALSE(w.row_val.allocated()) << c.what;
    EXPECT_FALSE(w.alu.allocated()) << c.what;
    EXPECT_FALSE(w.vec.allocated()) << c.what;
    EXPECT_FALSE(w.ap.allocated()) << c.what;
    // The first solve (a pressure correction far from its solution, so that HYBRID takes its
    // Krylov branch) makes the storage of the solver in force.
    for (int i = 1; i <= grid.ncells; ++i) {
      for (int k = 1; k <= 4; ++k) s.acoef(k, i) = 1.0f;
      s.sp(i) = -1.0f;
      s.su(i) = 1.0f;
    }
    solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 1, s.iwet, s.flow_res);
    EXPECT_EQ(w.lu.dinv.allocated(), c.sparse) << c.what;
    // The factorisation's row buffers live only while it runs.
    EXPECT_FALSE(w.row_val.allocated()) << c.what;
    // The factor went straight into the streams: no pivot, so neither a column map nor the row
    // storage and its permutation.
    EXPECT_FALSE(w.colmap.allocated()) << c.what;
    EXPECT_FALSE(w.perm.allocated()) << c.what;
    EXPECT_FALSE(w.alu.allocated()) << c.what;
    EXPECT_FALSE(w.jlu.allocated()) << c.what;
    if (c.sparse) {
      EXPECT_EQ(w.nnz, 12 + 2 * 17) << c.what;  // 12 cells, 17 interior faces seen from both sides
      EXPECT_TRUE(w.lu.ok) << c.what;
      // The streams are sized by the fill they hold, not 40 entries a cell.
      EXPECT_LT(w.lu.lval.size() + w.lu.uval.size(), 40 * grid.ncellsD) << c.what;
    }
    EXPECT_EQ(w.vec.allocated(), c.type_after != kSolvGaussSeidel && c.type_after != kSolvGaussSeidelSor) << c.what;
    EXPECT_EQ(w.ap.size(), grid.ncells) << c.what;
    const std::string out = con.text();
    if (*c.warning) {
      EXPECT_NE(out.find("WARNING: Matrix solver"), std::string::npos) << c.what << out;
      EXPECT_NE(out.find(std::string("\n") + c.warning + "\n"), std::string::npos) << c.what << out;
    } else {
      EXPECT_EQ(out, "") << c.what;
    }
  }
}

TEST_F(SolvEntry, StencilSolverNeverReadsAFourthFaceThatIsNotThere) {
  // A three-face cell on a grid that claims no junction and no polygon: the numbering check
  // finds it from its face count and GMRES takes over.
  solvtest::new_system(4, 3);
  grid.ncface(6) = 3;
  grid.cell2cell(4, 6) = 0;
  solv.type = kSolvIccgstab;
  Console con;
  solv_init();
  EXPECT_EQ(solv.type, kSolvGmres);
  EXPECT_NE(con.text().find("  MATRIX_SOLVER ICCGSTAB on a grid whose cells are not in the Cartesian order"),
            std::string::npos)
      << con.text();
}

TEST_F(SolvEntry, KrylovFactorIsKeptWhileItServesAndRenewedWhenItTires) {
  // The 12 x 12 manufactured pressure-correction system solved again and again through the
  // solve entry, as the outer iterations do. The first pivot of a fresh factor is 1/aP(1), so
  // its inverse tells which matrix the held factor was made from; every solve meets the solver's
  // tolerance (a thousandth of the start residual) whatever factor it used. The inverse pivots
  // are read from the streams (the factor goes there directly).
  std::vector<real> exact;
  System s = solvtest::manufactured(12, exact);
  solv.type = kSolvGmres;
  solv_init();
  for (int k = 1; k <= 3; ++k) solv.maxit(k) = solv.maxit0(k) = 50;
  const SolverWork& w = solv.work;
  auto solve = [&](int ieq, real scale, real sp) {
    for (int i = 1; i <= grid.ncells; ++i) {
      for (int k = 1; k <= 4; ++k) s.acoef(k, i) = scale;
      s.sp(i) = scale * sp;
      s.phi(i) = 0.0f;
    }
    s.make_ap();
    for (int i = 1; i <= grid.ncells; ++i) {
      real nb = 0.0f;
      for (int k = 1; k <= 4; ++k) nb += s.acoef(k, i) * exact[static_cast<std::size_t>(grid.cell2cell(k, i))];
      s.su(i) = s.ap(i) * exact[static_cast<std::size_t>(i)] - nb;
    }
    const double r0 = solvtest::rms_residual(s);
    solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, ieq, s.iwet, s.flow_res);
    EXPECT_LT(solvtest::rms_residual(s), 2e-3 * r0) << ieq << " " << scale << " " << sp;
    return 1.0f / s.ap(1);
  };
  const real first = solve(1, 1.0f, -0.04f);
  EXPECT_FLOAT_EQ(w.lu.dinv(1), first);
  // A matrix 1 % larger: the factor serves unchanged.
  solve(1, 1.01f, -0.04f);
  EXPECT_FLOAT_EQ(w.lu.dinv(1), first);
  // Another equation keeps a factor of its own, and leaves the first one's in place.
  const real other = solve(2, 1.0f, -40.0f);
  EXPECT_FLOAT_EQ(w.lu.dinv(1), other);
  solve(1, 1.0f, -0.04f);
  EXPECT_FLOAT_EQ(w.lu.dinv(1), first);
  // A diagonal ten times larger: the old factor needs more restart cycles than its first
  // solve and one more, and is renewed.
  const real stiff = solve(1, 1.0f, -40.0f);
  EXPECT_FLOAT_EQ(w.lu.dinv(1), stiff);
  // A cell that dries renews it as well, however little the matrix changed.
  s.iwet(5) = 0;
  const real dried = solve(1, 1.01f, -40.0f);
  EXPECT_FLOAT_EQ(w.lu.dinv(1), dried);
}

TEST_F(SolvEntry, ReleasedWorkStorageIsMadeAgainWithTheSameSolution) {
  // The work vectors and the relaxed diagonal hold nothing from one solve to the next: a solve
  // after solv_work_release gives the bits of a solve with the storage kept, for each solver that
  // uses the pool (the kept Krylov factor stays in place), and the release frees both.
  struct Case {
    const char* what;
    int type;
  };
  const Case cases[] = {{"GMRES", kSolvGmres}, {"BICGSTAB", kSolvBicgstab}, {"SIP", kSolvSip}, {"ICCG", kSolvIccg}};
  for (const Case& c : cases) {
    std::vector<real> exact;
    const System start = solvtest::manufactured(10, exact);
    solv.type = c.type;
    solv_init();
    for (int k = 1; k <= 3; ++k) solv.maxit(k) = solv.maxit0(k) = 3;
    auto solve_twice = [&](bool release) {
      System s = start;
      solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 1, s.iwet, s.flow_res);
      if (release) {
        solv_work_release();
        EXPECT_FALSE(solv.work.vec.allocated()) << c.what;
        EXPECT_FALSE(solv.work.ap.allocated()) << c.what;
      }
      solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 1, s.iwet, s.flow_res);
      return s;
    };
    const System kept = solve_twice(false);
    solv_init();
    const System released = solve_twice(true);
    bool same = true;
    for (int i = 1; i <= grid.ncells; ++i) same = same && std::memcmp(&kept.phi(i), &released.phi(i), sizeof(real)) == 0;
    EXPECT_TRUE(same) << c.what;
    EXPECT_LT(solvtest::rms_residual(released), solvtest::rms_residual(start)) << c.what;
  }
}

// The solve entry leaves a system alone whose start value meets res_skip of its equation in
// every cell, and solves it as the plain entry does (bit for bit) when one cell misses it.
class SolvSkip : public SolvEntry {};
TEST_F(SolvSkip, LeavesASystemItsStartValueAlreadySolves) {
  struct Case {
    const char* what;
    real level;      // start residual of every cell
    real hot;        // start residual of cell 6 (0: level)
    real skip;       // res_skip of the equation
    bool untouched;  // phi stays as it came
  };
  const Case cases[] = {
      {"every cell below the tolerance", 5e-8f, 0.0f, 1e-7f, true},
      {"one cell above it", 5e-8f, 1e-5f, 1e-7f, false},
      {"no tolerance", 5e-8f, 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    System s = dispatch_system(c.level);
    if (c.hot > 0.0f) s.su(6) = c.hot * s.ap(6);
    solv.type = kSolvGmres;
    System plain = s;
    solv.res_skip = {};
    solv_solve(plain.acoef, plain.su, plain.sp, plain.res, plain.phi, 2, plain.iwet, plain.flow_res);
    solv_init();
    solv.res_skip[2] = c.skip;
    solv_solve(s.acoef, s.su, s.sp, s.res, s.phi, 2, s.iwet, s.flow_res);
    solv.res_skip = {};
    // The residuals are those of the start value either way.
    EXPECT_EQ(s.flow_res(2), plain.flow_res(2)) << c.what;
    EXPECT_EQ(s.res(6), plain.res(6)) << c.what;
    EXPECT_EQ(solv.status, 1) << c.what;
    bool zero = true, same = true;
    for (int i = 1; i <= grid.ncells; ++i) {
      zero = zero && s.phi(i) == 0.0f;
      same = same && s.phi(i) == plain.phi(i);
    }
    EXPECT_EQ(zero, c.untouched) << c.what;
    EXPECT_TRUE(c.untouched || same) << c.what;
  }
}
