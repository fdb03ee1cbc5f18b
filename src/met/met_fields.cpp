#include "met/met_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "coords/proj.hpp"
#include "flow/flow_vars.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_wind.hpp"
#include "met/met_field_read.hpp"
#include "met/met_forcing.hpp"
#include "met/met_vars.hpp"
#include "met/met_wind.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/series_utils.hpp"
#include "numerics/smooth_cells.hpp"

namespace tav {

namespace {

// A record this close after the model time is read in the step [h].
constexpr real kRecordLead = 0.00001f;
// Record 1 of the coefficient file.
constexpr std::int32_t kCoefTag = 4;
// Tolerance of a cached weight against the one the grids give now.
constexpr real kCoefTol = 1e-3f;

// A field file lies beside the card file.
std::string resolve(const std::string& name) { return file_find(run.flow_path, name); }

// A real as a free-form field: one blank, then 15 columns with 7 significant digits, fixed
// notation and 4 blanks for 0.1 <= |x| < 1e7, exponent notation otherwise.
std::string free_real15(real x) {
  const double a = std::fabs(static_cast<double>(x));
  if (a >= 0.1 && a < 1.0e7) {
    const int before = a < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    return " " + fmt_f(x, 11, std::max(7 - before, 0)) + "    ";
  }
  return " " + fmt_es(x, 15, 6);
}

// --- Field grid ---------------------------------------------------------------------------------

// Size, spacing and corner of an Oceanweather grid from the header of its first record.
void ow_grid_size() {
  MetVars::Settings& s = met.settings;
  const std::string file = resolve(s.wind_file);
  CardFile f;
  if (!file_exists(file) || !f.open(file)) diag_print_error("Could not find wind/pressure file: ", file);
  std::string line;
  int rows = 0, cols = 0;
  real dx = 0, dy = 0, lat = 0, lon = 0;
  if (!(f.read_line(line) && f.read_line(line) && met_fixed_value(line, 6, 4, rows) &&
        met_fixed_value(line, 16, 4, cols) && met_fixed_value(line, 23, 6, dx) && met_fixed_value(line, 32, 6, dy) &&
        met_fixed_value(line, 44, 6, lat) && met_fixed_value(line, 58, 6, lon)))
    diag_print_error("Problem reading wind grid from Oceanweather file", "  File: " + file, "  Line: " + line);
  s.wind_grid_nrow = rows;
  s.wind_grid_ncol = cols;
  s.wind_grid_dx = dx;
  s.wind_grid_dy = dy;
  s.wind_grid_x0 = lon;
  s.wind_grid_y0 = lat + static_cast<real>(rows - 1) * dy;
  // Oceanweather grids are geographic degrees on NAD83.
  s.proj = ProjRec{};
  s.proj.hdatum = 1;
  s.proj.hproj = 0;
  s.proj.hzone = 0;
  s.proj.hunits = 4;
  s.proj.vdatum = 9;
  s.proj.vunits = 2;
  s.proj.voffset = 0.0f;
}

// Node coordinates from the coordinate file: one node per line (x, y), rows outer, columns inner.
void read_xy_file(Array2<real>& x, Array2<real>& y) {
  const MetVars::Settings& s = met.settings;
  const std::string file = resolve(s.wind_xy_file);
  CardFile f;
  if (!file_exists(file) || !f.open(file)) diag_print_error("Could not find wind location/coordinate file: ", file);
  for (int i = 1; i <= s.wind_grid_nrow; ++i)
    for (int j = 1; j <= s.wind_grid_ncol; ++j) {
      std::string line;
      real a = 0.0f, b = 0.0f;
      const bool got = f.read_line(line);
      ListReader rd(line);
      rd(a)(b);
      if (!got || !rd.ok())
        diag_print_error("Problem reading wind location/coordinate file: ", file,
                         "  Line " + std::to_string(f.line_number()) + (got ? ": " + line : ": missing"),
                         "  Expected " + std::to_string(s.wind_grid_nrow * s.wind_grid_ncol) + " lines of x and y");
      x(i, j) = a;
      y(i, j) = b;
    }
}

// Size of a file in bytes; 0 when it cannot be told.
std::uintmax_t file_bytes(const std::string& file) {
  std::error_code ec;
  const std::uintmax_t n = std::filesystem::file_size(file, ec);
  return ec ? 0 : n;
}

// The grid counts come from the cards or a record header before anything is read: a grid larger
// than one record of the file holds (or than the coordinate file lists) would reserve its arrays
// for nothing, gigabytes for a mistyped count. Each value takes at least two bytes.
void check_grid_fits_files(int ni, int nj) {
  const MetVars::Settings& s = met.settings;
  const std::uintmax_t nodes = static_cast<std::uintmax_t>(ni) * static_cast<std::uintmax_t>(nj);
  auto need = [&](const std::string& file, int values_per_node, const char* what) {
    const std::uintmax_t bytes = file_bytes(file);
    if (!file_exists(file) || bytes >= 2u * static_cast<std::uintmax_t>(values_per_node) * nodes) return;
    diag_print_error("The wind grid is larger than the " + std::string(what) + " holds",
                     "  Grid: " + std::to_string(ni) + " rows x " + std::to_string(nj) + " columns",
                     "  File: " + file,
                     "  The file has " + std::to_string(bytes) + " bytes, too few for " + std::to_string(nodes) +
                         " nodes of " + std::to_string(values_per_node) + " values");
  };
  if (s.wind_xy_on) need(resolve(s.wind_xy_file), 2, "coordinate file");
  if (!s.wind_field_on && !s.press_field_on) return;
  // Oceanweather wind and fleet records give two values per node, single files three.
  const int per_node =
      s.wind_field_fmt == MetFieldFormat::kOceanweather || s.wind_field_fmt == MetFieldFormat::kFleet ? 2 : 3;
  need(resolve(s.wind_file), per_node, "first record of the field file");
  if (s.wind_field_fmt == MetFieldFormat::kOceanweather && s.press_field_on)
    need(resolve(s.press_file), 1, "pressure file");
}

void field_grid() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  if (s.wind_field_fmt == MetFieldFormat::kOceanweather) ow_grid_size();
  if (s.wind_grid_nrow <= 0 || s.wind_grid_ncol <= 0)
    diag_print_error("Must specify wind grid size", "  Rows: " + std::to_string(s.wind_grid_nrow),
                     "  Columns: " + std::to_string(s.wind_grid_ncol));
  const int ni = s.wind_grid_nrow, nj = s.wind_grid_ncol;
  check_grid_fits_files(ni, nj);
  // Nodes generated from the origin by the spacing must be apart, in order: a spacing of 0 puts
  // every node on one point and no cell finds its quadrilateral.
  if (!s.wind_xy_on && !(s.wind_grid_dx > 0.0f && s.wind_grid_dy > 0.0f && std::isfinite(s.wind_grid_dx) &&
                         std::isfinite(s.wind_grid_dy)))
    diag_print_error("Wind grid spacing must be positive",
                     s.wind_field_fmt == MetFieldFormat::kOceanweather
                         ? "  File: " + resolve(s.wind_file) + ", line 2"
                         : std::string("  Card: the grid parameters of the field"),
                     "  Row spacing: " + trim(fmt_es(s.wind_grid_dy, 14, 4)) +
                         ", column spacing: " + trim(fmt_es(s.wind_grid_dx, 14, 4)));
  w.wind_grid_x = Array2<real>(ni, nj);
  w.wind_grid_y = Array2<real>(ni, nj);
  if (s.wind_xy_on) {
    read_xy_file(w.wind_grid_x, w.wind_grid_y);
  } else {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        w.wind_grid_x(i, j) = s.wind_grid_x0 + static_cast<real>(j - 1) * s.wind_grid_dx;
        w.wind_grid_y(i, j) = s.wind_grid_y0 - static_cast<real>(i - 1) * s.wind_grid_dy;
      }
  }
  // Only the systems are compared: the same system in other units or datum is not converted.
  if (s.proj.hproj != grid.settings.proj.hproj) {
    // The nodes row by row, as the arrays store them.
    View1<real> x(w.wind_grid_x.data(), 1, ni * nj), y(w.wind_grid_y.data(), 1, ni * nj);
    proj_horiz_conv(s.proj, grid.settings.proj, ni * nj, x, y, {grid.settings.latavg, grid.settings.latavg_given});
  }
  if (s.wind_grid_out) {
    const std::string file = file_beside(run.flow_path, s.wind_grid_file);
    std::FILE* fp = std::fopen(file.c_str(), "w");
    if (!fp) diag_print_error("Could not open wind grid file for writing: ", file);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const std::string l = free_real15(w.wind_grid_x(i, j)) + free_real15(w.wind_grid_y(i, j)) +
                              free_real15(s.wind_anem_height) + "\n";
        std::fputs(l.c_str(), fp);
      }
    diag_close_output(fp, file);
  }
}

// --- Coefficients -------------------------------------------------------------------------------

void put_i32(std::vector<char>& b, std::int32_t v) {
  // Little-endian whatever the machine.
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xffu));
}
void put_r32(std::vector<char>& b, real v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  put_i32(b, static_cast<std::int32_t>(u));
}

// Reader of the records of a coefficient file held in memory.
struct RecordReader {
  std::vector<unsigned char> d;
  std::size_t p = 0;
  std::uint32_t u32(std::size_t at) const {
    return std::uint32_t(d[at]) | (std::uint32_t(d[at + 1]) << 8) | (std::uint32_t(d[at + 2]) << 16) |
           (std::uint32_t(d[at + 3]) << 24);
  }
  // The data of the next record when it is `bytes` long, framed by two equal lengths.
  bool next(std::size_t bytes, std::size_t& at) {
    if (d.size() - p < bytes + 8 || u32(p) != bytes || u32(p + 4 + bytes) != bytes) return false;
    at = p + 4;
    p += bytes + 8;
    return true;
  }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  real r32(std::size_t at) const {
    const std::uint32_t u = u32(at);
    real v = 0.0f;
    std::memcpy(&v, &u, 4);
    return v;
  }
};

void wind_coef() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  const int nd = grid.ncellsD;
  // Cell centres in the coordinates of the field grid: the mesh's own on unstructured grids.
  const bool mesh = grid.ncellpoly > 0;
  grid_global_centres();
  View1<const real> px = mesh ? grid.x : grid.xglob, py = mesh ? grid.y : grid.yglob;
  if (file_exists(s.wind_intp_file)) {
    if (met_coef_read(s.wind_intp_file, grid.ncells, nd, s.wind_grid_nrow, s.wind_grid_ncol, w.wind_intp_ij,
                      w.wind_intp_wt)) {
      diag_print_message("", " Reading wind-to-flow interpolation coefficients", "");
      // Counts alone do not tie a file to these grids: a cell moved out of its cached
      // quadrilateral would take wrong winds silently.
      if (met_coef_fit(w.wind_grid_x, w.wind_grid_y, nd, px, py, w.wind_intp_ij, w.wind_intp_wt)) return;
      diag_print_message("", " Wind-to-flow interpolation coefficients do not fit the grids", "");
    }
    file_delete(s.wind_intp_file);
    w.wind_intp_ij.fill(0);
    w.wind_intp_wt.fill(0.0f);
  }
  diag_print_message("", " Calculating wind-to-flow interpolation coefficients", "");
  interp_wind_search(s.wind_grid_nrow, s.wind_grid_ncol, w.wind_grid_x, w.wind_grid_y, nd, px, py, w.wind_intp_ij,
                     w.wind_intp_wt);
  diag_print_message("", " Saving wind-to-flow interpolation coefficients", "");
  met_coef_write(s.wind_intp_file, grid.ncells, nd, s.wind_grid_nrow, s.wind_grid_ncol, w.wind_intp_ij,
                 w.wind_intp_wt);
}

// --- Records ------------------------------------------------------------------------------------

MetFieldLimits limits() {
  const MetVars::Settings& s = met.settings;
  return {s.wind_undef, s.press_undef, s.wind_field_fmt == MetFieldFormat::kStress};
}

// A field file that ends before its first complete record would leave the whole run without the
// forcing it was given for.
[[noreturn]] void no_record(const CardFile& f, const std::string& what) {
  diag_print_error("The " + what + " file holds no complete record", "  File: " + f.name(),
                   "  The file ends after line " + std::to_string(f.line_number()));
}

// Copies the later cell record into the earlier one (the file has nothing more to give).
void hold_last(Array1<real>& a1, const Array1<real>& a2) {
  for (int i = 1; i <= a1.size(); ++i) a1(i) = a2(i);
}

void scale_field(Array2<real>& a, real f) {
  real* p = a.data();
  const int n = a.size(1) * a.size(2);
  for (int k = 0; k < n; ++k) p[k] *= f;
}

// Wind record: the field scaled by f, interpolated to the cells and turned into the grid's axes
// (active cells only; ghost cells take the interpolated field as it is).
void wind_record_to_cells(real f) {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  scale_field(w.wind_fld_u, f);
  scale_field(w.wind_fld_v, f);
  hold_last(w.wind_rec_u1, w.wind_rec_u2);
  hold_last(w.wind_rec_v1, w.wind_rec_v2);
  interp_bilin_vec(grid.ncellsD, w.wind_intp_ij, w.wind_intp_wt, s.wind_undef, s.wind_vmin, s.wind_vmax, s.wind_vdef,
                   w.wind_fld_u, w.wind_fld_v, w.wind_rec_u2, w.wind_rec_v2);
  rotate_vectors(grid.ncellsD, grid.ncells, grid.settings.angle, w.wind_rec_u2, w.wind_rec_v2);
}

void press_record_to_cells() {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  interp_bilin_scal(grid.ncellsD, w.wind_intp_ij, w.wind_intp_wt, s.press_undef, s.press_min, s.press_max,
                    s.press_pdef, w.press_fld, w.press_rec_p2);
}

void read_wind_records(real T, real f) {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  const int ni = s.wind_grid_nrow, nj = s.wind_grid_ncol;
  if ((s.wind_field_fmt == MetFieldFormat::kFleet) && w.wind_rec_t1 < 0.0f) w.wind_rec_t2 = -s.wind_time_inc;
  while (w.wind_rec_t2 < T && w.wind_src.is_open()) {
    w.wind_rec_t1 = w.wind_rec_t2;
    real t = w.wind_rec_t2;
    const int st = s.wind_field_fmt == MetFieldFormat::kFleet
                       ? met_read_fleet(w.wind_src, ni, nj, t, w.wind_fld_u, w.wind_fld_v, limits())
                       : met_read_ow_wind(w.wind_src, ni, nj, t, w.wind_fld_u, w.wind_fld_v, limits());
    if (st != 0 && w.wind_nrec == 0) no_record(w.wind_src, "wind field");
    if (st != 0) {
      // The file has ended: the fields stay at the last complete record.
      w.wind_src.close();
      hold_last(w.wind_rec_u1, w.wind_rec_u2);
      hold_last(w.wind_rec_v1, w.wind_rec_v2);
      return;
    }
    w.wind_rec_t2 = t;
    ++w.wind_nrec;
    wind_record_to_cells(f);
  }
}

void read_press_records(real T) {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  while (w.press_rec_t2 < T && w.press_src.is_open()) {
    w.press_rec_t1 = w.press_rec_t2;
    hold_last(w.press_rec_p1, w.press_rec_p2);
    real t = w.press_rec_t2;
    if (met_read_ow_pres(w.press_src, s.wind_grid_nrow, s.wind_grid_ncol, t, w.press_fld, limits()) != 0) {
      if (w.press_nrec == 0) no_record(w.press_src, "pressure field");
      w.press_src.close();
      return;
    }
    ++w.press_nrec;
    w.press_rec_t2 = t;
    press_record_to_cells();
  }
}

void read_single_records(real T, real f) {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  if (w.wind_rec_t1 < 0.0f) w.wind_rec_t2 = -s.wind_time_inc;
  // A closed file is finished: reading it would only move the time on and scale the last record
  // again.
  while (w.wind_rec_t2 < T && w.wind_src.is_open()) {
    w.wind_rec_t1 = w.wind_rec_t2;
    w.press_rec_t1 = w.wind_rec_t2;
    const int st = met_read_single(w.wind_src, s.wind_grid_nrow, s.wind_grid_ncol, w.wind_rec_t2, s.wind_time_inc,
                           w.wind_fld_u, w.wind_fld_v, w.press_fld, limits());
    if (st != 0 && w.wind_nrec == 0) no_record(w.wind_src, "wind/pressure field");
    if (st != 0) {
      w.wind_rec_t2 = w.wind_rec_t1;
      hold_last(w.wind_rec_u1, w.wind_rec_u2);
      hold_last(w.wind_rec_v1, w.wind_rec_v2);
      hold_last(w.press_rec_p1, w.press_rec_p2);
      return;
    }
    hold_last(w.press_rec_p1, w.press_rec_p2);
    ++w.wind_nrec;
    w.press_rec_t2 = w.wind_rec_t2;
    wind_record_to_cells(f);
    press_record_to_cells();
  }
}

// Kernels of the step.
void time_interp_kernel(int n, real a, real b, View1<real> out, View1<const real> o, View1<const real> nw) {
  for (int i = 1; i <= n; ++i) out(i) = o(i) * a + nw(i) * b;
}

void add_kernel(int n, real c, View1<real> a) {
  for (int i = 1; i <= n; ++i) a(i) += c;
}

void copy_kernel(int n, View1<const real> a, View1<real> b) {
  for (int i = 1; i <= n; ++i) b(i) = a(i);
}

void smooth(Array1<real>& a, int passes) {
  MetVars::Work& w = met.work;
  for (int k = 1; k <= passes; ++k)
    smooth_wet_kernel(grid.ncells, grid.ncface, grid.cell2cell, flow.state.iwet, a, w.smooth_tmp);
}

// Weights (a, b) of the earlier and later record at t, both times s.
void time_weights(real t, real t1, real t2, real s, real& a, real& b) {
  if (t <= t1) {
    a = s;
    b = 0.0f;
  } else if (t > t2) {
    a = 0.0f;
    b = s;
  } else {
    const real wt = std::clamp((t - t1) / (t2 - t1), 0.0f, 1.0f);
    a = (1.0f - wt) * s;
    b = wt * s;
  }
}

}  // namespace

void met_time_interp_scal(real t, real t1, real t2, real s, int n, View1<real> out, View1<const real> old1,
                          View1<const real> new1) {
  real a = 0.0f, b = 0.0f;
  time_weights(t, t1, t2, s, a, b);
  time_interp_kernel(n, a, b, out, old1, new1);
}

void met_time_interp_vec(real t, real t1, real t2, real s, int n, View1<real> out1, View1<const real> old1,
                         View1<const real> new1, View1<real> out2, View1<const real> old2, View1<const real> new2) {
  real a = 0.0f, b = 0.0f;
  time_weights(t, t1, t2, s, a, b);
  time_interp_kernel(n, a, b, out1, old1, new1);
  if (out2.size() > 0) time_interp_kernel(n, a, b, out2, old2, new2);
}

void met_coef_write(const std::string& file, int ncells, int ncellsD, int nrow, int ncol, const Array2<int>& ij,
                    const Array2<real>& wt) {
  std::vector<char> b;
  b.reserve(36 + 40 * static_cast<std::size_t>(ncellsD));
  auto record = [&b](std::int32_t bytes, auto body) {
    put_i32(b, bytes);
    body();
    put_i32(b, bytes);
  };
  record(4, [&] { put_i32(b, kCoefTag); });
  record(16, [&] {
    for (int v : {ncells, ncellsD, nrow, ncol}) put_i32(b, v);
  });
  for (int i = 1; i <= ncellsD; ++i) {
    record(8, [&] {
      put_i32(b, ij(1, i));
      put_i32(b, ij(2, i));
    });
    record(16, [&] {
      for (int k = 1; k <= 4; ++k) put_r32(b, wt(k, i));
    });
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
  out.close();
  if (!out) diag_print_error("Could not write wind-to-flow interpolation coefficients: ", file);
}

bool met_coef_read(const std::string& file, int ncells, int ncellsD, int nrow, int ncol, Array2<int>& ij,
                   Array2<real>& wt) {
  RecordReader r;
  {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) return false;
    r.d.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(r.d.data()), static_cast<std::streamsize>(size))) return false;
  }
  std::size_t at = 0;
  if (!r.next(4, at) || r.i32(at) != kCoefTag) return false;
  if (!r.next(16, at) || r.i32(at) != ncells || r.i32(at + 4) != ncellsD || r.i32(at + 8) != nrow ||
      r.i32(at + 12) != ncol)
    return false;
  for (int i = 1; i <= ncellsD; ++i) {
    if (!r.next(8, at)) return false;
    ij(1, i) = r.i32(at);
    ij(2, i) = r.i32(at + 4);
    if (!r.next(16, at)) return false;
    for (int k = 1; k <= 4; ++k) wt(k, i) = r.r32(at + 4 * static_cast<std::size_t>(k - 1));
  }
  return true;
}

bool met_coef_fit(View2<const real> xn, View2<const real> yn, int np, View1<const real> px, View1<const real> py,
                  const Array2<int>& ij, const Array2<real>& wt) {
  const int ni = xn.size(1), nj = xn.size(2);
  for (int p = 1; p <= np; ++p) {
    const int i = ij(1, p), j = ij(2, p);
    if (i == 0 && j == 0) continue;
    // A quadrilateral (or, for a point outside the grid, a nearest node) inside the grid.
    if (i < 1 || j < 1 || i >= ni || j >= nj) return false;
    real sum = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      if (!std::isfinite(wt(k, p)) || wt(k, p) < -kCoefTol) return false;
      sum += wt(k, p);
    }
    if (std::fabs(sum - 1.0f) > kCoefTol) return false;
    std::array<real, 4> now{};
    if (!interp_wind_cell_weights(xn, yn, i, j, px(p), py(p), now.data())) {
      // Outside its cached quadrilateral: only a nearest-node record (all weight on the node)
      // may say so.
      if (std::fabs(wt(1, p) - 1.0f) > kCoefTol) return false;
      continue;
    }
    for (int k = 0; k < 4; ++k)
      if (std::fabs(now[static_cast<std::size_t>(k)] - wt(k + 1, p)) > kCoefTol) return false;
  }
  return true;
}

void met_field_setup() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  if (s.press_field_on && !s.wind_field_on)
    diag_print_error("Cannot have variable pressure field without variable wind field");
  // Records of a single file follow one another by the time increment.
  if ((s.wind_field_fmt == MetFieldFormat::kSingle || s.wind_field_fmt == MetFieldFormat::kStress) &&
      !(s.wind_time_inc > 0.0f))
    diag_print_error("Wind/pressure time increment must be positive for a single file: ",
                     "  " + fmt_f(s.wind_time_inc, 12, 4) + " hrs");
  if (s.wind_path.empty()) s.wind_path = run.flow_path;
  s.wind_intp_file = rtrim(s.wind_path) + "Intpcoef_wndfl.bin";
  const int nd = grid.ncellsD;
  w.wind_intp_ij = Array2<int>(2, nd);
  w.wind_intp_ij.fill(0);
  w.wind_intp_wt = Array2<real>(4, nd);
  w.wind_intp_wt.fill(0.0f);
  field_grid();
  wind_coef();

  const int ni = s.wind_grid_nrow, nj = s.wind_grid_ncol;
  auto zero_cells = [nd]() {
    Array1<real> a(nd);
    a.fill(0.0f);
    return a;
  };
  auto zero_grid = [ni, nj]() {
    Array2<real> a(ni, nj);
    a.fill(0.0f);
    return a;
  };
  if (s.wind_field_on) {
    w.wind_fld_u = zero_grid();
    w.wind_fld_v = zero_grid();
    w.wind_rec_u1 = zero_cells();
    w.wind_rec_v1 = zero_cells();
    w.wind_rec_u2 = zero_cells();
    w.wind_rec_v2 = zero_cells();
  }
  if (s.press_field_on) {
    w.press_fld = zero_grid();
    w.press_rec_p1 = zero_cells();
    w.press_rec_p2 = zero_cells();
    if (w.patm.size() != nd) w.patm = zero_cells();
    if (w.dpatmx.size() != nd) w.dpatmx = zero_cells();
    if (w.dpatmy.size() != nd) w.dpatmy = zero_cells();
  }
  w.smooth_tmp = Array1<real>(std::max(grid.ncells, 1));
  w.wind_rec_t1 = w.wind_rec_t2 = w.press_rec_t1 = w.press_rec_t2 = -1.0f;
  w.wind_nrec = w.press_nrec = 0;

  // The field files, held open for the run.
  const std::string wind_file = resolve(s.wind_file);
  if (!file_exists(wind_file) || !w.wind_src.open(wind_file))
    diag_print_error("Could not find wind/pressure file: ", wind_file);
  std::string line;
  if (s.wind_field_fmt == MetFieldFormat::kOceanweather) {
    w.wind_src.read_line(line);  // the file's title
    if (s.press_field_on) {
      const std::string press_file = resolve(s.press_file);
      if (!file_exists(press_file) || !w.press_src.open(press_file))
        diag_print_error("Could not find pressure file: ", press_file);
      w.press_src.read_line(line);
    }
  }
  met_field_update();
}

void met_field_update() {
  const MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  const int nd = grid.ncellsD, n = grid.ncells;
  const real f = s.wind_factor * wind_height_conv(s.wind_anem_height);
  const real T = run.timehrs + kRecordLead;
  switch (s.wind_field_fmt) {
    case MetFieldFormat::kOceanweather:
      read_wind_records(T, f);
      if (s.press_field_on) read_press_records(T);
      break;
    case MetFieldFormat::kFleet:
      read_wind_records(T, f);
      break;
    default:
      read_single_records(T, f);
      break;
  }
  if (s.wind_field_on) {
    met_time_interp_vec(run.timehrs, w.wind_rec_t1, w.wind_rec_t2, run.ramp, nd, w.wind_u, w.wind_rec_u1,
                        w.wind_rec_u2, w.wind_v, w.wind_rec_v1, w.wind_rec_v2);
    smooth(w.wind_u, s.wind_smooth_iter);
    smooth(w.wind_v, s.wind_smooth_iter);
    if (s.wind_field_fmt == MetFieldFormat::kStress) {
      // The file gives the kinematic stress itself.
      copy_kernel(n, w.wind_u, w.wind_tauxc);
      copy_kernel(n, w.wind_v, w.wind_tauyc);
    } else if (s.wind_lagrangian == MetWindFrame::kEulerian) {
      met_cell_stress_kernel(n, s.wind_rho_ratio, s.wind_drag_kappa, w.wind_u, w.wind_v, w.wind_tauxc, w.wind_tauyc);
    }
  }
  if (s.press_field_on) {
    met_time_interp_scal(run.timehrs, w.press_rec_t1, w.press_rec_t2, run.ramp, nd, w.patm, w.press_rec_p1,
                         w.press_rec_p2);
    // Over the ramp the pressure rises from the ambient pressure to the field pressure.
    add_kernel(nd, (1.0f - run.ramp) * s.patm_amb, w.patm);
    der_grad_eval(der_all_wet(), 0, w.patm, w.dpatmx, w.dpatmy);
    smooth(w.dpatmx, s.press_smooth_iter);
    smooth(w.dpatmy, s.press_smooth_iter);
  }
}

}  // namespace tav
