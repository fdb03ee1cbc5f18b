// Erosion of dry cells: moves part of the erosion of every eroding wet cell to the dry
// neighbours that stand above it on a steep enough slope, so that a dry bank next to an eroding
// channel retreats. A kernel over views of the bed and the grid, which the sediment step calls
// after avalanching; and the check of its two slope cards.
#pragma once
#include "base/array.hpp"
#include "base/array_view3.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Weight of a dry candidate of slope s: 0 at or below smin, rising linearly to 1 at smax. With
// smax = smin the weight steps from 0 below the slope to 1 at or above it.
real sed_dryero_weight(real s, real smin, real smax);

struct SedDryEroResult {
  int nwet = 0;            // wet cells whose erosion was reduced
  int ndry = 0;            // dry cells that took part (received flag set)
  real dzmin = 0.0f;       // smallest bed change of those dry cells, from 0 [m]
  int nproblem = 0;        // wet cells whose volume check failed
};

// One call. frac is the fraction R of the erosion that may move, smin/smax the slopes where
// moving starts and where it is full. Reads zb1 (bed at the previous level); writes dzb and zb
// (= zb1 + dzb) of the wet cells and their dry candidates. With nsed > 1 the moved volume
// carries the wet cell's mixing-layer shares pbk(i,k,1) into dzbk of both cells, so the class
// shares keep adding up to dzb. Writes the summary lines when a wet cell had candidates, and a
// warning for a cell whose volume check fails.
SedDryEroResult sed_dry_erosion(int ncells, int ncellsD, View2<const int> cell2cell, View1<const int> ncface,
                                FaceView dcc, View1<const real> areap, View1<const int> iwet,
                                View1<real> dzb, View1<real> zb, View1<const real> zb1, View2<real> dzbk,
                                View3<const real> pbk, int nsed, real frac, real smin, real smax);

// Refuses a minimum slope above the maximum one, naming both cards and their values.
void sed_dryero_check_slopes(real smin, real smax);

}  // namespace tav
