// Whole-plane kernels of the wave model's working and input grids: fill, negate, scale and copy
// the first nx x ny entries of a plane (column fastest). Callers bind the module's planes to views
// once and pass the grid counts.
#pragma once
#include <algorithm>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

template <class T>
inline void wave_plane_fill(int nx, int ny, T v, View2<T> a) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a(i, j) = v;
}

// a = -a: a vector component seen from the opposite side of the grid.
inline void wave_plane_negate(int nx, int ny, View2<real> a) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a(i, j) = -a(i, j);
}

inline void wave_plane_scale(int nx, int ny, real f, View2<real> a) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a(i, j) *= f;
}

inline void wave_line_fill(int n, real v, View1<real> a) {
  for (int i = 1; i <= n; ++i) a(i) = v;
}

template <class T>
inline void wave_plane_copy(int nx, int ny, View2<const T> from, View2<T> to) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) to(i, j) = from(i, j);
}

}  // namespace tav
