// Global tidal databases (LEPROVOST, FES95, FES2004): one longitude-latitude grid of water-level
// amplitude and phase per constituent, read one constituent at a time, written around the
// boundary to two inspection files and interpolated bilinearly to the boundary points.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "input/text_read.hpp"
#include "tide/tide_db.hpp"

namespace tav {

namespace {

constexpr real kRadPerDeg = 0.017453292f;
constexpr int kGroup = 30;  // columns per read of a grid row

// Layout of a global database, chosen by the leading characters of its name.
enum class Layout { Fes95, Fes2004, Leprovost };

Layout layout_of(const std::string& name) {
  if (name.compare(0, 5, "FES95") == 0) return Layout::Fes95;
  if (name.compare(0, 7, "FES2004") == 0) return Layout::Fes2004;
  return Layout::Leprovost;
}

// The constituent file of constituent `con`: its first three characters name it.
std::string con_file(const std::string& folder, Layout l, const std::string& con) {
  const std::string c = rtrim(con.substr(0, 3));
  switch (l) {
    case Layout::Fes95: return tide_db_file(folder, c + ".fes95.2");
    case Layout::Fes2004: return tide_db_file(folder, c + "_fes2004.asc");
    default: return tide_db_file(folder, c + ".legi");
  }
}

// An index formed from a coordinate, held within the range of int whatever the coordinate.
int trunc_index(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9)); }

// One constituent's grid as read.
struct Grid {
  real lonmin = 0, lonmax = 0, latmin = 0, latmax = 0, dlon = 0, dlat = 0, undef = 0;
  int nlon = 0, nlat = 0;
  std::vector<real> amp, phase;  // column fastest: (i, j) at (j - 1) nlon + i - 1 [cm], [deg]
  real a(int i, int j) const { return amp[at(i, j)]; }
  real p(int i, int j) const { return phase[at(i, j)]; }
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nlon) + static_cast<std::size_t>(i - 1);
  }
};

[[noreturn]] void read_fail(const std::string& file, const std::string& what, const std::string& where) {
  diag_print_error("Problem reading tidal database file: ", file, what, where);
}

template <class... T>
void read_items(CardFile& cf, const std::string& file, const std::string& what, T&... v) {
  ListReader r(cf);
  (r(v), ...);
  if (!r.ok()) read_fail(file, "  Could not read " + what, text_read_failure(cf, r));
}

Grid read_grid(const std::string& file, Layout l) {
  CardFile cf;
  if (!cf.open(file)) diag_print_error("Could not find tidal database file: ", file);
  Grid g;
  read_items(cf, file, "the longitudes of the first and last columns", g.lonmin, g.lonmax);
  read_items(cf, file, "the latitudes of the first and last rows", g.latmin, g.latmax);
  read_items(cf, file, "the grid spacing", g.dlon, g.dlat);
  read_items(cf, file, "the numbers of columns and rows", g.nlon, g.nlat);
  real undef_a = 0, undef_p = 0;
  read_items(cf, file, "the undefined values", undef_a, undef_p);
  if (std::fabs(undef_a - undef_p) > 0.00001f)
    diag_print_error("UNDEFa <> UNDEFp ", "  Tidal database file: " + file,
                     "  Undefined amplitude " + text_real(undef_a) + ", undefined phase " + text_real(undef_p));
  g.undef = undef_a;
  if (g.nlon < 1 || g.nlat < 1)
    read_fail(file, "  Invalid grid size", "  Columns " + text_int(g.nlon) + ", rows " + text_int(g.nlat));
  if (!(g.dlon > 0.0f) || !(g.dlat > 0.0f))
    read_fail(file, "  Invalid grid spacing", "  " + text_real(g.dlon) + " by " + text_real(g.dlat) + " degrees");
  if (l == Layout::Fes2004) {
    // FES2004 longitudes are written from 0 eastward; the grid is taken over western longitudes.
    g.lonmin -= 360.0f;
    g.lonmax -= 360.0f;
  }
  // A row is read in groups of 30 columns, amplitudes then phases of the same columns; the last
  // group holds what is left. The grids grow as the values arrive, so a header larger than its
  // file ends with a message, not with an allocation of the header's size.
  std::array<real, kGroup> va{}, vp{};
  for (int j = 1; j <= g.nlat; ++j) {
    for (int i0 = 1; i0 <= g.nlon; i0 += kGroup) {
      const int m = std::min(kGroup, g.nlon - i0 + 1);
      const std::string cols = "columns " + text_int(i0) + " to " + text_int(i0 + m - 1) + " of row " + text_int(j);
      {
        ListReader r(cf);
        for (int k = 0; k < m; ++k) r(va[static_cast<std::size_t>(k)]);
        if (!r.ok()) read_fail(file, "  Could not read the amplitudes of " + cols, text_read_failure(cf, r));
      }
      {
        ListReader r(cf);
        for (int k = 0; k < m; ++k) r(vp[static_cast<std::size_t>(k)]);
        if (!r.ok()) read_fail(file, "  Could not read the phases of " + cols, text_read_failure(cf, r));
      }
      g.amp.insert(g.amp.end(), va.begin(), va.begin() + m);
      g.phase.insert(g.phase.end(), vp.begin(), vp.begin() + m);
    }
    if (l == Layout::Fes2004) {
      // Two further lines close each row; a file that ends there fails at the next row's read.
      std::string line;
      cf.read_line(line);
      cf.read_line(line);
    }
  }
  return g;
}

// The inspection files: every defined grid point within 100 columns and rows of the points' box,
// row by row, longitude, latitude and value as read.
void write_inspection(const std::string& name, const std::string& con, const Grid& g, const TideBox& b) {
  const int imin = std::max(trunc_index((b.xmin - g.lonmin) / g.dlon + 1) - 100, 1);
  const int imax = std::min(trunc_index((b.xmax - g.lonmin) / g.dlon + 2) + 100, g.nlon);
  const int jmin = std::max(trunc_index((b.ymin - g.latmin) / g.dlat + 1) - 100, 1);
  const int jmax = std::min(trunc_index((b.ymax - g.latmin) / g.dlat + 2) + 100, g.nlat);
  const std::string base = rtrim(name) + "_" + rtrim(con.substr(0, 3));
  const std::string famp = base + "_Amp.xyz", fpha = base + "_Pha.xyz";
  std::FILE* fa = std::fopen(famp.c_str(), "w");
  if (!fa) diag_print_error("Could not create tidal database inspection file: ", famp);
  std::FILE* fp = std::fopen(fpha.c_str(), "w");
  if (!fp) {
    std::fclose(fa);
    diag_print_error("Could not create tidal database inspection file: ", fpha);
  }
  bool ok = true;
  auto line = [&](std::FILE* f, const std::string& at, real v) {
    ok &= std::fprintf(f, "%s%s\n", at.c_str(), fmt_f(v, 9, 3).c_str()) > 0;
  };
  for (int j = jmin; j <= jmax; ++j)
    for (int i = imin; i <= imax; ++i) {
      const real lon = static_cast<real>(i - 1) * g.dlon + g.lonmin, lat = static_cast<real>(j - 1) * g.dlat + g.latmin;
      const std::string at = fmt_f(lon, 9, 3) + fmt_f(lat, 9, 3);
      if (std::fabs(g.a(i, j) - g.undef) > 0.0001f) line(fa, at, g.a(i, j));
      if (std::fabs(g.p(i, j) - g.undef) > 0.0001f) line(fp, at, g.p(i, j));
    }
  ok &= std::fclose(fa) == 0;
  ok &= std::fclose(fp) == 0;
  if (!ok) diag_print_error("Could not write tidal database inspection files: ", famp, fpha);
}

// Bilinear phasor interpolation at (x, y); a point outside the grid, or in its last row, gets 0.
void interp_point(const Grid& g, real x, real y, real& amp, real& phase) {
  amp = 0.0f;
  phase = 0.0f;
  // Longitudes are periodic: a point west or east of the grid's columns is tried a turn away.
  double dx = double(x) - g.lonmin;
  int i = trunc_index(dx / g.dlon + 1);
  if (i < 1 || i > g.nlon) {
    dx += i < 1 ? 360.0 : -360.0;
    i = trunc_index(dx / g.dlon + 1);
  }
  const double dy = double(y) - g.latmin;
  const int j = trunc_index(dy / g.dlat + 1);
  if (i < 1 || i > g.nlon || j < 1 || j >= g.nlat) return;
  const real fx = static_cast<real>((dx - (i - 1) * double(g.dlon)) / g.dlon);
  const real fy = static_cast<real>((dy - (j - 1) * double(g.dlat)) / g.dlat);
  const int i1 = i == g.nlon ? 1 : i + 1;  // the column after the last is the first
  const std::array<int, 4> ci{i, i1, i1, i}, cj{j, j, j + 1, j + 1};
  std::array<real, 4> w{(1 - fx) * (1 - fy), fx * (1 - fy), fx * fy, (1 - fx) * fy};
  real sum = 0.0f;
  for (std::size_t k = 0; k < 4; ++k) {
    if (g.a(ci[k], cj[k]) == g.undef || g.p(ci[k], cj[k]) == g.undef) w[k] = 0.0f;
    sum += w[k];
  }
  sum = std::max(sum, 1e-10f);
  real c = 0.0f, s = 0.0f;
  for (std::size_t k = 0; k < 4; ++k) {
    const real a = w[k] / sum * g.a(ci[k], cj[k]), t = g.p(ci[k], cj[k]) * kRadPerDeg;
    c += a * std::cos(t);
    s += a * std::sin(t);
  }
  tide_phasor_polar(c, s, 1e-6f, amp, phase);
  amp /= 100.0f;  // centimetres to metres
}

}  // namespace

void tide_global_read(const std::string& folder, const std::string& name, int n, View1<const real> x,
                      View1<const real> y, TideDbOut& out) {
  const TideBox box = tide_points_box(n, x, y);
  console_free("Reading in Tidal Database File(s): ");
  const Layout l = layout_of(name);
  for (int k = 1; k <= out.ncon; ++k) {
    const std::string file = con_file(folder, l, out.names(k));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
      diag_print_error("Could not find tidal database file: ", file, "  Constituent: " + rtrim(out.names(k)));
    console_free("  " + file);
    const Grid g = read_grid(file, l);
    write_inspection(name, out.names(k), g, box);
    for (int i = 1; i <= n; ++i) interp_point(g, x(i), y(i), out.amp(i, k), out.phase(i, k));
  }
}

void tide_db_global(const std::string& name, const std::string& folder, int n, View1<const real> x,
                    View1<const real> y, int nreq, const Array1<std::string>& req, TideDbOut& out) {
  static const std::vector<std::string> kFes95{"M2", "S2", "N2", "K1", "O1", "2N2", "Q1", "K2"};
  static const std::vector<std::string> kFes2004{"M2", "S2", "N2", "K1", "M4", "O1", "2N2",
                                                 "S1", "MM", "MF", "Q1", "P1", "K2"};
  static const std::vector<std::string> kLeprovost{"M2", "S2",  "N2", "K1", "O1", "NU2", "MU2",
                                                   "2N2", "Q1", "T2", "P1", "L2", "K2"};
  std::vector<std::string> list;
  if (nreq != 0) {
    for (int q = 1; q <= nreq; ++q) list.push_back(req(q));
  } else if (name.compare(0, 5, "FES95") == 0) {
    list = kFes95;
  } else if (name.compare(0, 7, "FES2004") == 0) {
    list = kFes2004;
  } else if (name.compare(0, 9, "LEPROVOST") == 0) {
    list = kLeprovost;
  } else {
    diag_print_error("Invalid Tidal Database Name ", "  Name: " + rtrim(name),
                     "  Without constituents the FES databases are FES95 and FES2004");
  }
  out.ncon = static_cast<int>(list.size());
  out.names.resize(out.ncon);
  for (int k = 1; k <= out.ncon; ++k) out.names(k) = list[static_cast<std::size_t>(k - 1)];
  out.speed.clear();
  out.amp.resize(n, out.ncon);
  out.phase.resize(n, out.ncon);
  tide_global_read(folder, name, n, x, y, out);
}

}  // namespace tav
