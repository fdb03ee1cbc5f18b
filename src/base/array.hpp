// One-, two- and three-dimensional arrays with Fortran-style indexing: lower bound 1 unless
// given, the first index fastest in memory. Bounds are checked when TAV_BOUNDS_CHECK is set.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/fatal.hpp"

namespace tav {

namespace detail {
[[noreturn]] void array_bounds_fail(int dim, long index, long lo, long hi);

// Releases storage by the way it was obtained: calloc for plain element types (the block
// starting `shift` bytes before the elements), new[] otherwise.
template <class T>
struct StorageFree {
  bool from_calloc = false;
  std::size_t shift = 0;
  void operator()(T* p) const noexcept {
    if (from_calloc) std::free(reinterpret_cast<char*>(p) - shift);
    else delete[] p;
  }
};

// Large blocks are mapped on their own, so every whole-grid array would start at the same offset
// within a 4 KB page. A cell loop that reads some arrays and writes others at the same index then
// meets the processor's 4 KB address aliasing (a load held back behind a store to another array
// whose address matches in its low 12 bits) and crowds the same sets of the first-level cache.
// Each large array therefore starts a different number of cache lines into its block: the next
// of 61 (a prime, so that consecutive arrays spread over the page) steps of 64 bytes, at most
// 3.9 KB more per array.
inline std::size_t storage_stagger(std::size_t bytes) noexcept {
  constexpr std::size_t kLarge = 128 * 1024, kLine = 64, kSteps = 61;
  if (bytes < kLarge) return 0;
  static std::size_t next = 0;
  next = (next + 23) % kSteps;
  return kLine * (next + 1);
}

// Contiguous owned storage; copies deep-copy, moves steal. Unlike std::vector it also stores
// bool as one addressable element per value. Plain element types are zeroed by calloc, so that
// a large array takes memory only where it is written: the wave model's fixed planes of
// 2500 x 2500 cells cost nothing beyond the part a small grid uses.
template <class T>
class Storage {
 public:
  Storage() = default;
  explicit Storage(std::size_t n) : n_(n) {
    if (n == 0) return;
    if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>) {
      static_assert(alignof(T) <= 64, "staggered storage keeps alignments of up to a cache line");
      if (n > (static_cast<std::size_t>(-1) - 4096) / sizeof(T)) throw std::bad_alloc();
      const std::size_t shift = detail::storage_stagger(n * sizeof(T));
      void* raw = std::calloc(n * sizeof(T) + shift, 1);
      if (!raw) throw std::bad_alloc();
      p_ = std::unique_ptr<T[], StorageFree<T>>(reinterpret_cast<T*>(static_cast<char*>(raw) + shift),
                                                StorageFree<T>{true, shift});
    } else {
      p_ = std::unique_ptr<T[], StorageFree<T>>(new T[n](), StorageFree<T>{false});
    }
  }
  Storage(const Storage& o) : Storage(o.n_) { std::copy(o.p_.get(), o.p_.get() + o.n_, p_.get()); }
  Storage(Storage&&) noexcept = default;
  // Copying into storage of the same length reuses it rather than allocating anew.
  Storage& operator=(const Storage& o) {
    if (this == &o) return *this;
    if (n_ == o.n_) {
      std::copy(o.p_.get(), o.p_.get() + o.n_, p_.get());
    } else {
      Storage t(o);
      *this = std::move(t);
    }
    return *this;
  }
  Storage& operator=(Storage&&) noexcept = default;
  void swap(Storage& o) noexcept {
    p_.swap(o.p_);
    std::swap(n_, o.n_);
  }
  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }
  std::size_t size() const { return n_; }

 private:
  std::unique_ptr<T[], StorageFree<T>> p_;
  std::size_t n_ = 0;
};

inline void check_index([[maybe_unused]] int dim, [[maybe_unused]] long i, [[maybe_unused]] long lo,
                        [[maybe_unused]] long hi) {
#ifdef TAV_BOUNDS_CHECK
  if (i < lo || i > hi) array_bounds_fail(dim, i, lo, hi);
#endif
}
// A table that keeps some columns once for many cells (a face table of the grid, read through
// its shift) is not laid out as a plain two-index array: a two-index view of it would read the
// wrong entries, so the views below refuse to be made from one.
template <class A, class = void>
struct has_column_shift : std::false_type {};
template <class A>
struct has_column_shift<A, std::void_t<decltype(std::declval<const A&>().shift())>> : std::true_type {};

}  // namespace detail

template <class T>
class Array1 {
 public:
  Array1() = default;
  explicit Array1(int n) { resize(n); }
  Array1(int lo, int hi) { resize_bounds(lo, hi); }

  void resize(int n) { resize_bounds(1, n); }
  // Allocates lo..hi (empty when hi < lo); contents are value-initialised.
  void resize_bounds(int lo, int hi) {
    lo_ = lo;
    n_ = std::max(0, hi - lo + 1);
    s_ = detail::Storage<T>(static_cast<std::size_t>(n_));
  }
  void clear() { *this = Array1(); }
  bool allocated() const { return s_.data() != nullptr; }
  // Exchanges storage, bounds and extents with o: no allocation, no element copied. Time levels
  // rotate this way.
  void swap(Array1& o) noexcept {
    s_.swap(o.s_);
    std::swap(lo_, o.lo_);
    std::swap(n_, o.n_);
  }
  friend void swap(Array1& a, Array1& b) noexcept { a.swap(b); }

  T& operator()(int i) {
    detail::check_index(1, i, lo_, lo_ + n_ - 1);
    return s_.data()[i - lo_];
  }
  const T& operator()(int i) const {
    detail::check_index(1, i, lo_, lo_ + n_ - 1);
    return s_.data()[i - lo_];
  }
  int size() const { return n_; }
  int lbound() const { return lo_; }
  int ubound() const { return lo_ + n_ - 1; }
  void fill(const T& v) { std::fill(begin(), end(), v); }
  T* data() { return s_.data(); }
  const T* data() const { return s_.data(); }
  T* begin() { return s_.data(); }
  T* end() { return s_.data() + n_; }
  const T* begin() const { return s_.data(); }
  const T* end() const { return s_.data() + n_; }

 private:
  detail::Storage<T> s_;
  int lo_ = 1;
  int n_ = 0;
};

template <class T>
class Array2 {
 public:
  Array2() = default;
  Array2(int n1, int n2) { resize(n1, n2); }

  void resize(int n1, int n2) { resize_bounds(1, n1, 1, n2); }
  void resize_bounds(int lo1, int hi1, int lo2, int hi2) {
    lo1_ = lo1;
    lo2_ = lo2;
    n1_ = std::max(0, hi1 - lo1 + 1);
    n2_ = std::max(0, hi2 - lo2 + 1);
    s_ = detail::Storage<T>(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_));
  }
  void clear() { *this = Array2(); }
  bool allocated() const { return s_.data() != nullptr; }
  // Exchanges storage, bounds and extents with o, as Array1::swap.
  void swap(Array2& o) noexcept {
    s_.swap(o.s_);
    std::swap(lo1_, o.lo1_);
    std::swap(lo2_, o.lo2_);
    std::swap(n1_, o.n1_);
    std::swap(n2_, o.n2_);
  }
  friend void swap(Array2& a, Array2& b) noexcept { a.swap(b); }

  T& operator()(int i, int j) { return s_.data()[offset(i, j)]; }
  const T& operator()(int i, int j) const { return s_.data()[offset(i, j)]; }
  int size() const { return n1_ * n2_; }
  int size(int dim) const { return dim == 1 ? n1_ : n2_; }
  int lbound(int dim) const { return dim == 1 ? lo1_ : lo2_; }
  int ubound(int dim) const { return dim == 1 ? lo1_ + n1_ - 1 : lo2_ + n2_ - 1; }
  void fill(const T& v) { std::fill(begin(), end(), v); }
  T* data() { return s_.data(); }
  const T* data() const { return s_.data(); }
  T* begin() { return s_.data(); }
  T* end() { return s_.data() + size(); }
  const T* begin() const { return s_.data(); }
  const T* end() const { return s_.data() + size(); }

 private:
  std::size_t offset(int i, int j) const {
    detail::check_index(1, i, lo1_, lo1_ + n1_ - 1);
    detail::check_index(2, j, lo2_, lo2_ + n2_ - 1);
    return static_cast<std::size_t>(i - lo1_) + static_cast<std::size_t>(n1_) * static_cast<std::size_t>(j - lo2_);
  }
  detail::Storage<T> s_;
  int lo1_ = 1, lo2_ = 1, n1_ = 0, n2_ = 0;
};

template <class T>
class Array3 {
 public:
  Array3() = default;
  Array3(int n1, int n2, int n3) { resize(n1, n2, n3); }

  void resize(int n1, int n2, int n3) { resize_bounds(1, n1, 1, n2, 1, n3); }
  void resize_bounds(int lo1, int hi1, int lo2, int hi2, int lo3, int hi3) {
    lo1_ = lo1;
    lo2_ = lo2;
    lo3_ = lo3;
    n1_ = std::max(0, hi1 - lo1 + 1);
    n2_ = std::max(0, hi2 - lo2 + 1);
    n3_ = std::max(0, hi3 - lo3 + 1);
    s_ = detail::Storage<T>(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_) *
                            static_cast<std::size_t>(n3_));
  }
  void clear() { *this = Array3(); }
  bool allocated() const { return s_.data() != nullptr; }

  T& operator()(int i, int j, int k) { return s_.data()[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return s_.data()[offset(i, j, k)]; }
  int size() const { return n1_ * n2_ * n3_; }
  int size(int dim) const { return dim == 1 ? n1_ : dim == 2 ? n2_ : n3_; }
  int lbound(int dim) const { return dim == 1 ? lo1_ : dim == 2 ? lo2_ : lo3_; }
  int ubound(int dim) const { return lbound(dim) + size(dim) - 1; }
  void fill(const T& v) { std::fill(begin(), end(), v); }
  T* data() { return s_.data(); }
  const T* data() const { return s_.data(); }
  T* begin() { return s_.data(); }
  T* end() { return s_.data() + size(); }
  const T* begin() const { return s_.data(); }
  const T* end() const { return s_.data() + size(); }

 private:
  std::size_t offset(int i, int j, int k) const {
    detail::check_index(1, i, lo1_, lo1_ + n1_ - 1);
    detail::check_index(2, j, lo2_, lo2_ + n2_ - 1);
    detail::check_index(3, k, lo3_, lo3_ + n3_ - 1);
    return static_cast<std::size_t>(i - lo1_) +
           static_cast<std::size_t>(n1_) *
               (static_cast<std::size_t>(j - lo2_) + static_cast<std::size_t>(n2_) * static_cast<std::size_t>(k - lo3_));
  }
  detail::Storage<T> s_;
  int lo1_ = 1, lo2_ = 1, lo3_ = 1, n1_ = 0, n2_ = 0, n3_ = 0;
};

// Light views of an array's storage for per-cell kernels: a pointer, the lower bounds and the
// extents, indexed like the array they view (1-based unless the array says otherwise), with
// the same bounds checks in the checked build. A kernel takes its fields as views, so that
// the compiler sees plain local pointers it can keep in registers and vectorise, rather than
// reloading the bounds of a process-wide array after every store. A view does not own its
// storage: it is valid while the array is neither resized nor released. View1<const T> reads
// only; arrays convert to views implicitly.
template <class T>
class View1 {
 public:
  View1() = default;
  View1(T* p, int lo, int n) : p_(p), lo_(lo), n_(n) {}
  template <class A, class = decltype(std::declval<A&>().lbound(), std::declval<A&>().data())>
  View1(A& a) : p_(a.data()), lo_(a.lbound()), n_(a.size()) {}  // NOLINT: implicit by design
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
  View1(const View1<U>& v) : p_(v.data()), lo_(v.lbound()), n_(v.size()) {}  // NOLINT

  T& operator()(int i) const {
    detail::check_index(1, i, lo_, lo_ + n_ - 1);
    return p_[i - lo_];
  }
  int size() const { return n_; }
  int lbound() const { return lo_; }
  int ubound() const { return lo_ + n_ - 1; }
  T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int lo_ = 1;
  int n_ = 0;
};

// Two-index view: (k,i) with k fastest, as in the face arrays (nmaxfaces, ncellsD).
template <class T>
class View2 {
 public:
  View2() = default;
  View2(T* p, int lo1, int n1, int lo2, int n2) : p_(p), lo1_(lo1), n1_(n1), lo2_(lo2), n2_(n2) {}
  template <class A, class = decltype(std::declval<A&>().lbound(2), std::declval<A&>().data()),
            class = std::enable_if_t<!detail::has_column_shift<A>::value>>
  View2(A& a) : p_(a.data()), lo1_(a.lbound(1)), n1_(a.size(1)), lo2_(a.lbound(2)), n2_(a.size(2)) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
  View2(const View2<U>& v)  // NOLINT
      : p_(v.data()), lo1_(v.lbound(1)), n1_(v.size(1)), lo2_(v.lbound(2)), n2_(v.size(2)) {}

  T& operator()(int i, int j) const {
    detail::check_index(1, i, lo1_, lo1_ + n1_ - 1);
    detail::check_index(2, j, lo2_, lo2_ + n2_ - 1);
    return p_[static_cast<std::ptrdiff_t>(i - lo1_) + static_cast<std::ptrdiff_t>(n1_) * (j - lo2_)];
  }
  int size(int dim) const { return dim == 1 ? n1_ : n2_; }
  int lbound(int dim) const { return dim == 1 ? lo1_ : lo2_; }
  int ubound(int dim) const { return dim == 1 ? lo1_ + n1_ - 1 : lo2_ + n2_ - 1; }
  T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int lo1_ = 1, n1_ = 0, lo2_ = 1, n2_ = 0;
};

template <class A>
View1(A&) -> View1<std::remove_reference_t<decltype(*std::declval<A&>().data())>>;
template <class A>
View2(A&) -> View2<std::remove_reference_t<decltype(*std::declval<A&>().data())>>;

}  // namespace tav
