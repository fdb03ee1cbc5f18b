#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/grid_fixture.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_print.hpp"
#include "grid/grid_vars.hpp"
#include "grid/mesh_fixture.hpp"
#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "support/testutil.hpp"

using namespace tav;
using gridtest::Mesh;
using gridtest::MeshTest;

namespace {

using Ids = std::vector<int>;

TEST_F(MeshTest, TwoTrianglesGetOneGhostPerOuterEdge) {
  read(gridtest::two_triangles());
  EXPECT_EQ(grid.ncells, 2);
  EXPECT_EQ(grid.ncellpoly, 2);
  EXPECT_EQ(grid.nnodes, 4);
  EXPECT_EQ(grid.ncellsfull, 4);  // datasets of a mesh are node values
  EXPECT_EQ(grid.nmaxfaces, 3);
  EXPECT_EQ(grid.nmaxcellsnode, 4);  // nodes 1 and 3: both cells and two ghosts
  ASSERT_EQ(grid.ncellsD, 6);
  // Cell 1 (1,2,3): faces (1,2), (2,3) open, (3,1) shared. Cell 2 (1,3,4): (1,3) shared.
  EXPECT_EQ(faces(1), (Ids{3, 4, 2}));
  EXPECT_EQ(faces(2), (Ids{1, 5, 6}));
  // Ghosts in the order cell 1 faces, cell 2 faces: each stands on its face, one face back.
  const std::vector<Ids> ghost_nodes{{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  const Ids owner{1, 1, 2, 2}, face{1, 2, 2, 3};
  for (int g = 3; g <= 6; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(grid.ncface(g), 1);
    EXPECT_EQ(nodes(g), ghost_nodes[static_cast<std::size_t>(g - 3)]);
    EXPECT_EQ(grid.cell2cell(1, g), owner[static_cast<std::size_t>(g - 3)]);
    EXPECT_EQ(grid.geom_kback(1, g), face[static_cast<std::size_t>(g - 3)]);
  }
  // The back index leads every face home, ghosts included.
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k)
      EXPECT_EQ(grid.cell2cell(grid.geom_kback(k, i), grid.cell2cell(k, i)), i) << i << " " << k;
  // Node 1 is shared by both cells and the ghosts of edges (1,2) and (4,1), in increasing id.
  EXPECT_EQ(grid.nncell(1), 4);
  EXPECT_EQ((Ids{grid.node2cell(1, 1), grid.node2cell(2, 1), grid.node2cell(3, 1), grid.node2cell(4, 1)}),
            (Ids{1, 2, 3, 6}));
  // Node cards give the elevation with its sign turned: depth 1 is elevation -1.
  EXPECT_FLOAT_EQ(grid.znode(3), -1.0f);
}

TEST_F(MeshTest, NodeStringGhostsComeFirst) {
  Mesh m = gridtest::two_triangles();
  m.strings = {{1, 2, 3}};
  read(m);
  ASSERT_EQ(grid.ncellsD, 6);
  ASSERT_EQ(grid.nnodestr, 1);
  EXPECT_EQ(grid.nodestr[0].nnodes, 3);
  EXPECT_EQ(grid.nodestr[0].nodes(3), 3);  // stored positive
  // The string's two segments are ghosts 3 and 4; the other outer edges get 5 and 6.
  EXPECT_EQ(faces(1), (Ids{3, 4, 2}));
  EXPECT_EQ(faces(2), (Ids{1, 5, 6}));
  EXPECT_EQ(nodes(3), (Ids{1, 2}));
  EXPECT_EQ(nodes(4), (Ids{2, 3}));
  EXPECT_EQ(nodes(5), (Ids{3, 4}));
}

TEST_F(MeshTest, MixedElementsKeepUnusedFaceSlotsEmpty) {
  read(gridtest::skewed_square());
  EXPECT_EQ(grid.nmaxfaces, 4);
  EXPECT_EQ(grid.ncells, 5);
  EXPECT_EQ(grid.ncface(1), 4);
  EXPECT_EQ(grid.ncface(4), 3);
  EXPECT_EQ(grid.cell2node(4, 4), 0);
  EXPECT_EQ(grid.cell2cell(4, 4), 0);
  // Eight outer edges, eight ghosts.
  EXPECT_EQ(grid.ncellsD, 13);
  // The two triangles share the edge (5,9); the quads link around the centre node 5.
  EXPECT_EQ(faces(4), (Ids{2, 9 + 3, 5}));
  EXPECT_EQ(faces(5), (Ids{4, 13, 3}));
}

TEST_F(MeshTest, OtherLinesAreSkipped) {
  const std::string text =
      "MESH2D\n# a comment\nMESHNAME \"x\"\nNUM_MATERIALS_PER_ELEM 1\n"
      "E3T 1 1 2 3 1\nMAT 1 \"sand\"\nND 1 0 0 5.0\nND 2 1 0 5\nND 3 0 1 5\nnd 4 9 9 9\ne3t 2 1 2 3\n";
  read_text(text);
  EXPECT_EQ(grid.ncells, 1);
  EXPECT_EQ(grid.nnodes, 3);
  EXPECT_EQ(grid.ncellsD, 4);
  EXPECT_FLOAT_EQ(grid.znode(1), -5.0f);
}

TEST_F(MeshTest, NodeCardsOutOfOrderAreStoredUnderTheirIdsWithoutWaiting) {
  tavtest::Console c("typed ahead\n");
  read_text("E3T 1 1 2 3\nND 2 1 0 0\nND 1 0 0 0\nND 3 0 1 0\n");
  EXPECT_FLOAT_EQ(grid.xnode(2), 1.0f);
  EXPECT_FLOAT_EQ(grid.xnode(1), 0.0f);
  const std::string out = c.text();
  EXPECT_NE(out.find(" 2 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 1 2\n"), std::string::npos) << out;
  // The reader asked the console for nothing: what was typed ahead is still there.
  std::string line;
  ASSERT_TRUE(console_read_line(line));
  EXPECT_EQ(line, "typed ahead");
}

TEST_F(MeshTest, LongNodeStringsContinueOnFurtherLines) {
  struct Case {
    int nodes;  // along the bottom edge of a strip of 11 cells
  };
  for (Case c : {Case{10}, Case{11}, Case{12}}) {
    SCOPED_TRACE(c.nodes);
    reset_grid();
    Mesh m = gridtest::strip(11);
    Ids s;
    for (int j = 1; j <= c.nodes; ++j) s.push_back(j);
    m.strings = {s};
    read(m);
    ASSERT_EQ(grid.nnodestr, 1);
    ASSERT_EQ(grid.nodestr[0].nnodes, c.nodes);
    for (int j = 1; j <= c.nodes; ++j) EXPECT_EQ(grid.nodestr[0].nodes(j), j);
    // The string's segments are the first ghosts and close the bottom faces of cells 1..n-1.
    for (int j = 1; j < c.nodes; ++j) EXPECT_EQ(grid.cell2cell(1, j), 11 + j);
  }
}

TEST_F(MeshTest, ReadThroughTheGridCardsAndPrinted) {
  dir.write("bay.2dm", gridtest::mesh_text(gridtest::skewed_square()));
  CardFile cf;
  offer_cards(cf, "GRID_FILE bay.2dm\nOUTPUT_ASCII_INPUT ON\n");
  EXPECT_EQ(grid.settings.type, 2);
  grid_read();
  grid_init();
  grid_print();
  const std::string out = con.text();
  EXPECT_NE(out.find("  Grid File:                    bay.2dm"), std::string::npos) << out;
  EXPECT_NE(out.find("  Total cells:                      13"), std::string::npos) << out;
  EXPECT_NE(out.find("  Active cells:                      5"), std::string::npos) << out;
  EXPECT_NE(out.find("  Telescoping:                  OFF"), std::string::npos);
  EXPECT_EQ(out.find("Orientation"), std::string::npos);
  EXPECT_EQ(out.find("Depth Dataset"), std::string::npos);
  // The text echo exists for Cartesian grids only: reported, nothing written.
  EXPECT_NE(out.find("Writing ASCII grid file"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("case_grid.cart")));
}

TEST_F(MeshTest, ConnectivityTablesFollowTheirCards) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    reset_grid();
    out.settings.cell2cell = out.settings.cell2node = out.settings.node2cell = on;
    Mesh m = gridtest::two_triangles();
    m.strings = {{1, 2, 3}};
    read(m);
    const std::string c2c = dir.file("case_cell2cell.txt"), c2n = dir.file("case_cell2node.txt"),
                      n2c = dir.file("case_node2cell.txt");
    ASSERT_EQ(std::filesystem::exists(c2c), on);
    ASSERT_EQ(std::filesystem::exists(c2n), on);
    ASSERT_EQ(std::filesystem::exists(n2c), on);
    if (!on) continue;
    const auto cc = tavtest::split_lines(tavtest::read_file(c2c));
    ASSERT_EQ(cc.size(), 7u);
    EXPECT_EQ(cc[0], " i,(cell2cell(j,i),j=1,ncface(i))");
    EXPECT_EQ(cc[1], " 1 3 4 2");
    EXPECT_EQ(cc[6], " 6 2");
    const auto cn = tavtest::split_lines(tavtest::read_file(c2n));
    ASSERT_EQ(cn.size(), 7u);
    EXPECT_EQ(cn[2], " 2 1 3 4");
    EXPECT_EQ(cn[3], " 3 1 2");  // a ghost: its id and its two nodes
    // The node table left behind is the one with every ghost: node 4 in cells 2, 5 and 6.
    const auto nc = tavtest::split_lines(tavtest::read_file(n2c));
    ASSERT_EQ(nc.size(), 5u);
    EXPECT_EQ(nc[0], " j,(node2cell(i,j),i=1,nncell(j))");
    EXPECT_EQ(nc[4], "     4       2       5       6");
    std::filesystem::remove(c2c);
    std::filesystem::remove(c2n);
    std::filesystem::remove(n2c);
  }
}

// Bad meshes: each stops the run with a message naming the file, the card and the id.
struct BadMesh {
  const char* name;
  std::string text;
  std::vector<std::string> expect;  // texts the console must show
};

std::string fan(int n) {
  // n triangles around node 1 at the origin: node 1 is in n cells.
  std::ostringstream s;
  s << "ND 1 0 0 1\n";
  for (int k = 0; k < n; ++k) {
    const double a = 6.283185307179586 * k / n;
    s << "ND " << k + 2 << " " << 10 * std::cos(a) << " " << 10 * std::sin(a) << " 1\n";
  }
  for (int k = 0; k < n; ++k) s << "E3T " << k + 1 << " 1 " << k + 2 << " " << (k + 1) % n + 2 << "\n";
  return s.str();
}

std::string long_string() {
  std::ostringstream s;
  s << "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 0 0\nND 3 0 1 0\n";
  for (int j = 0; j < 1001; ++j) {
    if (j % 10 == 0) s << (j ? "\nNS" : "NS");
    s << " " << (j == 1000 ? -(j % 3 + 1) : j % 3 + 1);
  }
  s << "\n";
  return s.str();
}

const std::string kNodes = "ND 1 0 0 0\nND 2 1 0 0\nND 3 0 1 0\nND 4 1 1 0\n";

TEST_F(MeshTest, BadInputIsReportedByFileCardAndId) {
  const std::vector<BadMesh> cases{
      {"element id beyond the element count", "E3T 5 1 2 3\nE3T 2 2 4 3\n" + kNodes,
       {"Element id out of range", "Card: E3T", "Element: 5"}},
      {"element id used twice", "E3T 1 1 2 3\nE3T 1 2 4 3\n" + kNodes, {"Element id used twice", "Element: 1"}},
      {"element node beyond the node count", "E3T 1 1 2 3\nE3T 2 2 9 3\n" + kNodes,
       {"Node id out of range", "Card: E3T", "Element: 2", "Node: 9"}},
      {"node card id beyond the node count", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 0 0\nND 7 0 1 0\n",
       {"Node id out of range", "Card: ND", "Node: 7"}},
      {"repeated node in an element", "E4Q 1 1 2 4 2\n" + kNodes,
       {"Element with a repeated node", "Card: E4Q", "Element: 1", "Node: 2"}},
      {"collinear triangle", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 1 0\nND 3 2 2 0\n",
       {"Degenerate element", "Card: E3T", "Element: 1", "collinear"}},
      {"coinciding nodes", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 0 0\nND 3 1 0 0\n",
       {"Degenerate element", "Element: 1", "coincide"}},
      {"crossing quadrilateral", "E4Q 1 1 2 3 4\nND 1 0 0 0\nND 2 1 1 0\nND 3 1 0 0\nND 4 0 1 0\n",
       {"Degenerate element", "Card: E4Q", "Element: 1"}},
      {"unreadable element line", "E3T 1 1 2 3\nE3T 2 2 x 3\n" + kNodes,
       {"Could not read 2dm file line", "Line: 2", "E3T 2 2 x 3"}},
      {"unreadable node line", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 0\nND 3 0 1 0\n",
       {"Could not read 2dm file line", "Line: 3"}},
      {"node string over 1000 nodes", long_string(), {"Node string too long", "Card: NS", "1000"}},
      {"node string without its end", "E3T 1 1 2 3\n" + kNodes + "NS 1 2 3\n",
       {"Node string without a negative end node", "Card: NS"}},
      {"node string naming no node", "E3T 1 1 2 3\n" + kNodes + "NS 1 -8\n",
       {"Node id out of range", "Card: NS", "Node: 8"}},
      {"unsupported element kind", "E4R 1 1 2 4 3\n" + kNodes, {"Unsupported element card", "Card: E4R"}},
      {"node string through the interior", "E3T 1 1 2 3\nE3T 2 2 4 3\n" + kNodes + "NS 1 -2\nNS 4 2 -3\n",
       {"Node string runs through the interior", "Node string: 2 (card NS at line 8)", "First node: 4  Last node: 3",
        "between active cells 1 and 2"}},
      {"no elements", kNodes, {"No mesh in 2dm file", "Elements: 0"}},
      {"only six-node triangles", "E6T 1 1 2 3 4 5 6\nE6T 2 1 2 3 4 5 6\nE2L 3 1 2\n" + kNodes,
       {"No mesh in 2dm file", "Elements: 0", "Element cards not read: E6T 2, E2L 1", "Only E3T and E4Q"}},
      {"element ids counting skipped kinds", "E2L 1 1 2\nE3T 2 1 2 3\n" + kNodes,
       {"Element id out of range", "Element: 2", "Elements in the file: 1", "Element cards not read: E2L 1"}},
  };
  for (const BadMesh& c : cases) {
    SCOPED_TRACE(c.name);
    reset_grid();
    const std::string text = fatal_text([&] { read_text(c.text); });
    EXPECT_NE(text.find("ERROR: "), std::string::npos) << text;
    EXPECT_NE(text.find("mesh.2dm"), std::string::npos) << text;
    for (const std::string& e : c.expect) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
  }
}

TEST_F(MeshTest, AMissingFileIsNamed) {
  grid.settings.file = dir.file("nowhere.2dm");
  const std::string text = fatal_text([] { grid_read_2dm(); });
  EXPECT_NE(text.find("ERROR: Could not open 2dm file:"), std::string::npos) << text;
  EXPECT_NE(text.find("nowhere.2dm"), std::string::npos);
}

TEST_F(MeshTest, ManyCellsAtANodeAreAllowed) {
  // n triangles round an interior node: the node-to-cell table is as wide as that node needs,
  // and every triangle that touches cell 1 only at the centre is in its extended stencil.
  for (int n : {8, 9, 12, 16}) {
    SCOPED_TRACE(n);
    reset_grid();
    read_text(fan(n));
    EXPECT_EQ(grid.nncell(1), n);
    EXPECT_EQ(grid.nmaxcellsnode, n);
    EXPECT_EQ(grid.ncellsD, 2 * n);
    grid_init();
    std::vector<int> s;
    for (int q = 1; q <= grid.geom_nsten(1); ++q)
      if (grid.geom_isten(q, 1) <= grid.ncells) s.push_back(grid.geom_isten(q, 1));
    std::sort(s.begin(), s.end());
    Ids others;
    for (int c = 3; c < n; ++c) others.push_back(c);  // all but cell 1 and its neighbours 2 and n
    EXPECT_EQ(s, others);
    for (int i = 1; i <= grid.ncellsD; ++i) EXPECT_LE(grid.geom_nsten(i), grid.nmaxcell2);
  }
  EXPECT_EQ(con.text().find("WARNING"), std::string::npos) << con.text();
}

TEST_F(MeshTest, SkippedElementKindsAreNamedOnce) {
  read_text("E3T 1 1 2 3\nE6T 2 1 2 3 4 1 2\nE2L 3 1 2\nE2L 4 2 3\nE3L 5 1 2 3\n" + kNodes);
  EXPECT_EQ(grid.ncells, 1);
  const std::string out = con.text();
  EXPECT_NE(out.find("WARNING: Element cards not read in 2dm file: "), std::string::npos) << out;
  EXPECT_NE(out.find("  Skipped: E6T 1, E2L 2, E3L 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING", out.find("WARNING") + 1), std::string::npos) << out;
}

}  // namespace
