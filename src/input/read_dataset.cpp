#include "input/read_dataset.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/fixfmt.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_map.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_node.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

constexpr real kNoTime = -999.0f;
constexpr int kStatusNoGroup = -2;
constexpr int kStatusNoStep = 3;
constexpr int kStatusNoTimes = -3;

// Working storage of the readers, kept between calls and resized only when the grid size
// changes, so that the per-step readers of the time loop do not allocate.
struct ReadWork {
  Array1<real> full;   // one full-grid value per cell (or node)
  Array2<real> vfull;  // (2, ncellsfull) full-grid pairs
  std::vector<double> times;
};
ReadWork& work() {
  static ReadWork w;
  return w;
}
Array1<real>& scalar_work() {
  Array1<real>& a = work().full;
  if (a.size() != grid.ncellsfull) a.resize(grid.ncellsfull);
  return a;
}
Array2<real>& vector_work() {
  Array2<real>& a = work().vfull;
  if (a.size(1) != 2 || a.size(2) != grid.ncellsfull) a.resize(2, grid.ncellsfull);
  return a;
}
std::span<double> times_work(int n) {
  std::vector<double>& t = work().times;
  if (static_cast<int>(t.size()) < n) t.resize(static_cast<std::size_t>(n));
  return std::span<double>(t.data(), static_cast<std::size_t>(std::max(n, 0)));
}

// A library status as the readers' 32-bit status (HDF5's own negative results fit).
int to_status(xid st) { return static_cast<int>(std::clamp<xid>(st, -2147483647LL, 2147483647LL)); }

// Detail lines of the messages: a leading blank, the label, the value.
std::string file_line(const std::string& f) { return "   File: " + rtrim(f); }
std::string path_line(const std::string& p) { return "   Path: " + rtrim(p); }
std::string step_line(int s) { return "   Time step: " + free_int(s); }

// The dataset's file and group, closed on every way out (also when a fatal error unwinds); a
// file that does not open stops the run.
class DatasetFile {
 public:
  DatasetFile(const std::string& file, const std::string& path) {
    if (datafile_open(file, true, file_) < 0) diag_print_error("Could not open file: ", file_.file());
    group_open(file_, path, group_);
  }
  bool has_group() const { return group_.is_open(); }
  xid group() const { return group_.id(); }
  // Closes the group and the file; the status of closing the file (0 when it closed normally).
  int close() {
    group_.close();
    const xid st = file_.close();
    return st < 0 ? to_status(st) : 0;
  }
  const std::string& file() const { return file_.file(); }
  const std::string& path() const { return group_.path(); }

 private:
  DataFile file_;
  DataGroup group_;  // released before the file
};

// The output arrays must reach the last active cell.
void check_targets(const DatasetFile& d, const Array1<real>& a) {
  if (a.size() < grid.ncells || a.lbound() != 1)
    diag_print_error("Dataset target array too small for the grid", file_line(d.file()), path_line(d.path()),
                     "   Entries: " + free_int(a.size()), "   Active cells: " + free_int(grid.ncells));
}

xid read_scalar(const DatasetFile& d, int step) {
  Array1<real>& w = scalar_work();
  return dset_read_scalar_step(d.group(), step, grid.ncellsfull, std::span<float>(w.data(), w.size()));
}
xid read_vector(const DatasetFile& d, int step) {
  Array2<real>& w = vector_work();
  return dset_read_vector_step(d.group(), step, grid.ncellsfull, 2, std::span<float>(w.data(), w.size()));
}

// Full-grid (or node) values of the work storage onto the active cells.
void map_scalar(Array1<real>& values) {
  if (grid.ncellpoly > 0) interp_node2cell_scal(work().full, values);
  else map_full_to_active(work().full, values);
}
void map_vector(Array1<real>& vx, Array1<real>& vy) {
  if (grid.ncellpoly > 0) interp_node2cell_vec(work().vfull, vx, vy);
  else map_full_to_active_vec(work().vfull, vx, vy);
}

// All step times; false when the count or the times cannot be read.
bool read_times(const DatasetFile& d, int& n, std::span<double>& t) {
  if (dset_num_times(d.group(), n) < 0) return false;
  t = times_work(n);
  return dset_read_times(d.group(), n, t) >= 0;
}

int num_times_or_stop(const DatasetFile& d, bool vector) {
  int n = 0;
  if (dset_num_times(d.group(), n) < 0)
    diag_print_error(vector ? "Could not read number of times from " : "Could not read number of times from",
                     file_line(d.file()), path_line(d.path()));
  return n;
}

double reftime_or_warn(const DatasetFile& d) {
  double r = 0.0;
  if (dset_read_reftime(d.group(), r) < 0) {
    diag_print_warning("Could not read reference time from", file_line(d.file()), path_line(d.path()));
    return kNoTime;
  }
  return r;
}

// Nearest step to t among n times (the first of equal distances); 1 when there are none.
int nearest_step(const DatasetFile& d, real t, int n, std::span<const double> times) {
  const double td = t;
  double best = 1.0e9;
  int step = 1;
  for (int i = 1; i <= n; ++i) {
    const double diff = std::fabs(td - times[static_cast<std::size_t>(i - 1)]);
    if (diff < best) {
      best = diff;
      step = i;
    }
  }
  if (best > static_cast<double>(0.001f))
    diag_print_warning("Could not find time: ", file_line(d.file()), path_line(d.path()),
                       "   Time: " + free_real(t) + " hrs");
  return step;
}

}  // namespace

int read_xmdf_property(const std::string& file, const std::string& path, const std::string& name, int& count,
                       Array1<real>& values) {
  const std::string f = rtrim(file), p = rtrim(path);
  count = 0;
  values.clear();
  int n = 0;
  Array1<real> v;
  xid st = 0;
  {
    DataFile fh;
    DataGroup g;
    st = datafile_open(f, true, fh);
    if (st >= 0) st = group_open(fh, p, g);
    if (st >= 0) st = prop_num_values(g.id(), name, n);
    if (st >= 0) {
      v.resize(std::max(n, 0));
      st = prop_read_float(g.id(), name, n, std::span<float>(v.data(), v.size()));
    }
  }
  if (st < 0) {
    diag_print_warning("Could not read property from", file_line(f), path_line(p), "   Property: " + name);
    return to_status(st);
  }
  count = n;
  values = std::move(v);
  return 0;
}

void read_scal_dataset(const std::string& file, const std::string& path, Array1<real>& values, int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    d.close();
    diag_print_error("Could not open dataset from", file_line(file), path_line(path));
  }
  check_targets(d, values);
  const xid st = read_scalar(d, 1);
  if (st < 0) {
    d.close();
    status = to_status(st);
    return;
  }
  status = d.close();
  map_scalar(values);
}

void read_vec_dataset(const std::string& file, const std::string& path, Array1<real>& vx, Array1<real>& vy,
                      int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    d.close();
    diag_print_error("Could not open dataset from", file_line(file), path_line(path));
  }
  check_targets(d, vx);
  check_targets(d, vy);
  if (read_vector(d, 1) < 0) {
    d.close();
    diag_print_error("Could not read vector dataset from", file_line(file), path_line(path));
  }
  status = d.close();
  map_vector(vx, vy);
}

void read_scal_step(const std::string& file, const std::string& path, int step, real& time, Array1<real>& values,
                    int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    status = kStatusNoGroup;
    return;
  }
  check_targets(d, values);
  if (step < 1 || read_scalar(d, step) < 0) {
    status = kStatusNoStep;
    return;
  }
  int n = 0;
  std::span<double> t;
  if (read_times(d, n, t) && step <= n) {
    time = static_cast<real>(t[static_cast<std::size_t>(step - 1)]);
  } else {
    time = kNoTime;
    diag_print_warning("Could not read time stamp from", file_line(file), path_line(path));
  }
  status = d.close();
  map_scalar(values);
}

void read_vec_step(const std::string& file, const std::string& path, int step, real& time, Array1<real>& vx,
                   Array1<real>& vy, int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    status = kStatusNoGroup;
    return;
  }
  check_targets(d, vx);
  check_targets(d, vy);
  if (step < 1 || read_vector(d, step) < 0) {
    d.close();
    diag_print_warning("Could not vector time step values", file_line(file), path_line(path), step_line(step));
    status = kStatusNoStep;
    return;
  }
  int n = 0;
  std::span<double> t;
  if (read_times(d, n, t) && step <= n) {
    time = static_cast<real>(t[static_cast<std::size_t>(step - 1)]);
  } else {
    time = kNoTime;
    diag_print_warning("Could not read time stamp from", file_line(file), path_line(path), step_line(step));
  }
  status = d.close();
  map_vector(vx, vy);
}

void read_scal_last(const std::string& file, const std::string& path, int& nsteps, Array1<real>& values,
                    double& reftime, real& time, int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    status = kStatusNoGroup;
    return;
  }
  check_targets(d, values);
  const int n = num_times_or_stop(d, false);
  nsteps = n;
  if (n < 1 || read_scalar(d, n) < 0) {
    d.close();
    diag_print_error("Could not read last time step scalar values from", file_line(file), path_line(path),
                     step_line(n));
  }
  int nt = 0;
  std::span<double> t;
  if (read_times(d, nt, t) && nt >= n) {
    time = static_cast<real>(t[static_cast<std::size_t>(n - 1)]);
  } else {
    time = kNoTime;
    diag_print_warning("Could not read times from", file_line(file), path_line(path), step_line(n));
  }
  reftime = reftime_or_warn(d);
  status = d.close();
  map_scalar(values);
}

void read_vec_last(const std::string& file, const std::string& path, int& nsteps, Array1<real>& vx, Array1<real>& vy,
                   double& reftime, real& time, int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    status = kStatusNoGroup;
    return;
  }
  check_targets(d, vx);
  check_targets(d, vy);
  const int n = num_times_or_stop(d, true);
  nsteps = n;
  const xid st = n >= 1 ? read_vector(d, n) : XF_FAILURE;
  if (st < 0) {
    d.close();
    diag_print_warning("Could not read last time step vector values from", file_line(file), path_line(path),
                       step_line(n));
    status = to_status(st);
    return;
  }
  int nt = 0;
  std::span<double> t;
  if (read_times(d, nt, t) && nt >= n) {
    time = static_cast<real>(t[static_cast<std::size_t>(n - 1)]);
  } else {
    time = kNoTime;
    diag_print_warning("Could not read times from ", file_line(file), path_line(path), step_line(n));
  }
  reftime = reftime_or_warn(d);
  status = d.close();
  map_vector(vx, vy);
}

void read_scal_find(const std::string& file, const std::string& path, real time, Array1<real>& values,
                    double& reftime, int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    status = kStatusNoGroup;
    return;
  }
  check_targets(d, values);
  const int n = num_times_or_stop(d, false);
  int nt = 0;
  std::span<double> t;
  if (!read_times(d, nt, t)) {
    // Without the times no step can be chosen.
    d.close();
    diag_print_warning("Could not read times from", file_line(file), path_line(path), step_line(n));
    status = kStatusNoTimes;
    return;
  }
  const int step = nearest_step(d, time, nt, t);
  if (read_scalar(d, step) < 0) {
    d.close();
    diag_print_error("Could not read last time step scalar values from", file_line(file), path_line(path),
                     step_line(n));
  }
  reftime = reftime_or_warn(d);
  status = d.close();
  map_scalar(values);
}

void read_vec_find(const std::string& file, const std::string& path, real time, Array1<real>& vx, Array1<real>& vy,
                   double& reftime, int& status) {
  DatasetFile d(file, path);
  if (!d.has_group()) {
    status = kStatusNoGroup;
    return;
  }
  check_targets(d, vx);
  check_targets(d, vy);
  const int n = num_times_or_stop(d, true);
  int nt = 0;
  std::span<double> t;
  if (!read_times(d, nt, t)) {
    d.close();
    diag_print_warning("Could not read times from ", file_line(file), path_line(path), step_line(n));
    status = kStatusNoTimes;
    return;
  }
  const int step = nearest_step(d, time, nt, t);
  const xid st = read_vector(d, step);
  if (st < 0) {
    d.close();
    diag_print_warning("Could not read vector values from", file_line(file), path_line(path), step_line(step));
    status = to_status(st);
    return;
  }
  reftime = reftime_or_warn(d);
  status = d.close();
  map_vector(vx, vy);
}

}  // namespace tav
