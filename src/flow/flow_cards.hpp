// Card reader of the hydrodynamic model: water properties, wetting and drying, Coriolis, time
// step, run duration, ramp and start date, solution scheme, turbulence and advection, the
// matrix solver with its iteration, relaxation and residual limits, and a few switches.
#pragma once
#include <string>

#include "common/card_suggest.hpp"

namespace tav {

class CardFile;

// Offered the name of the current card line: sets found to false and changes nothing when the
// card is not a hydrodynamic one; otherwise reads the card's values from the same line of
// `cards` (which is left after that line) and stores them. Malformed values stop the run
// naming the card.
void flow_cards(CardFile& cards, const std::string& card, bool& found);
// The card names flow_cards accepts, for the "did you mean" of a card no module knows.
CardNames flow_card_names();

// Stores the default of every setting that a plain-value card sets (flow_default calls it).
void flow_card_defaults();

// The warning of a card whose word names none of its choices; the setting keeps its value.
void flow_card_word_warning(const CardFile& cards, const std::string& card, const std::string& word);

// Index of an advection scheme name (0..18), -1 when the name is none of them.
int flow_advection_index(const std::string& name);

// Start date from a STARTING_JDATE word YYDDD: two-digit year YY (00-49 are 2000-2049, 50-99 are
// 1950-1999) and day of the year DDD. False when the word is not five digits or the day does not
// exist in that year.
bool flow_jdate_decode(const std::string& word, int& year, int& month, int& day);

}  // namespace tav
