#include "wave/wave_incident.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/run_vars.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_nest.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

using Row = std::array<real, kWaveMaxDir + 1>;

// The spectral axes and the incident spectrum as views: the spectrum E(f, d) [m^2 per bin], the
// frequencies and bin widths [Hz], the frequency spectrum, the bin angles [rad] with their
// cosine and sine, and the wind-sea weights of the bins.
struct SpecViews {
  View2<real> e;
  View1<real> freq, dfreq, s1d, theta, cosd, sind, wspread;
};
SpecViews spec_views(WaveSpecVars::State& sp) {
  return {sp.wave_spc_in, sp.wave_freq, sp.wave_dfreq, sp.wave_spec1d, sp.wave_theta,
          sp.wave_cosd,   sp.wave_sind, sp.wave_wspread};
}

// A free-format line of a label and the values v(lo..hi).
template <class F>
std::string list_line(const char* label, int lo, int hi, F v) {
  std::string line = wave_free({label});
  for (int k = lo; k <= hi; ++k) line += " " + WaveItem(v(k)).text;
  return line;
}

// Lines of the frequency processing: in the first wave run of a coupled run also to the log.
void say_freq(const std::string& line) {
  if (wave.state.itms <= 1) wave_say_log(line);
  else wave_say(line);
}

// The normalised frequency spectrum S/Smax (all zeros when the spectrum is empty).
std::string normalized_line(real smax) {
  const WaveSpecVars::State& sp = wave_spc.state;
  const View1<const real> s1d = sp.wave_spec1d;
  return list_line("Normalized 1-D spec =", 1, sp.wave_nfreq,
                   [s1d, smax](int k) { return smax > 0 ? s1d(k) / smax : 0.0f; });
}

void scale_spectrum(real factor) {
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  for (int i = 1; i <= sp.wave_nfreq; ++i)
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(i, d) *= factor;
}

// A calm record under wind keeps no frequencies below 0.1 Hz: the list starts at 0.1 Hz.
void drop_low_frequencies() {
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  const int n = sp.wave_nfreq;
  int k = 0;
  for (int i = n; i >= 1 && v.freq(i) >= 0.1f; --i) k = i;
  if (k == 0) return;  // no frequency reaches 0.1 Hz: an inserted 0.1 Hz would break the ascending list
  int m = n - k + 1;
  for (int i = 1; i <= m; ++i) {
    v.freq(i) = v.freq(i + k - 1);
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(i, d) = v.e(i + k - 1, d);
  }
  for (int i = m + 1; i <= n; ++i)
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(i, d) = 0;
  if (v.freq(1) != 0.1f) {
    if (m == kWaveMaxFreq) --m;  // the storage holds 50 bins: the highest gives way
    for (int i = m; i >= 1; --i) {
      v.freq(i + 1) = v.freq(i);
      for (int d = 1; d <= kWaveMaxDir; ++d) v.e(i + 1, d) = v.e(i, d);
    }
    v.freq(1) = 0.1f;
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(1, d) = 0;
    ++m;
  }
  sp.wave_nfreq = m;
  wave_freq_widths();
}

// Fast mode: the 35 input bins gathered into 5 (calm) or 7 (wind) bins, energy scaled so that the
// height over the wider bins stays that of the input.
void fast_mode() {
  WaveVars::Settings& o = wave.settings;
  WaveSpecVars::State& sp = wave_spc.state;
  for (const char* l : {"********************** ", "* FAST MODE SELECTED * ", "********************** "})
    wave_say(wave_free({l}));
  const int nd = sp.wave_wind_speed >= 0.1f ? 7 : 5;
  wave_fast_group(sp.wave_spc_in, sp.wave_nfreq, nd);
  sp.wave_ndir = nd;
  const real width = o.sw.half_planes ? 180.0f / static_cast<real>(nd) : 180.0f / static_cast<real>(nd + 1);
  sp.wave_dtheta = width * o.wave_deg2rad;
  wave_say(wave_free({"New Total Direction Bins =", nd}));
  sp.wave_bins_grouped = true;
}

// Folds the weak tails of a spectrum without wind into the peak bin and keeps the bins between.
void trim_tails(int& p, real& smax) {
  WaveVars::Settings& o = wave.settings;
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  const int n = sp.wave_nfreq;
  auto fold = [&](int k) {
    const real w = v.dfreq(k) / v.dfreq(p);
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(p, d) += v.e(k, d) * w;
    return v.s1d(k) * w;
  };
  real low = 0, high = 0;
  int lo = 1;
  for (; lo <= p - 2 && !(v.s1d(lo) / smax > 0.05f); ++lo) low += fold(lo);
  lo = std::max(1, std::min(lo, p - 1));
  int hi = n;
  for (; hi >= p + 2 && !(v.s1d(hi) / (smax + low) > 0.05f); --hi) high += fold(hi);
  hi = std::min(n, std::max(hi, p + 1));
  smax += low + high;
  v.s1d(p) = smax;

  const int m = hi - lo + 1;
  if (m < n) {
    wave_say("");
    wave_say(wave_free({"Renew frequency bin =", m}));
    wave_say(list_line("Write frequency bin =", lo, hi, [&](int k) { return v.freq(k); }));
    wave_say(list_line("Normalized 1-D spec =", lo, hi, [&](int k) { return v.s1d(k) / smax; }));
    wave_say(wave_free({"New Peak Index=", p - lo + 1, v.freq(p)}));
    if (o.sw.nest_parent) sp.wave_fp = v.freq(p);
    real sum = 0;
    for (int d = sp.wave_bin1; d <= sp.wave_ndir; ++d)
      for (int k = lo; k <= hi; ++k) sum += v.e(k, d) * v.dfreq(k);
    wave_say(wave_free({"Truncated 4*sqrt(E) =", 4.0f * std::sqrt(std::max(0.0f, sp.wave_dtheta * sum)), "m"}));
    for (int k = lo; k <= hi; ++k) {
      const int t = k - lo + 1;
      v.freq(t) = v.freq(k);
      v.dfreq(t) = v.dfreq(k);
      v.s1d(t) = v.s1d(k);
      for (int d = 1; d <= kWaveMaxDir; ++d) v.e(t, d) = v.e(k, d);
    }
    for (int k = m + 1; k <= n; ++k) {
      v.s1d(k) = 0;
      for (int d = 1; d <= kWaveMaxDir; ++d) v.e(k, d) = 0;
    }
    sp.wave_nfreq = m;
    p = p - lo + 1;
  } else {
    wave_say(wave_free({"NO CHANGE OF INPUT SPECTRUM"}));
  }
}

// Row scales of the first column times (|d| / max |d|)^(1/4): rows in shallower water take less
// of a raised incident energy.
void shallow_rows(int nj, View2<const real> d, View1<real> scale) {
  real dmax = 0;
  for (int j = 1; j <= nj; ++j) dmax = std::max(dmax, std::fabs(d(1, j)));
  if (dmax > 0.0f)
    for (int j = 1; j <= nj; ++j) scale(j) *= std::pow(std::fabs(d(1, j)) / dmax, 0.25f);
}

}  // namespace

int wave_frequency_spectrum() {
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  int p = 1;
  for (int i = 1; i <= sp.wave_nfreq; ++i) {
    real sum = 0;
    for (int d = sp.wave_bin1; d <= sp.wave_ndir; ++d) sum += v.e(i, d);
    v.s1d(i) = sum;
    if (sum > v.s1d(p)) p = i;
  }
  return p;
}

void wave_fast_group(View2<real> e, int nfreq, int nd) {
  const int per = 35 / nd;
  const real factor = static_cast<real>(nd + 1) / 36.0f;
  for (int i = 1; i <= nfreq; ++i) {
    for (int g = 1; g <= nd; ++g) {
      real sum = 0;
      for (int d = (g - 1) * per + 1; d <= g * per; ++d) sum += e(i, d);
      e(i, g) = sum * factor;
    }
    for (int d = nd + 1; d <= 35; ++d) e(i, d) = 0;
  }
}

void wave_group_threes(int& p) {
  WaveSpecVars::State& spc = wave_spc.state;
  const SpecViews v = spec_views(spc);
  const int n = spc.wave_nfreq;
  if (!(v.dfreq(2) <= 2.0f)) return;
  std::array<real, kWaveMaxFreq + 2> f{}, sp{};
  std::array<Row, kWaveMaxFreq + 2> e{};
  for (int k = 1; k <= n; ++k) {
    f[k] = v.freq(k);
    sp[k] = v.s1d(k);
    for (int d = 1; d <= kWaveMaxDir; ++d) e[k][d] = v.e(k, d);
  }
  int start = p % 3;
  if (start == 0) {  // a peak on a multiple of 3: bin 1 joins bin 2 and the groups start at 3
    sp[2] += sp[1];
    for (int d = 1; d <= kWaveMaxDir; ++d) e[2][d] += e[1][d];
    start = 3;
  }
  int q = 0, last = 0, newp = p;
  real tail = 1.0f / 3.0f;  // share of a bin left over after the last group
  for (int c = start; c <= n; c += 3) {
    ++q;
    real wm = 1, w0 = 1, wp = 1;
    int a = c - 1, b = c + 1;  // neighbours that join the centre
    if (c == 1) a = 0;
    if (c == n) b = 0;
    if (c != 1 && c != n) {
      w0 = (f[c + 1] - f[c - 1]) / 2.0f;
      wm = c == 2 ? w0 : (f[c] - f[c - 2]) / 2.0f;
      wp = c + 1 >= n ? w0 : (f[c + 2] - f[c]) / 2.0f;
    }
    const real sum = (c == 1 || c == n) ? 3.0f : wm + w0 + wp;
    tail = (c == 1 || c == n) ? 1.0f / 3.0f : wp / sum;
    v.freq(q) = f[c];
    auto mix = [&](real vm, real v0, real vp) {
      return ((a > 0 ? wm * vm : 0.0f) + w0 * v0 + (b > 0 ? wp * vp : 0.0f)) / sum;
    };
    v.s1d(q) = mix(sp[std::max(a, 0)], sp[c], sp[b > 0 ? b : 0]);
    for (int d = 1; d <= kWaveMaxDir; ++d)
      v.e(q, d) = mix(e[std::max(a, 0)][d], e[c][d], e[b > 0 ? b : 0][d]);
    if (c == p) newp = q;
    last = c;
  }
  if (q > 0 && n == last + 2) {
    v.s1d(q) += sp[n] * tail;
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(q, d) += e[n][d] * tail;
  }
  for (int k = q + 1; k <= n; ++k) {
    v.s1d(k) = 0;
    for (int d = 1; d <= kWaveMaxDir; ++d) v.e(k, d) = 0;
  }
  spc.wave_nfreq = q;
  p = std::min(newp, q);
  wave_say("");
  wave_say(wave_free({"New group total frequency bin =", q}));
  wave_say(list_line("New group fixed frequency bin =", 1, q, [&](int k) { return v.freq(k); }));
  wave_say(normalized_line(v.s1d(p)));
  wave_say(wave_free({"New Peak Index=", p, v.freq(p)}));
  if (wave.settings.sw.nest_parent) spc.wave_fp = v.freq(p);
}

bool wave_incident_bins() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  real hs = sp.wave_hs_in;
  const bool nested = wave_nest_active();
  if (hs < 0.01f && sp.wave_fp > v.freq(1)) sp.wave_fp = 0.04f;
  // Spectra merged from several of a record share the input frequency list.
  if (!o.sw.nest_parent && hs < 0.02f && sp.wave_wind_speed >= 0.1f && !(nested && s.wave_nspc > 1)) {
    drop_low_frequencies();
    hs = wave_spc_height();
  }
  // A light wind on a calm boundary (or in a two-view run) grows waves as a 4 m/s wind would.
  if ((hs < 0.01f || o.sw.half_planes) && std::fabs(sp.wave_wind_speed - 2.0f) < 1.99f) sp.wave_wind_speed = 4.0f;

  if (wave_prop_fast(s.wave_prop_cur) && sp.wave_ndir_in == 35) fast_mode();
  const real dtheta = sp.wave_dtheta;
  const real theta0 = !o.sw.half_planes ? o.wave_halfpi : o.wave_halfpi + dtheta / 2.0f;
  for (int k = 1; k <= sp.wave_ndir; ++k) {
    v.theta(k) = static_cast<real>(k) * dtheta - theta0;
    v.cosd(k) = std::cos(v.theta(k));
    v.sind(k) = std::sin(v.theta(k));
  }
  if (nested && !wave_nest_merge()) return false;

  real total = 0;
  for (int d = sp.wave_bin1; d <= sp.wave_ndir; ++d)
    for (int i = 1; i <= sp.wave_nfreq; ++i) total += v.e(i, d);
  if (total < 1e-4f) {
    // An empty record gets a seed at the frequency a wind sea starts from; without wind at 0.36 Hz.
    const real u = sp.wave_wind_speed;
    const real seed = u > 0.0f ? std::min(0.36f, 0.9f * o.wave_grav / u) : 0.36f;
    int k = sp.wave_nfreq;
    for (int i = sp.wave_nfreq; i >= 1; --i)
      if (v.freq(i) > seed) k = i;
    v.e(k, (sp.wave_ndir + 1) / 2) = 1e-4f;
  }
  return true;
}

void wave_incident_height() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  int peak = sp.wave_bin1;
  real best = -1;
  for (int d = sp.wave_bin1; d <= sp.wave_ndir; ++d) {
    real sum = 0;
    for (int i = 1; i <= sp.wave_nfreq; ++i) sum += v.e(i, d);
    if (sum > best) {
      best = sum;
      peak = d;
    }
  }
  sp.wave_dir_in = v.theta(peak);
  wave_freq_widths();
  real hs = wave_spc_height();
  if (gr.wave_hb1 < 1e-4f) gr.wave_hb1 = hs;
  if ((o.sw.nest_parent || hs > gr.wave_hb1) && hs > 0.0f) {
    // Nested records take the height given with them; a single record is capped by the depth.
    scale_spectrum((gr.wave_hb1 / hs) * (gr.wave_hb1 / hs));
    hs = gr.wave_hb1;
  }
  sp.wave_hs_in = hs;
}

void wave_incident_freqs() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  const SpecViews v = spec_views(sp);
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const real g = o.wave_grav;
  const real ws = sp.wave_wind_speed;
  const bool wind = ws >= 0.1f;
  real wdir = sp.wave_wind_dir * o.wave_deg2rad;  // wind direction [rad, working frame]
  int& nf = sp.wave_nfreq;

  if (sp.wave_hs_in < 1e-4f) {
    int kd = (sp.wave_ndir + 1) / 2;
    if (wind) kd = std::clamp(static_cast<int>((wdir + o.wave_halfpi) / sp.wave_dtheta), sp.wave_bin1, sp.wave_ndir);
    v.e(nf, kd) = 1e-4f;
    sp.wave_fp = v.freq(nf);
  }
  int p = wave_frequency_spectrum();
  real smax = v.s1d(p);
  say_freq(wave_free({"Total frequency bin =", nf}));
  say_freq(list_line("exist frequency bin =", 1, nf, [&](int k) { return v.freq(k); }));
  say_freq(normalized_line(smax));
  say_freq(wave_free({"Peak Index=", p, sp.wave_fp, v.freq(p)}));
  if (sp.wave_fp == 0.0f) sp.wave_fp = v.freq(p);
  if (ws > 10.0f || gr.wave_wind_open >= 1) wave_options_break_explicit();
  sp.wave_wind_dir = wdir;

  if (wind) {
    sp.wave_wfp = std::min(o.wave_twopi, 0.9f * g / ws);
    const real spread = 2.666e-4f * g / o.wave_pi;
    for (int d = 1; d <= sp.wave_ndir; ++d) {
      const real c = std::cos((v.theta(d) - wdir) / 2.0f);
      v.wspread(d) = spread * c * c * c * c;
    }
    if (sp.wave_hs_in < 0.05f) {
      // A wind sea in place of a weak record: a saturated high-frequency tail above f0.
      const real f0 = std::min(0.33f, 3.0f * sp.wave_wfp / o.wave_twopi);
      const real dtheta = sp.wave_dtheta, halfpi = o.wave_halfpi, twopi = o.wave_twopi;
      const int ndir = sp.wave_ndir;
      const real df = v.freq(nf) - v.freq(nf - 1);
      for (int i = 1; i <= nf; ++i) {
        const real f = v.freq(i);
        const real om = twopi * f;
        const real r = (f0 / f) * (f0 / f);
        const real shape = om * om * om * om * om * std::exp(0.74f * std::min(r * r, 10.0f));
        for (int d = 1; d <= ndir; ++d)
          if (std::fabs(static_cast<real>(d) * dtheta - halfpi - (dtheta + wdir) / 2.0f) < halfpi)
            v.e(i, d) = 2000.0f * g * v.wspread(d) * dtheta * df / shape;
      }
      p = wave_frequency_spectrum();  // the grouping below works on the spectrum now held
      smax = v.s1d(p);
    }
    if (nf >= 18) wave_group_threes(p);
    if (nf < kWaveMaxFreq) {
      v.freq(nf + 1) = 2.0f * v.freq(nf) - v.freq(nf - 1);
      for (int d = 1; d <= kWaveMaxDir; ++d) v.e(nf + 1, d) = v.e(nf, d) / 2.0f;
      v.s1d(nf + 1) = v.s1d(nf) / 2.0f;
      ++nf;
    }
    const real f0 = 2.0f * v.freq(1) - v.freq(2);
    if (ws >= 25.0f && f0 > 0.001f && v.freq(1) > 0.1f && nf < kWaveMaxFreq) {
      for (int i = nf; i >= 1; --i) {
        v.freq(i + 1) = v.freq(i);
        v.s1d(i + 1) = v.s1d(i);
        for (int d = 1; d <= kWaveMaxDir; ++d) v.e(i + 1, d) = v.e(i, d);
      }
      v.freq(1) = f0;
      v.s1d(1) = 0;
      for (int d = 1; d <= kWaveMaxDir; ++d) v.e(1, d) = 0;
      ++nf;
      ++p;
    }
    wave_say("");
    wave_say(wave_free({"Final total frequency bin =", nf}));
    wave_say(list_line("Final fixed frequency bin =", 1, nf, [&](int k) { return v.freq(k); }));
    wave_say(normalized_line(v.s1d(p)));
    wave_say(wave_free({"New Peak Index=", p, v.freq(p)}));
    if (o.sw.nest_parent) sp.wave_fp = v.freq(p);
  } else {
    trim_tails(p, smax);
    if (nf >= 18) wave_group_threes(p);
  }

  wave_freq_widths();
  real hs = wave_spc_height();
  real ssin = 0, scos = 0;
  for (int d = sp.wave_bin1; d <= sp.wave_ndir; ++d)
    for (int i = 1; i <= nf; ++i) {
      ssin += v.e(i, d) * v.sind(d);
      scos += v.e(i, d) * v.cosd(d);
    }
  const real mdir = std::atan2(ssin, scos);  // mean direction [rad]
  wave_say("");
  wave_say(wave_free({"Check 4*sqrt(E) =", hs, "m, wind speed,dirs =", ws, wdir, mdir}));
  sp.wave_hs_in = hs;

  if (hs > 0.01f && !o.sw.nest_spectra && ws >= 5.0f && o.sw.wind_growth && sp.wave_fp > 0.0f) {
    // Height a strong onshore wind raises over the fetch of the grid, at most twice the record's.
    const real u = std::min(ws, 50.0f);
    const real c = std::cos(wdir - mdir);
    real hw = std::fabs(std::sin(wdir)) * c * c * c * c * std::pow(u, 1.5f) / (17.8f * std::sqrt(g * sp.wave_fp));
    hw = std::min(hw, 2.0f * hs);
    if (hw > hs) {
      wave_say(wave_free({"Max Windwave(m) =", hw, "m, wind speed =", u}));
      wave_say(wave_free({"*** Inflat incident wave ***"}));
      scale_spectrum((hw / hs) * (hw / hs));
      sp.wave_hs_in = hw;
      // Rows in shallower water take less of the raised energy.
      shallow_rows(gr.nj, wg.wave_depw, sy.wave_row_scale);
    }
  }
  if (sp.wave_hs_in < 0.005f && wind) sp.wave_dir_in = wdir;
}

}  // namespace tav
