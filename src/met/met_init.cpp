/*
 * Prepares the meteorological forcing before the first step, picks the callbacks the flow steps
 * will use and composes the printed summary. The set-up settles the reference frame first,
 * allocates the per-cell arrays to suit it, loads stations, curves and fields, and then evaluates
 * the forcing once at the start time. The hooks and the summary read the settings and series this
 * leaves behind in the global `met`, so they belong after it. The arrays are sized from `grid`,
 * which has to be known beforehand.
 */
#include "met/met_init.hpp"

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/strings.hpp"
#include "coords/proj.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/time_series.hpp"
#include "met/met_cards.hpp"
#include "met/met_fields.hpp"
#include "met/met_forcing.hpp"
#include "met/met_vars.hpp"

namespace tav {

namespace {

// Start value of the Lagrangian wind coefficient until the first outer iteration sets it [m^3/s].
constexpr real kWindAuxStart = 0.001f;

// Spans grid.ncellsD entries, not just the grid.ncells that the output loops run over, and fills
// them all so that no entry is read before it has a value.
Array1<real> cells(real value) {
  Array1<real> a(grid.ncellsD);
  a.fill(value);
  return a;
}

// Curves and station series that end before the run does: a warning each.
void warn_short_series() {
  const MetVars::Settings& s = met.settings;
  const MetVars::Work& w = met.work;
  if (s.sta_on)
    for (const MetStationRec& r : w.sta)
      series_warn_end("met station " + r.name + ", file " + r.file, r.ntimes, r.times);
  if (s.wind_curve_on) series_warn_end("wind curve " + s.wind_file, w.wind_crv_n, w.wind_crv_time);
  if (s.press_curve_on)
    series_warn_end("atmospheric pressure curve " + s.press_file, w.press_crv_n, w.press_crv_time);
}

// A file's name without its folder.
std::string base_name(const std::string& file) {
  // fileparts gives the extension without its dot, so the dot is put back here; a name with no
  // extension comes back as the bare base, without a trailing dot.
  std::string folder, base, ext;
  fileparts(file, folder, base, ext);
  return ext.empty() ? base : base + "." + ext;
}

void proj_lines(std::vector<std::string>& l, const ProjRec& p) {
  l.push_back("    Horizontal Projection");
  l.push_back("      Coordinate System:        " + std::string(proj_name(p.hproj)));
  if (p.hproj != 22) {
    l.push_back("      Datum:                    " + std::string(proj_datum_name(p.hdatum)));
    // Zone 0 stands for no zone, so its line is dropped rather than printed as a zero.
    if (p.hzone != 0) l.push_back("      Zone:                     " + fmt_i(p.hzone, 4));
  }
  l.push_back("      Units:                    " + std::string(proj_unit_name(p.hunits)));
}

std::string frame_line() {
  // Reports the frame in force when it is called. After met_init, a stress-format input therefore
  // shows EULERIAN even if the settings first asked for the Lagrangian frame.
  return met.settings.wind_lagrangian == MetWindFrame::kLagrangian ? "  Reference frame:              LAGRANGIAN"
                                                                   : "  Reference frame:              EULERIAN";
}

}  // namespace

void met_init() {
  MetVars::Settings& s = met.settings;
  MetVars::Work& w = met.work;
  // Has to precede the allocations: the frame decides below whether wind_aux exists, and
  // met_step_hooks later reads it to choose the relative-wind callback.
  if (s.wind_field_fmt == MetFieldFormat::kStress)
    s.wind_lagrangian = MetWindFrame::kEulerian;  // the file gives the stress itself
  // Per-cell winds and stresses (the stresses stay zero in the Lagrangian frame, where output
  // still finds them).
  if (met_cell_wind_on()) {
    w.wind_u = cells(0.0f);
    w.wind_v = cells(0.0f);
    w.wind_tauxc = cells(0.0f);
    w.wind_tauyc = cells(0.0f);
  }
  // Depends on the frame alone, so the array exists even with no wind input; the hook that
  // refreshes it also requires wind to be on.
  if (s.wind_lagrangian == MetWindFrame::kLagrangian) w.wind_aux = cells(kWindAuxStart);
  // A pressure curve acts on the boundaries only; the cell pressure stays ambient, its gradient 0.
  if (met_press_on()) {
    w.patm = cells(s.patm_amb);
    w.dpatmx = cells(0.0f);
    w.dpatmy = cells(0.0f);
  }
  if (s.sta_on) met_station_init();
  if (s.wind_curve_on) met_wind_curve_read();
  if (s.press_curve_on) met_pres_curve_read();
  // Needs the record counts and times that the station and curve readers above have just filled.
  warn_short_series();
  if (s.wind_field_on || s.press_field_on) {
    // Debug mode can only switch this flag on; a flag already set stays set when debugging is off.
    // It is settled before the field set-up runs.
    if (diag.debug_mode) s.wind_grid_out = true;
    met_field_setup();
  }
  // Comes after all loading because it evaluates those series and fields. Without it the cell
  // arrays would still hold their fill values at the start time.
  met_step_update();
  // Stress files put stresses into the wind arrays: no wind velocity or magnitude to write.
  if (s.wind_field_fmt == MetFieldFormat::kStress && s.wind_field_on)
    out.settings.wind_on = out.settings.windmag_on = false;

  // The explicit and semi-implicit steps take no wind stress in either frame (the relative-wind
  // coefficient is refreshed only inside the implicit step's iterations).
  if (met_wind_on() && flow.settings.solution_scheme != kSchemeImplicit)
    diag_print_warning("Wind stress is applied by the IMPLICIT scheme only",
                       "  This SOLUTION_SCHEME runs without wind stress", "  Use SOLUTION_SCHEME IMPLICIT");
}

// A pointer stays null when its forcing has nothing to do, so callers must test it before the
// call. Pressure input alone yields `update` and no `wind_stress`; Lagrangian wind yields both.
// The frame is read here once, so hooks taken before met_init could miss its switch to the
// Eulerian frame.
MetStepHooks met_step_hooks() {
  MetStepHooks h;
  if (met_wind_on() || met_press_on()) h.update = met_step_forcing;
  if (met.settings.wind_lagrangian == MetWindFrame::kLagrangian && met_wind_on()) h.wind_stress = met_wind_stress;
  return h;
}

std::vector<std::string> met_print_lines() {
  const MetVars::Settings& s = met.settings;
  const MetVars::Work& w = met.work;
  std::vector<std::string> l;
  l.push_back(met_wind_on() ? "Wind Forcing:                   ON" : "Wind Forcing:                   OFF");
  if (s.wind_curve_on) {
    std::string folder, base, ext;
    fileparts(s.wind_file, folder, base, ext);
    // The extension decides what the two strings mean: with none, wind_file is a station name and
    // wind_path its folder; with xys, they are the speed file and the direction file; otherwise
    // wind_path is printed as the curve's path.
    if (ext.empty()) {
      l.push_back("  Met Station Name:            " " " + s.wind_file);
      if (!s.wind_path.empty()) l.push_back("  Met Station Path:            " " " + s.wind_path);
    } else if (ext == "xys") {
      l.push_back("  Wind Speed:                  " " " + s.wind_file);
      l.push_back("  Wind Direction:              " " " + s.wind_path);
    } else {
      l.push_back("  Wind Curve:                  " " " + s.wind_path);
    }
    l.push_back("    Length of Wind Data:       " + fmt_i(w.wind_crv_n, 8));
  }
  // With a curve and a field both on, the curve block above is the one printed.
  if (s.wind_field_on && !s.wind_curve_on) {
    l.push_back("  Wind Field:                  " " " + base_name(s.wind_file));
    proj_lines(l, s.proj);
  }
  if (s.wind_curve_on || s.wind_field_on) {
    l.push_back(met_card_summary("ANEMOMETER_HEIGHT"));
    // The drag setting is shown relative to 0.4, so 0.4 prints as 1.000 and 0.48 as 1.200.
    l.push_back("  Drag Coefficient Factor:   " + fmt_f(s.wind_drag_kappa / 0.4f, 8, 3));
    l.push_back(frame_line());
  }
  if (s.sta_on) {
    l.push_back(frame_line());
    l.push_back("  Number of Met Stations:    " + fmt_i(w.nsta, 8));
    for (const MetStationRec& r : w.sta) {
      l.push_back("  Met Station:                  " + r.name);
      l.push_back("    Anemometer Height:       " + fmt_f(r.zanem, 9, 3) + " m");
      l.push_back("    Wind Scaling Factor:     " + fmt_f(r.wfac, 8, 3));
      l.push_back("    Coordinates:             " + fmt_f(r.x, 12, 3) + fmt_f(r.y, 12, 3) + " m");
      l.push_back("    Power Parameter:         " + fmt_f(r.power, 8, 3));
      l.push_back("    Time Series Length:      " + fmt_i(r.ntimes, 8));
      if (!r.file.empty()) {
        l.push_back("    File:                       " + r.file);
        l.push_back("    Path:                       " + r.path);
      }
    }
  }
  // The field is tested before the curve, so at most one pressure block is printed.
  if (s.press_field_on && s.wind_field_fmt == MetFieldFormat::kOceanweather) {
    l.push_back("");
    l.push_back("Atm Pressure Forcing:           ON");
    l.push_back("  Pressure Field:              " " " + base_name(s.press_file));
    l.push_back(met_card_summary("AMBIENT_ATM_PRESSURE"));
    proj_lines(l, s.proj);
  } else if (s.press_curve_on) {
    l.push_back("");
    l.push_back("Atm Pressure Forcing:           ON");
    l.push_back("  Pressure Curve:              " " " + s.press_file);
    l.push_back(met_card_summary("AMBIENT_ATM_PRESSURE"));
  }
  if (s.rain_evap_on) {
    l.push_back("");
    l.push_back("Precipitation/Evaporation:      ON");
    // Without a file name the rates are the two card values, so those cards are summarised
    // instead.
    if (s.rain_evap_file.empty()) {
      l.push_back(met_card_summary("RAIN_VALUE"));
      l.push_back(met_card_summary("EVAPORATION_VALUE"));
    } else {
      l.push_back("  File:                      " " " + s.rain_evap_file);
    }
  }
  return l;
}

void met_print() {
  std::vector<std::string> l{""};
  // The temporary vector lives until the loop ends, so its strings can be moved out rather than
  // copied.
  for (std::string& line : met_print_lines()) l.push_back(std::move(line));
  diag_write_block(l);
}

}  // namespace tav
