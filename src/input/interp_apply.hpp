// Appliers of the flow-wave stencils (interp_coef_wave.hpp): evaluate a flow field on the wave
// grid, or a wave field on the flow cells, at every steering transfer. Per-point kernels on
// views: no search, no allocation.
//
// Sources flagged invalid (a flow cell whose wet flag is not 1, a wave point whose mask is not
// 1) are skipped and the remaining weights renormalised; a target without a valid source gets
// the default value. Outside points (flow-to-wave code 0, wave-to-flow (-i, -j)) follow the
// outside-point mode, with w the taper weight and v the source value:
//   1: w v;   2: (1 - w) t + w v, t the target's value before the call;   3: v;
//   other positive modes: nothing is written; any positive mode writes the default value when
//   the source is invalid; mode 0 or below leaves outside points alone.
// Flow-to-wave code -1 points are never written.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// The records of every wave point as one column each: (n1, ni*nj) for an (n1, ni, nj) array,
// column i + ni (j - 1) for point (i, j).
template <class T>
View2<const T> interp_point_view(const Array3<T>& a) {
  return View2<const T>(a.data(), 1, a.size(1), 1, a.size(2) * a.size(3));
}

// Flow cells v (ncellsD) with wet flags iwet to the wave points t (ni, nj), in place.
void interp_scal_apply(View1<const real> v, View1<const int> iwet, View2<const int> idx, View2<const real> wgt,
                       View2<real> t, real dflt, int mode);
// The same for two components with one set of weights.
void interp_vec_apply(View1<const real> u, View1<const real> v, View1<const int> iwet, View2<const int> idx,
                      View2<const real> wgt, View2<real> tu, View2<real> tv, real dflt, int mode);

// Wave points v (ni, nj) with mask to the flow cells t(1..count), in place, with the wave-to-flow
// records ij (2, >= count) and wgt (4, >= count).
void interp_scal_ext(View2<const real> v, View2<const int> mask, View2<const int> ij, View2<const real> wgt, int count,
                     View1<real> t, real dflt, int mode);
void interp_vec_ext(View2<const real> u, View2<const real> v, View2<const int> mask, View2<const int> ij,
                    View2<const real> wgt, int count, View1<real> tu, View1<real> tv, real dflt, int mode);

}  // namespace tav
