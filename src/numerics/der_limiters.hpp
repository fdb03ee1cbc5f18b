// Slope limiters of cell gradients: a factor between 0 and 1 per cell (and per component on
// regular cells) that keeps the gradient's extrapolation to the faces within the range of the
// neighbouring values. Each limiter code pairs a kernel (where to look for overshoot and which
// ratio r to form) with a limiter function (r to factor):
//   1 MINMOD, 2 VAN_LEER, 3 VAN_ALBADA, 4 MUSCL   ratio kernel, one-sided slope ratios
//   5 BJ, 6 BJV                                   neighbourhood-bounds kernel
//   7 LCD, 8 LCDV                                 face-bounds kernel
// with the Barth-Jespersen function for 5 and 7 and Venkatakrishnan's for 6 and 8.
// The kernels scale gradients in place and never enlarge one; fields and gradients are views
// (arrays convert to them).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// A limiter function: the factor for the ratio r.
using DerLimFn = real (*)(real r);

// Limiter functions written as factors of the central gradient, psi(r) * 2 / (1 + r), with
// r+ = max(r, 0): minmod psi = min(r, 1) (Roe, 1986); van Leer psi = 2r / (1 + r) (van Leer,
// 1974); van Albada psi = (r^2 + r) / (r^2 + 1) (van Albada et al., 1982); MUSCL
// psi = min(2r, (1 + r) / 2, 2) (van Leer, 1977). Each is 0 for r <= 0 and at most 1.
real der_limfn_minmod(real r);
real der_limfn_vanleer(real r);
real der_limfn_vanalbada(real r);
real der_limfn_muscl(real r);
// Barth and Jespersen (1989): min(1, r), not below 0.
real der_limfn_bj(real r);
// Venkatakrishnan (1993): (r^2 + 2r + e) / (r^2 + r + 2 + e), e = 0.001, not below 0. Exceeds 1
// for r > 2; the kernels keep factors at or below 1.
real der_limfn_venkat(real r);

// Scalar kernels on the field phi and its gradient (dphix, dphiy).
// Ratio kernel: simple cells limit each component by the ratio of the downstream to the upstream
// one-sided slope (scaled by the spacing ratios der.rgx, der.rgy); joint cells do the same with
// the neighbour value farthest from the cell's value on each side; polygonal cells are not
// visited.
void der_lim_ratio(DerLimFn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy);
// Bounds kernel: the extrapolation to each face stays within the largest and smallest value of
// the cell and its neighbours (simple cells: each component over its own-direction owned faces;
// joint and polygonal cells: both components together over all faces).
void der_lim_bj(DerLimFn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy);
// Face kernel: the extrapolation to each face stays within the difference to the neighbour across
// that face.
void der_lim_lcd(DerLimFn fn, View1<const real> phi, View1<real> dphix, View1<real> dphiy);

// Vector kernels: the scalar kernel for u with (dux, duy) and for v with (dvx, dvy).
void der_lim_ratio_vec(DerLimFn fn, View1<const real> u, View1<const real> v, View1<real> dux,
                       View1<real> duy, View1<real> dvx, View1<real> dvy);
void der_lim_bj_vec(DerLimFn fn, View1<const real> u, View1<const real> v, View1<real> dux,
                    View1<real> duy, View1<real> dvx, View1<real> dvy);
void der_lim_lcd_vec(DerLimFn fn, View1<const real> u, View1<const real> v, View1<real> dux,
                     View1<real> duy, View1<real> dvx, View1<real> dvy);

// Limits an existing gradient with limiter code 1..8; any other code leaves it unchanged.
void der_grad_lim(View1<const real> phi, int limiter, View1<real> dphix, View1<real> dphiy);
// The same for a vector field: u with (dux, duy), v with (dvx, dvy).
void der_gradvec_lim(View1<const real> u, View1<const real> v, int limiter, View1<real> dux,
                     View1<real> duy, View1<real> dvx, View1<real> dvy);

}  // namespace tav
