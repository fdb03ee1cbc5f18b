// Set-up of the spatial derivatives: module defaults, the SPATIAL_DERIVATIVE_SCHEME,
// INVERSE_DISTANCE_POWER and SLOPE_LIMITER cards, the allocation and building of both stencil
// sets, their update after wetting and drying, and the grid-spacing ratios of the ratio limiters.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

class CardFile;

// Scheme CBGGCR, inverse-distance power 1, no slope limiter.
void der_default();

// Reads the spatial-derivative cards from the current card line; found is false for any other
// card. A scheme name outside the table, or one of the schemes this model builds no stencils
// for (CBGGFR, CBGGLR, NBGG, CBWLSNS), stops the run; an unknown limiter name is warned about
// and leaves the limiter as it was.
void der_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the spatial-derivative cards.
struct CardDoc;
std::vector<CardDoc> der_card_reference();

// Builds both stencil sets over all active cells. Needs the grid geometry, the face
// interpolation weights and the wet flags of the current and previous time level (iwet, iwet1,
// ncellsD entries, 1 wet). CBGGCR becomes CBGG on a grid without refinement junctions or
// polygonal cells, or when the skewness correction (skew_corr) is off. Missing wet flags stop
// the run.
void der_init(View1<const int> iwet, View1<const int> iwet1, bool skew_corr);

// Rebuilds the wet/dry-aware set for the cells whose wet flag changed since the previous time
// level (iwet against iwet1) and their face neighbours; the set that treats every cell as wet
// never changes.
void der_update_wetdry(View1<const int> iwet, View1<const int> iwet1);

// The set that treats every cell as wet (der.opts). Only bed and pressure gradients read it: at
// the run set-up, and during the run only where the bed or the air pressure changes (sediment
// transport, dredging, bathymetry updates, pressure fields), so a run holds it again only from its
// first use after der_release_all_wet, which the set-up calls once the initial bed slopes are
// known; it is built then over every active cell, the same as der_init builds it.
const DerCoefRec& der_all_wet();
void der_release_all_wet();

// Moves the cell list and work flags of the wet/dry update to new storage, the list empty
// (nlist 0: no reader looks at the cells of a build once it is done) and the flags all 0, as
// between calls. The set-up's builds write them over every cell; the steps write only the
// entries of the cells whose flag changes, so new storage holds memory for those alone. The
// set-up calls it once its last build is done.
void der_update_renew();

// Allocation steps of der_init: both sets, the cell list and the spacing ratios.
void der_alloc();
void der_alloc_rec(DerCoefRec& rec);

}  // namespace tav
