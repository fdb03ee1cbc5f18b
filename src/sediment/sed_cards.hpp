// The sediment cards: the card reader of the sediment module, the readers of the size-class and
// bed-layer blocks it hands the following card lines to, and the defaults of its plain-value
// cards.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/listread.hpp"

namespace tav {

// Offered every card of the card file (the name cut to 37 characters). `found` is false only
// when the name is none of the sediment cards; a card whose value is refused with a warning is
// still found. Values are read again from the card's own line; the block cards go on reading
// the lines of their block.
void sed_cards(CardFile& cards, const std::string& card, bool& found);

// Defaults of the plain-value cards (from their table rows); sed_default calls it.
void sed_card_defaults();
// The settings-summary line of a card that sets one plain value (empty for other cards).
std::string sed_card_summary(std::string_view card);
// The card reference of the module: its plain cards from their rows, then its other cards.
struct CardDoc;
std::vector<CardDoc> sed_card_reference();
// The percentile dataset cards, D05_DATASET to D95_DATASET, that the reference gives as the one
// entry Dpp_DATASET.
std::vector<std::string> sed_percentile_cards();

// After SEDIMENT_SIZE_CLASS_BEGIN: reads the block into a new size class and keeps the classes
// in ascending order of diameter.
void sed_class_block(CardFile& cards);
// After BED_LAYER_BEGIN: reads the block into the next bed layer (or the one it names).
void sed_layer_block(CardFile& cards);

// Number of the first keyword of `table`, from position `first` on, that the word matches:
// by its first `nletters` letters (both blank-padded), or as a whole word when nletters is 0;
// -1 when none matches.
int sed_keyword(std::string_view word, std::span<const std::string_view> table, int first, int nletters);

}  // namespace tav
