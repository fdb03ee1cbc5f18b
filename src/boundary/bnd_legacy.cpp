// The older one-card-per-boundary form: a card per boundary kind names the string, whose file
// and path also give the forcing; a tidal boundary is a cell-string card and a constituent block
// in either order, joined by the pairing state of bnd.work; TIDAL_CORRECTIONS switches the
// nodal corrections of the last tidal record.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_cards.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/run_vars.hpp"
#include "tide/tide_const.hpp"

namespace tav {

namespace {

constexpr real kDegToRad = 0.017453292f;

// Reads the card's Boundary ID file into a new record; the string is a cell string.
template <class Rec>
Rec& string_card(Rec& r) {
  card_read_bid_file(run.flow_path, r.str_file, r.str_path, r.bid);
  r.str_type = 1;
  return r;
}

// The first word of the next line, cut to 32 characters; false at the end of the file.
bool next_word32(CardFile& cards, std::string& word) {
  if (cards.at_end()) return false;
  word.clear();
  ListReader rd(cards);
  rd.text(word, 32);
  return rd.status() != kReadEnd;
}

// The last tidal record; TIDAL_CORRECTIONS and HARMONIC_CELLSTRING act on it.
BndTidalRec& last_tidal(CardFile& cards, const std::string& card) {
  if (bnd.ntide == 0)
    diag_print_error("No tidal boundary for card " + card, "  A TIDAL_CELLSTRING or constituent block must come first",
                     card_line_ref(cards));
  return bnd.tidal(bnd.ntide);
}

// TIDAL_CELLSTRING, HARMONIC_CELLSTRING: the string of a new tidal record, or of the one a
// constituent block left waiting.
BndTidalRec& tidal_string(CardFile& cards, const std::string& card) {
  BndVars::Work& w = bnd.work;
  if (!w.tide_const_pending) bnd_tidal_grow();
  BndTidalRec& r = string_card(last_tidal(cards, card));
  w.tide_string_pending = !w.tide_const_pending;
  w.tide_const_pending = false;
  return r;
}

// The record a constituent block fills: the one a cell-string card left waiting, or a new one.
BndTidalRec& constituent_record() {
  if (!bnd.work.tide_string_pending) bnd_tidal_grow();
  return bnd.tidal(bnd.ntide);
}

// Legacy constituent block: one line per constituent, the name from the 19th character of the
// first word ("TIDAL_CONSTITUENT_M2 0.5 30.0": M2, 0.5 m, 30 deg), up to a word whose part from
// the 19th character begins "_END" (TIDAL_CONSTITUENTS_END), which is left for the card loop.
void legacy_tidal(CardFile& cards, int start_year) {
  TideTable t;
  tide_const_table(start_year, t);
  std::vector<int> index;
  std::vector<real> amp(kTideNcon + 1, 0.0f), phase(kTideNcon + 1, 0.0f);
  std::string word;
  for (int n = 1; n <= 37; ++n) {
    // The end of the file leaves the block without filling any record.
    if (!next_word32(cards, word)) return;
    std::string name = word.size() > 18 ? rtrim(word.substr(18)) : std::string();
    name = name.substr(0, 6);
    if (name.rfind("_END", 0) == 0) {
      cards.backspace();
      break;
    }
    const int k = tide_const_index(t, name);
    const BndLine l(cards, 2);
    if (k == 0) {
      // A name the table does not hold selects nothing: reported and passed over.
      diag_print_warning("Tidal constituent not in the constituent table: " + name, "  " + l.line,
                         card_line_ref(cards, l.line_number));
      continue;
    }
    index.push_back(k);
    amp[k] = l.num(1);
    phase[k] = l.num(2);
  }
  BndTidalRec& r = constituent_record();
  const int n = static_cast<int>(index.size());
  r.tide_ncon = n;
  r.tide_amp.resize(n);
  r.tide_speed.resize(n);
  r.tide_phase.resize(n);
  r.tide_nodal.resize(n);
  r.tide_eqarg.resize(n);
  r.tide_name.resize(n);
  for (int j = 1; j <= n; ++j) {
    const int k = index[static_cast<std::size_t>(j - 1)];
    r.tide_amp(j) = amp[k];
    r.tide_speed(j) = t.speed(k) * kDegToRad;
    r.tide_phase(j) = phase[k] * kDegToRad;
    r.tide_nodal(j) = t.nodal(k);
    r.tide_eqarg(j) = t.eqarg(k) * kDegToRad;
    r.tide_name(j) = t.name(k);
  }
  console_free("Tidal Constituents read");
}

// Legacy harmonic block: one line per component, "HARMONIC amplitude phase speed" with the speed
// in half-turns per hour, or "<word> speed amplitude phase" with the speed in deg/h. A line whose
// values cannot be read ends the block.
void legacy_harmonic(CardFile& cards) {
  std::vector<real> speed, amp, phase;
  std::string word;
  for (int n = 1; n <= 37; ++n) {
    if (!next_word32(cards, word)) break;
    cards.backspace();
    if (bnd_is_comment(word)) {
      std::string skip;
      cards.read_line(skip);
      continue;
    }
    if (is_one_of(word, {"HARMONIC_END", "HARMONICS_END", "HARMONIC_COMPONENTS_END", "END"})) break;
    std::string line, name;
    cards.read_line(line);
    real a = 0.0f, b = 0.0f, c = 0.0f;
    ListReader rd(line);
    rd(name, 32)(a)(b)(c);
    if (!rd.ok()) break;
    if (word.rfind("HARM", 0) == 0) {
      amp.push_back(a);
      phase.push_back(b);
      speed.push_back(c * 180.0f);
    } else {
      speed.push_back(a);
      amp.push_back(b);
      phase.push_back(c);
    }
  }
  BndTidalRec& r = constituent_record();
  const int n = static_cast<int>(speed.size());
  r.tide_astro = false;
  r.tide_ncon = n;
  r.tide_amp.resize(n);
  r.tide_speed.resize(n);
  r.tide_phase.resize(n);
  for (int j = 1; j <= n; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    r.tide_amp(j) = amp[i];
    r.tide_speed(j) = speed[i] * kDegToRad;
    r.tide_phase(j) = phase[i] * kDegToRad;
  }
  console_free("Harmonic components read");
}

// A constituent block read by `read`, then the pairing: a record that a cell-string card left
// waiting is complete.
template <class F>
void constituent_block(F read) {
  BndVars::Work& w = bnd.work;
  w.tide_const_pending = true;
  read();
  if (w.tide_string_pending) w.tide_string_pending = w.tide_const_pending = false;
}

}  // namespace

namespace {

enum class Legacy { Qdriver, Tidal, TidalBlock, BlockEnd, Harmonic, HarmonicBlock, Corrections, Hdriver, MultiH,
                    MultiHv, CrossShore };

constexpr CardSpecial<Legacy> kLegacyCards[] = {
    {{"QDRIVER_CELLSTRING"}, Legacy::Qdriver,
     "older form: a flux boundary; the string's file and path give the discharge curve"},
    {{"TIDAL_CELLSTRING"}, Legacy::Tidal, "older form: a tidal boundary string (with a constituent block)"},
    {{"TIDAL_CONSTITUENTS_BEGIN"}, Legacy::TidalBlock, "older form: the tidal constituents of a tidal boundary"},
    {{"TIDAL_CONSTITUENTS_END", "END", "HARMONIC_END", "HARMONICS_END", "HARMONIC_COMPONENTS_END"},
     Legacy::BlockEnd, "end lines of the older constituent blocks, passed over"},
    {{"HARMONIC_CELLSTRING"}, Legacy::Harmonic, "older form: a harmonic boundary string (with a harmonic block)"},
    {{"HARMONIC_BEGIN", "HARMONICS_BEGIN", "HARMONIC_COMPONENTS_BEGIN"}, Legacy::HarmonicBlock,
     "older form: the harmonics (speed, amplitude, phase) of a harmonic boundary"},
    {{"TIDAL_CORRECTIONS"}, Legacy::Corrections, "older form: ON or OFF, nodal corrections of the last tidal boundary"},
    {{"HDRIVER_CELLSTRING"}, Legacy::Hdriver,
     "older form: a water-level boundary; the string's file and path give the level curve"},
    {{"MULTI_HDRIVER_CELLSTRING"}, Legacy::MultiH, "older form: a boundary of water levels that vary along it"},
    {{"MULTI_VDRIVER_CELLSTRING", "MULTI_HVDRIVER_CELLSTRING"}, Legacy::MultiHv,
     "older form: a boundary of water levels and velocities that vary along it"},
    {{"CROSS-SHORE_CELLSTRING", "CROSS_SHORE_CELLSTRING"}, Legacy::CrossShore, "a cross-shore boundary string"},
};

}  // namespace

bool bnd_legacy_cards(CardFile& cards, const std::string& card, int start_year) {
  const CardSpecial<Legacy>* c = card_find<kLegacyCards>(card);
  if (!c) return false;
  switch (c->card) {
    case Legacy::Qdriver: {
      BndFluxRec& r = string_card(bnd_flux_grow());
      // The discharge curve comes from the string's own file and path.
      r.data_file = r.str_file;
      r.data_path = r.str_path;
      break;
    }
    case Legacy::Tidal:
      tidal_string(cards, card);
      break;
    case Legacy::TidalBlock:
      constituent_block([&] { legacy_tidal(cards, start_year); });
      break;
    case Legacy::BlockEnd:
      // End lines that the legacy blocks leave for the card loop.
      break;
    case Legacy::Harmonic:
      tidal_string(cards, card).tide_astro = false;
      break;
    case Legacy::HarmonicBlock:
      constituent_block([&] { legacy_harmonic(cards); });
      break;
    case Legacy::Corrections: {
      BndTidalRec& r = last_tidal(cards, card);
      int status = 0;
      card_read_on_off(cards, r.tide_astro, status);
      break;
    }
    case Legacy::Hdriver: {
      BndWseRec& r = string_card(bnd_wse_grow());
      r.data_file = r.str_file;
      r.data_path = r.str_path;
      break;
    }
    case Legacy::MultiH: {
      BndMwseRec& r = string_card(bnd_mwse_grow());
      r.data_file = r.str_file;
      r.data_path = r.str_path;
      break;
    }
    case Legacy::MultiHv: {
      BndMwsevelRec& r = string_card(bnd_mwsevel_grow());
      r.data_file = r.vel_file = r.str_file;
      r.data_path = r.vel_path = r.str_path;
      break;
    }
    case Legacy::CrossShore:
      string_card(bnd_xshore_grow());
      break;
  }
  return true;
}

std::vector<CardDoc> bnd_legacy_reference() { return card_specials_doc(kLegacyCards); }

}  // namespace tav
