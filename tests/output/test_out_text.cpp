// Plain-text outputs of whole runs of a closed bay through the program, inside the test process:
// the output summary, the Tecplot files, the ASCII super files, the observation cells and the save
// points, each read back from the files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::contains;

// A 10 x 6 basin of 100 m cells, 2 m deep everywhere; cell k (full grid) has its centre at
// (100 (i - 1) + 50, 100 (j - 1) + 50) with k = i + 10 (j - 1).
std::string grid_file() {
  // The header and the depth list have to agree: 10 columns by 6 rows ask for 60 depths, which the
  // loop supplies.
  std::string g =
      "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n"
      "GRID_NUMBER_CELLS_X 10\nGRID_NUMBER_CELLS_Y 6\nGRID_RESOLUTION_X 100.0 m\nGRID_RESOLUTION_Y 100.0 m\n"
      "GRID_DEPTHS_BEGIN\n";
  for (int k = 0; k < 60; ++k) g += "2.0\n";
  return g + "GRID_DEPTHS_END\n";
}

std::string deck(const std::string& extra, const std::string& dt = "600", const std::string& hours = "2") {
  return "TAV_VERSION 5.0\nGRID_FILE bay_grid.cart\nSTARTING_DATE_TIME 2014-01-01 00:00:00\nHYDRO_TIMESTEP " + dt +
         "\nDURATION_RUN " + hours + "\nWATER_PONDING ON\n" + extra + "END_PARAMETERS\n";
}

// Passes args to the h5dump tool as they stand, so they must hold the options and, at the end, the
// path of the file.
std::string h5dump(const std::string& args) { return tavtest::command_output("h5dump " + args); }


// Gives each test its own temporary folder with the grid already in it. A test then writes its
// cards, runs the program there and reads the results back by bare file name.
class TextRun : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("bay_grid.cart", grid_file()); }
  // Names the card file without a folder, so the program has to find it, and the grid it refers
  // to, through the folder passed as second argument.
  tavtest::RunResult run(const std::string& cards) {
    dir.write("bay.tacards", cards);
    return tavtest::run_in_process("bay.tacards", dir.path().string());
  }
  std::string read(const std::string& name) const { return tavtest::read_file(dir.file(name)); }
  tavtest::TempDir dir;
};

TEST_F(TextRun, SummaryOnConsoleAndLog) {
  // The card file named with its folder: the output folder defaults to that folder.
  dir.write("bay.tacards", deck(""));
  const auto r = tavtest::run_in_process(dir.file("bay.tacards"), dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string log = read("TAV_DIAG.txt");
  // Console and log must carry the same summary. The newline on both sides of each expected line
  // pins the label to the line start and rules out trailing text. The last two checks hold because
  // the deck asks for neither observation cells nor save points.
  for (const std::string& text : {r.output, log}) {
    EXPECT_TRUE(contains(text, "\nGlobal Output\n")) << text;
    EXPECT_TRUE(contains(text, "\n  Output Path:                  " + dir.folder() + "\n")) << text;
    EXPECT_TRUE(contains(text, "\n  Simulation Label:             Simulation\n")) << text;
    EXPECT_TRUE(contains(text, "\n  Water Level File:             bay_wse.h5\n")) << text;
    EXPECT_TRUE(contains(text, "\n  Current Velocity File:        bay_vel.h5\n")) << text;
    EXPECT_FALSE(contains(text, "Observation Cells:")) << text;
    EXPECT_FALSE(contains(text, "Save Points:")) << text;
  }
}

TEST_F(TextRun, TecplotSnapshotAndHistory) {
  // 450 s steps over 3 h: 24 steps; history zones at steps 0, 12 (5400 s) and 24.
  const auto r = run(deck("GLOBAL_TECPLOT_FILES ON\n", "450", "3"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string dat = read("bay_tecplot.dat");
  // Ends right after "i = ", so that what follows in the file is the value count and then bare
  // numbers, which can be parsed in one go.
  const std::string head =
      " title= \"TAV2D Results\"\n variables = \"x\",\"y\",\"u\",\"v\",\n \"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\","
      "\"iwet\"\n zone f=block,\n i = ";
  ASSERT_EQ(dat.substr(0, head.size()), head) << dat.substr(0, 300);
  // v[0] is the number of values per variable, n. The eleven variables follow as whole blocks in
  // the order of the heading, so value k (from 1) of block b (from 0) is v[b * n + k]. With n =
  // 60, zb of cell 1 would be v[7 * 60 + 1] = v[421].
  const std::vector<double> v = tavtest::numbers_of(dat.substr(head.size()));
  ASSERT_FALSE(v.empty());
  const int n = static_cast<int>(v[0]);
  // The blocks may hold more than the 60 grid cells; only the first 60 values of a block are
  // compared below.
  EXPECT_GE(n, 60);
  ASSERT_EQ(v.size(), 1u + 11u * static_cast<std::size_t>(n));
  for (int k = 1; k <= 60; ++k) {
    // Turns the cell number back into column and row: k = 12 gives i = 2 and j = 2, so a centre at
    // (150, 150).
    const int i = (k - 1) % 10 + 1, j = (k - 1) / 10 + 1;
    EXPECT_EQ(v[k], 100.0 * (i - 1) + 50.0) << k;            // x
    EXPECT_EQ(v[n + k], 100.0 * (j - 1) + 50.0) << k;        // y
    EXPECT_EQ(v[7 * n + k], -2.0) << k;                      // zb
    EXPECT_NEAR(v[5 * n + k] + v[7 * n + k], v[6 * n + k], 1e-6) << k;  // h + zb = zs
    EXPECT_EQ(v[10 * n + k], 1.0) << k;                      // iwet
  }
  const std::string his = read("bay_tecplot.his");
  // The title is repeated with every zone, so counting titles counts the snapshots. The zone names
  // are the times in hours, 5400 s being "1.5".
  EXPECT_EQ(tavtest::count_of(his, " title= \"TAV2D Results\"\n"), 3u);
  EXPECT_TRUE(contains(his, " zone t=\"0\",    f=block,\n")) << his.substr(0, 400);
  EXPECT_TRUE(contains(his, " zone t=\"1.5\",    f=block,\n"));
  EXPECT_TRUE(contains(his, " zone t=\"3\",    f=block,\n"));
}

// The time list runs from 0 to 1 h in steps of 1 h, which gives two output times for both the
// levels and the currents.
TEST_F(TextRun, SuperFiles) {
  const auto r = run(deck("GLOBAL_SUPER_FILES ON\nTIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n",
                          "600", "1"));
  ASSERT_EQ(r.status, 0) << r.output;
  // The card file is named without a folder: the plain-text files are named alike.
  const std::string prefix = "bay";
  const std::string sup = read("bay_sol.sup");
  EXPECT_EQ(sup.substr(0, sup.find("DATA")), "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\n");
  EXPECT_TRUE(contains(sup, "DATA    \"" + prefix + "_eta.dat\"\n")) << sup;
  EXPECT_TRUE(contains(sup, "DATA    \"" + prefix + "_vel.dat\"\n")) << sup;
  const std::string xy = read("bay.xy");
  // The point list opens with point 60, and the check below finds point 1 directly before ENDSET:
  // the points run from the last to the first.
  const std::string xy_head = "SCAT2D\nBEGSET\nNAME  \"bay\"\nID 17255\nDELEV 0.0\nIXY     60\n      60 ";
  EXPECT_EQ(xy.substr(0, xy_head.size()), xy_head);
  EXPECT_TRUE(contains(xy, "\n       1     50.00000     50.00000\nENDSET\n")) << xy;
  for (const char* f : {"bay_eta.dat", "bay_vel.dat"}) {
    const std::string d = read(f);
    // Two time steps but a single ENDDS as the very last line: the dataset is closed once, after
    // the final step, and not after each one.
    EXPECT_EQ(tavtest::count_of(d, "\nTS 0 "), 2u) << f;
    EXPECT_EQ(tavtest::count_of(d, "ENDDS"), 1u) << f;
    EXPECT_EQ(d.substr(d.size() - 6), "ENDDS\n") << f;
    EXPECT_TRUE(contains(d, "\nTS 0       1.0000\n")) << d;
  }
  // 2456658.5 is the Julian date of the start, 2014-01-01 00:00; the half arises because Julian
  // days begin at noon. OBJID repeats the ID in the heading of bay.xy.
  EXPECT_TRUE(contains(read("bay_eta.dat"), "BEGSCL\nOBJID 17255\nND     60\nNC     60\nNAME \"Water_Elevation\"\n"
                                            "RT_JULIAN     2456658.500\nTIMEUNITS hours\nTS 0       0.0000\n"));
}

TEST_F(TextRun, ObservationCells) {
  // Steps of 600 s meet the 900 s increment only every 1800 s, so records are due at 0, 0.5, 1 and
  // 1.5 h. The water level list has the same four times, which lets record t be compared with step
  // t of the solution file.
  const auto r = run(deck("TIME_LIST_1 1 0 1.5 0.5\nWSE_OUT_TIMES_LIST 1\nTIME_SERIES_INCREMENT 900\n"
                          "ELEV_OBS_CELLS_BEGIN\n12\n57\nELEV_OBS_CELLS_END\nTIME_SERIES_INCREMENT 900\n",
                          "600", "1.5"));
  ASSERT_EQ(r.status, 0) << r.output;
  // The block does have its end card, so the warning about a missing one must not appear.
  EXPECT_FALSE(contains(r.output, "ELEV_OBS_CELLS_END not found")) << r.output;
  EXPECT_TRUE(contains(r.output, "Observation Cells:              ON\n  Time series increment:       900.00 sec\n"))
      << r.output;
  for (const char* f : {"bay_u.txt", "bay_v.txt", "bay_eta.txt"}) {
    const std::vector<std::string> l = tavtest::split_lines(read(f));
    ASSERT_EQ(l.size(), 5u) << f;
    EXPECT_EQ(l[0], "% time(hrs)        12        57");
    EXPECT_EQ(l[1].substr(0, 11), "     0.0000");
    EXPECT_EQ(l[2].substr(0, 11), "     0.5000");
    EXPECT_EQ(l[3].substr(0, 11), "     1.0000");
    EXPECT_EQ(l[4].substr(0, 11), "     1.5000");
    // 11 characters of time and 12 for each of the two cells, 35 in all.
    EXPECT_EQ(l[1].size(), 11u + 2u * 12u);
  }
  // The levels are the water levels of the solution file at the same times, to the digits written.
  const std::vector<std::string> eta = tavtest::split_lines(read("bay_eta.txt"));
  const std::string wse = dir.file("bay_wse.h5");
  for (int t = 0; t < 4; ++t) {
    const std::vector<double> row = tavtest::numbers_of(eta[t + 1]);
    for (int c = 0; c < 2; ++c) {
      const int cell = c == 0 ? 12 : 57;
      // Cells count from 1 and dataset columns from 0, so cell 57 is read at column 56. Nine
      // significant digits are enough to give back a single-precision value exactly.
      const std::string d = h5dump("-m %.9g -d /Simulation/Water_Elevation/Values -s " + std::to_string(t) + "," +
                                   std::to_string(cell - 1) + " -c 1,1 " + wse);
      const std::size_t p = d.find("(" + std::to_string(t) + "," + std::to_string(cell - 1) + "): ");
      ASSERT_NE(p, std::string::npos) << d;
      const double h5 = std::stod(d.substr(d.find(": ", p) + 2));
      // The tolerance is relative because the text file carries fewer digits: a level of 0.02 m
      // may differ by 1e-6 m. The floor keeps it above zero when the level is zero.
      EXPECT_NEAR(row[1 + c], h5, 5e-5 * std::max(1e-12, std::fabs(h5)) + 1e-30) << t << " " << cell;
    }
  }
}

// One faulty deck: name becomes the suffix of the test name, so it may hold only letters, digits
// and underscores; cards go into deck() as extra; message must occur in the console text.
struct BadObs {
  const char* name;
  const char* cards;
  const char* message;
};

class TextRunBad : public TextRun, public ::testing::WithParamInterface<BadObs> {};

TEST_P(TextRunBad, StopsNamingCardGroupAndId) {
  const auto r = run(deck(GetParam().cards));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(contains(r.output, GetParam().message)) << r.output;
}

// 61 is one past the last of the 60 cells. In the second case the cells differ, 3 and 4, yet the
// two cards clash all the same. In the third, abc stands where the x coordinate belongs.
INSTANTIATE_TEST_SUITE_P(
    , TextRunBad,
    ::testing::Values(
        BadObs{"OutsideGrid", "FLOW_OBS_CELLS_BEGIN\n61\nFLOW_OBS_CELLS_END\n",
               "ERROR: Observation cell is not an active cell of the grid: 61\n  Card: FLOW_OBS_CELLS_BEGIN"},
        BadObs{"Repeated", "ELEV_OBS_CELLS_BEGIN\n3\nELEV_OBS_CELLS_END\nHYDRO_OBS_CELLS_BEGIN\n4\nEND\n",
               "ERROR: Observation cells given twice: card HYDRO_OBS_CELLS_BEGIN\n  Group: Time_Series"},
        BadObs{"SavePointNumbers", "SAVE_POINT P1 57 abc 250 HYDRO\n",
               "ERROR: Invalid save point: card SAVE_POINT\n  Point: P1\n  The coordinates are missing or not numbers "
               "(cell 57): abc\n  Line 7 of "}),
    [](const auto& info) { return std::string(info.param.name); });

// The two points also cover both ways of giving one, on a single line and as a block. A cell
// number that disagrees with the coordinates only draws a warning: (350, 150) lies in column 4,
// row 2, so cell 4 + 10 = 14, and the run still ends with status 0.
TEST_F(TextRun, SavePoints) {
  // P1 at the centre of cell 57; P2 names cell 3 at the centre of cell 14.
  const auto r = run(deck("HYDRO_OUTPUT_INTERVAL 1\nSAVE_POINT P1 57 650 550 HYDRO\nSAVE_POINT_BEGIN\nNAME P2\n"
                          "CELL 3\nCOORDINATES 350 150\nGROUPS HYDRO\nSAVE_POINT_END\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "Specific cell ID for Save Point may be incorrect\n Specified Cell ID: 3\n"
                                 " Calculated Cell ID: 14"))
      << r.output;
  EXPECT_TRUE(contains(r.output, "Save Points:                    ON\n  Group:                        HYDRO\n"));
  const std::string spx = read("bay.spx");
  const std::string spx_head = "TAV_FLOW_SAVE_PTS_FILENAMES\nSAVE_POINT_LABEL    \"\"\n";
  EXPECT_EQ(spx.substr(0, spx_head.size()), spx_head);
  // The single group HYDRO yields four files, each listed in bay.spx.
  for (const char* q : {"eta", "uv", "flux", "totdep"})
    EXPECT_TRUE(contains(spx, "\nbay_" + std::string(q) + ".sp ")) << q;
  const std::string eta = read("bay_eta.sp");
  const std::string head =
      "SAVE_POINT_OUTPUT   eta\nREFERENCE_TIME      2014-01-01 00:00:00 UTC\nSAVE_POINT_LABEL    \"\"\n";
  EXPECT_EQ(eta.substr(0, head.size()), head);
  EXPECT_TRUE(contains(eta, "\nTIME_UNITS          hrs\nOUTPUT_UNITS        m         \nNUMBER_POINTS       2\n"
                            " \nNAME_BEGIN\n  \"P1\"\n  \"P2\"\nNAME_END\n \nXY_BEGIN\n      650.0000     550.0000\n"
                            "      350.0000     150.0000\nXY_END\n \nSCALAR_TS_BEGIN\n"))
      << eta;
  // Records at 0, 1 and 2 h, then the end line.
  const std::size_t b = eta.find("SCALAR_TS_BEGIN\n") + 16;
  // The 16 characters skipped to reach b are SCALAR_TS_BEGIN and its newline, so the first line
  // here is the first record.
  const std::vector<std::string> rec = tavtest::split_lines(eta.substr(b));
  ASSERT_EQ(rec.size(), 4u) << eta.substr(b);
  EXPECT_EQ(rec[0].substr(0, 12), "  0.0000E+00");
  EXPECT_EQ(rec[1].substr(0, 12), "  1.0000E+00");
  EXPECT_EQ(rec[2].substr(0, 12), "  2.0000E+00");
  // Twelve characters for the time and twelve for each of the two points.
  EXPECT_EQ(rec[0].size(), 36u);
  EXPECT_EQ(rec[3], "SCALAR_TS_END");
  const std::string uv = read("bay_uv.sp");
  EXPECT_TRUE(contains(uv, "VECTOR_TS_BEGIN    !Global space\n"));
  EXPECT_EQ(uv.substr(uv.size() - 14), "VECTOR_TS_END\n");
  // A vector record has two components per point: 12 + 2 * 2 * 12 = 60 characters. The 13 skipped
  // are "Global space" and its newline.
  EXPECT_EQ(tavtest::split_lines(uv.substr(uv.find("Global space\n") + 13))[0].size(), 60u);
}

}  // namespace
