// The global-output datasets of the hydrodynamic model (rows of the output dataset table,
// common/out_fields.hpp), its statistics families (common/out_fields_stat.hpp), and the derivatives of the current that they and the super files share.
#pragma once
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct OutField;
struct OutStat;

// Water-level, velocity and eddy-viscosity groups, up to the velocity's derivatives.
std::vector<OutField> flow_out_fields();
// The velocity group's solver residuals, written after its quasi-3D datasets.
std::vector<OutField> flow_out_fields_residual();
// The friction group.
std::vector<OutField> fric_out_fields();
// The wave group: wave, roller and wave mass-flux fields on the flow cells.
std::vector<OutField> wavefl_out_fields();

// Statistics families (rows of the statistics table, common/out_fields_stat.hpp) of the Flow group:
// water level, current, grid quality, solver residuals, Courant and Froude numbers, gradients of
// the current.
std::vector<OutStat> flow_stat_fields();
// Statistics families of the Waves group: height, breaking, Ursell number, mean height and period.
std::vector<OutStat> wavefl_stat_fields();

// Velocity gradients of the current state into out.work (dux, duy, dvx, dvy), by the gradient
// operator and slope limiter of the flow. The flow's own gradient arrays are left alone, so that
// output never changes the run: they hold what the scheme last evaluated, which for the explicit
// step is the state at the start of the step, and before the first step of the explicit and
// semi-implicit schemes nothing.
void out_current_gradients();
// Second derivatives of the current from the gradients of out_current_gradients, by the
// unlimited gradient operator:
// (d2udx2, d2udy2) when `of_v` is false, (d2vdx2, d2vdy2) otherwise [1/(m s)].
void out_velocity_curvature(bool of_v, Array1<real>& dx2, Array1<real>& dy2);
// Streamline curvature of the current (less the wave mass-flux velocity when that is included)
// from the gradients of out_current_gradients, at every active cell into c [1/m].
void out_streamline_curvature(Array1<real>& c);

}  // namespace tav
