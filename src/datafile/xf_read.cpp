/*
 * Reads scalar datasets (rows of steps, columns of points) and vector datasets (with components as
 * a third dimension) from an open HDF5 group. The public functions first check the kind of group,
 * then pass rank and component count to read_step, read_series or read_points, which turn 1-based
 * numbers into 0-based blocks for the portion reads of the storage helpers. When the group carries
 * "Indices", columns are matched to point numbers through it, in blocks of
 * datafile.read_block_size columns so that the scratch buffers stay bounded. Buffer sizes are
 * checked before values are read, and negative results are passed up unchanged.
 */
#include "datafile/xf_read.hpp"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

bool is_scalar(xid g) { return xfpIsGroupOfType(g, "DATASET SCALAR"); }
bool is_vector(xid g) { return xfpIsGroupOfType(g, "DATASET VECTOR"); }
bool is_dataset(xid g) { return is_scalar(g) || is_vector(g); }

// The probe handle is closed on return; the blocks of "Indices" are opened again by name when they
// are read.
bool has_indices(xid group) {
  DsetH d(xf_probe_dataset(group, "Indices"));
  return d.ok();
}

// The floor of 1 matters: the block loops advance by this number and would never end with 0.
xsize block_size() { return static_cast<xsize>(std::max<std::int64_t>(1, datafile.read_block_size)); }

// Reads a 2-D block of "Values" (or "Indices") as floats or doubles.
template <class T>
xid read2(xid group, const char* name, const Dims2& start, const Dims2& count, std::span<T> out) {
  // The branch is chosen at compile time. Any T other than float and double goes to the integer
  // read, whose buffer type then admits only std::int32_t.
  if constexpr (std::is_same_v<T, float>)
    return xftReadDset2DFloatPortion(group, name, start, count, out);
  else if constexpr (std::is_same_v<T, double>)
    return xftReadDset2DDoublePortion(group, name, start, count, out);
  else
    return xftReadDset2DIntPortion(group, name, start, count, out);
}

template <class T>
xid read3(xid group, const char* name, const Dims3& start, const Dims3& count, std::span<T> out) {
  if constexpr (std::is_same_v<T, float>)
    return xftReadDset3DFloatPortion(group, name, start, count, out);
  else if constexpr (std::is_same_v<T, double>)
    return xftReadDset3DDoublePortion(group, name, start, count, out);
  else
    return XF_DSET_FAILURE;  // vectors are read as reals only
}

xid values_dims(xid group, int rank, std::vector<xsize>& dims) {
  std::vector<xsize> maxdims;
  // The size test that follows is needed as well, because this call reports success for a
  // dataspace without dimensions too. "NumTimes" may shorten dims[0], but the callers use only
  // dims[1].
  if (xftGetSimpleDataspaceInfoFromName(group, "Values", false, dims, maxdims) < 0) return XF_DSET_FAILURE;
  if (dims.size() != static_cast<std::size_t>(rank)) return XF_DSET_FAILURE;
  return 1;
}

// Reads a step (rank 2: scalar; rank 3: vector of nc components) into out, whose point p (1..count)
// takes positions (p - 1) * nc to p * nc - 1. With "Indices", each stored column goes to the
// position of the point number it holds; numbers outside 1..count and -1 are skipped.
template <class T>
xid read_step(xid group, int rank, int step, int count, int nc, std::span<T> out, bool use_indices) {
  if (step < 1 || count < 1 || nc < 1) return XF_WRONG_SIZE;
  const auto ncs = static_cast<std::size_t>(nc);
  if (!xf_fits(static_cast<std::size_t>(count) * ncs, out.size(), "dset_read_step", "Values")) return XF_NO_MEMORY;
  // Steps go straight to rows without a look at "NumTimes"; a row beyond the stored extent is
  // refused by the portion read.
  const auto row = static_cast<xsize>(step - 1);
  const auto n = static_cast<xsize>(count);
  // Without "Indices" the first count columns are the points 1 to count, so one block goes
  // directly into out with no scratch buffer.
  if (!use_indices || !has_indices(group)) {
    if (rank == 2) return read2<T>(group, "Values", {row, 0}, {1, n}, out);
    return read3<T>(group, "Values", {row, 0, 0}, {1, n, static_cast<xsize>(nc)}, out);
  }
  std::vector<xsize> dims;
  xid st = values_dims(group, rank, dims);
  if (st < 0) return st;
  const xsize columns = dims[1];
  const xsize B = block_size();
  // The buffers are sized once for the widest block and reused. With 2500 columns and a block size
  // of 1000, the loop reads 1000, 1000 and 500 columns.
  const xsize width = std::min(B, columns);
  std::vector<std::int32_t> idx(width);
  std::vector<T> val(width * ncs);
  for (xsize b0 = 0; b0 < columns; b0 += B) {
    const xsize m = std::min(B, columns - b0);
    // Row and column range are the same as in the read of "Values" below, so idx[j] names the
    // point of the value group j.
    st = xftReadDset2DIntPortion(group, "Indices", {row, b0}, {1, m}, idx);
    if (st < 0) return st;
    if (rank == 2)
      st = read2<T>(group, "Values", {row, b0}, {1, m}, val);
    else
      st = read3<T>(group, "Values", {row, b0, 0}, {1, m, static_cast<xsize>(nc)}, val);
    if (st < 0) return st;
    for (xsize j = 0; j < m; ++j) {
      std::int32_t p = idx[j];
      if (p < 1 || p > count) continue;
      // Point 3 of a vector with 2 components starts at (3 - 1) * 2 = 4 and fills positions 4 and
      // 5. Positions whose point is not listed keep what the caller had there.
      const std::size_t at = static_cast<std::size_t>(p - 1) * ncs;
      for (std::size_t c = 0; c < ncs; ++c) out[at + c] = val[j * ncs + c];
    }
  }
  return rank == 2 ? st : 1;
}

// The column of "Values" that holds point in row first_step - 1, found through "Indices";
// XF_DSET_FAILURE when the row does not list the point.
xid find_index_column(xid group, int rank, xsize row, int point, xsize& column) {
  std::vector<xsize> dims;
  xid st = values_dims(group, rank, dims);
  if (st < 0) return st;
  const xsize columns = dims[1];
  const xsize B = block_size();
  std::vector<std::int32_t> idx(std::min(B, columns));
  // A linear search that stops at the first match, so the lowest column wins if a point is listed
  // twice. Entry 7 of the second block of 1000 is column 1007.
  for (xsize b0 = 0; b0 < columns; b0 += B) {
    const xsize m = std::min(B, columns - b0);
    st = xftReadDset2DIntPortion(group, "Indices", {row, b0}, {1, m}, idx);
    if (st < 0) return st;
    for (xsize j = 0; j < m; ++j)
      if (idx[j] == point) {
        column = b0 + j;
        return 1;
      }
  }
  return XF_DSET_FAILURE;
}

template <class T>
xid read_series(xid group, int rank, int point, int first_step, int count, int nc, std::span<T> out) {
  if (point < 1 || first_step < 1 || count < 1 || nc < 1) return XF_WRONG_SIZE;
  if (!xf_fits(static_cast<std::size_t>(count) * static_cast<std::size_t>(nc), out.size(), "dset_read_series",
               "Values"))
    return XF_NO_MEMORY;
  const auto row0 = static_cast<xsize>(first_step - 1);
  // The default for groups without "Indices", where point 1 is column 0.
  xsize column = static_cast<xsize>(point - 1);
  // The column is looked up in the first row only and then read for all count rows, so the point
  // must keep its column over the whole run.
  if (has_indices(group)) {
    xid st = find_index_column(group, rank, row0, point, column);
    if (st < 0) return st;
  }
  const auto n = static_cast<xsize>(count);
  if (rank == 2) return read2<T>(group, "Values", {row0, column}, {n, 1}, out);
  return read3<T>(group, "Values", {row0, column, 0}, {n, 1, static_cast<xsize>(nc)}, out);
}

// Listed points over a run of steps, through one element selection ("Indices" not consulted).
xid read_points(xid group, int rank, int count, std::span<const std::int32_t> points, int first_step, int steps,
                int nc, std::span<float> out) {
  // These tests come before the products below, where a negative number cast to size_t would
  // become huge.
  if (count < 1 || steps < 1 || first_step < 1 || nc < 1) return XF_WRONG_SIZE;
  const auto n = static_cast<std::size_t>(count);
  if (!xf_fits(n, points.size(), "dset_read_points", "point numbers")) return XF_NO_MEMORY;
  const std::size_t total = n * static_cast<std::size_t>(steps) * static_cast<std::size_t>(nc);
  if (!xf_fits(total, out.size(), "dset_read_points", "Values")) return XF_NO_MEMORY;
  // One full coordinate per value, step outermost and component innermost. For rank 2, points 4
  // and 9, first_step 3 and 2 steps this gives (2,3), (2,8), (3,3), (3,8), which is also the order
  // of the values in out.
  std::vector<xsize> coords;
  coords.reserve(total * static_cast<std::size_t>(rank));
  for (int s = 0; s < steps; ++s)
    for (std::size_t i = 0; i < n; ++i) {
      // A point number of 0 would wrap to a huge column in the unsigned cast. The upper end is
      // checked against the extent in xftReadWriteDsetFloatPoints.
      if (points[i] < 1) return XF_WRONG_SIZE;
      for (int c = 0; c < nc; ++c) {
        coords.push_back(static_cast<xsize>(first_step - 1 + s));
        coords.push_back(static_cast<xsize>(points[i] - 1));
        if (rank == 3) coords.push_back(static_cast<xsize>(c));
      }
    }
  return xftReadWriteDsetFloatPoints(group, "Values", rank, total, coords, out, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Queries

xid dset_num_times(xid group, int& steps) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  std::vector<xsize> dims, maxdims;
  if (xfpGetSimpleDataspaceInfoFromName(group, "Times", dims, maxdims) != 1) return XF_DSET_FAILURE;
  // -1 stands for no "NumTimes", and the stored length of "Times" is used then. A value of 0
  // counts as present and gives 0 steps.
  int nt = -1;
  xftGetNumTimes(group, nt);
  steps = nt >= 0 ? nt : static_cast<int>(dims[0]);
  return 1;
}

// Three ways to the answer: the columns of "Values" for a scalar dataset without "Indices", the
// used entries of "Indices" with it, and the second dimension for a vector dataset, where
// "Indices" is not looked at.
xid dset_num_values(xid group, int& points) {
  std::vector<xsize> dims, maxdims;
  if (is_scalar(group)) {
    if (xfpGetSimpleDataspaceInfoFromName(group, "Values", dims, maxdims) != 2) return XF_DSET_FAILURE;
    if (!has_indices(group)) {
      points = static_cast<int>(dims[1]);
      return 1;
    }
    const xsize columns = dims[1];
    const xsize B = block_size();
    std::vector<std::int32_t> idx(std::min(B, columns));
    int used = 0;
    for (xsize b0 = 0; b0 < columns; b0 += B) {
      const xsize m = std::min(B, columns - b0);
      // Only the first row is counted, so it stands for all steps. A row of 5, 9, -1, 2 gives 3
      // points.
      xid st = xftReadDset2DIntPortion(group, "Indices", {0, b0}, {1, m}, idx);
      if (st < 0) return st;
      // Counting ends at m, not at idx.end(): in a shorter last block the tail still holds entries
      // of the block before.
      used += static_cast<int>(std::count_if(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(m),
                                             [](std::int32_t p) { return p != -1; }));
    }
    points = used;
    return 1;
  }
  if (is_vector(group)) {
    if (xfpGetSimpleDataspaceInfoFromName(group, "Values", dims, maxdims) != 3) return XF_DSET_FAILURE;
    points = static_cast<int>(dims[1]);
    return 1;
  }
  return XF_DSET_FAILURE;
}

xid dset_num_components(xid group, int& components) {
  if (!is_vector(group)) return XF_DSET_FAILURE;
  std::vector<xsize> dims, maxdims;
  if (xfpGetSimpleDataspaceInfoFromName(group, "Values", dims, maxdims) != 3) return XF_DSET_FAILURE;
  components = static_cast<int>(dims[2]);
  return 1;
}

// A dataset without "Active" is not an error; it reports 0 points and success.
xid dset_num_active(xid group, int& points) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  {
    // The inner scope closes the probe handle before "Active" is opened again by name.
    DsetH d(xf_probe_dataset(group, "Active"));
    if (!d.ok()) {
      points = 0;
      return 1;
    }
  }
  std::vector<xsize> dims, maxdims;
  if (xfpGetSimpleDataspaceInfoFromName(group, "Active", dims, maxdims) != 2) return XF_DSET_FAILURE;
  points = static_cast<int>(dims[1]);
  return 1;
}

static xid read_units(xid group, const char* name, std::size_t longest, std::string& text) {
  // Read into a local string first, so that text stays untouched when the attribute is missing or
  // too long. A length equal to longest is accepted.
  std::string t;
  xid st = xfpReadAttributeString(group, name, t);
  if (st < 0) return st;
  if (t.size() > longest) return XF_DSET_FAILURE;
  text = t;
  return st;
}

xid dset_read_time_units(xid group, std::string& text) { return read_units(group, "TimeUnits", 25, text); }
xid dset_read_units(xid group, std::string& text) { return read_units(group, "DatasetUnits", 100, text); }

// ---------------------------------------------------------------------------------------------
// Times and limits

xid dset_read_times(xid group, int count, std::span<double> times) {
  // The count must match the stored length after capping: with "NumTimes" 5 and 8 stored times,
  // only a count of 5 is accepted.
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  return xftReadDset1DDouble(group, "Times", count, times);
}
xid dset_read_mins(xid group, int count, std::span<float> values) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  return xftReadDset1DFloat(group, "Mins", count, values);
}
xid dset_read_maxs(xid group, int count, std::span<float> values) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  return xftReadDset1DFloat(group, "Maxs", count, values);
}
// HDF5 converts between stored and requested precision, so these limits may be read as float or
// double whichever way they were stored.
xid dset_read_mins_double(xid group, int count, std::span<double> values) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  return xftReadDset1DDouble(group, "Mins", count, values);
}
xid dset_read_maxs_double(xid group, int count, std::span<double> values) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  return xftReadDset1DDouble(group, "Maxs", count, values);
}

// ---------------------------------------------------------------------------------------------
// Values

xid dset_read_scalar_step(xid group, int step, int count, std::span<float> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  return read_step<float>(group, 2, step, count, 1, values, true);
}
xid dset_read_scalar_step_double(xid group, int step, int count, std::span<double> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  return read_step<double>(group, 2, step, count, 1, values, true);
}
xid dset_read_scalar_step_int(xid group, int step, int count, std::span<std::int32_t> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  // The last argument turns "Indices" off: integers come back in stored column order even when the
  // group carries it. The integer series read below does consult it.
  return read_step<std::int32_t>(group, 2, step, count, 1, values, false);
}
xid dset_read_scalar_series(xid group, int point, int first_step, int count, std::span<float> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  return read_series<float>(group, 2, point, first_step, count, 1, values);
}
xid dset_read_scalar_series_double(xid group, int point, int first_step, int count, std::span<double> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  return read_series<double>(group, 2, point, first_step, count, 1, values);
}
xid dset_read_scalar_series_int(xid group, int point, int first_step, int count, std::span<std::int32_t> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  return read_series<std::int32_t>(group, 2, point, first_step, count, 1, values);
}
xid dset_read_scalar_points(xid group, int count, std::span<const std::int32_t> points, int first_step, int steps,
                            std::span<float> values) {
  if (!is_scalar(group)) return XF_DSET_FAILURE;
  // The 1 is the component count, so each listed point gives one value per step; the vector
  // variant passes the number of components instead.
  return read_points(group, 2, count, points, first_step, steps, 1, values);
}
xid dset_read_vector_step(xid group, int step, int count, int components, std::span<float> values) {
  if (!is_vector(group)) return XF_DSET_FAILURE;
  return read_step<float>(group, 3, step, count, components, values, true);
}
xid dset_read_vector_step_double(xid group, int step, int count, int components, std::span<double> values) {
  if (!is_vector(group)) return XF_DSET_FAILURE;
  return read_step<double>(group, 3, step, count, components, values, true);
}
xid dset_read_vector_series(xid group, int point, int first_step, int count, int components,
                            std::span<float> values) {
  if (!is_vector(group)) return XF_DSET_FAILURE;
  // Rank 3 with count rows and one column: the components of the first step come first, then those
  // of the next.
  return read_series<float>(group, 3, point, first_step, count, components, values);
}
xid dset_read_vector_series_double(xid group, int point, int first_step, int count, int components,
                                   std::span<double> values) {
  if (!is_vector(group)) return XF_DSET_FAILURE;
  return read_series<double>(group, 3, point, first_step, count, components, values);
}
xid dset_read_vector_points(xid group, int count, std::span<const std::int32_t> points, int first_step, int steps,
                            int components, std::span<float> values) {
  if (!is_vector(group)) return XF_DSET_FAILURE;
  return read_points(group, 3, count, points, first_step, steps, components, values);
}

// Rows count from 1 here and always start at the first column. "Indices" is not consulted, and the
// size of flags is checked in the portion read.
xid dset_read_active_step(xid group, int row, int count, std::span<unsigned char> flags) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  if (row < 1 || count < 1) return XF_WRONG_SIZE;
  return xftReadDset2DUCharPortion(group, "Active", {static_cast<xsize>(row - 1), 0}, {1, static_cast<xsize>(count)},
                                   flags);
}

xid dset_read_active_series(xid group, int point, int first_row, int count, std::span<unsigned char> flags) {
  if (!is_dataset(group)) return XF_DSET_FAILURE;
  if (point < 1 || first_row < 1 || count < 1) return XF_WRONG_SIZE;
  // A block of count rows and 1 column, so flags receives one byte per row.
  return xftReadDset2DUCharPortion(group, "Active", {static_cast<xsize>(first_row - 1), static_cast<xsize>(point - 1)},
                                   {static_cast<xsize>(count), 1}, flags);
}

}  // namespace tav
