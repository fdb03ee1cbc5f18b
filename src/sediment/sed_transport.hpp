// The transport equation of one sediment size class: the depth-averaged total-load
// concentration C of the class carried by the face water fluxes, diffused at the faces and
// exchanging with the bed towards its equilibrium concentration,
//   d(h C/beta)/dt + div(q C) - div(h D grad C) = alpha ws (C* - C),
// assembled in the finite-volume coefficient form of the shared solver (aP C = sum acoef C_nb
// + su, aP = sum acoef - sp) as kernels over views of one class's columns, with the dry-cell
// rule, fixed inflow concentrations at open boundaries and the clamp after the solve.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"
#include "numerics/conv_weights.hpp"

namespace tav {

// Column k of a (cell, class) array as a 1-based view over its cells.
template <class T>
View1<T> sed_col(View2<T> a, int k) {
  return View1<T>(&a(a.lbound(1), k), a.lbound(1), a.size(1));
}

// What the class kernels read of the grid.
struct SedMesh {
  int ncells = 0;
  View1<const int> ncface;     // faces of each cell
  View2<const int> cell2cell;  // (f,i): cell across face f of cell i
  FaceView dsxy;               // (f,i): face length over the normal distance of the centres [-]
  View1<const real> areap;     // cell area [m^2]
  View2<const real> wf;        // (f,i): linear weight of the neighbour at face f [-]
};
// The mesh of the grid and interpolation modules.
SedMesh sed_mesh();

// Time term of every active cell (set, not added), W = iwet A / dt: two-level
// su = W h1 C1/beta1, sp = -W (h (1/beta - 1) + h1); three-level (three true)
// su = W (tfac2 h1 C1/beta1 - tfac3 h2 C2/beta2), sp = -W (tfac1 h (1/beta - 1) + tfac2 h1 - tfac3 h2).
// The terms without 1/beta balance the net outflow of water of the face coefficients, so that the
// diagonal is the outflow plus the storage A h/(beta dt).
struct SedTimeLevels {
  View1<const real> h, h1, h2;         // depth now and one and two levels back [m]
  View1<const real> c1, c2;            // concentration one and two levels back [kg/m^3]
  View1<const real> btk, btk1, btk2;   // total-load correction factor now and back [-]
};
void sed_conc_time(int n, bool three, real dt, real tfac1, real tfac2, real tfac3, View1<const int> iwet,
                   View1<const real> areap, const SedTimeLevels& t, View1<real> su, View1<real> sp);

// Hard-bottom limit of the potential capacity of class k at the listed cells: the erosion the
// equilibrium concentration can drive over the bed time tbed is limited to the sediment of the
// class above the hard bottom, B pb (zb - zhard)/(tbed ws alpha) + C + Sb/(alpha ws + 1e-6),
// divided by max(pb, 1e-6). bdry = rhosed (1 - porosity) [kg/m^3].
void sed_conc_hardcap(int nhard, View1<const int> idhard, real bdry, real tbed, real ws, View1<const real> zb,
                      View1<const real> hardzb, View1<const real> pb, View1<const real> alphat,
                      View1<const real> conc, View1<const real> sb, View1<real> ctstarp);

// The per-class fields of the exchange and face terms.
struct SedClassFields {
  View1<const int> iwet;           // 1 wet, 0 dry
  View1<const real> alphat;        // adaptation coefficient [-]
  View1<const real> pb;            // mixing-layer fraction of the class [-]
  View1<const real> ctstarp;       // potential capacity [kg/m^3]
  View1<const real> rsk;           // suspended share of the load [-]
  View1<const real> ustar;         // bed shear velocity [m/s]
  View2<const real> hk;            // face depth [m]
  View2<const real> visk;          // face diffusivity of the sediment [m^2/s]
  View2<const real> flux;          // face volume flux, out of the cell [m^3/s]
};
// Exchange with the bed and face coefficients of class k (fall velocity ws [m/s], diameter
// diam [m], bed-load dispersion parameter disp [-]) for every active cell in ascending order:
// C* = pb C*P, su += A alpha ws C*, sp -= A alpha ws; acoef(f,i) = f(D, F) with the conductance
// D = hk dsxy ((1 - r) disp u* d + r visk) and r the face suspended share. A wet cell exchanges
// nothing with a dry neighbour, which takes the wet cell's concentration; a dry cell takes the
// mean of its wet active neighbours (the dsxy-weighted mean of its active neighbours when none is
// wet). Returns the first cell whose coefficient is not a number or beyond 1e20 in magnitude
// (0 when every coefficient is sound); the assembly stops there.
int sed_conc_coef(AcoefFn fn, const SedMesh& m, real ws, real diam, real disp, const SedClassFields& f,
                  View1<real> conc, View1<real> ctkstar, View1<real> su, View1<real> sp, View2<real> acoef);

// Open-boundary faces of one cell string (cells, faces) for one class: at a wet cell with inflow
// the ghost g holds pb(c) C*P(g) as a fixed inflow concentration; at any other face of a wet cell
// the ghost copies the cell's concentration and mixing-layer fraction. The face then carries no
// coefficient. Dry cells are left alone.
void sed_conc_bnd(int ncell, View1<const int> cells, View1<const int> faces, View2<const int> cell2cell,
                  View2<const real> flux, View1<const int> iwet, View1<const real> ctstarp, View1<real> pb,
                  View1<real> conc, View1<real> su, View1<real> sp, View2<real> acoef);

// Faces to ghost cells behind closed walls carry no sediment: after the open-boundary faces
// every face of an active cell to a ghost cell loses its coefficient.
void sed_conc_walls(const SedMesh& m, View2<real> acoef);

// After the solve: every concentration into [0, cmax], a non-number to 0; cres takes the least
// of itself and the normalised residual of the class.
void sed_conc_clamp(int n, real cmax, View1<real> conc, View1<const real> resid, View1<real> cres);

}  // namespace tav
