// The tests' one grid builder. Every test grid is written as grid file text and read through
// the model's own readers and grid initialisation, so that a test runs on a grid the program
// would build: Cartesian grids from rows of characters or from lists of widths and depths,
// telescoping grids from cell records, unstructured meshes as 2dm text.
#pragma once
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_cart_file.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_read_2dm.hpp"
#include "grid/grid_read_tel.hpp"
#include "grid/grid_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace tavtest {

// --- Grid file text --------------------------------------------------------------------------

// A Cartesian grid file with uniform cells; depths in full-grid order (i fastest), activity
// (1 active, 0 land) optional.
inline std::string cart_text(int ni, int nj, double dx, double dy, const std::vector<double>& depths,
                             const std::vector<int>& activity = {}, double angle = 0.0, double x0 = 0.0,
                             double y0 = 0.0) {
  std::ostringstream s;
  s << "GRID_TYPE REGULAR\nGRID_VERSION 1.0\n";
  s << "GRID_ANGLE " << angle << " deg\nGRID_ORIGIN_X " << x0 << " m\nGRID_ORIGIN_Y " << y0 << " m\n";
  s << "GRID_NUMBER_CELLS_X " << ni << "\nGRID_NUMBER_CELLS_Y " << nj << "\n";
  s << "GRID_RESOLUTION_X " << dx << " m\nGRID_RESOLUTION_Y " << dy << " m\n";
  s << "GRID_DEPTHS_BEGIN\n";
  for (double d : depths) s << d << "\n";
  s << "GRID_DEPTHS_END\n";
  if (!activity.empty()) {
    s << "GRID_ACTIVITY_BEGIN\n";
    for (int a : activity) s << a << "\n";
    s << "GRID_ACTIVITY_END\n";
  }
  return s.str();
}

// A Cartesian grid file with the given column widths and row heights [m]; depths in full-grid
// order, all 1 m when empty; activity optional.
inline std::string rect_text(const std::vector<double>& widths, const std::vector<double>& heights,
                             std::vector<double> depths = {}, const std::vector<int>& activity = {}) {
  const std::size_t n = widths.size() * heights.size();
  if (depths.empty()) depths.assign(n, 1.0);
  std::ostringstream s;
  s << "GRID_TYPE RECTILINEAR\nGRID_NUMBER_CELLS_X " << widths.size() << "\nGRID_NUMBER_CELLS_Y "
    << heights.size() << "\nGRID_RESOLUTION_X_BEGIN\n";
  for (double w : widths) s << w << "\n";
  s << "GRID_RESOLUTION_X_END\nGRID_RESOLUTION_Y_BEGIN\n";
  for (double h : heights) s << h << "\n";
  s << "GRID_RESOLUTION_Y_END\nGRID_DEPTHS_BEGIN\n";
  for (double d : depths) s << d << "\n";
  s << "GRID_DEPTHS_END\n";
  if (!activity.empty()) {
    s << "GRID_ACTIVITY_BEGIN\n";
    for (int a : activity) s << a << "\n";
    s << "GRID_ACTIVITY_END\n";
  }
  return s.str();
}

// One cell record of a telescoping file: centre, extents, eight neighbour slots, depth.
struct TelRec {
  double x, y, dx, dy;
  std::array<int, 8> slot;
  double depth;
};

inline std::string tel_text(const std::vector<TelRec>& cells) {
  std::ostringstream s;
  s << "Telescoping grid\n0.0 0.0 0.0 " << cells.size() << "\n";
  int n = 0;
  for (const TelRec& c : cells) {
    s << ++n << " " << c.x << " " << c.y << " " << c.dx << " " << c.dy;
    for (int v : c.slot) s << " " << v;
    s << " " << c.depth << "\n";
  }
  return s.str();
}

struct MeshNode {
  double x, y, z;  // z as on the node card: depth, positive down
};

struct Mesh {
  std::vector<MeshNode> nodes;             // node ids 1..n in order
  std::vector<std::vector<int>> elements;  // element ids 1..n in order; 3 or 4 nodes
  std::vector<std::vector<int>> strings;   // node strings, node ids in order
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

// --- Reading -----------------------------------------------------------------------------------

// The folder the builders write grid files to when the test has none of its own; removed at
// the end of the test program.
inline const TempDir& grid_folder() {
  static const TempDir dir;
  return dir;
}

// Grid kinds as the grid type setting numbers them.
enum GridKind : int { kCartesian = 0, kTelescoping = 1, kMesh = 2 };

// Writes the text into `folder` and reads it through the reader of its kind into the grid
// module as it stands (the caller resets it). With `init`, the grid initialisation follows.
// The file is called `name`, or test_grid with the kind's extension.
inline void read_grid_text(GridKind kind, const std::string& text, const TempDir& folder = grid_folder(),
                           bool init = true, const std::string& name = "") {
  tav::grid.settings.type = kind;
  if (kind == kTelescoping) {
    tav::grid.settings.tel_file = folder.write(name.empty() ? "test_grid.tel" : name, text);
    tav::grid_read_telescoping();
  } else if (kind == kMesh) {
    tav::grid.settings.file = folder.write(name.empty() ? "test_grid.2dm" : name, text);
    tav::grid_read_2dm();
  } else {
    tav::grid.settings.file = folder.write(name.empty() ? "test_grid.cart" : name, text);
    tav::grid_read_ascii();
  }
  if (init) tav::grid_init();
}

// Active ids of a Cartesian grid by drawn position: [row from the top][column], 0 for land.
using CellIds = std::vector<std::vector<int>>;

// A Cartesian grid drawn as rows of characters, north row first: '.' an active cell, any other
// character land. Square cells of side dx [m], every bed at zb [m, positive up], the grid origin
// at (x0, y0). Read and initialised into a fresh grid module; returns the drawn cells' ids.
inline CellIds cart_rows(const std::vector<std::string>& rows, double dx, double zb, double x0 = 0.0,
                         double y0 = 0.0) {
  const int nj = static_cast<int>(rows.size());
  const int ni = nj > 0 ? static_cast<int>(rows[0].size()) : 0;
  std::vector<int> activity;
  for (int j = 1; j <= nj; ++j)  // full-grid order: columns fastest, rows from the south
    for (int i = 1; i <= ni; ++i)
      activity.push_back(rows[static_cast<std::size_t>(nj - j)][static_cast<std::size_t>(i - 1)] == '.' ? 1 : 0);
  reset_module("grid");
  read_grid_text(kCartesian,
                 cart_text(ni, nj, dx, dx, std::vector<double>(activity.size(), -zb), activity, 0.0, x0, y0));
  CellIds id(static_cast<std::size_t>(nj), std::vector<int>(static_cast<std::size_t>(ni), 0));
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      id[static_cast<std::size_t>(nj - j)][static_cast<std::size_t>(i - 1)] = tav::grid.idact(i + (j - 1) * ni);
  return id;
}

}  // namespace tavtest
