// Face fluxes of the Riemann-solver schemes (explicit and semi-implicit): the volume flux, the two
// momentum fluxes (advective Riemann flux less the viscous flux) and the face depth of every face,
// at first order from the cell-centre states or at second order from states reconstructed to the
// face with the cell gradients. Each shared face is computed once, at the cell that owns it in the
// unique-face list, and written to both sides with opposite signs, so that what two cells
// exchange balances exactly.
#pragma once
#include <cstdint>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_face_runs.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_wetdry.hpp"
#include "grid/face_geom.hpp"
#include "numerics/riemann.hpp"

namespace tav {

// Grid, state and settings the face loops read.
struct FaceFluxIn {
  int ncells = 0;
  View1<const int> ncface;                        // faces of each cell
  View1<const int> nfuniq;                        // owned faces of each cell
  View2<const int> kfuniq, cell2cell;             // owned-face list, neighbour
  FaceIntView kback;                              // face seen back
  FaceView ds, fnx, fny, dsxy;                    // face length [m], unit normal, ds/dn
  View2<const real> wf;                           // weight of the neighbour at the face [-]
  View2<const real> visk;                         // eddy viscosity at the face [m^2/s]
  // Given (not empty), the face viscosity is formed from the cell viscosity instead
  // of read from visk, as the linear mean of the two cells' values where both were wet by the
  // flags the values were formed with, none elsewhere (see FlowVars::Work::visk_from_cells).
  View1<const real> vis;                          // cell eddy viscosity [m^2/s]
  View1<const std::uint8_t> vis_wet;              // its wet flags (1 wet)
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
  // Explicit step with the momentum-flux window: given (not empty), the loop also sums each passed
  // cell's volume fluxes and applies the outflow limit's test to it (see FaceFluxOut::sumq), with
  // the depth each cell holds at the start of the step, the cell areas, the weights of the
  // continuity and the step.
  View1<const real> hold, areap;                  // [m], [m^2]
  WdContinuity wd;
  real dt = 0.0f;                                 // [s]
  // Second order only.
  FaceView rx, ry, rpx, rpy;                      // centre-to-face, viscous offsets [m]
  View2<const real> zbk;                          // face bed [m]
  View1<const real> dux, duy, dvx, dvy, detax, detay;  // cell gradients
  // Given (with the momentum-flux window), the gradients are formed by this walk as the loop goes,
  // a window's width of cells ahead of the cells whose faces it computes (the longest reach to an
  // owned face's neighbour is less), and to the last cell by the time it returns: the same values
  // as formed before the loop, read while they are still in the cache.
  GradWalk* grad_walk = nullptr;
};

// Face arrays the loops write, (nmaxfaces, ncellsD), positive out of the cell.
//
// Either loop may instead keep the momentum fluxes in a window of face columns (winx,
// winy: nmaxfaces x (W + 1), W a power of 2) that follows it along the cells: cell c's faces in
// column (c - 1) mod W, the ghost side of a wall face in the spare last column. The loop visits
// the cells in ascending order and a face is computed at the lower-numbered of its two cells, so
// once it has passed cell c every face of c is there; it then sums them, face 1 first as a walk
// of the whole arrays would, into sumx, sumy. A window wider than the longest reach from a cell
// to the neighbours of its owned faces plus two face batches (face_window_cells) never
// overwrites a column before it is summed. Given sumx (not empty), mfx and mfy are not written.
//
// With the window and sumq (and FaceFluxIn::hold), the loop also sums each passed cell's volume
// fluxes, face 1 first, into sumq, while its columns are at hand, and tests, as the outflow limit
// (wd_limit_outflow) would on these fluxes, whether any cell gives more water over the step than
// it holds and receives. Where none does, the limit leaves every flux as it is and the update can
// read the sums in place of the fluxes.
struct FaceFluxOut {
  View2<real> flux;       // volume flux [m^3/s]
  View2<real> mfx, mfy;   // x and y momentum flux [m^4/s^2]
  View2<real> hk;         // face depth [m]
  View2<real> winx, winy;  // window of x and y momentum flux columns [m^4/s^2]
  View1<real> sumx, sumy;  // x and y momentum flux out of each active cell, summed [m^4/s^2]
  View1<real> sumq;        // volume flux out of each active cell, summed [m^3/s]
};

// Columns of the momentum-flux window of a grid (a power of 2), or 0 when the reach from a cell to
// the neighbours of its owned faces is so long that a window would hold about as much as the
// whole arrays.
int face_window_cells(int ncells, View1<const int> nfuniq, View2<const int> kfuniq, View2<const int> cell2cell);

// First order: the two cell-centre states. A face with a dry cell on either side carries nothing
// and gets the face depth hmin. The momentum fluxes go to the whole arrays or to the window.
// True when the loop formed the volume-flux sums and no cell needs the outflow limit.
bool faceflux_1st(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out);
// Second order: states reconstructed to the face with the gradients as the caller left them, the
// depth taken over the face bed and floored at hmin. A wet-dry face carries nothing and gets the
// larger of the two cell depths (face depths left out where hk is not given). The momentum fluxes go to the whole arrays or to the window,
// the volume-flux sums as in the first-order loop (true when formed and no cell needs the limit).
bool faceflux_2nd(RiemannFn solver, const FaceFluxIn& in, const FaceFluxOut& out);

// The face-flux inputs and outputs of the flow, grid and friction modules; the face depths only
// where the loop is to form them all (FlowVars::Work::hk_faces).
FaceFluxIn faceflux_inputs();
FaceFluxOut faceflux_outputs();

// Which face depths the explicit step forms, from the run's readers of them: wall friction, the
// transport steps (transport: sediment or salinity runs), the boundary cell strings (at first
// order their faces only). Where none reads them their storage is released. Called once the run
// is set up.
void flow_face_depth_plan(bool transport);
// Marks the face positions of the face runs whose neighbour weights are one value for the whole
// run (face_runs_weights): the explicit face loops then take that value instead of reading the
// weight face by face. Called once the face weights are formed; runs found again later are
// unmarked until it is called again.
void flow_face_run_weights();
// The depths of the faces of the boundary cell strings as the first-order face loop forms them
// (the neighbour-weighted mean of the two cells' depths where both are wet, hmin where either is
// dry, on both sides of the face), from the state the loop read.
void flow_string_face_depths();

// The loops over the module state, with the solver the caller chose once for the step.
void flow_faceflux_1st(RiemannFn solver);
// Given walk, the second-order loop forms the gradients as it goes (FaceFluxIn::grad_walk).
void flow_faceflux_2nd(RiemannFn solver, GradWalk* walk = nullptr);

}  // namespace tav
