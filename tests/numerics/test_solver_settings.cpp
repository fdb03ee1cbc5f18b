/*
 * Checks the linear solver's settings: the defaults written into the shared `solv`, the mapping
 * between type codes and names, and the iteration limits derived from a type and a cell count. The
 * type code ties these together, as it indexes the name list and selects the limits.
 */
#include <gtest/gtest.h>

#include <array>

#include "numerics/solver_settings.hpp"
#include "support/module_reset.hpp"

using namespace tav;

TEST(SolverSettings, DefaultsAndNames) {
  tavtest::reset_modules();
  // Both fields start away from their defaults, so the checks below pass only if solv_default()
  // really writes them.
  solv.type = kSolvSip;
  solv.status = 0;
  solv_default();
  EXPECT_EQ(solv.type, kSolvGmres);
  EXPECT_EQ(solv.status, 1);
  EXPECT_EQ(solv.lfil, 8);
  EXPECT_FLOAT_EQ(solv.droptol, 0.001f);
  EXPECT_FLOAT_EQ(solv.permtol, 0.5f);
  const char* names[] = {"ADI", "GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR", "BICGSTAB", "GMRES", "HYBRID",
                         "SIP", "ICCG",         "ICCGSTAB"};
  // The position in the list is the type code, so reordering either side breaks both lookups.
  for (int i = 0; i < kSolvNumTypes; ++i) {
    EXPECT_EQ(solv.names[static_cast<std::size_t>(i)], names[i]);
    EXPECT_EQ(solv_type_from_name(names[i]), i);
  }
  // Trailing blanks are ignored, but case counts and a mere prefix such as "GAUSS" is no match.
  EXPECT_EQ(solv_type_from_name("GMRES   "), kSolvGmres);
  EXPECT_EQ(solv_type_from_name("gmres"), -1);
  EXPECT_EQ(solv_type_from_name("GAUSS"), -1);
  EXPECT_EQ(solv_type_from_name(""), -1);
  // ADI is a name without a solver.
  EXPECT_FALSE(solv_type_solves(kSolvAdi));
  for (int i = 1; i < kSolvNumTypes; ++i) EXPECT_TRUE(solv_type_solves(i));
  EXPECT_FALSE(solv_type_solves(9));
}

TEST(SolverSettings, IterationDefaultsBySolver) {
  struct Case {
    int type;
    std::array<int, 5> limits;
    int outer_small, outer_250k;
  };
  const Case cases[] = {
      {kSolvAdi, {40, 10, 10, 10, 10}, 0, 0},
      {kSolvGaussSeidel, {100, 30, 30, 15, 15}, 30, 80},
      {kSolvGaussSeidelSor, {80, 20, 20, 15, 15}, 30, 80},
      {kSolvBicgstab, {15, 5, 5, 5, 5}, 20, 45},
      {kSolvGmres, {20, 5, 5, 3, 3}, 20, 45},
      {kSolvHybrid, {20, 5, 5, 3, 3}, 20, 45},
      {kSolvSip, {30, 7, 7, 5, 5}, 20, 45},
      {kSolvIccg, {30, 7, 7, 5, 5}, 20, 45},
      {kSolvIccgstab, {30, 7, 7, 5, 5}, 20, 45},
  };
  for (const Case& c : cases) {
    // Slot 0 is unused: equations count from 1, hence the k - 1 into `limits`.
    std::array<int, kSolvNumEq + 1> got{};
    ASSERT_TRUE(solv_maxit_defaults(c.type, got));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(got[static_cast<std::size_t>(k)], c.limits[static_cast<std::size_t>(k - 1)]);
    // Integer division of the cell count: 250,000 cells add 25 (Krylov) or 50 (point) iterations.
    EXPECT_EQ(solv_outer_iter_default(c.type, 1000), c.outer_small) << c.type;
    EXPECT_EQ(solv_outer_iter_default(c.type, 250000), c.outer_250k) << c.type;
  }
  // The division truncates: 9999 / 10000 adds 0 to the base of 20, 10000 / 10000 adds 1.
  EXPECT_EQ(solv_outer_iter_default(kSolvGmres, 9999), 20);
  EXPECT_EQ(solv_outer_iter_default(kSolvGmres, 10000), 21);
  // An unknown type, including the -1 of a failed name lookup, must return false and leave the
  // caller's limits alone.
  std::array<int, kSolvNumEq + 1> keep{0, 1, 2, 3, 4, 5};
  EXPECT_FALSE(solv_maxit_defaults(9, keep));
  EXPECT_FALSE(solv_maxit_defaults(-1, keep));
  EXPECT_EQ(keep[3], 3);
}
