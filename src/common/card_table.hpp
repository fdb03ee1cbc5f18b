// The name lookup of a module's card table: every card name and alias leads either to the row of
// a plain-value card or to the tag of a card whose reading is code of its own. Each module builds
// its lookup once from its two tables of rows.
#pragma once
#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace tav {

// Where a card name leads: the plain-value row, or (plain null) the tag of an unusual card.
template <class Plain, class Special>
struct CardRef {
  const Plain* plain = nullptr;
  Special special{};
};

template <class Plain, class Special>
using CardLookup = std::unordered_map<std::string_view, CardRef<Plain, Special>>;

// The lookup of the names of `plain` rows (member `names`) and of `special` rows (member `card`,
// with one `name` or a list of `names`). Empty names are skipped; a name given twice keeps its
// first row, plain rows first.
template <class Plain, std::size_t NP, class SpecialRow, std::size_t NS>
CardLookup<Plain, decltype(SpecialRow::card)> card_lookup(const Plain (&plain)[NP], const SpecialRow (&special)[NS]) {
  CardLookup<Plain, decltype(SpecialRow::card)> t;
  for (const Plain& c : plain)
    for (std::string_view n : c.names)
      if (!n.empty()) t.emplace(n, CardRef<Plain, decltype(SpecialRow::card)>{&c, {}});
  for (const SpecialRow& c : special) {
    if constexpr (requires { c.names; }) {
      for (std::string_view n : c.names)
        if (!n.empty()) t.emplace(n, CardRef<Plain, decltype(SpecialRow::card)>{nullptr, c.card});
    } else {
      t.emplace(c.name, CardRef<Plain, decltype(SpecialRow::card)>{nullptr, c.card});
    }
  }
  return t;
}

}  // namespace tav
