// Water-level and velocity records of a parent ADCIRC run.
#include <gtest/gtest.h>

#include <string>

#include "input/adcirc_records.hpp"
#include "text_fixture.hpp"

using namespace tav;

namespace {

// Holds the one CardFile that every open() call reuses, so references returned earlier in a test
// refer to the newly opened file.
class AdcircRecords : public texttest::TextFiles {
 protected:
  // Opens a record file past its two header lines, as the nesting module does.
  CardFile& open(const std::string& body) {
    file.open(dir.write("fort.6x", "parent run\n 2 3 3600.0 1 1\n" + body));
    std::string line;
    file.read_line(line);
    file.read_line(line);
    return file;
  }
  CardFile file;
};

}  // namespace

TEST_F(AdcircRecords, WaterLevelsReadAlikeOnePairOrSeveralToALine) {
  // The second body holds the same values with extra items after the time and the last value,
  // commas as separators and a record split over two lines; the surplus must be ignored.
  const char* bodies[] = {
      "3600.0 1\n1 0.25\n2 -0.5\n3 1.0\n7200.0\n1 0.3\n2 -0.4\n3 1.1\n",
      "3600.0 1 extra\n1 0.25 2 -0.5 3 1.0\n7200.0\n1, 0.3, 2, -0.4\n3 1.1 99\n",
  };
  for (const char* body : bodies) {
    CardFile& f = open(body);
    Array1<real> wse(3);
    real t = 0;
    // Starts at a value other than 0, so the check below shows that the reader set it.
    int st = -1;
    read_fort63_step(f, 3, t, wse, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(t, 3600.0f);
    EXPECT_EQ(wse(1), 0.25f);
    EXPECT_EQ(wse(2), -0.5f);
    EXPECT_EQ(wse(3), 1.0f);
    // Continues where the first call stopped; the file is not rewound between steps.
    read_fort63_step(f, 3, t, wse, st);
    EXPECT_EQ(t, 7200.0f) << body;
    EXPECT_EQ(wse(3), 1.1f) << body;
    // Past the last record.
    expect_stop([&] { read_fort63_step(f, 3, t, wse, st); },
                {"ERROR: Could not read time stamp information in", "  ADCIRC fort.63 file", "  timesec= 7200",
                 "  ierr= -1"});
  }
  // Node 2 has its number but no value. Two header lines, the time and one data line make the 4
  // lines reported.
  CardFile& f = open("3600.0\n1 0.25 2\n");
  Array1<real> wse(3);
  real t = 0;
  int st = 0;
  expect_stop([&] { read_fort63_step(f, 3, t, wse, st); },
              {"ERROR: Could not read water level data in", "  ADCIRC fort.63 file", "  The file ends after line 4",
               "  Node 2 of 3"});
}

TEST_F(AdcircRecords, LargeVelocitiesWarnAndStayAsRead) {
  // Node 1 sits exactly on the limit in both directions, node 2 is just past it on the negative
  // side, and node 3 carries two surplus values.
  CardFile& f = open("3600.0\n1 5.0 -5.0\n2 -5.01 0.5\n3 0.1 0.2 9 9\n");
  Array1<real> un(3), vn(3);
  real t = 0;
  int st = -1;
  // Must exist before the read to catch the warning.
  tavtest::Console con;
  read_fort64_step(f, 3, t, un, vn, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(t, 3600.0f);
  EXPECT_EQ(un(1), 5.0f);
  EXPECT_EQ(un(2), -5.01f);
  EXPECT_EQ(vn(3), 0.2f);
  // One warning, for node 2 only: exactly 5 is not above the limit.
  EXPECT_EQ(con.text(),
            "\nWARNING: Large velocities found in\n  ADCIRC fort.64 file\n  k= 2\n  un(k)= -5.01\n  vn(k)= 0.5\n\n");
}

TEST_F(AdcircRecords, VelocityRecordEndingEarlyNamesTheFirstMissingNode) {
  CardFile& f = open("3600.0\n1 0.1 0.2\n2 0.3 0.4\n3 0.5\n");
  Array1<real> un(4), vn(4);
  real t = 0;
  int st = 0;
  // Node 3 lacks vn: its read runs to the end of the file.
  expect_stop([&] { read_fort64_step(f, 4, t, un, vn, st); },
              {"ERROR: Could not read velocity data in", "  ADCIRC fort.64 file", "  k= 3", "  ierr= -1",
               "  The file ends after line 6"});
  // A value that cannot be read gives ierr 1, in contrast to -1 at the end of the file.
  CardFile& g = open("3600.0\n1 0.1 x\n");
  expect_stop([&] { read_fort64_step(g, 1, t, un, vn, st); },
              {"ERROR: Could not read velocity data in", "  k= 1", "  ierr= 1", "  Line 4: \"x\" is not a valid value"});
  // With nothing after the headers, the read already fails at the time.
  CardFile& h = open("");
  expect_stop([&] { read_fort64_step(h, 1, t, un, vn, st); },
              {"ERROR: Could not read time stamp information in", "  ADCIRC fort.64 file"});
}
