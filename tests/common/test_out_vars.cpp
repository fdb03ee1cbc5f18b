#include <gtest/gtest.h>

#include <string>

#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

class OutputCards : public ::testing::Test {
 protected:
  void SetUp() override {
    diag = DiagVars();
    diag.file = dir.file("TAV_DIAG.txt");
    run = RunVars();
    run.flow_path = dir.folder();
    run.out_label = "bay";
    out = OutVars();
    out_default();
  }
  void TearDown() override { diag_log_close(); }
  // Offers one card line to the output card reader.
  static bool offer(const std::string& line) {
    CardFile cf;
    cf.open_text(line + "\n", "bay.tacards");
    std::string l, card;
    cf.read_line(l);
    ListReader(l).text(card, 37);
    bool found = false;
    out_cards(cf, card, found);
    return found;
  }
  tavtest::TempDir dir;
};

}  // namespace

TEST_F(OutputCards, DefaultsAreOff) {
  EXPECT_FALSE(out.ascii_in);
  EXPECT_FALSE(out.geocells);
  EXPECT_FALSE(out.cell2cell);
  EXPECT_FALSE(out.cell2node);
  EXPECT_FALSE(out.node2cell);
  EXPECT_EQ(out.path, dir.folder());
}

TEST_F(OutputCards, OnOffCardsAndAliases) {
  struct Case {
    const char* card;
    bool OutVars::*flag;
  };
  const Case cases[] = {
      {"OUTPUT_ASCII_INPUT", &OutVars::ascii_in},   {"GEOMETRY_OUTPUT", &OutVars::geocells},
      {"OUTPUT_GEOMETRY", &OutVars::geocells},      {"GEO_CELLS_OUTPUT", &OutVars::geocells},
      {"OUTPUT_GEO_CELLS", &OutVars::geocells},     {"CELL_TO_CELL_OUTPUT", &OutVars::cell2cell},
      {"OUTPUT_CELL_TO_CELL", &OutVars::cell2cell}, {"CELL_TO_NODE_OUTPUT", &OutVars::cell2node},
      {"OUTPUT_CELL_TO_NODE", &OutVars::cell2node}, {"NODE_TO_CELL_OUTPUT", &OutVars::node2cell},
      {"OUTPUT_NODE_TO_CELL", &OutVars::node2cell},
  };
  for (const Case& c : cases) {
    out = OutVars();
    EXPECT_TRUE(offer(std::string(c.card) + " ON")) << c.card;
    EXPECT_TRUE(out.*c.flag) << c.card;
    EXPECT_TRUE(offer(std::string(c.card) + " off")) << c.card;
    EXPECT_FALSE(out.*c.flag) << c.card;
  }
  EXPECT_FALSE(offer("GRID_ANGLE 30"));
  EXPECT_FALSE(offer("OUTPUT_ASCII"));
}

TEST_F(OutputCards, GridRecordIsFolderAndLabel) {
  out_init();
  EXPECT_EQ(out.grid_rec, dir.folder() + "bay");
  run.flow_path.clear();
  out_default();
  out_init();
  EXPECT_EQ(out.grid_rec, "bay");
}
