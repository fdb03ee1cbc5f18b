// Three-index views of the 1-based arrays: the spectra and node speeds of the wave model
// (row, frequency, direction), with the same bounds checks as the one- and two-index views.
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/array.hpp"

namespace tav {

// Three-index view: (i,j,k) with i fastest, as the spectra (row, frequency, direction).
template <class T>
class View3 {
 public:
  View3() = default;
  template <class A, class = decltype(std::declval<A&>().lbound(3), std::declval<A&>().data())>
  View3(A& a)  // NOLINT: implicit by design
      : p_(a.data()), lo1_(a.lbound(1)), n1_(a.size(1)), lo2_(a.lbound(2)), n2_(a.size(2)), lo3_(a.lbound(3)),
        n3_(a.size(3)) {}
  template <class U, class = std::enable_if_t<std::is_same_v<const U, T>>>
  View3(const View3<U>& v)  // NOLINT
      : p_(v.data()), lo1_(v.lbound(1)), n1_(v.size(1)), lo2_(v.lbound(2)), n2_(v.size(2)), lo3_(v.lbound(3)),
        n3_(v.size(3)) {}

  T& operator()(int i, int j, int k) const {
    detail::check_index(1, i, lo1_, lo1_ + n1_ - 1);
    detail::check_index(2, j, lo2_, lo2_ + n2_ - 1);
    detail::check_index(3, k, lo3_, lo3_ + n3_ - 1);
    return p_[static_cast<std::ptrdiff_t>(i - lo1_) +
              static_cast<std::ptrdiff_t>(n1_) *
                  (static_cast<std::ptrdiff_t>(j - lo2_) + static_cast<std::ptrdiff_t>(n2_) * (k - lo3_))];
  }
  int size(int dim) const { return dim == 1 ? n1_ : dim == 2 ? n2_ : n3_; }
  int lbound(int dim) const { return dim == 1 ? lo1_ : dim == 2 ? lo2_ : lo3_; }
  T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int lo1_ = 1, n1_ = 0, lo2_ = 1, n2_ = 0, lo3_ = 1, n3_ = 0;
};

template <class A>
View3(A&) -> View3<std::remove_reference_t<decltype(*std::declval<A&>().data())>>;

}  // namespace tav
