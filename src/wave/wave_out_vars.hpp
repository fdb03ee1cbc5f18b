// Storage of the wave model's output step: the text files opened at set-up and written after
// every spectrum, the run-up plane of the output step, and the scratch of the writers.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "wave/wave_out_text.hpp"

namespace tav {

struct WaveOutVars {
  // The output switches are the wave options (wave.settings); the caller adds the bed coupling.
  struct Settings {
    int steer_zb_mode = 1;  // bed coupling of a coupled run: > 0 writes the "Depth" dataset
  } settings;

  struct State {
    Array2<real> wave_runup;  // run-up water level of each working cell [m], set by every output
    int wave_nst_open = 0;    // 1 when "nst.dat" is open for appending
    bool pts_open = false;    // "wave.pts" was created by an earlier output of the run
  } state;

  struct Work {
    WaveTextFile obse;    // station spectra ("spec.out")
    WaveTextFile selht;   // station heights ("selhts.out"), appended
    WaveTextFile nest;    // nest spectra ("nest.out")
    WaveTextFile wavfld;  // wave field ("wavfld")
    WaveTextFile brk;     // breaking ("break")
    WaveTextFile total, swell, sea;  // partition files ("total.wav", "swell.wav", "sea.wav")
    WaveTextFile rads;    // wave forcing ("radstress")
    WaveTextFile setup;   // set-up and run-up ("setup.wav")
    WaveTextFile wavspc;  // nest spectra of the second pass ("wav.spc")
    WaveTextFile nst;     // nest archive of file-based steering ("nst.dat")
    WaveTextFile pts;     // interpolated points ("wave.pts")
    std::string buf;      // text of a block being written
    Array1<real> xc, yc;  // working cell centres along and across the march [m]
    std::vector<real> dep;        // depth of the input grid as the depth file gives it [m]
    std::vector<real> spec_rec;   // one regridded spectrum record [m^2 per bin]
    std::vector<real> dir_lo, dir_hi;  // direction-regridded working rows [m^2 per bin]
  } work;
};
extern WaveOutVars wave_out;

// Sizes the run-up plane and the corner coordinates for the grid of the run (growing only).
void wave_out_alloc();

// A fresh instance: every output file closed, start values, no storage.
void wave_out_reset();

}  // namespace tav
