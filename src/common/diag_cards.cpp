// Cards and settings summary of the diagnostic module: DEBUG_MODE (or DIAGNOSTIC_MODE),
// DIAGNOSTIC_FILE and DIAGNOSTIC_LEVEL.
#include <string>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {

using S = DiagVars;

// The diagnostic level is stored only: a value that is not an integer leaves it as it was,
// without a word to the user.
void quiet_count(CardFile& cards, int& value) {
  std::string skip;
  ListReader(card_reread_line(cards))(skip, 37)(value);
}

constexpr CardReaders kDiagReaders = [] {
  CardReaders r = kCardReaders;
  r.count = quiet_count;
  return r;
}();

constexpr CardRow<S> kPlainCards[] = {
    card_switch({"DEBUG_MODE", "DIAGNOSTIC_MODE"}, &S::debug_mode, false).shown("Debug Mode:                     ", 'o')
        .says("extra diagnostic output of the modules"),
    card_int({"DIAGNOSTIC_LEVEL"}, &S::level, 0).says("diagnostic level (stored only; a value not an integer is passed over)"),
};

enum class DiagCard { File };

constexpr CardSpecial<DiagCard> kSpecialCards[] = {
    {{"DIAGNOSTIC_FILE"}, DiagCard::File, "name of the log file, beside the card file, for the messages that follow"},
};

}  // namespace

void diag_cards(CardFile& cards, const std::string& card, bool& found) {
  found = true;
  const std::string name = rtrim(card);
  if (card_rows_take<kPlainCards>(cards, name, diag, kDiagReaders)) return;
  const CardSpecial<DiagCard>* c = card_find<kSpecialCards>(name);
  if (!c) {
    found = false;
    return;
  }
  switch (c->card) {
    case DiagCard::File: {
      // Later messages go to the named file, beside the card file; what was written before stays
      // in the previous log. An unreadable value leaves the log name as it was.
      std::string skip, file = diag.file;
      ListReader(card_reread_line(cards))(skip, 37)(file, 200);
      if (file != diag.file) diag.file = file_beside(run.flow_path, file);
      break;
    }
  }
}

void diag_print() {
  // Opening the log here creates it when the run has none yet, even with nothing to write.
  const bool opened = diag_log_open();
  if (diag.debug_mode) diag_write_block({"", card_rows_summary<kPlainCards>("DEBUG_MODE", diag)});
  if (opened) diag_log_close();
}

std::vector<CardDoc> diag_card_reference() { return card_reference(kPlainCards, kSpecialCards); }

}  // namespace tav
