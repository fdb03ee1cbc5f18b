#include "coupling/cwave.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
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

// Each card sets its value and turns the constant waves on. A height of zero means calm water;
// no sea or swell wave is higher than 30 m. A period of zero or below has no frequency, so every
// wavelength would be undefined; beyond 100 s (far past swell) the first guess of the dispersion
// solver loses its single-precision digits on shallow cells and the wavenumber comes out as no
// number.
constexpr CardRow<S> kPlainCards[] = {
    card_real({"CONSTANT_WAVE_HEIGHT", "WAVE_HEIGHT_CONSTANT", "SIGNIFICANT_WAVE_HEIGHT_CONSTANT"}, &S::hgt, 0.08f)
        .in("length", "m").within(CardRange{0.0f, 30.0f}).sets(&S::on, true)
        .shown("  Significant wave height:   ", 'f', 8, 2, " m")
        .says("significant height of the constant waves; turns the constant waves on"),
    card_real({"CONSTANT_WAVE_PERIOD", "WAVE_PERIOD_CONSTANT", "PEAK_WAVE_PERIOD_CONSTANT"}, &S::per, 1.5f)
        .in("time", "s").within(CardRange{0.0f, 100.0f, true}).sets(&S::on, true)
        .shown("  Peak wave period:          ", 'f', 8, 2, " s")
        .says("peak period of the constant waves; turns the constant waves on"),
    card_real({"CONSTANT_WAVE_DIRECTION", "WAVE_DIRECTION_CONSTANT", "MEAN_WAVE_DIRECTION_CONSTANT"}, &S::dir, 0.0f)
        .in("angle", "deg").within(CardRange{-360.0f, 360.0f}).sets(&S::on, true)
        .shown("  Mean wave direction:       ", 'f', 8, 2, " deg")
        .says("mean direction of the constant waves, in the frame of the grid angle; turns the constant waves on"),
};

// The direction of the constant waves in the grid frame [rad].
real grid_theta() { return (cwave.settings.dir - grid.settings.angle) * kDegToRad; }

}  // namespace

void cwave_default() { cwave.settings = S{}; }

void cwave_cards(CardFile& cards, const std::string& card_text, bool& found) {
  found = card_rows_take<kPlainCards>(cards, rtrim(card_text), cwave.settings);
}

void cwave_print() {
  const S& s = cwave.settings;
  if (!s.on) return;
  std::vector<std::string> l{"", "Constant Waves:"};
  for (const CardRow<S>& row : kPlainCards) l.push_back(card_row_summary(row, s));
  diag_write_block(l);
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

std::vector<CardDoc> cwave_card_reference() { return card_rows_doc(kPlainCards); }

}  // namespace tav
