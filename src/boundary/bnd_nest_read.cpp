// Parent solution readers: each parent keeps a short window of consecutive solution steps (times
// in hours from the child's start), filled at the first call and slid forward one parent step at
// a time until the model time lies inside it. Steps come from XMDF solution files of a parent
// run of this model or from the "63"/"64" record files of an ADCIRC run.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_nest.hpp"
#include "boundary/bnd_series.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "input/adcirc_records.hpp"
#include "input/text_read.hpp"

namespace tav {

namespace {

// One window of a parent: level (one table) or velocity (two tables).
struct Window {
  const std::string& file;
  const std::string& path;
  int order;
  int& nrec;
  Array1<real>& times;
  Array2<real>& a;
  Array2<real>* b;         // second component of a velocity window
  CardFile& records;       // ADCIRC record file
  const char* adcirc_ext;  // "63" or "64"
  const char* name;        // dataset name in messages
};

bool is_h5(const std::string& file) {
  std::string ext;
  fileext(rtrim(file), ext);
  return ext.compare(0, 2, "h5") == 0;
}

View1<real> slot(Array2<real>& t, int n, int k) { return View1<real>(&t(1, k), 1, n); }

// Where a parent's records stand in the model's time, for the messages that refuse them.
std::string hours_line(const char* what, double h) {
  return std::string(what) + text_real(static_cast<real>(h)) + " h after the model start";
}
std::string start_line(const NestParentRec& p) {
  return hours_line("  Parent start (RELATIVE_START_TIME or STARTING_DATE_TIME): ", p.par_time_offset);
}

// Reads parent record w.nrec into slot k; the time stays in the file's units. A model time past
// the last record (an XMDF solution with fewer steps, a record file at its end) stops the run.
void read_record(const NestParentRec& p, Window& w, bool h5, int k, real timehrs) {
  const int n = p.par_npts;
  real t = 0.0f;
  int st = 0;
  const bool sliding = w.nrec > w.order + 1;  // slot k - 1 holds the record before, in model hours
  if (!h5 && sliding && w.records.at_end())
    diag_print_error("Parent solution ends before the model time", "  File: " + rtrim(w.file),
                     "  Records read: " + text_int(w.nrec - 1),
                     hours_line("  Last parent record: ", w.times(k - 1)), hours_line("  Model time: ", timehrs),
                     start_line(p));
  if (h5) {
    if (w.b)
      nest_read_vel_step(w.file, w.path, n, w.nrec, t, slot(w.a, n, k), slot(*w.b, n, k), st);
    else
      nest_read_wse_step(w.file, w.path, n, w.nrec, t, slot(w.a, n, k), st);
    if (st == -999 && sliding)
      diag_print_error("Dataset not found: ", w.name, "   File: ", rtrim(w.file), " Path: ", rtrim(w.path),
                       "  The parent solution ends before the model time",
                       "  Steps in the dataset: " + text_int(w.nrec - 1),
                       hours_line("  Last parent step: ", w.times(k - 1)), hours_line("  Model time: ", timehrs),
                       start_line(p));
    if (st < 0) bnd_dataset_not_found(w.file, w.path, w.name);
  } else if (w.b) {
    read_fort64_step(w.records, n, t, slot(w.a, n, k), slot(*w.b, n, k), st);
  } else {
    read_fort63_step(w.records, n, t, slot(w.a, n, k), st);
  }
  w.times(k) = t;
}

// Parent time in the file's units to hours from the child's start.
real child_hours(const NestParentRec& p, real t) {
  return static_cast<real>(static_cast<double>(t) * p.par_time_scale + p.par_time_offset);
}

// The record file of an ADCIRC parent, past its header, whose records hold one value per node of
// the parent mesh.
void open_records(const NestParentRec& p, Window& w) {
  if (!w.records.open(rtrim(w.file))) diag_print_error("Could not open parent solution file: ", rtrim(w.file));
  long long nrec = 0, nodes = 0;
  const std::string kind = std::string("  ADCIRC fort.") + w.adcirc_ext + " file";
  read_fort6x_header(w.records, kind.c_str(), nrec, nodes);
  if (nodes != p.par_npts)
    diag_print_error("Parent solution file does not fit the parent mesh: ", rtrim(w.file),
                     "  Nodes of each record (file header, line 2): " + text_int(nodes),
                     "  Nodes of the parent mesh: " + text_int(p.par_npts), "  Grid file: " + rtrim(p.par_grid_file));
}

// Parent records follow one another in time: the window interpolates between neighbours, so a
// record at or before the one it follows is refused. record is the number of slot k's record.
void check_order(const Window& w, int k, int record) {
  if (k < 2 || w.times(k) > w.times(k - 1)) return;
  diag_print_error("Parent solution records out of time order", "  File: " + rtrim(w.file),
                   hours_line(("  Record " + text_int(record) + ": ").c_str(), w.times(k)),
                   hours_line(("  Record " + text_int(record - 1) + " before it: ").c_str(), w.times(k - 1)));
}

void advance(NestParentRec& p, Window w, real timehrs) {
  const int q = w.order + 1;
  const bool h5 = is_h5(w.file);
  if (w.nrec == 0) {
    std::string ext;
    fileext(rtrim(w.file), ext);
    if (!h5) {
      if (ext.compare(0, 2, w.adcirc_ext) != 0)
        diag_print_error("Format not understood for file: ", rtrim(w.file),
                         std::string("  Parent solutions are model data files (h5) or ADCIRC records (") +
                             w.adcirc_ext + ")");
      open_records(p, w);
    }
    for (int k = 1; k <= q; ++k) {
      ++w.nrec;
      read_record(p, w, h5, k, timehrs);
    }
    for (int k = 1; k <= q; ++k) {
      w.times(k) = child_hours(p, w.times(k));
      check_order(w, k, k);
    }
    // A parent whose first record comes after the end of the run would hold its first values
    // over the whole run.
    if (bnd.work.end_hrs < w.times(1))
      diag_print_error("Parent solution starts after the end of the run", "  File: " + rtrim(w.file),
                       hours_line("  First parent record: ", w.times(1)),
                       hours_line("  End of the run: ", bnd.work.end_hrs), start_line(p));
  }
  const int m = std::max(w.order, 2);
  const int n = p.par_npts;
  while (timehrs >= w.times(m)) {
    ++w.nrec;
    for (int k = 1; k < q; ++k) {
      w.times(k) = w.times(k + 1);
      std::copy_n(&w.a(1, k + 1), n, &w.a(1, k));
      if (w.b) std::copy_n(&(*w.b)(1, k + 1), n, &(*w.b)(1, k));
    }
    read_record(p, w, h5, q, timehrs);
    w.times(q) = child_hours(p, w.times(q));
    check_order(w, q, w.nrec);
  }
}

// Opens the dataset group of an XMDF solution and checks that it holds step k.
xid open_step(const std::string& file, const std::string& path, int k, DataFile& f, DataGroup& g) {
  xid st = datafile_open(rtrim(file), true, f);
  if (st < 0) return st;
  st = group_open(f, rtrim(path), g);
  if (st < 0) return st;
  int nt = 0;
  st = dset_num_times(g.id(), nt);
  if (st < 0) return st;
  return nt < k ? -999 : 0;
}

// Time of step k as stored (double) in single precision.
xid step_time(const DataGroup& g, int k, real& time) {
  int nt = 0;
  xid st = dset_num_times(g.id(), nt);
  if (st < 0) return st;
  std::vector<double> t(static_cast<std::size_t>(nt));
  st = dset_read_times(g.id(), nt, t);
  if (st < 0) return st;
  time = static_cast<real>(t[static_cast<std::size_t>(k - 1)]);
  return 0;
}

}  // namespace

void nest_read_wse(NestParentRec& p, real timehrs) {
  advance(p,
          {p.par_wse_file, p.par_wse_path, p.par_wse_order, p.par_wse_step, p.par_times, p.par_wse, nullptr,
           p.par_wse_records, "63", "Water Elevation"},
          timehrs);
}

void nest_read_vel(NestParentRec& p, real timehrs) {
  advance(p,
          {p.par_vel_file, p.par_vel_path, p.par_vel_order, p.par_vel_step, p.par_vel_times, p.par_u, &p.par_v,
           p.par_vel_records, "64", "Current Velocity"},
          timehrs);
}

void nest_read_wse_step(const std::string& file, const std::string& path, int n, int k, real& time,
                        View1<real> values, int& status) {
  DataFile f;
  DataGroup g;
  xid st = open_step(file, path, k, f, g);
  if (st >= 0) st = step_time(g, k, time);
  if (st >= 0) st = dset_read_scalar_step(g.id(), k, n, std::span<float>(values.data(), static_cast<std::size_t>(n)));
  status = st < 0 ? static_cast<int>(st) : 0;
}

void nest_read_vel_step(const std::string& file, const std::string& path, int n, int k, real& time, View1<real> u,
                        View1<real> v, int& status) {
  DataFile f;
  DataGroup g;
  xid st = open_step(file, path, k, f, g);
  if (st >= 0) st = step_time(g, k, time);
  std::vector<float> uv(2 * static_cast<std::size_t>(n));
  if (st >= 0) st = dset_read_vector_step(g.id(), k, n, 2, uv);
  if (st >= 0)
    for (int i = 1; i <= n; ++i) {
      u(i) = uv[2 * static_cast<std::size_t>(i - 1)];
      v(i) = uv[2 * static_cast<std::size_t>(i - 1) + 1];
    }
  status = st < 0 ? static_cast<int>(st) : 0;
}

}  // namespace tav
