// Friction module: instance, defaults, card reader and settings summary.
#include <array>
#include <string_view>
#include <unordered_map>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

FricVars fric;

const char* const fric_input_names[4] = {"DYNAMIC", "DRAG_COEF", "MANNING_COEF", "ROUGHNESS_HEIGHT"};
const char* const fric_wc_names[8] = {"", "QUAD", "DATA2", "DATA13", "HT91", "F84", "DSK88", "GM79"};

namespace {

using S = FricVars::Settings;

// A card that stores one plain value (number or ON/OFF) in one setting.
struct PlainCard {
  std::array<std::string_view, 4> names;
  real S::*r = nullptr;
  bool S::*b = nullptr;
  real dflt = 0;
};

const PlainCard kPlainCards[] = {
    {{"USE_WALL_FRICTION_TERMS", "USE_WALL_FRICTION"}, nullptr, &S::wall_on, 1},
    {{"WALL_FRICTION_FACTOR"}, &S::wall_factor, nullptr, 1.0f},
    {{"RIPPLE_ROUGHNESS_SCALE_FACTOR", "RIPPLE_ROUGHNESS_SCALING_FACTOR", "RIPPLE_ROUGH_SCALE_FACTOR"}, &S::ripple_scale, nullptr, 1.0f},
    {{"DUNE_ROUGHNESS_SCALE_FACTOR", "DUEN_ROUGHNESS_SCALING_FACTOR", "DUNE_ROUGH_SCALE_FACTOR"}, &S::dune_scale, nullptr, 1.0f},
    {{"GRAIN_ROUGHNESS_SCALE_FACTOR", "GRAIN_ROUGHNESS_SCALING_FACTOR", "GRAIN_ROUGH_SCALE_FACTOR"}, &S::grain_scale, nullptr, 1.0f},
    {{"TRANSPORT_ROUGHNESS_SCALE_FACTOR", "TRANSPORT_ROUGHNESS_SCALING_FACTOR"}, &S::transp_scale, nullptr, 1.0f},
    {{"FLOW_BBL_STREAMING"}, nullptr, &S::wave_on, 0},
    {{"WAVE_BOTTOM_FRICTION_COEFFICIENT", "WAVE_BOTTOM_FRICTION_COEF"}, &S::wave_coef, nullptr, 0.65f},
    {{"BED_SLOPE_FRICTION_FACTOR", "BEDSLOPE_FRICTION_FACTOR"}, nullptr, &S::bedslope_on, 0},
};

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

// Cards beyond a plain value; `type` is the roughness input that a dataset or constant card selects.
struct SpecialCard {
  std::string_view name;
  Card card;
  int type = 0;
};

constexpr SpecialCard kSpecialCards[] = {
    {"BOTTOM_ROUGHNESS_METHOD", Card::RoughnessMethod},
    {"RIPPPLE_METHOD", Card::RippleMethod},
    {"TRANSPORT_ROUGHNESS_METHOD", Card::TransportRoughnessMethod},
    {"MANNINGS_N_DATASET", Card::Dataset, kRoughManning},
    {"MANNING_N_DATASET", Card::Dataset, kRoughManning},
    {"MANNINGS_DATASET", Card::Dataset, kRoughManning},
    {"MANNNING_DATASET", Card::Dataset, kRoughManning},
    {"MANNINGS_N_CONSTANT", Card::Constant, kRoughManning},
    {"MANNINGS_N_VALUE", Card::Constant, kRoughManning},
    {"BOTTOM_FRICTION_COEF_DATASET", Card::Dataset, kRoughDrag},
    {"BOTTOM_FRICTION_DATASET", Card::Dataset, kRoughDrag},
    {"FRICTION_COEFFICIENT_DATASET", Card::Dataset, kRoughDrag},
    {"BOTTOM_FRICTION_COEF_CONSTANT", Card::Constant, kRoughDrag},
    {"BOTTOM_FRICTION_CONSTANT", Card::Constant, kRoughDrag},
    {"FRICTION_COEFFICIENT_CONSTANT", Card::Constant, kRoughDrag},
    {"BOTTOM_FRICTION_COEF_VALUE", Card::Constant, kRoughDrag},
    {"BOTTOM_FRICTION_VALUE", Card::Constant, kRoughDrag},
    {"FRICTION_COEFFICIENT_VALUE", Card::Constant, kRoughDrag},
    {"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT", Card::Constant, kRoughLinear},
    {"LINEAR_FRICTION_COEF_CONSTANT", Card::Constant, kRoughLinear},
    {"ROUGHNESS_HEIGHT_DATASET", Card::Dataset, kRoughHeight},
    {"ROUGHNESS_DATASET", Card::Dataset, kRoughHeight},
    {"ROUGHNESS_HEIGHT_CONSTANT", Card::RoughnessConstant, kRoughHeight},
    {"ROUGHNESS_CONSTANT", Card::RoughnessConstant, kRoughHeight},
    {"ROUGHNESS_HEIGHT_VALUE", Card::RoughnessConstant, kRoughHeight},
    {"ROUGHNESS_VALUE", Card::RoughnessConstant, kRoughHeight},
    {"BED_FRICTION_COEF", Card::BedFrictionCoef},
    {"BOTTOM_FRICTION_INPUT", Card::FrictionInput},
    {"WAVE-CURRENT_MEAN_STRESS", Card::WaveCurrentStress},
    {"WAVE_CURRENT_MEAN_STRESS", Card::WaveCurrentStress},
};

struct CardRef {
  const PlainCard* plain = nullptr;
  const SpecialCard* special = nullptr;
};

const std::unordered_map<std::string_view, CardRef>& card_table() {
  static const std::unordered_map<std::string_view, CardRef> table = [] {
    std::unordered_map<std::string_view, CardRef> t;
    for (const PlainCard& c : kPlainCards)
      for (std::string_view n : c.names)
        if (!n.empty()) t.emplace(n, CardRef{&c, nullptr});
    for (const SpecialCard& c : kSpecialCards) t.emplace(c.name, CardRef{nullptr, &c});
    return t;
  }();
  return table;
}

std::string read_word(CardFile& cards, std::size_t maxlen = 37) { return card_read_words(cards, 1, maxlen)[0]; }

void ripple_method_card(CardFile& cards, bool transport) {
  const std::string w = read_word(cards);
  int m = 0;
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
  std::string folder, base, ext;
  fileparts(file, folder, base, ext);
  return base + "." + ext;
}

}  // namespace

void fric_default() {
  S& s = fric.settings;
  s = S();
  for (const PlainCard& c : kPlainCards) {
    if (c.r) s.*c.r = c.dflt;
    else s.*c.b = c.dflt != 0.0f;
  }
}

void fric_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const auto& table = card_table();
  const auto it = table.find(rtrim(card_name));
  if (it == table.end()) {
    found = false;
    return;
  }
  S& s = fric.settings;
  if (const PlainCard* p = it->second.plain) {
    if (p->b) {
      int status = 0;
      card_read_on_off(cards, s.*p->b, status);
    } else {
      card_read_number(cards, s.*p->r);
    }
    return;
  }
  const SpecialCard& c = *it->second.special;
  switch (c.card) {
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
      s.const_on = true;
      break;
    case Card::RoughnessConstant: {
      int status = 0;
      card_read_real(cards, "m", "m", s.const_value, status);
      card_check_range(cards, rtrim(card_name), s.const_value, CardRange{0.0f}, "m");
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
      for (int i = 0; i < 4; ++i)
        if (w == fric_input_names[i]) s.rough_type = i;
      break;
    }
    case Card::WaveCurrentStress: {
      const std::string w = read_word(cards);
      for (int i = 1; i <= 7; ++i)
        if (w == fric_wc_names[i]) s.wc_model = i;
      break;
    }
  }
}

void fric_print() {
  const S& s = fric.settings;
  std::vector<std::string> l;
  l.emplace_back("  Bottom and Wall Friction");
  auto dataset_lines = [&](const char* file_label, const char* path_label) {
    l.push_back(std::string(file_label) + " " + file_name_only(s.dset_file));
    l.push_back(std::string(path_label) + " " + s.dset_path);
  };
  switch (s.rough_type) {
    case kRoughDynamic:
      l.emplace_back("    Dynamic bottom friction:    ON");
      l.emplace_back("    Wave-ripple method:         VAN_RIJN");
      l.emplace_back("    Current-ripple method:      SOULSBY");
      l.emplace_back("    Roughness scaling factors: ");
      l.push_back("      Ripple:                  " + fmt_f(s.ripple_scale, 8, 5));
      l.push_back("      Dune:                    " + fmt_f(s.dune_scale, 8, 5));
      l.push_back("      Grain:                   " + fmt_f(s.grain_scale, 8, 5));
      l.push_back("      Transport:               " + fmt_f(s.transp_scale, 8, 5));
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
  if (s.wall_on) {
    l.emplace_back("    Wall Friction:              ON");
    l.push_back("    Wall Friction Factor:       " + fmt_f(s.wall_factor, 6, 3));
  } else {
    l.emplace_back("    Wall Friction:              OFF");
  }
  l.emplace_back(s.bedslope_on ? "    Bed-slope Friction Factor:  ON" : "    Bed-slope Friction Factor:  OFF");
  if (run_with_waves(run.run_mode)) {
    const int m = s.wc_model >= 1 && s.wc_model <= 7 ? s.wc_model : 0;
    l.push_back("    Wave-Current Mean Bottom Shear Stress Model: " + pad(fric_wc_names[m], 32));
    if (s.wc_model == kWcQuad) l.push_back("      Wave Bottom Friction Coefficient:        " + fmt_f(s.wave_coef, 6, 3));
  }
  if (s.wave_on) l.emplace_back("    Bottom boundary layer streaming: ON");
  diag_write_block(l);
}

CardNames fric_card_names() {
  CardNames n;
  card_names_add(n, kPlainCards);
  card_names_add(n, kSpecialCards);
  return n;
}

}  // namespace tav
