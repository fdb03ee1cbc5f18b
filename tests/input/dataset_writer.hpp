// Writers of small model data files for the dataset-reader and bathymetry-update tests, through
// the model data file library itself.
#pragma once
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"

namespace interptest {

// A scalar (components 1) or vector (components 2, pairs interleaved) dataset at `path` with one
// row per time; the file is created anew unless `append` is set.
inline void write_dataset(const std::string& file, const std::string& path, const std::vector<double>& times,
                          const std::vector<std::vector<float>>& rows, int components = 1, double reftime = 2451545.0,
                          bool append = false) {
  tav::xid f = -1, g = -1;
  if (append) {
    ASSERT_GE(tav::datafile_open(file, false, f), 0);
  } else {
    ASSERT_GE(tav::datafile_create(file, true, f), 0);
  }
  if (components == 1) {
    ASSERT_GT(tav::dset_create_scalar(f, path, "m", "Seconds", -1, g), 0);
  } else {
    ASSERT_GT(tav::dset_create_vector(f, path, "m/s", "Seconds", -1, g), 0);
  }
  for (std::size_t s = 0; s < times.size(); ++s) {
    const std::vector<float>& r = rows[s];
    const int points = static_cast<int>(r.size()) / components;
    if (components == 1) {
      ASSERT_GE(tav::dset_write_scalar_step(g, times[s], points, std::span<const float>(r)), 0);
    } else {
      ASSERT_GE(tav::dset_write_vector_step(g, times[s], points, 2, std::span<const float>(r)), 0);
    }
  }
  ASSERT_GE(tav::dset_write_reftime(g, reftime), 0);
  tav::group_close(g);
  tav::datafile_close(f);
}

}  // namespace interptest
