// In-process dredging cases for the tests: a Cartesian grid of square cells, area datasets in a
// model data file, the dredging cards read from text through the card loop, and the set-up run
// with a temporary folder as the working folder (where the summary and detail files go).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "dredging/dredge_init.hpp"
#include "dredging/dredge_update.hpp"
#include "dredging/dredge_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/dataset_writer.hpp"
#include "run/run_setup.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

namespace dredgetest {

// Makes a folder the working folder while it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path old_;
};

// A grid of ni x nj cells of dx metres with the given still-water depths (full-grid order,
// columns fastest, rows from the south) [m, positive down] and activity (1 active, 0 land; all
// active when empty).
class DredgeCase {
 public:
  DredgeCase(int ni, int nj, double dx, const std::vector<double>& depths, const std::vector<int>& activity = {})
      : ni_(ni), nj_(nj) {
    tavtest::reset_modules();
    tavtest::read_grid_text(tavtest::kCartesian, tavtest::cart_text(ni, nj, dx, dx, depths, activity), dir);
    tav::run.flow_path = dir.folder();
  }
  // An unstructured mesh: the area datasets hold one value per cell.
  explicit DredgeCase(const tavtest::Mesh& mesh) {
    tavtest::reset_modules();
    tavtest::read_grid_text(tavtest::kMesh, tavtest::mesh_text(mesh), dir);
    tav::run.flow_path = dir.folder();
    ni_ = tav::grid.ncells;
    nj_ = 1;
  }
  ~DredgeCase() { tavtest::reset_modules(); }

  // A dataset of the area file "areas.h5": `inside` full-grid cells carry their value, every
  // other cell -999.
  void area(const std::string& path, const std::vector<std::pair<int, float>>& inside) {
    std::vector<float> v(static_cast<std::size_t>(ni_ * nj_), -999.0f);
    for (auto [cell, value] : inside) v[static_cast<std::size_t>(cell - 1)] = value;
    interptest::write_dataset(dir.file("areas.h5"), path, {0.0}, {v}, 1, 2451545.0, written_);
    written_ = true;
  }

  // Reads card text through the card loop (every module reader is offered each card).
  void cards(const std::string& text) {
    tav::CardFile cf;
    cf.open_text(text, "dredge.tacards");
    tav::run_read_cards(cf);
  }

  void init() {
    WorkingFolder wf(dir.path());
    tav::dredge_init();
  }

  // One time step of dt seconds ending at the model time t [s]; true when the bed changed.
  bool step(double dt, double t, const tav::DredgeHardBottom& hard = {}) {
    WorkingFolder wf(dir.path());
    tav::run.dtime = static_cast<tav::real>(dt);
    tav::run.timesec = static_cast<tav::real>(t);
    tav::run.timehrs = static_cast<tav::real>(t / 3600.0);
    return tav::dredge_update(hard);
  }

  // The lines of the detail file of operation k (the files are flushed after every line).
  std::vector<std::string> detail(int k) const {
    return tavtest::split_lines(tavtest::read_file(dir.file("DredgeDetailsOpNum_" + std::to_string(k) + ".csv")));
  }

  tavtest::TempDir dir;

 private:
  int ni_ = 0, nj_ = 0;
  bool written_ = false;
};

// The values of a detail line (comma-separated fields).
inline std::vector<double> fields(const std::string& line) {
  std::vector<double> v;
  std::size_t p = 0;
  while (p <= line.size()) {
    std::size_t q = line.find(',', p);
    if (q == std::string::npos) q = line.size();
    v.push_back(std::stod(line.substr(p, q - p)));
    p = q + 1;
  }
  return v;
}

}  // namespace dredgetest
