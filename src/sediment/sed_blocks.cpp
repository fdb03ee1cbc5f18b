// The size-class and bed-layer blocks of the card file.
#include <algorithm>
#include <functional>
#include <utility>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "sediment/sed_card_read.hpp"
#include "sediment/sed_cards.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Lines a block reads at most after its begin card, its end card included.
constexpr int kClassBlockLines = 10;
constexpr int kLayerBlockLines = 30;

// Reads the lines of a block after its begin card and hands each block card to `card`. Every
// line read counts (comments and unknown cards too; blank lines do not); the block ends after
// its end card or END, or after the last line it may read. END_PARAMETERS, the end of all cards,
// also ends it and is left for the card loop. The end of the file inside the block stops the
// run: the block was cut short, and the cards meant to follow it are missing.
void read_block(CardFile& cards, std::string_view begin_card, int max_lines, std::string_view end_card,
                const std::function<void(const std::string&)>& card) {
  const int begin_line = cards.line_number();
  int n = 0;
  std::string line;
  while (n < max_lines) {
    if (!cards.read_line(line)) card_block_unended(cards, begin_card, end_card, begin_line);
    std::string word;
    ListReader rd(line);
    rd(word, 37);
    if (word.empty()) continue;
    ++n;
    if (word[0] == '!' || word[0] == '#') continue;
    if (word == end_card || word == "END") return;
    if (word == "END_PARAMETERS") {
      cards.backspace();
      return;
    }
    card(word);
  }
}

// The method (fall velocity or critical stress) of a word whose first two letters name SOULSBY or
// WU; not given for any other word.
template <class Method>
Method soulsby_or_wu(const std::string& w) {
  if (w.compare(0, 2, "SO") == 0) return Method::kSoulsby;
  if (w.compare(0, 2, "WU") == 0) return Method::kWuWang;
  return Method::kNotGiven;
}

void class_card(CardFile& cards, const std::string& word, SedClassRec& c) {
  if (word == "NAME") {
    sed_need_value(cards);
    c.name = card_read_words(cards, 1, 100)[0];
  } else if (is_one_of(word, {"DIAMETER", "CHARACTERISTIC_DIAMETER"})) {
    c.diam = sed_read_units(cards, "mm", "mm");
    sed_check_diameter(cards, word, c.diam);
    c.diam_mode = SedDiamInput::kDiameter;
  } else if (is_one_of(word, {"DIAMETER_LIMITS", "DIAMETER_BOUNDS"})) {
    const std::string line = rtrim(card_reread_line(cards));
    std::string name;
    real lo = 0.0f, hi = 0.0f;
    ListReader rd(line);
    rd(name, 37)(lo)(hi);
    if (!rd.ok() || !rd.got()) sed_bad_card(cards, "  The card needs two diameter limits [mm]");
    card_check_range(cards, word, lo, kCardPositive, "mm");
    card_check_range(cards, word, hi, kCardPositive, "mm");
    sed_check_diameter(cards, word, lo);
    sed_check_diameter(cards, word, hi);
    c.diam_lo = lo;
    c.diam_hi = hi;
    c.diam_mode = SedDiamInput::kLimits;
  } else if (is_one_of(word, {"COREY_SHAPE_FACTOR", "SHAPE_FACTOR", "SHAPE"})) {
    c.corey = sed_read_real(cards);
    // The ratio of the shortest axis to the root of the product of the other two.
    card_check_range(cards, word, c.corey, CardRange{0.0f, 1.0f, true});
  } else if (word == "FALL_VELOCITY") {
    const SedFallMethod m = soulsby_or_wu<SedFallMethod>(sed_read_word(cards));
    if (m != SedFallMethod::kNotGiven) {
      c.fall_method = m;
    } else {
      c.fall_vel = sed_read_units(cards, "m/s", "m/s");
      card_check_range(cards, word, c.fall_vel, kCardPositive, "m/s");
      c.fall_method = SedFallMethod::kValue;
    }
  } else if (word == "FALL_VELOCITY_FORMULA") {
    c.fall_method = soulsby_or_wu<SedFallMethod>(sed_read_word(cards));
    if (c.fall_method == SedFallMethod::kNotGiven) {
      diag_print_warning("Invalid Sediment Fall Velocity Formula", "  Using SOULSBY", card_line_ref(cards));
      c.fall_method = SedFallMethod::kSoulsby;
    }
  } else if (is_one_of(word, {"SHIELDS_PARAMETER", "SHIELDS", "CRITICAL_SHIELDS", "CRITICAL_SHIELDS_PARAMETER"})) {
    c.shields_crit = sed_read_real(cards);
    card_check_range(cards, word, c.shields_crit, kCardPositive);
    c.crit_method = SedCritMethod::kShields;
  } else if (is_one_of(word, {"CRITICAL_SHEAR_FORMULA", "CRITICAL_STRESS_FORMULA"})) {
    c.crit_method = soulsby_or_wu<SedCritMethod>(sed_read_word(cards));
    if (c.crit_method == SedCritMethod::kNotGiven) {
      diag_print_warning("Invalid Sediment Critical Shear Stress Formula", "  Using SOULSBY", card_line_ref(cards));
      c.crit_method = SedCritMethod::kSoulsby;
    }
  } else if (is_one_of(word, {"CRITICAL_SHEAR_STRESS", "CRITICAL_STRESS", "CRITICAL_SHEAR"})) {
    const SedCritMethod m = soulsby_or_wu<SedCritMethod>(sed_read_word(cards));
    if (m != SedCritMethod::kNotGiven) {
      c.crit_method = m;
    } else {
      c.tau_crit = sed_read_units(cards, "Pa", "Pa");
      card_check_range(cards, word, c.tau_crit, kCardPositive, "Pa");
      c.crit_method = SedCritMethod::kShearStress;
    }
  } else {
    diag_print_warning("Invalid Card: " + word, "  Found in block: ", "    SEDIMENT_SIZE_CLASS_BEGIN",
                       card_line_ref(cards));
  }
}

// Class fractions of a bed-layer block: exactly one per size class, stored so that they add up
// to 1.
void layer_fractions(CardFile& cards, int layer, SedLayerRec& l) {
  const int nsed = sed.settings.nsed;
  const int line_number = cards.line_number();
  const std::string line = rtrim(card_reread_line(cards));
  std::string name;
  int n = 0;
  {
    ListReader rd(line);
    rd(name, 37)(n);
    if (!rd.ok() || !rd.got()) sed_bad_card(cards, "  The card needs the number of size classes and their fractions");
  }
  if (n != nsed)
    diag_print_error("Number of sediment classes is defined incorrectly", "Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
                     "  Fractions given: " + std::to_string(n) + ", size classes: " + std::to_string(nsed),
                     card_line_ref(cards, line_number));
  Array1<real> f(nsed);
  ListReader rd(line);
  rd(name, 37)(n);
  for (int k = 1; k <= nsed; ++k) {
    rd(f(k));
    if (!rd.ok() || !rd.got())
      diag_print_error("Could not read sediment size class fractions ", " for bed layer " + std::to_string(layer), line,
                       card_line_ref(cards, line_number));
  }
  real sum = 0.0f;
  for (real v : f) sum += v;
  if (!(sum > 0.0f)) sed_bad_card(cards, "  The size class fractions must add up to more than 0");
  for (real& v : f) v /= sum;
  l.frac = std::move(f);
  l.comp_mode = SedCompInput::kSizeClassFractions;
}

}  // namespace

void sed_class_block(CardFile& cards) {
  SedVars::Settings& s = sed.settings;
  ++s.nsed;
  sed_class_grow();
  SedClassRec c = s.sclass(s.nsed);
  const int begin_line = cards.line_number();
  read_block(cards, "SEDIMENT_SIZE_CLASS_BEGIN", kClassBlockLines, "SEDIMENT_SIZE_CLASS_END",
             [&](const std::string& word) { class_card(cards, word, c); });
  if (c.diam < 0.0f)
    diag_print_error("No characteristic grain size specified for sediment size class",
                     card_line_ref(cards, begin_line));
  s.sclass(s.nsed) = c;

  // Ascending diameters: selection of the smallest remaining, the first of equal ones taken.
  for (int j = 1; j < s.nsed; ++j) {
    int m = j;
    for (int k = j + 1; k <= s.nsed; ++k)
      if (s.sclass(k).diam < s.sclass(m).diam) m = k;
    if (m != j) std::swap(s.sclass(j), s.sclass(m));
  }
}

void sed_layer_block(CardFile& cards) {
  SedVars::Settings& s = sed.settings;
  int layer = ++s.nlay_in;
  if (s.nlay < layer) {
    s.nlay = layer;
    sed_layer_grow();
  }
  read_block(cards, "BED_LAYER_BEGIN", kLayerBlockLines, "BED_LAYER_END", [&](const std::string& word) {
    if (is_one_of(word, {"BED_LAYER_NUMBER", "LAYER_NUMBER", "BED_LAYER_ID", "LAYER", "LAYER_ID"})) {
      const int n = sed_read_int(cards);
      if (n < 1) sed_bad_card(cards, "  The bed layer number must be at least 1: " + std::to_string(n));
      layer = n;
      if (n > s.nlay) {
        s.nlay = n;
        sed_layer_grow();
      }
      return;
    }
    SedLayerRec& l = s.layer(layer);
    if (is_one_of(word, {"INITIAL_THICKNESS_VALUE", "INITIAL_THICKNESS", "THICKNESS_VALUE", "THICKNESS",
                         "THICKNESS_CONSTANT"})) {
      l.thick = sed_read_units(cards, "m", "m");
      card_check_range(cards, word, l.thick, kCardPositive, "m");
      l.thick_mode = SedThickInput::kConstant;
    } else if (is_one_of(word, {"INITIAL_THICKNESS_DATASET", "THICKNESS_DATASET"})) {
      sed_read_file_path(cards, l.thick_file, l.thick_path);
      l.thick_mode = SedThickInput::kLayerDataset;
    } else if (is_one_of(word, {"BED_COMPOSITION_INPUT", "COMPOSITION_INPUT", "COMPOSITION"})) {
      const std::string w = sed_read_word(cards);
      const int k = sed_keyword(w, kSedCompNames, 1, 3);
      if (k > 0)
        l.comp_mode = static_cast<SedCompInput>(k);
      else sed_word_warning(cards, word, w);
    } else if (is_one_of(word, {"SEDIMENT_STANDARD_DEVIATION", "GEOMETRIC_STANDARD_DEVIATION", "GEO_STD_DEV",
                                "STANDARD_DEVIATION", "SIGMA"})) {
      l.sigma = std::clamp(sed_read_units(cards, "mm", "mm"), 1.1f, 10.0f);
    } else if (is_one_of(word, {"SEDIMENT_SIZE_CLASS_FRACTIONS", "SIZE_CLASS_FRACTIONS", "FRACTIONS"})) {
      layer_fractions(cards, layer, l);
    } else if (is_one_of(word, {"FRACTIONS_DATASET", "SEDIMENT_FRACTIONS_DATASET"})) {
      sed_read_dataset(cards, l.frac_file, l.frac_path);
      l.comp_mode = SedCompInput::kFractionsDataset;
    } else if (word.size() >= 11 && word.compare(3, 8, "_DATASET") == 0) {
      // A percentile dataset of this layer alone (D16_DATASET, D50_DATASET, ...).
      const int slot = sed_pct_slot_of(cards, std::string_view(word).substr(1, 2));
      std::string file, path;
      sed_read_dataset(cards, file, path);
      if (rtrim(file).empty() || rtrim(path).empty()) return;
      SedPctDataset& d = l.pct[static_cast<std::size_t>(slot - 1)];
      d.file = file;
      d.path = path;
      d.given = true;
    } else {
      diag_print_warning("Invalid Card: ", "  " + word, "Found in block:", "  BED_LAYER_BEGIN", card_line_ref(cards));
    }
  });
  if (s.layer(layer).given)
    diag_print_error("Problem specify sediment bed layers", "Bed layer " + std::to_string(layer) + " already specified",
                     card_line_ref(cards));
  s.layer(layer).given = true;
}

}  // namespace tav
