#include "wave/wave_break.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/math_utils.hpp"
#include "grid/grid_connect.hpp"
#include "flow/flow_vars.hpp"
#include "wave/wave_celltype.hpp"
#include "wave/wave_disp.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {
// g/4 and 8/g for g = 9.81 m/s^2: the dissipation of a breaking bore D = -(g/4) fp Qb Hb^2
// (Battjes and Janssen 1978) per unit density, and the energy E = g Hrms^2 / 8 it is divided by.
constexpr real kGQuarter = 2.4525f;
constexpr real kEightOverG = 0.815494418f;
constexpr real kSqrt2 = 1.41421354f;  // significant to root-mean-square height
}  // namespace

void wave_break_height(real h, real /*s*/, real k, real& hb) {
  // Breaker index rising with relative depth, gamma = 0.29 + 0.76 kh (Ruessink, Walstra and
  // Southgate 2003), floored at 0.64, in the Miche-type limit of Battjes and Janssen (1978)
  // Hb = (0.88/k) tanh(gamma k h / 0.88).
  const real gamma = std::max(0.64f, 0.76f * k * h + 0.29f);
  hb = 0.88f / std::max(k, 1e-6f) * std::tanh(gamma * k * h / 0.88f);
}

namespace {
// Writes the outputs of a breaking fraction q with dissipation diss for root-mean-square height
// h: breaking when more than 2 % of the waves break, nothing at all otherwise.
void break_outputs(real q, real diss, real h, real& qb, real& d, int& flag, real& d_over_e) {
  if (q > 0.02f) {
    qb = q;
    d = diss;
    flag = 1;
    d_over_e = -kEightOverG * diss / (h * h);
  } else {
    qb = 0.0f;
    d = 0.0f;
    flag = 0;
    d_over_e = 0.0f;
  }
}

// No waves (H below 0.1 mm): no dissipation; the fraction is left as it was.
bool no_waves(real h, real& d, int& flag, real& d_over_e) {
  if (h >= 1e-4f) return false;
  d = 0.0f;
  flag = 0;
  d_over_e = 0.0f;
  return true;
}
}  // namespace

void wave_break_frac(real hb, real h, real fp, real& qb, real& d, int& flag, real& d_over_e) {
  if (no_waves(h, d, flag, d_over_e)) return;
  // Explicit fit of the Battjes-Janssen fraction, 1 at H = Hb.
  const real q = h >= hb ? 1.0f : 15.7053f * std::exp(-2.754f / std::pow(h / hb, 1.342f));
  break_outputs(q, -kGQuarter * fp * q * hb * hb, h, qb, d, flag, d_over_e);
}

void wave_break_qb(real depth, real hb, real h, real fp, real& qb, real& d, int& flag, real& d_over_e) {
  if (no_waves(h, d, flag, d_over_e)) return;
  // Fraction of Rayleigh-distributed waves above the breaker height weighted by their dissipation
  // (Thornton and Guza 1983 form): 1 + 4/(3 sqrt(pi)) (1.5 R + R^3) exp(-R^2) - erf(R), R = Hb/Hrms.
  const real r = hb / h;
  real q = 1.0f + 0.752252758f * (1.5f * r + r * r * r) * std::exp(-r * r) - erf_series(r);
  q = std::clamp(q, 0.0f, 1.0f);
  break_outputs(q, -2.60126901f * fp * q * h * h * h / std::max(depth, 1e-4f), h, qb, d, flag, d_over_e);
}

real wave_orb_vel(real h, real hh, real t, real l) {
  // A dry cell has no orbital motion (the formula would give 0/0 there).
  if (!(h > 0.0f)) return 0.0f;
  // Linear theory Ub = pi H / (T sinh(kh)); height capped at 0.78 h, period at least 2 s.
  return 3.1415927f * std::min(hh, 0.78f * h) / (std::max(t, 2.0f) * std::sinh(std::min(6.2831855f * h / l, 10.0f)));
}

real wave_orb_rep(real g, real h, real hh, real t) {
  if (!(h > 0.0f)) return 0.0f;  // dry cell: no orbital motion rather than H / 0
  // Representative near-bed orbital velocity of a spectrum (Soulsby 1987 fit).
  const real tn = std::sqrt(h / g);
  return 0.19f * (1.0f + std::tanh(1.34f - 7.76f * tn / t)) * hh / tn;
}

void wave_break_prob(real h, real hh, real l, real gamma, real& qb) {
  const real k = 6.2831855f / l;
  const real hb = (0.88f / k) * std::tanh(gamma * k * h / 0.88f);
  // Rayleigh-distributed heights above the breaker height; no waves, no breaking (not Hb / 0).
  if (!(hh > 0.0f)) {
    qb = 0.0f;
    return;
  }
  const real r = hb / hh;
  qb = std::exp(-(r * r));
}

real wave_diss_flowcell(real h, real hh, real t, real l) {
  const FlowVars::Settings& f = flow.settings;
  const real th = std::tanh((6.2831855f * h / l) * 0.78f / 0.88f);
  const real hb = 0.14f * l * th;
  const real hrms = hh / kSqrt2;
  const real x = hrms * hrms / (hb * hb);
  // Implicit Battjes-Janssen fraction (1 - Qb) / ln Qb = -(Hrms / Hb)^2, fitted explicitly.
  const real qb = std::exp((0.9698f * x - 1.0f) / (0.6574f * x));
  if (qb < 0.5f) return 0.0f;
  return 0.25f * qb * f.rhow * f.grav / t * hb * hb;
}

void wave_break_flowgrid(int n, real ramp, View1<const real> hh, View1<const real> t, View1<const real> dir,
                         View1<const real> h, View1<const real> u, View1<const real> v, View1<real> qb,
                         View1<real> coef) {
  // The heights carry the ramp factor sqrt(ramp); divide it out and turn Hs into Hrms.
  const real s = std::sqrt(std::max(ramp, 0.00001f)) * kSqrt2;
  for (int i = 1; i <= n; ++i) {
    const real sigma = 6.2831855f / t(i);
    const real k = wavenumber(sigma, dir(i), h(i), u(i), v(i));
    real hb;
    wave_break_height(h(i), 0.0f, k, hb);
    real q = 0.0f, d = 0.0f, c = 0.0f;
    int flag = 0;
    wave_break_frac(hb, hh(i) / s, 1.0f / t(i), q, d, flag, c);
    qb(i) = q;
    coef(i) = c;
  }
}

namespace {
std::vector<std::string> wavenumber_lines(real sigma, real theta, real h, real u, real v) {
  return {" wa= " + free_real(sigma), " wd= " + free_real(theta), " h= " + free_real(h), " u= " + free_real(u),
          " v= " + free_real(v)};
}
}  // namespace

void wavenumber(real theta, real h, real u, real v, real sigma, real& c, real& cg, real& sigr, real& k) {
  constexpr real g = 9.806f;
  const real un = u * std::cos(theta) + v * std::sin(theta);
  // Still-water estimate (an explicit fit of the dispersion relation), then a start blended with
  // the Doppler-shifted deep-water value.
  const real x = sigma * std::sqrt(h / g);
  const real k0 = x * x / std::pow(1.0f - std::exp(-std::pow(x, 2.4908f)), 0.4015f) / h;
  const real sr0 = sigma - un * k0;
  k = 0.7f * sr0 * sr0 / g / std::tanh(k0 * h) + 0.3f * k0;
  for (int step = 1; step <= 10; ++step) {
    const real sr = sigma - un * k;
    const real t = std::tanh(k * h);
    const real fk = g * k * t - sr * sr;
    const real fp = g * (t + k * h * (1.0f - t * t)) + 2.0f * un * sr;
    const real knew = k - fk / fp;
    if (knew < 0.000001f || knew > 1000000.0f) {
      // The current stops the wave: no root; carry on with a short wave.
      k = 2.5f * k0;
      std::vector<std::string> l{"Wave blocking detected in wavenumber"};
      for (std::string& s : wavenumber_lines(sigma, theta, h, u, v)) l.push_back(std::move(s));
      diag_print_warning_lines({l.begin(), l.end()});
      break;
    }
    const real kprev = k;
    k = knew;
    if (std::isnan(k)) {
      std::vector<std::string> l{"Calculated NaN value for wk in wavenumber"};
      for (std::string& s : wavenumber_lines(sigma, theta, h, u, v)) l.push_back(std::move(s));
      diag_print_error_lines({l.begin(), l.end()});
    }
    if (std::fabs(k - kprev) < 0.0001f) break;
  }
  sigr = sigma - un * k;
  c = sigr / k;
  cg = (k * h / std::sinh(2.0f * std::min(k * h, 10.0f)) + 0.5f) * c;
}

WaveBreakFields wave_break_fields() {
  return {wave_sys.work.wave_row_len, wave_sys.work.wave_row_depth, wave_sys.work.wave_row_slope, wave_sys.work.wave_row_sigma, wave_sys.work.wave_row_hs, wave_res.state.wave_diss, wave_res.state.wave_ibrk};
}

WaveBreakPass wave_break_pass() {
  const WaveVars::State& s = wave.state;
  WaveBreakPass p;
  p.law = wave.settings.sw.break_erf ? WaveBreakLaw::kErf : WaveBreakLaw::kExplicit;
  p.record = !s.wave_bwd_flag;
  p.erf_off = s.wave_bwd_pass;
  p.twopi = wave.settings.wave_twopi;
  return p;
}

real wave_break_row(const WaveBreakFields& f, const WaveBreakPass& p, int type, int i, int l, int r) {
  real db = 0.0f;
  if (p.record) {
    f.diss(i, r) = 0.0f;
    f.ibrk(i, r) = 0;
  }
  const bool erf = p.law == WaveBreakLaw::kErf;
  if (erf && (p.erf_off || type >= wave_cell::kDryBehindBelow)) return db;
  const real k = p.twopi / f.row_len(l);
  if (k < 1e-6f) return db;
  real hb;
  wave_break_height(f.row_depth(l), f.row_slope(l), k, hb);
  const real hrms = f.row_hs(r) / kSqrt2;
  const real fp = f.row_sigma(l) / p.twopi;
  real qb = 0.0f, d = 0.0f;
  int flag = 0;
  if (erf) wave_break_qb(f.row_depth(l), hb, hrms, fp, qb, d, flag, db);
  else wave_break_frac(hb, hrms, fp, qb, d, flag, db);
  if (p.record) {
    f.diss(i, r) = d;
    f.ibrk(i, r) = flag;
  }
  return db;
}

namespace {
real break_with(WaveBreakLaw law, int type, int i, int l, int r) {
  WaveBreakPass p = wave_break_pass();
  p.law = law;
  return wave_break_row(wave_break_fields(), p, type, i, l, r);
}
}  // namespace

void wave_break_diss(real& db, int type, int i, int l, int r) { db = break_with(WaveBreakLaw::kExplicit, type, i, l, r); }

void wave_break_diss_erf(real& db, int type, int i, int l, int r) { db = break_with(WaveBreakLaw::kErf, type, i, l, r); }

real wave_break_rate(int i, int r, int l) {
  return wave_break_row(wave_break_fields(), wave_break_pass(), wave_wgrid.work.wave_celltype(i, r), i, l, r);
}

}  // namespace tav
