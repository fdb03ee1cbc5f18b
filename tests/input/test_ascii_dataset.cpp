// ASCII dataset files: blocks, time steps, statuses and the failures of a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/ascii_dataset.hpp"
#include "text_fixture.hpp"

using namespace tav;

namespace {

using AsciiDataset = texttest::TextFiles;

// Copies points 1 to nd of step k into a vector, so one EXPECT_EQ compares a whole step. Indices
// start at 1, point first and step second. The template also accepts the status array, whose
// entries come out as real.
template <class A>
std::vector<real> step_values(const A& values, int nd, int k) {
  std::vector<real> out;
  for (int i = 1; i <= nd; ++i) out.push_back(values(i, k));
  return out;
}

}  // namespace

TEST_F(AsciiDataset, BlocksBecomeRecordsInFileOrder) {
  const std::string text =
      "DATASET\n"
      "OBJTYPE \"mesh2d\"\n"
      "BEGSCL\n"
      "ND 3\n"
      "NC 3\n"
      "NAME \"Water Elevation\"\n"
      "COMMENT a line of no keyword\n"
      "TS 0 0.0\n"
      "0.1 0.2\n"
      "0.3 9.9\n"
      "8.8 8.8\n"  // numbers after the value list are skipped up to the next keyword
      "TS 1 3600.0\n"
      "1 0 1\n"
      "3*0.5\n"
      "ENDDS\n"
      "BEGVEC\n"
      "ND 2\n"
      "NAME Current_Velocity\n"
      "TIMEUNITS hours\n"
      "RT_JULIAN 2451545.0\n"
      "TS 0 1.5\n"
      "1.5 -0.5\n"
      "0.0, 2.0\n"
      "ENDDS\n"
      "BEGSCL\n"
      "NAME second\n"
      "ND 2\n"
      "OBJTYPE 3\n"
      "ENDDS\n";
  // The scalar blocks stand on both sides of the vector block, so the checks below also show that
  // each kind keeps its own file order.
  std::vector<AsciiDatasetScalRec> scal;
  std::vector<AsciiDatasetVecRec> vec;
  read_dataset_ascii(dir.write("ic.dat", text), scal, vec);
  ASSERT_EQ(scal.size(), 2u);
  ASSERT_EQ(vec.size(), 1u);

  const AsciiDatasetScalRec& s = scal[0];
  EXPECT_EQ(s.name, "Water Elevation");
  EXPECT_EQ(s.nd, 3);
  EXPECT_EQ(s.nc, 3);
  ASSERT_EQ(s.ntimes, 2);
  EXPECT_EQ(s.times(1), 0.0f);
  EXPECT_EQ(s.times(2), 3600.0f);
  // ND 3 ends the list at 0.3, in the middle of a line, so 9.9 is dropped along with the 8.8 line.
  EXPECT_EQ(step_values(s.values, 3, 1), (std::vector<real>{0.1f, 0.2f, 0.3f}));
  // The repeat form 3*0.5 stands for three values of 0.5.
  EXPECT_EQ(step_values(s.values, 3, 2), (std::vector<real>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(s.istat, 1);
  // The first step had no status list: it holds 1; the second holds what was read.
  EXPECT_EQ(step_values(s.stat, 3, 1), (std::vector<real>{1, 1, 1}));
  // The 1 after TS announces a status list, which comes before the values of that step.
  EXPECT_EQ(step_values(s.stat, 3, 2), (std::vector<real>{1, 0, 1}));
  // Without TIMEUNITS and RT_JULIAN.
  EXPECT_EQ(s.timeunits, "seconds");
  EXPECT_EQ(s.reftime, -1.0f);
  EXPECT_FALSE(s.reftime_on);

  const AsciiDatasetVecRec& v = vec[0];
  EXPECT_EQ(v.name, "Current_Velocity");
  EXPECT_EQ(v.timeunits, "hours");
  EXPECT_TRUE(v.reftime_on);
  // Exact comparison works because this number fits a float without rounding.
  EXPECT_EQ(v.reftime, 2451545.0f);
  ASSERT_EQ(v.ntimes, 1);
  EXPECT_EQ(v.times(1), 1.5f);
  // Indices are point, component, step.
  EXPECT_EQ(v.values(1, 1, 1), 1.5f);  // one line: both components of point 1
  EXPECT_EQ(v.values(1, 2, 1), -0.5f);
  // A comma separates values as a blank does.
  EXPECT_EQ(v.values(2, 1, 1), 0.0f);
  EXPECT_EQ(v.values(2, 2, 1), 2.0f);
  EXPECT_EQ(v.istat, 0);
  EXPECT_FALSE(v.stat.allocated());

  EXPECT_EQ(scal[1].name, "second");
  // OBJTYPE must be a number inside a block, while the quoted word before the first BEGSCL was
  // accepted.
  EXPECT_EQ(scal[1].objtype, 3);
  // A block without any TS still yields a record, with no steps.
  EXPECT_EQ(scal[1].ntimes, 0);
  EXPECT_EQ(scal[1].times.size(), 0);
}

TEST_F(AsciiDataset, OneListForBothKindsAndFilesWithoutBlocks) {
  const std::string text = "BEGVEC\nND 1\nTS 0 0\n1 2\nENDDS\nBEGSCL\nND 1\nTS 1 0\n0\n7\nENDDS\n";
  std::vector<AsciiDatasetRec> list;
  read_dataset_ascii_gen(dir.write("both.dat", text), list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ncomp, 2);
  EXPECT_EQ(list[0].values(1, 2, 1), 2.0f);
  EXPECT_EQ(list[1].ncomp, 1);
  // The scalar step has flag 1, so its first number, 0, is the status and 7 is the value.
  EXPECT_EQ(list[1].values(1, 1, 1), 7.0f);
  EXPECT_EQ(list[1].stat(1, 1), 0);

  // Both lists start with one element, so finding them empty shows that the reader discards
  // earlier contents.
  std::vector<AsciiDatasetScalRec> scal(1);
  std::vector<AsciiDatasetVecRec> vec(1);
  // Keywords are case-sensitive: lowercase begscl opens no block, and a file without blocks is no
  // error.
  read_dataset_ascii(dir.write("none.dat", "DATASET\nOBJTYPE grid\nbegscl\n"), scal, vec);
  EXPECT_TRUE(scal.empty());
  EXPECT_TRUE(vec.empty());
}

TEST_F(AsciiDataset, BlockFailuresNameTheDatasetAndTheLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string sc = "Problem reading scalar dataset: ";
  // Reported line numbers count from 1 over the whole file. In the vector case, two points need
  // four values, so x is read as the fourth. In the case after it, 1.5 fails because a status must
  // be a whole number.
  const std::vector<Case> cases = {
      {"BEGSCL\nNAME depth\nOBJTYPE mesh2d\nENDDS\n",
       {"ERROR: " + sc, "depth", "  Line 3: \"mesh2d\" is not a valid value"}},
      {"BEGSCL\nNAME depth\nND 1\nTS 0 0\n1\nendds\n", {"ERROR: " + sc, "depth", "  The file ends before ENDDS"}},
      {"BEGSCL\nND 2\nNAME wse\nTS 0 0\n1\n", {"ERROR: " + sc, "wse", "  The file ends after line 5"}},
      {"BEGVEC\nNAME vel\nND 2\nTS 0 0\n1 2 3 x\nENDDS\n",
       {"ERROR: Problem reading vector dataset: ", "vel", "  Line 5: \"x\" is not a valid value"}},
      {"BEGSCL\nNAME wse\nND 2\nTS 1 0\n1 1.5\n1 2\nENDDS\n",
       {"ERROR: " + sc, "wse", "  Line 5: \"1.5\" is not a valid value"}},
      // The number of points is a count and stays fixed once the steps have begun.
      {"BEGSCL\nNAME wse\nND -4\nENDDS\n",
       {"ERROR: " + sc, "wse", "  Line 3: ND -4", "  The number of points cannot be negative"}},
      {"BEGSCL\nNAME wse\nND 1\nTS 0 0\n1\nND 2\nTS 0 1\n1 2\nENDDS\n",
       {"ERROR: " + sc, "wse", "  Line 6: ND 2", "  The number of points changes from 1 after the first time step"}},
      // A count far beyond the file fails at its first missing value: here the run of values
      // reaches the closing line.
      {"BEGSCL\nNAME wse\nND 2000000000\nTS 0 0\n1 2 3\nENDDS\n",
       {"ERROR: " + sc, "wse", "  Line 6: \"ENDDS\" is not a valid value"}},
      {"BEGSCL\nNAME wse\nND 4\nTS 0 0\n-2*1\nENDDS\n", {"ERROR: " + sc, "wse", "  Line 5: \"-2*1\" is not a valid value"}},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("bad.dat", c.text);
    // The path is known only once the file is written, so its line is added to a copy of the
    // expected text.
    std::vector<std::string> want = c.lines;
    want.push_back("  File: " + file);
    std::vector<AsciiDatasetScalRec> scal;
    std::vector<AsciiDatasetVecRec> vec;
    expect_stop([&] { read_dataset_ascii(file, scal, vec); }, want);
  }
  // The x stands where the status flag belongs. This reader's heading names no kind, even for a
  // vector block.
  const std::string file = dir.write("gen.dat", "BEGVEC\nNAME v\nTS x 0\nENDDS\n");
  std::vector<AsciiDatasetRec> list;
  expect_stop([&] { read_dataset_ascii_gen(file, list); }, {"ERROR: Problem reading dataset: ", "v"});
  // Only the path is built here; no file is created, so opening it must fail before any block is
  // read.
  const std::string missing = dir.file("missing.dat");
  expect_stop([&] { read_dataset_ascii_gen(missing, list); }, {"ERROR: Could not find file: " + missing + "\n"});
}
