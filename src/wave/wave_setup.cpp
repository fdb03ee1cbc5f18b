#include "wave/wave_setup.hpp"

#include <algorithm>
#include <cmath>

#include "base/array.hpp"
#include "base/array_view3.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_fields.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kDry = 0.001f;        // a cell this shallow or shallower is dry [m]
constexpr real kLand = -2.0002f;     // depth code of land cells of the working grid [m]

// The planes of one column stage, unpacked once per call.
struct SetupCol {
  int col, n, m;
  real grav;
  View2<real> d, eta, h, node;
  View2<const real> sxx, sxy;
  View1<const real> dx, dy;
  View2<const int> ibrk;
  View2<int> type;
  View1<real> t, u;
};

// Step 1: set-up from the stress gradients, dη/dx = -(dSxx/dx + dSxy/dy) / (g D), Longuet-Higgins
// and Stewart (1962), the change limited to 1 mm per column; in breaking cells the surf-zone
// rise 1/5 of the depth drop (Bowen, Inman and Simmons 1968: K about 0.2); in water deeper than
// 2 m no set-up above 1 cm.
void from_stresses(const SetupCol& s, real floor) {
  const int c = s.col;
  for (int j = 2; j <= s.m - 1; ++j) {
    if (!(s.d(c, j) > kDry)) continue;
    const real ds = s.sxx(c, j) - s.sxx(c - 1, j) + 0.5f * (s.dx(c) / s.dy(j)) * (s.sxy(c, j + 1) - s.sxy(c, j - 1));
    const real depth = std::max({s.d(c, j), floor, s.d(c - 1, j) - 0.05f * s.dx(c)});
    const real de = std::clamp(ds / (s.grav * depth), -0.001f, 0.001f);
    s.eta(c, j) = s.eta(c - 1, j) - de;
    if (s.ibrk(c, j) == 1) s.eta(c, j) = std::max(0.0f, s.eta(c - 1, j) + (s.d(c - 1, j) - s.d(c, j)) / 5.0f);
    if (s.d(c, j) > 2.0f) s.eta(c, j) = std::min(0.01f, s.eta(c, j));
  }
}

// Step 2: beside dry rows the set-up of the wet neighbour; before a dry cell ahead the mean of
// the column behind and 0.085 times the mean height (shoreline set-up of about 0.17 H).
void dry_neighbours(const SetupCol& s) {
  const int c = s.col;
  for (int j = 2; j <= s.m - 1; ++j) {
    if (!(s.d(c, j) > kDry)) continue;
    if (s.d(c, j - 1) <= kDry) s.eta(c, j) = s.eta(c, j + 1);
    if (s.d(c, j + 1) <= kDry) s.eta(c, j) = s.eta(c, j - 1);
    if (s.d(c + 1, j) <= kDry) s.eta(c, j) = 0.5f * (0.085f * (s.h(c, j) + s.h(c - 1, j)) + s.eta(c - 1, j));
  }
}

// Edge rows of a wet column take the set-up of the row inside.
void edge_rows(const SetupCol& s) {
  const int c = s.col;
  if (s.d(c, 1) > kDry) s.eta(c, 1) = s.eta(c, 2);
  if (s.d(c, s.m) > kDry) s.eta(c, s.m) = s.eta(c, s.m - 1);
}

// Step 3: three-row mean, then halfway to the column behind. The edge rows enter the mean as
// copies of their neighbours: they hold nothing of this column yet, and their zero from the start
// of the sweep would pull the set-up of the whole column towards zero from the sides.
void smooth(const SetupCol& s) {
  const int c = s.col;
  edge_rows(s);
  for (int j = 1; j <= s.m; ++j) s.t(j) = 0.0f;
  for (int j = 2; j <= s.m - 1; ++j)
    if (s.d(c, j) > kDry) s.t(j) = (s.eta(c, j - 1) + s.eta(c, j) + s.eta(c, j + 1)) / 3.0f;
  for (int j = 2; j <= s.m - 1; ++j)
    if (s.d(c, j) > kDry) s.eta(c, j) = 0.5f * (s.t(j) + s.eta(c - 1, j));
  edge_rows(s);
}

// Corner depths of cell (c + 1, j) from the cells of column c around it and the cell itself.
void corner_depths(const SetupCol& s, int j) {
  const int c = s.col;
  const real lo = j > 1 ? s.d(c, j - 1) : s.d(c, j), hi = j < s.m ? s.d(c, j + 1) : s.d(c, j);
  s.node(c + 1, j) = (lo + s.d(c, j) + s.d(c + 1, j)) / 3.0f;
  s.node(c + 1, j + 1) = (hi + s.d(c, j) + s.d(c + 1, j)) / 3.0f;
}

// Values of the run-up limit and of the growth cap that the step routine reads from the module.
struct RunupIn {
  real swl, tp;
  int nfreq, bin1, ndir;
  View1<real> slopefac, hq, ha, hr, energy;
  View3<real> spec;
};

// One run-up entry of beach height zb at row j (steps 4.2.1 to 4.2.10).
void runup_entry(const SetupCol& s, const RunupIn& in, int j, real zb, real fr) {
  const int c = s.col;
  real& eta = s.eta(c, j);
  const real sv = (s.d(c - 1, j) - in.swl - s.eta(c - 1, j) + zb) / 5.0f;
  const real slope = (s.d(c - 1, j) - s.d(c, j)) / s.dx(c);
  if (s.d(c + 1, j) <= kDry && in.slopefac(j) == 1.0f)
    in.slopefac(j) = wave_runup_slope_factor(slope);
  eta = s.eta(c - 1, j) + sv;
  // Waves that grow by 5 % or more over the last column before the beach are capped at 10 %
  // growth; the row's spectrum follows. A row without waves behind has no growth ratio.
  if (s.d(c - 1, j) >= 0.01f && s.h(c - 1, j) > 0.0f) {
    const real r = s.h(c, j) / s.h(c - 1, j);
    if (r >= 1.05f) {
      s.h(c, j) = 1.1f * s.h(c, j) / r;
      eta = 1.1f * (s.eta(c - 1, j) + sv) / r;
      const real r2 = r * r;
      in.energy(j) /= r2;
      for (int k = in.bin1; k <= in.ndir; ++k)
        for (int f = 1; f <= in.nfreq; ++f) in.spec(j, f, k) /= r2;
    }
  }
  if (s.d(c, j) >= 2.0f * s.d(c - 1, j)) eta = s.eta(c - 1, j) - sv;
  const real lim = in.slopefac(j) * std::max(in.ha(j), std::min(1.5f * in.hr(j), 2.3f * in.hq(j) * fr));
  if (eta > lim) {
    eta = 0.5f * (eta + s.eta(c - 1, j));  // beyond the run-up limit: the beach stays dry
    return;
  }
  const real w = 2.0f * eta + in.swl - zb;
  if (w <= 0.001f) return;
  // Wetting of the beach cell ahead.
  const real dold = s.d(c + 1, j);
  s.type(c + 1, j) = wave_cell::kWet;
  const bool above = eta > zb - in.swl;  // the water stands above the beach
  s.d(c + 1, j) = above ? std::max(0.01f, in.swl + eta - zb) : std::max(0.01f, 0.5f * (s.d(c, j) + w));
  corner_depths(s, j);
  if (!above || c + 2 > s.n || dold == kLand) return;
  // A flat beach of the same depth beyond is flooded at the same level, at most 30 cells on.
  const real dnew = s.d(c + 1, j);
  for (int cc = c + 2; cc <= std::min(s.n, c + 31) && s.d(cc, j) == dold; ++cc) {
    s.type(cc, j) = wave_cell::kWet;
    s.d(cc, j) = dnew;
    s.node(cc, j) = s.node(cc, j + 1) = dnew;
    if (cc == c + 2) eta = 0.5f * eta;
  }
}

// Run-up smoothing of a column where an entry was processed: set-up across rows, the cell types
// and the depths of the column ahead from their neighbour rows.
void runup_smooth(const SetupCol& s) {
  const int c = s.col, m = s.m;
  for (int j = 2; j <= m - 1; ++j) s.t(j) = (s.eta(c, j - 1) + s.eta(c, j) + s.eta(c, j + 1)) / 3.0f;
  for (int j = 2; j <= m - 1; ++j) {
    if (s.type(c + 1, j) >= wave_cell::kDryBelow && s.type(c + 1, j - 1) > wave_cell::kDry &&
        s.type(c + 1, j + 1) > wave_cell::kDry)
      s.type(c + 1, j) = wave_cell::kWet;
    if (s.d(c, j) > kDry) {
      if (s.d(c, j + 1) <= kDry)
        s.t(j) = 0.5f * (s.eta(c, j) + s.eta(c, j - 1));
      else if (s.d(c, j - 1) <= kDry)
        s.t(j) = 0.5f * (s.eta(c, j) + s.eta(c, j + 1));
    }
  }
  s.t(1) = s.t(2);
  s.t(m) = s.t(m - 1);
  for (int j = 2; j <= m - 1; ++j) s.u(j) = 0.5f * (s.d(c + 1, j - 1) + s.d(c + 1, j + 1));
  for (int j = 2; j <= m - 1; ++j) {
    if (s.d(c + 1, j + 1) < kDry) s.u(j) = 0.5f * s.d(c + 1, j - 1);
    if (s.d(c + 1, j - 1) < kDry) s.u(j) = 0.5f * s.d(c + 1, j + 1);
  }
  s.u(1) = s.u(2);
  s.u(m) = s.u(m - 1);
  s.eta(c, 1) = s.t(1);
  if (s.d(c + 1, 2) > kDry && s.u(1) > s.d(c + 1, 1)) {
    s.d(c + 1, 1) = s.u(1);
    s.node(c + 1, 1) = s.node(c + 1, 2) = 0.5f * (s.d(c, 1) + s.u(1));
  }
  for (int j = 2; j <= m; ++j) {
    s.eta(c, j) = (s.d(c, j) > kDry || j == m) ? s.t(j) : (s.t(j - 1) + s.t(j) + s.t(j + 1)) / 3.0f;
    const int jl = j == m ? m - 1 : j - 1, jh = j == m ? m - 1 : j + 1;
    if ((s.d(c + 1, jl) > kDry || s.d(c + 1, jh) > kDry) && s.u(j) > s.d(c + 1, j)) {
      s.d(c + 1, j) = s.u(j);
      s.node(c + 1, j) = s.node(c + 1, j + 1) = 0.5f * (s.u(j) + s.d(c, j));
    }
  }
}

}  // namespace

void wave_runup_spectrum_start() { wave_sys.work.wave_runup_slopefac.fill(1.0f); }

void wave_runup_sweep_start() {
  WaveSysVars::Work& sy = wave_sys.work;
  const real h = wave_spc.state.wave_hs_in;
  sy.wave_row_hq.fill(h);
  sy.wave_row_ha.fill(h);
  sy.wave_row_hr.fill(h);
}

namespace {

// The views of the run-up trackers of a column.
struct RunupTrack {
  View2<const real> efreq, hs_fwd;
  View1<const real> freq, dfreq;
  View2<const int> ibrk;
  View1<real> hq, ha, hr;
  int nf;
};

RunupTrack runup_track_bind() {
  WaveSysVars::Work& sy = wave_sys.work;
  const WaveSpecVars::State& sp = wave_spc.state;
  const WaveResVars::State& rs = wave_res.state;
  return {sy.wave_row_efreq, rs.wave_hs_fwd, sp.wave_freq, sp.wave_dfreq, rs.wave_ibrk,
          sy.wave_row_hq,    sy.wave_row_ha, sy.wave_row_hr, sp.wave_nfreq};
}

real peakedness(const RunupTrack& t, int j) {
  real q = 0.0f;
  for (int f = 1; f <= t.nf; ++f) q += t.freq(f) * t.efreq(j, f) * t.efreq(j, f) / t.dfreq(f);
  return q;
}

void track(const RunupTrack& t, int col, int j, real q) {
  const real h = t.hs_fwd(col, j);
  if (t.ibrk(col, j) != 0 || !(h > 0.001f)) return;
  const real m0 = (h / 4.0f) * (h / 4.0f);
  const real qp = 2.0f * q / (m0 * m0);  // Goda's peakedness Qp
  // A row without spectral energy has no peakedness: its H / sqrt(Qp) tracker is left as it is.
  if (qp > 0.0f) t.hq(j) = 0.5f * (t.hq(j) + h / std::sqrt(qp));
  real& ha = t.ha(j);
  if (std::fabs(ha - h) < 0.05f * ha) ha = 0.5f * (ha + h);  // steady height: follows slow changes only
  t.hr(j) = 0.6666f * h + 0.3333f * t.hr(j);
}

}  // namespace

real wave_runup_peakedness(int j) { return peakedness(runup_track_bind(), j); }

void wave_runup_track(int col, int j, real q) { track(runup_track_bind(), col, j, q); }

void wave_runup_track_column(int col) {
  const RunupTrack t = runup_track_bind();
  const int ny = wave.state.wave_ngy;
  for (int j = 1; j <= ny; ++j) track(t, col, j, peakedness(t, j));
}

void wave_setup_column(int col) {
  WaveVars::State& st = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int n = st.wave_ngx, m = st.wave_ngy;
  if (m < 3) return;  // no interior row: no set-up, and no row outside the grid is read
  const SetupCol s{col,           n,          m,           wave.settings.wave_grav, wg.wave_depw, gr.wave_eta,
                   rs.wave_hs_fwd, wg.wave_node_h, rs.wave_sxx, rs.wave_sxy, wg.wave_dxw, wg.wave_dyw,
                   rs.wave_ibrk,  wg.wave_celltype, sy.wave_setup_t, sy.wave_setup_u};
  if (col == n) {
    // Edges of the field: the last column where deeper than 1 m and the first where wet take
    // the set-up of the column inside.
    for (int j = 1; j <= m; ++j) {
      if (s.d(n, j) > 1.0f) s.eta(n, j) = s.eta(n - 1, j);
      if (s.d(1, j) > 0.0001f) s.eta(1, j) = s.eta(2, j);
    }
    return;
  }
  if (col < 2 || col > n - 1) return;
  from_stresses(s, gr.wave_depmax > 1.0f ? 0.5f : 0.05f);
  dry_neighbours(s);
  smooth(s);

  // Step 4: run-up. The run-up factor grows with the peak period (1 at 3 s, 2.5 for long swell).
  const real fr = wave_runup_period_factor(sp.wave_tp);
  // Entries whose cell is in the column ahead: the range of the list that holds them.
  const WaveCellMap map = wave_cell_map();
  const View2<const real> runup = grw.wave_runup_list;
  const int nrunup = grw.wave_runup_n;
  int klo = 0, khi = -1;
  for (int k = 1; k <= nrunup; ++k) {
    int iw = 0, jw = 0;
    map.work(static_cast<int>(runup(1, k)), static_cast<int>(runup(2, k)), iw, jw);
    if (iw != col + 1) continue;
    if (klo == 0) klo = k;
    khi = k;
  }
  const RunupIn in{sp.wave_swl,        sp.wave_tp,      sp.wave_nfreq,     sp.wave_bin1,
                   sp.wave_ndir,       sy.wave_runup_slopefac, sy.wave_row_hq, sy.wave_row_ha,
                   sy.wave_row_hr,      sy.wave_row_energy, sy.wave_spec};
  bool ran = false;
  for (int j = 1; j <= m; ++j) {
    if (s.d(col + 1, j) > 0.05f && s.eta(col, j) > 0.01f) s.eta(col, j) = 0.5f * s.eta(col, j) + 0.005f;
    if (!(s.d(col, j) > kDry) || !(0.5f * s.h(col, j) >= s.d(col + 1, j))) continue;
    for (int k = klo; k <= khi; ++k) {
      int iw = 0, jw = 0;
      map.work(static_cast<int>(runup(1, k)), static_cast<int>(runup(2, k)), iw, jw);
      if (iw != col + 1 || jw != j) continue;
      ran = true;
      runup_entry(s, in, j, runup(3, k), fr);
    }
  }
  if (ran) runup_smooth(s);
}

}  // namespace tav
