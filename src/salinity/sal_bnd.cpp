/*
 * Gives every open flow boundary its own salinity curve and evaluates it at the model time.
 * Initialisation counts the boundaries of all kinds, sizes the shared record list, then reads kind
 * after kind while one running counter picks the next slot. Later updates only move each record
 * along its curve and store the result in the record. The reference salinity is taken separately
 * from a cell field, through the cell numbers copied at initialisation, so the records must be
 * built first.
 */
#include "salinity/sal_bnd.hpp"

#include <algorithm>
#include <filesystem>
#include <span>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "input/time_series.hpp"

namespace tav {

namespace {

// The salinity record of every boundary of one kind, in the kind's own order.
template <class Recs>
void kind_records(const Recs& recs, int count, int& n) {
  for (int b = 1; b <= count; ++b) {
    const BndStringRec& r = recs(b);
    sal_bnd_file_read(r.str_file, r.str_path, r.cs_ncells, r.cs_cells, r.cs_faces, n);
  }
}

// A float property of the curve group, of exactly count values.
void read_curve(xid group, const char* name, int count, Array1<real>& values, const std::string& file,
                const std::string& path) {
  values = Array1<real>(count);
  // Clamped because a negative count cast to size_t would become a huge span length.
  const std::span<float> v(values.data(), static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0 && prop_read_float(group, name, count, v) < 0)
    diag_print_error("Could not read the salinity curve of a boundary",
                     std::string("  \"") + name + "\" is not a list of " + std::to_string(count) + " numbers",
                     "  File: " + file, "  Path: " + path);
}

}  // namespace

void sal_bnd_file_read(const std::string& file_in, const std::string& path_in, int ncell, View1<const int> cells,
                       View1<const int> faces, int& n) {
  const std::string file = rtrim(file_in), path = rtrim(path_in);
  DataFile fh;
  DataGroup g;
  int ntimes = 0;
  std::error_code ec;
  // Each test runs only if the one before it succeeded, so the group is never opened on a failed
  // file; ec keeps the file check from throwing.
  const bool readable = std::filesystem::is_regular_file(file, ec) && datafile_open(file, true, fh) >= 0 &&
                        group_open(fh, path, g) >= 0 && prop_num_values(g.id(), "Sal_Times", ntimes) >= 0;
  if (!readable)
    diag_print_error("Salinity must be specified at multi-wse boundary conditions",
                     "  Every open boundary needs \"Sal_Times\" and \"Salinity\" in the group of its cell string",
                     "  File: " + file, "  Path: " + path);
  ntimes = std::max(ntimes, 0);
  int nsal = 0;
  if (prop_num_values(g.id(), "Salinity", nsal) < 0 || nsal != ntimes)
    diag_print_error("Could not read the salinity curve of a boundary",
                     "  \"Sal_Times\" has " + std::to_string(ntimes) + " values, \"Salinity\" " +
                         (nsal == 0 && ntimes > 0 ? std::string("none") : std::to_string(nsal)),
                     "  File: " + file, "  Path: " + path);

  // Numbers are 1-based and slots 0-based; the list must already have room, since nothing grows it
  // here.
  n += 1;
  SalBndRec& r = sal.work.bnd[static_cast<std::size_t>(n - 1)];
  r = SalBndRec();
  r.ntimes = ntimes;
  read_curve(g.id(), "Sal_Times", ntimes, r.times, file, path);
  read_curve(g.id(), "Salinity", ntimes, r.salts, file, path);
  series_warn_end("salinity curve " + file + " " + path, ntimes, r.times);
  r.ncell = ncell;
  r.cells = Array1<int>(ncell);
  r.faces = Array1<int>(ncell);
  for (int k = 1; k <= ncell; ++k) {
    r.cells(k) = cells(k);
    r.faces(k) = faces(k);
  }
}

void sal_bnd_init() {
  const BndVars& b = bnd;
  // Must sum the same kinds as the calls below read: a kind left out here would write past the end
  // of the list before the final count check.
  const int nbnd = b.nflux + b.ntide + b.nwse + b.nmwse + b.nmwsevel + b.nxshore + b.nnestwse + b.nnestwsevel +
                   b.ntdbwse + b.ntdbwsevel;
  sal.work.nbnd = nbnd;
  sal.work.bnd.assign(static_cast<std::size_t>(nbnd), SalBndRec());
  int n = 0;
  kind_records(b.flux, b.nflux, n);
  kind_records(b.tidal, b.ntide, n);
  kind_records(b.wse, b.nwse, n);
  kind_records(b.mwse, b.nmwse, n);
  kind_records(b.mwsevel, b.nmwsevel, n);
  kind_records(b.xshore, b.nxshore, n);
  kind_records(b.nest_wse, b.nnestwse, n);
  kind_records(b.nest_wsevel, b.nnestwsevel, n);
  kind_records(b.tdb_wse, b.ntdbwse, n);
  kind_records(b.tdb_wsevel, b.ntdbwsevel, n);
  if (n != nbnd) diag_print_error("Problem determining the salinity boundary conditions");
}

void sal_bnd_value(SalBndRec& r, real t) {
  const int nt = r.ntimes;
  if (nt <= 0) return;
  if (nt == 1) {
    r.salbnd = r.salts(1);
    return;
  }
  // Resumes from the last interval instead of searching from the start; the clamp keeps a fresh or
  // stale index within 1 to nt.
  int i = std::min(std::max(r.itime, 1), nt);
  while (i < nt && t + 1.0e-20f >= r.times(i + 1)) ++i;
  r.itime = i;
  // After the last point the curve holds its last value.
  if (i >= nt) {
    r.salbnd = r.salts(nt);
    return;
  }
  const real span = r.times(i + 1) - r.times(i);
  // Written as a negation so that a NaN span is also caught before the division.
  if (!(span > 0.0f)) {  // two points at one time: no interval to interpolate in
    r.salbnd = r.salts(i);
    return;
  }
  // (linear interpolation in time between the curve's points)
  const real w = (t - r.times(i)) / span;
  // With times 0, 6, 12, salts 30, 36, 33 and t = 8, i is 2, w is 2/6 and the result 35. Before
  // the first point w is negative, which extrapolates.
  r.salbnd = (1.0f - w) * r.salts(i) + w * r.salts(i + 1);
}

void sal_bnd_update() {
  for (SalBndRec& r : sal.work.bnd) sal_bnd_value(r, run.timehrs);
}

void sal_bnd_set_ref(View1<const real> s) {
  for (SalBndRec& r : sal.work.bnd) {
    // A copy, so later changes to s do not reach it.
    r.salref = Array1<real>(r.ncell);
    for (int k = 1; k <= r.ncell; ++k) r.salref(k) = s(r.cells(k));
  }
}

}  // namespace tav
