// Cards and settings summary of the diagnostic module: DEBUG_MODE (or DIAGNOSTIC_MODE),
// DIAGNOSTIC_FILE and DIAGNOSTIC_LEVEL.
#include <string>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

void diag_cards(CardFile& cards, const std::string& card, bool& found) {
  found = true;
  const std::string name = rtrim(card);
  if (name == "DEBUG_MODE" || name == "DIAGNOSTIC_MODE") {
    int status;
    card_read_on_off(cards, diag.debug_mode, status);
  } else if (name == "DIAGNOSTIC_FILE") {
    // Later messages go to the named file, beside the card file; what was written before stays
    // in the previous log. An unreadable value leaves the log name as it was.
    std::string skip, name = diag.file;
    ListReader(card_reread_line(cards))(skip, 37)(name, 200);
    if (name != diag.file) diag.file = file_beside(run.flow_path, name);
  } else if (name == "DIAGNOSTIC_LEVEL") {
    // Stored only; a value that is not an integer leaves the level as it was.
    std::string skip;
    ListReader(card_reread_line(cards))(skip, 37)(diag.level);
  } else {
    found = false;
  }
}

void diag_print() {
  // Opening the log here creates it when the run has none yet, even with nothing to write.
  const bool opened = diag_log_open();
  if (diag.debug_mode) diag_write_block({"", pad("Debug Mode:", 32) + "ON"});
  if (opened) diag_log_close();
}

CardNames diag_card_names() {
  CardNames n;
  card_names_add_words(n, "DEBUG_MODE DIAGNOSTIC_MODE DIAGNOSTIC_FILE DIAGNOSTIC_LEVEL");
  return n;
}

}  // namespace tav
