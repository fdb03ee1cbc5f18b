// The column march of one input spectrum: the incident spectrum put on the first column, then
// the march column by column (several deep columns at once) to the far side of the working grid,
// with the post-treatment of every column: growth limits, breaking by the breaker height and near
// dry land, height, period and directions per cell, and the progress lines.
#pragma once

#include "base/array.hpp"
#include "base/array_view3.hpp"
#include "base/types.hpp"

namespace tav {

// Views of the column system, the working grid and the result planes that the march and its
// column steps read and write, bound once per sweep (no storage is resized during a march, so
// they stay valid through it), with the counts of the working grid and spectrum.
struct WaveMarchFields {
  int nx = 0, ny = 0;          // working columns and rows
  int nf = 0, b1 = 1, b2 = 0;  // working frequencies; first and last direction bin in use
  View3<real> spec, spec_fwd;  // spectrum of each row (row, frequency, bin) and its copy [m^2 per bin]
  View3<real> kcell;           // wave number of each row, frequency and bin [1/m]
  View2<real> act;             // action of the current frequency (row, bin)
  View2<real> row_efreq;       // energy per row and frequency [m^2]
  View1<real> energy, eprev;   // energy of each row and of the last finished column [m^2]
  View1<real> row_hs, row_hmod, row_dir, row_pdir, row_freq, row_scale, row_dshift, scratch;
  View2<real> depw, node_h;    // depth of the working cells and corners [m]
  View2<int> type;             // cell types
  View1<real> dxw, dyw, col_dmin;  // cell sizes along and across the march, smallest depth per column [m]
  View2<real> hs_fwd, per, dir;    // height [m], period [s] and direction [deg] of the forward march
  View2<int> ibrk;                 // breaking flags
  View2<real> swell_hgt, swell_per, swell_dir, sea_hgt, sea_per, sea_dir;  // parts of an in-process run
  View1<const real> freq, dfreq, theta, sind, cosd;  // working frequencies [Hz] and bin angles [rad]
};
WaveMarchFields wave_march_fields();

// Puts the incident spectrum on every row of the first column (wave_spec and wave_spec_fwd):
// the incident densities times the bin area dtheta x df of each bin and the row factor, so that
// the march carries the variance of each bin [m^2]; turns each row by its shift when ibnd is 2.
// Sets the per-row incident height, direction and energy and the first marching distance.
void wave_inc_spectrum();

// Marches the spectrum from column 1 to the last column of the working grid; first_irr is
// handed to every column solve (columns up to it diffract with a coefficient of at most 1).
void wave_sweep(int first_irr);

// Turns the spectrum e(k), k = lo..hi, of one row and frequency by `shift` bins: the whole bins
// first, piling energy pushed past an end into the end bin, then the fraction, dropping the share
// pushed past the end. Shifts below 0.01 bins in magnitude leave the spectrum as it is.
void wave_turn_bins(View1<real> e, int lo, int hi, real shift);

// Bin of the marching direction (the bin whose angle is nearest 0 in the working frame, for
// bins of width dtheta running from -pi/2).
int wave_march_bin(real dtheta);

// Columns of the next marching step after column i (the stepping rule of deep water, wind and
// structures; 1 once a dry or breaking interior cell has been met, `latch`) and its length [m].
struct WaveStep {
  int s;
  real length;
};
WaveStep wave_next_step(int i, bool& latch);

// --- Structure and reflection steps of the march (wave_struct_march.cpp, wave_bwd.cpp) ---
// Breakwater transmission of the column's structure cells and the spectra of its output points.
void wave_march_structures(int col);
// Spectrum of a backward reflection cell, the source of the backward reflection pass.
void wave_march_capture_bref(int col, int j);
// The same on views: row j of column col into the first of the nbref entries of bref_ij that
// lists that cell.
void wave_capture_bref(const WaveMarchFields& mf, View2<const int> bref_ij, int nbref, View3<real> bref_spec, int col,
                       int j);
// Depth raised behind bottom-mound breakwaters ahead of the column.
void wave_march_mounds(int col);
// The reflected waves marched back from the backward reflection cells.
void wave_march_backward();

}  // namespace tav
