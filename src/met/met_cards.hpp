// The meteorological cards: wind and pressure sources, drag constants, field-grid parameters,
// precipitation and evaporation, and the blocks of a wind curve, of Oceanweather files, of a
// single wind-pressure file and of one met station.
#pragma once
#include <string>

#include "common/listread.hpp"
#include "common/card_suggest.hpp"

namespace tav {

// Handles `card` when it is a meteorological card (reading its values from the current line, or
// the lines of the block it opens) and sets found; otherwise found is false.
void met_cards(CardFile& cards, const std::string& card, bool& found);
// The card names met_cards accepts, for the "did you mean" of a card no module knows.
CardNames met_card_names();

// MET_STATION_BEGIN: one new station, filled from the lines of the block (at most 20).
void met_station_block(CardFile& cards);

}  // namespace tav
