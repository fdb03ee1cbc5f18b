#include "common/out_vars.hpp"

#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/run_vars.hpp"

namespace tav {

OutVars out;

void out_default() {
  out.path.clear();
  if (!rtrim(run.flow_path).empty()) out.path = run.flow_path;
  out.ascii_in = false;
  out.geocells = false;
  out.cell2cell = false;
  out.cell2node = false;
  out.node2cell = false;
}

namespace {

struct OnOffCard {
  std::string_view name;
  bool OutVars::*flag;
};

constexpr std::array<OnOffCard, 11> kOnOffCards{{
    {"CELL_TO_CELL_OUTPUT", &OutVars::cell2cell},
    {"OUTPUT_CELL_TO_CELL", &OutVars::cell2cell},
    {"CELL_TO_NODE_OUTPUT", &OutVars::cell2node},
    {"OUTPUT_CELL_TO_NODE", &OutVars::cell2node},
    {"NODE_TO_CELL_OUTPUT", &OutVars::node2cell},
    {"OUTPUT_NODE_TO_CELL", &OutVars::node2cell},
    {"GEOMETRY_OUTPUT", &OutVars::geocells},
    {"OUTPUT_GEOMETRY", &OutVars::geocells},
    {"GEO_CELLS_OUTPUT", &OutVars::geocells},
    {"OUTPUT_GEO_CELLS", &OutVars::geocells},
    {"OUTPUT_ASCII_INPUT", &OutVars::ascii_in},
}};

}  // namespace

void out_cards(CardFile& cards, const std::string& card, bool& found) {
  found = true;
  const std::string name = rtrim(card);
  for (const OnOffCard& c : kOnOffCards) {
    if (name != c.name) continue;
    int status = 0;
    card_read_on_off(cards, out.*c.flag, status);
    return;
  }
  found = false;
}

void out_init() { out.grid_rec = rtrim(out.path) + rtrim(run.out_label); }

}  // namespace tav
