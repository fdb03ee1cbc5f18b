// The sediment module's data that the flow model reads: whether sediment transport runs, the
// sediment density, the grain size of the cards and the median and 90th-percentile grain
// diameters of every cell; the critical Shields number of Soulsby; and the sediment share of the
// friction set-up (grain sizes for the dynamic roughness when transport is off, the bed-slope
// friction switch).
#pragma once
#include <array>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/friction.hpp"

namespace tav {

struct SedVars {
  struct Settings {
    bool on = false;          // sediment transport
    real rhosed = 0.0f;       // sediment density [kg/m^3]
    real d50_mm = 0.0f;       // grain size of the grain-size cards [mm]; 0 when none is given
    bool multi = true;        // one constant grain size (no bed composition of several classes)
    bool morph_ramp = false;  // morphology during the ramp
    int nsed = 0;             // size classes (0 when transport is off)
    int nlay = 0;             // bed layers
    int model = 1;            // transport formulation: 1 NET, 2 A-D, 3 EXNER
    int adapt_tot = 0;        // total-load adaptation: 0 XBEACH, 1 CONSTANT_LENGTH, 2 CONSTANT_TIME,
                              // 3 SPATIAL_LENGTH, 4 CONSTANT_EROS_DEPO_LENGTH, 5 MAX_BED_SUSP_LENGTH,
                              // 6 WGHT_AVG_BED_SUSP_LENGTH
    bool wave_on = false;     // wave-induced transport
  } settings;
  struct State {
    Array2<real> ctk;         // concentration per cell and class [kg/m^3] (ncellsD, nsed)
    Array3<real> pbk;         // bed fraction per cell, class and layer [-] (ncellsD, nsed, nlay)
    Array2<real> db;          // bed-layer thickness per cell and layer [m] (ncellsD, nlay)
  } state;
  struct Work {
    Array1<real> d50, d90;    // median and 90th-percentile grain diameters [m], ncellsD entries
    Array1<real> ctot, cstot; // total concentration and capacity [kg/m^3]
    Array1<real> qtx, qty;    // total-load transport rate [kg/m/s]
    Array2<real> ctkstar;     // equilibrium concentration per cell and class [kg/m^3]
    Array1<real> fsus;        // fraction of the load in suspension [-]
    Array1<real> cres;        // normalised residual of the concentration equation [-]
    Array1<real> alphat;      // total-load adaptation coefficient [-]
    Array1<real> vlsus, vltot;  // suspended- and total-load adaptation lengths [m]
    Array2<real> btk;         // total-load correction factor per cell and class [-]
    Array2<real> betas;       // suspended-load correction factor per cell and class [-]
    Array2<real> u_b;         // bed-load velocity per cell and class [m/s]
    Array2<real> qwon;        // onshore wave-induced transport per cell and class [m^2/s]
    Array1<real> cumfrac;     // ln of the class-limit diameters [ln m], nsed + 1 entries, ascending
    // Output flag of each entry of the percentile table (D5 .. D95), set by the initialisation.
    std::array<bool, 13> pct_out{};
  } work;
};
extern SedVars sed;

// Transport formulation codes.
constexpr int kSedModelExner = 3;
// Total-load adaptation methods that the adaptation-length outputs follow.
constexpr int kSedAdaptSpatialLength = 3;
constexpr int kSedAdaptMaxBedSusp = 5;
constexpr int kSedAdaptWghtAvgBedSusp = 6;

// Grain size of the dynamic roughness when no grain size is known [m].
constexpr real kSedD50Default = 0.0002f;

// Percentile table of the bed-composition output [%].
constexpr std::array<int, 13> kSedPercentiles{5, 10, 16, 20, 30, 35, 40, 50, 65, 75, 84, 90, 95};

void sed_default();
void sed_dealloc();

// Critical Shields number of the dimensionless grain size D* (Soulsby 1997, eq. 77):
// 0.30/(1 + 1.2 D*) + 0.055 (1 - exp(-0.02 D*)).
real sed_shields_crit_soulsby(real dstar);

// The friction set-up's share of the sediment module, after fric_init: with the dynamic
// roughness and transport off, d50 from the grain-size card (kSedD50Default without one, or
// with a bed of several classes) and d90 = 1.5 d50 in every cell; whether the bed-slope
// friction factor applies (bed-slope card and morphology during the ramp).
void sed_friction_init();

// Diameter [m] of every active cell at which the cumulative fraction of the top bed layer
// (pbk, classes in ascending size) reaches `percent`: the class holding that percentile is taken
// as log-uniform between its limits (cumfrac), so ln d is linear in the cumulative fraction.
void sed_percentile_diameter(real percent, Array1<real>& diam);

// The bed material that the dynamic roughness reads.
FricBedMaterial sed_bed_material();

}  // namespace tav
