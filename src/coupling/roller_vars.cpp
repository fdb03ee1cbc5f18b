#include "coupling/roller_vars.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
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

// The first word after the card name on the card's own line; a card without one stops the run,
// naming it, rather than taking the next line's first word.
std::string own_word(CardFile& cards, std::string& card) {
  const std::string line = card_reread_line(cards);
  std::string word;
  ListReader r(line);
  r.text(card, 37).text(word, 100);
  if (!r.ok() || word.empty() || word[0] == '!' || word[0] == '#')
    diag_print_error("Invalid Card Specification: " + card, "  Missing Card Value", card_line_ref(cards));
  return word;
}

// ON or OFF from the card's own line.
void own_on_off(CardFile& cards, bool& flag) {
  std::string card;
  const std::string word = own_word(cards, card);
  CardFile own;
  own.open_text(card + " " + word, cards.name());
  std::string skip;
  own.read_line(skip);
  int status = 0;
  card_read_on_off(own, flag, status);
}

// Scheme word, letter case as written: LAX... Lax-Wendroff; UPWIND2... or SOU... second-order
// upwind; anything else first-order upwind. The word comes back as the scheme's name.
std::string scheme_word(CardFile& cards) {
  std::string card;
  const std::string w = own_word(cards, card);
  if (w.starts_with("LAX")) return "LAX";
  if (w.starts_with("UPWIND2") || w.starts_with("SOU")) return "UPWIND2";
  return "UPWIND1";
}

constexpr CardReaders kRollerReaders = [] {
  CardReaders r = kCardReaders;
  r.on_off = own_on_off;
  r.word = scheme_word;
  return r;
}();

constexpr CardWord kSchemeWords[] = {{"UPWIND1", kRollerUpwind1}, {"LAX", kRollerLax}, {"UPWIND2", kRollerUpwind2}};

// Coefficients of zero or more, an efficiency (the share of the breaking loss that feeds the
// roller) of at most 1, a tolerance above zero; the Courant number is brought into 0.01 to 1.
constexpr CardRow<S> kPlainCards[] = {
    card_switch({"CALC_ROLLER", "SURFACE_ROLLER", "ROLLER"}, &S::on, false)
        .shown("Roller Model:                   ", 'o').says("surface roller of the breaking waves"),
    card_word<&S::scheme>({"ROLLER_SCHEME", "ROLLER_TRANSPORT_SCHEME", "ROLLER_ADVECTION_SCHEME"}, kSchemeWords,
                          kRollerUpwind1)
        .shown("  Transport Scheme:             ")
        .says("transport scheme of the roller energy: LAX..., UPWIND2... or SOU... (second-order upwind); "
              "any other word first-order upwind"),
    card_real({"ROLLER_DISSIPATION_COEFFICIENT", "ROLLER_DISSIPATION_COEF"}, &S::diss_coef, 0.1f)
        .within(kCardNonNegative).shown("  Dissipation Coefficient:     ", 'f', 6, 2)
        .says("roller dissipation coefficient"),
    card_real({"ROLLER_EFFICIENCY_COEFFICIENT", "ROLLER_EFFICIENCY_COEF"}, &S::eff_coef, 1.0f)
        .within(CardRange{0.0f, 1.0f}).shown("  Wave Breaking Efficiency:    ", 'f', 6, 2)
        .says("share of the wave breaking loss that feeds the roller"),
    card_real({"ROLLER_NORM_TOLERANCE"}, &S::tol, 0.001f).within(kCardPositive)
        .says("convergence tolerance of the roller iterations"),
    card_real({"ROLLER_COURANT", "ROLLER_COURANT_NUMBER"}, &S::courant, 0.5f).clamped(CardRange{0.01f, 1.0f})
        .shown("  Courant Number:              ", 'f', 6, 2)
        .says("Courant number of the roller's pseudo-time step"),
};

// The summary line of a card.
std::string summary(std::string_view card) { return card_rows_summary<kPlainCards>(card, roller.settings); }

}  // namespace

void roller_cards(CardFile& cards, const std::string& card_text, bool& found) {
  found = card_rows_take<kPlainCards>(cards, rtrim(card_text), roller.settings, kRollerReaders);
}

void roller_print() {
  const S& s = roller.settings;
  std::vector<std::string> l{""};
  if (!s.on) {
    l.push_back(summary("CALC_ROLLER"));
  } else {
    l.push_back(summary("CALC_ROLLER"));
    l.push_back(std::string("  Mass Flux:                    ") + (flow.settings.roller_mass_flux ? "ON" : "OFF"));
    for (std::string_view card : {"ROLLER_DISSIPATION_COEFFICIENT", "ROLLER_EFFICIENCY_COEFFICIENT", "ROLLER_COURANT",
                                  "ROLLER_SCHEME"})
      l.push_back(summary(card));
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

std::vector<CardDoc> roller_card_reference() { return card_rows_doc(kPlainCards); }

}  // namespace tav
