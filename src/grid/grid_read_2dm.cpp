#include "grid/grid_read_2dm.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/fixfmt.hpp"
#include "grid/geom_tests.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"

namespace tav {

namespace {

constexpr int kMaxStringNodes = 1000;  // longest node string

// Element cards of kinds the reader does not take (higher-order and line elements): counted so
// that a mesh made of them is named for what it holds.
constexpr std::array<const char*, 5> kSkippedKinds{"E6T", "E8Q", "E9Q", "E2L", "E3L"};

// What the first pass learns besides the grid counts.
struct MeshCount {
  int nghost = 0;                    // node-string ghost cells
  std::vector<int> string_line;      // first line of each node string
  std::array<int, kSkippedKinds.size()> skipped{};  // element cards not read, by kind
};

// A fatal error from lines of which some may be left empty: the empty ones are dropped.
[[noreturn]] void fail(const std::vector<std::string>& lines) {
  std::vector<std::string_view> v;
  for (const std::string& l : lines)
    if (!l.empty()) v.emplace_back(l);
  diag_print_error_lines(v);
}

// The skipped element kinds and their counts, as "E6T 6, E2L 3"; empty when none was met.
std::string skipped_list(const MeshCount& mc) {
  std::string s;
  for (std::size_t k = 0; k < kSkippedKinds.size(); ++k)
    if (mc.skipped[k] > 0) s += (s.empty() ? "" : ", ") + std::string(kSkippedKinds[k]) + " " + free_int(mc.skipped[k]);
  return s;
}

std::string line_label(int n) { return "  Line: " + free_int(n); }

// First word of a line: the card name; empty for a blank line.
std::string card_of(const std::string& line) {
  std::string card;
  ListReader r(line);
  r.text(card, 37);
  return card;
}

[[noreturn]] void unreadable(const std::string& file, int line_no, const std::string& line) {
  diag_print_error("Could not read 2dm file line: ", file, line_label(line_no), "  Text: " + rtrim(line));
}

// Reads one node string from its first "NS" line on: ten ids a line after the card name, the
// string ending at the first negative id after its first. Continuation lines are consumed.
NodeStrRec read_node_string(CardFile& cf, std::string line, const std::string& file) {
  std::vector<int> ids;
  const int first_line = cf.line_number();
  for (;;) {
    ListReader r(line);
    std::string name;
    r.text(name, 37);  // the card name of a continuation line is not compared
    int on_line = 0;
    bool ended = false;
    while (on_line < 10) {
      int v = INT_MIN;
      r(v);
      if (r.status() == kReadBad) unreadable(file, cf.line_number(), line);
      if (!r.ok() || v == INT_MIN) break;
      ++on_line;
      if (!ids.empty() && v < 0) {
        ids.push_back(-v);
        ended = true;
      } else {
        ids.push_back(v);
      }
      if (static_cast<int>(ids.size()) > kMaxStringNodes)
        diag_print_error("Node string too long in 2dm file: ", file, "  Card: NS", line_label(first_line),
                         "  A node string may have at most " + free_int(kMaxStringNodes) + " nodes");
      if (ended) break;
    }
    if (ended) break;
    // Only the last line of a string may hold fewer than ten ids, and it ends with a negative id.
    if (on_line < 10 || !cf.read_line(line))
      diag_print_error("Node string without a negative end node in 2dm file: ", file, "  Card: NS",
                       line_label(first_line), "  Last line read: " + free_int(cf.line_number()));
  }
  NodeStrRec rec;
  rec.nnodes = static_cast<int>(ids.size());
  rec.nodes.resize(rec.nnodes);
  for (int j = 1; j <= rec.nnodes; ++j) rec.nodes(j) = ids[static_cast<std::size_t>(j - 1)];
  return rec;
}

// First pass: counts of cells, nodes and ghost cells; the node strings in full.
void count_pass(CardFile& cf, const std::string& file, MeshCount& mc) {
  std::string line;
  while (cf.read_line(line)) {
    const std::string card = card_of(line);
    if (card == "E3T" || card == "E4Q") {
      ++grid.ncellpoly;
      if (card == "E4Q") grid.nmaxfaces = std::max(grid.nmaxfaces, 4);
    } else if (card == "E4R" || card == "E5J") {
      // Cells of these kinds would carry no nodes and so no geometry.
      diag_print_error("Unsupported element card in 2dm file: ", file, "  Card: " + card,
                       line_label(cf.line_number()), "  Only E3T and E4Q elements are read");
    } else if (card == "ND") {
      ++grid.nnodes;
    } else if (card == "NS") {
      mc.string_line.push_back(cf.line_number());
      grid.nodestr.push_back(read_node_string(cf, line, file));
      ++grid.nnodestr;
      mc.nghost += grid.nodestr.back().nnodes - 1;
    } else {
      for (std::size_t k = 0; k < kSkippedKinds.size(); ++k)
        if (card == kSkippedKinds[k]) ++mc.skipped[k];
    }
  }
}

// Second pass: element nodes and node coordinates.
void fill_pass(CardFile& cf, const std::string& file, const MeshCount& mc, std::vector<double>& xw,
               std::vector<double>& yw) {
  std::vector<char> cell_seen(static_cast<std::size_t>(grid.ncells) + 1, 0);
  std::vector<char> node_seen(static_cast<std::size_t>(grid.nnodes) + 1, 0);
  std::string line;
  int node_count = 0;
  while (cf.read_line(line)) {
    const std::string card = card_of(line);
    const int ln = cf.line_number();
    if (card == "E3T" || card == "E4Q") {
      const int nn = card == "E3T" ? 3 : 4;
      std::array<int, 4> nodes{};
      int e = 0;
      std::string name;
      ListReader r(line);
      r.text(name, 37)(e);
      for (int k = 0; k < nn; ++k) r(nodes[static_cast<std::size_t>(k)]);
      if (!r.ok()) unreadable(file, ln, line);
      if (e < 1 || e > grid.ncells) {
        // Element ids count the elements that are read; skipped kinds may hold the missing ids.
        const std::string skipped = skipped_list(mc);
        fail({"Element id out of range in 2dm file: ", file, "  Card: " + card, line_label(ln),
              "  Element: " + free_int(e), "  Elements in the file: " + free_int(grid.ncells),
              skipped.empty() ? std::string() : "  Element cards not read: " + skipped});
      }
      if (cell_seen[static_cast<std::size_t>(e)])
        diag_print_error("Element id used twice in 2dm file: ", file, "  Card: " + card, line_label(ln),
                         "  Element: " + free_int(e));
      cell_seen[static_cast<std::size_t>(e)] = 1;
      for (int k = 0; k < nn; ++k) {
        const int d = nodes[static_cast<std::size_t>(k)];
        if (d < 1 || d > grid.nnodes)
          diag_print_error("Node id out of range in 2dm file: ", file, "  Card: " + card, line_label(ln),
                           "  Element: " + free_int(e), "  Node: " + free_int(d),
                           "  Nodes in the file: " + free_int(grid.nnodes));
        for (int m = 0; m < k; ++m)
          if (nodes[static_cast<std::size_t>(m)] == d)
            diag_print_error("Element with a repeated node in 2dm file: ", file, "  Card: " + card, line_label(ln),
                             "  Element: " + free_int(e), "  Node: " + free_int(d));
        grid.cell2node(k + 1, e) = d;
      }
      grid.ncface(e) = nn;
    } else if (card == "ND") {
      int d = 0;
      double x = 0.0, y = 0.0;  // world coordinates, kept whole until the mesh origin is known
      real z = 0.0f;
      std::string name;
      ListReader r(line);
      r.text(name, 37)(d)(x)(y)(z);
      if (!r.ok()) unreadable(file, ln, line);
      ++node_count;
      // Nodes out of order are read under their own ids; the line tells the user.
      if (d != node_count) console_free(free_int(d) + " " + free_int(node_count));
      if (d < 1 || d > grid.nnodes)
        diag_print_error("Node id out of range in 2dm file: ", file, "  Card: ND", line_label(ln),
                         "  Node: " + free_int(d), "  Nodes in the file: " + free_int(grid.nnodes));
      if (node_seen[static_cast<std::size_t>(d)])
        diag_print_error("Node id used twice in 2dm file: ", file, "  Card: ND", line_label(ln),
                         "  Node: " + free_int(d));
      node_seen[static_cast<std::size_t>(d)] = 1;
      xw[static_cast<std::size_t>(d)] = x;
      yw[static_cast<std::size_t>(d)] = y;
      grid.znode(d) = -z;
    }
  }
}

// The mesh origin is the lower-left corner of the nodes' extent; nodes are stored relative to
// it, so that single-precision geometry works on small numbers however far out the mesh lies.
void set_origin(const std::string& file, const std::vector<double>& xw, const std::vector<double>& yw) {
  double x0 = xw[1], y0 = yw[1];
  for (int d = 2; d <= grid.nnodes; ++d) {
    x0 = std::min(x0, xw[static_cast<std::size_t>(d)]);
    y0 = std::min(y0, yw[static_cast<std::size_t>(d)]);
  }
  grid.xorigin = x0;
  grid.yorigin = y0;
  for (int d = 1; d <= grid.nnodes; ++d) {
    const double dx = xw[static_cast<std::size_t>(d)] - x0, dy = yw[static_cast<std::size_t>(d)] - y0;
    grid.xnode(d) = static_cast<real>(dx);
    grid.ynode(d) = static_cast<real>(dy);
    if (!std::isfinite(grid.xnode(d)) || !std::isfinite(grid.ynode(d)))
      diag_print_error("Node coordinates out of range in 2dm file: ", file, "  Card: ND", "  Node: " + free_int(d),
                       fmt::format("  Distance from the lowest x and y: {} {}", dx, dy));
  }
}

// Every element must be a proper polygon: no coinciding corners, no collinear corners, no
// crossing edges. Such cells would give zero face lengths or areas and so non-finite geometry.
void check_elements(const std::string& file) {
  std::array<real, 4> xs{}, ys{};
  for (int i = 1; i <= grid.ncells; ++i) {
    const int n = grid.ncface(i);
    real xmin = grid.xnode(grid.cell2node(1, i)), ymin = grid.ynode(grid.cell2node(1, i));
    for (int k = 2; k <= n; ++k) {
      xmin = std::min(xmin, grid.xnode(grid.cell2node(k, i)));
      ymin = std::min(ymin, grid.ynode(grid.cell2node(k, i)));
    }
    for (int k = 1; k <= n; ++k) {
      xs[static_cast<std::size_t>(k - 1)] = grid.xnode(grid.cell2node(k, i)) - xmin;
      ys[static_cast<std::size_t>(k - 1)] = grid.ynode(grid.cell2node(k, i)) - ymin;
    }
    real lmax = 0.0f, lmin = 3.4028235e38f;
    int positive = 0, negative = 0;
    for (int k = 0; k < n; ++k) {
      const int k1 = (k + 1) % n, k2 = (k + 2) % n;
      const real ex = xs[static_cast<std::size_t>(k1)] - xs[static_cast<std::size_t>(k)];
      const real ey = ys[static_cast<std::size_t>(k1)] - ys[static_cast<std::size_t>(k)];
      const real l = std::sqrt(ex * ex + ey * ey);
      lmax = std::max(lmax, l);
      lmin = std::min(lmin, l);
      const real fx = xs[static_cast<std::size_t>(k2)] - xs[static_cast<std::size_t>(k1)];
      const real fy = ys[static_cast<std::size_t>(k2)] - ys[static_cast<std::size_t>(k1)];
      const real turn = ex * fy - ey * fx;
      if (turn > 0.0f) ++positive;
      if (turn < 0.0f) ++negative;
    }
    const real area = geom_poly_area(n, xs, ys);
    const char* why = nullptr;
    if (!(lmin > 1e-6f * lmax)) why = "  Two of its nodes coincide";
    else if (positive == 2 && negative == 2) why = "  Its edges cross";
    else if (!(area > 1e-6f * lmax * lmax)) why = "  Its nodes are collinear";
    if (why)
      diag_print_error("Degenerate element in 2dm file: ", file, n == 3 ? "  Card: E3T" : "  Card: E4Q",
                       "  Element: " + free_int(i), why);
  }
}

void check_node_strings(const std::string& file) {
  int s = 0;
  for (const NodeStrRec& rec : grid.nodestr) {
    ++s;
    for (int j = 1; j <= rec.nnodes; ++j) {
      const int d = rec.nodes(j);
      if (d < 1 || d > grid.nnodes)
        diag_print_error("Node id out of range in 2dm file: ", file, "  Card: NS", "  Node string: " + free_int(s),
                         "  Node: " + free_int(d), "  Nodes in the file: " + free_int(grid.nnodes));
      // A segment from a node to itself stands on no face.
      if (j > 1 && rec.nodes(j - 1) == d)
        diag_print_error("Node string with a repeated node in 2dm file: ", file, "  Card: NS",
                         "  Node string: " + free_int(s), "  Node: " + free_int(d));
    }
  }
}

// A node string along an interior edge stands between two active cells: its ghost cell would
// take the place of a neighbour that exists. Such strings (observation or control lines) are
// not boundaries, and the run cannot use them. Needs node2cell of the active cells.
void check_interior_strings(const std::string& file, const MeshCount& mc) {
  for (std::size_t s = 0; s < grid.nodestr.size(); ++s) {
    const NodeStrRec& rec = grid.nodestr[s];
    for (int j = 1; j < rec.nnodes; ++j) {
      const int a = rec.nodes(j), b = rec.nodes(j + 1);
      int cells = 0, c1 = 0, c2 = 0;
      for (int m = 1; m <= grid.nncell(a); ++m) {
        const int c = grid.node2cell(m, a);
        if (c > grid.ncells) continue;
        // The segment must be one of the cell's edges, either way round.
        const int nf = grid.ncface(c);
        bool edge = false;
        for (int k = 1; k <= nf; ++k) {
          const int p = grid.cell2node(k, c), q = grid.cell2node(k < nf ? k + 1 : 1, c);
          edge = edge || (p == a && q == b) || (p == b && q == a);
        }
        if (!edge) continue;
        ++cells;
        (c1 == 0 ? c1 : c2) = c;
      }
      if (cells >= 2)
        diag_print_error("Node string runs through the interior of the mesh in 2dm file: ", file,
                         "  Node string: " + free_int(static_cast<long long>(s) + 1) + " (card NS at line " +
                             free_int(mc.string_line[s]) + ")",
                         "  First node: " + free_int(rec.nodes(1)) + "  Last node: " + free_int(rec.nodes(rec.nnodes)),
                         "  Segment from node " + free_int(a) + " to node " + free_int(b) +
                             " lies between active cells " + free_int(c1) + " and " + free_int(c2),
                         "  Node strings must run along the outer edge of the mesh");
    }
  }
}

}  // namespace

void grid_read_2dm() {
  const std::string file = rtrim(grid.settings.file);
  grid.nmaxfaces = 3;
  grid.nnodes = 0;
  grid.ncellsimple = 0;
  grid.ncelljoint = 0;
  grid.ncellpoly = 0;
  grid.nnodestr = 0;
  grid.nodestr.clear();

  CardFile cf;
  if (!cf.open(file)) diag_print_error("Could not open 2dm file: ", file);
  MeshCount mc;
  count_pass(cf, file, mc);
  cf.close();

  grid.ncells = grid.ncellsimple + grid.ncelljoint + grid.ncellpoly;
  const std::string skipped = skipped_list(mc);
  if (grid.ncells < 1 || grid.nnodes < 3)
    fail({"No mesh in 2dm file: ", file, "  Elements: " + free_int(grid.ncells), "  Nodes: " + free_int(grid.nnodes),
          skipped.empty() ? std::string() : "  Element cards not read: " + skipped,
          "  Only E3T and E4Q elements are read"});
  if (!skipped.empty())
    diag_print_warning("Element cards not read in 2dm file: " + file, "  Skipped: " + skipped,
                       "  Only E3T and E4Q elements are read");
  grid.ncellsD = grid.ncells + mc.nghost;
  grid.cell2node.resize(grid.nmaxfaces, grid.ncellsD);
  grid.ncface.resize(grid.ncellsD);
  grid.xnode.resize(grid.nnodes);
  grid.ynode.resize(grid.nnodes);
  grid.znode.resize(grid.nnodes);

  std::vector<double> xw(static_cast<std::size_t>(grid.nnodes) + 1), yw(xw.size());
  if (!cf.open(file)) diag_print_error("Could not open 2dm file: ", file);
  fill_pass(cf, file, mc, xw, yw);
  cf.close();
  set_origin(file, xw, yw);
  check_elements(file);
  check_node_strings(file);

  grid_nodestr_ghosts();
  grid_node2cell();
  check_interior_strings(file, mc);
  grid_cell2cell_nodes();
  grid_ghost_open_faces();
  grid_node2cell();
  grid_kback_2dm();
  grid.ncellsfull = grid.nnodes;
}

}  // namespace tav
