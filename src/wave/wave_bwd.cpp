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

// Swaps the columns m and N + 1 - m of rows 1..rows of each plane in `moved`, and swaps them
// with a change of sign in each plane in `turned` (whose middle column of an odd count turns
// sign as well).
void mirror_planes(int nx, int rows, std::initializer_list<View2<real>> moved, std::initializer_list<View2<real>> turned) {
  for (int r = 1; r <= rows; ++r) {
    for (int m = 1; m <= nx / 2; ++m) {
      const int o = nx + 1 - m;
      for (const View2<real>& a : moved) std::swap(a(m, r), a(o, r));
      for (const View2<real>& a : turned) {
        const real t = a(m, r);
        a(m, r) = -a(o, r);
        a(o, r) = -t;
      }
    }
    if (nx % 2 == 1)
      for (const View2<real>& a : turned) a((nx + 1) / 2, r) = -a((nx + 1) / 2, r);
  }
}

// Mirrors the working grid along the march (column m <-> N + 1 - m), or mirrors it back: column
// widths, depths, node depths and currents, whose component along the march changes sign. The
// middle column of an odd count stays in place but its currents turn as well. Cell planes hold
// rows 1..ny, corner planes rows 1..ny+1. Self-inverse.
void mirror_fields(int nx, int ny) {
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const View1<real> dxw = wg.wave_dxw;
  for (int m = 1; m <= nx / 2; ++m) std::swap(dxw(m), dxw(nx + 1 - m));
  mirror_planes(nx, ny, {wg.wave_depw, wg.wave_cur_v}, {wg.wave_cur_u});
  mirror_planes(nx, ny + 1, {wg.wave_node_h, wg.wave_node_v}, {wg.wave_node_u});
}

// Forward reflection cells in the other frame: column i <-> N + 1 - i, face angles turned.
void mirror_fref(int nx) {
  WaveGridVars::Work& grw = wave_grid.work;
  if (wave.state.wave_fref_on != 1) return;
  const View2<int> ij = grw.wave_fref_ij;
  const View1<real> ang = grw.wave_fref_ang;
  const int n = grw.wave_nfref;
  for (int e = 1; e <= n; ++e) {
    ij(1, e) = nx + 1 - ij(1, e);
    ang(e) = -ang(e);
  }
}

// Cell types of the mirrored grid from the types t0 kept at the start of the sweep; `refl` marks
// the backward reflection cells (column-major, nx x ny).
void mirror_types(View2<int> type, View2<const int> t0, int nx, int ny, const std::vector<char>& refl) {
  for (int r = 1; r <= ny; ++r)
    for (int m = 1; m <= nx; ++m) {
      const int ahead = m < nx ? t0(m + 1, r) : 0;  // nothing lies beyond the last column
      const bool is_refl = refl[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(m - 1)] != 0;
      type(nx + 1 - m, r) = wave_bwd_type(t0(m, r), ahead, is_refl);
    }
  // The first and last rows of the mirrored grid are edges, not interior rows.
  for (int m = 1; m <= nx; ++m)
    for (int r : {1, ny})
      if (type(m, r) == wave_cell::kLateralOpen) type(m, r) = wave_cell::kLateral;
}

// The backward reflection list and the spectra captured at its cells.
struct BrefList {
  int n;                     // entries
  View2<const int> ij;       // (I, J) of each entry
  View1<const real> rc, ang; // reflection coefficient [-] and face angle [deg]
  View3<const real> spec;    // captured spectrum (entry, frequency, bin) [m^2 per bin]
};

BrefList bref_bind() {
  const WaveGridVars::Work& grw = wave_grid.work;
  return {grw.wave_nbref, grw.wave_bref_ij, grw.wave_bref_rc, grw.wave_bref_ang, wave_sys.work.wave_bref_spec};
}

// Row j takes the spectrum captured at entry n, turned by the face angle and scaled by rc^2.
void reflect_row(const WaveMarchFields& mf, const BrefList& bl, real dtheta, int j, int n) {
  const int b1 = mf.b1, b2 = mf.b2;
  const real rc2 = bl.rc(n) * bl.rc(n);
  const int shift = wave_bwd_shift(bl.ang(n), dtheta);
  for (int k = std::max(b1, b1 + shift); k <= std::min(b2, b2 + shift); ++k)
    for (int q = 1; q <= mf.nf; ++q) mf.spec(j, q, k - shift) = rc2 * bl.spec(n, q, k);
}

// Rows j of the reflection cells of unmirrored column m get their reflected spectrum, the
// captured spectrum turned by the face angle and scaled by the energy ratio rc^2, as the upwave
// spectrum of the column solve. Returns whether the column holds a reflection cell; `first`
// (per row, zero on entry and exit) takes the first list entry of each row.
bool reflected_source(const WaveMarchFields& mf, const BrefList& bl, real dtheta, int m, View1<int> first,
                      std::vector<int>& rows) {
  rows.clear();
  for (int n = 1; n <= bl.n; ++n) {
    if (bl.ij(1, n) != m) continue;
    const int j = bl.ij(2, n);
    if (j < 1 || j > mf.ny || first(j) != 0) continue;
    first(j) = n;
    rows.push_back(j);
  }
  for (int j : rows) {
    reflect_row(mf, bl, dtheta, j, first(j));
    first(j) = 0;
  }
  return !rows.empty();
}

// The result planes of the reflected waves.
struct BwdResults {
  View2<real> hs, per, dir;  // height [m], period [s], direction [deg]
};

// Height, period and direction of the reflected waves of the solved column b (unmirrored m),
// with the energy capped so that forward and reflected waves together do not exceed the depth;
// tmin is the period of a row without a peak [s].
void reflected_results(const WaveMarchFields& mf, const BwdResults& out, int b, int m, real tmin, real deg2rad) {
  const int b1 = mf.b1, b2 = mf.b2, nf = mf.nf;
  const View3<real> spec = mf.spec;
  const View2<real> act = mf.act;
  const View1<real> energy = mf.energy;
  const View1<const real> row_freq = mf.row_freq, sind = mf.sind, cosd = mf.cosd;
  const View2<const real> depw = mf.depw, hs_fwd = mf.hs_fwd;
  for (int j = 1; j <= mf.ny; ++j) {
    real& e = energy(j);
    const real emax = wave_bwd_energy_cap(depw(b, j), hs_fwd(m, j));
    if (e > emax) {
      if (e > kNoEnergy) {
        const real f = emax / e;
        for (int k = b1; k <= b2; ++k)
          for (int q = 1; q <= nf; ++q) spec(j, q, k) *= f;
      }
      e = emax;
    }
    if (e < kNoEnergy) continue;
    out.hs(m, j) = 4.0f * std::sqrt(e);
    out.per(m, j) = row_freq(j) > 0.0f ? 1.0f / row_freq(j) : tmin;
    real ssin = 0, scos = 0;
    for (int k = b1; k <= b2; ++k) {
      real a = 0;
      for (int q = 1; q <= nf; ++q) a += spec(j, q, k);
      act(j, k) = a;
      ssin += a * sind(k);
      scos += a * cosd(k);
    }
    const real th = (ssin == 0.0f && scos == 0.0f) ? 0.0f : std::atan2(ssin, scos) / deg2rad;
    // Back to the unmirrored frame: a direction theta of the mirrored grid is 180 - theta.
    out.dir(m, j) = th < 0.0f ? -180.0f - th : 180.0f - th;
  }
}

// Copies the cell types of rows 1..ny, columns 1..nx.
void copy_types(View2<int> to, View2<const int> from, int nx, int ny) {
  for (int r = 1; r <= ny; ++r)
    for (int m = 1; m <= nx; ++m) to(m, r) = from(m, r);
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

void wave_bwd_reflect_row(int j, int n) { reflect_row(wave_march_fields(), bref_bind(), wave_spc.state.wave_dtheta, j, n); }

real wave_bwd_energy_cap(real d, real hf) { return std::max(0.0f, (d * d - hf * hf) / 16.0f); }

void wave_bwd_keep_types() {
  const WaveVars::State& s = wave.state;
  const WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  if (s.wave_bref_on != 1 || grw.wave_nbref == 0) return;
  copy_types(wg.wave_type_start, wg.wave_celltype, s.wave_ngx, s.wave_ngy);
}

void wave_march_backward() {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  WaveResVars::State& rs = wave_res.state;
  const WaveMarchFields mf = wave_march_fields();
  const BrefList bl = bref_bind();
  const BwdResults out{rs.wave_hs_bwd, rs.wave_per_bwd, rs.wave_dir_bwd};
  const View2<real> node_h = mf.node_h;
  const View3<real> spec = mf.spec;
  const int nx = mf.nx, ny = mf.ny;
  const real dtheta = sp.wave_dtheta, deg2rad = wave.settings.wave_deg2rad;
  const bool stresses = wave.settings.sw.stresses;
  s.wave_bwd_pass = true;
  s.wave_bwd_flag = true;
  for (const char* l : {" ", "*** Backward Reflection Calculation ***", " "}) wave_say_log(wave_free({l}));

  // Work storage of the pass: reflection marks of the cells, the first entry per row, the rows of
  // a column's reflection cells, and the edge node column the mirroring overwrites.
  std::vector<char> refl(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
  for (int n = 1; n <= bl.n; ++n) {
    const int i = bl.ij(1, n), j = bl.ij(2, n);
    if (i >= 1 && i <= nx && j >= 1 && j <= ny)
      refl[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)] = 1;
  }
  Array1<int> first(std::max(ny, 1));
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(std::min(ny, kWaveMaxBref)));
  Array1<real> edge_nodes(ny + 1);
  for (int r = 1; r <= ny + 1; ++r) edge_nodes(r) = node_h(nx + 1, r);

  mirror_fields(nx, ny);
  mirror_types(mf.type, wg.wave_type_start, nx, ny, refl);
  for (int r = 1; r <= ny + 1; ++r) node_h(nx + 1, r) = node_h(nx, r);
  mirror_fref(nx);

  for (int k = mf.b1; k <= mf.b2; ++k)
    for (int q = 1; q <= mf.nf; ++q)
      for (int j = 1; j <= ny; ++j) spec(j, q, k) = 0.0f;
  const real wind = sp.wave_wind_speed;
  sp.wave_wind_speed = 0.0f;  // the reflected waves get no wind input
  s.wave_bref_on = 0;
  bool started = false;
  for (int b = 1; b <= nx; ++b) {
    const int m = nx + 1 - b;
    if ((b - 1) % 25 == 0) wave_say("Calc. Backward Reflection at " + std::to_string(b));
    const bool source = reflected_source(mf, bl, dtheta, m, first, rows);
    // The march starts at the first column, counted from the far end, that holds a reflection cell.
    if (!source && !started) continue;
    started = true;
    wave_column(b, wg.wave_first_irr);
    reflected_results(mf, out, b, m, s.wave_tmin, deg2rad);
    if (stresses) wave_radstress(m);
  }

  s.wave_bref_on = 1;
  s.wave_bwd_flag = false;
  sp.wave_wind_speed = wind;
  // The grid goes back to the forward frame for the outputs and stress gradients that follow.
  mirror_fref(nx);
  mirror_fields(nx, ny);
  for (int r = 1; r <= ny + 1; ++r) node_h(nx + 1, r) = edge_nodes(r);
  copy_types(mf.type, wg.wave_type_start, nx, ny);
}

}  // namespace tav
