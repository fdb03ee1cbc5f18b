// Cards and settings summary of the salinity module: the switch, the initial condition (a
// constant, a dataset or a scatter set), the Schmidt number, the iteration limit, the time list
// of the salinity output and the SALINITY_BOUNDARY blocks.
#pragma once
#include <string>
#include <vector>

namespace tav {

class CardFile;

// Card reader: found is true when the card is one of the salinity cards. WATER_SALINITY sets the
// initial salinity and the water-property salinity of the flow model together.
void sal_cards(CardFile& cards, const std::string& card, bool& found);
// The defaults of the cards that set one plain value (switch, Schmidt number, iterations).
void sal_card_defaults();
// The card reference of the module: its plain cards from their rows, then its other cards.
struct CardDoc;
std::vector<CardDoc> sal_card_reference();

// Appends one salinity boundary record (no cells, no curve, itime 1, salinity 0) and counts it.
void sal_bnd_grow();

// The lines of the settings summary, without the blank line that leads it.
std::vector<std::string> sal_print_lines();
// Settings summary: a blank line and the summary lines, console then log.
void sal_print();

}  // namespace tav
