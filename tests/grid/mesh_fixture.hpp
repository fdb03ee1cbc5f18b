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

struct MeshNode {
  double x, y, z;  // z as on the node card: depth, positive down
};

struct Mesh {
  std::vector<MeshNode> nodes;               // node ids 1..n in order
  std::vector<std::vector<int>> elements;    // element ids 1..n in order; 3 or 4 nodes
  std::vector<std::vector<int>> strings;     // node strings, node ids in order
};

// 2dm text of a mesh: a header line, the elements, the nodes, then the node strings (ten ids a
// line, the last one negative).
inline std::string mesh_text(const Mesh& m) {
  std::ostringstream s;
  s.precision(10);
  s << "MESH2D\nMESHNAME \"test\"\n";
  int e = 0;
  for (const auto& el : m.elements) {
    s << (el.size() == 3 ? "E3T " : "E4Q ") << ++e;
    for (int n : el) s << " " << n;
    s << " 1\n";
  }
  int d = 0;
  for (const MeshNode& n : m.nodes) s << "ND " << ++d << " " << n.x << " " << n.y << " " << n.z << "\n";
  for (const auto& str : m.strings) {
    for (std::size_t j = 0; j < str.size(); ++j) {
      if (j % 10 == 0) s << (j ? "\nNS" : "NS");
      s << " " << (j + 1 == str.size() ? -str[j] : str[j]);
    }
    s << "\n";
  }
  s << "BEGPARAMDEF\nENDPARAMDEF\n";
  return s.str();
}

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
  void read_text(const std::string& text) {
    tav::grid.settings.file = dir.write("mesh.2dm", text);
    tav::grid.settings.type = 2;
    tav::grid_read_2dm();
  }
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
