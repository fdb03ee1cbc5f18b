#include "grid/grid_adcirc.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/diag.hpp"
#include "common/listread.hpp"

namespace tav {

namespace {

std::string num(long long v) { return std::to_string(v); }

// Text of the line most recently read from the file.
std::string current_line(CardFile& cf) {
  std::string text;
  if (cf.line_number() > 0) {
    cf.backspace();
    cf.read_line(text);
  }
  return text;
}

[[noreturn]] void read_fail(CardFile& cf, const std::string& file, const std::string& what) {
  const int line = cf.line_number();
  const std::string text = current_line(cf);
  diag_print_error("Problem reading ADCIRC grid file: ", file, "  " + what, "  Line " + num(line) + ": " + text);
}

// A failed free-format read: the file ended, or an item was not a number.
[[noreturn]] void read_fail(CardFile& cf, const std::string& file, const ListReader& r, const std::string& what) {
  read_fail(cf, file, (r.status() == kReadEnd ? "The file ends before " : "Could not read ") + what);
}

}  // namespace

void grid_read_adcirc(const std::string& file, int& ne, int& np, double& x0, double& y0, Array1<real>& x,
                      Array1<real>& y, Array1<real>& z, Array2<int>& elem) {
  CardFile cf;
  if (!cf.open(file)) diag_print_error("Could not find ADCIRC grid file: ", file);

  std::string title;
  if (!cf.read_line(title)) read_fail(cf, file, "The file is empty");
  int nelem = 0, nnode = 0;
  {
    ListReader r(cf);
    r(nelem)(nnode);
    if (!r.ok()) read_fail(cf, file, r, "the element and node counts");
  }
  if (nelem < 0 || nnode < 0)
    read_fail(cf, file, "Invalid counts: " + num(nelem) + " elements, " + num(nnode) + " nodes");

  // Node lines by position; the number on the line is not used. The values are gathered before
  // the arrays are sized, so that a count larger than the file ends with a message, not with an
  // allocation of the count.
  // Coordinates are read in double precision and kept so until the origin is known.
  std::vector<double> xs, ys;
  std::vector<real> zs;
  for (int i = 1; i <= nnode; ++i) {
    int number = 0;
    double xv = 0, yv = 0;
    real zv = 0;
    ListReader r(cf);
    r(number)(xv)(yv)(zv);
    if (!r.ok()) read_fail(cf, file, r, "node " + num(i) + " of " + num(nnode));
    xs.push_back(xv);
    ys.push_back(yv);
    zs.push_back(zv);
  }

  // Element lines: number, node count (ignored), three node numbers. Every later use takes
  // the node numbers as indices into x, y and z, so they must name nodes of this mesh.
  std::vector<int> conn;
  for (int i = 1; i <= nelem; ++i) {
    int number = 0, count = 0;
    int n[3] = {0, 0, 0};
    ListReader r(cf);
    r(number)(count)(n[0])(n[1])(n[2]);
    if (!r.ok()) read_fail(cf, file, r, "element " + num(i) + " of " + num(nelem));
    if (number != i) diag_print_error("Problem reading ADCIRC grid connectivity at ", "  Element: " + num(i));
    for (int k = 0; k < 3; ++k)
      if (n[k] < 1 || n[k] > nnode)
        read_fail(cf, file, "Element " + num(i) + ": node " + num(n[k]) + " is outside the nodes 1 to " + num(nnode));
    conn.insert(conn.end(), n, n + 3);
  }
  cf.close();

  ne = nelem;
  np = nnode;
  x0 = np > 0 ? *std::min_element(xs.begin(), xs.end()) : 0.0;
  y0 = np > 0 ? *std::min_element(ys.begin(), ys.end()) : 0.0;
  x.resize(np);
  y.resize(np);
  z.resize(np);
  for (int i = 1; i <= np; ++i) {
    const auto j = static_cast<std::size_t>(i - 1);
    x(i) = static_cast<real>(xs[j] - x0);
    y(i) = static_cast<real>(ys[j] - y0);
    z(i) = zs[j];
    if (!std::isfinite(x(i)) || !std::isfinite(y(i)))
      diag_print_error("Problem reading ADCIRC grid file: ", file, "  Node " + num(i) + ": coordinates out of range",
                       fmt::format("  Distance from the lowest x and y: {} {}", xs[j] - x0, ys[j] - y0));
  }
  elem.resize(3, ne);
  for (int e = 1; e <= ne; ++e)
    for (int k = 1; k <= 3; ++k) elem(k, e) = conn[static_cast<std::size_t>(3 * (e - 1) + (k - 1))];
}

void grid_adcirc_subset(int ne, int np, double x0, double y0, const Array1<real>& x, const Array1<real>& y,
                        const Array1<real>& z, const Array2<int>& elem, double xmin, double xmax, double ymin,
                        double ymax, int& ne_sub, int& np_sub,
                        Array1<real>& x_sub, Array1<real>& y_sub, Array1<real>& z_sub, Array2<int>& elem_sub,
                        Array1<int>& nodelist) {
  // An element is kept when any of its nodes lies in the box (bounds included); every node of
  // a kept element is kept.
  std::vector<char> keep_elem(static_cast<std::size_t>(std::max(ne, 0)) + 1, 0);
  std::vector<char> keep_node(static_cast<std::size_t>(std::max(np, 0)) + 1, 0);
  for (int e = 1; e <= ne; ++e) {
    for (int k = 1; k <= 3; ++k) {
      const int n = elem(k, e);
      if (n < 1 || n > np)
        diag_print_error("ADCIRC subgrid: element " + num(e) + " refers to node " + num(n),
                         "  outside the nodes 1 to " + num(np));
    }
    for (int k = 1; k <= 3; ++k) {
      const int n = elem(k, e);
      const double xw = x0 + x(n), yw = y0 + y(n);
      if (xw >= xmin && xw <= xmax && yw >= ymin && yw <= ymax) {
        keep_elem[static_cast<std::size_t>(e)] = 1;
        for (int j = 1; j <= 3; ++j) keep_node[static_cast<std::size_t>(elem(j, e))] = 1;
      }
    }
  }

  // New node numbers in ascending order of the old ones.
  std::vector<int> renum(keep_node.size(), 0);
  np_sub = 0;
  for (int n = 1; n <= np; ++n)
    if (keep_node[static_cast<std::size_t>(n)]) renum[static_cast<std::size_t>(n)] = ++np_sub;
  ne_sub = 0;
  for (int e = 1; e <= ne; ++e) ne_sub += keep_elem[static_cast<std::size_t>(e)];

  x_sub.resize(np_sub);
  y_sub.resize(np_sub);
  z_sub.resize(np_sub);
  nodelist.resize(np_sub);
  for (int n = 1; n <= np; ++n) {
    const int l = renum[static_cast<std::size_t>(n)];
    if (l == 0) continue;
    nodelist(l) = n;
    x_sub(l) = x(n);
    y_sub(l) = y(n);
    z_sub(l) = z(n);
  }
  elem_sub.resize(3, ne_sub);
  int m = 0;
  for (int e = 1; e <= ne; ++e) {
    if (!keep_elem[static_cast<std::size_t>(e)]) continue;
    ++m;
    for (int k = 1; k <= 3; ++k) elem_sub(k, m) = renum[static_cast<std::size_t>(elem(k, e))];
  }
}

void grid_write_adcirc(const std::string& file, const std::string& title, int ne, int np, double x0, double y0,
                       const Array1<real>& x, const Array1<real>& y, const Array1<real>& z, const Array2<int>& elem) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) diag_print_error("Could not create ADCIRC grid file: ", file);
  fmt::print(f, "{}\n", title);
  // Fields widen for numbers that do not fit them (an overflow would lose the value), and a
  // node count that fills its field is set off by a blank so that the counts read apart.
  const std::string nps = fmt::format("{:6d}", np);
  fmt::print(f, "{:6d}{}{}\n", ne, nps[0] == ' ' ? "" : " ", nps);
  for (int i = 1; i <= np; ++i)
    fmt::print(f, "{:6d} {:20.10f} {:20.10f} {:20.10f}\n", i, x0 + x(i), y0 + y(i), static_cast<double>(z(i)));
  for (int e = 1; e <= ne; ++e)
    fmt::print(f, "{:6d} {:3d} {:6d} {:6d} {:6d}\n", e, 3, elem(1, e), elem(2, e), elem(3, e));
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) diag_print_error("Could not write ADCIRC grid file: ", file);
}

void proj_fill(int code, ProjRec& rec) {
  rec.hdatum = code;
  rec.hproj = code;
  rec.hunits = code;
  rec.vdatum = code;
  rec.vunits = code;
  rec.voffset = static_cast<real>(code);
}

}  // namespace tav
