/*
 * Marches the wave spectrum across one grid column, frequency by frequency, overwriting the
 * spectra in place so that each column starts from what the last one left. For a frequency, the
 * cell types are first adjusted and the column is cut into row segments. In each segment, energy
 * is divided by the previous column's `wave_sig_prev` to give action, the strip system is
 * assembled and solved, and the result is limited and smoothed. Multiplying by `wave_sig_cur` then
 * restores energy over the whole column. The steps share the `wave_act` array, so their order
 * matters.
 */
#include "wave/wave_col.hpp"

#include <algorithm>
#include <cmath>

#include "base/array_view3.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_col_solve.hpp"
#include "wave/wave_col_vars.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_source.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Peak bin of row j (the first of the largest positive action; the first bin when none is
// positive) and its action.
int peak_bin(View2<const real> act, int j, int bin1, int ndir, real& a) {
  int p = bin1;
  a = 0;
  for (int b = bin1; b <= ndir; ++b)
    if (act(j, b) > a) {
      a = act(j, b);
      p = b;
    }
  // With no positive action, `a` becomes zero or negative, so the floors built from it are not
  // positive either.
  if (a <= 0) a = act(j, bin1);
  return p;
}

// Floor weight of a bin m bins from the peak on a side of n bins: the weights m / sum(m^2) of
// a linear rise add up to one over the side.
real spread(real a, int m, int n) {
  // For n = 4 the divisor is 4 * 5 * 9 = 180, so bin m gets a * m / 180, growing away from the
  // peak.
  const real nn = static_cast<real>(n);
  return a * static_cast<real>(m) / (nn * (nn + 1.0f) * (2.0f * nn + 1.0f));
}

}  // namespace

void wave_col_types(View2<int> type, int i, int ngy) {
  // Types 8 and 9 claim a dry cell at I - 1; where the previous column is typed wet or lateral,
  // its type is taken over instead.
  if (i >= 2)
    for (int j = 1; j <= ngy; ++j)
      if (type(i, j) >= wave_cell::kDryBehind &&
          (type(i - 1, j) == wave_cell::kWet || type(i - 1, j) == wave_cell::kLateral))
        type(i, j) = type(i - 1, j);
  if (type(i, 1) == wave_cell::kWet) type(i, 1) = wave_cell::kLateral;
  if (type(i, ngy) == wave_cell::kWet) type(i, ngy) = wave_cell::kLateral;
  if (type(i, 1) == wave_cell::kDry)
    for (int j = 2; j <= ngy; ++j)
      if (type(i, j) != wave_cell::kDry) {
        type(i, j) = wave_cell::kDryBelow;
        break;
      }
  // Runs after the search from row 1, so a lone wet cell between two dry edges ends as
  // `kDryAbove`.
  if (type(i, ngy) == wave_cell::kDry)
    for (int j = ngy - 1; j >= 1; --j)
      if (type(i, j) != wave_cell::kDry) {
        type(i, j) = wave_cell::kDryAbove;
        break;
      }
}

// Raises the action of a cell beside a shadowing neighbour to a floor on both sides of its peak,
// never lowering a bin. With both flags set, the second peak is searched in the spectrum the first
// block already raised.
void wave_col_shadow(View2<real> act, int j, int bin1, int ndir, real centre, bool below, bool above) {
  real a = 0;
  if (below) {
    const int p = peak_bin(act, j, bin1, ndir, a);
    // A peak in the first bin leaves no bins below it, and the side length p - 1 would be zero as
    // a divisor.
    if (p != bin1) {
      // The far side gets less the further the peak lies from the centre: p = 5 and centre = 8
      // give 100 a / 4 = 25 a.
      const real side = 100.0f * a / (std::fabs(static_cast<real>(p) - centre) + 1.0f);
      for (int b = bin1; b < p; ++b) act(j, b) = std::max(act(j, b), spread(150.0f * a, p - b, p - 1));
      for (int b = p; b <= ndir; ++b) act(j, b) = std::max(act(j, b), spread(side, b - p + 1, ndir - p + 1));
    }
  }
  if (above) {
    const int p = peak_bin(act, j, bin1, ndir, a);
    if (p != ndir) {
      const real side = 100.0f * a / (std::fabs(static_cast<real>(p) - centre) + 1.0f);
      for (int b = p + 1; b <= ndir; ++b) act(j, b) = std::max(act(j, b), spread(150.0f * a, b - p, ndir - p));
      for (int b = bin1; b <= p; ++b) act(j, b) = std::max(act(j, b), spread(side, p - b + 1, p - bin1 + 1));
    }
  }
}

void wave_col_limit(View2<real> act, View2<const real> up, View1<const real> up_total, View2<const real> depw, int i,
                    int r1, int r2, int bin1, int ndir) {
  for (int j = r1; j <= r2; ++j) {
    // Rows with almost no incoming action are left as solved, which also keeps the ratio below
    // from dividing by zero.
    if (up_total(j) < 1e-5f) continue;
    real sum = 0;
    for (int b = bin1; b <= ndir; ++b) sum += act(j, b);
    const real q = sum / up_total(j);
    // Growth over one step is at most 50 % in deep water and none at the shore.
    const real g = 1.0f + 0.5f * std::tanh(depw(i, j) / 5.0f);
    if (q > g) {
      // The incoming distribution is scaled, not the solved one, so the solved shape is dropped.
      // At 5 m depth g is about 1.38, and a ratio of 1.5 is cut to that.
      for (int b = bin1; b <= ndir; ++b) act(j, b) = up(j, b) * g;
    } else if (q < 0.0f) {
      for (int b = bin1; b <= ndir; ++b) act(j, b) = up(j, b);
    }
  }
}

void wave_col_smooth(View2<real> act, View2<real> copy, View2<const real> depw, int i, int r1, int r2, int bin1,
                     int ndir) {
  for (int j = r1; j <= r2; ++j)
    for (int b = bin1; b <= ndir; ++b) copy(j, b) = act(j, b);
  // Neighbours are read from `copy`, since row j - 1 of `act` is already smoothed. Depths 2, 4, 2
  // give weights of about 1/4, 1/2, 1/4; the added 1e-4 keeps the divisor positive over zero
  // depths.
  for (int j = r1 + 1; j <= r2 - 1; ++j) {
    const real hl = depw(i, j - 1), h = depw(i, j) + 1e-4f, hu = depw(i, j + 1);
    const real w = hl + h + hu;
    for (int b = bin1; b <= ndir; ++b) act(j, b) = (hl * copy(j - 1, b) + h * copy(j, b) + hu * copy(j + 1, b)) / w;
  }
  const real h1 = depw(i, r1), h1n = depw(i, r1 + 1) + 1e-4f;
  const real h2 = depw(i, r2), h2n = depw(i, r2 - 1) + 1e-4f;
  for (int b = bin1; b <= ndir; ++b) {
    act(r1, b) = (h1 * copy(r1, b) + h1n * copy(r1 + 1, b)) / (h1 + h1n);
    act(r2, b) = (h2 * copy(r2, b) + h2n * copy(r2 - 1, b)) / (h2 + h2n);
  }
}

// Turns action into energy and zeroes the bins with negative `sig`, then bridges the blocked range
// linearly from its travelling neighbours. Blocked bins at both ends of the range (kn > kp) stay
// zero.
void wave_col_energy(View2<real> act, View2<const real> sig, int r, int bin1, int ndir) {
  for (int b = bin1; b <= ndir; ++b) {
    act(r, b) *= sig(r, b);
    if (sig(r, b) < 0.0f) act(r, b) = 0;
  }
  if (ndir - bin1 < 1) return;
  int kn = 0, kp = 0;  // first blocked bin above a travelling one; last blocked bin below one
  for (int b = bin1; b < ndir; ++b)
    if (sig(r, b) * sig(r, b + 1) < 0.0f) {
      if (sig(r, b + 1) < 0.0f) kn = b + 1;
      else kp = b;
    }
  if (kp > 0 && kn == 0) {
    // Rises from zero at bin 1: kp = 4 and 8 in bin 5 give 0, 2, 4, 6.
    for (int b = 1; b <= kp; ++b) act(r, b) = static_cast<real>(b - 1) * act(r, kp + 1) / static_cast<real>(kp);
  } else if (kn > 0 && kp == 0) {
    // The slope is negative and reaches zero at the last bin: kn = 5, ndir = 8 and 8 in bin 4 give
    // 6, 4, 2, 0.
    const real s = act(r, kn - 1) / static_cast<real>(kn - ndir - 1);
    for (int b = kn; b <= ndir; ++b) act(r, b) = act(r, kn - 1) + static_cast<real>(b - kn + 1) * s;
  } else if (kn > 0 && kp > 0 && kn <= kp) {
    // Interpolates across an inner gap: kn = 4, kp = 6 with 8 in bin 3 and 4 in bin 7 give 7, 6,
    // 5.
    const real s = (act(r, kp + 1) - act(r, kn - 1)) / static_cast<real>(kp - kn + 2);
    for (int b = kn; b <= kp; ++b) act(r, b) = act(r, kn - 1) + static_cast<real>(b - kn + 1) * s;
  }
}

void wave_column(int i, int first_irr) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  wave_col_alloc();
  WaveColVars::Work& cw = wave_col.work;
  const int ngy = s.wave_ngy, nf = wave_spc.state.wave_nfreq, b1 = wave_spc.state.wave_bin1, b2 = wave_spc.state.wave_ndir;
  const View2<real> act = wave_sys.work.wave_act, sig_cur = wave_sys.work.wave_sig_cur, sig_prev = wave_sys.work.wave_sig_prev;
  const View2<real> up = cw.up_copy;
  const View1<real> up_total = cw.up_total;
  const View2<int> type = wave_wgrid.work.wave_celltype;
  const View2<const real> depw = wave_wgrid.work.wave_depw;
  const View3<real> spec = wave_sys.work.wave_spec;
  const View1<real> row_energy = wave_sys.work.wave_row_energy;
  const View1<const real> freq = wave_spc.state.wave_freq, dfreq = wave_spc.state.wave_dfreq;
  const bool solve = o.sw.col_solver_known;
  const WaveColSolver which = o.sw.col_solver;
  const bool shadow = !s.wave_bwd_flag && o.akap != 0.0f && i >= 2;
  const real centre = 0.5f * static_cast<real>(wave_spc.state.wave_bins_grouped ? b2 : wave_spc.state.wave_ndir_in);
  // Read once on entry, so a wind field that changes the speed within this column affects the
  // choice only from the next call.
  const bool limit_always = wave_spc.state.wave_wind_speed >= 0.1f;
  const WaveKin kin = wave_kin_bind();
  const WaveStrip strip = wave_strip_bind();
  const WaveColSystem sys = wave_col_system();
  // The wind the source terms hold: a wind field replaces it cell by cell, and the last cell's
  // carries over to the next strip and, after the column, to the march.
  WaveWind wind{wave_spc.state.wave_wind_speed, wave_spc.state.wave_wind_dir};

  for (int j = 1; j <= ngy; ++j) row_energy(j) = 0;
  for (int f = 1; f <= nf; ++f) {
    // Rows that no segment covers keep zero action and a negative `sig_cur`, so their stored
    // spectra are overwritten with zero below.
    for (int b = b1; b <= b2; ++b)
      for (int j = 1; j <= ngy; ++j) {
        act(j, b) = 0;
        sig_prev(j, b) = -1.0f;
        sig_cur(j, b) = -1.0f;
      }
    wave_col_types(type, i, ngy);
    wave_col_segments(type, i, ngy, [&](int r1, int r2) {
      wave_kin_sigma(kin, i, r1, r2, f, freq(f));
      // Bins whose `sig_prev` is too small or negative start from a small positive action instead
      // of a division.
      for (int b = b1; b <= b2; ++b)
        for (int j = r1; j <= r2; ++j)
          act(j, b) = sig_prev(j, b) >= 1e-10f ? spec(j, f, b) / sig_prev(j, b) : 1e-4f;
      if (shadow)
        for (int j = std::max(r1, 2); j <= std::min(r2, ngy - 1); ++j)
          if (type(i, j) == wave_cell::kWet)
            wave_col_shadow(act, j, b1, b2, centre, type(i, j - 1) >= wave_cell::kDryBehindBelow,
                            type(i, j + 1) >= wave_cell::kDryBehindBelow);
      // Copied after the shadow floors, so growth is measured against the raised spectrum; the
      // 1e-6 start keeps an empty row's total above zero.
      for (int j = r1; j <= r2; ++j) {
        real sum = 1e-6f;
        for (int b = b1; b <= b2; ++b) {
          sum += act(j, b);
          up(j, b) = act(j, b);
        }
        up_total(j) = sum;
      }
      wave_kin_rows(kin, i, r1, r2, freq(f));
      const int n = wave_assemble_strip(strip, i, r1, r2, freq(f), dfreq(f), f, first_irr, wind);
      wind = wave_strip_wind(strip, wind, i, r2);
      // Without a known solver the status is 0 and the action stays as it came in.
      const int status = solve ? wave_col_solve(which, sys, cw, i, r1, r2, n) : 0;
      if (limit_always || status > 0) wave_col_limit(act, up, up_total, depw, i, r1, r2, b1, b2);
      // `up` serves as scratch here and loses the incoming action, so the limiter must run first.
      wave_col_smooth(act, up, depw, i, r1, r2, b1, b2);
    });
    for (int r = 1; r <= ngy; ++r) {
      wave_col_energy(act, sig_cur, r, b1, b2);
      for (int b = b1; b <= b2; ++b) {
        // Negative energies are clipped before storing, so neither the next column nor the row
        // total receives them.
        act(r, b) = std::max(0.0f, act(r, b));
        spec(r, f, b) = act(r, b);
        row_energy(r) += act(r, b);
      }
    }
  }
  wave_spc.state.wave_wind_speed = wind.speed;
  wave_spc.state.wave_wind_dir = wind.dir;
}

}  // namespace tav
