// The global solution datasets: for each due output group, one time step of each of its datasets
// in the group's file, under the simulation label, as the rows of the output dataset table list
// them. "wet" datasets hold values at wet cells only (others the null value), "all" datasets at
// every active cell.
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "output/out_group_writer.hpp"
#include "output/out_write.hpp"

namespace tav {

namespace {

// The groups of the global solution in the order they are written, and whether a due group
// announces itself with the progress line before its datasets (the others write quietly, or
// announce themselves through their rows).
struct GlobalGroup {
  int group;
  bool announce;
};
constexpr GlobalGroup kGlobalGroups[] = {
    {kOutWse, true},   {kOutVel, true},   {kOutEddy, true}, {kOutSed, true},      {kOutMorph, true},
    {kOutSalt, false}, {kOutWave, true},  {kOutMet, false}, {kOutBedcomp, false}, {kOutFric, false},
};

}  // namespace

void out_progress_line(bool& progress) {
  if (progress) return;
  diag_print_message(" ", " WRITING GLOBAL OUTPUT - " + time_sec2str(run.timesec8));
  progress = true;
}

void out_global_write(bool& progress) {
  const std::vector<OutField>& rows = out_fields();
  for (const GlobalGroup& g : kGlobalGroups) {
    if (!out_time_due(g.group)) continue;
    if (g.announce) out_progress_line(progress);
    const OutGroupWriter w(g.group, progress);
    for (const OutField& f : rows) {
      if (f.group != g.group || (f.on != nullptr && !f.on())) continue;
      if (f.write != nullptr) f.write(w);
      else w.scalar(std::string(f.name), f.array(), std::string(f.unit), f.cells);
    }
  }
}

}  // namespace tav
