// The meteorological cards: wind and pressure sources, drag constants, field-grid parameters,
// precipitation and evaporation, and the blocks of a wind curve, of Oceanweather files, of a
// single wind-pressure file and of one met station.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/listread.hpp"

namespace tav {

// Handles `card` when it is a meteorological card (reading its values from the current line, or
// the lines of the block it opens) and sets found; otherwise found is false.
void met_cards(CardFile& cards, const std::string& card, bool& found);
// Defaults of the plain-value cards (from their table rows); met_default calls it.
void met_card_defaults();
// The settings-summary line of a card that sets one plain value (empty for other cards).
std::string met_card_summary(std::string_view card);
// The card reference of the module: its plain cards from their rows, then its other cards.
struct CardDoc;
std::vector<CardDoc> met_card_reference();

// MET_STATION_BEGIN: one new station, filled from the lines of the block (at most 20).
void met_station_block(CardFile& cards);

}  // namespace tav
