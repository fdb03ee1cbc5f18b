#include "output/hotstart.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_connect.hpp"

namespace tav {

HotVars hot;

namespace {

using Reader = void (*)(CardFile&, const std::string&);

// INITIAL_CONDITION_FILE: "NONE..." or "DEFAULT..." (any case) selects a cold start; any other
// name a start from that file, which must exist.
void read_ic_file(CardFile& cards, const std::string&) {
  HotVars::Settings& s = hot.settings;
  std::string item = card_read_words(cards, 1).front();
  std::string upper = item;
  uppercase(upper);
  if (upper.starts_with("DEFAULT") || upper.starts_with("NONE")) {
    s.hot_ic_file = "NONE";
    s.cold_start = true;
    return;
  }
  std::string folder, base, ext;
  fileparts(item, folder, base, ext);
  std::string file = item;
  // A name with an extension is looked for beside the card file; its absence stops the run at
  // the card.
  if (!ext.empty()) card_read_dataset(cards, item, run.flow_path, file, s.hot_ic_path);
  // The path names the group that holds the datasets: it ends in its separator.
  s.hot_ic_path = as_folder(s.hot_ic_path);
  s.hot_ic_file = ext.empty() ? file_find(run.flow_path, item) : file;
  s.cold_start = false;
}

void read_ic_time(CardFile& cards, const std::string&) {
  int status = 0;
  card_read_real(cards, "hrs", "hrs", hot.work.hot_ic_time, status);
  hot.settings.cold_start = false;
}

// The date of the initial state, as hours from the run's start date.
void read_ic_date(CardFile& cards, const std::string&) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  card_read_date(cards, y, mo, d, h, mi, sec);
  real jday = 0;
  time_cal2julian(y, mo, d, h, mi, sec, jday);
  hot.work.hot_ic_time = (jday - flow.settings.start_jday) * 24.0f;
}

void read_out_file(CardFile& cards, const std::string& card) {
  const std::string name = card_read_words(cards, 1).front();
  if (name.empty())
    diag_print_error("Could not read dataset card: ", card, "  The card gives no file name", card_line_ref(cards));
  hot.settings.hot_out_file = file_beside(run.flow_path, name);
}

void read_out_time(CardFile& cards, const std::string&) {
  int status = 0;
  card_read_real(cards, "hrs", "hrs", hot.settings.hot_out_time, status);
  hot.settings.hot_out_time_on = true;
  hot.settings.hot_out_on = true;
}

// A recurring interval must be positive: the remainder of a time by zero is not a number, and
// a negative interval has no multiples ahead of the model time.
void read_out_interval(CardFile& cards, const std::string& card) {
  real value = 0;
  card_read_number(cards, value);
  if (!(value > 0.0f))
    diag_print_error("Invalid hot-start interval on card: ", card, "  Interval: " + free_real(value) + " hrs",
                     "  The interval must be a positive number of hours", card_line_ref(cards));
  hot.settings.hot_out_interval = value;
  hot.settings.hot_out_interval_on = true;
  hot.settings.hot_out_on = true;
}

struct HotCard {
  std::array<std::string_view, 3> names;
  Reader read;
  std::string_view what;
};

const HotCard kCards[] = {
    {{"INITIAL_STARTUP_FILE", "INITIAL_CONDITION_FILE"}, read_ic_file,
     "hot-start file to start from (and its path), or NONE for a cold start"},
    {{"INITIAL_CONDITION_TIME"}, read_ic_time, "model time [hrs] of the initial state"},
    {{"INITIAL_CONDITION_DATE_TIME"}, read_ic_date, "date and time of the initial state, yyyy-mm-dd hh:mm:ss"},
    {{"HOT_START_OUTPUT_FILE", "HOT_START_FILE"}, read_out_file, "file the hot starts are written to"},
    {{"HOT_START_TIME"}, read_out_time, "model time [hrs] of one hot-start output"},
    {{"AUTO_HOT_START_INTERVAL", "HOT_START_INTERVAL", "HOT_START_OUTPUT_INTERVAL"}, read_out_interval,
     "interval [hrs] of recurring hot-start output, above 0"},
};

}  // namespace

void hot_default() {
  const double reftime = hot.work.hot_ic_reftime;
  hot = HotVars();
  hot.work.hot_ic_reftime = reftime;
  hot.settings.hot_out_file = rtrim(run.flow_path) + "Hot_Start.h5";
}

void hot_cards(CardFile& cards, const std::string& card, bool& found) {
  const HotCard* c = card_find<kCards>(card);
  found = c != nullptr;
  if (c) c->read(cards, card);
}

std::vector<CardDoc> hot_card_reference() { return card_specials_doc(kCards); }

void hot_print() {
  const HotVars::Settings& s = hot.settings;
  std::vector<std::string> l;
  l.emplace_back();
  l.push_back(pad("Start Mode:", 32) + (s.cold_start ? "COLD" : "HOT"));
  if (s.hot_out_on) {
    l.emplace_back("Hot Start Output: ");
    l.push_back(pad("  File:", 32) + rtrim(s.hot_out_file));
    if (s.hot_out_time_on) l.push_back(pad("  Time:", 29) + fmt_f(s.hot_out_time, 10, 2) + " hrs");
    if (s.hot_out_interval_on) l.push_back(pad("  Recurring Interval:", 31) + fmt_f(s.hot_out_interval, 6, 2) + " hrs");
  }
  diag_write_block(l);
}

}  // namespace tav
