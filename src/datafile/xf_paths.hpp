// Geometric paths: the tracks of many moving points (particles) over time. A group typed
// "GEOMETRIC PATHS" holds an identifier "Guid", the attributes "GeompathCompression" (deflate
// level, -1 none) and "GeompathNullvalue" (the value of a path without a location), the times
// "Times" of the saved steps, the locations "Locations" (steps x paths x values per location),
// and the running minima and maxima of each location component over all steps
// ("GeompathMins", "GeompathMaxs"). Each step write adds one time and one plane of locations;
// the number of paths may grow between steps (earlier steps of new paths read the null value)
// but never shrink. The number of values per location (3 for x, y, z) is fixed by the first
// step. Step and path numbers of the reads count from 1.
//
// Failures are reported as a negative status and as a message in the library's error store.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "datafile/xf_frame.hpp"

namespace tav {

// Creates the group at name below parent with its identifier, compression level and null value;
// the group goes to group. Returns the status of the last write.
xid geompath_group_create(xid parent, std::string_view name, std::string_view guid, int compression, xid& group,
                          double null_value);
// Appends one step: the time and npaths locations of ndims values each, path by path. ndims
// must be at least 1 and equal the values per location of the earlier steps; npaths at least 1
// and not below the paths of the earlier steps.
xid geompath_write_step(xid group, int ndims, double time, int npaths, std::span<const double> locations);
xid geompath_read_nullvalue(xid group, double& value);
// Extents of the stored data: 1, XF_SPACE_NOT_SIMPLE, XF_FAILURE when "Locations" is not 3-D
// ("Times" not 1-D), or HDF5's status when the dataset is missing.
xid geompath_num_paths(xid group, int& npaths);
xid geompath_num_times(xid group, int& ntimes);
xid geompath_num_dims(xid group, int& ndims);
// All times; "Times" must hold exactly ntimes values (else XF_DSET_FAILURE).
xid geompath_read_times(xid group, int ntimes, std::span<double> times);
// Locations of paths first..first+count-1 at one step, path by path (count x ndims values).
xid geompath_read_paths_at_time(xid group, int step, int first, int count, std::span<double> values);
// Locations of one path at steps first_step..first_step+count-1, step by step.
xid geompath_read_path_over_times(xid group, int path, int first_step, int count, std::span<double> values);
// Locations of the listed paths at steps first_step..first_step+count-1: for each step the
// listed paths in ascending order, a path listed twice once.
xid geompath_read_path_list(xid group, int npaths, std::span<const std::int32_t> paths, int first_step, int count,
                            std::span<double> values);
// The reads give XF_DSET_FAILURE when "Locations" is missing, not real or not 3-D, XF_WRONG_SIZE
// for a step or path outside the stored data, and XF_NO_MEMORY when values is too small.

}  // namespace tav
