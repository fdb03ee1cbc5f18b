// Reading of the initial state: an ASCII dataset file (water level, velocity, wet flags) or a
// model data file with the datasets of a hot-start file, and the last time an earlier run has
// already written to the water-level output file.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/hot_fields.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/unitconv.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_map.hpp"
#include "grid/grid_vars.hpp"
#include "input/ascii_dataset.hpp"
#include "input/dset_check.hpp"
#include "input/interp_node.hpp"
#include "input/read_dataset.hpp"
#include "output/hotstart.hpp"
#include "sediment/sed_bedcomp.hpp"
#include "sediment/sed_bedread.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Names under which an ASCII initial-condition file holds the water level and the velocity.
constexpr std::string_view kAsciiLevelNames[] = {"Water_Elevation", "Water_Surface_Elevation", "Water_Level", "wse",
                                                 "WSE"};
constexpr std::string_view kAsciiVelocityNames[] = {"Current_Velocity", "Water_Velocity",
                                                    "Depth-Averaged_Current_Velocity", "Depth-Averaged_Velocity"};
// Names of the water level in a model data file, in the order tried.
constexpr std::string_view kLevelNames[] = {"Water_Elevation", "Water_Surface_Elevation", "Water_Level", "eta", "wse"};

// Bounds of the state read: no water level lies beyond 10 km of the datum and no current runs
// at 1 km/s; a value past them is not a state of this model but a corrupted or foreign file.
constexpr real kLevelBound = 1.0e4f;     // [m]
constexpr real kSpeedBound = 1.0e3f;     // [m/s]
constexpr real kNoBound = std::numeric_limits<real>::max();

[[noreturn]] void bad_ic(const std::string& file, const std::string& dataset, const std::string& what) {
  diag_print_error("Invalid initial condition file: ", "  File: " + file, "  Dataset: " + dataset, "  " + what);
}

// The values of the active cells read from a dataset must be numbers within +-bound.
void check_values(const std::string& file, const std::string& dataset, const Array1<real>& a, real bound,
                  const char* unit) {
  for (int i = 1; i <= grid.ncells; ++i) {
    const real v = a(i);
    if (!std::isfinite(v)) bad_ic(file, dataset, "Value of cell " + free_int(i) + " is not a number: " + free_real(v));
    if (std::fabs(v) > bound)
      bad_ic(file, dataset, "Value of cell " + free_int(i) + " is beyond +-" + free_real(bound) + " " + unit + ": " +
                                free_real(v));
  }
}

// Wet flags read must be 0 or 1 (on grids of polygonal cells, where corner values are averaged,
// any value between).
void check_flags(const std::string& file, const std::string& dataset, const Array1<real>& a) {
  for (int i = 1; i <= grid.ncells; ++i) {
    const real v = a(i);
    const bool ok = grid.ncellpoly > 0 ? (v >= 0.0f && v <= 1.0f) : (v == 0.0f || v == 1.0f);
    if (!ok) bad_ic(file, dataset, "Wet flag of cell " + free_int(i) + " is not 0 or 1: " + free_real(v));
  }
}

template <std::size_t N>
bool one_of(const std::string& name, const std::string_view (&names)[N]) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

// Full-grid values (or mesh-node values on a grid of polygonal cells) onto the active cells.
void full_to_cells(const Array1<real>& full, Array1<real>& cells) {
  if (grid.ncellpoly > 0) interp_node2cell_scal(full, cells);
  else map_full_to_active(full, cells);
}

void check_size(const AsciiDatasetHead& d, const char* detail) {
  if (d.nd != grid.ncellsfull)
    diag_print_error("Invalid initial conditions size", detail, "  File: " + hot.settings.hot_ic_file,
                     "  Dataset: " + d.name,
                     "  Values: " + std::to_string(d.nd) + ", grid cells: " + std::to_string(grid.ncellsfull));
}

// Time of the last step of a dataset, in hours.
real last_time_hrs(const AsciiDatasetHead& d) {
  real t = d.times(d.ntimes);
  unitconv_scal(d.timeunits, "hrs", t, {"  File: " + hot.settings.hot_ic_file, "  Dataset: " + d.name});
  return t;
}

// Wet flags of the last step mapped onto the cells, as integers; false when the dataset carries
// no flags.
bool last_flags(const AsciiDatasetHead& d, Array1<real>& full, Array1<real>& cells, Array1<int>& iwet) {
  if (!d.stat.allocated()) return false;
  for (int j = 1; j <= d.nd; ++j) full(j) = static_cast<real>(d.stat(j, d.ntimes));
  full_to_cells(full, cells);
  for (int i = 1; i <= grid.ncells; ++i) iwet(i) = static_cast<int>(cells(i));
  return true;
}

void read_ascii_ic() {
  FlowVars::State& f = flow.state;
  std::vector<AsciiDatasetScalRec> scal;
  std::vector<AsciiDatasetVecRec> vec;
  read_dataset_ascii(hot.settings.hot_ic_file, scal, vec);
  Array1<real> full(grid.ncellsfull), fy(grid.ncellsfull), cells(grid.ncellsD);
  const real g = flow.settings.grav;

  for (const AsciiDatasetScalRec& d : scal) {
    if (!one_of(d.name, kAsciiLevelNames) || d.ntimes < 1) continue;
    check_size(d, "  Size of dataset does not match grid.");
    for (int j = 1; j <= d.nd; ++j) full(j) = d.values(j, d.ntimes);
    full_to_cells(full, f.eta);
    check_values(hot.settings.hot_ic_file, d.name, f.eta, kLevelBound, "m");
    last_flags(d, full, cells, f.iwet);
    for (int i = 1; i <= grid.ncellsD; ++i) f.p(i) = f.eta(i) * g;
    run.timehrs = last_time_hrs(d);
    break;
  }
  for (const AsciiDatasetVecRec& d : vec) {
    if (!one_of(d.name, kAsciiVelocityNames) || d.ntimes < 1) continue;
    check_size(d, "  Size of dataset does not match grid");
    for (int j = 1; j <= d.nd; ++j) {
      full(j) = d.values(j, 1, d.ntimes);
      fy(j) = d.values(j, 2, d.ntimes);
    }
    full_to_cells(full, f.u);
    full_to_cells(fy, f.v);
    check_values(hot.settings.hot_ic_file, d.name, f.u, kSpeedBound, "m/s");
    check_values(hot.settings.hot_ic_file, d.name, f.v, kSpeedBound, "m/s");
    if (last_flags(d, full, cells, f.iwet))
      for (int i = 1; i <= grid.ncells; ++i) {
        f.u(i) *= static_cast<real>(f.iwet(i));
        f.v(i) *= static_cast<real>(f.iwet(i));
      }
    run.timehrs = last_time_hrs(d);
    break;
  }
}

// One dataset of the initial file read into the active cells of `values`: its last step, with
// the time of that step as the time of the initial state. False when the file lacks it. A
// dataset found must be one of this grid (one value per grid cell) with times that are numbers.
struct IcFile {
  std::string file, path;
  int nsteps = 0;
  real last_time = 0;
  std::string time_of;  // the dataset last_time comes from

  bool scalar(std::string_view name, Array1<real>& values, const DsetRange& range = kDsetAnyNumber) {
    int status = 0;
    real time = 0;
    read_scal_last(file, at(name), nsteps, values, hot.work.hot_ic_reftime, time, status, range);
    if (status < 0) return false;
    check_shape(at(name));
    last_time = time;
    time_of = at(name);
    return true;
  }
  bool vector(std::string_view name, Array1<real>& vx, Array1<real>& vy) {
    int status = 0;
    real time = 0;
    read_vec_last(file, at(name), nsteps, vx, vy, hot.work.hot_ic_reftime, time, status);
    if (status < 0) return false;
    check_shape(at(name));
    last_time = time;
    time_of = at(name);
    return true;
  }
  std::string at(std::string_view name) const { return path + std::string(name); }
  void check(std::string_view name, const Array1<real>& values, real bound, const char* unit) const {
    check_values(file, at(name), values, bound, unit);
  }

 private:
  void check_shape(const std::string& dataset) const {
    // The number of values the dataset reader has checked against the grid.
    DataFile fh;
    DataGroup g;
    if (datafile_open(file, true, fh) < 0 || group_open(fh, dataset, g) < 0) return;
    int nt = 0;
    if (dset_num_times(g.id(), nt) < 0 || nt < 1) return;
    std::vector<double> t(static_cast<std::size_t>(nt));
    if (dset_read_times(g.id(), nt, std::span<double>(t)) < 0) return;
    for (int k = 1; k <= nt; ++k) {
      const double tk = t[static_cast<std::size_t>(k - 1)];
      if (!std::isfinite(tk)) bad_ic(file, dataset, "Time of step " + free_int(k) + " is not a number: " + free_real(tk));
    }
  }
};

// What the layered bed of a hot-start file may hold: thicknesses of zero or more, fractions from 0
// to 1 (with the rounding of a sum of single-precision fractions). Concentrations are only
// numbers: the transport solve may leave small undershoots below zero in a state it wrote.
constexpr DsetRange kThickRange{"Bed layer thickness", "m", 0.0f};
constexpr DsetRange kFracRange{"Bed fraction", "", 0.0f, 1.001f};

// Column k of a (cell, class) or (cell, layer) array from the active cells of v.
void to_column(const Array1<real>& v, real* col) {
  for (int i = 1; i <= grid.ncells; ++i) col[i - 1] = v(i);
}

// The bed as restored from "Depth" (depths below the datum), else the grid's.
void read_bed(IcFile& ic, Array1<real>& tmp) {
  if (!ic.scalar("Depth", tmp)) {
    diag_print_warning("Unable to find depths ", "   Using grid depths as depths");
    return;
  }
  ic.check("Depth", tmp, kLevelBound, "m");
  diag_print_message("Read initial water depths: " + ic.at("Depth"));
  for (int i = 1; i <= grid.ncells; ++i) grid.state.zb(i) = -tmp(i);
  sed.work.zb1 = grid.state.zb;
  // The double-precision bed of the earlier run, where its file holds what "Depth" leaves out
  // (below half the last digit of each depth). The time of the state does not come from it.
  sed_bed_exact_from(grid.state.zb);
  IcFile rest = ic;
  if (!rest.scalar(kHotDepthRemainder, tmp)) return;
  rest.check(kHotDepthRemainder, tmp, kNoBound, "m");
  for (int i = 1; i <= grid.ncells; ++i)
    if (!(std::fabs(tmp(i)) <= 1e-6f * std::max(1.0f, std::fabs(grid.state.zb(i)))))
      bad_ic(rest.file, rest.at(kHotDepthRemainder),
             "Value of cell " + free_int(i) + " is out of range: " + free_real(tmp(i)) + " m");
  for (int i = 1; i <= grid.ncells; ++i) sed.state.zbd(i) -= tmp(i);
  sed.work.zbd1 = sed.state.zbd;
}

// Thickness of every bed layer; one missing layer sets them all to the maximum thickness,
// under a mixing layer of its own thickness.
void read_thickness(IcFile& ic, Array1<real>& tmp) {
  const SedVars::Settings& s = sed.settings;
  Array2<real>& db = sed.state.db;
  for (int m = 1; m <= s.nlay; ++m) {
    bool found = false;
    for (const std::string& name : {fmt::format("Thickness({})", m), fmt::format("Thickness ({})", m),
                                    fmt::format("Thickness_({})", m)}) {
      if (!ic.scalar(name, tmp, kThickRange)) continue;
      ic.check(name, tmp, kNoBound, "m");
      diag_print_message("Read bed layer thickness: " + ic.at(name));
      to_column(tmp, &db(1, m));
      found = true;
      break;
    }
    if (found) continue;
    diag_print_warning("Unable to find initial bed layer thickness",
                       "  Setting thickness of layers to maximum thickness except for mixing layer thickness");
    db.fill(s.laymax_thick);
    for (int i = 1; i <= db.size(1); ++i) {
      db(i, 2) = s.laymax_thick - s.mixlay_thick;
      db(i, 1) = s.mixlay_thick;
    }
    return;
  }
}

// Layer 1 of the bed fractions from log-normal statistics, copied into every layer; diameters
// in millimetres while the composition is formed.
template <class Fractions>
void composition_from(Fractions fractions) {
  SedVars::Work& w = sed.work;
  for (real& d : w.diam) d *= 1000.0f;
  for (real& d : w.diamlim) d *= 1000.0f;
  View2<real> top = sed_pbk_layer(1);
  fractions(top);
  for (int m = 2; m <= sed.settings.nlay; ++m) {
    View2<real> l = sed_pbk_layer(m);
    for (int k = 1; k <= sed.settings.nsed; ++k)
      for (int i = 1; i <= grid.ncells; ++i) l(i, k) = top(i, k);
  }
  for (real& d : w.diam) d /= 1000.0f;
  for (real& d : w.diamlim) d /= 1000.0f;
}

// Diameters read [mm] must be positive numbers.
void check_diameters(const IcFile& ic, const std::string& name, const Array1<real>& v) {
  for (int i = 1; i <= grid.ncells; ++i)
    if (!(v(i) > 0.0f) || !std::isfinite(v(i)))
      bad_ic(ic.file, ic.at(name), "Diameter of cell " + free_int(i) + " is not positive: " + free_real(v(i)));
}

// Bed fractions of every class and layer; when one is missing, the composition of all layers
// from the percentile datasets the file holds (D35, D50, D90, or D50 with the geometric standard
// deviation of bed layer 1), else the composition of the set-up.
void read_fractions(IcFile& ic, Array1<real>& tmp) {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  for (int m = 1; m <= s.nlay; ++m)
    for (int k = 1; k <= s.nsed; ++k) {
      bool found = false;
      for (const std::string& name : {fmt::format("Fraction_{:02d}({})", k, m), fmt::format("Fraction_{:02d} ({})", k, m)}) {
        if (!ic.scalar(name, tmp, kFracRange)) continue;
        ic.check(name, tmp, kNoBound, "-");
        to_column(tmp, &sed.state.pbk(1, k, m));
        found = true;
        break;
      }
      if (found) continue;
      diag_print_warning("Problem reading bed composition", "  Setting the bed composition to the default values");
      const int n = s.nsed;
      Array1<real> d35(grid.ncellsD), d50(grid.ncellsD), d90(grid.ncellsD);
      const bool has35 = ic.scalar("D35", d35);
      bool has90 = false, has50 = false;
      if (has35) {
        has90 = ic.scalar("D90", d90);
        if (has90) diag_print_message("Read D90 dataset: " + ic.at("D90"));
        else diag_print_warning("Unable to find initial D90 dataset");
        has50 = ic.scalar("D50", d50);
      }
      if (has35 && has90 && has50) {
        check_diameters(ic, "D35", d35);
        check_diameters(ic, "D50", d50);
        check_diameters(ic, "D90", d90);
        diag_print_message("  Read initial D35, D50 and D90 datasets ",
                           "    Calculating bed composition based on D35, D50, and D90 datasets");
        composition_from([&](View2<real> p) { sed_frac_percentiles(n, w.diam, w.diamlim, grid.ncells, d35, d50, d90, p); });
        return;
      }
      // Without all three, the composition follows D50 and the layer's spread.
      if (!has35) diag_print_warning("Unable to find initial D35 dataset");
      if (!ic.scalar("D50", d50)) {
        diag_print_warning("Unable to find initial D50 dataset");
        return;
      }
      check_diameters(ic, "D50", d50);
      const real sigma = s.layer(1).sigma;
      if (!(sigma >= 1.0f)) {
        diag_print_warning("Unable to use initial D50 dataset", "  No geometric standard deviation for bed layer 1",
                           "  Keeping the bed composition of the set-up");
        return;
      }
      diag_print_message("Read D50 dataset ",
                         "   Calculating bed composition based on D50 dataset and standard deviation");
      composition_from([&](View2<real> p) { sed_frac_lognormal(n, w.diam, w.diamlim, grid.ncells, d50, sigma, p); });
      return;
    }
}

// Concentrations: one class; or a total split by the mixing-layer fractions, or one per class.
void read_concentrations(IcFile& ic, Array1<real>& tmp) {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  Array2<real>& ctk = sed.state.ctk;
  const char* const kEquil = "   Setting initial sediment concentrations to equilibrium concentration";
  if (s.nsed == 1) {
    if (ic.scalar("Concentration", tmp)) {
      ic.check("Concentration", tmp, kNoBound, "kg/m^3");
      diag_print_message("Read sediment concentrations: " + ic.at("Concentration"));
      to_column(tmp, &ctk(1, 1));
    } else {
      diag_print_warning("Unable to find initial sediment concentrations ", kEquil);
      hot.work.hot_conc_equil = true;
    }
    return;
  }
  if (ic.scalar("Concentration", tmp)) {
    ic.check("Concentration", tmp, kNoBound, "kg/m^3");
    diag_print_message("Read sediment concentration: " + ic.at("Concentration"));
    for (int k = 1; k <= s.nsed; ++k)
      for (int i = 1; i <= grid.ncells; ++i) w.ctkstar(i, k) = tmp(i) * sed.state.pbk(i, k, 1);
    ctk = w.ctkstar;
    return;
  }
  for (int k = 1; k <= s.nsed; ++k) {
    const std::string name = fmt::format("Concentration_{:02d}", k);
    if (!ic.scalar(name, tmp)) {
      diag_print_warning("Unable to find initial sediment concentrations", kEquil);
      hot.work.hot_conc_equil = true;
      return;
    }
    ic.check(name, tmp, kNoBound, "kg/m^3");
    to_column(tmp, &ctk(1, k));
  }
}

// With several classes, the layered bed; then the derived bed data and the previous time level.
void read_bed_layers(IcFile& ic, Array1<real>& tmp) {
  const SedVars::Settings& s = sed.settings;
  SedVars::Work& w = sed.work;
  read_thickness(ic, tmp);
  read_fractions(ic, tmp);
  for (int m = 1; m <= s.nsed + 1; ++m) w.cumfrac(m) = std::log(w.diamlim(m));
  sed_percentile_diameter(50.0f, w.d50);
  sed_percentile_diameter(90.0f, w.d90);
  w.ctk1 = sed.state.ctk;
  for (int k = 1; k <= s.nsed; ++k)
    for (int i = 1; i <= grid.ncellsD; ++i) w.pbk1(i, k) = sed.state.pbk(i, k, 1);
  w.db1 = sed.state.db;
}

// The last output time already in the water-level file of the run, -1 when there is none.
void last_output_time() {
  HotVars::Work& w = hot.work;
  w.hot_time = -1.0f;
  const std::string file = out.work.group(kOutWse).file;
  DataFile f;
  if (file.empty() || !std::filesystem::is_regular_file(file) || datafile_open(file, true, f) < 0) {
    diag_print_message(" Solution file is missing", "  Will create new solution file");
    return;
  }
  const std::string label = rtrim(out.settings.sim_label);
  DataGroup g;
  if (group_open(f, label + "/Water_Elevation", g) < 0) group_open(f, label + "/Current_Velocity", g);
  if (!g.is_open()) return;
  int n = 0;
  if (dset_num_times(g.id(), n) < 0 || n < 1) return;
  std::vector<double> times(static_cast<std::size_t>(n));
  if (dset_read_times(g.id(), n, std::span<double>(times)) < 0) return;
  w.hot_time = static_cast<real>(times.back());
}

// A field of one dataset read into its array: its last step, checked to be numbers (and within
// the row's quantity range as it is read, or within its range after), into the active cells. A
// missing dataset leaves the array as it is, or, where the row says so, fills it with a warning.
// Read into `tmp` first, so that a dataset that is missing leaves the array whole. The time of the
// state does not come from it.
void read_plain(const IcFile& ic_in, const HotField& f, Array1<real>& tmp) {
  IcFile ic = ic_in;
  const std::string name(f.name), unit(f.unit);
  const bool checked_as_read = !f.quantity.empty();
  const DsetRange as_read{f.quantity, f.unit, f.range.lo, f.range.hi, f.range.lo_open, f.range.hi_open};
  Array1<real>& values = f.array();
  if (!ic.scalar(name, tmp, checked_as_read ? as_read : kDsetAnyNumber)) {
    if (f.missing_warning[0] == nullptr) return;
    std::vector<std::string_view> lines;
    for (const char* l : f.missing_warning)
      if (l != nullptr) lines.emplace_back(l);
    diag_print_warning_lines(lines);
    values.fill(f.missing_fill);
    return;
  }
  ic.check(name, tmp, kNoBound, unit.c_str());
  if (!checked_as_read)
    for (int i = 1; i <= grid.ncells; ++i)
      if (!f.range.holds(tmp(i)))
        bad_ic(ic.file, ic.at(name), "Value of cell " + free_int(i) + " is out of range: " + free_real(tmp(i)) + " " + unit);
  for (int i = 1; i <= grid.ncells; ++i) values(i) = tmp(i);
  diag_print_message(std::string(f.read_message) + ic.at(name));
}

// The last step of the scalar dataset `name` of points of their own (not grid cells), each a
// number within +-bound: false when the file lacks it. One of another number of points belongs
// to other boundary strings than this run's; it is not used.
bool read_points(const IcFile& ic, const char* name, real bound, const char* unit, std::vector<real>& values) {
  DataFile fh;
  DataGroup g;
  const std::string dataset = ic.at(name);
  if (datafile_open(ic.file, true, fh) < 0 || group_open(fh, dataset, g) < 0) return false;
  int n = 0, nt = 0;
  if (dset_num_values(g.id(), n) < 0 || dset_num_times(g.id(), nt) < 0 || nt < 1) return false;
  const int want = static_cast<int>(values.size());
  if (n != want) {
    diag_print_warning("Boundary ghost cells of the file do not match this run's boundary strings",
                       "  Dataset: " + dataset + ", values: " + free_int(n) + ", ghost cells: " + free_int(want),
                       "  The ghost cells start from their string cells");
    return false;
  }
  if (dset_read_scalar_step(g.id(), nt, n, values) < 0) bad_ic(ic.file, dataset, "The last step could not be read");
  dset_check_values(ic.file, dataset, values, 1, DsetRange{name, unit, -bound, bound}, {}, "Ghost cell");
  return true;
}

// The level the water-level boundaries left on the ghost cells of their strings, when the file
// holds it; an older file without it starts them from their string cells.
void read_string_ghosts(const IcFile& ic) {
  HotVars::Work& w = hot.work;
  w.ghost_p.clear();
  const std::size_t n = hot_string_ghosts().size();
  if (n == 0) return;
  std::vector<real> p(n);
  if (!read_points(ic, kHotGhostPressure, kLevelBound * flow.settings.grav, "m^2/s^2", p)) return;
  w.ghost_p = std::move(p);
  diag_print_message("  Read boundary ghost levels: " + ic.at(kHotGhostPressure));
}

// What the reader of the hot-start file carries from field to field: the file, a buffer of the
// cells and where the time of the state comes from (the last level, pressure or velocity read).
struct HotReader {
  IcFile ic;
  Array1<real> tmp;
  std::string time_of;

  void take_time() {
    hot.work.hot_ic_time = ic.last_time;
    time_of = ic.time_of;
  }

  // The water level (under any of its names) and the pressure, each formed from the other when
  // the file holds only one.
  void level() {
    FlowVars::State& f = flow.state;
    HotVars::Work& w = hot.work;
    const real g = flow.settings.grav;
    const real gravinv = flow.settings.gravinv;
    for (std::string_view name : kLevelNames) {
      if (!ic.scalar(name, f.eta)) continue;
      ic.check(name, f.eta, kLevelBound, "m");
      w.hot_wse_read = true;
      diag_print_message("Read water level: " + ic.at(name));
      for (int i = 1; i <= grid.ncells; ++i) f.p(i) = f.eta(i) * g;
      take_time();
      if (ic.nsteps > 1) diag_print_message("Found multiple time steps in: " + ic.file, "  Using last time step");
      break;
    }

    w.hot_pres_read = ic.scalar("Water_Pressure", f.p);
    if (w.hot_pres_read) {
      ic.check("Water_Pressure", f.p, kLevelBound * g, "m^2/s^2");
      take_time();
      if (w.hot_wse_read) {
        diag_print_message("Read water pressure: " + ic.at("Water_Pressure"));
      } else {
        for (int i = 1; i <= grid.ncells; ++i) f.eta(i) = f.p(i) * gravinv;
        diag_print_message("Read water pressure: " + ic.at("Water_Pressure"),
                           "   Water level calculated from water pressure");
      }
    }
    // Without a level or a pressure there is no initial state: a file that is not a hot-start
    // file, or one cut short, would otherwise start the run silently from still water.
    if (!w.hot_wse_read && !w.hot_pres_read)
      diag_print_error("No water level in initial condition file: ", "  File: " + ic.file,
                       "  Looked for: " + ic.at("Water_Elevation") + ", " + ic.at("Water_Pressure") +
                           " and the other water-level names");
  }

  // The current velocity, or its components "u" and "v"; zero without them.
  void velocity() {
    FlowVars::State& f = flow.state;
    HotVars::Work& w = hot.work;
    std::string vel_path = ic.at("Current_Velocity");
    w.hot_vel_read = ic.vector("Current_Velocity", f.u, f.v);
    if (!w.hot_vel_read && ic.scalar("u", f.u)) {
      vel_path = ic.at("u");
      if (ic.scalar("v", f.v)) {
        w.hot_vel_read = true;
        vel_path = ic.at("v");
      }
    }
    if (w.hot_vel_read) {
      ic.check(vel_path == ic.at("Current_Velocity") ? "Current_Velocity" : "u", f.u, kSpeedBound, "m/s");
      ic.check(vel_path == ic.at("Current_Velocity") ? "Current_Velocity" : "v", f.v, kSpeedBound, "m/s");
      diag_print_message("Read current velocity: " + vel_path);
      take_time();
    } else {
      diag_print_warning("Unable to find current velocities ", "    Use one of the following paths and names: ",
                         "      \"Datasets\\Current_Velocity\" ", "      \"Datasets\\u\" ", "      \"Datasets\\v\" ",
                         "   Setting current velocities to zero");
      f.u.fill(0.0f);
      f.v.fill(0.0f);
    }
  }

  void wet() {
    HotVars::Work& w = hot.work;
    w.hot_wet_read = ic.scalar("Wet", tmp);
    if (!w.hot_wet_read) return;
    check_flags(ic.file, ic.at("Wet"), tmp);
    diag_print_message("  Read wet/dry states: " + ic.at("Wet"));
    for (int i = 1; i <= grid.ncells; ++i) flow.state.iwet(i) = static_cast<int>(tmp(i));
  }

  // Face by face up to the first face the file lacks; the set-up recomputes them all unless every
  // face was read.
  void flux() {
    HotVars::Work& w = hot.work;
    w.hot_flux_read = false;
    for (int k = 1; k <= grid.nmaxfaces; ++k) {
      const std::string name = "Flux" + std::to_string(k);
      w.hot_flux_read = ic.scalar(name, tmp);
      if (!w.hot_flux_read) break;
      ic.check(name, tmp, kNoBound, "m^3/s");
      diag_print_message("  Read cell-face fluxes: " + ic.at(name));
      for (int i = 1; i <= grid.ncells; ++i) flow.state.flux(k, i) = tmp(i);
    }
  }

  void field(const HotField& f) {
    switch (f.read) {
      case HotRead::kPlain: read_plain(ic, f, tmp); break;
      case HotRead::kLevel: level(); break;
      case HotRead::kVelocity: velocity(); break;
      case HotRead::kWet: wet(); break;
      case HotRead::kFlux: flux(); break;
      case HotRead::kGhostLevels: read_string_ghosts(ic); break;
      case HotRead::kBed: read_bed(ic, tmp); break;
      case HotRead::kConcentration: read_concentrations(ic, tmp); break;
      case HotRead::kBedLayers: read_bed_layers(ic, tmp); break;
    }
  }
};

}  // namespace

void hot_ic_read() {
  const std::string& file = hot.settings.hot_ic_file;
  if (!std::filesystem::is_regular_file(file)) diag_print_error("Unable to find Initial Condition File: ", file);
  std::string ext;
  fileext(file, ext);
  if (ext.starts_with("h5")) {
    hot_read();
    return;
  }
  read_ascii_ic();
}

void hot_read() {
  // The file is only ever opened read-only: no working copy is made, so nothing beside it (a
  // file of the user's own) is created or deleted.
  HotVars::Work& w = hot.work;
  HotReader r;
  r.ic.file = hot.settings.hot_ic_file;
  r.ic.path = rtrim(hot.settings.hot_ic_path);
  r.tmp = Array1<real>(grid.ncellsD);
  r.tmp.fill(0.0f);

  diag_print_message(" ", "*** Reading Hot Start File ***");

  w.hot_wse_read = w.hot_pres_read = w.hot_vel_read = w.hot_wet_read = w.hot_flux_read = false;
  w.hot_conc_equil = false;
  // Field by field in the order of the file; a field the run does not carry is not looked for.
  for (const HotField& f : hot_fields())
    if (f.carried()) r.field(f);

  // The state's time must lie within the run: a later one would end the run before its first
  // step, with nothing computed.
  const real t = w.hot_ic_time, end = flow.settings.duration_hrs;
  if (t > -1e-20f && t >= end)
    bad_ic(r.ic.file, r.time_of, "Time of the state: " + free_real(t) + " hrs, not before the end of the run at " +
                                      free_real(end) + " hrs");

  last_output_time();
}

}  // namespace tav
