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
#include "input/dset_check.hpp"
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

namespace {

// --- The one dataset reader -----------------------------------------------------------------

// Which step a reader reads: the first, a given one, the last, or the one nearest a given time.
enum Pick : int { kFirst = 0, kGiven = 1, kLast = 2, kNearest = 3 };

// How a reader answers a failure: with a status only, with a warning, or by stopping the run;
// the first line of its message (file and group lines follow) and the step number it shows.
enum class Act { kStatus, kWarn, kStop };
enum class Shows { kNothing, kStep, kCount };  // the step read, or the number of steps
constexpr int kOwnStatus = 1000;  // the status of the failed library call
constexpr int kGoOn = 1001;       // no status: the read carries on (a time stamp taken as -999)
struct Answer {
  Act act;
  const char* text;
  Shows shows;
  int status;
};

// The failures of one reader: no dataset group, the number of steps unreadable (the last and
// the nearest step; it stops the run, the message naming the file and group as opened), the
// step's values unreadable, the step times unreadable (for the nearest step this leaves nothing
// to choose from; for a given or the last step only the time stamp is lost). A missing
// reference time always warns.
struct Failures {
  Answer no_group, no_count, no_values, no_times;
};
constexpr Answer kNoGroupStatus{Act::kStatus, nullptr, Shows::kNothing, kStatusNoGroup};
constexpr Answer kNoGroupStop{Act::kStop, "Could not open dataset from", Shows::kNothing, 0};
constexpr Answer kUnused{Act::kStatus, nullptr, Shows::kNothing, kGoOn};
constexpr Answer kNoCountScalar{Act::kStop, "Could not read number of times from", Shows::kNothing, 0};
constexpr Answer kNoCountVector{Act::kStop, "Could not read number of times from ", Shows::kNothing, 0};

// Indexed [pick][0 scalar, 1 vector].
constexpr Failures kFailures[4][2] = {
    {// first step
     {kNoGroupStop, kUnused, {Act::kStatus, nullptr, Shows::kNothing, kOwnStatus}, kUnused},
     {kNoGroupStop, kUnused, {Act::kStop, "Could not read vector dataset from", Shows::kNothing, 0}, kUnused}},
    {// a given step
     {kNoGroupStatus, kUnused,
      {Act::kStatus, nullptr, Shows::kNothing, kStatusNoStep},
      {Act::kWarn, "Could not read time stamp from", Shows::kNothing, kGoOn}},
     {kNoGroupStatus, kUnused,
      {Act::kWarn, "Could not vector time step values", Shows::kStep, kStatusNoStep},
      {Act::kWarn, "Could not read time stamp from", Shows::kStep, kGoOn}}},
    {// the last step
     {kNoGroupStatus, kNoCountScalar,
      {Act::kStop, "Could not read last time step scalar values from", Shows::kStep, 0},
      {Act::kWarn, "Could not read times from", Shows::kStep, kGoOn}},
     {kNoGroupStatus, kNoCountVector,
      {Act::kWarn, "Could not read last time step vector values from", Shows::kStep, kOwnStatus},
      {Act::kWarn, "Could not read times from ", Shows::kStep, kGoOn}}},
    {// the step nearest a time
     {kNoGroupStatus, kNoCountScalar,
      {Act::kStop, "Could not read last time step scalar values from", Shows::kCount, 0},
      {Act::kWarn, "Could not read times from", Shows::kCount, kStatusNoTimes}},
     {kNoGroupStatus, kNoCountVector,
      {Act::kWarn, "Could not read vector values from", Shows::kStep, kOwnStatus},
      {Act::kWarn, "Could not read times from ", Shows::kCount, kStatusNoTimes}}},
};

// The outputs of one read. vy is null for a scalar dataset; the others are null where the
// reader does not return them. Outputs are written only as the reader's description says.
struct ReadOut {
  Array1<real>* vx;
  Array1<real>* vy;
  int* nsteps;
  real* time;
  double* reftime;
  int* status;
  const DsetRange* range;  // what the values may be
};

// The dataset must hold one value (or pair) per full-grid cell or mesh node. One that holds no
// values at all (a group without steps) fails its read, which the reader's caller reports.
void check_length(const DatasetFile& d, const std::string& file, const std::string& path) {
  int n = 0;
  if (dset_num_values(d.group(), n) >= 0 && n > 0) dset_check_length(file, path, n, grid.ncellsfull);
}

// The values read must be numbers within the caller's range where they reach an active cell:
// every mesh node, or the full-grid cells of the active-cell map.
void check_read(const std::string& file, const std::string& path, bool vector, const DsetRange& range) {
  std::span<const int> used;
  if (grid.ncellpoly <= 0 && grid.ncellsfull > 0 && grid.idact.size() == grid.ncellsfull + 1)
    used = std::span<const int>(&grid.idact(1), static_cast<std::size_t>(grid.ncellsfull));
  const std::string_view what = grid.ncellpoly > 0 ? "Node" : "Cell";
  if (vector) {
    const Array2<real>& w = work().vfull;
    dset_check_values(file, path, std::span<const real>(w.data(), w.size()), 2, range, used, what);
  } else {
    const Array1<real>& w = work().full;
    dset_check_values(file, path, std::span<const real>(w.data(), w.size()), 1, range, used, what);
  }
}

// The message of an answer, if it has one: its text, the file, the group and the step shown.
void tell(const Answer& a, const std::string& file, const std::string& path, int step, int count) {
  if (a.act == Act::kStatus) return;
  const std::string f = file_line(file), p = path_line(path);
  const std::string s = step_line(a.shows == Shows::kCount ? count : step);
  std::vector<std::string_view> lines{a.text, f, p};
  if (a.shows != Shows::kNothing) lines.push_back(s);
  if (a.act == Act::kStop) diag_print_error_lines(lines);
  diag_print_warning_lines(lines);
}

// A failure that ends the read: the file is closed, then the answer given. st is the status
// of the failed call.
void give_up(DatasetFile& d, const Answer& a, const std::string& file, const std::string& path, int step, int count,
             xid st, int* status) {
  d.close();
  tell(a, file, path, step, count);
  *status = a.status == kOwnStatus ? to_status(st) : a.status;
}

// Reads one step of a scalar (out.vy null) or vector dataset onto the active cells; `given`
// is the step asked for (kGiven), `near` the time (kNearest).
void read_dataset(const std::string& file, const std::string& path, Pick pick, int given, real near,
                  const ReadOut& out) {
  const bool vector = out.vy != nullptr;
  const Failures& fail = kFailures[pick][vector ? 1 : 0];
  DatasetFile d(file, path);
  if (!d.has_group()) return give_up(d, fail.no_group, file, path, 0, 0, 0, out.status);
  check_targets(d, *out.vx);
  if (vector) check_targets(d, *out.vy);
  check_length(d, file, path);

  int step = 1, count = 0, nt = 0;
  std::span<double> t;
  if (pick == kGiven) step = given;
  if (pick == kLast || pick == kNearest) {
    if (dset_num_times(d.group(), count) < 0)
      diag_print_error(fail.no_count.text, file_line(d.file()), path_line(d.path()));
  }
  if (pick == kLast) {
    *out.nsteps = count;
    step = count;
  }
  if (pick == kNearest) {
    if (!read_times(d, nt, t)) return give_up(d, fail.no_times, file, path, step, count, 0, out.status);
    step = nearest_step(d, near, nt, t);
  }

  const xid st = step < 1 ? XF_FAILURE : vector ? read_vector(d, step) : read_scalar(d, step);
  if (st < 0) return give_up(d, fail.no_values, file, path, step, count, st, out.status);
  check_read(file, path, vector, *out.range);

  if (pick == kGiven || pick == kLast) {
    if (read_times(d, nt, t) && step <= nt) {
      *out.time = static_cast<real>(t[static_cast<std::size_t>(step - 1)]);
    } else {
      *out.time = kNoTime;
      tell(fail.no_times, file, path, step, count);
    }
  }
  if (pick == kLast || pick == kNearest) *out.reftime = reftime_or_warn(d);
  *out.status = d.close();
  if (vector) map_vector(*out.vx, *out.vy);
  else map_scalar(*out.vx);
}

}  // namespace

void read_scal_dataset(const std::string& file, const std::string& path, Array1<real>& values, int& status,
                       const DsetRange& range) {
  read_dataset(file, path, kFirst, 0, 0.0f, {&values, nullptr, nullptr, nullptr, nullptr, &status, &range});
}

void read_vec_dataset(const std::string& file, const std::string& path, Array1<real>& vx, Array1<real>& vy,
                      int& status, const DsetRange& range) {
  read_dataset(file, path, kFirst, 0, 0.0f, {&vx, &vy, nullptr, nullptr, nullptr, &status, &range});
}

void read_scal_step(const std::string& file, const std::string& path, int step, real& time, Array1<real>& values,
                    int& status, const DsetRange& range) {
  read_dataset(file, path, kGiven, step, 0.0f, {&values, nullptr, nullptr, &time, nullptr, &status, &range});
}

void read_vec_step(const std::string& file, const std::string& path, int step, real& time, Array1<real>& vx,
                   Array1<real>& vy, int& status, const DsetRange& range) {
  read_dataset(file, path, kGiven, step, 0.0f, {&vx, &vy, nullptr, &time, nullptr, &status, &range});
}

void read_scal_last(const std::string& file, const std::string& path, int& nsteps, Array1<real>& values,
                    double& reftime, real& time, int& status, const DsetRange& range) {
  read_dataset(file, path, kLast, 0, 0.0f, {&values, nullptr, &nsteps, &time, &reftime, &status, &range});
}

void read_vec_last(const std::string& file, const std::string& path, int& nsteps, Array1<real>& vx, Array1<real>& vy,
                   double& reftime, real& time, int& status, const DsetRange& range) {
  read_dataset(file, path, kLast, 0, 0.0f, {&vx, &vy, &nsteps, &time, &reftime, &status, &range});
}

void read_scal_find(const std::string& file, const std::string& path, real time, Array1<real>& values,
                    double& reftime, int& status) {
  read_dataset(file, path, kNearest, 0, time, {&values, nullptr, nullptr, nullptr, &reftime, &status, &kDsetAnyNumber});
}

void read_vec_find(const std::string& file, const std::string& path, real time, Array1<real>& vx, Array1<real>& vy,
                   double& reftime, int& status) {
  read_dataset(file, path, kNearest, 0, time, {&vx, &vy, nullptr, nullptr, &reftime, &status, &kDsetAnyNumber});
}

}  // namespace tav
