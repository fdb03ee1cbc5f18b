// Surface roller solver of a coupled run: the steady roller energy balance on the wave grid,
// brought to steady state by Gauss-Seidel pseudo-time sweeps, then the roller dissipation and the
// forces of the roller stresses added to the wave fields, the roller datasets appended to the
// wave model data file, and the roller fields of the flow cells. Settings and storage are the
// roller module's (roller_vars.hpp); the wave-grid fields come in as views.
#pragma once
#include <functional>
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// The wave-grid fields the solve reads and adds to: ni x nj points, I fastest, 1-based, the
// extents of the roller arrays (roller_check). The vectors are components along I and J.
struct RollerWaveFields {
  View2<const real> h;             // total water depth [m]
  View2<const real> hgt;           // wave height [m]
  View2<const real> unitx, unity;  // unit vector of the wave direction [-]
  View2<const real> u, v;          // current [m/s]
  View2<real> diss;                // breaking dissipation, positive [W/m^2]; the roller's is added
  View2<real> strx, stry;          // wave forcing per unit water density [m^2/s^2]; the roller
                                   // forces are added
};

// Constants of the flow model and where the roller datasets go.
struct RollerSolveEnv {
  real grav = 9.81f;     // gravitational acceleration [m/s^2]
  real rhow = 1025.0f;   // water density [kg/m^3]
  real hdry = 0.0f;      // drying depth [m]
  bool xmdf = false;     // the wave model writes its model data file
  std::string file;      // that file's name
  double time = 0.0;     // time of this wave run in the datasets [h]
  double reftime = 0.0;  // reference time of the datasets [Julian day]
};

// The environment of the solve in a coupled run: gravity, density and drying depth of the flow
// model, the wave model's data file switch and name, the time (steer_count - 1) x steer_interval
// of this wave run and the run's reference time.
RollerSolveEnv roller_env_coupled();

// One solve: "*** Starting Roller ****", the sweeps with their lines ("Iteration  Error"), the
// roller dissipation added to diss and the tapered roller forces to strx, stry, the datasets
// (roller_out_xmdf), "*** Roller Finished ****". A solve whose error at a 50th sweep exceeds the
// reference error warns "Roller Model Divergent" and returns false leaving the wave fields as
// they were. Stops the run when the fields do not match the roller arrays.
bool roller_solve(const RollerWaveFields& wg, const RollerSolveEnv& env);

// A field of the sweep stored J first (an array of nj x ni, j fastest), so that the sweep's inner
// loop over j walks memory in order; indexed (i, j) like the wave grid.
template <class T>
class RollerField {
 public:
  RollerField() = default;
  template <class A>
  RollerField(A& along_j) : t_(along_j) {}  // NOLINT: implicit by design, as the views
  T& operator()(int i, int j) const { return t_(j, i); }

 private:
  View2<T> t_;
};

// The work of one sweep over the wave grid: per point the active flag (1 where the depth exceeds
// the drying depth and a wave is there), the celerity c [m/s] and the transport velocities
// u = c ex + U, v = c ey + V [m/s]; the spacings of roller_check; the pseudo-time step dt [s].
struct RollerSweep {
  int ni = 0, nj = 0;
  real dt = 0.0f;         // pseudo-time step [s]
  real grav_beta = 0.0f;  // gravity times the dissipation coefficient [m/s^2]
  real eff = 1.0f;        // breaking efficiency [-]
  View1<const real> dxf, dyf, dxc, dyc;
  RollerField<const int> act;
  RollerField<const real> c, u, v;
  RollerField<const real> dw;  // breaking dissipation [W/m^2]
  RollerField<real> r;         // roller energy variable R, updated in place
  RollerField<real> rdiss;     // roller dissipation g beta R / c of the points visited
};
// One sweep with the transport scheme (kRollerUpwind1, kRollerLax, anything else second-order
// upwind): i = 2 .. ni-1 outer, j = 1 .. nj inner, in place. Returns the sum of the squared
// pseudo-time gains.
real roller_sweep(const RollerSweep& s, int scheme);

// The datasets of a solve that did not diverge appended to the wave model data file ("Dataset"
// group): "Roller_Energy", "Roller_Stress_Mag", "Dissipation" (diss) and "Roller_Stress".
// Nothing without env.xmdf. A file, group or dataset that cannot be made stops the run.
void roller_out_xmdf(View2<const real> diss, const RollerSolveEnv& env);

// The roller fields of the flow cells from the wave-grid results of the last solve, through the
// coupling's wave-to-flow interpolation: the stress (roller_fx, roller_fy) into
// wavefl roller_stx, roller_sty and the roller dissipation into roller_diss.
using RollerInterpScal = std::function<void(const Array2<real>& wave, Array1<real>& flow)>;
using RollerInterpVec =
    std::function<void(const Array2<real>& wx, const Array2<real>& wy, Array1<real>& fx, Array1<real>& fy)>;
void roller_fill_flow(const RollerInterpScal& scal, const RollerInterpVec& vec);

}  // namespace tav
