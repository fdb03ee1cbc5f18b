// The sediment cards and blocks in runs of tav on the bundled 10 x 5 basin: every card name is
// taken, warnings let the run go on, bad values stop it, and the blocks end where they should.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/flow_card_deck.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::RunResult;

// Runs the basin for one time step with the given cards in front of END_PARAMETERS (or, with
// `tail`, after the whole deck without END_PARAMETERS). An empty "bed.h5" stands for the dataset
// files, which the cards only look for.
RunResult run_basin(const std::string& cards, bool tail = false) {
  // Each call works in its own directory, so the edited deck and whatever the run writes there
  // never reach the bundled example or another case. The directory is local to this function; a
  // caller gets only the exit status and the captured output, not the files.
  tavtest::TempDir dir;
  // The contents of the example directory are copied, subdirectories included, because the run
  // starts in the copy and finds the deck and its input files by relative name.
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/basin", dir.path(),
                        std::filesystem::copy_options::recursive);
  dir.write("bed.h5", "");
  std::string deck = tavtest::read_file(dir.file("basin.tacards"));
  const std::size_t at = deck.find("DURATION_RUN");
  // Replaces the text from the card name up to, but not including, its line end, whatever value
  // the deck held. The bundled deck must contain this card: if it did not, `at` would be npos and
  // replace would throw std::out_of_range.
  deck.replace(at, deck.find('\n', at) - at, "DURATION_RUN 60.0 sec");
  // With `tail` the end card and all that follows it are cut, so `cards` is the last text of the
  // file, which lets a case end the file inside a block. Otherwise the cards go directly before
  // END_PARAMETERS and after the deck's own cards; they must end in a line feed, or END_PARAMETERS
  // would be joined to the last of them.
  if (tail) deck.replace(deck.find("END_PARAMETERS"), std::string::npos, cards);
  else deck.insert(deck.find("END_PARAMETERS"), cards);
  // Written under the name of the copied deck, since that is the name the run is given below.
  dir.write("basin.tacards", deck);
  return tavtest::run_tav("basin.tacards", dir.path().string());
}

// Splits the captured output and looks for the message in it line by line, so a message of several
// lines is given as one string per line, without line feeds.
bool has(const RunResult& r, const std::vector<std::string>& lines) {
  return flowtest::has_lines(tavtest::split_lines(r.output), lines);
}

// Every card name and spelling of the sediment cards and of both blocks. Cards that would
// conflict (a fall velocity after several classes, a block for a layer already given) come in
// an order that keeps the deck valid.
const char* const kAllCards = R"(CALC_SEDIMENT_TRANSPORT OFF
SED_TRAN_FORMULATION NET
SED_TRANS_FORMULATION EXNER
SED_TRAN_CALC_INTERVAL 60
MORPH_UPDATE_INTERVAL 60
HARDBOTTOM_DATASET bed.h5 Bed/Hard
BED_LOAD_SCALE_FACTOR 1
SUSP_LOAD_SCALE_FACTOR 1
A_COEFFICIENT_WATANABE 0.5
MORPH_ACCEL_FACTOR 1
NET_TRANSPORT_CAPACITY LUND-KEMO
TRANSPORT_FORMULA VAN_RIJN
CONCENTRATION_CAPACITY_MAX 200
CONCENTRATION_CAPACITY_MAX_TOTAL 200
CAPACITY_MAX_TOTAL 200
SEDIMENT_DENSITY 2650 kg/m^3
SEDIMENT_POROSITY 0.4
SEDIMENT_COREY_SHAPE_FACTOR 0.7
TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.3
TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 0.3
CONCENTRATION_PROFILE EXPONENTIAL
USE_AVALANCHING ON
REPOSE_ANGLE 32
AVALANCHE_CRITICAL_BEDSLOPE 32 deg
AVALANCHE_MAXIMUM_ITERATIONS 100
AVALANCHE_MAX_ITERATIONS 100
AVALANCHING_MAX_ITERATIONS 100
AVALANCHE_RELAX 0.1
AVALANCHE_RELAX_COEF 0.1
AVALANCHE_RELAX_COEFFICIENT 0.1
AVALANCHE_RELAXATION_COEFFICIENT 0.1
SLOPE_COEFFICIENT 0.1
BEDSLOPE_COEFFICIENT 0.1
BEDSLOPE_DIFFUSION_COEF 0.1
BEDSLOPE_DIFFUSION_COEFFICIENT 0.1
BEDSLOPE_TRANSPORT_FORMULATION DEY
BEDSLOPE_CAPACITY_FORMULATION BAILARD
BEDSLOPE_BEDLOAD_COEFFICIENT 1.6
BEDSLOPE_SUSPENDED_COEFFICIENT 0.02
SEDIMENT_FALL_VELOCITY 0.02 m/s
SEDIMENT_FALL_VELOCITY_FORMULA SOULSBY
SEDIMENT_FALL_VEL_FORM WU
FALL_VELOCITY_FORMULA SOULSBY
SEDIMENT_FALL_VELOCITIES 1 0.02
SCHMIDT_NUMBER 1
SEDIMENT_CONSTANT_MIX_COEFF 0
SEDIMENT_CONSTANT_MIX_COEFFICIENT 0
BEDLOAD_DISPERSION_PARAMETER 0
SEDIMENT_INFLOW_BC CAPACITY
SEDIMENT_INFLOW_TRANSPORT_RATE 0
SEDIMENT_INFLOW_LOADING_FACTOR 1
WAVE_INDUCED_SED_TRANS OFF
WAVE-INDUCED_SED_TRANS OFF
ONSHORE_SED_TRANS_SCALE_FACTOR 1
OFFSHORE_SED_TRANS_SCALE_FACTOR 1
ROLLER_SED_TRANS_SCALE_FACTOR 1
UNDERTOW_SED_TRANS_SCALE_FACTOR 1
WAVE_ASYM_SED_TRANS_SCALE_FACTOR 1
CALC_MORPH_DURING_RAMP ON
MORPH_DURING_RAMP_CALC ON
MORPH_START_TIME 0
BED_CHANGE_START_TIME 0 hours
CALC_BED_COMPOSITION ON
BED_COMPOSITION_CALC ON
BED_COMPOSITION_START_TIME 0
BED_COMP_START_TIME 0
GLOBAL_SEDIMENT_BUDGET OFF
GLOBAL_SEDIMENT_BALANCE OFF
HIDING_EXPOSURE_FORMULA EGIAZAROFF
HIDING_EXPOSURE_FORMULATION WU
HIDING_EXPOSURE_COEFFICIENT 1
HIDING_EXPOSURE_COEFF 1
HIDING_EXPOSURE_COEF 1
HIDING_EXPOSURE_MINIMUM 0.01
HIDING_EXPOSURE_CORRECTION_MINIMUM 0.01
HID_EXP_COR_MIN 0.01
HIDING_EXPOSURE_MAXIMUM 100
HIDING_EXPOSURE_CORRECTION_MAXIMUM 100
HID_EXP_COR_MAX 100
CONSTANT_GRAIN_SIZE 0.2 mm
SEDIMENT_GRAIN_SIZE 0.2
TRANSPORT_GRAIN_SIZE 0.2
SEDIMENT_SIZE_CLASS_NUMBER 1
MULTIPLE_GRAIN_SIZES 2 0.1 0.2
SEDIMENT_SIZE_CLASS_DIAMETERS 3 0.1 0.2 0.4
SEDIMENT_SIZE_CLASS_LIMITS 4 0.07 0.14 0.28 0.56
SEDIMENT_SIZE_CLASS_BEGIN
  NAME "very fine"
  DIAMETER 0.1
  CHARACTERISTIC_DIAMETER 0.1 mm
  DIAMETER_LIMITS 0.07 0.14
  DIAMETER_BOUNDS 0.07 0.14
  COREY_SHAPE_FACTOR 0.7
  SHAPE_FACTOR 0.7
  SHAPE 0.7
  FALL_VELOCITY SOULSBY
SEDIMENT_SIZE_CLASS_END
SEDIMENT_SIZE_CLASS_BEGIN
  DIAMETER 0.2
  FALL_VELOCITY_FORMULA WU
  SHIELDS_PARAMETER 0.05
  SHIELDS 0.05
  CRITICAL_SHIELDS 0.05
  CRITICAL_SHIELDS_PARAMETER 0.05
  CRITICAL_SHEAR_FORMULA SOULSBY
  CRITICAL_STRESS_FORMULA WU
END
SEDIMENT_SIZE_CLASS_BEGIN
  DIAMETER 0.4
  CRITICAL_SHEAR_STRESS 0.2 Pa
  CRITICAL_STRESS WU
  CRITICAL_SHEAR SOULSBY
  FALL_VELOCITY 0.05
SEDIMENT_SIZE_CLASS_END
BED_LAYER_BEGIN
  BED_LAYER_NUMBER 1
  LAYER_NUMBER 1
  BED_LAYER_ID 1
  LAYER 1
  LAYER_ID 1
  INITIAL_THICKNESS_VALUE 0.1
  INITIAL_THICKNESS 0.1 m
  THICKNESS_VALUE 0.1
  THICKNESS 0.1
  THICKNESS_CONSTANT 0.1
  INITIAL_THICKNESS_DATASET bed.h5 Bed/Thick
  THICKNESS_DATASET bed.h5 Bed/Thick
  BED_COMPOSITION_INPUT SIZE_CLASS_FRACTIONS
  COMPOSITION_INPUT SIZE_CLASS_FRACTIONS
  COMPOSITION SIZE_CLASS_FRACTIONS
  SEDIMENT_STANDARD_DEVIATION 1.5
  GEOMETRIC_STANDARD_DEVIATION 1.5
  GEO_STD_DEV 1.5
  STANDARD_DEVIATION 1.5
  SIGMA 1.5
  SEDIMENT_SIZE_CLASS_FRACTIONS 6 1 1 1 1 1 1
  SIZE_CLASS_FRACTIONS 6 1 1 1 1 1 1
  FRACTIONS 6 1 1 1 1 1 1
BED_LAYER_END
BED_LAYER_BEGIN
  FRACTIONS_DATASET bed.h5 Bed/Frac
  SEDIMENT_FRACTIONS_DATASET bed.h5 Bed/Frac
  D05_DATASET bed.h5 Bed/D5
  D50_DATASET bed.h5 Bed/D50
  D95_DATASET Bed/D95
END
BED_LAYER_THICKNESS_INPUT CONSTANT
BED_LAYER_THICKNESS_DATASET bed.h5 Bed/Thick
BED_LAYERS_MAX_NUMBER 3
BED_LAYER_MAX_NUMBER 3
BED_LAYERS_NUMBER 3
BED_LAYERS_CONSTANT_THICKNESS 0.1
BED_LAYER_CONSTANT_THICKNESS 0.1
BED_LAYERS_THICKNESS_CONSTANT 0.1
BED_LAYER_THICKNESS_CONSTANT 0.1
BED_LAYERS_THICKNESS 2 0.1 0.2
BED_LAYER_THICKNESSES 2 0.1 0.2
BED_LAYER_THICKNESS 2 0.1 0.2
BED_LAYER_THICKNESS_LIST 2 0.1 0.2
BED_COMPOSITION_INPUT SIZE_CLASS_FRACTIONS
BED_FRACTIONAL_COMPOSITION_DATASET bed.h5 Bed/Frac
SEDIMENT_STANDARD_DEVIATION 1.5
SEDIMENT_SIZE_CLASS_FRACTIONS 6 1 1 1 1 1 1
MIXING_LAYER_FORMULATION CONSTANT
ACTIVE_LAYER_FORMULATION CONSTANT
MIXING_LAYER_CONSTANT_THICKNESS 0.01
MIXING_LAYER_THICKNESS 0.01
MIXING_LAYER_THICKNESS_CONSTANT 0.01
ACTIVE_LAYER_CONSTANT_THICKNESS 0.01
ACTIVE_LAYER_THICKNESS_CONSTANT 0.01 m
BED_LAYERS_MIN_THICKNESS 0.05
BED_LAYER_MIN_THICKNESS 0.05
INACTIVE_LAYER_MIN_THICKNESS 0.05
ACTIVE_LAYER_MIN_THICKNESS 0.0001
BED_LAYERS_MAX_THICKNESS 0.5
BED_LAYER_MAX_THICKNESS 0.5
ADAPTATION_METHOD_TOTAL CONSTANT_LENGTH
ADAPTATION_LENGTH_TOTAL 10
ADAPTATION_TIME_TOTAL 2
ADAPTATION_EROS_LENGTH_TOTAL 10
ADAPTATION_LENGTH_TOTAL_EROSION 10
ADAPTATION_DEPO_LENGTH_TOTAL 5
ADAPTATION_DEPOS_LENGTH_TOTAL 5
ADAPTATION_DEPOSITION_LENGTH_TOTAL 5
ADAPTATION_LENGTH_TOTAL_DEPOSITION 5
ADAPTATION_LENGTH_DATASET bed.h5 Bed/Adapt
ADAPTATION_METHOD_SUSPENDED CONSTANT_LENGTH
ADAPTATION_COEFF_SUSPENDED 2
ADAPTATION_COEFF_METHOD_SUSP 1
ADAPTATION_LENGTH_SUSPENDED 10
ADAPTATION_TIME_SUSPENDED 2
ADAPTATION_COEFFICIENT_SUSPENDED 2
ADAPTATION_EROS_LENGTH_SUSPENDED 10
ADAPTATION_DEPO_LENGTH_SUSPENDED 5
ADAPTATION_DEPOS_LENGTH_SUSPENDED 5
ADAPTATION_METHOD_BED CONSTANT_LENGTH
ADAPTATION_LENGTH_BED 10
ADAPTATION_TIME_BED 2
ADAPTATION_DEPTH_FACTOR_BED 10
ADAPTATION_EROS_LENGTH_BED 10
ADAPTATION_DEPO_LENGTH_BED 5
SEDIMENT_MAX_ITERATIONS 10
SEDIMENT_MAX_ITER 10
SEDIMENT_CONCENTRATION_ITERATIONS 10
SEDIMENT_TRANSPORT_ITERATIONS 10
SEDIMENT_COUPLING ON
EROSION_DRY_CELLS OFF
ERODE_DRY_CELLS OFF
EROSION_FRACTION_DRY_NEIGHBORS 0.5
EROSION_TRANSFER_DRY_CELLS 0.5
EROSION_DRY_CELLS_FACTOR 0.5
EROSION_DRY_CELLS_MIN_SLOPE 0.2
EROSION_DRY_CELLS_SLOPE_MIN 0.2
EROSION_DRY_CELLS_MAX_SLOPE 0.5
EROSION_DRY_CELLS_SLOPE_MAX 0.5
COHESIVE_SEDIMENT 0
COHESIVE_SEDIMENT_SIMPLE 0
BED_CONSOLIDATION 0
SEDIMENT_SOURCE_CELLSTRING bed.h5 Strings/Source
SEDIMENT_FLUX_CELLSTRING bed.h5 Strings/Flux
CUSTOM_DATASET bed.h5 Bed/D84
D16_DATASET bed.h5 Bed/D16
)";

}  // namespace

// Runs the whole card list in one deck, so the order of the list matters as much as the names. The
// class count shows it: SEDIMENT_SIZE_CLASS_DIAMETERS sets 3 classes and the three size-class
// blocks after it add one each, which makes the 6 that the later fraction cards must give. A card
// that changes the number of classes has to keep these counts in step, or the run stops.
TEST(SedRun, EveryCardAndBlockCardIsTaken) {
  const RunResult r = run_basin(kAllCards);
  EXPECT_EQ(r.status, 0) << r.output;
  // An unknown name shows up in different ways: outside a block as "not found", inside a block as
  // an "Invalid Card" warning. The search for WARNING also catches known cards whose values the
  // model questions, so the values in the list have to stay within the accepted ranges.
  EXPECT_EQ(r.output.find(" not found"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Invalid Card: "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;

  // The counter-check: a misspelled name must be reported, and without stopping the run. Without
  // it the search for " not found" above would also pass if the model said nothing about unknown
  // cards, or worded the message differently.
  const RunResult x = run_basin("CALC_SEDIMENT_TRANSPORTX ON\n");
  EXPECT_EQ(x.status, 0) << x.output;
  EXPECT_TRUE(has(x, {" CALC_SEDIMENT_TRANSPORTX not found"})) << x.output;
}

// The morphologic acceleration factor: 0 or at least 1; above 30 a warning.
TEST(SedRun, MorphologicAccelerationFactor) {
  // One value from the gap between 0 and 1 and one below 0, so both forbidden ranges are covered.
  for (const char* bad : {"0.5", "-1"}) {
    const RunResult r = run_basin(std::string("MORPH_ACCEL_FACTOR ") + bad + "\n");
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, {"ERROR: Invalid value for morphologic acceleration factor",
                        "  Must be larger than 1.0 or equal to 0.0"}))
        << r.output;
  }
  // The two ends of the gap are themselves valid and must pass without a warning.
  for (const char* good : {"0", "1"}) {
    const RunResult r = run_basin(std::string("MORPH_ACCEL_FACTOR ") + good + "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
  }
  // Above the recommended limit the factor is still taken: 40 exceeds 30, so the warning appears,
  // but the exit status stays 0.
  const RunResult r = run_basin("MORPH_ACCEL_FACTOR 40\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r, {"WARNING: Morphologic acceleration factor set above", "   the recommended upper limit of 30"}))
      << r.output;
}

// Values the model takes with a warning; the run goes on.
TEST(SedRun, WarningsLetTheRunGoOn) {
  // One deck addition and the lines of the warning it must bring.
  struct Case {
    const char* cards;
    std::vector<std::string> lines;
  };
  // Out-of-range values are chosen on both sides where a quantity has two limits: porosity 0.25 is
  // reported as low and 0.5 as high, while the 0.4 of kAllCards passes silently. The correction
  // factor 2 is reported as limited to 1.0 and 0.001 as limited to 0.01. The block cases check
  // that an unknown card or formula inside a block is only warned about.
  const Case cases[] = {
      {"SEDIMENT_POROSITY 0.25\n",
       {"WARNING: Extremely low sediment porosity specified", "  Porosity: 0.250", "  Consider using a larger value",
        "  Note: The sediment porosity is not a calibration parameter"}},
      {"SEDIMENT_POROSITY 0.5\n",
       {"WARNING: Extremely high sediment porosity specified", "  Porosity: 0.500",
        "  Note: The sediment porosity is not a calibration parameter"}},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.2\n",
       {"WARNING: Relatively small Corey shape factor specified", "  Corey Shape Factor: 0.200"}},
      {"SEDIMENT_COREY_SHAPE_FACTOR 1.2\n", {"WARNING: Corey shape factor cannot be greater than 1.0", "  Setting to 1.0"}},
      {"TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 2\n",
       {"WARNING: Total-load correction factor set larger than 1.0", "  Limiting to 1.0"}},
      {"TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 0.001\n",
       {"WARNING: Total-load correction factor set to unrealistically", "  small value lower than 0.01",
        "  Limiting to 0.01"}},
      {"REPOSE_ANGLE 3\n", {"WARNING: Small input avalanching bed-slope angle:", "Repose angle: 3.00"}},
      {"HIDING_EXPOSURE_FORMULA NONE\n", {"WARNING: Invalid Sediment Hiding and Exposure Formula: NONE"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\n  FOO 1\nSEDIMENT_SIZE_CLASS_END\n",
       {"WARNING: Invalid Card: FOO", "  Found in block:", "    SEDIMENT_SIZE_CLASS_BEGIN"}},
      {"BED_LAYER_BEGIN\n  FOO 1\nBED_LAYER_END\n",
       {"WARNING: Invalid Card:", "  FOO", "Found in block:", "  BED_LAYER_BEGIN"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\n  FALL_VELOCITY_FORMULA FERGUSON\nSEDIMENT_SIZE_CLASS_END\n",
       {"WARNING: Invalid Sediment Fall Velocity Formula", "  Using SOULSBY"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\n  CRITICAL_SHEAR_FORMULA SHIELDS\nSEDIMENT_SIZE_CLASS_END\n",
       {"WARNING: Invalid Sediment Critical Shear Stress Formula", "  Using SOULSBY"}},
  };
  // Every case has a run of its own, so a warning cannot come from the cards of another case.
  for (const Case& c : cases) {
    const RunResult r = run_basin(c.cards);
    EXPECT_EQ(r.status, 0) << c.cards << r.output;
    EXPECT_TRUE(has(r, c.lines)) << c.cards << r.output;
    // For the block cases this also shows that the block took its own lines: had FOO or the end
    // card been read as an ordinary card, it would be reported here as not found.
    EXPECT_EQ(r.output.find(" not found"), std::string::npos) << c.cards << r.output;
  }
}

// Cards that stop the run, with their message and a non-zero exit.
TEST(SedRun, FatalCards) {
  // One deck addition and the lines of the error that must stop the run.
  struct Case {
    const char* cards;
    std::vector<std::string> lines;
  };
  // Several cases break the agreement between class counts: 3 classes declared but 2 diameters, or
  // 3 diameters but 2 fractions, the latter both as a card and inside a bed-layer block.
  // D45_DATASET has the form of the accepted D16 and D50 cards, but is refused as an invalid
  // specification instead of being passed over as not found. One class limit cannot bound a class,
  // which needs a lower and an upper one.
  const Case cases[] = {
      {"SED_TRANS_FORMULATION A-D\n", {"ERROR: A-D model is currently not supported in the inline model"}},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_FALL_VELOCITY 0.01\n",
       {"ERROR: Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes"}},
      {"SEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2\n",
       {"ERROR: Number of sediment classes is defined incorrectly", "  Check card: SEDIMENT_SIZE_CLASS_DIAMETER"}},
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.3\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {"ERROR: Number of sediment classes is defined incorrectly", "  Check card: SEDIMENT_SIZE_CLASS_DIAMETER"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER_LIMITS 0.1 0.2\nSEDIMENT_SIZE_CLASS_END\n",
       {"ERROR: No characteristic grain size specified for sediment size class"}},
      {"BED_LAYER_BEGIN\n  LAYER_ID 1\nBED_LAYER_END\nBED_LAYER_BEGIN\n  LAYER_ID 1\nBED_LAYER_END\n",
       {"ERROR: Problem specify sediment bed layers", "Bed layer 1 already specified"}},
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.3\nBED_LAYER_BEGIN\n  FRACTIONS 2 0.5 0.5\nBED_LAYER_END\n",
       {"ERROR: Number of sediment classes is defined incorrectly", "Check card: SEDIMENT_SIZE_CLASS_DIAMETER"}},
      {"D45_DATASET bed.h5 Bed/D45\n", {"ERROR: Invalid Card Specification:", "D45_DATASET bed.h5 Bed/D45"}},
      {"SEDIMENT_SIZE_CLASS_LIMITS 1 0.2\n", {"ERROR: Invalid Card Specification:", "SEDIMENT_SIZE_CLASS_LIMITS 1 0.2"}},
      {"ADAPTATION_TIME_TOTAL 0\n", {"ERROR: Invalid Card Specification:", "ADAPTATION_TIME_TOTAL 0"}},
  };
  for (const Case& c : cases) {
    const RunResult r = run_basin(c.cards);
    // The status alone would also be non-zero if the run failed for some other reason, so the
    // message is checked as well.
    EXPECT_NE(r.status, 0) << c.cards << r.output;
    EXPECT_TRUE(has(r, c.lines)) << c.cards << r.output;
  }
}

// A block ends at its end card or after its last counted line (10 for a size class, 30 for a bed
// layer; the lines after it are read as cards); a card file that ends inside a block stops the
// run naming the block and the line it begins on.
TEST(SedRun, BlockLimits) {
  // The filler lines are comments, which count towards the block's limit. Each is exactly 7
  // characters with its line feed, so substr(7) in the cases below drops one whole line; a filler
  // of another length would need another offset.
  std::string comments9, comments29;
  for (int k = 0; k < 9; ++k) comments9 += "! line\n";
  for (int k = 0; k < 29; ++k) comments29 += "# line\n";
  // The cards are a std::string because some cases join them from pieces. `error` defaults to
  // empty, which marks a run that must go through.
  struct Case {
    std::string cards;
    bool tail;
    const char* not_found;  // the card reported as not found, or null for none
    std::vector<std::string> error = {};  // the message of a run that stops
  };
  // The limits are tested from both sides. For a size class, DIAMETER and 9 comments make 10
  // lines, so the block is over and its end card is read as an unknown card; with 8 comments the
  // end card is the 10th line and still closes the block. For a bed layer, THICKNESS and 29
  // comments make 30 lines, and with 28 comments END is the 30th. The cases with `tail` set supply
  // the end of the file themselves, so no END_PARAMETERS from the bundled deck follows them.
  const Case cases[] = {
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\n" + comments9 + "SEDIMENT_SIZE_CLASS_END\n", false,
       " SEDIMENT_SIZE_CLASS_END not found"},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\n" + comments9.substr(7) + "SEDIMENT_SIZE_CLASS_END\n", false,
       nullptr},
      {"BED_LAYER_BEGIN\n  THICKNESS 0.1\n" + comments29 + "BED_LAYER_END\n", false, " BED_LAYER_END not found"},
      {"BED_LAYER_BEGIN\n  THICKNESS 0.1\n" + comments29.substr(7) + "END\n", false, nullptr},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\n", true, nullptr,
       {"ERROR: Block without its end card: SEDIMENT_SIZE_CLASS_BEGIN",
        "  The card file ends before SEDIMENT_SIZE_CLASS_END"}},
      {"BED_LAYER_BEGIN\n  THICKNESS 0.1\n! the end card is missing\n", true, nullptr,
       {"ERROR: Block without its end card: BED_LAYER_BEGIN", "  The card file ends before BED_LAYER_END"}},
      // END_PARAMETERS inside a block ends the block and the cards: nothing after it is read.
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2\nEND_PARAMETERS\nNOT_A_CARD 1\n", true, nullptr},
  };
  for (const Case& c : cases) {
    const RunResult r = run_basin(c.cards, c.tail);
    // Runs that must stop are checked here and then skipped, as the checks below hold only for
    // runs that go through.
    if (!c.error.empty()) {
      EXPECT_EQ(r.status, 1) << c.cards << r.output;
      EXPECT_TRUE(has(r, c.error)) << c.cards << r.output;
      // Only the end of the text that names the place is matched, so the test does not depend on
      // the line number, which shifts with the length of the bundled deck.
      EXPECT_TRUE(tavtest::contains(r.output, " of basin.tacards")) << c.cards << r.output;
      continue;
    }
    EXPECT_EQ(r.status, 0) << c.cards << r.output;
    // Comment lines inside a block must be passed over without an invalid-card warning, even
    // though they count as lines.
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << c.cards << r.output;
    if (c.not_found) {
      EXPECT_TRUE(has(r, {c.not_found})) << c.cards << r.output;
    } else {
      // For the END_PARAMETERS case this is the actual proof: NOT_A_CARD would be reported here if
      // anything after the end card were read.
      EXPECT_EQ(r.output.find(" not found"), std::string::npos) << c.cards << r.output;
    }
  }
}

// The sediment channel example runs to its end, printing the coupling iterations of every step
// on the screen and in the log, and the bed erodes under the clear-water inflow: the largest bed
// change of most steps is a fall.
TEST(SedRun, ChannelExample) {
  // The example runs with its deck unchanged, and the directory is kept here instead of going
  // through run_basin, because the log file is read after the run.
  tavtest::TempDir dir;
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/sed_channel", dir.path(),
                        std::filesystem::copy_options::recursive);
  const RunResult r = tavtest::run_tav("sed_channel.tacards", dir.path().string());
  // Stops the test at once on failure, since the log and the step lines examined below are only
  // complete after a full run.
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  // The same count is made on the screen output and on the log, so a message that reaches only one
  // of them is noticed.
  for (const std::string& text : {r.output, log}) {
    std::size_t headers = 0;
    // The whole line is compared, blanks included, so a change to the header's spacing brings the
    // count to 0. One header is expected per time step, 30 for this example; changing its duration
    // or time step changes this number.
    for (const std::string& l : tavtest::split_lines(text)) headers += l == " Sediment: iter      Ctk_res" ? 1 : 0;
    EXPECT_EQ(headers, 30u);
  }
  std::size_t eroding = 0;
  for (const std::string& l : tavtest::split_lines(r.output)) {
    // Takes the value behind the first ")=" that follows "dzb(", so an earlier ")=" on the line is
    // not mistaken for it; stod skips the blanks before the number. A line with "dzb(7)= -0.002"
    // counts as eroding, one with a positive value does not. Each such line is expected to have
    // the ")=".
    const std::size_t at = l.find("dzb(");
    if (at != std::string::npos && std::stod(l.substr(l.find(")=", at) + 2)) < 0.0) ++eroding;
  }
  // More than 20 falls are asked for, not one in each of the 30 steps, because in some steps the
  // largest change may be a rise where the eroded sand settles.
  EXPECT_GT(eroding, 20u) << r.output;
}
