#include "dredging/dredge_cards.hpp"

#include <functional>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/unitconv.hpp"
#include "dredging/dredge_text.hpp"
#include "dredging/dredge_vars.hpp"

namespace tav {

namespace {

// Lines a block reads at most after its begin card.
constexpr int kBlockLines = 20;
// Length of the card word of the operation and source blocks, and of the placement block.
constexpr std::size_t kWordLen = 37;
constexpr std::size_t kPlacementWordLen = 32;
// Length of a method word and of an operation name.
constexpr std::size_t kMethodLen = 32;
constexpr std::size_t kNameLen = 32;

DredgeOpRec& last_op() { return dredge.settings.op(dredge.settings.nops); }

// Reads the lines of a block after its begin card and hands each card word (cut to `wordlen`)
// to `card`, which returns true at the block's end card. A comment line counts towards the
// block's lines, a blank line does not. END_PARAMETERS, the end of all cards, ends the block
// and is left for the card loop. The end of the file inside the block stops the run naming the
// block (`begin`) and its end card.
void read_block(CardFile& cards, std::string_view begin, std::string_view end, std::size_t wordlen,
                const std::function<bool(const std::string&)>& card) {
  const int begin_line = cards.line_number();
  int n = 0;
  std::string line;
  while (n < kBlockLines) {
    if (!cards.read_line(line)) card_block_unended(cards, begin, end, begin_line);
    std::string word;
    ListReader rd(line);
    rd(word, wordlen);
    if (word.empty()) continue;
    ++n;
    if (word[0] == '!' || word[0] == '#') continue;
    if (word == "END_PARAMETERS") {
      cards.backspace();
      return;
    }
    if (card(word)) return;
  }
}

[[noreturn]] void missing_value(CardFile& cards) {
  diag_print_error("Invalid Card Specification: ", rtrim(card_reread_line(cards)), "  Missing Card Value",
                   card_line_ref(cards));
}

// The first n value words of the card line; a missing one (or a comment in its place) stops
// the run naming the line.
std::vector<std::string> need_words(CardFile& cards, int n, std::size_t maxlen) {
  std::vector<std::string> w = card_read_words(cards, n, maxlen);
  for (const std::string& s : w)
    if (s.empty() || s[0] == '!' || s[0] == '#') missing_value(cards);
  return w;
}

std::string method_word(CardFile& cards) {
  dredge.settings.method_word = need_words(cards, 1, kMethodLen)[0];
  return dredge.settings.method_word;
}

// The choice a method card's word names: number 1 for the first of its two words, 2 for the
// second (the words compared exactly); any other word stops the run with `message`, naming card
// and word.
template <class Choice>
Choice method_number(CardFile& cards, const char* card, std::string_view first, std::string_view second,
                     const char* message) {
  const std::string m = method_word(cards);
  if (m == first) return static_cast<Choice>(1);
  if (m == second) return static_cast<Choice>(2);
  diag_print_error(message, std::string("  ") + card + " " + m,
                   "  The word is " + std::string(first) + " or " + std::string(second), card_line_ref(cards));
}

real read_real_unit(CardFile& cards, std::string_view unit) {
  real v = 0.0f;
  int status = 0;
  card_read_real(cards, unit, unit, v, status);
  return v;
}

// A trigger value card is accepted only under a method word that begins with one of `methods`.
void check_trigger_word(CardFile& cards, std::initializer_list<std::string_view> methods) {
  const std::string& w = dredge.settings.method_word;
  for (std::string_view m : methods)
    if (w.starts_with(m)) return;
  diag_print_error("Incorrect Card entered for Trigger method: " + rtrim(w), card_line_ref(cards));
}

// TRIGGER_TIME_PERIODS n start1 end1 ... startn endn [unit]: the periods in hours.
void read_time_periods(CardFile& cards, DredgeOpRec& op) {
  int n = 0;
  card_read_number(cards, n);
  const int line_number = cards.line_number();
  const std::string line = rtrim(card_reread_line(cards, 200));
  if (n < 0)
    diag_print_error("Invalid Card Specification: ", line, "  The number of trigger periods is negative",
                     card_line_ref(cards, line_number));
  Array1<real> start(n), end(n);
  std::string name, unit;
  int count = 0;
  ListReader rd(line);
  rd(name, kWordLen)(count);
  for (int i = 1; i <= n; ++i) {
    rd(start(i))(end(i));
    if (!rd.ok() || !rd.got())
      diag_print_error("Invalid Card Specification: ", line,
                       "  The card needs " + std::to_string(n) + " pairs of start and end times",
                       card_line_ref(cards, line_number));
  }
  rd(unit, 10);
  if (!rd.ok() || !rd.got() || unit.empty() || unit[0] == ' ' || unit[0] == '!' || unit[0] == '#') unit = "hr";
  real f = 1.0f, c = 0.0f;
  unitconv(unit, "hr", f, c, {"  Card: " + line, card_line_ref(cards, line_number)});
  for (int i = 1; i <= n; ++i) {
    start(i) = start(i) * f + c;
    end(i) = end(i) * f + c;
  }
  op.trigger_method = DredgeTrigger::kTimePeriods;
  op.ntrigger_periods = n;
  op.trigger_start = std::move(start);
  op.trigger_end = std::move(end);
}

// One card of a source block; true at DREDGE_END.
bool source_card(CardFile& cards, const std::string& word) {
  DredgeOpRec& op = last_op();
  if (word == "DREDGE_END") return true;
  if (word == "DEPTH_DATASET") {
    const std::vector<std::string> w = need_words(cards, 2, 200);
    op.src_file = w[0];
    op.src_path = w[1];
    diag_print_message(" " + std::string("  Dredge file: ") + rtrim(op.src_file),
                       " " + std::string("  Dredge path: ") + rtrim(op.src_path));
  } else if (word == "START_METHOD") {
    op.start_method = method_number<DredgeStart>(cards, "START_METHOD", "SHALLOW", "CELL",
                                                 "DREDGING_METHOD CARD INPUT NOT RECOGNIZED");
  } else if (word == "START_CELL") {
    card_read_number(cards, op.start_cell);
  } else if (word == "DREDGE_RATE") {
    card_read_number(cards, op.dredge_rate);
    // A negative rate would put material into the source area.
    if (op.dredge_rate < 0.0f)
      diag_print_error("Invalid Card Specification: ", rtrim(card_reread_line(cards)),
                       "  The dredge rate [m^3/day] must not be negative", card_line_ref(cards));
  } else if (word == "TRIGGER_METHOD") {
    method_word(cards);
  } else if (word == "TRIGGER_DEPTH") {
    check_trigger_word(cards, {"DEPTH", "PERCENT"});
    op.trigger_depth = read_real_unit(cards, "m");
    // Depths count positive down; a negative trigger depth (an elevation given in its place)
    // lies above the water and would never let the operation start.
    card_check_range(cards, "TRIGGER_DEPTH", op.trigger_depth, kCardNonNegative, "m",
                     "Invalid value for card: TRIGGER_DEPTH (a depth, positive down)");
    op.trigger_method = DredgeTrigger::kDepth;
  } else if (word == "TRIGGER_VOLUME") {
    check_trigger_word(cards, {"VOLUME"});
    op.trigger_volume = read_real_unit(cards, "m^3");
    op.trigger_method = DredgeTrigger::kVolume;
  } else if (word == "TRIGGER_PERCENT") {
    check_trigger_word(cards, {"PERCENT"});
    card_read_number(cards, op.trigger_percent);
    op.trigger_method = DredgeTrigger::kPercent;
  } else if (word == "TRIGGER_TIME_PERIODS") {
    check_trigger_word(cards, {"TIME_PERIODS"});
    read_time_periods(cards, op);
  } else if (word == "DISTRIBUTION") {
    op.distribution = method_number<DredgeDistribution>(cards, "DISTRIBUTION", "SEQUENTIAL", "PERCENT",
                                                        "DISTRIBUTION CARD INPUT NOT RECOGNIZED");
  } else {
    diag_print_warning(" " + word + " not recognized", card_line_ref(cards));
  }
  return false;
}

// One card of a placement block, for area k of the last operation; true at PLACEMENT_END.
bool placement_card(CardFile& cards, const std::string& word, int k) {
  DredgeAreaRec& a = last_op().pa(k);
  if (word == "PLACEMENT_END") return true;
  if (word == "AREA") {
    const std::vector<std::string> w = need_words(cards, 2, 200);
    a.file = w[0];
    a.path = w[1];
  } else if (word == "PLACEMENT_METHOD") {
    a.method = method_number<DredgePlacement>(cards, "PLACEMENT_METHOD", "UNIFORM", "CELL",
                                              "PLACEMENT_METHOD CARD INPUT NOT RECOGNIZED");
  } else if (word == "DISTRIBUTION_PERCENTAGE") {
    card_read_number(cards, a.percent);
  } else if (word == "START_CELL") {
    card_read_number(cards, a.start_cell);
  } else if (word == "THICKNESS_LIMIT") {
    a.thickness_limit = read_real_unit(cards, "m");
  } else if (word == "DEPTH_LIMIT") {
    a.depth_limit = read_real_unit(cards, "m");
    // Depths count positive down; a negative limit (an elevation given in its place) would pile
    // the material above the water. The no-limit marker itself is accepted.
    if (a.depth_limit != kDredgeUnset)
      card_check_range(cards, "DEPTH_LIMIT", a.depth_limit, kCardNonNegative, "m",
                       "Invalid value for card: DEPTH_LIMIT (a depth, positive down)");
  } else {
    console_free(word + " not recognized");
  }
  return false;
}

// The source block DREDGE_BEGIN ... DREDGE_END of the last operation.
void dredge_source_cards(CardFile& cards) {
  read_block(cards, "DREDGE_BEGIN", "DREDGE_END", kWordLen,
             [&](const std::string& w) { return source_card(cards, w); });
}

// A placement block: a new area of the last operation, then its cards.
void dredge_placement_cards(CardFile& cards) {
  DredgeVars::Settings& s = dredge.settings;
  DredgeOpRec& op = last_op();
  console_free("IN placement block num areas = " + dredge_free_int(s.npa_read));
  op.npa = s.npa_read + 1;
  s.npa_read = op.npa;
  if (op.npa > op.pa.size()) dredge_grow(op.pa, op.npa);
  console_free("and updated to num areas = " + dredge_free_int(s.npa_read));
  console_free("num ar set to: " + dredge_free_int(op.npa));
  const int k = op.npa;
  read_block(cards, "PLACEMENT_BEGIN", "PLACEMENT_END", kPlacementWordLen, [&](const std::string& w) { return placement_card(cards, w, k); });
}

// One card of an operation block; true at DREDGE_OPERATION_END.
bool operation_card(CardFile& cards, const std::string& word) {
  if (word == "DREDGE_OPERATION_END") return true;
  if (word == "NAME") {
    last_op().name = need_words(cards, 1, kNameLen)[0];
  } else if (word == "DREDGE_BEGIN") {
    dredge_source_cards(cards);
  } else if (word == "PLACEMENT_BEGIN") {
    dredge_placement_cards(cards);
  } else {
    console_free(word + " not recognized");
  }
  return false;
}

}  // namespace

namespace {

using S = DredgeVars::Settings;

constexpr CardRow<S> kDredgeRows[] = {
    // Zero or less is no interval at all: it would dredge in every time step.
    card_real({"DREDGE_UPDATE_INTERVAL"}, &S::update_interval, 5.0f).held("time", "min").within(kCardPositive)
        .says("time between two updates of the dredging"),
};

struct DredgeSpecial {
  std::string_view name;
  int card;
  std::string_view what;
};
constexpr DredgeSpecial kDredgeSpecials[] = {
    {"DREDGE_OPERATION_BEGIN", 0,
     "block of one dredging operation (NAME, a DREDGE_BEGIN block of its source, PLACEMENT_BEGIN blocks of its "
     "placements), ends with DREDGE_OPERATION_END"},
};

}  // namespace

void dredge_cards(CardFile& cards, const std::string& card, bool& found) {
  found = true;
  DredgeVars::Settings& s = dredge.settings;
  if (card_rows_take<kDredgeRows>(cards, card, s)) return;
  if (card_find<kDredgeSpecials>(card)) {
    s.nops += 1;
    s.on = true;
    dredge_grow_ops();
    read_block(cards, "DREDGE_OPERATION_BEGIN", "DREDGE_OPERATION_END", kWordLen,
               [&](const std::string& w) { return operation_card(cards, w); });
  } else {
    found = false;
  }
}

void dredge_card_defaults() { card_rows_default(kDredgeRows, dredge.settings); }

std::vector<CardDoc> dredge_card_reference() {
  return card_reference(kDredgeRows, kDredgeSpecials);
}

}  // namespace tav
