// Storage of one face table (a geometry quantity such as the face length or the normal, or an
// integer table such as the side of each face) over the faces of every cell, indexed (k,i) like
// the other face arrays (nmaxfaces, ncellsD).
//
// On a grid of equal cells every active cell has the same value at its face k, so a face array
// would repeat one column per cell. Such a table is kept compressed: one column shared by the
// active cells 1..nact and, after it, the ghost columns nact+1..ncellsD as they are. Entry (k,i)
// lies at column max(i - shift, 0) of the storage, where shift is nact for a compressed table and
// the lower bound of the cells for a full one, so both read the same way without a branch.
// A write to a compressed table first expands it to one column per cell, so that it changes that
// one face only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Read-only view of a face table for the per-cell kernels: pointer, bounds and the column rule
// above. Arrays and two-index views convert to it implicitly (a full array: shift = lower bound).
template <class T>
class FaceTableView {
 public:
  FaceTableView() = default;
  FaceTableView(const T* p, int lo1, int n1, int lo2, int n2, int shift)
      : p_(p), lo1_(lo1), n1_(n1), lo2_(lo2), n2_(n2), sh_(shift) {}
  template <class A, class = decltype(std::declval<const A&>().lbound(2), std::declval<const A&>().data())>
  FaceTableView(const A& a)  // NOLINT: implicit by design, as the two-index views
      : p_(a.data()), lo1_(a.lbound(1)), n1_(a.size(1)), lo2_(a.lbound(2)), n2_(a.size(2)), sh_(a.lbound(2)) {}

  const T& operator()(int k, int i) const {
    detail::check_index(1, k, lo1_, lo1_ + n1_ - 1);
    detail::check_index(2, i, lo2_, lo2_ + n2_ - 1);
    return p_[static_cast<std::ptrdiff_t>(k - lo1_) + static_cast<std::ptrdiff_t>(n1_) * std::max(i - sh_, 0)];
  }
  int size(int dim) const { return dim == 1 ? n1_ : n2_; }
  int lbound(int dim) const { return dim == 1 ? lo1_ : lo2_; }
  int ubound(int dim) const { return dim == 1 ? lo1_ + n1_ - 1 : lo2_ + n2_ - 1; }
  // The storage and the column rule, for a loop that forms the offsets of several face arrays of
  // one shape itself: entry (k,i) at data()[k - lbound(1) + size(1) max(i - shift(), 0)].
  const T* data() const { return p_; }
  int shift() const { return sh_; }
  // A loop over the active cells alone may step from column to column: entry (k,i) of active
  // cell i lies at data()[k - lbound(1) + active_stride() (i - lbound(2))], the stride being
  // size(1) with one column per cell and 0 where the active cells share one.
  std::ptrdiff_t active_stride() const { return sh_ == lo2_ ? n1_ : 0; }

 private:
  const T* p_ = nullptr;
  int lo1_ = 1, n1_ = 0, lo2_ = 1, n2_ = 0, sh_ = 1;
};

// First entry of a face table of the grid's shape (nf faces, nd cells, lower bounds 1), for a
// loop over the active cells that steps from column to column by v.active_stride(); the shape is
// checked here, in the checked build, once per loop.
template <class T>
const T* face_table_base(const FaceTableView<T>& v, int nf, int nd) {
  detail::check_index(1, v.size(1), nf, nf);
  detail::check_index(1, v.lbound(1), 1, 1);
  detail::check_index(2, v.lbound(2), 1, 1);
  detail::check_index(2, nd, 1, v.ubound(2));
  return v.data();
}

template <class T>
class FaceTable;

// What a write access returns: reads the value, and on assignment expands a compressed table
// before it stores.
template <class T>
class FaceTableRef {
 public:
  FaceTableRef(FaceTable<T>& g, int k, int i) : g_(g), k_(k), i_(i) {}
  operator T() const { return static_cast<const FaceTable<T>&>(g_)(k_, i_); }  // NOLINT: reads like the value
  FaceTableRef& operator=(T v) {
    g_.store(k_, i_) = v;
    return *this;
  }
  FaceTableRef& operator=(const FaceTableRef& o) { return *this = static_cast<T>(o); }
  FaceTableRef(const FaceTableRef&) = default;

 private:
  FaceTable<T>& g_;
  int k_, i_;
};

template <class T>
class FaceTable {
 public:
  // One column per cell, (n1, n2), zeroed.
  void resize(int n1, int n2) {
    a_.resize(n1, n2);
    n1_ = n1;
    n2_ = n2;
    sh_ = 1;
    comp_ = false;
  }
  // Compressed: `active` holds face k of every active cell 1..nact, `ghosts` the ghost columns
  // nact+1..n2 (n1 x (n2 - nact) values, face index fastest).
  void set_compressed(int n1, int n2, int nact, const T* active, const T* ghosts) {
    Array2<T> c(n1, 1 + n2 - nact);
    std::copy(active, active + n1, c.data());
    std::copy(ghosts, ghosts + static_cast<std::ptrdiff_t>(n1) * (n2 - nact), c.data() + n1);
    a_.swap(c);
    n1_ = n1;
    n2_ = n2;
    sh_ = nact;
    comp_ = true;
  }
  // Keeps the table once per face position when face k of every active cell 1..nact holds the
  // same bits; returns whether it is compressed. The ghost columns stay as they are.
  bool compress_uniform(int nact) {
    if (comp_ || nact < 1 || nact > n2_) return comp_;
    const std::size_t col = static_cast<std::size_t>(n1_) * sizeof(T);
    const T* const p = a_.data();
    for (int i = 2; i <= nact; ++i)
      if (std::memcmp(p, p + static_cast<std::ptrdiff_t>(n1_) * (i - 1), col) != 0) return false;
    set_compressed(n1_, n2_, nact, p, p + static_cast<std::ptrdiff_t>(n1_) * nact);
    return true;
  }
  void clear() { *this = FaceTable(); }
  bool allocated() const { return a_.allocated(); }
  bool compressed() const { return comp_; }
  // Bytes held by the storage.
  std::size_t bytes() const { return static_cast<std::size_t>(a_.size()) * sizeof(T); }

  const T& operator()(int k, int i) const { return view()(k, i); }
  FaceTableRef<T> operator()(int k, int i) { return FaceTableRef<T>(*this, k, i); }
  int size(int dim) const { return dim == 1 ? n1_ : n2_; }
  int lbound(int) const { return 1; }
  int ubound(int dim) const { return size(dim); }

  FaceTableView<T> view() const { return FaceTableView<T>(a_.data(), 1, n1_, 1, n2_, sh_); }
  operator FaceTableView<T>() const { return view(); }  // NOLINT: kernels take the view

  // One column per cell again (a write to one face of a compressed table needs it).
  void expand() {
    if (!compressed()) return;
    Array2<T> full(n1_, n2_);
    const FaceTableView<T> v = view();
    for (int i = 1; i <= n2_; ++i)
      for (int k = 1; k <= n1_; ++k) full(k, i) = v(k, i);
    a_.swap(full);
    sh_ = 1;
    comp_ = false;
  }
  T& store(int k, int i) {
    expand();
    return a_(k, i);
  }

 private:
  Array2<T> a_;
  int n1_ = 0, n2_ = 0, sh_ = 1;
  bool comp_ = false;
};

// Face geometry (real) and integer face tables, and the views the kernels take of them.
using FaceGeom = FaceTable<real>;
using FaceView = FaceTableView<real>;
using FaceRef = FaceTableRef<real>;
using FaceIntTable = FaceTable<int>;
using FaceIntView = FaceTableView<int>;

}  // namespace tav
