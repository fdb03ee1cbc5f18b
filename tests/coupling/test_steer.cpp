// Steering settings: defaults, the steering cards and their value words.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/fatal.hpp"
#include "coupling/steer.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

// Steering settings live in the shared objects steer and run, so each test writes card lines as
// text, passes them through feed() to steer_cards() and then checks those objects. SetUp puts the
// modules back and points the log into the test's own directory before any card is read. Where a
// card should warn or stop the run, a tavtest::Console must exist before feed() is called, since
// the message is looked up in its text afterwards.
class SteerCards : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this, settings read in one test would still stand in the shared objects when the
    // next one checks its defaults.
    tavtest::reset_modules();
    diag.file = dir.file("log.txt");
  }
  // GoogleTest calls TearDown before it destroys the fixture, so the log is closed while dir still
  // exists.
  void TearDown() override { diag_log_close(); }
  // Offers every line of the text to the steering reader as the command-line pre-pass does: the
  // first word, cut to 37 characters, with the file left after the line.
  void feed(const std::string& text) {
    CardFile f;
    f.open_text(text, "test.tacards");
    for (;;) {
      std::string card;
      int status;
      {
        // The inner braces end the reader's life before steer_cards works on the same file; card
        // and status are declared outside because they are needed after it is gone.
        ListReader r(f);
        // 37 characters just hold the longest steering name,
        // WAVE_DISSIPATION_SMOOTHING_ITERATIONS; a shorter cut would lose its end.
        r.text(card, 37);
        status = r.status();
      }
      // Any status but kReadOk ends the loop, the end of the text included, so lines after a
      // failed read are not offered.
      if (status != kReadOk) break;
      steer_cards(f, card);
    }
  }
  tavtest::TempDir dir;
};

TEST_F(SteerCards, Defaults) {
  // These four values differ from the defaults on purpose, so the checks show that steer_default
  // writes them, also those held in run.
  run.run_mode = kRunWaveOnly;
  run.flow_on = true;
  run.flow_path = "x/";
  steer.steer_interval = 5;
  steer_default();
  EXPECT_EQ(run.run_mode, kRunCoupled);
  EXPECT_FALSE(run.flow_on);
  EXPECT_TRUE(run.flow_path.empty());
  EXPECT_FALSE(steer.steer_on);
  // The interval stays at -1 until a STEERING_INTERVAL card is read.
  EXPECT_EQ(steer.steer_interval, -1.0f);
  EXPECT_EQ(steer.steer_count, 0);
  EXPECT_TRUE(steer.steer_temporal_interp);
  using I3 = std::array<int, 3>;
  using I4 = std::array<int, 4>;
  // Compared as arrays so that a failure prints the whole group of modes, not just the first wrong
  // one.
  EXPECT_EQ(I3({steer.steer_wse_mode, steer.steer_vel_mode, steer.steer_zb_mode}), I3({3, 1, 1}));
  EXPECT_EQ(I4({steer.steer_smooth_brk, steer.steer_smooth_diss, steer.steer_smooth_str, steer.steer_smooth_per}),
            I4({3, 3, 1, 4}));
  EXPECT_EQ(steer.steer_f2w_extrap_mode, 2);
  EXPECT_EQ(steer.steer_w2f_extrap_mode, 2);
  EXPECT_EQ(steer.steer_brk_thresh, 0.001f);
  EXPECT_TRUE(steer.wave_path.empty());
}

TEST_F(SteerCards, WaterLevelWords) {
  struct Case {
    const char* word;
    int mode;
  };
  // NONE and n both give 0 and a capital L gives 1, while TIDAL and last both end in mode 2.
  const std::array<Case, 10> cases{{{"0", 0},
                                    {"NONE", 0},
                                    {"n", 0},
                                    {"1", 1},
                                    {"LAST", 1},
                                    {"2", 2},
                                    {"3", 3},
                                    {"WATER_LEVEL_AND_TIDE", 3},  // "_" in the sixth place
                                    {"TIDAL", 2},
                                    {"last", 2}}};  // lower-case l and short: the sixth place is blank
  for (const auto& c : cases) {
    // No case expects -1, so a card that is passed over fails here instead of keeping a fitting
    // mode from the case before.
    steer.steer_wse_mode = -1;
    feed(std::string("FLOW_TO_WAVE_WATER_LEVEL ") + c.word + "\n");
    EXPECT_EQ(steer.steer_wse_mode, c.mode) << c.word;
  }
}

TEST_F(SteerCards, CurrentAndBedWords) {
  struct Case {
    const char* word;
    int vel, zb;
  };
  // The bed method starts from 9 so that "unchanged" shows.
  const std::array<Case, 9> cases{{{"0", 0, 0},
                                   {"None", 0, 0},
                                   {"1", 1, 1},
                                   {"lagged", 1, 1},
                                   {"2", 1, 2},
                                   {"Change", 1, 2},
                                   {"3", 1, 3},
                                   {"interp", 1, 3},
                                   {"YES", 1, 9}}};
  for (const auto& c : cases) {
    steer.steer_vel_mode = -1;
    steer.steer_zb_mode = 9;
    // One word goes to both cards, which read it differently: "2" gives velocity method 1 but bed
    // method 2, and YES gives velocity method 1 but leaves the bed method at 9.
    feed(std::string("WAVE_CURRENT_VELOCITY ") + c.word + "\nWAVE_WATER_DEPTH " + c.word + "\n");
    EXPECT_EQ(steer.steer_vel_mode, c.vel) << c.word;
    EXPECT_EQ(steer.steer_zb_mode, c.zb) << c.word;
  }
}

TEST_F(SteerCards, IntervalDistancesAndSmoothing) {
  feed("STEERING_INTERVAL 3\n"
       "FLOW_TO_WAVE_EXTRAPOLATION_DISTANCE 2 km\n"
       "WAVE-TO-FLOW_EXTRAPOLATION_DISTANCE 50\n"
       "WAVE_BREAKING_SMOOTH_ITER -3\n"
       "WAVE_STRESS_SMOOTH_ITER 25\n"
       "WAVE_PERIOD_SMOOTHING_ITERATIONS 7\n"
       "WAVE_DISSIPATION_SMOOTHING_ITERATIONS 0\n"
       "TEMPORAL_WAVE_INTERPOLATION off\n");
  // A number without a unit counts as hours: 3 x 3600 s = 10800 s.
  EXPECT_EQ(steer.steer_interval, 10800.0f);  // 3 hours
  EXPECT_TRUE(steer.steer_on);
  EXPECT_EQ(run.run_mode, kRunCoupled);  // the interval alone does not touch the mode
  // Distances are held in metres, so 2 km becomes 2000 while the bare 50 below stays 50.
  EXPECT_EQ(steer.steer_f2w_extrap, 2000.0f);
  // Giving a distance also moves the extrapolation mode from its default 2 to 1.
  EXPECT_EQ(steer.steer_f2w_extrap_mode, 1);
  EXPECT_EQ(steer.steer_w2f_extrap, 50.0f);
  EXPECT_EQ(steer.steer_w2f_extrap_mode, 1);
  // Iteration counts are held within 0 to 10: -3 is raised to 0 and 25 cut to 10, while 7 and 0
  // pass unchanged.
  EXPECT_EQ(steer.steer_smooth_brk, 0);
  EXPECT_EQ(steer.steer_smooth_str, 10);
  EXPECT_EQ(steer.steer_smooth_per, 7);
  EXPECT_EQ(steer.steer_smooth_diss, 0);
  EXPECT_FALSE(steer.steer_temporal_interp);
  // An interval in minutes, and one whose unit place holds a comment.
  feed("STEERING_INTERVAL 30 min\n");
  EXPECT_EQ(steer.steer_interval, 1800.0f);
  // The comment is not taken for a unit, so hours apply: 0.5 x 3600 s = 1800 s.
  feed("STEERING_INTERVAL 0.5 !half an hour\n");
  EXPECT_EQ(steer.steer_interval, 1800.0f);
}

TEST_F(SteerCards, SimFileAndDatasets) {
  feed("WAVE_SIM_FILE C:\\runs\\waves\\Bay.v2.txt\n");
  // The path keeps its closing backslash, and only the last extension is dropped from the name:
  // Bay.v2.txt gives Bay.v2, to which .sim is added.
  EXPECT_EQ(steer.wave_path, "C:\\runs\\waves\\");
  EXPECT_EQ(steer.steer_sim_file, "Bay.v2");
  EXPECT_EQ(steer.wave_sim_name, "Bay.v2.sim");
  EXPECT_TRUE(steer.steer_on);
  EXPECT_EQ(run.run_mode, kRunCoupled);

  feed("TAV_WAVE_SIM_FILE bay.sim\n");
  // A name without a directory empties the path left by the card before.
  EXPECT_EQ(steer.wave_path, "");
  EXPECT_EQ(steer.wave_sim_name, "bay.sim");

  // The later of a sim-file card and a dataset card sets the mode.
  tavtest::reset_module("steer");
  // A dataset card takes two values, the file and then the dataset's path within it.
  feed("WAVE_SIM_FILE bay.sim\nWAVE_HEIGHT_DATASET grid.h5 \"Waves/Wave Height\"\n");
  EXPECT_EQ(run.run_mode, kRunCoupledDatasets);
  EXPECT_EQ(steer.steer_whgt_dset, "Waves/Wave Height");
  EXPECT_TRUE(steer.steer_on);
  // Paths with a slash are quoted: an unquoted slash ends a free-format read.
  feed("WAVE_PERIOD_DATASET g.h5 'W/Per'\nWAVE_DIRECTION_DATASET g.h5 \"W/Dir\"\nWAVE_DISS_DATASET g.h5 'W/Diss'\n"
       "WAVE_RSTRESS_DATASET g.h5 'W/Rs'\nWAVE_SIM_FILE bay.sim\n");
  // Four dataset cards come first here, yet the closing sim-file card brings the mode back to
  // kRunCoupled.
  EXPECT_EQ(run.run_mode, kRunCoupled);
  EXPECT_EQ(steer.steer_wper_dset, "W/Per");
  EXPECT_EQ(steer.steer_wdir_dset, "W/Dir");
  EXPECT_EQ(steer.steer_wdiss_dset, "W/Diss");
  EXPECT_EQ(steer.steer_rstress_dset, "W/Rs");
}

TEST_F(SteerCards, OtherWordsAreIgnored) {
  feed("! STEERING_INTERVAL 3\n"
       "STEERING_INTERVALS 3\n"           // extends a steering card's name
       "steering_interval 3\n"            // names are case-sensitive
       "WAVE_SIM_FILE_X bay.sim\n"
       "HYDRO_TIMESTEP 60\n"
       "\n"
       "# WAVE_SIM_FILE bay.sim\n");
  // Either a STEERING_INTERVAL or a WAVE_SIM_FILE card would switch steering on, so one near miss
  // taken for a card shows here.
  EXPECT_FALSE(steer.steer_on);
  EXPECT_EQ(steer.steer_interval, -1.0f);
  EXPECT_TRUE(steer.wave_sim_name.empty());
}

TEST_F(SteerCards, MissingOrBadValuesStopTheRun) {
  // The texts cover a missing value with a usable number on the next line, a dataset card with
  // only its file, a fraction where a whole number is needed, and two cards with nothing after the
  // name.
  const std::array<const char*, 5> lines{{"WAVE_WATER_LEVEL\nWAVE_CURRENT_VELOCITY 0\n",
                                          "WAVE_HEIGHT_DATASET grid.h5\n", "WAVE_PERIOD_SMOOTH_ITER 2.5\n",
                                          "WAVE_SIM_FILE\n", "STEERING_INTERVAL\n"}};
  for (const char* text : lines) {
    // A new console for each text, so an earlier message cannot satisfy the search.
    tavtest::Console con;
    EXPECT_THROW(feed(text), FatalError) << text;
    EXPECT_NE(con.text().find("ERROR: Invalid Card Specification:"), std::string::npos) << text;
  }
  // The value is not taken from the next line: the current method keeps its default.
  EXPECT_EQ(steer.steer_vel_mode, 1);
}

TEST_F(SteerCards, SwitchWithoutValueKeepsTheNextCard) {
  // An ON/OFF steering card with nothing after its name warns and keeps its switch; the card on
  // the next line is read as a card of its own, not taken for the missing value.
  struct Case {
    const char* text;
    bool interp;     // steer_temporal_interp afterwards
    real interval;   // steer_interval afterwards [s]
    // An empty string means that no warning at all may appear.
    const char* warning;
  };
  const std::array<Case, 4> cases{{
      {"TEMPORAL_WAVE_INTERPOLATION\nSTEERING_INTERVAL 2\n", true, 7200.0f,
       "WARNING: Could not read TAV-Flow Control file card:"},
      {"TEMPORAL_WAVE_INTERPOLATION\n", true, -1.0f, "WARNING: Could not read TAV-Flow Control file card:"},
      {"TEMPORAL_WAVE_INTERPOLATION maybe\nSTEERING_INTERVAL 1\n", true, 3600.0f,
       "WARNING: Invalid value for card:"},
      {"TEMPORAL_WAVE_INTERPOLATION Off\nSTEERING_INTERVAL 1\n", false, 3600.0f, ""},
  }};
  for (const Case& c : cases) {
    // The cases share one fixture object, so the modules are reset by hand; otherwise the 7200 s
    // of the first case would still stand in the second, which expects -1.
    SetUp();
    tavtest::Console con;
    feed(c.text);
    EXPECT_EQ(steer.steer_temporal_interp, c.interp) << c.text;
    // This shows whether the following card was read: its 2 hours arrive as 7200 s.
    EXPECT_EQ(steer.steer_interval, c.interval) << c.text;
    if (*c.warning) {
      EXPECT_NE(con.text().find(c.warning), std::string::npos) << con.text();
      EXPECT_NE(con.text().find("TEMPORAL_WAVE_INTERPOLATION"), std::string::npos) << con.text();
    } else {
      EXPECT_EQ(con.text().find("WARNING"), std::string::npos) << con.text();
    }
  }
}

TEST_F(SteerCards, SteeringCardNames) {
  // The 46 names the card loop of the flow set-up passes over.
  const char* names[] = {
      "TAV-WAVE_SIM_FILE", "TAV_WAVE_SIM_FILE", "TAVWAVE_SIM_FILE", "WAVE_SIM_FILE", "STEERING_INTERVAL",
      "WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_LEVEL", "FLOW_TO_WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_ELEVATION",
      "FLOW_TO_WAVE_WATER_ELEVATION", "WAVE_CURRENT_VELOCITY", "FLOW-TO-WAVE_CURRENT_VELOCITY",
      "FLOW_TO_WAVE_CURRENT_VELOCITY", "WAVE_BED_ELEVATION", "FLOW-TO-WAVE_BED_ELEVATION",
      "FLOW_TO_WAVE_BED_ELEVATION", "WAVE_WATER_DEPTH", "FLOW-TO-WAVE_WATER_DEPTH", "FLOW_TO_WAVE_WATER_DEPTH",
      "FLOW_TO_WAVE_DEPTH", "WAVE_EXTRAPOLATION_DISTANCE", "WAVE_TO_FLOW_EXTRAPOLATION_DISTANCE",
      "WAVE-TO-FLOW_EXTRAPOLATION_DISTANCE", "FLOW_EXTRAPOLATION_DISTANCE", "FLOW_TO_WAVE_EXTRAPOLATION_DISTANCE",
      "FLOW-TO-WAVE_EXTRAPOLATION_DISTANCE", "WAVE_RSTRESS_DATASET", "WAVE_HEIGHT_DATASET", "WAVE_PERIOD_DATASET",
      "WAVE_DIRECTION_DATASET", "WAVE_DISS_DATASET", "WAVE_BREAKING_SMOOTHING_ITERATIONS",
      "WAVE_BREAKING_SMOOTHING_ITER", "WAVE_BREAKING_SMOOTH_ITER", "WAVE_DISSIPATION_SMOOTHING_ITERATIONS",
      "WAVE_DISSIPATION_SMOOTHING_ITER", "WAVE_DISSIPATION_SMOOTH_ITER", "WAVE_STRESSES_SMOOTHING_ITERATIONS",
      "WAVE_STRESS_SMOOTHING_ITERATIONS", "WAVE_STRESSES_SMOOTHING_ITER", "WAVE_STRESSES_SMOOTH_ITER",
      "WAVE_STRESS_SMOOTH_ITER", "WAVE_PERIOD_SMOOTHING_ITERATIONS", "WAVE_PERIOD_SMOOTHING_ITER",
      "WAVE_PERIOD_SMOOTH_ITER", "TEMPORAL_WAVE_INTERPOLATION"};
  // Guards the list itself: a name dropped or added by mistake would otherwise go unnoticed in the
  // loop below.
  EXPECT_EQ(std::size(names), 46u);
  for (const char* n : names) EXPECT_TRUE(steer_is_card(n)) << n;
  // WAVE_SIM is the beginning of a real card name, so a match on a leading part is not enough; the
  // empty word is no card either.
  for (const char* n : {"TAV_VERSION", "END_PARAMETERS", "WAVE_SIM", "HYDRO_TIMESTEP", ""})
    EXPECT_FALSE(steer_is_card(n)) << n;
}

}  // namespace
