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

// Reads parent record w.nrec into slot k; the time stays in the file's units.
void read_record(const NestParentRec& p, Window& w, bool h5, int k) {
  const int n = p.par_npts;
  real t = 0.0f;
  int st = 0;
  if (h5) {
    if (w.b)
      nest_read_vel_step(w.file, w.path, n, w.nrec, t, slot(w.a, n, k), slot(*w.b, n, k), st);
    else
      nest_read_wse_step(w.file, w.path, n, w.nrec, t, slot(w.a, n, k), st);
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
      if (!w.records.open(rtrim(w.file))) diag_print_error("Could not open parent solution file: ", rtrim(w.file));
      std::string header;
      for (int i = 0; i < 2; ++i)
        if (!w.records.read_line(header))
          diag_print_error("Parent solution file ends in its header: ", rtrim(w.file));
    }
    for (int k = 1; k <= q; ++k) {
      ++w.nrec;
      read_record(p, w, h5, k);
    }
    for (int k = 1; k <= q; ++k) w.times(k) = child_hours(p, w.times(k));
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
    read_record(p, w, h5, q);
    w.times(q) = child_hours(p, w.times(q));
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
