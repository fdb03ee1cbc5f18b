// The dredging set-up: area cells from their datasets, dredge depths, placement limits, CELL
// orders, rates, the interval, the initial bed, the detail file headers and the summary file;
// and the refusal of datasets, start cells and shares that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "dredging/dredge_fixture.hpp"
#include "dredging/dredge_print.hpp"

namespace {

using namespace tav;
using dredgetest::DredgeCase;
using tavtest::contains;

// Copies an Array1 into a std::vector so that one EXPECT_EQ checks length, values and order
// together; the order matters because the CELL methods work through their lists from front to
// back.
std::vector<int> list(const Array1<int>& a) { return std::vector<int>(a.begin(), a.end()); }
std::vector<real> list(const Array1<real>& a) { return std::vector<real>(a.begin(), a.end()); }

// A 5 x 2 grid of 10 m cells: row 1 at 3.0 m, row 2 at 1.0 m, except as set.
std::vector<double> two_rows() {
  std::vector<double> d(10, 3.0);
  // The vector counts from 0 and the cells from 1, so indexes 5 to 9 are cells 6 to 10, the second
  // row.
  for (int i = 5; i < 10; ++i) d[static_cast<std::size_t>(i)] = 1.0;
  return d;
}

// Two operations share source S. The first uses the CELL method and two placement areas, the
// second gives the dataset alone, so the same cells show both the sorted and the unsorted order.
// The checks read the global grid and dredge modules, which init fills from the cards.
TEST(DredgeInit, CellsDepthsLimitsAndOrder) {
  DredgeCase k(5, 2, 10.0, two_rows());
  // Source: three cells of 2.0 m; a value of 0 is outside the area (not above 1e-20).
  k.area("S", {{2, 2.0f}, {4, 2.0f}, {5, 2.0f}, {3, 0.0f}});
  // Area 1: depth limit 2.0 and thickness limit 0.5 over cells at 3.0 and 1.0 m.
  k.area("P1", {{1, 1.0f}, {6, 1.0f}});
  // Area 2 (CELL from cell 10): cells 30, 10 and 20 m away.
  k.area("P2", {{7, 1.0f}, {9, 1.0f}, {8, 1.0f}});
  // DREDGE_RATE is read here as a volume per day: 8640 / 86400 s gives the 0.1 m3/s expected
  // below.
  k.cards(
      "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\nSTART_METHOD CELL\nSTART_CELL 5\n"
      "DREDGE_RATE 8640\nDREDGE_END\n"
      "PLACEMENT_BEGIN\nAREA areas.h5 P1\nDEPTH_LIMIT 2.0\nTHICKNESS_LIMIT 0.5\nPLACEMENT_END\n"
      "PLACEMENT_BEGIN\nAREA areas.h5 P2\nPLACEMENT_METHOD CELL\nSTART_CELL 10\nDEPTH_LIMIT 0.5\nPLACEMENT_END\n"
      "DREDGE_OPERATION_END\n"
      "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\nDREDGE_END\nDREDGE_OPERATION_END\n");
  // With zb0 emptied first, the check that it is allocated can only pass if init itself stored the
  // bed.
  grid.state.zb0.clear();
  k.init();
  const DredgeOpRec& op = dredge.settings.op(1);
  EXPECT_EQ(op.nsrc_cells, 3);
  // Cells 5, 4 and 2 lie 0, 10 and 30 m from the start cell, the reverse of their full-grid order,
  // so a list left unsorted would fail.
  EXPECT_EQ(list(op.src_cells), (std::vector<int>{5, 4, 2}));  // outward from cell 5
  EXPECT_EQ(list(op.src_depth), (std::vector<real>{2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(op.start_cell, 5);
  EXPECT_FLOAT_EQ(op.dredge_rate, 0.1f);
  // The cards have no DREDGE_UPDATE_INTERVAL, so 300 s is the value a run gets without one.
  EXPECT_FLOAT_EQ(dredge.settings.update_interval, 300.0f);
  // The second operation keeps full-grid order.
  EXPECT_EQ(list(dredge.settings.op(2).src_cells), (std::vector<int>{2, 4, 5}));
  ASSERT_EQ(op.pa(1).ncells, 2);
  // The second value of each pair is the bed depth less the thickness limit: 3.0 - 0.5 = 2.5 for
  // cell 1 and 1.0 - 0.5 = 0.5 for cell 6.
  EXPECT_EQ(list(op.pa(1).cell_limit), (std::vector<real>{2.0f, 0.5f}));  // min(2.0, 2.5), min(2.0, 0.5)
  // Two cells of 10 m x 10 m, 100 m^2 each.
  EXPECT_FLOAT_EQ(op.pa(1).area, 200.0f);
  // Start cell 10 is not one of the area's cells. It only sets the point from which distances are
  // measured, so it does not appear in the list.
  EXPECT_EQ(list(op.pa(2).cells), (std::vector<int>{9, 8, 7}));
  // The start cell stays as the card gave it and is not replaced by the nearest area cell.
  EXPECT_EQ(op.pa(2).start_cell, 10);
  // pa_next and src_next are places in the sorted lists, counted from 1, not cell numbers: here 1
  // stands for cell 9 in area 2 and, on the next line, for cell 5 in the source.
  EXPECT_EQ(dredge.state.op(1).pa_next(2), 1);
  EXPECT_EQ(dredge.state.op(1).src_next, 1);
  // The initial bed is kept for the run.
  ASSERT_TRUE(grid.state.zb0.allocated());
  // zb0 holds bed elevations, positive upwards, so the 1.0 m depth of cell 6 becomes -1.0.
  EXPECT_FLOAT_EQ(grid.state.zb0(6), -1.0f);
  // Detail files: the header alone for one area or none, the area columns for two.
  EXPECT_EQ(k.detail(2), (std::vector<std::string>{dredge_detail_header(0)}));
  EXPECT_EQ(dredge_detail_header(1).size(), 144u);
  // The blank before the first comma belongs to the header text; a reader that splits on commas
  // gets it at the end of the preceding name.
  EXPECT_EQ(k.detail(1)[0], dredge_detail_header(1) + " ,VolPA_1,TotVolPA_1,VolPA_2,TotVolPA_2");
  // Area numbers above 9 are written in full, without padding or a cut to one digit.
  EXPECT_TRUE(dredge_detail_header(12).ends_with(",VolPA_12,TotVolPA_12"));
}

// A bed kept by another module before the dredging set-up is left as it is.
TEST(DredgeInit, ExistingInitialBedKept) {
  DredgeCase k(2, 1, 10.0, {2.0, 2.0});
  k.area("S", {{1, 3.0f}});
  k.cards("DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\nDREDGE_END\nDREDGE_OPERATION_END\n");
  // Copying zb gives zb0 the right size. The -7 set next occurs nowhere in the real bed of -2, so
  // a set-up that stored the bed again would be noticed.
  grid.state.zb0 = grid.state.zb;
  grid.state.zb0(1) = -7.0f;
  k.init();
  EXPECT_FLOAT_EQ(grid.state.zb0(1), -7.0f);
}

// The summary file of two operations, every kind of line.
TEST(DredgeInit, SummaryFile) {
  DredgeCase k(5, 2, 10.0, two_rows());
  k.area("S", {{2, 2.0f}, {4, 3.0f}});
  k.area("P", {{9, 1.0f}});
  // The second operation leaves out DREDGE_RATE and START_METHOD, and the first leaves out
  // DISTRIBUTION, so the summary also shows what stands in for absent cards: a rate of 0, UNIFORM
  // and SEQUENTIAL.
  k.cards(
      "DREDGE_OPERATION_BEGIN\nNAME first\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\nSTART_METHOD CELL\n"
      "START_CELL 4\nDREDGE_RATE 8640\nTRIGGER_METHOD DEPTH\nTRIGGER_DEPTH 2.5\nDREDGE_END\n"
      "PLACEMENT_BEGIN\nAREA areas.h5 P\nPLACEMENT_METHOD CELL\nSTART_CELL 9\nDEPTH_LIMIT 0.0\nPLACEMENT_END\n"
      "DREDGE_OPERATION_END\n"
      "DREDGE_OPERATION_BEGIN\nNAME second\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\nTRIGGER_METHOD TIME_PERIODS\n"
      "TRIGGER_TIME_PERIODS 2 0 6 24 30 days\nDISTRIBUTION PERCENT\nDREDGE_END\n"
      "PLACEMENT_BEGIN\nAREA areas.h5 P\nTHICKNESS_LIMIT 0.25\nDISTRIBUTION_PERCENTAGE 100\nPLACEMENT_END\n"
      "DREDGE_OPERATION_END\n");
  k.init();
  tavtest::Console console;
  {
    // dredge_print is given no folder, and its file is read from k.dir afterwards, so that must be
    // the working folder during the call.
    dredgetest::WorkingFolder wf(k.dir.path());
    dredge_print();
  }
  // The whole text is compared, so blank lines, leading blanks and number widths all count. The
  // mean depth is (2.0 + 3.0) / 2 = 2.5, and days become hours: 6, 24 and 30 days are 144, 576 and
  // 720. Depth limit, thickness limit and percentage lines appear only for the area whose cards
  // set them.
  const std::string want =
      "\n"
      " dredging =  T\n"
      " Number of dredge operations =            2\n"
      "\n"
      "operation name = first\n"
      " Initial status: non-active\n"
      " --------------\n"
      "Source Area File: areas.h5\n"
      "Source Area Path: S\n"
      "Number of Source Area Cells =      2\n"
      " Average dredge depth =    2.500000\n"
      "Dredge Rate (m3/sec) =       0.1000\n"
      " Dredge Start method = 'CELL'\n"
      " Cell number =            4\n"
      " Trigger Method = 'DEPTH'\n"
      "Trigger Depth (m) =       2.50\n"
      " Dredge Material Placement Method = 'SEQUENTIAL'\n"
      "Number of placement areas =   1\n"
      " --------------\n"
      " For placement area #           1\n"
      "Placement Area File: areas.h5\n"
      "Placement Area Path: P\n"
      "Number of Placement Area Cells =      1\n"
      " Placement Method = 'CELL'\n"
      " Starting cell =            9\n"
      " Depth Limit =   0.000000E+00\n"
      "\n"
      "operation name = second\n"
      " Initial status: non-active\n"
      " --------------\n"
      "Source Area File: areas.h5\n"
      "Source Area Path: S\n"
      "Number of Source Area Cells =      2\n"
      " Average dredge depth =    2.500000\n"
      "Dredge Rate (m3/sec) =       0.0000\n"
      " Dredge Start method = 'UNIFORM'\n"
      " Trigger Method = 'TIME PERIODS'\n"
      "Number of Trigger Time Periods =    2\n"
      "Trigger S/F times (hrs) =    1      0.00    144.00\n"
      "Trigger S/F times (hrs) =    2    576.00    720.00\n"
      " Dredge Material Placement Method = 'PERCENT'\n"
      "Number of placement areas =   1\n"
      " --------------\n"
      " For placement area #           1\n"
      "Placement Area File: areas.h5\n"
      "Placement Area Path: P\n"
      "Number of Placement Area Cells =      1\n"
      " Placement Method = 'UNIFORM'\n"
      " Thickness Limit =  0.2500000\n"
      " Distribution Percentage =    100.0000\n"
      "\n";
  EXPECT_EQ(tavtest::read_file(k.dir.file("dredge_module_setup.txt")), want);
  // This form of the placement method line, led by two numbers, goes to the console and is not in
  // the file.
  EXPECT_TRUE(contains(console.text(), "            1           1Placement Method = 'CELL'\n")) << console.text();
}

// An operation without source cells removes nothing and shows a mean dredge depth of 0; its
// DEPTH trigger never fires.
TEST(DredgeInit, NoSourceCells) {
  DredgeCase k(2, 1, 10.0, {2.0, 2.0});
  k.area("S", {});
  // The trigger depth of 5 m is deeper than the 2 m bed, so a source cell here would meet it; the
  // operation stays inactive because its cell list is empty.
  k.cards("DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\nTRIGGER_METHOD DEPTH\n"
          "TRIGGER_DEPTH 5\nDREDGE_RATE 86400\nDREDGE_END\nDREDGE_OPERATION_END\n");
  k.init();
  {
    dredgetest::WorkingFolder wf(k.dir.path());
    dredge_print();
  }
  // With no cells the mean has nothing to divide by; the file must show 0, not NaN.
  EXPECT_TRUE(contains(tavtest::read_file(k.dir.file("dredge_module_setup.txt")),
                       " Average dredge depth =    0.000000E+00\n"));
  EXPECT_FALSE(k.step(600.0, 600.0));
  EXPECT_FALSE(dredge.state.op(1).active);
}

// What the set-up cannot use stops the run naming the operation, file, path, card or value.
TEST(DredgeInit, BadInputStops) {
  // One refusal: name labels the trace, cards is the input, and each entry of lines must occur
  // somewhere in the console text. An entry with a line break inside also fixes which line follows
  // which.
  struct Case {
    const char* name;
    std::string cards;
    std::vector<std::string> lines;
  };
  // Ends inside the open DREDGE block, so a case can add source cards before it closes the block
  // with DREDGE_END.
  const std::string src = "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 S\n";
  // Several cases use S as source and placement area at once, yet expect the message about the
  // start cell or the shares. Those checks must therefore come before the overlap check, or these
  // cases would stop with the wrong message. The -999 in the percentages is the value of a share
  // without a card.
  const Case cases[] = {
      {"missing file",
       "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET none.h5 S\nDREDGE_END\nDREDGE_OPERATION_END\n",
       {"Could not open the dredge depth file", "/none.h5\n  Path: S"}},  // named beside the card file
      {"missing path", "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 Nowhere\nDREDGE_END\n"
                       "DREDGE_OPERATION_END\n",
       {"Could not open the dredge depth dataset", "  Path: Nowhere"}},
      {"no depth dataset", "DREDGE_OPERATION_BEGIN\nNAME dry\nDREDGE_OPERATION_END\n",
       {"A dredge operation has no DEPTH_DATASET", "  Dredge operation 1: dry"}},
      {"area without AREA", src + "DREDGE_END\nPLACEMENT_BEGIN\nPLACEMENT_END\nDREDGE_OPERATION_END\n",
       {"Placement area 1 of a dredge operation has no AREA card"}},
      {"inactive start cell", src + "START_METHOD CELL\nSTART_CELL 3\nDREDGE_END\nDREDGE_OPERATION_END\n",
       {"The start cell of a dredge operation is not an active cell", "  Card: START_CELL 3"}},
      {"start cell outside the grid", src + "START_METHOD CELL\nSTART_CELL 0\nDREDGE_END\nDREDGE_OPERATION_END\n",
       {"  Card: START_CELL 0"}},
      {"area start cell", src + "DREDGE_END\nPLACEMENT_BEGIN\nAREA areas.h5 S\nPLACEMENT_METHOD CELL\nSTART_CELL 7\n"
                                "PLACEMENT_END\nDREDGE_OPERATION_END\n",
       {"  Card: START_CELL of placement area 1 7"}},
      {"shares not given", src + "DISTRIBUTION PERCENT\nDREDGE_END\nPLACEMENT_BEGIN\nAREA areas.h5 S\n"
                                 "DISTRIBUTION_PERCENTAGE 50\nPLACEMENT_END\nPLACEMENT_BEGIN\nAREA areas.h5 S\n"
                                 "PLACEMENT_END\nDREDGE_OPERATION_END\n",
       {"must add up to 100", "  Percentages: 50.00000 -999.0000"}},
      // Area datasets of another grid or with a value that is not a number in an active cell.
      {"depths of another grid",
       "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 Long\nDREDGE_END\nDREDGE_OPERATION_END\n",
       {"ERROR: Dataset does not match the grid", "/areas.h5\n  Path: Long", "  Values: 6, expected: 3"}},
      {"depth not a number",
       "DREDGE_OPERATION_BEGIN\nDREDGE_BEGIN\nDEPTH_DATASET areas.h5 NaN\nDREDGE_END\nDREDGE_OPERATION_END\n",
       {"ERROR: Invalid value in dataset", "  Path: NaN", "  Cell 2: NaN",
        "  Dredge depth value must be from -10000 to 10000 m (or -999 where there is no value)"}},
      {"placement value not a number", src + "DREDGE_END\nPLACEMENT_BEGIN\nAREA areas.h5 NaN\nPLACEMENT_END\n"
                                             "DREDGE_OPERATION_END\n",
       {"ERROR: Invalid value in dataset", "  Cell 2: NaN", "  Placement area value must be"}},
      {"shares not 100", src + "DISTRIBUTION PERCENT\nDREDGE_END\nPLACEMENT_BEGIN\nAREA areas.h5 S\n"
                               "DISTRIBUTION_PERCENTAGE 50\nPLACEMENT_END\nPLACEMENT_BEGIN\nAREA areas.h5 S\n"
                               "DISTRIBUTION_PERCENTAGE 40\nPLACEMENT_END\nDREDGE_OPERATION_END\n",
       {"  Percentages: 50.00000 40.00000"}},
      {"placement on the source", src + "DREDGE_END\nPLACEMENT_BEGIN\nAREA areas.h5 P\nPLACEMENT_END\n"
                                         "PLACEMENT_BEGIN\nAREA areas.h5 S\nPLACEMENT_END\nDREDGE_OPERATION_END\n",
       {"Placement area 2 of a dredge operation overlaps its source area", "  Placement area: areas.h5 S",
        "  Cells in both: 1, the first full-grid cell 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cell 3 is land.
    DredgeCase k(3, 1, 10.0, {2.0, 2.0, 2.0}, {1, 1, 0});
    k.area("S", {{1, 3.0f}});
    // Cell 2 is active, so its NaN must be refused; cell 1 is valid, which makes the message name
    // the cell at fault and not just the first one.
    k.area("NaN", {{1, 3.0f}, {2, std::nanf("")}});
    k.area("P", {{2, 1.0f}});
    // Six values for a grid of three cells. The last argument appends, which keeps the datasets
    // already written to areas.h5.
    interptest::write_dataset(k.dir.file("areas.h5"), "Long", {0.0}, {std::vector<float>(6, 2.0f)}, 1, 2451545.0, true);
    k.cards(c.cards);
    tavtest::Console console;
    // The stop arrives as an exception, so the test program survives it and the loop goes on to
    // the next case with a new DredgeCase.
    EXPECT_THROW(k.init(), FatalError);
    const std::string out = console.text();
    EXPECT_TRUE(contains(out, "ERROR: ")) << out;
    for (const std::string& l : c.lines) EXPECT_TRUE(contains(out, l)) << out;
  }
}

}  // namespace
