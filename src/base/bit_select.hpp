// Choosing between two values by their bits rather than by a branch. A conditional expression
// whose arms hold a division or a square root is kept as a branch by the compiler (the arm not
// taken must not raise a floating-point exception), so a loop of them does not vectorise; with
// both values formed and one kept by a mask, it does, and the value kept is the same bits.
#pragma once
#include <bit>
#include <cstdint>

#include "base/types.hpp"

namespace tav {

// The mask of select_bits: all ones where c holds, zero where it does not.
inline std::uint32_t select_mask(bool c) { return 0u - static_cast<std::uint32_t>(c); }

// a where mask is all ones, b where it is zero.
inline real select_bits(std::uint32_t mask, real a, real b) {
  return std::bit_cast<real>((std::bit_cast<std::uint32_t>(a) & mask) | (std::bit_cast<std::uint32_t>(b) & ~mask));
}

// a where c holds, else b.
inline real select_if(bool c, real a, real b) { return select_bits(select_mask(c), a, b); }

}  // namespace tav
