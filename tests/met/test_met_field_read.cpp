// Readers of the gridded field files (Oceanweather, single, fleet, Blended Sea Winds), the time
// interpolation of two records and the wind-to-flow coefficient file, on records the tests write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "flow/flow_vars.hpp"
#include "input/interp_wind.hpp"
#include "met/met_field_read.hpp"
#include "met/met_fields.hpp"
#include "met_field_files.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::TempDir;

class MetFieldRead : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    // Warnings go to the log: keep it in the test's folder.
    diag.file = log_dir_.file("TAV_DIAG.txt");
    flow.settings.start_year = 2013;
    flow.settings.start_month = 8;
    flow.settings.start_day = 27;
  }
  void TearDown() override { diag_log_close(); }
  TempDir log_dir_;
  tavtest::Console con_;
};

// Header dated 27 August 2013 18:00 on a run starting that day at 00:00: 18 h; two values per
// line, first index fastest; pressures in millibars become Pa.
TEST_F(MetFieldRead, OceanweatherRecords) {
  CardFile f;
  f.open_text(mettest::ow_header(2, 3, 0.25, 40, -72, "201308271800") + "\n1 2 3 4\n5 6\n" + "-1 -2 -3 -4 -5 -6\n" +
              mettest::ow_header(2, 3, 0.25, 40, -72, "201308271900") + "\n1 2 3\n");
  Array2<real> u(2, 3), v(2, 3);
  real t = 0.0f;
  ASSERT_EQ(met_read_ow_wind(f, 2, 3, t, u, v), 0);
  EXPECT_FLOAT_EQ(t, 18.0f);
  EXPECT_FLOAT_EQ(u(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(u(1, 2), 3.0f);
  EXPECT_FLOAT_EQ(v(2, 3), -6.0f);
  // The second record ends after 3 of its 6 x values: a record cut short stops the run.
  EXPECT_THROW(met_read_ow_wind(f, 2, 3, t, u, v), FatalError);
  EXPECT_TRUE(tavtest::contains(con_.text(), "Missing data in Oceanweather Wind File"));
  f.close();
  EXPECT_EQ(met_read_ow_wind(f, 2, 3, t, u, v), -4);  // closed

  CardFile p;
  p.open_text(mettest::ow_header(1, 2, 0.25, 40, -72, "201308280130") + "\n1013.25 1000\n");
  Array2<real> pa(1, 2);
  ASSERT_EQ(met_read_ow_pres(p, 1, 2, t, pa), 0);
  EXPECT_FLOAT_EQ(t, 25.5f);
  EXPECT_FLOAT_EQ(pa(1, 1), 101325.0f);
  EXPECT_EQ(met_read_ow_pres(p, 1, 2, t, pa), -1);
  EXPECT_TRUE(tavtest::contains(con_.text(), "End of Oceanweather Pressure File Reached"));
}

// Header times are differences of large hour counts: 40 years after day 0 a minute still counts.
TEST_F(MetFieldRead, HeaderTimeKeepsTheMinutes) {
  CardFile f;
  f.open_text(mettest::ow_header(1, 1, 0.25, 40, -72, "201308270001") + "\n7\n8\n");
  Array2<real> u(1, 1), v(1, 1);
  real t = 0.0f;
  ASSERT_EQ(met_read_ow_wind(f, 1, 1, t, u, v), 0);
  EXPECT_NEAR(t, 1.0 / 60.0, 1e-5);
}

// A fleet point of 10 m/s from 90 deg (an east wind) blows towards -x.
TEST_F(MetFieldRead, FleetRecord) {
  CardFile f;
  f.open_text("2013082701\n10\n5\n90\n180\n");
  Array2<real> u(1, 2), v(1, 2);
  real t = 0.0f;
  ASSERT_EQ(met_read_fleet(f, 1, 2, t, u, v), 0);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_NEAR(u(1, 1), -10.0f, 1e-5);
  EXPECT_NEAR(v(1, 1), 0.0f, 1e-5);
  EXPECT_NEAR(u(1, 2), 0.0f, 1e-5);
  EXPECT_NEAR(v(1, 2), 5.0f, 1e-5);
  EXPECT_LT(met_read_fleet(f, 1, 2, t, u, v), 0);
  EXPECT_TRUE(tavtest::contains(con_.text(), "End of Meteorologic Fleet File Reached"));
}

// Single records advance the time by the increment; the end of the file warns and closes it.
TEST_F(MetFieldRead, SingleRecords) {
  CardFile f;
  f.open_text("1 2 101000\n3 4 102000\n");
  Array2<real> u(2, 1), v(2, 1), p(2, 1);
  real t = -1.0f;
  ASSERT_EQ(met_read_single(f, 2, 1, t, 1.0f, u, v, p), 0);
  EXPECT_FLOAT_EQ(t, 0.0f);
  EXPECT_FLOAT_EQ(v(2, 1), 4.0f);
  EXPECT_FLOAT_EQ(p(1, 1), 101000.0f);
  EXPECT_LT(met_read_single(f, 2, 1, t, 1.0f, u, v, p), 0);
  EXPECT_FALSE(f.is_open());
  EXPECT_TRUE(tavtest::contains(con_.text(), "End of Meteorologic Single File Reached"));
}

struct MalformedCase {
  const char* text;
  bool fleet;
  const char* message;
};

const MalformedCase kMalformed[] = {
    {"1 2 101000\n4 x 6\n", false, "Invalid format for Meteorologic Single File"},
    {"2013082701\n10\nten\n", true, "Invalid format for Meteorologic Fleet File"},
    {"2013-08-27\n10\n", true, "Invalid format for Meteorologic Fleet File"},
};

// A malformed record stops the run naming the file and the line.
TEST_F(MetFieldRead, MalformedRecordsStop) {
  for (const MalformedCase& c : kMalformed) {
    CardFile f;
    f.open_text(c.text, "storm.txt");
    Array2<real> u(2, 1), v(2, 1), p(2, 1);
    real t = 0.0f;
    std::string what = "no error";
    try {
      if (c.fleet)
        met_read_fleet(f, 2, 1, t, u, v);
      else
        met_read_single(f, 2, 1, t, 1.0f, u, v, p);
    } catch (const FatalError& e) {
      what = e.what();
    }
    EXPECT_EQ(what, c.message) << c.text;
    EXPECT_TRUE(tavtest::contains(con_.text(), "storm.txt")) << c.text;
  }
}

// Blended Sea Winds: big-endian records of n reals framed by big-endian lengths, read up to the
// first snapshot at or after the hour: at 12:00 the third pair, at 13:00 the fourth (18:00).
TEST_F(MetFieldRead, BlendedSeaWinds) {
  TempDir dir;
  const int n = 3;
  std::string bytes;
  auto be = [&bytes](std::uint32_t w) {
    for (int k = 3; k >= 0; --k) bytes.push_back(static_cast<char>((w >> (8 * k)) & 0xffu));
  };
  for (int k = 1; k <= 4; ++k)
    for (int c = 0; c < 2; ++c) {
      be(4 * n);
      for (int i = 1; i <= n; ++i) {
        const float x = static_cast<float>(100 * k + 10 * c + i);
        std::uint32_t w = 0;
        std::memcpy(&w, &x, 4);
        be(w);
      }
      be(4 * n);
    }
  EXPECT_EQ(met_bsw_name("uv________.be", 13.0f), "uv20130827.be");
  dir.write("uv20130827.be", bytes);
  Array1<real> u, v;
  ASSERT_EQ(met_read_bsw(dir.folder(), "uv________.be", 12.0f, u, v, n), 0);
  EXPECT_FLOAT_EQ(u(1), 301.0f);
  EXPECT_FLOAT_EQ(v(3), 313.0f);
  ASSERT_EQ(met_read_bsw(dir.folder(), "uv________.be", 13.0f, u, v, n), 0);
  EXPECT_FLOAT_EQ(u(2), 402.0f);
  ASSERT_EQ(met_read_bsw(dir.folder(), "uv________.be", 24.0f + 19.0f, u, v, n), 1);  // 28 August: no file
  EXPECT_TRUE(tavtest::contains(con_.text(), " Reading Blended Sea Winds File: " + dir.folder() + "uv20130827.be"));
}

// Time interpolation: s x old at or before t1, s x new after t2, linear between.
TEST(MetTimeInterp, Rule) {
  struct Case {
    real t, expect;
  };
  const Case cases[] = {{-2.0f, 2.0f}, {0.0f, 2.0f}, {0.25f, 3.0f}, {1.0f, 6.0f}, {3.0f, 6.0f}};
  Array1<real> o(1), nw(1), out(1);
  o(1) = 1.0f;
  nw(1) = 3.0f;
  for (const Case& c : cases) {
    met_time_interp_scal(c.t, 0.0f, 1.0f, 2.0f, 1, out, o, nw);
    EXPECT_FLOAT_EQ(out(1), c.expect) << c.t;
  }
}

// The coefficient file: 36 + 40 n bytes, records 4 / counts / per cell (row, column) and weights;
// read back only for the same counts; cached weights fit only while every cell lies in its
// quadrilateral with them.
TEST(MetCoefFile, LayoutRoundTripAndFit) {
  TempDir dir;
  const std::string file = dir.file("Intpcoef_wndfl.bin");
  // A 2 x 2 node grid of one quadrilateral, 0..100 in x and y (row 1 the upper one).
  Array2<real> xn(2, 2), yn(2, 2);
  xn(1, 1) = 0;
  xn(1, 2) = 100;
  xn(2, 1) = 0;
  xn(2, 2) = 100;
  yn(1, 1) = 100;
  yn(1, 2) = 100;
  yn(2, 1) = 0;
  yn(2, 2) = 0;
  Array1<real> px(2), py(2);
  px(1) = 25;
  py(1) = 50;
  px(2) = 50;
  py(2) = 90;
  Array2<int> ij(2, 2);
  Array2<real> wt(4, 2);
  ij.fill(0);
  wt.fill(0.0f);
  for (int p = 1; p <= 2; ++p) {
    ij(1, p) = ij(2, p) = 1;
    ASSERT_TRUE(interp_wind_cell_weights(xn, yn, 1, 1, px(p), py(p), &wt(1, p)));
  }
  met_coef_write(file, 1, 2, 2, 2, ij, wt);
  const std::string b = tavtest::read_file(file);
  ASSERT_EQ(b.size(), 36u + 40u * 2u);
  EXPECT_EQ(b.substr(0, 16), std::string("\x04\0\0\0\x04\0\0\0\x04\0\0\0\x10\0\0\0", 16));
  Array2<int> ij2(2, 2);
  Array2<real> wt2(4, 2);
  ASSERT_TRUE(met_coef_read(file, 1, 2, 2, 2, ij2, wt2));
  for (int p = 1; p <= 2; ++p) {
    real sum = 0;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(wt2(k, p), wt(k, p));
      sum += wt2(k, p);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6);
  }
  EXPECT_FALSE(met_coef_read(file, 2, 2, 2, 2, ij2, wt2));  // other counts
  EXPECT_TRUE(met_coef_fit(xn, yn, 2, px, py, ij2, wt2));
  // The same counts after a grid edit that moved a cell: the cached weights no longer fit.
  px(1) = 60;
  EXPECT_FALSE(met_coef_fit(xn, yn, 2, px, py, ij2, wt2));
  px(1) = 25;
  ij2(1, 2) = 7;  // a corner beyond the grid
  EXPECT_FALSE(met_coef_fit(xn, yn, 2, px, py, ij2, wt2));
  // Truncated: not read.
  tavtest::TempDir d2;
  d2.write("c.bin", b.substr(0, b.size() - 3));
  EXPECT_FALSE(met_coef_read(d2.file("c.bin"), 1, 2, 2, 2, ij2, wt2));
}

}  // namespace
