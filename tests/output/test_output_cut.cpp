// An output step cut short at any of its writes leaves every output time written before it in
// the solution files: the levels file (a scalar dataset) and the currents file (a vector and a
// scalar dataset) are appended one time per call of the model's output writer, each file
// reopened per time; for a few appends, and for every count k of the writes that append issues,
// only the first k writes reach the disk (the rest are dropped as a killed process would never
// issue them). The files are then opened read-only with the HDF5 library's own driver and every
// earlier time and value is checked against what was written.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "datafile/xf_files.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_dataset.hpp"
#include "output/out_write.hpp"
#include "support/output_cells.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

constexpr int kN = 30;  // cells; every 7th is dry

// The model state of output time t: levels and currents that differ per cell and per time.
void set_state(int t) {
  for (int i = 1; i <= kN; ++i) {
    flow.state.eta(i) = static_cast<real>(0.01 * i + t);
    flow.state.u(i) = static_cast<real>(0.5 + 0.001 * i + 0.1 * t);
    flow.state.v(i) = static_cast<real>(-0.25 - 0.002 * i);
  }
  for (int i = 1; i <= kN; ++i) flow.work.uv(i) = std::hypot(flow.state.u(i), flow.state.v(i));
}

// Output of 30 cells to the levels file wse and the currents file vel; every 7th cell dry.
void setup(const std::string& wse, const std::string& vel, int compression) {
  tavtest::reset_module("run");
  tavtest::output_cells(kN, wse, vel, compression);
  for (int i = 1; i <= kN; ++i) flow.state.iwet(i) = i % 7 != 0;
}

double hours(int t) { return 0.5 * t; }

// Writes output time t of both groups.
void write_time(int t) {
  set_state(t);
  for (int g : {kOutWse, kOutVel}) {
    OutGroup& grp = out.work.group(g);
    grp.on = true;
    grp.idx = 1;
    grp.ntimes = 1;
    grp.times.resize(1);
    grp.times(1) = hours(t);
  }
  run.timehrs = static_cast<real>(hours(t));
  out_write();
}

// One dataset read whole through the HDF5 C API with the library's default driver.
struct Whole {
  std::vector<double> times;
  std::vector<float> values, mins, maxs;
};
::testing::AssertionResult read_whole(const std::string& file, const std::string& path, std::size_t per_step,
                                      Whole& w) {
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return ::testing::AssertionFailure() << "cannot open " << file;
  auto read = [&](const std::string& name, hid_t type, auto& out, std::size_t per) {
    const hid_t d = H5Dopen2(f, (path + "/" + name).c_str(), H5P_DEFAULT);
    if (d < 0) return false;
    const hid_t sp = H5Dget_space(d);
    hsize_t dims[3] = {0, 0, 0};
    H5Sget_simple_extent_dims(sp, dims, nullptr);
    out.resize(static_cast<std::size_t>(dims[0]) * per);
    const herr_t r = out.empty() ? 0 : H5Dread(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data());
    H5Sclose(sp);
    H5Dclose(d);
    return r >= 0;
  };
  const bool ok = read("Times", H5T_NATIVE_DOUBLE, w.times, 1) && read("Values", H5T_NATIVE_FLOAT, w.values, per_step) &&
                  read("Mins", H5T_NATIVE_FLOAT, w.mins, 1) && read("Maxs", H5T_NATIVE_FLOAT, w.maxs, 1);
  H5Fclose(f);
  if (!ok) return ::testing::AssertionFailure() << "cannot read " << path << " of " << file;
  return ::testing::AssertionSuccess();
}

struct Item {
  const char* file;
  const char* path;
  std::size_t per_step;
};

// The first `times` output times of `item` are those of `reference`, value for value.
::testing::AssertionResult holds_times(const std::string& dir, const Item& item, const Whole& reference,
                                       std::size_t times) {
  Whole w;
  auto r = read_whole(dir + "/" + item.file, item.path, item.per_step, w);
  if (!r) return r;
  if (w.times.size() < times) return ::testing::AssertionFailure() << item.file << " holds " << w.times.size() << " times";
  if (w.mins.size() < times || w.maxs.size() < times)
    return ::testing::AssertionFailure() << item.file << " holds too few minima or maxima";
  for (std::size_t k = 0; k < times; ++k)
    if (w.times[k] != reference.times[k] || w.mins[k] != reference.mins[k] || w.maxs[k] != reference.maxs[k])
      return ::testing::AssertionFailure() << item.file << " time, minimum or maximum " << k;
  for (std::size_t j = 0; j < times * item.per_step; ++j)
    if (w.values[j] != reference.values[j])
      return ::testing::AssertionFailure() << item.file << " value " << j << ": " << w.values[j] << " vs " << reference.values[j];
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(OutputCut, EarlierTimesSurviveAnOutputStepCutAtAnyWrite) {
  const Item items[] = {{"cut_wse.h5", "Simulation/Water_Elevation", kN},
                        {"cut_vel.h5", "Simulation/Current_Velocity", 2 * kN},
                        {"cut_vel.h5", "Simulation/Current_Magnitude", kN}};
  // Appends cut at every write: the first ones, those that start a new chunk of the time series
  // (chunks of 10 steps), and those around the first split of the chunk index of "Values" (one
  // chunk per step, 64 to a node); the others are written whole.
  const std::set<int> cut = {1, 2, 3, 10, 11, 63, 64, 65, 66};
  const int last = *cut.rbegin();
  std::FILE* const sink = std::fopen("/dev/null", "w");
  std::FILE* const console = diag.console;
  diag.console = sink;
  tavtest::TempDir d;
  const std::string dir = d.path().string();
  const std::string wse = d.file("cut_wse.h5"), vel = d.file("cut_vel.h5");
  // The reference: every time written whole.
  setup(d.file("ref_wse.h5"), d.file("ref_vel.h5"), 0);
  for (int t = 0; t <= last; ++t) write_time(t);
  Whole ref[3];
  for (int i = 0; i < 3; ++i) {
    const std::string file = i == 0 ? "ref_wse.h5" : "ref_vel.h5";
    ASSERT_TRUE(read_whole(d.file(file), items[i].path, items[i].per_step, ref[i]));
    ASSERT_EQ(ref[i].times.size(), static_cast<std::size_t>(last + 1));
  }

  setup(wse, vel, 0);
  write_time(0);
  const auto replace = std::filesystem::copy_options::overwrite_existing;
  for (int t = 1; t <= last; ++t) {
    SCOPED_TRACE("append of time " + std::to_string(t));
    if (cut.count(t) == 0) {
      write_time(t);
      continue;
    }
    std::filesystem::copy_file(wse, wse + ".before", replace);
    std::filesystem::copy_file(vel, vel + ".before", replace);
    for (long k = 0;; ++k) {
      std::filesystem::copy_file(wse + ".before", wse, replace);
      std::filesystem::copy_file(vel + ".before", vel, replace);
      datafile_test_keep_writes(k);
      write_time(t);
      const bool whole = datafile_test_writes_issued() < k;
      datafile_test_keep_writes(-1);
      for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(holds_times(dir, items[i], ref[i], static_cast<std::size_t>(whole ? t + 1 : t)))
            << "after " << k << " writes";
      if (whole) break;
    }
  }
  diag.console = console;
  std::fclose(sink);
}
