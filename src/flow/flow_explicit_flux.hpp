// Face fluxes of the Riemann-solver schemes (explicit and semi-implicit): the volume flux, the two
// momentum fluxes (advective Riemann flux less the viscous flux) and the face depth of every face,
// at first order from the cell-centre states or at second order from states reconstructed to the
// face with the cell gradients. Each shared face is computed once, at the cell that owns it in the
// unique-face list, and written to both sides with opposite signs, so that what two cells
// exchange balances exactly.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_face_runs.hpp"
#include "grid/face_geom.hpp"
#include "numerics/riemann.hpp"

namespace tav {

// Grid, state and settings the face loops read.
struct FaceFluxIn {
  int ncells = 0;
  View1<const int> nfuniq;                        // owned faces of each cell
  View2<const int> kfuniq, cell2cell;             // owned-face list, neighbour
  FaceIntView kback;                              // face seen back
  FaceView ds, fnx, fny, dsxy;                    // face length [m], unit normal, ds/dn
  View2<const real> wf;                           // weight of the neighbour at the face [-]
  View2<const real> visk;                         // eddy viscosity at the face [m^2/s]
  View1<const real> h, eta, u, v;                 // depth [m], elevation [m], velocity [m/s]
  View1<const int> iwet;                          // wet flag
  real hmin = 0.0f;                               // minimum depth [m]
  // Runs of cells whose owned faces lead to neighbours at fixed strides (none: every cell
  // through the tables); the walk by stride gives the same bits.
  View1<const FaceRun> runs;
  RiemannConst rc;
  // ds, fnx, fny, dsxy, rx, ry, rpx and rpy each hold one value per face position for every
  // active cell (a grid of equal cells): the loops read them from a table of the face positions.
  bool equal_geom = false;
  // Second order only.
  FaceView rx, ry, rpx, rpy;                      // centre-to-face, viscous offsets [m]
  View2<const real> zbk;                          // face bed [m]
  View1<const real> dux, duy, dvx, dvy, detax, detay;  // cell gradients
};

// Face arrays the loops write, (nmaxfaces, ncellsD), positive out of the cell.
struct FaceFluxOut {
  View2<real> flux;       // volume flux [m^3/s]
  View2<real> mfx, mfy;   // x and y momentum flux [m^4/s^2]
  View2<real> hk;         // face depth [m]
};

// First order: the two cell-centre states. A face with a dry cell on either side carries nothing
// and gets the face depth hmin.
void faceflux_1st(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out);
// Second order: states reconstructed to the face with the gradients as the caller left them, the
// depth taken over the face bed and floored at hmin. A wet-dry face carries nothing and gets the
// larger of the two cell depths.
void faceflux_2nd(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out);

// The face-flux inputs and outputs of the flow, grid and friction modules.
FaceFluxIn faceflux_inputs();
FaceFluxOut faceflux_outputs();

// The loops over the module state, with the solver the caller chose once for the step.
void flow_faceflux_1st(RiemannFn solver);
void flow_faceflux_2nd(RiemannFn solver);

}  // namespace tav
