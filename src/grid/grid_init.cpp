#include "grid/grid_init.hpp"

#include <filesystem>
#include <string>

#include "base/fixfmt.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/geom_general.hpp"
#include "grid/grid_cart_file.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_read_2dm.hpp"
#include "grid/grid_read_tel.hpp"
#include "grid/grid_vars.hpp"
#include "grid/grid_xmdf.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {
void grid_read_file() {
  if (file_exists(rtrim(grid.settings.tel_file))) {
    grid.settings.type = 1;
    grid_read_telescoping();
    return;
  }
  // No GRID_FILE card: the grid is looked for under the name the card file's name gives. When
  // that file is not there either, the user is told the card file names no grid, rather than
  // shown a file name they never wrote.
  if (grid.settings.type == 0 && grid.settings.file == run.grid_file && !file_exists(rtrim(grid.settings.file)))
    diag_print_error("The card file names no grid: " + run.flow_card_file,
                     "  Give the grid file on a GRID_FILE card (*.h5, *.cart or *.2dm)",
                     "  Without one the grid is read from " + rtrim(grid.settings.file) + " or " +
                         rtrim(grid.settings.tel_file) + ", and neither exists");
  switch (grid.settings.type) {
    case 0: {
      std::string folder, base, ext;
      fileparts(rtrim(grid.settings.file), folder, base, ext);
      lowercase(ext);
      if (ext.rfind("h5", 0) == 0) {
        grid_read_xmdf();
      } else if (ext.rfind("cart", 0) == 0) {
        grid_read_ascii();
      } else {
        // A grid file of no known kind would leave the run without a grid.
        diag_print_error("Unsupported grid file type: ", rtrim(grid.settings.file),
                         "  Grid file must be *.h5, *.cart or *.2dm");
      }
      return;
    }
    case 1:
      grid_read_telescoping();
      return;
    case 2:
      grid_read_2dm();
      return;
    default:
      diag_print_error("Unsupported Input Grid Type");
  }
}
}  // namespace

std::string grid_file_name() {
  return rtrim(grid.settings.type == 1 ? grid.settings.tel_file : grid.settings.file);
}

void grid_read() {
  grid_read_file();
  // A grid whose every cell is marked not computed (every depth -999) leaves nothing to run on.
  if (grid.ncells < 1)
    diag_print_error("Grid has no active cell", "  Grid file: " + grid_file_name(),
                     "  Cells in the file: " + free_int(grid.ncellsfull) + "  Active cells: 0");
}

void grid_init() {
  if (grid.settings.type == 0 || grid.settings.type == 1) {
    geom_cartesian();
  } else if (grid.settings.type == 2) {
    geom_general();
  } else {
    diag_print_error("Unsupported Input Grid Type", "  No geometry for grid type " + std::to_string(grid.settings.type));
  }
}

}  // namespace tav
