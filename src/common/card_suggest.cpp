#include "common/card_suggest.hpp"

#include <algorithm>
#include <climits>

namespace tav {

namespace {
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}
// The words of a card name, split at its underscores.
std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> w;
  std::size_t p = 0;
  while (p <= s.size()) {
    const std::size_t q = std::min(s.find('_', p), s.size());
    w.push_back(s.substr(p, q - p));
    p = q + 1;
  }
  return w;
}

// When one name shortens the words of the other, word by word (SED_OUT_TIMES_LIST and
// SEDIMENT_OUTPUT_TIMES_LIST: every word of the shorter form begins its counterpart), the number
// of words that differ; INT_MAX otherwise.
int shortened_words(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> wa = words_of(a), wb = words_of(b);
  if (wa.size() != wb.size()) return INT_MAX;
  bool a_short = true, b_short = true;
  int differ = 0;
  for (std::size_t k = 0; k < wa.size(); ++k) {
    if (wa[k].empty() || wb[k].empty()) return INT_MAX;
    a_short = a_short && wb[k].starts_with(wa[k]);
    b_short = b_short && wa[k].starts_with(wb[k]);
    if (wa[k] != wb[k]) ++differ;
  }
  return a_short || b_short ? differ : INT_MAX;
}

}  // namespace

int card_edit_distance(std::string_view a, std::string_view b) {
  // Optimal string alignment over three rows of the table: d(i,j) from d(i-1,*), d(i-2,*).
  const std::size_t n = b.size();
  std::vector<int> prev2(n + 1), prev(n + 1), cur(n + 1);
  for (std::size_t j = 0; j <= n; ++j) prev[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= n; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) cur[j] = std::min(cur[j], prev2[j - 2] + 1);
    }
    std::swap(prev2, prev);
    std::swap(prev, cur);
  }
  return prev[n];
}

std::string card_suggest(std::string_view name, std::span<const std::string_view> candidates) {
  if (name.empty()) return {};
  const std::string u = upper(name);
  const int allowed = std::max(1, static_cast<int>(u.size()) / 5);
  int best = INT_MAX;
  std::string_view pick;
  bool unique = false;
  for (std::string_view c : candidates) {
    if (c == name) return {};
    const std::string cu = upper(c);
    // A name with its words shortened or spelled out counts one edit per word changed; lengths
    // further apart than the allowance cannot otherwise come close enough.
    const int gap = static_cast<int>(cu.size()) - static_cast<int>(u.size());
    int d = shortened_words(u, cu);
    if (gap <= allowed && -gap <= allowed) d = std::min(d, card_edit_distance(u, cu));
    if (d < best) {
      best = d;
      pick = c;
      unique = true;
    } else if (d == best && c != pick) {
      unique = false;
    }
  }
  if (best > allowed || !unique) return {};
  return std::string(pick);
}

void card_names_add_words(CardNames& out, std::string_view words) {
  std::size_t p = 0;
  while (p < words.size()) {
    const std::size_t q = std::min(words.find(' ', p), words.size());
    if (q > p) out.push_back(words.substr(p, q - p));
    p = q + 1;
  }
}

}  // namespace tav
