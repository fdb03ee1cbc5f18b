// Assembly of one column strip's five-band system for one frequency: the propagation couplings
// across rows and bins, diffraction and direction diffusion, and the source terms on the diagonal
// (whitecapping, wind input and the wind-sea floor, bottom friction, mud, depth-induced breaking,
// nonlinear transfer), with the reflection couplings at the strip's side rows.
#pragma once
#include "base/types.hpp"

namespace tav {

// Clears and fills `wave_amat`, `wave_aidx` and `wave_rhs` for rows j1..j2 of column i at
// frequency f [Hz] of bin width df [Hz] and index ifreq, and sets n to the number of unknowns
// (rows x bins). Columns up to i0 take a diffraction coefficient of at most 1. Expects the
// kinematics of the strip (wave_kin_sigma, wave_kin_rows) and the upwave action in `wave_act`;
// raises `wave_act` to the wind-sea floor before forming the right-hand side.
void wave_sources(int i, int j1, int j2, int& n, real f, real df, int ifreq, int i0);

}  // namespace tav
