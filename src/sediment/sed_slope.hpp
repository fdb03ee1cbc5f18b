// Bed-slope effects on the sediment transport: the DEY factor on the critical stress (through
// the hiding and exposure coefficient), the BAILARD correction of the bed-load and suspended
// parts of the capacity by the streamwise slope, and the bed-slope diffusion term that moves bed
// load from higher to lower cells. Kernels over views.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_vars.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Streamwise and transverse bed slopes of a current (u, v) of speed uv over the bed gradient
// (zx, zy); the streamwise slope is positive where the bed rises along the current.
struct SedSlopes {
  real s = 0.0f, n = 0.0f;
};
SedSlopes sed_slopes(real u, real v, real uv, real zx, real zy);

// Dey (2003) factor on the critical shear stress of a grain on a bed of streamwise slope ss and
// transverse slope sn, with tanphi the tangent of the repose angle:
// (1 + ss/tanphi)^0.75 (1 - |sn|/tanphi)^0.37. Slopes steeper than the repose slope are taken
// at the repose slope, so both bases stay in [0, 2] and [0, 1].
real sed_dey_factor(real ss, real sn, real tanphi);

// The current and bed fields of the slope corrections.
struct SedSlopeFields {
  View1<const real> u, v, uv;    // velocity and speed [m/s]
  View1<const real> dzbx, dzby;  // bed gradient [m/m]
};
// DEY: varsigma(i,k) times the Dey factor in every active cell with uv > 1e-4.
void sed_bedslope_dey(int n, int nsed, real tanphi, const SedSlopeFields& f, View2<real> varsigma);

// BAILARD (Bailard 1981): in every active cell with uv > 1e-4 and every class whose capacity is
// at least 1e-5, the bed-load part of the capacity times 1 - cb S, the suspended part times
// 1 - uelwc cs S/ws (S the streamwise slope), each floored at 0; rsk the new suspended share.
void sed_bedslope_bailard(int n, int nsed, real cb, real cs, const SedSlopeFields& f, View1<const real> uelwc,
                          View1<const real> ws, View2<real> ctstarp, View2<real> rsk);

// The grid and flow fields of the bed-slope diffusion term.
struct SedSlopeMesh {
  int ncells = 0;
  View1<const int> ncface;
  View2<const int> cell2cell;
  View1<const int> nfuniq;      // faces each cell owns
  View2<const int> kfuniq;      // (m,i) owned faces of cell i
  FaceIntView kback;            // (f,i) face of the neighbour that sees cell i back
  FaceView dsxy;                // (f,i) [-]
  View2<const real> wf;         // (f,i) [-]
  View1<const real> areap;      // [m^2]
};
struct SedSlopeTermFields {
  View1<const real> h, uv;          // depth [m], speed [m/s]
  View1<const int> iwet;
  View1<const real> zb, zb1;        // bed now and one level back [m]
  View1<const real> hardzb;         // hard-bottom elevation [m]
  View1<const int> idhard;          // hard-bottom cells (nhard entries)
  int nhard = 0;
};
// One class: bed-load rate q = h uv (1 - rsk) C into slopework, the face coefficient
// iwet iwet dsxy q_f with q_f the weighted harmonic mean of the two cells' rates (0 when either
// carries none), no slope flux through the faces of the boundary strings (strings 1..nstr) nor out of a
// hard-bottom cell that lies on its hard bottom towards a lower or also exposed neighbour; then
// Sb(i) = coef/A sum acoef (zb1(nb) - zb1(i)), positive where the neighbours lie higher.
// acoef is work space.
void sed_bedslope_term(const SedSlopeMesh& m, const SedSlopeTermFields& f, const Array1<BndCellStringRec>& strings,
                       int nstr, real coef,
                       View1<const real> rsk, View1<const real> conc, View1<real> slopework, View2<real> acoef,
                       View1<real> sb);

}  // namespace tav
