#include "coupling/steer_dsets.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/unitconv.hpp"
#include "coupling/steer.hpp"
#include "coupling/wave_smooth.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"

namespace tav {

namespace {

constexpr real kDegToRad = 0.017453292f;
enum Dset : int { kHgt = 0, kPer, kDir, kDiss, kStr, kNumDsets };
constexpr const char* kCards[kNumDsets] = {"WAVE_HEIGHT_DATASET", "WAVE_PERIOD_DATASET", "WAVE_DIRECTION_DATASET",
                                           "WAVE_DISS_DATASET", "WAVE_RSTRESS_DATASET"};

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
    if (k == kStr) read_vec_step(file, path, step, t, *v.fx, *v.fy, status);
    else read_scal_step(file, path, step, t, *scal[k], status);
    if (status != 0) bad_dset(k, "Time step " + free_int(step) + " could not be read");
    time = static_cast<double>(t) * l.dset_tsec[k];
  }
  prepare(v);
  return true;
}

}  // namespace tav
