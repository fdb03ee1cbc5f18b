// Grid settings before any grid file is read: the defaults of the grid module, the grid card
// reader (grid file, telescoping file, dataset paths, orientation, origin, latitude) and the
// readers of horizontal and vertical projection blocks, which other card readers (parent models,
// tidal databases, meteorological files) use on their own files and records.
#pragma once
#include <string>
#include <vector>

#include "coords/proj.hpp"

namespace tav {

class CardFile;

// Zeroes the grid counts, sets the Cartesian face-direction tables and every grid setting to its
// default (grid and telescoping file names from the run's default names).
void grid_default();

// Handles `card` when it is a grid card (reading its values from the current line, or the
// projection block that it opens) and sets found true; otherwise found is false and nothing
// changes.
void grid_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the module: its plain cards from their rows, then its other cards.
struct CardDoc;
std::vector<CardDoc> grid_card_reference();

// Read a projection block into rec from the lines after the line that opened it: at most ten
// lines, comment lines and the end line included.
void proj_read_horiz_block(CardFile& cards, ProjRec& rec);
void proj_read_vert_block(CardFile& cards, ProjRec& rec);

}  // namespace tav
