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
void scale_row(const WaveMarchFields& mf, int j, real f) {
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q) mf.spec(j, q, k) *= f;
}

// Sets the energy of row j to e, scaling its spectrum with it.
void reset_row_energy(const WaveMarchFields& mf, int j, real e) {
  real& old = mf.energy(j);
  scale_row(mf, j, e / old);
  old = e;
}

// Row `to` takes the energy and the whole spectrum of row `from`.
void copy_row(const WaveMarchFields& mf, int to, int from) {
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q) mf.spec(to, q, k) = mf.spec(from, q, k);
  mf.energy(to) = mf.energy(from);
}

// Second pass of a full-plane run with wind of 3 m/s or more: the energy may grow along the
// column, in the direction the peak points to, by at most the factor F per row, and a row just
// off dry land may not start steeper than H/h = 0.4. F follows the wind speed [m/s] and
// direction [rad] of the record.
void second_pass_limiter(const WaveMarchFields& mf, int c, real wind_speed, real wind_dir) {
  const View1<real> e = mf.energy;
  const View3<real> spec = mf.spec;
  const View2<const real> depw = mf.depw;
  const View1<const real> pdir = mf.row_pdir;
  const int ny = mf.ny, nf = mf.nf, b1 = mf.b1, b2 = mf.b2;
  const real f = 1.02f + 0.001f * wind_speed * std::fabs(std::sin(wind_dir));
  auto cap = [&](int j, int from) {
    e(j) = f * e(from);
    for (int k = b1; k <= b2; ++k)
      for (int q = 1; q <= nf; ++q) spec(j, q, k) = f * spec(from, q, k);
  };
  for (int j = 1; j <= ny - 1; ++j)
    if (std::sin(pdir(j + 1)) > 0.0f && e(j + 1) >= 0.001f && depw(c, j) >= 1.0f && e(j) >= 0.01f &&
        e(j + 1) / e(j) > f)
      cap(j + 1, j);
  for (int j = ny - 1; j >= 1; --j)
    if (std::sin(pdir(j)) < 0.0f && e(j) >= 0.001f && depw(c, j + 1) >= 1.0f && e(j + 1) >= 0.01f &&
        e(j) / e(j + 1) > f)
      cap(j, j + 1);
  for (int j = 1; j <= ny; ++j) {
    const real d = depw(c, j);
    if (depw(c - 1, j) < kDry && d >= 0.1f && std::sqrt(e(j)) / d > 0.1f) reset_row_energy(mf, j, 0.01f * d * d);
  }
}

// Growth limits of a single-column step: with wind, a height may not grow by half over one
// column (nor by a fifth over the incident height in the first column, unless the boundary
// spectra are nested); without wind a height of 0.5 m or more may not grow by 15 % (energy flux
// cannot rise without a source).
void growth_limits(const WaveMarchFields& mf, int c, bool wind, bool nested) {
  const View1<real> e = mf.energy;
  const View2<const real> depw = mf.depw, hs_fwd = mf.hs_fwd;
  const View1<const real> hmod = mf.row_hmod;
  for (int j = 1; j <= mf.ny; ++j) {
    const real d = depw(c, j);
    if (d < kDry) continue;
    if (wind && c >= 2) {
      if (e(j) < 1e-5f) continue;
      const real h = height(e(j));
      real hp = hs_fwd(c - 1, j);
      if (hp / h > 0.85f) continue;
      if (depw(c - 1, j) < kDry) {
        hp = 0.5f;
      } else if (hp < 0.012f) {
        if (d < 0.1f) continue;
        hp = 0.012f;
      }
      if (h / hp >= 1.5f) reset_row_energy(mf, j, 2.0f * (hp / 4.0f) * (hp / 4.0f));
    } else if (wind && c == 1 && !nested) {
      const real hm = hmod(j);
      if (height(e(j)) / hm >= 1.2f) reset_row_energy(mf, j, (hm / 4.0f) * (hm / 4.0f));
    } else if (!wind && c >= 2) {
      const real h = height(e(j)), hp = hs_fwd(c - 1, j);
      if (h >= 0.5f && hp >= 0.5f && h / hp >= 1.15f) reset_row_energy(mf, j, 1.32f * (hp / 4.0f) * (hp / 4.0f));
    }
  }
}

// Blocked cells of "block.dat": an edge cell next to a dry cell takes the waves of the row on
// its wet side.
void block_cells(const WaveMarchFields& mf, int c) {
  const View2<const int> type = mf.type;
  for (int r = 5; r <= mf.ny - 4; ++r) {
    if (type(c, r) != wave_cell::kLateral) continue;
    if (type(c, r + 1) == wave_cell::kDry) copy_row(mf, r, r - 1);
    if (type(c, r - 1) == wave_cell::kDry) copy_row(mf, r, r + 1);
  }
}

// The first row takes the waves and wave numbers of the second when its mean wave number
// differs by more than 5 % (an edge row the column solve could not resolve).
void first_row_check(const WaveMarchFields& mf) {
  const View3<real> kcell = mf.kcell;
  const int nf = mf.nf, b1 = mf.b1, b2 = mf.b2;
  if (mf.ny < 2 || b2 < b1 || nf <= 0) return;
  real k1 = 0, k2 = 0;
  for (int k = b1; k <= b2; ++k)
    for (int q = 1; q <= nf; ++q) {
      k1 += kcell(1, q, k);
      k2 += kcell(2, q, k);
    }
  // Means over the same count: the ratio of the sums.
  if (!(std::fabs(k1 - k2) > 0.05f * std::fabs(k2))) return;
  for (int k = b1; k <= b2; ++k)
    for (int q = 1; q <= nf; ++q) kcell(1, q, k) = kcell(2, q, k);
  copy_row(mf, 1, 2);
}

// Near-dry breaking: a wet cell within three columns ahead and three rows of a dry cell breaks
// when it touches it (diagonal included) or when the dry cell is closer than sqrt(10) H.
bool near_dry(const WaveMarchFields& mf, int col, int j, real h) {
  const View2<const real> depw = mf.depw;
  const View2<const int> type = mf.type;
  const View1<const real> dxw = mf.dxw, dyw = mf.dyw;
  const int m2 = std::min(col + 3, mf.nx);
  for (int r = std::max(j - 3, 1); r <= std::min(j + 3, mf.ny); ++r)
    for (int m = col; m <= m2; ++m) {
      if (!(depw(m, r) < kDry) || type(m, r) == -1) continue;
      const int di = m - col, dj = r - j;
      if (di * di + dj * dj <= 2) return true;
      const real dist2 = static_cast<real>(di) * dxw(col) * static_cast<real>(di) * dxw(col) +
                         static_cast<real>(dj) * dyw(j) * static_cast<real>(dj) * dyw(j);
      // The squared distance [m^2] is compared in whole square metres.
      if (static_cast<real>(static_cast<long long>(dist2)) <= 10.0f * h * h) return true;
    }
  return false;
}

// First row pass of a column: height per row, breaking by the breaker height of frequency bin
// fp in the marching direction (bin kd), and near dry land. Returns the mean of the heights
// above 5 mm; jr becomes the row of the largest height.
real heights_and_breaking(const WaveMarchFields& mf, int col, int fp, int kd, int& jr) {
  const View2<const real> depw = mf.depw;
  const View3<const real> kcell = mf.kcell;
  const View1<const real> energy = mf.energy;
  const View1<real> row_hs = mf.row_hs;
  const View2<real> hs_fwd = mf.hs_fwd;
  const View2<int> ibrk = mf.ibrk;
  jr = mf.ny / 2;
  real hmax = 0, sum = 0;
  int count = 0;
  for (int j = 1; j <= mf.ny; ++j) {
    const real d = depw(col, j);
    if (d < kDry) continue;
    real h = height(energy(j));
    bool cut = false;
    if (col >= 2) {
      const real k = std::fabs(kcell(j, fp, kd));
      real hb = 0;
      wave_break_height(d, 0.0f, k, hb);
      const real hrms = h / kSqrt2;
      if (hrms >= 1.01f * hb) {
        // Depth-limited: the row leaves the column at the breaker height.
        scale_row(mf, j, (hb / hrms) * (hb / hrms));
        h = kSqrt2 * hb;
        ibrk(col, j) = 1;
        cut = true;
      }
    }
    if (!cut && ibrk(col, j) != 1 && near_dry(mf, col, j, h)) ibrk(col, j) = 1;
    hs_fwd(col, j) = h;
    if (h > hmax) {
      hmax = h;
      jr = j;
    }
    if (h > 0.005f) {
      sum += h;
      ++count;
    }
    row_hs(j) = h;
  }
  return count > 0 ? sum / static_cast<real>(count) : 0.0f;
}

// Sea and swell of row j in an in-process coupled run: the frequency bins split at 0.09 Hz (or
// just above the peak fp of a swell-dominated row); height 4 sqrt(m0), mean period m0/m1 and
// mean direction of each part. The second pass of a full-plane run looks the other way and adds
// its parts to the first pass's, energy-weighted. Directions in degrees (deg2rad per degree).
void sea_swell(const WaveMarchFields& mf, int col, int j, int fp, bool second, real deg2rad, real pi) {
  const int nf = mf.nf;
  const View1<const real> freq = mf.freq, sind = mf.sind, cosd = mf.cosd;
  const View2<const real> efreq = mf.row_efreq;
  const View3<const real> spec = mf.spec;
  int ks = 0;
  if (mf.row_freq(j) > 0.09f) {
    int first = nf + 1;
    for (int q = 1; q <= nf; ++q)
      if (freq(q) > 0.09f) {
        first = q;
        break;
      }
    ks = first == 1 ? 0 : std::min(first, nf);
  } else {
    ks = fp;
    if (fp + 1 < nf && freq(fp + 1) <= 0.11f) ks = fp + 1;
  }
  struct Part {
    int lo, hi;
    real t_calm;
    View2<real> hgt, per, dir;
  };
  const Part parts[2] = {{1, ks, 10.0f, mf.swell_hgt, mf.swell_per, mf.swell_dir},
                         {ks + 1, nf, 1.0f, mf.sea_hgt, mf.sea_per, mf.sea_dir}};
  for (const Part& p : parts) {
    real m0 = 0, m1 = 0, ssin = 0, scos = 0;
    for (int q = p.lo; q <= p.hi; ++q) {
      m0 += efreq(j, q);
      m1 += freq(q) * efreq(j, q);
      for (int k = mf.b1; k <= mf.b2; ++k) {
        ssin += spec(j, q, k) * sind(k);
        scos += spec(j, q, k) * cosd(k);
      }
    }
    const real h2 = 16.0f * m0;
    const real t = m0 > 1e-4f ? m0 / m1 : p.t_calm;
    const real th = (ssin == 0.0f && scos == 0.0f) ? 0.0f : std::atan2(ssin, scos);
    if (!second) {
      p.hgt(col, j) = std::sqrt(h2);
      p.per(col, j) = t;
      p.dir(col, j) = th / deg2rad;
    } else {
      const real hold2 = p.hgt(col, j) * p.hgt(col, j);
      const real thold = p.dir(col, j) * deg2rad + pi;
      p.per(col, j) = (p.per(col, j) * hold2 + t * h2) / (0.01f + h2 + hold2);
      p.hgt(col, j) = std::sqrt(h2 + hold2);
      p.dir(col, j) = std::atan2(h2 * std::sin(th) + hold2 * std::sin(thold), h2 * std::cos(th) + hold2 * std::cos(thold)) /
                      deg2rad;
    }
  }
}

// The scalars of the second row pass, read once per column.
struct RowPass {
  bool partitions;  // sea and swell parts of an in-process run
  bool second;      // second pass of a full-plane run
  bool wind_sea;    // a young wind sea: the period follows the height
  real tmin;        // period of the highest working frequency [s]
  real wind_dir;    // wind direction of the record [rad]
  real deg2rad, pi;
};

// Second row pass: frequency spectrum and peak frequency, period, peak and mean direction.
void spectra_per_row(const WaveMarchFields& mf, const RowPass& rp, int col) {
  const int nf = mf.nf, b1 = mf.b1, b2 = mf.b2;
  const View3<const real> spec = mf.spec;
  const View2<real> efreq = mf.row_efreq, act = mf.act, per = mf.per, dir = mf.dir;
  const View2<const real> hs_fwd = mf.hs_fwd;
  const View1<real> row_freq = mf.row_freq, pdir = mf.row_pdir, row_dir = mf.row_dir;
  const View1<const real> freq = mf.freq, theta = mf.theta, sind = mf.sind, cosd = mf.cosd;
  for (int j = 1; j <= mf.ny; ++j) {
    row_freq(j) = freq(nf);
    int fp = nf;
    real emax = 0;
    for (int q = 1; q <= nf; ++q) {
      real e = 0;
      for (int k = b1; k <= b2; ++k) e += spec(j, q, k);
      efreq(j, q) = e;
    }
    // The peak: scanned from the highest frequency down, ties to the higher one; bins below
    // 0.04 Hz (25 s) are no sea state.
    for (int q = nf; q >= 1; --q) {
      if (freq(q) < 0.04f) continue;
      if (efreq(j, q) > emax) {
        emax = efreq(j, q);
        row_freq(j) = freq(q);
        fp = q;
      }
    }
    if (rp.partitions) sea_swell(mf, col, j, fp, rp.second, rp.deg2rad, rp.pi);
    real t = 1.0f / row_freq(j);
    if (rp.wind_sea) {
      // A young wind sea: the period of its height, at most the spectral peak period.
      t = std::min(t, std::max(1.0f, 0.5f * (std::sqrt(hs_fwd(col, j) / 0.04f) + rp.tmin)));
      row_freq(j) = 1.0f / t;
    }
    per(col, j) = t;

    pdir(j) = rp.wind_dir;
    real ssin = 0, scos = 0, amax = 0;
    for (int k = b1; k <= b2; ++k) {
      real a = 0;
      for (int q = 1; q <= nf; ++q) a += spec(j, q, k);
      act(j, k) = a;
      if (a > amax) {
        amax = a;
        pdir(j) = theta(k);
      }
      ssin += a * sind(k);
      scos += a * cosd(k);
    }
    const real tm = (ssin == 0.0f && scos == 0.0f) ? 0.0f : std::atan2(ssin, scos);
    row_dir(j) = tm;
    dir(col, j) = tm / rp.deg2rad;
  }
}

// With wind, the per-row height of the source terms is damped in shallow rows (less than
// 2.5 m) and smoothed across the rows, so that the wind input does not follow every shoal.
void smooth_hmod(const WaveMarchFields& mf, int col) {
  const int ny = mf.ny;
  const View1<real> g = mf.row_hmod;
  const View1<real> t = mf.scratch;
  const View2<const real> depw = mf.depw;
  auto dep = [&](int j) { return depw(col, j); };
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

real post_process(const WaveMarchFields& mf, int col, int& jr) {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  wave_march_structures(col);
  progress(col, "Column " + std::to_string(col));
  const real hm = heights_and_breaking(mf, col, sp.wave_fp_bin, wave_march_bin(sp.wave_dtheta), jr);
  const RowPass rp{o.sw.partitions,
                   s.wave_view_pass == 2,
                   s.wave_float_hit == 0 && sp.wave_hs_in < 0.3f && sp.wave_wind_speed > 0.1f,
                   s.wave_tmin,
                   sp.wave_wind_dir,
                   o.wave_deg2rad,
                   o.wave_pi};
  spectra_per_row(mf, rp, col);
  // Run-up trackers from each row's height and spectral peakedness; the routine itself skips
  // breaking rows and rows without waves.
  if (o.sw.setup) wave_runup_track_column(col);
  if (s.wave_bref_on == 1) {
    WaveGridVars::Work& grw = wave_grid.work;
    const View2<const int> bref_ij = grw.wave_bref_ij;
    const View3<real> bref_spec = wave_sys.work.wave_bref_spec;
    for (int j = 1; j <= mf.ny; ++j) wave_capture_bref(mf, bref_ij, grw.wave_nbref, bref_spec, col, j);
  }
  if (sp.wave_wind_speed >= 0.1f) smooth_hmod(mf, col);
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

WaveMarchFields wave_march_fields() {
  const WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  WaveResVars::State& rs = wave_res.state;
  WaveMarchFields mf;
  mf.nx = s.wave_ngx;
  mf.ny = s.wave_ngy;
  mf.nf = sp.wave_nfreq;
  mf.b1 = sp.wave_bin1;
  mf.b2 = sp.wave_ndir;
  mf.spec = sy.wave_spec;
  mf.spec_fwd = sy.wave_spec_fwd;
  mf.kcell = sy.wave_kcell;
  mf.act = sy.wave_act;
  mf.row_efreq = sy.wave_row_efreq;
  mf.energy = sy.wave_row_energy;
  mf.eprev = sy.wave_row_eprev;
  mf.row_hs = sy.wave_row_hs;
  mf.row_hmod = sy.wave_row_hmod;
  mf.row_dir = sy.wave_row_dir;
  mf.row_pdir = sy.wave_row_pdir;
  mf.row_freq = sy.wave_row_freq;
  mf.row_scale = sy.wave_row_scale;
  mf.row_dshift = sy.wave_row_dshift;
  mf.scratch = sy.wave_row_slope;
  mf.depw = wg.wave_depw;
  mf.node_h = wg.wave_node_h;
  mf.type = wg.wave_celltype;
  mf.dxw = wg.wave_dxw;
  mf.dyw = wg.wave_dyw;
  mf.col_dmin = wg.wave_col_dmin;
  mf.hs_fwd = rs.wave_hs_fwd;
  mf.per = rs.wave_per;
  mf.dir = rs.wave_dir;
  mf.ibrk = rs.wave_ibrk;
  mf.swell_hgt = rs.wave_swell_hgt;
  mf.swell_per = rs.wave_swell_per;
  mf.swell_dir = rs.wave_swell_dir;
  mf.sea_hgt = rs.wave_sea_hgt;
  mf.sea_per = rs.wave_sea_per;
  mf.sea_dir = rs.wave_sea_dir;
  mf.freq = sp.wave_freq;
  mf.dfreq = sp.wave_dfreq;
  mf.theta = sp.wave_theta;
  mf.sind = sp.wave_sind;
  mf.cosd = sp.wave_cosd;
  return mf;
}

void wave_inc_spectrum() {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  const WaveMarchFields mf = wave_march_fields();
  const int ny = mf.ny, nf = mf.nf, b1 = mf.b1, b2 = mf.b2;
  const View3<real> spec = mf.spec, spec_fwd = mf.spec_fwd;
  const View2<const real> spc_in = sp.wave_spc_in;
  const View1<const real> dfreq = mf.dfreq, row_scale = mf.row_scale, dshift = mf.row_dshift;
  const real dtheta = sp.wave_dtheta, hs_in = sp.wave_hs_in, dir_in = sp.wave_dir_in;
  s.wave_dx_step = mf.dxw(1);
  // The incident spectrum holds densities [m^2/(Hz rad)]; the march carries the variance of each
  // bin, so that a row's height is 4 sqrt(sum E).
  for (int k = b1; k <= b2; ++k)
    for (int q = 1; q <= nf; ++q) {
      const real e = spc_in(q, k) * dtheta * dfreq(q);
      for (int j = 1; j <= ny; ++j) {
        spec(j, q, k) = e * row_scale(j);
        spec_fwd(j, q, k) = spec(j, q, k);
      }
    }
  if (o.sw.nest_row_shift) {
    std::array<real, kWaveMaxDir + 1> row{};
    const View1<real> e(row.data(), 0, kWaveMaxDir + 1);
    for (int j = 1; j <= ny; ++j) {
      const real shift = dshift(j);
      if (std::fabs(shift) < 0.01f) continue;
      for (int q = 1; q <= nf; ++q) {
        for (int k = b1; k <= b2; ++k) e(k) = spec(j, q, k);
        wave_turn_bins(e, b1, b2, shift);
        for (int k = b1; k <= b2; ++k) {
          spec(j, q, k) = e(k);
          spec_fwd(j, q, k) = e(k);
        }
      }
    }
  }
  for (int j = 1; j <= ny; ++j) {
    mf.row_hs(j) = hs_in;
    mf.row_dir(j) = dir_in;
    mf.eprev(j) = (hs_in / 4.0f) * (hs_in / 4.0f);
  }
}

namespace {

// The marching step after column i on views (see wave_next_step); wind is the record's speed
// [m/s] and struct_col1 the first column with a run-up or transmission cell.
WaveStep next_step(const WaveMarchFields& mf, int i, bool& latch, real wind, int struct_col1) {
  const int ny = mf.ny, nx = mf.nx;
  const View2<const int> type = mf.type, ibrk = mf.ibrk;
  const View2<const real> depw = mf.depw;
  const View1<const real> dxw = mf.dxw, col_dmin = mf.col_dmin;
  int n = 1;
  bool single = latch;
  if (!single) {
    for (int j = 2; j <= ny - 1 && !single; ++j)
      if (type(i, j) != wave_cell::kBlocked && (depw(i, j) < kDry || ibrk(i, j) == 1)) single = true;
    latch = single;
  }
  if (!single) {
    if (!(i + 2 > nx || i + 2 >= struct_col1)) {
      // Deep water (25 m and more in every interior row) is stepped over and interpolated.
      for (int m = i + 2; m <= nx && m < struct_col1; ++m) {
        bool deep = true;
        for (int j = 2; j <= ny - 1 && deep; ++j) deep = type(m, j) != wave_cell::kBlocked && depw(m, j) >= 25.0f;
        if (!deep) break;
        ++n;
      }
    }
    if (n > 10 && wind >= 0.1f) n = 10;
    if (wind >= 10.0f) {
      // A strong wind grows the sea fast: short steps, single columns near the boundary and in
      // water shallower than 20 m.
      n = col_dmin(i) < 30.0f ? 2 : std::min(n, 3);
      if (col_dmin(i) < 20.0f || i < 20) n = 1;
    }
  }
  n = std::max(1, std::min(n, nx - i));
  real len = 0;
  for (int m = i; m <= i + n - 1; ++m) {
    if (len + dxw(m) > 250.0f && n >= 2) {
      // At most 250 m per step.
      if (m == i) return {1, dxw(i)};
      return {m - i, len};
    }
    len += dxw(m);
  }
  return {n, len};
}

// The columns of a step of `step` columns are interpolated linearly between the last finished
// column and the target: eprev and spec_fwd become the increments per column.
void step_increments(const WaveMarchFields& mf, int step) {
  const View3<real> spec = mf.spec, spec_fwd = mf.spec_fwd;
  const View1<real> energy = mf.energy, eprev = mf.eprev;
  const real inv = 1.0f / static_cast<real>(step);
  for (int j = 1; j <= mf.ny; ++j) {
    const real e0 = eprev(j);
    eprev(j) = (energy(j) - e0) * inv;
    energy(j) = e0;
  }
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q)
      for (int j = 1; j <= mf.ny; ++j) {
        const real e0 = spec_fwd(j, q, k);
        spec_fwd(j, q, k) = (spec(j, q, k) - e0) * inv;
        spec(j, q, k) = e0;
      }
}

// One interpolated column of a step: the increments added to the spectra and energies.
void step_advance(const WaveMarchFields& mf) {
  const View3<real> spec = mf.spec;
  const View3<const real> spec_fwd = mf.spec_fwd;
  const View1<real> energy = mf.energy;
  const View1<const real> eprev = mf.eprev;
  for (int j = 1; j <= mf.ny; ++j) energy(j) += eprev(j);
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q)
      for (int j = 1; j <= mf.ny; ++j) spec(j, q, k) += spec_fwd(j, q, k);
}

// The finished column becomes the start of the next step.
void step_keep(const WaveMarchFields& mf) {
  const View3<const real> spec = mf.spec;
  const View3<real> spec_fwd = mf.spec_fwd;
  const View1<const real> energy = mf.energy;
  const View1<real> eprev = mf.eprev;
  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q)
      for (int j = 1; j <= mf.ny; ++j) spec_fwd(j, q, k) = spec(j, q, k);
  for (int j = 1; j <= mf.ny; ++j) eprev(j) = energy(j);
}

}  // namespace

WaveStep wave_next_step(int i, bool& latch) {
  return next_step(wave_march_fields(), i, latch, wave_spc.state.wave_wind_speed, wave_wgrid.work.wave_struct_col1);
}

void wave_sweep(int first_irr) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  const WaveGridVars::Work& grw = wave_grid.work;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const WaveMarchFields mf = wave_march_fields();
  const int nx = mf.nx, ny = mf.ny;
  const View2<real> hs_fwd = mf.hs_fwd, per = mf.per, dir = mf.dir;
  const View2<real> eta = wave_grid.state.wave_eta;
  s.wave_tmin = 1.0f / mf.freq(mf.nf);
  const real tmin = s.wave_tmin;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      hs_fwd(i, j) = 0;
      per(i, j) = tmin;
      dir(i, j) = 0;
      eta(i, j) = 0;
    }
  wave_runup_sweep_start();  // the run-up height trackers start from the incident height
  s.wave_bwd_pass = false;
  wave_bwd_keep_types();
  const bool block = wg.wave_block_on == 1 && ny >= 9;
  bool latch = false;
  int c = 1, step = 1;
  for (;;) {
    wave_column(c, first_irr);
    // The column solve leaves the wind of its last cell as the record's.
    if (s.wave_view_pass > 1 && c >= 2 && sp.wave_wind_speed >= 3.0f)
      second_pass_limiter(mf, c, sp.wave_wind_speed, sp.wave_wind_dir);
    if (step == 1) growth_limits(mf, c, sp.wave_wind_speed >= 0.1f, o.sw.nest_spectra);
    if (block) block_cells(mf, c);
    first_row_check(mf);
    if (step >= 2) step_increments(mf, step);
    int jr = ny / 2;
    for (int col = c - step + 1; col <= c; ++col) {
      if (step >= 2) step_advance(mf);
      post_process(mf, col, jr);
    }
    step_keep(mf);
    const int i = c;
    if (i >= nx || (i >= nx / 2 && hs_fwd(i, jr) < 1e-15f)) break;  // last column, or the waves died out
    const WaveStep next = next_step(mf, i, latch, sp.wave_wind_speed, wg.wave_struct_col1);
    step = next.s;
    s.wave_dx_step = next.length;
    c = i + step;
    if (step >= 2)
      for (int j = 1; j <= ny; ++j) per(c - 1, j) = per(i, j);
  }
  if (s.wave_bref_on == 1 && grw.wave_nbref != 0) wave_march_backward();
}

}  // namespace tav
