#include "wave/wave_fields.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_inputs.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_steer.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_plane.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// The first item of an index or stamp line (first 150 characters) as a number.
bool line_index(const std::string& line, double& v) {
  ListReader r(line.size() > 150 ? line.substr(0, 150) : line);
  r(v);
  return r.ok();
}

// Input-grid sizes whatever the orientation.
void input_sizes(int& ni, int& nj) {
  const WaveVars::State& s = wave.state;
  const WaveGridVars::State& gr = wave_grid.state;
  const bool odd = s.imod % 2 == 1;
  ni = odd ? gr.nj : gr.ni;
  nj = odd ? gr.ni : gr.nj;
}

// A pair field (current or wind) of the input grid into the working grid, turned into its axes.
int read_pair_field(CardFile& f, View2<real> u, View2<real> v, int* row) {
  const WaveCellMap m = wave_cell_map();
  return wave_read_rows(f, m.ni, m.nj, 2, true, [&](int i, int j, const real* p) {
    int iw = 0, jw = 0;
    m.work(i, j, iw, jw);
    real a = p[0], b = p[1];
    m.turn(a, b);
    u(iw, jw) = a;
    v(iw, jw) = b;
  }, row);
}

// A scalar field of the input grid into the working grid.
int read_scalar_field(CardFile& f, View2<real> a, int* row) {
  const WaveCellMap m = wave_cell_map();
  return wave_read_rows(f, m.ni, m.nj, 1, true, [&](int i, int j, const real* p) {
    int iw = 0, jw = 0;
    m.work(i, j, iw, jw);
    a(iw, jw) = p[0];
  }, row);
}

// Rows 1 and ny take the cross-shore current of their inner neighbour where the depth is the
// same and the currents differ: the lateral edges carry no current of their own.
void edge_rows_follow(int nx, int ny, View2<const real> d, View2<real> v) {
  if (ny < 2) return;
  for (int i = 1; i <= nx; ++i)
    for (const auto& [a, b] : {std::pair{1, 2}, std::pair{ny, ny - 1}})
      if (std::fabs(d(i, a) - d(i, b)) < 0.01f && std::fabs(v(i, a) - v(i, b)) > 0.01f) v(i, a) = v(i, b);
}

// A current running more along the coast than across it turns to meet the waves head-on.
void oppose_alongshore(int nx, int ny, View2<real> u, View2<const real> v) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      if (std::fabs(v(i, j)) > std::fabs(u(i, j))) u(i, j) = -std::fabs(v(i, j));
}


void friction() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (o.sw.friction && gr.wave_fric_found) {
    CardFile f;
    if (!f.open(o.wave_file_fric)) diag_print_error("Could not find file: " + o.wave_file_fric);
    int ni = 0, nj = 0, row = 0;
    ListReader h(f);
    h(ni)(nj);
    h.finish();
    if (!h.ok() || read_scalar_field(f, wg.wave_fric, &row) != kReadOk)
      wave_say(wave_free({" *** Error reading friction field data ***"}));  // the values read so far stay
  } else {
    wave_say(wave_free({"Use friction coef=", o.bf, " "}));
    // Friction of strong waves follows the local depth from here on.
    if (sp.wave_hs_in * o.bf > 0.05f) wave_options_friction_by_depth();
    wave_plane_fill<real>(gr.ni, gr.nj, o.bf, wg.wave_fric);
  }
  wg.wave_fric_max = wave_fric_limits(gr.ni, gr.nj, o.sw.friction_by_depth, wg.wave_depw, wg.wave_fric);
}

void mud() {
  WaveVars::Settings& o = wave.settings;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (!wave_grid.state.wave_mud_found || o.sw.mud_off) return;
  CardFile f;
  if (!f.open(o.wave_file_mud)) diag_print_error("Could not find file: " + o.wave_file_mud);
  ListReader h(f);
  h.skip().skip().skip();
  h.finish();
  int row = 0;
  const int st = read_scalar_field(f, wg.wave_mud, &row);
  if (st != kReadOk) wave_read_error("mud row J = " + std::to_string(row), f, st);
}

// Opens the current file and checks its sizes against the input grid.
void open_currents() {
  WaveVars::Settings& o = wave.settings;
  CardFile& f = wave.work.curr_file;
  if (!wave_exists(o.wave_file_curr) || !f.open(o.wave_file_curr))
    diag_print_error("Could not find file: " + o.wave_file_curr);
  int ni = 0, nj = 0, gi = 0, gj = 0;
  input_sizes(gi, gj);
  ListReader r(f);
  r(ni)(nj);
  if (!r.ok()) wave_read_error("the current field sizes", f, r.status());
  if (ni != gi || nj != gj) {
    wave_say(wave_free({" current field size does not match depth grid size"}));
    diag_print_error("Current field size does not match the depth grid in file: " + f.name(),
                     "  Current field: " + std::to_string(ni) + " x " + std::to_string(nj) +
                         ", depth grid: " + std::to_string(gi) + " x " + std::to_string(gj));
  }
}

void currents() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  CardFile& f = w.curr_file;
  if (s.itms == 1 || o.sw.currents_reopen || (o.sw.currents_reopen_closed && !f.is_open())) open_currents();
  std::string line;
  double index = 0;
  if (!f.read_line(line) || !line_index(line, index)) wave_read_error("a current index line", f, f.at_end() ? kReadEnd : kReadBad);
  wave_say(wave_free({"Current Index =", index, " "}));
  int row = 0;
  const int st = read_pair_field(f, wg.wave_cur_u, wg.wave_cur_v, &row);
  if (st != kReadOk) wave_read_error("current row J = " + std::to_string(row), f, st);
  if (o.sw.infragravity) {
    // Infragravity: currents raised by a fifth.
    wave_plane_scale(gr.ni, gr.nj, 1.2f, wg.wave_cur_u);
    wave_plane_scale(gr.ni, gr.nj, 1.2f, wg.wave_cur_v);
  }
  if (!f.read_line(line)) {
    f.close();
    wave_options_currents_reopen();
  } else if (!line_index(line, index)) {
    wave_say(wave_free({"Current Input Index Error"}));
    std::string answer;
    console_read_line(answer);
    f.close();
    wave_options_currents_reopen();
  } else {
    f.backspace();
  }
  edge_rows_follow(gr.ni, gr.nj, wg.wave_depw, wg.wave_cur_v);
  // First opposition rule: a current running more along the coast than across it meets the
  // waves head-on where the bottom is rough enough to turn it.
  if (sp.wave_hs_in >= 0.002f && s.imod == 0 && wg.wave_fric_max >= 0.01f)
    oppose_alongshore(gr.ni, gr.nj, wg.wave_cur_u, wg.wave_cur_v);
}

// The index line of the next wind record; at the end of the file (or on a bad line) the records
// start again after the header line.
double wind_index(CardFile& f) {
  std::string line;
  double index = 0;
  if (f.read_line(line) && line_index(line, index)) return index;
  const std::string name = f.name();
  f.open(name);
  f.read_line(line);
  if (f.read_line(line) && line_index(line, index)) return index;
  wave_read_error("a wind index line", f, f.at_end() ? kReadEnd : kReadBad);
}

void wind() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  CardFile& f = w.wind_file;
  int row = 0;
  for (int k = 0; k <= grw.wave_wind_cycle; ++k) {
    const double index = wind_index(f);
    if (k == grw.wave_wind_cycle) wave_say(wave_free({"Wind Index =", index, " "}));
    const int st = read_pair_field(f, wg.wave_wind_x, wg.wave_wind_y, &row);
    if (st != kReadOk) wave_read_error("wind row J = " + std::to_string(row), f, st);
  }
  real mean = 0, wmax = 0, dir = 0;
  wave_wind_stats(gr.ni, gr.nj, wg.wave_wind_x, wg.wave_wind_y, mean, wmax, dir);
  if (sp.wave_hs_in < 0.005f && mean >= 0.1f) {
    // No waves at the boundary: the first column becomes land and the wind alone grows the sea.
    wave_plane_fill<real>(1, gr.nj, -100.0f, wg.wave_depw);
    sp.wave_dir_in = dir * o.wave_deg2rad;
  }
  wave_say(wave_free({"Max internal-grid wind (m/sec, deg)=", wmax, dir, " "}));
}

}  // namespace

WaveCellMap wave_cell_map() {
  WaveCellMap m;
  m.imod = wave.state.imod;
  input_sizes(m.ni, m.nj);
  return m;
}

void wave_fields_level() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveVars::Work& w = wave.work;
  if (s.itms < 2) return;
  const int ni = gr.ni, nj = gr.nj;
  const View2<real> dep = gr.wave_dep_in, eta = gr.wave_eta;
  if (!gr.wave_eta_found) {
    wave_plane_fill<real>(ni, nj, 0.0f, eta);
    return;
  }
  CardFile& fe = w.eta_file;
  std::string line;
  double stamp = 0;
  if (!fe.is_open() || !fe.read_line(line)) return;  // past the last record the last levels stay
  if (!line_index(line, stamp)) wave_read_error("the stamp of a water-level record", fe, kReadBad);
  CardFile fd;
  if (!fd.open(o.wave_file_dep)) diag_print_error("Could not find file: " + o.wave_file_dep);
  fd.read_line(line);
  const bool wet_rule = o.sw.dry_below_1cm;
  for (int j = nj; j >= 1; --j) {
    ListReader rd(fd);
    for (int i = 1; i <= ni && rd.ok(); ++i) rd(dep(i, j));
    if (!rd.ok()) wave_read_error("depth row J = " + std::to_string(j), fd, rd.status());
    wave_depth_row_clamp(ni, j, wet_rule, dep);
    ListReader re(fe);
    for (int i = 1; i <= ni && re.ok(); ++i) re(eta(i, j));
    if (!re.ok()) return;  // a short record: the rows read so far keep their new values
  }
  wave_eta_apply(ni, nj);
}

void wave_fields_working() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  wave_depth_cleanup(gr.ni, gr.nj, wg.wave_depw);
  friction();
  mud();
  const bool steering = run.run_mode == kRunCoupled;
  if (steering || o.sw.currents) {
    if (s.wave_view_pass == 2) {
      wave_plane_negate(gr.ni, gr.nj, wg.wave_cur_u);
      wave_plane_negate(gr.ni, gr.nj, wg.wave_cur_v);
    } else if (steering) {
      wave_steer_currents();  // the flow model's currents, whatever icur says
    } else {
      currents();
    }
  }
  if (gr.wave_wind_open >= 1) {
    if (s.wave_view_pass == 2) {
      wave_plane_negate(gr.ni, gr.nj, wg.wave_wind_x);
      wave_plane_negate(gr.ni, gr.nj, wg.wave_wind_y);
    } else {
      wind();
    }
  }
}

void wave_fields_oppose() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (sp.wave_hs_in < 0.001f || s.imod != 0 || !o.sw.currents || wg.wave_fric_max >= 0.005f) return;
  wave_oppose_steep(gr.ni, gr.nj, sp.wave_fp, sp.wave_hs_in, wg.wave_dxw, wg.wave_depw, wg.wave_cur_v, wg.wave_node_v,
                    wg.wave_cur_u, wg.wave_node_u);
}

void wave_oppose_steep(int nx, int ny, real fp, real hs, View1<const real> dx, View2<const real> d,
                       View2<const real> cv, View2<const real> nv, View2<real> cu, View2<real> nu) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      // Bottom slope along the march; waves steep against the slope meet an opposing current.
      const real slope = std::max(0.02f, (d(i, j) - d(i + 1, j)) / dx(i));
      if (fp * fp * hs / (slope * slope) < 20.0f && std::fabs(cv(i, j)) > std::fabs(cu(i, j))) {
        cu(i, j) = -std::fabs(cv(i, j));
        nu(i, j) = -std::fabs(nv(i, j));
      }
    }
}

void wave_depth_row_clamp(int ni, int j, bool wet_rule, View2<real> dep) {
  for (int i = 1; i <= ni; ++i) {
    real& h = dep(i, j);
    if (h < -20.0f) h = -20.0f;             // land deeper than 20 m above water adds nothing
    if (wet_rule && h < 0.01f) h = -10.0f;  // thin water is land under the wet rule
  }
}

void wave_depth_cleanup(int nx, int ny, View2<real> d) {
  for (int j = 1; j <= ny; ++j) d(1, j) = std::max(d(1, j), 0.01f);
  for (int j = 2; j <= ny - 1; ++j)
    if (d(nx, j) < 0.01f && d(nx, j - 1) >= 0.0f && d(nx, j + 1) >= 0.0f)
      d(nx, j) = std::max(0.01f, 0.5f * (d(nx, j - 1) + d(nx, j + 1)));
  if (ny >= 2) {
    if (d(nx, 1) > 0.0f && d(nx, 2) <= 0.0f) d(nx, 1) = 0.0f;
    if (d(nx, ny) > 0.0f && d(nx, ny - 1) <= 0.0f) d(nx, ny) = 0.0f;
    for (int i = 2; i <= nx; ++i) {
      if (d(i, 1) >= 0.01f && d(i, 2) < 0.01f) d(i, 1) = 0.0f;
      if (d(i, ny) >= 0.01f && d(i, ny - 1) < 0.01f) d(i, ny) = 0.0f;
    }
  }
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      real& c = d(i, j);
      if (c >= 0.0f && c < 0.01f) c = 0.0f;
      if (c > 0.0f && d(i, j - 1) <= 0.0f && d(i, j + 1) <= 0.0f) c = 0.0f;  // a one-cell channel is dry
    }
}

real wave_fric_limits(int nx, int ny, bool per_depth, View2<const real> d, View2<real> f) {
  real fmax = 0;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      real c = std::max(f(i, j), 0.001f);
      if (per_depth) c = c * c / std::cbrt(std::max(0.3f, d(i, j)));
      f(i, j) = c;
      fmax = std::max(fmax, c);
    }
  return fmax;
}

void wave_wind_stats(int nx, int ny, View2<const real> wx, View2<const real> wy, real& mean, real& wmax,
                     real& dir_deg) {
  real sum = 0, best = -1, bx = 0, by = 0;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const real sp = std::sqrt(wx(i, j) * wx(i, j) + wy(i, j) * wy(i, j));
      sum += sp;
      if (sp > best) {
        best = sp;
        bx = wx(i, j);
        by = wy(i, j);
      }
    }
  mean = sum / (2.0f * static_cast<real>(nx) * static_cast<real>(ny));
  wmax = std::max(best, 0.0f);
  dir_deg = std::atan2(by, bx + 0.0001f) * 57.29578f;
}

}  // namespace tav
