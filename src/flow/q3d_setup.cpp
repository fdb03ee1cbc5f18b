/*
 * Turns input cards into the settings of the vertical current profiles and prepares the arrays
 * used with them. One table of rows supplies the defaults, the card parsing and the card
 * reference, so a card added there reaches all three. Defaults have to be loaded before cards are
 * read, and q3d_init has to follow the cards because they set array sizes. It also adjusts the
 * viscosity settings in place, so the printed summary and q3d_visc_coef show the adjusted values
 * only when called after it.
 */
#include "flow/q3d_setup.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

// Every setting is zero or false until q3d_default runs, and zero is no usable value for nsig and
// nlay, which size arrays and enter divisors in q3d_init.
Q3dVars q3d;

// q3d_print indexes these lists with the stored setting, so their order must follow the enum
// values: prof_stream = 2 prints POWER. A word inserted in the middle would mislabel the summary.
const char* const q3d_stream_names[3] = {"NONE", "LOG", "POWER"};
const char* const q3d_trans_names[2] = {"NONE", "LINEAR"};
const char* const q3d_surf_names[3] = {"NONE", "QUAD", "LOG"};
const char* const q3d_effvel_names[4] = {"NONE", "MEAN", "SURFACE", "WEIGHTED"};

namespace {

using S = Q3dVars::Settings;

// Words are paired with their enumerators explicitly. A new profile needs an entry here and one in
// the name list above, at the index equal to its enumerator.
constexpr CardWord kEffVelWords[] = {{"NONE", kQ3dEffNone}, {"MEAN", kQ3dEffMean}, {"SURFACE", kQ3dEffSurface},
                                     {"WEIGHTED", kQ3dEffWeighted}};
constexpr CardWord kStreamWords[] = {{"NONE", kQ3dStreamNone}, {"LOG", kQ3dStreamLog}, {"POWER", kQ3dStreamPower}};
constexpr CardWord kTransWords[] = {{"NONE", kQ3dTransNone}, {"LINEAR", kQ3dTransLinear}};
constexpr CardWord kSurfWords[] = {{"NONE", kQ3dSurfNone}, {"QUAD", kQ3dSurfQuad}, {"LOG", kQ3dSurfLog}};

// The factor switches the interaction: on above 1e-6, off otherwise; the card read last wins.
void factor_switch(const CardFile&, S& s) { s.wave_cur_dev = s.wave_cur_factor > 1e-6f; }
// Giving a layer count also requests the layer output. A QUASI3D_LAYERS card read later can still
// turn it off, since it writes the same flag.
void layers_switch(const CardFile&, S& s) { s.layers_on = true; }
// No operation serves a depth-weighted velocity for the wave model: it gets the mean.
void no_weighted(const CardFile& cards, S& s) {
  // The word is already stored when this runs, so replacing it here keeps a card from leaving
  // WEIGHTED in the settings. Other words pass without a warning.
  if (s.wave_effvel != kQ3dEffWeighted) return;
  s.wave_effvel = kQ3dEffMean;
  diag_print_warning("WAVE_EFFECTIVE_VELOCITY WEIGHTED is not available", card_line_ref(cards), "  Using MEAN");
}

// The quasi-3D cards: each stores one value, with its default and the range it is brought into;
// `then` does what else the card sets. In the order the cards are compared, the mode first and
// the layer switch last.
constexpr CardRow<S> kCards[] = {
    card_switch({"QUASI3D_MODE", "Q3D_MODE"}, &S::on, false).says("quasi-3D mode: vertical velocity profiles"),
    card_switch({"QUASI3D_TO_FLOW"}, &S::to_flow, true).says("dispersion of the profiles fed back to the flow"),
    card_switch({"QUASI3D_WAVE_CURRENT", "QUASI3D_WAVE_CURRENT_INTERACTION", "WAVE_CUR_DEV_INTER"}, &S::wave_cur_dev,
                false)
        .says("wave-current interaction of the profile deviations"),
    card_real({"WAVE_CUR_DEV_INTER_FACTOR"}, &S::wave_cur_factor, 0.5f).then(factor_switch)
        .says("factor of the wave-current interaction (above 1e-6 turns it on)"),
    card_word<&S::wave_effvel>({"WAVE_EFFECTIVE_VELOCITY"}, kEffVelWords, kQ3dEffMean).then(no_weighted)
        .says("current velocity the waves see (WEIGHTED is taken as MEAN)"),
    card_word<&S::prof_stream>({"STREAMWISE_PROFILE"}, kStreamWords, kQ3dStreamLog)
        .says("streamwise velocity profile"),
    card_word<&S::prof_trans>({"TRANSVERSE_PROFILE"}, kTransWords, kQ3dTransNone).says("transverse velocity profile"),
    card_word<&S::prof_surf>({"SURFZONE_PROFILE"}, kSurfWords, kQ3dSurfNone).says("surf-zone velocity profile"),
    card_real({"EDDY_VISCOSITY_VERTICAL_BASE", "EDDY_VISCOSITY_VERTICAL_CONSTANT", "EDDY_VISCOSITY_VERTICAL_BACKGROUND"},
              &S::visv_base, 1e-4f)
        .clamped(CardRange{1e-6f}).says("background vertical eddy viscosity [m^2/s]"),
    card_real({"EDDY_VISCOSITY_VERTICAL_CELERITY"}, &S::visv_cel, 0.0f).clamped(CardRange{0.0f})
        .says("coefficient of the vertical eddy viscosity from the wave celerity"),
    card_real({"EDDY_VISCOSITY_VERTICAL_SHEAR"}, &S::visv_shear, 0.067f).clamped(CardRange{0.0f})
        .says("coefficient of the vertical eddy viscosity from bottom shear"),
    card_real({"EDDY_VISCOSITY_VERTICAL_EFFICIENCY", "EDDY_VISCOSITY_VERTICAL_EFF"}, &S::visv_eff, 0.5f)
        .says("efficiency of the wave breaking in the vertical eddy viscosity"),
    card_real({"EDDY_VISCOSITY_VERTICAL_SLOPE", "EDDY_VISCOSITY_VERTICAL_SLOPE_BASE"}, &S::visv_slope, 0.05f)
        .clamped(CardRange{1e-6f}).says("base slope of the vertical eddy viscosity"),
    card_real({"EDDY_VISCOSITY_VERTICAL_SLOPE_COEF", "EDDY_VISCOSITY_VERTICAL_SLOPE_COEFF"}, &S::visv_slope_coef,
              0.0085f)
        .clamped(CardRange{0.0f}).says("slope coefficient of the vertical eddy viscosity"),
    card_int({"VERTICAL_GRID_NUMBER", "VERTICAL_GRID_NUMBER_STATION", "STATION_VERTICAL_GRID_NUMBER",
              "SAVEPOINT_VERTICAL_GRID_NUMBER"},
             &S::nsig, 50)
        .clamped(CardRange{5.0f, 100.0f}).says("profile points of the observation output"),
    card_int({"VERTICAL_GRID_NUMBER_LAYERS", "GLOBAL_VERTICAL_GRID_NUMBER", "VERTICAL_LAYERS_NUMBER"}, &S::nlay, 3)
        .clamped(CardRange{2.0f, 10.0f}).then(layers_switch).says("layers of the global output (turns them on)"),
    card_switch({"QUASI3D_LAYERS"}, &S::layers_on, false).says("layer velocities in the global output"),
};

// The quasi-3D words are read up to 200 characters long.
constexpr CardReaders kQ3dReaders = [] {
  // Copies the shared readers and replaces the word reader alone, so numbers and switches are
  // still read in the standard way.
  CardReaders r = kCardReaders;
  r.word = [](CardFile& cards) { return card_read_words(cards, 1)[0]; };
  return r;
}();

}  // namespace

// Overwrites the settings with the row defaults, so calling it after q3d_cards would discard what
// the cards set.
void q3d_default() { card_rows_default(kCards, q3d.settings); }

// Trims trailing blanks before the name is compared. The result overwrites found in both cases, so
// a true left by an earlier module does not survive an unmatched card.
void q3d_cards(CardFile& cards, const std::string& card_name, bool& found) {
  const std::string card = rtrim(card_name);
  found = card_rows_take<kCards>(cards, card, q3d.settings, kQ3dReaders);
}

std::vector<CardDoc> q3d_card_reference() { return card_rows_doc(kCards); }

// Needs the grid size and the flow settings as well as the cards, since it reads ncellsD and the
// water viscosity.
void q3d_init() {
  S& s = q3d.settings;
  Q3dVars::Work& w = q3d.work;
  const int nd = grid.ncellsD;
  for (Array1<real>* a : {&w.f3dxx, &w.f3dxy, &w.f3dyy, &w.f3du, &w.f3dv}) *a = Array1<real>(nd);
  // The surface deviations are kept whenever the mode is on, with or without the wave-current
  // interaction: the surface velocity for the wave model is formed from them.
  w.udsx = Array1<real>(nd);
  w.udsy = Array1<real>(nd);

  // The card range only ensures 1e-6, which can lie below the water's own viscosity: with 1.18e-6
  // for water, a base of 1e-6 is raised to 1.18e-6, while the default 1e-4 stays.
  s.visv_base = std::max(s.visv_base, flow.settings.viscos);
  // With the defaults (celerity 0, shear 0.067) the second branch keeps the shear term. A celerity
  // coefficient of 0.01 takes the first branch and clears the shear coefficient, even one given by
  // a card.
  if (s.visv_cel > 1e-6f) s.visv_shear = 0.0f;
  else if (s.visv_shear > 1e-6f) s.visv_cel = 0.0f;

  w.obs1 = Array1<real>(s.nsig);
  w.obs2 = Array1<real>(s.nsig);
  // For 50 points the heights run from 1/51 = 0.0196 to 50/51 = 0.980. Staying above 0 matters to
  // the log profile, which takes the logarithm of the height.
  w.obs3 = Array1<real>(s.nsig);
  // Profile points exclude the bed and the surface.
  for (int k = 1; k <= s.nsig; ++k) w.obs3(k) = static_cast<real>(k) / static_cast<real>(s.nsig + 1);
  // Heights that already exist are kept; they are computed only when the array has not been
  // allocated.
  if (!w.zlay.allocated()) {
    w.zlay = Array1<real>(s.nlay);
    // Three layers give 0, 0.5 and 1, limited to 0.02, 0.5 and 0.98. The card range keeps nlay at
    // 2 or more, so the divisor nlay - 1 is not zero.
    for (int k = 1; k <= s.nlay; ++k)
      w.zlay(k) = std::min(std::max(static_cast<real>(k - 1) / static_cast<real>(s.nlay - 1), 0.02f), 0.98f);
  }
  // Indexed layer first, then cell, and allocated even when layers_on is false.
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
  // Only the log surf-zone shape rests on a viscosity that varies over the depth, so the gradient
  // settings are listed for it alone.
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

// Replacing the whole struct also drops zlay, so a later q3d_init computes the layer heights
// again. The settings are kept.
void q3d_dealloc() { q3d.work = Q3dVars::Work(); }

// Copies the current settings on each call, so the result does not follow later changes. The
// breaking efficiency visv_eff is not part of it.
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

}  // namespace tav
