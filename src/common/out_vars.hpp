// Output module: the output settings read from the cards and the output base name. For now it
// holds what the grid needs: the switches of the grid text files (Cartesian grid echo, cell
// geometry table, connectivity tables) and the prefix of output file names.
#pragma once
#include <string>

namespace tav {

class CardFile;

struct OutVars {
  std::string path;          // output folder (default the card file's folder), ends in a separator
  std::string grid_rec;      // output base name: path followed by the run label
  bool ascii_in = false;     // write the Cartesian grid text file ("_grid.cart") with the grid summary
  bool geocells = false;     // write the cell geometry table ("_geo.txt") of general grids
  bool cell2cell = false;    // write the cell-to-cell table ("_cell2cell.txt")
  bool cell2node = false;    // write the cell-to-node table ("_cell2node.txt")
  bool node2cell = false;    // write the node-to-cell table ("_node2cell.txt")
};
extern OutVars out;

// Defaults: every switch off, the output folder the card file's folder.
void out_default();

// Output card reader: found is true when the card is one of the output cards (its value read).
void out_cards(CardFile& cards, const std::string& card, bool& found);

// Output set-up: the output base name from the output folder and the run label.
void out_init();

}  // namespace tav
