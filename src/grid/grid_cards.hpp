// Grid settings before any grid file is read: the defaults of the grid module, the grid card
// reader (grid file, telescoping file, dataset paths, orientation, origin, latitude) and the
// readers of horizontal and vertical projection blocks, which other card readers (parent models,
// tidal databases, meteorological files) use on their own files and records.
#pragma once
#include <string>

#include "coords/proj.hpp"
#include "common/card_suggest.hpp"

namespace tav {

class CardFile;

// Zeroes the grid counts, sets the Cartesian face-direction tables and every grid setting to its
// default (grid and telescoping file names from the run's default names).
void grid_default();

// Handles `card` when it is a grid card (reading its values from the current line, or the
// projection block that it opens) and sets found true; otherwise found is false and nothing
// changes.
void grid_cards(CardFile& cards, const std::string& card, bool& found);
// The card names grid_cards accepts, for the "did you mean" of a card no module knows.
CardNames grid_card_names();

// Read a projection block into rec from the lines after the line that opened it: at most ten
// lines, comment lines and the end line included.
void proj_read_horiz_block(CardFile& cards, ProjRec& rec);
void proj_read_vert_block(CardFile& cards, ProjRec& rec);

}  // namespace tav
