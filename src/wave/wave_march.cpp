#include "wave/wave_march.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_bwd.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_col.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_rs.hpp"
#include "wave/wave_setup.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kDry = 0.01f;          // depth below which a cell is dry [m]
constexpr real kSqrt2 = 1.4142135f;   // Hs / Hrms of a Rayleigh sea, as the breaking test uses it

real height(real e) { return 4.0f * std::sqrt(std::max(e, 1e-15f)); }

// Scales the spectrum of row j (every frequency and bin in use) by f.
void scale_row(int j, real f) {
  const WaveSpecVars::State& sp = wave_spc.state;
  Array3<real>& spec = wave_sys.work.wave_spec;
  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q) spec(j, q, k) *= f;
}

// Sets the energy of row j to e, scaling its spectrum with it.
void reset_row_energy(int j, real e) {
  real& old = wave_sys.work.wave_row_energy(j);
  scale_row(j, e / old);
  old = e;
}

// Row `to` takes the energy and the whole spectrum of row `from`.
void copy_row(int to, int from) {
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q) sy.wave_spec(to, q, k) = sy.wave_spec(from, q, k);
  sy.wave_row_energy(to) = sy.wave_row_energy(from);
}

// Second pass of a full-plane run with wind of 3 m/s or more: the energy may grow along the
// column, in the direction the peak points to, by at most the factor F per row, and a row just
// off dry land may not start steeper than H/h = 0.4.
void second_pass_limiter(int c) {
  const WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const View1<real> e = sy.wave_row_energy;
  const int ny = s.wave_ngy;
  const real f = 1.02f + 0.001f * sp.wave_wind_speed * std::fabs(std::sin(sp.wave_wind_dir));
  auto cap = [&](int j, int from) {
    e(j) = f * e(from);
    for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
      for (int q = 1; q <= sp.wave_nfreq; ++q) sy.wave_spec(j, q, k) = f * sy.wave_spec(from, q, k);
  };
  for (int j = 1; j <= ny - 1; ++j)
    if (std::sin(sy.wave_row_pdir(j + 1)) > 0.0f && e(j + 1) >= 0.001f && wg.wave_depw(c, j) >= 1.0f && e(j) >= 0.01f &&
        e(j + 1) / e(j) > f)
      cap(j + 1, j);
  for (int j = ny - 1; j >= 1; --j)
    if (std::sin(sy.wave_row_pdir(j)) < 0.0f && e(j) >= 0.001f && wg.wave_depw(c, j + 1) >= 1.0f && e(j + 1) >= 0.01f &&
        e(j) / e(j + 1) > f)
      cap(j, j + 1);
  for (int j = 1; j <= ny; ++j) {
    const real d = wg.wave_depw(c, j);
    if (wg.wave_depw(c - 1, j) < kDry && d >= 0.1f && std::sqrt(e(j)) / d > 0.1f) reset_row_energy(j, 0.01f * d * d);
  }
}

// Growth limits of a single-column step: with wind, a height may not grow by half over one
// column (nor by a fifth over the incident height in the first column); without wind a height
// of 0.5 m or more may not grow by 15 % (energy flux cannot rise without a source).
void growth_limits(int c) {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  const WaveResVars::State& rs = wave_res.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const View1<real> e = sy.wave_row_energy;
  const bool wind = sp.wave_wind_speed >= 0.1f;
  for (int j = 1; j <= s.wave_ngy; ++j) {
    const real d = wg.wave_depw(c, j);
    if (d < kDry) continue;
    if (wind && c >= 2) {
      if (e(j) < 1e-5f) continue;
      const real h = height(e(j));
      real hp = rs.wave_hs_fwd(c - 1, j);
      if (hp / h > 0.85f) continue;
      if (wg.wave_depw(c - 1, j) < kDry) {
        hp = 0.5f;
      } else if (hp < 0.012f) {
        if (d < 0.1f) continue;
        hp = 0.012f;
      }
      if (h / hp >= 1.5f) reset_row_energy(j, 2.0f * (hp / 4.0f) * (hp / 4.0f));
    } else if (wind && c == 1 && !o.sw.nest_spectra) {
      const real hm = sy.wave_row_hmod(j);
      if (height(e(j)) / hm >= 1.2f) reset_row_energy(j, (hm / 4.0f) * (hm / 4.0f));
    } else if (!wind && c >= 2) {
      const real h = height(e(j)), hp = rs.wave_hs_fwd(c - 1, j);
      if (h >= 0.5f && hp >= 0.5f && h / hp >= 1.15f) reset_row_energy(j, 1.32f * (hp / 4.0f) * (hp / 4.0f));
    }
  }
}

// Blocked cells of "block.dat": an edge cell next to a dry cell takes the waves of the row on
// its wet side.
void block_cells(int c) {
  const WaveVars::State& s = wave.state;
  const View2<int> type = wave_wgrid.work.wave_celltype;
  for (int r = 5; r <= s.wave_ngy - 4; ++r) {
    if (type(c, r) != wave_cell::kLateral) continue;
    if (type(c, r + 1) == wave_cell::kDry) copy_row(r, r - 1);
    if (type(c, r - 1) == wave_cell::kDry) copy_row(r, r + 1);
  }
}

// The first row takes the waves and wave numbers of the second when its mean wave number
// differs by more than 5 % (an edge row the column solve could not resolve).
void first_row_check() {
  const WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  if (s.wave_ngy < 2 || sp.wave_ndir < sp.wave_bin1 || sp.wave_nfreq <= 0) return;
  real k1 = 0, k2 = 0;
  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q) {
      k1 += sy.wave_kcell(1, q, k);
      k2 += sy.wave_kcell(2, q, k);
    }
  // Means over the same count: the ratio of the sums.
  if (!(std::fabs(k1 - k2) > 0.05f * std::fabs(k2))) return;
  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q) sy.wave_kcell(1, q, k) = sy.wave_kcell(2, q, k);
  copy_row(1, 2);
}

// Near-dry breaking: a wet cell within three columns ahead and three rows of a dry cell breaks
// when it touches it (diagonal included) or when the dry cell is closer than sqrt(10) H.
bool near_dry(int col, int j, real h) {
  const WaveVars::State& s = wave.state;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int m2 = std::min(col + 3, s.wave_ngx);
  for (int r = std::max(j - 3, 1); r <= std::min(j + 3, s.wave_ngy); ++r)
    for (int m = col; m <= m2; ++m) {
      if (!(wg.wave_depw(m, r) < kDry) || wg.wave_celltype(m, r) == -1) continue;
      const int di = m - col, dj = r - j;
      if (di * di + dj * dj <= 2) return true;
      const real dist2 = static_cast<real>(di) * wg.wave_dxw(col) * static_cast<real>(di) * wg.wave_dxw(col) +
                         static_cast<real>(dj) * wg.wave_dyw(j) * static_cast<real>(dj) * wg.wave_dyw(j);
      // The squared distance [m^2] is compared in whole square metres.
      if (static_cast<real>(static_cast<long long>(dist2)) <= 10.0f * h * h) return true;
    }
  return false;
}

// First row pass of a column: height per row, breaking by the breaker height of the peak
// frequency in the marching direction, and near dry land. Returns the mean of the heights above
// 5 mm; jr becomes the row of the largest height.
real heights_and_breaking(int col, int& jr) {
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int kd = wave_march_bin(sp.wave_dtheta);
  jr = s.wave_ngy / 2;
  real hmax = 0, sum = 0;
  int count = 0;
  for (int j = 1; j <= s.wave_ngy; ++j) {
    const real d = wg.wave_depw(col, j);
    if (d < kDry) continue;
    real h = height(sy.wave_row_energy(j));
    bool cut = false;
    if (col >= 2) {
      const real k = std::fabs(sy.wave_kcell(j, sp.wave_fp_bin, kd));
      real hb = 0;
      wave_break_height(d, 0.0f, k, hb);
      const real hrms = h / kSqrt2;
      if (hrms >= 1.01f * hb) {
        // Depth-limited: the row leaves the column at the breaker height.
        scale_row(j, (hb / hrms) * (hb / hrms));
        h = kSqrt2 * hb;
        rs.wave_ibrk(col, j) = 1;
        cut = true;
      }
    }
    if (!cut && rs.wave_ibrk(col, j) != 1 && near_dry(col, j, h)) rs.wave_ibrk(col, j) = 1;
    rs.wave_hs_fwd(col, j) = h;
    if (h > hmax) {
      hmax = h;
      jr = j;
    }
    if (h > 0.005f) {
      sum += h;
      ++count;
    }
    sy.wave_row_hs(j) = h;
  }
  return count > 0 ? sum / static_cast<real>(count) : 0.0f;
}

// Sea and swell of row j in an in-process coupled run: the frequency bins split at 0.09 Hz (or
// just above the peak of a swell-dominated row); height 4 sqrt(m0), mean period m0/m1 and mean
// direction of each part. The second pass of a full-plane run looks the other way and adds its
// parts to the first pass's, energy-weighted.
void sea_swell(int col, int j, int fp) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  const WaveSysVars::Work& sy = wave_sys.work;
  const int nf = sp.wave_nfreq;
  int ks = 0;
  if (sy.wave_row_freq(j) > 0.09f) {
    int first = nf + 1;
    for (int q = 1; q <= nf; ++q)
      if (sp.wave_freq(q) > 0.09f) {
        first = q;
        break;
      }
    ks = first == 1 ? 0 : std::min(first, nf);
  } else {
    ks = fp;
    if (fp + 1 < nf && sp.wave_freq(fp + 1) <= 0.11f) ks = fp + 1;
  }
  struct Part {
    int lo, hi;
    real t_calm;
    Array2<real>&hgt, &per, &dir;
  };
  Part parts[2] = {{1, ks, 10.0f, rs.wave_swell_hgt, rs.wave_swell_per, rs.wave_swell_dir},
                   {ks + 1, nf, 1.0f, rs.wave_sea_hgt, rs.wave_sea_per, rs.wave_sea_dir}};
  const bool second = s.wave_view_pass == 2;
  for (Part& p : parts) {
    real m0 = 0, m1 = 0, ssin = 0, scos = 0;
    for (int q = p.lo; q <= p.hi; ++q) {
      m0 += sy.wave_row_efreq(j, q);
      m1 += sp.wave_freq(q) * sy.wave_row_efreq(j, q);
      for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k) {
        ssin += sy.wave_spec(j, q, k) * sp.wave_sind(k);
        scos += sy.wave_spec(j, q, k) * sp.wave_cosd(k);
      }
    }
    const real h2 = 16.0f * m0;
    const real t = m0 > 1e-4f ? m0 / m1 : p.t_calm;
    const real th = (ssin == 0.0f && scos == 0.0f) ? 0.0f : std::atan2(ssin, scos);
    if (!second) {
      p.hgt(col, j) = std::sqrt(h2);
      p.per(col, j) = t;
      p.dir(col, j) = th / o.wave_deg2rad;
    } else {
      const real hold2 = p.hgt(col, j) * p.hgt(col, j);
      const real thold = p.dir(col, j) * o.wave_deg2rad + o.wave_pi;
      p.per(col, j) = (p.per(col, j) * hold2 + t * h2) / (0.01f + h2 + hold2);
      p.hgt(col, j) = std::sqrt(h2 + hold2);
      p.dir(col, j) = std::atan2(h2 * std::sin(th) + hold2 * std::sin(thold), h2 * std::cos(th) + hold2 * std::cos(thold)) /
                      o.wave_deg2rad;
    }
  }
}

// Second row pass: frequency spectrum and peak frequency, period, peak and mean direction.
void spectra_per_row(int col) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  const int nf = sp.wave_nfreq, b1 = sp.wave_bin1, b2 = sp.wave_ndir;
  const bool wind_sea = s.wave_float_hit == 0 && sp.wave_hs_in < 0.3f && sp.wave_wind_speed > 0.1f;
  for (int j = 1; j <= s.wave_ngy; ++j) {
    sy.wave_row_freq(j) = sp.wave_freq(nf);
    int fp = nf;
    real emax = 0;
    for (int q = 1; q <= nf; ++q) {
      real e = 0;
      for (int k = b1; k <= b2; ++k) e += sy.wave_spec(j, q, k);
      sy.wave_row_efreq(j, q) = e;
    }
    // The peak: scanned from the highest frequency down, ties to the higher one; bins below
    // 0.04 Hz (25 s) are no sea state.
    for (int q = nf; q >= 1; --q) {
      if (sp.wave_freq(q) < 0.04f) continue;
      if (sy.wave_row_efreq(j, q) > emax) {
        emax = sy.wave_row_efreq(j, q);
        sy.wave_row_freq(j) = sp.wave_freq(q);
        fp = q;
      }
    }
    if (o.sw.partitions) sea_swell(col, j, fp);
    // Run-up trackers from the row's height and spectral peakedness; the routine itself skips
    // breaking rows and rows without waves.
    if (o.sw.setup) wave_runup_track(col, j, wave_runup_peakedness(j));
    real t = 1.0f / sy.wave_row_freq(j);
    if (wind_sea) {
      // A young wind sea: the period of its height, at most the spectral peak period.
      t = std::min(t, std::max(1.0f, 0.5f * (std::sqrt(rs.wave_hs_fwd(col, j) / 0.04f) + s.wave_tmin)));
      sy.wave_row_freq(j) = 1.0f / t;
    }
    rs.wave_per(col, j) = t;

    sy.wave_row_pdir(j) = sp.wave_wind_dir;
    real ssin = 0, scos = 0, amax = 0;
    for (int k = b1; k <= b2; ++k) {
      real a = 0;
      for (int q = 1; q <= nf; ++q) a += sy.wave_spec(j, q, k);
      sy.wave_act(j, k) = a;
      if (a > amax) {
        amax = a;
        sy.wave_row_pdir(j) = sp.wave_theta(k);
      }
      ssin += a * sp.wave_sind(k);
      scos += a * sp.wave_cosd(k);
    }
    const real tm = (ssin == 0.0f && scos == 0.0f) ? 0.0f : std::atan2(ssin, scos);
    sy.wave_row_dir(j) = tm;
    rs.wave_dir(col, j) = tm / o.wave_deg2rad;
    if (s.wave_bref_on == 1) wave_march_capture_bref(col, j);
  }
}

// With wind, the per-row height of the source terms is damped in shallow rows (less than
// 2.5 m) and smoothed across the rows, so that the wind input does not follow every shoal.
void smooth_hmod(int col) {
  const WaveVars::State& s = wave.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int ny = s.wave_ngy;
  const View1<real> g = sy.wave_row_hmod;
  const View1<real> t = wave_sys.work.wave_row_slope;  // scratch row
  auto dep = [&](int j) { return wg.wave_depw(col, j); };
  for (int j = 1; j <= ny; ++j) {
    const real d = dep(j);
    if (d > 2.5f) {
      t(j) = g(j);
      continue;
    }
    const real c = 5.0f / (std::max(kDry, d) + 2.5f);
    if (j == 1) {
      t(j) = ny >= 2 ? g(2) / c : g(1);
    } else if (j == ny) {
      t(j) = g(ny - 1) / c;
    } else {
      const real dl = dep(j - 1), du = dep(j + 1);
      if (dl < 0.5f && du < 0.5f) t(j) = 0;
      else if (dl < 2.5f && du < 2.5f) t(j) = (g(j - 1) + g(j) + g(j + 1)) / 3.0f / c;
      else if (dl < 2.5f) t(j) = (g(j - 1) + g(j)) / 2.0f / c;
      else if (du < 2.5f) t(j) = (g(j) + g(j + 1)) / 2.0f / c;
      else t(j) = g(j);
    }
  }
  if (ny >= 3)
    for (int j = 2; j <= ny - 1; ++j) g(j) = (t(j - 1) + t(j) + t(j + 1)) / 3.0f;
  if (ny >= 2) {
    g(1) = (t(1) + t(2)) / 2.0f;
    g(ny) = (t(ny) + t(ny - 1)) / 2.0f;
  } else {
    g(1) = t(1);
  }
}

// Console line of a column; every tenth column also goes to the log.
void progress(int col, const std::string& line) {
  wave_say(line);
  if (col % 10 == 0) wave_log(line);
}

real post_process(int col, int& jr) {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  wave_march_structures(col);
  progress(col, "Column " + std::to_string(col));
  const real hm = heights_and_breaking(col, jr);
  spectra_per_row(col);
  if (sp.wave_wind_speed >= 0.1f) smooth_hmod(col);
  progress(col, std::string(s.wave_view_pass <= 1 ? "Average wave height = " : "Seaward wave height = ") +
                    fmt_f(hm, 10, 4));
  if (o.sw.stresses) wave_radstress(col);
  if (o.sw.setup) wave_setup_column(col);
  wave_march_mounds(col);
  return hm;
}

}  // namespace

void wave_turn_bins(View1<real> e, int lo, int hi, real shift) {
  if (std::fabs(shift) < 0.01f || hi < lo) return;
  std::array<real, kWaveMaxDir + 2> t{};
  const int n = static_cast<int>(shift);  // toward zero
  const real u = shift - static_cast<real>(n);
  if (n != 0) {
    for (int k = lo; k <= hi; ++k) t[k] = 0;
    for (int k = lo; k <= hi; ++k) t[std::clamp(k + n, lo, hi)] += e(k);
    for (int k = lo; k <= hi; ++k) e(k) = t[k];
  }
  if (std::fabs(u) >= 0.01f) {
    if (u > 0.0f) {
      t[lo] = (1.0f - u) * e(lo);
      for (int k = lo + 1; k <= hi; ++k) t[k] = u * e(k - 1) + (1.0f - u) * e(k);
    } else {
      const real v = -u;
      for (int k = lo; k <= hi - 1; ++k) t[k] = (1.0f - v) * e(k) + v * e(k + 1);
      t[hi] = (1.0f - v) * e(hi);
    }
    for (int k = lo; k <= hi; ++k) e(k) = t[k];
  }
}

int wave_march_bin(real dtheta) {
  const real half_pi = 1.5707964f;
  return std::max(1, static_cast<int>((half_pi - dtheta) / dtheta + 1.5f));
}

void wave_inc_spectrum() {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int ny = s.wave_ngy, nf = sp.wave_nfreq, b1 = sp.wave_bin1, b2 = sp.wave_ndir;
  s.wave_dx_step = wg.wave_dxw(1);
  // The incident spectrum holds densities [m^2/(Hz rad)]; the march carries the variance of each
  // bin, so that a row's height is 4 sqrt(sum E).
  for (int k = b1; k <= b2; ++k)
    for (int q = 1; q <= nf; ++q) {
      const real e = sp.wave_spc_in(q, k) * sp.wave_dtheta * sp.wave_dfreq(q);
      for (int j = 1; j <= ny; ++j) {
        sy.wave_spec(j, q, k) = e * sy.wave_row_scale(j);
        sy.wave_spec_fwd(j, q, k) = sy.wave_spec(j, q, k);
      }
    }
  if (o.sw.nest_row_shift) {
    std::array<real, kWaveMaxDir + 1> row{};
    const View1<real> e(row.data(), 0, kWaveMaxDir + 1);
    for (int j = 1; j <= ny; ++j) {
      const real shift = sy.wave_row_dshift(j);
      if (std::fabs(shift) < 0.01f) continue;
      for (int q = 1; q <= nf; ++q) {
        for (int k = b1; k <= b2; ++k) e(k) = sy.wave_spec(j, q, k);
        wave_turn_bins(e, b1, b2, shift);
        for (int k = b1; k <= b2; ++k) {
          sy.wave_spec(j, q, k) = e(k);
          sy.wave_spec_fwd(j, q, k) = e(k);
        }
      }
    }
  }
  for (int j = 1; j <= ny; ++j) {
    sy.wave_row_hs(j) = sp.wave_hs_in;
    sy.wave_row_dir(j) = sp.wave_dir_in;
    sy.wave_row_eprev(j) = (sp.wave_hs_in / 4.0f) * (sp.wave_hs_in / 4.0f);
  }
}

WaveStep wave_next_step(int i, bool& latch) {
  const WaveVars::State& s = wave.state;
  const WaveResVars::State& rs = wave_res.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int ny = s.wave_ngy, nx = s.wave_ngx;
  const real wind = sp.wave_wind_speed;
  int n = 1;
  bool single = latch;
  if (!single) {
    for (int j = 2; j <= ny - 1 && !single; ++j)
      if (wg.wave_celltype(i, j) != wave_cell::kBlocked && (wg.wave_depw(i, j) < kDry || rs.wave_ibrk(i, j) == 1))
        single = true;
    latch = single;
  }
  if (!single) {
    if (!(i + 2 > nx || i + 2 >= wg.wave_struct_col1)) {
      // Deep water (25 m and more in every interior row) is stepped over and interpolated.
      for (int m = i + 2; m <= nx && m < wg.wave_struct_col1; ++m) {
        bool deep = true;
        for (int j = 2; j <= ny - 1 && deep; ++j)
          deep = wg.wave_celltype(m, j) != wave_cell::kBlocked && wg.wave_depw(m, j) >= 25.0f;
        if (!deep) break;
        ++n;
      }
    }
    if (n > 10 && wind >= 0.1f) n = 10;
    if (wind >= 10.0f) {
      // A strong wind grows the sea fast: short steps, single columns near the boundary and in
      // water shallower than 20 m.
      n = wg.wave_col_dmin(i) < 30.0f ? 2 : std::min(n, 3);
      if (wg.wave_col_dmin(i) < 20.0f || i < 20) n = 1;
    }
  }
  n = std::max(1, std::min(n, nx - i));
  real len = 0;
  for (int m = i; m <= i + n - 1; ++m) {
    if (len + wg.wave_dxw(m) > 250.0f && n >= 2) {
      // At most 250 m per step.
      if (m == i) return {1, wg.wave_dxw(i)};
      return {m - i, len};
    }
    len += wg.wave_dxw(m);
  }
  return {n, len};
}

void wave_sweep(int first_irr) {
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = s.wave_ngx, ny = s.wave_ngy, nf = sp.wave_nfreq, b1 = sp.wave_bin1, b2 = sp.wave_ndir;
  s.wave_tmin = 1.0f / sp.wave_freq(nf);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      rs.wave_hs_fwd(i, j) = 0;
      rs.wave_per(i, j) = s.wave_tmin;
      rs.wave_dir(i, j) = 0;
      gr.wave_eta(i, j) = 0;
    }
  wave_runup_sweep_start();  // the run-up height trackers start from the incident height
  s.wave_bwd_pass = false;
  wave_bwd_keep_types();
  bool latch = false;
  int c = 1, step = 1;
  for (;;) {
    wave_column(c, first_irr);
    if (s.wave_view_pass > 1 && c >= 2 && sp.wave_wind_speed >= 3.0f) second_pass_limiter(c);
    if (step == 1) growth_limits(c);
    if (wg.wave_block_on == 1 && ny >= 9) block_cells(c);
    first_row_check();
    if (step >= 2) {
      // The columns of the step are interpolated linearly between the last finished column and
      // the target: eprev and spec_fwd become the increments per column.
      const real inv = 1.0f / static_cast<real>(step);
      for (int j = 1; j <= ny; ++j) {
        const real e0 = sy.wave_row_eprev(j);
        sy.wave_row_eprev(j) = (sy.wave_row_energy(j) - e0) * inv;
        sy.wave_row_energy(j) = e0;
      }
      for (int k = b1; k <= b2; ++k)
        for (int q = 1; q <= nf; ++q)
          for (int j = 1; j <= ny; ++j) {
            const real e0 = sy.wave_spec_fwd(j, q, k);
            sy.wave_spec_fwd(j, q, k) = (sy.wave_spec(j, q, k) - e0) * inv;
            sy.wave_spec(j, q, k) = e0;
          }
    }
    int jr = ny / 2;
    for (int col = c - step + 1; col <= c; ++col) {
      if (step >= 2) {
        for (int j = 1; j <= ny; ++j) sy.wave_row_energy(j) += sy.wave_row_eprev(j);
        for (int k = b1; k <= b2; ++k)
          for (int q = 1; q <= nf; ++q)
            for (int j = 1; j <= ny; ++j) sy.wave_spec(j, q, k) += sy.wave_spec_fwd(j, q, k);
      }
      post_process(col, jr);
    }
    for (int k = b1; k <= b2; ++k)
      for (int q = 1; q <= nf; ++q)
        for (int j = 1; j <= ny; ++j) sy.wave_spec_fwd(j, q, k) = sy.wave_spec(j, q, k);
    for (int j = 1; j <= ny; ++j) sy.wave_row_eprev(j) = sy.wave_row_energy(j);
    const int i = c;
    if (i >= nx || (i >= nx / 2 && rs.wave_hs_fwd(i, jr) < 1e-15f)) break;  // last column, or the waves died out
    const WaveStep next = wave_next_step(i, latch);
    step = next.s;
    s.wave_dx_step = next.length;
    c = i + step;
    if (step >= 2)
      for (int j = 1; j <= ny; ++j) rs.wave_per(c - 1, j) = rs.wave_per(i, j);
  }
  if (s.wave_bref_on == 1 && grw.wave_nbref != 0) wave_march_backward();
}

}  // namespace tav
