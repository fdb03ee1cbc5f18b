// Flow run set-up: version card, module defaults, the card loop that offers every card to the
// module card readers, the grid, module initialisation, settings summaries and the starting state.
// The module orders are kept as tables in run_setup.cpp: a module that lands adds its rows there.
#pragma once
#include <string>

#include "common/card_suggest.hpp"
#include "flow/flow_hooks.hpp"

namespace tav {

class CardFile;

// Prepares a flow run before its first time step; returns the hooks by which the time loop and
// the hydrodynamic step call the modules that run.
StepHooks run_setup();

// What the card loop found: the cards that a module accepted or the loop passed over (comments
// not counted), and the first card that nobody accepted.
struct CardsRead {
  int known = 0;
  int unknown = 0;
  std::string first_unknown;
};

// Reads the card file to END_PARAMETERS or its end and offers each card to the module readers;
// a card nobody accepts is reported as "<card> not found" on the console and in the log, with
// "did you mean <NAME>?" beneath it when one known card name is close to it.
CardsRead run_read_cards(CardFile& cards);

// Every card name the module readers and the steering cards accept: the names and aliases of the
// card reference and the names the modules without a reference list.
const CardNames& run_card_names();

// True for the cards that the card loop passes over silently: TAV_VERSION and the steering cards
// that the command-line pass has already read.
bool run_card_skipped(const std::string& card);

}  // namespace tav
