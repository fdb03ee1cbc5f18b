#include "coupling/roller_vars.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/listread.hpp"
#include "flow/flow_vars.hpp"

namespace tav {

RollerVars roller;

void roller_default() { roller.settings = RollerVars::Settings{}; }

namespace {

using S = RollerVars::Settings;

// Cards whose value is one plain number, stored as read (no unit), with the values that make
// sense: coefficients of zero or more, an efficiency (the share of the breaking loss that feeds
// the roller) of at most 1, a tolerance above zero.
struct NumberCard {
  std::array<std::string_view, 2> names;
  real S::*member;
  CardRange range;
};
constexpr NumberCard kNumberCards[] = {
    {{"ROLLER_DISSIPATION_COEFFICIENT", "ROLLER_DISSIPATION_COEF"}, &S::diss_coef, kCardNonNegative},
    {{"ROLLER_EFFICIENCY_COEFFICIENT", "ROLLER_EFFICIENCY_COEF"}, &S::eff_coef, CardRange{0.0f, 1.0f}},
    {{"ROLLER_NORM_TOLERANCE", ""}, &S::tol, kCardPositive},
};
constexpr std::array<std::string_view, 3> kOnCards{"CALC_ROLLER", "SURFACE_ROLLER", "ROLLER"};
constexpr std::array<std::string_view, 3> kSchemeCards{"ROLLER_SCHEME", "ROLLER_TRANSPORT_SCHEME",
                                                       "ROLLER_ADVECTION_SCHEME"};
constexpr std::array<std::string_view, 2> kCourantCards{"ROLLER_COURANT", "ROLLER_COURANT_NUMBER"};

// The first word after the card name on the card's own line; a card without one stops the run.
std::string own_word(CardFile& cards, const std::string& card) {
  const std::string line = card_reread_line(cards);
  std::string word;
  ListReader r(line);
  r.skip().text(word, 100);
  if (!r.ok() || word.empty() || word[0] == '!' || word[0] == '#')
    diag_print_error("Invalid Card Specification: " + card, "  Missing Card Value", card_line_ref(cards));
  return word;
}

// Scheme word, letter case as written: LAX... Lax-Wendroff; UPWIND2... or SOU... second-order
// upwind; anything else first-order upwind.
int scheme_of(const std::string& w) {
  if (w.starts_with("LAX")) return kRollerLax;
  if (w.starts_with("UPWIND2") || w.starts_with("SOU")) return kRollerUpwind2;
  return kRollerUpwind1;
}

}  // namespace

void roller_cards(CardFile& cards, const std::string& card_text, bool& found) {
  const std::string card = rtrim(card_text);
  found = true;
  S& s = roller.settings;
  if (is_one_of(card, kOnCards)) {
    // Read from the card's own line: a card without its value stops, naming it, rather than
    // taking the next line's first word.
    CardFile own;
    own.open_text(card + " " + own_word(cards, card), cards.name());
    std::string skip;
    own.read_line(skip);
    int status = 0;
    card_read_on_off(own, s.on, status);
    return;
  }
  for (const NumberCard& c : kNumberCards) {
    if (!is_one_of(card, c.names) || card.empty()) continue;
    card_read_number(cards, s.*c.member);
    card_check_range(cards, card, s.*c.member, c.range);
    return;
  }
  if (is_one_of(card, kSchemeCards)) {
    s.scheme = scheme_of(own_word(cards, card));
    return;
  }
  if (is_one_of(card, kCourantCards)) {
    real v = 0.0f;
    card_read_number(cards, v);
    s.courant = std::max(std::min(v, 1.0f), 0.01f);
    return;
  }
  found = false;
}

void roller_print() {
  const S& s = roller.settings;
  std::vector<std::string> l{""};
  if (!s.on) {
    l.push_back("Roller Model:                   OFF");
  } else {
    l.push_back("Roller Model:                   ON");
    l.push_back(std::string("  Mass Flux:                    ") + (flow.settings.roller_mass_flux ? "ON" : "OFF"));
    l.push_back("  Dissipation Coefficient:     " + fmt_f(s.diss_coef, 6, 2));
    l.push_back("  Wave Breaking Efficiency:    " + fmt_f(s.eff_coef, 6, 2));
    l.push_back("  Courant Number:              " + fmt_f(s.courant, 6, 2));
    const char* name = s.scheme == kRollerUpwind1 ? "UPWIND1" : s.scheme == kRollerLax ? "LAX" : "UPWIND2";
    l.push_back(std::string("  Transport Scheme:             ") + name);
  }
  diag_write_block(l);
}

namespace {
// Centred spacing: neighbour to neighbour inside, one-sided at the two ends.
void centred(const Array1<real>& c, Array1<real>& d) {
  const int n = c.size();
  d = Array1<real>(n);
  for (int i = 1; i <= n; ++i) d(i) = c(std::min(i + 1, n)) - c(std::max(i - 1, 1));
}
// Forward spacing; the last element repeats the one before it.
void forward(const Array1<real>& c, Array1<real>& d) {
  const int n = c.size();
  d = Array1<real>(n);
  for (int i = 1; i < n; ++i) d(i) = c(i + 1) - c(i);
  d(n) = n > 1 ? d(n - 1) : 0.0f;
}
}  // namespace

void roller_check(const Array1<real>& xc, const Array1<real>& yc, const Array1<real>& dx, const Array1<real>& dy) {
  RollerVars::Work& w = roller.work;
  const int ni = xc.size(), nj = yc.size();
  const bool fits = ni >= 3 && nj >= 2;
  if (fits) {
    centred(xc, w.dxc);
    centred(yc, w.dyc);
    forward(xc, w.dxf);
    forward(yc, w.dyf);
  } else {
    // Too few points for a difference: the cell size stands in for every spacing, so that no
    // spacing is zero or reaches past the grid.
    w.dxc = dx;
    w.dxf = dx;
    w.dyc = dy;
    w.dyf = dy;
  }
  bool& mass_flux = flow.settings.roller_mass_flux;
  if (mass_flux && !roller.settings.on)
    diag_print_warning("Roller mass flux turned on but roller model turned off", "  Ignoring roller mass flux.");
  if (roller.settings.on && !fits) {
    diag_print_warning("The wave grid is too small for the surface roller: " + std::to_string(ni) + " x " +
                           std::to_string(nj) + " points",
                       "  The roller needs at least 3 points along I and 2 along J",
                       "  The roller is turned off for this run");
    roller.settings.on = false;
  }
  if (!roller.settings.on) {
    mass_flux = false;
    return;
  }
  for (Array2<real>* a : {&roller.state.en, &w.fx, &w.fy, &w.diss}) {
    a->resize(ni, nj);
    a->fill(0.0f);
  }
}

CardNames roller_card_names() {
  CardNames n;
  card_names_add(n, kOnCards);
  card_names_add(n, kNumberCards);
  card_names_add(n, kSchemeCards);
  card_names_add(n, kCourantCards);
  return n;
}

}  // namespace tav
