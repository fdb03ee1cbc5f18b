// Card reader of the hydraulic structures: the tide-gate (with its schedule), weir, culvert and
// rubble-mound blocks and their single-card forms. The arrays of a kind are sized when the count
// that sizes them is read; a second block or card of a kind is refused.
#pragma once
#include <string>

#include "base/types.hpp"
#include "common/card_suggest.hpp"

namespace tav {

class CardFile;

// Offered every card of the flow card file; found is set when the card is a structure card.
// grav [m/s^2] and viscos [m^2/s] are the water properties as they stand, for the Forchheimer
// coefficients of the RUBBLE_MOUND card.
void struct_cards(CardFile& cards, const std::string& card, bool& found, real grav, real viscos);
// The card names struct_cards accepts, for the "did you mean" of a card no module knows.
CardNames struct_card_names();

// Forchheimer coefficients of a rock fill (hydraulic gradient a U + b U^2) by method 1..4 from the
// rock diameter d [m], porosity n [-], kinematic viscosity nu [m^2/s] and gravity g [m/s^2].
// a [s/m], b [s^2/m^2].
void struct_forchheimer(int method, real d, real n, real nu, real g, real& a, real& b);

}  // namespace tav
