// Card reader of the hydraulic structures: the tide-gate (with its schedule), weir, culvert and
// rubble-mound blocks and their single-card forms. The arrays of a kind are sized when the count
// that sizes them is read; a second block or card of a kind is refused.
#pragma once
#include <string>
#include <vector>

#include "base/types.hpp"

namespace tav {

class CardFile;
struct CardDoc;

// Offered every card of the flow card file; found is set when the card is a structure card.
// grav [m/s^2] and viscos [m^2/s] are the water properties as they stand, for the Forchheimer
// coefficients of the RUBBLE_MOUND card.
void struct_cards(CardFile& cards, const std::string& card, bool& found, real grav, real viscos);
// The card reference of the module (its cards are all read by code).
std::vector<CardDoc> struct_card_reference();

// The Forchheimer coefficient methods 1 to 4 of a rock fill, named by the form of their
// coefficients: a fitted power law in diameter and porosity, the Kozeny-Carman form, a form of the
// diameter alone, and one that scales with the porosity.
enum class StructForchheimer : int { kPowerFit = 1, kKozenyCarman, kDiameterOnly, kPorosityScaled };

// Forchheimer coefficients of a rock fill (hydraulic gradient a U + b U^2) by the method from the
// rock diameter d [m], porosity n [-], kinematic viscosity nu [m^2/s] and gravity g [m/s^2].
// a [s/m], b [s^2/m^2].
void struct_forchheimer(StructForchheimer method, real d, real n, real nu, real g, real& a, real& b);

}  // namespace tav
