#include "wave/wave_bwd.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "wave/wave_celltype.hpp"
#include "wave/wave_col.hpp"
#include "wave/wave_march.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_rs.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kNoEnergy = 1e-15f;  // energy of a row without waves [m^2]

// Mirrors the working grid along the march (column m <-> N + 1 - m), or mirrors it back: column
// widths, depths, node depths and currents, whose component along the march changes sign. The
// middle column of an odd count stays in place but its currents turn as well. Cell planes hold
// rows 1..ny, corner planes rows 1..ny+1. Self-inverse.
void mirror_fields(int nx, int ny) {
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  for (int m = 1; m <= nx / 2; ++m) std::swap(wg.wave_dxw(m), wg.wave_dxw(nx + 1 - m));
  auto mirror = [nx](int rows, std::initializer_list<Array2<real>*> moved, std::initializer_list<Array2<real>*> turned) {
    for (int r = 1; r <= rows; ++r) {
      for (int m = 1; m <= nx / 2; ++m) {
        const int o = nx + 1 - m;
        for (Array2<real>* a : moved) std::swap((*a)(m, r), (*a)(o, r));
        for (Array2<real>* a : turned) {
          const real t = (*a)(m, r);
          (*a)(m, r) = -(*a)(o, r);
          (*a)(o, r) = -t;
        }
      }
      if (nx % 2 == 1)
        for (Array2<real>* a : turned) (*a)((nx + 1) / 2, r) = -(*a)((nx + 1) / 2, r);
    }
  };
  mirror(ny, {&wg.wave_depw, &wg.wave_cur_v}, {&wg.wave_cur_u});
  mirror(ny + 1, {&wg.wave_node_h, &wg.wave_node_v}, {&wg.wave_node_u});
}

// Forward reflection cells in the other frame: column i <-> N + 1 - i, face angles turned.
void mirror_fref(int nx) {
  WaveGridVars::Work& grw = wave_grid.work;
  if (wave.state.wave_fref_on != 1) return;
  for (int e = 1; e <= grw.wave_nfref; ++e) {
    grw.wave_fref_ij(1, e) = nx + 1 - grw.wave_fref_ij(1, e);
    grw.wave_fref_ang(e) = -grw.wave_fref_ang(e);
  }
}

// Cell types of the mirrored grid from the types kept at the start of the sweep; `refl` marks the
// backward reflection cells (column-major, nx x ny).
void mirror_types(int nx, int ny, const std::vector<char>& refl) {
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const Array2<int>& t0 = wg.wave_type_start;
  for (int r = 1; r <= ny; ++r)
    for (int m = 1; m <= nx; ++m) {
      const int ahead = m < nx ? t0(m + 1, r) : 0;  // nothing lies beyond the last column
      const bool is_refl = refl[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(m - 1)] != 0;
      wg.wave_celltype(nx + 1 - m, r) = wave_bwd_type(t0(m, r), ahead, is_refl);
    }
  // The first and last rows of the mirrored grid are edges, not interior rows.
  for (int m = 1; m <= nx; ++m)
    for (int r : {1, ny})
      if (wg.wave_celltype(m, r) == wave_cell::kLateralOpen) wg.wave_celltype(m, r) = wave_cell::kLateral;
}

// Rows j of the reflection cells of unmirrored column m get their reflected spectrum, the
// captured spectrum turned by the face angle and scaled by the energy ratio rc^2, as the upwave
// spectrum of the column solve. Returns whether the column holds a reflection cell; `first`
// (per row, zero on entry and exit) takes the first list entry of each row.
bool reflected_source(int m, Array1<int>& first, std::vector<int>& rows) {
  const WaveVars::State& s = wave.state;
  WaveGridVars::Work& grw = wave_grid.work;
  rows.clear();
  for (int n = 1; n <= grw.wave_nbref; ++n) {
    if (grw.wave_bref_ij(1, n) != m) continue;
    const int j = grw.wave_bref_ij(2, n);
    if (j < 1 || j > s.wave_ngy || first(j) != 0) continue;
    first(j) = n;
    rows.push_back(j);
  }
  for (int j : rows) {
    wave_bwd_reflect_row(j, first(j));
    first(j) = 0;
  }
  return !rows.empty();
}

// Height, period and direction of the reflected waves of the solved column b (unmirrored m),
// with the energy capped so that forward and reflected waves together do not exceed the depth.
void reflected_results(int b, int m) {
  const WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveResVars::State& rs = wave_res.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int b1 = sp.wave_bin1, b2 = sp.wave_ndir, nf = sp.wave_nfreq;
  for (int j = 1; j <= s.wave_ngy; ++j) {
    real& e = sy.wave_row_energy(j);
    const real emax = wave_bwd_energy_cap(wg.wave_depw(b, j), rs.wave_hs_fwd(m, j));
    if (e > emax) {
      if (e > kNoEnergy) {
        const real f = emax / e;
        for (int k = b1; k <= b2; ++k)
          for (int q = 1; q <= nf; ++q) sy.wave_spec(j, q, k) *= f;
      }
      e = emax;
    }
    if (e < kNoEnergy) continue;
    rs.wave_hs_bwd(m, j) = 4.0f * std::sqrt(e);
    rs.wave_per_bwd(m, j) = sy.wave_row_freq(j) > 0.0f ? 1.0f / sy.wave_row_freq(j) : s.wave_tmin;
    real ssin = 0, scos = 0;
    for (int k = b1; k <= b2; ++k) {
      real a = 0;
      for (int q = 1; q <= nf; ++q) a += sy.wave_spec(j, q, k);
      sy.wave_act(j, k) = a;
      ssin += a * sp.wave_sind(k);
      scos += a * sp.wave_cosd(k);
    }
    const real th = (ssin == 0.0f && scos == 0.0f) ? 0.0f : std::atan2(ssin, scos) / o.wave_deg2rad;
    // Back to the unmirrored frame: a direction theta of the mirrored grid is 180 - theta.
    rs.wave_dir_bwd(m, j) = th < 0.0f ? -180.0f - th : 180.0f - th;
  }
}

}  // namespace

int wave_bwd_shift(real angle_deg, real dtheta) {
  const real x = 2.0f * angle_deg * (3.1415927f / 180.0f);
  const int q = static_cast<int>(x / dtheta);
  return x - static_cast<real>(q) * dtheta >= 0.5f ? q + 1 : q;
}

int wave_bwd_type(int t, int t_ahead, bool reflecting) {
  using namespace wave_cell;
  const bool keep = reflecting || (t_ahead >= kWet && t_ahead <= kDryAbove);
  switch (t) {
    case kWet: return keep ? kWet : kDryBehind;
    case kLateral: return kLateralOpen;
    case kLateralOpen: return keep ? kLateralOpen : kLateralAfterDry;
    case kDryBelow: return keep ? kDryBelow : kDryBehindBelow;
    case kDryAbove: return keep ? kDryAbove : kDryBehindAbove;
    case kDryBehindBelow: return kDryBelow;
    case kDryBehindAbove: return kDryAbove;
    case kDryBehind: return kWet;
    case kLateralAfterDry: return kLateralOpen;
    default: return t;  // land (0), outside (-1) and codes of 10 and above
  }
}

void wave_bwd_reflect_row(int j, int n) {
  const WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  const int b1 = sp.wave_bin1, b2 = sp.wave_ndir;
  const real rc2 = grw.wave_bref_rc(n) * grw.wave_bref_rc(n);
  const int shift = wave_bwd_shift(grw.wave_bref_ang(n), sp.wave_dtheta);
  for (int k = std::max(b1, b1 + shift); k <= std::min(b2, b2 + shift); ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q) sy.wave_spec(j, q, k - shift) = rc2 * sy.wave_bref_spec(n, q, k);
}

real wave_bwd_energy_cap(real d, real hf) { return std::max(0.0f, (d * d - hf * hf) / 16.0f); }

void wave_bwd_keep_types() {
  const WaveVars::State& s = wave.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (s.wave_bref_on != 1 || grw.wave_nbref == 0) return;
  for (int r = 1; r <= s.wave_ngy; ++r)
    for (int m = 1; m <= s.wave_ngx; ++m) wg.wave_type_start(m, r) = wg.wave_celltype(m, r);
}

void wave_march_backward() {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveSysVars::Work& sy = wave_sys.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = s.wave_ngx, ny = s.wave_ngy;
  s.wave_bwd_pass = true;
  s.wave_bwd_flag = true;
  for (const char* l : {" ", "*** Backward Reflection Calculation ***", " "}) wave_say_log(wave_free({l}));

  // Work storage of the pass: reflection marks of the cells, the first entry per row, the rows of
  // a column's reflection cells, and the edge node column the mirroring overwrites.
  std::vector<char> refl(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
  for (int n = 1; n <= grw.wave_nbref; ++n) {
    const int i = grw.wave_bref_ij(1, n), j = grw.wave_bref_ij(2, n);
    if (i >= 1 && i <= nx && j >= 1 && j <= ny)
      refl[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)] = 1;
  }
  Array1<int> first(std::max(ny, 1));
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(std::min(ny, kWaveMaxBref)));
  Array1<real> edge_nodes(ny + 1);
  for (int r = 1; r <= ny + 1; ++r) edge_nodes(r) = wg.wave_node_h(nx + 1, r);

  mirror_fields(nx, ny);
  mirror_types(nx, ny, refl);
  for (int r = 1; r <= ny + 1; ++r) wg.wave_node_h(nx + 1, r) = wg.wave_node_h(nx, r);
  mirror_fref(nx);

  for (int k = sp.wave_bin1; k <= sp.wave_ndir; ++k)
    for (int q = 1; q <= sp.wave_nfreq; ++q)
      for (int j = 1; j <= ny; ++j) sy.wave_spec(j, q, k) = 0.0f;
  const real wind = sp.wave_wind_speed;
  sp.wave_wind_speed = 0.0f;  // the reflected waves get no wind input
  s.wave_bref_on = 0;
  bool started = false;
  for (int b = 1; b <= nx; ++b) {
    const int m = nx + 1 - b;
    if ((b - 1) % 25 == 0) wave_say("Calc. Backward Reflection at " + std::to_string(b));
    const bool source = reflected_source(m, first, rows);
    // The march starts at the first column, counted from the far end, that holds a reflection cell.
    if (!source && !started) continue;
    started = true;
    wave_column(b, wg.wave_first_irr);
    reflected_results(b, m);
    if (wave.settings.sw.stresses) wave_radstress(m);
  }

  s.wave_bref_on = 1;
  s.wave_bwd_flag = false;
  sp.wave_wind_speed = wind;
  // The grid goes back to the forward frame for the outputs and stress gradients that follow.
  mirror_fref(nx);
  mirror_fields(nx, ny);
  for (int r = 1; r <= ny + 1; ++r) wg.wave_node_h(nx + 1, r) = edge_nodes(r);
  for (int r = 1; r <= ny; ++r)
    for (int m = 1; m <= nx; ++m) wg.wave_celltype(m, r) = wg.wave_type_start(m, r);
}

}  // namespace tav
