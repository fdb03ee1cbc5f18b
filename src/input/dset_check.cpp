/*
 * Checks a dataset's length and values and stops the run at the first mismatch. The value check
 * takes its point count from the span it is given, so only the length check notices a dataset of
 * the wrong size. Test and message build the same CardRange, which keeps the stated rule in step
 * with the one applied.
 */
#include "input/dset_check.hpp"

#include <cmath>
#include <cstdio>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The bounds of a dataset range, as a card range: one wording and one test for both.
CardRange bounds(const DsetRange& r) { return CardRange{r.lo, r.hi, r.lo_open, r.hi_open}; }

// "must be ..." of a range, as the card checks word it.
std::string allowed(const DsetRange& r) {
  std::string a = card_range_text(bounds(r));
  if (!r.unit.empty()) a += " " + std::string(r.unit);
  if (r.null_ok) a += " (or " + number(kDsetNull) + " where there is no value)";
  return a;
}

}  // namespace

// The finite test comes first so that NaN and infinity fail whatever the bounds are; the null test
// comes before the bounds because the null value may lie outside them.
bool DsetRange::holds(real v) const {
  if (!std::isfinite(v)) return false;
  if (null_ok && std::fabs(v - kDsetNull) <= 1e-4f) return true;
  return bounds(*this).holds(v);
}

void dset_check_length(const std::string& file, const std::string& path, int found, int expected) {
  if (found == expected) return;
  diag_print_error("Dataset does not match the grid", "  File: " + rtrim(file), "  Path: " + rtrim(path),
                   "  Values: " + std::to_string(found) + ", expected: " + std::to_string(expected) +
                       " (one per cell of the full grid, or per mesh node)");
}

void dset_check_values(const std::string& file, const std::string& path, std::span<const real> values, int ncomp,
                       const DsetRange& range, std::span<const int> used, std::string_view what) {
  // An ncomp below 1 counts as 1, which keeps the division below from dividing by zero.
  const std::size_t nc = static_cast<std::size_t>(ncomp < 1 ? 1 : ncomp);
  const std::size_t npts = values.size() / nc;
  for (std::size_t j = 0; j < npts; ++j) {
    // An empty mask means every point is tested; otherwise points past its end are skipped like
    // those marked 0 or less.
    if (!used.empty() && (j >= used.size() || used[j] <= 0)) continue;
    for (std::size_t c = 0; c < nc; ++c) {
      // Components of a point lie together: with nc 2, component 2 of point 3 is values[5].
      const real v = values[j * nc + c];
      if (range.holds(v)) continue;
      const std::string point = "  " + std::string(what) + " " + std::to_string(j + 1) +
                                (nc > 1 ? ", component " + std::to_string(c + 1) : std::string()) + ": " +
                                (std::isfinite(v) ? trim(fmt_es(v, 14, 6)) : std::string(std::isnan(v) ? "NaN" : "Infinity"));
      const std::string rule = "  " + (range.quantity.empty() ? std::string("A value") : std::string(range.quantity)) +
                               " must be " + allowed(range);
      diag_print_error("Invalid value in dataset", "  File: " + rtrim(file), "  Path: " + rtrim(path), point, rule);
    }
  }
}

}  // namespace tav
