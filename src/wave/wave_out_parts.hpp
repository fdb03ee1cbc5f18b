// The stages of the wave model's output step, in the files that build them; wave_out_ascii runs
// them in a fixed order. Internal to the output step and its tests.
#pragma once
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "wave/wave_out_text.hpp"

namespace tav {

// True on the first cycle of a file-based steering run (path ending in "\1swsteer.xxx").
bool wave_out_first_cycle();

// The stamp of the current spectrum record.
WaveOutStamp wave_out_stamp();

// Map of the input cells to the working cells of the current orientation.
WaveCellLine wave_out_map();

// --- Field preparation ------------------------------------------------------------------------
// Output height, period and direction of one pass from the forward and reflected waves and, in
// pass 2, the mirrored pass-1 results. pass: 0 single, 1 or 2.
void wave_out_combine_kernel(View2<const real> hs_fwd, View2<const real> hs_bwd, View2<const real> dir_bwd,
                             View2<real> hgt, View2<real> per, View2<real> dir, View2<real> p1_hgt, View2<real> p1_dir,
                             View2<real> p1_per, int nx, int ny, int pass, bool bref_on, int mirror_i, int mirror_j,
                             real deg2rad, real pi);
void wave_out_combine();           // stage 2
void wave_out_blocked();           // stage 3: heights of blocked cells of the first column
void wave_out_uniform();           // stage 5: alongshore-uniform solutions made exactly uniform
void wave_out_setup_runup();       // stage 7: set-up and run-up, "setup.dat" between passes
// Set-up and run-up of every working cell (irs 2) from the depth `dep` of the input grid (I
// fastest), the height, the working depth and the incident height hs_in [m]; runup_above_swl
// (irunup not 2) adds the still-water level swl [m] to set-up and run-up.
void wave_out_setup_runup_kernel(const WaveCellLine& m, const std::vector<real>& dep, View2<real> eta,
                                 View2<const real> hgt, View2<real> depw, View2<const int> celltype, View2<real> runup,
                                 int nx, int ny, real hs_in, real swl, bool runup_above_swl);
void wave_out_end_pass1();         // stage 8
void wave_out_turn_directions();   // stage 9

// --- Text outputs -----------------------------------------------------------------------------
void wave_out_nest_spectra();      // stage 1: nest spectra to "nest.out", "nst.dat", "wav.spc"
void wave_out_points();            // stage 4: "wave.pts" from "simgrid.dat"
// Bilinear height [m], period [s] and world direction [deg] at the point (xl, yl) of the grid
// frame [m] from the working cells with centres xc, yc; a point outside the centres gets 0 m,
// 1 s and 0 degrees.
void wave_out_points_kernel(View1<const real> xc, View1<const real> yc, View2<const real> hgt, View2<const real> per,
                            View2<const real> dir, int nx, int ny, real xl, real yl, real azimuth, real deg2rad,
                            real& h_out, real& t_out, real& d_out);
void wave_out_pass_fields();       // stage 6: break (dissipation form) and radstress
void wave_out_field_files();       // stage 10
void wave_out_stations();          // stage 11

}  // namespace tav
