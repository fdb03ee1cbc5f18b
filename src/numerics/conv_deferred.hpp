// Deferred-correction convection terms: the difference between a bounded higher-order face
// value and the upwind face value, times the face flux, added to the explicit source of a
// transport equation assembled with upwind neighbour coefficients, and the skewness correction
// that moves both cell values of a face onto the line through the face centre along its normal.
//
// Every correction is an extra outflow: the routines collect, per face, the correction of the
// flux leaving each cell (equal and opposite on the two sides, so the two cells exchange exactly
// what one loses and the other gains) and subtract each cell's sum from its source.
//
// Regular grids (every active cell simple, faces numbered north, east, south, west) find the
// far-upwind cell by stepping one more cell along the grid line. General grids (telescoping and
// unstructured) reconstruct the far-upwind value from the upwind cell's gradient,
// phiU = phiD - 2 G with G the gradient projected on the centre-to-centre normal distance, and
// always include the skewness part at refinement junctions and on polygonal cells.
//
// HLPA (Zhu, 1991) takes the face value phiC + (phiD - phiC) phit for 0 < phit < 1; the
// normalised-variable schemes take phiC + psi(phit) (philin - phiC) with the limiter passed in.
// Faces to ghost or dry cells get no correction; each face is evaluated once, from the cell that
// lists it in the unique-face lists.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/conv_weights.hpp"

namespace tav {

// What the corrections read of the flow: wet flags, face fluxes and the neighbour coefficients
// of the equation just assembled in the shared coefficient arrays.
struct ConvFlow {
  View1<const int> iwet;    // wet flag per cell, non-zero wet (ncellsD)
  View2<const real> flux;   // (k,i) volume flux out of cell i through face k [m^3/s]
  View2<const real> acoef;  // (k,i) neighbour coefficient of face k of cell i; general grids only
};

// Face work arrays, kept between calls and sized to the grid on first use; each routine clears
// only the entries of the cells it sums.
struct ConvVars {
  struct Work {
    Array2<real> wrk1, wrk2;  // (k,i) correction of the outflow of cell i through face k, per component
  } work;
};
extern ConvVars conv;

// Sizes a work array to (nmaxfaces, ncellsD) of the current grid; allocates only when the grid
// extents change, so that the time loop does not.
void conv_work_fit(Array2<real>& w);

// --- Regular grids (ncellsimple = ncells) ------------------------------------------------
// A far-upwind cell that is a ghost or dry is used with its current value by conv_hlpa_scal_reg
// and conv_nvd_vec_reg; conv_hlpa_vec_reg and conv_nvd_scal_reg skip such a face.
void conv_hlpa_scal_reg(const ConvFlow& fl, View1<const real> phi, View1<real> su);
void conv_hlpa_vec_reg(const ConvFlow& fl, View1<const real> u, View1<const real> v, View1<real> su,
                       View1<real> sv);
void conv_nvd_scal_reg(const ConvFlow& fl, NvdFn limiter, View1<const real> phi, View1<real> su);
void conv_nvd_vec_reg(const ConvFlow& fl, NvdFn limiter, View1<const real> u, View1<const real> v,
                      View1<real> su, View1<real> sv);

// --- General grids ---------------------------------------------------------------------
// The field with its cell gradients; the velocity routines take u with (dux, duy) into su and
// v with (dvx, dvy) into sv.
void conv_hlpa_scal(const ConvFlow& fl, View1<const real> phi, View1<const real> dphix, View1<const real> dphiy,
                    View1<real> su);
void conv_nvd_scal(const ConvFlow& fl, NvdFn limiter, View1<const real> phi, View1<const real> dphix,
                   View1<const real> dphiy, View1<real> su);
void conv_hlpa_vec(const ConvFlow& fl, View1<const real> u, View1<const real> v, View1<const real> dux,
                   View1<const real> duy, View1<const real> dvx, View1<const real> dvy, View1<real> su,
                   View1<real> sv);
void conv_nvd_vec(const ConvFlow& fl, NvdFn limiter, View1<const real> u, View1<const real> v,
                  View1<const real> dux, View1<const real> duy, View1<const real> dvx, View1<const real> dvy,
                  View1<real> su, View1<real> sv);
// The skewness correction alone, on joint and polygonal cells. The velocity form leaves every
// face of a polygonal cell on the grid boundary (a cell with a ghost neighbour) uncorrected.
void conv_skew_scal(const ConvFlow& fl, View1<const real> dphix, View1<const real> dphiy, View1<real> su);
void conv_skew_vec(const ConvFlow& fl, View1<const real> dux, View1<const real> duy, View1<const real> dvx,
                   View1<const real> dvy, View1<real> su, View1<real> sv);

}  // namespace tav
