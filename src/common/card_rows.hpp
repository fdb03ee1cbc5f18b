// Rows of a module's card table. A card that sets one plain value of a module's settings (a
// number with or without a unit, a count, an ON/OFF switch or a word out of a list) is one row:
// its names, the member it sets, its unit, default and allowed range, the words it takes, its
// line of the settings summary and one line saying what it sets. One reader reads any row's card
// and one routine applies the defaults of a table, so that adding such a card is adding a row;
// the card reference (docs/cards.md) is printed from the same rows. Cards that do more than set
// one value stay code in their module, listed by name in the module's special rows.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/types.hpp"
#include "common/card_values.hpp"
#include "common/listread.hpp"

namespace tav {

// A word a word-valued card takes and the code it stores.
struct CardWord {
  std::string_view word;
  int code;
};

// What a row's value is.
enum class CardKind : unsigned char { Real, Int, Switch, Word };

// How a row's value is shown in the settings summary: label (with its spaces), the value in a
// fixed-format field, then the suffix. Form 'f' Fw.d, 'e' ESw.d, 'i' Iw, 'o' ON/OFF; 0: no line.
struct CardShow {
  std::string_view label;
  char form = 0;
  int width = 0;
  int decimals = 0;
  std::string_view suffix;
};

// The readers a module reads its rows' values with. kCardReaders holds the common card value
// readers; a module whose messages word a missing value its own way gives its own readers.
struct CardReaders {
  void (*number)(CardFile&, real&);                                            // a plain number
  void (*count)(CardFile&, int&);                                              // an integer
  real (*with_unit)(CardFile&, std::string_view unit, std::string_view internal);  // number [unit]
  void (*on_off)(CardFile&, bool&);                                            // ON or OFF
  std::string (*word)(CardFile&);                                              // one word
  // A word that is none of the row's words: the setting keeps its value, the user is told.
  void (*unknown_word)(const CardFile&, std::string_view card, std::string_view word);
  // The check of a row that refuses zero and below; null: the common range check (above 0).
  void (*positive)(CardFile&, real);
};

// The common readers behind kCardReaders.
void card_row_number(CardFile& cards, real& value);
void card_row_count(CardFile& cards, int& value);
real card_row_with_unit(CardFile& cards, std::string_view unit, std::string_view internal);
void card_row_on_off(CardFile& cards, bool& flag);
std::string card_row_word(CardFile& cards);
void card_row_unknown_word(const CardFile& cards, std::string_view card, std::string_view word);

inline constexpr CardReaders kCardReaders{&card_row_number,  &card_row_count, &card_row_with_unit,
                                          &card_row_on_off,  &card_row_word,  &card_row_unknown_word,
                                          nullptr};

// The position (0-based) of `word` among `words`, comparing the whole word (letters 0) or its
// first `letters` letters; -1 when none matches.
int card_word_index(std::string_view word, std::span<const CardWord> words, int letters);

// Stores a word's code into an enumeration or integer member M of a settings struct.
template <class>
struct CardMemberOf;
template <class S, class T>
struct CardMemberOf<T S::*> {
  using settings = S;
  using type = T;
};
template <auto M>
void card_set_code(typename CardMemberOf<decltype(M)>::settings& s, int code) {
  s.*M = static_cast<typename CardMemberOf<decltype(M)>::type>(code);
}
template <auto M>
int card_get_code(const typename CardMemberOf<decltype(M)>::settings& s) {
  return static_cast<int>(s.*M);
}

inline constexpr CardRange kCardAnyValue{};

// A card's name and its aliases (unused places empty).
using CardNameList = std::array<std::string_view, 8>;

// One plain card of settings struct S. Build rows with card_real, card_int, card_switch or
// card_word and refine them with the chained setters (each returns the changed row).
template <class S>
struct CardRow {
  CardNameList names{};                      // card name and its aliases
  CardKind kind = CardKind::Real;
  real S::*r = nullptr;                      // the member set: a real,
  int S::*i = nullptr;                       // an integer,
  bool S::*b = nullptr;                      // a switch,
  void (*set_code)(S&, int) = nullptr;       // or the code of a word (through its setter)
  int (*get_code)(const S&) = nullptr;
  std::span<const CardWord> words{};         // the words of a word-valued card
  int letters = 0;                           // letters of a word that count (0: all)
  real dflt = 0;                             // default (a switch: 0 OFF, 1 ON; a word: its code)
  std::string_view family;                   // unit family of the value ("length", "time", ...)
  std::string_view unit;                     // unit of a value given without one; empty: a plain number
  std::string_view internal;                 // unit the setting is held in
  CardRange refuse = kCardAnyValue;          // values outside stop the run
  CardRange bring = kCardAnyValue;           // values outside are raised or lowered into it
  bool positive = false;                     // values at or below zero stop the run
  bool S::*also = nullptr;                   // a switch the card also sets,
  bool also_value = false;                   // to this value
  void (*after)(const CardFile&, S&) = nullptr;  // what else the card does once its value is stored
  CardShow show{};                           // its line of the settings summary
  std::string_view what;                     // what the card sets, in one line

  // A unit: the value is converted from `given` (or the unit on the card) to `held`.
  constexpr CardRow in(std::string_view fam, std::string_view given, std::string_view held = {}) const {
    CardRow c = *this;
    c.family = fam;
    c.unit = given;
    c.internal = held.empty() ? given : held;
    return c;
  }
  // A plain number (no unit item is read) held in `held`, which the messages and the reference name.
  constexpr CardRow held(std::string_view fam, std::string_view unit_held) const {
    CardRow c = *this;
    c.family = fam;
    c.internal = unit_held;
    return c;
  }
  constexpr CardRow within(CardRange range) const {
    CardRow c = *this;
    c.refuse = range;
    return c;
  }
  constexpr CardRow clamped(CardRange range) const {
    CardRow c = *this;
    c.bring = range;
    return c;
  }
  constexpr CardRow above_zero() const {
    CardRow c = *this;
    c.positive = true;
    return c;
  }
  constexpr CardRow sets(bool S::*flag, bool value) const {
    CardRow c = *this;
    c.also = flag;
    c.also_value = value;
    return c;
  }
  constexpr CardRow then(void (*f)(const CardFile&, S&)) const {
    CardRow c = *this;
    c.after = f;
    return c;
  }
  constexpr CardRow shown(std::string_view label, char form = 0, int width = 0, int decimals = 0,
                          std::string_view suffix = {}) const {
    CardRow c = *this;
    c.show = CardShow{label, form, width, decimals, suffix};
    return c;
  }
  constexpr CardRow says(std::string_view text) const {
    CardRow c = *this;
    c.what = text;
    return c;
  }
};

// A row of kind `kind` with its names and default; the factories below set the member.
template <class S>
constexpr CardRow<S> card_row_of(CardNameList names, CardKind kind, real dflt) {
  CardRow<S> c;
  c.names = names;
  c.kind = kind;
  c.dflt = dflt;
  return c;
}
template <class S>
constexpr CardRow<S> card_real(CardNameList names, real S::*m, real dflt) {
  CardRow<S> c = card_row_of<S>(names, CardKind::Real, dflt);
  c.r = m;
  return c;
}
template <class S>
constexpr CardRow<S> card_int(CardNameList names, int S::*m, int dflt) {
  CardRow<S> c = card_row_of<S>(names, CardKind::Int, static_cast<real>(dflt));
  c.i = m;
  return c;
}
template <class S>
constexpr CardRow<S> card_switch(CardNameList names, bool S::*m, bool dflt) {
  CardRow<S> c = card_row_of<S>(names, CardKind::Switch, dflt ? 1.0f : 0.0f);
  c.b = m;
  return c;
}
// A word-valued card setting member M: `words` (whole words, or their first `letters` letters)
// and the code of the default.
template <auto M>
constexpr auto card_word(CardNameList names, std::span<const CardWord> words, int dflt,
                         int letters = 0) {
  using S = typename CardMemberOf<decltype(M)>::settings;
  CardRow<S> c = card_row_of<S>(names, CardKind::Word, static_cast<real>(dflt));
  c.set_code = &card_set_code<M>;
  c.get_code = &card_get_code<M>;
  c.words = words;
  c.letters = letters;
  return c;
}

// Reads the card of `row` from its line (the card just offered, named `card`) into `s`: the
// value is read with the module's readers, checked against the range it must lie in (the run
// stops naming the card, the value and the range) and brought into the range it is held to.
template <class S>
void card_row_read(CardFile& cards, const CardRow<S>& row, std::string_view card, S& s,
                   const CardReaders& rd = kCardReaders) {
  switch (row.kind) {
    case CardKind::Switch:
      rd.on_off(cards, s.*row.b);
      break;
    case CardKind::Int: {
      int v = s.*row.i;  // a reader that lets a bad value pass keeps the setting
      rd.count(cards, v);
      card_check_range(cards, card, static_cast<real>(v), row.refuse);
      if (v < static_cast<double>(row.bring.lo)) v = static_cast<int>(row.bring.lo);
      if (v > static_cast<double>(row.bring.hi)) v = static_cast<int>(row.bring.hi);
      s.*row.i = v;
      break;
    }
    case CardKind::Real: {
      real v = s.*row.r;
      if (row.unit.empty()) rd.number(cards, v);
      else v = rd.with_unit(cards, row.unit, row.internal);
      if (row.positive) {
        if (rd.positive) rd.positive(cards, v);
        else card_check_range(cards, card, v, kCardPositive, row.internal);
      }
      card_check_range(cards, card, v, row.refuse, row.internal);
      s.*row.r = std::clamp(v, row.bring.lo, row.bring.hi);
      break;
    }
    case CardKind::Word: {
      const std::string w = rd.word(cards);
      const int k = card_word_index(w, row.words, row.letters);
      if (k < 0) rd.unknown_word(cards, card, w);
      else row.set_code(s, row.words[static_cast<std::size_t>(k)].code);
      break;
    }
  }
  if (row.also) s.*row.also = row.also_value;
  if (row.after) row.after(cards, s);
}

// Sets every member of a table's rows to its default.
template <class S, std::size_t N>
void card_rows_default(const CardRow<S> (&rows)[N], S& s) {
  for (const CardRow<S>& c : rows) {
    switch (c.kind) {
      case CardKind::Real: s.*c.r = c.dflt; break;
      case CardKind::Int: s.*c.i = static_cast<int>(c.dflt); break;
      case CardKind::Switch: s.*c.b = c.dflt != 0.0f; break;
      case CardKind::Word: c.set_code(s, static_cast<int>(c.dflt)); break;
    }
  }
}

// A card read by code: its names, the tag its reader switches on, and one line saying what it
// gives, for the card reference.
template <class Tag>
struct CardSpecial {
  CardNameList names;
  Tag card;
  std::string_view what;
};

// The names of a row of any card table: its list `names` or its one `name`.
template <class Row, class F>
void card_row_each_name(const Row& row, F f) {
  if constexpr (requires { row.names; }) {
    for (std::string_view n : row.names)
      if (!n.empty()) f(n);
  } else {
    if (!row.name.empty()) f(std::string_view(row.name));
  }
}

// The lookup of a module's card names: the row of table `Rows` (plain rows, rows of cards read by
// code, or any table whose rows have `names` or `name`) that has the card name `name`; null when
// none has. The hashed name table is built at the first call and kept; a name given twice leads
// to its first row.
template <const auto& Rows>
auto card_find(std::string_view name) {
  using Row = std::remove_cvref_t<decltype(Rows[0])>;
  static const std::unordered_map<std::string_view, const Row*> table = [] {
    std::unordered_map<std::string_view, const Row*> t;
    for (const Row& r : Rows) card_row_each_name(r, [&](std::string_view n) { t.emplace(n, &r); });
    return t;
  }();
  const auto it = table.find(name);
  return it == table.end() ? static_cast<const Row*>(nullptr) : it->second;
}

// Where a card name leads in a module's two tables: the row of a plain-value card, or else the
// row of a card read by code; both null when the name is no card of the module.
template <class Plain, class Special>
struct CardRef {
  const Plain* plain = nullptr;
  const Special* special = nullptr;
  explicit operator bool() const { return plain || special; }
};

template <const auto& Plain, const auto& Special>
auto card_find(std::string_view name) {
  using P = std::remove_cvref_t<decltype(Plain[0])>;
  using Q = std::remove_cvref_t<decltype(Special[0])>;
  if (const P* p = card_find<Plain>(name)) return CardRef<P, Q>{p, nullptr};
  return CardRef<P, Q>{nullptr, card_find<Special>(name)};
}

// Reads `card` when it is the name of one of the rows of table `Rows` (true); false, reading
// nothing, when it is none of them.
template <const auto& Rows, class S>
bool card_rows_take(CardFile& cards, std::string_view card, S& s, const CardReaders& rd = kCardReaders) {
  const CardRow<S>* row = card_find<Rows>(card);
  if (row) card_row_read(cards, *row, card, s, rd);
  return row != nullptr;
}

// The word of `words` that stands for `code`; empty when none does.
std::string card_word_of(std::span<const CardWord> words, int code);

// A value in the field of CardShow (form 'f', 'e', 'i' or 'o').
std::string card_show_value(const CardShow& show, double value);

// The summary line of a row: its label, the value set in `s` (a word-valued card shows its word)
// and the suffix.
template <class S>
std::string card_row_summary(const CardRow<S>& row, const S& s) {
  std::string v;
  switch (row.kind) {
    case CardKind::Real: v = card_show_value(row.show, s.*row.r); break;
    case CardKind::Int: v = card_show_value(row.show, s.*row.i); break;
    case CardKind::Switch: v = card_show_value(row.show, (s.*row.b) ? 1.0 : 0.0); break;
    case CardKind::Word: v = card_word_of(row.words, row.get_code(s)); break;
  }
  return std::string(row.show.label) + v + std::string(row.show.suffix);
}

// The summary line of the row of table `Rows` that has the card name `name` (empty when none has).
template <const auto& Rows, class S>
std::string card_rows_summary(std::string_view name, const S& s) {
  const CardRow<S>* row = card_find<Rows>(name);
  return row ? card_row_summary(*row, s) : std::string();
}

// One card of the card reference: its names, what value it takes, its default, the values it
// allows and what it sets.
struct CardDoc {
  std::vector<std::string> names;
  std::string value;    // "number [m]", "integer", "ON or OFF", "word: A, B"; empty for special cards
  std::string dflt;     // the default as a user writes it; empty: none
  std::string range;    // the values allowed and what happens to others; empty: any
  std::string what;     // what the card sets or does
};

// The reference entry of a row, type-erased.
struct CardRowText {
  std::span<const std::string_view> names;
  CardKind kind;
  std::span<const CardWord> words;
  real dflt;
  std::string_view family, unit, internal;
  CardRange refuse, bring;
  bool positive;
  std::string_view what;
};
CardDoc card_row_doc(const CardRowText& row);

template <class S, std::size_t N>
std::vector<CardDoc> card_rows_doc(const CardRow<S> (&rows)[N]) {
  std::vector<CardDoc> docs;
  for (const CardRow<S>& c : rows)
    docs.push_back(card_row_doc({c.names, c.kind, c.words, c.dflt, c.family, c.unit, c.internal, c.refuse,
                                 c.bring, c.positive, c.what}));
  return docs;
}

// The reference entries of a module's special rows (member `names` or `name`, and `what`): one
// entry per row; a row without a description is one more name of the row before it.
template <class Row, std::size_t N>
std::vector<CardDoc> card_specials_doc(const Row (&rows)[N]) {
  std::vector<CardDoc> docs;
  for (const Row& c : rows) {
    if (docs.empty() || !c.what.empty()) {
      docs.emplace_back();
      docs.back().what = std::string(c.what);
    }
    if constexpr (requires { c.names; }) {
      for (std::string_view n : c.names)
        if (!n.empty()) docs.back().names.emplace_back(n);
    } else {
      docs.back().names.emplace_back(c.name);
    }
  }
  return docs;
}

// The reference entries of a module: its plain cards from their rows, then its cards read by code.
template <class S, std::size_t N, class Special, std::size_t M>
std::vector<CardDoc> card_reference(const CardRow<S> (&rows)[N], const Special (&specials)[M]) {
  std::vector<CardDoc> d = card_rows_doc(rows);
  for (CardDoc& c : card_specials_doc(specials)) d.push_back(std::move(c));
  return d;
}

}  // namespace tav
