#include "sediment/sed_bnd_read.hpp"

#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "sediment/sed_bc.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Where a series comes from, for its records' format and its messages.
struct Origin {
  bool source;       // a source cell string (else an inflow boundary)
  std::string file;  // model data file
  std::string path;  // group of the series
};

[[noreturn]] void bad_series(const Origin& o, const std::string& what) {
  diag_print_error(o.source ? "Invalid input format for sediment source"
                            : "Invalid input format for sediment boundary condition",
                   "  File: " + o.file, "  Group: " + o.path, "  " + what);
}

// Reads the 1-D real property `name` of exactly n values; false when it is missing or of
// another length.
bool read_reals(xid g, const std::string& name, int n, Array1<real>& v) {
  int m = 0;
  if (prop_num_values(g, name, m) < 0 || m != n) return false;
  v.resize(n);
  return prop_read_float(g, name, n, std::span<float>(v.data(), static_cast<std::size_t>(n))) >= 0;
}

// The series of an open group into rec; false when the group carries no sediment data.
bool read_series(xid g, const Origin& o, SedBndRec& rec) {
  const int nsed = sed.settings.nsed;
  int nt = 0;
  if (prop_num_values(g, "Sed_Times", nt) < 0) return false;
  if (nt >= 1 && !read_reals(g, "Sed_Times", nt, rec.times)) bad_series(o, "\"Sed_Times\" cannot be read");
  sed_series_check(o.file, o.path, rec.times, nt);
  rec.ntimes = nt;
  rec.values.resize(nt, nsed);
  Array1<real> v;
  if (read_reals(g, "Sediment", nt, v)) {
    rec.format = o.source ? 3 : 1;
    for (int t = 1; t <= nt; ++t) rec.values(t, 1) = v(t);
  } else {
    rec.format = o.source ? 4 : 2;
    for (int k = 1; k <= nsed; ++k) {
      const std::string name = "Sediment_" + free_int(k);
      if (!read_reals(g, name, nt, v))
        bad_series(o, "\"" + name + "\" missing or not of " + free_int(nt) + " values (the length of \"Sed_Times\")");
      for (int t = 1; t <= nt; ++t) rec.values(t, k) = v(t);
    }
  }
  for (real x : rec.values)
    if (!std::isfinite(x)) bad_series(o, "A transport rate is not a number: " + free_real(x));
  return true;
}

// The cells of a cards-named string ("Cells", full-grid numbers) as active cells, each with its
// face to a ghost cell (0 where it has none).
void read_cells(xid g, const Origin& o, SedBndRec& rec) {
  int n = 0;
  if (prop_num_values(g, "Cells", n) < 0 || n < 1) bad_series(o, "No \"Cells\" in the group");
  Array1<int> ids(n);
  if (prop_read_int(g, "Cells", n, std::span<std::int32_t>(ids.data(), static_cast<std::size_t>(n))) < 0)
    bad_series(o, "\"Cells\" is not a list of integers");
  rec.numcells = n;
  rec.cells.resize(n);
  rec.faces.resize(n);
  for (int j = 1; j <= n; ++j) {
    const int id = ids(j);
    const int a = (id >= 1 && id <= grid.ncellsfull && grid.idact.size() == grid.ncellsfull + 1) ? grid.idact(id) : 0;
    if (a < 1 || a > grid.ncells)
      bad_series(o, "Cell " + free_int(id) + " is not an active cell of the grid (1.." + free_int(grid.ncellsfull) + ")");
    rec.cells(j) = a;
  }
  sed_bnd_faces_find(n, rec.cells, grid.ncells, grid.ncface, grid.cell2cell, rec.faces);
}

// The cards-named file (found beside the card file as the card was read), or the model-parameter
// file when blank; it must exist.
std::string locate(std::string name, const char* missing) {
  if (trim(name).empty()) name = run.flow_name;
  name = trim(name);
  if (!std::filesystem::is_regular_file(name)) diag_print_error(missing, name);
  return name;
}

// The series of each group of a cards-named file, with their cells, appended to recs.
void read_named(const std::string& file_in, const Array1<std::string>& paths, int n, bool source,
                std::vector<SedBndRec>& recs) {
  if (n < 1) return;
  const std::string file = locate(file_in, source ? "Could not find sediment source file: "
                                                  : "Could not find sediment boundary flux file: ");
  DataFile f;
  if (datafile_open(file, true, f) < 0)
    diag_print_error(source ? "Could not open sediment source file: " : "Could not open sediment boundary flux file: ",
                     file);
  for (int i = 1; i <= n; ++i) {
    const Origin o{source, file, trim(paths(i))};
    SedBndRec rec;
    DataGroup g;
    if (group_open(f, o.path, g) < 0)
      diag_print_error("Could not open sediment cell string group", "  File: " + file, "  Group: " + o.path);
    if (read_series(g.id(), o, rec)) read_cells(g.id(), o, rec);
    recs.push_back(std::move(rec));
  }
}

// An open boundary carries sediment when its cell-string group holds a series; its cells and
// faces are the boundary's own. A string file that is no model data file gives nothing.
template <class Recs>
void read_boundaries(const Recs& list, std::vector<SedBndRec>& recs) {
  for (const auto& b : list) {
    const std::string file = trim(b.str_file), path = trim(b.str_path);
    std::string ext;
    fileext(file, ext);
    if (!ext.starts_with("h5") || !std::filesystem::is_regular_file(file)) continue;
    DataFile f;
    DataGroup g;
    if (datafile_open(file, true, f) < 0 || group_open(f, path, g) < 0) continue;
    SedBndRec rec;
    if (!read_series(g.id(), Origin{false, file, path}, rec)) continue;
    rec.numcells = b.cs_ncells;
    rec.cells = b.cs_cells;
    rec.faces = b.cs_faces;
    recs.push_back(std::move(rec));
  }
}

// The step's inflow records as views of the series in sed.work.bnd, each from the start of its
// series.
void sed_inflow_views() {
  SedVars::Work& w = sed.work;
  const int n = w.bnd.size();
  w.inflow.resize(n);
  w.inflow_itime.resize(n);
  w.inflow_itime.fill(0);
  for (int r = 1; r <= n; ++r) {
    const SedBndRec& b = w.bnd(r);
    SedBndSeries& v = w.inflow(r);
    v.ncell = b.numcells;
    v.cells = b.cells;
    v.faces = b.faces;
    v.ntimes = b.ntimes;
    v.times = b.times;
    v.values = b.values;
    // A total series (boundary or source) is split over the classes; else one series per class.
    v.format = (b.format == 1 || b.format == 3) ? 1 : 2;
  }
}

}  // namespace

void sed_bnd_read() {
  SedVars::Settings& s = sed.settings;
  std::vector<SedBndRec> recs;
  read_named(s.flux_file, s.flux_paths, s.nflux, false, recs);
  read_boundaries(bnd.flux, recs);
  read_boundaries(bnd.tidal, recs);
  read_boundaries(bnd.wse, recs);
  read_boundaries(bnd.mwse, recs);
  s.nflux = static_cast<int>(recs.size());
  read_named(s.src_file, s.src_paths, s.nsrc, true, recs);
  s.nbnd_total = s.nflux + s.nsrc;
  SedVars::Work& w = sed.work;
  w.bnd.resize(s.nbnd_total);
  for (int r = 1; r <= s.nbnd_total; ++r) w.bnd(r) = std::move(recs[static_cast<std::size_t>(r - 1)]);
  w.bnd_rate.resize(s.nbnd_total, s.nsed);
  sed_inflow_views();
}

}  // namespace tav
