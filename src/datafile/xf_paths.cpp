// Geometric paths: group creation, step writes with the running minima and maxima, and the
// reads of locations by step, by path and by a list of paths.
#include "datafile/xf_paths.hpp"

#include <fmt/format.h>

#include <limits>
#include <vector>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// "Times" and "Locations" are datasets in the group; the two limits are attributes on the group
// itself, so they are read and rewritten through the attribute calls.
constexpr const char* kTimes = "Times";
constexpr const char* kLocs = "Locations";
constexpr const char* kMins = "GeompathMins";
constexpr const char* kMaxs = "GeompathMaxs";

// Stores the message and hands back the status, so a caller can report and return in one
// statement. Passing a status keeps the code of the failed call; without one the result is
// XF_FAILURE.
xid fail(std::string_view message, xid status = XF_FAILURE) {
  xfpPushErrorMessage(message);
  return status;
}

// Overwrites an existing attribute of n doubles.
xid rewrite_doubles(hid_t obj, const char* name, const std::vector<double>& v) {
  // H5Awrite replaces the whole attribute, so v must hold as many values as the attribute does.
  // The step write ensures this by reading the old limits with the same ndims first.
  AttrH a(H5Aopen(obj, name, H5P_DEFAULT));
  if (!a.ok()) return a.get();
  return H5Awrite(a.get(), H5T_NATIVE_DOUBLE, v.data());
}

// Values per location of the stored "Locations" (its third extent).
xid stored_ndims(xid group, int& ndims) {
  DsetH d(xf_probe_dataset(group, kLocs));
  std::vector<hsize_t> dims, maxdims;
  SpaceH sp(d.ok() ? H5Dget_space(d.get()) : -1);
  // A missing dataset and one of another rank end in the same error, so the position reads can
  // rely on dims[2] being there.
  if (!d.ok() || xf_space_info(sp.get(), dims, maxdims) != 3)
    return fail("Error-Unable to get particle dimensionality", XF_DSET_FAILURE);
  ndims = static_cast<int>(dims[2]);
  return 1;
}

// One extent of a dataset of the given rank.
xid extent(xid group, const char* name, int rank, int index, int& out) {
  // Opened directly instead of probed, so a missing dataset returns HDF5's own negative status.
  DsetH d(H5Dopen2(group, name, H5P_DEFAULT));
  if (!d.ok()) return d.get();
  SpaceH sp(H5Dget_space(d.get()));
  if (!sp.ok() || H5Sis_simple(sp.get()) <= 0) return XF_SPACE_NOT_SIMPLE;
  // The rank must be confirmed before the extents are fetched: dims has room for exactly rank
  // entries, and HDF5 writes one per dimension of the dataset.
  if (H5Sget_simple_extent_ndims(sp.get()) != rank) return XF_FAILURE;
  std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
  if (H5Sget_simple_extent_dims(sp.get(), dims.data(), nullptr) < 0) return XF_SPACE_NOT_SIMPLE;
  out = static_cast<int>(dims[static_cast<std::size_t>(index)]);
  return 1;
}

}  // namespace

// The group receives its identifier, compression level and null value here because
// geompath_write_step reads the last two back from the attributes. The variable group is set
// before the checks, so it still holds the open group when one of the later writes fails.
xid geompath_group_create(xid parent, std::string_view name, std::string_view guid, int compression, xid& group,
                          double null_value) {
  xid g = xfpCreateGroup(parent, xf_text(name), "GEOMETRIC PATHS");
  group = g;
  // 0: a group of another type is already there.
  if (g <= 0) return fail("Failure creating Geometric Path Group", g < 0 ? g : XF_FAILURE);
  xid st = xfpWriteDsetString(g, "Guid", xf_text(guid));
  if (st < 0) return fail("Failure writing GUID for Geometric Path Group", st);
  const std::int32_t level = compression;
  st = xfpWriteAttributeInt(g, "GeompathCompression", 1, std::span<const std::int32_t>(&level, 1));
  if (st < 0) return fail("Failure writing compression type for Geometric Path Group", st);
  // Stored as an attribute because "Locations" does not exist yet; the first step write turns it
  // into the fill value of that dataset.
  st = xfpWriteAttributeDouble(g, "GeompathNullvalue", 1, std::span<const double>(&null_value, 1));
  if (st < 0) return fail("Failure writing NULLVALUE for Geometric Path Group", st);
  return st;
}

// Works in a fixed order: check the arguments and the stored state, add the time, add the plane of
// locations, then update the limits. The first step creates both datasets and the limit
// attributes; later steps extend or rewrite them.
xid geompath_write_step(xid group, int ndims, double time, int npaths, std::span<const double> locations) {
  if (npaths < 1) return fail("Error-Trying to save a timestep with 0 Geometric Paths");
  if (ndims < 1)
    return fail(fmt::format("Error-Trying to save a timestep with {} values per Geometric Path location", ndims));
  // Both factors are known to be at least 1, so the casts cannot wrap. For 4 paths of 3 values
  // this is 12; locations may be longer, and only the first 12 values are used.
  const std::size_t nvals = static_cast<std::size_t>(npaths) * static_cast<std::size_t>(ndims);
  if (!xf_fits(nvals, locations.size(), "geompath_write_step", kLocs)) return XF_NO_MEMORY;
  const hsize_t P = static_cast<hsize_t>(npaths), D = static_cast<hsize_t>(ndims);

  // Everything that could refuse the step is checked before anything is written, so that a
  // refused step leaves "Times", "Locations" and the limits consistent with one another.
  std::int32_t level = -1;
  xid st = xfpReadAttributeInt(group, "GeompathCompression", 1, std::span<std::int32_t>(&level, 1));
  if (st < 0) return st;
  // Any negative stored level is reduced to -1, meaning no compression.
  const int deflate = level >= 0 ? level : -1;

  bool have_locs = false;
  std::vector<hsize_t> ldims, lmax;
  {
    // The braces close the dataset and its space before the dataset is opened again for extending
    // or appending.
    DsetH d(xf_probe_dataset(group, kLocs));
    have_locs = d.ok();
    if (have_locs) {
      SpaceH sp(H5Dget_space(d.get()));
      if (!sp.ok() || H5Sis_simple(sp.get()) <= 0) return fail("Error-Geometric Paths data is not simple");
      // ldims is steps, paths, values per location. The third extent was fixed by the first step,
      // so a step with another ndims is refused.
      if (xf_space_info(sp.get(), ldims, lmax) != 3 || ldims[2] != D)
        return fail("Error-Can't get Geometric Paths data info");
      if (ldims[1] > P) return fail("Error-Can't reduce the number of Geometric Paths");
    }
  }
  bool have_mins = false, have_maxs = false;
  xfpDoesAttributeExist(group, kMins, have_mins);
  xfpDoesAttributeExist(group, kMaxs, have_maxs);
  if (have_mins != have_maxs) return fail("Error-Inconsistend mins and maxes of Geometric Paths");
  // The starting limits are reversed, so the first finite value of a component replaces both. The
  // maximum starts at the negated max() because min() of a double is the smallest positive normal
  // number.
  std::vector<double> mins(D, std::numeric_limits<double>::max());
  std::vector<double> maxs(D, -std::numeric_limits<double>::max());
  if (have_mins &&
      (xfpReadAttributeDouble(group, kMins, ndims, mins) < 0 || xfpReadAttributeDouble(group, kMaxs, ndims, maxs) < 0))
    return fail("Error-Can't setup mins and maxes of Geometric Paths");
  double null_value = 0.0;
  // Needed only when "Locations" is about to be created; afterwards the fill value belongs to the
  // dataset.
  if (!have_locs && xfpReadAttributeDouble(group, "GeompathNullvalue", 1, std::span<double>(&null_value, 1)) < 0)
    return fail("Error-Unable to read Geometric Path NullValue");

  // Times: created with the first step, then one value appended per step.
  bool have_times = false;
  {
    DsetH t(xf_probe_dataset(group, kTimes));
    have_times = t.ok();
  }
  xid status;
  if (!have_times) {
    DsetParams p;
    xfpInitDsetParams(p, 1, true, deflate);
    // The unlimited extent is what lets later steps append. HDF5 allows this only for chunked
    // datasets.
    xfpSetDsetDims(p, 0, 1, XF_UNLIMITED, 10);
    status = xfpWriteDsetDouble(group, kTimes, p, std::span<const double>(&time, 1));
  } else {
    status = xfpAppendDset1DDouble(group, kTimes, 1, std::span<const double>(&time, 1));
  }
  if (status < 0) return fail("Error-Unable to write Geometric Path times", status);

  // Locations: the null value fills the entries never written, so paths that join later read
  // it at the steps before they existed.
  const std::span<const double> step = locations.first(nvals);
  if (!have_locs) {
    DsetParams p;
    xfpInitDsetParams(p, 3, true, deflate);
    // Steps and paths can both grow without limit, while the third extent is fixed at D.
    xfpSetDsetDims(p, 0, 1, XF_UNLIMITED, 1);
    xfpSetDsetDims(p, 1, P, XF_UNLIMITED, 20);
    xfpSetDsetDims(p, 2, D, D, D);
    xfpSetDsetFillValue(p, H5T_NATIVE_DOUBLE, &null_value);
    status = xfpWriteDsetDouble(group, kLocs, p, step);
    if (status < 0) return status;
  } else {
    // Widening must come before the append, because the new plane has P paths. With 5 steps of 3
    // paths stored and 4 paths arriving, the dataset goes from 5 x 3 x D to 5 x 4 x D here, and
    // the append makes it 6 x 4 x D. The step extent is left unchanged by the widening.
    if (ldims[1] < P) {
      DsetH d(H5Dopen2(group, kLocs, H5P_DEFAULT));
      const hsize_t grown[3] = {ldims[0], P, D};
      if (!d.ok() || H5Dset_extent(d.get(), grown) < 0)
        return fail("Error-Can't extend the space of the Geometric Paths");
    }
    xid a = xfpAppendDset3DDouble(group, kLocs, 1, P, D, step);
    if (a < 0) return a;
  }

  // Running limits of each component; a NaN compares false and changes neither.
  for (std::size_t i = 0; i < nvals; ++i) {
    // Values lie path by path, so the remainder gives the component: with D = 3, index 4 is
    // component 1 of the second path.
    const std::size_t c = i % D;
    const double v = step[i];
    if (mins[c] > v) mins[c] = v;
    if (maxs[c] < v) maxs[c] = v;
  }
  xid m1, m2;
  // Either both attributes exist or neither does, as checked above, so one flag decides between
  // overwriting and creating them.
  if (have_mins) {
    m1 = rewrite_doubles(group, kMins, mins);
    m2 = rewrite_doubles(group, kMaxs, maxs);
  } else {
    m1 = xfpWriteAttributeDouble(group, kMins, ndims, mins);
    m2 = xfpWriteAttributeDouble(group, kMaxs, ndims, maxs);
  }
  if (m1 < 0 || m2 < 0) return fail("Error-Can't setup mins and maxes of Geometric Paths");
  return status;
}

xid geompath_read_nullvalue(xid group, double& value) {
  // Read into a local first, so value keeps its old content when the attribute cannot be read.
  double v = 0.0;
  xid st = xfpReadAttributeDouble(group, "GeompathNullvalue", 1, std::span<double>(&v, 1));
  if (st >= 0) value = v;
  return st;
}

// The index picks from steps, paths, values per location: for stored extents 6 x 4 x 3 there are 4
// paths and 3 values per location.
xid geompath_num_paths(xid group, int& npaths) { return extent(group, kLocs, 3, 1, npaths); }
xid geompath_num_times(xid group, int& ntimes) { return extent(group, kTimes, 1, 0, ntimes); }
xid geompath_num_dims(xid group, int& ndims) { return extent(group, kLocs, 3, 2, ndims); }

xid geompath_read_times(xid group, int ntimes, std::span<double> times) {
  return xfpReadDset1DDouble(group, kTimes, ntimes, times);
}

// Turns the numbers counted from 1 into a start and a size per dimension. Step 2, first path 3,
// count 2 with 3 values per location gives start 1, 2, 0 and size 1, 2, 3, so 6 values are read.
xid geompath_read_paths_at_time(xid group, int step, int first, int count, std::span<double> values) {
  int d = 0;
  xid st = stored_ndims(group, d);
  if (st < 0) return st;
  // Tested before 1 is subtracted, since a step or path of 0 would give a start of -1.
  if (step < 1 || first < 1 || count < 0) return XF_WRONG_SIZE;
  // An empty request succeeds with 0, not 1, and leaves values untouched.
  if (count == 0) return 0;
  const Dims3 start = {static_cast<xsize>(step - 1), static_cast<xsize>(first - 1), 0};
  const Dims3 n = {1, static_cast<xsize>(count), static_cast<xsize>(d)};
  return xfpReadDset3DDoublePortion(group, kLocs, start, n, values);
}

// The counterpart of geompath_read_paths_at_time: the path is fixed and the steps vary. Path 2
// from step 1 for 4 steps gives start 0, 1, 0 and size 4, 1, 3 when a location has 3 values.
xid geompath_read_path_over_times(xid group, int path, int first_step, int count, std::span<double> values) {
  int d = 0;
  xid st = stored_ndims(group, d);
  if (st < 0) return st;
  if (path < 1 || first_step < 1 || count < 0) return XF_WRONG_SIZE;
  if (count == 0) return 0;
  const Dims3 start = {static_cast<xsize>(first_step - 1), static_cast<xsize>(path - 1), 0};
  const Dims3 n = {static_cast<xsize>(count), 1, static_cast<xsize>(d)};
  return xfpReadDset3DDoublePortion(group, kLocs, start, n, values);
}

// Describes each listed path as its own block and reads all blocks in one call. The values come in
// stored order, not list order: for paths 4 and 2, each step delivers path 2 before path 4.
xid geompath_read_path_list(xid group, int npaths, std::span<const std::int32_t> paths, int first_step, int count,
                            std::span<double> values) {
  int d = 0;
  xid st = stored_ndims(group, d);
  if (st < 0) return st;
  if (npaths < 0 || first_step < 1 || count < 0) return XF_WRONG_SIZE;
  if (!xf_fits(static_cast<std::size_t>(npaths), paths.size(), "geompath_read_path_list", "paths")) return XF_NO_MEMORY;
  if (npaths == 0 || count == 0) return 0;
  std::vector<xsize> starts, counts;
  // Three entries per path, one for each dimension, laid out one path after another.
  starts.reserve(3 * static_cast<std::size_t>(npaths));
  counts.reserve(3 * static_cast<std::size_t>(npaths));
  for (int i = 0; i < npaths; ++i) {
    const std::int32_t p = paths[static_cast<std::size_t>(i)];
    // One path number below 1 refuses the whole list before anything is read.
    if (p < 1) return XF_WRONG_SIZE;
    starts.insert(starts.end(), {static_cast<xsize>(first_step - 1), static_cast<xsize>(p - 1), 0});
    counts.insert(counts.end(), {static_cast<xsize>(count), 1, static_cast<xsize>(d)});
  }
  return xfpReadDset3DDoublePortions(group, kLocs, npaths, starts, counts, values);
}

}  // namespace tav
