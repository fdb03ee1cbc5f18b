// The spatial-derivative module's data: the scheme, inverse-distance power and slope limiter
// chosen by the cards, the two sets of precomputed gradient stencils (one that treats every cell
// as wet, one that leaves dry cells out), the cell list of the last stencil rebuild, and the
// grid-spacing ratios that the ratio slope limiters scale with.
//
// A stencil gives the x (y) derivative of any cell field at cell i as the weighted sum
//   d/dx phi (i) = sum over k = 1..ncx(i) of wcx(k,i) * phi(icx(k,i)),
// stored flat per cell so that an evaluation walks the entries in order.
//
// On a grid of regular cells most cells share the same stencil up to the cells it names: every
// entry is the cell itself or its neighbour across one of its faces, and the weights repeat
// from cell to cell. Such a set is kept compact: each distinct stencil (its entries as face slots,
// 0 the cell itself and k its face k, and its weights) is stored once as a pattern, and a cell
// holds only the number of its pattern. The cells follow from the slots through cell2cell, so
// an evaluation makes the same products in the same order as from the full tables. A set falls
// back to the full tables when an entry is not a face neighbour (extended stencils of polygonal
// cells) or when the patterns stop repeating.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // Full tables (compact = false).
  Array1<int> ncx, ncy;    // entries of the x and y stencil of each cell
  Array2<int> icx, icy;    // (k,i): cells of the x and y stencil entries
  Array2<real> wcx, wcy;   // (k,i): weights of the x and y stencil entries [1/m]
  // Compact form (compact = true): pattern of each cell, and per pattern p (0-based, pattern 0
  // the empty stencil of a dry cell) its entry counts, face slots and weights, nsten per pattern.
  bool compact = false;
  Array1<int> pat;
  std::vector<int> pnx, pny;
  std::vector<int> psx, psy;
  std::vector<real> pwx, pwy;
  std::unordered_map<std::string, int> pfind;  // pattern by its bytes, for the builders

  // Entry counts, cells and weights of cell i's x and y stencils, in either form (slow paths and
  // checks; the evaluations unpack the form once per call).
  int x_count(int i) const { return compact ? pnx[static_cast<std::size_t>(pat(i))] : ncx(i); }
  int y_count(int i) const { return compact ? pny[static_cast<std::size_t>(pat(i))] : ncy(i); }
  int x_cell(int k, int i) const;
  int y_cell(int k, int i) const;
  real x_weight(int k, int i) const;
  real y_weight(int k, int i) const;
  // CBGGCR only: corrections from the neighbours' gradients of the previous evaluation.
  Array1<int> ncrx, ncry;  // entries of the x and y correction of each cell
  Array2<int> icrx, icry;  // (k,i): cells of the correction entries
  Array2<real> wcrxy;      // (k,i): weight of the entry cell's y derivative in the x derivative [-]
  Array2<real> wcryx;      // (k,i): weight of the entry cell's x derivative in the y derivative [-]
  Array2<real> wcrxx;      // (k,i): weight of the entry cell's x derivative in the x derivative [-] (polygonal grids)
  Array2<real> wcryy;      // (k,i): weight of the entry cell's y derivative in the y derivative [-] (polygonal grids)
};

// Allocates the per-cell storage of rec for rec.ndim cells and rec.nsten entries: the compact
// form (every cell on the empty pattern) unless `full`, then the full tables (all empty).
void der_rec_reset(DerCoefRec& rec, bool full);
// Stores the stencils of cell i: nx x entries (face slot sx[k], 0 the cell and k its face k;
// cell cx[k]; weight wx[k]) and ny y entries. In the compact form the cells must be those the
// slots name, else the set turns to the full tables first, as it does when the patterns stop
// repeating.
void der_rec_put(DerCoefRec& rec, int i, int nx, const int* sx, const int* cx, const real* wx, int ny, const int* sy,
                 const int* cy, const real* wy);
// Turns a compact set into the full tables, entry for entry.
void der_rec_expand(DerCoefRec& rec);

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
