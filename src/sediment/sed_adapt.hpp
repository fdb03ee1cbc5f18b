// Adaptation of the sediment formula library: the total-load adaptation coefficient alphat
// by which the concentration relaxes towards its capacity (exchange alphat w_s (C* - C)), from
// a total-load adaptation length L or time T: alphat = U h / (w_s L), or h / (w_s T); two
// methods combine a bed-load and a suspended-load adaptation length. The coefficient formulas of
// Armanini and di Silvio, Lin and Gallappatti, and the per-cell kernels of one step.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Armanini and di Silvio (1988): the coefficient of a flow of depth h over a bed of d90 [m],
// settling velocity ws and shear velocity ustar, from the relative reference height
// a = 33 / exp(1 + 0.4 C / sqrt(g)) with the Chezy coefficient C = 18 log10(4 h / d90):
// 1 / (a + (1 - a) exp(-1.5 a^-1/6 ws / ustar)), within [0.1, 30].
real sed_alpha_armanini(real sqrtg, real h, real d90, real ws, real ustar);
// Lin (1984): 3.25 + 0.55 ln(ws / (0.4 ustar)), within [0.1, 30].
real sed_alpha_lin(real ws, real ustar);
// Gallappatti (1983): adaptation time [s] of a depth h, speed U, settling velocity ws and shear
// velocity ustar, h/ustar exp(X(ustar/U, ws/ustar)), at least 0.2 s.
real sed_tadapt_gallappatti(real h, real u, real ws, real ustar);
// Further library formulas of the adaptation group.
real sed_adapt_aux1(real p, real q, real r, real s);
real sed_adapt_aux2(real p, real q, real r);

// The adaptation methods, numbered as the keyword tables of the adaptation cards list them.
// Total load: XBEACH is listed but not selectable (the keyword search starts after it) and
// computes nothing.
enum class SedAdaptTotal : int {
  kXbeach = 0,
  kConstantLength,          // alphat from the length alen_tot
  kConstantTime,            // alphat from the time atime_tot
  kSpatialLength,           // alphat from the lengths of a dataset
  kConstantErosDepoLength,  // separate erosion and deposition lengths
  kMaxBedSuspLength,        // the larger of the bed-load and suspended-load lengths
  kWghtAvgBedSuspLength     // their mean weighted by the suspended share
};
enum class SedAdaptSusp : int {
  kDepthDependant = 0,  // not computed: the length of the set-up stays
  kConstantLength,
  kConstantTime,
  kConstantAlpha,
  kConstantErosDepoLength,
  kArmaniniDiSilvio,
  kLin,
  kGallappatti,
  kXbeach
};
enum class SedAdaptBed : int {
  kPercentiles = 0,  // not computed: the length of the set-up stays
  kConstantLength,
  kConstantTime,
  kSpatialLength,
  kConstantErosDepoLength,
  kDepthDependant  // a multiple of the water depth
};
// The settling velocity of a cell's median grain size (several size classes).
enum class SedFallForm : int { kSoulsby = 1, kWuWang = 2 };

// Methods and lengths of one step's adaptation (the sediment settings).
struct SedAdaptSettings {
  SedAdaptTotal tot = SedAdaptTotal::kConstantLength;
  SedAdaptSusp susp = SedAdaptSusp::kConstantLength;
  SedAdaptBed bed = SedAdaptBed::kConstantLength;
  real alen_tot = 10.0f, alen_tot_ero = 10.0f, alen_tot_dep = 5.0f, atime_tot = 2.0f;  // [m], [s]
  real alen_bed_ero = 10.0f, alen_bed_dep = 5.0f, atime_bed = 2.0f, adepth_bed = 10.0f;
  real alen_susp_ero = 10.0f, alen_susp_dep = 5.0f, atime_susp = 2.0f, acoef_susp = 2.0f;
  real hdry = 0.05f;    // drying depth [m]; 5 hdry is the least computed bed or suspended length
  real sqrtg = 3.132092f;  // sqrt(g) [m^0.5/s]
};

// Per-cell flow and bed fields the adaptation reads (cells 1..ncells).
struct SedAdaptFields {
  View1<const real> h, uv, ustar;  // depth [m], current speed [m/s], shear velocity [m/s]
  View1<const int> iwet;           // 1 wet, 0 dry
  View1<const real> d90, dzb, fsus;  // 90th-percentile diameter [m], latest bed change [m], suspended share [-]
  View1<const real> ws;            // settling velocity of the cell's grains [m/s]
};

// Settling velocity ws(i) of the grains of cells 1..ncells: ws1 (the one class) with a single
// grain size; otherwise of the cell's median diameter d50(i) [m] by Soulsby or by
// Wu-Wang with the Corey shape factor of the mixing layer, the classes' factors corey(k) weighted
// by the layer's fractions frac(i,k).
void sed_adapt_fall(int ncells, bool single, SedFallForm fallform, real ws1, real nu, real dstar_fac,
                    View1<const real> d50, int nsed, View2<const real> frac, View1<const real> corey, View1<real> ws);

// alphat(i) of cells 1..ncells by the total-load method; dry cells 0. MAX_BED_SUSP_LENGTH and
// WGHT_AVG_BED_SUSP_LENGTH first compute the bed-load length vlbed and the suspended-load length
// vlsus (wet and dry cells alike), then the total-load length vltot (their maximum, or their
// mean weighted by the suspended share). SPATIAL_LENGTH reads vltot (the dataset lengths). The
// lengths a method does not compute keep their values.
void sed_adapt_total(int ncells, const SedAdaptSettings& s, const SedAdaptFields& f, View1<real> alphat,
                     View1<real> vltot, View1<real> vlbed, View1<real> vlsus);

}  // namespace tav
