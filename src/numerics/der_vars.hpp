// The spatial-derivative module's data: the scheme, inverse-distance power and slope limiter
// chosen by the cards, the two sets of precomputed gradient stencils (one that treats every cell
// as wet, one that leaves dry cells out), the cell list of the last stencil rebuild, and the
// grid-spacing ratios that the ratio slope limiters scale with.
//
// A stencil gives the x (y) derivative of any cell field at cell i as the weighted sum
//   d/dx phi (i) = sum over k = 1..ncx(i) of wcx(k,i) * phi(icx(k,i)),
// stored flat per cell so that an evaluation walks the entries in order.
#pragma once
#include <array>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Spatial-derivative schemes (index of der_scheme_names).
enum DerScheme : int {
  kDerHybrid = 0,   // name only; no card selects it
  kDerCbgg = 1,     // cell-based Green-Gauss
  kDerCbggcr = 2,   // cell-based Green-Gauss with cell reconstruction at skewed faces
  kDerCbggfr = 3,   // cell-based Green-Gauss, face reconstruction (no stencils built)
  kDerCbgglr = 4,   // cell-based Green-Gauss, linear (no stencils built)
  kDerNbgg = 5,     // node-based Green-Gauss (no stencils built)
  kDerCbwlsfs = 6,  // cell-based weighted least squares over the face neighbours
  kDerCbwlsns = 7,  // extended least squares (no stencils built)
  kDerCbfd = 8,     // cell-based finite difference (regular Cartesian grids)
};

// Slope limiters (index of der_limiter_names).
enum DerLimiter : int {
  kLimNone = 0,
  kLimMinmod = 1,
  kLimVanLeer = 2,
  kLimVanAlbada = 3,
  kLimMuscl = 4,
  kLimBj = 5,    // Barth-Jespersen
  kLimBjv = 6,   // Barth-Jespersen bounds with Venkatakrishnan's function
  kLimLcd = 7,   // face-bounded (local cell difference) with Barth-Jespersen's function
  kLimLcdv = 8,  // face-bounded with Venkatakrishnan's function
};

// Names printed by the settings summary; the card values of the schemes (short form) and of the
// limiters.
constexpr std::array<std::string_view, 9> der_scheme_names{"HYBRID", "CBGG",    "CBGGCR", "CBGGFR", "CBGGLR",
                                                           "NBGG",   "CBWLSFS", "CBWLSNS", "CBFD"};
constexpr std::array<std::string_view, 9> der_limiter_names{"NONE", "MINMOD", "VAN_LEER", "VAN_ALBADA", "MUSCL",
                                                            "BJ",   "BJV",    "LCD",      "LCDV"};

// Name of a scheme or limiter code; "" outside the tables.
std::string_view der_scheme_name(int code);
std::string_view der_limiter_name(int code);

// One set of gradient stencils.
struct DerCoefRec {
  int wetdry = 0;    // 0: every cell counts as wet; 1: dry cells get empty stencils, dry neighbours are left out
  int scheme = 0;    // the scheme the stencils were built for
  int ndim = 0;      // ncellsD: second extent of every table
  int nsten = 0;     // first extent of icx, icy, wcx, wcy: most entries of one cell's stencil
  int nsten_cr = 0;  // nmaxfaces + 1: first extent of the correction tables (CBGGCR only)
  Array1<int> ncx, ncy;    // entries of the x and y stencil of each cell
  Array2<int> icx, icy;    // (k,i): cells of the x and y stencil entries
  Array2<real> wcx, wcy;   // (k,i): weights of the x and y stencil entries [1/m]
  // CBGGCR only: corrections from the neighbours' gradients of the previous evaluation.
  Array1<int> ncrx, ncry;  // entries of the x and y correction of each cell
  Array2<int> icrx, icry;  // (k,i): cells of the correction entries
  Array2<real> wcrxy;      // (k,i): weight of the entry cell's y derivative in the x derivative [-]
  Array2<real> wcryx;      // (k,i): weight of the entry cell's x derivative in the y derivative [-]
  Array2<real> wcrxx;      // (k,i): weight of the entry cell's x derivative in the x derivative [-] (polygonal grids)
  Array2<real> wcryy;      // (k,i): weight of the entry cell's y derivative in the y derivative [-] (polygonal grids)
};

struct DerVars {
  // --- Card settings -----------------------------------------------------------------------
  int scheme = kDerCbggcr;  // spatial-derivative scheme (DerScheme)
  int idpow = 1;            // inverse-distance power of the least-squares weights, 0..2
  int limiter = kLimNone;   // slope limiter (DerLimiter)

  // --- Stencils ----------------------------------------------------------------------------
  DerCoefRec opts;   // every cell counts as wet: bed elevation, atmospheric pressure
  DerCoefRec opts2;  // wet/dry aware: flow and transport fields

  Array1<int> list;  // cells whose stencils the last (re)build computed, nlist entries in use
  int nlist = 0;
  Array1<int> mark;  // work flags of the wet/dry update, all 0 between calls

  // Grid-spacing ratios of the ratio limiters: (x(i) - x(W)) / (x(E) - x(i)) and
  // (y(i) - y(S)) / (y(N) - y(i)) [-]; 1 where not computed. Present when a slope limiter is
  // chosen on a Cartesian or telescoping grid.
  Array1<real> rgx, rgy;

  // Scratch of the CBGGCR evaluation: the gradients of the previous evaluation.
  Array1<real> work1, work2, work3, work4;
};
extern DerVars der;

}  // namespace tav
