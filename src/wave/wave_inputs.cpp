/*
 * Finds, opens and checks the optional field files of the wave grid and notes the result in the
 * shared wave state; a missing file does not stop the run here. The wind file is left open once
 * its header is read, and only then does the cycle counter advance. Water levels go into the
 * grid's level plane, are repaired by the fill kernel and are then added to the depths, so the
 * depths must be in place first. Mud and friction files are read only as far as their headers,
 * which are compared with the grid.
 */
#include "wave/wave_inputs.hpp"

#include <filesystem>
#include <fstream>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Missing water levels are marked by a magnitude of 900 m or more.
bool missing(real eta) { return eta >= 900.0f || eta <= -900.0f; }

// The first cycle of file-based steering: the nine characters before the four of the extension
// are "\1swsteer".
bool first_steering_cycle(const std::string& path) {
  const std::string p = rtrim(path);
  // For a path ending in "\1swsteer.sim" the last 13 characters are 9 to compare and 4 of
  // extension. The backslash is part of the match, so "\11swsteer.sim" is no first cycle. The size
  // test keeps the subtraction from wrapping around on a short path.
  return p.size() >= 13 && p.compare(p.size() - 13, 9, "\\1swsteer") == 0;
}

// Opens a wind file and reads the two integers of its first record.
bool open_wind(const std::string& name) {
  CardFile& f = wave.work.wind_file;
  if (!f.open(name)) return false;
  int a = 0, b = 0;
  ListReader r(f);
  r(a)(b);
  // On success the file stays open in the shared work state; otherwise it is closed, so the caller
  // can try another name with the same object.
  if (r.ok()) return true;
  f.close();
  return false;
}

// The wind cycle: the number in "wind1.dat" (0 without it, and 0 again in the first cycle of
// file-based steering), written back one up for the next run.
void wind_cycle() {
  WaveGridVars::Work& grw = wave_grid.work;
  grw.wave_wind_cycle = 0;
  if (wave_exists("wind1.dat")) {
    CardFile f;
    f.open("wind1.dat");
    ListReader r(f);
    r(grw.wave_wind_cycle);
    if (!r.ok()) wave_read_error("the wind cycle number", f, r.status());
    if (first_steering_cycle(wave.settings.wave_sim_path)) {
      grw.wave_wind_cycle = 0;
      wave_say(wave_free({"*** Wind Steering No.1 Cycle ***"}));
    }
  }
  const int next = grw.wave_wind_cycle + 1;
  // A file holding 3 makes this cycle 3 and is rewritten with 4; without a file, or after the
  // reset, this cycle is 0 and 1 is written.
  std::ofstream("wind1.dat") << " " << next << "\n";
  for (const std::string& l : {std::string(), wave_free({" *** Please check Cycle Number ***"}),
                               wave_free({"     You are in Cycle", next}),
                               wave_free({"     Check Cycle Number is correct not!!"}),
                               wave_free({" *** Modify wind1.dat for correct cycle?"}), std::string()})
    wave_say(l);
}

// Header of a mud or friction field: the cell counts (and for mud the cell size).
struct FieldHeader {
  int status = kReadOk;
  int ni = 0, nj = 0;
  // Stays 0 for a friction field, whose header is read without a cell size.
  real size = 0;
};

FieldHeader read_header(CardFile& f, bool with_size) {
  FieldHeader h;
  ListReader r(f);
  r(h.ni)(h.nj);
  if (with_size) r(h.size);
  h.status = r.status();
  return h;
}

// The noreturn promise rests on diag_print_error not coming back.
[[noreturn]] void wrong_field(const char* what, const CardFile& f, const FieldHeader& h, bool with_size) {
  const WaveGridVars::State& gr = wave_grid.state;
  std::string got = std::to_string(h.ni) + " x " + std::to_string(h.nj);
  std::string want = std::to_string(gr.ni) + " x " + std::to_string(gr.nj);
  if (with_size) {
    got += " cells of " + wave_free({h.size}).substr(1) + " m";
    want += " cells of " + wave_free({gr.wave_cell_size}).substr(1) + " m";
  }
  diag_print_error(what, "  File: " + f.name(), "  Header: " + got + ", grid: " + want);
}

}  // namespace

bool wave_exists(const std::string& name) {
  // The error_code overload does not throw: a path that cannot be examined counts as not existing,
  // like a folder.
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

void wave_wind_setup() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  wave_options_wind(false);
  gr.wave_wind_open = 0;
  // The report comes before the header is tried, so it tells that the file exists, not that it
  // could be read.
  auto found = [](const char* console_read) {
    for (const std::string& l : {wave_free({" *** wind FILE FOUND ***"}), wave_free({console_read}), std::string()})
      wave_say(l);
    if (run.run_mode == kRunCoupled)
      for (const std::string& l : {wave_free({" *** wind FILE FOUND ***"}), wave_free({"     Read wind file"}),
                                   std::string()})
        wave_log(l);
  };
  if (wave_exists("wind.dat")) {
    found("      Read wind.dat");
    if (open_wind("wind.dat")) gr.wave_wind_open = 1;
  }
  // Also reached when "wind.dat" exists but its first record does not give two integers.
  if (!gr.wave_wind_open && wave_exists(o.wave_file_wind)) {
    found("     Read wind file");
    if (open_wind(o.wave_file_wind)) gr.wave_wind_open = 1;
  }
  // The early return leaves "wind1.dat" untouched, so a run without wind does not advance the
  // cycle number.
  if (!gr.wave_wind_open) {
    wave_options_wind(true);
    return;
  }
  wind_cycle();
}

void wave_eta_apply(int ni, int nj) {
  WaveGridVars::State& gr = wave_grid.state;
  wave_eta_fill(ni, nj, gr.wave_eta, gr.wave_dep_in);
}

void wave_eta_fill(int ni, int nj, View2<real> eta, View2<real> dep) {
  // Only gaps one cell wide are filled: 0.4, missing, 0.6 gives 0.5. In a wider gap every cell has
  // a missing neighbour, so it stays missing and becomes 0 below.
  for (int i = 1; i <= ni; ++i)
    for (int j = 2; j <= nj - 1; ++j)
      if (missing(eta(i, j)) && !missing(eta(i, j - 1)) && !missing(eta(i, j + 1)))
        eta(i, j) = 0.5f * (eta(i, j - 1) + eta(i, j + 1));
  if (nj >= 2)
    for (int i = 1; i <= ni; ++i) {
      // A lateral row as deep as its inner neighbour carries the same level (a straight coast).
      if (dep(i, 1) == dep(i, 2)) eta(i, 1) = eta(i, 2);
      if (dep(i, nj - 1) == dep(i, nj)) eta(i, nj) = eta(i, nj - 1);
    }
  // Runs last because the edge rule above compares the depths before the level is added. Each call
  // adds the level again, so the same depths must not be passed twice.
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      if (missing(eta(i, j))) eta(i, j) = 0.0f;
      dep(i, j) += eta(i, j);
    }
}

void wave_eta_setup() {
  WaveGridVars::State& gr = wave_grid.state;
  CardFile& f = wave.work.eta_file;
  gr.wave_eta_found = wave_exists(wave.settings.wave_file_eta) ? 1 : 0;
  if (!gr.wave_eta_found || !f.open(wave.settings.wave_file_eta)) return;
  std::string line;
  if (!f.read_line(line) || !f.read_line(line)) return;  // title and record line
  {
    ListReader r(line.size() > 150 ? line.substr(0, 150) : line);
    double stamp = 0;
    r(stamp);
    if (r.status() == kReadBad) wave_read_error("the stamp of a water-level record", f, kReadBad);
  }
  const View2<real> eta = gr.wave_eta;
  // Values go straight into the level plane, so a record that breaks off leaves the rows read so
  // far there, although the depths stay unchanged.
  const int st = wave_read_rows(f, gr.ni, gr.nj, 1, false, [eta](int i, int j, const real* v) { eta(i, j) = v[0]; });
  if (st == kReadBad) wave_read_error("the water levels of the first record", f, st);
  if (st != kReadOk) return;  // an incomplete first record leaves the depths without water level
  wave_eta_apply(gr.ni, gr.nj);
}

void wave_mud_fric_check() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  gr.wave_mud_found = wave_exists(o.wave_file_mud) ? 1 : 0;
  if (!o.sw.mud_off && gr.wave_mud_found) {
    for (const std::string& l : {std::string(), wave_free({" *** MudFile Found ***"}), std::string()}) wave_say_log(l);
    CardFile f;
    f.open(o.wave_file_mud);
    // The cell size is compared without tolerance: a header size of 25.01 m on a 25 m grid is a
    // wrong file.
    const FieldHeader h = read_header(f, true);
    if (h.status != kReadOk) {
      wave_options_no_mud();  // a mud file without a readable header means no mud
    } else if (h.ni != gr.ni || h.nj != gr.nj || h.size != gr.wave_cell_size) {
      wave_say_log(wave_free({"Wrong mud field file"}));
      wrong_field("Wrong mud field file", f, h, true);
    }
  } else {
    wave_options_no_mud();
  }

  gr.wave_fric_found = wave_exists(o.wave_file_fric) ? 1 : 0;
  // The found flag above is set even when the friction option is off; it tells only that the file
  // exists.
  if (!o.sw.friction || !gr.wave_fric_found) return;
  for (const std::string& l : {std::string(), wave_free({" *** FricFile FOUND ***"}),
                               wave_free({"     Read friction coef file"}), std::string()})
    wave_say(l);
  CardFile f;
  f.open(o.wave_file_fric);
  const FieldHeader h = read_header(f, false);
  // Stricter than for mud, where an unreadable header merely drops the field.
  if (h.status != kReadOk) wave_read_error("the friction field header", f, h.status);
  if (h.ni != gr.ni || h.nj != gr.nj) {
    wave_say(wave_free({"Wrong friction field file"}));
    wrong_field("Wrong friction field file", f, h, false);
  }
}

}  // namespace tav
