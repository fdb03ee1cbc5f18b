// Evaluation of cell gradients from the precomputed stencils: at every active cell (with the
// CBGGCR correction from the previous gradient and an optional slope limiter), at the cells that
// are not simple, and plain stencil sums at one cell or at every cell.
//
// Fields are per-cell arrays of ncellsD entries whose ghost entries hold valid values (the
// boundary conditions store them). Gradients are written for cells 1..ncells only; their ghost
// entries keep what the caller stored. Under CBGGCR the gradient arrays are read on entry as the
// field's previous gradient, so the correction lags one evaluation behind.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

// Both derivatives of phi at every active cell; limiter 1..8 limits the result (der_grad_lim).
void der_grad_eval(const DerCoefRec& rec, int limiter, const Array1<real>& phi, Array1<real>& dphix,
                   Array1<real>& dphiy);

// The same for the two components of a vector field: u into (dux, duy), v into (dvx, dvy); each
// component is corrected with its own previous gradient. Limiter 1..8 limits both components
// (der_gradvec_lim).
void der_gradvec_eval(const DerCoefRec& rec, int limiter, const Array1<real>& u, const Array1<real>& v,
                      Array1<real>& dux, Array1<real>& duy, Array1<real>& dvx, Array1<real>& dvy);

// On unstructured grids exactly der_grad_eval; on Cartesian and telescoping grids only the joint
// cells are evaluated (with the CBGGCR correction, without limiter) and every other entry is
// left as it was.
void der_grad_eval_nonsimple(const DerCoefRec& rec, int limiter, const Array1<real>& phi, Array1<real>& dphix,
                             Array1<real>& dphiy);

// Plain stencil sums (no correction, no limiter): x or y derivative of phi at cell i.
void der_sumx(const DerCoefRec& rec, int i, const Array1<real>& phi, real& d);
void der_sumy(const DerCoefRec& rec, int i, const Array1<real>& phi, real& d);

// x derivative of a into ax and y derivative of b into by, at every active cell or at cell i.
void der_grad_all(const DerCoefRec& rec, const Array1<real>& a, const Array1<real>& b, Array1<real>& ax,
                  Array1<real>& by);
void der_grad_cell(const DerCoefRec& rec, int i, const Array1<real>& a, const Array1<real>& b, real& ax, real& by);

// Both derivatives of phi at cell i.
void der_grad_cell_scalar(const DerCoefRec& rec, int i, const Array1<real>& phi, real& gx, real& gy);

// Derivative of phi normal to face k of cell i, with the tangential offsets of both centres
// corrected by the gradient (dphix, dphiy); across a ghost face the plain difference quotient.
real der_face_normal_deriv(int i, int k, const Array1<real>& phi, const Array1<real>& dphix,
                           const Array1<real>& dphiy);

}  // namespace tav
