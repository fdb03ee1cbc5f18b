// Statistics cards, defaults and the statistics part of the settings summary.
#include <string>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/unitconv.hpp"
#include "output/stat.hpp"

namespace tav {

StatVars stats;

namespace {

// The statistics cards: each names the period record it fills (-1: the global record).
// A row without a description is one more name of the row before it.
struct StatCard {
  std::string_view name;
  int group;
  std::string_view what;
};
constexpr int kStatGlobal = -1;
constexpr StatCard kStatCards[] = {
    {"GLOBAL_STATISTICS", kStatGlobal, "start, end and interval [hrs] of the statistics of every group"},
    {"HYDRO_STATISTICS", kStatFlow, "start, end and interval [hrs] of the flow statistics"},
    {"FLOW_STATISTICS", kStatFlow, {}},
    {"SEDIMENT_STATISTICS", kStatSed, "start, end and interval [hrs] of the sediment statistics"},
    {"SED_STATISTICS", kStatSed, {}},
    {"SALINITY_STATISTICS", kStatSal, "start, end and interval [hrs] of the salinity statistics"},
    {"SALT_STATISTICS", kStatSal, {}},
    {"WAVE_STATISTICS", kStatWave, "start, end and interval [hrs] of the wave statistics"},
};

// Group names of the summary and the write messages.
constexpr std::string_view kGroupNames[kStatNumGroups] = {"Flow", "Sediment", "Salinity", "Waves"};

StatPeriod& period_of(int group) { return group == kStatGlobal ? stats.settings.global : stat_period(group); }

}  // namespace

StatPeriod& stat_period(int g) {
  StatVars::Settings& s = stats.settings;
  switch (g) {
    case kStatFlow: return s.flow;
    case kStatSed: return s.sed;
    case kStatSal: return s.sal;
    default: return s.wave;
  }
}

void stat_default() {
  stats.settings.global = stats.settings.flow = stats.settings.sed = stats.settings.sal = stats.settings.wave = StatPeriod();
  stats.state.count.fill(0);
  stats.settings.file = rtrim(run.flow_path) + rtrim(run.out_label) + "_stat.h5";
}

void stat_cards(CardFile& cards, const std::string& card, bool& found) {
  found = false;
  const std::string name = rtrim(card);
  const StatCard* match = card_find<kStatCards>(name);
  if (!match) return;
  found = true;
  StatPeriod& p = period_of(match->group);

  // "NAME start end interval [unit]": a value the line leaves out keeps what it held (already
  // in seconds); a word where a number belongs stops the run rather than leaving the period half
  // read.
  const std::string line = card_reread_line(cards, 200);
  std::string word, unit = "hrs";
  real* const target[3] = {&p.start, &p.end, &p.interval};
  real v[3] = {p.start, p.end, p.interval};
  bool given[3] = {false, false, false};
  ListReader rd(line);
  rd(word, 37);
  for (int k = 0; k < 3; ++k) given[k] = rd(v[k]).got();
  if (rd.status() == kReadBad)
    diag_print_error("Invalid Card Specification: ", line, "  Card value is not a number: " + rd.bad_item(),
                     card_line_ref(cards));
  rd(unit, 10);
  // A comment mark after the numbers is no unit: the values are in hours.
  int unit_id = 0, kind = 0, status = 0;
  unit_lookup(unit, unit_id, kind, status);
  if (status == 0 && kind == kUnitNone) unit = "hrs";

  // The values given, from the card's time unit (hours by default) to seconds; an unknown unit or
  // one that is not a time stops the run naming the card line.
  real factor = 1, offset = 0;
  unitconv(unit, "sec", factor, offset, {"  Card: " + line, card_line_ref(cards)});
  for (int k = 0; k < 3; ++k)
    if (given[k]) *target[k] = v[k] * factor + offset;
  p.on = true;
}

std::vector<CardDoc> stat_card_reference() { return card_specials_doc(kStatCards); }

void stat_print() {
  std::vector<std::string> l;
  for (int g = 0; g < kStatNumGroups; ++g) {
    const StatPeriod& p = stat_period(g);
    if (!p.on) continue;
    auto hrs = [](real s) { return fmt_f(s / 3600.0f, 10, 2) + " hrs"; };
    l.emplace_back();
    l.push_back(std::string(kGroupNames[g]) + " Statistics:                ON");
    l.push_back("  Starting at:                " + hrs(p.start));
    l.push_back("  Ending at:                  " + hrs(p.end));
    l.push_back("  Duration:                   " + hrs(p.end - p.start));
    l.push_back("  Update Interval:            " + hrs(p.interval));
  }
  if (!l.empty()) diag_write_block(l);
}

}  // namespace tav
