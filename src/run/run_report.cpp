/*
 * Builds the text blocks that mark the start and end of a run, the table of time-step phases and
 * the summary of run settings. The start block stores the CPU and clock marks in the shared run
 * record, and the end block subtracts them from fresh readings, so run_print_start must come
 * first. The phase table draws on the watch records instead. Start, end and summary are each
 * collected as a list of lines and passed on as one block, while the phase table opens the log,
 * writes line by line and closes it.
 */
#include "run/run_report.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "coupling/steer.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"
#include "common/watch.hpp"

namespace tav {

namespace {
// Formats the calendar fields of timevars as they stand and does not read the clock itself; both
// callers call time_datetime2sec first.
std::string now_text() {
  return time_cal2str(timevars.year, timevars.month, timevars.day, timevars.hour, timevars.minute,
                      timevars.second);
}

// Base name and extension of a file, joined by their dot.
std::string file_name_only(const std::string& name) {
  std::string folder, base, ext;
  fileparts(name, folder, base, ext);
  // fileparts gives the extension without its dot, so the dot is put back here.
  return base + "." + ext;
}
}  // namespace

void run_print_start() {
  run.run_cpu_start = time_cpu();
  double now = time_datetime2sec();
  run.run_clock_start = now;
  run.run_clock_last = now;
  run.timesec_last = run.timesec;
  const std::string stars(25, '*');
  diag_write_block({"", stars, "  START OF SIMULATION ", "  " + now_text(), stars});
}

void run_print_end() {
  double now = time_datetime2sec();
  double elapsed = now - run.run_clock_start;
  std::string date = now_text();
  // The wall clock counts milliseconds: a run shorter than that is timed as one millisecond, so
  // that the speed stays a number.
  double speed = static_cast<double>(run.stimet) / std::max(elapsed, 0.001);
  double cpu = time_cpu() - run.run_cpu_start;
  const std::string stars(33, '*');
  std::vector<std::string> lines{"", stars, "  END OF SIMULATION ", "  " + date,
                                 "  - Clock time: " + time_sec2str(elapsed)};
  // Speed is simulated seconds per clock second: 86400 s simulated in 3600 s prints 24.00.
  if (run.flow_on) lines.push_back("  - Computational Speed: " + fmt_f_fit(speed, 8, 2));
  lines.push_back("  - CPU time:   " + time_sec2str(cpu));
  lines.push_back(stars);
  diag_write_block(lines);
}

void run_print_phases(std::span<const int> watches) {
  // The total needs a pass of its own, because each row's share is taken of the finished sum. A
  // watch number listed twice would count twice.
  double total = 0.0;
  for (int n : watches) total += watch.table(n).clock_total;
  diag_log_open();
  diag_log_line("");
  diag_log_line("  Phase of the time step      Clock time (s)   Share (%)");
  for (int n : watches) {
    const WatchRec& w = watch.table(n);
    if (!w.active) continue;
    // With no time on the watches the share is set to 0 rather than dividing by zero; 30 s of a
    // total of 120 s gives 25.0.
    const double share = total > 0.0 ? 100.0 * w.clock_total / total : 0.0;
    // The widths 2 + 26 + 16 + 12 end the figures under the last characters of the two column
    // headings.
    diag_log_line("  " + pad(w.name, 26) + fmt_f(w.clock_total, 16, 3) + fmt_f(share, 12, 1));
  }
  diag_log_close();
}

void run_print() {
  std::vector<std::string> out;
  const int mode = run.run_mode;
  if (mode != kRunWaveOnly) {
    out.emplace_back();
    out.push_back("TAV-Flow Path:                  " + rtrim(run.flow_path));
    // run_command_line has put the folder in front of the card file name, so it is stripped again
    // here; the path has its own line.
    out.push_back("TAV-Flow Card File:             " + file_name_only(run.flow_card_file));
    out.push_back("Input Version:                 " + fmt_f(run.card_version, 5, 2));
  }
  if (mode == kRunWaveOnly || mode == kRunCoupled) {
    out.emplace_back();
    out.push_back("TAV-Wave Path:                  " + rtrim(steer.wave_path));
    out.push_back("TAV-Wave Sim File:              " + file_name_only(steer.wave_sim_name));
  }
  if (mode == kRunCoupled) {
    out.emplace_back();
    out.push_back("Steering Mode:                  ON");
    // The interval is held in seconds: 10800 prints as 3.000 hrs.
    out.push_back("Steering Interval:           " + fmt_f(steer.steer_interval / 3600.0f, 8, 3) + " hrs");
    out.push_back("Wave-to-Flow Coupling:");
    out.push_back("  Temporal Interpolation:       LINEAR");
    out.emplace_back();
    out.push_back("Wave-to-Flow Coupling:");
    out.push_back("  Temporal Extrapolation: ");
    out.push_back("    Water Level: ");
    switch (steer.steer_wse_mode) {
      case 0: out.push_back("      wse(wave_time,wave_grid) = 0.0"); break;
      case 1: out.push_back("      wse(wave_time,wave_grid) = wse(flow_time,flow_grid)"); break;
      case 2: out.push_back("      wse(wave_time,wave_grid) = tide(wave_time,flow_grid)"); break;
      // The flow level is shifted by the tide's change between the two times: a level of 0.50 with
      // the tide going from 0.60 to 0.80 gives 0.70.
      case 3:
        out.push_back("      wse(wave_time,wave_grid) = wse(flow_time,flow_grid) ");
        out.push_back("             + tide(wave_time) - tide(flow_time)");
        break;
      default: break;
    }
    out.push_back("    Current Velocities:");
    switch (steer.steer_vel_mode) {
      case 0: out.push_back("      vel(wave_time,wave_grid) = 0.0"); break;
      case 1: out.push_back("      vel(wave_time,wave_grid) = vel(flow_time,flow_grid)"); break;
      default: break;
    }
    out.push_back("    Bed Elevation: ");
    switch (steer.steer_zb_mode) {
      case 0: out.push_back("      zb(wave_grid) = zb(wave_grid)"); break;
      case 1: out.push_back("      zb(wave_time,wave_grid) = zb(flow_time,flow_grid)"); break;
      // The wave grid keeps its own starting bed and takes over only the change of the flow bed:
      // -5.0 with a flow bed going from -4.0 to -4.3 gives -5.3.
      case 2:
        out.push_back("      zb(wave_time,wave_grid) = zb(start_time,wave_grid) ");
        out.push_back("           + zb(flow_time,flow_grid) - zb(start_time,flow_grid)");
        break;
      default: break;
    }
  } else if (mode == kRunCoupledDatasets) {
    // The flow lines were added above in this mode too, so the dataset names follow them without a
    // blank line.
    out.push_back("Wave Height Dataset:            " + rtrim(steer.steer_whgt_dset));
    out.push_back("Wave Period Dataset:            " + rtrim(steer.steer_wper_dset));
    out.push_back("Wave Direction Dataset:         " + rtrim(steer.steer_wdir_dset));
    out.push_back("Wave Dissipation Dataset:       " + rtrim(steer.steer_wdiss_dset));
    out.push_back("Radiation Stress Dataset:       " + rtrim(steer.steer_rstress_dset));
  }
  diag_write_block(out);
}

}  // namespace tav
