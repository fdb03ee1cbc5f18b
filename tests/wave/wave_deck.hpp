// A small wave deck for the tests of the grid inputs: options in the fixed form with named
// values, a flat depth grid, a spectrum file whose records carry waves, and the options summary
// read back from the console.
#pragma once
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_mode.hpp"
#include "support/testutil.hpp"
#include "wave/wave_main.hpp"
#include "wave/wave_fixture.hpp"

namespace wavetest {

// The first line of a fixed-form options file: defaults, with the named options set.
inline std::string options_line(const std::map<std::string, double>& set) {
  static const std::array<const char*, 25> names{"iprp",  "icur",  "ibk",  "irs",   "kout",  "ibnd",  "iwet",
                                                 "ibf",   "iark",  "iarkr", "akap", "bf",    "ark",   "arkr",
                                                 "iwvbk", "nonln", "igrav", "irunup", "imud", "iwnd",  "isolv",
                                                 "ixmdf", "iproc", "iview", "iroll"};
  static const std::array<double, 25> defaults{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0, 0.0, 0.5, 0.3, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  std::ostringstream t;
  for (std::size_t k = 0; k < names.size(); ++k) {
    auto it = set.find(names[k]);
    t << " " << (it != set.end() ? it->second : defaults[k]);
  }
  t << "\n";
  return t.str();
}

// The values of the first summary line (iprp .. iarkr) after the last summary head before `upto`.
inline std::vector<int> summary_values(const std::string& out, std::size_t upto = std::string::npos) {
  const std::string head = "iprp    icur    ibk     irs    kout";
  std::size_t p = out.rfind(head, upto);
  std::vector<int> v;
  if (p == std::string::npos) return v;
  p = out.find('\n', p);
  std::istringstream line(out.substr(p + 1, out.find('\n', p + 1) - p - 1));
  for (int x; line >> x;) v.push_back(x);
  return v;
}

// Summary positions of the first line.
enum SummaryItem { kIprp = 0, kIcur, kIbk, kIrs, kKout, kIbnd, kIwet, kIbf, kIark, kIarkr };

// A deck of ni x nj cells of `depth` metres (10 m square cells) with the given options and
// `records` spectrum records of 3 frequencies and 5 directions carrying about 1 m waves.
inline void write_wave_deck(const tavtest::TempDir& dir, const std::map<std::string, double>& opts, int ni = 6, int nj = 5,
                            double depth = 5, int records = 1) {
  std::vector<std::string> stamps;
  for (int k = 1; k <= records; ++k) stamps.push_back(std::to_string(k));
  dir.write("options.std", options_line(opts));
  dir.write("dep.in", depth_file(ni, nj, 10, depth));
  dir.write("spec.in", spectrum_file(3, 5, stamps, 0.5));
  dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\n");
}

// A field file of rows J = nj down to 1: `cell(i, j)` gives the text of cell (i, j).
template <class F>
std::string field_rows(int ni, int nj, F cell) {
  std::string t;
  for (int j = nj; j >= 1; --j) {
    for (int i = 1; i <= ni; ++i) t += " " + cell(i, j);
    t += "\n";
  }
  return t;
}

// A fixture that runs the wave model in-process in its own deck folder: fresh modules before and
// after, the log in the folder, and coupled calls (run_mode 3) numbered by the caller.
class WaveHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own until a call couples it
    tav::steer.steer_interval = 3600.0f;
  }
  void TearDown() override { tavtest::reset_modules(); }
  // Call `count` of a coupled run; returns the console.
  std::string call(int count) {
    tav::run.run_mode = tav::kRunCoupled;
    tav::diag.file = dir.file("TAV_DIAG.txt");
    tavtest::Console con;
    tav::wave_main(tav::WaveCall{dir.folder(), "x.sim", count, tav::steer.steer_interval});
    return con.text();
  }
  tavtest::TempDir dir;
  InFolder here{dir.path()};
};

}  // namespace wavetest
