// Rows of the global-output dataset table for the bed of the grid.
#include "grid/grid_out_fields.hpp"

#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

// Depths below the datum.
void write_depth(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = -grid.state.zb(i);
  w.scalar("Depth", a, "m", kOutAll);
}

// Bed change since the start of the run, positive up.
void write_morph_change(const OutSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = grid.state.zb(i) - grid.state.zb0(i);
  w.scalar("Morphology_Change", a, "m", kOutAll);
}

// The super files take the ghost cells too in the debug mode.
void sup_depth(const OutSupSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncellsD; ++i) a(i) = -grid.state.zb(i);
  w.scalar("Depth", "dep", a);
}

void sup_morph_change(const OutSupSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncellsD; ++i) a(i) = grid.state.zb(i) - grid.state.zb0(i);
  w.scalar("Morphology_Change", "dzb", a);
}

// Depths below the datum at the save points.
void sp_depth(const OutSpSink& w) {
  Array1<real>& a = out.work.s1;
  for (int i = 1; i <= grid.ncells; ++i) a(i) = -grid.state.zb(i);
  w.scalar("depth", a);
}

}  // namespace

std::vector<OutField> grid_out_fields() {
  return {
      {.group = kOutMorph, .name = "Depth", .unit = "m", .cells = kOutAll, .write = write_depth,
       .what = "bed as depths below the datum", .sup = "dep", .sup_write = sup_depth, .sp_group = kSpMorph,
       .sp = "depth", .sp_write = sp_depth},
      {.group = kOutMorph, .name = "Morphology_Change", .unit = "m", .cells = kOutAll,
       .on = [] { return out.settings.morph_on && grid.state.zb0.allocated(); }, .write = write_morph_change,
       .what = "bed change since the start of the run", .sup = "dzb", .sup_write = sup_morph_change},
  };
}

}  // namespace tav
