/*
 * Stores time-dependent scalar and vector datasets as HDF5 groups whose "Values", "Times", "Mins",
 * "Maxs" and, where used, "Active" datasets grow along the steps. A whole-step write first finds
 * the range of the values, then lets prepare_step check the layout, append time and range and make
 * room in "Values", and last writes the values into that room. The same sequence can be run in
 * pieces: an init call yields the step number and portion calls then fill the step. Steps, rows
 * and points count from 1 for callers and become zero-based offsets just before the HDF5 calls. A
 * "nullvalue" in the group's "PROPERTIES" decides which values the computed ranges ignore.
 */
#include "datafile/xf_datasets.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "datafile/xf_groups.hpp"
#include "datafile/xf_h5.hpp"
#include "datafile/xf_props.hpp"
#include "datafile/xf_read.hpp"
#include "datafile/xf_storage.hpp"

namespace tav {

namespace {

// Both codes are written to the file as they are, so their numbers must not change; they also
// select the type of "Values", "Mins" and "Maxs".
constexpr int KIND_FLOAT = 0;   // "Data Type" of values stored as 32-bit reals
constexpr int KIND_DOUBLE = 1;  // "Data Type" of values stored as 64-bit reals

// On success the open group id is both returned and put in group, and the caller must close it.
// The compression given here is only recorded; it takes effect when prepare_step or
// dset_init_active_step creates a dataset.
xid create_dataset_group(xid parent, std::string_view path, std::string_view type, std::string_view units,
                         std::string_view time_units, int compression, xid& group) {
  group = -1;
  // A string_view need not end in NUL, while H5Ldelete takes a C string, so the path is copied
  // first.
  std::string p = xf_text(path);
  {
    // A dataset of the same path is replaced completely.
    GroupH old(xf_probe_group(parent, p));
    if (old.ok()) {
      // H5Ldelete removes the name only; HDF5 frees the object once nothing holds it open, so the
      // probing handle is closed first.
      old.reset();
      H5Ldelete(parent, p.c_str(), H5P_DEFAULT);
    }
  }
  xid g = xfpCreateGroup(parent, p, type);
  // Zero counts as failure as well, and callers have to test for <= 0.
  if (g <= 0) {
    group = g;
    return g;
  }
  GroupH hold(g);
  xid st = xfpWriteAttributeString(g, "TimeUnits", xf_text(time_units));
  if (st >= 0) st = xfpWriteAttributeString(g, "DatasetUnits", xf_text(units));
  if (st >= 0) {
    std::int32_t c = compression;
    st = xfpWriteAttributeInt(g, "DatasetCompression", 1, std::span<const std::int32_t>(&c, 1));
  }
  // group is still -1 here and hold closes the handle, so after a failed attribute the caller has
  // nothing to release.
  if (st < 0) return st;
  group = hold.release();
  return group;
}

// Tests by opening, so a dataset that cannot be opened counts as absent; the handle is closed on
// return.
bool exists_dataset(xid group, const char* name) {
  DsetH d(xf_probe_dataset(group, name));
  return d.ok();
}

// A one-dimensional, unlimited time-step dataset (chunk 10) holding one first value.
DsetParams series_params(int compression) {
  // HDF5 lets a dimension grow only in chunked storage, so a chunk size is needed even though one
  // value comes first; with 10, steps 1 to 10 share the first chunk.
  DsetParams p;
  xfpInitDsetParams(p, 1, true, compression);
  xfpSetDsetDims(p, 0, 1, XF_UNLIMITED, 10);
  return p;
}

// The null value of the dataset's "PROPERTIES" group, read quietly (its absence is normal).
template <class T>
bool null_value(xid group, T& value) {
  ErrorsOff quiet;
  GroupH props(H5Gopen2(group, "PROPERTIES", H5P_DEFAULT));
  if (!props.ok()) return false;
  // The null value is read in the type of the data because the ranges compare with ==. A null of
  // 0.1 held as double would not equal the float 0.1 found in the values.
  if constexpr (std::is_same_v<T, float>)
    return prop_read_float(props.get(), "nullvalue", 1, std::span<float>(&value, 1)) >= 0;
  else
    return prop_read_double(props.get(), "nullvalue", 1, std::span<double>(&value, 1)) >= 0;
}

// Smallest and largest value over the points, null values left out; taken over the values in
// order, a slab at a time (add) or all at once.
template <class T>
struct ScalarRange {
  T null{};
  bool has_null = false;
  // The limits start crossed, so lo > hi in finish means that no value was counted. The negated
  // max() is needed because min() of a floating type is the smallest positive number, not the
  // lowest.
  T lo = std::numeric_limits<T>::max();
  T hi = -std::numeric_limits<T>::max();
  // The null value is looked up once, so adding many slabs does not open "PROPERTIES" again for
  // each.
  explicit ScalarRange(xid group) { has_null = null_value(group, null); }
  void add(std::span<const T> values) {
    for (T v : values) {
      if (has_null && v == null) continue;
      // The order of the arguments matters for NaN: its comparison is false and the first argument
      // is kept, so a NaN leaves lo and hi alone. Swapped, it would replace them.
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // An empty set of values ends like an all-null one: both results are the null value, or 0 when
  // the group has none.
  void finish(T& minimum, T& maximum) const {
    if (lo > hi) {
      // Every value was null.
      minimum = maximum = has_null ? null : T{0};
      return;
    }
    minimum = lo;
    maximum = hi;
  }
};

// The result is 1 even when no null value can be read; then every value simply counts.
template <class T>
xid minmax_scalar(xid group, std::span<const T> values, T& minimum, T& maximum) {
  ScalarRange<T> r(group);
  r.add(values);
  r.finish(minimum, maximum);
  return 1;
}

// Smallest and largest magnitude over the points. Null components are left out of a point's
// magnitude, and a point whose components are all null is left out altogether (as a null
// scalar is), so inactive points do not pull the minimum to zero. Slabs hold whole points.
template <class T>
struct VectorRange {
  T null{};
  bool has_null = false;
  std::size_t nc = 1;
  // lo and hi hold squared magnitudes; the order is the same as for the magnitudes, so the root is
  // taken only in finish. Double is needed for float data too: a component of 1e20 squares to
  // 1e40, beyond the range of float.
  double lo = std::numeric_limits<double>::max();
  double hi = -std::numeric_limits<double>::max();
  // components must be positive, since add divides by nc; minmax_vector and write_step_fill refuse
  // other counts before they get here.
  VectorRange(xid group, int components) : nc(static_cast<std::size_t>(components)) {
    has_null = null_value(group, null);
  }
  void add(std::span<const T> values) {
    // Values that do not fill a last point are dropped: 7 values of 3 components make 2 points.
    const std::size_t points = values.size() / nc;
    for (std::size_t i = 0; i < points; ++i) {
      double sum = 0.0;
      bool any = false;
      for (std::size_t c = 0; c < nc; ++c) {
        T v = values[i * nc + c];
        if (has_null && v == null) continue;
        // With a null value of -999 the point (3, 4, -999) sums to 25 and counts with magnitude 5,
        // while a point of three -999 leaves any false and is skipped.
        sum += static_cast<double>(v) * static_cast<double>(v);
        any = true;
      }
      if (!any) continue;
      lo = std::min(lo, sum);
      hi = std::max(hi, sum);
    }
  }
  void finish(T& minimum, T& maximum) const {
    if (lo > hi) {
      minimum = maximum = has_null ? null : T{0};
      return;
    }
    minimum = static_cast<T>(std::sqrt(lo));
    maximum = static_cast<T>(std::sqrt(hi));
  }
};

template <class T>
xid minmax_vector(xid group, int components, std::span<const T> values, T& minimum, T& maximum) {
  if (components <= 0) return XF_NO_VALUES;
  VectorRange<T> r(group, components);
  r.add(values);
  r.finish(minimum, maximum);
  return 1;
}

// Creates "Values" for the first step: one row (scalar, rank 2) or plane (vector, rank 3) of
// points (x components), unlimited along the steps, one step per chunk. A scalar dataset made
// with "DatasetExtendFillValue" may also grow in points (chunk of at most 50 points).
xid create_values(xid group, int rank, int points, int components, int kind, int compression) {
  hid_t values_type = kind == KIND_FLOAT ? H5T_NATIVE_FLOAT : datafile.double_type;
  DsetParams p;
  xfpInitDsetParams(p, rank, true, compression);
  xfpSetDsetDims(p, 0, 1, XF_UNLIMITED, 1);
  const auto np = static_cast<xsize>(points);
  float fill = 0.0f;
  // The rank is tested first, so the attribute is not even looked up for vectors, whose number of
  // points stays fixed.
  bool with_fill = rank == 2 && xfpReadAttributeFloat(group, "DatasetExtendFillValue", 1, std::span<float>(&fill, 1)) >= 0;
  // The attribute is a 32-bit real, but the fill value must be passed in the type named beside it,
  // hence the widened copy for 64-bit values.
  double fill8 = fill;
  if (with_fill) {
    // A growing point dimension cannot have a chunk of one whole step, whose size is not final.
    // With 1000 points a step takes 20 chunks of 50; with 20 points the chunk is 20.
    xfpSetDsetDims(p, 1, np, XF_UNLIMITED, std::min<xsize>(np, 50));
    if (kind == KIND_FLOAT)
      xfpSetDsetFillValue(p, H5T_NATIVE_FLOAT, &fill);
    else
      xfpSetDsetFillValue(p, H5T_NATIVE_DOUBLE, &fill8);
  } else {
    xfpSetDsetDims(p, 1, np, np, np);
  }
  if (rank == 3) {
    const auto nc = static_cast<xsize>(components);
    xfpSetDsetDims(p, 2, nc, nc, nc);
  }
  xid id = -1;
  xid st = xfpCreateDset(group, "Values", p, values_type, id);
  if (st < 0) return st;
  // Only the space is created here. The writers open "Values" again by name, so the handle is not
  // kept.
  H5Dclose(id);
  std::int32_t data_type = kind;
  return xfpWriteAttributeInt(group, "Data Type", 1, std::span<const std::int32_t>(&data_type, 1));
}

// Everything of a step write except its values: advances "NumTimes" (when the dataset has it),
// appends the time, grows "Values" by one row (rank 2) or plane (rank 3) and appends the
// minimum and maximum. The step number goes to step.
xid prepare_step(xid group, double time, int rank, int points, int components, int kind, double minimum,
                 double maximum, int& step) {
  if (points <= 0 || components <= 0) return XF_NO_VALUES;
  xf_ensure_init();
  // What exists is noted before anything is created, because each part below uses it to choose
  // between creating for a first step and appending to earlier ones.
  bool has_values = exists_dataset(group, "Values");
  bool has_times = exists_dataset(group, "Times");
  bool has_mins = exists_dataset(group, "Mins");
  bool has_maxs = exists_dataset(group, "Maxs");
  hid_t values_type = kind == KIND_FLOAT ? H5T_NATIVE_FLOAT : datafile.double_type;
  // A group without this attribute is refused while nothing has changed yet. The value is used for
  // the datasets that this step has to create.
  std::int32_t compression = -1;
  xid st = xfpReadAttributeInt(group, "DatasetCompression", 1, std::span<std::int32_t>(&compression, 1));
  if (st < 0) return st;
  // Refuse a step that cannot be stored before anything is advanced, so that a refused step
  // leaves no time without values behind.
  if (has_mins != has_maxs) return XF_NO_MEMORY;
  if (has_values) {
    std::vector<xsize> dims, maxdims;
    // The call returns the rank, so one comparison catches both a failed read and the wrong rank,
    // and makes dims[1] and dims[2] valid below.
    if (xfpGetSimpleDataspaceInfoFromName(group, "Values", dims, maxdims) != rank) return XF_DSET_FAILURE;
    // Every step has the same number of points: with 500 in the file, a step of 499 is refused.
    // After dset_extend_values to 600, new steps must bring 600.
    if (dims[1] != static_cast<xsize>(points)) return XF_DSET_FAILURE;
    if (rank == 3 && dims[2] != static_cast<xsize>(components)) return XF_DSET_FAILURE;
  }

  xftIncrementNumTimes(group);
  // "NumTimes" has priority over the length of "Times". If it was lowered from 5 to 3, the next
  // step becomes number 4 and not 6. A negative nt means there is no such count, and the step is
  // worked out from "Times" below.
  int nt = -1;
  xftGetNumTimes(group, nt);
  step = nt >= 0 ? nt : -1;

  // Times are stored as 64-bit reals whatever the kind of the values.
  if (!has_times) {
    st = xfpWriteDsetDouble(group, "Times", series_params(compression), std::span<const double>(&time, 1));
    if (st < 0) return st;
    if (step < 0) step = 1;
  } else {
    st = xftAppendDset1DDouble(group, "Times", 1, std::span<const double>(&time, 1));
    if (st < 0) return st;
    std::vector<xsize> dims, maxdims;
    xftGetSimpleDataspaceInfoFromName(group, "Times", true, dims, maxdims);
    if (dims.size() != 1) return XF_FAILURE;
    // The new time is already in, so the length is the number of this step: two times before the
    // call give step 3.
    if (step < 0) step = static_cast<int>(dims[0]);
  }

  // A newly created "Values" already has its first row or plane, so only an existing one is grown.
  // The caller still has to write the values themselves.
  if (!has_values) {
    st = create_values(group, rank, points, components, kind, compression);
  } else if (rank == 2) {
    st = xftExtendDset2D(group, "Values", 1, static_cast<xsize>(points), values_type);
  } else {
    st = xftExtendDset3D(group, "Values", 1, static_cast<xsize>(points), static_cast<xsize>(components), values_type);
  }
  if (st < 0) return st;

  if (!has_mins && !has_maxs) {
    DsetParams p = series_params(compression);
    // "Mins" and "Maxs" have the same kind as the values, so the range, passed in as double, is
    // narrowed for float data.
    if (kind == KIND_FLOAT) {
      float lo = static_cast<float>(minimum), hi = static_cast<float>(maximum);
      st = xfpWriteDsetFloat(group, "Mins", p, std::span<const float>(&lo, 1));
      if (st >= 0) st = xfpWriteDsetFloat(group, "Maxs", p, std::span<const float>(&hi, 1));
    } else {
      st = xfpWriteDsetDouble(group, "Mins", p, std::span<const double>(&minimum, 1));
      if (st >= 0) st = xfpWriteDsetDouble(group, "Maxs", p, std::span<const double>(&maximum, 1));
    }
  } else if (kind == KIND_FLOAT) {
    float lo = static_cast<float>(minimum), hi = static_cast<float>(maximum);
    st = xftAppendDset1DFloat(group, "Mins", 1, std::span<const float>(&lo, 1));
    if (st >= 0) st = xftAppendDset1DFloat(group, "Maxs", 1, std::span<const float>(&hi, 1));
  } else {
    st = xftAppendDset1DDouble(group, "Mins", 1, std::span<const double>(&minimum, 1));
    if (st >= 0) st = xftAppendDset1DDouble(group, "Maxs", 1, std::span<const double>(&maximum, 1));
  }
  return st;
}

// values may be longer than points; only the first points of them are used. With computed false
// the given range is stored unchecked and the null value plays no part.
template <class T>
xid write_scalar(xid group, double time, int points, std::span<const T> values, bool computed, T minimum,
                 T maximum) {
  if (points <= 0) return XF_NO_VALUES;
  // Checked ahead of prepare_step, so that a short array does not leave a step begun.
  if (!xf_fits(static_cast<std::size_t>(points), values.size(), "dset_write_scalar_step", "Values"))
    return XF_NO_MEMORY;
  std::span<const T> v = values.first(static_cast<std::size_t>(points));
  // The range must be known now, because prepare_step stores it before the values are written.
  if (computed) minmax_scalar(group, v, minimum, maximum);
  constexpr int kind = std::is_same_v<T, float> ? KIND_FLOAT : KIND_DOUBLE;
  int step = 0;
  xid st = prepare_step(group, time, 2, points, 1, kind, minimum, maximum, step);
  if (st < 0) return st;
  // as_bytes drops the element type, so memtype has to describe T exactly. datafile is read only
  // after prepare_step, which has initialised it.
  hid_t memtype = kind == KIND_FLOAT ? datafile.float_type : datafile.double_type;
  return xfpWriteDset2DPortion(group, "Values", {static_cast<xsize>(step - 1), 0}, {1, static_cast<xsize>(points)},
                               memtype, std::as_bytes(v));
}

// The range is passed as double for both element types, so that float and double callers can share
// this function; float data narrows it again in prepare_step.
template <class T>
xid write_vector(xid group, double time, int points, int components, std::span<const T> values, bool computed,
                 double minimum, double maximum) {
  if (points <= 0 || components <= 0) return XF_NO_VALUES;
  // Multiplied as size_t because int could overflow: 1,000,000,000 points of 3 components are
  // 3,000,000,000 values, above the int limit of 2,147,483,647.
  std::size_t n = static_cast<std::size_t>(points) * static_cast<std::size_t>(components);
  if (!xf_fits(n, values.size(), "dset_write_vector_step", "Values")) return XF_NO_MEMORY;
  std::span<const T> v = values.first(n);
  if (computed) {
    T lo{}, hi{};
    minmax_vector(group, components, v, lo, hi);
    minimum = lo;
    maximum = hi;
  }
  constexpr int kind = std::is_same_v<T, float> ? KIND_FLOAT : KIND_DOUBLE;
  int step = 0;
  xid st = prepare_step(group, time, 3, points, components, kind, minimum, maximum, step);
  if (st < 0) return st;
  hid_t memtype = kind == KIND_FLOAT ? datafile.float_type : datafile.double_type;
  return xfpWriteDset3DPortion(group, "Values", {static_cast<xsize>(step - 1), 0, 0},
                               {1, static_cast<xsize>(points), static_cast<xsize>(components)}, memtype,
                               std::as_bytes(v));
}

// A float step of points x components values formed by fill: the minimum and maximum over slabs
// of whole points, then the values, compressed as they come where the step is one chunk.
xid write_step_fill(xid group, double time, int points, int components, const FloatFill& fill) {
  // fill is used twice, for the range here and again for the writing at the end, so it must give
  // the same values for the same positions each time. The data is never held in memory as a whole
  // by this function.
  if (points <= 0 || components <= 0 || !fill) return XF_NO_VALUES;
  const std::size_t nc = static_cast<std::size_t>(components);
  const std::size_t n = static_cast<std::size_t>(points) * nc;
  float minimum = 0.0f, maximum = 0.0f;
  const auto range = [&](auto& r) {
    // The slab is rounded down to whole points, as VectorRange needs: a limit of 1000 with 3
    // components gives 999. It holds at least one point and at most n values. As n is a multiple
    // of nc too, the last, shorter slab also ends on a whole point.
    std::vector<float> slab(std::min(n, std::max(nc, kFillSlabValues / nc * nc)));
    for (std::size_t first = 0; first < n;) {
      const std::size_t count = std::min(slab.size(), n - first);
      // first and count are in values, not points: with 3 components, first = 999 is the start of
      // the point with zero-based index 333.
      fill(first, count, slab.data());
      r.add(std::span<const float>(slab.data(), count));
      first += count;
    }
    r.finish(minimum, maximum);
  };
  // One component is treated as a scalar, with rank 2 and a signed range. VectorRange would take
  // magnitudes and turn a lone -5 into 5.
  if (components == 1) {
    ScalarRange<float> r(group);
    range(r);
  } else {
    VectorRange<float> r(group, components);
    range(r);
  }
  const int rank = components == 1 ? 2 : 3;
  int step = 0;
  xid st = prepare_step(group, time, rank, points, components, KIND_FLOAT, minimum, maximum, step);
  if (st < 0) return st;
  // For rank 2 the third entries of start and count are surplus; the rank passed along tells how
  // many apply.
  const xsize start[3] = {static_cast<xsize>(step - 1), 0, 0};
  const xsize count[3] = {1, static_cast<xsize>(points), static_cast<xsize>(components)};
  return xfpWriteDsetFloatPortionFill(group, "Values", rank, start, count, fill);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

xid dset_create_scalar(xid parent, std::string_view path, std::string_view units, std::string_view time_units,
                       int compression, xid& group) {
  return create_dataset_group(parent, path, "DATASET SCALAR", units, time_units, compression, group);
}

xid dset_create_vector(xid parent, std::string_view path, std::string_view units, std::string_view time_units,
                       int compression, xid& group) {
  return create_dataset_group(parent, path, "DATASET VECTOR", units, time_units, compression, group);
}

// The fill value must be in place before the first step, because create_values reads it when it
// makes "Values" and only then leaves the points free to grow. Unlike dset_create_scalar, success
// returns 1 and the group id comes back only through group.
xid dset_create_scalar_fill(xid parent, std::string_view path, std::string_view units, std::string_view time_units,
                            float fill, int compression, xid& group) {
  xid g = dset_create_scalar(parent, path, units, time_units, compression, group);
  if (g <= 0) return XF_FAILURE;
  if (xfpWriteAttributeFloat(g, "DatasetExtendFillValue", 1, std::span<const float>(&fill, 1)) < 0) {
    xfpPushErrorMessage("Error: couldn't add the fill value to this stupid data set");
    return XF_FAILURE;
  }
  return 1;
}

// Needs at least one written step, since "Values" does not exist before, and a dataset made by
// dset_create_scalar_fill; otherwise the point dimension is at its maximum and HDF5 refuses to
// grow it. Going from 100 to 150 points with 3 steps stored adds points 101 to 150 to all three,
// and they read as the fill value.
xid dset_extend_values(xid group, int points) {
  DsetH d(H5Dopen2(group, "Values", H5P_DEFAULT));
  if (!d.ok()) {
    xfpPushErrorMessage("Error: couldn't extend this stupid data set");
    return XF_FAILURE;
  }
  SpaceH sp(H5Dget_space(d.get()));
  if (!sp.ok() || H5Sis_simple(sp.get()) <= 0) {
    xfpPushErrorMessage("Error-Dataset Values are not simple");
    return XF_FAILURE;
  }
  std::vector<hsize_t> dims, maxdims;
  if (xf_space_info(sp.get(), dims, maxdims) != 2) {
    xfpPushErrorMessage("Error-Can't get dataset info or rank is wrong");
    return XF_FAILURE;
  }
  // Growing only: fewer points would cut off the values of every stored step.
  if (points < 0 || static_cast<hsize_t>(points) < dims[1]) {
    // The negative test has to stand apart: converted to the unsigned hsize_t, -1 would become a
    // huge count and pass the comparison.
    xfpPushErrorMessage(fmt::format("Error-Values hold {} points and cannot shrink to {}", dims[1], points));
    return XF_FAILURE;
  }
  hsize_t nd[2] = {dims[0], static_cast<hsize_t>(points)};
  herr_t st = H5Dset_extent(d.get(), nd);
  if (st < 0) xfpPushErrorMessage("Error-Can't extend the space of the Data Set");
  return st;
}

// ---------------------------------------------------------------------------------------------
// Whole steps

xid dset_write_scalar_step(xid group, double time, int points, std::span<const float> values) {
  // The two zeros are placeholders, replaced by the computed range.
  return write_scalar<float>(group, time, points, values, true, 0.0f, 0.0f);
}

xid dset_write_scalar_step_minmax(xid group, double time, int points, std::span<const float> values, float minimum,
                                  float maximum) {
  return write_scalar<float>(group, time, points, values, false, minimum, maximum);
}

xid dset_write_scalar_step_double(xid group, double time, int points, std::span<const double> values) {
  return write_scalar<double>(group, time, points, values, true, 0.0, 0.0);
}

xid dset_write_scalar_step_double_minmax(xid group, double time, int points, std::span<const double> values,
                                         double minimum, double maximum) {
  return write_scalar<double>(group, time, points, values, false, minimum, maximum);
}

xid dset_write_vector_step(xid group, double time, int points, int components, std::span<const float> values) {
  return write_vector<float>(group, time, points, components, values, true, 0.0, 0.0);
}

xid dset_write_scalar_step_fill(xid group, double time, int points, const FloatFill& fill) {
  return write_step_fill(group, time, points, 1, fill);
}

xid dset_write_vector_step_fill(xid group, double time, int points, int components, const FloatFill& fill) {
  return write_step_fill(group, time, points, components, fill);
}

xid dset_write_vector_step_minmax(xid group, double time, int points, int components, std::span<const float> values,
                                  float minimum, float maximum) {
  return write_vector<float>(group, time, points, components, values, false, minimum, maximum);
}

// This range is rounded to 32-bit reals when stored, since "Mins" and "Maxs" follow the float
// values. The overload with a float range loses nothing on its way through double.
xid dset_write_vector_step_minmax(xid group, double time, int points, int components, std::span<const float> values,
                                  double minimum, double maximum) {
  return write_vector<float>(group, time, points, components, values, false, minimum, maximum);
}

xid dset_write_vector_step_double(xid group, double time, int points, int components, std::span<const double> values) {
  return write_vector<double>(group, time, points, components, values, true, 0.0, 0.0);
}

xid dset_write_vector_step_double_minmax(xid group, double time, int points, int components,
                                         std::span<const double> values, double minimum, double maximum) {
  return write_vector<double>(group, time, points, components, values, false, minimum, maximum);
}

// ---------------------------------------------------------------------------------------------
// Steps in pieces

xid dset_init_scalar_step(xid group, double time, int points, float minimum, float maximum, int& step) {
  // After this call the step has its time, its range and an unfilled row; the portions must use
  // the step number returned. If the range is not known yet, a provisional one can be given and
  // replaced later with dset_write_scalar_minmax.
  return prepare_step(group, time, 2, points, 1, KIND_FLOAT, minimum, maximum, step);
}

// Step 2 with first_point 101 and count 50 goes to row 1, columns 100 to 149. The row must already
// exist from dset_init_scalar_step.
xid dset_write_scalar_portion(xid group, int step, int count, int first_point, std::span<const float> values) {
  if (count <= 0) return XF_NO_VALUES;
  if (step < 1 || first_point < 1) return XF_WRONG_SIZE;
  // datafile must be initialised before its float_type is read in the call below.
  xf_ensure_init();
  return xfpWriteDset2DPortion(group, "Values", {static_cast<xsize>(step - 1), static_cast<xsize>(first_point - 1)},
                               {1, static_cast<xsize>(count)}, datafile.float_type, std::as_bytes(values));
}

// Overwrites the entries of an existing step and appends nothing. If "Mins" cannot be written,
// "Maxs" is left as it was.
xid dset_write_scalar_minmax(xid group, int step, float minimum, float maximum) {
  if (step < 1) return XF_WRONG_SIZE;
  auto at = static_cast<xsize>(step - 1);
  xid st = xfpWriteDset1DFloatPortion(group, "Mins", at, 1, std::span<const float>(&minimum, 1));
  if (st < 0) return st;
  return xfpWriteDset1DFloatPortion(group, "Maxs", at, 1, std::span<const float>(&maximum, 1));
}

xid dset_init_vector_step(xid group, double time, int points, int components, float minimum, float maximum,
                          int& step) {
  return prepare_step(group, time, 3, points, components, KIND_FLOAT, minimum, maximum, step);
}

// components is the width of this portion, not of the dataset: components 1 with first_component 2
// writes just the second component of each point, with one value per point in values.
xid dset_write_vector_portion(xid group, int step, int count, int components, int first_point, int first_component,
                              std::span<const float> values) {
  if (count <= 0 || components <= 0) return XF_NO_VALUES;
  if (step < 1 || first_point < 1 || first_component < 1) return XF_WRONG_SIZE;
  xf_ensure_init();
  return xfpWriteDset3DPortion(
      group, "Values",
      {static_cast<xsize>(step - 1), static_cast<xsize>(first_point - 1), static_cast<xsize>(first_component - 1)},
      {1, static_cast<xsize>(count), static_cast<xsize>(components)}, datafile.float_type, std::as_bytes(values));
}

// Changes single points of a stored step and then reads the whole row back, because the old range
// cannot be patched. If point 2 of (1, 9, 4) becomes 5, the maximum drops from 9 to 5, which only
// the full row shows.
xid dset_rewrite_scalar_points(xid group, int step, int count, std::span<const std::int32_t> points,
                               std::span<const float> values) {
  const char* who = "dset_rewrite_scalar_points";
  if (count <= 0) return XF_NO_VALUES;
  auto n = static_cast<std::size_t>(count);
  if (!xf_fits(n, points.size(), who, "Values") || !xf_fits(n, values.size(), who, "Values")) return XF_NO_MEMORY;
  if (step < 1) return XF_WRONG_SIZE;
  // Holds a (row, column) pair for each point: step 2 with points 5 and 7 gives 1, 4, 1, 6. All
  // points are checked in this loop before the first value is written.
  std::vector<xsize> coords(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (points[i] < 1) return XF_WRONG_SIZE;
    coords[2 * i] = static_cast<xsize>(step - 1);
    coords[2 * i + 1] = static_cast<xsize>(points[i] - 1);
  }
  std::vector<float> v(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
  xid st = xftReadWriteDsetFloatPoints(group, "Values", 2, n, coords, v, true);
  if (st < 0) return st;
  std::vector<xsize> dims, maxdims;
  if (xfpGetSimpleDataspaceInfoFromName(group, "Values", dims, maxdims) != 2) return XF_DSET_FAILURE;
  std::vector<float> row(dims[1]);
  st = xftReadDset2DFloatPortion(group, "Values", {static_cast<xsize>(step - 1), 0}, {1, dims[1]}, row);
  if (st < 0) return st;
  float lo = 0.0f, hi = 0.0f;
  st = minmax_scalar<float>(group, row, lo, hi);
  if (st < 0) return st;
  // A dataset without stored ranges is still rewritten; it just has none to update.
  if (exists_dataset(group, "Mins") && exists_dataset(group, "Maxs")) st = dset_write_scalar_minmax(group, step, lo, hi);
  return st;
}

// Changes the count only; rows past it stay in the datasets. With a count of 5, both 5 and 3 are
// accepted and 6 is refused.
xid dset_set_num_times(xid group, int number) {
  // At least one step must stay: the "NumTimes" caps of the step datasets count from 1.
  if (number < 1) {
    xfpPushErrorMessage(fmt::format("Error: \"NumTimes\" of {} refused; at least one step must remain", number));
    return XF_FAILURE;
  }
  int current = 0;
  if (dset_num_times(group, current) >= 0) {
    if (number > current) return XF_FAILURE;
  } else {
    // Without a readable "NumTimes" the rows of "Values" set the limit. The attribute written
    // below then exists, and prepare_step numbers later steps from it instead of from the length
    // of "Times".
    std::vector<xsize> dims, maxdims;
    xid st = xfpGetSimpleDataspaceInfoFromName(group, "Values", dims, maxdims);
    if (st < 0) return st;
    if (dims.empty() || static_cast<xsize>(number) > dims[0]) return XF_FAILURE;
  }
  std::int32_t v = number;
  return xfpWriteAttributeInt(group, "NumTimes", 1, std::span<const std::int32_t>(&v, 1));
}

// ---------------------------------------------------------------------------------------------
// "Active" flags

xid dset_init_active_step(xid group, int points, int& row) {
  // row comes from "Active" itself, not from "NumTimes": the first call gives row 1 even if the
  // group already holds several steps. Rows therefore match steps only when flags are kept from
  // the first step on.
  if (points <= 0) return XF_NO_VALUES;
  bool has_active = exists_dataset(group, "Active");
  std::int32_t compression = -1;
  xid st = xfpReadAttributeInt(group, "DatasetCompression", 1, std::span<std::int32_t>(&compression, 1));
  if (st < 0) return st;
  auto np = static_cast<xsize>(points);
  if (!has_active) {
    DsetParams p;
    xfpInitDsetParams(p, 2, true, compression);
    xfpSetDsetDims(p, 0, 1, XF_UNLIMITED, 1);
    xfpSetDsetDims(p, 1, np, np, np);
    xid id = -1;
    st = xfpCreateDset(group, "Active", p, H5T_NATIVE_UCHAR, id);
    if (st < 0) return st;
    H5Dclose(id);
    row = 1;
    return st;
  }
  st = xftExtendDset2D(group, "Active", 1, np, H5T_NATIVE_UCHAR);
  if (st < 0) return st;
  std::vector<xsize> dims, maxdims;
  xftGetSimpleDataspaceInfoFromName(group, "Active", true, dims, maxdims);
  if (dims.size() != 2) return XF_FAILURE;
  // The length is read after growing, so it is the one-based number of the row just added.
  row = static_cast<int>(dims[0]);
  return st;
}

xid dset_write_active_portion(xid group, int row, int count, int first_point, std::span<const unsigned char> flags) {
  if (count <= 0) return XF_NO_VALUES;
  if (row < 1 || first_point < 1) return XF_WRONG_SIZE;
  return xfpWriteDset2DPortion(group, "Active", {static_cast<xsize>(row - 1), static_cast<xsize>(first_point - 1)},
                               {1, static_cast<xsize>(count)}, H5T_NATIVE_UCHAR, std::as_bytes(flags));
}

// The length of flags is checked before the row is added, so a short array leaves "Active"
// unchanged.
xid dset_write_active_step(xid group, int points, std::span<const unsigned char> flags) {
  if (points <= 0) return XF_NO_VALUES;
  if (!xf_fits(static_cast<std::size_t>(points), flags.size(), "dset_write_active_step", "Active"))
    return XF_NO_MEMORY;
  int row = 0;
  xid st = dset_init_active_step(group, points, row);
  if (st < 0) return st;
  return dset_write_active_portion(group, row, points, 1, flags);
}

// ---------------------------------------------------------------------------------------------
// Minimum and maximum

xid dset_step_minmax_scalar(xid group, std::span<const float> values, float& minimum, float& maximum) {
  // Nothing is written to the file; group serves only to find the null value. The result can be
  // passed to the writers that take a given range.
  return minmax_scalar<float>(group, values, minimum, maximum);
}
xid dset_step_minmax_scalar(xid group, std::span<const double> values, double& minimum, double& maximum) {
  return minmax_scalar<double>(group, values, minimum, maximum);
}
// The results are magnitudes and so not negative, unless no point counted and the null value is
// returned.
xid dset_step_minmax_vector(xid group, int components, std::span<const float> values, float& minimum, float& maximum) {
  return minmax_vector<float>(group, components, values, minimum, maximum);
}
xid dset_step_minmax_vector(xid group, int components, std::span<const double> values, double& minimum,
                            double& maximum) {
  return minmax_vector<double>(group, components, values, minimum, maximum);
}

}  // namespace tav
