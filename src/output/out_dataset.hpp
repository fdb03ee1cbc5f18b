// Writing of one time step of a scalar or vector dataset of the flow model into a model data
// file: every solution, statistics and diagnostic dataset of the flow side goes through here.
// Each call opens (or creates) the file and the dataset, appends the step and closes both, so a
// run that stops at any point leaves every file closed and complete up to its last step.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Longest joined group path and dataset name that a dataset may have.
constexpr std::size_t kOutPathMax = 200;

// Appends one step at `time` [h] of the values of the active cells 1..ncells to the dataset
// `group_path` + `name` of `file`. Values go to the full grid (inactive cells null) or, on a
// mesh of polygonal cells, to the mesh nodes. allcells 1 writes every active cell; any other
// value only the wet ones, dry cells holding the null value. A dataset made here carries its
// units, the time units "Hours", "Reftime", the "nullvalue" property and its location. Any
// failure stops the run naming the file and the dataset.
void out_write_scalar(const std::string& file, const std::string& group_path, const std::string& name,
                      const Array1<real>& values, const std::string& units, real time, int allcells);
// The same for a vector (x and y components per active cell); its dataset has "LocalCoords".
void out_write_vector(const std::string& file, const std::string& group_path, const std::string& name,
                      const Array1<real>& vx, const Array1<real>& vy, const std::string& units, real time,
                      int allcells);
// The same for the magnitude sqrt(x^2 + y^2) of the vector (x, y) of the active cells 1..n,
// written as a scalar. On a grid it is formed as it is written, with no array of magnitudes; on
// a mesh of polygonal cells, whose nodes are interpolated from a cell array, it is formed into
// scratch (1..n) first.
void out_write_magnitude(const std::string& file, const std::string& group_path, const std::string& name, int n,
                         const Array1<real>& vx, const Array1<real>& vy, const std::string& units, real time,
                         int allcells, Array1<real>& scratch);

// Appends one step at `time` [h] of scalar values that are not cell values of the grid (points
// of their own) to the dataset `group_path` + `name` of `file`, written as they are; the dataset
// is made and every failure stops the run like the others.
void out_write_points(const std::string& file, const std::string& group_path, const std::string& name,
                      std::span<const real> values, const std::string& units, real time);

// A library status of a dataset write: negative stops the run with "Could not " + what, the
// file, the dataset path and the status; zero or positive passes. Every step write and every
// close of a dataset or file goes through here, so no step goes missing without a message.
void out_status_check(std::int64_t status, const char* what, const std::string& file, const std::string& path);

// Releases the full-grid buffers of the writers; the next dataset written sizes them anew.
void out_dataset_init();

}  // namespace tav
