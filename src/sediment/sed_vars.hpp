// The sediment module's data: every setting the sediment cards and blocks give (switches,
// formula choices, grain and bed material, adaptation, bed slope and avalanching, hiding and
// exposure, bed layers, inflow and sources, dry-cell erosion), the size-class and bed-layer
// records and their keyword tables; the arrays that set-up, friction and output read; the
// critical Shields number of Soulsby; and the sediment share of the friction set-up.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/friction.hpp"
#include "sediment/sed_adapt.hpp"
#include "sediment/sed_bc.hpp"
#include "sediment/sed_budget.hpp"
#include "sediment/sed_capacity.hpp"
#include "sediment/sed_corr.hpp"
#include "sediment/sed_grain.hpp"
#include "sediment/sed_hiding.hpp"
#include "sediment/sed_lundkemo.hpp"

namespace tav {

// Number of grain-size percentiles for which percentile diameter datasets can be given.
constexpr int kSedNumPct = 13;

// How a size class's diameter, settling velocity and critical stress were given, and how a bed
// layer's thickness and composition are given (numbered as the keyword tables list them).
enum class SedDiamInput : int { kNotGiven = 0, kDiameter, kLimits };
enum class SedFallMethod : int { kNotGiven = 0, kValue, kSoulsby, kWuWang };
enum class SedCritMethod : int { kNotGiven = 0, kShields, kShearStress, kSoulsby, kWuWang };
enum class SedThickInput : int { kNone = 0, kConstant, kLayerThickness, kLayerDataset };
enum class SedCompInput : int {
  kNone = 0,
  kD50Sigma,
  kD16D50D84,
  kD35D50D90,
  kSizeClassFractions,
  kFractionsDataset,
  kPercentiles
};

// One size class, as a size-class block or the class-list cards give it.
struct SedClassRec {
  std::string name;          // name of the class (at most 100 characters)
  SedDiamInput diam_mode = SedDiamInput::kNotGiven;  // characteristic diameter or diameter limits
  real diam = -1.0f;         // characteristic diameter [mm]
  real diam_lo = -1.0f;      // lower diameter limit [mm]
  real diam_hi = -1.0f;      // upper diameter limit [mm]
  SedFallMethod fall_method = SedFallMethod::kNotGiven;  // a value given, SOULSBY or WU
  real fall_vel = -1.0f;     // given fall velocity [m/s]
  SedCritMethod crit_method = SedCritMethod::kNotGiven;  // Shields parameter, shear stress, SOULSBY or WU
  real shields_crit = -1.0f; // given critical Shields parameter [-]
  real tau_crit = -1.0f;     // given critical shear stress [Pa]
  real corey = 0.7f;         // Corey shape factor [-]
};

// A percentile diameter dataset of one bed layer (D5 .. D95).
struct SedPctDataset {
  std::string file, path;    // dataset reference
  Array1<real> values;       // per-cell diameters [mm], filled by the bed set-up
  bool given = false;
};

// One bed layer, as a bed-layer block or the layer cards give it; layer 1 is the top layer.
struct SedLayerRec {
  SedThickInput thick_mode = SedThickInput::kNone;  // thickness input
  real thick = -999.0f;      // initial thickness [m] (CONSTANT)
  std::string thick_file, thick_path;  // thickness dataset (LAYER_DATASET)
  bool given = false;        // the layer has been specified (block or composition card)
  SedCompInput comp_mode = SedCompInput::kNone;  // composition input
  Array1<real> frac;         // fraction of each size class [-] (SIZE_CLASS_FRACTIONS), nsed entries
  real sigma = -999.0f;      // geometric standard deviation of the grain sizes [-]
  std::array<SedPctDataset, kSedNumPct> pct;  // entry k-1 belongs to percentile kSedPercentiles[k-1]
  std::string frac_file, frac_path;           // class fractions dataset (FRACTIONS_DATASET)
};

// One sediment inflow or source series with the cells it acts on: a flux cell string, an open
// boundary whose cell-string group carries sediment data, or a source cell string.
struct SedBndRec {
  int numcells = 0;          // cells the series acts on
  Array1<int> cells;         // active cells
  Array1<int> faces;         // open-boundary face of each cell (0 where the cell has none)
  int ntimes = 0;            // series times
  int format = 0;            // 1 boundary total, 2 boundary per class, 3 source total, 4 source per class
  Array1<real> times;        // series times [h]
  Array2<real> values;       // transport rates [kg/s] (ntimes, nsed): a total in column 1, or one per class
};

// The transport formulation of SED_TRANS_FORMULATION: the keywords WATANABE and LUND_KEMO
// (numbers 4 and 5 of its table) select EXNER with a capacity formula and are stored as EXNER.
enum class SedModel : int { kNet = 1, kAdvectionDiffusion = 2, kExner = 3 };
// The words of the CONCENTRATION_PROFILE card, numbered as its keyword table.
enum class SedProfileKeyword : int { kExponential = 1, kRouse, kLundKemo, kVanRijn };
// The bed-slope formulation of the bed-slope formulation cards; not given becomes NONE at set-up.
enum class SedBedSlope : int { kNotGiven = -1, kNone = 0, kDey, kBailard, kWu };

struct SedVars {
  // Settings whose member is left empty ({}) take their default from the sediment cards' table.
  struct Settings {
    // General switches and model choice.
    bool on{};            // sediment transport is computed
    SedModel model = SedModel::kNet;             // transport formulation
    SedCapForm capform = SedCapForm::kLundKemo;  // transport formula
    real morfac = 1.0f;         // morphologic acceleration factor [-]: 0 or at least 1
    bool morph_ramp = false;    // bed change also during the ramp (card); in the step: bed change active
    real morph_start{};    // model time from which the bed changes [h]
    bool bedcomp_on{};     // the bed composition is updated
    real bedcomp_start{};  // model time from which the bed composition is updated [h]
    bool budget_on{};     // global sediment budget table in every step with bed change
    bool coupling{};       // coupling report includes the bed-composition error column
    int maxit{};             // transport-bed coupling iterations of a step; -1 not given
    int maxit_bed = 10;         // bed iterations
    real tol_conc = 1e-8f;      // coupling tolerance on the concentration residual [-]
    real tol_bed = 1e-8f;       // coupling tolerance on the bed residual [-]

    // Grain and bed material.
    int nsed = 0;               // size classes (records of sclass)
    bool single = true;         // one grain size without a bed composition; false: several
                                // size classes with a bed composition
    real d50_mm = 0.0f;         // the single grain size of the grain-size cards [mm]; 0 when none
    real rhosed{};      // sediment (grain) density [kg/m^3]
    real poros = 0.4f;          // bed porosity [-]
    real corey = 0.7f;          // Corey shape factor [-], within [0.1, 1]
    SedFallForm fallform = SedFallForm::kSoulsby;  // fall velocity of the local grain size
    bool d50_ds = false;        // a D50 percentile dataset was given
    bool d50_transport = false; // the transport grain size was given
    bool d50_fromds = false;    // the grain size comes from the D50 dataset
    bool d50_const = false;     // a constant grain size was given

    // Transport capacity and scaling.
    real scale_bed{};        // factor on the bed-load transport rate [-]
    real scale_susp{};       // factor on the suspended-load transport rate [-]
    real watanabe_a{};       // coefficient A of the Watanabe formula [-]
    real cap_max{};        // upper limit of capacity and concentration [kg/m^3]
    bool wave_on{};         // wave-induced transport
    real scale_onshore{};    // scale of the onshore wave-induced transport [-]
    real scale_offshore{};   // scale of the offshore wave-induced transport [-]
    real scale_asym{};       // scale of the wave-asymmetry transport [-]
    real scale_roller{};     // scale of the roller-induced transport [-]
    real scale_undertow{};   // scale of the undertow transport [-]

    // Concentration profile, total-load correction and mixing.
    SedProfileKeyword profile_kw = SedProfileKeyword::kExponential;  // word of the concentration profile card
    SedProfile profile = SedProfile::kExponential;  // total-load correction: constant, or the profile's
    real totcorr = 0.3f;          // constant total-load correction factor [-], within [0.01, 1]
    bool mix_const = false;       // a constant mixing coefficient instead of the Schmidt number
    real schmidt{};          // Schmidt number [-]
    real mix_coef{};         // constant sediment mixing coefficient [m^2/s]
    real bedload_disp{};     // bed-load dispersion parameter [-]

    // Adaptation.
    SedAdaptTotal adapt_tot = SedAdaptTotal::kConstantLength;  // total-load adaptation method
    SedAdaptSusp adapt_susp = SedAdaptSusp::kConstantLength;   // suspended-load adaptation method
    SedAdaptBed adapt_bed = SedAdaptBed::kConstantLength;      // bed-load adaptation method
    real alen_tot = 10.0f;        // total-load adaptation length [m]
    real alen_tot_ero{};    // total-load adaptation length of erosion [m]
    real alen_tot_dep{};     // total-load adaptation length of deposition [m]
    real atime_tot = 2.0f;        // total-load adaptation time [s]
    real alen_bed = 10.0f;        // bed-load adaptation length [m]
    real alen_bed_ero{};    // bed-load adaptation length of erosion [m]
    real alen_bed_dep{};     // bed-load adaptation length of deposition [m]
    real atime_bed{};        // bed-load adaptation time [s]
    real adepth_bed = 10.0f;      // bed-load adaptation length in water depths [-], at least 0.1
    real alen_susp{};       // suspended-load adaptation length [m]
    real alen_susp_ero{};   // suspended-load adaptation length of erosion [m]
    real alen_susp_dep{};    // suspended-load adaptation length of deposition [m]
    real atime_susp{};       // suspended-load adaptation time [s]
    real acoef_susp{};       // suspended-load adaptation coefficient [-], at least 0
    std::string alen_file, alen_path;  // dataset of spatially varying adaptation lengths [m]

    // Bed slope and avalanching.
    bool bedslope_on = true;      // bed-slope diffusion term
    real bedslope_coef = 0.1f;    // bed-slope diffusion coefficient [-]
    SedBedSlope bedslope_form = SedBedSlope::kNotGiven;  // bed-slope formulation
    real bedslope_cb{};      // bed-slope coefficient of the bed load [-], within [0, 4]
    real bedslope_cs{};     // bed-slope coefficient of the suspended load [-], within [0, 0.06]
    bool aval_on{};         // avalanching
    real repose_angle = 32.0f;    // critical bed-slope (repose) angle [deg]
    int aval_maxit{};         // avalanching iterations
    real aval_relax{};       // avalanching relaxation coefficient [-]

    // Hiding and exposure.
    SedHiding hidexp = SedHiding::kNotGiven;  // hiding and exposure formula
    real hidexp_coef{};     // exponent of the Parker and Wu formulas [-], within [0, 10]; -1 not given
    real hidexp_min{};      // lower limit of the hiding and exposure factor [-]
    real hidexp_max{};     // upper limit of the hiding and exposure factor [-]

    // Bed layers.
    int nlay = 0;                 // bed layers (records of layer)
    int nlay_in = 0;              // layers given: list count or BED_LAYERS_NUMBER, then blocks read
    bool mixlay_const = false;    // the mixing (active) layer has a constant thickness
    real mixlay_thick{};    // mixing-layer thickness [m]
    real mixlay_min{};      // minimum mixing-layer thickness [m]
    real laymin_thick{};    // minimum thickness of a layer below the mixing layer [m]
    real laymax_thick{};     // maximum thickness of a bed layer [m]

    // Hard bottom.
    bool hardbottom = false;      // a hard-bottom elevation dataset was given
    std::string hard_file, hard_path;
    int nhard = 0;                // hard-bottom cells

    // Inflow boundaries and sources.
    SedInflowRule inflow_bc = SedInflowRule::kCapacity;  // capacity times inflow_factor, or the rate inflow_rate
    real inflow_factor{};    // loading factor on the capacity at inflow boundaries [-]
    real inflow_rate{};      // given sediment inflow rate, in the card's unit
    std::string src_file;         // file of the sediment source cell strings
    Array1<std::string> src_paths;  // one path per source cell-string card, in card order
    int nsrc = 0;
    std::string flux_file;        // file of the sediment flux cell strings
    Array1<std::string> flux_paths;  // one path per flux cell-string card, in card order
    int nflux = 0;
    int nbnd_total = 0;           // sediment boundary plus source records

    // Dry-cell erosion.
    bool dryero_on{};       // part of the erosion of wet cells moves to higher dry neighbours
    real dryero_frac = 0.5f;      // fraction of the erosion moved [-]
    real dryero_slopemin{};  // bed slope where a dry neighbour's weight starts to rise [-]
    real dryero_slopemax{};  // bed slope where it reaches 1 [-]

    // Percentile bookkeeping: pct_slot[p] is the position (1..13) of percentile p in
    // kSedPercentiles, 0 when p is none of them (entries 1..99; entry 0 unused).
    std::array<int, 100> pct_slot{};

    // Size classes (1..nsed, ascending diameter after a size-class block) and bed layers
    // (1..nlay); created by the first card that needs them.
    Array1<SedClassRec> sclass;
    Array1<SedLayerRec> layer;

    // Derived at set-up from the densities, gravity and viscosity.
    real sg = 0.0f;          // specific gravity of the grains rhosed/rhow [-]
    real solid = 0.0f;       // solid share of the bed 1 - poros [-]
    real rgrav = 0.0f;       // reduced gravity (sg - 1) g [m/s^2]
    real dstar_fac = 0.0f;   // D* of a diameter of 1 m, ((sg - 1) g / nu^2)^(1/3) [1/m]
    real watanabe_k = 0.0f;  // watanabe_a / (rhow g) [m s^2/kg]
    // Factors of the wave-induced transport (with wave-induced transport only): asymmetry bed
    // load and roller suspended load onshore, undertow suspended and bed load offshore [-].
    real wfac_bed_on = 0.0f, wfac_sus_on = 0.0f, wfac_sus_off = 0.0f, wfac_bed_off = 0.0f;
  } settings;
  struct State {
    Array2<real> ctk;         // concentration per cell and class [kg/m^3] (ncellsD, nsed)
    Array3<real> pbk;         // bed fraction per cell, class and layer [-] (ncellsD, nsed, nlay)
    Array2<real> db;          // bed-layer thickness per cell and layer [m] (ncellsD, nlay)
    // Bed elevation [m] (ncellsD) carried in double precision beside the single-precision bed
    // the flow, the formulas and the files read (grid.state.zb, its rounded value): the bed
    // change of one step is often below half the last digit of a single-precision elevation
    // and would be lost from it, step after step.
    Array1<double> zbd;
  } state;
  struct Work {
    // Previous time levels, saved by the time loop at the end of a step (suffix 2 only with a
    // second flow time level; pbk1 and db1 only with several sizes).
    Array2<real> ctk1, ctk2;  // concentration one and two levels back [kg/m^3] (ncellsD, nsed)
    Array2<real> btk1, btk2;  // total-load correction factor one and two levels back [-]
    Array2<real> pbk1;        // mixing-layer fractions one level back [-] (ncellsD, nsed)
    Array2<real> db1;         // layer thickness one level back [m] (ncellsD, nlay)
    Array1<real> zb1;         // bed elevation one level back [m]
    Array1<double> zbd1;      // the double-precision bed one level back [m]
    // Several sizes: the composition crossing the bottom of the mixing layer in the step [-] and
    // the bed change of each class [m] (ncellsD, nsed).
    Array2<real> pbkint, dzbk;
    Array1<real> dzb;         // bed change of the step [m]
    // Per size class (nsed entries): D*, settling velocity [m/s], critical Shields number [-],
    // critical stress [Pa], Corey shape factor [-]; the class limits [m] (nsed + 1 entries,
    // several sizes only).
    Array1<real> dstar, wsfall, shields_cr, tau_cr, coreyk, diamlim;
    Array2<real> ctstarp;     // capacity of a bed of class k alone [kg/m^3] (ncellsD, nsed)
    Array2<real> rsk;         // suspended share of the capacity [-]
    Array2<real> varsigma;    // hiding and exposure coefficient [-] (a hiding formula only)
    Array1<real> vlbed;       // bed-load adaptation length [m]
    Array2<real> sb;          // extra bed exchange (bed slope, waves) [kg/m^2/s], positive to the bed
    Array2<real> slopework;   // bed-load rate of the bed-slope term [kg/m/s]
    Array2<real> ikwork2;     // sediment mixing coefficient [m^2/s]
    Array2<real> ikwork3;     // near-bed reference concentration [-] (volume fraction)
    Array2<real> dcx, dcy;    // concentration gradients [kg/m^4]
    Array1<real> resid;       // normalised residual of the class just solved [-]
    Array2<real> qwave;       // wave-induced transport of a bed of class k alone [kg/m/s], onshore positive
    // Hard bottom: elevation per cell [m] (-999 none), the cells that have one and their
    // elevations [m].
    Array1<real> hardzb;
    Array1<int> idhard;
    Array1<real> hardaux;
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
    Array1<real> diam;        // class diameters [m], nsed entries
    SedBetasTable betas_tab;  // suspended-load correction table of the profile shape, built at set-up
    // Output flag of each entry of the percentile table (D5 .. D95), set by the initialisation.
    std::array<bool, kSedNumPct> pct_out{};
    // Inflow and source series, read at set-up: boundary records 1..nflux, then the sources
    // (nbnd_total in all); the rate of each record and class [kg/s] (nbnd_total, nsed).
    Array1<SedBndRec> bnd;
    Array2<real> bnd_rate;

    // The transport step (sed_step): the coupling iteration (sed_maxit + 1 after a loop that did
    // not converge), the largest concentration residual of the iteration and of the previous
    // tested one, the largest change of a mixing-layer fraction; the per-class scratch of the
    // bed balance (4 nsed), the class rates of an inflow record [kg/s] (nsed) and the settling
    // velocity of each cell's grains [m/s] (ncellsD), sized by sed_step_alloc; the sediment
    // inflow records as views of the series in bnd, with the interval each has reached.
    int iter = 0;
    real ctk_res = 0.0f, ctk_res_prev = 0.0f;
    real pbk_err = 0.0f;
    Array1<real> step_scratch, rec_rate, wscell;
    Array1<SedBndSeries> inflow;
    Array1<int> inflow_itime;
    // The open-boundary faces of all boundary cell strings, flattened for the wave-induced term
    // and the budget: cell and face of each (nbface entries), refreshed by sed_step_alloc.
    Array1<int> bcell, bface;
    int nbface = 0;
    // Global budget (with the budget on): nsed + 1 records each, 0 all classes, k class k; the
    // step's, the sum over the steps (cleared when sized at set-up), the state since the start.
    std::vector<SedBudgetRec> bud_step, bud_cum, bud_net;
  } work;
};
extern SedVars sed;

// Grain size of the dynamic roughness when no grain size is known [m].
constexpr real kSedD50Default = 0.0002f;

// Percentile table of the percentile diameter datasets and the bed-composition output [%].
constexpr std::array<int, kSedNumPct> kSedPercentiles{5, 10, 16, 20, 30, 35, 40, 50, 65, 75, 84, 90, 95};

// Keyword tables: the number of a keyword is its position, the value of the setting's named
// choice; the cards compare card values with them and the summary prints the word of the choice
// stored (sed_word). Tables without a keyword 0 hold an empty entry there.
inline constexpr std::array<std::string_view, 6> kSedModelNames{"", "NET", "A-D", "EXNER", "WATANABE", "LUND_KEMO"};
inline constexpr std::array<std::string_view, 6> kSedCapformNames{"", "LUND-KEMO", "VAN_RIJN", "WATANABE", "SOULSBY",
                                                                  "WU"};
inline constexpr std::array<std::string_view, 5> kSedProfileNames{"", "EXPONENTIAL", "ROUSE", "LUND-KEMO", "VAN_RIJN"};
inline constexpr std::array<std::string_view, 6> kSedHidexpNames{"NONE", "EGIAZAROFF", "PARKER",
                                                                 "WU",   "ASHIDA_MICHIUE", "HAYASHI"};
inline constexpr std::array<std::string_view, 4> kSedBedslopeNames{"NONE", "DEY", "BAILARD", "WU"};
inline constexpr std::array<std::string_view, 4> kSedThickNames{"NONE", "CONSTANT", "LAYER_THICKNESS", "LAYER_DATASET"};
inline constexpr std::array<std::string_view, 7> kSedCompNames{"NONE",        "D50_SIGMA",            "D16_D50_D84",
                                                               "D35_D50_D90", "SIZE_CLASS_FRACTIONS", "FRACTIONS_DATASET",
                                                               "PERCENTILES"};
inline constexpr std::array<std::string_view, 7> kSedAdaptTotNames{
    "XBEACH",          "CONSTANT_LENGTH",           "CONSTANT_TIME",         "SPATIAL_LENGTH",
    "CONSTANT_EROS_DEPO_LENGTH", "MAX_BED_SUSP_LENGTH", "WGHT_AVG_BED_SUSP_LENGTH"};
inline constexpr std::array<std::string_view, 9> kSedAdaptSuspNames{
    "DEPTH_DEPENDANT",   "CONSTANT_LENGTH", "CONSTANT_TIME", "CONSTANT_ALPHA", "CONSTANT_EROS_DEPO_LENGTH",
    "ARMANINI_DISILVIO", "LIN",             "GALLAPPATTI",   "XBEACH"};
inline constexpr std::array<std::string_view, 6> kSedAdaptBedNames{
    "PERCENTILES", "CONSTANT_LENGTH", "CONSTANT_TIME", "SPATIAL_LENGTH", "CONSTANT_EROS_DEPO_LENGTH", "DEPTH_DEPENDANT"};

// The keyword of a named choice in its table.
template <class E, std::size_t N>
std::string_view sed_word(const std::array<std::string_view, N>& table, E choice) {
  return table.at(static_cast<std::size_t>(choice));
}

// Every setting to its default, the percentile map filled, no size classes and no bed layers.
void sed_default();
void sed_dealloc();

// Position (1..13) of percentile p in kSedPercentiles; 0 when p is none of them.
int sed_pct_slot(int p);

// Makes the class list hold nsed records: existing records keep their places, new ones get the
// initial values of SedClassRec; records beyond a lowered count are dropped.
void sed_class_grow();
// Raises nlay to 1 when it is 0, then makes the layer list hold nlay records in the same way.
void sed_layer_grow();

// The friction set-up's share of the sediment module, after fric_init: with the dynamic
// roughness and transport off, d50 from the grain-size card (kSedD50Default without one, or
// with a bed of several classes) and d90 = 1.5 d50 in every cell; whether the bed-slope
// friction factor applies (bed-slope card and morphology during the ramp).
void sed_friction_init();

// Diameter [m] of every active cell at which the cumulative fraction of the top bed layer
// (pbk, classes in ascending size) reaches `percent`: the class holding that percentile is taken
// as log-uniform between its limits (cumfrac), so ln d is linear in the cumulative fraction.
// Classes of one diameter (diam, within 1e-6 m) count as one class spanning all their limits;
// a percent at or above the whole mixture gives the top limit of the coarsest class.
void sed_percentile_diameter(real percent, Array1<real>& diam);

// The bed material that the dynamic roughness reads.
FricBedMaterial sed_bed_material();

}  // namespace tav
