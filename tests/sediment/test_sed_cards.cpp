// The sediment settings, cards and blocks, read through the sediment card reader alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "sediment/sed_cards.hpp"
#include "sediment/sed_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {

// The number of a named choice, as the keyword tables and the summary number it.
template <class E>
int code(E choice) {
  return static_cast<int>(choice);
}

// Each test runs on a fresh fixture: module state is reset, output files go to a temporary folder,
// and card text is handed to sed_cards with no other reader behind it. The tests then look at the
// global settings through S. Nothing is reset between two cards() calls inside one test, so later
// calls act on what earlier ones left, as if the deck were longer. Tests that need a clean start
// midway call reset_module("sed") themselves.
class SedCards : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    // Set after the reset, so that a reset of these modules cannot undo the paths. The diagnostics
    // then go to the temporary folder, and the same folder is the base for file names given on
    // cards: CellStringCards expects b.h5 to become the folder name followed by b.h5.
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
  }
  // Static because it needs nothing from the fixture object; all it changes is global module
  // state. A fatal stop leaves it as an exception, which fatal() relies on.
  static void cards(const std::string& text) { flowtest::read_cards(text, sed_cards); }
  // Reads the cards expecting a fatal stop; returns the console text.
  static std::string fatal(const std::string& text) {
    // The console capture has to exist before the cards are read, since the message is printed on
    // the way to the stop. EXPECT_THROW does not end the function, so the text is still returned
    // when no stop happens and the caller's own checks then show what was printed.
    Console con;
    EXPECT_THROW(cards(text), FatalError) << text;
    return con.text();
  }
  TempDir dir;
};

// A reference to the live global settings, not a copy: after any reset or card it shows the
// current values. Being at namespace scope, it can also be used in the lambdas of the case tables
// without a capture.
const SedVars::Settings& S = sed.settings;

// One row of a table test. The text may hold several cards separated by line breaks, for rows
// where order matters. The value is fetched through a function because it must be read after the
// cards have run, not when the table is built. Flags compare as 0 or 1 and named choices through
// code().
struct CardCase {
  const char* text;
  std::function<double()> got;
  double want;
};

}  // namespace

// Without any sediment card: transport off, no classes or layers, one grain size; the markers
// of settings not given; the percentile map; the adaptation methods CONSTANT_LENGTH.
TEST_F(SedCards, DefaultsAndPercentileMap) {
  EXPECT_FALSE(S.on);
  EXPECT_EQ(S.nsed, 0);
  EXPECT_EQ(S.nlay, 0);
  EXPECT_TRUE(S.single);
  EXPECT_EQ(S.sclass.size(), 0);
  EXPECT_EQ(S.layer.size(), 0);
  // The marker is -1 because 0 is already a real choice here: HIDING_EXPOSURE_FORMULA NONE stores
  // 0. Code that tests for "not given" must therefore compare with -1 and not with 0.
  EXPECT_EQ(code(S.hidexp), -1);
  EXPECT_EQ(S.hidexp_coef, -1.0f);
  EXPECT_EQ(code(S.bedslope_form), -1);
  EXPECT_EQ(S.maxit, -1);
  EXPECT_EQ(code(S.adapt_tot), 1);
  EXPECT_EQ(code(S.adapt_susp), 1);
  EXPECT_EQ(code(S.adapt_bed), 1);
  // The three checks above only fix the number 1. These tie that number to its keyword in each
  // name table, so reordering a table without its enumeration shows up here.
  EXPECT_EQ(kSedAdaptTotNames[1], "CONSTANT_LENGTH");
  EXPECT_EQ(kSedAdaptSuspNames[1], "CONSTANT_LENGTH");
  EXPECT_EQ(kSedAdaptBedNames[1], "CONSTANT_LENGTH");
  // Exact comparison is right for these defaults, as they are stored constants that have gone
  // through no unit conversion or arithmetic.
  EXPECT_EQ(S.rhosed, 2650.0f);
  EXPECT_EQ(S.poros, 0.4f);
  EXPECT_EQ(S.repose_angle, 32.0f);
  EXPECT_EQ(S.alen_tot_dep, 5.0f);
  EXPECT_EQ(S.mixlay_min, 1e-4f);
  EXPECT_TRUE(S.bedcomp_on);
  EXPECT_TRUE(S.coupling);
  // Pairs of percentile and slot. Slots count from 1 and 0 means the percentile has none, as for
  // 45 or 99. The pct array of a layer counts from 0, so D50 with slot 8 is found at pct[7] and
  // D84 with slot 11 at pct[10], as PercentileDatasets reads them.
  const std::pair<int, int> slots[] = {{50, 8}, {90, 12}, {16, 3}, {35, 6}, {84, 11}, {5, 1}, {95, 13}, {45, 0},
                                       {0, 0},  {99, 0}, {100, 0}};
  for (auto [p, k] : slots) EXPECT_EQ(sed_pct_slot(p), k) << p;

  // The cards change settings and build lists; the defaults routine restores all of it.
  cards("CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_DENSITY 2.5 g/cm^3\nMULTIPLE_GRAIN_SIZES 2 0.2 0.4\n"
        "BED_LAYERS_MAX_NUMBER 3\nSEDIMENT_MAX_ITER 2\n");
  EXPECT_TRUE(S.on);
  // The card asked for 2 iterations, which is raised to the lower limit of 5. A larger request is
  // kept, as the row with 12 in CardsStoreTheirValues shows.
  EXPECT_EQ(S.maxit, 5);
  EXPECT_EQ(S.layer.size(), 3);
  // Called directly rather than through the reset helper, because the routine itself is being
  // tested. It has to empty the class and layer lists as well as restore the scalars; otherwise a
  // second set-up would start with the three layers and two classes built above.
  sed_default();
  EXPECT_FALSE(S.on);
  EXPECT_EQ(S.rhosed, 2650.0f);
  EXPECT_EQ(S.maxit, -1);
  EXPECT_EQ(S.nsed, 0);
  EXPECT_EQ(S.sclass.size(), 0);
  EXPECT_EQ(S.layer.size(), 0);
  EXPECT_TRUE(S.single);
}

// Plain cards and aliases, the ranges they are brought into and the cards that change others.
TEST_F(SedCards, CardsStoreTheirValues) {
  // Values are compared after unit conversion and limiting. A bare start time is in days and
  // stored in hours, so 1 gives 24 while "6 hours" stays 6. A length of -1 or -2 for the total
  // load selects method 5 or 6 instead of being a length, and 0.05 is raised to 0.1. Unknown
  // keywords leave the earlier choice: SOULSBY followed by XY stays 4. With morphology off during
  // the ramp, a 2 hour ramp replaces a start time of 24 hours, whichever of the two cards came
  // first.
  const CardCase cases[] = {
      {"SEDIMENT_DENSITY 2.5 g/cm^3", [] { return S.rhosed; }, 2500.0},
      {"SEDIMENT_DENSITY 2600", [] { return S.rhosed; }, 2600.0},
      {"CAPACITY_MAX_TOTAL 80", [] { return S.cap_max; }, 80.0},
      {"CONCENTRATION_CAPACITY_MAX_TOTAL 70", [] { return S.cap_max; }, 70.0},
      {"MORPH_START_TIME 1", [] { return S.morph_start; }, 24.0},
      {"BED_CHANGE_START_TIME 6 hours", [] { return S.morph_start; }, 6.0},
      {"MORPH_START_TIME -2", [] { return S.morph_start; }, 0.0},
      {"BED_COMP_START_TIME 0.5", [] { return S.bedcomp_start; }, 12.0},
      {"BEDSLOPE_BEDLOAD_COEFFICIENT 7", [] { return S.bedslope_cb; }, 4.0},
      {"BEDSLOPE_SUSPENDED_COEFFICIENT 0.1", [] { return S.bedslope_cs; }, 0.06},
      {"HIDING_EXPOSURE_COEF 12", [] { return S.hidexp_coef; }, 10.0},
      {"HID_EXP_COR_MAX 50", [] { return S.hidexp_max; }, 50.0},
      {"AVALANCHING_MAX_ITERATIONS 20", [] { return S.aval_maxit; }, 20},
      {"AVALANCHE_RELAXATION_COEFFICIENT 0.3", [] { return S.aval_relax; }, 0.3},
      {"SEDIMENT_MAX_ITERATIONS 3", [] { return S.maxit; }, 5},
      {"SEDIMENT_MAX_ITER 12", [] { return S.maxit; }, 12},
      {"ADAPTATION_COEFFICIENT_SUSPENDED -3", [] { return S.acoef_susp; }, 0.0},
      {"ADAPTATION_DEPOSITION_LENGTH_TOTAL 30 cm", [] { return S.alen_tot_dep; }, 0.3},
      {"ADAPTATION_TIME_SUSPENDED 1 min", [] { return S.atime_susp; }, 60.0},
      {"SCHMIDT_NUMBER 0.7", [] { return S.schmidt; }, 0.7},
      {"SEDIMENT_CONSTANT_MIX_COEFF 0.2\nSCHMIDT_NUMBER 0.7", [] { return S.mix_const; }, 0},
      {"SCHMIDT_NUMBER 0.7\nSEDIMENT_CONSTANT_MIX_COEFFICIENT 0.2", [] { return S.mix_const; }, 1},
      {"ACTIVE_LAYER_THICKNESS_CONSTANT 0.02", [] { return S.mixlay_thick; }, 0.02},
      {"ACTIVE_LAYER_THICKNESS_CONSTANT 0.02", [] { return S.mixlay_const; }, 1},
      {"MIXING_LAYER_FORMULATION CONSTANT", [] { return S.mixlay_const; }, 1},
      {"MIXING_LAYER_THICKNESS 0.02\nMIXING_LAYER_FORMULATION AUTOMATIC", [] { return S.mixlay_const; }, 0},
      {"WAVE-INDUCED_SED_TRANS ON", [] { return S.wave_on; }, 1},
      {"GLOBAL_SEDIMENT_BALANCE ON", [] { return S.budget_on; }, 1},
      {"EROSION_DRY_CELLS_FACTOR 0.3", [] { return S.dryero_on; }, 1},
      {"ERODE_DRY_CELLS ON\nEROSION_TRANSFER_DRY_CELLS 0.00001", [] { return S.dryero_on; }, 0},
      {"SLOPE_COEFFICIENT 0.00001", [] { return S.bedslope_on; }, 0},
      {"BEDSLOPE_DIFFUSION_COEF 0.00001\nBEDSLOPE_COEFFICIENT 0.2", [] { return S.bedslope_on; }, 0},
      {"BEDSLOPE_CAPACITY_FORMULATION BAILARD", [] { return code(S.bedslope_form); }, 2},
      {"BEDSLOPE_TRANSPORT_FORMULATION DEY", [] { return code(S.bedslope_form); }, 1},
      {"SED_TRANS_FORMULATION WATANABE", [] { return code(S.model); }, 3},
      {"SED_TRANS_FORMULATION WATANABE", [] { return code(S.capform); }, 3},
      {"SED_TRAN_FORMULATION LUND_KEMO", [] { return code(S.capform); }, 2},
      {"SED_TRAN_FORMULATION EXNER", [] { return code(S.model); }, 3},
      {"TRANSPORT_FORMULA WATANABE", [] { return code(S.capform); }, 3},
      {"NET_TRANSPORT_CAPACITY WA", [] { return code(S.capform); }, 3},
      {"TRANSPORT_FORMULA SOULSBY\nTRANSPORT_FORMULA XY", [] { return code(S.capform); }, 4},
      {"CONCENTRATION_PROFILE VAN", [] { return code(S.profile); }, 2},
      {"CONCENTRATION_PROFILE LUND-KEMO", [] { return code(S.profile); }, 1},
      {"CONCENTRATION_PROFILE ROUSE\nCONCENTRATION_PROFILE XYZ", [] { return code(S.profile_kw); }, 1},
      {"CONCENTRATION_PROFILE ROUSE\nCONCENTRATION_PROFILE XYZ", [] { return code(S.profile); }, 1},
      {"CONCENTRATION_PROFILE VAN\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5", [] { return code(S.profile); }, 0},
      {"TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 2", [] { return S.totcorr; }, 1.0},
      {"TOTAL_LOAD_CORRECTION_FACTOR_CONSTANT 0.001", [] { return S.totcorr; }, 0.01},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.05", [] { return S.corey; }, 0.1},
      {"SEDIMENT_COREY_SHAPE_FACTOR 1.2", [] { return S.corey; }, 1.0},
      {"SEDIMENT_POROSITY 0.25", [] { return S.poros; }, 0.25},
      {"MORPH_ACCEL_FACTOR 40", [] { return S.morfac; }, 40.0},
      {"MORPH_ACCEL_FACTOR 0", [] { return S.morfac; }, 0.0},
      {"REPOSE_ANGLE 90", [] { return S.aval_on; }, 0},
      {"USE_AVALANCHING ON\nREPOSE_ANGLE 3", [] { return S.aval_on; }, 1},
      {"USE_AVALANCHING ON\nREPOSE_ANGLE 3", [] { return S.repose_angle; }, 3.0},
      {"AVALANCHE_CRITICAL_BEDSLOPE 30", [] { return S.aval_on; }, 1},
      {"HIDING_EXPOSURE_FORMULA WU", [] { return code(S.hidexp); }, 3},
      {"HIDING_EXPOSURE_FORMULATION PARKER", [] { return code(S.hidexp); }, 2},
      {"HIDING_EXPOSURE_FORMULA NONE", [] { return code(S.hidexp); }, 0},
      {"SEDIMENT_INFLOW_BC CLEAR_WATER", [] { return S.inflow_factor; }, 0.0},
      {"SEDIMENT_INFLOW_BC INFLOW_RATE", [] { return code(S.inflow_bc); }, 2},
      {"SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_BC CAPACITY", [] { return code(S.inflow_bc); }, 1},
      {"ADAPTATION_LENGTH_TOTAL -1", [] { return code(S.adapt_tot); }, 5},
      {"ADAPTATION_LENGTH_TOTAL -2", [] { return code(S.adapt_tot); }, 6},
      {"ADAPTATION_LENGTH_TOTAL 0.05", [] { return code(S.adapt_tot); }, 1},
      {"ADAPTATION_LENGTH_TOTAL 0.05", [] { return S.alen_tot; }, 0.1},
      {"ADAPTATION_LENGTH_TOTAL 25", [] { return S.alen_tot; }, 25.0},
      {"ADAPTATION_TIME_TOTAL 3", [] { return code(S.adapt_tot); }, 2},
      {"ADAPTATION_METHOD_TOTAL SPATIAL_LENGTH", [] { return code(S.adapt_tot); }, 3},
      {"ADAPTATION_METHOD_TOTAL XBEACH", [] { return code(S.adapt_tot); }, 1},
      {"ADAPTATION_METHOD_SUSPENDED XBEACH", [] { return code(S.adapt_susp); }, 8},
      {"ADAPTATION_METHOD_SUSPENDED DEPTH_DEPENDANT", [] { return code(S.adapt_susp); }, 1},
      {"ADAPTATION_COEFF_SUSPENDED 2", [] { return code(S.adapt_susp); }, 5},
      {"ADAPTATION_COEFF_METHOD_SUSP 1", [] { return code(S.adapt_susp); }, 6},
      {"ADAPTATION_METHOD_BED DEPTH_DEPENDANT", [] { return code(S.adapt_bed); }, 5},
      {"ADAPTATION_LENGTH_BED -3", [] { return S.adepth_bed; }, 3.0},
      {"ADAPTATION_LENGTH_BED -3", [] { return code(S.adapt_bed); }, 5},
      {"ADAPTATION_LENGTH_BED 4", [] { return code(S.adapt_bed); }, 1},
      {"ADAPTATION_DEPTH_FACTOR_BED 0.01\nADAPTATION_LENGTH_BED 4", [] { return code(S.adapt_bed); }, 5},
      {"ADAPTATION_DEPTH_FACTOR_BED 0.01", [] { return S.adepth_bed; }, 0.1},
      {"DURATION_RAMP 2 hrs\nCALC_MORPH_DURING_RAMP OFF", [] { return S.morph_start; }, 2.0},
      {"MORPH_START_TIME 1\nDURATION_RAMP 2 hrs\nMORPH_DURING_RAMP_CALC ON", [] { return S.morph_start; }, 24.0},
      {"DURATION_RAMP 2 hrs\nMORPH_START_TIME 1\nCALC_MORPH_DURING_RAMP OFF", [] { return S.morph_start; }, 2.0},
      {"CALC_MORPH_DURING_RAMP ON", [] { return S.morph_ramp; }, 1},
      {"SEDIMENT_SIZE_CLASS_NUMBER 0", [] { return S.nsed; }, 1},
      {"BED_LAYERS_NUMBER 3", [] { return S.nlay_in; }, 3},
      {"COHESIVE_SEDIMENT 1 0.1 0.2", [] { return S.nsed; }, 0},
  };
  // The ramp duration is a hydrodynamic card: offer every card to both readers.
  for (const CardCase& c : cases) {
    // Rows must not see each other's settings. The ramp duration belongs to the run variables, not
    // to the sediment module, so it is cleared by hand; otherwise the 2 hour ramp of one row would
    // still be set when the next row reads its cards.
    tavtest::reset_module("sed");
    run.rampdur = 0.0f;
    Console con;
    CardFile cf;
    cf.open_text(c.text, "basin.tacards");
    std::string line;
    while (cf.read_line(line)) {
      std::string name;
      ListReader rd(line);
      rd(name, 37);
      // Starts false for every card, since the flow reader is asked only when the sediment reader
      // has left the card alone. The order also means a name known to both readers is tested with
      // the sediment one.
      bool found = false;
      sed_cards(cf, name, found);
      if (!found) flow_cards(cf, name, found);
      EXPECT_TRUE(found) << name;
    }
    // The tolerance is absolute near zero and relative for large values: about 1e-6 for a want of
    // 0 and 0.0025 for 2500. That leaves room for single-precision storage, where 0.3 is off by
    // roughly 1e-8, but not for a wrong unit or limit.
    EXPECT_NEAR(c.got(), c.want, 1e-6 * (1.0 + std::abs(c.want))) << c.text;
  }
}

// Only sediment cards are taken; a percentile dataset card is recognised by "_DATASET" after
// three characters.
TEST_F(SedCards, OtherCardsAreLeft) {
  // The names differ only slightly from real cards. Two have an extra last letter, so a match on
  // the beginning of the name is not enough. D5_DATASET has its suffix after two characters
  // instead of three and is left alone, although 5 is a percentile with a slot.
  for (const char* name : {"CALC_SEDIMENT_TRANSPORTX", "MANNINGS_N_CONSTANT", "D5_DATASET", "SEDIMENT_DENSITYX"}) {
    CardFile cf;
    cf.open_text(std::string(name) + " 1\n", "basin.tacards");
    std::string line;
    cf.read_line(line);
    // Set to true on purpose: the reader has to clear the flag itself for a card it does not know.
    // Starting from false, a reader that left the flag untouched would pass unnoticed.
    bool found = true;
    sed_cards(cf, name, found);
    EXPECT_FALSE(found) << name;
  }
}

// Class diameters are sorted, the class count and the single-grain flag follow the cards.
TEST_F(SedCards, ClassListsAndSingleGrainFlag) {
  // The calls in this test build on one another without a reset, going from one grain size to
  // several and back, so each step also checks that the previous class list is replaced. A single
  // grain size still creates one class and one layer.
  cards("CONSTANT_GRAIN_SIZE 0.3 mm\n");
  EXPECT_TRUE(S.single);
  EXPECT_TRUE(S.d50_const);
  EXPECT_EQ(S.nsed, 1);
  EXPECT_EQ(S.nlay, 1);
  EXPECT_FLOAT_EQ(S.sclass(1).diam, 0.3f);
  cards("MULTIPLE_GRAIN_SIZES 3 0.4 0.1 0.2\n");
  EXPECT_FALSE(S.single);
  ASSERT_EQ(S.sclass.size(), 3);
  // The input order 0.4, 0.1, 0.2 is sorted to 0.1, 0.2, 0.4, so class 1 is the finest and class 3
  // the coarsest.
  EXPECT_FLOAT_EQ(S.sclass(1).diam, 0.1f);
  EXPECT_FLOAT_EQ(S.sclass(3).diam, 0.4f);
  EXPECT_EQ(code(S.sclass(2).diam_mode), 1);
  cards("TRANSPORT_GRAIN_SIZE 0.25\n");  // back to one grain size
  EXPECT_TRUE(S.single);
  EXPECT_TRUE(S.d50_ds);
  EXPECT_TRUE(S.d50_transport);
  EXPECT_EQ(S.sclass.size(), 1);
  // Limits are the edges between classes, so four of them give three classes. Sorted they are
  // 0.125, 0.25, 0.5 and 1: class 1 spans 0.125 to 0.25 and class 3 spans 0.5 to 1. The diameter
  // mode becomes 2, against 1 for diameters given directly.
  cards("SEDIMENT_SIZE_CLASS_LIMITS 4 0.5 0.125 0.25 1\n");
  ASSERT_EQ(S.nsed, 3);
  EXPECT_FLOAT_EQ(S.sclass(1).diam_lo, 0.125f);
  EXPECT_FLOAT_EQ(S.sclass(1).diam_hi, 0.25f);
  EXPECT_FLOAT_EQ(S.sclass(3).diam_hi, 1.0f);
  EXPECT_EQ(code(S.sclass(3).diam_mode), 2);
  // Velocities go to the classes in the order written. The formula card that follows changes the
  // method to 3 but keeps the stored velocity, so the method and not the presence of a value
  // decides how a class is treated.
  cards("SEDIMENT_FALL_VELOCITIES 3 0.01 0.02 0.03\nSEDIMENT_FALL_VEL_FORM WU\n");
  EXPECT_FLOAT_EQ(S.sclass(2).fall_vel, 0.02f);
  EXPECT_EQ(code(S.sclass(2).fall_method), 3);
}

// Three size-class blocks of 0.5, 0.2 and 0.3 mm end ordered 0.2, 0.3, 0.5, each record
// moving with its diameter.
TEST_F(SedCards, ClassBlocksEndInAscendingOrder) {
  // The blocks come in as coarse, fine, medium, an order that sorting must change. The second one
  // closes with a bare END and gives its diameter as 200 microns, which has to arrive as 0.2 mm
  // before the sizes can be compared.
  cards("SEDIMENT_SIZE_CLASS_BEGIN\n  NAME coarse\n  DIAMETER 0.5\n  FALL_VELOCITY WU\nSEDIMENT_SIZE_CLASS_END\n"
        "SEDIMENT_SIZE_CLASS_BEGIN\n  NAME fine\n  CHARACTERISTIC_DIAMETER 200 microns\n  FALL_VELOCITY 0.02\n"
        "  CRITICAL_SHEAR_STRESS 0.2\nEND\n"
        "SEDIMENT_SIZE_CLASS_BEGIN\n  NAME medium\n  DIAMETER 0.3\n  DIAMETER_LIMITS 0.25 0.35\n  SHIELDS 0.05\n"
        "  CRITICAL_STRESS_FORMULA WU\n  SHAPE 0.6\nSEDIMENT_SIZE_CLASS_END\n");
  ASSERT_EQ(S.nsed, 3);
  const char* names[] = {"fine", "medium", "coarse"};
  const float diams[] = {0.2f, 0.3f, 0.5f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(S.sclass(k).name, names[k - 1]);
    EXPECT_FLOAT_EQ(S.sclass(k).diam, diams[k - 1]);
  }
  // FALL_VELOCITY takes either a number or a formula name. The number 0.02 gives method 1 and is
  // stored as the velocity, while WU in the coarse block gives method 3.
  EXPECT_EQ(code(S.sclass(1).fall_method), 1);
  EXPECT_FLOAT_EQ(S.sclass(1).fall_vel, 0.02f);
  EXPECT_EQ(code(S.sclass(1).crit_method), 2);
  EXPECT_FLOAT_EQ(S.sclass(1).tau_crit, 0.2f);
  EXPECT_EQ(code(S.sclass(2).diam_mode), 2);  // the limits came after the diameter
  EXPECT_FLOAT_EQ(S.sclass(2).diam_lo, 0.25f);
  // The Shields value and the formula name were both given in this block. The formula came later
  // and sets the method to 4, yet the value 0.05 remains stored.
  EXPECT_EQ(code(S.sclass(2).crit_method), 4);
  EXPECT_FLOAT_EQ(S.sclass(2).shields_crit, 0.05f);
  EXPECT_FLOAT_EQ(S.sclass(2).corey, 0.6f);
  EXPECT_EQ(code(S.sclass(3).fall_method), 3);
  // The coarse block gives no shape factor, so this is the default a new class record starts with.
  EXPECT_FLOAT_EQ(S.sclass(3).corey, 0.7f);
}

// Layer thicknesses below the last one given take its value.
TEST_F(SedCards, LayerThicknessListFillsDeeperLayers) {
  // Four layers are declared but only two thicknesses listed, so layers 3 and 4 take over 0.2 from
  // layer 2.
  cards("BED_LAYERS_MAX_NUMBER 4\nBED_LAYER_THICKNESS 2 0.1 0.2\n");
  ASSERT_EQ(S.nlay, 4);
  ASSERT_EQ(S.layer.size(), 4);
  const float want[] = {0.1f, 0.2f, 0.2f, 0.2f};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_FLOAT_EQ(S.layer(j).thick, want[j - 1]) << j;
    EXPECT_EQ(code(S.layer(j).thick_mode), 1);
  }
  // The number of thicknesses read, which is kept apart from the total of four layers in nlay.
  EXPECT_EQ(S.nlay_in, 2);
  // Switching the input to datasets changes the mode of all four layers at once, including the two
  // that had been filled from the list.
  cards("BED_LAYER_THICKNESS_INPUT LAYER_DATASET\n");
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(code(S.layer(j).thick_mode), 3);
  EXPECT_FALSE(S.single);
}

// Percentile datasets: a global card fills its slot in every layer, a block card in its own
// layer only.
TEST_F(SedCards, PercentileDatasets) {
  // CUSTOM_DATASET carries no percentile in its name; it is taken from the last two characters of
  // the path, so Bed/D84 lands in the D84 slot. The D50 card does double duty and also sets the
  // d50_ds flag checked below.
  cards("BED_LAYERS_MAX_NUMBER 2\nD50_DATASET Bed/D50\nD16_DATASET Bed/D16\nCUSTOM_DATASET Bed/D84\n");
  EXPECT_TRUE(S.d50_ds);
  for (int j = 1; j <= 2; ++j) {
    const auto& p = S.layer(j).pct;
    EXPECT_TRUE(p[7].given);
    EXPECT_EQ(p[7].path, "Bed/D50");
    EXPECT_TRUE(p[2].given);
    EXPECT_EQ(p[10].path, "Bed/D84");
    EXPECT_FALSE(p[5].given);
  }
  // A path alone names a dataset in the grid file; without a grid file the card is passed over.
  tavtest::reset_module("sed");
  grid.settings.file = "basin_grid.h5";
  cards("BED_LAYERS_MAX_NUMBER 2\nBED_LAYER_BEGIN\n  LAYER_ID 2\n  D35_DATASET Bed/D35\n  D90_DATASET Bed/D90\n"
        "BED_LAYER_END\n");
  EXPECT_FALSE(S.d50_ds);
  EXPECT_TRUE(S.layer(2).pct[5].given);
  EXPECT_EQ(S.layer(2).pct[11].path, "Bed/D90");
  EXPECT_TRUE(S.layer(2).given);
  // Layer 1 exists because two layers were declared, but the block named layer 2. Nothing of the
  // block may spill over, and a layer that merely exists does not count as given.
  for (const auto& d : S.layer(1).pct) EXPECT_FALSE(d.given);
  EXPECT_FALSE(S.layer(1).given);
}

// Bed-layer blocks count on from BED_LAYERS_NUMBER; their fractions are normalised.
TEST_F(SedCards, LayerBlocks) {
  // Three layers are already counted, so the block without a LAYER_ID becomes layer 4. The class
  // sizes are read first so that the three fractions have classes to match.
  cards("MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_NUMBER 3\n"
        "BED_LAYER_BEGIN\n  THICKNESS 0.3\n  FRACTIONS 3 1 1 2\n  SIGMA 20\nBED_LAYER_END\n");
  ASSERT_EQ(S.nlay, 4);
  // Refers into the layer array, so it may be used only up to the reset further down, which
  // rebuilds the settings.
  const SedLayerRec& l = S.layer(4);
  EXPECT_TRUE(l.given);
  EXPECT_EQ(code(l.comp_mode), 4);
  ASSERT_EQ(l.frac.size(), 3);
  // The fractions 1, 1 and 2 add up to 4 and are divided by that sum, giving 0.25, 0.25 and 0.5.
  EXPECT_FLOAT_EQ(l.frac(1), 0.25f);
  EXPECT_FLOAT_EQ(l.frac(2), 0.25f);
  EXPECT_FLOAT_EQ(l.frac(3), 0.5f);
  EXPECT_FLOAT_EQ(l.thick, 0.3f);
  // The spread of 20 is brought down to the upper limit of 10. CompositionCards shows the lower
  // limit, where 1.0 becomes 1.1.
  EXPECT_FLOAT_EQ(l.sigma, 10.0f);
  EXPECT_FALSE(S.layer(1).given);

  // Two blocks without a layer number fill the next two layers.
  tavtest::reset_module("sed");
  // With no layers counted beforehand the first block takes layer 1 and the second layer 2. Each
  // uses a different card name for the composition mode, and the modes stay separate.
  cards("BED_LAYER_BEGIN\n COMPOSITION D35\nBED_LAYER_END\nBED_LAYER_BEGIN\n COMPOSITION_INPUT PERCENTILES\n"
        "BED_LAYER_END\n");
  ASSERT_EQ(S.nlay, 2);
  EXPECT_EQ(code(S.layer(1).comp_mode), 3);
  EXPECT_EQ(code(S.layer(2).comp_mode), 6);
}

// Global composition cards act on every layer and mark it given.
TEST_F(SedCards, CompositionCards) {
  cards("BED_LAYERS_MAX_NUMBER 2\nBED_COMPOSITION_INPUT PERCENTILES\n");
  EXPECT_EQ(code(S.layer(2).comp_mode), 6);
  EXPECT_TRUE(S.layer(2).given);
  EXPECT_FALSE(S.single);
  cards("BED_COMPOSITION_INPUT NONE\n");
  // NONE does not clear anything: the mode set by the previous card stays at 6.
  EXPECT_EQ(code(S.layer(1).comp_mode), 6);
  cards("SEDIMENT_STANDARD_DEVIATION 1.0\n");
  EXPECT_FLOAT_EQ(S.layer(2).sigma, 1.1f);
  // Giving a standard deviation also selects the composition method, replacing the percentile mode
  // 6 with 1. The fraction list below moves it on to 4, so the last of these cards decides.
  EXPECT_EQ(code(S.layer(2).comp_mode), 1);
  cards("SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.3 0.7\n");
  // No class sizes were given in this test; the length of the fraction list alone sets the class
  // count.
  EXPECT_EQ(S.nsed, 2);
  for (int j = 1; j <= 2; ++j) {
    ASSERT_EQ(S.layer(j).frac.size(), 2);
    EXPECT_FLOAT_EQ(S.layer(j).frac(2), 0.7f);
    EXPECT_EQ(code(S.layer(j).comp_mode), 4);
  }
  // A block for a layer a composition card has marked stops the run.
  const std::string out = fatal("BED_LAYER_BEGIN\n LAYER_ID 1\nBED_LAYER_END\n");
  // Layer 1 was marked given by the composition cards above, even though no block had named it,
  // and that mark is what makes the block a second definition.
  EXPECT_NE(out.find("Problem specify sediment bed layers"), std::string::npos) << out;
}

// The iteration limit of the sediment equation goes to the solver with its card marker.
TEST_F(SedCards, ConcentrationIterations) {
  cards("SEDIMENT_CONCENTRATION_ITERATIONS 3\n");
  // The sediment equation has index 4 in the solver's arrays. The request of 3 is raised to 5, and
  // the limited value, not the raw one, is what goes into both the working limit and its card
  // marker.
  EXPECT_EQ(solv.maxit(4), 5);
  EXPECT_EQ(solv.maxit0(4), 5);
  cards("SEDIMENT_TRANSPORT_ITERATIONS 40\n");
  EXPECT_EQ(solv.maxit(4), 40);
  EXPECT_EQ(solv.maxit0(4), 40);
}

// Cell-string cards append their paths; the last card's file serves them all.
TEST_F(SedCards, CellStringCards) {
  // The first path is quoted because it contains a blank; without the quotes it would end after
  // "Strings/Source". Paths of source and flux strings are counted separately, so the flux card
  // starts again at 1.
  cards("SEDIMENT_SOURCE_CELLSTRING a.h5 \"Strings/Source one\"\nSEDIMENT_SOURCE_CELLSTRING b.h5 Strings/S2\n"
        "SEDIMENT_FLUX_CELLSTRING c.h5 Strings/F1\nADAPTATION_LENGTH_DATASET d.h5 Adapt/Len\n");
  ASSERT_EQ(S.nsrc, 2);
  EXPECT_EQ(S.src_paths(1), "Strings/Source one");
  EXPECT_EQ(S.src_paths(2), "Strings/S2");
  // The files lie beside the card file.
  EXPECT_EQ(S.src_file, dir.folder() + "b.h5");
  EXPECT_EQ(S.nflux, 1);
  EXPECT_EQ(S.flux_paths(1), "Strings/F1");
  EXPECT_EQ(S.alen_path, "Adapt/Len");
}

// Bad input and values the model cannot use stop the run naming the card line, its number and
// the text.
TEST_F(SedCards, BadInputStops) {
  // The second member is a fragment that must occur somewhere in the console text, so it can be
  // just the telling end of a message, such as the rejected percentile.
  struct Bad {
    const char* text;
    const char* says;
  };
  // The rows cover values that are missing, unreadable, too few or unusable. A card does not
  // borrow its value from the next line, which is why the switch followed by END_PARAMETERS counts
  // as missing. For percentiles, 45 is a number but has no slot, while D7 fails because the last
  // two characters of the path are not both digits.
  const Bad cases[] = {
      {"BED_LOAD_SCALE_FACTOR\n", "  Missing Card Value"},
      {"BED_LOAD_SCALE_FACTOR abc\n", "abc"},
      {"SEDIMENT_DENSITY\n", "Missing Card Value"},
      {"TRANSPORT_FORMULA\n", "  Missing Card Value"},
      {"CALC_SEDIMENT_TRANSPORT\nEND_PARAMETERS\n", "  Missing Card Value"},
      {"D50_DATASET\n", "  Missing Card Value"},
      {"BED_FRACTIONAL_COMPOSITION_DATASET bed.h5\n", "  The card needs a file name and a path"},
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2\n", "  Expected 3 values after the count, found 2"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 x\n", "  Value 2 is not a number: x"},
      {"MULTIPLE_GRAIN_SIZES -1\n", "  The count must not be negative: -1"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0\n", "  The value must be larger than 0"},
      {"SEDIMENT_SIZE_CLASS_LIMITS 1 0.2\n", "  At least two class limits are needed, found 1"},
      {"SEDIMENT_SIZE_CLASS_FRACTIONS 2 0 0\n", "  The size class fractions must add up to more than 0"},
      {"D45_DATASET Bed/D45\n", "95): 45"},
      {"DXY_DATASET Bed/DXY\n", "95): XY"},
      {"CUSTOM_DATASET Bed/D7\n", "95): D7"},
      {"CUSTOM_DATASET 8\n", "  The dataset path must end in the two digits of a percentile: 8"},
      {"ADAPTATION_TIME_TOTAL 0\n", "  The value must be larger than 0"},
      {"ADAPTATION_TIME_BED -1\n", "  The value must be larger than 0"},
      {"ADAPTATION_EROS_LENGTH_TOTAL 0\n", "  The value must be larger than 0"},
      {"ADAPTATION_LENGTH_BED 0\n", "  The value must be larger than 0"},
      {"SCHMIDT_NUMBER 0\n", "  The value must be larger than 0"},
      {"BED_LAYER_THICKNESS 0\n", "  At least one layer thickness is needed"},
      {"BED_LAYERS_NUMBER -2\n", "must not be negative: -2"},
      {"BED_LAYERS_MAX_NUMBER 0\n", "must be at least 1: 0"},
      {"BED_LAYER_BEGIN\n LAYER_ID 0\nBED_LAYER_END\n", "must be at least 1: 0"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYER_BEGIN\n FRACTIONS 2 0 0\nBED_LAYER_END\n",
       "  The size class fractions must add up to more than 0"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYER_BEGIN\n FRACTIONS 2 0.5\nBED_LAYER_END\n",
       "Could not read sediment size class fractions\n for bed layer 1"},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER_LIMITS 0.1\nSEDIMENT_SIZE_CLASS_END\n",
       "  The card needs two diameter limits [mm]"},
  };
  for (const Bad& b : cases) {
    // A stop can leave classes or layers behind from the cards read before it, as in the rows that
    // set two grain sizes first, so each row starts from the defaults.
    tavtest::reset_module("sed");
    const std::string out = fatal(b.text);
    EXPECT_NE(out.find(b.says), std::string::npos) << b.text << "\n" << out;
    EXPECT_NE(out.find("  Line "), std::string::npos) << b.text << "\n" << out;
    EXPECT_NE(out.find("basin.tacards"), std::string::npos) << b.text << "\n" << out;
  }
}

// A value outside its physical range stops the run naming the card, the value, the range and
// the card line; the ends of the ranges are taken.
TEST_F(SedCards, PhysicalValuesOutsideTheirRangeStop) {
  struct Bad {
    const char* text;
    std::vector<std::string> lines;  // value line and range line
  };
  // The printed value is the one after conversion to the stored unit: 19.3 g/cm^3 is reported as
  // 1.9300E+04 kg/m^3 and -2 cm as -2.0000E-02 m. In a list, the offending entry is reported, 500
  // and not 0.2. These cards stop the run, unlike the numerical settings in CardsStoreTheirValues,
  // which are quietly brought into range. DIAMETER_LIMITS has two messages: 0 fails as not above
  // 0, and 300 fails the range from 0.01 to 128.
  const Bad cases[] = {
      {"BED_LOAD_SCALE_FACTOR -1", {"  -1.0000E+00", "  BED_LOAD_SCALE_FACTOR must be 0 or more"}},
      {"CONCENTRATION_CAPACITY_MAX -5", {"  -5.0000E+00", "  CONCENTRATION_CAPACITY_MAX must be 0 or more"}},
      {"SEDIMENT_DENSITY 0", {"  0.0000E+00 kg/m^3", "  SEDIMENT_DENSITY must be above 1000 and up to 8000 kg/m^3"}},
      // Grains that float, or denser than any bed mineral, are outside the formulas' range.
      {"SEDIMENT_DENSITY 500", {"  5.0000E+02 kg/m^3", "  SEDIMENT_DENSITY must be above 1000 and up to 8000 kg/m^3"}},
      {"SEDIMENT_DENSITY 19.3 g/cm^3",
       {"  1.9300E+04 kg/m^3", "  SEDIMENT_DENSITY must be above 1000 and up to 8000 kg/m^3"}},
      // A grain of 1 km, and one finer than silt, in every card and block that gives a diameter.
      {"CONSTANT_GRAIN_SIZE 1e6 mm", {"  1.0000E+06 mm", "  CONSTANT_GRAIN_SIZE must be from 0.01 to 128 mm"}},
      {"SEDIMENT_GRAIN_SIZE 1 km", {"  1.0000E+06 mm", "  SEDIMENT_GRAIN_SIZE must be from 0.01 to 128 mm"}},
      {"TRANSPORT_GRAIN_SIZE 0.001", {"  1.0000E-03 mm", "  TRANSPORT_GRAIN_SIZE must be from 0.01 to 128 mm"}},
      {"MULTIPLE_GRAIN_SIZES 2 0.2 500", {"  5.0000E+02 mm", "  MULTIPLE_GRAIN_SIZES must be from 0.01 to 128 mm"}},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.2 500",
       {"  5.0000E+02 mm", "  SEDIMENT_SIZE_CLASS_DIAMETERS must be from 0.01 to 128 mm"}},
      {"SEDIMENT_SIZE_CLASS_LIMITS 3 0.1 0.2 1000",
       {"  1.0000E+03 mm", "  SEDIMENT_SIZE_CLASS_LIMITS must be from 0.01 to 128 mm"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER 1e6\nSEDIMENT_SIZE_CLASS_END",
       {"  1.0000E+06 mm", "  DIAMETER must be from 0.01 to 128 mm"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER 0.2\n DIAMETER_LIMITS 0.1 300\nSEDIMENT_SIZE_CLASS_END",
       {"  3.0000E+02 mm", "  DIAMETER_LIMITS must be from 0.01 to 128 mm"}},
      {"UNDERTOW_SED_TRANS_SCALE_FACTOR -0.5",
       {"  -5.0000E-01", "  UNDERTOW_SED_TRANS_SCALE_FACTOR must be 0 or more"}},
      {"SEDIMENT_CONSTANT_MIX_COEFF -0.1", {"  -1.0000E-01", "  SEDIMENT_CONSTANT_MIX_COEFF must be 0 or more"}},
      {"MIXING_LAYER_THICKNESS 0", {"  0.0000E+00 m", "  MIXING_LAYER_THICKNESS must be above 0 m"}},
      {"BED_LAYERS_MIN_THICKNESS -2 cm", {"  -2.0000E-02 m", "  BED_LAYERS_MIN_THICKNESS must be 0 or more m"}},
      {"SEDIMENT_POROSITY 1", {"  1.0000E+00", "  SEDIMENT_POROSITY must be from 0 to below 1"}},
      {"SEDIMENT_POROSITY -0.4", {"  -4.0000E-01", "  SEDIMENT_POROSITY must be from 0 to below 1"}},
      {"SEDIMENT_FALL_VELOCITY -0.01", {"  -1.0000E-02 m/s", "  SEDIMENT_FALL_VELOCITY must be above 0 m/s"}},
      {"SEDIMENT_FALL_VELOCITIES 2 0.01 0", {"  0.0000E+00", "  SEDIMENT_FALL_VELOCITIES must be above 0"}},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 1.5 -0.5",
       {"  -5.0000E-01", "  SEDIMENT_SIZE_CLASS_FRACTIONS must be 0 or more"}},
      {"REPOSE_ANGLE 0", {"  0.0000E+00 deg", "  REPOSE_ANGLE must be above 0 and up to 90 deg"}},
      {"BEDSLOPE_COEFFICIENT -1", {"  -1.0000E+00", "  BEDSLOPE_COEFFICIENT must be 0 or more"}},
      {"BED_LAYERS_CONSTANT_THICKNESS 0", {"  0.0000E+00", "  BED_LAYERS_CONSTANT_THICKNESS must be above 0"}},
      {"BED_LAYER_THICKNESSES 2 0.5 -0.5", {"  -5.0000E-01", "  BED_LAYER_THICKNESSES must be above 0"}},
      {"EROSION_FRACTION_DRY_NEIGHBORS 2", {"  2.0000E+00", "  EROSION_FRACTION_DRY_NEIGHBORS must be from 0 to 1"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n FALL_VELOCITY -1\nSEDIMENT_SIZE_CLASS_END",
       {"  -1.0000E+00 m/s", "  FALL_VELOCITY must be above 0 m/s"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n SHAPE_FACTOR 1.5\nSEDIMENT_SIZE_CLASS_END",
       {"  1.5000E+00", "  SHAPE_FACTOR must be above 0 and up to 1"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n CRITICAL_SHIELDS 0\nSEDIMENT_SIZE_CLASS_END",
       {"  0.0000E+00", "  CRITICAL_SHIELDS must be above 0"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n CRITICAL_SHEAR_STRESS -0.2\nSEDIMENT_SIZE_CLASS_END",
       {"  -2.0000E-01 Pa", "  CRITICAL_SHEAR_STRESS must be above 0 Pa"}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER_LIMITS 0 0.2\nSEDIMENT_SIZE_CLASS_END",
       {"  0.0000E+00 mm", "  DIAMETER_LIMITS must be above 0 mm"}},
      {"BED_LAYER_BEGIN\n THICKNESS -1\nBED_LAYER_END", {"  -1.0000E+00 m", "  THICKNESS must be above 0 m"}},
  };
  for (const Bad& b : cases) {
    tavtest::reset_module("sed");
    flowtest::expect_range_stop(std::string("! sediment\n") + b.text + "\n", sed_cards, b.lines);
  }
  // The ends of the ranges are taken.
  const CardCase good[] = {
      {"SEDIMENT_POROSITY 0", [] { return S.poros; }, 0},
      {"REPOSE_ANGLE 90", [] { return S.repose_angle; }, 90},
      {"CONSTANT_GRAIN_SIZE 128 mm", [] { return S.d50_mm; }, 128},
      {"CONSTANT_GRAIN_SIZE 0.01 mm", [] { return S.d50_mm; }, 0.01f},
      {"SEDIMENT_DENSITY 8000", [] { return S.rhosed; }, 8000},
      {"BED_LOAD_SCALE_FACTOR 0", [] { return S.scale_bed; }, 0},
      {"EROSION_FRACTION_DRY_NEIGHBORS 1", [] { return S.dryero_frac; }, 1},
  };
  for (const CardCase& g : good) {
    tavtest::reset_module("sed");
    cards(std::string(g.text) + "\n");
    // Equality is exact here because a value at the end of a range must be stored unchanged, not
    // nudged inside. This is why the table writes 0.01f: the setting is single precision, and
    // widened to double it does not equal the double 0.01.
    EXPECT_EQ(g.got(), g.want) << g.text;
  }
}

// One flag says whether the bed is a single grain size: the friction set-up takes the card's
// grain size only then.
TEST_F(SedCards, FrictionFollowsTheSingleGrainFlag) {
  // The friction set-up writes a grain size for each cell, so a grid has to be in place before it
  // is called.
  tavtest::cart_rows({"..."}, 10.0f, -1.0f, 0.0, 0.0);
  fric.settings.rough_type = kRoughDynamic;
  cards("SEDIMENT_GRAIN_SIZE 0.4\n");
  sed_friction_init();
  // The card is in millimetres and the cell array in metres, so 0.4 becomes 0.0004.
  EXPECT_FLOAT_EQ(sed.work.d50(1), 0.0004f);
  cards("MULTIPLE_GRAIN_SIZES 2 0.4 0.8\n");
  sed_friction_init();
  // There is no reset between the two decks, so the 0.4 mm of the first card was set earlier in
  // this run. Once the second deck clears the single-grain flag, the set-up must fall back to the
  // default instead of reusing that size or the first class of the list.
  EXPECT_FLOAT_EQ(sed.work.d50(1), kSedD50Default);
}
