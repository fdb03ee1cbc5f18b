// Cards of the observation cells and the save points: the observation blocks (a list of full-grid
// cell ids per group) with their output increments, and the save points (one-line SAVE_POINT
// cards and SAVE_POINT_BEGIN blocks) with the group output intervals and the label.
#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {

struct ObsBlock {
  std::initializer_list<std::string_view> open;
  const char* name;
  std::initializer_list<const char*> vars;
  std::string_view increment;
};
const ObsBlock kObsBlocks[kObsNumGroups] = {
    {{"ELEV_OBS_CELLS_BEGIN", "HYDRO_OBS_CELLS_BEGIN", "TIME_SERIES_OBS_CELLS_BEGIN"},
     "Time_Series",
     {"u", "v", "eta", "velpro"},
     "TIME_SERIES_INCREMENT"},
    {{"FLOW_OBS_CELLS_BEGIN"}, "Flow_Rate", {"Qx", "Qy"}, "FLOW_RATE_INCREMENT"},
    {{"Q_TRANS_OBS_CELLS_BEGIN"}, "Transport", {"Csus", "qtx", "qty", "sal", "Csuspro"}, "Q_TRANS_RATE_INCREMENT"},
    {{"BED_OBS_CELLS_BEGIN"}, "Bed_Composition", {"bed"}, "BED_COMPOSITION_INCREMENT"},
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
  for (int g = 1; g <= kObsNumGroups; ++g) {
    if (is_one_of(name, kObsBlocks[g - 1].open)) {
      obs_block(cards, name, g);
      return true;
    }
    if (name == kObsBlocks[g - 1].increment) {
      card_read_number(cards, s.obs(g).interval);
      return true;
    }
  }
  if (is_one_of(name, {"ELEV_OBS_CELLS_END", "FLOW_OBS_CELLS_END", "Q_TRANS_OBS_CELLS_END", "BED_OBS_CELLS_END", "END"}))
    return true;
  struct Interval {
    std::initializer_list<std::string_view> names;
    int group;
  };
  const Interval intervals[] = {{{"HYDRO_OUTPUT_INTERVAL", "FLOW_OUTPUT_INTERVAL"}, 1},
                                {{"SEDIMENT_OUTPUT_INTERVAL"}, 2},
                                {{"SALINITY_OUTPUT_INTERVAL", "SALT_OUTPUT_INTERVAL"}, 3},
                                {{"WAVE_OUTPUT_INTERVAL", "WAVES_OUTPUT_INTERVAL"}, 4},
                                {{"MORPHOLOGY_OUTPUT_INTERVAL", "MORPH_OUTPUT_INTERVAL"}, 5}};
  for (const Interval& iv : intervals) {
    if (!is_one_of(name, iv.names)) continue;
    int status = 0;
    card_read_real(cards, "hrs", "sec", s.savept(iv.group).interval, status);
    return true;
  }
  if (name == "SAVE_POINT_LABEL") {
    s.savept_label = card_read_words(cards, 1, 100)[0];
    return true;
  }
  if (name == "SAVE_POINT_BEGIN") {
    savept_cards(cards);
    return true;
  }
  if (name == "SAVE_POINT") {
    savept_line(cards, name);
    return true;
  }
  return false;
}

// The cards out_point_cards reads, for the output module's list of card names.
void out_point_card_names(CardNames& n) {
  for (const ObsBlock& b : kObsBlocks) {
    card_names_add(n, b.open);
    n.push_back(b.increment);
  }
  card_names_add_words(n, "HYDRO_OUTPUT_INTERVAL FLOW_OUTPUT_INTERVAL SEDIMENT_OUTPUT_INTERVAL SALINITY_OUTPUT_INTERVAL "
                          "SALT_OUTPUT_INTERVAL WAVE_OUTPUT_INTERVAL WAVES_OUTPUT_INTERVAL MORPHOLOGY_OUTPUT_INTERVAL "
                          "MORPH_OUTPUT_INTERVAL SAVE_POINT_LABEL SAVE_POINT_BEGIN SAVE_POINT");
}

}  // namespace tav
