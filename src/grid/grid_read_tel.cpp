#include "grid/grid_read_tel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/fixfmt.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"

namespace tav {

namespace {

constexpr int kMarker = -1;  // a slot that asks for a ghost cell

struct TelCell {
  real x = 0, y = 0;    // centre in the local grid frame [m]
  real dx = 0, dy = 0;  // extents along local x and y [m]
  std::array<int, 8> slot{};  // neighbours N(w,e) E(n,s) S(e,w) W(s,n); full-grid ids, 0 none
  real depth = 0;       // [m, positive down]; -999 marks a cell that is not computed
  bool computed = false;
};

// Side (1 N, 2 E, 3 S, 4 W) of neighbour slot s = 1..8.
int slot_side(int s) { return (s + 1) / 2; }

std::string last_line(CardFile& cf) {
  std::string text;
  if (cf.line_number() > 0) {
    cf.backspace();
    cf.read_line(text);
  }
  return text;
}

[[noreturn]] void read_fail(CardFile& cf, const std::string& what) {
  int line = cf.line_number();
  std::string text = last_line(cf);
  diag_print_error("Problem reading telescoping file", "  File: " + rtrim(grid.settings.tel_file), "  " + what,
                   "  Line " + free_int(line) + ": " + text);
}

// Centre of the ghost cell of slot s of cell c: one extent beyond the side for a full-size
// ghost, a quarter and three quarters of the extents for a half-size ghost beside a smaller cell.
void ghost_centre(const TelCell& c, int s, bool half, real& gx, real& gy) {
  const real x = c.x, y = c.y, dx = c.dx, dy = c.dy;
  if (!half) {
    switch (slot_side(s)) {
      case 1: gx = x; gy = y + dy; return;
      case 2: gx = x + dx; gy = y; return;
      case 3: gx = x; gy = y - dy; return;
      default: gx = x - dx; gy = y; return;
    }
  }
  switch (s) {
    case 1: gx = x - dx / 4; gy = y + 3 * dy / 4; return;
    case 2: gx = x + dx / 4; gy = y + 3 * dy / 4; return;
    case 3: gx = x + 3 * dx / 4; gy = y + dy / 4; return;
    case 4: gx = x + 3 * dx / 4; gy = y - dy / 4; return;
    case 5: gx = x + dx / 4; gy = y - 3 * dy / 4; return;
    case 6: gx = x - dx / 4; gy = y - 3 * dy / 4; return;
    case 7: gx = x - 3 * dx / 4; gy = y - dy / 4; return;
    default: gx = x - 3 * dx / 4; gy = y + dy / 4; return;
  }
}

}  // namespace

void grid_read_telescoping() {
  grid.nmaxfaces = 6;
  grid.nmaxsub = 4;
  const std::string file = rtrim(grid.settings.tel_file);
  CardFile cf;
  if (!cf.open(file)) diag_print_error("Telescoping grid file: ", file, "  not found.");

  // Record 1: a title line. Record 2: three unused numbers and the number of cell records.
  std::string title;
  if (!cf.read_line(title)) read_fail(cf, "The file is empty");
  int nrec = 0;
  {
    ListReader r(cf);
    real skip1 = 0, skip2 = 0, skip3 = 0;
    r(skip1)(skip2)(skip3)(nrec);
    if (!r.ok()) read_fail(cf, "Could not read the number of cells");
  }
  if (nrec < 1) read_fail(cf, "Invalid number of cells: " + free_int(nrec));

  // Cell records, taken in file order; the record number on the line is not used. The table
  // grows record by record, so a count larger than the file ends at the end of the file.
  std::vector<TelCell> cells;
  cells.reserve(static_cast<std::size_t>(std::min(nrec, 1 << 20)));
  for (int n = 1; n <= nrec; ++n) {
    TelCell c;
    int id = 0;
    ListReader r(cf);
    r(id)(c.x)(c.y)(c.dx)(c.dy);
    for (int& s : c.slot) r(s);
    r(c.depth);
    if (!r.ok()) read_fail(cf, "Could not read cell record " + free_int(n));
    c.computed = !(std::fabs(static_cast<double>(c.depth) + 999.0) < 1e-15);
    for (int s = 0; s < 8; ++s) {
      int m = c.slot[static_cast<std::size_t>(s)];
      if (m < 0 || m > nrec || m == n)
        read_fail(cf, "Cell " + free_int(n) + ": invalid neighbor id " + free_int(m) + " in slot " + free_int(s + 1));
    }
    if (c.computed && !(c.dx > 0.0f && c.dy > 0.0f))
      read_fail(cf, "Cell " + free_int(n) + ": invalid cell size " + free_real(c.dx) + " x " + free_real(c.dy));
    cells.push_back(c);
  }
  // Further cell records belong to a larger grid than the header's count: refused rather than
  // dropped, which would cut that grid short. A record is 14 numbers, over one line or more.
  {
    long long found = nrec;
    int first = 0;
    while (!cf.at_end()) {
      ListReader r(cf);
      double v = 0.0;
      if (!r(v).ok() || !r.got()) break;  // a blank tail or a word: no cell record
      if (first == 0) first = cf.line_number();
      for (int k = 2; k <= 14 && r.ok(); ++k) r(v);
      ++found;
    }
    if (found > nrec)
      diag_print_error("Problem reading telescoping file", "  File: " + file,
                       "  The file holds " + free_int(found) + " cell records where the header gives " +
                           free_int(nrec),
                       "  First further record at line " + free_int(first));
  }
  cf.close();
  grid.ncellsfull = nrec;
  auto cell = [&](int n) -> TelCell& { return cells[static_cast<std::size_t>(n - 1)]; };
  auto is_active = [&](int m) { return m > 0 && cell(m).computed; };
  auto is_dry = [&](int m) { return m > 0 && !cell(m).computed; };

  // First pass: active ids, and markers on the sides (or half sides) without an active cell.
  grid.idact.resize_bounds(0, nrec);
  int count = 0, markers = 0;
  for (int n = 1; n <= nrec; ++n) {
    TelCell& c = cell(n);
    if (!c.computed) {
      grid.idact(n) = 0;
      continue;
    }
    grid.idact(n) = ++count;
    for (int side = 0; side < 4; ++side) {
      int& R = c.slot[static_cast<std::size_t>(2 * side)];
      int& S = c.slot[static_cast<std::size_t>(2 * side + 1)];
      if (R == 0 && S == 0) {
        R = kMarker;
        ++markers;
      } else if (R == 0 && is_dry(S)) {
        R = kMarker;
        S = 0;
        ++markers;
      } else if (is_dry(R) && (S == 0 || is_dry(S))) {
        R = kMarker;
        S = 0;
        ++markers;
      } else if (is_dry(R) && is_active(S)) {
        R = kMarker;
        ++markers;
      } else if (is_active(R) && is_dry(S)) {
        S = kMarker;
        ++markers;
      }
    }
    int nfaces = 0;
    for (int s : c.slot) nfaces += (s == kMarker || is_active(s)) ? 1 : 0;
    if (nfaces > grid.nmaxfaces)
      diag_print_error("Problem reading telescoping file", "  File: " + file,
                       "  Cell " + free_int(n) + " has " + free_int(nfaces) + " faces",
                       "  A cell may have at most " + free_int(grid.nmaxfaces) + " faces");
  }
  grid.ncells = count;
  grid.ncellsD = count + markers;
  grid_alloc_cells();

  // Second pass: faces over the slots in clockwise order, ghost cells for the markers.
  int g = grid.ncells;
  for (int n = 1; n <= nrec; ++n) {
    int a = grid.idact(n);
    if (a <= 0) continue;
    const TelCell& c = cell(n);
    grid.idfull(a) = n;
    grid.x(a) = c.x;
    grid.y(a) = c.y;
    grid.dx(a) = c.dx;
    grid.dy(a) = c.dy;
    grid.state.zb(a) = -c.depth;
    int f = 0;
    for (int s = 1; s <= 8; ++s) {
      int v = c.slot[static_cast<std::size_t>(s - 1)];
      int side = slot_side(s);
      if (v == kMarker) {
        ++g;
        ++f;
        grid.ncface(a) = f;
        grid.cell2cell(f, a) = g;
        grid.geom_idir(f, a) = side;
        grid.ncface(g) = 4;
        grid.cell2cell(grid_opposite_side(side), g) = a;
        int other = c.slot[static_cast<std::size_t>(s % 2 == 1 ? s : s - 2)];
        bool half = is_active(other);
        ghost_centre(c, s, half, grid.x(g), grid.y(g));
        grid.dx(g) = half ? c.dx / 2 : c.dx;
        grid.dy(g) = half ? c.dy / 2 : c.dy;
        grid.state.zb(g) = grid.state.zb(a);
      } else if (v > 0 && grid.idact(v) > 0) {
        ++f;
        grid.ncface(a) = f;
        grid.cell2cell(f, a) = grid.idact(v);
        grid.geom_idir(f, a) = side;
      }
    }
  }
  if (g != grid.ncellsD) diag_print_error("Problem reading telescoping file", "  File: " + file);

  // A cell whose first four faces all lead to ghosts is cut off from the rest of the grid.
  const double t = static_cast<double>(grid.settings.angle) * 0.017453292;
  for (int a = 1; a <= grid.ncells; ++a) {
    bool isolated = true;
    for (int f = 1; f <= 4; ++f) isolated = isolated && grid.cell2cell(f, a) > grid.ncells;
    if (!isolated) continue;
    double xg = grid.settings.x0 + grid.x(a) * std::cos(t) - grid.y(a) * std::sin(t);
    double yg = grid.settings.y0 + grid.x(a) * std::sin(t) + grid.y(a) * std::cos(t);
    diag_print_error("Invalid ocean cell ", "  id=" + fmt_i(grid.idfull(a), 6),
                     "   Coordinates: " + free_real(xg) + " " + free_real(yg));
  }
}

}  // namespace tav
