#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_fixture.hpp"
#include "input/interp_vars.hpp"

using namespace tav;
using interptest::InterpTest;

namespace {

// A linear field a + b x + c y.
struct Linear {
  real a, b, c;
  real operator()(real x, real y) const { return a + b * x + c * y; }
};

Array1<real> sample(const Linear& f) {
  Array1<real> phi(grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) phi(i) = f(grid.x(i), grid.y(i));
  return phi;
}

TEST_F(InterpTest, UniformGridWeighsEveryFaceHalf) {
  read_rect({10, 10, 10}, {10, 10});
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) EXPECT_FLOAT_EQ(interp.wf(k, i), 0.5f) << i << " " << k;
}

TEST_F(InterpTest, WeightLeansTowardsTheNearerCentre) {
  // A 10 m cell beside a 30 m cell: centres 5 m and 15 m from their common face.
  read_rect({10, 30}, {10});
  EXPECT_FLOAT_EQ(interp.wf(2, 1), 0.25f);  // east face of the small cell
  EXPECT_FLOAT_EQ(interp.wf(4, 2), 0.75f);  // west face of the large cell
  // Both give the value of a linear field at the face, x = 10.
  const Linear f{2, 0.5f, 0};
  const Array1<real> phi = sample(f);
  EXPECT_FLOAT_EQ((1 - interp.wf(2, 1)) * phi(1) + interp.wf(2, 1) * phi(2), f(10, 5));
}

TEST_F(InterpTest, LinearSchemeReproducesALinearFieldOnCartesianGrids) {
  struct Case {
    std::vector<double> w, h;
  };
  for (const Case& c : {Case{{10, 10, 10}, {10, 10}}, Case{{5, 20, 7, 13}, {3, 11, 6}}}) {
    reset_grid();
    reset_modules();
    read_rect(c.w, c.h);
    const Linear f{1.5f, 0.03f, -0.07f};
    const Array1<real> phi = sample(f);
    Array2<real> phik(grid.nmaxfaces, grid.ncellsD);
    interp_cell2face(phi, kInterpLinear, flow.state.iwet, flow.settings.skew_corr, phik);
    for (int i = 1; i <= grid.ncells; ++i)
      for (int k = 1; k <= grid.ncface(i); ++k) {
        // The face point: the cell centre moved to the face along the normal.
        const real xf = grid.x(i) + grid.rnx(k, i), yf = grid.y(i) + grid.rny(k, i);
        EXPECT_NEAR(phik(k, i), f(xf, yf), 2e-6f * (1 + std::fabs(f(xf, yf)))) << i << " " << k;
        EXPECT_EQ(phik(k, i), phik(grid.geom_kback(k, i), grid.cell2cell(k, i)));
      }
  }
}

TEST_F(InterpTest, MeshFacesKeepAConstantField) {
  read_mesh(gridtest::skewed_square());
  Array1<real> phi(grid.ncellsD);
  phi.fill(3.25f);
  Array2<real> phik(grid.nmaxfaces, grid.ncellsD);
  interp_cell2face(phi, kInterpLinear, flow.state.iwet, flow.settings.skew_corr, phik);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) EXPECT_FLOAT_EQ(phik(k, i), 3.25f);
  // Weights of a face and its twin add up to one.
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k)
      EXPECT_NEAR(interp.wf(k, i) + interp.wf(grid.geom_kback(k, i), grid.cell2cell(k, i)), 1.0f, 1e-6f);
}

TEST_F(InterpTest, SkewnessCorrectionMakesMeshFacesExactForLinearFields) {
  // With the exact gradients, moving both centres' values to the face centre along the face
  // reproduces a linear field at the midpoint of a face between two active cells, wherever that
  // value lies between the two cell values (the correction is bounded by them).
  read_mesh(gridtest::skewed_square());
  flow.settings.skew_corr = true;
  const Linear f{0.5f, 0.02f, 0.01f};
  const Array1<real> phi = sample(f);
  Array1<real> gx(grid.ncellsD), gy(grid.ncellsD);
  gx.fill(f.b);
  gy.fill(f.c);
  Array2<real> phik(grid.nmaxfaces, grid.ncellsD);
  interp_cell2face(phi, kInterpLinear, flow.state.iwet, flow.settings.skew_corr, phik, &gx, &gy);
  int checked = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i);
      if (nb > grid.ncells) continue;
      const real exact = f(grid.x(i) + grid.rx(k, i), grid.y(i) + grid.ry(k, i));
      if (exact < std::min(phi(i), phi(nb)) || exact > std::max(phi(i), phi(nb))) continue;
      EXPECT_NEAR(phik(k, i), exact, 1e-5f) << i << " " << k;
      ++checked;
    }
  EXPECT_GE(checked, 4);
}

TEST_F(InterpTest, ExtrapolatedSchemeIsExactWithExactGradients) {
  read_rect({5, 20, 7}, {3, 11});
  const Linear f{1, 0.1f, -0.2f};
  const Array1<real> phi = sample(f);
  Array1<real> gx(grid.ncellsD), gy(grid.ncellsD);
  gx.fill(f.b);
  gy.fill(f.c);
  Array2<real> phik(grid.nmaxfaces, grid.ncellsD);
  interp_cell2face(phi, kInterpExtrapolated, flow.state.iwet, flow.settings.skew_corr, phik, &gx, &gy);
  // Faces between active cells (ghost columns of a Cartesian grid carry no face vectors).
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k)
      if (grid.cell2cell(k, i) <= grid.ncells) {
        EXPECT_NEAR(phik(k, i), f(grid.x(i) + grid.rx(k, i), grid.y(i) + grid.ry(k, i)), 1e-5f);
      }
  // Without gradients the scheme cannot extrapolate.
  EXPECT_THROW(interp_cell2face(phi, kInterpExtrapolated, flow.state.iwet, flow.settings.skew_corr, phik), FatalError);
  EXPECT_THROW(interp_cell2face(phi, 7, flow.state.iwet, flow.settings.skew_corr, phik), FatalError);
}

TEST_F(InterpTest, WetDryRulesOfTheSchemes) {
  // Two cells side by side (values 2 and 6, weight 0.5): the face between them and the east
  // face of cell 2, whose ghost holds 10.
  read_rect({10, 10}, {10});
  Array1<real> phi(grid.ncellsD);
  phi.fill(0);
  phi(1) = 2;
  phi(2) = 6;
  const int ghost = grid.cell2cell(2, 2);
  phi(ghost) = 10;
  struct Case {
    int scheme;
    std::array<int, 3> wet;  // cell 1, cell 2, the east ghost of cell 2
    real inner, outer;       // face 1|2, face 2|ghost
  };
  const std::array<Case, 9> cases{{
      {0, {0, 0, 0}, 4, 8},
      {1, {1, 1, 1}, 4, 8},
      {1, {1, 0, 1}, 2, 10},  // the wet side's value on both sides
      {1, {0, 0, 0}, 4, 8},   // between dry cells the mean
      {2, {1, 0, 1}, 4, 8},   // a dry active neighbour still gets the linear value
      {2, {1, 1, 0}, 4, 6},   // in front of a dry ghost the cell's own value
      {3, {1, 1, 1}, 4, 8},
      {3, {1, 0, 1}, 0, 0},   // zero on every face that touches a dry cell
      {3, {1, 1, 0}, 4, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    flow.state.iwet.fill(1);
    flow.state.iwet(1) = c.wet[0];
    flow.state.iwet(2) = c.wet[1];
    flow.state.iwet(ghost) = c.wet[2];
    Array2<real> phik(grid.nmaxfaces, grid.ncellsD);
    phik.fill(-1);
    interp_cell2face(phi, c.scheme, flow.state.iwet, flow.settings.skew_corr, phik);
    EXPECT_FLOAT_EQ(phik(2, 1), c.inner);
    EXPECT_FLOAT_EQ(phik(4, 2), c.inner);
    EXPECT_FLOAT_EQ(phik(2, 2), c.outer);
    EXPECT_FLOAT_EQ(phik(grid.geom_kback(2, 2), ghost), c.outer);
  }
}

TEST_F(InterpTest, NodeWeightsFavourSmallCellsAndSumToOne) {
  // A 10 m square beside a 30 m x 10 m rectangle: areas 100 and 300 m^2.
  gridtest::Mesh m;
  m.nodes = {{0, 0, 1}, {10, 0, 1}, {40, 0, 1}, {0, 10, 1}, {10, 10, 1}, {40, 10, 1}};
  m.elements = {{1, 2, 5, 4}, {2, 3, 6, 5}};
  read_mesh(m);
  // Node 2 is shared by both cells and two ghosts.
  for (int j = 1; j <= grid.nncell(2); ++j) {
    const int c = grid.node2cell(j, 2);
    const real expect = c == 1 ? 0.75f : c == 2 ? 0.25f : 0.0f;
    EXPECT_FLOAT_EQ(interp.wnode(j, 2), expect) << c;
  }
  for (int n = 1; n <= grid.nnodes; ++n) {
    real s = 0;
    for (int j = 1; j <= grid.nmaxcellsnode; ++j) s += interp.wnode(j, n);
    EXPECT_NEAR(s, 1.0f, 1e-6f) << n;
  }
}

TEST(InterpIdwWeights, EntityWithGhostsOnlyKeepsZeroWeights) {
  Array1<int> cnt(2);
  cnt(1) = 2;
  cnt(2) = 1;
  Array2<int> list(3, 2);
  list(1, 1) = 1;
  list(2, 1) = 4;  // above the limit: a ghost
  list(1, 2) = 5;
  Array1<real> val(5);
  val.fill(2);
  Array2<real> w(3, 2);
  interp_idw_weights(2, cnt, 3, list, 3, val, w);
  EXPECT_FLOAT_EQ(w(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(w(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(w(1, 2), 0.0f);
  EXPECT_FALSE(std::isnan(w(1, 2)));
}

}  // namespace
