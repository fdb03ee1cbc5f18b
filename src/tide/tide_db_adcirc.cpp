// Mesh tidal databases (EC2001, ENPAC2003): the part of the database mesh around a boundary, the
// harmonic constants of its nodes, and their interpolation to the boundary points.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_adcirc.hpp"
#include "input/interp_coef_parent.hpp"
#include "input/text_read.hpp"
#include "tide/tide_db.hpp"

namespace tav {

namespace {

constexpr real kRadPerDeg = 0.017453292f;
constexpr real kDegPerRad = 57.295776f;
constexpr real kRadsToDegh = 206264.8f;  // rad/s to deg/h: 3600 * 180 / pi
constexpr real kTaper = 1.0e6f;          // fall-off distance of the nearest-node weight (not used here)

// A free-format console line: integers right-justified in 12 columns.
std::string count_line(int ne, int np) {
  return "  Elements: " + fmt_i(ne, 12) + " Nodes: " + fmt_i(np, 12);
}

[[noreturn]] void tdb_fail(const std::string& file, const std::string& what, const std::string& where = "") {
  if (where.empty()) diag_print_error("Problem reading tidal database file: ", file, what);
  diag_print_error("Problem reading tidal database file: ", file, what, where);
}

// One free-format read of the K (amplitude, phase) pairs of a node block line, after the node
// number when `numbered`; the delivered constituents go to row `row` of amp and phase.
void read_pairs(CardFile& cf, const std::string& file, bool numbered, int nk, const std::vector<int>& pick, int row,
                Array2<real>& amp, Array2<real>& phase, const std::string& what) {
  std::vector<real> a(static_cast<std::size_t>(nk)), p(static_cast<std::size_t>(nk));
  ListReader r(cf);
  int number = 0;
  if (numbered) r(number);
  for (std::size_t c = 0; c < a.size(); ++c) r(a[c])(p[c]);
  if (!r.ok()) tdb_fail(file, "  Could not read the " + what, text_read_failure(cf, r));
  r.finish();
  for (std::size_t j = 0; j < pick.size(); ++j) {
    const auto c = static_cast<std::size_t>(pick[j] - 1);
    amp(row, static_cast<int>(j) + 1) = a[c];
    phase(row, static_cast<int>(j) + 1) = p[c];
  }
}

void skip_line(CardFile& cf, const std::string& file, const std::string& what) {
  std::string line;
  if (!cf.read_line(line)) tdb_fail(file, "  The file ends before " + what);
}

// The box of the boundary points widened so that every element holding a point keeps a node in
// it. An element holds a point only if its own extent reaches the points' box, and then all its
// nodes lie within that extent of the point: the box grows on each side by the largest extent
// (along x and along y) of the elements that reach it, and by a hair for points that rounding
// puts just off an element's edge. Points on one straight line between nodes, which give a box
// of no width, then still find their elements.
TideBox widened_box(TideBox b, int ne, double x0, double y0, const Array1<real>& x, const Array1<real>& y,
                    const Array2<int>& elem) {
  if (b.xmin > b.xmax) return b;  // no points
  const double hair = 1.0e-5 * std::max({1.0, std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin),
                                         std::fabs(b.ymax)});
  double wx = 0.0, wy = 0.0;
  for (int e = 1; e <= ne; ++e) {
    double ex0 = std::numeric_limits<double>::max(), ex1 = -ex0, ey0 = ex0, ey1 = -ex0;
    for (int k = 1; k <= 3; ++k) {
      const int n = elem(k, e);
      ex0 = std::min(ex0, x0 + x(n));
      ex1 = std::max(ex1, x0 + x(n));
      ey0 = std::min(ey0, y0 + y(n));
      ey1 = std::max(ey1, y0 + y(n));
    }
    if (ex1 < b.xmin - hair || ex0 > b.xmax + hair || ey1 < b.ymin - hair || ey0 > b.ymax + hair) continue;
    wx = std::max(wx, ex1 - ex0);
    wy = std::max(wy, ey1 - ey0);
  }
  return {b.xmin - wx - hair, b.xmax + wx + hair, b.ymin - wy - hair, b.ymax + wy + hair};
}

}  // namespace

std::string tide_db_file(const std::string& folder, const std::string& file) {
  std::string name = rtrim(folder) + file;
  std::replace(name.begin(), name.end(), '\\', '/');
  return file_find(run.flow_path, name);
}

TideBox tide_points_box(int n, View1<const real> x, View1<const real> y) {
  const double big = std::numeric_limits<real>::max();
  TideBox b{big, -big, big, -big};
  for (int i = 1; i <= n; ++i) {
    b.xmin = std::min(b.xmin, double(x(i)));
    b.xmax = std::max(b.xmax, double(x(i)));
    b.ymin = std::min(b.ymin, double(y(i)));
    b.ymax = std::max(b.ymax, double(y(i)));
  }
  return b;
}

void tide_phasor_polar(real c, real s, real amin, real& amp, real& phase) {
  amp = std::sqrt(c * c + s * s);
  phase = 0.0f;
  if (!(amp > amin)) return;
  // c / amp can exceed 1 by rounding, where arccos has no value.
  phase = std::acos(std::clamp(c / amp, -1.0f, 1.0f)) * kDegPerRad;
  if (s < 0.0f) phase = 360.0f - phase;
}

void tide_tdb_read(const std::string& file, int nnode, const Array1<int>& nodelist, int nreq,
                   const Array1<std::string>& req, bool currents, TideDbOut& out) {
  CardFile cf;
  if (!cf.open(file)) diag_print_error("Could not find tidal database file: ", file);

  int nk = 0;
  {
    ListReader r(cf);
    r(nk);
    if (!r.ok()) tdb_fail(file, "  Could not read the number of constituents", text_read_failure(cf, r));
  }
  if (nk > kTideDbMaxCon) diag_print_error("Maximum number of constituents exceeded in", "Tidal Database File: " + file,
                                           "  Constituents: " + text_int(nk) + ", at most " + text_int(kTideDbMaxCon));
  if (nk < 0) tdb_fail(file, "  Invalid number of constituents: " + text_int(nk));

  std::vector<std::string> dbname(static_cast<std::size_t>(nk));
  std::vector<real> dbspeed(static_cast<std::size_t>(nk));
  for (int c = 0; c < nk; ++c) {
    const auto i = static_cast<std::size_t>(c);
    real speed = 0.0f, unused = 0.0f;
    ListReader r(cf);
    r(speed)(unused)(unused).text(dbname[i], 6);
    if (!r.ok()) tdb_fail(file, "  Could not read constituent " + text_int(c + 1), text_read_failure(cf, r));
    dbname[i] = rtrim(dbname[i]);
    dbspeed[i] = speed * kRadsToDegh;
  }
  int nblock = 0;
  {
    ListReader r(cf);
    r(nblock);
    if (!r.ok()) tdb_fail(file, "  Could not read the number of nodes", text_read_failure(cf, r));
  }

  // The delivered constituents as positions in the file's list.
  std::vector<int> pick;
  if (nreq == 0) {
    for (int c = 1; c <= nk; ++c) pick.push_back(c);
  } else {
    for (int q = 1; q <= nreq; ++q) {
      const std::string want = rtrim(req(q));
      int found = 0;
      for (int c = 1; c <= nk && found == 0; ++c)
        if (dbname[static_cast<std::size_t>(c - 1)] == want) found = c;
      if (found > 0) {
        pick.push_back(found);
      } else {
        console_free("WARNING: Constituent " + pad(req(q), 6) + " missing");
        console_free("  Skipping constinutent");
      }
    }
  }
  const int ncon = static_cast<int>(pick.size());
  out.ncon = ncon;
  out.names.resize(ncon);
  out.speed.resize(ncon);
  for (int j = 1; j <= ncon; ++j) {
    out.names(j) = dbname[static_cast<std::size_t>(pick[static_cast<std::size_t>(j - 1)] - 1)];
    out.speed(j) = dbspeed[static_cast<std::size_t>(pick[static_cast<std::size_t>(j - 1)] - 1)];
  }
  out.amp.resize(nnode, ncon);
  out.phase.resize(nnode, ncon);
  if (currents) {
    out.u_amp.resize(nnode, ncon);
    out.u_phase.resize(nnode, ncon);
    out.v_amp.resize(nnode, ncon);
    out.v_phase.resize(nnode, ncon);
  }

  // One pass over the node blocks, which list the mesh nodes in ascending order: the kept nodes
  // are read in full as they come, the others only for their number; reading ends at the last
  // kept node.
  int next = 1, last = 0;
  const int every = nblock >= 4 ? nblock / 4 : 0;
  for (int k = 1; k <= nblock && next <= nnode; ++k) {
    const std::string blk = "node block " + text_int(k);
    const int want = nodelist(next);
    int number = 0;
    {
      ListReader r(cf);
      r(number);
      if (!r.ok())
        tdb_fail(file, "  Could not read " + blk + " while looking for node " + text_int(want),
                 text_read_failure(cf, r));
    }
    if (every > 0 && k % every == 0) console_free("Percent Read: " + fmt_f(100.0 * k / nblock, 5, 1));
    if (number <= last || number > want)
      tdb_fail(file, "  Node " + text_int(want) + " of the database mesh is not listed in ascending order",
               "  Node block " + text_int(k) + " gives node " + text_int(number) + " after node " + text_int(last));
    last = number;
    if (number != want) {
      skip_line(cf, file, "the end of " + blk);
      skip_line(cf, file, "the end of " + blk);
      continue;
    }
    const std::string node = " of node " + text_int(number);
    cf.backspace();
    read_pairs(cf, file, true, nk, pick, next, out.amp, out.phase, "water levels" + node);
    if (currents) {
      read_pairs(cf, file, false, nk, pick, next, out.u_amp, out.u_phase, "u currents" + node);
      read_pairs(cf, file, false, nk, pick, next, out.v_amp, out.v_phase, "v currents" + node);
    } else {
      skip_line(cf, file, "the u currents" + node);
      skip_line(cf, file, "the v currents" + node);
    }
    ++next;
  }
  if (next <= nnode)
    tdb_fail(file, "  Node " + text_int(nodelist(next)) + " of the database mesh is not listed",
             "  The file lists " + text_int(nblock) + " node blocks; the last node read is " + text_int(last));
}

void tide_harmonic_interp(int n, const Array2<int>& idx, const Array2<real>& wgt, int ncon,
                          const Array2<real>& node_amp, const Array2<real>& node_phase, Array2<real>& amp,
                          Array2<real>& phase) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= ncon; ++j) {
      real c = 0.0f, s = 0.0f;
      if (idx(1, i) == 3)
        for (int k = 1; k <= 3; ++k) {
          const int node = idx(k + 1, i);
          const real a = wgt(k, i) * node_amp(node, j), t = node_phase(node, j) * kRadPerDeg;
          c += a * std::cos(t);
          s += a * std::sin(t);
        }
      tide_phasor_polar(c, s, 0.0f, amp(i, j), phase(i, j));
    }
  }
}

void tide_db_adcirc(const std::string& name, const std::string& folder, int n, View1<const real> x,
                    View1<const real> y, int nreq, const Array1<std::string>& req, bool currents, TideDbOut& out) {
  const bool ec = name.compare(0, 6, "EC2001") == 0;
  const std::string grd = tide_db_file(folder, ec ? "ec2001.grd" : "enpac2003.grd");
  const std::string tdb = tide_db_file(folder, ec ? "ec2001.tdb" : "enpac2003.tdb");

  console_free("Reading Tidal Database Grid ...");
  int ne = 0, np = 0;
  double x0 = 0.0, y0 = 0.0;
  Array1<real> xn, yn, zn;
  Array2<int> elem;
  grid_read_adcirc(grd, ne, np, x0, y0, xn, yn, zn, elem);
  console_free(count_line(ne, np));

  const TideBox box = widened_box(tide_points_box(n, x, y), ne, x0, y0, xn, yn, elem);

  console_free("Extracting Subgrid ...");
  int ne_sub = 0, np_sub = 0;
  Array1<real> xs, ys, zs;
  Array2<int> elem_sub;
  Array1<int> nodelist;
  grid_adcirc_subset(ne, np, x0, y0, xn, yn, zn, elem, box.xmin, box.xmax, box.ymin, box.ymax, ne_sub, np_sub, xs,
                     ys, zs, elem_sub, nodelist);
  console_free(count_line(ne_sub, np_sub));
  xn.clear(), yn.clear(), zn.clear(), elem.clear();

  console_free("Reading Tidal Database: " + tdb);
  TideDbOut node;
  tide_tdb_read(tdb, np_sub, nodelist, nreq, req, currents, node);

  console_free("Calculating Interpolation Coefficients ...");
  // The sub-mesh keeps its nodes relative to the mesh origin; the points are moved there too.
  Array1<real> px(n), py(n);
  for (int i = 1; i <= n; ++i) {
    px(i) = static_cast<real>(double(x(i)) - x0);
    py(i) = static_cast<real>(double(y(i)) - y0);
  }
  Array2<int> idx;
  Array2<real> wgt;
  interp_coef_mesh(ne_sub, xs, ys, elem_sub, n, px, py, kTaper, idx, wgt);
  out.ncovered = 0;
  for (int i = 1; i <= n; ++i) out.ncovered += idx(1, i) == 3 ? 1 : 0;

  console_free("Interpolating Tidal Constituents ...");
  const int ncon = node.ncon;
  out.ncon = ncon;
  out.names = std::move(node.names);
  out.speed = std::move(node.speed);
  out.amp.resize(n, ncon);
  out.phase.resize(n, ncon);
  tide_harmonic_interp(n, idx, wgt, ncon, node.amp, node.phase, out.amp, out.phase);
  if (currents) {
    for (Array2<real>* a : {&out.u_amp, &out.u_phase, &out.v_amp, &out.v_phase}) a->resize(n, ncon);
    tide_harmonic_interp(n, idx, wgt, ncon, node.u_amp, node.u_phase, out.u_amp, out.u_phase);
    tide_harmonic_interp(n, idx, wgt, ncon, node.v_amp, node.v_phase, out.v_amp, out.v_phase);
  }
}

}  // namespace tav
