// The explicit time step of the depth-averaged flow: a finite-volume update of depth and
// velocity from approximate Riemann face fluxes, with the Coriolis force and the surface slope of
// the previous level, implicit bed friction, the wave mass flux in coupled runs, a wet/dry update
// before and after, and implicit wall friction at dry neighbours. At second order the step takes
// two such stages (Heun), stable up to a gravity-wave Courant number near 1 as at first order.
// No time-step control of its own; a step that leaves a non-finite depth or velocity stops the
// run with a fatal error.
//
// Also the pieces the semi-implicit step shares: the start of a step from the previous level,
// the wet/dry update, the non-finite check and the report of every hundredth step.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_hooks.hpp"
#include "grid/face_geom.hpp"
#include "numerics/riemann.hpp"

namespace tav {

// Inputs and outputs of the conservative update of the active cells (sources per unit area).
struct ExplicitUpdateIn {
  int ncells = 0;
  View1<const int> ncface;
  View1<const real> areap, zb;                     // cell area [m^2], bed [m]
  View1<const real> h1, u1, v1;                    // previous level [m], [m/s]
  View1<const real> fcor, dpx, dpy;                // Coriolis [1/s], grav x surface slope [m/s^2]
  View1<const real> cfrict, uelwc, bedslope;       // drag [-], effective velocity [m/s], slope factor [-] (empty: 1)
  View1<const real> us, vs;                        // wave mass-flux velocity [m/s]
  View2<const real> flux, mfx, mfy;                // face fluxes [m^3/s], [m^4/s^2]
  // Each cell's momentum fluxes summed over its faces [m^4/s^2], read in place of mfx, mfy when
  // given (not empty).
  View1<const real> smx, smy;
  // Each cell's volume fluxes summed over its faces [m^3/s], read in place of flux when given.
  View1<const real> sq;
  real dt = 0, hdry = 0, hmin = 0;                 // step [s], drying and minimum depth [m]
  bool wave_mass_flux = false;                     // bed friction acts on u - us
  // Given (not empty), the update is the second stage of the two-stage step, from the first
  // stage's result h1, u1, v1, and ends the step at once: out receives the mean of this start
  // level of the step and the stage's result, as explicit_stage_average forms it from the
  // stage's values (the same operations, so the same bits), and the stage's result is never
  // stored. No sources are formed.
  View1<const real> h0, u0, v0;                    // start level of the step [m], [m/s]
  // Given with h0 (not empty), of flux's shape: the first stage's face fluxes [m^3/s]. The step's
  // face fluxes, the mean of the two stages' as explicit_flux_average forms it, then go to
  // out.flux (flux itself), each block of cells' columns once the block's sums are formed, and
  // the columns of the ghost cells after the active cells.
  View2<const real> flux_first;
};
struct ExplicitUpdateOut {
  View1<real> h, u, v, eta;                        // new level
  View1<int> iwet;
  View1<real> su, sv, sp, lincoef;                 // sources [m^2/s^2], coefficients [m/s]; all or none
  View2<real> flux = {};                           // the step's face fluxes [m^3/s] (with in.flux_first)
};
// out.h, out.u, out.v may be in.h1, in.u1, in.v1 themselves (each cell reads its own entries
// before it writes them); no other output may be an input. True when every depth and velocity
// it wrote is finite (the test of flow_step_check_finite, made on the values as they are stored).
bool explicit_update_cells(const ExplicitUpdateIn& in, const ExplicitUpdateOut& out);

// Wall friction of a log-law layer at every face of a wet cell whose neighbour is dry (or below
// hmin), implicit in the velocity: u /= 1 + cd |u| dt ds hk / (h area) along x-walls, v likewise
// along y-walls, both with the tangential speed on oblique walls.
struct WallFrictionIn {
  int ncells = 0;
  View1<const int> ncface;
  View2<const int> cell2cell;
  FaceView ds, fnx, fny, rx, ry;
  View2<const real> hk;
  View1<const real> areap, kstot;                  // roughness length [m]
  real dt = 0, hmin = 0, factor = 1;               // wall roughness over bed roughness [-]
};
void explicit_wall_friction(const WallFrictionIn& in, View1<const real> h, View1<const int> iwet, View1<real> u,
                            View1<real> v);

// The second stage of the two-stage (Heun) step of second order: with U0 the start level and
// U2 what the second stage reaches from the first stage's result, the step ends at
// (U0 + U2) / 2 in volume and momentum, h = (h0 + h2)/2, h u = (h0 u0 + h2 u2)/2. A cell is wet
// when the second stage left it wet and the mean depth is at least hdry; otherwise it is still.
struct ExplicitStageAverageIn {
  int ncells = 0;
  View1<const real> h0, u0, v0;                    // start level [m], [m/s]
  View1<const real> h2, u2, v2;                    // second stage [m], [m/s]
  View1<const real> zb;                            // bed [m]
  real hdry = 0;                                   // drying depth [m]
};
void explicit_stage_average(const ExplicitStageAverageIn& in, View1<int> iwet, View1<real> h, View1<real> u,
                            View1<real> v, View1<real> eta);
// Face fluxes of the step: the mean of the two stages' fluxes (flux holds the second stage's),
// so that every cell's depth change is what its face fluxes carry.
void explicit_flux_average(View2<real> flux, View2<const real> flux_stage);

// Cell-string-free wet/dry update at the start of the step; see flow_explicit_wetdry.
void explicit_wetdry_cells(int ncells, int ncellsD, View1<const int> nfuniq, View2<const int> kfuniq,
                           View2<const int> cell2cell, View1<const real> zb, real hdry, View1<real> h,
                           View1<real> eta, View1<int> iwet);
// The level a step starts from: the previous level (h1, u1, v1, p1, iwet1) and the arrays of the
// current level that take its values (h, u, v, p, iwet), cells 1..ncellsD.
struct StartLevel {
  View1<const real> h1, u1, v1, p1;
  View1<const int> iwet1;
  View1<real> h, u, v, p;
  View1<int> iwet;
};
// The copy of the start level into the current level and explicit_wetdry_cells in one pass over
// the cells: the same values as the copy followed by the wet/dry update.
void explicit_start_wetdry_cells(const StartLevel& s, int ncells, int ncellsD, View1<const int> nfuniq,
                                 View2<const int> kfuniq, View2<const int> cell2cell, View1<const real> zb, real hdry,
                                 View1<real> eta);

// Dry cells keep their water and a cell holding more than hdry is wet; wetting across faces
// toward a higher wet surface; ghost cells dry except those of the boundary cell strings, which
// follow their cells.
void flow_explicit_wetdry();
// The current level starts as the previous one (depth, level, velocity and wet flags; the level
// rotation leaves the oldest values there), then flow_explicit_wetdry, in one pass over the cells
// (the start of the explicit and semi-implicit steps).
void flow_step_start_wetdry();
// The wet/dry-aware gradient stencils follow the wet flags, ghost cells included: rebuilt where a
// flag changed since they were last built (the flags they hold are kept in the wetting and
// drying work array; at the first step of a run, the set-up flags). Without it a wetted cell
// would keep an empty stencil and feel no surface slope, and a wall ghost that the step dries
// would still lend its value to the gradient.
void flow_step_stencils_follow();
// Sources, conservative update and wall friction of the active cells.
void flow_explicit_update();
// Second order in time: a second stage from the first stage's result, averaged with the start
// level. Without it the second-order reconstruction under a single forward-Euler stage has no
// stable step: every gravity wave grows.
void flow_explicit_second_stage(RiemannFn solver);
// Stops the run when a cell's depth or velocity is not finite, naming the step, the model time,
// the cell and its Courant number at the start of the step.
void flow_step_check_finite();
// Every hundredth step: the step line, p = grav eta over every cell, the step diagnostics.
void flow_step_report();

// One explicit step; the hooks bring the forcing and the wave properties.
void flow_step_explicit(const StepHooks& hooks);

}  // namespace tav
