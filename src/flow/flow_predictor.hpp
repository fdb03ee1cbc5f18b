// The explicit predictor of depth and velocity for the predictor-corrector option, and the
// divergence of the depth-integrated turbulent stresses for the momentum sources. No step of the
// run calls them yet; the predicted fields (flow.work.hpred, upred, vpred) exist only with
// PREDICTOR_CORRECTOR ON, and the output writes them.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/friction.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

// Root-mean-square differences over the active cells: predicted minus solved depth, x and y
// velocity with the predictor on, current minus previous level without it; written as
// "RMSE of predicted values: " and a line of three values (3X, 1PE12.4 each: depth, u, v).
// Then, with the predictor on, the explicit prediction of every active cell over one step (see
// flow_predict_kernel). Waves, when given (coupled runs), set the bed friction through the
// wave-current bed stress; otherwise it is the quadratic current friction.
void flow_predictor(const FricWaveFields* waves = wave_fric_fields());

// Inputs of the prediction of one cell: the state, its gradients and the friction.
struct FlowPredictIn {
  View1<const real> h, u, v, areap;    // depth [m], velocity [m/s], cell area [m^2]
  View1<const int> iwet, ncface;       // wet flag, faces per cell
  View2<const real> flux;              // face volume flux, outward [m^3/s]
  View1<const real> fcor;              // Coriolis parameter [1/s]
  View1<const real> dux, duy, dvx, dvy;  // velocity gradients [1/s]
  View1<const real> dpx, dpy;          // gradient of p = g eta [m/s^2]
  View1<const real> cfrict, kstot;     // drag coefficient [-], roughness length [m]
  View1<const real> us, vs;            // wave mass-flux velocity [m/s] (with waves)
};

// For cells 1..n: hp = h - iwet dt/A sum(flux); below hmin the cell is predicted dry (hmin, no
// velocity); otherwise
//   up = u + ((f - du/dy) v + Fx/h - dp/dx - u du/dx) dt,
//   vp = v + ((-dv/dx - f) u + Fy/h - dp/dy - v dv/dy) dt,
// with the surface forcing per unit area F of bnd_force_x/y, and both divided by 1 + a dt/h with
// the friction factor a = cfrict |up| (or the wave-current bed stress coefficient with waves).
void flow_predict_kernel(int n, real dt, real hmin, const FlowPredictIn& in, const FricWaveFields* waves,
                         View1<real> hpred, View1<real> upred, View1<real> vpred);

// Adds the divergence of the depth-integrated turbulent stresses, times the cell area, to the
// momentum sources of every active cell:
//   su += A (d/dx(vis h du/dx) + d/dy(vis h dv/dx)),  sv += A (d/dx(vis h du/dy) + d/dy(vis h dv/dy)),
// the derivatives taken with the wet/dry aware gradient stencils of the cell.
void flow_stress_div();

// The stencil sums of flow_stress_div for cells 1..n over the x and y stencils of the set st;
// the products vis h grad are formed at each stencil cell.
void flow_stress_div_kernel(int n, const DerCoefRec& st, View1<const real> vis, View1<const real> h, View1<const real> dux,
                            View1<const real> duy, View1<const real> dvx, View1<const real> dvy,
                            View1<const real> areap, View1<real> su, View1<real> sv);

}  // namespace tav
