#include "coupling/steer.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

SteerVars steer;

void steer_default() {
  steer = SteerVars{};
  run.run_mode = kRunCoupled;
  run.flow_on = false;
  run.flow_path.clear();
}

namespace {

// Accepted spellings of each steering card. A card name matches a spelling only as a whole word.
constexpr std::array<std::string_view, 4> kSimFile{"TAV-WAVE_SIM_FILE", "TAV_WAVE_SIM_FILE", "TAVWAVE_SIM_FILE",
                                                   "WAVE_SIM_FILE"};
constexpr std::array<std::string_view, 1> kInterval{"STEERING_INTERVAL"};
constexpr std::array<std::string_view, 1> kTemporal{"TEMPORAL_WAVE_INTERPOLATION"};
constexpr std::array<std::string_view, 5> kWse{"WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_LEVEL",
                                               "FLOW_TO_WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_ELEVATION",
                                               "FLOW_TO_WAVE_WATER_ELEVATION"};
constexpr std::array<std::string_view, 3> kVel{"WAVE_CURRENT_VELOCITY", "FLOW-TO-WAVE_CURRENT_VELOCITY",
                                               "FLOW_TO_WAVE_CURRENT_VELOCITY"};
constexpr std::array<std::string_view, 7> kZb{"WAVE_BED_ELEVATION",       "FLOW-TO-WAVE_BED_ELEVATION",
                                              "FLOW_TO_WAVE_BED_ELEVATION", "WAVE_WATER_DEPTH",
                                              "FLOW-TO-WAVE_WATER_DEPTH",   "FLOW_TO_WAVE_WATER_DEPTH",
                                              "FLOW_TO_WAVE_DEPTH"};
constexpr std::array<std::string_view, 3> kF2wExtrap{"FLOW_EXTRAPOLATION_DISTANCE",
                                                     "FLOW_TO_WAVE_EXTRAPOLATION_DISTANCE",
                                                     "FLOW-TO-WAVE_EXTRAPOLATION_DISTANCE"};
constexpr std::array<std::string_view, 3> kW2fExtrap{"WAVE_EXTRAPOLATION_DISTANCE",
                                                     "WAVE_TO_FLOW_EXTRAPOLATION_DISTANCE",
                                                     "WAVE-TO-FLOW_EXTRAPOLATION_DISTANCE"};
constexpr std::array<std::string_view, 3> kSmoothBrk{"WAVE_BREAKING_SMOOTHING_ITERATIONS",
                                                     "WAVE_BREAKING_SMOOTHING_ITER", "WAVE_BREAKING_SMOOTH_ITER"};
constexpr std::array<std::string_view, 3> kSmoothDiss{"WAVE_DISSIPATION_SMOOTHING_ITERATIONS",
                                                      "WAVE_DISSIPATION_SMOOTHING_ITER",
                                                      "WAVE_DISSIPATION_SMOOTH_ITER"};
constexpr std::array<std::string_view, 5> kSmoothStr{"WAVE_STRESSES_SMOOTHING_ITERATIONS",
                                                     "WAVE_STRESS_SMOOTHING_ITERATIONS",
                                                     "WAVE_STRESSES_SMOOTHING_ITER", "WAVE_STRESSES_SMOOTH_ITER",
                                                     "WAVE_STRESS_SMOOTH_ITER"};
constexpr std::array<std::string_view, 3> kSmoothPer{"WAVE_PERIOD_SMOOTHING_ITERATIONS",
                                                     "WAVE_PERIOD_SMOOTHING_ITER", "WAVE_PERIOD_SMOOTH_ITER"};

template <std::size_t N>
bool is_one_of(std::string_view card, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), card) != names.end();
}

[[noreturn]] void bad_card(const std::string& line, const char* why) {
  diag_print_error("Invalid Card Specification: ", rtrim(line), why);
}

// Steering values are read from the card's own line only: a card that lacks a value stops the
// run naming the line, rather than taking its value from the next line.

// One word after the card name.
std::string card_word(CardFile& cards, std::size_t maxlen) {
  std::string line = card_reread_line(cards);
  std::string word;
  ListReader r(line);
  r.skip().text(word, maxlen);
  if (!r.ok()) bad_card(line, "  Missing Card Value");
  return word;
}

// A smoothing count after the card name, limited to 0..10 passes.
int card_count(CardFile& cards) {
  std::string line = card_reread_line(cards);
  int v = 0;
  ListReader r(line);
  r.skip()(v);
  if (r.status() == kReadEnd) bad_card(line, "  Missing Card Value");
  if (!r.ok()) bad_card(line, "  Value must be a whole number");
  return std::clamp(v, 0, 10);
}

// A wave dataset card: a file word, which is not kept (the wave datasets are read from the grid
// file), and the path of the dataset inside that file.
std::string card_dataset_path(CardFile& cards) {
  std::string line = card_reread_line(cards);
  std::string file, path;
  ListReader r(line);
  r.skip().text(file, 100).text(path, 200);
  if (!r.ok()) bad_card(line, "  Missing Card Value");
  run.run_mode = kRunCoupledDatasets;
  steer.steer_on = true;
  return path;
}

// A value with its unit; one outside `range` stops the run naming the card.
real card_real(CardFile& cards, const std::string& card, std::string_view default_unit,
               std::string_view internal_unit, const CardRange& range) {
  real v = 0;
  int status = 0;
  card_read_real(cards, default_unit, internal_unit, v, status);
  card_check_range(cards, card, v, range, internal_unit);
  return v;
}

// Water-level method from its word: 0/N/n none, 1/L the flow level, 3 the flow level with the
// tide change; otherwise a word with "_" in its sixth place (as in "WATER_LEVEL_AND_TIDE") means
// 3 and any other the boundary tide, 2.
int wse_mode(const std::string& w) {
  char c = w.empty() ? ' ' : w[0];
  char c6 = w.size() >= 6 ? w[5] : ' ';
  if (c == '0' || c == 'N' || c == 'n') return 0;
  if (c == '1' || c == 'L') return 1;
  if (c == '3') return 3;
  return c6 == '_' ? 3 : 2;
}

int vel_mode(const std::string& w) {
  char c = w.empty() ? ' ' : w[0];
  return (c == '0' || c == 'N' || c == 'n') ? 0 : 1;
}

// Bed method from its word; a word that names none leaves the method as it was.
int zb_mode(const std::string& w, int current) {
  char c = w.empty() ? ' ' : w[0];
  switch (c) {
    case '0': case 'N': case 'n': return 0;
    case '1': case 'L': case 'l': return 1;
    case '2': case 'C': case 'c': return 2;
    case '3': case 'I': case 'i': return 3;
    default: return current;
  }
}

}  // namespace

void steer_cards(CardFile& cards, const std::string& card_text) {
  const std::string card = rtrim(card_text);
  if (is_one_of(card, kSimFile)) {
    std::string name = card_word(cards, std::string::npos);
    std::string folder, base, ext;
    fileparts(name, folder, base, ext);
    // The simulation file lies beside the card file that names it (a blank folder is filled in
    // with the card file's folder once the command line is read).
    steer.wave_path = file_beside(run.flow_path, folder);
    steer.steer_sim_file = base;
    steer.wave_sim_name = rtrim(base) + ".sim";
    steer.steer_on = true;
    run.run_mode = kRunCoupled;
  } else if (is_one_of(card, kInterval)) {
    // The waves are recomputed every interval: a steering step must advance time.
    steer.steer_interval = card_real(cards, card, "hrs", "sec", kCardPositive);
    steer.steer_on = true;
  } else if (is_one_of(card, kTemporal)) {
    // The switch is read from its own line: without a value it warns and keeps the switch, and
    // the card on the next line is still offered to the steering reader.
    CardFile own;
    own.open_text(card_reread_line(cards), cards.name());
    std::string skip;
    own.read_line(skip);
    int status = 0;
    card_read_on_off(own, steer.steer_temporal_interp, status);
  } else if (is_one_of(card, kWse)) {
    steer.steer_wse_mode = wse_mode(card_word(cards, 100));
  } else if (is_one_of(card, kVel)) {
    steer.steer_vel_mode = vel_mode(card_word(cards, 100));
  } else if (is_one_of(card, kZb)) {
    steer.steer_zb_mode = zb_mode(card_word(cards, 100), steer.steer_zb_mode);
  } else if (is_one_of(card, kF2wExtrap)) {
    steer.steer_f2w_extrap = card_real(cards, card, "m", "m", kCardNonNegative);
    steer.steer_f2w_extrap_mode = 1;
  } else if (is_one_of(card, kW2fExtrap)) {
    steer.steer_w2f_extrap = card_real(cards, card, "m", "m", kCardNonNegative);
    steer.steer_w2f_extrap_mode = 1;
  } else if (card == "WAVE_RSTRESS_DATASET") {
    steer.steer_rstress_dset = card_dataset_path(cards);
  } else if (card == "WAVE_HEIGHT_DATASET") {
    steer.steer_whgt_dset = card_dataset_path(cards);
  } else if (card == "WAVE_PERIOD_DATASET") {
    steer.steer_wper_dset = card_dataset_path(cards);
  } else if (card == "WAVE_DIRECTION_DATASET") {
    steer.steer_wdir_dset = card_dataset_path(cards);
  } else if (card == "WAVE_DISS_DATASET") {
    steer.steer_wdiss_dset = card_dataset_path(cards);
  } else if (is_one_of(card, kSmoothBrk)) {
    steer.steer_smooth_brk = card_count(cards);
  } else if (is_one_of(card, kSmoothDiss)) {
    steer.steer_smooth_diss = card_count(cards);
  } else if (is_one_of(card, kSmoothStr)) {
    steer.steer_smooth_str = card_count(cards);
  } else if (is_one_of(card, kSmoothPer)) {
    steer.steer_smooth_per = card_count(cards);
  }
}

bool steer_is_card(const std::string& card_text) {
  const std::string card = rtrim(card_text);
  return is_one_of(card, kSimFile) || is_one_of(card, kInterval) || is_one_of(card, kTemporal) ||
         is_one_of(card, kWse) || is_one_of(card, kVel) || is_one_of(card, kZb) || is_one_of(card, kF2wExtrap) ||
         is_one_of(card, kW2fExtrap) || card == "WAVE_RSTRESS_DATASET" || card == "WAVE_HEIGHT_DATASET" ||
         card == "WAVE_PERIOD_DATASET" || card == "WAVE_DIRECTION_DATASET" || card == "WAVE_DISS_DATASET" ||
         is_one_of(card, kSmoothBrk) || is_one_of(card, kSmoothDiss) || is_one_of(card, kSmoothStr) ||
         is_one_of(card, kSmoothPer);
}

CardNames steer_card_names() {
  CardNames n;
  card_names_add(n, kSimFile);
  card_names_add(n, kInterval);
  card_names_add(n, kTemporal);
  card_names_add(n, kWse);
  card_names_add(n, kVel);
  card_names_add(n, kZb);
  card_names_add(n, kF2wExtrap);
  card_names_add(n, kW2fExtrap);
  card_names_add(n, kSmoothBrk);
  card_names_add(n, kSmoothDiss);
  card_names_add(n, kSmoothStr);
  card_names_add(n, kSmoothPer);
  card_names_add_words(n, "WAVE_RSTRESS_DATASET WAVE_HEIGHT_DATASET WAVE_PERIOD_DATASET WAVE_DIRECTION_DATASET "
                          "WAVE_DISS_DATASET");
  return n;
}

}  // namespace tav
