/*
 * Turns the sediment cards of a card file into the values of sed.settings and describes those
 * cards for summaries and reference lists. sed_cards looks a name up in two tables: a row of
 * kPlainCards is read by the common row reader with kSedReaders, a row of kSpecialCards goes to
 * its case in special_card, and a name of the form Dpp_DATASET goes to percentile_card. Each card
 * takes effect when it is read, so a later card replaces what an earlier one set, and
 * sed_card_defaults has to run before the first card. Cards that fill size classes or bed layers
 * set the count first, then call sed_class_grow or sed_layer_grow, and only then write the
 * records.
 */
#include "sediment/sed_cards.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <span>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/math_utils.hpp"
#include "common/run_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "sediment/sed_card_read.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

using S = SedVars::Settings;

// The sediment cards read their values with the sediment readers: a card without its value
// stops the run naming the line; a length or time that divides refuses zero and below.
constexpr CardReaders kSedReaders = [] {
  // Starts from the common readers and replaces only the entries named below, so a reader added to
  // kCardReaders later is in force here as well until it is replaced.
  CardReaders r = kCardReaders;
  r.with_unit = sed_read_units;
  r.on_off = [](CardFile& cards, bool& flag) {
    sed_need_value(cards);
    int status = 0;
    // The status stays local and is not passed on. The case for CALC_MORPH_DURING_RAMP calls
    // card_read_on_off itself because it needs the status to decide whether the start time
    // follows.
    card_read_on_off(cards, flag, status);
  };
  r.word = sed_read_word;
  r.unknown_word = [](const CardFile& cards, std::string_view card, std::string_view word) {
    sed_word_warning(cards, card, word);
  };
  r.positive = sed_require_positive;
  return r;
}();

// A start time: none before the start of the run.
constexpr CardRange kFromZero{0.0f};

// Cards that set one plain value, with its default, the physical range of the value (a value
// outside stops the run) and the range it is brought into. Some cards also switch one flag.
// sed_card_defaults applies the defaults.
constexpr CardRow<S> kPlainCards[] = {
    // Switches and transport capacity.
    card_switch({"CALC_SEDIMENT_TRANSPORT"}, &S::on, false).shown("Sediment Transport:             ", 'o')
        .says("sediment transport and bed change"),
    card_real({"BED_LOAD_SCALE_FACTOR"}, &S::scale_bed, 1.0f).within(kCardNonNegative)
        .shown("    Bed Load:                 ", 'f', 6, 2)
        .says("scale factor of the bed-load transport"),
    card_real({"SUSP_LOAD_SCALE_FACTOR"}, &S::scale_susp, 1.0f).within(kCardNonNegative)
        .shown("    Suspended Load:           ", 'f', 6, 2)
        .says("scale factor of the suspended-load transport"),
    card_real({"A_COEFFICIENT_WATANABE"}, &S::watanabe_a, 0.5f).within(kCardNonNegative)
        .says("coefficient A of the Watanabe formula"),
    card_real({"CONCENTRATION_CAPACITY_MAX", "CONCENTRATION_CAPACITY_MAX_TOTAL", "CAPACITY_MAX_TOTAL"}, &S::cap_max,
              200.0f)
        .within(kCardNonNegative).shown("  Max Total-load Conc. Capacity: ", 'f', 8, 2, " kg/m^3")
        .says("upper limit of capacity and concentration [kg/m^3]"),
    card_real({"SEDIMENT_DENSITY"}, &S::rhosed, 2650.0f).in("density", "kg/m^3").within(kSedDensityRange)
        .shown("    Density:                   ", 'f', 8, 2, " kg/m^3")
        .says("density of the grains"),
    card_real({"MORPH_START_TIME", "BED_CHANGE_START_TIME"}, &S::morph_start, 0.0f).in("time", "days", "hours")
        .clamped(kFromZero).shown("    Morphology Starting Time:  ", 'f', 8, 2, " hrs")
        .says("model time from which the bed changes"),
    card_switch({"CALC_BED_COMPOSITION", "BED_COMPOSITION_CALC"}, &S::bedcomp_on, true)
        .says("update of the bed composition"),
    card_real({"BED_COMPOSITION_START_TIME", "BED_COMP_START_TIME"}, &S::bedcomp_start, 0.0f)
        .in("time", "days", "hours").clamped(kFromZero).shown("    Composition Starting Time: ", 'f', 8, 2, " hrs")
        .says("model time from which the bed composition changes"),
    card_switch({"GLOBAL_SEDIMENT_BUDGET", "GLOBAL_SEDIMENT_BALANCE"}, &S::budget_on, false)
        .shown("  Global Sediment Balance Log:  ", 'o')
        .says("global sediment budget in the log"),
    card_int({"SEDIMENT_MAX_ITERATIONS", "SEDIMENT_MAX_ITER"}, &S::maxit, -1).clamped(CardRange{5.0f})
        .shown("    Maximum transport iterations:", 'i', 3)
        .says("transport-bed coupling iterations of a step (-1: not given)"),
    card_switch({"SEDIMENT_COUPLING"}, &S::coupling, true).says("coupling of transport and bed change in a step"),
    // Waves.
    card_switch({"WAVE_INDUCED_SED_TRANS", "WAVE-INDUCED_SED_TRANS"}, &S::wave_on, false)
        .says("wave-induced sediment transport"),
    card_real({"ONSHORE_SED_TRANS_SCALE_FACTOR"}, &S::scale_onshore, 1.0f).within(kCardNonNegative)
        .says("scale factor of the onshore transport"),
    card_real({"OFFSHORE_SED_TRANS_SCALE_FACTOR"}, &S::scale_offshore, 1.0f).within(kCardNonNegative)
        .says("scale factor of the offshore transport"),
    card_real({"ROLLER_SED_TRANS_SCALE_FACTOR"}, &S::scale_roller, 1.0f).within(kCardNonNegative)
        .says("scale factor of the roller transport"),
    card_real({"UNDERTOW_SED_TRANS_SCALE_FACTOR"}, &S::scale_undertow, 1.0f).within(kCardNonNegative)
        .says("scale factor of the undertow transport"),
    card_real({"WAVE_ASYM_SED_TRANS_SCALE_FACTOR"}, &S::scale_asym, 1.0f).within(kCardNonNegative)
        .says("scale factor of the wave-asymmetry transport"),
    // Mixing. The Schmidt number divides the flow's diffusivity.
    card_real({"SCHMIDT_NUMBER"}, &S::schmidt, 1.0f).above_zero().sets(&S::mix_const, false)
        .shown("  Schmidt Number:             ", 'f', 8, 2)
        .says("Schmidt number of the sediment mixing (mixing from the flow)"),
    card_real({"SEDIMENT_CONSTANT_MIX_COEFF", "SEDIMENT_CONSTANT_MIX_COEFFICIENT"}, &S::mix_coef, 0.0f)
        .within(kCardNonNegative).sets(&S::mix_const, true).shown("  Constant Mixing Coefficient:", 'f', 6, 2)
        .says("constant sediment mixing coefficient [m^2/s]"),
    card_real({"BEDLOAD_DISPERSION_PARAMETER"}, &S::bedload_disp, 0.0f).within(kCardNonNegative)
        .says("bed-load dispersion parameter"),
    // Inflow.
    card_real({"SEDIMENT_INFLOW_TRANSPORT_RATE"}, &S::inflow_rate, 0.0f).within(kCardNonNegative)
        .says("given sediment inflow rate"),
    card_real({"SEDIMENT_INFLOW_LOADING_FACTOR"}, &S::inflow_factor, 1.0f).within(kCardNonNegative)
        .shown("  Inflow Loading Factor:      ", 'f', 6, 2)
        .says("factor of the capacity at inflow boundaries"),
    // Bed slope and avalanching.
    card_switch({"USE_AVALANCHING"}, &S::aval_on, false).shown("  Avalanching:                  ", 'o')
        .says("avalanching of slopes steeper than the repose angle"),
    card_int({"AVALANCHE_MAXIMUM_ITERATIONS", "AVALANCHE_MAX_ITERATIONS", "AVALANCHING_MAX_ITERATIONS"},
             &S::aval_maxit, 200)
        .shown("    Maximum iterations:         ", 'i', 3)
        .says("avalanching iterations of a step"),
    card_real({"AVALANCHE_RELAX", "AVALANCHE_RELAX_COEF", "AVALANCHE_RELAX_COEFFICIENT",
               "AVALANCHE_RELAXATION_COEFFICIENT"},
              &S::aval_relax, 0.1f)
        .within(kCardNonNegative).shown("    Relaxation coefficient:     ", 'f', 6, 2)
        .says("relaxation of the avalanching"),
    card_real({"BEDSLOPE_BEDLOAD_COEFFICIENT"}, &S::bedslope_cb, 1.6f).clamped(CardRange{0.0f, 4.0f})
        .shown("    Bed-load coefficient:     ", 'f', 6, 2)
        .says("bed-slope coefficient of the bed load"),
    card_real({"BEDSLOPE_SUSPENDED_COEFFICIENT"}, &S::bedslope_cs, 0.02f).clamped(CardRange{0.0f, 0.06f})
        .shown("    Susp-load coefficient:    ", 'f', 6, 2)
        .says("bed-slope coefficient of the suspended load"),
    // Hiding and exposure.
    card_real({"HIDING_EXPOSURE_COEFFICIENT", "HIDING_EXPOSURE_COEFF", "HIDING_EXPOSURE_COEF"}, &S::hidexp_coef, -1.0f)
        .clamped(CardRange{0.0f, 10.0f}).shown("    Coefficient:              ", 'f', 6, 2)
        .says("exponent of the Parker and Wu hiding formulas (-1: not given)"),
    card_real({"HIDING_EXPOSURE_MINIMUM", "HIDING_EXPOSURE_CORRECTION_MINIMUM", "HID_EXP_COR_MIN"}, &S::hidexp_min,
              0.01f)
        .within(kCardNonNegative).says("smallest hiding-exposure correction"),
    card_real({"HIDING_EXPOSURE_MAXIMUM", "HIDING_EXPOSURE_CORRECTION_MAXIMUM", "HID_EXP_COR_MAX"}, &S::hidexp_max,
              100.0f)
        .within(kCardNonNegative).says("largest hiding-exposure correction"),
    // Bed layers: the mixing layer and the largest layer hold sediment, so have a thickness.
    card_real({"MIXING_LAYER_CONSTANT_THICKNESS", "MIXING_LAYER_THICKNESS", "MIXING_LAYER_THICKNESS_CONSTANT",
               "ACTIVE_LAYER_CONSTANT_THICKNESS", "ACTIVE_LAYER_THICKNESS_CONSTANT"},
              &S::mixlay_thick, 0.01f)
        .in("length", "m").within(kCardPositive).sets(&S::mixlay_const, true)
        .shown("    Thickness:                 ", 'f', 6, 2)
        .says("constant thickness of the mixing layer"),
    card_real({"BED_LAYERS_MIN_THICKNESS", "BED_LAYER_MIN_THICKNESS", "INACTIVE_LAYER_MIN_THICKNESS"},
              &S::laymin_thick, 0.05f)
        .in("length", "m").within(kCardNonNegative).shown("  Minimum Layer Thickness:    ", 'f', 6, 2)
        .says("smallest thickness of a bed layer"),
    card_real({"ACTIVE_LAYER_MIN_THICKNESS"}, &S::mixlay_min, 1e-4f).in("length", "m").within(kCardNonNegative)
        .says("smallest thickness of the mixing layer"),
    card_real({"BED_LAYERS_MAX_THICKNESS", "BED_LAYER_MAX_THICKNESS"}, &S::laymax_thick, 0.5f).in("length", "m")
        .within(kCardPositive).shown("  Maximum Layer Thickness:    ", 'f', 6, 2)
        .says("largest thickness of a bed layer"),
    // Adaptation lengths and times (the selectors of the total and bed-load lengths are cards of
    // their own).
    card_real({"ADAPTATION_EROS_LENGTH_TOTAL", "ADAPTATION_LENGTH_TOTAL_EROSION"}, &S::alen_tot_ero, 10.0f)
        .in("length", "m").above_zero().shown("    Erosion length:            ", 'f', 6, 2, " m")
        .says("total-load adaptation length of erosion"),
    card_real({"ADAPTATION_DEPO_LENGTH_TOTAL", "ADAPTATION_DEPOS_LENGTH_TOTAL", "ADAPTATION_DEPOSITION_LENGTH_TOTAL",
               "ADAPTATION_LENGTH_TOTAL_DEPOSITION"},
              &S::alen_tot_dep, 5.0f)
        .in("length", "m").above_zero().shown("    Deposition length:         ", 'f', 6, 2, " m")
        .says("total-load adaptation length of deposition"),
    card_real({"ADAPTATION_LENGTH_SUSPENDED"}, &S::alen_susp, 10.0f).in("length", "m").above_zero()
        .shown("    Adaptation length:         ", 'f', 6, 2, " m")
        .says("suspended-load adaptation length"),
    card_real({"ADAPTATION_TIME_SUSPENDED"}, &S::atime_susp, 2.0f).in("time", "s").above_zero()
        .shown("    Adaptation time:           ", 'f', 6, 2, " sec")
        .says("suspended-load adaptation time"),
    card_real({"ADAPTATION_COEFFICIENT_SUSPENDED"}, &S::acoef_susp, 2.0f).clamped(CardRange{0.0f})
        .shown("    Adaptation coefficient:    ", 'f', 6, 2)
        .says("suspended-load adaptation coefficient"),
    card_real({"ADAPTATION_EROS_LENGTH_SUSPENDED"}, &S::alen_susp_ero, 10.0f).in("length", "m").above_zero()
        .says("suspended-load adaptation length of erosion"),
    card_real({"ADAPTATION_DEPO_LENGTH_SUSPENDED", "ADAPTATION_DEPOS_LENGTH_SUSPENDED"}, &S::alen_susp_dep, 5.0f)
        .in("length", "m").above_zero().says("suspended-load adaptation length of deposition"),
    card_real({"ADAPTATION_TIME_BED"}, &S::atime_bed, 2.0f).in("time", "s").above_zero()
        .shown("    Adaptation time:           ", 'f', 6, 2, " sec")
        .says("bed-load adaptation time"),
    card_real({"ADAPTATION_EROS_LENGTH_BED"}, &S::alen_bed_ero, 10.0f).in("length", "m").above_zero()
        .says("bed-load adaptation length of erosion"),
    card_real({"ADAPTATION_DEPO_LENGTH_BED"}, &S::alen_bed_dep, 5.0f).in("length", "m").above_zero()
        .says("bed-load adaptation length of deposition"),
    // Dry-cell erosion.
    card_switch({"EROSION_DRY_CELLS", "ERODE_DRY_CELLS"}, &S::dryero_on, false).shown("  Erosion of dry cells:         ", 'o')
        .says("erosion of dry cells"),
    card_real({"EROSION_DRY_CELLS_MIN_SLOPE", "EROSION_DRY_CELLS_SLOPE_MIN"}, &S::dryero_slopemin, 0.2f)
        .within(kCardNonNegative).says("bed slope above which dry cells erode"),
    card_real({"EROSION_DRY_CELLS_MAX_SLOPE", "EROSION_DRY_CELLS_SLOPE_MAX"}, &S::dryero_slopemax, 0.5f)
        .within(kCardNonNegative).says("bed slope at which dry-cell erosion is full"),
};

// Cards whose reading does more than store one value.
enum class Card {
  // The name is accepted but its value is not even looked at, so the line may hold anything after
  // the name. Cohesive differs: its value is dropped too, but it must be there and read as an
  // integer.
  Ignored,
  Formulation,
  Hardbottom,
  MorphAccel,
  TransportFormula,
  Porosity,
  Corey,
  TotalLoadCorr,
  Profile,
  ReposeAngle,
  SlopeCoef,
  BedslopeForm,
  FallFormula,
  FallVelocity,
  FallVelocities,
  InflowBc,
  MorphDuringRamp,
  HidingFormula,
  ClassBlock,
  LayerBlock,
  ConstantGrainSize,
  SedimentGrainSize,
  TransportGrainSize,
  CompositionInput,
  FractionsDataset,
  StandardDeviation,
  ClassNumber,
  GrainSizes,
  ClassDiameters,
  ClassLimits,
  ClassFractions,
  ThicknessInput,
  ThicknessDataset,
  LayersMaxNumber,
  LayersNumber,
  LayersConstThickness,
  LayersThickness,
  MixingLayerForm,
  AdaptMethodTotal,
  AdaptLengthTotal,
  AdaptTimeTotal,
  AdaptLengthDataset,
  AdaptMethodSusp,
  AdaptCoefSusp,
  AdaptMethodBed,
  AdaptLengthBed,
  AdaptDepthFactorBed,
  ConcIterations,
  DryErosionFraction,
  Cohesive,
  SourceCellstring,
  FluxCellstring,
  CustomDataset,
};

// Each row holds the names that share one case, the case, and the text shown in the card
// reference. A new card needs a row here, an enumerator in Card and a case in special_card. The
// switch there has no default, so a row without a case would be reported as found and change
// nothing.
constexpr CardSpecial<Card> kSpecialCards[] = {
    {{"SED_TRAN_CALC_INTERVAL", "MORPH_UPDATE_INTERVAL"}, Card::Ignored, "read for older card files and ignored"},
    {{"SED_TRAN_FORMULATION", "SED_TRANS_FORMULATION"}, Card::Formulation, "transport model: NET, EXNER, WATANABE or LUND_KEMO (first three letters)"},
    {{"HARDBOTTOM_DATASET"}, Card::Hardbottom, "dataset of the hard-bottom elevation (path NONE: no hard bottom)"},
    {{"MORPH_ACCEL_FACTOR"}, Card::MorphAccel, "morphologic acceleration factor: 0, or 1 and above"},
    {{"NET_TRANSPORT_CAPACITY", "TRANSPORT_FORMULA"}, Card::TransportFormula, "transport capacity formula: LUND-KEMO, VAN_RIJN, WATANABE, SOULSBY or WU"},
    {{"SEDIMENT_POROSITY"}, Card::Porosity, "porosity of the bed, 0 to below 1"},
    {{"SEDIMENT_COREY_SHAPE_FACTOR"}, Card::Corey, "Corey shape factor of the grains, brought into 0.1 to 1"},
    {{"TOTAL_LOAD_CORR_FACTOR_CONSTANT", "TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT"}, Card::TotalLoadCorr, "constant total-load correction factor, brought into 0.01 to 1"},
    {{"CONCENTRATION_PROFILE"}, Card::Profile, "vertical concentration profile: EXPONENTIAL, ROUSE or LUND-KEMO"},
    {{"REPOSE_ANGLE", "AVALANCHE_CRITICAL_BEDSLOPE"}, Card::ReposeAngle, "repose angle [deg] of avalanching, above 0 to 90"},
    {{"SLOPE_COEFFICIENT", "BEDSLOPE_COEFFICIENT", "BEDSLOPE_DIFFUSION_COEF", "BEDSLOPE_DIFFUSION_COEFFICIENT"},
     Card::SlopeCoef, "bed-slope coefficient, 0 or more (below 1e-4 turns the bed-slope term off)"},
    {{"BEDSLOPE_TRANSPORT_FORMULATION", "BEDSLOPE_CAPACITY_FORMULATION"}, Card::BedslopeForm, "bed-slope formula: DEY, BAILARD or WU (first letters)"},
    {{"SEDIMENT_FALL_VELOCITY_FORMULA", "SEDIMENT_FALL_VEL_FORM", "FALL_VELOCITY_FORMULA"}, Card::FallFormula, "fall velocity formula: SOULSBY or WU"},
    {{"SEDIMENT_FALL_VELOCITY"}, Card::FallVelocity, "fall velocity [m/s] of a single grain size"},
    {{"SEDIMENT_FALL_VELOCITIES"}, Card::FallVelocities, "fall velocities of the size classes: count, then values"},
    {{"SEDIMENT_INFLOW_BC"}, Card::InflowBc, "inflow boundary: CLEAR_WATER, INFLOW_RATE or CAPACITY"},
    {{"CALC_MORPH_DURING_RAMP", "MORPH_DURING_RAMP_CALC"}, Card::MorphDuringRamp, "bed change during the ramp, ON or OFF"},
    {{"HIDING_EXPOSURE_FORMULA", "HIDING_EXPOSURE_FORMULATION"}, Card::HidingFormula, "hiding and exposure formula: EGIAZAROFF, PARKER or WU (first two letters)"},
    {{"SEDIMENT_SIZE_CLASS_BEGIN"}, Card::ClassBlock, "block of one sediment size class (ends with SEDIMENT_SIZE_CLASS_END)"},
    {{"BED_LAYER_BEGIN"}, Card::LayerBlock, "block of one bed layer (ends with BED_LAYER_END)"},
    {{"CONSTANT_GRAIN_SIZE"}, Card::ConstantGrainSize, "one constant grain size [mm]"},
    {{"SEDIMENT_GRAIN_SIZE"}, Card::SedimentGrainSize, "one grain size [mm]"},
    {{"TRANSPORT_GRAIN_SIZE"}, Card::TransportGrainSize, "one grain size [mm] of the transport"},
    {{"BED_COMPOSITION_INPUT"}, Card::CompositionInput, "how the bed composition is given, by name"},
    {{"BED_FRACTIONAL_COMPOSITION_DATASET"}, Card::FractionsDataset, "dataset of the fractions of the size classes"},
    {{"SEDIMENT_STANDARD_DEVIATION"}, Card::StandardDeviation, "geometric standard deviation of the grain sizes, brought into 1.1 to 10"},
    {{"SEDIMENT_SIZE_CLASS_NUMBER"}, Card::ClassNumber, "number of size classes (at least 1)"},
    {{"MULTIPLE_GRAIN_SIZES"}, Card::GrainSizes, "grain sizes [mm] of the size classes: count, then values"},
    {{"SEDIMENT_SIZE_CLASS_DIAMETERS"}, Card::ClassDiameters, "diameters [mm] of the size classes: count, then values"},
    {{"SEDIMENT_SIZE_CLASS_LIMITS"}, Card::ClassLimits, "limits [mm] of the size classes: count, then values"},
    {{"SEDIMENT_SIZE_CLASS_FRACTIONS"}, Card::ClassFractions, "fractions of the size classes: count, then values"},
    {{"BED_LAYER_THICKNESS_INPUT"}, Card::ThicknessInput, "how the bed layer thicknesses are given, by name"},
    {{"BED_LAYER_THICKNESS_DATASET"}, Card::ThicknessDataset, "dataset of the bed layer thicknesses"},
    {{"BED_LAYERS_MAX_NUMBER", "BED_LAYER_MAX_NUMBER"}, Card::LayersMaxNumber, "number of bed layers, at least 1"},
    {{"BED_LAYERS_NUMBER"}, Card::LayersNumber, "number of bed layers given, 0 or more"},
    {{"BED_LAYERS_CONSTANT_THICKNESS", "BED_LAYER_CONSTANT_THICKNESS", "BED_LAYERS_THICKNESS_CONSTANT",
      "BED_LAYER_THICKNESS_CONSTANT"},
     Card::LayersConstThickness, "one thickness of every bed layer, above 0"},
    {{"BED_LAYERS_THICKNESS", "BED_LAYER_THICKNESSES", "BED_LAYER_THICKNESS", "BED_LAYER_THICKNESS_LIST"},
     Card::LayersThickness, "thicknesses of the bed layers: count, then values"},
    {{"MIXING_LAYER_FORMULATION", "ACTIVE_LAYER_FORMULATION"}, Card::MixingLayerForm, "mixing layer thickness: CONSTANT or from the bed forms"},
    {{"ADAPTATION_METHOD_TOTAL"}, Card::AdaptMethodTotal, "total-load adaptation method by name"},
    {{"ADAPTATION_LENGTH_TOTAL"}, Card::AdaptLengthTotal, "total-load adaptation length [m] (-1, -2: derived from the bed and suspended lengths)"},
    {{"ADAPTATION_TIME_TOTAL"}, Card::AdaptTimeTotal, "total-load adaptation time [s], above 0"},
    {{"ADAPTATION_LENGTH_DATASET"}, Card::AdaptLengthDataset, "dataset of the adaptation length: file and path"},
    {{"ADAPTATION_METHOD_SUSPENDED"}, Card::AdaptMethodSusp, "suspended-load adaptation method by name"},
    {{"ADAPTATION_COEFF_SUSPENDED", "ADAPTATION_COEFF_METHOD_SUSP"}, Card::AdaptCoefSusp, "suspended-load adaptation coefficient method: 1 LIN, 2 ARMANINI_DISILVIO"},
    {{"ADAPTATION_METHOD_BED"}, Card::AdaptMethodBed, "bed-load adaptation method by name"},
    {{"ADAPTATION_LENGTH_BED"}, Card::AdaptLengthBed, "bed-load adaptation length [m] (negative: a multiple of the depth)"},
    {{"ADAPTATION_DEPTH_FACTOR_BED"}, Card::AdaptDepthFactorBed, "bed-load adaptation length as a multiple of the depth"},
    {{"SEDIMENT_CONCENTRATION_ITERATIONS", "SEDIMENT_TRANSPORT_ITERATIONS"}, Card::ConcIterations, "solver iterations of the concentration equation (at least 5)"},
    {{"EROSION_FRACTION_DRY_NEIGHBORS", "EROSION_TRANSFER_DRY_CELLS", "EROSION_DRY_CELLS_FACTOR"},
     Card::DryErosionFraction, "fraction of the erosion of a dry cell given to its wet neighbours, 0 to 1"},
    {{"COHESIVE_SEDIMENT", "COHESIVE_SEDIMENT_SIMPLE", "BED_CONSOLIDATION"}, Card::Cohesive, "read for older card files and ignored"},
    {{"SEDIMENT_SOURCE_CELLSTRING"}, Card::SourceCellstring, "cell string of a sediment source: file and path"},
    {{"SEDIMENT_FLUX_CELLSTRING"}, Card::FluxCellstring, "cell string of a sediment flux output: file and path"},
    {{"CUSTOM_DATASET"}, Card::CustomDataset, "grain-size percentile dataset; the path ends in the two digits of the percentile"},
};

// The number is formatted in a field of 14 characters and the blanks around it are cut, so it can
// stand directly behind a label: 0.25 with 3 decimals becomes 0.250.
std::string value_text(real v, int decimals) { return trim(fmt_f(v, 14, decimals)); }

// The layers that exist, each changed by `f`.
template <class F>
void every_layer(F&& f) {
  // Visits the records that are in the array at the time of the call. Cards that must reach all
  // sed.settings.nlay layers therefore call sed_layer_grow first.
  for (SedLayerRec& l : sed.settings.layer) f(l);
}

// A percentile dataset given for every layer.
void percentile_for_all_layers(int slot, const std::string& file, const std::string& path) {
  // The layer array is brought up to the current layer count before the loop, so that a dataset
  // card standing ahead of the other layer cards still finds records to write to.
  sed_layer_grow();
  every_layer([&](SedLayerRec& l) {
    // Slots count from 1 and the elements of pct from 0, so slot 1 is pct[0] and slot 13 is
    // pct[12]. A slot of 0 would wrap around to a huge index; sed_pct_slot_of rules that out by
    // stopping the run for an unknown percentile.
    SedPctDataset& d = l.pct[static_cast<std::size_t>(slot - 1)];
    d.file = file;
    d.path = path;
    d.given = true;
  });
}

// A Dpp_DATASET card: the percentile is in characters 2 and 3 of the name.
void percentile_card(CardFile& cards, const std::string& card) {
  // D16_DATASET gives the text 16. The digits are checked before the file and path are read, so a
  // name with a percentile that is not in the table stops the run before its value is looked at.
  const int slot = sed_pct_slot_of(cards, std::string_view(card).substr(1, 2));
  std::string file, path;
  sed_read_dataset(cards, file, path);
  // The slot is turned back into its percentile through the table, so the test does not depend on
  // where 50 stands in it. A single grain size card read later clears d50_ds again in
  // single_grain_size.
  if (kSedPercentiles[static_cast<std::size_t>(slot - 1)] == 50) sed.settings.d50_ds = true;
  percentile_for_all_layers(slot, file, path);
}

// CUSTOM_DATASET: the percentile is in the last two characters of the dataset path.
void custom_dataset_card(CardFile& cards) {
  std::string file, path;
  sed_read_dataset(cards, file, path);
  // Blanks at the end are cut only in this copy, so that the last two characters are those of the
  // path itself; the layers receive the path as it was read.
  const std::string p = rtrim(path);
  // The length has to be tested first: p.size() is unsigned, so taking 2 from a shorter length
  // would wrap around and substr would throw. A path ending in D50 passes and gives the digits 50.
  if (p.size() < 2)
    sed_bad_card(cards, "  The dataset path must end in the two digits of a percentile: " + p);
  // From here on the card behaves like a Dpp_DATASET card: the same slot lookup with its stop for
  // unknown percentiles, and the same file and path for every layer.
  percentile_for_all_layers(sed_pct_slot_of(cards, std::string_view(p).substr(p.size() - 2)), file, path);
}

// The single grain size of CONSTANT_GRAIN_SIZE, SEDIMENT_GRAIN_SIZE and TRANSPORT_GRAIN_SIZE:
// one class of that diameter, one layer.
void single_grain_size(CardFile& cards, const std::string& card) {
  // The diameter is checked before any setting changes. Both counts are then set to 1 ahead of the
  // grow calls, which make sure that class 1 and layer 1 exist when the diameter is stored. Class
  // and layer counts given by earlier cards are replaced, so a card that asks for more layers
  // takes effect only when it comes after this one.
  S& s = sed.settings;
  const real d = sed_read_units(cards, "mm", "mm");
  sed_check_diameter(cards, card, d);
  s.d50_mm = d;
  s.nsed = 1;
  s.nlay = 1;
  sed_class_grow();
  sed_layer_grow();
  s.sclass(1).diam = d;
  s.single = true;
  // A constant size replaces a D50 dataset named earlier. TRANSPORT_GRAIN_SIZE sets the flag again
  // after this call.
  s.d50_ds = false;
}

// The class diameters of a list card, ascending, with the diameter mode given.
void class_diameters(CardFile& cards, const std::string& card, Array1<real>& d) {
  // All values are checked first, then the list length becomes the class count and the records are
  // grown to it. The list is sorted in place, so the caller's array changes too: 0.5, 0.2, 1.0
  // becomes class 1 with 0.2, class 2 with 0.5 and class 3 with 1.0. Setting diam_mode replaces
  // limits given for these classes by an earlier card.
  S& s = sed.settings;
  for (real v : d) sed_check_diameter(cards, card, v);
  s.nsed = d.size();
  sed_class_grow();
  sort_index(d.size(), d);
  for (int k = 1; k <= s.nsed; ++k) {
    s.sclass(k).diam = d(k);
    s.sclass(k).diam_mode = SedDiamInput::kDiameter;
  }
  s.single = false;
}

// The fatal message of a class list with fewer values than the classes defined.
void check_class_count(CardFile& cards, int n) {
  // Compares with the class count as it stands before the card is applied, so the callers must run
  // this before they overwrite nsed; afterwards the list would be compared with itself. With 3
  // classes defined, a list of 2 is refused, while lists of 3 or 4 pass and the caller then takes
  // the length as the new count.
  if (n < sed.settings.nsed)
    diag_print_error("Number of sediment classes is defined incorrectly", "  Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
                     "  Values given: " + std::to_string(n) + ", size classes: " + std::to_string(sed.settings.nsed),
                     card_line_ref(cards));
}

// Fractions that add up to zero or less cannot be normalised: refused.
void check_fraction_sum(CardFile& cards, const Array1<real>& f) {
  // An empty list leaves the sum at 0 and is refused as well. The test is written as not larger
  // than zero, rather than as zero or less, so that a sum that is not a number is also caught.
  real sum = 0.0f;
  for (real v : f) sum += v;
  if (!(sum > 0.0f)) sed_bad_card(cards, "  The size class fractions must add up to more than 0");
}

// A word that none of a table's keywords matches leaves the setting; the user is told.
template <class Choice>
bool keyword_card(CardFile& cards, const std::string& card, std::span<const std::string_view> table, int first,
                  int nletters, Choice& setting) {
  // The position of the matching keyword is cast straight to the enum, so the order of the table
  // and the values of the enum must agree; moving an entry in one without the other would select a
  // different method. `first` is the lowest position that counts as a choice, and `nletters` the
  // number of letters compared, 0 for the whole word.
  const std::string w = sed_read_word(cards);
  const int k = sed_keyword(w, table, first, nletters);
  if (k < 0) {
    sed_word_warning(cards, card, w);
    return false;
  }
  setting = static_cast<Choice>(k);
  return true;
}

// The keyword of the first two letters SO or WU; 0 for any other word.
int soulsby_or_wu(const std::string& w) {
  // A word shorter than two letters, or an empty one, is simply unequal here, because compare
  // takes at most the characters that exist. Letter case counts.
  if (w.compare(0, 2, "SO") == 0) return 1;
  if (w.compare(0, 2, "WU") == 0) return 2;
  return 0;
}

// Applies one card that needs its own code. `which` selects the case, while `card` is the name as
// the user wrote it, possibly one of several for the same case, and serves the messages. Several
// cases also switch a method or flag along with the value, so the order of related cards in the
// file decides which of them holds in the end.
void special_card(CardFile& cards, const std::string& card, Card which) {
  S& s = sed.settings;
  switch (which) {
    case Card::Ignored:
      break;
    case Card::Formulation: {
      const std::string w = sed_read_word(cards);
      // The search starts at position 1 and compares three letters, so a word only has to agree
      // with a keyword in those.
      int k = sed_keyword(w, kSedModelNames, 1, 3);
      if (k < 0) {
        sed_word_warning(cards, card, w);
        // An unknown word continues with the model already set. That number is none of the two
        // extra words, so the capacity formula stays as it is and the last line of the case stores
        // the same model again.
        k = static_cast<int>(s.model);
      }
      // The words past EXNER name the Exner formulation with a capacity formula. The word LUND_KEMO
      // selects the VAN_RIJN formula, not LUND-KEMO: this is as intended.
      constexpr int kWordWatanabe = 4, kWordLundKemo = 5;
      if (k == static_cast<int>(SedModel::kAdvectionDiffusion))
        diag_print_error("A-D model is currently not supported in the inline model", card_line_ref(cards));
      if (k == kWordWatanabe) s.capform = SedCapForm::kWatanabe;
      if (k == kWordLundKemo) s.capform = SedCapForm::kVanRijn;
      // Positions 4 and 5 lie past the last model and are brought down to kExner, so WATANABE ends
      // as the Exner model with the Watanabe capacity formula. The real model positions pass
      // through unchanged.
      s.model = static_cast<SedModel>(std::min(k, static_cast<int>(SedModel::kExner)));
      break;
    }
    case Card::Hardbottom:
      sed_read_dataset(cards, s.hard_file, s.hard_path);
      // The file and path are stored in either case; the flag alone tells whether there is a hard
      // bottom. It is set anew by each such card, so a later card with the path NONE turns off
      // what an earlier one turned on.
      s.hardbottom = !s.hard_path.starts_with("NONE");
      break;
    case Card::MorphAccel: {
      const real f = sed_read_real(cards);
      // Only 0 and values from 1 upward are meant to pass. The small margins allow for rounding of
      // a number written as 0 or 1: 0.9999995 is taken as it is, while 0.5 is refused.
      if (f < 0.0f || (f > 1e-6f && f < 0.999999f))
        diag_print_error("Invalid value for morphologic acceleration factor", "  Must be larger than 1.0 or equal to 0.0",
                         "  Value: " + value_text(f, 3), card_line_ref(cards));
      // A factor above 30 is reported but kept: 50 gives the warning and is stored as 50.
      if (f > 30.0f)
        diag_print_warning("Morphologic acceleration factor set above", "   the recommended upper limit of 30");
      s.morfac = std::max(f, 0.0f);
      break;
    }
    case Card::TransportFormula:
      keyword_card(cards, card, kSedCapformNames, 1, 2, s.capform);
      break;
    case Card::Porosity: {
      const real p = sed_read_real(cards);
      // The solid fraction 1 - p divides the bed change: a bed of pores only has none.
      card_check_range(cards, card, p, CardRange{0.0f, 1.0f, false, true});
      // The two limits only give advice and the value is stored unchanged: 0.25 and 0.5 each bring
      // a warning, 0.4 brings none. The hard limits are those checked above, where 0 is accepted
      // and 1 is not.
      if (p < 0.3f)
        diag_print_warning("Extremely low sediment porosity specified", "  Porosity: " + value_text(p, 3),
                           "  Consider using a larger value", "  Note: The sediment porosity is not a calibration parameter");
      else if (p > 0.46f)
        diag_print_warning("Extremely high sediment porosity specified", "  Porosity: " + value_text(p, 3),
                           "  Note: The sediment porosity is not a calibration parameter");
      s.poros = p;
      break;
    }
    case Card::Corey: {
      const real c = sed_read_real(cards);
      if (c < 0.3f)
        diag_print_warning("Relatively small Corey shape factor specified", "  Corey Shape Factor: " + value_text(c, 3));
      if (c > 1.0f) diag_print_warning("Corey shape factor cannot be greater than 1.0", "  Setting to 1.0");
      // The messages and the limits do not coincide at the lower end: 0.2 is reported as small but
      // kept, 0.05 is reported and raised to 0.1. At the upper end 1.2 is reported and becomes
      // 1.0.
      s.corey = std::clamp(c, 0.1f, 1.0f);
      break;
    }
    case Card::TotalLoadCorr: {
      real c = sed_read_real(cards);
      // Values outside are brought to the nearest limit instead of stopping the run: 1.5 becomes
      // 1.0, while 0.005, zero and negative numbers become 0.01.
      if (c > 1.0f) {
        diag_print_warning("Total-load correction factor set larger than 1.0", "  Limiting to 1.0");
        c = 1.0f;
      }
      if (c < 0.01f) {
        diag_print_warning("Total-load correction factor set to unrealistically ", "  small value lower than 0.01",
                           "  Limiting to 0.01");
        c = 0.01f;
      }
      s.totcorr = c;
      // A constant factor goes with the constant profile. CONCENTRATION_PROFILE writes the same
      // setting, so the later of the two cards decides which profile is used.
      s.profile = SedProfile::kConstant;
      break;
    }
    case Card::Profile: {
      const std::string w = sed_read_word(cards);
      int k = sed_keyword(w, kSedProfileNames, 1, 3);
      if (k < 0) {
        sed_word_warning(cards, card, w, "  Using EXPONENTIAL");
        // Here an unknown word does not keep the previous setting as in most word cards; it
        // selects the exponential profile, and the warning says so.
        k = static_cast<int>(SedProfileKeyword::kExponential);
      }
      // LUND-KEMO runs the exponential profile and VAN_RIJN the Rouse profile.
      s.profile_kw = static_cast<SedProfileKeyword>(k);
      // Two settings are kept: profile_kw remembers the word the user chose and profile the form
      // that is used, since four keywords share two forms. A keyword added to the table would fall
      // to Rouse unless it is named in this test.
      s.profile = (s.profile_kw == SedProfileKeyword::kExponential || s.profile_kw == SedProfileKeyword::kLundKemo)
                      ? SedProfile::kExponential
                      : SedProfile::kRouse;
      break;
    }
    case Card::ReposeAngle: {
      const real a = sed_read_units(cards, "deg", "deg");
      // A slope angle from flat (excluded: every slope would avalanche) to vertical.
      card_check_range(cards, card, a, CardRange{0.0f, 90.0f, true}, "deg");
      s.repose_angle = a;
      // The angle also decides whether avalanching is on. At 90 degrees, with a small margin for
      // rounding, it is turned off, because no slope can be steeper. An angle such as 32 turns it
      // on, and one of 5 or less, such as 3, gives a warning and leaves the flag alone.
      // USE_AVALANCHING sets the same flag, so the later card wins.
      if (a + 1e-5f >= 90.0f) s.aval_on = false;
      else if (a > 5.0f) s.aval_on = true;
      else diag_print_warning("Small input avalanching bed-slope angle:", "Repose angle: " + value_text(a, 2));
      break;
    }
    case Card::SlopeCoef:
      s.bedslope_coef = sed_read_real(cards);
      card_check_range(cards, card, s.bedslope_coef, kCardNonNegative);
      // A coefficient this small leaves next to no slope effect, so the term is switched off: 0 or
      // 0.00005 does this, while 0.1 leaves the switch as it was.
      if (s.bedslope_coef < 1e-4f) s.bedslope_on = false;
      break;
    case Card::BedslopeForm: {
      const std::string w = sed_read_word(cards);
      if (w.compare(0, 3, "DEY") == 0)
        s.bedslope_form = SedBedSlope::kDey;
      else if (w.compare(0, 2, "BA") == 0)
        s.bedslope_form = SedBedSlope::kBailard;
      else if (w.compare(0, 2, "WU") == 0)
        s.bedslope_form = SedBedSlope::kWu;
      else sed_word_warning(cards, card, w);
      break;
    }
    case Card::FallFormula: {
      const std::string w = sed_read_word(cards);
      const int m = soulsby_or_wu(w);
      if (m == 0) sed_word_warning(cards, card, w);
      else
        for (SedClassRec& c : s.sclass) c.fall_method = m == 1 ? SedFallMethod::kSoulsby : SedFallMethod::kWuWang;
      break;
    }
    case Card::FallVelocity: {
      const real w = sed_read_units(cards, "m/s", "m/s");
      card_check_range(cards, card, w, kCardPositive, "m/s");
      // One value cannot serve several classes, so the count is tested before it is set to 1.
      // Setting it ahead of sed_class_grow makes sure class 1 exists even when no other class card
      // came first.
      if (s.nsed > 1)
        diag_print_error("Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes", card_line_ref(cards));
      s.nlay = 1;
      s.nsed = 1;
      sed_class_grow();
      s.sclass(1).fall_vel = w;
      s.sclass(1).fall_method = SedFallMethod::kValue;
      break;
    }
    case Card::FallVelocities: {
      const Array1<real> w = sed_read_list(cards);
      for (real x : w) card_check_range(cards, card, x, kCardPositive);
      // The length of the list becomes the class count, and value k belongs to class k in the
      // order written; unlike the diameters, this list is not sorted.
      s.nsed = w.size();
      sed_class_grow();
      for (int k = 1; k <= s.nsed; ++k) {
        s.sclass(k).fall_vel = w(k);
        s.sclass(k).fall_method = SedFallMethod::kValue;
      }
      break;
    }
    case Card::InflowBc: {
      const std::string w = sed_read_word(cards);
      if (w == "CLEAR_WATER") {
        // Clear water has no rule of its own: it is the capacity rule with a factor of 0.
        // SEDIMENT_INFLOW_LOADING_FACTOR sets the same factor, so that card coming later replaces
        // the 0 and sediment enters again.
        s.inflow_bc = SedInflowRule::kCapacity;
        s.inflow_factor = 0.0f;
      } else if (w == "INFLOW_RATE") {
        s.inflow_bc = SedInflowRule::kRate;
      } else if (w == "CAPACITY") {
        s.inflow_bc = SedInflowRule::kCapacity;
      } else {
        sed_word_warning(cards, card, w);
      }
      break;
    }
    case Card::MorphDuringRamp: {
      sed_need_value(cards);
      int status = 0;
      card_read_on_off(cards, s.morph_ramp, status);
      // Without bed change during the ramp, the bed starts to change when the ramp ends.
      if (status == 0 && !s.morph_ramp) s.morph_start = run.rampdur;
      break;
    }
    case Card::HidingFormula: {
      const std::string w = sed_read_word(cards);
      if (w.compare(0, 2, "EG") == 0)
        s.hidexp = SedHiding::kEgiazaroff;
      else if (w.compare(0, 2, "PA") == 0)
        s.hidexp = SedHiding::kParker;
      else if (w.compare(0, 2, "WU") == 0)
        s.hidexp = SedHiding::kWu;
      else {
        diag_print_warning("Invalid Sediment Hiding and Exposure Formula: " + w);
        // An unknown word turns the correction off instead of keeping the formula set before,
        // which is why the common warning about the previous value is not used.
        s.hidexp = SedHiding::kNone;
      }
      break;
    }
    case Card::ClassBlock:
      sed_class_block(cards);
      break;
    case Card::LayerBlock:
      sed_layer_block(cards);
      break;
    case Card::ConstantGrainSize:
      single_grain_size(cards, card);
      // CONSTANT_GRAIN_SIZE differs from SEDIMENT_GRAIN_SIZE only in these two flags; class, layer
      // and diameter are set in the same way.
      s.d50_const = true;
      s.d50_fromds = false;
      break;
    case Card::SedimentGrainSize:
      single_grain_size(cards, card);
      break;
    case Card::TransportGrainSize:
      single_grain_size(cards, card);
      // Must come after single_grain_size, which clears d50_ds. Setting it first would leave the
      // flag off.
      s.d50_ds = true;
      s.d50_transport = true;
      s.d50_fromds = false;
      break;
    case Card::CompositionInput: {
      const std::string w = sed_read_word(cards);
      // Layer 1 carries the mode for the rest of the case, so it must exist before the word is
      // looked up.
      sed_layer_grow();
      const int k = sed_keyword(w, kSedCompNames, 1, 3);
      if (k > 0)
        s.layer(1).comp_mode = static_cast<SedCompInput>(k);
      else sed_word_warning(cards, card, w);
      // The mode is read back from layer 1 rather than taken from the word. After an unknown word,
      // the mode layer 1 already had is therefore spread to the other layers, and all of them are
      // still marked as given.
      const SedCompInput mode = s.layer(1).comp_mode;
      every_layer([&](SedLayerRec& l) {
        l.comp_mode = mode;
        l.given = true;
      });
      s.single = false;
      break;
    }
    case Card::FractionsDataset: {
      std::string file, path;
      sed_read_file_path(cards, file, path);
      sed_layer_grow();
      every_layer([&](SedLayerRec& l) {
        l.frac_file = file;
        l.frac_path = path;
        // Naming the dataset also selects it as the source of the composition. Composition mode,
        // standard deviation and class fraction cards write the same comp_mode, so the last one
        // read decides for the layers present.
        l.comp_mode = SedCompInput::kFractionsDataset;
        l.given = true;
      });
      s.single = false;
      break;
    }
    case Card::StandardDeviation: {
      // The value is limited without a message: 1.0 becomes 1.1 and 12 becomes 10. A geometric
      // standard deviation of 1 would mean no spread at all. clamp returns a reference to one of
      // its temporary arguments, so sd must stay a value and not become a reference.
      const real sd = std::clamp(sed_read_units(cards, "mm", "mm"), 1.1f, 10.0f);
      sed_layer_grow();
      every_layer([&](SedLayerRec& l) {
        l.sigma = sd;
        l.comp_mode = SedCompInput::kD50Sigma;
        l.given = true;
      });
      break;
    }
    case Card::ClassNumber:
      // Zero and negative counts become 1. The number is what check_class_count compares a later
      // list of diameters or fractions with.
      s.nsed = std::max(sed_read_int(cards), 1);
      break;
    // This list is not held against the number of classes defined before, so it may lower that
    // number as well as raise it; SEDIMENT_SIZE_CLASS_DIAMETERS refuses a shorter list.
    case Card::GrainSizes: {
      Array1<real> d = sed_read_list(cards);
      class_diameters(cards, card, d);
      break;
    }
    case Card::ClassDiameters: {
      Array1<real> d = sed_read_list(cards);
      check_class_count(cards, d.size());
      class_diameters(cards, card, d);
      break;
    }
    case Card::ClassLimits: {
      Array1<real> d = sed_read_list(cards);
      if (d.size() < 2)
        sed_bad_card(cards, "  At least two class limits are needed, found " + std::to_string(d.size()));
      for (real v : d) sed_check_diameter(cards, card, v);
      // Neighbouring classes share a limit, so n limits make n - 1 classes: 0.1, 0.2, 0.4 gives
      // class 1 from 0.1 to 0.2 and class 2 from 0.2 to 0.4. With fewer than two limits there
      // would be no class, hence the check above. The sort makes sure the lower limit is not above
      // the upper one, and d(k + 1) ends exactly at the last value.
      s.nsed = d.size() - 1;
      sed_class_grow();
      sort_index(d.size(), d);
      for (int k = 1; k <= s.nsed; ++k) {
        s.sclass(k).diam_lo = d(k);
        s.sclass(k).diam_hi = d(k + 1);
        s.sclass(k).diam_mode = SedDiamInput::kLimits;
      }
      s.single = false;
      break;
    }
    case Card::ClassFractions: {
      const Array1<real> f = sed_read_list(cards);
      // The three checks run before anything is stored: no negative value, no fewer values than
      // classes, and a sum above 0. The sum need not be 1: 20, 30 and 50 pass and are stored as
      // written.
      for (real x : f) card_check_range(cards, card, x, kCardNonNegative);
      check_class_count(cards, f.size());
      check_fraction_sum(cards, f);
      s.nsed = f.size();
      sed_layer_grow();
      // Every layer is marked as given by class fractions, so every layer takes them.
      every_layer([&](SedLayerRec& l) {
        l.frac = f;
        l.comp_mode = SedCompInput::kSizeClassFractions;
        l.given = true;
      });
      break;
    }
    case Card::ThicknessInput: {
      const std::string w = sed_read_word(cards);
      // Position 0 is a real choice in this table, so the search starts there and failure has to
      // be tested as below 0. With 0 letters the whole word must match.
      const int k = sed_keyword(w, kSedThickNames, 0, 0);
      if (k < 0) {
        sed_word_warning(cards, card, w);
        break;
      }
      every_layer([&](SedLayerRec& l) { l.thick_mode = static_cast<SedThickInput>(k); });
      s.single = false;
      break;
    }
    case Card::ThicknessDataset: {
      std::string file, path;
      sed_read_file_path(cards, file, path);
      sed_layer_grow();
      every_layer([&](SedLayerRec& l) {
        l.thick_file = file;
        l.thick_path = path;
        l.thick_mode = SedThickInput::kLayerDataset;
      });
      s.single = false;
      break;
    }
    case Card::LayersMaxNumber: {
      const int n = sed_read_int(cards);
      if (n < 1) sed_bad_card(cards, "  The number of bed layers must be at least 1: " + std::to_string(n));
      // nlay is the number of layer records and is followed by growing the array.
      // BED_LAYERS_NUMBER sets nlay_in instead, the number of layers given by the user, which may
      // be 0 and creates no records.
      s.nlay = n;
      sed_layer_grow();
      break;
    }
    case Card::LayersNumber: {
      const int n = sed_read_int(cards);
      if (n < 0) sed_bad_card(cards, "  The number of bed layers must not be negative: " + std::to_string(n));
      s.nlay_in = n;
      break;
    }
    case Card::LayersConstThickness: {
      const real t = sed_read_real(cards);
      card_check_range(cards, card, t, kCardPositive);
      sed_layer_grow();
      every_layer([&](SedLayerRec& l) {
        l.thick = t;
        l.thick_mode = SedThickInput::kConstant;
      });
      break;
    }
    case Card::LayersThickness: {
      const Array1<real> t = sed_read_list(cards);
      for (real x : t) card_check_range(cards, card, x, kCardPositive);
      const int n = t.size();
      if (n < 1) sed_bad_card(cards, "  At least one layer thickness is needed");
      s.nlay_in = n;
      // The layer count is raised when the list is longer but never lowered by a shorter one. With
      // 5 layers and the 3 values 0.1, 0.2, 0.5, layers 4 and 5 take 0.5; with 4 layers and 6
      // values the count becomes 6, and the array is grown before the loop reaches layer 6.
      s.nlay = std::max(n, s.nlay);
      sed_layer_grow();
      // Layers below the last one given take its thickness.
      for (int j = 1; j <= s.nlay; ++j) {
        s.layer(j).thick = t(std::min(j, n));
        s.layer(j).thick_mode = SedThickInput::kConstant;
      }
      break;
    }
    case Card::MixingLayerForm:
      // Any word that does not begin with CON selects the thickness from the bed forms, without a
      // warning. A constant thickness card sets the same flag to true, so the later card decides.
      s.mixlay_const = sed_read_word(cards).compare(0, 3, "CON") == 0;
      break;
    case Card::AdaptMethodTotal:
      keyword_card(cards, card, kSedAdaptTotNames, 1, 0, s.adapt_tot);
      break;
    case Card::AdaptLengthTotal: {
      // -1 and -2 select the lengths derived from the bed-load and suspended-load lengths.
      const real l = sed_read_units(cards, "m", "m");
      s.alen_tot = l;
      // Values from about -1.1 to -0.9 count as -1 and those below -1.9 as -2, so that rounding
      // does not matter. Anything else is a constant length of at least 0.1 m: 0.05 becomes 0.1.
      // For the two selectors alen_tot keeps the negative number, so it is a length only in the
      // constant mode.
      if (std::fabs(1.0f + l) < 0.1f) {
        s.adapt_tot = SedAdaptTotal::kMaxBedSuspLength;
      } else if (l < -1.9f) {
        s.adapt_tot = SedAdaptTotal::kWghtAvgBedSuspLength;
      } else {
        if (l < 0.1f) s.alen_tot = 0.1f;
        s.adapt_tot = SedAdaptTotal::kConstantLength;
      }
      break;
    }
    case Card::AdaptTimeTotal: {
      const real t = sed_read_units(cards, "s", "s");
      // The check comes before the store and the change of method. Giving a time also selects the
      // constant-time method, so it replaces a method chosen by an earlier length or method card.
      sed_require_positive(cards, t);
      s.atime_tot = t;
      s.adapt_tot = SedAdaptTotal::kConstantTime;
      break;
    }
    case Card::AdaptLengthDataset:
      // Stores only where the dataset is; the adaptation method is left as it is and has to be
      // chosen by another card.
      sed_read_file_path(cards, s.alen_file, s.alen_path);
      break;
    case Card::AdaptMethodSusp:
      keyword_card(cards, card, kSedAdaptSuspNames, 1, 0, s.adapt_susp);
      break;
    case Card::AdaptCoefSusp: {
      const int i = sed_read_int(cards);
      // The numbers 1 and 2 are those of the card and are translated one by one rather than cast.
      // The result goes to the same setting as ADAPTATION_METHOD_SUSPENDED, so the later card
      // wins.
      if (i == 2)
        s.adapt_susp = SedAdaptSusp::kArmaniniDiSilvio;
      else if (i == 1)
        s.adapt_susp = SedAdaptSusp::kLin;
      else sed_word_warning(cards, card, std::to_string(i));
      break;
    }
    case Card::AdaptMethodBed:
      keyword_card(cards, card, kSedAdaptBedNames, 1, 0, s.adapt_bed);
      break;
    case Card::AdaptLengthBed: {
      // A negative length is a multiple of the water depth.
      const real l = sed_read_units(cards, "m", "m");
      // Zero is neither a length nor a multiple of the depth, so it is handed to the check that
      // stops the run. Negative values must not go there, since they have a meaning of their own.
      if (l == 0.0f) sed_require_positive(cards, l);
      // A positive value is also taken as a multiple when the depth-dependent method is already
      // selected, so the place of ADAPTATION_METHOD_BED in the file matters. For example, -5 gives
      // a factor of 5; 20 gives a factor of 20 under that method and otherwise a constant length
      // of 20 m. The factor is at least 0.1.
      if (l < 0.0f || s.adapt_bed == SedAdaptBed::kDepthDependant) {
        s.alen_bed = std::fabs(l);
        s.adapt_bed = SedAdaptBed::kDepthDependant;
        s.adepth_bed = std::max(std::fabs(l), 0.1f);
      } else {
        s.alen_bed = l;
        s.adapt_bed = SedAdaptBed::kConstantLength;
      }
      break;
    }
    case Card::AdaptDepthFactorBed:
      // The sign is dropped and the factor is kept at 0.1 or more, so -5 and 5 mean the same and 0
      // becomes 0.1.
      s.adepth_bed = std::max(std::fabs(sed_read_real(cards)), 0.1f);
      s.adapt_bed = SedAdaptBed::kDepthDependant;
      break;
    case Card::ConcIterations: {
      // Equation 4 of the common solve is the sediment equation; the marker keeps the card value
      // from the solver's defaults.
      const int n = std::max(sed_read_int(cards), 5);
      solv.maxit(4) = n;
      solv.maxit0(4) = n;
      break;
    }
    case Card::DryErosionFraction:
      s.dryero_frac = sed_read_real(cards);
      card_check_range(cards, card, s.dryero_frac, CardRange{0.0f, 1.0f});
      // The fraction also works as the switch: 0.5 turns dry-cell erosion on and 0 turns it off.
      // EROSION_DRY_CELLS sets the same flag, so the later card decides.
      s.dryero_on = s.dryero_frac > 1e-4f;
      break;
    case Card::Cohesive:
      // Read for older card files; cohesive sediment is not modelled.
      sed_read_int(cards);
      break;
    case Card::SourceCellstring:
    case Card::FluxCellstring: {
      const bool src = which == Card::SourceCellstring;
      std::string file, path;
      sed_read_file_path(cards, file, path);
      // References to the path list and the counter of the chosen kind let one piece of code serve
      // both cards. The two belong together: a list changed without its counter would put the next
      // path in the wrong place.
      Array1<std::string>& paths = src ? s.src_paths : s.flux_paths;
      int& n = src ? s.nsrc : s.nflux;
      // Each card adds one path: with 2 paths stored, a list of 3 is made, the first 2 are copied
      // and the new one goes to position 3. The counter is raised only afterwards, because the old
      // count is needed for the copy and the new position.
      Array1<std::string> grown(n + 1);
      for (int k = 1; k <= n && k <= paths.size(); ++k) grown(k) = paths(k);
      grown(n + 1) = path;
      paths.swap(grown);
      ++n;
      (src ? s.src_file : s.flux_file) = file;
      break;
    }
    case Card::CustomDataset:
      custom_dataset_card(cards);
      break;
  }
}

}  // namespace

// Covers only the settings of kPlainCards; those set by special cards alone are not touched here.
// Calling it after cards were read would replace their values with the defaults.
void sed_card_defaults() { card_rows_default(kPlainCards, sed.settings); }

// Works from the plain table and the current settings, so the text follows the values after all
// cards are read, while before that it shows whatever is set so far.
std::string sed_card_summary(std::string_view card) { return card_rows_summary<kPlainCards>(card, sed.settings); }

std::vector<CardDoc> sed_card_reference() {
  std::vector<CardDoc> d = card_reference(kPlainCards, kSpecialCards);
  // The percentile cards stand in neither table, since sed_cards recognises them by the form of
  // their name, so their entry is added by hand with pp in place of the digits.
  d.push_back({{"Dpp_DATASET"}, {}, {}, {}, "dataset of the grain size of percentile pp (05 to 95)"});
  return d;
}

std::vector<std::string> sed_percentile_cards() {
  std::vector<std::string> n;
  // The percentile always takes two digits, so 5 gives D05_DATASET and 50 gives D50_DATASET.
  // sed_cards expects the text _DATASET right after three characters and percentile_card reads
  // characters 2 and 3, so D5_DATASET would not be recognised.
  for (int p : kSedPercentiles) n.push_back("D" + std::string(p < 10 ? "0" : "") + std::to_string(p) + "_DATASET");
  return n;
}

// Returns the position of the first keyword that matches, counted from 0 in the whole table even
// when the search starts later, or -1. Callers cast the position to an enum, so it must not be
// made relative to `first`. When two keywords agree in the letters compared, the earlier one wins.
int sed_keyword(std::string_view word, std::span<const std::string_view> table, int first, int nletters) {
  for (int k = first; k < static_cast<int>(table.size()); ++k) {
    const std::string_view key = table[static_cast<std::size_t>(k)];
    // An empty entry holds a position without a name. It is passed over so that a blank word does
    // not select it, and the entries behind it keep their numbers.
    if (key.empty()) continue;
    if (nletters == 0) {
      if (rtrim(word) == key) return k;
    } else {
      const std::size_t n = static_cast<std::size_t>(nletters);
      // Both texts are brought to the same length, so a short word is compared with blanks in the
      // missing places. With 3 letters, WU matches the keyword WU but a word beginning with WUX
      // does not.
      if (pad(word, n) == pad(key, n)) return k;
    }
  }
  return -1;
}

// Entry point for one card line. `found` is true when the name belongs to the sediment cards, even
// if its value was refused with a warning, and false only when neither the tables nor the
// percentile form fits; in that case nothing is read and no setting changes.
void sed_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name);
  if (const auto ref = card_find<kPlainCards, kSpecialCards>(card)) {
    // A row found in the plain table carries all that is needed to read and check its value.
    // Otherwise the entry is a special one and only its case number is passed on.
    if (ref.plain) card_row_read(cards, *ref.plain, card, sed.settings, kSedReaders);
    else special_card(cards, card, ref.special->card);
    return;
  }
  // A percentile dataset card (D16_DATASET, D50_DATASET, ...).
  if (card.size() >= 11 && card.compare(3, 8, "_DATASET") == 0) {
    percentile_card(cards, card);
    return;
  }
  found = false;
}

}  // namespace tav
