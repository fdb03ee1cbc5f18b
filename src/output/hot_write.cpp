// Writing of the hot-start file: the state of every module at the end of a step, as the
// hot-start field table lists it, one time step per dataset, in the group "Datasets/" of a model
// data file.
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/hot_fields.hpp"
#include "common/run_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solv.hpp"
#include "output/hotstart.hpp"
#include "output/out_dataset.hpp"

namespace tav {

namespace {

// Whether `target` [h] lies within half a step of t: in [t - dt/2, t + dt/2).
bool nearest_step(double t, double dt, double target) {
  const double d = target - t;
  return d >= -0.5 * dt && d < 0.5 * dt;
}

// The datasets of every field the run carries (the hot-start field table), in its order.
void write_state(const std::string& file, real t) {
  const std::string& path = hot.settings.hot_out_path;
  Array1<real> buf(grid.ncellsD), buf_y(grid.ncellsD), points;
  for (const HotDataset& d : hot_datasets()) {
    switch (d.shape) {
      case HotShape::kCells:
        d.get(buf);
        out_write_scalar(file, path, d.name, buf, d.unit, t, 1);
        break;
      case HotShape::kVector:
        d.get(buf);
        d.get_y(buf_y);
        out_write_vector(file, path, d.name, buf, buf_y, d.unit, t, 1);
        break;
      case HotShape::kPoints:
        d.get(points);
        out_write_points(file, path, d.name, std::span<const real>(points.data(), static_cast<std::size_t>(points.size())), d.unit, t);
        break;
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
