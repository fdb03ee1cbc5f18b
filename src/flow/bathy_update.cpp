#include "flow/bathy_update.hpp"

#include <algorithm>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/read_dataset.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"

namespace tav {

namespace {

constexpr int kNoSuchRecord = 3;  // status of read_scal_step past the last record
constexpr int kNoTimeStamp = 4;   // values read, time stamp unreadable (time -999)

// A read that delivered the record's values.
bool record_read(int status) { return status == 0 || status == kNoTimeStamp; }

// Hours relative to record 1 of a stored time in seconds.
real level_time(real stamp) { return stamp / 3600.0f - grid.work.bathyupd_tref; }

[[noreturn]] void record_failure(const char* what, int record, int status) {
  diag_print_error(what, "  File: " + grid.settings.bathyupd_file, "  Path: " + grid.settings.bathyupd_path,
                   "  Record: " + free_int(record), "  Status: " + free_int(status));
}

// Boundary ghost cells take the value of their cell.
void copy_to_boundary_ghosts(Array1<real>& values) {
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& cs = bnd.cellstring(s);
    for (int j = 1; j <= cs.ncells; ++j) {
      const int c = cs.cells(j);
      values(grid.cell2cell(cs.faces(j), c)) = values(c);
    }
  }
}

// Moves the two levels so that they bracket time t [h].
void step_levels(real t) {
  GridVars& g = grid;
  // Back: the model time has gone back before the earlier level.
  while (g.work.bathyupd_t1 > t) {
    g.work.bathyupd_t2 = g.work.bathyupd_t1;
    g.work.bathyupd_step -= 1;
    g.work.bathyupd_dep2 = g.work.bathyupd_dep1;
    const int record = g.work.bathyupd_step - 1;
    if (record < 1) break;  // before record 1 there is nothing to read
    real stamp = 0.0f;
    int status = 0;
    read_scal_step(g.settings.bathyupd_file, g.settings.bathyupd_path, record, stamp, g.work.bathyupd_dep1, status);
    if (!record_read(status)) break;  // the earlier level keeps its contents
    g.work.bathyupd_t1 = level_time(stamp);
  }
  // Forward: each pass reads the next record, so the loop ends at the latest with the last one.
  while (t >= g.work.bathyupd_t2 && g.work.bathyupd_t2 < g.work.bathyupd_tend) {
    g.work.bathyupd_step += 1;
    g.work.bathyupd_t1 = g.work.bathyupd_t2;
    g.work.bathyupd_dep1 = g.work.bathyupd_dep2;
    real stamp = 0.0f;
    int status = 0;
    read_scal_step(g.settings.bathyupd_file, g.settings.bathyupd_path, g.work.bathyupd_step, stamp, g.work.bathyupd_dep2, status);
    if (status == kNoSuchRecord) {
      // End of the dataset: both levels hold the last record from now on.
      g.work.bathyupd_tend = g.work.bathyupd_t2;
      break;
    }
    // Any other failure would repeat for ever at an unchanged level time.
    if (!record_read(status)) record_failure("Could not read bathymetry update dataset", g.work.bathyupd_step, status);
    g.work.bathyupd_t2 = level_time(stamp);
  }
}

}  // namespace

void bathy_init() {
  GridVars& g = grid;
  const int n = g.ncellsD;
  g.state.zb0 = g.state.zb;
  g.work.bathyupd_dep1.resize(n);
  for (int i = 1; i <= n; ++i) g.work.bathyupd_dep1(i) = -g.state.zb(i);
  g.work.bathyupd_dep2 = g.work.bathyupd_dep1;

  g.work.bathyupd_step = 1;
  real stamp = 0.0f;
  int status = 0;
  read_scal_step(g.settings.bathyupd_file, g.settings.bathyupd_path, 1, stamp, g.work.bathyupd_dep1, status);
  // A bathymetry update whose first record cannot be read would silently keep the initial bed.
  if (status == -2) record_failure("Could not open bathymetry update dataset", 1, status);
  if (!record_read(status)) record_failure("Could not read bathymetry update dataset", 1, status);
  g.work.bathyupd_tref = stamp / 3600.0f;
  g.work.bathyupd_tend = 3.4028235e38f;
  g.work.bathyupd_t1 = 0.0f;
  g.work.bathyupd_t2 = 0.0f;
  g.work.bathyupd_dep2 = g.work.bathyupd_dep1;

  bathy_update_step(g.state.zb, -1);
}

void bathy_update_step(Array1<real>& values, int sign) {
  GridVars& g = grid;
  const real t = run.timehrs;
  step_levels(t);

  const real t1 = g.work.bathyupd_t1, t2 = g.work.bathyupd_t2;
  const real w = t2 == t1 ? 1.0f : std::clamp((t - t1) / (t2 - t1), 0.0f, 1.0f);
  const real ramp = run.ramp;
  const real s = static_cast<real>(sign);
  const Array1<real>& d1 = g.work.bathyupd_dep1;
  const Array1<real>& d2 = g.work.bathyupd_dep2;
  const Array1<real>& zb0 = g.state.zb0;
  for (int i = 1; i <= g.ncells; ++i)
    values(i) = s * (ramp * ((1.0f - w) * d1(i) + w * d2(i)) - (1.0f - ramp) * zb0(i));
  copy_to_boundary_ghosts(values);
}

void depth_update_after_bed() {
  GridVars& g = grid;
  der_grad_eval(der_all_wet(), 0, g.state.zb, g.state.dzbx, g.state.dzby);
  interp_cell2face(g.state.zb, kInterpLinear, flow.state.iwet, flow.settings.skew_corr, g.state.zbk, &g.state.dzbx, &g.state.dzby);

  // The new level from the previous one (suffix 1): every entry of h, u and v is written.
  FlowVars& f = flow;
  const real gravinv = f.settings.gravinv;
  for (int i = 1; i <= g.ncells; ++i) {
    const real d = f.state.h1(i);
    f.state.h(i) = std::max(f.settings.hdry, f.state.p(i) * gravinv - g.state.zb(i));
    // Same unit discharge u h, v h on the new depth.
    f.state.u(i) = f.state.u1(i) * d / f.state.h(i);
    f.state.v(i) = f.state.v1(i) * d / f.state.h(i);
  }
  for (int i = g.ncells + 1; i <= g.ncellsD; ++i) {
    f.state.h(i) = f.state.h1(i);
    f.state.u(i) = f.state.u1(i);
    f.state.v(i) = f.state.v1(i);
  }
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& cs = bnd.cellstring(s);
    for (int j = 1; j <= cs.ncells; ++j) {
      const int gc = g.cell2cell(cs.faces(j), cs.cells(j));
      flow.state.h(gc) = std::max(flow.settings.hmin, flow.state.p(gc) * gravinv - g.state.zb(gc));
    }
  }
}

}  // namespace tav
