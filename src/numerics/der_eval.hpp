// Evaluation of cell gradients from the precomputed stencils: at every active cell (with the
// CBGGCR correction from the previous gradient and an optional slope limiter), at the cells that
// are not simple, and plain stencil sums at one cell or at every cell.
//
// Fields are per-cell arrays of ncellsD entries whose ghost entries hold valid values (the
// boundary conditions store them). Gradients are written for cells 1..ncells only; their ghost
// entries keep what the caller stored. Under CBGGCR the gradient arrays are read on entry as the
// field's previous gradient, so the correction lags one evaluation behind. Fields and gradients
// are views (arrays convert to them); the stencil tables are unpacked once per call.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

// Both derivatives of phi at every active cell; limiter 1..8 limits the result (der_grad_lim).
void der_grad_eval(const DerCoefRec& rec, int limiter, View1<const real> phi, View1<real> dphix,
                   View1<real> dphiy);

// The same for the two components of a vector field: u into (dux, duy), v into (dvx, dvy); each
// component is corrected with its own previous gradient. Limiter 1..8 limits both components
// (der_gradvec_lim).
void der_gradvec_eval(const DerCoefRec& rec, int limiter, View1<const real> u, View1<const real> v,
                      View1<real> dux, View1<real> duy, View1<real> dvx, View1<real> dvy);

// On unstructured grids exactly der_grad_eval; on Cartesian and telescoping grids only the joint
// cells are evaluated (with the CBGGCR correction, without limiter) and every other entry is
// left as it was.
void der_grad_eval_nonsimple(const DerCoefRec& rec, int limiter, View1<const real> phi, View1<real> dphix,
                             View1<real> dphiy);

// Plain stencil sums (no correction, no limiter): x or y derivative of phi at cell i.
void der_sumx(const DerCoefRec& rec, int i, View1<const real> phi, real& d);
void der_sumy(const DerCoefRec& rec, int i, View1<const real> phi, real& d);

// x derivative of a into ax and y derivative of b into by, at every active cell or at cell i.
void der_grad_all(const DerCoefRec& rec, View1<const real> a, View1<const real> b, View1<real> ax,
                  View1<real> by);
void der_grad_cell(const DerCoefRec& rec, int i, View1<const real> a, View1<const real> b, real& ax, real& by);

// Both derivatives of phi at cell i.
void der_grad_cell_scalar(const DerCoefRec& rec, int i, View1<const real> phi, real& gx, real& gy);

// Derivative of phi normal to face k of cell i, with the tangential offsets of both centres
// corrected by the gradient (dphix, dphiy); across a ghost face the plain difference quotient.
real der_face_normal_deriv(int i, int k, View1<const real> phi, View1<const real> dphix,
                           View1<const real> dphiy);

}  // namespace tav
