#include "boundary/bnd_strings.hpp"

#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

std::string num(long long v) { return std::to_string(v); }

// Lines naming the string of a record, for the messages of the readers.
std::string file_line(const BndStringRec& r) { return "  File: " + rtrim(r.str_file); }
std::string path_line(const BndStringRec& r) { return "  Path: " + rtrim(r.str_path); }

// The full-grid number of an active cell (the active number where the grid keeps none).
int full_id(int c) {
  return (grid.idfull.allocated() && c >= 1 && c <= grid.idfull.size() && grid.idfull(c) > 0) ? grid.idfull(c) : c;
}

// A Boundary ID read from the string path of a "bid" or "2dm" source when the card left 0.
int id_from_path(const BndStringRec& r, const std::string& who) {
  int v = 0;
  ListReader rd(r.str_path);
  rd(v);
  if (!rd.ok())
    diag_print_error("Could not read Boundary ID: ", "  " + rtrim(r.str_path), file_line(r), who);
  return v;
}

// The cells of a "h5" cellstring: the integer property "Cells" of the group at the string path,
// sized by its own count.
void read_h5_cells(const BndStringRec& r, const std::string& who, int& n, Array1<int>& ids) {
  const std::string file = rtrim(r.str_file), path = rtrim(r.str_path);
  if (r.str_type == 2) diag_print_error("Only cellstrings allowed in *.h5 files", file_line(r), who);
  DataFile fh;
  if (datafile_open(file, true, fh) < 0)
    diag_print_error("Could not open XMDF Boundary ID File: ", file, "  Check the input and rerun", who);
  DataGroup g;
  if (group_open(fh, path, g) < 0)
    diag_print_error("Incorrect Boundary ID Path", "  File " + file, "  Path " + path, "  Check the input and rerun",
                     who);
  n = 0;
  if (prop_num_values(g.id(), "Cells", n) < 0)
    diag_print_error("Could not read the cells of a cell string", "  No dataset \"Cells\" in the group",
                     "  File " + file, "  Path " + path, who);
  ids = Array1<int>(std::max(n, 0));
  if (n > 0 && prop_read_int(g.id(), "Cells", n, std::span<std::int32_t>(ids.data(), static_cast<std::size_t>(n))) < 0)
    diag_print_error("Could not read the cells of a cell string", "  Dataset \"Cells\" is not a list of integers",
                     "  File " + file, "  Path " + path, who);
}

// Active cell of each full-grid id of a cellstring; an id outside the grid or of an inactive
// cell stops the run naming the string.
void map_cells(const BndStringRec& r, const std::string& who, int n, Array1<int>& ids) {
  for (int k = 1; k <= n; ++k) {
    const int id = ids(k);
    const int a = (id >= 1 && id <= grid.ncellsfull && grid.idact.size() == grid.ncellsfull + 1) ? grid.idact(id) : 0;
    if (a <= 0)
      diag_print_error("Problem mapping cell from full grid to active", "  Cell: " + num(id),
                       "  Check all cell references including cell strings and structures.",
                       "  Valid cells: active cells of 1.." + num(grid.ncellsfull), file_line(r), path_line(r), who);
    ids(k) = a;
  }
}

bool open_face(int k, int c) { return grid.cell2cell(k, c) > grid.ncells; }

// Whether the grid goes on behind open face f of a cell: a face on the opposite side leads to an
// active cell, so the open face ends the grid in the direction the water can flow through it.
// Without direction codes (an unstructured mesh) every open face counts.
bool faces_into_grid(int f, int cell) {
  if (grid.geom_idir.size(2) < cell) return true;
  const int back = grid_opposite_side(grid.geom_idir(f, cell));
  if (back == 0) return true;
  for (int k = 1; k <= grid.ncface(cell); ++k)
    if (grid.geom_idir(k, cell) == back && !open_face(k, cell)) return true;
  return false;
}

// Entries of a cellstring of active cells c(1..n): interior cells take all their open faces; an
// end cell takes, for each open face of its inner neighbour, its own first open face of the same
// direction code (a direction in which the end cell's faces all lead to active cells, where the
// string turns a corner next to it, gives no entry). A string of one cell takes its open faces
// that have the grid behind them: in a channel one cell wide the faces along the channel's sides
// are open too, but water enters or leaves only through the end; a cell with no such face (one
// with no active neighbour) takes every open face. An end cell without any face of a required
// direction code stops the run.
void complete_cells(BndStringRec& r, const std::string& who, int n, const Array1<int>& c) {
  std::vector<int> cells, faces;
  auto all_open = [&](int cell, bool ends_only) {
    for (int f = 1; f <= grid.ncface(cell); ++f)
      if (open_face(f, cell) && (!ends_only || faces_into_grid(f, cell))) {
        cells.push_back(cell);
        faces.push_back(f);
      }
  };
  auto end_cell = [&](int cell, int inner) {
    for (int f = 1; f <= grid.ncface(inner); ++f) {
      if (!open_face(f, inner)) continue;
      const int dir = grid.geom_idir(f, inner);
      int g = 0;
      bool has_dir = false;
      for (int k = 1; k <= grid.ncface(cell) && g == 0; ++k)
        if (grid.geom_idir(k, cell) == dir) {
          has_dir = true;
          if (open_face(k, cell)) g = k;
        }
      if (has_dir && g == 0) continue;
      if (g == 0)
        diag_print_error("End cell of a cell string has no open face of the required direction",
                         "  Cell: " + num(full_id(cell)), "  Direction code: " + num(dir),
                         "  Neighbour in the string: " + num(full_id(inner)), file_line(r), path_line(r), who);
      cells.push_back(cell);
      faces.push_back(g);
    }
  };
  if (n == 1) {
    all_open(c(1), true);
    if (cells.empty()) all_open(c(1), false);
  } else if (n >= 2) {
    end_cell(c(1), c(2));
    for (int m = 2; m <= n - 1; ++m) all_open(c(m), false);
    end_cell(c(n), c(n - 1));
  }
  const int ne = static_cast<int>(cells.size());
  r.cs_ncells = ne;
  r.cs_cells = Array1<int>(ne);
  r.cs_faces = Array1<int>(ne);
  for (int j = 1; j <= ne; ++j) {
    r.cs_cells(j) = cells[static_cast<std::size_t>(j - 1)];
    r.cs_faces(j) = faces[static_cast<std::size_t>(j - 1)];
  }
}

// Entries of a nodestring p(1..m): segment s gives the first face of an active cell around node
// p(s) whose two nodes are p(s) and p(s + 1) in either order.
void complete_nodes(BndStringRec& r, const std::string& who, int m, const Array1<int>& p) {
  const int nnodes = grid.nncell.size();
  for (int s = 1; s <= m; ++s)
    if (p(s) < 1 || p(s) > nnodes)
      diag_print_error("Node of a nodestring is not a node of the mesh", "  Node: " + num(p(s)),
                       "  Valid nodes: 1.." + num(nnodes), file_line(r), path_line(r), who);
  const int ne = std::max(m - 1, 0);
  r.cs_ncells = ne;
  r.cs_cells = Array1<int>(ne);
  r.cs_faces = Array1<int>(ne);
  for (int s = 1; s <= ne; ++s) {
    const int a = p(s), b = p(s + 1);
    int cell = 0, face = 0;
    for (int j = 1; j <= grid.nncell(a) && cell == 0; ++j) {
      const int c = grid.node2cell(j, a);
      if (c < 1 || c > grid.ncells) continue;
      const int nf = grid.ncface(c);
      for (int f = 1; f <= nf && cell == 0; ++f) {
        const int n1 = grid.cell2node(f, c), n2 = grid.cell2node(f == nf ? 1 : f + 1, c);
        if ((n1 == a && n2 == b) || (n1 == b && n2 == a)) {
          cell = c;
          face = f;
        }
      }
    }
    if (cell == 0)
      diag_print_error("Segment of a nodestring matches no face of an active cell",
                       "  Nodes: " + num(a) + " " + num(b), file_line(r), path_line(r), who);
    r.cs_cells(s) = cell;
    r.cs_faces(s) = face;
  }
}

bool is_mesh() { return grid.settings.type == 2; }

}  // namespace

void bnd_read_bid_file(const std::string& file, int id, int& count, Array1<int>& ids) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) diag_print_error("Could not find the Boundary ID file: ", file);
  CardFile cf;
  if (!cf.open(file)) diag_print_error("Could not read Boundary ID File: ", file);
  auto bad = [&](const std::string& why) {
    diag_print_error("Could not read Boundary ID File: ", file, why, "  Boundary ID: " + num(id));
  };
  // One record: its first value; the rest of the record is passed over.
  auto first_value = [&](const std::string& what) {
    int v = 0;
    ListReader rd(cf);
    rd(v);
    if (!rd.ok()) bad("  " + what + " missing or not an integer near line " + num(cf.line_number()));
    rd.finish();
    return v;
  };
  // n ids from the next record on, over as many records as they need.
  auto read_ids = [&](int n, Array1<int>* out) {
    if (n <= 0) return;
    ListReader rd(cf);
    for (int k = 1; k <= n; ++k) {
      int v = 0;
      rd(v);
      if (!rd.ok()) bad("  Id " + num(k) + " of " + num(n) + " missing or not an integer near line " + num(cf.line_number()));
      if (out) (*out)(k) = v;
    }
    rd.finish();
  };
  const int nstr = first_value("Number of strings");
  if (id > nstr)
    diag_print_error("Boundary ID number is larger than the number of ", "  strings in the Boundary ID File: ", file,
                     "  Boundary ID: " + num(id) + ", strings: " + num(nstr));
  if (nstr <= 0 || id < 1) bad(nstr <= 0 ? "  The file holds no strings" : "  No string with that Boundary ID");
  int n = first_value("Count of string 1");
  for (int s = 1; s < id; ++s) {
    if (n < 0) bad("  Negative count of string " + num(s) + ": " + num(n));
    read_ids(n, nullptr);
    n = first_value("Count of string " + num(s + 1));
  }
  if (n < 0) bad("  Negative count of string " + num(id) + ": " + num(n));
  // Each id takes at least a digit and a separator of what is left of the file.
  if (static_cast<std::size_t>(n) > cf.chars_left() / 2 + 1)
    bad("  Count of string " + num(id) + " is " + num(n) + ", more ids than the rest of the file holds");
  count = n;
  ids = Array1<int>(n);
  read_ids(n, &ids);
}

void bnd_read_cellstring(BndStringRec& r, const std::string& who) {
  std::string ext;
  fileext(rtrim(r.str_file), ext);
  ext = rtrim(ext);
  if (r.str_type != 1 && r.str_type != 2)
    diag_print_error("Invalid boundary string type", "  Type: " + num(r.str_type), file_line(r), who);
  int n = 0;
  Array1<int> ids;
  if (ext == "h5") {
    read_h5_cells(r, who, n, ids);
  } else if (ext == "bid") {
    if (r.bid == 0) r.bid = id_from_path(r, who);
    bnd_read_bid_file(rtrim(r.str_file), r.bid, n, ids);
  } else if (ext == "2dm") {
    if (r.str_type == 1) diag_print_error("Only nodestrings allowed in *.2dm files", file_line(r), who);
    if (r.bid == 0) r.bid = id_from_path(r, who);
    if (r.bid < 1 || r.bid > grid.nnodestr)
      diag_print_error("Boundary ID does not exist", "  Boundary ID: " + num(r.bid),
                       "  Nodestrings of the mesh: " + num(grid.nnodestr), file_line(r), who);
    const NodeStrRec& ns = grid.nodestr[static_cast<std::size_t>(r.bid - 1)];
    n = ns.nnodes;
    ids = Array1<int>(n);
    for (int k = 1; k <= n; ++k) ids(k) = ns.nodes(k);
  } else {
    diag_print_error("Unsupported boundary string file type: ", rtrim(r.str_file),
                     "  File must be *.h5, *.2dm, or *.bid (extension in lower case)", who);
  }

  if (r.str_type == 1) {
    if (is_mesh())
      diag_print_error("Cellstrings are not supported on unstructured grids", "  Use a nodestring", file_line(r), who);
    map_cells(r, who, n, ids);
    complete_cells(r, who, n, ids);
  } else {
    if (!is_mesh())
      diag_print_error("Nodestrings are only supported on unstructured grids", "  Use a cellstring", file_line(r),
                       who);
    complete_nodes(r, who, n, ids);
  }
  if (r.cs_ncells <= 0)
    diag_print_error("Boundary string has no boundary entries", "  Cells or nodes read: " + num(n), file_line(r),
                     path_line(r), who);
}

void bnd_write_bid_file(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) diag_print_error("Could not create Boundary ID file: ", file);
  // Left-aligned in w columns; a wider number is written whole rather than cut.
  auto left = [](long long v, std::size_t w) {
    const std::string t = std::to_string(v);
    return " " + (t.size() >= w ? t : pad(t, w));
  };
  std::string out = left(bnd.nstr, 4) + " !# of cellstrings\n";
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& cs = bnd.cellstring(s);
    std::vector<int> ids;
    for (int j = 1; j <= cs.ncells; ++j) {
      const int id = full_id(cs.cells(j));
      if (ids.empty() || ids.back() != id) ids.push_back(id);
    }
    out += left(static_cast<long long>(ids.size()), 5) + "\n";
    for (int id : ids) out += left(id, 7) + "\n";
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok) diag_print_error("Could not write Boundary ID file: ", file);
}

}  // namespace tav
