/*
 * Turns the wave options file into wave.settings: 25 integer codes and real coefficients, plus the
 * station and nest point lists. wave_read_options loads defaults, reads the fixed or free form,
 * lays "std.dat" over it, corrects out-of-range values and last derives the named switches in
 * settings.sw. A free-form file delivers its point lists during that call; for a fixed-form file
 * wave_read_stations reads them later, when the grid sizes must be known. The code resets further
 * down rerun wave_name_options, because the switches are stored results that would otherwise go
 * stale.
 */
#include "wave/wave_opts.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

using S = WaveVars::Settings;

// One option: its keyword of the free form and the integer or real it sets.
struct Opt {
  std::string_view key;
  // Each table entry sets exactly one of `i` and `r`; code that uses an entry tests `i` and
  // otherwise dereferences `r`.
  int S::*i = nullptr;
  real S::*r = nullptr;
};

// The 25 options in the order of the fixed form.
const std::array<Opt, 25> kOpts{{
    {"!iprp", &S::iprp},    {"!icur", &S::icur},     {"!ibre", &S::ibk},      {"!irs", &S::irs},
    {"!kout", &S::kout},    {"!ibnd", &S::ibnd},     {"!iwet", &S::wave_iwet}, {"!ibf", &S::ibf},
    {"!iark", &S::iark},    {"!iarkr", &S::iarkr},   {"!akap", nullptr, &S::akap}, {"!bf", nullptr, &S::bf},
    {"!ark", nullptr, &S::ark}, {"!arkr", nullptr, &S::arkr}, {"!iwvb", &S::iwvbk}, {"!nonln", &S::nonln},
    {"!igrav", &S::igrav},  {"!irunu", &S::irunup},  {"!imud", &S::imud},     {"!iwnd", &S::iwnd},
    {"!isolv", &S::isolv},  {"!ixmdf", &S::ixmdf},   {"!iproc", &S::iproc},   {"!iview", &S::iview},
    {"!iroll", &S::iroll},
}};

// Reads the next option value; false when it cannot be read (the option keeps its value).
bool read_opt(ListReader& r, const Opt& o, S& s) {
  if (o.i) {
    // The value passes through a local and is stored after the status check, so a failed read
    // cannot leave a half-set option.
    int v = s.*o.i;
    r(v);
    if (!r.ok()) return false;
    s.*o.i = v;
  } else {
    real v = s.*o.r;
    r(v);
    if (!r.ok()) return false;
    s.*o.r = v;
  }
  return true;
}

std::string cut(const std::string& line, std::size_t n) { return line.size() > n ? line.substr(0, n) : line; }

// Only the space counts as blank: an empty line is blank, a line holding a tab is not.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The keyword found first from the left in columns 1 to 75, or -1. At each column "!free" is tried
// first and "!inest" right after "!kout" (index 100 stands for it, 101 for "!free"); "!iark" and
// "!ark" count only when no "r" follows.
int find_keyword(const std::string& line) {
  // The limit applies to the column where a keyword starts; its remaining letters may lie beyond
  // column 75.
  const std::size_t last = std::min<std::size_t>(line.size(), 75);
  for (std::size_t c = 0; c < last; ++c) {
    std::string_view at = std::string_view(line).substr(c);
    if (at.rfind("!free", 0) == 0) return 101;
    for (std::size_t k = 0; k < kOpts.size(); ++k) {
      std::string_view key = kOpts[k].key;
      if (at.rfind(key, 0) != 0) {
        if (key == "!kout" && at.rfind("!inest", 0) == 0) return 100;
        continue;
      }
      // "!iark" is also the start of "!iarkr", and "!ark" of "!arkr". For "!iarkr" the shorter key
      // matches first, sees the "r" and gives way to the next table entry.
      if ((key == "!iark" || key == "!ark") && at.size() > key.size() && at[key.size()] == 'r') continue;
      return static_cast<int>(k);
    }
  }
  return -1;
}

// Reads `n` (I,J) pairs with one free-format read over as many lines as they take.
// Station and nest point lists hold 4000 entries: a larger count is refused before any is read.
void check_count(const CardFile& f, int n, const char* what) {
  if (n > kWaveMaxPoints)
    diag_print_error(std::string("Too many ") + what + " in options file: " + f.name(),
                     "  Count: " + std::to_string(n) + ", limit: " + std::to_string(kWaveMaxPoints));
}

// Stores either into `ij`, one pair per second index, or, when `ij` is null, into both single
// lists, which must then be given. One reader serves the whole list, so pairs may run across
// lines. A count of zero or less reads nothing.
void read_pairs(CardFile& f, int n, Array2<int>* ij, Array1<int>* i_list, Array1<int>* j_list, const char* what) {
  check_count(f, n, what);
  if (n <= 0) return;
  ListReader r(f);
  for (int k = 1; k <= n && r.ok(); ++k) {
    int i = 0, j = 0;
    r(i)(j);
    // Leaves before storing, so a pair with only one readable number never enters the list; the
    // error is raised after the loop.
    if (!r.ok()) break;
    if (ij) {
      wave_list_room(*ij, 2, k, kWaveMaxPoints);
      (*ij)(1, k) = i;
      (*ij)(2, k) = j;
    } else {
      wave_list_room(*i_list, k, kWaveMaxPoints);
      wave_list_room(*j_list, k, kWaveMaxPoints);
      (*i_list)(k) = i;
      (*j_list)(k) = j;
    }
  }
  if (!r.ok()) wave_read_error(what, f, r.status());
}

void read_station_pairs(CardFile& f, int n) {
  read_pairs(f, n, &wave_grid.state.wave_kout_ij, nullptr, nullptr, "stations");
}
void read_nest_pairs(CardFile& f, int n) {
  read_pairs(f, n, nullptr, &wave_grid.state.wave_nest_i, &wave_grid.state.wave_nest_j, "nest points");
}

// After a free-form list: up to 80 lines blank in their first ten columns are passed over.
void skip_list_tail(CardFile& f) {
  std::string line;
  for (int k = 0; k < 80 && f.read_line(line); ++k) {
    if (!blank(cut(line, 10))) {
      // The line is handed back because it may hold the next option, which read_free_form still
      // has to see.
      f.backspace();
      return;
    }
  }
}

void read_free_form(CardFile& f) {
  S& s = wave.settings;
  std::string line;
  for (int n = 0; n < 500 && f.read_line(line); ++n) {
    line = cut(line, 80);
    const int k = find_keyword(line);
    // "!free" only marks the form and carries no value.
    if (k == 101) continue;
    if (k < 0) {
      if (blank(line)) continue;
      f.backspace();  // a text line ends the options and stays unread
      return;
    }
    // The reader starts at the beginning of the line, wherever the tag stands, so the value is the
    // first item on the line.
    ListReader r(line);
    if (k == 100) {
      r(wave_grid.state.inest);
      if (!r.ok()) wave_read_error("option !inest", f, kReadBad);
      if (wave_grid.state.inest >= 1) {
        read_nest_pairs(f, wave_grid.state.inest);
        skip_list_tail(f);
      }
      continue;
    }
    if (!read_opt(r, kOpts[k], s)) wave_read_error("option " + std::string(kOpts[k].key), f, kReadBad);
    // The sign of kout selects the kind of station output, not the list length: -3 reads three
    // pairs just as 3 does, but names station_heights_only instead of station_spectra.
    if (kOpts[k].key == "!kout" && s.kout != 0) {
      read_station_pairs(f, std::abs(s.kout));
      skip_list_tail(f);
    }
  }
}

// "std.dat" in the working folder: value 3 is the smallest breaking index, value 5 the station
// count when all 25 values are there, values 7 to 25 replace the options.
void read_std_dat() {
  S& s = wave.settings;
  // Cleared first, so without "std.dat" the lower limit on ibk is 0.
  s.wave_std_ibk = 0;
  std::error_code ec;
  if (!std::filesystem::is_regular_file("std.dat", ec)) return;
  CardFile f;
  f.open_text("", "std.dat");
  f.open("std.dat");
  std::string line;
  if (!f.read_line(line)) wave_read_error("the override values", f, kReadEnd);
  ListReader r(cut(line, 150));
  // Reading into a copy keeps positions 1, 2, 4 and 6 from ever reaching the settings. With ten
  // values in the file, value 3 becomes the lower limit for ibk, values 7 to 10 replace iwet, ibf,
  // iark and iarkr, and kout stays as it was.
  S v = s;  // values as read, taken over by position below
  int got = 0;
  for (const Opt& o : kOpts) {
    if (!read_opt(r, o, v)) break;
    ++got;
  }
  if (got >= 3) s.wave_std_ibk = v.ibk;
  if (got == 25) s.kout = v.kout;
  // k is the position counted from 1, hence kOpts[k - 1]; with fewer than seven values the loop
  // does not run.
  for (int k = 7; k <= got; ++k) {
    const Opt& o = kOpts[k - 1];
    if (o.i) s.*o.i = v.*o.i;
    else s.*o.r = v.*o.r;
  }
}

// A reset message: to the console, and in a coupled run also to the log.
void reset_note(const char* text) { wave_say_log(wave_free({text})); }

}  // namespace

bool wave_options_free_form() { return wave.work.opts_free_form; }

// Recomputes the switches from the codes alone, so it can be run again after any change. It
// changes no code.
void wave_name_options() {
  S& s = wave.settings;
  WaveSwitches& w = s.sw;
  w.prop = static_cast<WaveProp>(s.iprp);
  // A negative icur still sets station_flow while `currents` stays false.
  w.currents = s.icur > 0;
  w.station_flow = s.icur != 0;
  w.currents_reopen = s.icur == 3;
  w.currents_reopen_closed = s.icur == 2;
  w.break_out = s.ibk > 0;
  w.break_flags_out = s.ibk == 1;
  w.break_diss_out = s.ibk >= 2;
  w.stresses = s.irs > 0;
  w.setup = s.irs >= 2;
  w.stations = s.kout != 0;
  w.station_spectra = s.kout > 0;
  w.station_heights_only = s.kout < 0;
  w.nest_spectra = s.ibnd != 0;
  w.nest_parent = s.ibnd > 0;
  w.nest_row_shift = s.ibnd == 2;
  w.dry_below_1cm = s.wave_iwet == 1;
  // Negative iwet codes: -1 names the parts files only, -2 the total file only, -3 both. Positive
  // codes and 0 name no partitions.
  w.partitions = s.wave_iwet < 0;
  w.partition_total_file = s.wave_iwet < 0 && s.wave_iwet != -1;
  w.partition_parts_files = s.wave_iwet < 0 && s.wave_iwet != -2;
  w.partition_parts = s.wave_iwet == -1 || s.wave_iwet == -3;
  w.partition_total_only = s.wave_iwet == -2;
  w.friction = s.ibf != 0;
  w.friction_constant = s.ibf == 1;
  w.friction_by_depth = s.ibf >= 3;
  w.fref = s.iark > 0;
  w.fref_none = s.iark == 0;
  w.fref_read_field = s.iark == 2;
  w.fref_field = s.iark > 1;
  w.bref = s.iarkr > 0;
  w.bref_none = s.iarkr == 0;
  w.bref_read_field = s.iarkr == 2;
  w.bref_field = s.iarkr > 1;
  w.break_erf = s.iwvbk == 4;
  w.break_law_known = s.iwvbk == 2 || s.iwvbk == 4;
  w.nonlinear = s.nonln == 1;
  w.infragravity = s.igrav > 0;
  w.ig_beside_dry = s.igrav == 1;
  w.ig_always = s.igrav >= 2;
  w.runup_cells = s.irunup > 0;
  w.runup_zero_swl = s.irunup == 2;
  w.mud_off = s.imud > 0;
  w.mud_damping = s.imud >= 0;
  w.wind_off = s.iwnd == 1;
  w.wind_growth = s.iwnd < 2;
  w.col_solver_known = s.isolv >= 0 && s.isolv <= 2;
  const std::array<WaveColSolver, 3> solvers{WaveColSolver::kGsr, WaveColSolver::kAdi, WaveColSolver::kGsm};
  // The range test guards the array index: codes 0, 1 and 2 pick kGsr, kAdi and kGsm, and any
  // other code falls back to kGsr with col_solver_known false.
  w.col_solver = w.col_solver_known ? solvers[static_cast<std::size_t>(s.isolv)] : WaveColSolver::kGsr;
  w.xmdf = s.ixmdf > 0;
  w.text_fields = s.ixmdf == 0;
  w.no_station_files = s.ixmdf == 2;
  w.half_planes = s.iview > 0;
  w.second_spectrum = s.iview >= 2;
  w.views_one = s.iview == 1;
  w.views_two = s.iview == 2;
  w.roller = s.iroll != 0;
  // isteer is not in kOpts, so neither the options file nor "std.dat" sets it here.
  w.steering_cycle = s.isteer == 1;
}

void wave_options_coupled() {
  S& s = wave.settings;
  // Any code but 2 ends as 1, so even a 3, which by itself would name the set-up, loses it here.
  s.irs = s.irs == 2 ? 2 : 1;
  wave_name_options();
}

void wave_options_cycle(bool coupled) {
  S& s = wave.settings;
  // Done before the naming, so break_law_known is true once this returns.
  if (s.iwvbk != 2 && s.iwvbk != 4) s.iwvbk = 2;
  if (coupled && s.irs == 0) s.irs = 1;
  wave_name_options();
}

namespace {
// The one path for single code resets: it stores the code and refreshes the switches together, so
// no caller can see them disagree.
void set_code(int S::*code, int v) {
  wave.settings.*code = v;
  wave_name_options();
}
}  // namespace

void wave_options_no_views() { set_code(&S::iview, 0); }
void wave_options_prop_standard() { set_code(&S::iprp, 0); }
void wave_options_friction_by_depth() {
  // Only the constant law is converted; the other friction codes, 0 included, keep their value.
  if (wave.settings.ibf == 1) set_code(&S::ibf, 3);
}
void wave_options_currents_reopen() { set_code(&S::icur, 3); }
void wave_options_wind(bool off) { set_code(&S::iwnd, off ? 1 : 0); }
void wave_options_no_mud() { set_code(&S::imud, 1); }
void wave_options_setup() { set_code(&S::irs, 2); }
void wave_options_partitions(bool total_only) { set_code(&S::wave_iwet, total_only ? -2 : -3); }
void wave_options_text_fields() { set_code(&S::ixmdf, 0); }
void wave_options_break_explicit() { set_code(&S::iwvbk, 2); }
void wave_options_reflection_coefs() {
  S& s = wave.settings;
  if (s.iark == 0) s.ark = 0;
  if (s.iarkr == 0) s.arkr = 0;
}
void wave_options_fref_constant() { set_code(&S::iark, 1); }
void wave_options_bref_constant() { set_code(&S::iarkr, 1); }

void wave_read_options() {
  S& s = wave.settings;
  const S defaults;
  // Restores just the options in the table, so a tag missing from the file means the default and
  // not the value of an earlier read. Other members of the settings are left alone.
  for (const Opt& o : kOpts) {
    if (o.i) s.*o.i = defaults.*o.i;
    else s.*o.r = defaults.*o.r;
  }
  wave_grid.state.inest = 0;
  wave.state.wave_bwd_flag = false;
  wave.state.wave_spc2_open = 0;
  wave_spc.state.wave_nspc_hdr = 1;
  wave_spc.state.wave_nspc2_hdr = 1;

  CardFile& f = wave.work.opts_file;
  std::string first;
  if (!f.read_line(first)) wave_read_error("the options", f, kReadEnd);
  first = cut(first, 150);
  // One "!" anywhere in the first 80 columns selects the free form, so a fixed-form line must not
  // carry one there.
  wave.work.opts_free_form = cut(first, 80).find('!') != std::string::npos;
  if (!wave.work.opts_free_form) {
    // A line that stops short keeps the defaults of the options after it; a value that cannot be
    // read stops the run.
    ListReader r(first);
    for (const Opt& o : kOpts)
      if (!read_opt(r, o, s)) {
        if (r.status() == kReadBad) wave_read_error("option " + std::string(o.key.substr(1)), f, kReadBad);
        break;
      }
  } else {
    // The first line may itself hold a tagged option, so it is put back and scanned with the rest.
    f.backspace();
    read_free_form(f);
  }

  // Comes after the file so that its values win, and before the checks so that they are
  // range-checked too.
  read_std_dat();

  if (s.iproc == 0) s.iproc = 1;
  // A solver code other than 0 forces iproc to 1, whatever the files asked for.
  if (s.isolv != 0) s.iproc = 1;
  // The value from "std.dat" is a lower limit: ibk 0 with a limit of 2 becomes 2, while ibk 3
  // stays.
  if (s.ibk < s.wave_std_ibk) {
    s.ibk = s.wave_std_ibk;
    wave_say(wave_free({"*** Reset dissipation index to", s.ibk, " ***"}));
  }
  if (s.akap > 4.0f) {
    reset_note("*** diffraction coef akap > 4, reset to 4 ***");
    s.akap = 4.0f;
  }
  // Unlike the other limits, a value that is too large drops to 1 and not to the limit itself.
  if (s.bf > 3.0f) {
    reset_note("*** bed friction index bf > 3, reset to 1 ***");
    s.bf = 1.0f;
  }
  // Follows the check above, so a bf over 3 is still reported when friction is off.
  if (s.ibf == 0) s.bf = 0.0f;
  if (s.ark > 1.0f) {
    reset_note("*** norm reflect index ark > 1, reset to 1 ***");
    s.ark = 1.0f;
  }
  if (s.arkr > 1.0f) {
    reset_note("*** sea reflect index arkr > 1, reset to 1 ***");
    s.arkr = 1.0f;
  }
  // Must stay last, since the steps above may still change codes the switches are derived from.
  wave_name_options();
}

namespace {

// An output point must be a cell of the input grid: its fields and spectrum exist nowhere else.
void check_cell(const CardFile& f, const char* what, int i, int j) {
  // Compares with gr.ni and gr.nj, which must already hold the sizes of the input grid; indices
  // count from 1.
  const WaveGridVars::State& gr = wave_grid.state;
  if (i < 1 || i > gr.ni || j < 1 || j > gr.nj)
    diag_print_error(std::string(what) + " outside the wave grid in options file: " + f.name(),
                     "  I, J = " + std::to_string(i) + ", " + std::to_string(j) + " (grid " + std::to_string(gr.ni) +
                         " x " + std::to_string(gr.nj) + ")");
}

}  // namespace

void wave_read_stations() {
  // A free-form file has already delivered its lists through read_free_form; reading on here would
  // take other lines for points.
  if (wave.work.opts_free_form) return;
  CardFile& f = wave.work.opts_file;
  const int n = std::abs(wave.settings.kout);
  check_count(f, n, "stations");
  for (int k = 1; k <= n; ++k) {
    // A new reader for each pair, where read_pairs uses one for the whole list.
    ListReader r(f);
    int i = 0, j = 0;
    r(i)(j);
    if (!r.ok()) wave_read_error("stations", f, r.status());
    check_cell(f, "Station", i, j);
    wave_list_room(wave_grid.state.wave_kout_ij, 2, k, kWaveMaxPoints);
    wave_grid.state.wave_kout_ij(1, k) = i;
    wave_grid.state.wave_kout_ij(2, k) = j;
  }
  wave_grid.state.inest = 0;
  {
    ListReader r(f);
    r(wave_grid.state.inest);
    // A file that ends after the stations is valid and means no nest points; an unreadable count
    // stops the run.
    if (r.status() == kReadEnd) wave_grid.state.inest = 0;
    else if (!r.ok()) wave_read_error("the nest point count", f, r.status());
  }
  const int m = wave_grid.state.inest;
  check_count(f, m, "nest points");
  for (int k = 1; k <= m; ++k) {
    ListReader r(f);
    int i = 0, j = 0;
    r(i)(j);
    if (!r.ok()) wave_read_error("nest points", f, r.status());
    check_cell(f, "Nest point", i, j);
    wave_list_room(wave_grid.state.wave_nest_i, k, kWaveMaxPoints);
    wave_list_room(wave_grid.state.wave_nest_j, k, kWaveMaxPoints);
    wave_grid.state.wave_nest_i(k) = i;
    wave_grid.state.wave_nest_j(k) = j;
  }
}

void wave_print_options() {
  const S& s = wave.settings;
  auto i3 = [](int v) { return fmt_i(v, 3) + fmt_x(5); };
  auto f7 = [](real v) { return fmt_f(v, 7, 4) + " "; };
  const std::string head1 = std::string("iprp    icur    ibk     irs    kout") + "     ibnd     iwet    ibf     iark    iarkr";
  const std::string head2 = std::string("akap    bf      ark     arkr   iwvbk ") + "   nonln    igrav   irunup  imud    iwnd ";
  const std::string head3 = "isolv   ixmdf   iproc   iview   iroll";
  std::string tail2;
  for (int v : {s.ibnd, s.wave_iwet, s.ibf, s.iark, s.iarkr}) tail2 += i3(v);
  // kout gets five columns here. irs gives up two of its trailing blanks, so the columns after
  // kout stay aligned: 3 + 3 + 5 equals 3 + 5 + 3. The log line below keeps the plain layout.
  const std::string line2 = i3(s.iprp) + i3(s.icur) + i3(s.ibk) + fmt_i(s.irs, 3) + fmt_x(3) + fmt_i(s.kout, 5) +
                            fmt_x(5) + tail2;
  std::string line5 = f7(s.akap) + f7(s.bf) + f7(s.ark) + f7(s.arkr);
  for (int v : {s.iwvbk, s.nonln, s.igrav, s.irunup, s.imud, s.iwnd}) line5 += i3(v);
  std::string line8;
  for (int v : {s.isolv, s.ixmdf, s.iproc, s.iview, s.iroll}) line8 += i3(v);
  for (const std::string& l : {head1, line2, std::string(), head2, line5, std::string(), head3, line8, std::string()})
    wave_say(l);
  if (run.run_mode == kRunCoupled) {
    std::string log2;
    for (int v : {s.iprp, s.icur, s.ibk, s.irs, s.kout}) log2 += i3(v);
    log2 += tail2;
    for (const std::string& l : {head1, log2, std::string(), head2, line5, std::string(), head3, line8, std::string()})
      wave_log(l);
  }
}

}  // namespace tav
