// Spectra and wave results at the output points of the options file: the nest spectra that feed
// a child grid ("nest.out", "nst.dat", "wav.spc") and the station spectra and heights
// ("spec.out", "selhts.out"). Spectra go back onto the frequencies and direction bins of the
// input spectra, so that they read back as input spectra.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/array_view3.hpp"
#include "base/fixfmt.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// The spectral axes of the point spectra: the input frequencies and bins, the working
// frequencies and bins, and the spectra at the points (point, frequency, direction).
struct PointSpectra {
  int nfreq_in = 0, nin = 0, M = 0, nw = 0;
  bool grouped = false;
  View1<const real> freq_in, freq;
  View3<const real> spec;
};

PointSpectra point_spectra() {
  const WaveSpecVars::State& sp = wave_spc.state;
  return {sp.wave_nfreq_in, sp.wave_ndir_in, sp.wave_nfreq, sp.wave_ndir, sp.wave_bins_grouped,
          sp.wave_freq_in, sp.wave_freq, wave_sys.work.wave_pt_spec};
}

// Direction bins of working frequency m at point p regridded onto the input bins: as they stand,
// or spread back from the grouped bins of the fast mode with the bin-width ratio.
void regrid_dirs(const PointSpectra& ps, int p, int m, std::vector<real>& d) {
  const View3<const real> spec = ps.spec;
  const int nin = ps.nin, nw = ps.nw;
  d.assign(static_cast<std::size_t>(nin), 0.0f);
  if (ps.grouped) {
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
void write_point_spectrum(WaveTextFile& f, const PointSpectra& ps, int p) {
  WaveOutVars::Work& w = wave_out.work;
  const int M = ps.M, nin = ps.nin;
  const View1<const real> fin = ps.freq_in, fw = ps.freq;
  const real fin_last = fin(ps.nfreq_in);
  std::vector<real>& rec = w.spec_rec;
  std::vector<real>& lo = w.dir_lo;
  std::vector<real>& hi = w.dir_hi;
  std::string& t = w.buf;
  for (int l = 1; l <= ps.nfreq_in; ++l) {
    const real f0 = fin(l);
    rec.assign(static_cast<std::size_t>(nin), 0.0f);
    if (M >= 1 && f0 >= fw(1)) {
      if (f0 == fw(1)) {
        regrid_dirs(ps, p, 1, rec);
      } else if (f0 <= fw(M)) {
        // Linear interpolation between the working frequencies around f.
        int m = 1;
        while (m < M - 1 && !(fw(m) < f0 && f0 <= fw(m + 1))) ++m;
        const real df = fw(m + 1) - fw(m);
        const real a = (fw(m + 1) - f0) / df, b = (f0 - fw(m)) / df;
        regrid_dirs(ps, p, m, lo);
        regrid_dirs(ps, p, m + 1, hi);
        for (int q = 0; q < nin; ++q) rec[q] = a * lo[q] + b * hi[q];
      } else {
        // Above the working range: a linear taper to zero at the last input frequency.
        regrid_dirs(ps, p, M, rec);
        const real k = (fin_last - f0) / (fin_last - fw(M));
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

bool in_list(int n, View2<const real> list, int i, int j) {
  for (int k = 1; k <= n; ++k)
    if (static_cast<int>(list(1, k)) == i && static_cast<int>(list(2, k)) == j) return true;
  return false;
}

// What the alongshore flow at a station reads: the working depths, currents and results, the
// run-up and crest cells, and the switches of the run.
struct StationFlow {
  bool currents = false, every_station = false;
  real grav = 0;
  View2<const real> depw, cu, cv, hgt, per;
  View2<const int> ibrk;
  int nrunup = 0, nmound = 0;
  View2<const real> runup, mound;
};

StationFlow station_flow_fields() {
  const WaveVars::Settings& o = wave.settings;
  const WaveResVars::State& rs = wave_res.state;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const WaveGridVars::Work& grw = wave_grid.work;
  return {o.sw.currents, o.sw.station_flow, o.wave_grav, wg.wave_depw, wg.wave_cur_u, wg.wave_cur_v,
          rs.wave_hgt, rs.wave_per, rs.wave_ibrk, grw.wave_runup_n, grw.wave_mound_n, grw.wave_runup_list,
          grw.wave_mound_list};
}

// Alongshore flow at a station: the mean over the 15 cells up to it along its row (those at
// least 0.01 m deep) of the current's depth-integrated speed, or, without currents, of the
// breaking-driven flow K g^0.55 H^1.45 T^0.1 (K 0.18 outside and 2.2 inside the surf zone).
// No cell deep enough gives no flow.
real station_flow(const StationFlow& f, int i, int j, int c, int r) {
  const bool structure = in_list(f.nrunup, f.runup, i, j) || in_list(f.nmound, f.mound, i, j);
  if (!(f.depw(c, r) > 0.001f && (f.every_station || structure))) return 0.0f;
  real sum = 0;
  int n = 0;
  for (int k = std::max(c - 14, 1); k <= c; ++k) {
    const real h = f.depw(k, r);
    if (h < 0.01f) continue;
    if (f.currents) {
      const real u = f.cu(k, r), v = f.cv(k, r);
      sum += h * std::sqrt(u * u + v * v);
    } else {
      const real kq = f.ibrk(k, r) == 0 ? 0.18f : 2.2f;
      sum += kq * std::pow(f.grav, 0.55f) * std::pow(f.hgt(k, r), 1.45f) * std::pow(f.per(k, r), 0.1f);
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
  const PointSpectra ps = point_spectra();
  const WaveCellLine m = wave_out_map();
  const View1<const real> dx = gr.wave_dx, dy = gr.wave_dy;
  const View1<const int> nest_i = gr.wave_nest_i, nest_j = gr.wave_nest_j;
  const View2<const real> per = rs.wave_per, hs_fwd = rs.wave_hs_fwd;
  const real x0 = gset.wave_x0, y0 = gset.wave_y0, ca = gset.wave_cos_az, sa = gset.wave_sin_az;
  const real wind_dir = s.wave_prop_cur == WaveProp::kNoWind ? sp.wave_wind_dir : sp.wave_wind_dir / o.wave_deg2rad;
  const std::string lead = wave_stamp_text(wave_out_stamp(), StampLead::kX5I8) + fmt_f(sp.wave_wind_speed, 8, 2) +
                           fmt_f(wind_dir, 8, 2);
  const std::string swl = fmt_f(sp.wave_swl, 8, 2);
  WaveTextFile* files[2] = {nullptr, nullptr};  // the files of this pass that take the spectra
  if (s.wave_view_pass == 2) {
    if (w.wavspc.is_open()) files[0] = &w.wavspc;
  } else {
    if (w.nest.is_open()) files[0] = &w.nest;
    if (wave_out.state.wave_nst_open == 1 && w.nst.is_open()) files[1] = &w.nst;
  }
  for (int k = 1; k <= gr.inest; ++k) {
    const int i = nest_i(k), j = nest_j(k);
    // Cell centre in the input grid, then world coordinates by the grid azimuth.
    real x = dx(i) / 2, y = dy(j) / 2;
    for (int a = 1; a < i; ++a) x += dx(a);
    for (int b = 1; b < j; ++b) y += dy(b);
    const real xw = x0 + x * ca - y * sa;
    const real yw = y0 + x * sa + y * ca;
    const int c = m.c(i, j), r = m.r(i, j);
    const std::string head = lead + fmt_f(1.0f / per(c, r), 8, 4) + swl + fmt_f(xw, 15, 2) + fmt_f(yw, 15, 2) +
                             fmt_f(hs_fwd(c, r), 8, 3);
    for (WaveTextFile* f : files)
      if (f) {
        f->line(head);
        write_point_spectrum(*f, ps, kout + k);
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
  const PointSpectra ps = point_spectra();
  const StationFlow flow = station_flow_fields();
  const WaveCellLine m = wave_out_map();
  const View2<const int> ij = gr.wave_kout_ij, ibrk = rs.wave_ibrk;
  const View2<const real> hgt = rs.wave_hgt, per = rs.wave_per, dir = rs.wave_dir, runup = wave_out.state.wave_runup;
  // Swell, then sea: height [m], period [s], direction [deg].
  const View2<const real> parts[2][3] = {{rs.wave_swell_hgt, rs.wave_swell_per, rs.wave_swell_dir},
                                         {rs.wave_sea_hgt, rs.wave_sea_per, rs.wave_sea_dir}};
  const std::string turn = fmt_i(s.imod * 90, 5);
  WaveTextFile* obse = o.sw.station_spectra && w.obse.is_open() ? &w.obse : nullptr;
  WaveTextFile& selht = w.selht;
  for (int k = 1; k <= n; ++k) {
    const int i = ij(1, k), j = ij(2, k);
    const int c = m.c(i, j), r = m.r(i, j);
    if (obse) {
      obse->line(stamp + fmt_i(i, 5) + fmt_i(j, 5) + turn + fmt_f(hgt(c, r), 8, 3));
      write_point_spectrum(*obse, ps, k);
    }
    if (!selht.is_open()) continue;
    std::string t = stamp + " " + fmt_i(i, 4) + " " + fmt_i(j, 4) + fmt_f(hgt(c, r), 7, 3) + fmt_f(per(c, r), 6, 2) +
                    fmt_f(dir(c, r), 7, 1);
    for (const auto& p : parts) t += " " + fmt_f(p[0](c, r), 7, 2) + fmt_f(p[1](c, r), 6, 2) + fmt_f(p[2](c, r), 7, 1);
    t += fmt_i(ibrk(c, r), 6) + fmt_f(runup(c, r), 7, 3) + fmt_f(station_flow(flow, i, j, c, r), 7, 2);
    selht.line(t);
  }
}

}  // namespace tav
