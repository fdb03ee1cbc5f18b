// The flow fields the boundary conditions read and write, as views the flow step binds once per
// call (the boundaries sit below the flow model and take its state as arguments), and the grid
// as the boundary loops read it (bnd_mesh), so that no per-step loop reads a global array.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Counts, connectivity, geometry and bed of the grid, as views.
struct BndMesh {
  int ncells = 0;                  // active cells
  bool poly = false;               // the grid has polygonal cells
  View1<const int> ncface;         // faces of each cell
  View2<const int> cell2cell;      // (k,i): cell across face k of cell i
  FaceIntView geom_idir;           // (k,i): side of face k (1 N, 2 E, 3 S, 4 W)
  FaceIntView geom_kback;          // (k,i): face of the neighbour through which it sees cell i
  View1<const int> geom_oppface;   // opposite face of a four-sided cell's face k
  FaceView ds, dsxy;               // face length [m], over the normal centre distance [-]
  FaceView fnx, fny;               // outward unit normal [-]
  FaceView rx, ry;                 // centre-to-face vector [m]
  View1<const real> x, y;          // cell centre [m]
  View1<const real> dx, dy;        // cell extent along x and y [m]
  View1<const real> areap;         // plan area [m^2]
  View1<const real> zb;            // bed elevation [m]
};
// The grid's mesh now (the bed included, which moves with sediment and bathymetry updates).
BndMesh bnd_mesh();

struct BndFlowFields {
  BndMesh mesh;                 // the grid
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
