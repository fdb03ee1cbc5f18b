// Rows of the hot-start field table for the sediment state.
#include "sediment/sed_hot_fields.hpp"

#include <fmt/format.h>

#include "common/hot_fields.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Column k of a (cell, class) or (cell, layer) array into a buffer of the active cells.
void column(const real* col, Array1<real>& buf) {
  for (int i = 1; i <= grid.ncells; ++i) buf(i) = col[i - 1];
}

// The bed as depths below the datum and, where the double-precision bed is kept, the part of it
// that the single-precision "Depth" leaves out (below half its last digit), so that the continued
// run accumulates the bed from where this one stands: depth in double = "Depth" +
// "Depth_Remainder".
void bed_datasets(std::vector<HotDataset>& out) {
  out.push_back({"Depth", "m", HotShape::kCells, [](Array1<real>& b) {
                   for (int i = 1; i <= grid.ncells; ++i) b(i) = -grid.state.zb(i);
                 }, {}});
  if (sed.state.zbd.size() != grid.ncellsD) return;
  out.push_back({"Depth_Remainder", "m", HotShape::kCells, [](Array1<real>& b) {
                   const Array1<double>& zbd = sed.state.zbd;
                   for (int i = 1; i <= grid.ncells; ++i)
                     b(i) = static_cast<real>(static_cast<double>(grid.state.zb(i)) - zbd(i));
                 }, {}});
}

// One class: "Concentration"; several: "Concentration_01", ... one per class.
void concentration_datasets(std::vector<HotDataset>& out) {
  const int n = sed.settings.nsed;
  if (n == 1) {
    out.push_back({"Concentration", "kg/m^3", HotShape::kCells, [](Array1<real>& b) { column(sed.state.ctk.data(), b); }, {}});
    return;
  }
  for (int k = 1; k <= n; ++k)
    out.push_back({fmt::format("Concentration_{:02d}", k), "kg/m^3", HotShape::kCells,
                   [k](Array1<real>& b) { column(&sed.state.ctk(1, k), b); }, {}});
}

// Layer by layer: its thickness, then the fraction of each class in it.
void layer_datasets(std::vector<HotDataset>& out) {
  const SedVars::Settings& s = sed.settings;
  for (int m = 1; m <= s.nlay; ++m) {
    out.push_back({fmt::format("Thickness ({})", m), "m", HotShape::kCells,
                   [m](Array1<real>& b) { column(&sed.state.db(1, m), b); }, {}});
    for (int k = 1; k <= s.nsed; ++k)
      out.push_back({fmt::format("Fraction_{:02d} ({})", k, m), "none", HotShape::kCells,
                     [k, m](Array1<real>& b) { column(&sed.state.pbk(1, k, m), b); }, {}});
  }
}

bool sediment_on() { return sed.settings.on; }
bool layered_bed() { return sed.settings.on && sed.settings.nsed > 1; }

}  // namespace

std::vector<HotField> sed_hot_fields() {
  return {
      {.name = "Depth", .unit = "m", .group = "sediment", .owner = "grid, sed",
       .what = "bed as depths below the datum, and what its single precision leaves out", .on = sediment_on,
       .datasets = bed_datasets, .read = HotRead::kBed},
      {.name = "Concentration", .unit = "kg/m^3", .group = "sediment", .owner = "sed",
       .what = "suspended-sediment concentration, of each class with several", .on = sediment_on,
       .datasets = concentration_datasets, .read = HotRead::kConcentration},
      {.name = "Thickness (1)", .unit = "m", .group = "sediment", .owner = "sed",
       .what = "thickness of each bed layer and the fraction of each class in it", .on = layered_bed,
       .datasets = layer_datasets, .read = HotRead::kBedLayers},
  };
}

}  // namespace tav
