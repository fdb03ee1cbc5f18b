// Cards of the observation cells and the save points: the observation blocks (a list of full-grid
// cell ids per group) with their output increments, and the save points (one-line SAVE_POINT
// cards and SAVE_POINT_BEGIN blocks) with the group output intervals and the label.
#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {

// The observation groups: name and variables.
struct ObsBlock {
  const char* name;
  std::initializer_list<const char*> vars;
};
const ObsBlock kObsBlocks[kObsNumGroups] = {
    {"Time_Series", {"u", "v", "eta", "velpro"}},
    {"Flow_Rate", {"Qx", "Qy"}},
    {"Transport", {"Csus", "qtx", "qty", "sal", "Csuspro"}},
    {"Bed_Composition", {"bed"}},
};

// The cards of observation cells and save points, all read by code; `index` is the observation
// or save-point group a card belongs to.
enum class PointKind { ObsBlock, ObsIncrement, ObsEnd, SaveptInterval, SaveptLabel, SaveptBlock, SaveptLine };
struct PointCard {
  PointKind kind = PointKind::ObsEnd;
  int index = 0;
};

// The end cards of the observation blocks are passed over: the block ends at the first line that
// is not a cell id.
constexpr CardSpecial<PointCard> kPointCards[] = {
    {{"ELEV_OBS_CELLS_BEGIN", "HYDRO_OBS_CELLS_BEGIN", "TIME_SERIES_OBS_CELLS_BEGIN"}, {PointKind::ObsBlock, 1},
     "block of observation cells (full-grid cell ids, one or more a line) of water level and velocity"},
    {{"FLOW_OBS_CELLS_BEGIN"}, {PointKind::ObsBlock, 2}, "block of observation cells of the flow rate"},
    {{"Q_TRANS_OBS_CELLS_BEGIN"}, {PointKind::ObsBlock, 3},
     "block of observation cells of the sediment transport and salinity"},
    {{"BED_OBS_CELLS_BEGIN"}, {PointKind::ObsBlock, 4}, "block of observation cells of the bed composition"},
    {{"TIME_SERIES_INCREMENT"}, {PointKind::ObsIncrement, 1},
     "output interval [sec] of the water level and velocity observation cells"},
    {{"FLOW_RATE_INCREMENT"}, {PointKind::ObsIncrement, 2}, "output interval [sec] of the flow rate observation cells"},
    {{"Q_TRANS_RATE_INCREMENT"}, {PointKind::ObsIncrement, 3},
     "output interval [sec] of the transport observation cells"},
    {{"BED_COMPOSITION_INCREMENT"}, {PointKind::ObsIncrement, 4},
     "output interval [sec] of the bed composition observation cells"},
    {{"ELEV_OBS_CELLS_END", "FLOW_OBS_CELLS_END", "Q_TRANS_OBS_CELLS_END", "BED_OBS_CELLS_END"}, {PointKind::ObsEnd},
     "end lines of the observation-cell blocks, passed over"},
    {{"HYDRO_OUTPUT_INTERVAL", "FLOW_OUTPUT_INTERVAL"}, {PointKind::SaveptInterval, 1},
     "output interval [hrs] of the flow save points"},
    {{"SEDIMENT_OUTPUT_INTERVAL"}, {PointKind::SaveptInterval, 2}, "output interval [hrs] of the sediment save points"},
    {{"SALINITY_OUTPUT_INTERVAL", "SALT_OUTPUT_INTERVAL"}, {PointKind::SaveptInterval, 3},
     "output interval [hrs] of the salinity save points"},
    {{"WAVE_OUTPUT_INTERVAL", "WAVES_OUTPUT_INTERVAL"}, {PointKind::SaveptInterval, 4},
     "output interval [hrs] of the wave save points"},
    {{"MORPHOLOGY_OUTPUT_INTERVAL", "MORPH_OUTPUT_INTERVAL"}, {PointKind::SaveptInterval, 5},
     "output interval [hrs] of the morphology save points"},
    {{"SAVE_POINT_LABEL"}, {PointKind::SaveptLabel}, "label of the save-point list file and headers"},
    {{"SAVE_POINT_BEGIN"}, {PointKind::SaveptBlock},
     "block of one save point (NAME or LABEL, CELL, COORDINATES, GROUPS), ends with SAVE_POINT_END"},
    {{"SAVE_POINT"}, {PointKind::SaveptLine},
     "one save point: name, cell id, x and y [m], then its groups (HYDRO, SEDIMENT, SALINITY, WAVE, MORPH)"},
};

// Reads the cell list of observation group g from the lines after its opening card. The list
// ends at a line that does not begin with an integer (consumed: normally the closing card), at a
// value 0 (left to the card reader), at the end of the file, or after the 1000th cell (the lines
// after it are left to the card reader). Blank lines are passed over.
void out_obs_cells_read(CardFile& cards, int g) {
  OutObsGroup& grp = out.settings.obs(g);
  std::vector<int> ids;
  std::string line;
  while (static_cast<int>(ids.size()) < kObsMaxCells && cards.read_line(line)) {
    if (trim(line).empty()) continue;
    ListReader rd(line);
    int id = 0;
    rd(id);
    if (!rd.ok()) break;
    if (id == 0) {
      cards.backspace();
      break;
    }
    ids.push_back(id);
  }
  if (ids.empty()) return;
  grp.cell_count = static_cast<int>(ids.size());
  grp.cells_full.resize(grp.cell_count);
  for (int i = 1; i <= grp.cell_count; ++i) grp.cells_full(i) = ids[i - 1];
  out.settings.obsts = true;
}

void obs_block(CardFile& cards, const std::string& card, int g) {
  OutObsGroup& grp = out.settings.obs(g);
  const std::string where = card_line_ref(cards);
  // One list per group: a second block would silently replace or mix with the first.
  if (grp.on)
    diag_print_error("Observation cells given twice: card " + card, "  Group: " + std::string(kObsBlocks[g - 1].name),
                     "  Earlier block: " + trim(grp.card), where);
  const ObsBlock& b = kObsBlocks[g - 1];
  grp.name = b.name;
  grp.var_names.assign(b.vars.begin(), b.vars.end());
  grp.on = true;
  grp.card = card + " (" + trim(where) + ")";
  out_obs_cells_read(cards, g);
}

// Save-point group words and their group.
int savept_group_of(const std::string& word) {
  const std::string w = rtrim(word);
  if (w == "HYDRO" || w == "FLOW") return 1;
  if (w == "SEDIMENT" || w == "SED") return 2;
  if (w == "SALINITY" || w == "SAL" || w == "SALT") return 3;
  if (w == "WAVE" || w == "WAVES") return 4;
  if (w == "MORPH" || w == "MORPHOLOGY") return 5;
  return 0;
}

[[noreturn]] void bad_savept(const CardFile& cards, const std::string& card, const std::string& name,
                             const std::string& what, const std::string& line = "") {
  diag_print_error("Invalid save point: card " + card, "  Point: " + name, "  " + what,
                   line.empty() ? card_line_ref(cards) : card_line_ref(cards) + ": " + trim(line));
}

// SAVE_POINT name cell x y [group words]: one line, read as text of 120 characters.
void savept_line(CardFile& cards, const std::string& card) {
  const std::string line = card_reread_line(cards, 120);
  ListReader rd(line);
  std::string cname, name;
  int cell = 0;
  real x = 0.0f, y = 0.0f;
  rd(cname, 37)(name, 37);
  if (!rd.ok()) bad_savept(cards, card, name, "The point name is missing", line);
  rd(cell);
  if (!rd.ok())
    bad_savept(cards, card, name, "The cell id is missing or not a whole number: " + rd.bad_item(), line);
  rd(x)(y);
  if (!rd.ok())
    bad_savept(cards, card, name,
               "The coordinates are missing or not numbers (cell " + std::to_string(cell) + "): " + rd.bad_item(),
               line);
  std::vector<std::string> words;
  for (int k = 0; k < 5; ++k) {
    std::string w;
    rd(w, 37);
    if (!rd.ok()) break;
    words.push_back(w);
  }
  savept_group_id(name, cell, x, y, words);
}

// One SAVE_POINT_BEGIN block: NAME or LABEL, CELL, COORDINATES, GROUPS, ended by SAVE_POINT_END,
// SAVEPOINT_END or END; at most ten further lines. A block without a name keeps the name of the
// block before it.
void savept_cards(CardFile& cards) {
  std::string& name = out.settings.savept_block_name;
  int cell = 0;
  real x = 0.0f, y = 0.0f;
  std::vector<std::string> words;
  std::string line;
  for (int n = 0; n < 10 && cards.read_line(line);) {
    ListReader first(line);
    std::string card;
    first(card, 37);
    if (!first.ok() || card.empty()) {
      ++n;
      continue;
    }
    if (card == "SAVE_POINT_END" || card == "SAVEPOINT_END" || card == "END") break;
    ++n;
    if (card[0] == '!' || card[0] == '#') continue;
    ListReader rd(line);
    std::string skip;
    rd(skip, 37);
    if (card == "NAME" || card == "LABEL") {
      rd(name, 34);
    } else if (card == "CELL") {
      rd(cell);
      if (!rd.ok()) bad_savept(cards, "SAVE_POINT_BEGIN", name, "CELL is not a whole number: " + rd.bad_item());
    } else if (card == "COORDINATES") {
      rd(x)(y);
      if (!rd.ok())
        bad_savept(cards, "SAVE_POINT_BEGIN", name,
                   "COORDINATES are missing or not numbers (cell " + std::to_string(cell) + ")");
    } else if (card == "GROUPS") {
      std::string value;
      rd(value, 100);
      ListReader gw(value);
      for (int k = 0; k < 5; ++k) {
        std::string w;
        gw(w, 37);
        if (!gw.ok()) break;
        words.push_back(w);
      }
    } else {
      console_line("WARNING: Card " + pad(card, 37) + " not found in save point block");
      console_line("  Check input TAV Card File. Skipping card.");
    }
  }
  savept_group_id(name, cell, x, y, words);
}

}  // namespace

void savept_default() {
  struct Def {
    const char* name;
    std::initializer_list<SaveptVar> vars;
  };
  const Def defs[kSaveptNumGroups] = {
      {"HYDRO", {{"eta", "m", 1, ""}, {"uv", "m/sec", 2, ""}, {"flux", "m^2/sec", 2, ""}, {"totdep", "m", 1, ""}}},
      {"SEDIMENT",
       {{"susp_conc", "kg/m^3", 1, ""},
        {"trans", "kg/m/sec", 2, ""},
        {"susp_epsv", "m^2/sec", 1, ""},
        {"susp_beta", "-", 1, ""}}},
      {"SALINITY", {{"salt", "ppt", 1, ""}}},
      {"WAVES", {{"height", "m", 1, ""}, {"period", "sec", 1, ""}, {"hgt-vec", "m", 2, ""}, {"diss", "N/m/s", 1, ""}}},
      {"Morhology", {{"depth", "m", 1, ""}, {"morph", "m", 1, ""}}},
  };
  for (int g = 1; g <= kSaveptNumGroups; ++g) {
    SaveptGroup& grp = out.settings.savept(g);
    grp = SaveptGroup();
    grp.name = defs[g - 1].name;
    grp.vars.assign(defs[g - 1].vars.begin(), defs[g - 1].vars.end());
  }
  out.settings.savept_label.clear();
}

void savept_group_id(const std::string& name, int cell, real x, real y, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    const int g = savept_group_of(w);
    if (g == 0) continue;
    SaveptGroup& grp = out.settings.savept(g);
    std::string quoted = "\"" + trim(name) + "\"";
    if (quoted.size() > 37) quoted.resize(37);
    grp.pt_name.push_back(quoted);
    grp.pt_cell.push_back(cell);
    grp.pt_x.push_back(x);
    grp.pt_y.push_back(y);
    grp.on = true;
    out.settings.obsflow = true;
  }
}

bool out_point_cards(CardFile& cards, const std::string& name) {
  OutVars::Settings& s = out.settings;
  // A bare END is passed over as the end of an observation block too. It is not in the table: in
  // the card loop the boundary cards, offered each card first, take it.
  if (name == "END") return true;
  const CardSpecial<PointCard>* c = card_find<kPointCards>(name);
  if (!c) return false;
  const int g = c->card.index;
  switch (c->card.kind) {
    case PointKind::ObsBlock:
      obs_block(cards, name, g);
      break;
    case PointKind::ObsIncrement:
      card_read_number(cards, s.obs(g).interval);
      break;
    case PointKind::ObsEnd:
      break;
    case PointKind::SaveptInterval: {
      int status = 0;
      card_read_real(cards, "hrs", "sec", s.savept(g).interval, status);
      break;
    }
    case PointKind::SaveptLabel:
      s.savept_label = card_read_words(cards, 1, 100)[0];
      break;
    case PointKind::SaveptBlock:
      savept_cards(cards);
      break;
    case PointKind::SaveptLine:
      savept_line(cards, name);
      break;
  }
  return true;
}

std::vector<CardDoc> out_point_card_reference() { return card_specials_doc(kPointCards); }

}  // namespace tav
