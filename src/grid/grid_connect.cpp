#include "grid/grid_connect.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>

#include "base/fixfmt.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"

namespace tav {

void grid_alloc_cells() {
  const int n = grid.ncellsD;
  const int nf = grid.nmaxfaces;
  grid.idfull.resize(std::max(grid.ncellsfull, n));
  grid.cart_cells = false;  // the Cartesian builder sets it once it has numbered the cells
  grid.x.resize(n);
  grid.y.resize(n);
  grid.dx.resize(n);
  grid.dy.resize(n);
  grid.state.zb.resize(n);
  grid.ncface.resize(n);
  grid.cell2cell.resize(nf, n);
  grid.geom_idir.resize(nf, n);
  grid.state.zbk.resize(nf, n);
}

int GridVars::icol(int i) const {
  if (!cart_cells || ni < 1 || i < 1 || i > ncells || i > idfull.size() || idfull(i) < 1) return 0;
  return (idfull(i) - 1) % ni + 1;
}

int GridVars::jrow(int i) const {
  if (!cart_cells || ni < 1 || i < 1 || i > ncells || i > idfull.size() || idfull(i) < 1) return 0;
  return (idfull(i) - 1) / ni + 1;
}

int grid_opposite_side(int side) {
  switch (side) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
  }
}

void grid_check_connectivity(const std::string& source) {
  for (int i = 1; i <= grid.ncells; ++i) {
    int nf = grid.ncface(i);
    if (nf < 1 || nf > grid.nmaxfaces)
      diag_print_error("Problem with cell connectivity of grid: ", source, "  Cell: " + free_int(i),
                       "  Number of faces: " + free_int(nf));
    for (int k = 1; k <= nf; ++k) {
      int nb = grid.cell2cell(k, i);
      if (nb < 1 || nb > grid.ncellsD)
        diag_print_error("Problem with cell connectivity of grid: ", source, "  Cell: " + free_int(i),
                         "  Face: " + free_int(k), "  Neighbor: " + free_int(nb));
    }
  }
}

// --- Unstructured meshes ---------------------------------------------------------------------

namespace {

// Nodes of cell c: a ghost cell stands on one face and has its two end nodes.
int mesh_cell_nodes(int c) { return c > grid.ncells ? 2 : grid.ncface(c); }

bool cell_has_node(int c, int node) {
  const int n = mesh_cell_nodes(c);
  for (int j = 1; j <= n; ++j)
    if (grid.cell2node(j, c) == node) return true;
  return false;
}

// Node k+1 of cell i around its faces: face k joins node k and the next node.
int next_node(int k, int nf, int i) { return k < nf ? grid.cell2node(k + 1, i) : grid.cell2node(1, i); }

// A connectivity table: the name from the flow folder and run label, one line per row.
class TableFile {
 public:
  explicit TableFile(const char* suffix) : name_(rtrim(run.flow_path) + rtrim(run.out_label) + suffix) {
    f_ = std::fopen(name_.c_str(), "w");
    if (!f_) diag_print_error("Could not create connectivity file: ", name_);
  }
  ~TableFile() {
    if (f_) std::fclose(f_);
  }
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  void line(const std::string& s) {
    std::fputs(s.c_str(), f_);
    std::fputc('\n', f_);
  }

 private:
  std::string name_;
  std::FILE* f_ = nullptr;
};

// A free-format row of integers: each value after one blank.
std::string free_row(int first, const Array2<int>& a, int col, int n) {
  std::string s = " " + free_int(first);
  for (int j = 1; j <= n; ++j) s += " " + free_int(a(j, col));
  return s;
}

void write_node2cell_table() {
  TableFile t("_node2cell.txt");
  t.line(" j,(node2cell(i,j),i=1,nncell(j))");
  for (int j = 1; j <= grid.nnodes; ++j) {
    std::string s = fmt_i(j, 6);
    for (int m = 1; m <= grid.nncell(j); ++m) s += fmt_i(grid.node2cell(m, j), 8);
    t.line(s);
  }
}

void write_cell2node_table() {
  TableFile t("_cell2node.txt");
  t.line(" i,(cell2node(j,i),j=1,ncface(i))");
  for (int i = 1; i <= grid.ncells; ++i) t.line(free_row(i, grid.cell2node, i, grid.ncface(i)));
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) t.line(free_row(i, grid.cell2node, i, 2));
}

void write_cell2cell_table() {
  TableFile t("_cell2cell.txt");
  t.line(" i,(cell2cell(j,i),j=1,ncface(i))");
  for (int i = 1; i <= grid.ncellsD; ++i) t.line(free_row(i, grid.cell2cell, i, grid.ncface(i)));
}

// Copies of a per-cell or face array grown to n cells, the contents kept and the new cells 0.
template <class T>
void grow_cells(Array1<T>& a, int n) {
  Array1<T> b(n);
  std::copy(a.begin(), a.begin() + std::min(a.size(), n), b.begin());
  a = std::move(b);
}
template <class T>
void grow_cells(Array2<T>& a, int nf, int n) {
  Array2<T> b(nf, n);
  std::copy(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin());
  a = std::move(b);
}

}  // namespace

void grid_nodestr_ghosts() {
  for (int g = grid.ncells + 1; g <= grid.ncellsD; ++g) grid.ncface(g) = 0;
  int g = grid.ncells;
  for (const NodeStrRec& s : grid.nodestr)
    for (int j = 1; j < s.nnodes; ++j) {
      ++g;
      grid.cell2node(1, g) = s.nodes(j);
      grid.cell2node(2, g) = s.nodes(j + 1);
      grid.ncface(g) = 1;
    }
}

void grid_node2cell() {
  grid.nncell.resize(grid.nnodes);
  // Count first: the table is as wide as the most cells at one node, so that fans of many
  // triangles round a node (9 to 12 are common in generated meshes) fit.
  for (int c = 1; c <= grid.ncellsD; ++c) {
    const int n = mesh_cell_nodes(c);
    for (int j = 1; j <= n; ++j) {
      const int node = grid.cell2node(j, c);
      // The reader has checked every node id; a cell whose nodes were never set has id 0.
      if (node < 1 || node > grid.nnodes)
        diag_print_error("Problem calculating node to cell connectivity", "  Cell: " + free_int(c),
                         "  Node out of range: " + free_int(node), "  Grid file: " + rtrim(grid.settings.file));
      ++grid.nncell(node);
    }
  }
  grid.nmaxcellsnode = 1;
  for (int p = 1; p <= grid.nnodes; ++p) grid.nmaxcellsnode = std::max(grid.nmaxcellsnode, grid.nncell(p));
  grid.node2cell.resize(grid.nmaxcellsnode, grid.nnodes);
  grid.nncell.fill(0);
  for (int c = 1; c <= grid.ncellsD; ++c) {
    const int n = mesh_cell_nodes(c);
    for (int j = 1; j <= n; ++j) {
      const int node = grid.cell2node(j, c);
      grid.node2cell(++grid.nncell(node), node) = c;
    }
  }
  if (out.settings.node2cell) write_node2cell_table();
}

void grid_cell2cell_nodes() {
  grid.cell2cell.resize(grid.nmaxfaces, grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    // A ghost stands on one face; searching its face the other way round finds the same cell.
    const int nf = i > grid.ncells ? 2 : grid.ncface(i);
    if (nf < 1) continue;
    const int nsearch = i > grid.ncells ? 1 : nf;
    for (int k = 1; k <= nsearch; ++k) {
      const int a = grid.cell2node(k, i);
      const int b = next_node(k, nf, i);
      for (int m = 1; m <= grid.nncell(a); ++m) {
        const int c = grid.node2cell(m, a);
        if (c == i) continue;
        // Cells are listed in increasing id: the last match is the highest id.
        if (cell_has_node(c, b)) grid.cell2cell(k, i) = c;
      }
    }
  }
}

void grid_ghost_open_faces() {
  int open = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k)
      if (grid.cell2cell(k, i) == 0) ++open;
  if (open > 0) {
    int g = grid.ncellsD;
    grid.ncellsD += open;
    grow_cells(grid.cell2cell, grid.nmaxfaces, grid.ncellsD);
    grow_cells(grid.cell2node, grid.nmaxfaces, grid.ncellsD);
    grow_cells(grid.ncface, grid.ncellsD);
    for (int i = 1; i <= grid.ncells; ++i) {
      const int nf = grid.ncface(i);
      for (int k = 1; k <= nf; ++k) {
        if (grid.cell2cell(k, i) != 0) continue;
        ++g;
        grid.ncface(g) = 1;
        grid.cell2cell(k, i) = g;
        grid.cell2cell(1, g) = i;
        grid.cell2node(1, g) = grid.cell2node(k, i);
        grid.cell2node(2, g) = next_node(k, nf, i);
      }
    }
  }
  if (out.settings.cell2node) write_cell2node_table();
  if (out.settings.cell2cell) write_cell2cell_table();
}

void grid_kback_2dm() {
  grid.geom_kback.resize(grid.nmaxfaces, grid.ncellsD);
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int j = grid.cell2cell(k, i);
      int back = 0;
      if (j >= 1 && j <= grid.ncellsD)
        for (int m = 1; m <= grid.ncface(j); ++m)
          if (grid.cell2cell(m, j) == i) back = m;
      if (back == 0)
        diag_print_error("Problem calculating backwards cell to cell connectivity", "  Cell: " + free_int(i),
                         "  Neighbor: " + free_int(j), "  Grid file: " + rtrim(grid.settings.file));
      grid.geom_kback(k, i) = back;
    }
}

std::string free_int(long long v) { return fmt::format("{}", v); }
std::string free_real(double v) { return fmt::format("{}", static_cast<float>(v)); }

}  // namespace tav
