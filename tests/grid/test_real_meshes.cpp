// Meshes made by other meshing tools and models, read from the shared data folder next to the
// project (skipped when it is not there): a 5 m mesh in UTM coordinates whose cell areas must
// match the exact polygon areas of its coordinates, a triangle mesh with a node in nine cells, a
// node string through the interior, a mesh of six-node triangles only, and a plain mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "grid/mesh_fixture.hpp"
#include "support/testutil.hpp"

using namespace tav;
using gridtest::MeshTest;

namespace {

class RealMesh : public MeshTest {
 protected:
  // Unpacks the named mesh into the test folder and returns its text; empty when the shared
  // data or the unpacker is missing (the test then skips).
  std::string unpack(const std::string& name) {
    const std::filesystem::path src =
        std::filesystem::path(TAV_SOURCE_DIR) / ".." / "shared" / "data" / "real-meshes" / (name + ".2dm.xz");
    if (!std::filesystem::exists(src)) return {};
    const std::string out = dir.file("mesh.2dm");
    const std::string cmd = "xz -dc '" + src.string() + "' > '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    return tavtest::read_file(out);
  }
  void read_file() {
    grid.settings.file = dir.file("mesh.2dm");
    grid.settings.type = 2;
    grid_read_2dm();
  }
};

#define UNPACK_OR_SKIP(text, name)                                          \
  const std::string text = unpack(name);                                   \
  if (text.empty()) GTEST_SKIP() << "shared mesh " << name << " not found"

// Exact area of every E3T and E4Q element of a 2dm text, by element id, from the node
// coordinates in double precision relative to the element's first node.
std::vector<double> exact_areas(const std::string& text) {
  std::vector<double> x, y;
  std::vector<std::vector<int>> elems;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string card;
    l >> card;
    if (card == "ND") {
      std::size_t d = 0;
      double xv = 0, yv = 0;
      l >> d >> xv >> yv;
      if (x.size() < d + 1) x.resize(d + 1), y.resize(d + 1);
      x[d] = xv;
      y[d] = yv;
    } else if (card == "E3T" || card == "E4Q") {
      std::size_t e = 0;
      l >> e;
      std::vector<int> nodes(card == "E3T" ? 3 : 4);
      for (int& n : nodes) l >> n;
      if (elems.size() < e + 1) elems.resize(e + 1);
      elems[e] = nodes;
    }
  }
  std::vector<double> area(elems.size(), 0.0);
  for (std::size_t e = 1; e < elems.size(); ++e) {
    const auto& n = elems[e];
    const double ox = x[static_cast<std::size_t>(n[0])], oy = y[static_cast<std::size_t>(n[0])];
    double a = 0;
    for (std::size_t k = 0; k < n.size(); ++k) {
      const auto p = static_cast<std::size_t>(n[k]), q = static_cast<std::size_t>(n[(k + 1) % n.size()]);
      a += (x[p] - ox) * (y[q] - oy) - (x[q] - ox) * (y[p] - oy);
    }
    area[e] = std::fabs(a) / 2;
  }
  return area;
}

TEST_F(RealMesh, FiveMetreMeshInUtmCoordinatesHasExactAreas) {
  UNPACK_OR_SKIP(text, "M01_5m_002");
  read_file();
  grid_init();
  EXPECT_GT(grid.yorigin, 6.0e6);
  const std::vector<double> exact = exact_areas(text);
  ASSERT_EQ(static_cast<int>(exact.size()) - 1, grid.ncells);
  std::vector<double> err;
  for (int i = 1; i <= grid.ncells; ++i) {
    const double a = exact[static_cast<std::size_t>(i)];
    err.push_back(std::fabs(grid.areap(i) - a) / a);
  }
  std::sort(err.begin(), err.end());
  // Single-precision coordinates within the mesh's 900 m extent resolve 0.06 mm: a few parts in a
  // million of a 5 m cell's area (in world coordinates they resolved 0.5 m, and percents).
  EXPECT_LT(err[err.size() / 2], 1e-5);
  EXPECT_LT(err.back(), 3e-5);
}

TEST_F(RealMesh, TriangleMeshWithANodeInNineCellsReads) {
  UNPACK_OR_SKIP(text, "3_humps_mesh");
  read_file();
  grid_init();
  EXPECT_GE(grid.nmaxcellsnode, 9);
  int widest = 0;
  for (int n = 1; n <= grid.nnodes; ++n) widest = std::max(widest, grid.nncell(n));
  EXPECT_EQ(widest, grid.nmaxcellsnode);
  for (int i = 1; i <= grid.ncellsD; ++i) ASSERT_LE(grid.geom_nsten(i), grid.nmaxcell2) << i;
  EXPECT_EQ(con.text().find("WARNING"), std::string::npos);
}

TEST_F(RealMesh, ClearStopsForWhatCannotBeRun) {
  struct Case {
    const char* name;
    std::vector<std::string> expect;  // texts of the error
  };
  const std::vector<Case> cases{
      {"hydro_as-2d",
       {"ERROR: Node string runs through the interior of the mesh in 2dm file:", "mesh.2dm", "  Node string: ",
        "(card NS at line ", "  First node: ", "  Last node: ", "lies between active cells"}},
      {"triangleE6T",
       {"ERROR: No mesh in 2dm file:", "mesh.2dm", "  Elements: 0", "  Element cards not read: E6T 6",
        "  Only E3T and E4Q elements are read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_grid();
    if (unpack(c.name).empty()) GTEST_SKIP() << "shared mesh " << c.name << " not found";
    const std::string text = fatal_text([&] { read_file(); });
    for (const std::string& e : c.expect) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
  }
}

TEST_F(RealMesh, PlainMeshReadsAndKeepsItsOutline) {
  UNPACK_OR_SKIP(text, "SimpleChannel");
  read_file();
  grid_init();
  const std::vector<double> exact = exact_areas(text);
  double sum = 0, sum_exact = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    sum += grid.areap(i);
    sum_exact += exact[static_cast<std::size_t>(i)];
  }
  EXPECT_NEAR(sum, sum_exact, 1e-5 * sum_exact);
  EXPECT_EQ(grid.nnodestr, 2);
}

}  // namespace
