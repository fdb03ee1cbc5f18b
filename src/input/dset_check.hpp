// Checks of the spatial datasets the modules read from model data files: the number of values
// against the grid, values that are numbers, and the range of the quantity they hold. The
// dataset readers call them on every read, with the range their caller gives, so that a dataset
// of another grid, a corrupted one or one of another quantity stops the run with a message
// naming the file, the dataset path, the point and the value, instead of reaching the model.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "base/types.hpp"

namespace tav {

// Null value of a dataset: a point without a value.
inline constexpr real kDsetNull = -999.0f;

// The values a quantity may take: the quantity and its unit for the message, the range, and
// whether the null value (within 1e-4) marks points without a value.
struct DsetRange {
  std::string_view quantity;  // e.g. "Salinity"; empty: any number
  std::string_view unit;
  real lo = -3.4028235e38f;
  real hi = 3.4028235e38f;
  bool lo_open = false;
  bool hi_open = false;
  bool null_ok = false;
  bool holds(real v) const;
};
// Any number, no null value: what every dataset must hold at least.
inline constexpr DsetRange kDsetAnyNumber{};

// Stops the run when the dataset holds `found` points where the grid needs `expected` (cells of
// the full grid, or mesh nodes).
void dset_check_length(const std::string& file, const std::string& path, int found, int expected);

// Stops the run at the first point p (1-based, in dataset order) whose value is not a number or
// lies outside `range`; `ncomp` values per point (a vector dataset gives its components of a
// point together). Only points with used(p) > 0 count when `used` is not empty (the active-cell
// map of a Cartesian grid: values of inactive cells never reach the model). `what` names the
// points ("Cell", "Node").
void dset_check_values(const std::string& file, const std::string& path, std::span<const real> values, int ncomp,
                       const DsetRange& range, std::span<const int> used = {}, std::string_view what = "Cell");

}  // namespace tav
