#include "common/watch.hpp"

#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/time.hpp"

namespace tav {

WatchVars watch;

void watch_default() {
  watch.count = 0;
  watch.blank = WatchRec();
}

void watch_init() {
  watch.table.resize(WatchVars::max_watches);
  for (auto& w : watch.table) w = watch.blank;
}

void watch_free() {
  watch.table.clear();
  watch.count = 0;
}

int watch_index(std::string_view name) {
  // A watch used before watch_init gets its table here rather than writing past an empty one.
  if (!watch.table.allocated()) watch_init();
  const std::string key = rtrim(pad(name, WatchVars::name_len));
  for (int i = 1; i <= watch.count; ++i)
    if (watch.table(i).name == key) return i;
  if (watch.count >= WatchVars::max_watches)
    diag_print_error(" Maximum size of watches " + std::to_string(WatchVars::max_watches) + " exceeded",
                     "  Watch name: " + key);
  ++watch.count;
  watch.table(watch.count).name = key;
  return watch.count;
}

namespace {

// The record of watch `number`, after the check of the number.
WatchRec& watch_rec(int number) {
  if (number < 1 || number > WatchVars::max_watches)
    diag_print_error(" Invalid watch index: " + std::to_string(number) + " > " +
                     std::to_string(WatchVars::max_watches));
  if (!watch.table.allocated()) watch_init();
  return watch.table(number);
}

// Starts w at the processor and clock times given [s]; a running watch warns and keeps its start.
void start_at(WatchRec& w, std::string_view name, double cpu, double clock) {
  if (w.running) {
    diag_print_warning(" Trying to starts running watch: ", std::string(name));
    return;
  }
  w.cpu_start = cpu;
  w.clock_start = clock;
  w.active = true;
  w.running = true;
}

// Adds the times since the last start of watch `number` up to the times given [s].
void stop_at(int number, double cpu, double clock) {
  WatchRec& w = watch_rec(number);
  if (!w.active) {
    if (w.name.empty()) diag_print_error(" Trying to stop inactive watch: " + std::to_string(number));
    diag_print_error(" Trying to stop inactive watch: " + std::to_string(number), "  Watch name: " + w.name);
  }
  w.cpu_total += cpu - w.cpu_start;
  w.running = false;
  w.clock_total += clock - w.clock_start;
}

}  // namespace

int watch_start(std::string_view name) {
  const int i = watch_index(name);
  start_at(watch.table(i), name, time_cpu(), time_datetime2sec());
  return i;
}

void watch_start(int number) {
  WatchRec& w = watch_rec(number);
  start_at(w, w.name, time_cpu(), time_datetime2sec());
}

void watch_stop(int number) {
  watch_rec(number);  // the number is checked before the clocks are read
  const double cpu = time_cpu();
  stop_at(number, cpu, time_datetime2sec());
}

void watch_switch(int from, int to) {
  WatchRec& w = watch_rec(to);
  const double cpu = time_cpu();
  const double clock = time_datetime2sec();
  stop_at(from, cpu, clock);
  start_at(w, w.name, cpu, clock);
}

void watch_stop(std::string_view name) { watch_stop(watch_index(name)); }

void watch_stop() { diag_print_error(" Call to watch_stop requires a watch name or index"); }

void watch_print() {
  diag_print_message(" ", " Watch Name                    Clock Time (sec)   CPU Time (sec)");
  for (int i = 1; i <= watch.count; ++i) {
    const WatchRec& w = watch.table(i);
    diag_print_message(" " + pad(w.name, WatchVars::name_len) + fmt_f(w.clock_total, 10, 4) + fmt_x(6) +
                       fmt_f(w.cpu_total, 10, 4));
  }
}

void watch_print_status() { diag_print_message("Watches                         ON"); }

}  // namespace tav
