#include "wave/wave_col.hpp"

#include <algorithm>
#include <cmath>

#include "wave/wave_col_solve.hpp"
#include "wave/wave_col_vars.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_source.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

using Solver = int (*)(int, int, int, int);

// The solver of the option isolv; none for any other value (the upwave action is kept).
Solver column_solver(int isolv) {
  switch (isolv) {
    case 0:
      return &wave_solve_gsr;
    case 1:
      return &wave_adi_solve;
    case 2:
      return &wave_solve_gsm;
    default:
      return nullptr;
  }
}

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
  if (a <= 0) a = act(j, bin1);
  return p;
}

// Floor weight of a bin m bins from the peak on a side of n bins: the weights m / sum(m^2) of
// a linear rise add up to one over the side.
real spread(real a, int m, int n) {
  const real nn = static_cast<real>(n);
  return a * static_cast<real>(m) / (nn * (nn + 1.0f) * (2.0f * nn + 1.0f));
}

}  // namespace

void wave_col_types(View2<int> type, int i, int ngy) {
  if (i >= 2)
    for (int j = 1; j <= ngy; ++j)
      if (type(i, j) >= 8 && (type(i - 1, j) == 1 || type(i - 1, j) == 2)) type(i, j) = type(i - 1, j);
  if (type(i, 1) == 1) type(i, 1) = 2;
  if (type(i, ngy) == 1) type(i, ngy) = 2;
  if (type(i, 1) == 0)
    for (int j = 2; j <= ngy; ++j)
      if (type(i, j) != 0) {
        type(i, j) = 4;
        break;
      }
  if (type(i, ngy) == 0)
    for (int j = ngy - 1; j >= 1; --j)
      if (type(i, j) != 0) {
        type(i, j) = 5;
        break;
      }
}

void wave_col_shadow(View2<real> act, int j, int bin1, int ndir, real centre, bool below, bool above) {
  real a = 0;
  if (below) {
    const int p = peak_bin(act, j, bin1, ndir, a);
    if (p != bin1) {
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
    if (up_total(j) < 1e-5f) continue;
    real sum = 0;
    for (int b = bin1; b <= ndir; ++b) sum += act(j, b);
    const real q = sum / up_total(j);
    // Growth over one step is at most 50 % in deep water and none at the shore.
    const real g = 1.0f + 0.5f * std::tanh(depw(i, j) / 5.0f);
    if (q > g) {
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
    for (int b = 1; b <= kp; ++b) act(r, b) = static_cast<real>(b - 1) * act(r, kp + 1) / static_cast<real>(kp);
  } else if (kn > 0 && kp == 0) {
    const real s = act(r, kn - 1) / static_cast<real>(kn - ndir - 1);
    for (int b = kn; b <= ndir; ++b) act(r, b) = act(r, kn - 1) + static_cast<real>(b - kn + 1) * s;
  } else if (kn > 0 && kp > 0 && kn <= kp) {
    const real s = (act(r, kp + 1) - act(r, kn - 1)) / static_cast<real>(kp - kn + 2);
    for (int b = kn; b <= kp; ++b) act(r, b) = act(r, kn - 1) + static_cast<real>(b - kn + 1) * s;
  }
}

void wave_column(int i, int first_irr) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  wave_col_alloc();
  WaveColVars::Work& cw = wave_col.work;
  const int ngy = s.wave_ngy, nf = sp.wave_nfreq, b1 = sp.wave_bin1, b2 = sp.wave_ndir;
  const View2<real> act = sy.wave_act, sig_cur = sy.wave_sig_cur, sig_prev = sy.wave_sig_prev;
  const View2<real> up = cw.up_copy;
  const View1<real> up_total = cw.up_total;
  const View2<int> type = wg.wave_celltype;
  const View2<const real> depw = wg.wave_depw;
  const Solver solver = column_solver(o.isolv);
  const bool shadow = s.wave_bwd_flag != 1 && o.akap != 0.0f && i >= 2;
  const real centre = 0.5f * static_cast<real>(sp.wave_dir_regroup == 2 ? b2 : sp.wave_ndir_in);
  const bool limit_always = sp.wave_wind_speed >= 0.1f;

  for (int j = 1; j <= ngy; ++j) sy.wave_row_energy(j) = 0;
  for (int f = 1; f <= nf; ++f) {
    for (int b = b1; b <= b2; ++b)
      for (int j = 1; j <= ngy; ++j) {
        act(j, b) = 0;
        sig_prev(j, b) = -1.0f;
        sig_cur(j, b) = -1.0f;
      }
    wave_col_types(type, i, ngy);
    wave_col_segments(type, i, ngy, [&](int r1, int r2) {
      wave_kin_sigma(i, r1, r2, f);
      for (int b = b1; b <= b2; ++b)
        for (int j = r1; j <= r2; ++j)
          act(j, b) = sig_prev(j, b) >= 1e-10f ? sy.wave_spec(j, f, b) / sig_prev(j, b) : 1e-4f;
      if (shadow)
        for (int j = std::max(r1, 2); j <= std::min(r2, ngy - 1); ++j)
          if (type(i, j) == 1) wave_col_shadow(act, j, b1, b2, centre, type(i, j - 1) >= 6, type(i, j + 1) >= 6);
      for (int j = r1; j <= r2; ++j) {
        real sum = 1e-6f;
        for (int b = b1; b <= b2; ++b) {
          sum += act(j, b);
          up(j, b) = act(j, b);
        }
        up_total(j) = sum;
      }
      wave_kin_rows(i, r1, r2, sp.wave_freq(f));
      int n = 0;
      wave_sources(i, r1, r2, n, sp.wave_freq(f), sp.wave_dfreq(f), f, first_irr);
      const int status = solver != nullptr ? solver(i, r1, r2, n) : 0;
      if (limit_always || status > 0) wave_col_limit(act, up, up_total, depw, i, r1, r2, b1, b2);
      wave_col_smooth(act, up, depw, i, r1, r2, b1, b2);
    });
    for (int r = 1; r <= ngy; ++r) {
      wave_col_energy(act, sig_cur, r, b1, b2);
      for (int b = b1; b <= b2; ++b) {
        act(r, b) = std::max(0.0f, act(r, b));
        sy.wave_spec(r, f, b) = act(r, b);
        sy.wave_row_energy(r) += act(r, b);
      }
    }
  }
}

}  // namespace tav
