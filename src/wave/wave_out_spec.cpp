// Spectra and wave results at the output points of the options file: the nest spectra that feed
// a child grid ("nest.out", "nst.dat", "wav.spc") and the station spectra and heights
// ("spec.out", "selhts.out"). Spectra go back onto the frequencies and direction bins of the
// input spectra, so that they read back as input spectra.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Direction bins of working frequency m at point p regridded onto the input bins: as they stand,
// or spread back from the grouped bins of the fast mode with the bin-width ratio.
void regrid_dirs(int p, int m, std::vector<real>& d) {
  const WaveSpecVars::State& sp = wave_spc.state;
  const Array3<real>& spec = wave_sys.work.wave_pt_spec;
  const int nin = sp.wave_ndir_in, nw = sp.wave_ndir;
  d.assign(static_cast<std::size_t>(nin), 0.0f);
  if (sp.wave_bins_grouped) {
    const real w = static_cast<real>(nin + 1) / static_cast<real>(nw + 1);
    for (int q = 0; q < nin; ++q) {
      const real t = nin > 1 ? static_cast<real>(q) * static_cast<real>(nw - 1) / static_cast<real>(nin - 1) : 0.0f;
      const int m0 = static_cast<int>(t);
      d[q] = w * ((static_cast<real>(m0 + 1) - t) * spec(p, m, m0 + 1) +
                  (t - static_cast<real>(m0)) * spec(p, m, std::min(m0 + 2, nw)));
    }
  } else {
    for (int q = 0; q < nin && q < nw; ++q) d[q] = spec(p, m, q + 1);
  }
}

// The spectrum of point p as wave_nfreq_in records of wave_ndir_in values (1X, F8.3, 17 a line).
void write_point_spectrum(WaveTextFile& f, int p) {
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveOutVars::Work& w = wave_out.work;
  const int M = sp.wave_nfreq, nin = sp.wave_ndir_in;
  const real fin_last = sp.wave_freq_in(sp.wave_nfreq_in);
  std::vector<real>& rec = w.spec_rec;
  std::string& t = w.buf;
  for (int l = 1; l <= sp.wave_nfreq_in; ++l) {
    const real f0 = sp.wave_freq_in(l);
    rec.assign(static_cast<std::size_t>(nin), 0.0f);
    if (M >= 1 && f0 >= sp.wave_freq(1)) {
      if (f0 == sp.wave_freq(1)) {
        regrid_dirs(p, 1, rec);
      } else if (f0 <= sp.wave_freq(M)) {
        // Linear interpolation between the working frequencies around f.
        int m = 1;
        while (m < M - 1 && !(sp.wave_freq(m) < f0 && f0 <= sp.wave_freq(m + 1))) ++m;
        const real df = sp.wave_freq(m + 1) - sp.wave_freq(m);
        const real a = (sp.wave_freq(m + 1) - f0) / df, b = (f0 - sp.wave_freq(m)) / df;
        regrid_dirs(p, m, w.dir_lo);
        regrid_dirs(p, m + 1, w.dir_hi);
        for (int q = 0; q < nin; ++q) rec[q] = a * w.dir_lo[q] + b * w.dir_hi[q];
      } else {
        // Above the working range: a linear taper to zero at the last input frequency.
        regrid_dirs(p, M, rec);
        const real k = (fin_last - f0) / (fin_last - sp.wave_freq(M));
        for (real& v : rec) v *= k;
      }
    }
    for (int q = 0; q < nin; ++q) {
      t += ' ';
      wave_put_f(t, rec[q], 8, 3);
      if ((q + 1) % 17 == 0 || q + 1 == nin) t += '\n';
    }
  }
  f.write(t);
  t.clear();
}

// Working cell of input cell (i, j).
void working_cell(int i, int j, int& c, int& r) {
  const WaveCellLine m = wave_out_map();
  c = m.c(i, j);
  r = m.r(i, j);
}

bool structure_cell(int i, int j) {
  const WaveGridVars::Work& grw = wave_grid.work;
  for (int k = 1; k <= grw.wave_runup_n; ++k)
    if (static_cast<int>(grw.wave_runup_list(1, k)) == i && static_cast<int>(grw.wave_runup_list(2, k)) == j) return true;
  for (int k = 1; k <= grw.wave_mound_n; ++k)
    if (static_cast<int>(grw.wave_mound_list(1, k)) == i && static_cast<int>(grw.wave_mound_list(2, k)) == j) return true;
  return false;
}

// Alongshore flow at a station: the mean over the 15 cells up to it along its row (those at
// least 0.01 m deep) of the current's depth-integrated speed, or, without currents, of the
// breaking-driven flow K g^0.55 H^1.45 T^0.1 (K 0.18 outside and 2.2 inside the surf zone).
// No cell deep enough gives no flow.
real station_flow(int i, int j, int c, int r) {
  const WaveVars::Settings& o = wave.settings;
  const WaveResVars::State& rs = wave_res.state;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (!(wg.wave_depw(c, r) > 0.001f && (o.sw.station_flow || structure_cell(i, j)))) return 0.0f;
  real sum = 0;
  int n = 0;
  for (int k = std::max(c - 14, 1); k <= c; ++k) {
    const real h = wg.wave_depw(k, r);
    if (h < 0.01f) continue;
    if (o.sw.currents) {
      const real u = wg.wave_cur_u(k, r), v = wg.wave_cur_v(k, r);
      sum += h * std::sqrt(u * u + v * v);
    } else {
      const real kq = rs.wave_ibrk(k, r) == 0 ? 0.18f : 2.2f;
      sum += kq * std::pow(o.wave_grav, 0.55f) * std::pow(rs.wave_hgt(k, r), 1.45f) * std::pow(rs.wave_per(k, r), 0.1f);
    }
    ++n;
  }
  return n > 0 ? sum / static_cast<real>(n) : 0.0f;
}

}  // namespace

void wave_out_nest_spectra() {
  const WaveVars::Settings& o = wave.settings;
  const WaveGridVars::Settings& gset = wave_grid.settings;
  const WaveVars::State& s = wave.state;
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveResVars::State& rs = wave_res.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveOutVars::Work& w = wave_out.work;
  const int kout = std::abs(o.kout);
  for (int k = 1; k <= gr.inest; ++k) {
    const int i = gr.wave_nest_i(k), j = gr.wave_nest_j(k);
    // Cell centre in the input grid, then world coordinates by the grid azimuth.
    real x = gr.wave_dx(i) / 2, y = gr.wave_dy(j) / 2;
    for (int a = 1; a < i; ++a) x += gr.wave_dx(a);
    for (int b = 1; b < j; ++b) y += gr.wave_dy(b);
    const real xw = gset.wave_x0 + x * gset.wave_cos_az - y * gset.wave_sin_az;
    const real yw = gset.wave_y0 + x * gset.wave_sin_az + y * gset.wave_cos_az;
    int c = 0, r = 0;
    working_cell(i, j, c, r);
    const real wind_dir = s.wave_prop_cur == WaveProp::kNoWind ? sp.wave_wind_dir : sp.wave_wind_dir / o.wave_deg2rad;
    const std::string head = wave_stamp_text(wave_out_stamp(), StampLead::kX5I8) + fmt_f(sp.wave_wind_speed, 8, 2) +
                             fmt_f(wind_dir, 8, 2) + fmt_f(1.0f / rs.wave_per(c, r), 8, 4) + fmt_f(sp.wave_swl, 8, 2) +
                             fmt_f(xw, 15, 2) + fmt_f(yw, 15, 2) + fmt_f(rs.wave_hs_fwd(c, r), 8, 3);
    auto put = [&](WaveTextFile& f) {
      f.line(head);
      write_point_spectrum(f, kout + k);
    };
    if (s.wave_view_pass == 2) {
      if (w.wavspc.is_open()) put(w.wavspc);
    } else {
      if (w.nest.is_open()) put(w.nest);
      if (wave_out.state.wave_nst_open == 1 && w.nst.is_open()) put(w.nst);
    }
  }
}

void wave_out_stations() {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveResVars::State& rs = wave_res.state;
  WaveOutVars::Work& w = wave_out.work;
  const int n = std::abs(o.kout);
  if (n == 0 || o.sw.no_station_files) return;
  const std::string stamp = wave_stamp_text(wave_out_stamp(), StampLead::kX5I8);
  for (int k = 1; k <= n; ++k) {
    const int i = gr.wave_kout_ij(1, k), j = gr.wave_kout_ij(2, k);
    int c = 0, r = 0;
    working_cell(i, j, c, r);
    if (o.sw.station_spectra && w.obse.is_open()) {
      w.obse.line(stamp + fmt_i(i, 5) + fmt_i(j, 5) + fmt_i(s.imod * 90, 5) + fmt_f(rs.wave_hgt(c, r), 8, 3));
      write_point_spectrum(w.obse, k);
    }
    if (!w.selht.is_open()) continue;
    std::string t = stamp + " " + fmt_i(i, 4) + " " + fmt_i(j, 4) + fmt_f(rs.wave_hgt(c, r), 7, 3) +
                    fmt_f(rs.wave_per(c, r), 6, 2) + fmt_f(rs.wave_dir(c, r), 7, 1);
    for (const Array2<real>* p : {&rs.wave_swell_hgt, &rs.wave_sea_hgt}) {
      const Array2<real>& per = p == &rs.wave_swell_hgt ? rs.wave_swell_per : rs.wave_sea_per;
      const Array2<real>& dir = p == &rs.wave_swell_hgt ? rs.wave_swell_dir : rs.wave_sea_dir;
      t += " " + fmt_f((*p)(c, r), 7, 2) + fmt_f(per(c, r), 6, 2) + fmt_f(dir(c, r), 7, 1);
    }
    t += fmt_i(rs.wave_ibrk(c, r), 6) + fmt_f(wave_out.state.wave_runup(c, r), 7, 3) +
         fmt_f(station_flow(i, j, c, r), 7, 2);
    w.selht.line(t);
  }
}

}  // namespace tav
