// Preparation of the output fields of a pass: the reflected waves added to the forward march,
// the two half-plane passes combined, blocked cells cleared, alongshore-uniform solutions made
// exactly uniform, set-up and run-up finished, and directions turned back to the input grid.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_plane.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

WaveOutStamp wave_out_stamp() { return {wave_spc.state.wave_date_hi, wave_spc.state.wave_spc_index}; }

WaveCellLine wave_out_map() { return WaveCellLine(wave_cell_map()); }

void wave_out_combine_kernel(View2<const real> hs_fwd, View2<const real> hs_bwd, View2<const real> dir_bwd,
                             View2<real> hgt, View2<real> per, View2<real> dir, View2<real> p1_hgt, View2<real> p1_dir,
                             View2<real> p1_per, int nx, int ny, int pass, bool bref_on, int mirror_i, int mirror_j,
                             real deg2rad, real pi) {
  // Reflected waves join the forward waves: heights add, the direction is the height-weighted
  // vector mean of the two.
  if (bref_on) {
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        const real hf = hs_fwd(c, r), hb = hs_bwd(c, r);
        const real tf = dir(c, r) * deg2rad, tb = dir_bwd(c, r) * deg2rad;
        dir(c, r) = std::atan2(hf * std::sin(tf) + hb * std::sin(tb), hf * std::cos(tf) + hb * std::cos(tb)) / deg2rad;
      }
  }
  if (pass == 1) {
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        const real h = hs_fwd(c, r) + hs_bwd(c, r);
        hgt(c, r) = h;
        p1_hgt(c, r) = h;
        p1_dir(c, r) = dir(c, r) * deg2rad;
        p1_per(c, r) = per(c, r);
      }
  } else if (pass == 2) {
    // The second pass runs on the grid turned by 180 degrees: its cell (c, r) is the pass-1 cell
    // (mirror_i - c, mirror_j - r), whose waves travel the opposite way. Energies add; the
    // direction and period are energy-weighted means.
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        const real h = hs_fwd(c, r) + hs_bwd(c, r);
        const int c1 = mirror_i - c, r1 = mirror_j - r;
        const real h1 = p1_hgt(c1, r1), t1 = p1_dir(c1, r1) + pi, per1 = p1_per(c1, r1);
        const real th = dir(c, r) * deg2rad;
        const real e = h * h, e1 = h1 * h1;
        hgt(c, r) = std::sqrt(e + e1);
        dir(c, r) = std::atan2(e * std::sin(th) + e1 * std::sin(t1), e * std::cos(th) + e1 * std::cos(t1)) / deg2rad;
        per(c, r) = (per(c, r) * e + per1 * e1) / (e + 1e-10f + e1);
      }
  } else {
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) hgt(c, r) = hs_fwd(c, r) + hs_bwd(c, r);
  }
}

void wave_out_combine() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  wave_out_combine_kernel(rs.wave_hs_fwd, rs.wave_hs_bwd, rs.wave_dir_bwd, rs.wave_hgt, rs.wave_per, rs.wave_dir,
                          rs.wave_pass1_hgt, rs.wave_pass1_dir, rs.wave_pass1_per, s.wave_ngx, s.wave_ngy,
                          s.wave_view_pass, s.wave_bref_on == 1, s.wave_mirror_i, s.wave_mirror_j, o.wave_deg2rad,
                          o.wave_pi);
}

void wave_out_blocked() {
  if (wave_wgrid.work.wave_block_on != 1) return;
  CardFile f;
  if (!f.open("block.dat")) diag_print_error("Could not open file: block.dat");
  int n = 0;
  {
    ListReader r(f);
    r(n);
    if (!r.ok()) wave_read_error("the blocked cell count", f, r.status());
  }
  const View2<real> hgt = wave_res.state.wave_hgt;
  const int ny = wave.state.wave_ngy;
  for (int k = 1; k <= n; ++k) {
    ListReader r(f);
    int i = 0, j = 0;
    r(i)(j);
    if (!r.ok()) wave_read_error("blocked cell " + std::to_string(k), f, r.status());
    // Only the first column is cleared; the march itself keeps the other blocked cells dry.
    if (i == 1) {
      if (j < 1 || j > ny)
        diag_print_error("Blocked cell outside the grid in file: block.dat",
                         "  I, J = " + std::to_string(i) + ", " + std::to_string(j));
      hgt(1, j) = 0.0f;
    }
  }
}

namespace {

// Row m of a plane copied into every row of each column 1..nx-1 that the diffraction flags leave
// uniform; with `near_change` also skipping a column flagged for a change of depth two columns on.
template <class T>
void uniform_plane(int nx, int ny, int m, bool near_change, View1<const int> diffr, View1<const int> flag2,
                   View2<T> a) {
  for (int c = 1; c <= nx - 1; ++c) {
    if (diffr(c) == 1 || (near_change && flag2(c) == 1 && c + 2 <= nx)) continue;
    const T v = a(c, m);
    for (int r = 1; r <= ny; ++r) a(c, r) = v;
  }
}

}  // namespace

void wave_out_uniform() {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  const WaveGridVars::Work& grw = wave_grid.work;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (o.sw.currents || sp.wave_wind_dir != 0.0f || s.wave_bref_on != 0 || wg.wave_block_on != 0 || grw.wave_feat_n != 0)
    return;
  const int nx = s.wave_ngx, ny = s.wave_ngy, m = ny / 2;
  if (m < 1) return;  // a single row is uniform already
  const View1<const int> diffr = wg.wave_diffr_col, flag2 = wg.wave_col_flag2;
  for (Array2<real>* a : {&rs.wave_hgt, &rs.wave_per, &rs.wave_dir})
    uniform_plane<real>(nx, ny, m, false, diffr, flag2, *a);
  if (o.sw.break_flags_out) uniform_plane<int>(nx, ny, m, false, diffr, flag2, rs.wave_ibrk);
  if (o.sw.break_diss_out) uniform_plane<real>(nx, ny, m, false, diffr, flag2, rs.wave_diss);
  // Near a change of depth along the rows the stress gradients are left as computed.
  if (o.sw.stresses) {
    uniform_plane<real>(nx, ny, m, true, diffr, flag2, rs.wave_strx);
    uniform_plane<real>(nx, ny, m, true, diffr, flag2, rs.wave_stry);
  }
}

namespace {

// Depth of the input grid as the depth file gives it (before the water level), with the
// structure cells' own bed: fixed depths of the feature cells, the negated elevation of run-up
// and crest cells. The file is read anew: the set-up reaches onto land, where the working depth
// holds only the land marker.
// The depths of the n cells of a structure list that lie inside the grid: `sign` times entry
// `row` of each cell [m].
void list_depths(int n, View2<const real> list, int row, real sign, int ni, int nj, View2<real> d) {
  for (int k = 1; k <= n; ++k) {
    const int i = static_cast<int>(list(1, k)), j = static_cast<int>(list(2, k));
    if (i >= 1 && i <= ni && j >= 1 && j <= nj) d(i, j) = sign * list(row, k);
  }
}

void read_input_depth(std::vector<real>& dep, int& ni, int& nj) {
  const WaveGridVars::Work& grw = wave_grid.work;
  const std::string& name = wave.settings.wave_file_dep;
  CardFile f;
  if (!f.open(name)) diag_print_error("Could not open the depth file for the set-up output: " + name);
  {
    ListReader r(f);
    r(ni)(nj);
    if (!r.ok()) wave_read_error("the depth grid header", f, r.status());
  }
  const WaveCellLine m = wave_out_map();
  if (ni != m.ni || nj != m.nj)
    diag_print_error("Depth grid changed during the run in file: " + name,
                     "  NI, NJ = " + std::to_string(ni) + ", " + std::to_string(nj) + " (grid " +
                         std::to_string(m.ni) + ", " + std::to_string(m.nj) + ")");
  dep.assign(static_cast<std::size_t>(ni) * nj, 0.0f);
  auto at = [&](int i, int j) -> real& { return dep[static_cast<std::size_t>(j - 1) * ni + (i - 1)]; };
  for (int j = nj; j >= 1; --j) {
    ListReader r(f);
    for (int i = 1; i <= ni && r.ok(); ++i) r(at(i, j));
    if (!r.ok()) wave_read_error("depth row J = " + std::to_string(j), f, r.status());
  }
  const View2<real> d(dep.data(), 1, ni, 1, nj);
  list_depths(grw.wave_feat_n, grw.wave_feat_list, 3, 1.0f, ni, nj, d);
  list_depths(grw.wave_runup_n, grw.wave_runup_list, 3, -1.0f, ni, nj, d);
  list_depths(grw.wave_mound_n, grw.wave_mound_list, 4, -1.0f, ni, nj, d);
}

// The stamp handed from pass 1 to pass 2 through "setup.dat".
int setup_stamp_value() {
  const WaveVars::Settings& o = wave.settings;
  const WaveSpecVars::State& sp = wave_spc.state;
  return o.sw.steering_cycle && sp.wave_spc_index < 10000 ? o.iidate : sp.wave_spc_index;
}

// Pass 1 keeps its set-up, run-up and breaking in "setup.dat", one record per working column
// from the last to the first, rows from the last to the first, so that pass 2 (on the grid
// turned by 180 degrees) reads record k into its column k. Values keep the decimals of the field
// files (3 for the set-up, 4 for the run-up, whole numbers for the breaking flag) but are always
// separated by a blank, so that every value reads back whatever its size.
void write_setup_scratch(WaveTextFile& f) {
  const WaveVars::State& s = wave.state;
  const View2<const real> eta = wave_grid.state.wave_eta, runup = wave_out.state.wave_runup;
  const View2<const int> ibrk = wave_res.state.wave_ibrk;
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  std::string t;
  auto block = [&](auto get, int d) {
    for (int c = nx; c >= 1; --c) {
      for (int r = ny; r >= 1; --r) {
        t += ' ';
        t += ltrim(fmt_f(get(c, r), 40, d));
      }
      t += '\n';
    }
    f.write(t);
    t.clear();
  };
  block([eta](int c, int r) { return eta(c, r); }, 3);
  block([runup](int c, int r) { return runup(c, r); }, 4);
  block([ibrk](int c, int r) { return static_cast<real>(ibrk(c, r)); }, 0);
}

// Pass 2 takes the larger set-up and run-up of the two passes and the breaking of either.
void read_setup_scratch(CardFile& f) {
  const WaveVars::State& s = wave.state;
  const View2<real> eta = wave_grid.state.wave_eta, runup = wave_out.state.wave_runup;
  const View2<int> ibrk = wave_res.state.wave_ibrk;
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  for (int part = 1; part <= 3; ++part)
    for (int c = 1; c <= nx; ++c) {
      ListReader r(f);
      for (int row = 1; row <= ny; ++row) {
        real v = 0;
        r(v);
        if (!r.ok()) wave_read_error("the first-pass set-up of column " + std::to_string(c), f, r.status());
        if (part == 1) eta(c, row) = std::max(eta(c, row), v);
        else if (part == 2) runup(c, row) = std::max(runup(c, row), v);
        else if (static_cast<int>(v) > ibrk(c, row)) ibrk(c, row) = 1;
      }
    }
}

}  // namespace

void wave_out_setup_runup_kernel(const WaveCellLine& m, const std::vector<real>& dep, View2<real> eta,
                                 View2<const real> hgt, View2<real> depw, View2<const int> celltype, View2<real> runup,
                                 int nx, int ny, real hs_in, real swl, bool runup_above_swl) {
  for (int r = 1; r <= ny; ++r)
    for (int c = 1; c <= nx; ++c) {
      // Input cell of the working cell: the inverse of the orientation map.
      int ii = 0, jj = 0;
      if (m.ci != 0) {
        ii = (c - m.c0) / m.ci;
        jj = (r - m.r0) / m.rj;
      } else {
        jj = (c - m.c0) / m.cj;
        ii = (r - m.r0) / m.ri;
      }
      const real d = std::max(dep[static_cast<std::size_t>(jj - 1) * m.ni + (ii - 1)], -20.0f);
      const real s0 = eta(c, r), h = hgt(c, r);
      real s = s0;
      // Waves higher than the water they reach, with no set-up of their own: half the height
      // stands as set-up and as water depth.
      if (s == 0.0f && h > 0.001f && hs_in > depw(c, r)) {
        s = h / 2;
        eta(c, r) = h / 2;
        depw(c, r) = h / 2;
      }
      real rr = s + h / 2;
      if (s == 0.0f && hs_in / 4 > h) {
        rr = 0;
      } else if (s0 > 0.01f && 1 < c && c < nx) {
        // Run-up on the shore: 2.5 times the set-up (at least set-up plus half the height);
        // on the lateral rows only where the shore turns (a neighbour without set-up).
        if (r == 1 || r == ny) {
          const int rn = r == 1 ? r + 1 : r - 1;
          const bool lateral = r == 1 && celltype(c + 1, 1) == wave_cell::kLateral;
          const bool inside = eta(c + 1, r) >= 0.01f && eta(c - 1, r) >= 0.01f && eta(c, rn) >= 0.01f;
          if (!lateral && !inside) rr = std::max(2.5f * s, rr);
        } else {
          rr = h <= 1e-5f ? 0.0f : std::max(2.5f * s, rr);
        }
      }
      // The set-up surface does not go below a wet bed.
      if (swl + s + d < 0.0f && depw(c, r) > 0.0f) {
        s = depw(c, r) - swl - d;
        eta(c, r) = s;
      }
      if (rr < 1e-7f || !runup_above_swl) {
        runup(c, r) = rr;
      } else {
        eta(c, r) = s + swl;
        runup(c, r) = rr + swl;
      }
    }
}

namespace {

// Run-up level without a set-up solution: level plus still-water level plus half the height [m].
void runup_level(int nx, int ny, real swl, View2<const real> eta, View2<const real> hgt, View2<real> runup) {
  for (int r = 1; r <= ny; ++r)
    for (int c = 1; c <= nx; ++c) runup(c, r) = eta(c, r) + swl + hgt(c, r) / 2;
}

// No reflected waves yet: zero height and direction, the period of the highest frequency [s].
void clear_backward(int nx, int ny, real tmin, View2<real> hs, View2<real> dir, View2<real> per) {
  for (int r = 1; r <= ny; ++r)
    for (int c = 1; c <= nx; ++c) {
      hs(c, r) = 0.0f;
      dir(c, r) = 0.0f;
      per(c, r) = tmin;
    }
}

// Directions back to the input grid: `add` degrees, floored at -99.9 with `floor`.
void turn_plane(int nx, int ny, real add, bool floor, View2<real> a) {
  for (int r = 1; r <= ny; ++r)
    for (int c = 1; c <= nx; ++c) {
      const real v = a(c, r) + add;
      a(c, r) = floor ? std::max(v, -99.9f) : v;
    }
}

}  // namespace

void wave_out_setup_runup() {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  Array2<real>& runup = wave_out.state.wave_runup;
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  wave_plane_fill<real>(nx, ny, 0.0f, runup);
  if (!o.sw.setup) {
    // Run-up level: set-up, still-water level (left out with irunup 2) and half the height.
    runup_level(nx, ny, o.sw.runup_zero_swl ? 0.0f : sp.wave_swl, gr.wave_eta, rs.wave_hgt, runup);
    return;
  }
  WaveOutVars::Work& ow = wave_out.work;
  if (!o.sw.station_heights_only && s.wave_view_pass != 1 && o.sw.text_fields && ow.setup.is_open()) {
    ow.setup.line(o.sw.steering_cycle && sp.wave_spc_index < 10000 ? wave_free({o.iidate})
                                                           : wave_stamp_text(wave_out_stamp(), StampLead::kI7I6));
  }
  WaveTextFile scratch;
  CardFile scratch_in;
  if (s.wave_view_pass == 1) {
    scratch.open("setup.dat", false);
    scratch.line(wave_free({setup_stamp_value()}));
  } else if (s.wave_view_pass == 2) {
    // The outputs of pass 2 carry the stamp of pass 1.
    if (!scratch_in.open("setup.dat")) diag_print_error("Could not open file: setup.dat");
    double d = 0;
    ListReader r(scratch_in);
    r(d);
    if (!r.ok()) wave_read_error("the first-pass stamp", scratch_in, r.status());
    sp.wave_spc_index = static_cast<int>(std::fmod(d, 100000.0));
    sp.wave_date_hi = static_cast<int>(d / 100000.0);
  }
  int ni = 0, nj = 0;
  read_input_depth(ow.dep, ni, nj);
  wave_out_setup_runup_kernel(wave_out_map(), ow.dep, gr.wave_eta, rs.wave_hgt, wg.wave_depw, wg.wave_celltype, runup,
                              nx, ny, sp.wave_hs_in, sp.wave_swl, !o.sw.runup_zero_swl);
  if (s.wave_view_pass == 1) {
    write_setup_scratch(scratch);
    scratch.close();
  } else if (s.wave_view_pass == 2) {
    read_setup_scratch(scratch_in);
  }
}

void wave_out_end_pass1() {
  const WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  clear_backward(s.wave_ngx, s.wave_ngy, s.wave_tmin, rs.wave_hs_bwd, rs.wave_dir_bwd, rs.wave_per_bwd);
}

void wave_out_turn_directions() {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  const real turn = static_cast<real>(s.imod * 90);
  const bool parts = o.sw.partition_parts;
  const bool single = s.wave_view_pass == 0;
  // Directions go back to the input grid by imod x 90 degrees, with no wrap-around; the swell
  // and sea directions turn only in the runs that write them. A single pass floors all three.
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  turn_plane(nx, ny, turn, single, rs.wave_dir);
  if (parts || single) {
    turn_plane(nx, ny, parts ? turn : 0.0f, single, rs.wave_swell_dir);
    turn_plane(nx, ny, parts ? turn : 0.0f, single, rs.wave_sea_dir);
  }
}

}  // namespace tav
