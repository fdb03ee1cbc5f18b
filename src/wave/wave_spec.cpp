#include "wave/wave_spec.hpp"

#include <cmath>
#include <filesystem>
#include <limits>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_nest.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

std::string num(long long v) { return std::to_string(v); }

// True when `line` (just read) and every line after it are blank: blank lines that close a file
// end it, so that a stamp is not looked for in them. The file is left as it was.
bool blank_to_end(CardFile& f, const std::string& line) {
  auto blank = [](const std::string& l) { return l.find_first_not_of(" \t") == std::string::npos; };
  if (!blank(line)) return false;
  int read = 0;
  bool all = true;
  for (std::string next; all && f.read_line(next); ++read) all = blank(next);
  for (; read > 0; --read) f.backspace();
  return all;
}

// Reads `n` frequencies with one free-format read into the input list (or past them). A
// frequency must be positive: periods, wave numbers and bin widths come from it.
void read_freq_list(CardFile& f, int n, bool keep) {
  const View1<real> freq = wave_spc.state.wave_freq_in;
  ListReader r(f);
  for (int k = 1; k <= n && r.ok(); ++k) {
    real v = 0;
    r(v);
    if (!r.ok()) break;
    if (!(v > 0.0f))
      diag_print_error("Spectrum frequency not positive in file: " + f.name(),
                       "  Line " + num(f.line_number()) + ": frequency " + num(k) + " = " + wave_free({v}).substr(1));
    if (keep) freq(k) = v;
  }
  if (!r.ok()) wave_read_error("the frequency list", f, r.status());
}

// The lists of the spectra of a record hold 4000 entries, two of them the ends of the boundary.
void check_spectra_per_record(int n, const CardFile& f) {
  const int most = kWaveMaxPoints - 2;
  if (n < 1 || n > most)
    diag_print_error("Spectra per record out of range 1 to " + num(most) + " in file: " + f.name(),
                     "  Spectra per record " + num(n));
}

// Splits the stamp D of a record into its index and date parts.
void split_stamp(double d, const CardFile& f) {
  WaveSpecVars::State& sp = wave_spc.state;
  const double limit = static_cast<double>(std::numeric_limits<int>::max());
  if (!(std::fabs(d) < 1e5 * limit)) wave_read_error("a record stamp within range", f, kReadBad);
  if (d >= 1e8) {
    sp.wave_spc_index = static_cast<int>(std::fmod(d, 100000.0));
    sp.wave_date_hi = static_cast<int>(d / 100000.0);
  } else {
    if (std::fabs(d) > limit) wave_read_error("a record stamp within range", f, kReadBad);
    sp.wave_spc_index = static_cast<int>(d);
    sp.wave_date_hi = 0;
  }
}

void echo_stamp() {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  std::string line = "Wave Input Index =";
  if (sp.wave_date_hi > 0 && sp.wave_spc_index <= 9999) {
    line += fmt_i(sp.wave_date_hi / 10, 7) + fmt_i((sp.wave_date_hi % 10) * 100000 + sp.wave_spc_index, 6);
  } else if (sp.wave_date_hi > 0) {
    line += fmt_i(sp.wave_date_hi, 8) + fmt_i(sp.wave_spc_index, 5);
  } else {
    sp.wave_spc_index = std::max({sp.wave_spc_index, s.itms, wave.settings.iidate});
    line += fmt_i(sp.wave_spc_index, 8);
  }
  wave_say(line);
  wave_say("");
}

// The stamp line of a record: five values read free-format over as many lines as they take, or,
// for nested records and the second spectrum file, one text line of up to eight values. Returns
// false at the end of the file.
bool read_stamp(CardFile& f, bool text_line, bool second, bool echo) {
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  double d = 0;
  real ws = sp.wave_wind_speed, wd = sp.wave_wind_dir, fp = sp.wave_fp, swl = sp.wave_swl;
  if (!text_line) {
    ListReader r(f);
    r(d)(ws)(wd)(fp)(swl);
    if (r.status() == kReadEnd) return false;
    if (!r.ok()) wave_read_error("the stamp line of a spectrum record", f, r.status());
    split_stamp(d, f);
  } else {
    WaveStamp st{d, ws, wd, fp, swl, sp.wave_spc_x, sp.wave_spc_y, 0, false};
    if (!wave_read_stamp_line(f, st)) return false;
    d = st.d;
    ws = st.ws;
    wd = st.wd;
    fp = st.fp;
    swl = st.swl;
    sp.wave_spc_x = st.x;
    sp.wave_spc_y = st.y;
    sp.wave_spc_hs = st.hs;
    // A line that stops short or holds an unreadable value keeps the stamp of the previous record.
    if (st.whole) split_stamp(d, f);
  }
  sp.wave_wind_speed = ws;
  sp.wave_wind_dir = wd;
  sp.wave_fp = fp;
  sp.wave_swl = swl;
  if (wave_prop_no_wind(s.wave_prop_cur)) sp.wave_wind_speed = 0;  // propagation without wind
  if (echo) {
    if (second) {
      wave_say(wave_free({"Wave Spc Input Index =", d}));
      wave_say("");
    } else {
      echo_stamp();
    }
  }
  return true;
}

}  // namespace

void wave_spec_views() {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  if (o.sw.prop == WaveProp::kWindSea && o.sw.views_two) {
    wave_say(wave_free({"*** Conflict: iprp(=iview)= 2, reset to 0 ***"}));
    wave_options_prop_standard();
  } else if (o.sw.prop == WaveProp::kWindSea && o.sw.views_one) {
    wave_say(wave_free({"*** Given: iview=1 but iprp=2, reset to 0 ***"}));
    wave_options_no_views();
    return;
  }
  if (o.sw.second_spectrum && file_exists(o.wave_file_spec2)) {
    for (const char* l : {" *** 2nd Wave FILE FOUND ***", "     Read 2nd wave file", ""}) wave_say(wave_free({l}));
    CardFile& f = wave.work.spec2_file;
    f.open(o.wave_file_spec2);
    s.wave_spc2_open = 1;
    std::string first;
    if (f.read_line(first)) {
      if (first.size() > 80) first.resize(80);
      sp.wave_nspc2_hdr = 1;
      int nf = 0, nd = 0, ns = 1;
      ListReader r(first);
      r(nf)(nd)(ns);
      if (r.status() == kReadBad) wave_read_error("the header of the second spectrum file", f, kReadBad);
      sp.wave_nfreq_in = nf;
      sp.wave_ndir_in = nd;
      sp.wave_nspc2_hdr = ns;
      check_spectra_per_record(ns, f);
      wave_say(wave_free({"2nd Wave File header =", nf, nd, ns}));
      if (nf > kWaveMaxFreq)
        diag_print_error("Number of input frequencies " + num(nf) + " in file: " + f.name(),
                         "  is larger than then maximum value of " + num(kWaveMaxFreq));
      read_freq_list(f, nf, false);
    }
  }
  if (o.sw.half_planes) wave_spec2_cycle();
  if (o.sw.prop == WaveProp::kNoWind && !s.wave_spc2_open) wave_options_no_views();
}

void wave_spec_header() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::Settings& gset = wave_grid.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  CardFile& f = wave.work.spec_file;
  if (o.sw.nest_spectra && file_exists("nest.dat")) {
    s.wave_nest_dat = 1;
    f.open("nest.dat");
    for (const char* l : {"", " *** nest.dat FILE FOUND ***", "     Read new nested spectral input file", ""})
      wave_say(wave_free({l}));
  }
  if (o.sw.nest_spectra) wave_nest_cycle_file();
  else s.wave_nest_cycle = 0;
  ListReader r(f);
  if (o.sw.nest_spectra) {
    r(sp.wave_nfreq_in)(sp.wave_ndir_in)(sp.wave_nspc_hdr)(sp.wave_spc_azimuth);
    // Bring the azimuth of the spectra next to the grid's across north.
    if (gset.wave_azimuth >= 330.0f && std::fabs(sp.wave_spc_azimuth) <= 10.0f) sp.wave_spc_azimuth += 360.0f;
    else if (std::fabs(gset.wave_azimuth) <= 10.0f && sp.wave_spc_azimuth >= 330.0f) sp.wave_spc_azimuth -= 360.0f;
  } else {
    r(sp.wave_nfreq_in)(sp.wave_ndir_in);
  }
  if (!r.ok()) wave_read_error("the spectrum file header", f, r.status());
  if (sp.wave_nfreq_in > kWaveMaxFreq)
    diag_print_error("Number of input frequencies " + num(sp.wave_nfreq_in),
                     "  is larger than then maximum value of " + num(kWaveMaxFreq), "  File: " + f.name());
  // Bin widths need two frequencies; the storage holds 50 direction bins.
  if (sp.wave_nfreq_in < 2)
    diag_print_error("Spectrum file needs at least 2 frequencies: " + f.name(),
                     "  Number of input frequencies " + num(sp.wave_nfreq_in));
  if (sp.wave_ndir_in < 1 || sp.wave_ndir_in > kWaveMaxDir)
    diag_print_error("Number of input directions out of range 1 to " + num(kWaveMaxDir) + " in file: " + f.name(),
                     "  Number of input directions " + num(sp.wave_ndir_in));
  if (o.sw.nest_spectra) check_spectra_per_record(sp.wave_nspc_hdr, f);
  read_freq_list(f, sp.wave_nfreq_in, true);
}

bool wave_spec_skip(real steer_interval) {
  const int n = steer_interval > 0 ? static_cast<int>(run.timesec / steer_interval) : 0;
  for (const std::string& l : {std::string(), wave_free({"Skipping ", n, " spectra"})}) {
    wave_say(l);
    wave_log(l);
  }
  for (int k = 1; k <= n; ++k) {
    if (wave_read_record(false) != WaveRecord::kRead) return false;
    if (wave.settings.sw.nest_spectra && !wave_nest_discard_rest()) return false;
  }
  return true;
}

void wave_freq_widths() {
  WaveSpecVars::State& sp = wave_spc.state;
  const int n = sp.wave_nfreq;
  const View1<const real> f = sp.wave_freq;
  const View1<real> df = sp.wave_dfreq;
  for (int i = 2; i < n; ++i) df(i) = (f(i + 1) - f(i - 1)) / 2.0f;
  if (n == 2) {
    // Two frequencies share the one width there is.
    df(1) = f(2) - f(1);
    df(2) = df(1);
  } else if (n > 2) {
    df(1) = df(2);
    df(n) = df(n - 1);
  }
}

bool wave_read_stamp_line(CardFile& f, WaveStamp& st) {
  std::string line;
  if (!f.read_line(line)) return false;
  if (blank_to_end(f, line)) return false;
  if (line.size() > 150) line.resize(150);
  real hs = 0;
  ListReader r(line);
  r(st.d)(st.ws)(st.wd)(st.fp)(st.swl)(st.x)(st.y)(hs);
  st.hs = std::fabs(hs) >= 900.0f ? 0.0f : hs;
  st.whole = r.ok();
  return true;
}

void wave_read_energies(CardFile& f, View2<real> e, const std::string& what) {
  const int nf = wave_spc.state.wave_nfreq_in, nd = wave_spc.state.wave_ndir_in;
  ListReader r(f);
  for (int i = 1; i <= nf && r.ok(); ++i)
    for (int k = 1; k <= nd && r.ok(); ++k) r(e(i, k));
  // The stamp line has been read: a file that ends before all the energies cuts the record short.
  if (!r.ok()) wave_read_error(what, f, r.status());
}

float wave_spc_height() {
  const WaveSpecVars::State& sp = wave_spc.state;
  const View2<const real> e = sp.wave_spc_in;
  const View1<const real> df = sp.wave_dfreq;
  const int nf = sp.wave_nfreq;
  real sum = 0;
  for (int d = sp.wave_bin1; d <= sp.wave_ndir; ++d)
    for (int i = 1; i <= nf; ++i) sum += e(i, d) * df(i);
  return 4.0f * std::sqrt(std::max(0.0f, sp.wave_dtheta * sum));
}

WaveRecord wave_read_record(bool echo) {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveSpecVars::State& sp = wave_spc.state;
  sp.wave_nfreq = sp.wave_nfreq_in;
  sp.wave_ndir = sp.wave_ndir_in;
  const View1<real> freq = sp.wave_freq;
  const View1<const real> freq_in = sp.wave_freq_in;
  for (int i = 1; i <= kWaveMaxFreq; ++i) freq(i) = freq_in(i);

  const bool second = s.wave_view_pass == 2 && s.wave_spc2_open;
  if (s.wave_view_pass == 2) {
    sp.wave_wind_dir += 180.0f;  // the second view looks back along the grid
    if (!second) return WaveRecord::kRead;  // nothing to read: an empty incident spectrum
  }
  CardFile& f = second ? wave.work.spec2_file : wave.work.spec_file;
  // The echoed read is the spectrum cycle's; the silent one the hot-start skipping.
  if (!second && o.sw.nest_spectra && !wave_nest_record_start(echo)) return WaveRecord::kEndAtStamp;
  if (!read_stamp(f, o.sw.nest_spectra || second, second, echo)) return WaveRecord::kEndAtStamp;
  const bool nested = o.sw.nest_spectra || second;
  wave_read_energies(f, sp.wave_spc_in, nested ? wave_nest_label(1) : "the energies of a spectrum record");

  const real width_deg = !o.sw.half_planes ? 180.0f / static_cast<real>(sp.wave_ndir_in + 1)
                                      : 180.0f / static_cast<real>(sp.wave_ndir_in);
  sp.wave_dtheta = width_deg * o.wave_deg2rad;
  if (sp.wave_wind_dir > 270.0f) sp.wave_wind_dir -= 360.0f;
  if (sp.wave_wind_dir < -270.0f) sp.wave_wind_dir += 360.0f;
  wave_freq_widths();
  sp.wave_hs_in = wave_spc_height();
  return WaveRecord::kRead;
}

}  // namespace tav
