// Writing of the hot-start file: the whole flow state at the end of a step, one time step per
// dataset, in the group "Datasets/" of a model data file.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"
#include "output/hotstart.hpp"
#include "output/out_dataset.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Whether `target` [h] lies within half a step of t: in [t - dt/2, t + dt/2).
bool nearest_step(double t, double dt, double target) {
  const double d = target - t;
  return d >= -0.5 * dt && d < 0.5 * dt;
}

// The sediment state: the bed as depths, the concentration of each class and, with several
// classes, the thickness and composition of every bed layer.
void write_sediment(const std::string& file, real t, Array1<real>& buf) {
  const std::string& path = hot.settings.hot_out_path;
  const SedVars::Settings& s = sed.settings;
  const int nD = grid.ncellsD;
  for (int i = 1; i <= nD; ++i) buf(i) = -grid.state.zb(i);
  out_write_scalar(file, path, "Depth", buf, "m", t, 1);
  // The part of the double-precision bed that its single-precision value leaves out (below half
  // the last digit of "Depth"), so that the continued run accumulates the bed from where this
  // one stands. Depth in double = "Depth" + "Depth_Remainder".
  const Array1<double>& zbd = sed.state.zbd;
  if (zbd.size() == nD) {
    for (int i = 1; i <= nD; ++i) buf(i) = static_cast<real>(static_cast<double>(grid.state.zb(i)) - zbd(i));
    out_write_scalar(file, path, kHotDepthRemainder, buf, "m", t, 1);
  }
  auto column = [&](const real* p) {
    for (int i = 1; i <= nD; ++i) buf(i) = p[i - 1];
  };
  const Array2<real>& ctk = sed.state.ctk;
  if (s.nsed == 1) {
    column(ctk.data());
    out_write_scalar(file, path, "Concentration", buf, "kg/m^3", t, 1);
    return;
  }
  for (int k = 1; k <= s.nsed; ++k) {
    column(&ctk(1, k));
    out_write_scalar(file, path, fmt::format("Concentration_{:02d}", k), buf, "kg/m^3", t, 1);
  }
  for (int m = 1; m <= s.nlay; ++m) {
    column(&sed.state.db(1, m));
    out_write_scalar(file, path, fmt::format("Thickness ({})", m), buf, "m", t, 1);
    for (int k = 1; k <= s.nsed; ++k) {
      column(&sed.state.pbk(1, k, m));
      out_write_scalar(file, path, fmt::format("Fraction_{:02d} ({})", k, m), buf, "none", t, 1);
    }
  }
}

// The ghost cells of the boundary strings: a water-level boundary leaves its level on them at the
// end of each step, and the next step's pressure correction starts from it; it does not follow
// from the cell states. Written as points of their own, in the order of hot_string_ghosts().
void write_string_ghosts(const std::string& file, real t) {
  const std::vector<int> ghosts = hot_string_ghosts();
  if (ghosts.empty()) return;
  std::vector<real> p;
  for (int g : ghosts) p.push_back(flow.state.p(g));
  out_write_points(file, hot.settings.hot_out_path, kHotGhostPressure, p, "m^2/s^2", t);
}

// Every state array of the flow and salinity models into `file`, in the order of the hot-start
// layout.
void write_state(const std::string& file, real t) {
  const FlowVars::State& s = flow.state;
  const std::string& path = hot.settings.hot_out_path;
  Array1<real> buf(grid.ncellsD);
  out_write_scalar(file, path, "Water_Pressure", s.p, "m^2/s^2", t, 1);
  out_write_scalar(file, path, "Water_Elevation", s.eta, "m", t, 1);
  out_write_vector(file, path, "Current_Velocity", s.u, s.v, "m/s", t, 1);
  for (int i = 1; i <= grid.ncellsD; ++i) buf(i) = static_cast<real>(s.iwet(i));
  out_write_scalar(file, path, "Wet", buf, "", t, 1);
  for (int k = 1; k <= grid.nmaxfaces; ++k) {
    for (int i = 1; i <= grid.ncellsD; ++i) buf(i) = s.flux(k, i);
    out_write_scalar(file, path, "Flux" + std::to_string(k), buf, "m^3/s", t, 1);
  }
  write_string_ghosts(file, t);
  if (sed.settings.on) write_sediment(file, t, buf);
  if (sal.settings.on) out_write_scalar(file, path, "Salinity", sal.state.sal, "ppt", t, 1);
  // The dynamic roughness: the step after this one starts from the drag of the roughness this
  // step derived (a step behind the flow state), and the Soulsby-Whitehouse ripples grow and
  // decay from step to step. Neither follows from the state above.
  const FricVars::Settings& fs = fric.settings;
  const FricVars::State& fw = fric.state;
  if (fs.rough_type == kRoughDynamic) {
    out_write_scalar(file, path, "Roughness_Length", fw.kstot, "m", t, 1);
    if (fs.ripple_method == kFricRippleMemory) {
      out_write_scalar(file, path, "Ripple_Height", fw.ripple_hgt, "m", t, 1);
      out_write_scalar(file, path, "Ripple_Length", fw.ripple_len, "m", t, 1);
      out_write_scalar(file, path, "Ripple_Direction", fw.ripple_aux, "rad", t, 1);
    }
  }
}

}  // namespace

bool hot_write_due(double t, double dt) {
  const HotVars::Settings& s = hot.settings;
  if (s.hot_out_time_on && nearest_step(t, dt, s.hot_out_time)) return true;
  if (s.hot_out_interval_on && s.hot_out_interval > 0.0f) {
    const double interval = s.hot_out_interval;
    const double m = std::round(t / interval);
    if (m >= 1.0 && nearest_step(t, dt, m * interval)) return true;
  }
  return false;
}

void hot_write() {
  if (!hot_write_due(run.timesec8 / 3600.0, run.dtime8 / 3600.0)) return;
  const real t = run.timehrs;
  diag_print_message(" ", "Writing Hotstart File at: " + fmt_f(t, 13, 4) + " hrs");

  // The state goes to a new file beside the hot-start file, which replaces it only once it is
  // complete: a run stopped during the write leaves the previous hot-start file whole.
  const std::string& target = hot.settings.hot_out_file;
  const std::string part = target + ".part";
  std::error_code ec;
  std::filesystem::remove(part, ec);
  if (ec) diag_print_error("Could not write hot-start file: ", "  File: " + part, "  " + ec.message());
  try {
    write_state(part, t);
  } catch (...) {
    // A write that failed (a full disk) leaves no half file behind; the previous one stays.
    std::filesystem::remove(part, ec);
    throw;
  }
  std::filesystem::rename(part, target, ec);
  if (ec)
    diag_print_error("Could not write hot-start file: ", "  File: " + target, "  Written to: " + part,
                     "  " + ec.message());
  // The linear solver keeps its incomplete factors from step to step; a run continued from this
  // file starts without them. The next step here starts without them too, so that this run and
  // its continuation take the same steps (the factor changes the solution within the solver's
  // tolerance).
  solv_factor_forget();
}

}  // namespace tav
