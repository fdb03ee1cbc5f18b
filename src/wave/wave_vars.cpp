#include "wave/wave_vars.hpp"

#include <algorithm>

#include "base/fatal.hpp"

namespace tav {

WaveVars wave;
WaveGridVars wave_grid;
WaveSpecVars wave_spc;
WaveWorkGridVars wave_wgrid;
WaveSysVars wave_sys;
WaveResVars wave_res;

namespace {

// Grows a plane to n1 x n2 (first index from lo1); a plane that holds that much keeps its
// storage and contents.
template <class T>
void plane(Array2<T>& a, int n1, int n2, int lo1 = 1) {
  if (a.lbound(1) == lo1 && a.size(1) >= n1 && a.size(2) >= n2 && a.allocated()) return;
  a.resize_bounds(lo1, lo1 + std::max(n1, a.size(1)) - 1, 1, std::max(n2, a.size(2)));
}
// Gives a plane exactly n1 x n2 cells. Planes that change orientation between records keep the
// cell count, so the values move over unchanged in storage order: a plane filled with one value
// keeps it. A plane of that shape already is left as it is.
template <class T>
void shape(Array2<T>& a, int n1, int n2) {
  if (a.allocated() && a.lbound(1) == 1 && a.size(1) == n1 && a.size(2) == n2) return;
  Array2<T> t(n1, n2);
  if (a.allocated()) std::copy_n(a.begin(), std::min(a.size(), t.size()), t.begin());
  a = std::move(t);
}
template <class T>
void line(Array1<T>& a, int n) {
  if (a.size() >= n && a.allocated()) return;
  a.resize(n);
}
void cube(Array3<real>& a, int lo1, int n1, int n2, int n3) {
  if (a.allocated() && a.lbound(1) == lo1 && a.size(1) >= n1 && a.size(2) >= n2 && a.size(3) >= n3) return;
  a.resize_bounds(lo1, lo1 + std::max(n1, a.size(1)) - 1, 1, std::max(n2, a.size(2)), 1, std::max(n3, a.size(3)));
}

// Copies the first `keep` entries along the last index into a list of room for n.
template <class A, class... Lead>
void regrow(A& a, int keep, int n, Lead... lead) {
  A t;
  t.resize(lead..., n);
  if constexpr (sizeof...(Lead) == 0) {
    for (int k = 1; k <= keep; ++k) t(k) = a(k);
  } else {
    const int m = a.size(1);
    for (int k = 1; k <= keep; ++k)
      for (int r = 1; r <= m; ++r) t(r, k) = a(r, k);
  }
  a = std::move(t);
}

template <class A>
void room2(A& a, int rows, int n, int limit) {
  const int cap = a.allocated() ? a.size(2) : 0;
  if (n <= cap) return;
  regrow(a, cap, std::min(limit, std::max(n, 2 * cap)), rows);
}
template <class A>
void room1(A& a, int n, int limit) {
  const int cap = a.allocated() ? a.size() : 0;
  if (n <= cap) return;
  regrow(a, cap, std::min(limit, std::max(n, 2 * cap)));
}

}  // namespace

void wave_list_room(Array2<real>& list, int rows, int n, int limit) { room2(list, rows, n, limit); }
void wave_list_room(Array2<int>& list, int rows, int n, int limit) { room2(list, rows, n, limit); }
void wave_list_room(Array1<real>& list, int n, int limit) { room1(list, n, limit); }
void wave_list_room(Array1<int>& list, int n, int limit) { room1(list, n, limit); }

void wave_size(int ni, int nj) {
  // Lines and the per-row values of the column system hold the longer side, so that they serve
  // either orientation of the march; planes hold their grid exactly: the input planes ni x nj,
  // the working planes the grid of the orientation in use (ni x nj until a record turns it, see
  // wave_size_working), corner planes one node more along each side.
  const int g = std::max(ni, nj);
  const int F = kWaveMaxFreq, D = kWaveMaxDir;
  WaveGridVars::State& gs = wave_grid.state;
  line(gs.wave_dx, g);
  line(gs.wave_dy, g);
  for (Array2<real>* a : {&gs.wave_dep_in, &gs.wave_eta, &gs.wave_fref_field, &gs.wave_bref_field}) shape(*a, ni, nj);

  WaveSpecVars::State& ss = wave_spc.state;
  for (Array1<real>* a : {&ss.wave_freq_in, &ss.wave_freq, &ss.wave_dfreq, &ss.wave_spec1d, &ss.wave_theta,
                          &ss.wave_cosd, &ss.wave_sind, &ss.wave_wspread})
    line(*a, std::max(F, D));
  plane(ss.wave_spc_in, F, D);

  WaveWorkGridVars::Work& w = wave_wgrid.work;
  for (Array1<real>* a : {&w.wave_dxw, &w.wave_dyw, &w.wave_col_dmin}) line(*a, g);
  line(w.wave_diffr_col, g);
  line(w.wave_col_flag2, g);

  WaveSysVars::Work& c = wave_sys.work;
  for (Array3<real>* a : {&c.wave_spec, &c.wave_spec_fwd, &c.wave_kcell}) cube(*a, 1, g, F, D);
  plane(c.wave_act, g, D);
  plane(c.wave_sig_prev, g, D);
  plane(c.wave_sig_cur, g, D);
  cube(c.wave_cnode, 0, g + 1, 2, D);  // node rows 0..g
  cube(c.wave_cgnode, 0, g + 1, 2, D);
  for (Array1<real>* a : {&c.wave_row_energy, &c.wave_row_eprev, &c.wave_row_hs, &c.wave_row_hmod, &c.wave_row_dir,
                          &c.wave_row_pdir, &c.wave_row_freq, &c.wave_row_hq, &c.wave_row_depth, &c.wave_row_c,
                          &c.wave_row_len, &c.wave_row_sigma, &c.wave_row_slope, &c.wave_row_scale,
                          &c.wave_row_dshift, &c.wave_row_ha, &c.wave_row_hr, &c.wave_setup_t, &c.wave_setup_u,
                          &c.wave_runup_slopefac})
    line(*a, g);
  plane(c.wave_row_efreq, g, F);
  plane(c.wave_amat, 5, g * D);
  plane(c.wave_aidx, 5, g * D);
  line(c.wave_rhs, g * D);
  line(c.wave_xsol, g * D);
  line(c.wave_gs_mask, g * D);

  wave_size_working(ni, nj);
  WaveResVars::State& r = wave_res.state;
  if (!(r.wave_flow_in.allocated() && r.wave_flow_in.size(1) == ni && r.wave_flow_in.size(2) == nj))
    r.wave_flow_in.resize(ni, nj, 4);
}

void wave_size_working(int nx, int ny) {
  WaveWorkGridVars::Work& w = wave_wgrid.work;
  for (Array2<real>* a : {&w.wave_depw, &w.wave_cur_u, &w.wave_cur_v, &w.wave_wind_x, &w.wave_wind_y, &w.wave_fric,
                          &w.wave_mud, &wave_sys.work.wave_roller_e})
    shape(*a, nx, ny);
  for (Array2<real>* a : {&w.wave_node_h, &w.wave_node_u, &w.wave_node_v}) shape(*a, nx + 1, ny + 1);
  shape(w.wave_celltype, nx, ny);
  shape(w.wave_type_start, nx, ny);
  WaveResVars::State& r = wave_res.state;
  for (Array2<real>* a : {&r.wave_hs_fwd, &r.wave_hs_bwd, &r.wave_per_bwd, &r.wave_dir_bwd, &r.wave_hgt, &r.wave_per,
                          &r.wave_dir, &r.wave_diss, &r.wave_pass1_hgt, &r.wave_pass1_per, &r.wave_pass1_dir,
                          &r.wave_swell_hgt, &r.wave_swell_per, &r.wave_swell_dir, &r.wave_sea_hgt, &r.wave_sea_per,
                          &r.wave_sea_dir, &r.wave_sxx, &r.wave_sxy, &r.wave_syy, &r.wave_roller_cel,
                          &r.wave_dsxx_dx, &r.wave_dsxy_dx, &r.wave_dsxy_dy, &r.wave_dsyy_dy, &r.wave_strx,
                          &r.wave_stry})
    shape(*a, nx, ny);
  shape(r.wave_ibrk, nx, ny);
}

void wave_size_eta(int n1, int n2) { shape(wave_grid.state.wave_eta, n1, n2); }

void wave_size_point_spectra(int n) { cube(wave_sys.work.wave_pt_spec, 1, n, kWaveMaxFreq, kWaveMaxDir); }
void wave_size_bref_spectra(int m) { cube(wave_sys.work.wave_bref_spec, 1, m, kWaveMaxFreq, kWaveMaxDir); }
void wave_size_record_spectra(int n) {
  WaveSpecVars::Work& w = wave_spc.work;
  for (Array1<real>* a : {&w.wave_bspc_x, &w.wave_bspc_y, &w.wave_bspc_hs, &w.wave_bspc_e, &w.wave_bspc_dir})
    line(*a, n + 2);
}

void wave_reset() {
  wave = WaveVars();
  wave_grid = WaveGridVars();
  wave_spc = WaveSpecVars();
  wave_wgrid = WaveWorkGridVars();
  wave_sys = WaveSysVars();
  wave_res = WaveResVars();
}

}  // namespace tav
