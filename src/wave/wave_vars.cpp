#include "wave/wave_vars.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

namespace tav {

WaveVars wave;

namespace {

// Every array of the storage with its shape, handed to `size(array, extents...)`; the one list
// that both the allocation and the reset walk.
template <class Fn>
void wave_arrays(WaveVars& v, Fn&& size) {
  WaveVars::State& s = v.state;
  WaveVars::Work& w = v.work;
  constexpr int G = kWaveMaxGrid, F = kWaveMaxFreq, D = kWaveMaxDir;

  for (Array1<real>* a : {&s.wave_dx, &s.wave_dy})
    size(*a, G);
  for (Array2<real>* a : {&s.wave_dep_in, &s.wave_eta, &s.wave_fref_field, &s.wave_bref_field, &s.wave_hs_fwd,
                          &s.wave_hs_bwd, &s.wave_per_bwd, &s.wave_dir_bwd, &s.wave_hgt, &s.wave_per, &s.wave_dir,
                          &s.wave_diss, &s.wave_pass1_hgt, &s.wave_pass1_per, &s.wave_pass1_dir, &s.wave_swell_hgt,
                          &s.wave_swell_per, &s.wave_swell_dir, &s.wave_sea_hgt, &s.wave_sea_per, &s.wave_sea_dir,
                          &s.wave_sxx, &s.wave_sxy, &s.wave_syy, &s.wave_roller_cel, &s.wave_dsxx_dx,
                          &s.wave_dsxy_dx, &s.wave_dsxy_dy, &s.wave_dsyy_dy, &s.wave_strx, &s.wave_stry,
                          &w.wave_depw, &w.wave_node_h, &w.wave_node_u, &w.wave_node_v, &w.wave_cur_u, &w.wave_cur_v,
                          &w.wave_wind_x, &w.wave_wind_y, &w.wave_fric, &w.wave_mud, &w.wave_roller_e})
    size(*a, G, G);
  size(s.wave_ibrk, G, G);
  size(w.wave_celltype, G, G);
  size(w.wave_type_start, G, G);
  size(s.wave_flow_in, G, G, 4);

  for (Array1<real>* a : {&s.wave_freq_in, &s.wave_freq, &s.wave_dfreq, &s.wave_spec1d, &s.wave_theta, &s.wave_cosd,
                          &s.wave_sind, &s.wave_wspread})
    size(*a, std::max(F, D));
  size(s.wave_spc_in, F, D);
  size(s.wave_kout_ij, 2, kWaveMaxPoints);
  size(s.wave_nest_i, kWaveMaxPoints);
  size(s.wave_nest_j, kWaveMaxPoints);

  for (Array1<real>* a : {&w.wave_dxw, &w.wave_dyw, &w.wave_col_dmin, &w.wave_row_energy, &w.wave_row_eprev,
                          &w.wave_row_hs, &w.wave_row_hmod, &w.wave_row_dir, &w.wave_row_pdir, &w.wave_row_freq,
                          &w.wave_row_hq, &w.wave_row_depth, &w.wave_row_c, &w.wave_row_len, &w.wave_row_sigma,
                          &w.wave_row_slope, &w.wave_row_scale, &w.wave_row_dshift, &w.wave_row_ha, &w.wave_row_hr,
                          &w.wave_setup_t, &w.wave_setup_u, &w.wave_runup_slopefac})
    size(*a, G);
  size(w.wave_diffr_col, G);
  size(w.wave_col_flag2, G);
  for (Array3<real>* a : {&w.wave_spec, &w.wave_spec_fwd, &w.wave_kcell})
    size(*a, G, F, D);
  size(w.wave_act, G, D);
  size(w.wave_sig_prev, G, D);
  size(w.wave_sig_cur, G, D);
  size(w.wave_cnode, -1, G, 2, D);  // node rows 0..2500
  size(w.wave_cgnode, -1, G, 2, D);
  size(w.wave_row_efreq, G, F);
  for (Array1<real>* a : {&w.wave_bspc_x, &w.wave_bspc_y, &w.wave_bspc_hs, &w.wave_bspc_e, &w.wave_bspc_dir})
    size(*a, kWaveMaxPoints);

  // Structure lists: I, J and up to four values per cell.
  size(w.wave_brk_list, 6, kWaveMaxPoints);
  size(w.wave_mound_list, 6, kWaveMaxPoints);
  size(w.wave_runup_list, 6, kWaveMaxRunup);
  size(w.wave_feat_list, 3, kWaveMaxPoints);
  size(w.wave_mound_zc, kWaveMaxPoints);
  size(w.wave_mound_keep, kWaveMaxPoints);
  size(w.wave_fref_ij, 2, kWaveMaxFref);
  size(w.wave_bref_ij, 2, kWaveMaxBref);
  size(w.wave_fref_rc, kWaveMaxFref);
  size(w.wave_fref_ang, kWaveMaxFref);
  size(w.wave_bref_rc, kWaveMaxBref);
  size(w.wave_bref_ang, kWaveMaxBref);
  size(w.wave_bref_spec, kWaveMaxBref, F, D);
  size(w.wave_pt_spec, kWaveMaxPoints, F, D);

  size(w.wave_amat, 5, kWaveMaxUnknowns);
  size(w.wave_aidx, 5, kWaveMaxUnknowns);
  size(w.wave_rhs, kWaveMaxUnknowns);
  size(w.wave_xsol, kWaveMaxUnknowns);
}

template <class A>
void take(A& to, A& from) {
  A t = std::move(from);
  to = std::move(t);
}

}  // namespace

void wave_alloc() {
  if (wave.state.wave_dep_in.allocated()) return;
  wave_arrays(wave, [](auto& a, auto... n) {
    using A = std::decay_t<decltype(a)>;
    if constexpr (sizeof...(n) == 4) {
      // A leading -1 asks for a lower bound of 0 in the first index.
      auto lo_hi = [](int a0, int a1, int a2, int a3) { return std::array<int, 4>{a0, a1, a2, a3}; }(n...);
      if constexpr (std::is_same_v<A, Array3<real>>) a.resize_bounds(0, lo_hi[1], 1, lo_hi[2], 1, lo_hi[3]);
    } else {
      a.resize(n...);
    }
  });
}

void wave_reset() {
  // The arrays of the old instance in list order; the fresh instance takes them over one by one
  // in the same order, so each pointer meets an array of its own type.
  std::vector<void*> kept;
  wave_arrays(wave, [&](auto& a, auto...) { kept.push_back(&a); });
  WaveVars fresh;
  std::size_t k = 0;
  wave_arrays(fresh, [&](auto& a, auto...) { take(a, *static_cast<std::decay_t<decltype(a)>*>(kept[k++])); });
  wave = std::move(fresh);
}

}  // namespace tav
