/*
 * Helpers that read the values of sediment cards from the card file and report bad ones with the
 * card line and its line reference. The readers work on the card the file currently stands at;
 * several look at its line twice, first to test that a value is there and then to parse it. Errors
 * go through sed_bad_card, except in the list reader, which reports a bad value itself.
 */
#include "sediment/sed_card_read.hpp"

#include <cctype>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// The text of the first item after the card name; empty when the line holds none.
std::string first_item(const std::string& line) {
  std::string name, item;
  ListReader rd(line);
  rd(name, 37)(item, 200);
  return item;
}

}  // namespace

// The line number is taken before the line is reread, so the reference is to the position on
// entry.
void sed_bad_card(CardFile& cards, std::string_view why) {
  const int line_number = cards.line_number();
  const std::string line = rtrim(card_reread_line(cards));
  diag_print_error("Invalid Card Specification: ", line, why, card_line_ref(cards, line_number));
}

// An item that starts with '!' or '#' is a trailing comment, so a card followed only by a comment
// counts as having no value.
void sed_need_value(CardFile& cards) {
  const std::string item = first_item(card_reread_line(cards));
  if (item.empty() || item[0] == '!' || item[0] == '#') sed_bad_card(cards, "  Missing Card Value");
}

std::string sed_read_word(CardFile& cards) {
  sed_need_value(cards);
  return card_read_words(cards, 1, 37)[0];
}

real sed_read_real(CardFile& cards) {
  real v = 0.0f;
  card_read_number(cards, v);
  return v;
}

int sed_read_int(CardFile& cards) {
  int v = 0;
  card_read_number(cards, v);
  return v;
}

real sed_read_units(CardFile& cards, std::string_view unit, std::string_view internal) {
  sed_need_value(cards);
  real v = 0.0f;
  int status = 0;
  card_read_real(cards, unit, internal, v, status);
  return v;
}

// The negated comparison also rejects NaN, which a test for value <= 0 would let through.
void sed_require_positive(CardFile& cards, real value) {
  if (!(value > 0.0f)) sed_bad_card(cards, "  The value must be larger than 0: " + trim(fmt_es(value, 14, 6)));
}

void sed_check_diameter(CardFile& cards, std::string_view card, real d_mm) {
  sed_require_positive(cards, d_mm);
  card_check_range(cards, card, d_mm, kSedDiameterRange, "mm");
}

Array1<real> sed_read_list(CardFile& cards) {
  const int line_number = cards.line_number();
  int n = 0;
  card_read_number(cards, n);
  if (n < 0) sed_bad_card(cards, "  The count must not be negative: " + std::to_string(n));
  // Parsing restarts from the card name, so name and count are read again to bring the reader to
  // the first value.
  const std::string line = card_reread_line(cards);
  std::string name;
  ListReader rd(line);
  rd(name, 37)(n);
  // The values are gathered before anything is sized by the count.
  std::vector<real> got;
  for (int k = 1; k <= n; ++k) {
    real v = 0.0f;
    rd(v);
    // A positive status means an item that is no number; otherwise the line ran out. With a count
    // of 3 and two values, k = 3 fails and the message says 2 were found.
    if (!rd.ok() || !rd.got()) {
      const std::string why = rd.status() > 0 ? "  Value " + std::to_string(k) + " is not a number: " + rd.bad_item()
                                              : "  Expected " + std::to_string(n) + " values after the count, found " +
                                                    std::to_string(k - 1);
      diag_print_error("Invalid Card Specification: ", rtrim(line), why, card_line_ref(cards, line_number));
    }
    got.push_back(v);
  }
  // A count of 0 skips the loop and gives an empty array.
  Array1<real> values(n);
  for (int k = 1; k <= n; ++k) values(k) = got[static_cast<std::size_t>(k - 1)];
  return values;
}

void sed_read_file_path(CardFile& cards, std::string& file, std::string& path) {
  const std::vector<std::string> w = card_read_words(cards, 2, 200);
  if (w[0].empty() || w[1].empty()) sed_bad_card(cards, "  The card needs a file name and a path");
  file = file_find(run.flow_path, w[0]);
  path = w[1];
}

void sed_read_dataset(CardFile& cards, std::string& file, std::string& path) {
  sed_need_value(cards);
  card_read_dataset(cards, grid.settings.file, run.flow_path, file, path);
}

// Exactly two digits are needed: "05" gives p = 5, while "5" is refused.
int sed_pct_slot_of(CardFile& cards, std::string_view digits) {
  int p = 0;
  bool ok = digits.size() == 2;
  for (char c : digits) {
    ok = ok && std::isdigit(static_cast<unsigned char>(c));
    // A non-digit also changes p, but ok is then false and p goes unused.
    p = 10 * p + (c - '0');
  }
  const int slot = ok ? sed_pct_slot(p) : 0;
  if (slot == 0)
    sed_bad_card(cards, "  Not a percentile of a percentile dataset (05, 10, 16, 20, 30, 35, 40, 50, 65, 75, 84, 90 "
                        "or 95): " + std::string(digits));
  return slot;
}

void sed_word_warning(const CardFile& cards, std::string_view card, std::string_view word, std::string_view outcome) {
  diag_print_warning("Invalid value for card: " + std::string(card), "  Value not recognised: " + std::string(word),
                     card_line_ref(cards), outcome);
}

}  // namespace tav
