// The vegetation module: drag of emergent or submerged stems on the depth-averaged flow, from
// the stem diameter, height and drag coefficient and a stem density per cell read from a dataset.
// Lifecycle: veg_default, veg_cards; when vegetation is on, veg_init and veg_print; the implicit
// momentum assembly adds veg_drag to its implicit source; veg_dealloc at the end.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

class CardFile;
struct CardDoc;

struct VegVars {
  struct Settings {
    bool on = false;          // vegetation drag (no default routine changes it)
    real height = 0.0f;       // stem height Hv [m]
    real diam = 0.0f;         // stem diameter D [m]
    real cd = 0.0f;           // stem drag coefficient [-]
    std::string dset_file;    // stem-density dataset file
    std::string dset_path;    // stem-density dataset path inside the file
  } settings;
  struct State {
  } state;
  struct Work {
    Array1<real> density;     // stem density N [stems/m^2], ncellsD entries
  } work;
};
extern VegVars veg;

void veg_default();
// Offered the name of the current card line; sets found to false when it is no vegetation card.
void veg_cards(CardFile& cards, const std::string& card, bool& found);
// The card reference of the vegetation cards.
std::vector<CardDoc> veg_card_reference();
// Creates the stem density and reads it from the dataset; a failed read stops the run.
void veg_init();
void veg_print();
void veg_dealloc();

// Lowers the implicit momentum source sp of cells 1..n by the stem drag integrated over the cell,
// 0.5 Cd D hv^2 N / h x ue x area with the wetted stem height hv = min(Hv, h) and the
// wave-current effective velocity ue [m^3/s].
void veg_drag(int n, real cd, real diam, real height, View1<const real> h, View1<const real> ue,
              View1<const real> areap, View1<const real> density, View1<real> sp);

}  // namespace tav
