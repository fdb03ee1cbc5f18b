// The compact form of the gradient stencils (one pattern per distinct stencil, the cells found
// through the faces) against the full tables it replaces: the same gradients, bit for bit, from
// every evaluation that reads them; and the fall-back to the full tables where the stencils do
// not repeat or reach beyond the faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "flow/flow_predictor.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_test_grids.hpp"

using namespace tav;
using dertest::DerTest;

namespace {

class DerCompact : public DerTest {
 protected:
  void make(const std::string& kind) {
    reset_grid();
    reset_modules();
    if (kind == "uniform")
      cart(12, 7, 10, 20);
    else if (kind == "uneven")
      cart_widths({2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1}, {3, 2, 2, 3, 3, 2, 2, 3});
    else
      tel(dertest::junction_cells());
  }
  // A smooth field with no symmetry, ghost cells included.
  static Array1<real> wavy(double a) {
    return field([a](double x, double y) { return std::sin(0.07 * x + a) * std::cos(0.05 * y - a) + 0.01 * x; });
  }
  static bool same_bits(const Array1<real>& a, const Array1<real>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(real) * static_cast<std::size_t>(a.size())) == 0;
  }
};

}  // namespace

TEST_F(DerCompact, SameGradientsAsTheFullTables) {
  struct Case {
    const char* grid;
    int scheme;
    int limiter;
  };
  const Case cases[] = {{"uniform", kDerCbgg, kLimNone},        {"uniform", kDerCbgg, kLimMinmod},
                        {"uniform", kDerCbfd, kLimNone},        {"uniform", kDerCbwlsfs, kLimVanLeer},
                        {"uneven", kDerCbgg, kLimNone},         {"uneven", kDerCbwlsfs, kLimBj},
                        {"telescoping", kDerCbggcr, kLimNone},  {"telescoping", kDerCbwlsfs, kLimNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::string(der_scheme_name(c.scheme)) + " " +
                 std::string(der_limiter_name(c.limiter)));
    make(c.grid);
    flow.settings.skew_corr = true;
    init(c.scheme, c.limiter);
    // Dry a few cells after the set-up so that the rebuild stores stencils with dry neighbours.
    for (int i = 2; i <= grid.ncells; i += 5) flow.state.iwet(i) = 0;
    der_update_wetdry(flow.state.iwet, flow.state.iwet1);
    ASSERT_TRUE(der.opts2.compact);
    // On the uniform grid the interior cells share one pattern: a handful of patterns in all.
    if (std::string(c.grid) == "uniform") EXPECT_LT(der.opts2.pnx.size(), 40u);
    DerCoefRec full = der.opts2;
    der_rec_expand(full);
    ASSERT_FALSE(full.compact);

    const Array1<real> u = wavy(0.3), v = wavy(1.1), h = wavy(2.0), vis = wavy(0.7);
    // Each evaluation twice, from the same previous gradients (the reconstruction reads them).
    auto both = [&](auto&& eval) {
      std::vector<Array1<real>> out[2];
      const DerCoefRec* recs[2] = {&der.opts2, &full};
      for (int f = 0; f < 2; ++f) {
        for (int m = 0; m < 4; ++m) out[f].push_back(wavy(3.0 + m));
        der.work1 = der.work2 = der.work3 = der.work4 = Array1<real>();
        eval(*recs[f], out[f]);
      }
      for (std::size_t m = 0; m < out[0].size(); ++m) EXPECT_TRUE(same_bits(out[0][m], out[1][m])) << "array " << m;
    };
    both([&](const DerCoefRec& r, std::vector<Array1<real>>& o) { der_grad_eval(r, c.limiter, u, o[0], o[1]); });
    both([&](const DerCoefRec& r, std::vector<Array1<real>>& o) {
      der_gradvec_eval(r, c.limiter, u, v, o[0], o[1], o[2], o[3]);
    });
    both([&](const DerCoefRec& r, std::vector<Array1<real>>& o) { der_grad_eval_nonsimple(r, 0, u, o[0], o[1]); });
    both([&](const DerCoefRec& r, std::vector<Array1<real>>& o) { der_grad_all(r, u, v, o[0], o[1]); });
    both([&](const DerCoefRec& r, std::vector<Array1<real>>& o) {
      for (int i = 1; i <= grid.ncells; ++i) {
        der_sumx(r, i, u, o[0](i));
        der_sumy(r, i, v, o[1](i));
        der_grad_cell(r, i, u, v, o[2](i), o[3](i));
      }
    });
    both([&](const DerCoefRec& r, std::vector<Array1<real>>& o) {
      flow_stress_div_kernel(grid.ncells, r, vis, h, u, v, h, vis, grid.areap, o[0], o[1]);
    });
    // The cells and weights each form reports are the same.
    for (int i = 1; i <= grid.ncellsD; ++i) {
      ASSERT_EQ(der.opts2.x_count(i), full.x_count(i)) << i;
      ASSERT_EQ(der.opts2.y_count(i), full.y_count(i)) << i;
      for (int k = 1; k <= full.x_count(i); ++k) {
        EXPECT_EQ(der.opts2.x_cell(k, i), full.icx(k, i));
        EXPECT_EQ(der.opts2.x_weight(k, i), full.wcx(k, i));
      }
      for (int k = 1; k <= full.y_count(i); ++k) {
        EXPECT_EQ(der.opts2.y_cell(k, i), full.icy(k, i));
        EXPECT_EQ(der.opts2.y_weight(k, i), full.wcy(k, i));
      }
    }
  }
}

TEST_F(DerCompact, FullTablesWhereStencilsDoNotRepeatOrLeaveTheFaces) {
  // Polygonal cells: the least-squares stencils reach cells that share only a node.
  pinwheel();
  init(kDerCbwlsfs);
  EXPECT_FALSE(der.opts2.compact);
  EXPECT_GT(der.opts2.ncx.size(), 0);

  // Columns and rows all of different widths: no two cells share a stencil, so that the patterns
  // would cost as much as the tables. The set turns to the full tables, and still differentiates a
  // linear field exactly.
  reset_grid();
  reset_modules();
  std::vector<double> wx;
  for (int i = 0; i < 60; ++i) wx.push_back(1.0 + 0.05 * i);
  cart_widths(wx, {2, 2.5, 3, 3.5, 4, 4.5});
  init(kDerCbgg);
  EXPECT_FALSE(der.opts2.compact);
  EXPECT_TRUE(der.opts2.pnx.empty());
  const Array1<real> phi = field([](double x, double y) { return 2 * x - 3 * y; });
  Array1<real> gx(grid.ncellsD), gy(grid.ncellsD);
  der_grad_eval(der.opts2, 0, phi, gx, gy);
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_NEAR(gx(i), 2.0, 1e-4) << i;
    EXPECT_NEAR(gy(i), -3.0, 1e-4) << i;
  }

  // The same columns in one width: a few patterns serve every cell.
  reset_grid();
  reset_modules();
  cart_widths(std::vector<double>(60, 1.5), std::vector<double>(6, 2.0));
  init(kDerCbgg);
  EXPECT_TRUE(der.opts2.compact);
  EXPECT_LT(der.opts2.pnx.size(), 12u);
}
