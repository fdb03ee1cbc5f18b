#include "coupling/steer_dsets.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/run_vars.hpp"
#include "common/diag.hpp"
#include "common/unitconv.hpp"
#include "coupling/steer.hpp"
#include "coupling/wave_smooth.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "input/dset_check.hpp"
#include "input/read_dataset.hpp"

namespace tav {

namespace {

constexpr real kDegToRad = 0.017453292f;
enum Dset : int { kHgt = 0, kPer, kDir, kDiss, kStr, kNumDsets };
constexpr const char* kCards[kNumDsets] = {"WAVE_HEIGHT_DATASET", "WAVE_PERIOD_DATASET", "WAVE_DIRECTION_DATASET",
                                           "WAVE_DISS_DATASET", "WAVE_RSTRESS_DATASET"};

// What each dataset may hold: heights of zero or more, periods above zero, directions in degrees
// of one turn either way, and numbers for the dissipation and the radiation-stress gradients.
// The card names the dataset in the message.
constexpr DsetRange kRanges[kNumDsets] = {
    {"Wave height (WAVE_HEIGHT_DATASET)", "m", 0.0f, 100.0f},
    {"Wave period (WAVE_PERIOD_DATASET)", "s", 0.0f, 1000.0f, true},
    {"Wave direction (WAVE_DIRECTION_DATASET)", "deg", -360.0f, 360.0f},
    {"Wave dissipation (WAVE_DISS_DATASET)", ""},
    {"Radiation-stress gradient (WAVE_RSTRESS_DATASET)", ""},
};

const std::string& path_of(int k) {
  const SteerVars& s = steer;
  const std::string* p[kNumDsets] = {&s.steer_whgt_dset, &s.steer_wper_dset, &s.steer_wdir_dset, &s.steer_wdiss_dset,
                                     &s.steer_rstress_dset};
  return *p[k];
}

[[noreturn]] void bad_dset(int k, const std::string& why) {
  diag_print_error("Wave dataset could not be used: " + std::string(kCards[k]), "  " + why,
                   "  File: " + rtrim(grid.settings.file), "  Path: " + rtrim(path_of(k)));
}

// One level's arrays.
struct Level {
  Array1<real> *whgt, *wper, *wdiss, *wbrkind, *fx, *fy, *ux, *uy;
};
Level level(bool old) {
  SteerVars::Levels& l = steer.levels;
  if (old)
    return {&l.whgt_old, &l.wper_old, &l.wdiss_old, &l.wbrkind_old, &l.wavestrx_old, &l.wavestry_old, &l.wunitx_old,
            &l.wunity_old};
  return {&l.whgt_new, &l.wper_new, &l.wdiss_new, &l.wbrkind_new, &l.wavestrx_new, &l.wavestry_new, &l.wunitx_new,
          &l.wunity_new};
}

// The dataset values as the flow reads them: the dissipation of the wave model (zero or negative,
// per unit density) as a positive rate, breaking where it exceeds the threshold (a cell that broke
// keeps breaking); the direction [deg] as a unit vector in the grid frame; smoothing over wet
// cells; no dissipation below the threshold and the forcing only where waves break.
void prepare(const Level& v) {
  const FlowVars& f = flow;
  const real rhow = f.settings.rhow, thresh = steer.steer_brk_thresh, angle = grid.settings.angle;
  const Array1<real>& wang = wavefl.work.wang;
  // Without a direction dataset the waves run along the x axis of the card frame (0 degrees);
  // between dataset steps wang holds the current direction in radians, not a dataset's degrees.
  const bool have_dir = !rtrim(steer.steer_wdir_dset).empty();
  const int n = grid.ncellsD;
  for (int i = 1; i <= n; ++i) {
    (*v.wdiss)(i) = -rhow * (*v.wdiss)(i);
    if ((*v.wdiss)(i) > thresh) (*v.wbrkind)(i) = 1.0f;
    const real a = ((have_dir ? wang(i) : 0.0f) - angle) * kDegToRad;
    (*v.ux)(i) = std::cos(a);
    (*v.uy)(i) = std::sin(a);
  }
  // Dry cells count as breaking before each pass, so the breaking index spreads towards the shore.
  for (int p = 1; p <= steer.steer_smooth_brk; ++p) {
    for (int i = 1; i <= grid.ncells; ++i)
      if (f.state.iwet(i) == 0) (*v.wbrkind)(i) = 1.0f;
    smooth_wet_scal(*v.wbrkind, 1);
  }
  smooth_wet_scal(*v.wdiss, steer.steer_smooth_diss);
  smooth_wet_vec(*v.fx, *v.fy, steer.steer_smooth_str);
  smooth_wet_scal(*v.wper, steer.steer_smooth_per);
  for (int i = 1; i <= n; ++i) {
    if ((*v.wdiss)(i) < thresh) (*v.wdiss)(i) = 0.0f;
    (*v.fx)(i) *= (*v.wbrkind)(i);
    (*v.fy)(i) *= (*v.wbrkind)(i);
  }
}

// The step times [s of model time] must increase, and a dataset of several steps must reach into
// the run: one that ends before the run starts or starts after it ends would hold the forcing at
// one of its ends for the whole run.
void check_times(int k, xid group, int steps, real fac) {
  std::vector<double> t(static_cast<std::size_t>(steps));
  if (dset_read_times(group, steps, std::span<double>(t)) < 0) bad_dset(k, "The step times could not be read");
  for (double& x : t) x *= fac;
  const double start = run.timesec8, end = 3600.0 * static_cast<double>(flow.settings.duration_hrs);
  auto sec = [](double x) { return free_real(x) + " s"; };
  for (int j = 1; j <= steps; ++j) {
    const double tj = t[static_cast<std::size_t>(j - 1)];
    if (!std::isfinite(tj)) bad_dset(k, "The time of step " + free_int(j) + " is not a number");
    if (j > 1 && !(tj > t[static_cast<std::size_t>(j - 2)]))
      bad_dset(k, "The step times must increase: step " + free_int(j - 1) + " at " +
                      sec(t[static_cast<std::size_t>(j - 2)]) + ", step " + free_int(j) + " at " + sec(tj));
  }
  if (steps < 2) return;
  if (t.front() > end + 1.0e-3)
    bad_dset(k, "The first step, at " + sec(t.front()) + ", lies after the end of the run at " + sec(end));
  if (t.back() < start - 1.0e-3)
    bad_dset(k, "The last step, at " + sec(t.back()) + ", lies before the start of the run at " + sec(start));
}

// Every step's values must be numbers within the range of the dataset's quantity on the active
// cells; set-up reads them all once, so that a bad step stops the run before it starts.
void check_steps(int k, const std::string& file, const std::string& path, xid group, int steps, int comps) {
  const int n = grid.ncellsfull;
  std::vector<real> v(static_cast<std::size_t>(n) * static_cast<std::size_t>(comps));
  std::span<const int> used;
  if (grid.ncellpoly <= 0 && n > 0 && grid.idact.size() == n + 1)
    used = std::span<const int>(&grid.idact(1), static_cast<std::size_t>(n));
  for (int j = 1; j <= steps; ++j) {
    const xid st = comps == 2 ? dset_read_vector_step(group, j, n, 2, v) : dset_read_scalar_step(group, j, n, v);
    if (st < 0) bad_dset(k, "Time step " + free_int(j) + " could not be read");
    dset_check_values(file, path, v, comps, kRanges[k], used, grid.ncellpoly > 0 ? "Node" : "Cell");
  }
}

}  // namespace

void steer_dset_check() {
  SteerVars::Levels& l = steer.levels;
  l.dset_nsteps = 0;
  bool any = false;
  const std::string file = rtrim(grid.settings.file);
  for (int k = 0; k < kNumDsets; ++k) {
    const std::string path = rtrim(path_of(k));
    if (path.empty()) continue;
    DataFile fh;
    DataGroup g;
    if (datafile_open(file, true, fh) < 0) bad_dset(k, "The grid file could not be opened");
    if (group_open(fh, path, g) < 0) bad_dset(k, "The path is not in the grid file");
    int values = 0, steps = 0, comps = 0;
    if (dset_num_values(g.id(), values) < 0 || dset_num_times(g.id(), steps) < 0)
      bad_dset(k, "The dataset could not be read");
    if (values != grid.ncellsfull)
      bad_dset(k, "The dataset holds " + free_int(values) + " values, the grid " + free_int(grid.ncellsfull) +
                      " cells");
    const int want = k == kStr ? 2 : 1;
    if (dset_num_components(g.id(), comps) >= 0 && comps != want)
      bad_dset(k, std::string("The dataset must be a ") + (want == 2 ? "vector" : "scalar") + " dataset");
    if (steps < 1) bad_dset(k, "The dataset holds no time step");
    // Step times in the dataset's own unit (seconds when it names none).
    std::string units;
    real fac = 1.0f, off = 0.0f;
    if (dset_read_time_units(g.id(), units) >= 0 && !rtrim(units).empty())
      unitconv(rtrim(units), "sec", fac, off, {"  Dataset: " + path, "  File: " + file});
    l.dset_tsec[k] = fac;
    check_times(k, g.id(), steps, fac);
    check_steps(k, file, path, g.id(), steps, want);
    l.dset_nsteps = any ? std::min(l.dset_nsteps, steps) : steps;
    any = true;
  }
}

bool steer_dset_read(int step, bool old, double& time) {
  const SteerVars::Levels& l = steer.levels;
  if (step < 1 || step > l.dset_nsteps) return false;
  const Level v = level(old);
  Array1<real>* scal[4] = {v.whgt, v.wper, &wavefl.work.wang, v.wdiss};
  const std::string file = rtrim(grid.settings.file);
  for (int k = 0; k < kNumDsets; ++k) {
    const std::string path = rtrim(path_of(k));
    if (path.empty()) continue;
    real t = 0.0f;
    int status = 0;
    if (k == kStr) read_vec_step(file, path, step, t, *v.fx, *v.fy, status, kRanges[k]);
    else read_scal_step(file, path, step, t, *scal[k], status, kRanges[k]);
    if (status != 0) bad_dset(k, "Time step " + free_int(step) + " could not be read");
    time = static_cast<double>(t) * l.dset_tsec[k];
  }
  prepare(v);
  return true;
}

}  // namespace tav
