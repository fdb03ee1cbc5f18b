#include "salinity/sal_cards.hpp"

#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

namespace {

using S = SalVars::Settings;

// A card whose value is one plain number stored in one setting, with the values that make sense
// for it.
struct PlainCard {
  std::array<std::string_view, 2> names;
  real S::*r = nullptr;  // a real setting,
  int S::*i = nullptr;   // or an integer one
  CardRange range{};     // values that make sense
};

const PlainCard kPlainCards[] = {
    // The diffusivity is the eddy viscosity divided by this number: zero or less has no meaning.
    {{"SALINITY_SCHMIDT_NUMBER", ""}, &S::schmidt, nullptr, kCardPositive},
    // At least one iteration solves the salinity equation at all; a thousand (three thousand
    // smoothing sweeps of a scatter-set start) are far past any that converges, and a count
    // without bound would turn a step that does not converge into a run that never ends.
    {{"SALINITY_MAX_ITERATIONS", "SALINITY_MAX_ITER"}, nullptr, &S::maxit, CardRange{1.0f, 1000.0f}},
};

// A salinity in parts per thousand lies between fresh water and salt alone.
constexpr CardRange kSalinityRange{0.0f, 1000.0f};

// Lines a SALINITY_BOUNDARY block may take before it ends by itself.
constexpr int kBlockLines = 10;

[[noreturn]] void bad_value(const CardFile& cards, const std::string& card, const std::string& what) {
  diag_print_error("Invalid Card Specification: " + card, "  " + what, card_line_ref(cards));
}

// SALINITY_BOUNDARY_BEGIN: one new record, filled from the lines of the block (at most ten).
void boundary_block(CardFile& cards) {
  sal_bnd_grow();
  SalBndRec& r = sal.work.bnd.back();
  const int begin_line = cards.line_number();
  for (int n = 1; n <= kBlockLines; ++n) {
    std::string line;
    if (!cards.read_line(line))
      card_block_unended(cards, "SALINITY_BOUNDARY_BEGIN", "SALINITY_BOUNDARY_END", begin_line);
    std::string word;
    ListReader rd(line);
    rd.text(word, 32);
    if (rd.status() > 0) return;
    if (word.empty() || word[0] == '!' || word[0] == '#') continue;
    if (word == "SALINITY_CURVE") {
      card_read_dataset(cards, run.flow_name, run.flow_path, r.file, r.path);
    } else if (word == "SALINITY_CONSTANT") {
      std::string name;
      ListReader v(line);
      v(name, 32)(r.salbnd);
      if (!v.ok()) bad_value(cards, word, "The salinity is missing or not a number: " + v.bad_item());
      card_check_range(cards, word, r.salbnd, kSalinityRange, "ppt");
    } else if (word == "SALINITY_BOUNDARY_END" || word == "SALT_BOUNDARY_END" || word == "END") {
      return;
    }
  }
}

}  // namespace

void sal_bnd_grow() {
  sal.work.bnd.emplace_back();
  sal.work.nbnd += 1;
}

void sal_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name).substr(0, 32);
  S& s = sal.settings;
  for (const PlainCard& c : kPlainCards) {
    if (card != c.names[0] && card != c.names[1]) continue;
    if (c.r) {
      card_read_number(cards, s.*c.r);
      card_check_range(cards, card, s.*c.r, c.range);
    } else {
      card_read_number(cards, s.*c.i);
      card_check_range(cards, card, static_cast<real>(s.*c.i), c.range);
    }
    return;
  }
  int status = 0;
  if (card == "CALC_SALINITY") {
    card_read_on_off(cards, s.on, status);
  } else if (card == "WATER_SALINITY") {
    card_read_real(cards, "ppt", "ppt", s.ic, status);
    card_check_range(cards, card, s.ic, kSalinityRange, "ppt");
    flow.settings.salw = s.ic;
  } else if (card == "SALINITY_IC_CONSTANT" || card == "SALINITY_IC") {
    card_read_real(cards, "ppt", "ppt", s.ic, status);
    card_check_range(cards, card, s.ic, kSalinityRange, "ppt");
    s.ic_kind = 1;
  } else if (card == "SALINITY_IC_DATASET") {
    card_read_dataset(cards, grid.settings.file, run.flow_path, s.ic_dset_file, s.ic_dset_path);
    s.ic_kind = 2;
  } else if (card == "SALINITY_IC_ASCII" || card == "SALINITY_IC_SCATTERSET") {
    const std::string f = card_read_words(cards, 1, 200)[0];
    if (f.empty()) bad_value(cards, card, "Missing scatter-set file name");
    s.ic_file = file_find(run.flow_path, f);
    s.ic_kind = 3;
  } else if (card == "SALT_OUT_TIMES_LIST") {
    int id = 0;
    card_read_number(cards, id);
    // A list id names one of the output-time lists, or 0 for no output.
    if (id < 0 || id > kOutNumLists) bad_value(cards, card, "Time list id must be 0 to 4: " + std::to_string(id));
    out.work.group(kOutSalt).list_id = id;
  } else if (card == "SALINITY_CELLSTRING") {
    const std::vector<std::string> w = card_read_words(cards, 2, 200);
    if (w[1].empty()) bad_value(cards, card, "Expected two words: a name and a cell string");
    s.cellstrings.push_back(w[1]);
    sal.work.nbnd += 1;
  } else if (card == "SALINITY_BOUNDARY_BEGIN") {
    boundary_block(cards);
  } else {
    found = false;
  }
}

std::vector<std::string> sal_print_lines() {
  const S& s = sal.settings;
  if (!s.on) return {"Salinity Transport:             OFF"};
  std::vector<std::string> l{"Salinity Transport:             ON"};
  if (s.ic_kind == 1) {
    l.push_back("  Initial Salinity:      " + fmt_f(s.ic, 13, 3));
  } else if (s.ic_kind == 2) {
    l.push_back("  Initial Condition File:       " + rtrim(s.ic_dset_file));
    l.push_back("  Initial Condition Dataset:    " + rtrim(s.ic_dset_path));
  } else {
    l.push_back("  Initial Condition Scatter:    " + rtrim(s.ic_file));
  }
  l.push_back("  Salinity Max Iterations:      " + fmt_i(s.maxit, 3));
  return l;
}

void sal_print() {
  std::vector<std::string> l{""};
  for (std::string& line : sal_print_lines()) l.push_back(std::move(line));
  diag_write_block(l);
}

CardNames sal_card_names() {
  CardNames n;
  card_names_add(n, kPlainCards);
  card_names_add_words(n, "CALC_SALINITY WATER_SALINITY SALINITY_IC_CONSTANT SALINITY_IC SALINITY_IC_DATASET "
                          "SALINITY_IC_ASCII SALINITY_IC_SCATTERSET SALT_OUT_TIMES_LIST SALINITY_CELLSTRING "
                          "SALINITY_BOUNDARY_BEGIN");
  return n;
}

}  // namespace tav
