// Reading of the initial state: an ASCII dataset file (water level, velocity, wet flags) or a
// model data file with the datasets of a hot-start file, and the last time an earlier run has
// already written to the water-level output file.
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/unitconv.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_map.hpp"
#include "grid/grid_vars.hpp"
#include "input/ascii_dataset.hpp"
#include "input/interp_node.hpp"
#include "input/read_dataset.hpp"
#include "output/hotstart.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

namespace {

// Names under which an ASCII initial-condition file holds the water level and the velocity.
constexpr std::string_view kAsciiLevelNames[] = {"Water_Elevation", "Water_Surface_Elevation", "Water_Level", "wse",
                                                 "WSE"};
constexpr std::string_view kAsciiVelocityNames[] = {"Current_Velocity", "Water_Velocity",
                                                    "Depth-Averaged_Current_Velocity", "Depth-Averaged_Velocity"};
// Names of the water level in a model data file, in the order tried.
constexpr std::string_view kLevelNames[] = {"Water_Elevation", "Water_Surface_Elevation", "Water_Level", "eta", "wse"};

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
// the time of that step as the time of the initial state. False when the file lacks it.
struct IcFile {
  std::string file, path;
  int nsteps = 0;

  bool scalar(std::string_view name, Array1<real>& values) {
    int status = 0;
    real time = 0;
    read_scal_last(file, path + std::string(name), nsteps, values, hot.work.hot_ic_reftime, time, status);
    if (status < 0) return false;
    last_time = time;
    return true;
  }
  bool vector(std::string_view name, Array1<real>& vx, Array1<real>& vy) {
    int status = 0;
    real time = 0;
    read_vec_last(file, path + std::string(name), nsteps, vx, vy, hot.work.hot_ic_reftime, time, status);
    if (status < 0) return false;
    last_time = time;
    return true;
  }
  std::string at(std::string_view name) const { return path + std::string(name); }
  real last_time = 0;
};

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
  FlowVars::State& f = flow.state;
  HotVars::Work& w = hot.work;
  const real g = flow.settings.grav;
  const real gravinv = flow.settings.gravinv;
  IcFile ic{hot.settings.hot_ic_file, rtrim(hot.settings.hot_ic_path)};
  Array1<real> tmp(grid.ncellsD);
  tmp.fill(0.0f);

  diag_print_message(" ", "*** Reading Hot Start File ***");

  w.hot_wse_read = false;
  for (std::string_view name : kLevelNames) {
    if (!ic.scalar(name, f.eta)) continue;
    w.hot_wse_read = true;
    diag_print_message("Read water level: " + ic.at(name));
    for (int i = 1; i <= grid.ncells; ++i) f.p(i) = f.eta(i) * g;
    w.hot_ic_time = ic.last_time;
    if (ic.nsteps > 1) diag_print_message("Found multiple time steps in: " + ic.file, "  Using last time step");
    break;
  }

  w.hot_pres_read = ic.scalar("Water_Pressure", f.p);
  if (w.hot_pres_read) {
    w.hot_ic_time = ic.last_time;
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
    diag_print_message("Read current velocity: " + vel_path);
    w.hot_ic_time = ic.last_time;
  } else {
    diag_print_warning("Unable to find current velocities ", "    Use one of the following paths and names: ",
                       "      \"Datasets\\Current_Velocity\" ", "      \"Datasets\\u\" ", "      \"Datasets\\v\" ",
                       "   Setting current velocities to zero");
    f.u.fill(0.0f);
    f.v.fill(0.0f);
  }

  w.hot_wet_read = ic.scalar("Wet", tmp);
  if (w.hot_wet_read) {
    diag_print_message("  Read wet/dry states: " + ic.at("Wet"));
    for (int i = 1; i <= grid.ncells; ++i) f.iwet(i) = static_cast<int>(tmp(i));
  }

  w.hot_flux_read = false;
  for (int k = 1; k <= grid.nmaxfaces; ++k) {
    const std::string name = "Flux" + std::to_string(k);
    w.hot_flux_read = ic.scalar(name, tmp);
    if (!w.hot_flux_read) break;
    diag_print_message("  Read cell-face fluxes: " + ic.at(name));
    for (int i = 1; i <= grid.ncells; ++i) f.flux(k, i) = tmp(i);
  }

  if (sal.settings.on) {
    if (ic.scalar("Salinity", sal.state.sal)) {
      diag_print_message("Read salinity concentrations: " + ic.at("Salinity"));
    } else {
      diag_print_warning("Unable to find initial salinity concentrations",
                         "   Setting salinity concentrations to zero");
      sal.state.sal.fill(0.0f);
    }
  }

  last_output_time();
}

}  // namespace tav
