/*
 * Turns stored stencils into field values on the other grid, one pass per call. The four public
 * appliers pack one or two components into arrays of views, a dispatcher turns the run-time mode
 * into a template argument, and one loop per direction does the sums. Both components of a vector
 * therefore share the same sources, weights and validity decisions. Targets are updated in place,
 * and mode 2 reads them first, so they must already hold the field to blend into.
 */
#include "input/interp_apply.hpp"

namespace tav {

namespace {

constexpr real kMinWeight = 1e-6f;  // weight sum below which a target has no valid source

// Outside-point rule of mode M (1 taper, 2 blend, 3 nearest value, 4 any other positive mode:
// nothing) for a valid source value v with taper weight w and target value t.
template <int M>
inline void outside_value(real& t, real v, real w) {
  // With w = 0.25, v = 4 and t = 2, mode 1 gives 1, mode 2 gives 0.75 * 2 + 0.25 * 4 = 2.5 and
  // mode 3 gives 4. M = 4 matches no branch, so t keeps its value.
  if constexpr (M == 1) t = w * v;
  else if constexpr (M == 2) t = (1.0f - w) * t + w * v;
  else if constexpr (M == 3) t = v;
}

// Mode 0 and below: outside points untouched (0); 1..3 their rules; other positive modes 4.
inline int mode_kind(int mode) { return mode <= 0 ? 0 : mode <= 3 ? mode : 4; }

// Flow to wave for NC components: src[c] cell values, dst[c] wave-point values (flattened).
template <int NC, int M>
void f2w_loop(const View1<const real>* src, View1<const int> iwet, View2<const int> idx, View2<const real> wgt,
              View2<real>* dst, real dflt) {
  const int ni = dst[0].size(1), nj = dst[0].size(2);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      // The index i runs fastest, as interp_point_view lays the columns out: with ni = 10, point
      // (3, 2) is column 13.
      const int p = i + ni * (j - 1);
      const int n = idx(1, p);
      if (n > 0) {
        real acc[NC] = {};
        real sum = 0.0f;
        for (int k = 1; k <= n; ++k) {
          // Row 1 of idx holds the code, so source k sits in row k + 1 while its weight sits in
          // row k.
          const int c = idx(k + 1, p);
          if (iwet(c) == 1) {
            const real w = wgt(k, p);
            for (int q = 0; q < NC; ++q) acc[q] += w * src[q](c);
            sum += w;
          }
        }
        // Dividing by the weights actually used keeps a constant field constant: if weights 0.5
        // and 0.3 are wet and 0.2 is dry, the sum is divided by 0.8. The threshold also prevents
        // division by zero when every source is dry.
        for (int q = 0; q < NC; ++q) dst[q](i, j) = sum > kMinWeight ? acc[q] / sum : dflt;
      } else if constexpr (M != 0) {
        // In mode 0 this branch is compiled out, so an outside point keeps its value even when its
        // source is dry.
        if (n == 0) {
          const int c = idx(2, p);
          if (iwet(c) != 1) {
            for (int q = 0; q < NC; ++q) dst[q](i, j) = dflt;
          } else {
            for (int q = 0; q < NC; ++q) outside_value<M>(dst[q](i, j), src[q](c), wgt(1, p));
          }
        }
      }
    }
}

template <int NC>
void f2w_dispatch(const View1<const real>* src, View1<const int> iwet, View2<const int> idx, View2<const real> wgt,
                  View2<real>* dst, real dflt, int mode) {
  // The mode is decided once per call, which keeps the test out of the point loops.
  switch (mode_kind(mode)) {
    case 0: f2w_loop<NC, 0>(src, iwet, idx, wgt, dst, dflt); break;
    case 1: f2w_loop<NC, 1>(src, iwet, idx, wgt, dst, dflt); break;
    case 2: f2w_loop<NC, 2>(src, iwet, idx, wgt, dst, dflt); break;
    case 3: f2w_loop<NC, 3>(src, iwet, idx, wgt, dst, dflt); break;
    default: f2w_loop<NC, 4>(src, iwet, idx, wgt, dst, dflt); break;
  }
}

// Wave to flow for NC components.
template <int NC, int M>
void w2f_loop(const View2<const real>* src, View2<const int> mask, View2<const int> ij, View2<const real> wgt,
              int count, View1<real>* dst, real dflt) {
  const int ni = mask.size(1), nj = mask.size(2);
  for (int c = 1; c <= count; ++c) {
    const int f = ij(1, c), g = ij(2, c);
    // Two positive indices name the lowest corner of a wave cell, two negative ones a single
    // outside source; a pair of mixed sign matches neither branch and leaves the target alone.
    if (f >= 1 && g >= 1) {
      // A matching point on the last column or row keeps its extra corners (weight 0) inside.
      const int f1 = f + 1 < ni ? f + 1 : ni, g1 = g + 1 < nj ? g + 1 : nj;
      // Corners run (f, g), (f+1, g), (f+1, g+1), (f, g+1); weight rows 1 to 4 must follow this
      // same order.
      const int ci[4] = {f, f1, f1, f}, cj[4] = {g, g, g1, g1};
      real acc[NC] = {};
      real sum = 0.0f;
      for (int k = 0; k < 4; ++k)
        if (mask(ci[k], cj[k]) == 1) {
          const real w = wgt(k + 1, c);
          for (int q = 0; q < NC; ++q) acc[q] += w * src[q](ci[k], cj[k]);
          sum += w;
        }
      for (int q = 0; q < NC; ++q) dst[q](c) = sum > kMinWeight ? acc[q] / sum : dflt;
    } else if constexpr (M != 0) {
      if (f < 1 && g < 1) {
        // Negating the stored pair recovers the source point, so (-3, -7) reads wave point (3, 7).
        if (mask(-f, -g) != 1) {
          for (int q = 0; q < NC; ++q) dst[q](c) = dflt;
        } else {
          for (int q = 0; q < NC; ++q) outside_value<M>(dst[q](c), src[q](-f, -g), wgt(1, c));
        }
      }
    }
  }
}

template <int NC>
void w2f_dispatch(const View2<const real>* src, View2<const int> mask, View2<const int> ij, View2<const real> wgt,
                  int count, View1<real>* dst, real dflt, int mode) {
  switch (mode_kind(mode)) {
    case 0: w2f_loop<NC, 0>(src, mask, ij, wgt, count, dst, dflt); break;
    case 1: w2f_loop<NC, 1>(src, mask, ij, wgt, count, dst, dflt); break;
    case 2: w2f_loop<NC, 2>(src, mask, ij, wgt, count, dst, dflt); break;
    case 3: w2f_loop<NC, 3>(src, mask, ij, wgt, count, dst, dflt); break;
    default: w2f_loop<NC, 4>(src, mask, ij, wgt, count, dst, dflt); break;
  }
}

}  // namespace

void interp_scal_apply(View1<const real> v, View1<const int> iwet, View2<const int> idx, View2<const real> wgt,
                       View2<real> t, real dflt, int mode) {
  f2w_dispatch<1>(&v, iwet, idx, wgt, &t, dflt, mode);
}

void interp_vec_apply(View1<const real> u, View1<const real> v, View1<const int> iwet, View2<const int> idx,
                      View2<const real> wgt, View2<real> tu, View2<real> tv, real dflt, int mode) {
  // Views are grouped by component, so position q in src must match position q in dst.
  const View1<const real> src[2] = {u, v};
  View2<real> dst[2] = {tu, tv};
  f2w_dispatch<2>(src, iwet, idx, wgt, dst, dflt, mode);
}

void interp_scal_ext(View2<const real> v, View2<const int> mask, View2<const int> ij, View2<const real> wgt, int count,
                     View1<real> t, real dflt, int mode) {
  w2f_dispatch<1>(&v, mask, ij, wgt, count, &t, dflt, mode);
}

void interp_vec_ext(View2<const real> u, View2<const real> v, View2<const int> mask, View2<const int> ij,
                    View2<const real> wgt, int count, View1<real> tu, View1<real> tv, real dflt, int mode) {
  const View2<const real> src[2] = {u, v};
  View1<real> dst[2] = {tu, tv};
  w2f_dispatch<2>(src, mask, ij, wgt, count, dst, dflt, mode);
}

}  // namespace tav
