#include "coupling/steer.hpp"

#include <algorithm>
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

namespace tav {

SteerVars steer;

namespace {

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

// A count after the card name.
void card_count(CardFile& cards, int& v) {
  std::string line = card_reread_line(cards);
  ListReader r(line);
  r.skip()(v);
  if (r.status() == kReadEnd) bad_card(line, "  Missing Card Value");
  if (!r.ok()) bad_card(line, "  Value must be a whole number");
}

// A switch read from the card's own line: without a value it warns and keeps the switch, and
// the card on the next line is still offered to the steering reader.
void own_line_on_off(CardFile& cards, bool& flag) {
  CardFile own;
  own.open_text(card_reread_line(cards), cards.name());
  std::string skip;
  own.read_line(skip);
  int status = 0;
  card_read_on_off(own, flag, status);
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
real read_real(CardFile& cards, const std::string& card, std::string_view default_unit,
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

using S = SteerVars;

constexpr CardReaders kSteerReaders = [] {
  CardReaders r = kCardReaders;
  r.count = card_count;
  r.on_off = own_line_on_off;
  return r;
}();

// Steering cards that set one value. The wave fields are smoothed by 0 to 10 passes.
constexpr CardRange kSmoothPasses{0.0f, 10.0f};
constexpr CardRow<S> kSteerRows[] = {
    // The waves are recomputed every interval: a steering step must advance time.
    card_real({"STEERING_INTERVAL"}, &S::steer_interval, -1.0f).in("time", "hrs", "sec").within(kCardPositive)
        .sets(&S::steer_on, true).says("time between two wave runs (-1: not given)"),
    card_switch({"TEMPORAL_WAVE_INTERPOLATION"}, &S::steer_temporal_interp, true)
        .says("wave fields interpolated in time between two wave runs"),
    card_int({"WAVE_BREAKING_SMOOTHING_ITERATIONS", "WAVE_BREAKING_SMOOTHING_ITER", "WAVE_BREAKING_SMOOTH_ITER"},
             &S::steer_smooth_brk, 3)
        .clamped(kSmoothPasses).says("smoothing passes of the breaking index"),
    card_int({"WAVE_DISSIPATION_SMOOTHING_ITERATIONS", "WAVE_DISSIPATION_SMOOTHING_ITER",
              "WAVE_DISSIPATION_SMOOTH_ITER"},
             &S::steer_smooth_diss, 3)
        .clamped(kSmoothPasses).says("smoothing passes of the wave dissipation"),
    card_int({"WAVE_STRESSES_SMOOTHING_ITERATIONS", "WAVE_STRESS_SMOOTHING_ITERATIONS", "WAVE_STRESSES_SMOOTHING_ITER",
              "WAVE_STRESSES_SMOOTH_ITER", "WAVE_STRESS_SMOOTH_ITER"},
             &S::steer_smooth_str, 1)
        .clamped(kSmoothPasses).says("smoothing passes of the wave forcing"),
    card_int({"WAVE_PERIOD_SMOOTHING_ITERATIONS", "WAVE_PERIOD_SMOOTHING_ITER", "WAVE_PERIOD_SMOOTH_ITER"},
             &S::steer_smooth_per, 4)
        .clamped(kSmoothPasses).says("smoothing passes of the wave period"),
};

// Steering cards read by code.
enum class SteerCard { SimFile, Wse, Vel, Zb, F2wExtrap, W2fExtrap, Rstress, Height, Period, Direction, Diss };

constexpr CardSpecial<SteerCard> kSteerSpecials[] = {
    {{"TAV-WAVE_SIM_FILE", "TAV_WAVE_SIM_FILE", "TAVWAVE_SIM_FILE", "WAVE_SIM_FILE"}, SteerCard::SimFile,
     "the wave model's .sim file (turns steering on)"},
    {{"WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_LEVEL", "FLOW_TO_WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_ELEVATION",
      "FLOW_TO_WAVE_WATER_ELEVATION"},
     SteerCard::Wse, "water level given to the waves: a word beginning N or 0 none, L or 1 the flow level, 3 or with _ as its "
     "sixth letter the flow level with the tide change, any other the boundary tide"},
    {{"WAVE_CURRENT_VELOCITY", "FLOW-TO-WAVE_CURRENT_VELOCITY", "FLOW_TO_WAVE_CURRENT_VELOCITY"}, SteerCard::Vel,
     "currents given to the waves: a word beginning N or 0 none, any other the flow velocities"},
    {{"WAVE_BED_ELEVATION", "FLOW-TO-WAVE_BED_ELEVATION", "FLOW_TO_WAVE_BED_ELEVATION", "WAVE_WATER_DEPTH",
      "FLOW-TO-WAVE_WATER_DEPTH", "FLOW_TO_WAVE_WATER_DEPTH", "FLOW_TO_WAVE_DEPTH"},
     SteerCard::Zb, "bed given to the waves by the first letter of its word: N (0), L (1), C (2) or I (3)"},
    {{"FLOW_EXTRAPOLATION_DISTANCE", "FLOW_TO_WAVE_EXTRAPOLATION_DISTANCE", "FLOW-TO-WAVE_EXTRAPOLATION_DISTANCE"},
     SteerCard::F2wExtrap, "flow-to-wave extrapolation distance [m], 0 or more"},
    {{"WAVE_EXTRAPOLATION_DISTANCE", "WAVE_TO_FLOW_EXTRAPOLATION_DISTANCE", "WAVE-TO-FLOW_EXTRAPOLATION_DISTANCE"},
     SteerCard::W2fExtrap, "wave-to-flow extrapolation distance [m], 0 or more"},
    {{"WAVE_RSTRESS_DATASET"}, SteerCard::Rstress, "file and path of a wave stress dataset (waves from datasets)"},
    {{"WAVE_HEIGHT_DATASET"}, SteerCard::Height, "file and path of a wave height dataset"},
    {{"WAVE_PERIOD_DATASET"}, SteerCard::Period, "file and path of a wave period dataset"},
    {{"WAVE_DIRECTION_DATASET"}, SteerCard::Direction, "file and path of a wave direction dataset"},
    {{"WAVE_DISS_DATASET"}, SteerCard::Diss, "file and path of a wave dissipation dataset"},
};

const CardSpecial<SteerCard>* find_special(std::string_view card) { return card_find<kSteerSpecials>(card); }

}  // namespace

void steer_default() {
  steer = SteerVars{};
  card_rows_default(kSteerRows, steer);
  run.run_mode = kRunCoupled;
  run.flow_on = false;
  run.flow_path.clear();
}

void steer_cards(CardFile& cards, const std::string& card_text) {
  const std::string card = rtrim(card_text);
  if (card_rows_take<kSteerRows>(cards, card, steer, kSteerReaders)) return;
  const CardSpecial<SteerCard>* c = find_special(card);
  if (!c) return;
  switch (c->card) {
    case SteerCard::SimFile: {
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
      break;
    }
    case SteerCard::Wse:
      steer.steer_wse_mode = wse_mode(card_word(cards, 100));
      break;
    case SteerCard::Vel:
      steer.steer_vel_mode = vel_mode(card_word(cards, 100));
      break;
    case SteerCard::Zb:
      steer.steer_zb_mode = zb_mode(card_word(cards, 100), steer.steer_zb_mode);
      break;
    case SteerCard::F2wExtrap:
      steer.steer_f2w_extrap = read_real(cards, card, "m", "m", kCardNonNegative);
      steer.steer_f2w_extrap_mode = 1;
      break;
    case SteerCard::W2fExtrap:
      steer.steer_w2f_extrap = read_real(cards, card, "m", "m", kCardNonNegative);
      steer.steer_w2f_extrap_mode = 1;
      break;
    case SteerCard::Rstress:
      steer.steer_rstress_dset = card_dataset_path(cards);
      break;
    case SteerCard::Height:
      steer.steer_whgt_dset = card_dataset_path(cards);
      break;
    case SteerCard::Period:
      steer.steer_wper_dset = card_dataset_path(cards);
      break;
    case SteerCard::Direction:
      steer.steer_wdir_dset = card_dataset_path(cards);
      break;
    case SteerCard::Diss:
      steer.steer_wdiss_dset = card_dataset_path(cards);
      break;
  }
}

bool steer_is_card(const std::string& card_text) {
  const std::string card = rtrim(card_text);
  return card_find<kSteerRows>(card) || find_special(card);
}

std::vector<CardDoc> steer_card_reference() {
  return card_reference(kSteerRows, kSteerSpecials);
}

}  // namespace tav
