// Small wave decks written by the tests, room in the wave lists for tests that fill them by hand,
// and a guard that runs a test inside its deck folder (the wave model looks for "std.dat" and
// "nest.dat" in the working folder). Fixtures start and end with the one module reset
// (tavtest::reset_modules) and set the run mode of a wave-only run.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/steer.hpp"
#include "output/hotstart.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_vars.hpp"

namespace wavetest {

using tavtest::contains;

// Room for n entries in every list of the wave storage (stations, nest points, structure and
// reflection cells, spectra of a record and at points), for tests that fill lists by hand.
inline void list_room(int n) {
  tav::WaveGridVars::State& g = tav::wave_grid.state;
  tav::WaveGridVars::Work& w = tav::wave_grid.work;
  tav::wave_list_room(g.wave_kout_ij, 2, n, n);
  for (tav::Array1<int>* a : {&g.wave_nest_i, &g.wave_nest_j, &w.wave_mound_keep}) tav::wave_list_room(*a, n, n);
  tav::wave_list_room(w.wave_feat_list, 3, n, n);
  for (tav::Array2<tav::real>* a : {&w.wave_brk_list, &w.wave_mound_list, &w.wave_runup_list})
    tav::wave_list_room(*a, 6, n, n);
  for (tav::Array2<int>* a : {&w.wave_fref_ij, &w.wave_bref_ij}) tav::wave_list_room(*a, 2, n, n);
  for (tav::Array1<tav::real>* a : {&w.wave_mound_zc, &w.wave_fref_rc, &w.wave_bref_rc, &w.wave_fref_ang, &w.wave_bref_ang})
    tav::wave_list_room(*a, n, n);
  tav::wave_size_point_spectra(n);
  tav::wave_size_bref_spectra(n);
  tav::wave_size_record_spectra(n);
}

// Runs the test in a folder and returns to the previous one at the end.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// A depth file of ni x nj cells of `depth` metres, square cells of `size` metres.
inline std::string depth_file(int ni, int nj, double size, double depth, const std::string& fourth = "") {
  std::string t = std::to_string(ni) + " " + std::to_string(nj) + " " + std::to_string(size) + " " + fourth + "\n";
  for (int j = 0; j < nj; ++j) {
    for (int i = 0; i < ni; ++i) t += " " + std::to_string(depth);
    t += "\n";
  }
  return t;
}

// A spectrum file of `nf` frequencies (0.05 Hz apart from 0.05 Hz) and `nd` directions with one
// record per stamp; every energy `energy`, no wind, peak frequency 0.1 Hz, still-water level 0.
inline std::string spectrum_file(int nf, int nd, const std::vector<std::string>& stamps, double energy = 0) {
  std::string t = std::to_string(nf) + " " + std::to_string(nd) + "\n";
  for (int k = 1; k <= nf; ++k) t += " " + std::to_string(0.05 * k);
  t += "\n";
  for (const std::string& s : stamps) {
    t += s + " 0.0 0.0 0.1 0.0\n";
    for (int k = 1; k <= nf; ++k) {
      for (int d = 1; d <= nd; ++d) t += " " + std::to_string(energy);
      t += "\n";
    }
  }
  return t;
}

}  // namespace wavetest
