// Structures and output points met by the column march: wave transmission through floating and
// porous breakwater cells, the spectra of the stations and nest points, the capture of the
// spectrum at backward reflection cells, and the depths raised behind bottom-mound breakwaters.
// The march calls the step routines declared in wave/wave_march.hpp; the kernels are here.
#pragma once

#include "base/types.hpp"

namespace tav {

// Energy divisor of a floating breakwater cell (Macagno 1953): 1 + (k B sinh(kD) / cosh(k|D - d|))^2
// for wavenumber k [rad/m], cell width B along the march [m], depth D [m] and draft d [m]; the
// hyperbolic arguments are capped at 10.
real wave_float_divisor(real k, real width, real depth, real draft);

// Energy divisor of a porous breakwater cell of type 6 (flexible) or 7 (normal permeable):
// 1/Kt^2 with Kt = 0.64 (H/B)^0.31 + 0.4 max(0, crest depth)/(H + 0.01), Kt in [0.01, 0.99],
// for the upwave height H [m], cell width B [m] and crest depth [m]; a solved height Hs [m]
// above 0.9 (type 6) or 1.01 (type 7) times H + 0.01 is cut to (H + 0.01)/sqrt(1.25) or /sqrt(1.5).
real wave_porous_divisor(int type, real h_up, real width, real crest_depth, real hs_solved);

}  // namespace tav
