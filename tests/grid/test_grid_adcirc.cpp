// ADCIRC grids: reading by position, the fixed-column writer and the round trip, the subset
// around a box with its renumbering, bad files, and proj_fill.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "grid/grid_adcirc.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

struct Mesh {
  int ne = 0, np = 0;
  double x0 = 0, y0 = 0;  // origin; x, y are relative to it
  Array1<real> x, y, z;
  Array2<int> elem;
};

// Six nodes on a 2 x 1 strip of unit squares, four triangles:
//   4 --- 5 --- 6
//   | \ 2 | \ 4 |
//   | 1 \ | 3 \ |     (element 1 = 1 2 5, 2 = 1 5 4, 3 = 2 3 6, 4 = 2 6 5)
//   1 --- 2 --- 3
Mesh strip() {
  Mesh m;
  m.np = 6;
  m.ne = 4;
  const std::array<real, 6> xs = {0, 1, 2, 0, 1, 2}, ys = {0, 0, 0, 1, 1, 1};
  m.x.resize(6);
  m.y.resize(6);
  m.z.resize(6);
  for (int i = 1; i <= 6; ++i) {
    m.x(i) = xs[static_cast<std::size_t>(i - 1)];
    m.y(i) = ys[static_cast<std::size_t>(i - 1)];
    m.z(i) = 10.0f * i;
  }
  const std::array<std::array<int, 3>, 4> tri = {{{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5}}};
  m.elem.resize(3, 4);
  for (int e = 1; e <= 4; ++e)
    for (int k = 1; k <= 3; ++k) m.elem(k, e) = tri[static_cast<std::size_t>(e - 1)][static_cast<std::size_t>(k - 1)];
  return m;
}

std::vector<int> column(const Array2<int>& a, int e) { return {a(1, e), a(2, e), a(3, e)}; }
template <class T>
std::vector<T> values(const Array1<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

class AdcircGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { diag_log_close(); }
  Mesh read(const std::string& file) {
    Mesh m;
    grid_read_adcirc(file, m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem);
    return m;
  }
  tavtest::TempDir dir;
};

}  // namespace

TEST_F(AdcircGrid, ReadsNodesAndElementsByPosition) {
  // Node numbers that are not 1..np, a comma-separated line, a node continued on the next line,
  // trailing text, an element with four nodes, and boundary lines after the elements.
  const std::string file = dir.write("fort.14",
                                     "Bay of tests\n"
                                     "3 5\n"
                                     "10 0.0 0.0 5.0\n"
                                     "20 1.0 0.0 6.0\n"
                                     "30, 1.0, 1.0, 7.5\n"
                                     "40 0.0 1.0\n"
                                     "   8.0\n"
                                     "50 2.0 0.5 9.0 extra\n"
                                     "1 3 1 2 3\n"
                                     "2 4 1 3 4 5\n"
                                     "3 3 2 5 3\n"
                                     "1 = Number of open boundaries\n"
                                     "2 = Total number of open boundary nodes\n");
  Mesh m = read(file);
  EXPECT_EQ(m.ne, 3);
  EXPECT_EQ(m.np, 5);
  EXPECT_EQ(values(m.x), (std::vector<real>{0, 1, 1, 0, 2}));
  EXPECT_EQ(values(m.y), (std::vector<real>{0, 0, 1, 1, 0.5}));
  EXPECT_EQ(values(m.z), (std::vector<real>{5, 6, 7.5, 8, 9}));
  EXPECT_EQ(column(m.elem, 1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(column(m.elem, 2), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(column(m.elem, 3), (std::vector<int>{2, 5, 3}));
}

TEST_F(AdcircGrid, WriteThenReadRoundTripsToTenDecimals) {
  // The strip far from the world origin, in projected coordinates [m]: the origin takes the
  // large part, the nodes keep their metres.
  Mesh m = strip();
  m.x0 = 412345.6875;
  m.y0 = 4012345.5;
  m.z(4) = -0.0001234f;  // a small depth keeps its leading digits
  const std::string file = dir.file("out.grd");
  grid_write_adcirc(file, "Strip of four triangles", m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem);

  std::vector<std::string> lines = tavtest::split_lines(tavtest::read_file(file));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Strip of four triangles");
  EXPECT_EQ(lines[1], "     4     6");
  EXPECT_EQ(lines[2], "     1    412345.6875000000   4012345.5000000000        10.0000000000");
  EXPECT_EQ(lines[6], "     5    412346.6875000000   4012346.5000000000        50.0000000000");
  EXPECT_EQ(lines[8], "     1   3      1      2      5");

  Mesh r = read(file);
  EXPECT_EQ(r.ne, m.ne);
  EXPECT_EQ(r.np, m.np);
  // The lower-left node is the origin again; ten decimals bring every value back bit for bit.
  EXPECT_EQ(r.x0, m.x0);
  EXPECT_EQ(r.y0, m.y0);
  EXPECT_EQ(values(r.x), values(m.x));
  EXPECT_EQ(values(r.y), values(m.y));
  EXPECT_EQ(values(r.z), values(m.z));
  for (int e = 1; e <= m.ne; ++e) EXPECT_EQ(column(r.elem, e), column(m.elem, e));
}

TEST_F(AdcircGrid, NodesFarFromTheWorldOriginKeepTheirSpacing) {
  // Nodes 5 m apart at a northing of 6,000 km: in world coordinates a single-precision value
  // would resolve only 0.5 m there.
  const std::string file = dir.write("far.14",
                                     "far\n1 3\n"
                                     "1 500000.123 6000000.456 2\n"
                                     "2 500005.123 6000000.456 2\n"
                                     "3 500000.123 6000005.457 2\n"
                                     "1 3 1 2 3\n");
  Mesh m = read(file);
  EXPECT_DOUBLE_EQ(m.x0, 500000.123);
  EXPECT_DOUBLE_EQ(m.y0, 6000000.456);
  EXPECT_NEAR(m.x(2), 5.0, 1e-6);
  EXPECT_NEAR(m.y(3), 5.001, 1e-6);
  EXPECT_EQ(m.x(1), 0.0f);
  // The subset box is in world coordinates.
  int ne = 0, np = 0;
  Array1<real> x, y, z;
  Array2<int> elem;
  Array1<int> nodelist;
  grid_adcirc_subset(m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem, 500004.0, 500006.0, 6000000.0, 6000001.0, ne,
                     np, x, y, z, elem, nodelist);
  EXPECT_EQ(ne, 1);
  EXPECT_EQ(values(nodelist), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(x), values(m.x));
  grid_adcirc_subset(m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem, 4.0, 6.0, 0.0, 1.0, ne, np, x, y, z, elem,
                     nodelist);
  EXPECT_EQ(ne, 0) << "a box in relative coordinates finds nothing";
}

TEST_F(AdcircGrid, CountsThatFillTheirFieldsStillReadApart) {
  // 100000 nodes fill the six columns of the count: a blank keeps the two counts apart.
  Mesh m;
  m.np = 100000;
  m.ne = 1;
  m.x.resize(m.np);
  m.y.resize(m.np);
  m.z.resize(m.np);
  for (int i = 1; i <= m.np; ++i) m.x(i) = static_cast<real>(i);
  m.elem.resize(3, 1);
  m.elem(1, 1) = 1;
  m.elem(2, 1) = 99999;
  m.elem(3, 1) = 100000;
  const std::string file = dir.file("big.grd");
  grid_write_adcirc(file, "big", m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem);
  std::vector<std::string> lines = tavtest::split_lines(tavtest::read_file(file));
  EXPECT_EQ(lines[1], "     1 100000");
  EXPECT_EQ(lines.back(), "     1   3      1  99999 100000");
  Mesh r = read(file);
  EXPECT_EQ(r.np, 100000);
  EXPECT_EQ(r.x0 + r.x(100000), 100000.0);
  EXPECT_EQ(column(r.elem, 1), (std::vector<int>{1, 99999, 100000}));
}

TEST_F(AdcircGrid, SubsetKeepsElementsTouchingTheBoxRenumbered) {
  const Mesh m = strip();
  struct Case {
    double xmin, xmax, ymin, ymax;
    std::vector<int> nodelist;
    std::vector<std::vector<int>> elems;
  };
  const std::array<Case, 4> cases{{
      // Around node 3 alone: its one triangle with all three nodes, renumbered 1..3.
      {1.9, 2.1, -0.1, 0.1, {2, 3, 6}, {{1, 2, 3}}},
      // No node inside: nothing kept.
      {5, 6, 5, 6, {}, {}},
      // Node 6 lies on the corner of the box: it counts as inside.
      {2, 3, 1, 2, {2, 3, 5, 6}, {{1, 2, 4}, {1, 4, 3}}},
      // Node 5 keeps every triangle around it, and nodes outside the box with them.
      {0.9, 1.1, 0.9, 1.1, {1, 2, 4, 5, 6}, {{1, 2, 4}, {1, 4, 3}, {2, 5, 4}}},
  }};
  for (const Case& c : cases) {
    int ne = -1, np = -1;
    Array1<real> x, y, z;
    Array2<int> elem;
    Array1<int> nodelist;
    grid_adcirc_subset(m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem, c.xmin, c.xmax, c.ymin, c.ymax, ne, np, x, y, z, elem,
                       nodelist);
    EXPECT_EQ(np, static_cast<int>(c.nodelist.size())) << c.xmin;
    EXPECT_EQ(ne, static_cast<int>(c.elems.size())) << c.xmin;
    EXPECT_EQ(values(nodelist), c.nodelist) << c.xmin;
    for (int e = 1; e <= ne; ++e) EXPECT_EQ(column(elem, e), c.elems[static_cast<std::size_t>(e - 1)]) << c.xmin;
    // Coordinates follow their nodes.
    for (int l = 1; l <= np; ++l) {
      EXPECT_EQ(x(l), m.x(nodelist(l)));
      EXPECT_EQ(y(l), m.y(nodelist(l)));
      EXPECT_EQ(z(l), m.z(nodelist(l)));
    }
  }
}

TEST_F(AdcircGrid, BadFilesStopWithTheLine) {
  const std::string head = "mesh\n2 4\n1 0 0 1\n2 1 0 1\n3 1 1 1\n4 0 1 1\n";
  struct Case {
    std::string text;
    std::vector<std::string> expected;  // console lines after "ERROR: "
  };
  const std::vector<Case> cases{
      {head + "1 3 1 2 3\n3 3 1 3 4\n", {"Problem reading ADCIRC grid connectivity at", "  Element: 2"}},
      {head + "1 3 1 2 3\n2 3 1 3 9\n",
       {"Problem reading ADCIRC grid file:", "  Element 2: node 9 is outside the nodes 1 to 4", "  Line 8: 2 3 1 3 9"}},
      {head + "1 3 0 2 3\n2 3 1 3 4\n",
       {"Problem reading ADCIRC grid file:", "  Element 1: node 0 is outside the nodes 1 to 4", "  Line 7: 1 3 0 2 3"}},
      {head + "1 3 1 2 3\n", {"Problem reading ADCIRC grid file:", "  The file ends before element 2 of 2"}},
      {"mesh\n2 4\n1 0 0 1\n2 east 0 1\n",
       {"Problem reading ADCIRC grid file:", "  Could not read node 2 of 4", "  Line 4: 2 east 0 1"}},
      {"mesh\n-1 4\n", {"Problem reading ADCIRC grid file:", "  Invalid counts: -1 elements, 4 nodes"}},
      {"", {"Problem reading ADCIRC grid file:", "  The file is empty"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string file = dir.write("bad" + std::to_string(i) + ".14", cases[i].text);
    tavtest::Console con;
    EXPECT_THROW(read(file), FatalError) << i;
    std::string out = con.text();
    for (const std::string& line : cases[i].expected)
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << i << ": " << line << "\n" << out;
    if (cases[i].expected[0].rfind("Problem reading ADCIRC grid file:", 0) == 0) {
      EXPECT_NE(out.find("\n" + file + "\n"), std::string::npos) << out;
    }
  }
  const std::string missing = dir.file("none.14");
  tavtest::Console con;
  EXPECT_THROW(read(missing), FatalError);
  EXPECT_EQ(con.text(), "\nERROR: Could not find ADCIRC grid file:\n" + missing + "\n");
}

TEST_F(AdcircGrid, SubsetRefusesNodeNumbersOutsideTheMesh) {
  Mesh m = strip();
  m.elem(2, 3) = 7;
  int ne = 0, np = 0;
  Array1<real> x, y, z;
  Array2<int> elem;
  Array1<int> nodelist;
  tavtest::Console con;
  EXPECT_THROW(grid_adcirc_subset(m.ne, m.np, m.x0, m.y0, m.x, m.y, m.z, m.elem, 0, 3, 0, 3, ne, np, x, y, z, elem, nodelist),
               FatalError);
  EXPECT_NE(con.text().find("element 3 refers to node 7"), std::string::npos) << con.text();
}

TEST(ProjFill, SetsEveryCodeButTheZone) {
  ProjRec rec;
  rec.hzone = 3104;
  proj_fill(-1, rec);
  EXPECT_EQ((std::array<int, 6>{rec.hdatum, rec.hproj, rec.hunits, rec.vdatum, rec.vunits, rec.hzone}),
            (std::array<int, 6>{-1, -1, -1, -1, -1, 3104}));
  EXPECT_EQ(rec.voffset, -1.0f);
}
