#include "wave/wave_rs.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "wave/wave_vars.hpp"

namespace tav {

void wave_rs_column(int col, int dcol, int ngy, int nfreq, int bin1, int ndir, real grav, bool add,
                    View2<const real> dep, const Array3<real>& spec, const Array3<real>& kcell,
                    View1<const real> cosd, View1<const real> sind, View2<real> sxx, View2<real> sxy,
                    View2<real> syy) {
  if (ngy < 3) {
    // No interior row: the column carries no stress, and no row outside the grid is read.
    for (int j = 1; j <= ngy; ++j) sxx(col, j) = sxy(col, j) = syy(col, j) = 0.0f;
    return;
  }
  // n of every (frequency, direction) bin of a row. Without currents the wavenumber of a
  // frequency is the same in every direction bin, so n is evaluated once and reused while the
  // wavenumber repeats: the sums are unchanged, the sinh count drops by the bin count.
  std::array<real, kWaveMaxFreq * kWaveMaxDir> ntab{};
  auto nt = [&](int f, int b) -> real& { return ntab[static_cast<std::size_t>((b - 1) * kWaveMaxFreq + f - 1)]; };
  for (int j = 2; j <= ngy - 1; ++j) {
    const real d0 = dep(dcol, j);
    real rxx = 0.0f, ryy = 0.0f, rxy = 0.0f;
    if (d0 > 0.001f) {
      // Depth of the group-speed ratio: the mean over three rows smooths single-row steps, but
      // not where the rows around fall dry.
      const real dm = (dep(dcol, j - 1) + dep(dcol, j) + dep(dcol, j + 1)) / 3.0f;
      const real h = dm > 0.01f ? dm : d0;
      for (int f = 1; f <= nfreq; ++f) {
        real kprev = -1.0f, nprev = 0.0f;
        for (int b = bin1; b <= ndir; ++b) {
          const real k = kcell(j, f, b);
          if (k != kprev) {
            kprev = k;
            nprev = wave_rs_ratio(k * h);
          }
          nt(f, b) = nprev;
        }
      }
      // Longuet-Higgins and Stewart (1964): Sxx = E (n (1 + cos^2) - 1/2), Syy = E (n (1 + sin^2)
      // - 1/2), Sxy = E n cos sin per bin, summed over directions (outer) and frequencies (inner).
      for (int b = bin1; b <= ndir; ++b) {
        const real c = cosd(b), s = sind(b);
        const real cxx = 1.0f + c * c, cyy = 1.0f + s * s, cxy = c * s;
        for (int f = 1; f <= nfreq; ++f) {
          if (!(kcell(j, f, b) > 1e-10f)) continue;  // wavenumber not computed: no wave in the bin
          const real e = spec(j, f, b), n = nt(f, b);
          rxx += e * (n * cxx - 0.5f);
          ryy += e * (n * cyy - 0.5f);
          rxy += e * n * cxy;
        }
      }
      rxx *= grav;
      ryy *= grav;
      rxy *= grav;
    }
    if (add) {
      // Reflected waves travel against the march: their Sxy enters with the sign turned. A dry
      // cell keeps its forward value.
      sxx(col, j) += rxx;
      syy(col, j) += ryy;
      sxy(col, j) -= rxy;
    } else {
      sxx(col, j) = rxx;
      syy(col, j) = ryy;
      sxy(col, j) = rxy;
    }
  }
  for (View2<real> a : {sxx, sxy, syy}) {
    a(col, 1) = a(col, 2);
    a(col, ngy) = a(col, ngy - 1);
  }
}

void wave_radstress(int col) {
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const bool bwd = s.wave_bwd_flag;
  // The backward pass mirrors the depth plane along the march; the spectrum belongs to the cell
  // of the unmirrored column `col`.
  const int dcol = bwd ? s.wave_ngx + 1 - col : col;
  wave_rs_column(col, dcol, s.wave_ngy, sp.wave_nfreq, sp.wave_bin1, sp.wave_ndir, wave.settings.wave_grav, bwd,
                 wg.wave_depw, sy.wave_spec, sy.wave_kcell, sp.wave_cosd, sp.wave_sind, rs.wave_sxx, rs.wave_sxy,
                 rs.wave_syy);
}

void wave_force_gradients(int n, int m, View1<const real> dx, View1<const real> dy, View2<const real> sxx,
                          View2<const real> sxy, View2<const real> syy, View2<real> dsxx_dx, View2<real> dsxy_dx,
                          View2<real> dsxy_dy, View2<real> dsyy_dy) {
  // Along the march: second-order one-sided differences at the first and last column, central
  // differences over the distance between the neighbouring centres inside.
  const real a1 = 1.0f / (dx(1) + dx(2)), an = 1.0f / (dx(n - 1) + dx(n));
  for (int j = 2; j <= m - 1; ++j) {
    dsxx_dx(1, j) = (-3.0f * sxx(1, j) + 4.0f * sxx(2, j) - sxx(3, j)) * a1;
    dsxy_dx(1, j) = (-3.0f * sxy(1, j) + 4.0f * sxy(2, j) - sxy(3, j)) * a1;
    for (int i = 2; i <= n - 1; ++i) {
      const real dist = 0.5f * dx(i - 1) + dx(i) + 0.5f * dx(i + 1);
      dsxx_dx(i, j) = (sxx(i + 1, j) - sxx(i - 1, j)) / dist;
      dsxy_dx(i, j) = (sxy(i + 1, j) - sxy(i - 1, j)) / dist;
    }
    dsxx_dx(n, j) = (3.0f * sxx(n, j) - 4.0f * sxx(n - 1, j) + sxx(n - 2, j)) * an;
    dsxy_dx(n, j) = (3.0f * sxy(n, j) - 4.0f * sxy(n - 1, j) + sxy(n - 2, j)) * an;
    // Across the march.
    const real dist = 0.5f * dy(j - 1) + dy(j) + 0.5f * dy(j + 1);
    for (int i = 1; i <= n; ++i) {
      dsxy_dy(i, j) = (sxy(i, j + 1) - sxy(i, j - 1)) / dist;
      dsyy_dy(i, j) = (syy(i, j + 1) - syy(i, j - 1)) / dist;
    }
  }
  // The edge rows have no neighbour across: they take the derivatives of the row inside.
  for (View2<real> a : {dsxx_dx, dsxy_dx, dsxy_dy, dsyy_dy})
    for (int i = 1; i <= n; ++i) {
      a(i, 1) = a(i, 2);
      a(i, m) = a(i, m - 1);
    }
}

namespace {

template <bool Add>
void force_cells(int n, int m, View1<const real> dx, View1<const real> dy, View2<const real> dep,
                 View2<const real> dsxx_dx, View2<const real> dsxy_dx, View2<const real> dsxy_dy,
                 View2<const real> dsyy_dy, View2<real> fx, View2<real> fy) {
  for (int j = 1; j <= m; ++j) {
    const int jm = std::max(j - 1, 1), jp = std::min(j + 1, m);
    for (int i = 1; i <= n; ++i) {
      real ex = 0.0f, ey = 0.0f;
      if (dep(i, j) >= 0.01f) {
        ex = -(dsxx_dx(i, j) + dsxy_dy(i, j));
        ey = -(dsxy_dx(i, j) + dsyy_dy(i, j));
        // Beside land the gradients span the shoreline step and are not a force on the water:
        // the magnitude is capped, the more the more land cells touch the cell. At an edge the
        // clamped neighbour is the cell itself, which is wet.
        const int im = std::max(i - 1, 1), ip = std::min(i + 1, n);
        int k = (dep(ip, j) <= 0.0f) + (dep(im, j) <= 0.0f) + (dep(i, jp) <= 0.0f) + (dep(i, jm) <= 0.0f);
        if (k == 0)
          k = (dep(ip, jp) <= 0.0f) + (dep(im, jp) <= 0.0f) + (dep(ip, jm) <= 0.0f) + (dep(im, jm) <= 0.0f);
        if (k >= 1) {
          const real lim = 0.0005f * std::sqrt(dx(i) * dx(i) + dy(j) * dy(j)) / static_cast<real>(k);
          const real r = lim / std::sqrt(ex * ex + 1e-10f + ey * ey);
          if (r < 1.0f) {
            ex *= r;
            ey *= r;
          }
        }
      }
      if constexpr (Add) {
        fx(i, j) += ex;
        fy(i, j) += ey;
      } else {
        fx(i, j) = ex;
        fy(i, j) = ey;
      }
    }
  }
}

}  // namespace

void wave_force_cells(int n, int m, bool add, View1<const real> dx, View1<const real> dy, View2<const real> dep,
                      View2<const real> dsxx_dx, View2<const real> dsxy_dx, View2<const real> dsxy_dy,
                      View2<const real> dsyy_dy, View2<real> fx, View2<real> fy) {
  if (add)
    force_cells<true>(n, m, dx, dy, dep, dsxx_dx, dsxy_dx, dsxy_dy, dsyy_dy, fx, fy);
  else
    force_cells<false>(n, m, dx, dy, dep, dsxx_dx, dsxy_dx, dsxy_dy, dsyy_dy, fx, fy);
}

void wave_force_turn(int n, int m, View2<real> fx, View2<real> fy) {
  // Cell (i, j) trades places with (n+1-i, m+1-j); each pair is visited once, a centre cell of
  // odd counts only changes sign.
  for (View2<real> f : {fx, fy})
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= n; ++i) {
        const int i2 = n + 1 - i, j2 = m + 1 - j;
        if (j > j2 || (j == j2 && i > i2)) continue;
        const real a = f(i, j);
        f(i, j) = -f(i2, j2);
        f(i2, j2) = -a;
      }
}

void wave_force() {
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int n = s.wave_ngx, m = s.wave_ngy;
  const bool view2 = s.wave_view_pass == 2;
  if (n < 3 || m < 3) {
    // Too few columns or rows for the three-point differences: no forcing from this view (no
    // cell outside the grid is read).
    if (!view2) {
      const View2<real> strx = rs.wave_strx, stry = rs.wave_stry;
      for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= n; ++i) strx(i, j) = stry(i, j) = 0.0f;
    }
  } else {
    wave_force_gradients(n, m, wg.wave_dxw, wg.wave_dyw, rs.wave_sxx, rs.wave_sxy, rs.wave_syy, rs.wave_dsxx_dx,
                         rs.wave_dsxy_dx, rs.wave_dsxy_dy, rs.wave_dsyy_dy);
    // The second view adds its forcing to that of the first, already turned into its frame.
    wave_force_cells(n, m, view2, wg.wave_dxw, wg.wave_dyw, wg.wave_depw, rs.wave_dsxx_dx, rs.wave_dsxy_dx,
                     rs.wave_dsxy_dy, rs.wave_dsyy_dy, rs.wave_strx, rs.wave_stry);
  }
  if (s.wave_view_pass == 1) wave_force_turn(n, m, rs.wave_strx, rs.wave_stry);
}

}  // namespace tav
