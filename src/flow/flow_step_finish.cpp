// Completion of an implicit step (cell state, velocity bounds, volume correction, flux-boundary
// check) and the water-volume balance of the step and of the run.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_terms.hpp"

namespace tav {

namespace {

// Dry cells: no velocity and the no-water marker; they keep the water they hold. Wet cells on
// Cartesian and telescoping grids: the velocity bounded by the face-normal velocities of its
// faces, then eta and the speed.
void cell_state() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  const real hmin = f.settings.hmin, gi = f.settings.gravinv;
  View1<const real> h = f.state.h;
  View1<real> u = f.state.u, v = f.state.v, us = f.work.us, vs = f.work.vs, uv = f.work.uv,
              eta = f.state.eta;
  View1<const real> p = f.state.p;
  View1<const int> iwet = f.state.iwet;
  View2<const real> flux = f.state.flux, hk = f.work.hk;
  const FaceView ds = g.ds, fnx = g.fnx, fny = g.fny;
  const bool bound = g.ncellpoly == 0;
  for (int i = 1; i <= g.ncells; ++i) {
    if (h(i) <= hmin || iwet(i) != 1) {
      u(i) = v(i) = us(i) = vs(i) = uv(i) = 0.0f;
      eta(i) = -999.0f;
      continue;
    }
    if (bound) {
      real umin = 1e6f, umax = -1e6f, vmin = 1e6f, vmax = -1e6f;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const real wk = flux(k, i) / (hk(k, i) * ds(k, i));  // face-normal velocity [m/s]
        const real a = fnx(k, i) * wk, b = fny(k, i) * wk;
        umin = std::min(umin, a);
        umax = std::max(umax, a);
        vmin = std::min(vmin, b);
        vmax = std::max(vmax, b);
      }
      u(i) = std::min(std::max(u(i), umin), umax);
      v(i) = std::min(std::max(v(i), vmin), vmax);
      uv(i) = std::sqrt((u(i) - us(i)) * (u(i) - us(i)) + (v(i) - vs(i)) * (v(i) - vs(i)));
    }
    eta(i) = p(i) * gi;
  }
}

std::string cell_report(int i, real hold, real h, real zb) {
  const int id = grid.idfull.allocated() ? grid.idfull(i) : i;
  return "  Cell: " + fmt_i(id, 8) + ", hold=" + fmt_f(hold, 9, 4) + ", h(i)=" + fmt_f(h, 9, 4) +
         ", zb(i)=" + fmt_f(zb, 9, 4);
}

// Depth of every wet interior cell from continuity with the final face fluxes, accepted when it
// changes the depth by at most 0.1 %; the velocities keep the depth-integrated flow.
void volume_correction() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  const FlowImplicitVars& m = flow_imp;
  const real r = (m.settings.precip_rate - m.settings.evap_rate) * run.ramp * run.dtime / 3600.0f;
  const bool three = run.flow_tlev != 1;
  bool warned = false;
  auto report = [&](const char* title, const std::string& line) {
    if (!warned)
      diag_print_warning(title, line);
    else
      diag_print_message(line);
    warned = true;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    if (f.state.iwet(i) == 0 || m.work.on_string(i) != 0) continue;
    const real hold = f.state.h(i);
    real q = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) q += f.state.flux(k, i);
    const real hnew = three ? (f.settings.tfac2 * f.state.h1(i) + r - f.settings.tfac3 * f.state.h2(i) -
                               q * run.dtime / g.areap(i)) /
                                  f.settings.tfac1
                            : f.state.h1(i) + r - q * run.dtime / g.areap(i);
    if (hnew < 0.0f) {
      report("Negative water depth after volume correction", cell_report(i, hold, hnew, g.state.zb(i)));
      f.state.h(i) = f.settings.hmin;
    } else if (hnew < f.settings.hmin) {
      f.state.h(i) = f.settings.hmin;
    } else if (std::fabs(hold / hnew - 1.0f) <= 0.001f) {
      f.state.h(i) = hnew;
      f.state.eta(i) = g.state.zb(i) + hnew;
      f.state.p(i) = f.settings.grav * f.state.eta(i);
      f.state.u(i) = f.state.u(i) * hold / hnew;
      f.state.v(i) = hold * f.state.v(i) / hnew;
      const real du = f.state.u(i) - f.work.us(i), dv = f.state.v(i) - f.work.vs(i);
      f.work.uv(i) = std::sqrt(du * du + dv * dv);
    } else {
      report("Large volume correction", cell_report(i, hold, hnew, g.state.zb(i)));
      f.state.h(i) = hold;
    }
  }
}

// Each flux boundary passes the discharge it prescribes to within 0.1 %; a boundary that
// prescribes no discharge is checked for any discharge at all (no relative error exists).
void flux_boundary_check() {
  const FlowVars& f = flow;
  for (int b = 1; b <= bnd.nflux; ++b) {
    const BndFluxRec& r = bnd.flux(b);
    real q = 0.0f;
    for (int j = 1; j <= r.cs_ncells; ++j) q -= f.state.flux(r.cs_faces(j), r.cs_cells(j));
    const real qs = r.flux_value;
    const bool bad = qs != 0.0f ? std::fabs((q - qs) / qs) > 0.001f : q != 0.0f;
    if (!bad) continue;
    diag_print_warning("Problem distributing flow at flux boundary ", "  Flux Boundary:   " + std::to_string(r.bid),
                       "  Specified Flux:  " + fmt_es(qs, 14, 6) + " m^3/s", "  Calculated Flux: " + fmt_es(q, 14, 6) + " m^3/s");
  }
}

}  // namespace

void flow_step_finish() {
  // The depth of every cell from the water its faces passed (and the rain): the level of a cell
  // that the iterations left off its balance, or below its bed, follows its fluxes.
  const FlowImplicitVars::Settings& m = flow_imp.settings;
  const real rain = m.rain_evap_on ? (m.precip_rate - m.evap_rate) * run.ramp * run.dtime / 3600.0f : 0.0f;
  flow_wetdry_keep_water(rain);
  cell_state();
  if (flow.settings.volcorr) volume_correction();
  flux_boundary_check();
  // Velocity adjustment next to the blocked tide gates and weirs.
  struct_vel_adjust(flow.state.u, flow.state.v);
}

void flow_water_balance() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  const FlowImplicitVars::Settings& m = flow_imp.settings;
  const double dt = run.dtime;
  const bool three = run.flow_tlev != 1;
  if (f.work.bal_vol0 < 0.0) {
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i) v += static_cast<double>(f.state.h1(i)) * g.areap(i);
    f.work.bal_vol0 = v;
  }
  double s = 0.0, qc = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const double a = g.areap(i);
    s += three ? (f.settings.tfac1 * f.state.h(i) - f.settings.tfac2 * f.state.h1(i) + f.settings.tfac3 * f.state.h2(i)) * a
               : (static_cast<double>(f.state.h(i)) - f.state.h1(i)) * a;
    double q = 0.0;
    for (int k = 1; k <= g.ncface(i); ++k) q += f.state.flux(k, i);
    qc += q * dt;
  }
  f.work.bal_stor += s;
  f.work.bal_qcell += qc;
  double qb = 0.0;
  for (int n = 1; n <= bnd.nstr; ++n) {
    const BndCellStringRec& r = bnd.cellstring(n);
    for (int j = 1; j <= r.ncells; ++j) qb += f.state.flux(r.faces(j), r.cells(j)) * dt;
  }
  f.work.bal_qbnd += qb;
  double prec = 0.0, evap = 0.0;
  if (m.rain_evap_on) {
    double area = 0.0;
    for (int i = 1; i <= g.ncells; ++i) area += g.areap(i);
    prec = area * m.precip_rate * dt * run.ramp / 3600.0;
    evap = area * m.evap_rate * dt * run.ramp / -3600.0;
    f.work.bal_prec += prec;
    f.work.bal_evap += evap;
  }
  const double bc = s + qc - prec - evap;
  const double bb = s + qb - prec - evap;
  const double cc = f.work.bal_stor + f.work.bal_qcell - f.work.bal_prec - f.work.bal_evap;
  const double cb = f.work.bal_stor + f.work.bal_qbnd - f.work.bal_prec - f.work.bal_evap;
  real& smax = flow_imp.work.bal_smax;
  smax = std::max(smax, static_cast<real>(std::fabs(f.work.bal_stor)));
  const double err = 100.0 * bb / std::max(std::fabs(s) + std::fabs(qb) + prec - evap, 1e-10);
  // The cumulative error is measured against the largest of the water the run has stored, moved
  // through its boundaries and sources, and held at its start: in a closed basin the storage
  // change is round-off alone and no measure of the water at stake.
  f.work.bal_gross += std::fabs(qb) + prec - evap;
  const double scale = std::max({static_cast<double>(smax), f.work.bal_gross, f.work.bal_vol0});
  const double cerr = 100.0 * cb / std::max(scale, 1e-10);
  auto row = [](double a, double b, double c, double d, double e) {
    return " " + fmt_es(a, 10, 3) + "  " + fmt_es(b, 10, 3) + "  " + fmt_es(c, 10, 3) + "    " + fmt_es(d, 10, 3) +
           "  " + fmt_es(e, 10, 3);
  };
  diag_print_message(" ", "              Storage, Net Efflux, Evaporation, Precipitation, Balance    ",
                     " Current   " + row(s, qc, evap, prec, bc),
                     " Cumulative" + row(f.work.bal_stor, f.work.bal_qbnd, f.work.bal_evap, f.work.bal_prec, cb),
                     " Cumulative" + row(f.work.bal_stor, f.work.bal_qcell, f.work.bal_evap, f.work.bal_prec, cc),
                     " Current Water Percent Mass Error:  " + fmt_es(err, 10, 3),
                     " Cumulative Water Percent Mass Error:  " + fmt_es(cerr, 10, 3));
}

}  // namespace tav
