// Blocks of the card file (a begin card, the block's cards, an end card) read by the module card
// readers: what they share when a block goes wrong.
#pragma once
#include <string_view>

#include "common/listread.hpp"

namespace tav {

// Stops the run for a block whose end card never comes: the card file ends inside the block
// that `begin` opened at `begin_line`, so its last cards (and any cards meant to follow it) were
// never read as intended. The message names the block, the end card and where the block begins.
[[noreturn]] void card_block_unended(const CardFile& cards, std::string_view begin, std::string_view end,
                                     int begin_line);

}  // namespace tav
