// Rows of the hot-start field table for the hydrodynamic and friction state.
#include "flow/flow_hot_fields.hpp"

#include <string>

#include "common/hot_fields.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

// Active-cell values of a per-cell array into a buffer.
void copy_cells(const Array1<real>& from, Array1<real>& buf) {
  for (int i = 1; i <= grid.ncells; ++i) buf(i) = from(i);
}

// The pressure, then the level it stands for.
void level_datasets(std::vector<HotDataset>& out) {
  out.push_back({"Water_Pressure", "m^2/s^2", HotShape::kCells, [](Array1<real>& b) { copy_cells(flow.state.p, b); }, {}});
  out.push_back({"Water_Elevation", "m", HotShape::kCells, [](Array1<real>& b) { copy_cells(flow.state.eta, b); }, {}});
}

void velocity_datasets(std::vector<HotDataset>& out) {
  out.push_back({"Current_Velocity", "m/s", HotShape::kVector, [](Array1<real>& b) { copy_cells(flow.state.u, b); },
                 [](Array1<real>& b) { copy_cells(flow.state.v, b); }});
}

// Wet flags as reals (1 wet, 0 dry).
void wet_datasets(std::vector<HotDataset>& out) {
  out.push_back({"Wet", "", HotShape::kCells, [](Array1<real>& b) {
                   for (int i = 1; i <= grid.ncells; ++i) b(i) = static_cast<real>(flow.state.iwet(i));
                 }, {}});
}

// One dataset per face number: "Flux1" holds face 1 of every cell.
void flux_datasets(std::vector<HotDataset>& out) {
  for (int k = 1; k <= grid.nmaxfaces; ++k)
    out.push_back({"Flux" + std::to_string(k), "m^3/s", HotShape::kCells, [k](Array1<real>& b) {
                     for (int i = 1; i <= grid.ncells; ++i) b(i) = flow.state.flux(k, i);
                   }, {}});
}

bool dynamic_roughness() { return fric.settings.rough_type == kRoughDynamic; }
// Ripples that grow and decay from step to step (Soulsby-Whitehouse) carry over with the
// dynamic roughness; the other ripple methods form them from the flow of each step.
bool ripple_memory() { return dynamic_roughness() && fric.settings.ripple_method == kFricRippleMemory; }

}  // namespace

std::vector<HotField> flow_hot_fields() {
  return {
      {.name = "Water_Pressure", .unit = "m^2/s^2", .group = "flow", .owner = "flow",
       .what = "water level times gravity, and the water level", .datasets = level_datasets, .read = HotRead::kLevel},
      {.name = "Current_Velocity", .unit = "m/s", .group = "flow", .owner = "flow",
       .what = "depth-averaged current velocity", .datasets = velocity_datasets, .read = HotRead::kVelocity},
      {.name = "Wet", .unit = "", .group = "flow", .owner = "flow", .what = "wet flags (1 wet, 0 dry)",
       .datasets = wet_datasets, .read = HotRead::kWet},
      {.name = "Flux1", .unit = "m^3/s", .group = "flow", .owner = "flow",
       .what = "volume flux out of each cell through its face k, one dataset per k", .datasets = flux_datasets,
       .read = HotRead::kFlux},
  };
}

// The step after a hot start begins from the drag of the roughness the last step derived (a step
// behind the flow state), and the Soulsby-Whitehouse ripples grow and decay from step to step:
// neither follows from the flow state. A file without them starts from the initial roughness.
std::vector<HotField> fric_hot_fields() {
  return {
      {.name = "Roughness_Length", .unit = "m", .group = "friction", .owner = "fric",
       .what = "roughness length of the dynamic roughness", .on = dynamic_roughness,
       .array = []() -> Array1<real>& { return fric.state.kstot; }, .range = kCardPositive,
       .read_message = "  Read Roughness_Length: "},
      {.name = "Ripple_Height", .unit = "m", .group = "friction", .owner = "fric",
       .what = "height of the ripples that carry over", .on = ripple_memory,
       .array = []() -> Array1<real>& { return fric.state.ripple_hgt; }, .range = kCardNonNegative,
       .read_message = "  Read Ripple_Height: "},
      {.name = "Ripple_Length", .unit = "m", .group = "friction", .owner = "fric",
       .what = "length of the ripples that carry over", .on = ripple_memory,
       .array = []() -> Array1<real>& { return fric.state.ripple_len; }, .range = kCardPositive,
       .read_message = "  Read Ripple_Length: "},
      {.name = "Ripple_Direction", .unit = "rad", .group = "friction", .owner = "fric",
       .what = "direction of the ripples that carry over", .on = ripple_memory,
       .array = []() -> Array1<real>& { return fric.state.ripple_aux; }, .read_message = "  Read Ripple_Direction: "},
  };
}

}  // namespace tav
