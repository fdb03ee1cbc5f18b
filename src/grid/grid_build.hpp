// Active cells of a Cartesian grid: turns the full rectangular grid (column and row edges,
// cell types, depths) into the computational cells with their ghost cells, the full-grid maps and
// the four-face connectivity. The end step of both Cartesian readers (XMDF and text file).
#pragma once

namespace tav {

// Uses grid.ni, nj, ncellsfull, coordsi, coordsj, celltypes, depthfull (the last two are
// released). Checks the inputs first: counts, array lengths and positive column widths and row
// heights; a failure stops the run naming grid.settings.file.
void grid_build_active();

}  // namespace tav
