// Optional field files of the wave grid found and checked at set-up: the water level (surge)
// added to the depths, the wind field file with the wind cycle of file-based steering, and the
// mud and bed-friction fields whose headers must fit the grid. Also the row reader that every
// field file of the wave grid shares (rows from J = nj down to 1, I fastest).
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

class CardFile;

// True when a regular file of that name exists.
bool wave_exists(const std::string& name);

// Reads nj rows of ni cells, `per` values a cell, from the row J = nj down to 1; `put(i, j, v)`
// takes the values of cell (i, j). With `row_lines` every row starts on a new line; otherwise the
// values run on over lines. Returns the free-format status and, on failure, the row in `bad_row`.
template <class Put>
int wave_read_rows(CardFile& f, int ni, int nj, int per, bool row_lines, Put put, int* bad_row = nullptr);

// Run-sequence step 8: the wind file ("wind.dat" of the working folder first, then the one the
// simulation file names) and the wind cycle file "wind1.dat".
void wave_wind_setup();
// Step 13 (not under steering): the first water-level record added to the depths.
void wave_eta_setup();
// Step 18: the mud and friction headers against the grid.
void wave_mud_fric_check();

// Gap filling of the water level along J, the edge rows, missing values to 0, and the water level
// added to the depths of the input grid of ni x nj cells.
void wave_eta_apply(int ni, int nj);
// The kernel of wave_eta_apply over the water-level and depth planes [m]; levels of 900 m or more
// in size are missing.
void wave_eta_fill(int ni, int nj, View2<real> eta, View2<real> dep);

}  // namespace tav

#include "wave/wave_inputs_rows.hpp"
