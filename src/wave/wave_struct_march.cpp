#include "wave/wave_struct_march.hpp"

#include <algorithm>
#include <cmath>

#include "wave/wave_fields.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kDryMark = 0.01f;  // depth of a cell marked dry [m]

int list_int(View2<const real> list, int v, int k) { return static_cast<int>(list(v, k)); }

// Divides the energy of row j and its spectrum by `divisor`.
void damp_row(const WaveMarchFields& mf, int j, real divisor) {
  mf.energy(j) /= divisor;
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q) mf.spec(j, q, k) /= divisor;
}

// Frequency bin whose frequency is nearest to f [Hz]; the peak bin fp when f is not a number.
int nearest_bin(const WaveMarchFields& mf, real f, int fp) {
  if (std::isnan(f)) return fp;
  int best = 1;
  for (int q = 2; q <= mf.nf; ++q)
    if (std::fabs(mf.freq(q) - f) < std::fabs(mf.freq(best) - f)) best = q;
  return best;
}

// The scalars of the record that the transmission through breakwaters reads.
struct Transmission {
  real halfpi;  // pi/2
  real dtheta;  // direction bin width [rad]
  real tp;      // peak period [s]
  real hs_in;   // incident height [m]
  int fp;       // peak frequency bin
};

// Transmission of breakwater entry k of `list` at row j of column col; returns whether a
// floating breakwater was met.
bool transmit(const WaveMarchFields& mf, const Transmission& tr, View2<const real> list, int col, int j, int k) {
  const int type = list_int(list, 4, k);
  const real depth = mf.depw(col, j), width = mf.dxw(col);
  real divisor = 1.0f;
  bool floating = false;
  if (type == 3) {
    floating = true;
    // The bin of the row's mean direction and the frequency of the upwave period.
    const int kp = std::clamp(static_cast<int>((tr.halfpi + mf.row_dir(j) - tr.dtheta) / tr.dtheta + 1.5f), mf.b1, mf.b2);
    const real per = col >= 2 ? mf.per(col - 1, j) : tr.tp;
    const int fb = nearest_bin(mf, 1.0f / per, tr.fp);
    divisor = wave_float_divisor(std::fabs(mf.kcell(j, fb, kp)), width, depth, list(3, k));
  } else if (type == 6 || type == 7) {
    // Column 1 has no solved column before it: the incident height stands for the upwave one.
    const real h_up = col >= 2 ? mf.hs_fwd(col - 1, j) : tr.hs_in;
    const real hs = 4.0f * std::sqrt(std::max(mf.energy(j), 0.0f));
    divisor = wave_porous_divisor(type, h_up, width, list(5, k), hs);
  } else {
    return false;
  }
  damp_row(mf, j, divisor);
  return floating;
}

// Spectrum of row j as densities [m^2/(Hz rad)] into output slot p.
void keep_point(const WaveMarchFields& mf, View3<real> pt_spec, real dtheta, int p, int j) {
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q) pt_spec(p, q, k) = mf.spec(j, q, k) / (mf.dfreq(q) * dtheta);
}

// The bottom-mound list: (I, J, type) of each entry, the water surface minus the crest [m] and
// the keep flag.
struct Mounds {
  View2<const real> list;
  View1<const real> zc;
  View1<const int> keep;
};

// Raises the depths behind bottom-mound entry k, met at row j of column col + 1; eta is the
// set-up of the working cells [m].
void mound(const WaveMarchFields& mf, const Mounds& md, View2<const real> eta, int col, int j, int k) {
  const View2<real> depw = mf.depw, node_h = mf.node_h;
  const int nx = mf.nx;
  const bool type4 = list_int(md.list, 3, k) == 4;
  const real h = mf.hs_fwd(col, j);
  // A mound in the last working column has no cell beyond it to raise.
  const bool beyond = col + 2 <= nx;
  real d1 = depw(col + 1, j);
  real d2 = beyond ? depw(col + 2, j) : 0.0f;
  if (d1 == kDryMark) {
    // A crest marked dry: the depth of the waves running over it.
    const real v = eta(col, j) + md.zc(k);
    d1 = (type4 ? 0.89f : 0.73f) * h + v;
    if (d1 < kDryMark) {
      const real r = std::fabs(v) / (h + 0.01f);
      d1 = r > 0.5f ? h / ((type4 ? 5.0f : 20.0f) * r) : kDryMark;
    }
    depw(col + 1, j) = d1;
  } else {
    const real half = 0.5f * h;
    d1 += half * (d1 > half ? half / d1 : 1.0f);
    depw(col + 1, j) = d1;
    if (d1 >= d2 && md.keep(k) == 0 && beyond) {
      d2 = d1;
      depw(col + 2, j) = d2;
    }
  }
  if (!beyond) d2 = d1;
  const real node = 0.5f * (d1 + d2);
  for (int r = j; r <= j + 1; ++r) {
    node_h(col + 1, r) = node;
    node_h(col + 2, r) = std::max(node_h(col + 2, r), node);
  }
  // Cells marked dry behind the mound take the depth of the waves that pass it.
  for (int c = col + 2; c <= std::min(col + 31, nx); ++c) {
    if (depw(c, j) != kDryMark) break;
    depw(c, j) = std::min((type4 ? 0.38f : 0.27f) * h, d1);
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
  WaveVars::State& s = wave.state;
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveGridVars::Work& grw = wave_grid.work;
  const WaveSpecVars::State& sp = wave_spc.state;
  const WaveMarchFields mf = wave_march_fields();
  const WaveCellMap map = wave_cell_map();
  const View2<const real> brk = grw.wave_brk_list;
  const View2<const int> kout_ij = gr.wave_kout_ij;
  const View1<const int> nest_i = gr.wave_nest_i, nest_j = gr.wave_nest_j;
  const View3<real> pt_spec = wave_sys.work.wave_pt_spec;
  const Transmission tr{o.wave_halfpi, sp.wave_dtheta, sp.wave_tp, sp.wave_hs_in, sp.wave_fp_bin};
  const int ny = mf.ny, nbrk = grw.wave_brk_n, nst = std::abs(o.kout), nnest = gr.inest;
  int c = 0, r = 0;
  const auto here = [&](int i, int j) {
    map.work(i, j, c, r);
    return c == col && r >= 1 && r <= ny;
  };
  bool floating = false;
  for (int k = 1; k <= nbrk; ++k)
    if (here(list_int(brk, 1, k), list_int(brk, 2, k))) floating = transmit(mf, tr, brk, col, r, k) || floating;
  if (floating) s.wave_float_hit = 1;
  for (int p = 1; p <= nst; ++p)
    if (here(kout_ij(1, p), kout_ij(2, p))) keep_point(mf, pt_spec, sp.wave_dtheta, p, r);
  for (int p = 1; p <= nnest; ++p)
    if (here(nest_i(p), nest_j(p))) keep_point(mf, pt_spec, sp.wave_dtheta, nst + p, r);
}

void wave_capture_bref(const WaveMarchFields& mf, View2<const int> bref_ij, int nbref, View3<real> bref_spec, int col,
                       int j) {
  for (int n = 1; n <= nbref; ++n) {
    if (bref_ij(1, n) != col || bref_ij(2, n) != j) continue;
    for (int k = mf.b1; k <= mf.b2; ++k)
      for (int q = 1; q <= mf.nf; ++q) bref_spec(n, q, k) = mf.spec(j, q, k);
    return;  // a cell listed twice is captured into its first entry only
  }
}

void wave_march_capture_bref(int col, int j) {
  const WaveGridVars::Work& grw = wave_grid.work;
  wave_capture_bref(wave_march_fields(), grw.wave_bref_ij, grw.wave_nbref, wave_sys.work.wave_bref_spec, col, j);
}

void wave_march_mounds(int col) {
  const WaveGridVars::Work& grw = wave_grid.work;
  const WaveMarchFields mf = wave_march_fields();
  if (grw.wave_mound_n == 0 || col + 1 > mf.nx) return;
  const WaveCellMap map = wave_cell_map();
  const Mounds md{grw.wave_mound_list, grw.wave_mound_zc, grw.wave_mound_keep};
  const View2<const real> eta = wave_grid.state.wave_eta;
  const int n = grw.wave_mound_n, ny = mf.ny;
  int c = 0, r = 0;
  for (int k = 1; k <= n; ++k) {
    map.work(list_int(md.list, 1, k), list_int(md.list, 2, k), c, r);
    if (c == col + 1 && r >= 1 && r <= ny) mound(mf, md, eta, col, r, k);
  }
}

}  // namespace tav
