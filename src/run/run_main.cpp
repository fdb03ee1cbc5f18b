#include "run/run_main.hpp"

#include <cmath>
#include <new>
#include <stdexcept>

#include <algorithm>
#include <filesystem>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "coupling/steer.hpp"
#include "output/hotstart.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "datafile/xf_frame.hpp"
#include "common/listread.hpp"
#include "run/run_flow.hpp"
#include "run/run_lock.hpp"
#include "run/run_report.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "wave/wave_main.hpp"

namespace tav {

namespace {

const char* const kLogName = "TAV_DIAG.txt";

// The command line runs before the log exists: its errors go to the console only, and the
// fatal error takes the program to main's key prompt and non-zero exit.
[[noreturn]] void command_line_error(const std::string& text) {
  console_free(text);
  throw FatalError(text);
}

void require_file(const std::string& name) {
  if (!file_exists(name)) command_line_error("ERROR: " + name + " does not exist");
}

// Reads the next console line that holds an item and reads that item with `read`; blank lines
// are passed over, as a free-format read does. The end of console input is fatal: there is no
// one to answer.
template <class Read>
void console_answer(Read read, const char* what) {
  std::string line;
  for (;;) {
    if (!console_read_line(line)) command_line_error("ERROR: console input ended before the " + std::string(what) + " was given");
    ListReader r(line);
    read(r);
    if (r.status() == kReadEnd) continue;
    if (r.status() != kReadOk) command_line_error("ERROR: Invalid " + std::string(what) + ": " + rtrim(line));
    return;
  }
}

std::string ask_name() {
  std::string name;
  console_answer([&](ListReader& r) { r.text(name, std::string::npos); }, "file name");
  return name;
}

real ask_real(const char* what) {
  real v = 0;
  console_answer([&](ListReader& r) { r(v); }, what);
  return v;
}

int ask_int(const char* what) {
  int v = 0;
  console_answer([&](ListReader& r) { r(v); }, what);
  return v;
}

// "0" or "none" typed at a partner-file prompt means no such file.
bool answer_is_none(const std::string& a) { return (!a.empty() && a[0] == '0') || a.rfind("none", 0) == 0; }

// Steering pre-pass: every line of the card file (the whole file: a steering card after
// END_PARAMETERS or beyond any line count still counts) is offered by its first word, cut to the
// 37 characters of a card name, to the steering card reader, which reads its values from the same
// line. Comment lines pass through: their first words match no steering card.
void steer_prepass(const std::string& name) {
  if (!card_file.open(name)) command_line_error("ERROR: " + name + " could not be read");
  for (;;) {
    std::string card;
    int status;
    {
      ListReader r(card_file);
      r.text(card, 37);
      status = r.status();
    }
    if (status != kReadOk) break;  // end of the file
    steer_cards(card_file, card);
  }
  card_file.close();
}

// Creates the log anew; a folder that takes no file is reported on the console, the only place
// left to report it.
void create_log() {
  try {
    diag_log_create();
  } catch (const FatalError&) {
    command_line_error("ERROR: the log file " + diag.file + " could not be created");
  }
}

// Sends fatal messages of the steering pre-pass to the log the run will have, started afresh.
void start_log_in(const std::string& folder) {
  diag.unit = 9;
  diag.file = folder + kLogName;
  create_log();
  diag_log_close();
}

void accept_card_file(const std::string& folder, const std::string& base) {
  run.flow_card_file = base + ".tacards";
  run.flow_path = folder;
  run.out_label = base;
  run.flow_on = true;
  // Before the log is started afresh: a run already writing in this folder keeps its log.
  run_lock_folder(folder, base + ".tacards");
  start_log_in(folder);
  steer_prepass(folder + base + ".tacards");
}

void accept_sim_file(const std::string& folder, const std::string& base) {
  steer.wave_sim_name = base + ".sim";
  steer.wave_path = folder;
  steer.steer_sim_file = base;
  steer.steer_on = true;
  run.run_mode = kRunCoupled;
}

// One control file named on the command line or typed at the first prompt; its extension says
// what it is, compared exactly (an upper-case "TACARDS" is not a card file).
void accept_control_file(const std::string& name) {
  std::string folder, base, ext;
  fileparts(name, folder, base, ext);
  if (ext == "tacards") {
    require_file(name);
    accept_card_file(folder, base);
  } else if (ext == "sim") {
    require_file(name);
    accept_sim_file(folder, base);
  } else if (ext == "flp") {
    // A model-parameters control file sets the folder and label of a flow run, but the flow
    // set-up reads its settings from a card file only; rather than run with no settings at all,
    // the run stops and says what to give instead.
    require_file(name);
    command_line_error("ERROR: " + name + " cannot start a run: give the flow card file (.tacards)");
  } else {
    command_line_error("File not found: " + name);
  }
}

// A real or integer command-line argument, read free-format.
template <class T>
T argument_value(const std::string& arg, const char* what) {
  T v{};
  ListReader r(arg);
  r(v);
  if (r.status() != kReadOk) command_line_error("ERROR: Invalid " + std::string(what) + ": " + arg);
  return v;
}

// A flow-to-wave method given as argument `pos`: one of the methods lo..hi, else the run stops
// naming the argument, rather than coupling by a method that does not exist.
int method_argument(const std::vector<std::string>& args, std::size_t pos, const char* what, int lo, int hi) {
  const int m = argument_value<int>(args[pos - 1], what);
  if (m < lo || m > hi)
    command_line_error("ERROR: Invalid " + std::string(what) + " (argument " + std::to_string(pos) + "): " +
                       args[pos - 1] + "; the methods are " + std::to_string(lo) + " to " + std::to_string(hi));
  return m;
}

int ask_method(const std::vector<const char*>& lines, int lo, int hi) {
  for (const char* l : lines) console_free(l);
  return std::clamp(ask_int("method"), lo, hi);
}

std::string centred(const std::string& text, std::size_t width) {
  std::size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
  return pad(std::string(left, ' ') + text, width);
}

}  // namespace

std::string run_version() { return trim(fmt_f(run.ver_number, 5, 2)) + "." + fmt_i0(run.ver_build, 2, 2); }

std::vector<std::string> run_usage() {
  return {
      "Usage: tav [CARDFILE] [SIMFILE] [HOURS WSE VEL ZB]",
      "  tav run.tacards                              run the flow model",
      "  tav waves.sim                                run the wave model alone",
      "  tav run.tacards waves.sim HOURS WSE VEL ZB   a coupled run: the steering interval in hours and",
      "                                               the flow-to-wave methods for water level (0-3),",
      "                                               current (0-1) and bed elevation (0-3)",
      "  tav                                          ask for the files at the console",
      "  tav --help | --version                       these lines, or the version",
      "Files named in a card file or a wave simulation file are found relative to the folder of",
      "that file. The log of a run is TAV_DIAG.txt in the folder of the control file.",
  };
}

std::vector<std::string> run_banner() {
  const std::string stars = " " + std::string(58, '*');
  std::vector<std::string> b;
  b.emplace_back();
  b.push_back(stars);
  b.push_back(centred("TAV", 56));
  b.push_back(centred("Coastal Process Model", 56));
  b.push_back(centred("Depth-Averaged Flow, Transport and Spectral Waves", 56));
  b.push_back("           TAV2D, Version " + fmt_f(run.ver_number, 5, 2) + "." + fmt_i0(run.ver_build, 2, 2) + " " +
              (run.ver_release % 2 == 0 ? "BETA" : "RELEASE"));
  if (run.ver_release % 2 == 0) b.push_back("          This version is for testing purposes only!    ");
  b.push_back("               Last updated - " + pad(run.ver_date, 10));
  b.push_back(centred("Ask the maintainers of your installation", 56));
  b.push_back(centred("for the latest version of TAV.", 56));
  b.emplace_back();
  b.push_back("    Using this software means accepting the terms of");
  b.push_back("    its licence. The software is provided as it is,");
  b.push_back("    without warranty of any kind; check its results");
  b.push_back("    before relying on them.");
  b.push_back(stars);
  b.emplace_back();
  return b;
}

void run_command_line(const std::vector<std::string>& args) {
  const std::size_t n = args.size();

  // 1. Control files: arguments 1 and 2, or one name typed at the console.
  if (n == 0) {
    console_free("Type name of TAV-Flow Card File or ");
    console_free("TAV-Wave Sim File and Press <RETURN>");
    accept_control_file(ask_name());
  } else {
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 2); ++i) accept_control_file(args[i]);
  }

  // 2. The partner file, asked for only when no arguments were given. The file checked is the one
  //    the run will read: the name typed with the extension of its kind.
  if (n == 0 && run.flow_on && !steer.steer_on) {
    console_free("Type name of TAV-Wave Sim File");
    console_free("or type 0 for none and Press <RETURN>");
    std::string a = ask_name();
    if (!answer_is_none(a)) {
      std::string folder, base, ext;
      fileparts(a, folder, base, ext);
      require_file(folder + base + ".sim");
      accept_sim_file(folder, base);
    }
  } else if (n == 0 && steer.steer_on && !run.flow_on) {
    console_free("Type name of TAV-Flow Card File");
    console_free("or type 0 for none and Press <RETURN>");
    std::string a = ask_name();
    if (!answer_is_none(a)) {
      std::string folder, base, ext;
      fileparts(a, folder, base, ext);
      require_file(folder + base + ".tacards");
      accept_card_file(folder, base);
    }
  }

  // 3. Run mode.
  if (steer.steer_on && !run.flow_on && n <= 1) {
    run.run_mode = kRunWaveOnly;
    run.out_label = steer.steer_sim_file;
  } else if (steer.steer_on && run.flow_on && n >= 2) {
    run.run_mode = kRunCoupled;
  } else if (run.flow_on && !steer.steer_on && n <= 1) {
    run.run_mode = kRunFlowOnly;
  }
  // A coupled run needs the wave model's simulation file; a steering interval card alone, or two
  // card files, would otherwise start one without it.
  if (run.run_mode == kRunCoupled && steer.wave_sim_name.empty())
    command_line_error("ERROR: A coupled run needs a TAV-Wave Sim File: give it after the card file or on a WAVE_SIM_FILE card");

  // 4. Steering interval: argument 3 in hours; a coupled run still without one gets 3 hours, or
  //    asks for it when it was started without arguments.
  if (n >= 3) {
    // Wave runs every 0 hours (or every negative interval) would never let the flow advance.
    const real hours = argument_value<real>(args[2], "steering interval");
    steer.steer_interval = hours * 3600.0f;
    if (!(hours > 0.0f) || !std::isfinite(steer.steer_interval))
      command_line_error("ERROR: Invalid steering interval (argument 3): " + args[2] +
                         " hours; it must be positive");
  }
  if (run.run_mode == kRunCoupled && steer.steer_interval < 0) {
    if (n > 0) {
      steer.steer_interval = 10800.0f;
    } else {
      console_free("Type the steering interval");
      console_free("in hours and Press <RETURN>");
      steer.steer_interval = ask_real("steering interval") * 3600.0f;
    }
  }

  // 5. Flow-to-wave methods: arguments 4 to 6 within the methods the steering cards accept
  //    (water level 0-3, current 0-1, bed 0-3); typed answers are clamped to their range.
  if (n >= 4) steer.steer_wse_mode = method_argument(args, 4, "water level method", 0, 3);
  if (n >= 5) steer.steer_vel_mode = method_argument(args, 5, "current method", 0, 1);
  if (n >= 6) steer.steer_zb_mode = method_argument(args, 6, "bed elevation method", 0, 3);
  if (run.run_mode == kRunCoupled && n == 0) {
    steer.steer_wse_mode = ask_method({"Select the method for estimating the wave ",
                                       "water levels from below and Press <RETURN>",
                                       "  0 - wse(wave_time,wave_grid)=0.0",
                                       "  1 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid)",
                                       "  2 - wse(wave_time,wave_grid)=tide(wave_time,flow_grid)",
                                       "  3 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid) ",
                                       "        +tide(wave_time)-tide(flow_time)"},
                                      0, 3);
    steer.steer_vel_mode = ask_method({"Select the method for estimating the wave ",
                                       "current velocities from below and Press <RETURN>",
                                       "  0 - vel(wave_time,wave_grid)=0.0",
                                       "  1 - vel(wave_time,wave_grid)=vel(flow_time,flow_grid)"},
                                      0, 1);
    steer.steer_zb_mode = ask_method({"Select the method for estimating the wave ",
                                      "bed elevations from below and Press <RETURN>",
                                      "  0 - zb(wave_grid)=zb(wave_grid)",
                                      "  1 - zb(wave_time,wave_grid)=zb(flow_time,flow_grid)"},
                                     0, 1);
  }

  // 6. File names: a wave file without a folder lies beside the card file; the log lies beside
  //    the card file (in the current folder for a card file named without a folder, like every
  //    other default name of the flow run and where the steering pre-pass started it), else in
  //    the folder of the wave file, else in the current folder.
  if (steer.wave_path.empty() && !run.flow_path.empty()) steer.wave_path = run.flow_path;
  diag.unit = 9;
  diag.file = kLogName;
  if (run.flow_on) diag.file = run.flow_path + kLogName;
  else if (steer.steer_on && !steer.wave_path.empty()) diag.file = steer.wave_path + kLogName;
  // The wave model writes beside its simulation file.
  if (steer.steer_on) run_lock_folder(steer.wave_path, steer.wave_sim_name);
  if (run.run_mode != kRunWaveOnly) {
    run.flow_card_file = run.flow_path + run.flow_card_file;
    run.grid_file = run.flow_path + run.out_label + "_grid.h5";
    run.flow_name = run.flow_path + run.out_label + "_mp.h5";
    run.grid_tel_file = run.flow_path + run.out_label + ".tel";
  }
}

namespace {
// A wave-only run: the wave model framed by the start and end blocks.
void run_wave_only() {
  run_print_start();
  steer.steer_interval = 3.0f;
  run.timesec = 0;
  hot.settings.cold_start = true;
  diag_log_open();
  wave_main(WaveCall{steer.wave_path, steer.wave_sim_name, steer.steer_count, steer.steer_interval, steer.steer_zb_mode});
  diag_log_close();
  run_print_end();
}
}  // namespace

int run_protected(const std::function<int()>& body) {
  std::string what;
  try {
    const int status = body();
    // Only a run that ended in order shuts the data file library down; after a fatal error the
    // files it wrote are already closed and the process just ends.
    datafile_lib_close();
    return status;
  } catch (const FatalError&) {
    diag_log_close();
    diag_pause();
    return 1;
  } catch (const std::bad_alloc&) {
    what = "  Not enough memory for the run";
  } catch (const std::exception& e) {
    what = std::string("  ") + e.what();
  } catch (...) {
    what = "  An unknown error";
  }
  try {
    diag_print_error("The run stopped on an unexpected error:", what);
  } catch (const FatalError&) {
  }
  diag_pause();
  return 1;
}

int run_main(int argc, char** argv) {
  run = RunVars{};
  run.ver_number = 4.1f;
  run.ver_build = 51;
  run.ver_release = 0;
  run.ver_date = "02/19/2014";

  datafile_lib_close_explicitly();
  xf_set_message_sink(diag_console_text);
  // The folder locks the command line takes are given back however the run ends.
  struct Unlock {
    ~Unlock() { run_unlock_folders(); }
  } unlock;
  steer_default();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // Asking for help or the version starts no run: no lock, no log.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    for (const std::string& l : run_usage()) console_line(l);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    console_line("TAV " + run_version() + " (" + (run.ver_release % 2 == 0 ? "BETA" : "RELEASE") + ", " + run.ver_date +
                 ")");
    return 0;
  }
  run_command_line(args);

  // A fresh log for every run, opened with the banner.
  create_log();
  diag_write_block(run_banner());
  diag_log_close();

  if (run.run_mode == kRunWaveOnly) run_wave_only();
  else run_flow();
  return 0;
}

}  // namespace tav
