// Wave height, period and direction at the cell centres of a second regular grid described by
// "simgrid.dat" (typically the grid of another model), written with world coordinates and
// world-frame directions to "wave.pts".
#include <cmath>
#include <filesystem>
#include <string>

#include "base/fixfmt.hpp"
#include "common/listread.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

struct SimGrid {
  real x0 = 0, y0 = 0;  // lower-left corner [map units]
  int n1 = 0, n2 = 0;   // cells along x and y
  real ds = 0;          // cell size [map units]
};

// Reads the two records of "simgrid.dat"; false when it is missing or cannot be read, which
// turns the point output off.
bool read_simgrid(SimGrid& g) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file("simgrid.dat", ec)) return false;
  CardFile f;
  if (!f.open("simgrid.dat")) return false;
  real unused = 0;
  ListReader r1(f);
  r1(g.x0)(g.y0)(unused);
  if (!r1.ok()) return false;
  ListReader r2(f);
  r2(g.n1)(g.n2)(g.ds);
  return r2.ok();
}

// Cell centres along one axis from the cell sizes [m], the first at half the first size.
void cell_centres(int n, View1<const real> size, View1<real> centre) {
  centre(1) = size(1) / 2;
  for (int k = 2; k <= n; ++k) centre(k) = centre(k - 1) + (size(k - 1) + size(k)) / 2;
}

}  // namespace

void wave_out_points_kernel(View1<const real> xc, View1<const real> yc, View2<const real> hgt, View2<const real> per,
                            View2<const real> dir, int nx, int ny, real xl, real yl, real azimuth, real deg2rad,
                            real& h_out, real& t_out, real& d_out) {
  h_out = 0.0f;
  t_out = 1.0f;
  d_out = 0.0f;
  // The first working cell whose four centres enclose the point.
  for (int r = 1; r <= ny - 1; ++r)
    for (int c = 1; c <= nx - 1; ++c) {
      if ((xl - xc(c)) * (xl - xc(c + 1)) > 0.0f || (yl - yc(r)) * (yl - yc(r + 1)) > 0.0f) continue;
      // Bilinear weights: each corner weighs the area spanned by the point and the opposite
      // corner. Dry corners (no height, the shortest period) do not count.
      real ws = 0, sh = 0, st = 0, ss = 0, sc = 0;
      for (int a = 0; a <= 1; ++a)
        for (int b = 0; b <= 1; ++b) {
          const int cc = c + a, rr = r + b;
          real w = std::fabs((xl - xc(c + 1 - a)) * (yl - yc(r + 1 - b)));
          const real h = hgt(cc, rr), t = per(cc, rr);
          if (h < 0.001f && t < 1.01f) w = 0.0f;
          const real th = (dir(cc, rr) + azimuth) * deg2rad;
          ws += w;
          sh += w * h;
          st += w * t;
          ss += w * h * std::sin(th);
          sc += w * h * std::cos(th);
        }
      if (ws > 0.01f) {
        h_out = sh / ws;
        t_out = st / ws;
        d_out = std::atan2(ss, sc) / deg2rad;
      }
      return;
    }
}

void wave_out_points() {
  const WaveVars::Settings& o = wave.settings;
  const WaveGridVars::Settings& gset = wave_grid.settings;
  const WaveVars::State& s = wave.state;
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveResVars::State& rs = wave_res.state;
  WaveOutVars::Work& w = wave_out.work;
  SimGrid g;
  if (!read_simgrid(g) || s.wave_view_pass == 1) return;
  if (!wave_out.state.pts_open) {
    w.pts.open("wave.pts", false);
    wave_out.state.pts_open = true;
  }
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  // Working cell centres; in this orientation (imod 0) the working cells are the input cells.
  cell_centres(nx, gr.wave_dx, w.xc);
  cell_centres(ny, gr.wave_dy, w.yc);
  std::string& t = w.buf;
  t = wave_stamp_text(wave_out_stamp(), StampLead::kI8) + "\n";
  const real az = gset.wave_azimuth, x0 = gset.wave_x0, y0 = gset.wave_y0, deg2rad = o.wave_deg2rad;
  const real al = az * deg2rad;
  const real ca = std::cos(al), sa = std::sin(al);
  const View1<const real> xc = w.xc, yc = w.yc;
  const View2<const real> hgt = rs.wave_hgt, per_w = rs.wave_per, dir_w = rs.wave_dir;
  WaveTextFile& pts = w.pts;
  for (int a = 1; a <= g.n1; ++a)
    for (int b = 1; b <= g.n2; ++b) {
      const real x = g.x0 + (static_cast<real>(a) - 0.5f) * g.ds, y = g.y0 + (static_cast<real>(b) - 0.5f) * g.ds;
      // Position in the grid frame: relative to the origin, turned by minus the azimuth.
      const real xr = x - x0, yr = y - y0;
      const real xl = xr * ca + yr * sa, yl = -xr * sa + yr * ca;
      real h = 0, per = 0, dir = 0;
      wave_out_points_kernel(xc, yc, hgt, per_w, dir_w, nx, ny, xl, yl, az, deg2rad, h, per, dir);
      t += fmt_f(x, 12, 3) + fmt_f(y, 12, 3) + fmt_f(h, 7, 2) + fmt_f(per, 7, 1) + fmt_f(dir, 7, 1) + "\n";
      if (t.size() > (1u << 20)) {
        pts.write(t);
        t.clear();
      }
    }
  pts.write(t);
  t.clear();
}

}  // namespace tav
