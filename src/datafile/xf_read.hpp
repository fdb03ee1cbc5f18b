// Reads of scalar and vector datasets: the numbers of steps, points and components, the times,
// limits and units, and the values of a step, of a run of steps at one point, or of listed
// points. Step, point and row numbers count from 1. The number of steps and the reads of
// "Times", "Mins" and "Maxs" honour "NumTimes"; step reads address rows directly and place the
// values of datasets that carry "Indices" (files of other producers that store only some
// points per step) at the positions of their point numbers, leaving the other positions as the
// caller's buffer held them. Every read refuses (XF_NO_MEMORY) a block larger than the caller's
// buffer.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "datafile/xf_frame.hpp"

namespace tav {

xid dset_num_times(xid group, int& steps);
xid dset_num_values(xid group, int& points);
xid dset_num_components(xid group, int& components);
xid dset_num_active(xid group, int& points);
// "TimeUnits" (shorter than 26 characters) and "DatasetUnits" (at most 100 characters);
// XF_DSET_FAILURE and text untouched when longer.
xid dset_read_time_units(xid group, std::string& text);
xid dset_read_units(xid group, std::string& text);

// All of "Times", "Mins" or "Maxs"; the stored length capped by "NumTimes" must equal count.
xid dset_read_times(xid group, int count, std::span<double> times);
xid dset_read_mins(xid group, int count, std::span<float> values);
xid dset_read_maxs(xid group, int count, std::span<float> values);
xid dset_read_mins_double(xid group, int count, std::span<double> values);
xid dset_read_maxs_double(xid group, int count, std::span<double> values);

// Points 1 to count of a step.
xid dset_read_scalar_step(xid group, int step, int count, std::span<float> values);
xid dset_read_scalar_step_double(xid group, int step, int count, std::span<double> values);
xid dset_read_scalar_step_int(xid group, int step, int count, std::span<std::int32_t> values);
// One point over steps first_step to first_step + count - 1.
xid dset_read_scalar_series(xid group, int point, int first_step, int count, std::span<float> values);
xid dset_read_scalar_series_double(xid group, int point, int first_step, int count, std::span<double> values);
xid dset_read_scalar_series_int(xid group, int point, int first_step, int count, std::span<std::int32_t> values);
// The listed points for each of steps steps from first_step: steps x count values, step by step.
xid dset_read_scalar_points(xid group, int count, std::span<const std::int32_t> points, int first_step, int steps,
                            std::span<float> values);
// Points 1 to count of a step, all components of a point together.
xid dset_read_vector_step(xid group, int step, int count, int components, std::span<float> values);
xid dset_read_vector_step_double(xid group, int step, int count, int components, std::span<double> values);
xid dset_read_vector_series(xid group, int point, int first_step, int count, int components,
                            std::span<float> values);
xid dset_read_vector_series_double(xid group, int point, int first_step, int count, int components,
                                   std::span<double> values);
xid dset_read_vector_points(xid group, int count, std::span<const std::int32_t> points, int first_step, int steps,
                            int components, std::span<float> values);
// "Active" flags (one byte per point) of a row, or of one point over a run of rows.
xid dset_read_active_step(xid group, int row, int count, std::span<unsigned char> flags);
xid dset_read_active_series(xid group, int point, int first_row, int count, std::span<unsigned char> flags);

}  // namespace tav
