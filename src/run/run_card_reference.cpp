#include "run/run_card_reference.hpp"

#include <sstream>

#include "boundary/bnd_cards.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "coupling/cwave.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "dredging/dredge_cards.hpp"
#include "flow/flow_cards.hpp"
#include "flow/friction.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/vegetation.hpp"
#include "grid/grid_cards.hpp"
#include "met/met_cards.hpp"
#include "numerics/der_setup.hpp"
#include "output/hotstart.hpp"
#include "output/stat.hpp"
#include "salinity/sal_cards.hpp"
#include "sediment/sed_cards.hpp"
#include "structures/struct_cards.hpp"

namespace tav {

namespace {

struct Module {
  const char* title;
  std::vector<CardDoc> (*cards)();
};

constexpr Module kModules[] = {
    {"Grid", grid_card_reference},
    {"Hydrodynamics", flow_card_reference},
    {"Spatial derivatives", der_card_reference},
    {"Bottom and wall friction", fric_card_reference},
    {"Vegetation", veg_card_reference},
    {"Quasi-3D velocity profiles", q3d_card_reference},
    {"Boundary conditions", bnd_card_reference},
    {"Sediment transport and morphology", sed_card_reference},
    {"Salinity", sal_card_reference},
    {"Structures", struct_card_reference},
    {"Meteorology: wind, pressure, precipitation and evaporation", met_card_reference},
    {"Steering of the wave and flow models", steer_card_reference},
    {"Surface roller", roller_card_reference},
    {"Constant waves", cwave_card_reference},
    {"Dredging", dredge_card_reference},
    {"Statistics", stat_card_reference},
    {"Hot start", hot_card_reference},
    {"Output", out_card_reference},
    {"Diagnostics", diag_card_reference},
};

std::string code(const std::string& s) { return "`" + s + "`"; }

std::string aliases(const CardDoc& d) {
  std::string a;
  for (std::size_t k = 1; k < d.names.size(); ++k) a += (k > 1 ? ", " : "") + code(d.names[k]);
  return a;
}

}  // namespace

std::vector<CardModuleDoc> run_card_modules() {
  std::vector<CardModuleDoc> m;
  for (const Module& k : kModules) m.push_back({k.title, k.cards()});
  return m;
}

std::string run_card_reference() {
  std::ostringstream o;
  o << "# Card reference\n\n"
       "Every card of the card file, by module. This file is written by the `card_reference` program of the\n"
       "build from the modules' card tables; do not edit it by hand. After changing a card table:\n\n"
       "    build/checked/card_reference > docs/cards.md\n\n"
       "A card is one line: its name (or one of its aliases), then its value. A number of a unit family\n"
       "may be followed by a unit of that family (`10 min`, `2 days`); without one it is taken in the unit\n"
       "in brackets. The default is in the unit the model holds the value in. A value outside the allowed\n"
       "values stops the run with a message naming the card and its line, except where it is brought into\n"
       "the range. A word-valued card names one of its words; an unknown word leaves the setting and is\n"
       "reported. Cards read by code take the values their line says; blocks run from their begin card to\n"
       "their end card.\n";
  for (const CardModuleDoc& m : run_card_modules()) {
    const std::vector<CardDoc>& docs = m.cards;
    o << "\n## " << m.title << "\n";
    bool plain = false, special = false;
    for (const CardDoc& d : docs) (d.value.empty() ? special : plain) = true;
    if (plain) {
      o << "\n| Card | Aliases | Value | Default | Allowed | Sets |\n|---|---|---|---|---|---|\n";
      for (const CardDoc& d : docs)
        if (!d.value.empty())
          o << "| " << code(d.names[0]) << " | " << aliases(d) << " | " << d.value << " | " << d.dflt << " | "
            << d.range << " | " << d.what << " |\n";
    }
    if (special) {
      o << "\n" << (plain ? "Cards read by code:\n" : "") << "\n| Card | Aliases | What it gives |\n|---|---|---|\n";
      for (const CardDoc& d : docs)
        if (d.value.empty()) o << "| " << code(d.names[0]) << " | " << aliases(d) << " | " << d.what << " |\n";
    }
  }
  return o.str();
}

}  // namespace tav
