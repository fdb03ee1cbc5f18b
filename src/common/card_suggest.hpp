// The "did you mean" of a card that no module knows: the one known card name close to it. The
// known names are those of the card reference; the few modules without one list the names their
// reader accepts (`<module>_card_names`, next to the reader) with the helpers here.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

using CardNames = std::vector<std::string_view>;

// Edit distance of two texts: insertions, deletions, substitutions and swaps of two neighbouring
// characters each count one.
int card_edit_distance(std::string_view a, std::string_view b);

// The candidate closest to `name`, compared without regard to case, when it is close (at most one
// edit per five characters of the name, and at least one edit allowed) and no other candidate is
// as close; empty otherwise, and for a name that is itself a candidate. A candidate whose words
// (split at "_") the name shortens or spells out, each word beginning its counterpart
// (SEDIMENT_OUT_TIMES_LIST for SED_OUT_TIMES_LIST), counts one edit per word changed.
std::string card_suggest(std::string_view name, std::span<const std::string_view> candidates);

// Adds the card names of `rows`: rows that are names themselves, rows with a list of `names`
// (empty entries skipped) or with one `name`.
template <class Rows>
void card_names_add(CardNames& out, const Rows& rows) {
  for (const auto& r : rows) {
    if constexpr (requires { std::string_view(r); }) {
      out.push_back(std::string_view(r));
    } else if constexpr (requires { r.names; }) {
      for (std::string_view n : r.names)
        if (!n.empty()) out.push_back(n);
    } else {
      out.push_back(std::string_view(r.name));
    }
  }
}

// Adds the blank-separated words of `words` ("A B C") as card names.
void card_names_add_words(CardNames& out, std::string_view words);

}  // namespace tav
