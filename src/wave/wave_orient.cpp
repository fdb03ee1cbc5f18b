/*
 * Picks the side of the input grid from which the waves are marched and brings depths, cell sizes,
 * wind and incident spectrum into that orientation. wave_orient_choose stores the choice as imod,
 * the index of the origin corner from 0 to 3, and wave_working_grid then builds the working arrays
 * from it, so it has to run second. wave_rotate_bins is independent of imod and shifts the
 * incident spectrum in place along its direction bins.
 */
#include "wave/wave_orient.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "wave/wave_celltype.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

const char* const kOrigin[4] = {"*** Set Local Lower-Left Corner as Origin", "*** Set Local Lower-Right Corner as Origin",
                                "*** Set Local Upper-Right Corner as Origin", "*** Set Local Upper-Left Corner as Origin"};

// Mean of the positive depths of a line of input cells; 10 m when none is wet.
template <class F>
real mean_positive(int n, F depth) {
  real sum = 0;
  int count = 0;
  for (int k = 1; k <= n; ++k)
    if (depth(k) > 0.0f) {
      sum += depth(k);
      ++count;
    }
  // The 10 m fallback also keeps the result above zero, so the depth ratio in wave_orient_choose
  // never divides by zero.
  return count > 0 ? sum / static_cast<real>(count) : 10.0f;
}

// A side boundary becomes the seaward one: the half of the spectrum that travels into the grid
// from that side moves onto the bins of the new marching direction, scaled by the shoaling
// factor g of the side's depth. `up` moves the lower half up (the wind came from the left).
void turn_half(bool up, real g) {
  WaveSpecVars::State& sp = wave_spc.state;
  // With 35 bins m is 18: bins 1 to 17 pair with 19 to 35 and the middle bin 18 has no partner, so
  // it is cleared. With 36 bins 18 pairs with 36. The target half is overwritten, not added to.
  const int m = (sp.wave_ndir + 1) / 2;
  for (int i = 1; i <= sp.wave_nfreq; ++i) {
    for (int d = 1; d <= m - 1; ++d) {
      const int from = up ? d : d + m, to = up ? d + m : d;
      sp.wave_spc_in(i, to) = g * sp.wave_spc_in(i, from);
      sp.wave_spc_in(i, from) = 0;
    }
    const int from = up ? m : 2 * m, to = up ? 2 * m : m;
    if (sp.wave_ndir == 2 * m) {
      sp.wave_spc_in(i, to) = g * sp.wave_spc_in(i, from);
      sp.wave_spc_in(i, from) = 0;
    } else {
      sp.wave_spc_in(i, m) = 0;
    }
  }
}

}  // namespace

void wave_orient_choose() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  if (s.wave_view_pass == 2) {
    s.imod = 2;
    return;
  }
  if (s.wave_view_pass == 1) {
    s.imod = 0;
    return;
  }
  // Lifts a nearly calm parent spectrum above the 0.01 test below, so a nested run is not switched
  // to kWindSea.
  if (o.sw.nest_parent && sp.wave_hs_in < 0.01f) sp.wave_hs_in = 0.02f;
  // With weaker wind imod keeps the value it had on entry.
  if (sp.wave_wind_speed >= 0.1f) {
    if (sp.wave_hs_in < 0.01f) s.wave_prop_cur = WaveProp::kWindSea;
    if (s.wave_prop_cur == WaveProp::kWindSea) {
      real w = sp.wave_wind_dir;
      if (w > 180.0f) w -= 360.0f;
      if (w < -180.0f) w += 360.0f;
      const int ni = gr.ni, nj = gr.nj;
      const real d1 = mean_positive(nj, [&](int j) { return gr.wave_dep_in(1, j); });
      // Exactly 45 degrees stays with imod 0, and exactly 135 falls through to imod 2, because the
      // side test is strict.
      if (std::fabs(w) <= 45.0f) {
        s.imod = 0;
      } else if (std::fabs(w - 90.0f) < 45.0f || std::fabs(w + 90.0f) < 45.0f) {
        const bool right = std::fabs(w - 90.0f) < 45.0f;
        s.imod = right ? 1 : 3;
        // Makes the wind relative to the new marching direction: 100 becomes 10 for the right
        // side, -80 becomes 10 for the left.
        w += right ? -90.0f : 90.0f;
        const int row = right ? 1 : nj;
        const real db = mean_positive(ni, [&](int i) { return gr.wave_dep_in(i, row); });
        // The cap at 1 means a deeper side never amplifies: depths of 4 m against 16 m give 0.5.
        turn_half(!right, std::min(1.0f, std::sqrt(db / d1)));  // Green's-law shoaling of the side's waves
        sp.wave_hs_in = wave_spc_height();
      } else {
        s.imod = 2;
        // Turns by half a circle and stays within 180 degrees: 170 becomes -10, -170 becomes 10.
        if (w < 0.0f) w += 360.0f;
        w -= 180.0f;
        sp.wave_spc_in.fill(0);
        sp.wave_hs_in = 0;
      }
      sp.wave_wind_dir = w;
      wave_say(wave_free({kOrigin[s.imod]}));
      if (s.imod != 0) wave_say(wave_free({"Original 4*sqrt(E) =", sp.wave_hs_in, "m"}));
    }
  }
  wave_say("");
}

void wave_working_grid() {
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int ni = gr.ni, nj = gr.nj, m = s.imod;
  const int nx = m % 2 == 1 ? nj : ni, ny = m % 2 == 1 ? ni : nj;
  wave_size_working(nx, ny);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      // Working cell (1, 1) is input cell (1, 1), (ni, 1), (ni, nj) or (1, nj) for m = 0 to 3; the
      // cell sizes below must follow the same mapping.
      int iw = i, jw = j;
      if (m == 1) { iw = j; jw = ni + 1 - i; }
      if (m == 2) { iw = ni + 1 - i; jw = nj + 1 - j; }
      if (m == 3) { iw = nj + 1 - j; jw = i; }
      wg.wave_depw(iw, jw) = gr.wave_dep_in(i, j) + sp.wave_swl;
      wg.wave_celltype(iw, jw) = wave_cell::kWet;
    }
  for (int k = 1; k <= nx; ++k)
    wg.wave_dxw(k) = m == 0 ? gr.wave_dx(k) : m == 1 ? gr.wave_dy(k) : m == 2 ? gr.wave_dx(ni + 1 - k) : gr.wave_dy(nj + 1 - k);
  for (int k = 1; k <= ny; ++k)
    wg.wave_dyw(k) = m == 0 ? gr.wave_dy(k) : m == 1 ? gr.wave_dx(ni + 1 - k) : m == 2 ? gr.wave_dy(nj + 1 - k) : gr.wave_dx(k);
  // From here on gr.ni and gr.nj are the working sizes; the loops above rely on the local copies.
  if (m % 2 == 1) std::swap(gr.ni, gr.nj);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      if (wg.wave_depw(i, j) <= -0.01f) wg.wave_depw(i, j) = -2.0002f;  // land
}

void wave_rotate_bins(real bins) {
  WaveSpecVars::State& sp = wave_spc.state;
  const int lo = sp.wave_bin1, hi = sp.wave_ndir;
  // The cast truncates toward zero, so the remainder keeps the sign: -2.3 splits into -2 and -0.3.
  const int k = static_cast<int>(bins);
  const real r = bins - static_cast<real>(k);
  real e[kWaveMaxDir + 1];
  for (int i = 1; i <= sp.wave_nfreq; ++i) {
    if (k != 0) {
      for (int d = lo; d <= hi; ++d) e[d] = 0;
      // Energy pushed past an end collects in the end bin, so the whole-bin shift keeps the sum.
      for (int d = lo; d <= hi; ++d) e[std::clamp(d + k, lo, hi)] += sp.wave_spc_in(i, d);
      for (int d = lo; d <= hi; ++d) sp.wave_spc_in(i, d) = e[d];
    }
    if (std::fabs(r) >= 0.01f) {
      // The copy is needed because each bin reads a neighbour that may already be rewritten. For r
      // = 0.3 a bin keeps 0.7 of its own and takes 0.3 from the bin below.
      for (int d = lo; d <= hi; ++d) e[d] = sp.wave_spc_in(i, d);
      const real a = std::fabs(r);
      for (int d = lo; d <= hi; ++d) {
        const int nb = r > 0.0f ? d - 1 : d + 1;  // the neighbour whose share moves in
        sp.wave_spc_in(i, d) = (1.0f - a) * e[d] + (nb >= lo && nb <= hi ? a * e[nb] : 0.0f);
      }
    }
  }
}

}  // namespace tav
