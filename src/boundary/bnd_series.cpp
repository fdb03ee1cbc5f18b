/*
 * Reads the curves and tables that drive the boundaries from H5, XYS or TSD files into arrays
 * indexed from 1. The extension picks the format through file_format; single curves go through
 * bnd_read_curve, while the two multiple readers fill one column per boundary cell. Every reader
 * then ends with check_ascending, and for time series with series_warn_end. TSD times are first
 * shifted to hours from the start of the run, so bnd.work.start_day must be set before such a file
 * is read; times from the other formats are taken as they stand. A file that cannot be used stops
 * the run with a message.
 */
#include "boundary/bnd_series.hpp"

#include <span>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "input/time_series.hpp"

namespace tav {

namespace {

// kXys can be returned only when the caller allows it, which is why the multiple readers test for
// kH5 and treat the rest as TSD.
enum class Fmt { kH5, kXys, kTsd };

// Gives a number for messages with six decimals and without the padding of the fixed width.
std::string g_real(double v) { return trim(fmt_f(v, 16, 6)); }

// The reader a file's extension selects: its first two characters "h5", or its first three "xys"
// (single curves only) or "tsd", compared exactly; anything else stops the run.
Fmt file_format(const std::string& file, const std::string& who, bool xys_ok) {
  std::string ext;
  fileext(rtrim(file), ext);
  ext = rtrim(ext);
  // Only the opening characters are compared, so "h5x" also selects H5. An extension that is too
  // short, even an empty one, compares as unequal and falls through to the error.
  if (ext.compare(0, 2, "h5") == 0) return Fmt::kH5;
  if (xys_ok && ext.compare(0, 3, "xys") == 0) return Fmt::kXys;
  if (ext.compare(0, 3, "tsd") == 0) return Fmt::kTsd;
  diag_print_error("Unsupported boundary forcing file type: ", rtrim(file),
                   xys_ok ? "  File must be *.h5, *.xys or *.tsd (extension in lower case)"
                          : "  File must be *.h5 or *.tsd (extension in lower case)",
                   who);
}

// Hours from the start of the run of TSD times in seconds from the file's reference day.
void tsd_hours(int n, Array1<real>& t, real ref_day) {
  // Both days are large numbers with a small difference, so the subtraction is done in double. If
  // the reference day is two days before the start, the shift is -48, and a time of 7200 s becomes
  // 2 - 48 = -46 hours, that is, before the run.
  const double shift = 24.0 * (static_cast<double>(ref_day) - bnd.work.start_day);
  for (int k = 1; k <= n; ++k) t(k) = static_cast<real>(static_cast<double>(t(k)) / 3600.0 + shift);
}

// Stops the run when the first column does not rise strictly from point to point.
void check_ascending(int n, const Array1<real>& t, const std::string& what, const std::string& file,
                     const std::string& path, const std::string& who) {
  // The negated test catches equal times and NaN as well as falling ones: 0, 1, 1 stops at point
  // 3. A series of one point or none passes. TSD times are checked after their conversion, so two
  // times that round to the same hour value are caught too.
  for (int k = 2; k <= n; ++k)
    if (!(t(k) > t(k - 1)))
      diag_print_error("Boundary forcing " + what + " do not ascend", "  File: " + rtrim(file),
                       "  Path: " + rtrim(path),
                       "  Point " + std::to_string(k) + ": " + g_real(t(k)) + " after " + g_real(t(k - 1)), who);
}

// A series for messages: its file, and the group inside a model data file.
std::string series_name(const std::string& file, const std::string& path) {
  return rtrim(path).empty() ? rtrim(file) : rtrim(file) + " " + rtrim(path);
}

// Does not return, and the callers rely on that: they go on after the call as if the read had
// worked.
[[noreturn]] void unreadable(const std::string& file, const std::string& path, const std::string& name,
                             const std::string& who) {
  diag_print_error("Could not read boundary forcing data", "  File: " + rtrim(file), "  Path: " + rtrim(path),
                   "  Dataset: " + name, who);
}

// Opens the file and the group of a multiple series and reads "Times".
void open_times(const std::string& file, const std::string& path, const std::string& who, DataFile& fh,
                DataGroup& g, int& ntimes, Array1<real>& times) {
  if (datafile_open(rtrim(file), true, fh) < 0) unreadable(file, path, "(file cannot be opened)", who);
  if (group_open(fh, rtrim(path), g) < 0) unreadable(file, path, "(group cannot be opened)", who);
  int n = 0;
  if (prop_num_values(g.id(), "Times", n) < 0) unreadable(file, path, "Times", who);
  // A negative count is treated as none. The array is then empty and the read is skipped, which is
  // not an error at this point.
  ntimes = std::max(n, 0);
  times = Array1<real>(ntimes);
  if (ntimes > 0 && prop_read_float(g.id(), "Times", ntimes, std::span<float>(times.data(), times.size())) < 0)
    unreadable(file, path, "Times", who);
}

// Reads `name` of the open group into column k of tab (ntimes values); false when it cannot.
bool read_column(const DataGroup& g, const std::string& name, int ntimes, Array2<real>& tab, int k) {
  // With no times there is nothing to read and no first element to point at, but a missing dataset
  // must still be reported, so only its existence is tested.
  if (ntimes <= 0) {
    bool exists = false;
    return prop_exists(g.id(), name, exists) >= 0 && exists;
  }
  // The values go straight into the table, which relies on the first index, the time, running
  // contiguously in memory.
  return prop_read_float(g.id(), name, ntimes, std::span<float>(&tab(1, k), static_cast<std::size_t>(ntimes))) >= 0;
}

std::string id_text(const Array1<int>& cells, int k) {
  const int c = cells(k);
  // Dataset names carry the full-grid id where there is one, and otherwise the cell number itself.
  // If idfull(12) is 340, cell 12 reads "WaterLevel_340"; if that entry is 0, or the map is not
  // allocated or too short, it reads "WaterLevel_12".
  const int id = (grid.idfull.allocated() && c <= grid.idfull.size() && grid.idfull(c) > 0) ? grid.idfull(c) : c;
  return std::to_string(id);
}

}  // namespace

void bnd_dataset_not_found(const std::string& file, const std::string& path, const std::string& name) {
  diag_print_error("Dataset not found: ", name, "   File: ", rtrim(file), " Path: ", rtrim(path));
}

void bnd_read_curve(const std::string& file, const std::string& path, const std::string& value_name,
                    const std::string& first_what, const std::string& who, int& npts, Array1<real>& first,
                    Array1<real>& second) {
  switch (file_format(file, who, true)) {
    case Fmt::kH5: {
      int n1 = 0, n2 = 0;
      if (read_xmdf_property(rtrim(file), rtrim(path), "Times", n1, first) < 0) unreadable(file, path, "Times", who);
      if (read_xmdf_property(rtrim(file), rtrim(path), value_name, n2, second) < 0)
        unreadable(file, path, value_name, who);
      // The two datasets are read separately, each with its own length, so the pairs are valid
      // only if the lengths agree.
      if (n1 != n2)
        diag_print_error("Boundary forcing curve datasets differ in length", "  File: " + rtrim(file),
                         "  Path: " + rtrim(path),
                         "  Times: " + std::to_string(n1) + ", " + value_name + ": " + std::to_string(n2), who);
      npts = n2;
      break;
    }
    case Fmt::kXys:
      read_xys(rtrim(file), npts, first, second);
      npts = std::max(npts, 0);
      break;
    case Fmt::kTsd: {
      std::string title, label;
      int ncols = 0, nrows = 0;
      real ref = 0.0f;
      Array2<real> values;
      read_tsd(rtrim(file), title, label, ncols, nrows, ref, first, values);
      npts = nrows;
      second = Array1<real>(npts);
      // A single curve uses the first value column of a TSD file; further columns are ignored.
      for (int k = 1; k <= npts; ++k) second(k) = values(k, 1);
      tsd_hours(npts, first, ref);
      break;
    }
  }
  check_ascending(npts, first, first_what, file, path, who);
  // The text in first_what is also a switch: only the exact word "times" brings the end-of-series
  // warning. Rating-curve stages are no times and skip it, and rewording the argument in a caller
  // would drop the warning.
  if (first_what == "times") series_warn_end(series_name(file, path), npts, first);
}

// For an H5 file the first column comes from the "Times" dataset for a rating curve too; the flag
// rating changes the wording of messages and leaves out the end-of-series warning.
void bnd_read_flux_series(const std::string& file, const std::string& path, const std::string& who, bool rating,
                          int& npts, Array1<real>& first, Array1<real>& second) {
  bnd_read_curve(file, path, "Flow", rating ? "rating-curve stages" : "times", who, npts, first, second);
}

void bnd_read_wse_series(const std::string& file, const std::string& path, const std::string& who, int& npts,
                         Array1<real>& times, Array1<real>& levels) {
  bnd_read_curve(file, path, "WaterLevel", "times", who, npts, times, levels);
}

// The result has times as rows and cells as columns, in the order of the string. H5 columns are
// found by the id in the dataset name, while TSD columns are matched by position alone, so column
// k of the file must belong to cells(k).
void bnd_read_mwse_series(const std::string& file, const std::string& path, const std::string& who, int n,
                          const Array1<int>& cells, int& ntimes, Array1<real>& times, Array2<real>& levels) {
  if (file_format(file, who, false) == Fmt::kH5) {
    DataFile fh;
    DataGroup g, wse;
    open_times(file, path, who, fh, g, ntimes, times);
    // Sized only now because open_times has just set ntimes.
    levels = Array2<real>(ntimes, n);
    if (group_open(g, "WSE", wse) < 0) unreadable(file, path, "WSE (group cannot be opened)", who);
    for (int k = 1; k <= n; ++k) {
      const std::string name = "WaterLevel_" + id_text(cells, k);
      if (!read_column(wse, name, ntimes, levels, k)) bnd_dataset_not_found(file, path, name);
    }
  } else {
    std::string title, label;
    int ncols = 0;
    real ref = 0.0f;
    read_tsd(rtrim(file), title, label, ncols, ntimes, ref, times, levels);
    if (ncols != n)
      diag_print_error("Problem reading multiple wse data",
                       "  Number of time-series curves must be equal to the number of boundary cells",
                       "  File: " + rtrim(file),
                       "  Curves: " + std::to_string(ncols) + ", boundary cells: " + std::to_string(n), who);
    tsd_hours(ntimes, times, ref);
  }
  check_ascending(ntimes, times, "times", file, path, who);
  series_warn_end(series_name(file, path), ntimes, times);
}

void bnd_read_mwsevel_series(const std::string& file, const std::string& path, const std::string& who, int n,
                             const Array1<int>& cells, int& ntimes, Array1<real>& times, Array2<real>& u,
                             Array2<real>& v) {
  if (file_format(file, who, false) == Fmt::kH5) {
    DataFile fh;
    DataGroup g, left, right, top, bottom;
    open_times(file, path, who, fh, g, ntimes, times);
    u = Array2<real>(ntimes, n);
    v = Array2<real>(ntimes, n);
    // One spare column, reused for the second face of each pair, so only one extra series is held
    // in memory.
    Array2<real> other(ntimes, 1);
    const char* names[] = {"Left", "Right", "Top", "Bottom"};
    DataGroup* groups[] = {&left, &right, &top, &bottom};
    // All four groups are opened before the first column is read, so a missing side stops the run
    // at once.
    for (int s = 0; s < 4; ++s)
      if (group_open(g, names[s], *groups[s]) < 0)
        unreadable(file, path, std::string(names[s]) + " (group cannot be opened)", who);
    auto fail = [&](const char* side, const std::string& name) {
      diag_print_error("Problem reading Multiple WSE-Vel BC", "  Dataset: " + std::string(side) + "/" + name,
                       "  File: " + rtrim(file), "  Path: " + rtrim(path), who);
    };
    for (int k = 1; k <= n; ++k) {
      const std::string name = "Velocity_" + id_text(cells, k);
      if (!read_column(left, name, ntimes, u, k)) bnd_dataset_not_found(file, path, name);
      if (!read_column(right, name, ntimes, other, 1)) fail("Right", name);
      // The column already holds the left face and is replaced by the mean of both: 0.2 on the
      // left and 0.4 on the right give 0.3. The right face must therefore be read before this
      // loop; v is formed in the same way from top and bottom.
      for (int t = 1; t <= ntimes; ++t) u(t, k) = 0.5f * (u(t, k) + other(t, 1));
      if (!read_column(top, name, ntimes, v, k)) fail("Top", name);
      if (!read_column(bottom, name, ntimes, other, 1)) fail("Bottom", name);
      for (int t = 1; t <= ntimes; ++t) v(t, k) = 0.5f * (v(t, k) + other(t, 1));
    }
  } else {
    std::string title, label;
    int ncols = 0;
    real ref = 0.0f;
    Array2<real> values;
    read_tsd(rtrim(file), title, label, ncols, ntimes, ref, times, values);
    if (ncols / 2 != n)
      diag_print_error("Problem reading multiple velocity data",
                       "  Number of time-series curves must be equal to the number of boundary cells",
                       "  File: " + rtrim(file),
                       "  Curves: " + std::to_string(ncols) + ", boundary cells: " + std::to_string(n), who);
    u = Array2<real>(ntimes, n);
    v = Array2<real>(ntimes, n);
    for (int k = 1; k <= n; ++k)
      for (int t = 1; t <= ntimes; ++t) {
        // Each cell takes two neighbouring curves, u before v: cell 1 uses columns 1 and 2, cell 3
        // uses columns 5 and 6.
        u(t, k) = values(t, 2 * k - 1);
        v(t, k) = values(t, 2 * k);
      }
    tsd_hours(ntimes, times, ref);
  }
  check_ascending(ntimes, times, "times", file, path, who);
  series_warn_end(series_name(file, path), ntimes, times);
}

}  // namespace tav
