// Card reader of the hydrodynamic model: water properties, wetting and drying, Coriolis, time
// step, run duration, ramp and start date, solution scheme, turbulence and advection, the
// matrix solver with its iteration, relaxation and residual limits, and a few switches.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tav {

class CardFile;
struct CardDoc;

// Offered the name of the current card line: sets found to false and changes nothing when the
// card is not a hydrodynamic one; otherwise reads the card's values from the same line of
// `cards` (which is left after that line) and stores them. Malformed values stop the run
// naming the card.
void flow_cards(CardFile& cards, const std::string& card, bool& found);

// Stores the default of every setting that a plain-value card sets (flow_default calls it).
void flow_card_defaults();

// The settings-summary line of the plain card `card` (from its row), with the value in force.
std::string flow_card_summary(std::string_view card);

// The card reference of the module: its plain cards from their rows, then its other cards.
std::vector<CardDoc> flow_card_reference();

// Index of an advection scheme name (0..18), -1 when the name is none of them.
int flow_advection_index(const std::string& name);

// Start date from a STARTING_JDATE word YYDDD: two-digit year YY (00-49 are 2000-2049, 50-99 are
// 1950-1999) and day of the year DDD. False when the word is not five digits or the day does not
// exist in that year.
bool flow_jdate_decode(const std::string& word, int& year, int& month, int& day);

}  // namespace tav
