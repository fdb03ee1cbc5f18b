// Small unstructured meshes for the tests: a writer of 2dm mesh text and a few meshes whose
// areas, centroids and connectivity can be worked out by hand.
#pragma once
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_fixture.hpp"
#include "grid/grid_read_2dm.hpp"
#include "grid/grid_vars.hpp"

namespace gridtest {

// The mesh text writer of the one test-grid builder.
using tavtest::Mesh;
using tavtest::mesh_text;
using tavtest::MeshNode;

// Two right triangles on the unit square, sharing its diagonal from node 1 to node 3.
inline Mesh two_triangles() {
  return {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 2, 3}, {1, 3, 4}}, {}};
}

// A 20 m x 20 m square of nine nodes whose centre node is moved off the middle to (13, 12):
// quadrilaterals in three quarters and two triangles in the fourth. Its outline is the square,
// so the cells' areas add up to 400 m^2 wherever the centre node lies.
inline Mesh skewed_square() {
  Mesh m;
  m.nodes = {{0, 0, 1},  {10, 0, 2},  {20, 0, 3},  {0, 10, 1}, {13, 12, 2},
             {20, 10, 3}, {0, 20, 1}, {10, 20, 2}, {20, 20, 3}};
  m.elements = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9}, {5, 9, 8}};
  return m;
}

// A strip of n square cells of side 10 along x; nodes 1..n+1 on y = 0, n+2..2n+2 on y = 10.
inline Mesh strip(int n) {
  Mesh m;
  for (int i = 0; i <= n; ++i) m.nodes.push_back({10.0 * i, 0, 1});
  for (int i = 0; i <= n; ++i) m.nodes.push_back({10.0 * i, 10, 1});
  for (int i = 1; i <= n; ++i) m.elements.push_back({i, i + 1, n + 2 + i, n + 1 + i});
  return m;
}

class MeshTest : public GridTest {
 protected:
  // Writes the mesh as "mesh.2dm" and reads it through the mesh reader.
  void read(const Mesh& m) { read_text(mesh_text(m)); }
  void read_text(const std::string& text) { tavtest::read_grid_text(tavtest::kMesh, text, dir, false, "mesh.2dm"); }
  static std::vector<int> faces(int i) {
    std::vector<int> v;
    for (int k = 1; k <= tav::grid.ncface(i); ++k) v.push_back(tav::grid.cell2cell(k, i));
    return v;
  }
  static std::vector<int> nodes(int i) {
    std::vector<int> v;
    const int n = i > tav::grid.ncells ? 2 : tav::grid.ncface(i);
    for (int k = 1; k <= n; ++k) v.push_back(tav::grid.cell2node(k, i));
    return v;
  }
};

}  // namespace gridtest
