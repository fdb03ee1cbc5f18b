// The dredging cards: DREDGE_UPDATE_INTERVAL and the dredge operation blocks, each with its
// source block (DREDGE_BEGIN .. DREDGE_END) and its placement blocks (PLACEMENT_BEGIN ..
// PLACEMENT_END). Every card of a block fills the last operation read.
#pragma once
#include <string>
#include <vector>

namespace tav {

class CardFile;

// Offered each card of the card file; takes the dredging cards (found set) and reads a whole
// operation block after DREDGE_OPERATION_BEGIN. A block reads at most 20 lines after its begin
// card (comment lines count, blank lines do not; a nested block counts as one line); an
// operation block that has not ended by then leaves its further lines to the card loop.
void dredge_cards(CardFile& cards, const std::string& card, bool& found);
// The defaults of the cards that set one plain value (the update interval).
void dredge_card_defaults();
// The card reference of the module: its plain cards from their rows, then its blocks.
struct CardDoc;
std::vector<CardDoc> dredge_card_reference();

}  // namespace tav
