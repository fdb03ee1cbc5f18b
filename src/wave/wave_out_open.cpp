#include <cctype>
#include <filesystem>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_out.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// The grid header of a field file: columns, rows and cell size.
void grid_header(WaveTextFile& f) {
  const WaveGridVars::State& gr = wave_grid.state;
  f.line(wave_free({gr.ni, gr.nj, gr.wave_cell_size}));
}

void open_with_header(WaveTextFile& f, const std::string& name) {
  f.open(name, false);
  grid_header(f);
}

// The frequency header of the spectrum files: the counts (and for the nest files the point
// count and the grid azimuth), then the input frequencies five a line.
void spectrum_header(WaveTextFile& f, bool nest) {
  const WaveGridVars::State& gr = wave_grid.state;
  const WaveSpecVars::State& sp = wave_spc.state;
  if (nest)
    f.line(wave_free({sp.wave_nfreq_in, sp.wave_ndir_in, gr.inest, wave_grid.settings.wave_azimuth}));
  else
    f.line(wave_free({sp.wave_nfreq_in, sp.wave_ndir_in}));
  std::string t;
  const View1<const real> freq = sp.wave_freq_in;
  const int n = sp.wave_nfreq_in;
  for (int l = 1; l <= n; ++l) {
    t += fmt_e(freq(l), 15, 7);
    if (l % 5 == 0 || l == n) {
      f.line(t);
      t.clear();
    }
  }
}

// Cycle number of a steering-cycle path: the integer between the last separator and "swsteer"
// (looked for among the seven characters before it; without one, those seven characters).
int steering_cycle_number(const std::string& path) {
  const std::string p = rtrim(path);
  const std::size_t end = p.size() - 11;  // position of "swsteer"
  const std::size_t from = end >= 7 ? end - 7 : 0;
  std::string digits = p.substr(from, end - from);
  const std::size_t sep = digits.find_last_of("\\/");
  if (sep != std::string::npos) digits.erase(0, sep + 1);
  const std::string t = trim(digits);
  bool ok = !t.empty();
  for (char c : t) ok = ok && std::isdigit(static_cast<unsigned char>(c));
  if (!ok || t.size() > 9)
    diag_print_error("Could not read the steering cycle number from the simulation file path: " + p,
                     "  characters before \"swsteer\": \"" + digits + "\"");
  return std::stoi(t);
}

}  // namespace

bool wave_out_first_cycle() {
  const WaveVars::Settings& o = wave.settings;
  if (!o.sw.steering_cycle) return false;
  const std::string p = rtrim(o.wave_sim_path);
  if (p.size() < 13) return false;
  const std::string tail = p.substr(p.size() - 13, 9);  // separator, "1swsteer"
  return (tail[0] == '\\' || tail[0] == '/') && tail.compare(1, 8, "1swsteer") == 0;
}

void wave_out_open_stations() {
  const WaveVars::Settings& o = wave.settings;
  wave_out_alloc();
  if (!o.sw.stations || o.sw.no_station_files) return;
  if (o.sw.station_spectra) wave_out.work.obse.open(o.wave_file_obse, false);
  wave_out.work.selht.open(o.wave_file_selht, true);
}

void wave_out_open_nest() {
  if (wave_grid.state.inest != 0) wave_out.work.nest.open(wave.settings.wave_file_nest, false);
}

void wave_out_open_fields() {
  WaveVars::Settings& o = wave.settings;
  WaveOutVars::Work& w = wave_out.work;
  if (o.sw.text_fields) open_with_header(w.wavfld, o.wave_file_wave);
  if (o.sw.xmdf) return;
  if (o.sw.break_out) open_with_header(w.brk, o.wave_file_break);
  // Partition files left by an earlier run are continued in the same form.
  if (exists("total.wav")) wave_options_partitions(true);
  if (exists("swell.wav")) wave_options_partitions(false);
  if (o.sw.steering_cycle) o.iidate = steering_cycle_number(o.wave_sim_path);
  const bool first = wave_out_first_cycle();
  const bool fresh = !o.sw.steering_cycle || first;  // later steering cycles append to the first one's files
  if (o.sw.partitions) {
    auto open = [fresh](WaveTextFile& f, const char* name) {
      if (fresh) open_with_header(f, name);
      else f.open(name, true);
    };
    if (o.sw.partition_total_file) open(w.total, "total.wav");
    if (o.sw.partition_parts_files) {
      open(w.swell, "swell.wav");
      open(w.sea, "sea.wav");
    }
  }
  if (o.sw.station_heights_only || !o.sw.stresses || !o.sw.text_fields) return;
  open_with_header(w.rads, o.wave_file_rads);
  if (!o.sw.setup) return;
  if (o.sw.partition_total_only) {
    // A run that continues total.wav continues setup.wav as well; the first steering cycle
    // starts it afresh, later cycles add their blocks without a header.
    if (first) open_with_header(w.setup, o.wave_file_setup);
    else {
      w.setup.open(o.wave_file_setup, true);
      if (!o.sw.steering_cycle) grid_header(w.setup);
    }
  } else {
    open_with_header(w.setup, o.wave_file_setup);
  }
}

void wave_out_station_header() {
  const WaveVars::Settings& o = wave.settings;
  if (o.sw.station_spectra && !o.sw.no_station_files) spectrum_header(wave_out.work.obse, false);
}

void wave_out_nest_headers() {
  const WaveVars::Settings& o = wave.settings;
  WaveOutVars::Work& w = wave_out.work;
  wave_out.state.wave_nst_open = 0;
  if (wave_grid.state.inest <= 0) return;
  spectrum_header(w.nest, true);
  if (o.sw.half_planes) {
    if (!exists("wav.spc") || o.sw.steering_cycle) {
      w.wavspc.open("wav.spc", false);
      spectrum_header(w.wavspc, true);
    } else {
      w.wavspc.open("wav.spc", true);
    }
  }
  if (wave_out_first_cycle()) {
    w.nst.open("nst.dat", false);
    spectrum_header(w.nst, true);
    w.nst.close();
  }
  if (exists("nst.dat")) {
    w.nst.open("nst.dat", true);
    wave_out.state.wave_nst_open = 1;
  }
}

}  // namespace tav
