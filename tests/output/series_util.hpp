// Reading one dataset of a model data file written by a test run: its step times and the values
// of every step (active cells of a Cartesian grid with ncells cells, one or two components).
#pragma once
#include <span>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"

namespace tavtest {

struct Series {
  std::vector<double> times;              // [h]
  std::vector<std::vector<float>> steps;  // per step: ncells values, or ncells (x, y) pairs
};

inline Series read_series(const std::string& file, const std::string& path, int ncells, int ncomp) {
  Series s;
  tav::DataFile f;
  tav::DataGroup g;
  if (tav::datafile_open(file, true, f) < 0 || tav::group_open(f, path, g) < 0) return s;
  int n = 0;
  tav::dset_num_times(g.id(), n);
  s.times.resize(static_cast<std::size_t>(n));
  tav::dset_read_times(g.id(), n, std::span<double>(s.times));
  for (int k = 1; k <= n; ++k) {
    std::vector<float> v(static_cast<std::size_t>(ncells * ncomp));
    if (ncomp == 1) tav::dset_read_scalar_step(g.id(), k, ncells, std::span<float>(v));
    else tav::dset_read_vector_step(g.id(), k, ncells, 2, std::span<float>(v));
    s.steps.push_back(v);
  }
  return s;
}

}  // namespace tavtest
