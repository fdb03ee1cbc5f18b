#include "grid/grid_cart_file.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

#include "base/fixfmt.hpp"
#include "grid/grid_build.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"

namespace tav {

namespace {

std::string line_text(CardFile& cf) {
  std::string text;
  if (cf.line_number() > 0) {
    cf.backspace();
    cf.read_line(text);
  }
  return text;
}

[[noreturn]] void fail_at(const std::string& message, const std::string& what, int line, const std::string& text) {
  diag_print_error(message, "  Grid file: " + rtrim(grid.settings.file), "  " + what,
                   "  Line " + free_int(line) + ": " + text);
}

[[noreturn]] void read_fail(CardFile& cf, const std::string& message, const std::string& what) {
  int line = cf.line_number();
  std::string text = line_text(cf);
  fail_at(message, what, line, text);
}

// Numbers at the start of a line, up to its first word (0 for an end line or a keyword).
int count_numbers(const std::string& line) {
  ListReader r(line);
  int k = 0;
  for (double v = 0.0; r(v).ok();) k += r.got() ? 1 : 0;
  return k;
}

// Reads the end line of a list of n values. A list is as long as the grid needs: further lines
// of numbers in its place (and `extra` values already found after the last one) mean a list
// meant for another grid, which would otherwise lose its tail silently.
void read_list_end(CardFile& cf, int n, int extra, int first_line, std::string first_text,
                   const std::string& message) {
  long long found = static_cast<long long>(n) + extra;
  std::string end;
  while (cf.read_line(end)) {
    int k = count_numbers(end);
    if (k == 0) break;
    if (found == n) {
      first_line = cf.line_number();
      first_text = end;
    }
    found += k;
  }
  if (found > n)
    fail_at(message, "The list holds " + free_int(found) + " values where the grid has " + free_int(n),
            first_line, first_text);
}

// A list section sized by a cell count needs that count first.
void need_count(CardFile& cf, const std::string& message, const char* keyword, int count, const char* count_card) {
  if (count < 1)
    read_fail(cf, message, std::string(keyword) + " needs a positive " + count_card + " before it (found " +
                               free_int(count) + ")");
}

// One value from each of the next n lines, summed into far-edge distances.
void read_widths(CardFile& cf, int n, Array1<real>& edges, const std::string& message) {
  edges.resize(n);
  real sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    real w = 0.0f;
    ListReader r(cf);
    r(w);
    if (!r.ok()) read_fail(cf, message, "Could not read width " + free_int(i) + " of " + free_int(n));
    sum += w;
    edges(i) = sum;
  }
  read_list_end(cf, n, 0, 0, "", message);
}

// n values in free format over as many lines as they take, then the end line.
// The storage grows as values arrive: the count comes from the file's header, and a short file
// that declares a huge grid must fail at its first missing value, not after allocating for all.
template <class T>
void read_list(CardFile& cf, int n, Array1<T>& values, const std::string& message) {
  std::vector<T> got;
  got.reserve(static_cast<std::size_t>(std::min(n, 1 << 16)));
  int extra = 0, line = 0;
  std::string text;
  {
    ListReader r(cf);
    for (int i = 1; i <= n; ++i) {
      T v{};
      r(v);
      if (!r.ok()) read_fail(cf, message, "Could not read value " + free_int(i) + " of " + free_int(n));
      got.push_back(v);
    }
    // Values left on the line of the last one are beyond the grid too.
    if (r.line_has_item()) {
      for (double v = 0.0; r.line_has_item() && r(v).ok();) extra += r.got() ? 1 : 0;
      line = cf.line_number();
      text = line_text(cf);
    }
  }
  values.resize(n);
  std::copy(got.begin(), got.end(), values.begin());
  read_list_end(cf, n, extra, line, text, message);
}

// Cells of the full grid for a per-cell section; the product must fit the cell numbering.
int full_count(CardFile& cf, const std::string& message) {
  long long n = static_cast<long long>(grid.ni) * grid.nj;
  if (n > 2147483647LL) read_fail(cf, message, "Too many grid cells: " + free_int(n));
  return static_cast<int>(n);
}

void read_count(CardFile& cf, const std::string& line, int& count) {
  ListReader r(line);
  std::string w;
  int v = count;
  r.text(w, 37)(v);
  if (r.out_of_range()) read_fail(cf, "Invalid number of grid cells", rtrim(line));
  // A count that is not a whole number ("10.7") or no number at all names the line, rather than
  // leave the count unset for a later section to find missing.
  if (!r.ok()) read_fail(cf, "Invalid number of grid cells", rtrim(line) + ": the count must be a whole number");
  if (v < 1) read_fail(cf, "Invalid number of grid cells", w + " " + free_int(v));
  count = v;
}

}  // namespace

void grid_read_ascii() {
  grid.nmaxfaces = 4;
  grid.nmaxsub = 2;
  const std::string file = rtrim(grid.settings.file);
  CardFile cf;
  if (!cf.open(file)) diag_print_error("Grid file: ", file, "  not found.");

  // Uniform resolutions are applied at the end, so that they may come before the cell counts.
  std::optional<real> uniform_x, uniform_y;
  bool have_activity = false;
  std::string line;
  for (long n = 0; n < 10000000L && cf.read_line(line); ++n) {
    std::string key;
    {
      ListReader r(line);
      r.text(key, 37);
    }
    if (key == "GRID_ANGLE") {
      real v = 0.0f;
      int st = 0;
      card_read_real(cf, "deg", "deg", v, st);
      grid.settings.angle = 360.0f - v;
    } else if (key == "GRID_ORIGIN_X") {
      int st = 0;
      card_read_real(cf, "m", "m", grid.settings.x0, st);
    } else if (key == "GRID_ORIGIN_Y") {
      int st = 0;
      card_read_real(cf, "m", "m", grid.settings.y0, st);
    } else if (key == "GRID_NUMBER_CELLS_X") {
      read_count(cf, line, grid.ni);
    } else if (key == "GRID_NUMBER_CELLS_Y") {
      read_count(cf, line, grid.nj);
    } else if (key == "GRID_RESOLUTION_X") {
      real v = 0.0f;
      int st = 0;
      card_read_real(cf, "m", "m", v, st);
      uniform_x = v;
    } else if (key == "GRID_RESOLUTION_Y") {
      real v = 0.0f;
      int st = 0;
      card_read_real(cf, "m", "m", v, st);
      uniform_y = v;
    } else if (key == "GRID_RESOLUTION_X_BEGIN") {
      const std::string msg = "Problem reading grid resolution in x-direction";
      need_count(cf, msg, "GRID_RESOLUTION_X_BEGIN", grid.ni, "GRID_NUMBER_CELLS_X");
      read_widths(cf, grid.ni, grid.coordsi, msg);
      uniform_x.reset();
    } else if (key == "GRID_RESOLUTION_Y_BEGIN") {
      const std::string msg = "Problem reading grid resolution in y-direction";
      need_count(cf, msg, "GRID_RESOLUTION_Y_BEGIN", grid.nj, "GRID_NUMBER_CELLS_Y");
      read_widths(cf, grid.nj, grid.coordsj, msg);
      uniform_y.reset();
    } else if (key == "GRID_COORDSI_BEGIN" || key == "GRID_COORDS_I_BEGIN") {
      const std::string msg = "Problem reading grid resolution in x-direction";
      need_count(cf, msg, "GRID_COORDSI_BEGIN", grid.ni, "GRID_NUMBER_CELLS_X");
      read_list(cf, grid.ni, grid.coordsi, msg);
      uniform_x.reset();
    } else if (key == "GRID_COORDSJ_BEGIN" || key == "GRID_COORDS_J_BEGIN") {
      const std::string msg = "Problem reading grid resolution in y-direction";
      need_count(cf, msg, "GRID_COORDSJ_BEGIN", grid.nj, "GRID_NUMBER_CELLS_Y");
      read_list(cf, grid.nj, grid.coordsj, msg);
      uniform_y.reset();
    } else if (key == "GRID_DEPTHS_BEGIN") {
      const std::string msg = "Problem reading water depths";
      need_count(cf, msg, "GRID_DEPTHS_BEGIN", grid.ni, "GRID_NUMBER_CELLS_X");
      need_count(cf, msg, "GRID_DEPTHS_BEGIN", grid.nj, "GRID_NUMBER_CELLS_Y");
      read_list(cf, full_count(cf, msg), grid.depthfull, msg);
    } else if (key == "GRID_ACTIVITY_BEGIN" || key == "GRID_ACTIVE_BEGIN") {
      const std::string msg = "Problem reading cell activity";
      need_count(cf, msg, "GRID_ACTIVITY_BEGIN", grid.ni, "GRID_NUMBER_CELLS_X");
      need_count(cf, msg, "GRID_ACTIVITY_BEGIN", grid.nj, "GRID_NUMBER_CELLS_Y");
      read_list(cf, full_count(cf, msg), grid.celltypes, msg);
      have_activity = true;
    }
    // Anything else (GRID_TYPE, GRID_VERSION, GRID_MODIFICATION_NUMBER, end lines) is not used.
  }
  cf.close();

  if (grid.ni < 1 || grid.nj < 1)
    diag_print_error("Grid file: ", file, "  GRID_NUMBER_CELLS_X and GRID_NUMBER_CELLS_Y must be given",
                     "  Columns: " + free_int(grid.ni) + "  Rows: " + free_int(grid.nj));
  if (uniform_x) {
    grid.coordsi.resize(grid.ni);
    for (int i = 1; i <= grid.ni; ++i) grid.coordsi(i) = static_cast<real>(i) * *uniform_x;
  }
  if (uniform_y) {
    grid.coordsj.resize(grid.nj);
    for (int j = 1; j <= grid.nj; ++j) grid.coordsj(j) = static_cast<real>(j) * *uniform_y;
  }
  if (static_cast<long long>(grid.ni) * grid.nj > 2147483647LL)
    diag_print_error("Grid file: ", file, "  Too many grid cells: " + free_int(grid.ni) + " x " + free_int(grid.nj));
  grid.ncellsfull = grid.ni * grid.nj;
  if (!grid.coordsi.allocated())
    diag_print_error("Grid file: ", file, "  No grid resolution in x-direction given");
  if (!grid.coordsj.allocated())
    diag_print_error("Grid file: ", file, "  No grid resolution in y-direction given");
  if (!grid.depthfull.allocated()) diag_print_error("Grid file: ", file, "  No water depths given");

  // Without an activity section a depth of -999 marks a cell that is not computed.
  if (!have_activity && grid.depthfull.size() == grid.ncellsfull) {
    grid.celltypes.resize(grid.ncellsfull);
    for (int k = 1; k <= grid.ncellsfull; ++k)
      grid.celltypes(k) = std::fabs(grid.depthfull(k) + 999.0f) < 1.0f ? 0 : 1;
  }
  grid_build_active();
}

void grid_write_cart() {
  if (grid.settings.type != 0 || grid.ni < 1 || grid.nj < 1 || grid.coordsi.size() != grid.ni ||
      grid.coordsj.size() != grid.nj || grid.idact.size() != grid.ni * grid.nj + 1) {
    diag_print_warning("Cartesian grid file not written", "  The grid is not a Cartesian grid");
    return;
  }
  const int ni = grid.ni, nj = grid.nj;
  auto width = [](const Array1<real>& e, int i) { return i == 1 ? e(1) : e(i) - e(i - 1); };
  // Regular only when every column and every row has the first one's size, so that the single
  // resolution written rebuilds the same edges (inactive columns and rows included).
  bool regular = true;
  for (int i = 1; i <= ni && regular; ++i) regular = std::fabs(width(grid.coordsi, i) - grid.coordsi(1)) <= 0.001f;
  for (int j = 1; j <= nj && regular; ++j) regular = std::fabs(width(grid.coordsj, j) - grid.coordsj(1)) <= 0.001f;

  const std::string name = rtrim(out.settings.grid_rec) + "_grid.cart";
  // The echo of a grid read from this very file would replace the user's own input file (with
  // its comments and layout); that file already holds the grid, so it is left as it is.
  std::error_code ec;
  if (std::filesystem::equivalent(name, rtrim(grid.settings.file), ec)) {
    diag_print_warning("Cartesian grid file not written", "  It is the input grid file: " + name);
    return;
  }
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) diag_print_error("Could not create grid file: ", name);
  auto put = [&](const std::string& s) {
    std::string t = rtrim(s) + "\n";
    std::fwrite(t.data(), 1, t.size(), f);
  };
  put(pad("GRID_TYPE", 25) + (regular ? "REGULAR" : "RECTILINEAR"));
  put(pad("GRID_VERSION", 25) + fmt_f(1.0, 4, 1));
  put(pad("GRID_MODIFICATION_NUMBER", 27) + fmt_i(0, 5));
  put(pad("GRID_ANGLE", 21) + fmt_es(360.0f - grid.settings.angle, 13, 4) + " 'deg'");
  put(pad("GRID_ORIGIN_X", 21) + fmt_es(grid.settings.x0, 13, 4) + " 'm'");
  put(pad("GRID_ORIGIN_Y", 21) + fmt_es(grid.settings.y0, 13, 4) + " 'm'");
  put(pad("GRID_NUMBER_CELLS_X", 21) + fmt_i(ni, 6));
  put(pad("GRID_NUMBER_CELLS_Y", 21) + fmt_i(nj, 6));
  if (regular) {
    put(pad("GRID_RESOLUTION_X", 21) + fmt_es(grid.coordsi(1), 13, 4) + " m");
    put(pad("GRID_RESOLUTION_Y", 21) + fmt_es(grid.coordsj(1), 13, 4) + " m");
  } else {
    put("GRID_RESOLUTION_X_BEGIN");
    for (int i = 1; i <= ni; ++i) put(fmt_es(width(grid.coordsi, i), 13, 4));
    put("GRID_RESOLUTION_X_END");
    put("GRID_RESOLUTION_Y_BEGIN");
    for (int j = 1; j <= nj; ++j) put(fmt_es(width(grid.coordsj, j), 13, 4));
    put("GRID_RESOLUTION_Y_END");
  }
  const int nfull = ni * nj;
  put("GRID_DEPTHS_BEGIN");
  for (int k = 1; k <= nfull; ++k) {
    int a = grid.idact(k);
    put(fmt_es(a > 0 ? -grid.state.zb(a) : -999.0f, 13, 4));
  }
  put("GRID_DEPTHS_END");
  put("GRID_ACTIVITY_BEGIN");
  for (int k = 1; k <= nfull; ++k) put(fmt_i(grid.idact(k) > 0 ? 1 : 0, 5));
  put("GRID_ACTIVITY_END");
  std::fclose(f);
}

}  // namespace tav
