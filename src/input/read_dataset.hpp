// Readers of spatial datasets in model data files: a dataset reference (file and group path)
// turned into values on the active cells. Datasets hold one value per full-grid cell (Cartesian
// and telescoping grids: the values of inactive cells are dropped) or, on unstructured grids,
// one per mesh node (each cell takes the mean of its corner values). Only cells 1..ncells of the
// output arrays are written; ghost entries keep what they held. Also reads named real properties
// (curves) of a group. Every call opens the file, reads and closes it again.
//
// Times are returned as stored (the caller knows their unit), in single precision; reference
// times (Julian days) in double precision; a time that cannot be read is -999.
//
// Every read checks the dataset against the grid (one value, or pair, per full-grid cell or mesh
// node) and the values that reach active cells against `range` (numbers at least); a dataset
// that fails stops the run naming the file, the path, the point and the value.
//
// Status on return: 0 after a successful read (the status of closing the file); -2 when the
// dataset group does not exist (step, last and find readers); 3 when read_*_step finds no such
// step (the outputs are then untouched); other negative values as said below. A file that cannot
// be opened stops the run ("Could not open file: ").
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "input/dset_check.hpp"

namespace tav {

// The values of property `name` in the group at `path`: count and values (resized to count).
// Returns 0, or a negative status after a warning naming the file, group and property when
// the file, the group or the property cannot be read (count 0, values empty).
int read_xmdf_property(const std::string& file, const std::string& path, const std::string& name, int& count,
                       Array1<real>& values);

// Step 1 of a scalar dataset. A missing group stops the run ("Could not open dataset from");
// a step that cannot be read returns its negative status with the values untouched.
void read_scal_dataset(const std::string& file, const std::string& path, Array1<real>& values, int& status,
                       const DsetRange& range = kDsetAnyNumber);
// Step `step` (from 1) and its time. No such step: status 3, outputs untouched. Unreadable
// times: time -999 with a warning, values still read.
void read_scal_step(const std::string& file, const std::string& path, int step, real& time, Array1<real>& values,
                    int& status, const DsetRange& range = kDsetAnyNumber);
// The last step, the number of steps, its time and the reference time.
void read_scal_last(const std::string& file, const std::string& path, int& nsteps, Array1<real>& values,
                    double& reftime, real& time, int& status, const DsetRange& range = kDsetAnyNumber);
// The step whose time is nearest to `time` (the first of equally near steps; a warning when it
// is more than 0.001 away) and the reference time. Unreadable times: a warning and status -3,
// outputs untouched.
void read_scal_find(const std::string& file, const std::string& path, real time, Array1<real>& values,
                    double& reftime, int& status);

// The vector forms: x and y components into two cell arrays. A step of a vector dataset that
// cannot be read stops read_vec_dataset; read_vec_step warns and returns 3; read_vec_last and
// read_vec_find warn and return the read's negative status, outputs untouched.
void read_vec_dataset(const std::string& file, const std::string& path, Array1<real>& vx, Array1<real>& vy,
                      int& status, const DsetRange& range = kDsetAnyNumber);
void read_vec_step(const std::string& file, const std::string& path, int step, real& time, Array1<real>& vx,
                   Array1<real>& vy, int& status, const DsetRange& range = kDsetAnyNumber);
void read_vec_last(const std::string& file, const std::string& path, int& nsteps, Array1<real>& vx, Array1<real>& vy,
                   double& reftime, real& time, int& status, const DsetRange& range = kDsetAnyNumber);
void read_vec_find(const std::string& file, const std::string& path, real time, Array1<real>& vx, Array1<real>& vy,
                   double& reftime, int& status);

}  // namespace tav
