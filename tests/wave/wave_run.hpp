// Whole wave-only runs for the tests of the march and what it drives: a deck of column-wise
// depths and a narrow incident spectrum, run through `wave_main` with the currents of earlier
// runs cleared, and the numbers of the console lines and the model data file read back.
#pragma once
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/diag.hpp"
#include "datafile/datafile.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_deck.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_vars.hpp"

namespace wavetest {

// A spectrum of 35 bins of 5 degrees and three frequencies 0.01 Hz apart around fp whose energy
// sits in the middle frequency and direction bin `bin` (18: along the march), of height hs.
inline std::string narrow_spectrum(double hs, int bin = 18, double fp = 0.1) {
  const double dens = (hs / 4) * (hs / 4) / (5.0 * M_PI / 180.0 * 0.01);
  std::ostringstream t;
  t << "3 35\n " << fp - 0.01 << " " << fp << " " << fp + 0.01 << "\n1 0.0 0.0 " << fp << " 0.0\n";
  for (int f = 1; f <= 3; ++f) {
    for (int d = 1; d <= 35; ++d) t << " " << (f == 2 && d == bin ? dens : 0.0);
    t << "\n";
  }
  return t.str();
}

// A depth file of ni x nj square cells of `dx` metres whose depth depends on the column.
inline std::string depth_by_column(int ni, int nj, double dx, const std::function<double(int)>& depth) {
  std::ostringstream t;
  t << ni << " " << nj << " " << dx << "\n";
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) t << " " << depth(i);
    t << "\n";
  }
  return t.str();
}

// The numbers that follow every occurrence of `label` in a console text.
inline std::vector<double> values_after(const std::string& out, const std::string& label) {
  std::vector<double> v;
  for (std::size_t p = out.find(label); p != std::string::npos; p = out.find(label, p + 1))
    v.push_back(std::stod(out.substr(p + label.size(), 30)));
  return v;
}

class WaveRun : public WaveHarness {
 protected:
  void SetUp() override {
    WaveHarness::SetUp();
  }
  // A wave-only run of the options, depths and spectrum, with `sim` as its simulation file;
  // returns the console.
  std::string run(const std::map<std::string, double>& opts, const std::string& dep, const std::string& spec,
                  const std::string& sim = "TAV-WAVE  0.0 0.0 0.0\n") {
    return run_deck(options_line(opts), dep, spec, sim);
  }
  // The same with the options file's text as given.
  std::string run_deck(const std::string& options, const std::string& dep, const std::string& spec,
                       const std::string& sim = "TAV-WAVE  0.0 0.0 0.0\n") {
    dir.write("options.std", options);
    dir.write("dep.in", dep);
    dir.write("spec.in", spec);
    dir.write("x.sim", sim);
    tav::run.run_mode = tav::kRunWaveOnly;
    tav::diag.file = dir.file("TAV_DIAG.txt");
    tavtest::Console con;
    tav::wave_main(tav::WaveCall{dir.folder(), "x.sim", 0, 0});
    return con.text();
  }
};

// Every module reset, the wave storage sized for a grid of up to 20 x 20 cells: for tests of the
// march steps on hand-set state.
class WaveUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::wave_size(20, 20);
    list_room(20);
  }
  void TearDown() override { tavtest::reset_modules(); }
};

// Reads one step of a dataset of the "Dataset" group; false when the dataset is not there.
inline bool read_step(const std::string& file, const std::string& name, int step, int components, std::vector<float>& v,
               std::vector<double>& times) {
  tav::DataFile f;
  tav::DataGroup g;
  if (tav::datafile_open(file, true, f) < 0 || tav::group_open(f, "Dataset/" + name, g) < 0) return false;
  int n = 0, steps = 0;
  if (tav::dset_num_values(g.id(), n) < 0 || tav::dset_num_times(g.id(), steps) < 0) return false;
  v.assign(static_cast<std::size_t>(n * components), 0.0f);
  times.assign(static_cast<std::size_t>(steps), 0.0);
  if (tav::dset_read_times(g.id(), steps, times) < 0) return false;
  return (components == 1 ? tav::dset_read_scalar_step(g.id(), step, n, v) : tav::dset_read_vector_step(g.id(), step, n, 2, v)) >= 0;
}

}  // namespace wavetest
