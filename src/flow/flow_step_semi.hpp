// The semi-implicit time step of the depth-averaged flow: a momentum predictor explicit in the
// Riemann face fluxes, Coriolis and wave terms and implicit in bed and wall friction, without the
// water-level gradient; a water-level equation from continuity with the predicted face fluxes
// plus a face term in the level difference, solved by Gauss-Seidel sweeps to a tolerance (ten at
// the least; a warning when they do not converge); a correction of the cell velocities and face
// fluxes with the new level. A cell is never dried by this step: below hdry it stands still at
// its level. No outer iteration and no time-step control: the predictor's fluxes upwind by
// u -+ c, so the stable step is a gravity-wave Courant number of about 1, as for the explicit
// scheme (set-up warns above it).
#pragma once
#include "base/array.hpp"
#include "numerics/solv.hpp"
#include "flow/flow_face_runs.hpp"
#include "base/types.hpp"
#include "flow/flow_hooks.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Predictor of the unit discharges of the active cells (sources per unit area).
struct SemiPredictIn {
  int ncells = 0;
  View1<const int> ncface;
  View2<const int> cell2cell;
  View1<const real> areap;
  View1<const real> h1, u1, v1;                 // previous level
  View1<const real> fcor, cfrict, uelwc, bedslope, us, vs, kstot;  // bedslope empty: a factor of 1
  View2<const real> mfx, mfy;                   // momentum fluxes [m^4/s^2]
  // Given (not empty): the momentum fluxes out of each cell summed over its faces, face 1 first,
  // read in place of mfx, mfy [m^4/s^2].
  View1<const real> smx, smy;
  FaceView ds, fnx, fny, rx, ry;                // face geometry
  View2<const real> hk;                         // face depth
  View1<const int> iwet;
  real dt = 0, hdry = 0, hmin = 0;
  bool wave_mass_flux = false;
  bool wall_on = false;
  real wall_factor = 1.0f;
  // The per-cell passes over blocks of cells, side by side (the same bits); false: cell by cell
  // through the views, the plain form the tests compare them with.
  bool by_blocks = true;
};
struct SemiPredictOut {
  View1<real> h, u, v;                          // start-of-step level; dry cells set still here
  View1<real> su, sv, sp, lincoef;
  View1<real> spu, spv;                         // with wall friction only (else sp is read for both)
  View1<real> qx, qy;                           // predicted unit discharges [m^2/s]
};
void semi_predict_cells(const SemiPredictIn& in, const SemiPredictOut& out);

// The water-level equation ap p = sum acoef p(nb) + su of the active cells from the face fluxes of
// the predicted discharges (held in acoef until the coefficients replace them); fills acoef
// (every face of the active cells), ap and su.
struct SemiLevelIn {
  int ncells = 0;
  View1<const int> ncface, nfuniq;
  View2<const int> kfuniq, cell2cell;
  FaceIntView kback;
  FaceView dsx, dsy, dsxy, wf;
  View2<const real> hk;
  View1<const real> areap, p1, qx, qy;
  View1<const int> iwet;
  real dt = 0, grav = 0;
  View1<const FaceRun> runs;  // cells whose owned faces are walked by stride (same bits; none: tables)
  // Cells whose faces all lead to cells at fixed strides: their sums over the faces run by stride,
  // a block of cells at a time (same bits; none: tables).
  View1<const SweepRun> sweep_runs;
  // The four-faced cells of the sweep runs four at a time side by side (same bits); false: a face
  // at a time over a block of cells, the plain form the tests compare it with.
  bool by_lanes = true;
};
void semi_level_equation(const SemiLevelIn& in, View2<real> acoef, View1<real> ap, View1<real> su);

// The discharge of a flux string enters the water-level equation: on each boundary face k of cell
// c the predicted face flux gives way to the distributed discharge flux(k,c), and the face
// coefficient leaves the diagonal ap, since the face carries its discharge whatever the levels.
// The predicted face flux is formed again from in, as semi_level_equation formed it.
void semi_flux_string_level(int n, View1<const int> cells, View1<const int> faces, const SemiLevelIn& in,
                            View2<const real> flux, View2<const real> acoef, View1<real> ap, View1<real> su);

// New depth, level and velocity from p and the predicted discharges; then the face fluxes of the
// wet faces from the same face relation as the level equation (the predicted face flux formed
// again from qx, qy; a flux-string face gets its discharge back from the boundary afterwards).
struct SemiCorrectIn {
  int ncells = 0;
  View1<const int> nfuniq;
  View2<const int> kfuniq, cell2cell;
  FaceIntView kback;
  FaceView dsx, dsy, dsxy, wf;
  View2<const real> hk;
  View1<const real> p, zb, h1, qx, qy, dpx, dpy;
  View1<const int> iwet;
  real dt = 0, gravinv = 0, hdry = 0, hmin = 0;
  View1<const FaceRun> runs;  // cells whose owned faces are walked by stride (same bits; none: tables)
  bool by_blocks = true;      // the cell pass side by side (same bits); false: cell by cell
};
void semi_correct_cells(const SemiCorrectIn& in, View1<real> h, View1<real> eta, View1<real> u, View1<real> v,
                        View2<real> flux);

// The Gauss-Seidel sweeps of the water-level equation, as solv_gs_tol makes them (the same
// cells in the same order, the same sums, the same test): at least nmin sweeps, then until every
// change stays within tol + rel |p|, at most nmax. Runs of cells each of whose faces leads to the
// cell a fixed stride on are swept by stride (runs, as sweep_runs_find gives them for the grid of
// c; none: every cell), the other cells through the neighbour tables. The bands (as
// sweep_bands_find gives them; none: no band) sweep their stretches side by side, with the same
// levels. With the units of those bands (sweep_units, as sweep_bands_find gives them; none: not
// known) the sweeps that always run go through the cells together, a few units apart, with the
// same levels.
SolvSweeps semi_level_sweeps(const SolvConn& c, View1<const SweepRun> runs, int nmin, int nmax, real tol, real rel,
                             View2<const real> acoef, View1<const real> ap, View1<const real> su, View1<real> p,
                             View1<const SweepBand> bands = {}, View1<const SweepPiece> pieces = {},
                             View1<const SweepUnit> units = {});

// The inputs and outputs of the three kernels from the flow, grid, friction and interpolation
// modules, as the step passes them.
SemiPredictIn semi_predict_inputs();
SemiPredictOut semi_predict_outputs();
SemiLevelIn semi_level_inputs();
SemiCorrectIn semi_correct_inputs();

void flow_semi_predict();
void flow_semi_level();
void flow_semi_correct();

// One semi-implicit step; the hooks bring the forcing and the wave properties.
void flow_step_semi(const StepHooks& hooks);

}  // namespace tav
