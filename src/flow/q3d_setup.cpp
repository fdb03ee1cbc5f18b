#include "flow/q3d_setup.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "flow/flow_cards.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

Q3dVars q3d;

const char* const q3d_stream_names[3] = {"NONE", "LOG", "POWER"};
const char* const q3d_trans_names[2] = {"NONE", "LINEAR"};
const char* const q3d_surf_names[3] = {"NONE", "QUAD", "LOG"};
const char* const q3d_effvel_names[4] = {"NONE", "MEAN", "SURFACE", "WEIGHTED"};

namespace {

using S = Q3dVars::Settings;

// A quasi-3D card: a switch, a plain number, a count or a word of a list, stored in one member
// with its default and the range its value is brought into; `after` does what else the card
// sets. Defaults and card reading both come from these rows.
struct Q3dCard {
  std::array<std::string_view, 4> names;
  bool S::*b = nullptr;                      // switch
  real S::*r = nullptr;                      // number
  int S::*i = nullptr;                       // count, or index of a word in `words`
  const char* const* words = nullptr;        // the word list of a word card
  int nwords = 0;
  real dflt = 0;                             // default (a switch: 0 OFF, 1 ON)
  real lo = -3.4028235e38f, hi = 3.4028235e38f;
  void (*after)(S&) = nullptr;
};

constexpr Q3dCard sw(std::array<std::string_view, 4> n, bool S::*m, bool d) { return {n, m, nullptr, nullptr, nullptr, 0, d ? 1.0f : 0.0f}; }
constexpr Q3dCard num(std::array<std::string_view, 4> n, real S::*m, real d, real lo = -3.4028235e38f,
                      void (*after)(S&) = nullptr) {
  return {n, nullptr, m, nullptr, nullptr, 0, d, lo, 3.4028235e38f, after};
}
constexpr Q3dCard cnt(std::array<std::string_view, 4> n, int S::*m, int d, real lo, real hi,
                      void (*after)(S&) = nullptr) {
  return {n, nullptr, nullptr, m, nullptr, 0, static_cast<real>(d), lo, hi, after};
}
constexpr Q3dCard word(std::array<std::string_view, 4> n, int S::*m, const char* const* w, int nw, int d) {
  return {n, nullptr, nullptr, m, w, nw, static_cast<real>(d)};
}

// The factor switches the interaction: on above 1e-6, off otherwise; the card read last wins.
void factor_switch(S& s) { s.wave_cur_dev = s.wave_cur_factor > 1e-6f; }
void layers_switch(S& s) { s.layers_on = true; }

// In the order the cards are compared, the mode first and the layer switch last.
const Q3dCard kCards[] = {
    sw({"QUASI3D_MODE", "Q3D_MODE"}, &S::on, false),
    sw({"QUASI3D_TO_FLOW"}, &S::to_flow, true),
    sw({"QUASI3D_WAVE_CURRENT", "QUASI3D_WAVE_CURRENT_INTERACTION", "WAVE_CUR_DEV_INTER"}, &S::wave_cur_dev, false),
    num({"WAVE_CUR_DEV_INTER_FACTOR"}, &S::wave_cur_factor, 0.5f, -3.4028235e38f, factor_switch),
    word({"WAVE_EFFECTIVE_VELOCITY"}, &S::wave_effvel, q3d_effvel_names, 4, kQ3dEffMean),
    word({"STREAMWISE_PROFILE"}, &S::prof_stream, q3d_stream_names, 3, kQ3dStreamLog),
    word({"TRANSVERSE_PROFILE"}, &S::prof_trans, q3d_trans_names, 2, kQ3dTransNone),
    word({"SURFZONE_PROFILE"}, &S::prof_surf, q3d_surf_names, 3, kQ3dSurfNone),
    num({"EDDY_VISCOSITY_VERTICAL_BASE", "EDDY_VISCOSITY_VERTICAL_CONSTANT", "EDDY_VISCOSITY_VERTICAL_BACKGROUND"},
        &S::visv_base, 1e-4f, 1e-6f),
    num({"EDDY_VISCOSITY_VERTICAL_CELERITY"}, &S::visv_cel, 0.0f, 0.0f),
    num({"EDDY_VISCOSITY_VERTICAL_SHEAR"}, &S::visv_shear, 0.067f, 0.0f),
    num({"EDDY_VISCOSITY_VERTICAL_EFFICIENCY", "EDDY_VISCOSITY_VERTICAL_EFF"}, &S::visv_eff, 0.5f),
    num({"EDDY_VISCOSITY_VERTICAL_SLOPE", "EDDY_VISCOSITY_VERTICAL_SLOPE_BASE"}, &S::visv_slope, 0.05f, 1e-6f),
    num({"EDDY_VISCOSITY_VERTICAL_SLOPE_COEF", "EDDY_VISCOSITY_VERTICAL_SLOPE_COEFF"}, &S::visv_slope_coef, 0.0085f,
        0.0f),
    cnt({"VERTICAL_GRID_NUMBER", "VERTICAL_GRID_NUMBER_STATION", "STATION_VERTICAL_GRID_NUMBER",
         "SAVEPOINT_VERTICAL_GRID_NUMBER"},
        &S::nsig, 50, 5.0f, 100.0f),
    cnt({"VERTICAL_GRID_NUMBER_LAYERS", "GLOBAL_VERTICAL_GRID_NUMBER", "VERTICAL_LAYERS_NUMBER"}, &S::nlay, 3, 2.0f,
        10.0f, layers_switch),
    sw({"QUASI3D_LAYERS"}, &S::layers_on, false),
};

const Q3dCard* find_card(const std::string& card) {
  for (const Q3dCard& c : kCards)
    for (std::string_view n : c.names)
      if (!n.empty() && n == card) return &c;
  return nullptr;
}

void read_word_card(CardFile& cards, const Q3dCard& c, const std::string& card, S& s) {
  const std::string w = card_read_words(cards, 1)[0];
  for (int k = 0; k < c.nwords; ++k)
    if (w == c.words[k]) {
      s.*c.i = k;
      // No operation serves a depth-weighted velocity for the wave model: it gets the mean.
      if (c.i == &S::wave_effvel && k == kQ3dEffWeighted) {
        s.wave_effvel = kQ3dEffMean;
        diag_print_warning("WAVE_EFFECTIVE_VELOCITY WEIGHTED is not available", card_line_ref(cards),
                           "  Using MEAN");
      }
      return;
    }
  flow_card_word_warning(cards, card, w);
}

}  // namespace

void q3d_default() {
  S& s = q3d.settings;
  for (const Q3dCard& c : kCards) {
    if (c.b) s.*c.b = c.dflt != 0.0f;
    else if (c.r) s.*c.r = c.dflt;
    else s.*c.i = static_cast<int>(c.dflt);
  }
}

void q3d_cards(CardFile& cards, const std::string& card_name, bool& found) {
  const std::string card = rtrim(card_name);
  const Q3dCard* c = find_card(card);
  found = c != nullptr;
  if (!c) return;
  S& s = q3d.settings;
  if (c->b) {
    int status = 0;
    card_read_on_off(cards, s.*c->b, status);
  } else if (c->words) {
    read_word_card(cards, *c, card, s);
  } else if (c->r) {
    real v = 0.0f;
    card_read_number(cards, v);
    s.*c->r = std::clamp(v, c->lo, c->hi);
  } else {
    int v = 0;
    card_read_number(cards, v);
    s.*c->i = std::clamp(v, static_cast<int>(c->lo), static_cast<int>(c->hi));
  }
  if (c->after) c->after(s);
}

void q3d_init() {
  S& s = q3d.settings;
  Q3dVars::Work& w = q3d.work;
  const int nd = grid.ncellsD;
  for (Array1<real>* a : {&w.f3dxx, &w.f3dxy, &w.f3dyy, &w.f3du, &w.f3dv}) *a = Array1<real>(nd);
  // The surface deviations are kept whenever the mode is on, with or without the wave-current
  // interaction: the surface velocity for the wave model is formed from them.
  w.udsx = Array1<real>(nd);
  w.udsy = Array1<real>(nd);

  s.visv_base = std::max(s.visv_base, flow.settings.viscos);
  if (s.visv_cel > 1e-6f) s.visv_shear = 0.0f;
  else if (s.visv_shear > 1e-6f) s.visv_cel = 0.0f;

  w.obs1 = Array1<real>(s.nsig);
  w.obs2 = Array1<real>(s.nsig);
  w.obs3 = Array1<real>(s.nsig);
  // Profile points exclude the bed and the surface.
  for (int k = 1; k <= s.nsig; ++k) w.obs3(k) = static_cast<real>(k) / static_cast<real>(s.nsig + 1);
  if (!w.zlay.allocated()) {
    w.zlay = Array1<real>(s.nlay);
    for (int k = 1; k <= s.nlay; ++k)
      w.zlay(k) = std::min(std::max(static_cast<real>(k - 1) / static_cast<real>(s.nlay - 1), 0.02f), 0.98f);
  }
  w.ulay = Array2<real>(s.nlay, nd);
  w.vlay = Array2<real>(s.nlay, nd);
}

void q3d_print() {
  const S& s = q3d.settings;
  std::vector<std::string> l;
  l.emplace_back("");
  l.emplace_back("Quasi-3D Mode:                  ON  (BETA)");
  l.emplace_back(s.to_flow ? "  Q3D to 2DH Interaction:       ON" : "  Q3D to 2DH Interaction:       OFF");
  if (s.wave_cur_dev) {
    l.emplace_back("  Wave-current Interaction:     ON");
    l.push_back("    Factor:                    " + fmt_f(s.wave_cur_factor, 8, 5));
  } else {
    l.emplace_back("  Wave-current Interaction:     OFF");
  }
  l.emplace_back("  Profiles:");
  l.push_back(std::string("    Streamwise:                 ") + q3d_stream_names[s.prof_stream]);
  l.push_back(std::string("    Transverse:                 ") + q3d_trans_names[s.prof_trans]);
  l.push_back(std::string("    Surf zone:                  ") + q3d_surf_names[s.prof_surf]);
  l.emplace_back("  Vertical Viscosity: ");
  l.push_back("    Base Value:                " + fmt_f(s.visv_base, 8, 5));
  l.push_back("    Surface Stress Factor:     " + fmt_f(s.visv_eff, 8, 5));
  l.push_back("    Shear Coefficient:         " + fmt_f(s.visv_shear, 8, 5));
  l.push_back("    Celerity Coefficient:      " + fmt_f(s.visv_cel, 8, 5));
  if (s.prof_surf == kQ3dSurfLog) {
    l.push_back("    Slope Base Value:          " + fmt_f(s.visv_slope, 8, 5));
    l.push_back("    Slope Coefficient:         " + fmt_f(s.visv_slope_coef, 8, 5));
  }
  // A blank line opens the block in the log as on the console.
  const bool opened = diag_log_open();
  diag_log_line("");
  if (opened) diag_log_close();
  diag_write_block(l);
}

void q3d_dealloc() { q3d.work = Q3dVars::Work(); }

Q3dViscCoef q3d_visc_coef() {
  const S& s = q3d.settings;
  Q3dViscCoef c;
  c.base = s.visv_base;
  c.cel = s.visv_cel;
  c.shear = s.visv_shear;
  c.slope_base = s.visv_slope;
  c.slope_coef = s.visv_slope_coef;
  c.viscos = flow.settings.viscos;
  c.grav = flow.settings.grav;
  return c;
}

CardNames q3d_card_names() {
  CardNames n;
  card_names_add(n, kCards);
  return n;
}

}  // namespace tav
