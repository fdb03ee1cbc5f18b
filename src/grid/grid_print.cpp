/*
 * Builds the grid summary as a list of text lines and hands it to diag_write_block in one call,
 * then writes the text echo of the grid if that is switched on. The lines depend on the grid type:
 * origin and orientation for types 0 and 1, cell classes for type 1 alone. It reads the counts and
 * settings in grid, so the grid must have been read before.
 */
#include "grid/grid_print.hpp"

#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"

namespace tav {

void grid_print() {
  std::string folder, base, ext;
  fileparts(rtrim(grid.settings.file), folder, base, ext);
  const bool cartesian_kind = grid.settings.type == 0 || grid.settings.type == 1;
  const ProjRec& p = grid.settings.proj;

  std::vector<std::string> b;
  b.emplace_back();
  b.emplace_back("Grid ");
  b.push_back(pad("  Grid File:", 31) + " " + rtrim(base) + "." + rtrim(ext));
  if (cartesian_kind) {
    b.push_back(pad("  Depth Dataset:", 31) + " " + rtrim(grid.settings.depth_path));
    b.push_back(pad("  Orientation:", 31) + fmt_f(grid.settings.angle, 8, 3) + " deg");
    b.push_back(pad("  x-Origin:", 31) + fmt_f(grid.settings.x0, 13, 3) + " m");
    b.push_back(pad("  y-Origin:", 31) + fmt_f(grid.settings.y0, 13, 3) + " m");
  }
  b.push_back(pad("  Average Latitude:", 31) + fmt_f(grid.settings.latavg, 6, 2) + " deg");
  // The total is the active cells plus the ghosts, not the cells of the full grid: 100 active
  // cells with 12 ghosts print as 112.
  b.push_back(pad("  Total cells:", 31) + fmt_i(grid.ncellsD, 7));
  b.push_back(pad("  Active cells:", 31) + fmt_i(grid.ncells, 7));
  if (grid.settings.type == 1) {
    b.emplace_back("  Telescoping:                  ON");
    b.push_back(pad("  Regular cells:", 30) + fmt_i(grid.ncellsimple, 7));
    b.push_back(pad("  Joint cells:", 30) + fmt_i(grid.ncelljoint, 7));
  } else {
    b.emplace_back("  Telescoping:                  OFF");
  }
  b.emplace_back("  Horizontal Projection");
  b.push_back(pad("    Coordinate System:", 32) + std::string(proj_name(p.hproj)));
  // Projection code 22 is listed without datum and zone; the units follow in either case.
  if (p.hproj != 22) {
    b.push_back(pad("    Datum:", 32) + std::string(proj_datum_name(p.hdatum)));
    b.push_back(pad("    Zone:", 32) + fmt_i(p.hzone, 4));
  }
  b.push_back(pad("    Units:", 32) + std::string(proj_unit_name(p.hunits)));
  diag_write_block(b);

  if (out.settings.ascii_in) {
    diag_print_message("Writing ASCII grid file");
    // The text format has no place for refined or unstructured cells.
    if (grid.settings.type == 0) grid_write_cart();
  }
}

}  // namespace tav
