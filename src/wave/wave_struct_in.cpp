/*
 * Turns the lines of a structure file (a count, then I, J, type and value) into depth changes and
 * per-class cell lists, and fills the reflection fields. The file is read twice: the first pass
 * handles every class but run-up and edits the input depths in place, and the second takes run-up
 * cells from those edited depths, unless the shoreline scan replaces it. The breakwater and mound
 * lists are later read by the column march. wave_struct_open must come before wave_struct_read,
 * which closes the file again; level and depth must already be in the grid, because
 * wave_steer_level would overwrite the edits.
 */
#include "wave/wave_struct_in.hpp"

#include <algorithm>
#include <string>

#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_inputs.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

// Tested as value < -999, and handled by class: a feature becomes land, a mound takes its bed as
// crest, a run-up cell keeps the grid depth, and a floating or permeable line is skipped because
// it fails the 0.05 minimum.
constexpr real kNotGiven = -1000.0f;  // value of a structure line without its fourth item

struct StructLine {
  int i = 0, j = 0, type = 0;
  real value = kNotGiven;
};

const std::string kStars(51, '*');

// Reads the count line; false when the file holds no lines.
bool read_count(CardFile& f, int& n) {
  std::string line;
  if (!f.read_line(line)) return false;
  ListReader r(line);
  r(n);
  // The reader works on one line, so running out of items means an empty count line, not the end
  // of the file; it is reported as a bad value.
  if (r.status() != kReadOk) wave_read_error("the number of structure lines", f, r.status() == kReadEnd ? kReadBad : r.status());
  return true;
}

// One structure line; missing J or type count as 0, a missing value as not given.
bool read_line(CardFile& f, StructLine& s) {
  std::string line;
  if (!f.read_line(line)) return false;
  // Clears the items of the line before, so that a short line cannot inherit them.
  s = StructLine{};
  ListReader r(line);
  r(s.i)(s.j)(s.type)(s.value);
  // A short line is accepted: "12 7 4" leaves the value at -1000, and "12" alone leaves J at 0,
  // which both passes skip.
  if (r.status() == kReadBad) wave_read_error("a structure line", f, kReadBad);
  return true;
}

[[noreturn]] void refuse(const CardFile& f, const std::string& why, const StructLine& s) {
  diag_print_error(why + " in file: " + f.name(),
                   "  Line " + std::to_string(f.line_number()) + ": cell I = " + std::to_string(s.i) +
                       ", J = " + std::to_string(s.j) + " (grid " + std::to_string(wave_grid.state.ni) + " x " +
                       std::to_string(wave_grid.state.nj) + ")");
}

void check_cell(const CardFile& f, const StructLine& s) {
  if (s.i < 1 || s.i > wave_grid.state.ni || s.j < 1 || s.j > wave_grid.state.nj) refuse(f, "Structure cell outside the wave grid", s);
}

// Room for one more cell of a class of `cap` cells.
void check_room(const CardFile& f, int n, int cap, const StructLine& s) {
  // n is the count before the new cell, so a class may hold exactly `cap` cells and the next one
  // stops the run.
  if (n >= cap) refuse(f, "More than " + std::to_string(cap) + " cells of one structure class", s);
}

// First pass: depths and the lists of features, breakwaters and bottom mounds.
void first_pass(CardFile& f) {
  WaveGridVars::State& gr = wave_grid.state;
  WaveGridVars::Work& grw = wave_grid.work;
  grw.wave_feat_n = grw.wave_brk_n = grw.wave_mound_n = 0;
  const View2<real> dep = gr.wave_dep_in;
  const View2<const real> eta_in = gr.wave_eta;
  int n = 0;
  if (!read_count(f, n)) return;
  StructLine s;
  // Ends at the count or at the end of the file, whichever comes first; a count larger than the
  // lines present is no error.
  for (int k = 1; k <= n && read_line(f, s); ++k) {
    if (s.j == 0) continue;
    // Type 0, which is also what a missing type reads as, counts as a feature. Type 2 matches no
    // class here and is left to listed_runup.
    const bool feature = s.type <= 1, floating = s.type == 3 && s.value >= 0.05f;
    const bool permeable = s.type >= 6 && s.value >= 0.05f, mound = s.type == 4 || s.type == 5;
    if (!feature && !floating && !permeable && !mound) continue;
    check_cell(f, s);
    // A reference into the input grid: assignments to d change the depth at once, and a cell
    // listed twice meets the depth left by its earlier line.
    real& d = dep(s.i, s.j);
    const real eta = eta_in(s.i, s.j);
    if (feature) {
      check_room(f, grw.wave_feat_n, kWaveMaxPoints, s);
      // Depth is positive downward, so a feature without a value becomes land 10 m above the
      // water.
      if (s.value < -999.0f) s.value = -10.0f;
      d = s.value;
      const int k1 = ++grw.wave_feat_n;
      wave_list_room(grw.wave_feat_list, 3, k1, kWaveMaxPoints);
      grw.wave_feat_list(1, k1) = static_cast<real>(s.i);
      grw.wave_feat_list(2, k1) = static_cast<real>(s.j);
      grw.wave_feat_list(3, k1) = s.value;
    } else if (floating || permeable) {
      if (floating && d < s.value) continue;  // a draft deeper than the cell holds no float
      check_room(f, grw.wave_brk_n, kWaveMaxPoints, s);
      const int k1 = ++grw.wave_brk_n;
      wave_list_room(grw.wave_brk_list, 6, k1, kWaveMaxPoints);
      grw.wave_brk_list(1, k1) = static_cast<real>(s.i);
      grw.wave_brk_list(2, k1) = static_cast<real>(s.j);
      // Item 3 is the draft of a floating breakwater, or the depth without the structure for a
      // permeable one. The type goes in as a real because the list holds reals; the march casts it
      // back.
      grw.wave_brk_list(3, k1) = s.value;
      grw.wave_brk_list(4, k1) = static_cast<real>(s.type);
      if (permeable) {
        // The march sees the depth without the breakwater; the list keeps the depth as read.
        grw.wave_brk_list(5, k1) = d;
        // The deeper of the given and the read depth, plus the water level: 4 given over 1 read at
        // level 0.5 makes 4.5.
        d = std::max(s.value, d) + eta;
      }
    } else {
      check_room(f, grw.wave_mound_n, kWaveMaxPoints, s);
      if (s.value < -999.0f) s.value = eta - d;  // no crest given: the bed is the crest
      const int k1 = ++grw.wave_mound_n;
      // The list, zc and keep share the index k1, and the march reads all three with it, so they
      // must get room together. Only the list is filled here.
      wave_list_room(grw.wave_mound_list, 6, k1, kWaveMaxPoints);
      wave_list_room(grw.wave_mound_zc, k1, kWaveMaxPoints);
      wave_list_room(grw.wave_mound_keep, k1, kWaveMaxPoints);
      grw.wave_mound_list(1, k1) = static_cast<real>(s.i);
      grw.wave_mound_list(2, k1) = static_cast<real>(s.j);
      grw.wave_mound_list(3, k1) = static_cast<real>(s.type);
      grw.wave_mound_list(4, k1) = s.value;
      // The crest is an elevation, positive upward: level 0.5 and crest -2 leave 2.5 m of water,
      // while crest 1 gives -0.5, a dry cell. With no crest given, this returns the depth the cell
      // already had.
      d = eta - s.value;
    }
  }
}

// Appends one run-up cell with its height above the water, negative when submerged. It does not
// test the limit itself; both callers stop at kWaveMaxRunup - 1 entries.
void add_runup(int i, int j, real height) {
  WaveGridVars::Work& grw = wave_grid.work;
  const int k = ++grw.wave_runup_n;
  wave_list_room(grw.wave_runup_list, 6, k, kWaveMaxRunup);
  grw.wave_runup_list(1, k) = static_cast<real>(i);
  grw.wave_runup_list(2, k) = static_cast<real>(j);
  grw.wave_runup_list(3, k) = height;
}

// Shoreline cells between 3 m above and 0.05 m below the water become run-up cells.
void automatic_runup() {
  const WaveGridVars::State& gr = wave_grid.state;
  const int cap = kWaveMaxRunup - 1;
  const int ni = gr.ni, nj = gr.nj;
  const View2<const real> dep = gr.wave_dep_in;
  // A reference to the counter that add_runup raises, so the test in the loop sees the current
  // count.
  const int& added = wave_grid.work.wave_runup_n;
  bool full = false;
  for (int j = 1; j <= nj && !full; ++j)
    for (int i = 1; i <= ni && !full; ++i) {
      const real d = dep(i, j);
      // The height is the depth with its sign turned: depth -2 gives a beach 2 m high, depth 0.03
      // a height of -0.03. Depth -3 is included, 0.05 is not.
      if (d >= -3.0f && d < 0.05f) add_runup(i, j, -d);
      // Stops both loops, so the cells kept are those of the lowest J rows. The run goes on after
      // the warning.
      full = added >= cap;
    }
  if (full)
    for (const char* l : {"", kStars.c_str(), "************ WARNING  WARNING  WARNING ************", kStars.c_str(),
                          "This version of TAV-Wave is statically dimensioned.",
                          "It has a limit of total wave run-up cells  = 150000.",
                          "The total wave runup cells found is over the limit.",
                          "This Run-up setting covers only partial model area.",
                          "Suggest switch to non-automatic mode, use *.struct.", kStars.c_str(), ""})
      wave_say(*l ? wave_free({l}) : std::string());
  wave_say(wave_free({"*** Automatic Runup trigger ***"}));
}

// Takes only the type 2 lines, after first_pass has changed the depths. Unlike the automatic scan,
// it stops the run when the list is full.
void listed_runup(CardFile& f) {
  WaveGridVars::State& gr = wave_grid.state;
  const View2<real> dep = gr.wave_dep_in;
  const View2<const real> eta = gr.wave_eta;
  const int& added = wave_grid.work.wave_runup_n;
  int n = 0;
  if (!read_count(f, n)) return;
  StructLine s;
  for (int k = 1; k <= n && read_line(f, s); ++k) {
    if (s.j == 0 || s.type != 2) continue;
    if (added + 1 > kWaveMaxRunup - 1) {
      for (const char* l : {"", kStars.c_str(), "This version of TAV-Wave is statically dimensioned.",
                            "It has a limit of total wave run-up cells  = 150000.",
                            "The input total wave run-up cells is over the limit",
                            "Please revise the data in *.struct file and re-run.", kStars.c_str()})
        wave_say(*l ? wave_free({l}) : std::string());
      refuse(f, "Too many run-up cells", s);
    }
    check_cell(f, s);
    real& d = dep(s.i, s.j);
    // A value of 0 or more is the elevation of the beach top, and it replaces the grid depth: top
    // 2 at level 0.5 gives height 1.5 and depth -1.5. A top below the water gives a negative
    // height and a positive depth.
    if (s.value >= 0.0f) {
      const real height = s.value - eta(s.i, s.j);  // beach top above the water [m]
      add_runup(s.i, s.j, height);
      d = -height;
    } else {
      // A negative or missing value leaves the bed alone and takes the height from it: depth -1.2
      // gives 1.2.
      add_runup(s.i, s.j, -d);
    }
  }
}

void summary_block(std::initializer_list<const char*> head, const char* total, int n) {
  wave_say_log("");
  for (const char* l : head) wave_say_log(wave_free({l}));
  wave_say_log(wave_free({total, n}));
}

// Does more than print: with run-up cells present it also calls wave_options_setup, so it has to
// follow the pass that counts them.
void summary() {
  WaveGridVars::Work& grw = wave_grid.work;
  const bool steering = run.run_mode == kRunCoupled;
  if (grw.wave_feat_n > 0)
    summary_block({"*** Land/reef/trench feature ***", "   (need feature depth info,", "    can be negative for land)"},
                  "Total Struc 1 Cell(s)=", grw.wave_feat_n);
  if (grw.wave_runup_n > 0) {
    wave_say_log("");
    for (const char* l : {"*** Wave run-up calculation ***", "    (input max beach height,", "     or top structure elev.,",
                          "     no effect if elev < 0 m)"})
      wave_say_log(wave_free({l}));
    wave_say(wave_free({"Total Struc 2 Cell(s)=  ", grw.wave_runup_n}));
    if (steering) wave_log(wave_free({"Total Struc 2 Cell(s)=", grw.wave_runup_n}));
    wave_options_setup();  // run-up needs the set-up
  }
  // Floating and permeable breakwaters share one list and one counter, so their totals are counted
  // again here by the type in item 4.
  int n3 = 0, n6 = 0, n7 = 0;
  const View2<const real> brk = grw.wave_brk_list;
  for (int k = 1; k <= grw.wave_brk_n; ++k) {
    const int t = static_cast<int>(brk(4, k));
    n3 += t == 3;
    n6 += t == 6;
    n7 += t == 7;
  }
  if (n3 > 0)
    summary_block({"*** Floating Breakwater ***", "    (need average draft", "     < depth & > 0.05 m)"},
                  "Total Struc 3 Cell(s)=", n3);
  if (n6 > 0)
    summary_block({"*** Flexible Porous Breakwater ***", "    (need without-breakwater", "     depth & > 0.05 m)"},
                  "Total Struc 6 Cell(s)=", n6);
  if (n7 > 0)
    summary_block({"*** Normal Permeable Breakwater ***", "    (need without-breakwater", "     depth & > 0.05 m)"},
                  "Total Struc 7 Cell(s)=", n7);
  if (grw.wave_mound_n > 0) {
    summary_block({"*** Bottom-mound Breakwater ***", "    (input crest elevation,", "     can be submerged < 0 m)"},
                  "Total Struc 4/5 Cell(s)=", grw.wave_mound_n);
    if (steering) wave_say("");
  }
}

// A coefficient field of the grid's size and cell size, rows from J = nj down.
void read_field(const std::string& name, const char* wrong, Array2<real>& field) {
  WaveGridVars::State& gr = wave_grid.state;
  CardFile f;
  f.open(name);
  int ni = 0, nj = 0;
  real size = 0;
  {
    ListReader r(f);
    r(ni)(nj)(size);
    if (!r.ok()) wave_read_error("the header of a reflection field", f, r.status());
  }
  // The cell size is compared exactly, with no tolerance, so the header must give the same number
  // as the grid.
  if (ni != gr.ni || nj != gr.nj || size != gr.wave_cell_size) {
    wave_say_log(wave_free({wrong}));
    diag_print_error(wrong, "  File: " + f.name(),
                     "  Header: " + std::to_string(ni) + " x " + std::to_string(nj) + " cells of" +
                         wave_free({size}) + " m, grid: " + std::to_string(gr.ni) + " x " + std::to_string(gr.nj) +
                         " cells of" + wave_free({gr.wave_cell_size}) + " m");
  }
  int row = 0;
  const int st = wave_read_rows(f, gr.ni, gr.nj, 1, true, [&](int i, int j, const real* v) { field(i, j) = v[0]; }, &row);
  if (st != kReadOk) wave_read_error("reflection coefficient row J = " + std::to_string(row), f, st);
}

}  // namespace

void wave_struct_open() {
  CardFile& f = wave.work.struc_file;
  // Closing first matters when neither file exists: the handle then stays closed, and
  // wave_struct_read takes that as no structures.
  f.close();
  if (wave_exists(wave.settings.wave_file_struc)) f.open(wave.settings.wave_file_struc);
  if (wave_exists("struct.dat")) {
    for (const std::string& l : {wave_free({" *** struct.dat FILE FOUND ***"}), wave_free({"     Read struct.dat file"}),
                                 std::string()})
      wave_say_log(l);
    f.open("struct.dat");
  }
}

void wave_struct_read() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveVars::Work& w = wave.work;
  WaveGridVars::Work& grw = wave_grid.work;
  CardFile& f = w.struc_file;
  // Zeroed here too because first_pass is not run without a file; the counts of an earlier call
  // would otherwise remain, and add_runup would append to them.
  grw.wave_feat_n = grw.wave_brk_n = grw.wave_mound_n = grw.wave_runup_n = 0;
  grw.wave_swl_prev = 0;
  if (f.is_open()) first_pass(f);
  // The second pass reads the file again from its start.
  CardFile again;
  // Opened by the name f holds, so the second pass follows "struct.dat" when that took the place
  // of the named file.
  if (f.is_open()) again.open(f.name());
  // The scan needs the switch and a grid minimum depth below -0.01, that is, some land. When it
  // runs, the type 2 lines are not used; otherwise they are the only source of run-up cells.
  if (o.sw.runup_cells && gr.wave_depmin < -0.01f) {
    automatic_runup();
  } else if (again.is_open()) {
    listed_runup(again);
  }
  // Another call needs wave_struct_open first, or it finds no structures.
  f.close();
  summary();
}

void wave_refl_read() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  const bool steering = run.run_mode == kRunCoupled;
  // Called before the switches are tested; o is a reference, so the tests see any change this call
  // makes to them.
  wave_options_reflection_coefs();
  // A missing field file is no error and leads to the constant coefficient, but a file whose
  // header does not match the grid stops the run.
  if (o.sw.fref_read_field) {
    if (wave_exists(o.wave_file_fref)) {
      for (const std::string& l : {wave_free({" *** FrflFile Found ***"}),
                                   wave_free({"     Read forward reflection coef file"}), std::string()})
        wave_say_log(l);
      read_field(o.wave_file_fref, "Wrong forward reflection field file", gr.wave_fref_field);
    } else {
      wave_options_fref_constant();
    }
  }
  if (o.sw.bref_read_field) {
    if (wave_exists(o.wave_file_bref)) {
      wave_say(wave_free({" *** BrflFile FOUND ***"}));
      wave_say(wave_free({"     Read backward reflection coef file"}));
      wave_say("");
      if (steering) {
        wave_log(wave_free({" *** BrflFile FOUND ***"}));
        wave_log(wave_free({"     Read backward reflection coef file"}));
      }
      read_field(o.wave_file_bref, "Wrong backward reflection field file", gr.wave_bref_field);
    } else {
      wave_options_bref_constant();
    }
  }
}

}  // namespace tav
