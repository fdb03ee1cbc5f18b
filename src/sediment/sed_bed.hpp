// Bed change and the layered bed: the thickness of the mixing (active) layer, the bed change of
// a single grain size, the joint bed change and mixing-layer composition of several size
// classes (an active-layer model solved per cell, implicit in the new fractions), the hard-bottom
// limit of the capacity, the once-per-step bookkeeping of the layers below the mixing layer, and
// the water depth that follows a new bed with the suspended mass kept. Kernels over views.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Layer j of a (cell, class, layer) array as a (cell, class) view.
inline View2<real> sed_layer(Array3<real>& a, int j) {
  return View2<real>(&a(a.lbound(1), a.lbound(2), j), a.lbound(1), a.size(1), a.lbound(2), a.size(2));
}

// Bed time step and dry bulk density of the bed balances.
struct SedBedConst {
  real tbed = 0.0f;  // morphologic factor times the time step [s]
  real bdry = 0.0f;  // rhosed (1 - porosity) [kg/m^3]
};

// Single size: dzb = tbed/bdry (alpha ws (C - C*) + Sb) in every active cell, wet or dry.
void sed_bedchange_single(int n, const SedBedConst& b, real ws, View1<const real> alphat, View1<const real> conc,
                          View1<const real> ctkstar, View1<const real> sb, View1<real> dzb);

// Several sizes: the fields of the active-layer balance.
struct SedMixedFields {
  View1<const int> iwet;
  View1<const real> alphat;   // adaptation coefficient [-]
  View1<const real> ws;       // fall velocity of each class [m/s]
  View2<const real> conc, ctkstar, sb;  // (cell, class) [kg/m^3], [kg/m^3], [kg/m^2/s]
  View2<const real> pbk1;     // (cell, class) mixing-layer fractions one level back [-]
  View2<const real> db, db1;  // (cell, layer) layer thicknesses now and one level back [m]
};
// Bed change of every class and the new mixing-layer fractions of every wet active cell, from the
// class balances B dzbk = A alpha ws (C - C*/pb p) + A Sb and the mixing-layer balance of the
// new thickness with the material of composition pbkint crossing its moving bottom (mixing-layer
// material when the bottom rises or stays, layer-2 material when it falls, by the dzb held on
// entry). The new fractions are relaxed by half towards those on entry, floored at 1e-20 and
// normalised. Dry cells get no bed change. Returns the largest change of a fraction.
// pb1, pb2: (cell, class) fractions of layers 1 (written) and 2; scratch holds 4 nsed entries.
real sed_bedchange_mixed(int n, int nsed, const SedBedConst& b, const SedMixedFields& f, View1<real> scratch,
                         View2<real> pbkint, View1<real> dzb, View2<real> dzbk, View2<real> pb1,
                         View2<const real> pb2);

// Hard-bottom cells whose bed would end below the hard bottom (zb1 + dzb < zhard) lose 30 % of
// the potential capacity of every class.
void sed_hardbottom_limit(int nhard, int nsed, View1<const int> idhard, View1<const real> hardzb,
                          View1<const real> zb1, View1<const real> dzb, View2<real> ctstarp);

// Layers below the mixing layer, once per step, with the least and largest thicknesses lmin and
// lmax [m]: the rise F of the mixing layer's bottom goes into layer 2 with composition pbkint; a
// layer 2 thicker than lmax is split (the two deepest layers merge to make room), one thinner than
// lmin merges with layer 3 (and further layers while the merged layer would not be positive) and
// the stack is refilled from the bottom. Dry cells keep every layer of the previous level.
void sed_layer_update(int n, int nsed, int nlay, real lmin, real lmax, View1<const int> iwet, View1<const real> dzb,
                      View2<const real> db1, View2<const real> pbkint, View2<real> db, Array3<real>& pbk);

// Depth from the water level p/g and the new bed, at least hdry; where the old and new depths
// both exceed 2 hdry the concentrations keep the suspended mass h C.
void sed_depth_update(int n, int nsed, real gravinv, real hdry, View1<const real> p, View1<const real> zb,
                      View1<real> h, View2<real> conc);

}  // namespace tav
