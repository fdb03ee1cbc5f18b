// Structure cards, gate operation, culvert and weir hydraulics, Forchheimer coefficients and the
// transport hooks, on cases worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/listread.hpp"
#include "flow/flow_card_deck.hpp"
#include "structures/struct_cards.hpp"
#include "structures/struct_culvert.hpp"
#include "structures/struct_init.hpp"
#include "structures/struct_terms.hpp"
#include "structures/struct_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;

constexpr real kG = 9.81f;

class StructUnits : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
  void TearDown() override { tavtest::reset_modules(); }

  // Offers every line's first word to the structure card reader, as the card dispatcher does.
  // Returns the cards no reader took.
  std::vector<std::string> read(const std::string& text, real nu = 1.0e-6f) {
    CardFile f;
    f.open_text(text, "s.tacards");
    std::vector<std::string> missed;
    std::string line;
    while (f.read_line(line)) {
      std::string card;
      ListReader rd(line);
      rd.text(card, 37);
      if (card.empty()) continue;
      bool found = false;
      struct_cards(f, card, found, kG, nu);
      if (!found) missed.push_back(card);
    }
    return missed;
  }
  // The fatal message of reading text.
  std::string error_of(const std::string& text) {
    tavtest::Console con;
    try {
      read(text);
    } catch (const FatalError&) {
      return con.text();
    }
    ADD_FAILURE() << "no error for:\n" << text;
    return "";
  }
};

std::vector<int> starts(const StructLineRec& r) {
  std::vector<int> v;
  for (int s = 0; s <= r.n; ++s) v.push_back(r.cell_start(s));
  return v;
}

TEST_F(StructUnits, CellListsOfBlockAndSingleCardAgree) {
  read("TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 2\nNUM_CELL_TIDE_GATE 2 3\nCELLS 1 2 3 4 5\n"
       "DISTRIBUTION_COEFFICIENT 5*0.2\nORIENTATION 2 1\nMETH 1 2\nTIDE_GATE_END\n");
  EXPECT_EQ(starts(structs.gate), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(structs.gate.orient(1), 2);
  EXPECT_EQ(structs.gate.orient_back(1), 4);
  EXPECT_EQ(structs.gate.orient_back(2), 3);
  tavtest::reset_modules();
  // The single card's totals are used as they stand; the values run on over the next line.
  read("TIDE_GATE 2 2 5 1 2 3 4 5 0.2 0.2 0.2 0.2 0.2\n 2 0.6 0.5 1.0 -1.0 1  1 0.6 0.5 1.0 -1.0 2\n");
  EXPECT_EQ(starts(structs.gate), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(structs.gate.cells(5), 5);
  EXPECT_FLOAT_EQ(structs.gate.flow_coef(2, 2), 0.5f);
  EXPECT_FLOAT_EQ(structs.gate.bottom_elev(2), -1.0f);
  EXPECT_EQ(structs.gate.meth(2), StructMethod::kCellFriction);
  EXPECT_EQ(structs.gate.orient_back(2), 3);
}

TEST_F(StructUnits, ScheduleBlockFillsControlElements) {
  read("TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 2\nSCHEDULE_BEGIN\nOPERATION_TYPE REGULAR DESIGNATED\n"
       "NUM_CONTROL_ELEMENT 3 4\nREG_START_TIME 1.5\nREG_OPEN_FREQUENCY 12\nREG_OPEN_DURATION 3\n"
       "DES_START_TIME 10 30\nDES_OPEN_DURATION 2 2\nSCHEDULE_END\nTIDE_GATE_END\n");
  const StructLineRec& g = structs.gate;
  std::vector<real> ctrl;
  for (int i = 1; i <= g.ctrl.size(); ++i) ctrl.push_back(g.ctrl(i));
  EXPECT_EQ(ctrl, (std::vector<real>{1.5f, 12.0f, 3.0f, 10.0f, 2.0f, 30.0f, 2.0f}));
  EXPECT_EQ(g.op_type(1), GateOperation::kRegular);
  EXPECT_EQ(g.op_type(2), GateOperation::kDesignated);
}

TEST_F(StructUnits, OperationTypeWords) {
  read("TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 4\nSCHEDULE_BEGIN\nOPERATION_TYPE REGULAR DESIGNATED EBB_ONLY ALWAYS\n"
       "SCHEDULE_END\nTIDE_GATE_END\n");
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(static_cast<int>(structs.gate.op_type(s)), s);
}

TEST_F(StructUnits, CulvertBlockWordsLimitsAndOrder) {
  read("CULVERT_BEGIN\nNUMBER_CULVERTS 3\nTYPE CIRCULAR BOX ARCH\nFLAP_GATE ON on OFF\nRADIUS 1 1 1\n"
       "WIDTH 3 3 3\nDARCY_FRICTION_FACTOR 0 0.02 0.03\nENTRY_HEAD_LOSSES -0.2 0.3 3*0.5 0.5\n"
       "OUTFLOW_ANGLES 90 -1 4*0\nCULVERT_END\n");
  const StructCulvertRec& c = structs.culv;
  EXPECT_EQ(c.type(1), CulvertShape::kCircular);
  EXPECT_EQ(c.type(2), CulvertShape::kBox);
  EXPECT_EQ(c.type(3), CulvertShape::kBox);
  EXPECT_EQ(c.flap_gate(1), FlapGate::kOn);
  EXPECT_EQ(c.flap_gate(2), FlapGate::kOff);
  EXPECT_EQ(c.flap_gate(3), FlapGate::kOff);
  EXPECT_FLOAT_EQ(c.radius(1), 1.5f);
  EXPECT_FLOAT_EQ(c.width(1), 3.0f);
  EXPECT_FLOAT_EQ(c.darcy(1), 0.001f);
  EXPECT_FLOAT_EQ(c.entry_loss_bay(1), 0.0f);
  EXPECT_FLOAT_EQ(c.entry_loss_sea(1), 0.3f);
  EXPECT_FLOAT_EQ(c.angle_bay(1), 1.5707963f);
  EXPECT_LT(c.angle_sea(1), 0.0f);
  EXPECT_FLOAT_EQ(c.manning(2), 0.02f);  // default
  EXPECT_FLOAT_EQ(c.q(1), 0.0f);
  tavtest::reset_modules();
  read("CULVERT_BEGIN\nNUMBER_CULVERTS 1\nWIDTH 3\nRADIUS 1\nCULVERT_END\n");
  EXPECT_FLOAT_EQ(structs.culv.radius(1), 1.0f);
  EXPECT_FLOAT_EQ(structs.culv.width(1), 2.0f);
}

// A culvert block leaves the rubble-mound datasets switched on.
TEST_F(StructUnits, CulvertBlockKeepsRubbleMoundBlock) {
  read("RUBBLE_MOUND_BEGIN\nRUBBLE_MOUND_DATASET f.h5 a/b\nRUBBLE_MOUND_END\n"
       "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCULVERT_END\n");
  EXPECT_TRUE(structs.settings.rm_block);
  EXPECT_EQ(structs.settings.rm_mound.path, "a/b");
}

TEST_F(StructUnits, UnknownCardsInBlocksWarnAndReadingGoesOn) {
  tavtest::Console con("\n\n");
  const auto missed = read("WEIR_BEGIN\nNUMBER_WEIRS 1\nWEIR_HEIGHT 3\nCREST_ELEVATION 0.5\nWEIR_END\n"
                           "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nBARREL 2\nLENGTH 7\nCULVERT_END\n"
                           "RUBBLE_MOUND_BEGIN\nROCK_SIZE 2\nROCK_DIAMETER_CONSTANT 0.4\nEND\n");
  const std::string out = con.text();
  EXPECT_TRUE(contains(out, "WARNING: Card WEIR_HEIGHT" + std::string(34 - 11, ' ') + " not found\n")) << out;
  EXPECT_TRUE(contains(out, "Press any key to continue.")) << out;
  EXPECT_TRUE(contains(out, "WARNING: Card BARREL not found\n")) << out;
  EXPECT_TRUE(contains(out, " ROCK_SIZE not found")) << out;
  EXPECT_FLOAT_EQ(structs.weir.crest_elev(1), 0.5f);
  EXPECT_FLOAT_EQ(structs.culv.length(1), 7.0f);
  EXPECT_FLOAT_EQ(structs.settings.rm_diam_const, 0.4f);
  EXPECT_TRUE(missed.empty());
}

TEST_F(StructUnits, BadCardsAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nCREST_ELEVATION x1\nWEIR_END\n", "CREST_ELEVATION"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nSCHEDULE_BEGIN\nREG_START_TIME 0\nSCHEDULE_END\nEND\n",
       "NUM_CONTROL_ELEMENT"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nSCHEDULE_BEGIN\nNUM_CONTROL_ELEMENT 2\nREG_START_TIME 0\n"
       "REG_OPEN_FREQUENCY 1\nREG_OPEN_DURATION 1\nSCHEDULE_END\nEND\n",
       "More control elements than NUM_CONTROL_ELEMENT"},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nWEIR_END\nWEIR_BEGIN\nNUMBER_WEIRS 2\nWEIR_END\n", "WEIR_BEGIN"},
      {"CULVERT 0\nCULVERT_BEGIN\nNUMBER_CULVERTS 1\nEND\n", "CULVERT_BEGIN"},
      {"RUBBLE_MOUND 1 1 7 0.0 0.4 1\n", "rock diameter"},
      {"RUBBLE_MOUND 1 1 7 0.5 0.0 3\n", "porosity"},
      {"RUBBLE_MOUND 1 1 7 0.5 0.4 5\n", "method"},
      {"TIDE_GATE_BEGIN\nCELLS 1 2\nEND\n", "NUM_CELL_TIDE_GATE"},
      {"CULVERT 1 3 4 1 0 2.0\n", "before all of its values"},
      // Blocks the card file ends in.
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\n", "Block without its end card: WEIR_BEGIN\n  The card file ends before WEIR_END"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\n", "Block without its end card: TIDE_GATE_BEGIN"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nSCHEDULE_BEGIN\nNUM_CONTROL_ELEMENT 2\n",
       "Block without its end card: SCHEDULE_BEGIN\n  The card file ends before SCHEDULE_END\n  Line 3"},
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 1\n", "Block without its end card: CULVERT_BEGIN"},
      {"RUBBLE_MOUND_BEGIN\nROCK_SIZE 2\n", "Block without its end card: RUBBLE_MOUND_BEGIN"},
      // A culvert from a cell to itself, a block without structures or with a structure of no
      // cells, an opening of negative length, a method or operation code that means nothing.
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 2\nCELLS 3 4 7 7\nEND\n", "Culvert 2 joins cell 7 to itself"},
      {"CULVERT 1 5 5 2 0 2.0 1.0 0 0 10 0.5 0.5 0.5 0.5 0.02 0.02 0 0\n", "Culvert 1 joins cell 5 to itself"},
      {"WEIR_BEGIN\nNUMBER_WEIRS 0\nWEIR_END\n", "NUMBER_WEIRS\n  The count must be 1 to 10000000: 0"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 0\nEND\n", "NUMBER_TIDE_GATE\n  The count must be 1 to 10000000: 0"},
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 0\nEND\n", "NUMBER_CULVERTS\n  The count must be 1 to 10000000: 0"},
      {"WEIR_BEGIN\nNUMBER_WEIRS 2\nNUM_CELL_WEIRS 3 0\nEND\n", "NUM_CELL_WEIRS\n  The count must be 1 to 10000000: 0"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nSCHEDULE_BEGIN\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0\n"
       "REG_OPEN_FREQUENCY 12\nREG_OPEN_DURATION -2\nSCHEDULE_END\nEND\n",
       "  -2.0000E+00 h\n  REG_OPEN_DURATION must be 0 or more h"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nSCHEDULE_BEGIN\nNUM_CONTROL_ELEMENT 4\nDES_START_TIME 1 5\n"
       "DES_OPEN_DURATION 2 -1\nSCHEDULE_END\nEND\n",
       "  -1.0000E+00 h\n  DES_OPEN_DURATION must be 0 or more h"},
      {"WEIR_BEGIN\nNUMBER_WEIRS 2\nORIENTATION 2 2\nMETH 1 3\nEND\n", "METH\n  The method must be 1 or 2: 3"},
      {"TIDE_GATE 1 1 5 1.0 2 0.6 0.6 1.0 0.0 0\n", "TIDE_GATE\n  The method must be 1 or 2: 0"},
      {"TIDE_GATE 1 1 5 1.0 2 0.6 0.6 1.0 0.0 1\nTIDE_GATE_OPERATION_SCHEDULE 5 0\n",
       "Gate 1: the operation code must be 1 to 4: 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tavtest::reset_modules();
    const std::string out = error_of(c.text);
    EXPECT_TRUE(contains(out, c.message)) << out;
    EXPECT_TRUE(contains(out, "s.tacards")) << out;
  }
}

// Sizes that are not positive, negative coefficients and porosities outside 0 to 1 stop the run
// naming the card, the value, the range and the line.
TEST_F(StructUnits, ValuesOutsideTheirRangeStop) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } const cases[] = {
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 2\nWIDTH 3 0\nCULVERT_END", {"  0.0000E+00 m", "  WIDTH must be above 0 m"}},
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 1\nRADIUS -1\nCULVERT_END", {"  -1.0000E+00 m", "  RADIUS must be above 0 m"}},
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 1\nHEIGHT 0\nCULVERT_END", {"  0.0000E+00 m", "  HEIGHT must be above 0 m"}},
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 1\nLENGTH -7\nCULVERT_END", {"  -7.0000E+00 m", "  LENGTH must be above 0 m"}},
      // Cells, type, flap gate, width, height, inverts, length, four losses, Darcy, Manning, angles.
      {"CULVERT 1 3 4 1 0 2.0 -1.0 0 0 10 0.5 0.5 0.5 0.5 0.02 0.02 0 0",
       {"  -1.0000E+00 m", "  CULVERT must be above 0 m"}},
      {"CULVERT 1 3 4 1 0 2.0 1.0 0 0 10 0.5 -0.5 0.5 0.5 0.02 0.02 0 0",
       {"  -5.0000E-01", "  CULVERT must be 0 or more"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nFLOW_COEFFICIENT 1.5 -1.5\nWEIR_END",
       {"  -1.5000E+00", "  FLOW_COEFFICIENT must be 0 or more"}},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nOPEN_HEIGHT -2\nEND",
       {"  -2.0000E+00 m", "  OPEN_HEIGHT must be 0 or more m"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 2\nDISTRIBUTION_COEFFICIENT 0.5 -0.5\nEND",
       {"  -5.0000E-01", "  DISTRIBUTION_COEFFICIENT must be 0 or more"}},
      // Count, running total, cells, distribution, orientation, two coefficients, height, bottom, method.
      {"TIDE_GATE 1 1 5 1.0 1 1.0 1.0 -3.0 0.0 1", {"  -3.0000E+00 m", "  TIDE_GATE must be 0 or more m"}},
      {"RUBBLE_MOUND_BEGIN\nROCK_DIAMETER_CONSTANT 0\nEND",
       {"  0.0000E+00 m", "  ROCK_DIAMETER_CONSTANT must be above 0 m"}},
      {"RUBBLE_MOUND_BEGIN\nSTRUCTURE_POROSITY_CONSTANT 1\nEND",
       {"  1.0000E+00", "  STRUCTURE_POROSITY_CONSTANT must be above 0 and below 1"}},
      {"RUBBLE_MOUND_BEGIN\nFORCHHEIMER_COEFF_METHOD 7\nEND",
       {"  7.0000E+00", "  FORCHHEIMER_COEFF_METHOD must be from 1 to 4"}},
  };
  const flowtest::CardReaderFn reader = [](CardFile& f, const std::string& card, bool& found) {
    struct_cards(f, card, found, kG, 1.0e-6f);
  };
  for (const Case& c : cases) {
    tavtest::reset_modules();
    flowtest::expect_range_stop(std::string("! structures\n") + c.text + "\n", reader, c.lines);
  }
  // A mound of pores only is refused as one without pores is.
  tavtest::reset_modules();
  EXPECT_TRUE(contains(error_of("RUBBLE_MOUND 1 1 7 0.5 1.0 1\n"), "the porosity must be above 0 and below 1"));
}

// The square-root law q = K sqrt(dh) of orifices and barrels gives way below a small head to a
// cubic that meets the root with its value and slope and keeps a finite slope at zero head.
TEST(StructCulvert, HeadRootHasAFiniteSlopeAtSlackWater) {
  const real h0 = kStructLinearHead;
  for (real dh : {h0, 2.0f * h0, 0.25f, 1.0f}) {
    const HeadRoot r = struct_head_root(dh);
    EXPECT_FLOAT_EQ(r.r, std::sqrt(dh));
    EXPECT_FLOAT_EQ(r.dr, 0.5f / std::sqrt(dh));
  }
  const HeadRoot below = struct_head_root(0.999f * h0);
  EXPECT_NEAR(below.r, std::sqrt(h0), 1e-3f * std::sqrt(h0));
  EXPECT_NEAR(below.dr, 0.5f / std::sqrt(h0), 1e-2f / std::sqrt(h0));
  const HeadRoot zero = struct_head_root(0.0f);
  EXPECT_EQ(zero.r, 0.0f);
  EXPECT_FLOAT_EQ(zero.dr, 1.25f / std::sqrt(h0));
  // Rising with the head, never above the root, its slope that of its values.
  real last = 0.0f;
  for (int k = 1; k <= 100; ++k) {
    const real dh = h0 * static_cast<real>(k) / 100.0f;
    const HeadRoot r = struct_head_root(dh);
    EXPECT_GT(r.r, last);
    EXPECT_LE(r.r, std::sqrt(dh) * (1.0f + 1e-6f));
    const real step = 1e-3f * h0;
    EXPECT_NEAR(r.dr, (struct_head_root(dh + step).r - struct_head_root(dh - step).r) / (2.0f * step),
                2e-2f * r.dr);
    last = r.r;
  }
}

TEST_F(StructUnits, ForchheimerMethods) {
  real a = 0, b = 0;
  struct_forchheimer(StructForchheimer::kDiameterOnly, 0.5f, 0.4f, 1.0e-6f, kG, a, b);
  EXPECT_NEAR(a, 1.4679e-4f, 1e-8f);  // 360 nu / (g d^2)
  EXPECT_NEAR(b, 2.1284f, 1e-4f);      // 10.44 / (g d)
  struct_forchheimer(StructForchheimer::kPorosityScaled, 0.25f, 0.5f, 1.0e-6f, kG, a, b);
  EXPECT_NEAR(a, 2.0e-6f, 1e-12f);  // nu n / d
  EXPECT_NEAR(b, 0.5f, 1e-6f);      // n^2 / sqrt(d)
  // The single card applies the table with the water properties as they stand.
  read("RUBBLE_MOUND 1 1 7 0.5 0.4 3\n", 1.0e-6f);
  EXPECT_NEAR(structs.rub.forch_a(1), 1.4679e-4f, 1e-8f);
}

// --- Gate operation ---------------------------------------------------------------------------

// One gate on the middle cell of a row of three 100 m cells, facing east.
class GateRow : public StructUnits {
 protected:
  void SetUp() override {
    StructUnits::SetUp();
    id = tavtest::cart_rows({"..."}, 100.0, -2.0);
    read("TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS " + std::to_string(grid.idfull(id[0][1])) +
         "\nDISTRIBUTION_COEFFICIENT 0.1\nORIENTATION 2\nFLOW_COEFFICIENT 0.6 0.6\nOPEN_HEIGHT 1\n"
         "BOTTOM_ELEVATION -2\nMETH " + meth + "\nSCHEDULE_BEGIN\nOPERATION_TYPE " + op + "\nNUM_CONTROL_ELEMENT " +
         nctrl + "\n" + ctrl + "SCHEDULE_END\nTIDE_GATE_END\n");
    struct_init(kG, 1.0e-6f);
    p = Array1<real>(grid.ncellsD);
    iwet = Array1<int>(grid.ncellsD);
    iwet.fill(1);
  }
  bool open_at(real hours) {
    struct_gate_state(iwet, p, grid.state.zb, kG, 0.05f, hours, hours * 3600.0f);
    return structs.gate.open(1) == 1;
  }
  // The flow fields the face discharges read: the levels and wet flags of the row.
  StructFlowFields fields() {
    StructFlowFields f;
    f.p = p;
    f.iwet = iwet;
    f.grav = kG;
    return f;
  }
  std::string meth = "1", op = "REGULAR", nctrl = "3", ctrl = "REG_START_TIME 0\nREG_OPEN_FREQUENCY 8\nREG_OPEN_DURATION 2\n";
  tavtest::CellIds id;
  Array1<real> p;
  Array1<int> iwet;
};

TEST_F(GateRow, RegularScheduleRepeatsBothWays) {
  EXPECT_TRUE(open_at(0.0f));
  EXPECT_TRUE(open_at(2.0f));
  EXPECT_FALSE(open_at(2.5f));
  EXPECT_TRUE(open_at(9.0f));
  EXPECT_EQ(iwet(id[0][1]), 0);  // a method-1 gate cell is dry even when open
  structs.gate.ctrl(1) = 9.0f;   // start at 9 h: 1 h is a start of the schedule too
  EXPECT_TRUE(open_at(1.0f));
  EXPECT_TRUE(open_at(3.0f));
  EXPECT_FALSE(open_at(4.0f));
}

TEST_F(GateRow, DesignatedWindows) {
  StructLineRec& g = structs.gate;
  g.op_type(1) = GateOperation::kDesignated;
  g.ctrl = Array1<real>(4);
  g.ctrl_start(1) = 4;
  g.ctrl(1) = 10, g.ctrl(2) = 2, g.ctrl(3) = 30, g.ctrl(4) = 2;
  for (real t : {10.0f, 12.0f, 30.0f, 32.0f}) EXPECT_TRUE(open_at(t)) << t;
  for (real t : {9.9f, 20.0f, 32.5f}) EXPECT_FALSE(open_at(t)) << t;
}

TEST_F(GateRow, EbbGateOpensOnFallingTideOnly) {
  structs.gate.op_type(1) = GateOperation::kEbb;
  p(id[0][0]) = 0.5f * kG;  // back side (west)
  p(id[0][2]) = 0.2f * kG;  // front side (east)
  EXPECT_TRUE(open_at(0.0f));
  p(id[0][2]) = 0.5f * kG;
  EXPECT_FALSE(open_at(0.0f));
}

TEST_F(GateRow, MethodTwoCellWetsFromAWetNeighbourWhileOpen) {
  structs.gate.meth(1) = StructMethod::kCellFriction;
  const int c = id[0][1];
  grid.state.zb(c) = 1.0f;
  p(id[0][0]) = 1.04f * kG;
  open_at(1.0f);
  EXPECT_EQ(iwet(c), 0);
  p(id[0][0]) = 1.06f * kG;
  open_at(1.0f);
  EXPECT_EQ(iwet(c), 1);
  open_at(3.0f);  // closed
  EXPECT_EQ(iwet(c), 0);
}

TEST_F(GateRow, OrificeDischargeAndBedHooks) {
  Array1<real> h(grid.ncellsD), zero(grid.ncellsD);
  h.fill(2.0f);
  p(id[0][0]) = 0.25f * kG;
  p(id[0][2]) = 0.0f;
  open_at(0.0f);
  StructFlowFields f = fields();
  struct_face_flux(f);
  // q = C sqrt(2g) H dist sqrt(delta) per width; times the 100 m face.
  EXPECT_NEAR(structs.gate.q(1) * 100.0f, 0.6f * std::sqrt(2.0f * kG) * 1.0f * 0.1f * 0.5f * 100.0f, 1e-3f);
  // A dry neighbour stops the flow.
  iwet(id[0][2]) = 0;
  struct_face_flux(f);
  EXPECT_EQ(structs.gate.q(1), 0.0f);
  // The gate bottom is a hard bottom where there was none; gate cells keep their bed.
  Array1<real> hard(grid.ncellsD);
  hard.fill(-999.0f);
  struct_hardbottom_init(hard);
  EXPECT_FLOAT_EQ(hard(id[0][1]), -2.0f);
  EXPECT_FLOAT_EQ(hard(id[0][0]), -999.0f);
  Array1<real> dzb(grid.ncellsD);
  dzb.fill(0.01f);
  struct_bed_change(dzb, View2<real>(), 1);
  EXPECT_EQ(dzb(id[0][1]), 0.0f);
  EXPECT_EQ(dzb(id[0][0]), 0.01f);
}

// With the levels equal on both sides an open gate passes nothing and couples the two sides by
// the finite slope of its orifice law; a head of a millimetre passes less than the root would.
TEST_F(GateRow, SlackWaterGivesNoFlowAndAFiniteCoupling) {
  p(id[0][0]) = p(id[0][2]) = 0.25f * kG;
  open_at(0.0f);
  StructFlowFields f = fields();
  struct_face_flux(f);
  const real K = 0.6f * std::sqrt(2.0f * kG) * 1.0f * 0.1f;  // C sqrt(2g) H dist, opening full
  const StructLineRec& g = structs.gate;
  EXPECT_EQ(g.q(1), 0.0f);
  EXPECT_NEAR(g.dq_up(1), 1.25f * K / std::sqrt(kStructLinearHead), 1e-4f);
  EXPECT_EQ(g.dq_down(1), -g.dq_up(1));
  p(id[0][2]) = 0.249f * kG;
  struct_face_flux(f);
  EXPECT_GT(g.q(1), 0.0f);
  EXPECT_LT(g.q(1), K * std::sqrt(0.001f));
}

// Sediment through an open gate: the front side receives the back side's mean concentration
// times the discharge, nothing when the back side carries none of the class; the links to the
// blocked cell are cut.
TEST_F(GateRow, SedimentFollowsTheGateDischarge) {
  p(id[0][0]) = 0.25f * kG;
  open_at(0.0f);
  StructFlowFields f = fields();
  struct_face_flux(f);
  const real q = structs.gate.q(1);
  ASSERT_GT(q, 0.0f);
  const int back = id[0][0], front = id[0][2];
  Array1<real> conc(grid.ncellsD), r(grid.ncellsD), su(grid.ncellsD), sp(grid.ncellsD);
  Array2<real> acoef(grid.nmaxfaces, grid.ncellsD);
  acoef.fill(1.0f);
  r.fill(1.0f);
  conc(back) = 2.0f;
  struct_sed_coef(conc, r, su, sp, acoef);
  EXPECT_NEAR(su(front), 2.0f * q * 100.0f, 1e-4f);
  EXPECT_NEAR(sp(front), -q * 100.0f, 1e-4f);
  EXPECT_NEAR(sp(back), -q * 100.0f, 1e-4f);
  EXPECT_EQ(su(back), 0.0f);
  for (int k = 1; k <= grid.ncface(front); ++k)
    if (grid.cell2cell(k, front) == id[0][1]) EXPECT_EQ(acoef(k, front), 0.0f);
  conc.fill(0.0f);
  su.fill(0.0f);
  struct_sed_coef(conc, r, su, sp, acoef);
  EXPECT_EQ(su(front), 0.0f);
}

TEST_F(StructUnits, RubbleMoundScalesBedChangeByPorosity) {
  tavtest::cart_rows({"..."}, 10.0, -2.0);
  read("RUBBLE_MOUND 1 1 2 0.5 0.4 3\n");
  struct_init(kG, 1.0e-6f);
  Array1<real> dzb(grid.ncellsD);
  dzb.fill(0.01f);
  struct_bed_change(dzb, View2<real>(), 1);
  EXPECT_NEAR(dzb(grid.idact(2)), 0.025f, 1e-7f);
  EXPECT_FLOAT_EQ(dzb(grid.idact(1)), 0.01f);
}

// --- Weir and culvert formulas ----------------------------------------------------------------

TEST_F(StructUnits, WeirFlowReducedBySubmergence) {
  const tavtest::CellIds id = tavtest::cart_rows({"..."}, 100.0, -2.0);
  read("WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 1\nCELLS " + std::to_string(grid.idfull(id[0][1])) +
       "\nDISTRIBUTION_COEFFICIENT 1\nORIENTATION 2\nFLOW_COEFFICIENT 0.5 0.5\nCREST_ELEVATION 0\nMETH 1\nWEIR_END\n");
  struct_init(kG, 1.0e-6f);
  Array1<real> p(grid.ncellsD);
  Array1<int> iwet(grid.ncellsD);
  iwet.fill(1);
  StructFlowFields f;
  f.p = p;
  f.iwet = iwet;
  f.grav = kG;
  const real H = 0.4f;
  const real qfree = 0.5f * std::sqrt(kG) * std::pow(H, 1.5f);
  p(id[0][0]) = H * kG;
  p(id[0][2]) = 0.0f;  // delta = H
  struct_face_flux(f);
  EXPECT_NEAR(structs.weir.q(1), (1.0f - std::exp(-8.5f)) * qfree, 1e-6f);
  p(id[0][2]) = -5.0f * kG;  // free flow
  struct_face_flux(f);
  EXPECT_NEAR(structs.weir.q(1), qfree, 1e-6f);
  p(id[0][2]) = H * kG;  // no head difference
  struct_face_flux(f);
  EXPECT_EQ(structs.weir.q(1), 0.0f);
  p(id[0][0]) = -5.0f * kG;  // reverse flow
  struct_face_flux(f);
  EXPECT_NEAR(structs.weir.q(1), -qfree, 1e-6f);
}

// Water passes a culvert over its higher invert: with the lower water below that sill the flow
// is that of a broad-crested weir on the sill, Q = sqrt(g) (2H/3)^1.5 b = 1.705 b H^1.5, and it
// starts from nothing as the upstream level rises over the sill, whichever end the sill is at.
TEST(StructCulvert, FlowOverTheHigherInvertStartsFromNothing) {
  const CulvertBarrel box{CulvertShape::kBox, 1.0f, 2.0f, 1.0f, 10.0f, 0.04f, 0.02f};
  struct Case {
    real inv_u, inv_w, eta_w;  // [m]
  } const cases[] = {
      {-1.0f, 0.0f, -0.5f},  // towards the higher invert, tailwater below it
      {0.0f, -1.0f, -0.2f},  // from the higher invert, tailwater below it but above the outlet invert
      {0.0f, 0.0f, -0.5f},   // level barrel with a free outfall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inv_u << " " << c.inv_w << " " << c.eta_w);
    const real sill = std::max(c.inv_u, c.inv_w);
    EXPECT_LT(culvert_discharge(box, sill + 0.001f, c.eta_w, c.inv_u, c.inv_w, 0.5f, 0.5f, kG).q, 1e-3f);
    EXPECT_NEAR(culvert_discharge(box, sill + 0.3f, c.eta_w, c.inv_u, c.inv_w, 0.5f, 0.5f, kG).q,
                1.705f * 2.0f * std::pow(0.3f, 1.5f), 0.005f * 0.56f);
    // Up to an inlet submerged over the sill the discharge rises with the level.
    real last = 0.0f;
    for (real eta = sill + 0.01f; eta <= sill + 1.5f; eta += 0.01f) {
      const CulvertFlow f = culvert_discharge(box, eta, c.eta_w, c.inv_u, c.inv_w, 0.5f, 0.5f, kG);
      ASSERT_TRUE(std::isfinite(f.q) && std::isfinite(f.dq_u)) << eta;
      EXPECT_GT(f.q, last) << eta;
      last = f.q;
    }
  }
}

TEST(StructCulvert, RegimesAgainstTheBarrelFormulas) {
  const CulvertBarrel box{CulvertShape::kBox, 1.0f, 2.0f, 1.0f, 10.0f, 0.04f, 0.02f};
  // Full barrel: Q = A sqrt(2g / (k_in + k_out + f L / (4R))) sqrt(delta), A = 2, R = 1/3.
  CulvertFlow c = culvert_discharge(box, 1.6f, 1.1f, 0.0f, 0.0f, 0.5f, 0.5f, kG);
  EXPECT_NEAR(c.q, 5.4941f, 5e-4f);
  EXPECT_NEAR(c.dq_u, -c.dq_w, 1e-6f);
  // Tailwater below the invert: critical flow at y = 0.6666 x 1.2, Qc = A sqrt(g A / T).
  c = culvert_discharge(box, 1.2f, -0.5f, 0.0f, 0.0f, 0.5f, 0.5f, kG);
  const real y = 0.6666f * 1.2f, A = 2.0f * y;
  EXPECT_NEAR(c.q, A * std::sqrt(kG * A / 2.0f), 1e-4f);
  EXPECT_NEAR(c.q, 4.4816f, 5e-4f);
  EXPECT_EQ(c.dq_w, 0.0f);
  // Inlet submerged, outlet free: h = sqrt(1.6 - 0 - 1), the exit loss replaced by 1.
  c = culvert_discharge(box, 1.6f, 0.3f, 0.0f, 0.0f, 0.5f, 0.5f, kG);
  EXPECT_NEAR(c.q, 2.0f * std::sqrt(2.0f * kG / (0.5f + 1.0f + 0.04f * 0.25f * 10.0f / (1.0f / 3.0f))) *
                       std::sqrt(0.6f),
              1e-4f);
  // A circular barrel taller than its diameter stays within the barrel (no undefined area).
  const CulvertBarrel pipe{CulvertShape::kCircular, 0.5f, 1.0f, 2.0f, 10.0f, 0.04f, 0.02f};
  c = culvert_discharge(pipe, 2.9f, 1.5f, 0.0f, 0.0f, 0.5f, 0.5f, kG);
  EXPECT_TRUE(std::isfinite(c.q));
  EXPECT_LE(c.area, 3.1415927f * 0.25f + 1e-5f);
}

}  // namespace
