// Forward reflection in the column equations: look-ups of the forward reflection-cell list and
// the coupling that sends energy meeting a reflecting side row of a strip back into the bin
// mirrored about the reflecting face.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Reflection coefficient [-] of the forward entry for column i, row j; 0 when there is none.
real wave_fref_coef(int i, int j);
// Face angle [deg] of the forward entry for column i, row j; 0 when there is none.
real wave_refl_lookup(int i, int j);

// Reflection coupling of unknown n (row r of column i, bin d, cell type 4 to 7) in the five-band
// system amat/aidx (slot, unknown) of nunk unknowns: the coupling towards the dry side becomes a
// coupling with the mirrored bin of the same row, scaled by the coefficient squared. A mirrored
// bin outside the direction range drops the coupling (coefficient 0, no unknown).
void wave_refl_couple(int i, int r, int d, int n, int type, int nunk, View2<real> amat, View2<int> aidx);

// The forward reflection list and the bin geometry the coupling reads, bound once per column.
struct WaveReflFields {
  View2<const int> ij;    // (column/row, entry) of the list
  View1<const real> rc;   // reflection coefficient [-] per entry
  View1<const real> ang;  // face angle [deg] per entry
  int n = 0;              // entries in the list
  bool on = false;        // forward reflection switched on
  real deg2rad = 0.0f, halfpi = 0.0f, dtheta = 0.0f;
  bool half_planes = false;  // bins offset by half a width
  int bin1 = 1, ndir = 0;
};
WaveReflFields wave_refl_fields();
// The coupling over bound fields (see wave_refl_couple).
void wave_refl_couple(const WaveReflFields& rf, int i, int r, int d, int n, int type, int nunk, View2<real> amat,
                      View2<int> aidx);

}  // namespace tav
