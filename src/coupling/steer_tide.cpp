// Mean forced water level of the open water-level boundaries at a model time: the level the
// coupling gives the wave model for the wave time, one steering interval ahead of the flow.
#include <algorithm>
#include <cmath>

#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer_wave.hpp"
#include "flow/flow_vars.hpp"
#include "input/lagrange.hpp"

namespace tav {

namespace {

// The string cell that stands for the whole boundary.
int middle(int n) { return std::max(1, n / 2); }

// Lagrange value at hour h of curve column `col` of a (time, entry) table (or a single curve),
// order at most 2; the record's stored stencil start is a guess and is not changed.
template <class Value>
real curve_at(int n, const Array1<real>& times, real h, int order, int start, Value value) {
  if (n <= 0) return 0.0f;
  real wbuf[3] = {0.0f, 0.0f, 0.0f};
  View1<real> w(wbuf, 1, 3);
  int nord = 0, s = start;
  plagr_fit(n, times, h, w, std::min(order, 2), nord, s);
  real v = 0.0f;
  for (int c = 0; c <= nord; ++c) v += w(c + 1) * value(s + c);
  return v;
}

// Constituent sum of a tidal boundary as the boundary evaluation forms it at string cell m.
real tidal_level(const BndTidalRec& r, int m, real h, real toff) {
  const real tau = r.tide_astro ? h + toff : h;
  real s = r.wse_offset + (r.wse_grad.size() >= m ? r.wse_grad(m) : 0.0f);
  for (int j = 1; j <= r.tide_ncon; ++j) {
    const real f = r.tide_astro ? r.tide_nodal(j) : 1.0f;
    const real v = r.tide_astro ? r.tide_eqarg(j) : 0.0f;
    const real lag = r.tide_lag.size() > 0 ? r.tide_lag(m, j) : 0.0f;
    s += r.tide_amp(j) * f * std::cos(r.tide_speed(j) * tau + v - r.tide_phase(j) + lag);
  }
  return s;
}

template <class Rec>
real tdb_level(const Rec& r, int m, real h, real toff) {
  const real tau = h + toff;
  real s = r.wse_offset;
  for (int j = 1; j <= r.tdb_ncon; ++j)
    s += r.tdb_nodal(j) * r.tdb_amp(m, j) * std::cos(r.tdb_speed(j) * tau + r.tdb_eqarg(j) - r.tdb_phase(m, j));
  return s;
}

}  // namespace

real steer_tide_level(double t) {
  const real h = static_cast<real>(t / 3600.0);
  const real r = run.ramp, toff = flow.settings.start_toff;
  real sum = 0.0f;
  int count = 0;
  // Contribution of one boundary: its forced level v blended with the start level at cell m.
  auto add = [&](const Array1<real>& init, int m, real v) {
    const real s0 = init.size() >= m ? init(m) : 0.0f;
    sum += r * v + (1.0f - r) * s0;
    ++count;
  };
  for (int k = 1; k <= bnd.ntide; ++k) {
    const BndTidalRec& b = bnd.tidal(k);
    const int m = middle(b.cs_ncells);
    add(b.wse_init, m, tidal_level(b, m, h, toff));
  }
  for (int k = 1; k <= bnd.nwse; ++k) {
    const BndWseRec& b = bnd.wse(k);
    const int m = middle(b.cs_ncells);
    real v = b.wse_value;
    if (b.ts_npts >= 1) v = curve_at(b.ts_npts, b.ts_times, h, b.ts_order, b.ts_start, [&](int i) { return b.ts_values(i); });
    add(b.wse_init, m, v + b.wse_offset);
  }
  for (int k = 1; k <= bnd.nmwse; ++k) {
    const BndMwseRec& b = bnd.mwse(k);
    const int m = middle(b.cs_ncells);
    add(b.wse_init, m,
        curve_at(b.ts_npts, b.ts_times, h, b.ts_order, b.ts_start, [&](int i) { return b.ts_values(i, m); }));
  }
  for (int k = 1; k <= bnd.nmwsevel; ++k) {
    const BndMwsevelRec& b = bnd.mwsevel(k);
    const int m = middle(b.cs_ncells);
    add(b.wse_init, m,
        curve_at(b.ts_npts, b.ts_times, h, b.ts_order, b.ts_start, [&](int i) { return b.ts_values(i, m); }));
  }
  // Nested boundaries: the level the boundary evaluation last took from the parent model.
  auto nested = [&](const auto& recs, int n) {
    for (int k = 1; k <= n; ++k) {
      const auto& b = recs(k);
      const int m = middle(b.cs_ncells);
      add(b.wse_init, m, b.wse_cell.size() >= m ? b.wse_cell(m) : 0.0f);
    }
  };
  nested(bnd.nest_wse, bnd.nnestwse);
  nested(bnd.nest_wsevel, bnd.nnestwsevel);
  auto tdb = [&](const auto& recs, int n) {
    for (int k = 1; k <= n; ++k) {
      const auto& b = recs(k);
      const int m = middle(b.cs_ncells);
      add(b.wse_init, m, tdb_level(b, m, h, toff));
    }
  };
  tdb(bnd.tdb_wse, bnd.ntdbwse);
  tdb(bnd.tdb_wsevel, bnd.ntdbwsevel);
  return sum / static_cast<real>(std::max(count, 1));
}

}  // namespace tav
