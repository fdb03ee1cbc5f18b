/*
 * Supplies the non-template half of the card rows: the common value readers, the matching of words
 * to codes and back, the summary formatting and the text of a reference entry. The readers forward
 * to the shared card-reading routines and hand back the value, which card_row_read then checks and
 * stores. The reference entry is built from the type-erased row alone, without a settings struct.
 */
#include "common/card_rows.hpp"

#include <cstdio>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

void card_row_number(CardFile& cards, real& value) { card_read_number(cards, value); }

void card_row_count(CardFile& cards, int& value) { card_read_number(cards, value); }

real card_row_with_unit(CardFile& cards, std::string_view unit, std::string_view internal) {
  // Starts from 0, whereas card_row_read passes the plain number reader the setting's present
  // value.
  real v = 0.0f;
  int status = 0;
  card_read_real(cards, unit, internal, v, status);
  return v;
}

void card_row_on_off(CardFile& cards, bool& flag) {
  int status = 0;
  card_read_on_off(cards, flag, status);
}

std::string card_row_word(CardFile& cards) { return card_read_words(cards, 1, 37)[0]; }

void card_row_unknown_word(const CardFile& cards, std::string_view card, std::string_view word) {
  diag_print_warning("Invalid value for card: ", std::string(card), "  Value not recognised: " + std::string(word),
                     card_line_ref(cards), "  The setting keeps its previous value");
}

int card_word_index(std::string_view word, std::span<const CardWord> words, int letters) {
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view key = words[k].word;
    // Both sides are cut, so with 3 letters "HOURLY" matches the key "HOURS", while "HO" does not.
    // The first match wins, so the order of the list matters.
    if (letters == 0 ? word == key : word.substr(0, letters) == key.substr(0, letters)) return static_cast<int>(k);
  }
  return -1;
}

std::string card_show_value(const CardShow& show, double value) {
  switch (show.form) {
    case 'f': return fmt_f(value, show.width, show.decimals);
    case 'e': return fmt_es(value, show.width, show.decimals);
    // The cast drops the fraction: 2.9 is shown as 2.
    case 'i': return fmt_i(static_cast<long long>(value), show.width);
    case 'o': return value != 0.0 ? "ON" : "OFF";
    default: return {};
  }
}

// When several words share a code, the first in the list is the one shown.
std::string card_word_of(std::span<const CardWord> words, int code) {
  for (const CardWord& w : words)
    if (w.code == code) return std::string(w.word);
  return {};
}

namespace {

std::string number_text(real v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", 1234567 becomes
  // "1.23457e+06".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Largest finite float; a limit that reaches it in its own direction counts as no limit.
constexpr real kHuge = 3.4028235e38f;

// "brought into 0 to 1", "raised to 5 when below", "lowered to 2 when above"; empty for no bound.
std::string bring_text(const CardRange& r) {
  const bool lo = r.lo > -kHuge, hi = r.hi < kHuge;
  if (lo && hi) return "brought into " + number_text(r.lo) + " to " + number_text(r.hi);
  if (lo) return "raised to " + number_text(r.lo) + " when below";
  if (hi) return "lowered to " + number_text(r.hi) + " when above";
  return {};
}

bool bounded(const CardRange& r) { return r.lo > -kHuge || r.hi < kHuge; }

}  // namespace

CardDoc card_row_doc(const CardRowText& row) {
  CardDoc d;
  for (std::string_view n : row.names)
    if (!n.empty()) d.names.emplace_back(n);
  // Carries its own leading blank so that it can follow the number directly ("0.5 m"); the range
  // text strips it again for "[m]".
  const std::string held = row.internal.empty() ? std::string() : " " + std::string(row.internal);
  switch (row.kind) {
    case CardKind::Real:
      if (!row.unit.empty())
        d.value = "number, " + std::string(row.family) + " [" + std::string(row.unit) + "]";
      else if (!row.internal.empty())
        d.value = "number, " + std::string(row.family) + " in " + std::string(row.internal) + " (no unit item)";
      else
        d.value = "number";
      d.dflt = number_text(row.dflt) + held;
      break;
    case CardKind::Int:
      d.value = "integer";
      d.dflt = number_text(row.dflt);
      break;
    case CardKind::Switch:
      d.value = "ON or OFF";
      d.dflt = row.dflt != 0.0f ? "ON" : "OFF";
      break;
    case CardKind::Word: {
      d.value = "word: ";
      for (std::size_t k = 0; k < row.words.size(); ++k) d.value += (k ? ", " : "") + std::string(row.words[k].word);
      d.dflt = card_word_of(row.words, static_cast<int>(row.dflt));
      break;
    }
  }
  // Collected in the order card_row_read applies them: above zero, refused range, then clamping. A
  // positive row lowered to 10 reads "must be above 0; lowered to 10 when above".
  std::vector<std::string> parts;
  if (row.positive) parts.push_back("must be above 0");
  if (bounded(row.refuse))
    parts.push_back("must be " + card_range_text(row.refuse) + (held.empty() ? "" : " [" + held.substr(1) + "]"));
  if (bounded(row.bring)) parts.push_back(bring_text(row.bring));
  for (const std::string& p : parts) d.range += (d.range.empty() ? "" : "; ") + p;
  d.what = std::string(row.what);
  return d;
}

}  // namespace tav
