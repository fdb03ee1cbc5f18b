// The flow fields the boundary conditions read and write, as views the flow step binds once per
// call (the boundaries sit below the flow model and take its state as arguments). The grid's
// geometry is read directly.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct BndFlowFields {
  // State; ghost cells are written.
  View1<real> p, h, u, v;       // water level times g [m^2/s^2], depth [m], velocity [m/s]
  View1<real> eta;              // water level [m]
  View1<int> iwet;              // 1 wet, 0 dry
  View2<real> flux;             // face discharge, out of the cell [m^3/s]
  // Face and cell quantities.
  View2<const real> hk, visk;   // face depth [m], face eddy viscosity [m^2/s]
  View1<const real> manning;    // Manning coefficient [s/m^(1/3)]
  View1<const real> vis;        // cell eddy viscosity [m^2/s]
  View1<const real> cfrict, uv; // bottom-friction coefficient [-], current speed [m/s]
  View1<const real> dpx, dpy;   // gradient of p [m/s^2]
  View1<const real> dvx, dux;   // x gradients of v and u [1/s]
  View1<const real> us, vs;     // Stokes velocity [m/s]
  View1<const real> fcor;       // Coriolis parameter [1/s]; empty: none
  View1<const real> h1, u1, v1; // depth [m] and velocity [m/s] of the previous time level
  real dt = 0.0f;               // time step [s]; 0: no time level (steady balances)
  // Bed friction under waves (bound only in a run with waves): the drag coefficient times the
  // effective velocity of current and waves [m/s] by the flow model's wave-current stress model,
  // with the roughness length [m] and the wave fields it reads.
  using WavecurStressFn = real (*)(real h, real cd, real z0, real u, real v, real us, real vs, real worb,
                                   real worbrep, real wper, real wang);
  WavecurStressFn wavecur_stress = nullptr;
  View1<const real> kstot;                        // roughness length [m]
  View1<const real> worb, worbrep, wper, wang;    // orbital velocities [m/s], period [s], direction [rad]
  // Equations (momentum, then pressure correction).
  View2<real> acoef;
  View1<real> su, sv, sp, spu, spv, pp;
  real grav = 9.81f, gravinv = 1.0f / 9.81f, hmin = 0.05f;
  int flow_iter = 1;            // outer iteration of the implicit step, 1 first
  real vel_damping = 0.0f;      // velocity damping of single water-level boundaries [1/s]
};

}  // namespace tav
