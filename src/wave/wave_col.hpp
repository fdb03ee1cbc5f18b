// The column step of the wave march: advances the directional spectrum from the upwave column to
// column i by a steady action balance per frequency (upwind advection along the march, implicit
// advection, refraction, diffraction and sources across the rows and bins), solved segment by
// segment of wet rows, then limited, smoothed and turned back into energy per bin.
#pragma once

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Solves column i from the spectrum of the column before it (held in wave_spec on entry, column
// i on exit), filling wave_kcell and wave_row_energy. Columns up to first_irr take a diffraction
// coefficient of at most 1. With a wind field the source terms take each cell's wind; the wind
// of the last cell of a strip carries over to the next strip and is left in the wave model's
// wind speed and direction after the column.
void wave_column(int i, int first_irr);

// --- Steps of the column, on views (rows j, bins b of the working spectrum) -----------------

// Cell types of column i as the column sees them: a dry-behind code (8 and above) follows an
// interior or edge cell behind it; interior end rows become edge rows; the first wet row above
// a dry first row becomes 4, the last wet row below a dry last row 5.
void wave_col_types(View2<int> type, int i, int ngy);

// Wet segments of column i: calls seg(r1, r2) for each, from the lowest row upward. A segment
// opens at a wet row and closes at the next wet row whose type is neither 1 nor 8; dry rows in
// between belong to it; a segment still open at the top is not solved.
template <class F>
void wave_col_segments(View2<const int> type, int i, int ngy, F seg) {
  bool open = type(i, 1) > 0;
  int r1 = 1;
  for (int r = open ? 2 : 1; r <= ngy; ++r) {
    const int t = type(i, r);
    if (t <= 0) continue;
    if (!open) {
      r1 = r;
      open = true;
    } else if (t != 1 && t != 8) {
      seg(r1, r);
      open = false;
    }
  }
}

// Shadow spreading of row j: raises the bins away from the peak to a floor that grows with the
// distance from it, on the side of a shadow zone (dry cell behind below: lower bins, above: upper
// bins) with weight 150, on the other side 100 reduced by the distance of the peak from the
// central bin `centre`. below/above say whether the row below/above lies in a shadow.
void wave_col_shadow(View2<real> act, int j, int bin1, int ndir, real centre, bool below, bool above);

// Limiter of a solved segment: a row whose total exceeds 1 + 0.5 tanh(h/5) times its upwave
// total is reset to that multiple of the upwave action, a row with a negative total to the
// upwave action.
void wave_col_limit(View2<real> act, View2<const real> up, View1<const real> up_total, View2<const real> depw, int i,
                    int r1, int r2, int bin1, int ndir);

// Depth-weighted three-point smoothing across the rows of a segment of column i; `copy` is scratch.
void wave_col_smooth(View2<real> act, View2<real> copy, View2<const real> depw, int i, int r1, int r2, int bin1,
                     int ndir);

// Action of row r turned into energy by the intrinsic frequency; bins blocked by an opposing
// current (negative intrinsic frequency) get energy interpolated across them (a ramp from 0 at
// the first or to 0 at the last bin when the blocking reaches the end of the range).
void wave_col_energy(View2<real> act, View2<const real> sig, int r, int bin1, int ndir);

}  // namespace tav
