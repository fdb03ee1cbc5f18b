/*
 * Builds the output section of the run report as a list of lines and hands it over as one block at
 * the end. It only reads the settings, so names, intervals and cells appear as the set-up routines
 * left them: it belongs after out_init, out_obs_init and savept_init. Called earlier, it would
 * show unadjusted intervals and unpinned cells.
 */
#include "output/out_summary.hpp"

#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_vars.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// A file name without its folder.
std::string name_ext(const std::string& file) {
  std::string folder, base, ext;
  fileparts(file, folder, base, ext);
  // The dot is put back only if there is an extension: "run/a_wse.h5" gives "a_wse.h5", and
  // "run/a" gives "a".
  return ext.empty() ? base : base + "." + ext;
}

void savept_lines(const SaveptGroup& g, std::vector<std::string>& l) {
  l.push_back("  Group:                        " + rtrim(g.name));
  l.push_back("  Number of variables:          " + fmt_i(static_cast<long long>(g.vars.size()), 2));
  l.push_back("    Variable,   File,                                   Units");
  for (const SaveptVar& v : g.vars)
    l.push_back("      " + pad(v.name, 10) + pad(name_ext(v.file), 40) + "'" + rtrim(v.units) + "'");
  l.push_back("  Number of Points:            " + fmt_i(g.npoints(), 4));
  l.push_back("  Point ID, Point Name,          Cell ID,   X-Coordinate (m),  Y-Coordinate (m)");
  for (int p = 0; p < g.npoints(); ++p) {
    const int c = g.pt_cell[p];
    // pt_cell holds an active-cell id, whereas the report shows the full-grid number where idfull
    // has one. Without that table, or for an id outside it, the active id itself is printed.
    const int id = grid.idfull.allocated() && c >= 1 && c <= grid.idfull.ubound() ? grid.idfull(c) : c;
    l.push_back("  " + fmt_i(p + 1, 6) + "     " + pad(g.pt_name[p], 20) + fmt_i(id, 6) + fmt_f(g.pt_x[p], 12, 3) +
                "       " + fmt_f(g.pt_y[p], 12, 3));
  }
}

}  // namespace

void out_print() {
  const OutVars::Settings& s = out.settings;
  const Array1<OutGroup>& g = out.work.group;
  std::vector<std::string> l = {"", "Global Output"};
  auto file_line = [&](const char* label, const std::string& value) { l.push_back(pad(label, 31) + " " + value); };
  if (!rtrim(s.path).empty()) file_line("  Output Path:", rtrim(s.path));
  file_line("  Simulation Label:", rtrim(s.sim_label));
  // The water level and velocity files are listed even if their groups are off; most lines below
  // depend on a group's on flag.
  file_line("  Water Level File:", name_ext(g(kOutWse).file));
  file_line("  Current Velocity File:", name_ext(g(kOutVel).file));
  if (g(kOutEddy).on) file_line("  Eddy Viscosity File:", name_ext(g(kOutEddy).file));
  // Goes by the modules, not by the group's on flag, so the file name is shown even when no
  // transport times are set.
  if (sed.settings.on || sal.settings.on) file_line("  Transport File:", name_ext(g(kOutTrans).file));
  if (sed.settings.on) file_line("  Morphology Change File:", name_ext(g(kOutMorph).file));
  if (g(kOutWave).on) file_line("  Wave File:", name_ext(g(kOutWave).file));
  if (g(kOutMet).on) file_line("  Meteorological File:", name_ext(g(kOutMet).file));
  if (g(kOutBedcomp).on) file_line("  Bed Composition File:", name_ext(g(kOutBedcomp).file));
  if (g(kOutFric).on) file_line("  Bed Friction/Roughness File:", name_ext(g(kOutFric).file));
  if (s.tecplot_on) file_line("  Tecplot Snapshot File:", rtrim(s.tecplot_dat_file));
  if (diag.debug_mode) file_line("  Diagnostic File:", rtrim(s.diag_file));

  if (s.obsts) {
    l.push_back("Observation Cells:              ON");
    // One label for each observation group in the order of the group numbers, read as k - 1 below;
    // a new group needs its label at the same place.
    const char* labels[kObsNumGroups] = {"  Time series increment:     ", "  Flow rate increment:       ",
                                         "  Transport increment:       ", "  Bed increment:             "};
    for (int k = 1; k <= kObsNumGroups; ++k)
      if (s.obs(k).on) l.push_back(labels[k - 1] + fmt_f(s.obs(k).interval, 8, 2) + " sec");
  }
  if (s.obsflow) {
    l.push_back("Save Points:                    ON");
    for (int k = 1; k <= kSaveptNumGroups; ++k)
      if (s.savept(k).on) savept_lines(s.savept(k), l);
  }
  // Nothing is written before this call, so the section reaches the report in one piece.
  diag_write_block(l);
}

}  // namespace tav
