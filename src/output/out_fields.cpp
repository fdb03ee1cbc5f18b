// The module table of the global-output datasets: each module's rows, in the order the groups
// write them, and the quasi-3D rows of the velocity group, whose fields reach the output through
// out_q3d.
#include <string>
#include <utility>
#include <vector>

#include "common/module_rows.hpp"
#include "common/out_fields.hpp"
#include "base/fixfmt.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/q3d_output.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/flow_out_fields.hpp"
#include "grid/grid_out_fields.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_out_fields.hpp"
#include "output/out_group_writer.hpp"
#include "output/out_q3d_link.hpp"
#include "salinity/sal_out_fields.hpp"
#include "sediment/sed_out_fields.hpp"

namespace tav {

OutQ3dLink out_q3d;

namespace {

// Dispersion terms, layer velocities with their magnitudes, and the wave-current deviation.
void write_q3d(const OutSink& w) {
  const OutQ3dLink& q = out_q3d;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  Array1<real>& c = out.work.s3;
  auto copy = [&](View1<const real> src, Array1<real>& dst) {
    for (int i = 1; i <= grid.ncells; ++i) dst(i) = src(i);
  };
  const std::pair<const char*, View1<const real>> terms[] = {
      {"f3dxx", q.f3dxx}, {"f3dxy", q.f3dxy}, {"f3dyy", q.f3dyy}, {"f3du", q.f3du}, {"f3dv", q.f3dv}};
  for (const auto& [name, v] : terms) {
    copy(v, a);
    w.scalar(name, a, "m", kOutWet);
  }
  if (q.layers_on && q.nlay > 0) {
    if (q.layer_velocity) q.layer_velocity();
    for (int n = 1; n <= q.nlay; ++n) {
      for (int i = 1; i <= grid.ncells; ++i) {
        a(i) = q.ulay(n, i);
        b(i) = q.vlay(n, i);
      }
      const std::string name = "Current_Velocity_Lay" + std::to_string(n);
      w.vector(name, a, b, "m/s", kOutWet);
      out_magnitude(grid.ncells, a, b, c);
      w.scalar(name + "_mag", c, "m/s", kOutWet);
    }
  }
  if (q.wave_cur_dev) {
    copy(q.udsx, a);
    w.scalar("udsx", a, "m", kOutWet);
    copy(q.udsy, a);
    w.scalar("udsy", a, "m", kOutWet);
  }
}

// The vertical profile of the current at every observation cell: one line a cell with the time,
// the profile kind, depth, velocity, wave mass-flux velocity, the twelve profile parameters and
// the x and y velocity at each of the profile heights.
void obs_velpro(const OutObsSink& w) {
  const FlowVars& f = flow;
  Q3dVars::Work& q = q3d.work;
  const int n = q3d.settings.nsig;
  const bool stokes = f.work.us.allocated();
  const Array1<int>& cells = w.cells();
  std::string b;
  for (int k = 1; k <= cells.size(); ++k) {
    const int i = cells(k);
    Q3dCellProfile p;
    q3d_profile_points(i, n, q.obs3, p, q.obs2, q.obs1);
    b += " " + fmt_f(run.timehrs, 9, 3) + " " + fmt_i(p.kind, 3);
    const real head[] = {f.state.h(i), f.state.u(i),  f.state.v(i), stokes ? f.work.us(i) : 0.0f,
                         stokes ? f.work.vs(i) : 0.0f, p.ue, p.ve, p.as, p.bs, p.wrx, p.wry, p.zb, p.zs,
                         p.kc, p.nut, p.nub, p.slope};
    for (const real x : head) b += " " + fmt_es(x, 11, 4);
    for (int m = 1; m <= n; ++m) b += " " + fmt_es(q.obs2(m), 11, 4) + " " + fmt_es(q.obs1(m), 11, 4);
    b += '\n';
  }
  w.text("velpro", b);
}

std::vector<OutField> q3d_out_fields() {
  return {{.group = kOutVel, .name = "f3dxx", .unit = "m", .on = [] { return out_q3d.on; }, .write = write_q3d,
           .what = "quasi-3D dispersion terms, layer velocities and wave-current deviation", .obs_group = 1,
           .obs = "velpro", .obs_on = [] { return q3d.settings.on; }, .obs_write = obs_velpro}};
}

// One row function per module with results of its own; the velocity group's residuals follow its
// quasi-3D datasets.
constexpr std::vector<OutField> (*kOutModules[])() = {
    flow_out_fields,           // hydrodynamics
    q3d_out_fields,            // quasi-3D velocity profiles
    flow_out_fields_residual,  // hydrodynamics: solver residuals
    sed_out_fields,            // sediment transport and morphology
    grid_out_fields,           // bed
    sal_out_fields,            // salinity
    wavefl_out_fields,         // waves on the flow grid
    met_out_fields,            // meteorology
    fric_out_fields,           // bottom friction
};

}  // namespace

const std::vector<OutField>& out_fields() {
  // The rows are constant: function pointers and names, gathered once.
  static const std::vector<OutField> rows = module_rows(kOutModules);
  return rows;
}

}  // namespace tav
