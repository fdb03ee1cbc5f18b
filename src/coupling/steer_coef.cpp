// Interpolation-coefficient files of a coupled run: the flow-to-wave stencil in
// "Intpcoef_flwav.bin" (folder of the card file) and the wave-to-flow stencil in
// "Intpcoef_wavfl.bin" (folder of the simulation file). Both are sequential binary files of
// records, each framed by its length in bytes as a 4-byte little-endian integer before and after
// the data; integers and reals are 4-byte little-endian. A file is read back when its header
// matches this run (format code, grid modification number, cell and point counts, extrapolation
// distance, stencil width), every record is whole and addresses only cells and points that exist,
// the file ends with its last record, and its weights fit the geometry of the present grids (a
// wave grid moved or of other cell sizes keeps its counts); otherwise a note says why, the file is
// deleted, the stencil is computed and the file written anew.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_wave.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_coef_wave.hpp"
#include "input/interp_grids.hpp"

namespace tav {

namespace {

static_assert(std::endian::native == std::endian::little, "coefficient files are written little-endian");

constexpr int kF2wFormat = 7;
constexpr int kW2fFormat = 6;
constexpr real kF2wTolerance = 0.001f;   // extrapolation distance a stored file may differ by [m]
constexpr real kW2fTolerance = 0.0001f;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reader of framed records: every read checks the framing and the length it expects.
class RecordReader {
 public:
  explicit RecordReader(std::FILE* f) : f_(f) {}
  // One record of exactly n 4-byte words into out; false on any mismatch or short read.
  template <class T>
  bool words(T* out, int n) {
    static_assert(sizeof(T) == 4);
    std::int32_t len = 0, tail = 0;
    const std::size_t want = static_cast<std::size_t>(n) * 4;
    if (std::fread(&len, 4, 1, f_) != 1 || len != static_cast<std::int32_t>(want)) return false;
    if (std::fread(out, 4, static_cast<std::size_t>(n), f_) != static_cast<std::size_t>(n)) return false;
    return std::fread(&tail, 4, 1, f_) == 1 && tail == len;
  }

 private:
  std::FILE* f_;
};

// Writer of framed records; a failed write stops the run naming the file.
class RecordWriter {
 public:
  explicit RecordWriter(const std::string& name) : name_(name), f_(std::fopen(name.c_str(), "wb")) {
    if (!f_) fail();
  }
  template <class T>
  void words(const T* data, int n) {
    static_assert(sizeof(T) == 4);
    const std::int32_t len = n * 4;
    if (std::fwrite(&len, 4, 1, f_.get()) != 1 || std::fwrite(data, 4, static_cast<std::size_t>(n), f_.get()) != static_cast<std::size_t>(n) ||
        std::fwrite(&len, 4, 1, f_.get()) != 1)
      fail();
  }
  void close() {
    std::FILE* f = f_.release();
    if (std::fclose(f) != 0) fail();
  }

 private:
  [[noreturn]] void fail() {
    f_.reset();
    diag_print_error("Could not write interpolation coefficient file: ", name_);
  }
  std::string name_;
  FilePtr f_;
};

void remove_file(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

constexpr const char* kShort = "the file is cut short or unreadable";

std::string point_line(int i, int j) {
  return "wave point (" + std::to_string(i) + ", " + std::to_string(j) + ")";
}

// Records 1 to 4: format code, grid modification number, counts, extrapolation distance within
// the tolerance. Empty when all match, else why not.
std::string header_mismatch(RecordReader& r, int format, real distance, real tol) {
  const SteerWaveVars::Settings& s = steer_wg.settings;
  std::int32_t code = 0, nmod = 0, c[4] = {};
  float d = 0.0f;
  if (!r.words(&code, 1)) return kShort;
  if (code != format) return "format code " + std::to_string(code) + " instead of " + std::to_string(format);
  if (!r.words(&nmod, 1)) return kShort;
  if (nmod != grid.settings.nmod) return "written for grid modification number " + std::to_string(nmod);
  if (!r.words(c, 4)) return kShort;
  if (c[0] != grid.ncells || c[1] != grid.ncellsD || c[2] != s.ni || c[3] != s.nj)
    return "written for grids of other sizes (" + std::to_string(c[0]) + " cells, " + std::to_string(c[1]) +
           " with ghosts, wave grid " + std::to_string(c[2]) + " x " + std::to_string(c[3]) + ")";
  if (!r.words(&d, 1)) return kShort;
  if (!(std::fabs(d - distance) < tol)) return "written for the extrapolation distance " + trim(fmt_f(d, 12, 4)) + " m";
  return {};
}

// Plane position of flow cell c (1..ncellsD): through the frame of a Cartesian grid, or the
// plane coordinates a mesh keeps.
void cell_plane(const CartGridDesc& g, const GridFrame& gf, int c, real& xg, real& yg) {
  if (grid.ncellsimple > 0) {
    gf.to_plane(g.x(c), g.y(c), xg, yg);
  } else {
    grid_global_centres();
    xg = grid.xglob(c);
    yg = grid.yglob(c);
  }
}

constexpr real kTaperTol = 0.002f;  // a stored taper weight may differ from its distance's by [-]

bool finite_all(const float* w, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(w[k])) return false;
  return true;
}

// Point records of the flow-to-wave file, i outer and j inner. A count outside -1..width, or a
// cell outside the cells of this grid, makes the file invalid (the reason returned).
std::string read_f2w_points(RecordReader& r, int width) {
  SteerWaveVars::Work& w = steer_wg.work;
  const int ni = steer_wg.settings.ni, nj = steer_wg.settings.nj;
  std::vector<std::int32_t> cells(static_cast<std::size_t>(width));
  std::vector<float> wgt(static_cast<std::size_t>(width));
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      std::int32_t n = 0;
      if (!r.words(&n, 1)) return kShort;
      if (n < -1 || n > width) return point_line(i, j) + " has the count " + std::to_string(n);
      const int m = std::max(1, static_cast<int>(n));
      if (!r.words(cells.data(), m) || !r.words(wgt.data(), m)) return kShort;
      if (!finite_all(wgt.data(), m)) return point_line(i, j) + " has a weight that is no number";
      const int lo = n < 0 ? 0 : 1;
      for (int k = 0; k < m; ++k)
        if (cells[static_cast<std::size_t>(k)] < lo || cells[static_cast<std::size_t>(k)] > grid.ncellsD)
          return point_line(i, j) + " names cell " + std::to_string(cells[static_cast<std::size_t>(k)]) +
                 ", outside the flow grid";
      w.f2w_idx(1, i, j) = n;
      for (int k = 1; k <= m; ++k) {
        w.f2w_idx(k + 1, i, j) = cells[static_cast<std::size_t>(k - 1)];
        w.f2w_wgt(k, i, j) = wgt[static_cast<std::size_t>(k - 1)];
      }
    }
  return {};
}

// Cell records of the wave-to-flow file. Indices must name a point of the wave grid, both
// positive (interpolated) or both negative (extrapolated); the reason when they do not.
std::string read_w2f_cells(RecordReader& r) {
  SteerWaveVars::Work& w = steer_wg.work;
  const int ni = steer_wg.settings.ni, nj = steer_wg.settings.nj;
  for (int c = 1; c <= grid.ncellsD; ++c) {
    std::int32_t ij[2] = {};
    float wgt[4] = {};
    if (!r.words(ij, 2) || !r.words(wgt, 4)) return kShort;
    if (!finite_all(wgt, 4)) return "cell " + std::to_string(c) + " has a weight that is no number";
    const bool inside = ij[0] >= 1 && ij[0] <= ni && ij[1] >= 1 && ij[1] <= nj;
    const bool outside = ij[0] <= -1 && ij[0] >= -ni && ij[1] <= -1 && ij[1] >= -nj;
    if (!inside && !outside)
      return "cell " + std::to_string(c) + " names wave point (" + std::to_string(ij[0]) + ", " +
             std::to_string(ij[1]) + "), outside the wave grid";
    w.w2f_ij(1, c) = ij[0];
    w.w2f_ij(2, c) = ij[1];
    for (int k = 1; k <= 4; ++k) w.w2f_wgt(k, c) = wgt[k - 1];
  }
  return {};
}

// Whether the file ends after its last record.
bool at_end(std::FILE* f) {
  return std::fgetc(f) == EOF;
}


// The note of a stored file that is not used; it is then computed anew.
void not_fitting(const std::string& name, const std::string& why) {
  diag_print_message(" ");
  diag_print_message("Interpolation coefficient file does not fit this run: " + name);
  diag_print_message("  " + why);
}


// Records 1 to 4: format code, grid modification number, counts, extrapolation distance.
void write_header(RecordWriter& out, std::int32_t format, real distance) {
  const SteerWaveVars::Settings& s = steer_wg.settings;
  const std::int32_t counts[] = {grid.ncells, grid.ncellsD, s.ni, s.nj};
  out.words(&format, 1);
  out.words(&grid.settings.nmod, 1);
  out.words(counts, 4);
  out.words(&distance, 1);
}

void lines(std::initializer_list<const char*> l) {
  for (const char* s : l) diag_print_message(s);
}

std::string distance_line(real d) { return "   Extrapolation distance: " + fmt_f(d, 9, 3) + " m"; }

WaveGridDesc wave_desc() {
  const SteerWaveVars::Settings& s = steer_wg.settings;
  const SteerWaveVars::Work& w = steer_wg.work;
  WaveGridDesc d;
  d.ni = s.ni;
  d.nj = s.nj;
  d.x0 = s.x0;
  d.y0 = s.y0;
  d.azimuth = s.azimuth;
  d.xc = w.xc;
  d.yc = w.yc;
  d.dx = w.dx;
  d.dy = w.dy;
  return d;
}

// Stencil width the flow grid gives: 4 on Cartesian and telescoping grids, the most cells at a
// mesh node on unstructured grids.
int stencil_width() { return grid.ncellsimple > 0 ? 4 : grid.nmaxcellsnode; }

// A stencil read back that does not fit the present grids (a wave grid moved, turned or of other
// cell sizes with the same counts): the reason, or empty. Interpolation weights must give back
// the position they interpolate to, a point taken whole must lie within its cell, and a taper
// weight must be that of the distance to its source.
std::string w2f_misfit(real dext) {
  const SteerWaveVars::Settings& s = steer_wg.settings;
  const SteerWaveVars::Work& w = steer_wg.work;
  const GridFrame wf(wave_desc());
  CartGridDesc g;
  if (grid.ncellsimple > 0) g = interp_cart_desc(grid);
  const GridFrame gf(g);
  real big = 0.0f;
  for (int i = 1; i <= s.ni; ++i) big = std::max(big, w.dx(i));
  for (int j = 1; j <= s.nj; ++j) big = std::max(big, w.dy(j));
  const real tol = 0.005f * big + 0.01f;  // bilinear weights give the position back
  for (int c = 1; c <= grid.ncellsD; ++c) {
    real xg, yg, xl, yl;
    cell_plane(g, gf, c, xg, yg);
    wf.to_local(xg, yg, xl, yl);
    const int i = w.w2f_ij(1, c), j = w.w2f_ij(2, c);
    const std::string cell = "cell " + std::to_string(c);
    if (i < 0) {
      const real d = interp_dist(xl - w.xc(-i), yl - w.yc(-j));
      if (std::fabs(w.w2f_wgt(1, c) - interp_taper8(d, dext)) > kTaperTol)
        return cell + " has a taper weight that does not fit its distance to the wave grid";
      continue;
    }
    // Corners (i, j), (i+1, j), (i+1, j+1), (i, j+1).
    const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
    real sum = 0.0f, xr = 0.0f, yr = 0.0f;
    int used = 0;
    for (int k = 0; k < 4; ++k) {
      const real a = w.w2f_wgt(k + 1, c);
      if (a == 0.0f) continue;
      if (ci[k] > s.ni || cj[k] > s.nj) return cell + " weighs a wave point outside the wave grid";
      ++used;
      sum += a;
      xr += a * w.xc(ci[k]);
      yr += a * w.yc(cj[k]);
    }
    bool fits = std::fabs(sum - 1.0f) <= 1e-3f;
    if (fits && used == 1 && w.w2f_wgt(1, c) == 1.0f) {
      // One point taken whole: the cell sits on it (within the matching distance, with the
      // rounding of the plane coordinates), or, off the rectangle of the wave points, within half
      // a wave cell of it (the edge band).
      const real dx = std::fabs(xr - xl), dy = std::fabs(yr - yl);
      const real near = 0.002f + 2e-7f * (std::fabs(xg) + std::fabs(yg));
      const bool off = xl < w.xc(1) || xl > w.xc(s.ni) || yl < w.yc(1) || yl > w.yc(s.nj);
      fits = (dx <= near && dy <= near) ||
             (off && dx <= 0.5f * w.dx(i) + near && dy <= 0.5f * w.dy(j) + near);
    } else if (fits) {
      fits = std::fabs(xr - xl) <= tol && std::fabs(yr - yl) <= tol;
    }
    if (!fits) return cell + " is not where its wave points put it";
  }
  return {};
}

std::string f2w_misfit(real dext) {
  if (grid.ncellsimple <= 0) return {};  // the stencils of mesh cells are checked by their records only
  const SteerWaveVars::Settings& s = steer_wg.settings;
  const SteerWaveVars::Work& w = steer_wg.work;
  const GridFrame wf(wave_desc());
  const CartGridDesc g = interp_cart_desc(grid);
  const GridFrame gf(g);
  for (int i = 1; i <= s.ni; ++i)
    for (int j = 1; j <= s.nj; ++j) {
      real xg, yg, xp, yp;
      wf.to_plane(w.xc(i), w.yc(j), xg, yg);
      gf.to_local(xg, yg, xp, yp);  // into the flow grid's frame
      const int n = w.f2w_idx(1, i, j);
      if (n <= 0) {
        const int c = w.f2w_idx(2, i, j);
        const real want = c > 0 ? interp_taper8(interp_dist(xp - g.x(c), yp - g.y(c)), dext) : 0.0f;
        if (std::fabs(w.f2w_wgt(1, i, j) - want) > kTaperTol)
          return point_line(i, j) + " has a taper weight that does not fit its distance to the flow grid";
        continue;
      }
      real sum = 0.0f, xr = 0.0f, yr = 0.0f, ext = 0.0f;
      for (int k = 1; k <= n; ++k) {
        const int c = w.f2w_idx(k + 1, i, j);
        const real a = w.f2w_wgt(k, i, j);
        sum += a;
        xr += a * g.x(c);
        yr += a * g.y(c);
        ext = std::max({ext, g.dx(c), g.dy(c)});
      }
      // A matching cell lies within a hundredth of its size of the point; blocks and triangles
      // give the point back.
      const real tol = 0.011f * ext + 0.001f;
      if (std::fabs(sum - 1.0f) > 1e-3f || std::fabs(xr - xp) > tol || std::fabs(yr - yp) > tol)
        return point_line(i, j) + " is not where its flow cells put it";
    }
  return {};
}

}  // namespace

void steer_coef_flow2wave() {
  SteerVars& st = steer;
  SteerWaveVars::Work& w = steer_wg.work;
  const std::string& name = steer_wg.settings.f2w_file;
  const int width = stencil_width();
  const int ni = steer_wg.settings.ni, nj = steer_wg.settings.nj;
  if (st.steer_f2w_extrap_mode == 2) st.steer_f2w_extrap = 2.0f * std::sqrt(grid.geom_area_mean);
  if (file_exists(name)) {
    std::string why;
    {
      FilePtr f(std::fopen(name.c_str(), "rb"));
      if (f) {
        RecordReader r(f.get());
        std::int32_t s = 0;
        why = header_mismatch(r, kF2wFormat, st.steer_f2w_extrap, kF2wTolerance);
        if (why.empty() && !r.words(&s, 1)) why = kShort;
        if (why.empty() && s != width) why = "written for the stencil width " + std::to_string(s);
        if (why.empty()) {
          lines({" ", "Reading flow-to-wave interpolation coefficients", " "});
          w.f2w_idx.resize(width + 1, ni, nj);
          w.f2w_wgt.resize(width, ni, nj);
          w.f2w_idx.fill(0);
          w.f2w_wgt.fill(0.0f);
          why = read_f2w_points(r, width);
          if (why.empty() && !at_end(f.get())) why = "the file holds more than its records";
          if (why.empty()) why = f2w_misfit(st.steer_f2w_extrap);
        }
      } else {
        why = kShort;
      }
    }
    if (why.empty()) {
      steer_wg.settings.width = width;
      return;
    }
    not_fitting(name, why);
    remove_file(name);
  }
  diag_print_message(" ");
  diag_print_message("Calculating flow-to-wave interpolation coefficients");
  diag_print_message(distance_line(st.steer_f2w_extrap));
  interp_check_distance(st.steer_f2w_extrap, "FLOW_EXTRAPOLATION_DISTANCE");
  if (grid.ncellsimple > 0) {
    // Wave points beyond the flow grid take the nearest cell of an open boundary string, if that
    // is the nearest cell, with the taper weight.
    Array1<int> on_string(std::max(grid.ncells, 1));
    on_string.fill(0);
    for (int k = 1; k <= bnd.nstr; ++k) {
      const BndCellStringRec& c = bnd.cellstring(k);
      for (int e = 1; e <= c.ncells; ++e)
        if (c.cells(e) >= 1 && c.cells(e) <= grid.ncells) on_string(c.cells(e)) = 1;
    }
    interp_coef_f2w(interp_cart_desc(grid), wave_desc(), st.steer_f2w_extrap, on_string, w.f2w_idx, w.f2w_wgt);
  } else if (grid.ncellpoly > 0) {
    interp_coef_f2w_poly(interp_poly_desc(grid), wave_desc(), st.steer_f2w_extrap, w.f2w_idx, w.f2w_wgt);
  }
  steer_wg.settings.width = w.f2w_idx.size(1) - 1;
  lines({" ", "Saving flow-to-wave interpolation coefficients", " "});
  RecordWriter out(name);
  write_header(out, kF2wFormat, st.steer_f2w_extrap);
  const std::int32_t s = steer_wg.settings.width;
  out.words(&s, 1);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int n = w.f2w_idx(1, i, j), m = std::max(1, n);
      out.words(&w.f2w_idx(1, i, j), 1);
      out.words(&w.f2w_idx(2, i, j), m);
      out.words(&w.f2w_wgt(1, i, j), m);
    }
  out.close();
}

void steer_coef_wave2flow() {
  SteerVars& st = steer;
  SteerWaveVars::Work& w = steer_wg.work;
  const std::string& name = steer_wg.settings.w2f_file;
  const int ni = steer_wg.settings.ni, nj = steer_wg.settings.nj;
  if (st.steer_w2f_extrap_mode == 2) {
    real big = 0.0f;
    for (int i = 1; i <= ni; ++i) big = std::max(big, w.dx(i));
    for (int j = 1; j <= nj; ++j) big = std::max(big, w.dy(j));
    st.steer_w2f_extrap = 2.0f * big;
  }
  if (file_exists(name)) {
    std::string why;
    {
      FilePtr f(std::fopen(name.c_str(), "rb"));
      if (f) {
        RecordReader r(f.get());
        why = header_mismatch(r, kW2fFormat, st.steer_w2f_extrap, kW2fTolerance);
        if (why.empty()) {
          lines({" ", "Reading wave-to-flow interpolation coefficients", " "});
          w.w2f_ij.resize(2, grid.ncellsD);
          w.w2f_wgt.resize(4, grid.ncellsD);
          why = read_w2f_cells(r);
          if (why.empty() && !at_end(f.get())) why = "the file holds more than its records";
          if (why.empty()) why = w2f_misfit(st.steer_w2f_extrap);
        }
      } else {
        why = kShort;
      }
    }
    if (why.empty()) return;
    not_fitting(name, why);
    remove_file(name);
  }
  diag_print_message("Calculating wave-to-flow interpolation coefficients");
  diag_print_message(distance_line(st.steer_w2f_extrap));
  interp_check_distance(st.steer_w2f_extrap, "WAVE_EXTRAPOLATION_DISTANCE");
  if (grid.ncellsimple > 0) {
    interp_coef_w2f(wave_desc(), interp_cart_desc(grid), st.steer_w2f_extrap, w.w2f_ij, w.w2f_wgt);
  } else if (grid.ncellpoly > 0) {
    interp_coef_w2f_poly(wave_desc(), grid.ncellsD, grid.xglob, grid.yglob, st.steer_w2f_extrap, w.w2f_ij, w.w2f_wgt);
  }
  lines({" ", "Saving wave-to-flow interpolation coefficients", " "});
  RecordWriter out(name);
  write_header(out, kW2fFormat, st.steer_w2f_extrap);
  for (int c = 1; c <= grid.ncellsD; ++c) {
    out.words(&w.w2f_ij(1, c), 2);
    out.words(&w.w2f_wgt(1, c), 4);
  }
  out.close();
}

}  // namespace tav
