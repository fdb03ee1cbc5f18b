// Reports and switches of the sediment step: the iteration lines, the extreme-value line, the
// derived transport fields, the convergence test of the coupling iterations, the bed-change
// switch and the stop on an unsound coefficient with its dump.
#include <gtest/gtest.h>

#include <cmath>

#include "base/array.hpp"
#include "base/fatal.hpp"
#include "sediment/sed_diag.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

TEST(SedDiag, IterationLines) {
  EXPECT_EQ(sed_iter_header(false), " Sediment: iter      Ctk_res");
  EXPECT_EQ(sed_iter_header(true), " Sediment: iter     Ctk_res       pbk_err");
  EXPECT_EQ(sed_iter_line(1, 1.234e-5f, 0.0f, false), "             1    1.2340E-05 ");
  EXPECT_EQ(sed_iter_line(20, 0.5f, 3.0e-9f, true), "            20    5.0000E-01    3.0000E-09 ");
}

// All cells dry: Ct and dzb 0 at cell 1; a negative bed change of largest magnitude keeps its
// sign; the first cell wins a tie; with several classes the fraction change too; full-grid ids.
TEST(SedDiag, ExtremesLine) {
  Array1<int> iwet(3), ids(3);
  Array1<real> ct(3), dzb(3);
  Array2<real> p1(3, 2), p(3, 2);
  for (int i = 1; i <= 3; ++i) ids(i) = 100 + i;
  ct(2) = 1.5f;
  dzb(1) = 0.2f;
  dzb(2) = -0.3f;
  dzb(3) = 0.3f;
  EXPECT_EQ(sed_extremes_line(3, 1, iwet, ct, dzb, p1, p, View1<const int>()),
            "   Ct(     1)=  0.00000, dzb(     1)=  0.00000");
  iwet.fill(1);
  EXPECT_EQ(sed_extremes_line(3, 1, iwet, ct, dzb, p1, p, View1<const int>()),
            "   Ct(     2)=  1.50000, dzb(     2)= -0.30000");
  p1(3, 2) = 0.4f;
  p(3, 2) = 0.5f;
  EXPECT_EQ(sed_extremes_line(3, 2, iwet, ct, dzb, p1, p, ids),
            "   Ct(   102)=  1.50000, dzb(   102)= -0.30000, dpbk(   103)= -0.10000");
}

// Derived fields: totals, suspended fraction (0 without sediment), the transport of the current,
// the suspended diffusion and the bed-slope part; a dry cell carries nothing.
TEST(SedDiag, TransportTotals) {
  const int n = 2, nsed = 2;
  Array1<real> h(n), u(n), v(n), vis(n), zx(n), zy(n), wx(n), wy(n);
  Array1<int> iwet(n);
  Array2<real> c(n, nsed), cs(n, nsed), rsk(n, nsed), dcx(n, nsed), dcy(n, nsed), sw(n, nsed), qw(n, nsed);
  Array1<real> ctot(n), cstot(n), fsus(n), qtx(n), qty(n);
  h.fill(2.0f);
  u(1) = 1.0f;
  v(1) = 0.5f;
  vis.fill(0.1f);
  zx(1) = 0.01f;
  iwet(1) = 1;
  c(1, 1) = 0.2f;
  c(1, 2) = 0.3f;
  cs(1, 1) = 0.25f;
  rsk(1, 1) = 1.0f;
  dcx(1, 1) = 0.001f;
  sw(1, 2) = 0.6f;
  c(2, 1) = 4.0f;  // dry cell
  u(2) = 1.0f;
  sed_transport_totals(n, nsed, 1.0f, 0.1f, false, {h, u, v, vis, iwet, zx, zy, c, cs, rsk, dcx, dcy, sw, qw, wx, wy},
                       {ctot, cstot, fsus, qtx, qty});
  EXPECT_FLOAT_EQ(ctot(1), 0.5f);
  EXPECT_FLOAT_EQ(cstot(1), 0.25f);
  EXPECT_FLOAT_EQ(fsus(1), 0.4f);
  EXPECT_NEAR(qtx(1), 1.0f * 2.0f * 0.5f - 2.0f * 0.1f * 0.001f - 0.1f * 0.6f * 0.01f, 1e-7f);
  EXPECT_NEAR(qty(1), 0.5f * 2.0f * 0.5f, 1e-7f);
  EXPECT_EQ(qtx(2), 0.0f);
  EXPECT_EQ(qty(2), 0.0f);
  c.fill(0.0f);
  sed_transport_totals(1, nsed, 1.0f, 0.1f, false, {h, u, v, vis, iwet, zx, zy, c, cs, rsk, dcx, dcy, sw, qw, wx, wy},
                       {ctot, cstot, fsus, qtx, qty});
  EXPECT_EQ(fsus(1), 0.0f);
}

// The coupling test: not before iteration maxit/2 (5/2 = 2) unless the residual is below 1e-13;
// a single size stops on the tolerance, an absolute change of 1e-8 or a relative change of 1 %;
// several sizes need both tolerances.
TEST(SedDiag, CouplingConvergence) {
  real prev = 0.0f;
  EXPECT_FALSE(sed_coupling_converged(true, 1, 5, 1e-9f, 0.0f, 1e-8f, 1e-8f, prev));
  EXPECT_EQ(prev, 0.0f) << "no test made";
  EXPECT_TRUE(sed_coupling_converged(true, 1, 5, 1e-14f, 0.0f, 1e-8f, 1e-8f, prev));
  EXPECT_TRUE(sed_coupling_converged(true, 2, 5, 1e-9f, 0.0f, 1e-8f, 1e-8f, prev));
  prev = 0.0f;
  EXPECT_FALSE(sed_coupling_converged(true, 2, 5, 0.5f, 0.0f, 1e-8f, 1e-8f, prev));
  EXPECT_EQ(prev, 0.5f);
  EXPECT_FALSE(sed_coupling_converged(true, 3, 5, 0.4f, 0.0f, 1e-8f, 1e-8f, prev));
  EXPECT_TRUE(sed_coupling_converged(true, 4, 5, 0.399f, 0.0f, 1e-8f, 1e-8f, prev)) << "0.25 % change";
  prev = 0.0f;
  EXPECT_FALSE(sed_coupling_converged(false, 3, 5, 1e-9f, 1e-6f, 1e-8f, 1e-8f, prev));
  EXPECT_TRUE(sed_coupling_converged(false, 3, 5, 1e-9f, 1e-9f, 1e-8f, 1e-8f, prev));
}

TEST(SedDiag, BedChangeSwitch) {
  EXPECT_FALSE(sed_bed_change_active(0.5f, 24.0f, 1.0f));
  EXPECT_TRUE(sed_bed_change_active(24.0f, 24.0f, 1.0f));
  EXPECT_FALSE(sed_bed_change_active(30.0f, 0.0f, 1e-7f));
  EXPECT_TRUE(sed_bed_change_active(0.0f, 0.0f, 10.0f));
}

// An unsound coefficient stops the run with the dump of the cell, its sediment block (one
// grain size: five items) and "Problem calculating transport capacity", on screen and in the log.
TEST(SedDiag, CoefficientFailureStops) {
  tavtest::reset_modules();
  tavtest::TempDir dir;
  diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  sed.settings.nsed = 1;
  sed.settings.single = true;
  sed.work.alphat.resize(3);
  sed.work.alphat(2) = 0.125f;
  EXPECT_THROW(sed_coef_fail(2), FatalError);
  const std::string text = con.text();
  EXPECT_TRUE(tavtest::contains(text, "ERROR in solving the sediment transport equation"));
  EXPECT_TRUE(tavtest::contains(text, "Sediment Iteration:"));
  EXPECT_TRUE(tavtest::contains(text, "alphat(i),dzb(i)"));
  EXPECT_TRUE(tavtest::contains(text, "0.125 0"));
  EXPECT_TRUE(tavtest::contains(text, "Ctk(i,1),Ctk1(i,1)"));
  EXPECT_TRUE(tavtest::contains(text, "Problem calculating transport capacity"));
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  EXPECT_TRUE(tavtest::contains(log, "alphat(i),dzb(i)"));
  EXPECT_TRUE(tavtest::contains(log, "Problem calculating transport capacity"));
  tavtest::reset_modules();
}
