// Scalar and vector datasets of a model data file and their time-step writes. A dataset is a
// group typed "DATASET SCALAR" or "DATASET VECTOR" holding "Times", "Values" (one row, or one
// plane of points x components, per step), "Mins" and "Maxs" of every step, optional "Active"
// flags and the attributes "TimeUnits", "DatasetUnits", "DatasetCompression", "Data Type".
// Steps are counted from 1. Values equal to the "nullvalue" property of the dataset's
// "PROPERTIES" group are left out of the computed minima and maxima.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "datafile/xf_frame.hpp"

namespace tav {

// Create the dataset group at path, replacing any group there; the group identifier is returned
// and stored in group (0 or a negative status on failure).
xid dset_create_scalar(xid parent, std::string_view path, std::string_view units, std::string_view time_units,
                       int compression, xid& group);
xid dset_create_vector(xid parent, std::string_view path, std::string_view units, std::string_view time_units,
                       int compression, xid& group);
// A scalar dataset whose number of points can grow later (dset_extend_values); the added points
// of earlier steps read back as fill. Returns 1, or XF_FAILURE.
xid dset_create_scalar_fill(xid parent, std::string_view path, std::string_view units, std::string_view time_units,
                            float fill, int compression, xid& group);
xid dset_extend_values(xid group, int points);

// Step writes: time in the dataset's time units, points values (points x components for
// vectors, the components of a point together). The forms without minimum and maximum compute
// them (for vectors from the magnitudes).
xid dset_write_scalar_step(xid group, double time, int points, std::span<const float> values);
xid dset_write_scalar_step_minmax(xid group, double time, int points, std::span<const float> values, float minimum,
                                  float maximum);
xid dset_write_scalar_step_double(xid group, double time, int points, std::span<const double> values);
xid dset_write_scalar_step_double_minmax(xid group, double time, int points, std::span<const double> values,
                                         double minimum, double maximum);
xid dset_write_vector_step(xid group, double time, int points, int components, std::span<const float> values);
xid dset_write_vector_step_minmax(xid group, double time, int points, int components, std::span<const float> values,
                                  float minimum, float maximum);
xid dset_write_vector_step_minmax(xid group, double time, int points, int components, std::span<const float> values,
                                  double minimum, double maximum);
xid dset_write_vector_step_double(xid group, double time, int points, int components, std::span<const double> values);
xid dset_write_vector_step_double_minmax(xid group, double time, int points, int components,
                                         std::span<const double> values, double minimum, double maximum);
// The float forms above with the values formed a slab at a time by fill (see FloatFill), in the
// order of the span; slabs hold whole points. The file is the same as the span forms write, but
// a step that is one deflated chunk is compressed as its slabs come, so no copy of the whole
// step is held (a step of any other layout is gathered whole first). Each value is asked for
// twice: once for the minimum and maximum, once for the write.
xid dset_write_scalar_step_fill(xid group, double time, int points, const FloatFill& fill);
xid dset_write_vector_step_fill(xid group, double time, int points, int components, const FloatFill& fill);

// A float step written in pieces.
xid dset_init_scalar_step(xid group, double time, int points, float minimum, float maximum, int& step);
xid dset_write_scalar_portion(xid group, int step, int count, int first_point, std::span<const float> values);
xid dset_write_scalar_minmax(xid group, int step, float minimum, float maximum);
xid dset_init_vector_step(xid group, double time, int points, int components, float minimum, float maximum,
                          int& step);
xid dset_write_vector_portion(xid group, int step, int count, int components, int first_point, int first_component,
                              std::span<const float> values);
// Overwrites the listed points (1-based) of a float step and recomputes its minimum and maximum.
xid dset_rewrite_scalar_points(xid group, int step, int count, std::span<const std::int32_t> points,
                               std::span<const float> values);
// Sets "NumTimes" (never above the steps there are): the next step write becomes number + 1.
xid dset_set_num_times(xid group, int number);

// "Active" flags, one byte per point (nonzero active), one row per written step of flags.
xid dset_init_active_step(xid group, int points, int& row);
xid dset_write_active_portion(xid group, int row, int count, int first_point, std::span<const unsigned char> flags);
xid dset_write_active_step(xid group, int points, std::span<const unsigned char> flags);

// Minimum and maximum of a step as the computed step writes take them (exposed for tests and
// for the rewrite of points).
xid dset_step_minmax_scalar(xid group, std::span<const float> values, float& minimum, float& maximum);
xid dset_step_minmax_scalar(xid group, std::span<const double> values, double& minimum, double& maximum);
xid dset_step_minmax_vector(xid group, int components, std::span<const float> values, float& minimum, float& maximum);
xid dset_step_minmax_vector(xid group, int components, std::span<const double> values, double& minimum,
                            double& maximum);

}  // namespace tav
