/*
 * Fills the bed fractions of one layer at set-up, working directly in the shared sediment state.
 * Percentile datasets are read, checked and kept in the layer's settings, then gathered into a
 * table from which the fractions are computed. Fraction datasets instead go straight into the
 * layer's plane and are normalised there. Both routes write through the same plane view, so the
 * fraction array must already be sized, and an unreadable dataset stops the run.
 */
#include "sediment/sed_bedread.hpp"

#include <algorithm>
#include <cmath>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "sediment/sed_bedcomp.hpp"
#include "sediment/sed_setup.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

void sed_pct_missing(const std::string& file, const std::string& path) {
  diag_print_error("Could not find percentile dataset ", "       File: " + trim(file), "       Path: " + trim(path),
                   "Check input files and restart");
}

View2<real> sed_pbk_layer(int j) {
  Array3<real>& pbk = sed.state.pbk;
  const int n1 = pbk.size(1), n2 = pbk.size(2);
  // The view shares storage with the state, so writes land in the bed itself. Layers are
  // contiguous: with 100 cells and 3 classes, layer 2 starts at offset 300.
  return View2<real>(pbk.data() + static_cast<std::ptrdiff_t>(j - 1) * n1 * n2, 1, n1, 1, n2);
}

const Array1<real>& sed_pct_read(int j, int s) {
  SedPctDataset& d = sed.settings.layer(j).pct[static_cast<std::size_t>(s - 1)];
  Array1<real> v(grid.ncellsD);
  int status = 0;
  read_scal_dataset(d.file, d.path, v, status);
  if (status < 0) {
    d.given = false;
    sed_pct_missing(d.file, d.path);
  }
  // Diameters enter logarithms and ratios: a value that is not a positive number is bad input.
  for (int i = 1; i <= grid.ncells; ++i)
    if (!(v(i) > 0.0f) || !std::isfinite(v(i)))
      diag_print_error("Invalid percentile diameter in dataset ", "       File: " + trim(d.file),
                       "       Path: " + trim(d.path), "  Cell: " + free_int(i) + "  Diameter: " + free_real(v(i)) + " mm",
                       "  Diameters must be positive");
  // The returned reference is to this stored array, so reading the same slot again replaces what
  // the caller sees.
  d.values = std::move(v);
  return d.values;
}

// Counts the given slots first to size the table. With none given it returns 0 and leaves the
// layer's plane untouched.
int sed_percentile_read(int j) {
  const int nsed = sed.settings.nsed;
  SedLayerRec& l = sed.settings.layer(j);
  int npct = 0;
  for (int s = 1; s <= kSedNumPct; ++s) npct += l.pct[static_cast<std::size_t>(s - 1)].given ? 1 : 0;
  // Percentages and diameters of the datasets read, in increasing percentage.
  Array1<real> pct(npct);
  Array2<real> dpct(grid.ncells, npct);
  int h = 0;
  for (int s = 1; s <= kSedNumPct; ++s) {
    if (!l.pct[static_cast<std::size_t>(s - 1)].given) continue;
    const Array1<real>& v = sed_pct_read(j, s);
    // h packs the given slots without gaps: if only slots 3 and 8 are given, they fill columns 1
    // and 2.
    ++h;
    pct(h) = static_cast<real>(kSedPercentiles[static_cast<std::size_t>(s - 1)]);
    for (int i = 1; i <= grid.ncells; ++i) dpct(i, h) = v(i);
  }
  if (npct > 0)
    sed_frac_from_percentiles(nsed, sed.work.diamlim, grid.ncells, npct, pct, dpct, sed_pbk_layer(j));
  return npct;
}

namespace {

// Whether the file holds a group at path (without the stop of a reader that misses it).
bool has_group(const std::string& file, const std::string& path) {
  DataFile f;
  DataGroup g;
  return datafile_open(trim(file), true, f) >= 0 && group_open(f, path, g) >= 0;
}

}  // namespace

void sed_frac_datasets(int j, const std::string& file, const std::string& path) {
  const int nsed = sed.settings.nsed;
  View2<real> plane = sed_pbk_layer(j);
  Array1<real> v(grid.ncellsD);
  for (int k = 1; k <= nsed; ++k) {
    // Starting at -1 makes a missing layered group fall through to the name without the layer.
    int status = -1;
    const std::string with_layer = sed_frac_dataset_path(path, k, j, true);
    if (has_group(file, with_layer)) read_scal_dataset(file, with_layer, v, status);
    if (status != 0) read_scal_dataset(file, sed_frac_dataset_path(path, k, j, false), v, status);
    if (status < 0)
      diag_print_error("Could not read bed fraction dataset", "  File: " + trim(file),
                       "  Path: " + sed_frac_dataset_path(path, k, j, false), "  Bed Layer: " + free_int(j));
    for (int i = 1; i <= grid.ncells; ++i) plane(i, k) = v(i);
  }
  for (int i = 1; i <= grid.ncells; ++i) {
    real sum = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      // Raising zero or negative shares to the floor keeps the divisor positive. Only ratios
      // matter, so 20 and 60 become 0.25 and 0.75.
      plane(i, k) = std::max(plane(i, k), 1e-20f);
      sum += plane(i, k);
    }
    for (int k = 1; k <= nsed; ++k) plane(i, k) /= sum;
  }
}

}  // namespace tav
