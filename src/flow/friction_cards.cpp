// Friction module: instance, defaults, card reader and settings summary.
#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

// Holds the friction module's single shared instance and turns input cards into its settings. Two
// tables drive the work: one lists cards that set a single plain value, the other lists cards that
// need code of their own. fric_default resets the settings first, then fric_cards looks up one
// card name per call and either lets the table row read the value or branches on the card's kind.
// The friction formulas later read the resulting settings, and fric_print writes them as a
// summary. Defaults must come before the cards, since a reset discards whatever was read.
FricVars fric;

// The position in this array is the roughness number stored in rough_type, so the order must match
// the kRough constants. The linear law, number 4, has no name here and is chosen by other cards.
const char* const fric_input_names[4] = {"DYNAMIC", "DRAG_COEF", "MANNING_COEF", "ROUGHNESS_HEIGHT"};
// Indexed by wc_model, 1 to 7. The empty entry 0 keeps the names aligned with the model numbers
// and is what fric_print shows for a number outside that range.
const char* const fric_wc_names[8] = {"", "QUAD", "DATA2", "DATA13", "HT91", "F84", "DSK88", "GM79"};

namespace {

using S = FricVars::Settings;

// Cards that set one plain value.
constexpr CardRow<S> kPlainCards[] = {
    card_switch({"USE_WALL_FRICTION_TERMS", "USE_WALL_FRICTION"}, &S::wall_on, true)
        .shown("    Wall Friction:              ", 'o')
        .says("friction of the walls of dry cells and the grid edge"),
    card_real({"WALL_FRICTION_FACTOR"}, &S::wall_factor, 1.0f).shown("    Wall Friction Factor:       ", 'f', 6, 3)
        .says("scale factor of the wall friction"),
    card_real({"RIPPLE_ROUGHNESS_SCALE_FACTOR", "RIPPLE_ROUGHNESS_SCALING_FACTOR", "RIPPLE_ROUGH_SCALE_FACTOR"},
              &S::ripple_scale, 1.0f)
        .shown("      Ripple:                  ", 'f', 8, 5)
        .says("scale factor of the ripple roughness"),
    card_real({"DUNE_ROUGHNESS_SCALE_FACTOR", "DUEN_ROUGHNESS_SCALING_FACTOR", "DUNE_ROUGH_SCALE_FACTOR"},
              &S::dune_scale, 1.0f)
        .shown("      Dune:                    ", 'f', 8, 5)
        .says("scale factor of the dune roughness"),
    card_real({"GRAIN_ROUGHNESS_SCALE_FACTOR", "GRAIN_ROUGHNESS_SCALING_FACTOR", "GRAIN_ROUGH_SCALE_FACTOR"},
              &S::grain_scale, 1.0f)
        .shown("      Grain:                   ", 'f', 8, 5)
        .says("scale factor of the grain roughness"),
    card_real({"TRANSPORT_ROUGHNESS_SCALE_FACTOR", "TRANSPORT_ROUGHNESS_SCALING_FACTOR"}, &S::transp_scale, 1.0f)
        .shown("      Transport:               ", 'f', 8, 5)
        .says("scale factor of the transport roughness"),
    card_switch({"FLOW_BBL_STREAMING"}, &S::wave_on, false).shown("    Bottom boundary layer streaming: ", 'o')
        .says("bottom boundary layer streaming of waves"),
    card_real({"WAVE_BOTTOM_FRICTION_COEFFICIENT", "WAVE_BOTTOM_FRICTION_COEF"}, &S::wave_coef, 0.65f)
        .shown("      Wave Bottom Friction Coefficient:        ", 'f', 6, 3)
        .says("wave friction coefficient of the QUAD wave-current stress"),
    card_switch({"BED_SLOPE_FRICTION_FACTOR", "BEDSLOPE_FRICTION_FACTOR"}, &S::bedslope_on, false)
        .shown("    Bed-slope Friction Factor:  ", 'o')
        .says("bottom friction raised on sloping beds"),
};

// Selects the branch of the switch in fric_cards. A new value needs both a row in kSpecialCards
// and a case there, otherwise the card is never matched or is accepted without effect.
enum class Card {
  RoughnessMethod,
  RippleMethod,
  TransportRoughnessMethod,
  Dataset,
  Constant,
  RoughnessConstant,
  BedFrictionCoef,
  FrictionInput,
  WaveCurrentStress,
};

// What a card beyond a plain value does; `type` is the roughness input that a dataset or
// constant card selects.
struct FricCard {
  Card kind{};
  // Read only by the Dataset, Constant and RoughnessConstant branches; the other rows leave it at
  // 0, which means nothing for them.
  int type = 0;
};

// Names within one row are aliases with the same effect. Rows that share a kind differ in the
// roughness input they carry: MANNINGS_N_CONSTANT and LINEAR_FRICTION_COEF_CONSTANT both run the
// Constant branch, but one stores kRoughManning and the other kRoughLinear.
constexpr CardSpecial<FricCard> kSpecialCards[] = {
    {{"BOTTOM_ROUGHNESS_METHOD"}, {Card::RoughnessMethod},
     "DYNAMIC (AUTOMATIC), COEFFICIENT, MANNINGS, ROUGHNESS (HEIGHT) or LINEAR_FRICTION_COEFFICIENT"},
    {{"RIPPPLE_METHOD"}, {Card::RippleMethod}, "wave-ripple method: SOULSBY, RAUDKIVI, SOULSBY_WHITEHOUSE or VAN_RIJN"},
    {{"TRANSPORT_ROUGHNESS_METHOD"}, {Card::TransportRoughnessMethod},
     "ripple method of the transport roughness: SOULSBY, RAUDKIVI or SOULSBY_WHITEHOUSE"},
    {{"MANNINGS_N_DATASET", "MANNING_N_DATASET", "MANNINGS_DATASET", "MANNNING_DATASET"},
     {Card::Dataset, kRoughManning}, "dataset of Manning's n"},
    {{"MANNINGS_N_CONSTANT", "MANNINGS_N_VALUE"}, {Card::Constant, kRoughManning}, "constant Manning's n, 0 to 1"},
    {{"BOTTOM_FRICTION_COEF_DATASET", "BOTTOM_FRICTION_DATASET", "FRICTION_COEFFICIENT_DATASET"},
     {Card::Dataset, kRoughDrag}, "dataset of the bottom friction coefficient"},
    {{"BOTTOM_FRICTION_COEF_CONSTANT", "BOTTOM_FRICTION_CONSTANT", "FRICTION_COEFFICIENT_CONSTANT",
      "BOTTOM_FRICTION_COEF_VALUE", "BOTTOM_FRICTION_VALUE", "FRICTION_COEFFICIENT_VALUE"},
     {Card::Constant, kRoughDrag}, "constant bottom friction coefficient, 0 or more"},
    {{"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT", "LINEAR_FRICTION_COEF_CONSTANT"}, {Card::Constant, kRoughLinear},
     "constant linear friction coefficient, 0 or more"},
    {{"ROUGHNESS_HEIGHT_DATASET", "ROUGHNESS_DATASET"}, {Card::Dataset, kRoughHeight}, "dataset of the roughness height"},
    {{"ROUGHNESS_HEIGHT_CONSTANT", "ROUGHNESS_CONSTANT", "ROUGHNESS_HEIGHT_VALUE", "ROUGHNESS_VALUE"},
     {Card::RoughnessConstant, kRoughHeight}, "constant roughness height [m], 0 or more"},
    {{"BED_FRICTION_COEF"}, {Card::BedFrictionCoef}, "roughness input by number, 0 to 4"},
    {{"BOTTOM_FRICTION_INPUT"}, {Card::FrictionInput}, "DYNAMIC, DRAG_COEF, MANNING_COEF or ROUGHNESS_HEIGHT"},
    {{"WAVE-CURRENT_MEAN_STRESS", "WAVE_CURRENT_MEAN_STRESS"}, {Card::WaveCurrentStress},
     "wave-current mean stress model: QUAD, DATA2, DATA13, HT91, F84, DSK88 or GM79"},
};

// Takes element 0 without a check, so it relies on card_read_words returning at least one entry.
std::string read_word(CardFile& cards, std::size_t maxlen = 37) { return card_read_words(cards, 1, maxlen)[0]; }

void ripple_method_card(CardFile& cards, bool transport) {
  const std::string w = read_word(cards);
  int m = 0;
  // These numbers are the ones fric_roughness_update switches on. 1, 2 and 4 each select a ripple
  // formula; 3 falls to its default branch, where the stored ripple dimensions stand.
  if (w == "SOULSBY") m = 1;
  else if (w == "RAUDKIVI") m = 2;
  else if (w == "SOULSBY_WHITEHOUSE" || w == "SOULSBY-WHITEHOUSE") m = transport ? 2 : 4;
  else if (!transport && w == "VAN_RIJN") m = 3;
  if (m == 0) diag_print_error("Invalid wave ripple method", "  Value: " + w, card_line_ref(cards));
  // The transport-roughness card sets the ripple method too: the last of the two cards decides.
  fric.settings.ripple_method = m;
}

// "name.ext" of a file name.
std::string file_name_only(const std::string& file) {
  // The folder is dropped, and the dot is put back between the two remaining parts: "in/rough.dat"
  // is shown as "rough.dat".
  std::string folder, base, ext;
  fileparts(file, folder, base, ext);
  return base + "." + ext;
}

}  // namespace

void fric_default() {
  // The fresh Settings object covers the members no plain card sets, such as rough_type. The table
  // defaults go on top, so for a plain card the value in its row wins over the member's own
  // initialiser.
  fric.settings = S();
  card_rows_default(kPlainCards, fric.settings);
}

std::vector<CardDoc> fric_card_reference() {
  // Built from the same two tables the reader searches, so the reference follows when a row is
  // added or changed.
  return card_reference(kPlainCards, kSpecialCards);
}

void fric_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  // Trailing blanks are trimmed because names are matched against the table text. An unknown name
  // clears found and leaves both the settings and the rest of the card untouched.
  const auto ref = card_find<kPlainCards, kSpecialCards>(rtrim(card_name));
  if (!ref) {
    found = false;
    return;
  }
  S& s = fric.settings;
  if (ref.plain) {
    card_row_read(cards, *ref.plain, rtrim(card_name), s);
    return;
  }
  const FricCard c = ref.special->card;
  switch (c.kind) {
    case Card::RoughnessMethod: {
      const std::string w = read_word(cards);
      if (w == "DYNAMIC" || w == "AUTOMATIC") s.rough_type = kRoughDynamic;
      else if (w == "COEFFICIENT" || w == "FRICTION_COEFFICIENT") s.rough_type = kRoughDrag;
      else if (w == "MANNINGS") s.rough_type = kRoughManning;
      else if (w == "ROUGHNESS" || w == "ROUGHNESS_HEIGHT" || w == "HEIGHT") s.rough_type = kRoughHeight;
      else if (w == "LINEAR_FRICTION_COEFFICIENT") s.rough_type = kRoughLinear;
      else diag_print_error("Invalid bottom roughness method", "  Value: " + w, card_line_ref(cards));
      break;
    }
    case Card::RippleMethod:
      ripple_method_card(cards, false);
      break;
    case Card::TransportRoughnessMethod:
      ripple_method_card(cards, true);
      break;
    case Card::Dataset:
      card_read_dataset(cards, grid.settings.file, run.flow_path, s.dset_file, s.dset_path);
      // Type and source are set together, so a dataset card replaces an earlier constant and the
      // reverse: the last such card decides. const_value keeps its old number, but const_on tells
      // readers to ignore it.
      s.rough_type = c.type;
      s.const_on = false;
      break;
    case Card::Constant:
      card_read_number(cards, s.const_value);
      // A friction coefficient is not negative; Manning's n stays below 1, far above the
      // roughest natural bed, so that a slip of the exponent does not stop the flow.
      card_check_range(cards, rtrim(card_name), s.const_value,
                       CardRange{0.0f, c.type == kRoughManning ? 1.0f : 3.4028235e38f});
      s.rough_type = c.type;
      // A drag constant of 0 gives kRoughDrag, const_on and a value of +0, which is the
      // combination zero_drag_input tests for to skip most of the stress work.
      s.const_on = true;
      break;
    case Card::RoughnessConstant: {
      int status = 0;
      card_read_real(cards, "m", "m", s.const_value, status);
      card_check_range(cards, rtrim(card_name), s.const_value, CardRange{0.0f}, "m");
      // The value is kept in metres; fric_print relies on that when it multiplies by 1000 to show
      // millimetres.
      s.rough_type = c.type;
      s.const_on = true;
      break;
    }
    case Card::BedFrictionCoef: {
      // Only the five roughness inputs exist; any other number would leave the bed without
      // friction.
      int t = 0;
      card_read_number(cards, t);
      if (t < kRoughDynamic || t > kRoughLinear)
        diag_print_error("Invalid bottom friction input: " + std::to_string(t), "  Allowed values are 0 to 4",
                         card_line_ref(cards));
      s.rough_type = t;
      break;
    }
    case Card::FrictionInput: {
      const std::string w = read_word(cards);
      // The matching index is itself the roughness number: MANNING_COEF is entry 2, so rough_type
      // becomes 2. A word that matches no entry leaves the earlier choice standing.
      for (int i = 0; i < 4; ++i)
        if (w == fric_input_names[i]) s.rough_type = i;
      break;
    }
    case Card::WaveCurrentStress: {
      const std::string w = read_word(cards);
      // Starts at 1 so that an empty word cannot match the blank entry 0 and select model 0.
      for (int i = 1; i <= 7; ++i)
        if (w == fric_wc_names[i]) s.wc_model = i;
      break;
    }
  }
}

void fric_print() {
  const S& s = fric.settings;
  // Label, number format and value come from the card's table row, so a changed row changes the
  // summary with it.
  const auto summary = [&](std::string_view card) { return card_rows_summary<kPlainCards>(card, s); };
  std::vector<std::string> l;
  l.emplace_back("  Bottom and Wall Friction");
  auto dataset_lines = [&](const char* file_label, const char* path_label) {
    l.push_back(std::string(file_label) + " " + file_name_only(s.dset_file));
    l.push_back(std::string(path_label) + " " + s.dset_path);
  };
  // const_on decides between the value and the file with its path. A constant roughness height of
  // 0.002 m is printed as 2.000 mm.
  switch (s.rough_type) {
    case kRoughDynamic:
      l.emplace_back("    Dynamic bottom friction:    ON");
      l.emplace_back("    Wave-ripple method:         VAN_RIJN");
      l.emplace_back("    Current-ripple method:      SOULSBY");
      l.emplace_back("    Roughness scaling factors: ");
      for (std::string_view card : {"RIPPLE_ROUGHNESS_SCALE_FACTOR", "DUNE_ROUGHNESS_SCALE_FACTOR",
                                    "GRAIN_ROUGHNESS_SCALE_FACTOR", "TRANSPORT_ROUGHNESS_SCALE_FACTOR"})
        l.push_back(summary(card));
      break;
    case kRoughDrag:
      if (s.const_on) l.push_back("    Constant Friction Coeff    " + fmt_f(s.const_value, 6, 3) + " ");
      else dataset_lines("    Friction Coeff File:       ", "    Friction Coeff Path:       ");
      break;
    case kRoughManning:
      if (s.const_on) l.push_back("    Constant Mannings N:       " + fmt_f(s.const_value, 6, 3) + " ");
      else dataset_lines("    Mannings N File:           ", "    Mannings N Path:           ");
      break;
    case kRoughHeight:
      if (s.const_on) l.push_back("    Constant Roughness Height: " + fmt_f(s.const_value * 1000.0f, 6, 3) + " mm");
      else dataset_lines("    Roughness Height File:     ", "    Roughness Height Path:     ");
      break;
    case kRoughLinear:
      // A linear coefficient from a dataset stops fric_init, so only the constant reaches here.
      l.push_back("    Constant Linear Friction Coeff: " + fmt_f(s.const_value, 6, 3) + " ");
      break;
    default:
      break;
  }
  l.push_back(summary("USE_WALL_FRICTION"));
  // The factor is listed only while wall friction is on, as it has no meaning otherwise.
  if (s.wall_on) l.push_back(summary("WALL_FRICTION_FACTOR"));
  l.push_back(summary("BED_SLOPE_FRICTION_FACTOR"));
  if (run_with_waves(run.run_mode)) {
    // Keeps the index inside the eight names: a wc_model of 9 becomes 0 and prints a blank name
    // instead of reading past the array.
    const int m = s.wc_model >= 1 && s.wc_model <= 7 ? s.wc_model : 0;
    l.push_back("    Wave-Current Mean Bottom Shear Stress Model: " + pad(fric_wc_names[m], 32));
    // Only the QUAD model takes wave_coef in its stress formula, so the coefficient is left out
    // for the others.
    if (s.wc_model == kWcQuad) l.push_back(summary("WAVE_BOTTOM_FRICTION_COEFFICIENT"));
  }
  if (s.wave_on) l.push_back(summary("FLOW_BBL_STREAMING"));
  // The lines are collected first and handed over in one call, so the summary goes out as a single
  // block.
  diag_write_block(l);
}

}  // namespace tav
