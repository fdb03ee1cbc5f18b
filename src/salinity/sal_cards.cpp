#include "salinity/sal_cards.hpp"

#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_rows.hpp"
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

// Cards that set one plain value, with the values that make sense for it.
constexpr CardRow<S> kPlainCards[] = {
    card_switch({"CALC_SALINITY"}, &S::on, false).shown("Salinity Transport:             ", 'o')
        .says("salinity transport"),
    // The diffusivity is the eddy viscosity divided by this number: zero or less has no meaning.
    card_real({"SALINITY_SCHMIDT_NUMBER"}, &S::schmidt, 1.0f).within(kCardPositive)
        .says("Schmidt number: eddy viscosity over salt diffusivity"),
    // At least one iteration solves the salinity equation at all; a thousand (three thousand
    // smoothing sweeps of a scatter-set start) are far past any that converges, and a count
    // without bound would turn a step that does not converge into a run that never ends.
    card_int({"SALINITY_MAX_ITERATIONS", "SALINITY_MAX_ITER"}, &S::maxit, 30).within(CardRange{1.0f, 1000.0f})
        .shown("  Salinity Max Iterations:      ", 'i', 3).says("outer iterations of the salinity equation per step"),
};

// The salinity cards read by code.
enum class SalCard { WaterSalinity, IcConstant, IcDataset, IcScatter, OutTimes, Cellstring, Block };

constexpr CardSpecial<SalCard> kSpecialCards[] = {
    {{"WATER_SALINITY"}, SalCard::WaterSalinity, "salinity [ppt] of the water and the initial salinity, 0 to 1000"},
    {{"SALINITY_IC_CONSTANT", "SALINITY_IC"}, SalCard::IcConstant, "constant initial salinity [ppt], 0 to 1000"},
    {{"SALINITY_IC_DATASET"}, SalCard::IcDataset, "dataset of the initial salinity"},
    {{"SALINITY_IC_ASCII", "SALINITY_IC_SCATTERSET"}, SalCard::IcScatter, "scatter-set file of the initial salinity"},
    {{"SALT_OUT_TIMES_LIST"}, SalCard::OutTimes, "output time list (0 to 4) of the salinity"},
    {{"SALINITY_CELLSTRING"}, SalCard::Cellstring, "a name and the cell string of a salinity boundary"},
    {{"SALINITY_BOUNDARY_BEGIN"}, SalCard::Block,
     "block of one salinity boundary (SALINITY_CURVE or SALINITY_CONSTANT), ends with SALINITY_BOUNDARY_END"},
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
  if (card_rows_take<kPlainCards>(cards, card, s)) return;
  const CardSpecial<SalCard>* c = card_find<kSpecialCards>(card);
  if (!c) {
    found = false;
    return;
  }
  int status = 0;
  switch (c->card) {
    case SalCard::WaterSalinity:
      card_read_real(cards, "ppt", "ppt", s.ic, status);
      card_check_range(cards, card, s.ic, kSalinityRange, "ppt");
      flow.settings.salw = s.ic;
      break;
    case SalCard::IcConstant:
      card_read_real(cards, "ppt", "ppt", s.ic, status);
      card_check_range(cards, card, s.ic, kSalinityRange, "ppt");
      s.ic_kind = 1;
      break;
    case SalCard::IcDataset:
      card_read_dataset(cards, grid.settings.file, run.flow_path, s.ic_dset_file, s.ic_dset_path);
      s.ic_kind = 2;
      break;
    case SalCard::IcScatter: {
      const std::string f = card_read_words(cards, 1, 200)[0];
      if (f.empty()) bad_value(cards, card, "Missing scatter-set file name");
      s.ic_file = file_find(run.flow_path, f);
      s.ic_kind = 3;
      break;
    }
    case SalCard::OutTimes: {
      int id = 0;
      card_read_number(cards, id);
      // A list id names one of the output-time lists, or 0 for no output.
      if (id < 0 || id > kOutNumLists) bad_value(cards, card, "Time list id must be 0 to 4: " + std::to_string(id));
      out.work.group(kOutSalt).list_id = id;
      break;
    }
    case SalCard::Cellstring: {
      const std::vector<std::string> w = card_read_words(cards, 2, 200);
      if (w[1].empty()) bad_value(cards, card, "Expected two words: a name and a cell string");
      s.cellstrings.push_back(w[1]);
      sal.work.nbnd += 1;
      break;
    }
    case SalCard::Block:
      boundary_block(cards);
      break;
  }
}

void sal_card_defaults() { card_rows_default(kPlainCards, sal.settings); }

std::vector<CardDoc> sal_card_reference() {
  return card_reference(kPlainCards, kSpecialCards);
}

std::vector<std::string> sal_print_lines() {
  const S& s = sal.settings;
  const auto summary = [&](std::string_view card) { return card_rows_summary<kPlainCards>(card, s); };
  if (!s.on) return {summary("CALC_SALINITY")};
  std::vector<std::string> l{summary("CALC_SALINITY")};
  if (s.ic_kind == 1) {
    l.push_back("  Initial Salinity:      " + fmt_f(s.ic, 13, 3));
  } else if (s.ic_kind == 2) {
    l.push_back("  Initial Condition File:       " + rtrim(s.ic_dset_file));
    l.push_back("  Initial Condition Dataset:    " + rtrim(s.ic_dset_path));
  } else {
    l.push_back("  Initial Condition Scatter:    " + rtrim(s.ic_file));
  }
  l.push_back(summary("SALINITY_MAX_ITERATIONS"));
  return l;
}

void sal_print() {
  std::vector<std::string> l{""};
  for (std::string& line : sal_print_lines()) l.push_back(std::move(line));
  diag_write_block(l);
}

}  // namespace tav
