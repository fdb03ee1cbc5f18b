// Quasi-3D settings: cards, their ranges and word lists, the adjustment of the vertical
// viscosity at initialisation, the profile heights and the settings summary of a run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "flow/flow_vars.hpp"
#include "flow/q3d_setup.hpp"
#include "output/out_write.hpp"
#include "flow_card_deck.hpp"
#include "flow_run_case.hpp"
#include "grid/grid_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::Console;
using tavtest::contains;

// Feeds the card text to q3d_cards alone, so a test sees what this reader does without a full run.
// The text may hold several cards, one per line, and their order matters where a later card
// overrides an earlier one.
void read_q3d_cards(const std::string& text) { flowtest::read_cards(text, q3d_cards); }

// The settings under test live in global modules, so the fixture resets them on both sides of each
// test; otherwise one test's cards would leak into the next.
class Q3dSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    // Assigned after the reset, so the reset cannot undo it; the log then stays in the test's
    // temporary folder.
    diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { tavtest::reset_modules(); }
  tavtest::TempDir dir;
};

// A reference to the live settings, not a copy: after a reset or a card read, S shows the new
// values.
const Q3dVars::Settings& S = q3d.settings;

// Numbers outside a card's range are moved to the nearest limit rather than refused: 3 grid points
// become 5 and 500 become 100. Several card names set the same member, and some cards also flip a
// switch: a layer count turns layers_on on, and a nonzero interaction factor turns wave_cur_dev on
// until a later OFF card.
TEST_F(Q3dSetup, CardsDefaultsAndRanges) {
  EXPECT_FALSE(S.on);
  EXPECT_TRUE(S.to_flow);
  EXPECT_EQ(S.prof_stream, kQ3dStreamLog);
  EXPECT_EQ(S.wave_effvel, kQ3dEffMean);
  EXPECT_EQ(S.nsig, 50);
  EXPECT_EQ(S.nlay, 3);
  struct Case {
    const char* cards;
    std::function<double()> got;
    double want;
  } cases[] = {
      {"VERTICAL_GRID_NUMBER 3", [] { return S.nsig; }, 5},
      {"SAVEPOINT_VERTICAL_GRID_NUMBER 500", [] { return S.nsig; }, 100},
      {"VERTICAL_LAYERS_NUMBER 1", [] { return S.nlay; }, 2},
      {"VERTICAL_LAYERS_NUMBER 1", [] { return S.layers_on; }, 1},
      {"GLOBAL_VERTICAL_GRID_NUMBER 20", [] { return S.nlay; }, 10},
      {"WAVE_CUR_DEV_INTER ON\nWAVE_CUR_DEV_INTER_FACTOR 0", [] { return S.wave_cur_dev; }, 0},
      {"WAVE_CUR_DEV_INTER_FACTOR 0.3", [] { return S.wave_cur_dev; }, 1},
      {"WAVE_CUR_DEV_INTER_FACTOR 0.3\nQUASI3D_WAVE_CURRENT OFF", [] { return S.wave_cur_dev; }, 0},
      {"STREAMWISE_PROFILE POWER", [] { return S.prof_stream; }, kQ3dStreamPower},
      {"SURFZONE_PROFILE QUAD", [] { return S.prof_surf; }, kQ3dSurfQuad},
      {"TRANSVERSE_PROFILE LINEAR", [] { return S.prof_trans; }, kQ3dTransLinear},
      {"WAVE_EFFECTIVE_VELOCITY SURFACE", [] { return S.wave_effvel; }, kQ3dEffSurface},
      {"EDDY_VISCOSITY_VERTICAL_BACKGROUND 0", [] { return S.visv_base; }, 1e-6f},
      {"EDDY_VISCOSITY_VERTICAL_CELERITY -2", [] { return S.visv_cel; }, 0},
      {"EDDY_VISCOSITY_VERTICAL_SLOPE_BASE -1", [] { return S.visv_slope; }, 1e-6f},
      {"EDDY_VISCOSITY_VERTICAL_EFF -0.25", [] { return S.visv_eff; }, -0.25f},
      {"Q3D_MODE ON\nQUASI3D_TO_FLOW OFF", [] { return S.on && !S.to_flow; }, 1},
  };
  for (const Case& c : cases) {
    // Without a fresh module, a switch set by one case, such as layers_on, would still be set in
    // the next and could hide a failure.
    tavtest::reset_module("q3d");
    read_q3d_cards(c.cards);
    // An exact comparison in double. The limits are written as float literals because 1e-6f
    // widened to double differs from 1e-6.
    EXPECT_EQ(c.got(), c.want) << c.cards;
  }
  // Starts true, so the check below proves that q3d_cards itself clears the flag for a card it
  // does not know.
  bool found = true;
  CardFile cf;
  cf.open_text("TURBULENCE_MODEL SUBGRID\n", "basin.tacards");
  q3d_cards(cf, "TURBULENCE_MODEL", found);
  EXPECT_FALSE(found);
}

// An unusable word only warns and leaves the default, while a missing or non-numeric number ends
// in FatalError. WEIGHTED has its own message, which names the fallback.
TEST_F(Q3dSetup, BadWordsWarnAndBadNumbersStop) {
  struct Case {
    const char* cards;
    bool fatal;
    std::vector<std::string> lines;  // consecutive console lines expected
  } cases[] = {
      {"STREAMWISE_PROFILE CUBIC", false,
       {"WARNING: Invalid value for card:", "STREAMWISE_PROFILE", "  Value not recognised: CUBIC",
        "  Line 1 of basin.tacards"}},
      {"WAVE_EFFECTIVE_VELOCITY WEIGHTED", false,
       {"WARNING: WAVE_EFFECTIVE_VELOCITY WEIGHTED is not available", "  Line 1 of basin.tacards", "  Using MEAN"}},
      {"EDDY_VISCOSITY_VERTICAL_SHEAR fast", true,
       {"ERROR: Invalid Card Specification:", "EDDY_VISCOSITY_VERTICAL_SHEAR fast", "  Card value is not a number: fast",
        "  Line 1 of basin.tacards"}},
      {"VERTICAL_GRID_NUMBER", true, {"ERROR: Invalid Card Specification:"}},
  };
  for (const Case& c : cases) {
    tavtest::reset_module("q3d");
    // Built anew for each case and before the cards are read, so its text holds this case's
    // messages only.
    Console con;
    if (c.fatal) EXPECT_THROW(read_q3d_cards(c.cards), FatalError) << c.cards;
    else read_q3d_cards(c.cards);
    // A word outside the list changes nothing.
    EXPECT_EQ(S.prof_stream, kQ3dStreamLog);
    EXPECT_EQ(S.wave_effvel, kQ3dEffMean);
    EXPECT_TRUE(flowtest::has_lines(con.lines(), c.lines)) << c.cards << "\n" << con.text();
  }
}

TEST_F(Q3dSetup, RunPrintsTheAdjustedSettings) {
  // Constructing the run reads the cards and carries out the initialisation; the checks below
  // follow with no further call.
  flowtest::BasinRun basin(4, 3, 10.0, [](int, int) { return 2.0; },
                           "HYDRO_TIMESTEP 5\nQUASI3D_MODE ON\nEDDY_VISCOSITY_VERTICAL_BASE 1e-7\nEDDY_VISCOSITY_VERTICAL_CELERITY 0.25\n"
                           "EDDY_VISCOSITY_VERTICAL_SHEAR 0.1\nSURFZONE_PROFILE LOG\nVERTICAL_LAYERS_NUMBER 1\n");
  // The background viscosity is raised to the water's; the celerity coefficient wins.
  EXPECT_EQ(S.visv_base, flow.settings.viscos);
  // The deck asks for 0.1, so zero here comes from the adjustment.
  EXPECT_EQ(S.visv_shear, 0.0f);
  EXPECT_TRUE(S.layers_on);
  const Q3dVars::Work& w = q3d.work;
  // One layer asked for: two, at the bed and surface limits of the layer heights.
  ASSERT_EQ(w.zlay.size(), 2);
  EXPECT_FLOAT_EQ(w.zlay(1), 0.02f);
  EXPECT_FLOAT_EQ(w.zlay(2), 0.98f);
  // No card sets the grid number, so the default of 50 applies, and the first value is 1/(50 + 1),
  // about 0.0196.
  EXPECT_EQ(w.obs3.size(), 50);
  EXPECT_FLOAT_EQ(w.obs3(1), 1.0f / 51.0f);
  // Sized by ncellsD, which counts the ghost cells as well as the active ones.
  EXPECT_EQ(w.f3dxx.size(), grid.ncellsD);
  // The surface deviations exist without the wave-current interaction.
  EXPECT_EQ(w.udsx.size(), grid.ncellsD);
  // The lines must follow one another, starting with the blank one. The base value prints as
  // 0.00000 because a viscosity near 1e-6 vanishes in five decimals; the shear coefficient prints
  // as zero because the summary shows the adjusted value, not the card's 0.1.
  const std::vector<std::string> block = {
      "",
      "Quasi-3D Mode:                  ON  (BETA)",
      "  Q3D to 2DH Interaction:       ON",
      "  Wave-current Interaction:     OFF",
      "  Profiles:",
      "    Streamwise:                 LOG",
      "    Transverse:                 NONE",
      "    Surf zone:                  LOG",
      "  Vertical Viscosity:",
      "    Base Value:                 0.00000",
      "    Surface Stress Factor:      0.50000",
      "    Shear Coefficient:          0.00000",
      "    Celerity Coefficient:       0.25000",
      "    Slope Base Value:           0.05000",
      "    Slope Coefficient:          0.00850",
  };
  // Console and log lines lose their trailing blanks.
  for (const std::string& text : {basin.console(), tavtest::read_file(diag.file)}) {
    EXPECT_TRUE(flowtest::has_lines(tavtest::split_lines(text), block)) << text;
  }
}

}  // namespace

// A quasi-3D run writes its dispersion terms and layer velocities with the velocity group.
TEST_F(Q3dSetup, VelocityOutputHoldsTheLayers) {
  flowtest::BasinRun basin(4, 3, 10.0, [](int, int) { return 2.0; },
                           "HYDRO_TIMESTEP 5\nQUASI3D_MODE ON\nQUASI3D_LAYERS ON\nVERTICAL_LAYERS_NUMBER 2\n"
                           "TIME_LIST_1 1 0 1 1\nVEL_OUT_TIMES_LIST 1\n");
  // Called directly, so the file is written without stepping the run through time.
  out_write();
  // Without TAV_VERSION every group goes into the one solution file.
  const std::string list = tavtest::command_output("h5ls -r " + basin.dir().file("basin_sol.h5"));
  // The blank ending each name makes it match whole: "/Current_Velocity_Lay2 " cannot be satisfied
  // by the "_mag" dataset.
  for (const char* name : {"/Current_Velocity_Lay1 ", "/Current_Velocity_Lay2 ", "/Current_Velocity_Lay2_mag ", "/f3dxx "})
    EXPECT_TRUE(tavtest::contains(list, name)) << name << "\n" << list;
}
