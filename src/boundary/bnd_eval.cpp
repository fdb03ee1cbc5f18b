/*
 * Turns each boundary record's stored description into the numbers imposed at the present time.
 * bnd_eval walks the global bnd records kind by kind, hands each to its evaluator, which writes
 * the result back into the record, and then tests that result for NaN or infinity. Series kinds go
 * through fit and a weighted sum of table rows, tidal kinds through a sum of cosines, and nested
 * kinds are delegated to bnd_nest_eval. Levels and velocities computed here are blended from their
 * initial values by the ramp, while discharges are scaled from zero. The records also hold the
 * series start indices, so evaluation changes them beyond the results.
 */
#include "boundary/bnd_eval.hpp"

#include <array>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_nest.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "input/lagrange.hpp"

namespace tav {

namespace {

// Lagrange weights of one fit; at most a cubic through four points.
struct Weights {
  std::array<real, 4> w{};
  // Order of the fit, which uses nord + 1 weights. The value -1 marks that no fit exists: callers
  // test for it, or let eval_column's loop run zero times and return 0.
  int nord = -1;
  View1<real> view() { return View1<real>(w.data(), 1, 4); }
  View1<const real> cview() const { return View1<const real>(w.data(), 1, 4); }
};

// Fit of a series' times at t; s is the record's start index, kept between steps.
Weights fit(int n, const Array1<real>& times, real t, int order, int& s) {
  Weights w;
  // An empty series leaves s untouched and nord at -1, so plagr_fit never sees a table without
  // points.
  if (n <= 0) return w;
  plagr_fit(n, times, t, w.view(), order, w.nord, s);
  return w;
}

// Value of column j of a (time, entry) table with the weights of one fit.
real eval_column(const Array2<real>& tab, const Weights& w, int s, int j) {
  real f = 0.0f;
  // Weight k belongs to row s + k. With nord = 1 and s = 5 the sum is w[0] * tab(5, j) + w[1] *
  // tab(6, j), so one fit serves every column sharing the same times.
  for (int k = 0; k <= w.nord; ++k) f += w.w[static_cast<std::size_t>(k)] * tab(s + k, j);
  return f;
}

// Ramp 0 gives init and ramp 1 gives forcing. With ramp 0.25, init 1 and forcing 3 the result is
// 0.75 + 0.75 = 1.5.
real blend(real ramp, real init, real forcing) { return (1.0f - ramp) * init + ramp * forcing; }

// The noreturn promise rests on diag_print_error ending the run; if that call ever came back, the
// behaviour would be undefined.
[[noreturn]] void not_finite(const char* kind, int record, int bid, real value, real timehrs) {
  diag_print_error("Boundary forcing is not a finite number", std::string("  Boundary: ") + kind + " " +
                                                                    std::to_string(record) + ", Boundary ID " +
                                                                    std::to_string(bid),
                   "  Forcing value: " + fmt_es(value, 14, 6), "  Model time: " + fmt_f(timehrs, 12, 4) + " hrs",
                   "  Check the series or the parent solution that drives this boundary");
}

template <class Rec>
void check_levels(const Rec& r, const char* kind, int record, real t) {
  for (int j = 1; j <= r.cs_ncells; ++j)
    if (!std::isfinite(r.wse_cell(j))) not_finite(kind, record, r.bid, r.wse_cell(j), t);
}

// Needs a record with vel_u_cell and vel_v_cell, so it is instantiated just for the kinds that
// prescribe velocity. The first bad component ends the run.
template <class Rec>
void check_velocities(const Rec& r, const char* kind, int record, real t) {
  for (int j = 1; j <= r.cs_ncells; ++j) {
    if (!std::isfinite(r.vel_u_cell(j))) not_finite(kind, record, r.bid, r.vel_u_cell(j), t);
    if (!std::isfinite(r.vel_v_cell(j))) not_finite(kind, record, r.bid, r.vel_v_cell(j), t);
  }
}

void eval_flux(BndFluxRec& r, const BndEvalInputs& in) {
  real f = 0.0f;
  switch (r.flux_kind) {
    case kFluxConstant:
      f = r.flux_const;
      break;
    case kFluxCurve: {
      const Weights w = fit(r.ts_npts, r.ts_times, in.timehrs, r.ts_order, r.ts_start);
      if (w.nord >= 0) f = plagr_eval(r.ts_values, w.cview(), w.nord, r.ts_start);
      break;
    }
    case kFluxRating: {
      // Discharge linear in the mean total depth of the string's cells, a fresh search each step.
      real d = 0.0f;
      // Every cell of the string counts in the mean, dry ones included. Depths 1, 2 and 3 give 2;
      // an empty string skips the division and keeps 0.
      for (int j = 1; j <= r.cs_ncells; ++j) d += in.h(r.cs_cells(j));
      if (r.cs_ncells > 0) d /= static_cast<real>(r.cs_ncells);
      // The index is local because depth may rise or fall between steps, unlike model time. With
      // order 1, stages 1 and 3 carrying flows 10 and 30 give 20 at depth 2.
      int s = 0;
      const Weights w = fit(r.rc_npts, r.rc_stage, d, 1, s);
      if (w.nord >= 0) f = plagr_eval(r.rc_flow, w.cview(), w.nord, s);
      break;
    }
    // An unrecognised kind keeps f at 0 and so imposes no discharge, as does a curve without
    // points.
    default:
      break;
  }
  r.flux_value = in.ramp * f;
}

// Tidal constituents and stations use the time since 1 January of the start year with nodal
// factors and equilibrium arguments; harmonics use the model time alone.
void eval_tidal(BndTidalRec& r, const BndEvalInputs& in) {
  // The speeds multiply hours and the result goes straight into std::cos, so they must be in
  // radians per hour and phases in radians.
  const real tau = r.tide_astro ? in.timehrs + in.start_toff : in.timehrs;
  for (int i = 1; i <= r.cs_ncells; ++i) {
    real s = 0.0f;
    for (int j = 1; j <= r.tide_ncon; ++j) {
      // Harmonics take the neutral factor 1 and argument 0, which lets both forms share one sum.
      const real f = r.tide_astro ? r.tide_nodal(j) : 1.0f;
      const real v = r.tide_astro ? r.tide_eqarg(j) : 0.0f;
      // The lag depends on cell and constituent, so the tide can reach the cells of one string at
      // different times.
      s += r.tide_amp(j) * f * std::cos(r.tide_speed(j) * tau + v - r.tide_phase(j) + r.tide_lag(i, j));
    }
    r.wse_cell(i) = blend(in.ramp, r.wse_init(i), r.wse_offset + r.wse_grad(i) + s);
  }
}

void eval_wse(BndWseRec& r, const BndEvalInputs& in) {
  real f = r.wse_value;
  // A series with points replaces the constant wse_value entirely; if its fit fails, the base
  // level is 0, not the constant.
  if (r.ts_npts >= 1) {
    const Weights w = fit(r.ts_npts, r.ts_times, in.timehrs, r.ts_order, r.ts_start);
    f = w.nord >= 0 ? plagr_eval(r.ts_values, w.cview(), w.nord, r.ts_start) : 0.0f;
  }
  // One base level serves the whole string. Offset and gradient sit inside the blend, so they are
  // ramped in too.
  for (int i = 1; i <= r.cs_ncells; ++i) r.wse_cell(i) = blend(in.ramp, r.wse_init(i), f + r.wse_offset + r.wse_grad(i));
}

void eval_mwse(BndMwseRec& r, const BndEvalInputs& in) {
  // Column i of the table belongs to entry i of the string, and all entries share this fit.
  // Without points the forcing falls back to wse_offset alone.
  const Weights w = fit(r.ts_npts, r.ts_times, in.timehrs, r.ts_order, r.ts_start);
  for (int i = 1; i <= r.cs_ncells; ++i)
    r.wse_cell(i) = blend(in.ramp, r.wse_init(i), eval_column(r.ts_values, w, r.ts_start, i) + r.wse_offset);
}

// Levels and velocities are fitted on their own times, both with the velocity order of the
// record's velocity block.
void eval_mwsevel(BndMwsevelRec& r, const BndEvalInputs& in) {
  const Weights ww = fit(r.ts_npts, r.ts_times, in.timehrs, r.ts_order, r.ts_start);
  // The velocity times need their own start index, because a row found in the level times need not
  // match a row of vts_u or vts_v.
  const Weights wv = fit(r.vts_npts, r.vts_times, in.timehrs, r.ts_order, r.vts_start);
  for (int i = 1; i <= r.cs_ncells; ++i) {
    r.wse_cell(i) = blend(in.ramp, r.wse_init(i), eval_column(r.ts_values, ww, r.ts_start, i) + r.wse_offset);
    r.vel_u_cell(i) = blend(in.ramp, r.vel_u_init(i), eval_column(r.vts_u, wv, r.vts_start, i));
    r.vel_v_cell(i) = blend(in.ramp, r.vel_v_init(i), eval_column(r.vts_v, wv, r.vts_start, i));
  }
}

void eval_tdb_wse(BndTdbWseRec& r, const BndEvalInputs& in) {
  const real tau = in.timehrs + in.start_toff;
  for (int i = 1; i <= r.cs_ncells; ++i) {
    real f = r.wse_offset;
    for (int j = 1; j <= r.tdb_ncon; ++j)
      f += r.tdb_nodal(j) * r.tdb_amp(i, j) * std::cos(r.tdb_speed(j) * tau + r.tdb_eqarg(j) - r.tdb_phase(i, j));
    r.wse_cell(i) = blend(in.ramp, r.wse_init(i), f);
  }
}

// The database currents are east and north components; they are turned into the grid's axes by
// tdb_vel_angle: (x, y) -> (x cos a + y sin a, -x sin a + y cos a).
void eval_tdb_wsevel(BndTdbWsevelRec& r, const BndEvalInputs& in) {
  const real tau = in.timehrs + in.start_toff;
  // Below 1e-4 degrees the turn is skipped and the components are used as they are.
  const bool turn = std::fabs(r.tdb_vel_angle) >= 1e-4f;
  const real a = r.tdb_vel_angle * 0.017453292f, ca = std::cos(a), sa = std::sin(a);
  for (int i = 1; i <= r.cs_ncells; ++i) {
    real f = r.wse_offset, u = 0.0f, v = 0.0f;
    for (int j = 1; j <= r.tdb_ncon; ++j) {
      // The level and both velocity components share this argument and nodal factor; they differ
      // in amplitude and phase.
      const real arg = r.tdb_speed(j) * tau + r.tdb_eqarg(j), nf = r.tdb_nodal(j);
      f += nf * r.tdb_amp(i, j) * std::cos(arg - r.tdb_phase(i, j));
      u += nf * r.tdb_u_amp(i, j) * std::cos(arg - r.tdb_u_phase(i, j));
      v += nf * r.tdb_v_amp(i, j) * std::cos(arg - r.tdb_v_phase(i, j));
    }
    if (turn) {
      // ut holds the new x component because the next line still needs the old u. At 90 degrees,
      // (1, 0) becomes (0, -1).
      const real ut = u * ca + v * sa;
      v = -u * sa + v * ca;
      u = ut;
    }
    r.wse_cell(i) = blend(in.ramp, r.wse_init(i), f);
    // Blending comes after the rotation, so the initial velocities must already be in the grid's
    // axes.
    r.vel_u_cell(i) = blend(in.ramp, r.vel_u_init(i), u);
    r.vel_v_cell(i) = blend(in.ramp, r.vel_v_init(i), v);
  }
}

}  // namespace

void bnd_eval(const BndEvalInputs& in) {
  BndVars& b = bnd;
  const real t = in.timehrs;
  for (int n = 1; n <= b.nflux; ++n) {
    BndFluxRec& r = b.flux(n);
    eval_flux(r, in);
    // A flux record has a single value, so it is tested here rather than by check_levels.
    if (!std::isfinite(r.flux_value)) not_finite("Flux", n, r.bid, r.flux_value, t);
  }
  for (int n = 1; n <= b.ntide; ++n) {
    eval_tidal(b.tidal(n), in);
    check_levels(b.tidal(n), "Tidal", n, t);
  }
  for (int n = 1; n <= b.nwse; ++n) {
    eval_wse(b.wse(n), in);
    check_levels(b.wse(n), "Single Water Level", n, t);
  }
  for (int n = 1; n <= b.nmwse; ++n) {
    eval_mwse(b.mwse(n), in);
    check_levels(b.mwse(n), "Multiple Water Level", n, t);
  }
  for (int n = 1; n <= b.nmwsevel; ++n) {
    eval_mwsevel(b.mwsevel(n), in);
    check_levels(b.mwsevel(n), "Multiple Water Level and Velocity", n, t);
    check_velocities(b.mwsevel(n), "Multiple Water Level and Velocity", n, t);
  }
  // Parents are read once per step, before any nested boundary takes their windows.
  if (b.npar > 0) bnd_nest_eval(t, in.ramp, in.iwet);
  // Nested records have no evaluator in this walk: bnd_nest_eval must have run first, or these
  // checks would read values from an earlier step.
  for (int n = 1; n <= b.nnestwse; ++n) check_levels(b.nest_wse(n), "Nested Water Level", n, t);
  for (int n = 1; n <= b.nnestwsevel; ++n) {
    check_levels(b.nest_wsevel(n), "Nested Water Level and Velocity", n, t);
    check_velocities(b.nest_wsevel(n), "Nested Water Level and Velocity", n, t);
  }
  for (int n = 1; n <= b.ntdbwse; ++n) {
    eval_tdb_wse(b.tdb_wse(n), in);
    check_levels(b.tdb_wse(n), "Tidal Database Water Level", n, t);
  }
  for (int n = 1; n <= b.ntdbwsevel; ++n) {
    eval_tdb_wsevel(b.tdb_wsevel(n), in);
    check_levels(b.tdb_wsevel(n), "Tidal Database Water Level and Velocity", n, t);
    // Velocities are tested apart from levels because they come from separate sums, and one can be
    // finite while the other is not.
    check_velocities(b.tdb_wsevel(n), "Tidal Database Water Level and Velocity", n, t);
  }
}

}  // namespace tav
