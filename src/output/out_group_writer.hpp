// The pieces every group writer of the global solution uses: the group's file and label path,
// the all-cells switches, the progress line and the magnitude of a vector field. Internal to the
// output folder.
#pragma once
#include <cmath>
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "base/fixfmt.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_dataset.hpp"

namespace tav {

// All-cells switch of the dataset writers: only wet cells carry values, or every active cell.
constexpr int kOutWet = 0;
constexpr int kOutAll = 1;

// The " WRITING GLOBAL OUTPUT - " line, once per driver call.
void out_progress_line(bool& progress);

// Writes into the file of one group under the simulation label, at the group's due time.
class OutGroupWriter {
 public:
  explicit OutGroupWriter(int g) : file_(out.work.group(g).file), path_(rtrim(out.settings.sim_label) + "/") {}
  void scalar(const std::string& name, const Array1<real>& v, const std::string& units, int cells) const {
    out_write_scalar(file_, path_, name, v, units, run.timehrs, cells);
  }
  void vector(const std::string& name, const Array1<real>& x, const Array1<real>& y, const std::string& units,
              int cells) const {
    out_write_vector(file_, path_, name, x, y, units, run.timehrs, cells);
  }

 private:
  const std::string& file_;
  std::string path_;
};

// Magnitude of (x, y) at every active cell into m.
inline void out_magnitude(const Array1<real>& x, const Array1<real>& y, Array1<real>& m) {
  for (int i = 1; i <= grid.ncells; ++i) m(i) = std::sqrt(x(i) * x(i) + y(i) * y(i));
}

// Velocity gradients of the current state into out.work (dux, duy, dvx, dvy), by the gradient
// operator and slope limiter of the flow; called by a write of the velocity group that needs
// them. The flow's own gradient arrays are left alone, so that output never changes the run:
// they hold what the scheme last evaluated, which for the explicit step is the state at the
// start of the step, and before the first step of the explicit and semi-implicit schemes nothing.
void out_current_gradients();

// Second derivatives of the current from the gradients of out_current_gradients, by the
// unlimited gradient operator:
// (d2udx2, d2udy2) when `of_v` is false, (d2vdx2, d2vdy2) otherwise [1/(m s)].
void out_velocity_curvature(bool of_v, Array1<real>& dx2, Array1<real>& dy2);
// Streamline curvature of the current (less the wave mass-flux velocity when that is included)
// from the gradients of out_current_gradients, at every active cell into c [1/m].
void out_streamline_curvature(Array1<real>& c);

// The datasets of the groups and table rows beyond water level, velocity, eddy viscosity,
// morphology and salinity, in the order of their tables.
void out_write_vol_err(const OutGroupWriter& w);    // "Vol_Per_Err"
void out_write_limiter_ratios(const OutGroupWriter& w);  // "rgx", "rgy"
void out_write_vel_q3d(const OutGroupWriter& w);    // quasi-3D rows of the velocity group
void out_write_sed(const OutGroupWriter& w);
void out_write_wave(const OutGroupWriter& w);
void out_write_met(const OutGroupWriter& w, bool& progress);
void out_write_bedcomp(const OutGroupWriter& w);
void out_write_fric(const OutGroupWriter& w);

}  // namespace tav
