// The card reference of the whole model: the reference entries of every module's card tables,
// by module, and their Markdown text (docs/cards.md, written by the card_reference program).
#pragma once
#include <string>
#include <vector>

#include "common/card_rows.hpp"

namespace tav {

struct CardModuleDoc {
  std::string title;
  std::vector<CardDoc> cards;
};

// Every module whose cards are read from tables, in the order of the reference.
std::vector<CardModuleDoc> run_card_modules();

// The Markdown text of the card reference.
std::string run_card_reference();

}  // namespace tav
