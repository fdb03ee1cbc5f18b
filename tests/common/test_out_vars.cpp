/*
 * Runs output cards through out_cards and checks what they leave in the shared `out` settings,
 * output groups and time lists. Each test starts from freshly reset modules, hands card text to
 * offer(), which plays the part of the card loop, and then reads `out`. Within a test the state
 * carries over from one offer to the next, so the order of the cards matters. Bad values are
 * expected to throw FatalError, with the message read back from the captured console.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

class OutputCards : public ::testing::Test {
 protected:
  // The general reset comes first, so that the folder and label set after it are still there when
  // the "out" module is reset a second time and takes its defaults from them.
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    con = std::make_unique<tavtest::Console>();
    run.flow_path = dir.folder();
    run.out_label = "bay";
    // The output defaults take the folder and label of the run.
    tavtest::reset_module("out");
  }
  // The diagnostic file lies in the temporary folder, so the log is closed here, before the
  // fixture's members and with them the folder go away.
  void TearDown() override {
    diag_log_close();
    con.reset();
  }
  // Offers the first line of a card text to the output card reader, as the card loop does;
  // `rest` receives the next line the loop would see (empty at the end).
  static bool offer(const std::string& text, std::string* rest = nullptr) {
    CardFile cf;
    cf.open_text(text + "\n", "bay.tacards");
    std::string l, card;
    cf.read_line(l);
    ListReader(l).text(card, 37);
    bool found = false;
    out_cards(cf, card, found);
    if (rest) {
      // Cleared first, so a line from an earlier offer cannot pass for the next card.
      rest->clear();
      cf.read_line(*rest);
    }
    return found;
  }
  static std::vector<double> list(int n) {
    const OutTimeList& l = out.settings.time_list(n);
    // ntimes, not the length of the array, says how many entries count. The result is a copy that
    // later cards do not change.
    return std::vector<double>(l.times.begin(), l.times.begin() + l.ntimes);
  }
  tavtest::TempDir dir;
  std::unique_ptr<tavtest::Console> con;
};

}  // namespace

TEST_F(OutputCards, DefaultsWithoutCards) {
  const OutVars::Settings& s = out.settings;
  EXPECT_EQ(s.sim_label, "Simulation");
  EXPECT_EQ(s.path, dir.folder());
  EXPECT_TRUE(s.xmdf_on && s.velmag_on && s.conc_on && s.capac_on && s.morph_on);
  EXPECT_FALSE(s.tecplot_on || s.super_on || s.ascii_in || s.geocells || s.cell2cell || s.totvel_on || s.pres_on);
  EXPECT_EQ(s.compression, 0);
  for (int g = 1; g <= kOutNumGroups; ++g) EXPECT_EQ(out.work.group(g).list_id, 0);
}

TEST_F(OutputCards, SwitchCardsAndAliases) {
  struct Case {
    const char* card;
    // A pointer to member lets one loop check a different flag of Settings in each row.
    bool OutVars::Settings::*flag;
  };
  const Case cases[] = {
      {"OUTPUT_ASCII_INPUT", &OutVars::Settings::ascii_in},
      {"OUTPUT_GEO_CELLS", &OutVars::Settings::geocells},
      {"OUTPUT_NODE_TO_CELL", &OutVars::Settings::node2cell},
      {"GLOBAL_TECPLOT_FILES", &OutVars::Settings::tecplot_on},
      {"GLOBAL_XMDF_OUTPUT", &OutVars::Settings::xmdf_on},
      {"TOTAL_FLUX_VEL_MAG_OUTPUT", &OutVars::Settings::totvelmag_on},
      {"OUTPUT_CONCENCTRATION_FRACTION", &OutVars::Settings::concfrac_on},
      {"NORM_BED_APP_ROUGH_OUTPUT", &OutVars::Settings::normapprough_on},
      {"OUTPUT_TRANSPORT_ROUGHNESS_HEIGHT", &OutVars::Settings::roughtransp_on},
  };
  // Switching on and then off shows that the card works both ways, whatever the flag's default;
  // xmdf_on, for one, starts on. The value is taken in either case here, unlike that of
  // XMDF_COMPRESSION.
  for (const Case& c : cases) {
    EXPECT_TRUE(offer(std::string(c.card) + " on")) << c.card;
    EXPECT_TRUE(out.settings.*c.flag) << c.card;
    EXPECT_TRUE(offer(std::string(c.card) + " OFF")) << c.card;
    EXPECT_FALSE(out.settings.*c.flag) << c.card;
  }
  // A card that out_cards does not claim leaves found false and raises no error.
  EXPECT_FALSE(offer("GRID_ANGLE 30"));
  EXPECT_FALSE(offer("OUTPUT_CONCENTRATION_FRACTION ON"));
  // Arrive with the salinity and met card readers.
  EXPECT_FALSE(offer("SALT_OUT_TIMES_LIST 1"));
  EXPECT_FALSE(offer("WIND_OUT_TIMES_LIST 1"));
}

TEST_F(OutputCards, LabelPathGroupListsAndFileNames) {
  EXPECT_TRUE(offer("SIMULATION_LABEL 'Run A'"));
  EXPECT_EQ(out.settings.sim_label, "Run A");
  // The folder has to exist before the card is offered, because OUTPUT_PATH stops the run on a
  // missing one.
  std::filesystem::create_directory(dir.file("results"));
  const std::string folder = dir.file("results") + "/";
  EXPECT_TRUE(offer("OUTPUT_PATH '" + folder + "'"));
  EXPECT_EQ(out.settings.path, folder);
  // Unquoted, the word ends at its slash: the folder gets its separator back, and without one
  // at all it gets one too.
  EXPECT_TRUE(offer("OUTPUT_PATH " + folder));
  EXPECT_EQ(out.settings.path, folder);
  EXPECT_TRUE(offer("OUTPUT_PATH '" + dir.file("results") + "'"));
  EXPECT_EQ(out.settings.path, folder);
  // A relative folder lies beside the card file, whatever the current folder.
  EXPECT_TRUE(offer("OUTPUT_PATH results"));
  EXPECT_EQ(out.settings.path, folder);
  EXPECT_TRUE(offer("EDDY_VISCOSITY_OUT_TIMES_LIST 3"));
  EXPECT_TRUE(offer("ROUGH_OUT_TIMES_LIST 4"));
  // The card is claimed, but the name it gives does not reach sol_file, which is still bay_sol.h5
  // below.
  EXPECT_TRUE(offer("WSE_OUT_FILE other.h5"));
  EXPECT_TRUE(offer("GLBL_CONCENTRATION_OUTPUT"));
  EXPECT_EQ(out.work.group(kOutEddy).list_id, 3);
  EXPECT_EQ(out.work.group(kOutFric).list_id, 4);
  // Called after the path cards, since the names join the last folder set with the run's label
  // "bay" from SetUp, not with the simulation label "Run A".
  out_file_names();
  EXPECT_EQ(out.settings.grid_rec, folder + "bay");
  EXPECT_EQ(out.settings.sol_file, folder + "bay_sol.h5");
}

TEST_F(OutputCards, TimeLists) {
  struct Case {
    const char* line;
    int n;
    std::vector<double> times;
  };
  // TIME_LIST takes a segment count, then start, end and step for each segment, and merges the
  // segments in ascending order without duplicates: 0 to 24 by 6 and 12 to 36 by 12 give 0, 6, 12,
  // 18, 24, 36. Times are held in hours, so 120 min by 30 ends at 2. A step that misses the end
  // stops before it (0, 0.4, 0.8), a zero step gives the start alone, and an end before the start
  // adds nothing. TIME_SERIES keeps its times in the order given.
  const Case cases[] = {
      {"TIME_LIST_1 2 0 24 6 12 36 12", 1, {0, 6, 12, 18, 24, 36}},
      {"TIME_LIST_2 1 0 120 30 min", 2, {0, 0.5, 1, 1.5, 2}},
      {"TIME_LIST_4 1 0 1 0.4", 4, {0, 0.4, 0.8}},
      {"TIME_LIST_3 1 5 10 0", 3, {5}},
      {"TIME_LIST_3 1 10 0 1", 3, {}},
      {"TIME_LIST_3 2 10 0 1 0 2 1", 3, {0, 1, 2}},
      {"TIME_SERIES_3 3 1.0 0.5 2.0", 3, {1.0, 0.5, 2.0}},
      {"TIME_SERIES_2 0", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string rest;
    // The extra line shows that a card complete on its own line does not read into the next one.
    EXPECT_TRUE(offer(std::string(c.line) + "\nNEXT_CARD 1", &rest));
    EXPECT_EQ(rest, "NEXT_CARD 1");
    const std::vector<double> got = list(c.n);
    ASSERT_EQ(got.size(), c.times.size());
    // Unit factors are single precision.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.times[i], 1e-6);
  }
  // A series that runs on to the next line consumes it; the card loop never sees it.
  std::string rest;
  EXPECT_TRUE(offer("TIME_SERIES_1 4 0 1\n2 3\nNEXT_CARD 1", &rest));
  EXPECT_EQ(list(1), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(rest, "NEXT_CARD 1");
  // A later card replaces the list whole.
  offer("TIME_LIST_1 1 0 2 1");
  EXPECT_EQ(list(1), (std::vector<double>{0, 1, 2}));
}

TEST_F(OutputCards, CompressionTakesUpperCaseOnlyAndWarnsOtherwise) {
  // A bad value is only a warning here: the card still counts as found and compression keeps its
  // value of 0.
  EXPECT_TRUE(offer("XMDF_COMPRESSION on"));
  EXPECT_EQ(out.settings.compression, 0);
  EXPECT_NE(con->text().find("WARNING: Invalid value for card:"), std::string::npos);
  offer("XMDF_COMPRESSION ON");
  EXPECT_EQ(out.settings.compression, 1);
  offer("XMDF_COMPRESSION OFF");
  EXPECT_EQ(out.settings.compression, 0);
}

TEST_F(OutputCards, BadValuesStopNamingCardAndLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Each segment needs three numbers, so 2 segments expect 6, and 2000000000 segments expect
  // 6000000000, a product too large for a 32-bit int. The limit on times holds for the whole list:
  // 0 to 1 by 0.5 adds just 3 times, then 0 to 2 by 1e-7 would add about 20 million, so segment 2
  // is the one named.
  const Case cases[] = {
      {"WSE_OUT_TIMES_LIST 5", "Time list id must be 0 to 4: 5"},
      {"VEL_OUT_TIMES_LIST -1", "Time list id must be 0 to 4: -1"},
      {"TIME_SERIES_2 -3 1 2", "Negative number of times: -3"},
      {"TIME_SERIES_2 3 1 x 2", "a time is missing or is not a number: x"},
      {"TIME_LIST_1 2 0 24 6 12", "Expected 6 numbers"},
      {"TIME_LIST_1 1 0 24 6 meters", "Unit conversion error"},
      // Counts that would size the memory before the data: refused at the card.
      {"TIME_LIST_1 1 0 2 1e-9", "Too many output times: segment 1 brings the list past 1000000 times"},
      {"TIME_LIST_1 2 0 1 0.5 0 2 1e-7", "Too many output times: segment 2"},
      {"TIME_LIST_1 2000000000 0 2 1", "Expected 6000000000 numbers"},
      {"TIME_SERIES_2 2000000000 1 2", "Too many output times: 2000000000 (at most 1000000)"},
      // A relative folder lies beside the card file.
      {"OUTPUT_PATH no_such_folder/", "Output folder does not exist: /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_THROW(offer(c.line), FatalError);
    const std::string text = con->text();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // offer() gives each card as the first line of its own text, so the line number is 1 in every
    // case.
    EXPECT_NE(text.find("Line 1 of bay.tacards"), std::string::npos) << text;
  }
}
