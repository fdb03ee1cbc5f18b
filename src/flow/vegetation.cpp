/*
 * Reads the stem properties and the stem density per cell, and subtracts the resulting drag from
 * the implicit momentum source. Cards fill the settings, veg_init uses the stored file and path to
 * load the density, and veg_drag works only on its arguments, so the caller passes in both
 * settings and density.
 */
#include "flow/vegetation.hpp"

#include <algorithm>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"

namespace tav {

VegVars veg;

void veg_default() {
  VegVars::Settings& s = veg.settings;
  s.height = 1.0f;
  s.diam = 0.0064f;
  s.cd = 0.75f;
}

namespace {

using S = VegVars::Settings;

// Starting values come from veg_default, which assigns them itself, so the 0.0 given in these rows
// is not what a run without the cards uses.
constexpr CardRow<S> kVegRows[] = {
    card_real({"VEGETATION_DIAMETER"}, &S::diam, 0.0f).says("stem diameter of the vegetation [m]"),
    card_real({"VEGETATION_HEIGHT"}, &S::height, 0.0f).says("stem height of the vegetation [m]"),
};

// These cards do more than store one value, so veg_cards handles them in its switch.
enum class VegCard { Include, StemDensity };

constexpr CardSpecial<VegCard> kVegSpecials[] = {
    {{"INCLUDE_VEGETATION"}, VegCard::Include, "ON turns the vegetation drag on (any other word leaves it)"},
    {{"VEGETATION_STEM_DENSITY"}, VegCard::StemDensity, "file and path of the dataset of stems per area"},
};

}  // namespace

// Assumes a match and clears found only after both the value rows and the special cards have been
// tried.
void veg_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name);
  S& s = veg.settings;
  if (card_rows_take<kVegRows>(cards, card, s)) return;
  const CardSpecial<VegCard>* c = card_find<kVegSpecials>(card);
  if (!c) {
    found = false;
    return;
  }
  switch (c->card) {
    case VegCard::Include:
      // Only ON switches it; any other word leaves it as it was.
      if (card_read_words(cards, 1)[0] == "ON") s.on = true;
      break;
    case VegCard::StemDensity: {
      const std::vector<std::string> w = card_read_words(cards, 2);
      s.dset_file = file_find(run.flow_path, w[0]);
      s.dset_path = w[1];
      break;
    }
  }
}

std::vector<CardDoc> veg_card_reference() { return card_reference(kVegRows, kVegSpecials); }

void veg_init() {
  const VegVars::Settings& s = veg.settings;
  // Sized before the read, which fills it in place; the grid must therefore be known.
  veg.work.density.resize(grid.ncellsD);
  int status = 0;
  read_scal_dataset(s.dset_file, s.dset_path, veg.work.density, status);
  // A failed read would leave the stems unset: the run cannot go on without them.
  if (status < 0)
    diag_print_error("Could not read vegetation stem density dataset", "       File: " + s.dset_file,
                     "       Path: " + s.dset_path, "  Check input files and restart");
}

void veg_print() {
  diag_write_block({"", veg.settings.on ? "Vegetation Flow Drag:           ON" : "Vegetation Flow Drag:           OFF"});
}

void veg_dealloc() { veg.work = VegVars::Work(); }

// Requires h above zero in each cell, because the depth is a divisor.
void veg_drag(int n, real cd, real diam, real height, View1<const real> h, View1<const real> ue,
              View1<const real> areap, View1<const real> density, View1<real> sp) {
  const real k = 0.5f * cd * diam;
  for (int i = 1; i <= n; ++i) {
    // Submerged stems count with their full height, emergent ones with the depth. With k = 0.0024,
    // height 1, density 100, ue 0.5 and area 10, a depth of 2 lowers sp by 0.0024 x 1 x 100 / 2 x
    // 0.5 x 10 = 0.6.
    const real hv = std::min(height, h(i));
    sp(i) -= k * hv * hv * density(i) / h(i) * ue(i) * areap(i);
  }
}

}  // namespace tav
