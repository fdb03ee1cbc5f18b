// Face interpolation weights: the share of the centre-to-centre distance on the cell's own side.
#include <gtest/gtest.h>

#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_test_grids.hpp"

using namespace tav;

using InterpWeights = dertest::DerTest;

TEST_F(InterpWeights, CartesianCellsFromTheirExtents) {
  // Columns 3 and 1 m wide, one row 2 m high.
  cart_widths({3, 1}, {2});
  EXPECT_FLOAT_EQ(interp.wf(2, 1), 0.75f);  // east face of the wide cell: 3 / (3 + 1)
  EXPECT_FLOAT_EQ(interp.wf(4, 2), 0.25f);  // its twin: 1 / (1 + 3)
  EXPECT_FLOAT_EQ(interp.wf(1, 1), 0.5f);   // ghost of the same size
  EXPECT_FLOAT_EQ(interp.wf(4, 1), 0.5f);
  // The linear face value is the same from both sides.
  EXPECT_FLOAT_EQ(1.0f - interp.wf(2, 1), interp.wf(4, 2));
}

TEST_F(InterpWeights, JointCellsByFaceDirection) {
  tel(dertest::junction_cells());
  EXPECT_FLOAT_EQ(interp.wf(2, 1), 2.0f / 3.0f);  // 20 m cell towards a 10 m cell across x
  EXPECT_FLOAT_EQ(interp.wf(4, 2), 1.0f / 3.0f);  // the small cell's west face back
  EXPECT_FLOAT_EQ(interp.wf(1, 1), 0.5f);         // north ghost of the big cell, same size
}

TEST_F(InterpWeights, PolygonalCellsFromNormalDistances) {
  // Two triangles of the unit square split along its diagonal, and a third of twice the height
  // across the top edge: distances of the centroids from the shared edges decide the weights.
  poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 3}}, {{1, 2, 3}, {1, 3, 4}, {4, 3, 5}});
  // Triangles 1 and 2 are mirror images in the diagonal: 1/2 on both sides.
  EXPECT_FLOAT_EQ(interp.wf(3, 1), 0.5f);
  EXPECT_FLOAT_EQ(interp.wf(1, 2), 0.5f);
  // Triangle 2 (centroid height 2/3, 1/3 below the top edge) and triangle 3 (centroid height
  // 5/3, 2/3 above it): weights 1/3 and 2/3, summing to 1.
  EXPECT_NEAR(interp.wf(2, 2), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(interp.wf(1, 3), 2.0 / 3.0, 1e-6);
}
