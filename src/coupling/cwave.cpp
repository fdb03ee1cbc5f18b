#include "coupling/cwave.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/wave_forcing.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "wave/wave_break.hpp"
#include "wave/wave_disp.hpp"

namespace tav {

CwaveVars cwave;

namespace {

using S = CwaveVars::Settings;

constexpr real kDegToRad = 0.017453292f;
constexpr real kTwoPi = 6.2831855f;
// Wavelength of a cell without waves [m]: any positive length keeps the phase speed finite.
constexpr real kCalmLength = 10.0f;

struct CwaveCard {
  std::array<std::string_view, 3> names;
  real S::*member;
  std::string_view unit;
  CardRange range;  // values that make sense
};
// A height of zero means calm water; no sea or swell wave is higher than 30 m. A period of zero
// or below has no frequency, so every wavelength would be undefined; beyond 100 s (far past swell)
// the first guess of the dispersion solver loses its single-precision digits on shallow cells
// and the wavenumber comes out as no number.
constexpr CwaveCard kCards[] = {
    {{"CONSTANT_WAVE_HEIGHT", "WAVE_HEIGHT_CONSTANT", "SIGNIFICANT_WAVE_HEIGHT_CONSTANT"}, &S::hgt, "m",
     CardRange{0.0f, 30.0f}},
    {{"CONSTANT_WAVE_PERIOD", "WAVE_PERIOD_CONSTANT", "PEAK_WAVE_PERIOD_CONSTANT"}, &S::per, "s",
     CardRange{0.0f, 100.0f, true}},
    {{"CONSTANT_WAVE_DIRECTION", "WAVE_DIRECTION_CONSTANT", "MEAN_WAVE_DIRECTION_CONSTANT"}, &S::dir, "deg",
     CardRange{-360.0f, 360.0f}},
};

// The direction of the constant waves in the grid frame [rad].
real grid_theta() { return (cwave.settings.dir - grid.settings.angle) * kDegToRad; }

}  // namespace

void cwave_default() { cwave.settings = S{}; }

void cwave_cards(CardFile& cards, const std::string& card_text, bool& found) {
  const std::string card = rtrim(card_text);
  found = true;
  for (const CwaveCard& c : kCards) {
    for (std::string_view name : c.names) {
      if (card != name) continue;
      real v = 0.0f;
      int status = 0;
      card_read_real(cards, c.unit, c.unit, v, status);
      card_check_range(cards, card, v, c.range, c.unit);
      cwave.settings.*c.member = v;
      cwave.settings.on = true;
      return;
    }
  }
  found = false;
}

void cwave_print() {
  const S& s = cwave.settings;
  if (!s.on) return;
  diag_write_block({"", "Constant Waves:", "  Significant wave height:   " + fmt_f(s.hgt, 8, 2) + " m",
                    "  Peak wave period:          " + fmt_f(s.per, 8, 2) + " s",
                    "  Mean wave direction:       " + fmt_f(s.dir, 8, 2) + " deg"});
}

void cwave_props_kernel(int n, bool waves, real sigma, real theta, real grav, View1<const real> h,
                        View1<const real> u, View1<const real> v, View1<const real> whgt, View1<const real> wper,
                        View1<real> wlen, View1<real> worb, View1<real> worbrep) {
  if (!waves) {
    for (int i = 1; i <= n; ++i) {
      wlen(i) = kCalmLength;
      worb(i) = 0.0f;
      worbrep(i) = 0.0f;
    }
    return;
  }
  for (int i = 1; i <= n; ++i) {
    wlen(i) = wavelength(sigma, theta, h(i), u(i), v(i), 0.001f);
    worb(i) = wave_orb_vel(h(i), whgt(i), wper(i), wlen(i));
    worbrep(i) = wave_orb_rep(grav, h(i), whgt(i), wper(i));
  }
}

void cwave_step() {
  const S& s = cwave.settings;
  WaveFieldVars::Work& w = wavefl.work;
  const FlowVars::State& f = flow.state;
  // The constant height, limited by the depth of each cell as it changes.
  for (int i = 1; i <= grid.ncells; ++i) w.whgt(i) = std::min(s.hgt, kBreakerRatio * f.h(i));
  cwave_props_kernel(grid.ncells, s.hgt > 0.0f, kTwoPi / s.per, grid_theta(), flow.settings.grav, f.h, f.u, f.v,
                     w.whgt, w.wper, w.wlen, w.worb, w.worbrep);
}

void cwave_init() {
  const S& s = cwave.settings;
  run.run_mode = kRunFlowConstantWaves;
  wave_fields_size();
  WaveFieldVars::Work& w = wavefl.work;
  // The direction is held in radians in the grid frame, as the steering cycle holds it, so that
  // the wave-current friction and the wavelength read the same angle as the unit vector.
  const real theta = grid_theta();
  const real cx = std::cos(theta), cy = std::sin(theta);
  for (int i = 1; i <= grid.ncellsD; ++i) {
    w.whgt(i) = s.hgt;
    w.wper(i) = s.per;
    w.wang(i) = theta;
    w.wunitx(i) = cx;
    w.wunity(i) = cy;
  }
  cwave_step();
  // Say so when the given height does not fit the water depth of the start.
  int capped = 0;
  for (int i = 1; i <= grid.ncells; ++i) capped += w.whgt(i) < s.hgt ? 1 : 0;
  if (capped > 0)
    diag_print_warning("Constant wave height above the depth limit of " + fmt_f(kBreakerRatio, 4, 2) + " times the depth",
                       "  CONSTANT_WAVE_HEIGHT " + trim(fmt_f(s.hgt, 12, 2)) + " m is capped in " +
                           std::to_string(capped) + " of " + std::to_string(grid.ncells) + " cells");
}

CardNames cwave_card_names() {
  CardNames n;
  card_names_add(n, kCards);
  return n;
}

}  // namespace tav
