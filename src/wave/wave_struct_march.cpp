#include "wave/wave_struct_march.hpp"

#include <algorithm>
#include <cmath>

#include "wave/wave_fields.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kDryMark = 0.01f;  // depth of a cell marked dry [m]

int list_int(const Array2<real>& list, int v, int k) { return static_cast<int>(list(v, k)); }

// Divides the energy of row j and its spectrum by `divisor`.
void damp_row(int j, real divisor) {
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  sy.wave_row_energy(j) /= divisor;
  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q) sy.wave_spec(j, q, k) /= divisor;
}

// Frequency bin whose frequency is nearest to f [Hz]; the peak bin when f is not a number.
int nearest_bin(real f) {
  const WaveSpecVars::State& sp = wave_spc.state;
  if (std::isnan(f)) return sp.wave_fp_bin;
  int best = 1;
  for (int q = 2; q <= sp.wave_nfreq; ++q)
    if (std::fabs(sp.wave_freq(q) - f) < std::fabs(sp.wave_freq(best) - f)) best = q;
  return best;
}

// Transmission of breakwater entry k at row j of column col.
void transmit(int col, int j, int k) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int type = list_int(grw.wave_brk_list, 4, k);
  const real depth = wg.wave_depw(col, j), width = wg.wave_dxw(col);
  real divisor = 1.0f;
  if (type == 3) {
    s.wave_float_hit = 1;
    // The bin of the row's mean direction and the frequency of the upwave period.
    const int kp = std::clamp(static_cast<int>((o.wave_halfpi + sy.wave_row_dir(j) - sp.wave_dtheta) / sp.wave_dtheta + 1.5f),
                              sp.wave_bin1, sp.wave_ndir);
    const real per = col >= 2 ? rs.wave_per(col - 1, j) : sp.wave_tp;
    const int fb = nearest_bin(1.0f / per);
    divisor = wave_float_divisor(std::fabs(sy.wave_kcell(j, fb, kp)), width, depth, grw.wave_brk_list(3, k));
  } else if (type == 6 || type == 7) {
    // Column 1 has no solved column before it: the incident height stands for the upwave one.
    const real h_up = col >= 2 ? rs.wave_hs_fwd(col - 1, j) : sp.wave_hs_in;
    const real hs = 4.0f * std::sqrt(std::max(sy.wave_row_energy(j), 0.0f));
    divisor = wave_porous_divisor(type, h_up, width, grw.wave_brk_list(5, k), hs);
  } else {
    return;
  }
  damp_row(j, divisor);
}

// Spectrum of row j as densities [m^2/(Hz rad)] into output slot p.
void keep_point(int p, int j) {
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q)
      sy.wave_pt_spec(p, q, k) = sy.wave_spec(j, q, k) / (sp.wave_dfreq(q) * sp.wave_dtheta);
}

// Raises the depths behind bottom-mound entry k, met at row j of column col + 1.
void mound(int col, int j, int k) {
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = s.wave_ngx;
  const bool type4 = list_int(grw.wave_mound_list, 3, k) == 4;
  const real h = rs.wave_hs_fwd(col, j);
  // A mound in the last working column has no cell beyond it to raise.
  const bool beyond = col + 2 <= nx;
  real d1 = wg.wave_depw(col + 1, j);
  real d2 = beyond ? wg.wave_depw(col + 2, j) : 0.0f;
  if (d1 == kDryMark) {
    // A crest marked dry: the depth of the waves running over it.
    const real v = gr.wave_eta(col, j) + grw.wave_mound_zc(k);
    d1 = (type4 ? 0.89f : 0.73f) * h + v;
    if (d1 < kDryMark) {
      const real r = std::fabs(v) / (h + 0.01f);
      d1 = r > 0.5f ? h / ((type4 ? 5.0f : 20.0f) * r) : kDryMark;
    }
    wg.wave_depw(col + 1, j) = d1;
  } else {
    const real half = 0.5f * h;
    d1 += half * (d1 > half ? half / d1 : 1.0f);
    wg.wave_depw(col + 1, j) = d1;
    if (d1 >= d2 && grw.wave_mound_keep(k) == 0 && beyond) {
      d2 = d1;
      wg.wave_depw(col + 2, j) = d2;
    }
  }
  if (!beyond) d2 = d1;
  const real node = 0.5f * (d1 + d2);
  for (int r = j; r <= j + 1; ++r) {
    wg.wave_node_h(col + 1, r) = node;
    wg.wave_node_h(col + 2, r) = std::max(wg.wave_node_h(col + 2, r), node);
  }
  // Cells marked dry behind the mound take the depth of the waves that pass it.
  for (int c = col + 2; c <= std::min(col + 31, nx); ++c) {
    if (wg.wave_depw(c, j) != kDryMark) break;
    wg.wave_depw(c, j) = std::min((type4 ? 0.38f : 0.27f) * h, d1);
  }
}

}  // namespace

real wave_float_divisor(real k, real width, real depth, real draft) {
  const real t = k * width * std::sinh(std::min(k * depth, 10.0f)) / std::cosh(std::min(k * std::fabs(depth - draft), 10.0f));
  return 1.0f + t * t;
}

real wave_porous_divisor(int type, real h_up, real width, real crest_depth, real hs_solved) {
  const real hp = h_up + 0.01f;
  const real kt = std::clamp(0.64f * std::pow(std::max(h_up, 0.0f) / width, 0.31f) + 0.4f * std::max(0.0f, crest_depth) / hp,
                             0.01f, 0.99f);
  const real r = hs_solved / hp;
  if (type == 6 && r > 0.9f) return 1.25f * r * r;
  if (type == 7 && r > 1.01f) return 1.5f * r * r;
  return 1.0f / (kt * kt);
}

void wave_march_structures(int col) {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveGridVars::Work& grw = wave_grid.work;
  const WaveCellMap map = wave_cell_map();
  int c = 0, r = 0;
  const auto here = [&](int i, int j) {
    map.work(i, j, c, r);
    return c == col && r >= 1 && r <= s.wave_ngy;
  };
  for (int k = 1; k <= grw.wave_brk_n; ++k)
    if (here(list_int(grw.wave_brk_list, 1, k), list_int(grw.wave_brk_list, 2, k))) transmit(col, r, k);
  const int nst = std::abs(o.kout);
  for (int p = 1; p <= nst; ++p)
    if (here(gr.wave_kout_ij(1, p), gr.wave_kout_ij(2, p))) keep_point(p, r);
  for (int p = 1; p <= gr.inest; ++p)
    if (here(gr.wave_nest_i(p), gr.wave_nest_j(p))) keep_point(nst + p, r);
}

void wave_march_capture_bref(int col, int j) {
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  for (int n = 1; n <= grw.wave_nbref; ++n) {
    if (grw.wave_bref_ij(1, n) != col || grw.wave_bref_ij(2, n) != j) continue;
    for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
      for (int q = 1; q <= sp.wave_nfreq; ++q) sy.wave_bref_spec(n, q, k) = sy.wave_spec(j, q, k);
    return;  // a cell listed twice is captured into its first entry only
  }
}

void wave_march_mounds(int col) {
  const WaveVars::State& s = wave.state;
  const WaveGridVars::Work& grw = wave_grid.work;
  if (grw.wave_mound_n == 0 || col + 1 > s.wave_ngx) return;
  const WaveCellMap map = wave_cell_map();
  int c = 0, r = 0;
  for (int k = 1; k <= grw.wave_mound_n; ++k) {
    map.work(list_int(grw.wave_mound_list, 1, k), list_int(grw.wave_mound_list, 2, k), c, r);
    if (c == col + 1 && r >= 1 && r <= s.wave_ngy) mound(col, r, k);
  }
}

}  // namespace tav
