/*
 * Runs the wave model from set-up to the last spectrum record, keeping its state in shared storage
 * between calls. The set-up reads the simulation file first, because it names the other inputs,
 * then the options, depths and field files, and opens the outputs. After that a loop runs one
 * cycle per spectrum record; a coupled run leaves it after a single cycle and continues on the
 * next call. A cycle may leave the two grid dimensions exchanged, which is undone before the next
 * record or on return.
 */
#include "wave/wave_main.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "output/hotstart.hpp"
#include "wave/wave_cycle.hpp"
#include "wave/wave_depth.hpp"
#include "wave/wave_inputs.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_out.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_plane.hpp"
#include "wave/wave_sim.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_struct_in.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

void wave_banner() {
  const std::string stars(39, '*');
  for (const std::string& l :
       {"TAV-Wave, Version " + fmt_f(run.ver_number, 4, 2) + ", last updated " + run.ver_date, stars,
        std::string("  Spectral wave model of TAV"), std::string("  Ask the maintainers of your installation"),
        std::string("  for the latest version."), stars, std::string()})
    wave_say(wave_free({l}));
}

// A simulation-file path ending in "swsteer" and a four-character extension belongs to a
// file-based steering cycle.
bool steering_cycle_path(const std::string& path) {
  const std::string p = rtrim(path);
  // Seven characters of name and four of extension make the 11; the cycle number in front is not
  // looked at, so "2swsteer.sim" matches as well.
  return p.size() >= 11 && p.compare(p.size() - 11, 7, "swsteer") == 0;
}

// The options, spectrum and depth files must exist; they stay open into the loop.
void open_input(CardFile& f, const std::string& name) {
  if (!exists(name) || !f.open(name)) diag_print_error("Could not find file: " + rtrim(name));
}

void wave_setup(const WaveCall& call) {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  s.wave_nest_dat = 0;
  // Water level zero wherever an earlier grid of this process left one.
  gr.wave_eta.fill(0.0f);

  o.wave_grav = 9.806f;
  o.wave_pi = 3.1415927f;
  o.wave_halfpi = 1.5707964f;
  o.wave_twopi = 6.2831855f;
  o.wave_deg2rad = 0.017453292f;
  sp.wave_date_hi = 0;
  o.iidate = 0;

  if (run.run_mode == kRunCoupled) {
    // Taken without an existence test; only the wave-only branch falls back to "none" when the
    // file is not there.
    o.wave_sim_path = rtrim(call.wave_path) + call.wave_sim_name;
  } else {
    wave_banner();
    o.wave_sim_path = "none";
    if (!call.wave_sim_name.empty()) {
      const std::string name = rtrim(call.wave_path + call.wave_sim_name);
      if (exists(name)) o.wave_sim_path = name;
      else wave_say("!ERROR - Simulation file \"" + name + "\" not found, use defaults.");
    }
  }
  wave_read_sim(o.wave_sim_path);
  o.isteer = steering_cycle_path(o.wave_sim_path) ? 1 : 0;

  // The names opened here must be settled by wave_read_sim first.
  open_input(w.opts_file, o.wave_file_opts);
  open_input(w.spec_file, o.wave_file_spec);
  open_input(w.dep_file, o.wave_file_dep);
  wave_struct_open();
  wave_wind_setup();

  wave_read_options();
  if (o.sw.steering_cycle) wave_options_text_fields();  // no model data file in file-based steering cycles
  wave_out_open_stations();
  wave_read_depth_rows();
  // The level is added to the input depths, so this must follow the reading of the depth rows, and
  // it comes before the wet check so that the check meets the raised depths.
  if (run.run_mode != kRunCoupled) wave_eta_setup();
  wave_read_cell_sizes();
  wave_check_wet();
  wave_struct_read();
  wave_refl_read();
  wave_mud_fric_check();
  wave_read_stations();
  wave_out_open_nest();
  if (run.run_mode == kRunCoupled) wave_options_coupled();
  wave_out.settings.steer_zb_mode = call.steer_zb_mode;
  wave_out_open_fields();

  wave_spec_views();
  wave_spec_header();
  wave_out_station_header();
  // The sign of kout does not count here: kout = -3 with inest = 2 gives a size of 5.
  wave_size_point_spectra(std::abs(o.kout) + gr.inest);
}

// The end of the spectrum file ends a wave simulation normally.
void spectrum_file_ended() {
  wave_say(wave_free({"end of file encountered reading boundary spectrum"}));
  if (wave.state.wave_spc2_open) {
    wave.work.spec2_file.close();
    wave.state.wave_spc2_open = 0;
  }
}

void finish() {
  wave.work.opts_file.close();
  // An odd imod means that ni and nj are exchanged; swapping them back leaves the grid in its
  // input orientation for the next call.
  if (wave.state.imod % 2 == 1) std::swap(wave_grid.state.ni, wave_grid.state.nj);
}

}  // namespace

void wave_main(const WaveCall& call) {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  const bool coupled = run.run_mode == kRunCoupled;
  // Later coupled calls skip this block and work on the state left by the call before.
  if (!coupled || call.steer_count <= 1) {
    wave_setup(call);
    // On the first call of a hot-started coupled run, a failed skip in the spectrum file ends the
    // simulation before any cycle is run.
    if (coupled && call.steer_count == 1 && !hot.settings.cold_start && !wave_spec_skip(call.steer_interval)) {
      spectrum_file_ended();
      finish();
      return;
    }
    wave_out_nest_headers();
    s.itms = 0;
    s.imod = 0;
    // An open wind file is dropped when the propagation mode takes no wind or wind is switched
    // off; the flag is cleared along with it.
    if ((wave_prop_no_wind(o.sw.prop) || o.sw.wind_off) && gr.wave_wind_open) {
      gr.wave_wind_open = 0;
      wave.work.wind_file.close();
    }
  }
  for (;;) {
    s.imod = 0;
    wave_options_cycle(coupled);
    wave_print_options();
    if (!wave_cycle()) {
      spectrum_file_ended();
      break;
    }
    // Leaves before the swap below, since finish() does it; swapping in both places would cancel
    // out.
    if (coupled) break;
    if (s.imod % 2 == 1) std::swap(gr.ni, gr.nj);  // the next record starts in the input orientation
  }
  finish();
}

}  // namespace tav
