// The module table of the hot-start fields: each module's rows, in the order the hot-start file
// holds them. The writer writes the datasets of every row the run carries, the reader reads them
// back row by row in the same order.
#include <vector>

#include "common/hot_fields.hpp"
#include "common/module_rows.hpp"
#include "flow/flow_hot_fields.hpp"
#include "flow/flow_vars.hpp"
#include "output/hotstart.hpp"
#include "salinity/sal_hot_fields.hpp"
#include "sediment/sed_hot_fields.hpp"

namespace tav {

namespace {

// The levels the water-level boundaries left on the ghost cells of their strings, points of
// their own in the order of hot_string_ghosts(); none without boundary strings.
void ghost_datasets(std::vector<HotDataset>& out) {
  if (hot_string_ghosts().empty()) return;
  out.push_back({kHotGhostPressure, "m^2/s^2", HotShape::kPoints, [](Array1<real>& b) {
                   const std::vector<int> ghosts = hot_string_ghosts();
                   b = Array1<real>(static_cast<int>(ghosts.size()));
                   for (std::size_t j = 0; j < ghosts.size(); ++j) b(static_cast<int>(j) + 1) = flow.state.p(ghosts[j]);
                 }, {}});
}

// The boundary strings' ghost levels: a water-level boundary leaves its level on them at the end
// of each step, and the next step's pressure correction starts from it; it does not follow from
// the cell states.
std::vector<HotField> hot_ghost_fields() {
  return {{.name = kHotGhostPressure, .unit = "m^2/s^2", .group = "boundary", .owner = "flow",
           .what = "water level times gravity on the ghost cells of the boundary strings",
           .datasets = ghost_datasets, .read = HotRead::kGhostLevels}};
}

// One row function per module that carries state over a restart.
constexpr std::vector<HotField> (*kHotModules[])() = {
    flow_hot_fields,   // hydrodynamics
    hot_ghost_fields,  // boundary strings
    sed_hot_fields,    // sediment transport and morphology
    sal_hot_fields,    // salinity
    fric_hot_fields,   // bottom friction
};

}  // namespace

std::vector<HotField> hot_fields() { return module_rows(kHotModules); }

std::vector<HotDataset> hot_datasets() {
  std::vector<HotDataset> sets;
  for (const HotField& f : hot_fields())
    if (f.carried()) f.append_datasets(sets);
  return sets;
}

}  // namespace tav
