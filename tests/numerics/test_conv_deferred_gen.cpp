// Deferred corrections and skewness correction on general grids: a face worked by hand, the
// offset at a refinement junction, linear fields whose two-point fluxes the skewness correction
// makes exact, boundary polygons, and conservation for random fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numerics/conv_deferred.hpp"
#include "numerics/conv_test_grids.hpp"

using namespace tav;
using convtest::ConvTest;

namespace {

enum class Routine { kHlpaScal, kNvdScal, kHlpaVec, kNvdVec, kSkewScal, kSkewVec };
const Routine kAll[] = {Routine::kHlpaScal, Routine::kNvdScal, Routine::kHlpaVec,
                        Routine::kNvdVec,   Routine::kSkewScal, Routine::kSkewVec};
const char* name(Routine r) {
  const char* n[] = {"conv_hlpa_scal", "conv_nvd_scal", "conv_hlpa_vec", "conv_nvd_vec", "conv_skew_scal",
                     "conv_skew_vec"};
  return n[static_cast<int>(r)];
}

class ConvGen : public ConvTest {
 protected:
  // Applies a routine (CUBISTA for the normalised-variable ones) from zero sources: the scalar
  // forms to phi with (gx, gy), the velocity forms to u = phi, v = w with their gradients.
  void apply(Routine r, const Array1<real>& phi, const Array1<real>& gx, const Array1<real>& gy,
             const Array1<real>& w, const Array1<real>& wx, const Array1<real>& wy) {
    su = zeros();
    sv = zeros();
    const ConvFlow fl = flow_view();
    switch (r) {
      case Routine::kHlpaScal: conv_hlpa_scal(fl, phi, gx, gy, su); break;
      case Routine::kNvdScal: conv_nvd_scal(fl, nvd_cubista, phi, gx, gy, su); break;
      case Routine::kHlpaVec: conv_hlpa_vec(fl, phi, w, gx, gy, wx, wy, su, sv); break;
      case Routine::kNvdVec: conv_nvd_vec(fl, nvd_cubista, phi, w, gx, gy, wx, wy, su, sv); break;
      case Routine::kSkewScal: conv_skew_scal(fl, gx, gy, su); break;
      case Routine::kSkewVec: conv_skew_vec(fl, gx, gy, wx, wy, su, sv); break;
    }
  }
  Array1<real> su, sv;
};

}  // namespace

TEST_F(ConvGen, FaceWorkedByHand) {
  // Cells of 10 m, C holding 1 and D holding 3, unit flux from C to D. The far-upwind value
  // is reconstructed as phiD - 2 G from the upwind gradient projected on the 10 m between the
  // centres: G = 3 gives phit = 1 - 2 / 6 = 2/3 and the HLPA correction 1 * 2 * 2/3 = 4/3;
  // with CUBISTA psi(2/3) = (3 - 4/3) / (4 - 8/3) = 5/4 of the step to the linear value 2,
  // 5/4. G = 1 puts the
  // far-upwind value at 1 (phit = 0): no correction.
  cart(3, 1, 10, 10);
  struct Case {
    Routine r;
    real gradient;
    double corr;
  };
  const Case cases[] = {{Routine::kHlpaScal, 0.3f, 4.0 / 3.0}, {Routine::kHlpaScal, 0.1f, 0.0},
                        {Routine::kNvdScal, 0.3f, 5.0 / 4.0}, {Routine::kNvdScal, 0.1f, 0.0},
                        {Routine::kHlpaVec, 0.3f, 4.0 / 3.0},  {Routine::kNvdVec, 0.1f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name(c.r)) + " G/dn=" + std::to_string(c.gradient));
    flow_arrays();
    set_face(1, 2, 1.0f, 0.0f);
    Array1<real> phi = zeros(), gx = zeros();
    phi(1) = 1;
    phi(2) = 3;
    phi(3) = 3;
    gx(1) = c.gradient;
    apply(c.r, phi, gx, zeros(), zeros(), zeros(), zeros());
    EXPECT_NEAR(su(1), -c.corr, 1e-6);
    EXPECT_NEAR(su(2), c.corr, 1e-6);
    EXPECT_EQ(su(3), 0.0f);
  }
}

TEST_F(ConvGen, JunctionOffsetIsTheLargeCells) {
  // A 20 m cell L with two 10 m cells on its east side, N at +5 m and S at -5 m, listed with L
  // first or last (the first cell of a shared face computes it). The faces' centres lie 5 m off
  // L's centre line; the small cells span them. The y gradient is 1 in L and 3 in the small
  // cells, the conductance 2, and 0.4 flows from L into N: L's value moved to the face centre
  // changes the outflow towards N by (A + F) * 1 * 5 = (2 + 0.4) * 5 = 12 and towards S by
  // 2 * 1 * (-5) = -10, whichever cell lists the face.
  const gridtest::TelRec big{0, 0, 20, 20, {0, 0, 0, 0, 0, 0, 0, 0}, 1.0};
  const gridtest::TelRec north{15, 5, 10, 10, {0, 0, 0, 0, 0, 0, 0, 0}, 1.0};
  const gridtest::TelRec south{15, -5, 10, 10, {0, 0, 0, 0, 0, 0, 0, 0}, 1.0};
  for (bool large_first : {true, false}) {
    SCOPED_TRACE(large_first ? "large cell first" : "large cell last");
    const int l = large_first ? 1 : 3, n = large_first ? 2 : 1, s = large_first ? 3 : 2;
    std::vector<gridtest::TelRec> recs(3);
    recs[l - 1] = big;
    recs[n - 1] = north;
    recs[s - 1] = south;
    recs[l - 1].slot = {0, 0, n, s, 0, 0, 0, 0};
    recs[n - 1].slot = {0, 0, 0, 0, s, 0, l, 0};
    recs[s - 1].slot = {n, 0, 0, 0, 0, 0, l, 0};
    reset_grid();
    tel(recs);
    ASSERT_EQ(grid.ncelljoint, 3);
    all_faces([&](int i, int k) {
      const int nb = grid.cell2cell(k, i);
      return (i == l && nb == n) ? 0.4f : (i == n && nb == l) ? -0.4f : 0.0f;
    }, [](int, int) { return 2.0f; });
    Array1<real> gy = zeros();
    gy(l) = 1;
    gy(n) = 3;
    gy(s) = 3;
    for (Routine r : {Routine::kSkewScal, Routine::kSkewVec}) {
      SCOPED_TRACE(name(r));
      apply(r, zeros(), zeros(), gy, zeros(), zeros(), gy);
      for (const Array1<real>* a : {&su, r == Routine::kSkewVec ? &sv : &su}) {
        EXPECT_NEAR((*a)(l), -(12.0 - 10.0), 1e-5);
        EXPECT_NEAR((*a)(n), 12.0, 1e-5);
        EXPECT_NEAR((*a)(s), -10.0, 1e-5);
      }
    }
    // With SKEWNESS_CORRECTION off the caller still runs the high-order routines, which carry
    // the same skewness part: without flux through a face they add nothing else.
    flow.settings.skew_corr = false;
    flow_arrays();
    all_faces([](int, int) { return 0.0f; }, [](int, int) { return 2.0f; });
    Array1<real> phi = zeros();
    phi(l) = 0;
    phi(n) = 15;
    phi(s) = -15;
    apply(Routine::kHlpaScal, phi, zeros(), gy, zeros(), zeros(), zeros());
    EXPECT_NEAR(su(n), 2.0 * 5.0, 1e-5);
    EXPECT_NEAR(su(s), -2.0 * 5.0, 1e-5);
  }
}

namespace {

// Cell net of the two-point diffusive fluxes A (phi_i - phi_nb) plus the corrections
// (-su, su having started at 0): for a linear field the corrected fluxes are the exact
// -D dn dphi/dn, and a closed cell's net of them vanishes.
double net_flux(const Array2<real>& acoef, const Array1<real>& phi, const Array1<real>& su, int i) {
  double s = -su(i);
  for (int k = 1; k <= grid.ncface(i); ++k) s += acoef(k, i) * (phi(i) - phi(grid.cell2cell(k, i)));
  return s;
}

}  // namespace

TEST_F(ConvGen, LinearFieldsGetExactTwoPointFluxes) {
  // Pure diffusion (no flux), conductance ds / dn, the linear fields 0.3 x - 0.7 y and
  // -0.2 x + 0.5 y with their exact gradients. Where a telescoping junction or a skewed
  // polygon puts a face centre off the line of centres, the plain two-point fluxes do not
  // close; with the skewness correction every interior cell's net flux vanishes.
  struct Grid {
    const char* name;
    std::function<void()> build;
  };
  const Grid grids[] = {
      {"telescoping", [this] { tel_blocks(6, 5, [](int bx, int by) { return bx >= 2 && bx <= 3 && by >= 1 && by <= 2; }); }},
      {"unstructured", [this] { mesh(triangles(6)); }},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    reset_grid();
    g.build();
    all_faces([](int, int) { return 0.0f; }, [](int i, int k) { return grid.ds(k, i) / grid.dn(k, i); });
    const Array1<real> u = field([](double x, double y) { return 0.3 * x - 0.7 * y; });
    const Array1<real> v = field([](double x, double y) { return -0.2 * x + 0.5 * y; });
    Array1<real> ux = zeros(), uy = zeros(), vx = zeros(), vy = zeros();
    for (int i = 1; i <= grid.ncellsD; ++i) {
      ux(i) = 0.3f, uy(i) = -0.7f, vx(i) = -0.2f, vy(i) = 0.5f;
    }
    // Without correction some cell's net flux is far from zero.
    su = zeros();
    double worst = 0;
    for (int i = 1; i <= grid.ncells; ++i)
      if (interior(i)) worst = std::max(worst, std::fabs(net_flux(acoef, u, su, i)));
    EXPECT_GT(worst, 0.5);
    for (Routine r : {Routine::kSkewScal, Routine::kSkewVec, Routine::kHlpaVec}) {
      SCOPED_TRACE(name(r));
      apply(r, u, ux, uy, v, vx, vy);
      for (int i = 1; i <= grid.ncells; ++i) {
        if (!interior(i)) continue;
        // The velocity form leaves the faces of boundary polygons alone: check cells clear of them.
        bool clear = true;
        for (int k = 1; k <= grid.ncface(i); ++k) clear = clear && interior(grid.cell2cell(k, i));
        if (r == Routine::kSkewVec && grid.ncellpoly > 0 && !clear) continue;
        EXPECT_NEAR(net_flux(acoef, u, su, i), 0.0, 2e-4) << "cell " << i;
        if (r != Routine::kSkewScal) EXPECT_NEAR(net_flux(acoef, v, sv, i), 0.0, 2e-4) << "cell " << i;
      }
    }
  }
}

TEST_F(ConvGen, BoundaryPolygonsInTheVelocityForm) {
  // Random gradients on a triangulated mesh: the velocity form leaves every face of a cell
  // with a ghost neighbour uncorrected, so those cells' sources stay 0; the scalar form
  // corrects their faces to active neighbours. Interior faces are corrected by both.
  mesh(triangles(5));
  random_faces(5);
  const Array1<real> gx = random_field(1), gy = random_field(2);
  apply(Routine::kSkewVec, zeros(), gx, gy, zeros(), gx, gy);
  const Array1<real> su_vec = su;
  apply(Routine::kSkewScal, zeros(), gx, gy, zeros(), zeros(), zeros());
  int boundary = 0, inner = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    if (interior(i)) {
      inner += su_vec(i) != 0.0f;
      continue;
    }
    ++boundary;
    EXPECT_EQ(su_vec(i), 0.0f) << i;
    EXPECT_NE(su(i), 0.0f) << i;
  }
  EXPECT_GT(boundary, 10);
  EXPECT_GT(inner, 10);
}

TEST_F(ConvGen, UniformFieldAndConservation) {
  // Random fluxes, coefficients, fields and gradients with three dry cells: each correction
  // moves source between cells and leaves the total unchanged; a uniform field without
  // gradient is not corrected.
  struct Grid {
    const char* name;
    std::function<void()> build;
  };
  const Grid grids[] = {
      {"telescoping", [this] { tel_blocks(7, 6, [](int bx, int by) { return (bx + 2 * by) % 3 == 0; }); }},
      {"unstructured", [this] { mesh(triangles(6)); }},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    reset_grid();
    g.build();
    ASSERT_GT(grid.ncelljoint + grid.ncellpoly, 20);
    random_faces(9);
    for (int i : {4, 17, 30}) flow.state.iwet(i) = 0;
    Array1<real> one(grid.ncellsD);
    one.fill(1.5f);
    const Array1<real> u = random_field(21), v = random_field(22);
    const Array1<real> ux = random_field(23, -0.1f, 0.1f), uy = random_field(24, -0.1f, 0.1f);
    const Array1<real> vx = random_field(25, -0.1f, 0.1f), vy = random_field(26, -0.1f, 0.1f);
    for (Routine r : kAll) {
      SCOPED_TRACE(name(r));
      apply(r, one, zeros(), zeros(), one, zeros(), zeros());
      EXPECT_EQ(abs_sum(su) + abs_sum(sv), 0.0);
      apply(r, u, ux, uy, v, vx, vy);
      EXPECT_GT(abs_sum(su), 0.1);
      EXPECT_NEAR(sum(su), 0.0, 1e-6 * abs_sum(su));
      EXPECT_NEAR(sum(sv), 0.0, 1e-6 * abs_sum(sv) + 1e-30);
      for (int i : {4, 17, 30}) EXPECT_EQ(su(i), 0.0f) << i;
    }
  }
}
