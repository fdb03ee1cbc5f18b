// Nested and multi-spectrum boundaries: the merged height of a record (root mean square of the
// heights given), the turn from the parent grid's azimuth, the per-row factors against the
// inverse-distance-squared weights worked by hand, the stamp lines, "nest.dat" with the cycle of
// "nest1.dat", and the bad input of these files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/listread.hpp"
#include "wave/wave_fixture.hpp"
#include "wave/wave_incident.hpp"
#include "wave/wave_nest.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_opts.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::run_tav;
using tavtest::TempDir;
using wavetest::contains;

// One spectrum of a record: its stamp line and the energy e put in direction bin `bin` of every
// frequency.
struct Spc {
  std::string stamp;
  double e;
  int bin;
};

// A nested spectrum file: nf frequencies 0.08, 0.09, ... Hz, nd bins, records of spectra.
std::string nested_file(int nf, int nd, double azimuth, const std::vector<std::vector<Spc>>& records) {
  std::ostringstream t;
  t << nf << " " << nd << " " << (records.empty() ? 1 : records[0].size()) << " " << azimuth << "\n";
  for (int k = 0; k < nf; ++k) t << " " << 0.08 + 0.01 * k;
  t << "\n";
  for (const auto& rec : records)
    for (const Spc& s : rec) {
      t << s.stamp << "\n";
      for (int k = 0; k < nf; ++k) {
        for (int d = 1; d <= nd; ++d) t << " " << (d == s.bin ? s.e : 0.0);
        t << "\n";
      }
    }
  return t.str();
}

double after(const std::string& out, const std::string& label) {
  const std::size_t p = out.find(label);
  if (p == std::string::npos) return std::nan("");
  return std::stod(out.substr(p + label.size()));
}

int count(const std::string& out, const std::string& text) {
  int n = 0;
  for (std::size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
  return n;
}

// A wave-only deck of a 4 x 3 grid of 10 m cells, 5 m deep, with ibnd 1.
TempDir nested_deck(const std::string& spec) {
  TempDir dir;
  dir.write("options.std", "0 0 0 0 0 1\n");
  dir.write("dep.in", wavetest::depth_file(4, 3, 10, 5, "10"));
  dir.write("spec.in", spec);
  dir.write("x.sim", "TAV-WAVE  0.0 0.0 0.0\n");
  return dir;
}

// Two spectra at the two ends of the boundary (y = 0 and y = 30) giving 1 m and 3 m: the merged
// spectrum takes sqrt((1 + 9)/2) = sqrt(5) m; spectra of a grid at 10 degrees turn by
// 36 x 10/180 = 2 bins on this grid at 0 degrees, and a whole-bin turn keeps the energy.
TEST(WaveNest, RecordHeightAndTurnFromTheParentGrid) {
  struct Case {
    double azimuth;
    int bins;  // expected rotation, 0: no line
  };
  for (const Case& c : std::array<Case, 2>{{{0.0, 0}, {10.0, 2}}}) {
    TempDir dir = nested_deck(nested_file(5, 35, c.azimuth,
                                          {{{"1 0.0 0.0 0.0 0.0 0.0 0.0 1.0", 1.0, 18},
                                            {"1 0.0 0.0 0.0 0.0 0.0 30.0 3.0", 3.0, 18}}}));
    auto r = run_tav("x.sim", dir.path().string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NEAR(after(r.output, "Check 4*sqrt(E) ="), std::sqrt(5.0), 1e-4) << r.output;
    if (c.bins == 0) {
      EXPECT_FALSE(contains(r.output, "Child Grid total rotation bin(s)")) << r.output;
    } else {
      EXPECT_EQ(after(r.output, "Child Grid total rotation bin(s) ="), c.bins) << r.output;
    }
  }
  EXPECT_NEAR(std::sqrt(5.0), 2.2361, 1e-4);
}

class WaveNestRows : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave_size(10, 10);
    wavetest::list_room(10);
  }
  void TearDown() override { tavtest::reset_modules(); }
};

// Five rows of 10 m along the boundary, spectra at its two ends with factors 0.5 and 1.5 (the
// energies 1 and 3 over their mean 2). A row at distance a from the first end and b = 50 - a from
// the second (each end point repeating its spectrum) weighs them 1/a^2 and 1/b^2:
// 0.5 + a^2/(a^2 + b^2). A row centred on a spectrum takes its values unchanged.
TEST_F(WaveNestRows, InverseDistanceWeightsAlongTheBoundary) {
  struct Case {
    double az;       // grid azimuth [deg]
    bool far;        // rows counted from the far end (pass 2)
    bool middle;     // a third spectrum sits on the centre of row 2
  };
  const std::array<Case, 4> cases{{{0, false, false}, {90, false, false}, {0, true, false}, {0, false, true}}};
  for (const Case& c : cases) {
    WaveGridVars::Settings& gset = wave_grid.settings;
    WaveGridVars::State& gr = wave_grid.state;
    WaveSpecVars::Work& spw = wave_spc.work;
    WaveSysVars::Work& sy = wave_sys.work;
    gset.wave_x0 = 100;
    gset.wave_y0 = 200;
    gset.wave_sin_az = static_cast<real>(std::sin(c.az * M_PI / 180));
    gset.wave_cos_az = static_cast<real>(std::cos(c.az * M_PI / 180));
    gr.nj = 5;
    for (int j = 1; j <= 5; ++j) gr.wave_dy(j) = 10;
    // Along the boundary: (x0 - t sin, y0 + t cos).
    auto at = [&](int k, double t) {
      spw.wave_bspc_x(k) = static_cast<real>(100 - t * gset.wave_sin_az);
      spw.wave_bspc_y(k) = static_cast<real>(200 + t * gset.wave_cos_az);
    };
    at(1, 0);
    at(2, 50);
    spw.wave_bspc_e(1) = 0.5f;
    spw.wave_bspc_e(2) = 1.5f;
    spw.wave_bspc_dir(1) = -1;
    spw.wave_bspc_dir(2) = 1;
    int n = 2;
    if (c.middle) {
      at(3, 15);
      spw.wave_bspc_e(3) = 2.0f;
      spw.wave_bspc_dir(3) = 0.25f;
      n = 3;
    }
    wave_nest_rows(n, c.far);
    for (int j = 1; j <= 5; ++j) {
      const double a = c.far ? 55.0 - 10.0 * j : 10.0 * j - 5.0, b = 50.0 - a;
      double e = 0.5 + a * a / (a * a + b * b);
      double d = -1 + 2 * a * a / (a * a + b * b);
      if (c.middle && j == 2) {
        e = 2.0;
        d = 0.25;
      }
      if (!c.middle || j == 2) {
        EXPECT_NEAR(sy.wave_row_scale(j), e, 1e-5) << c.az << " " << c.far << " row " << j;
        EXPECT_NEAR(sy.wave_row_dshift(j), d, 1e-5) << c.az << " " << c.far << " row " << j;
      }
    }
    if (!c.middle) {
      EXPECT_NEAR(sy.wave_row_scale(3), 1.0, 1e-6);
    }
  }
}

// Records of two spectra read and merged in process: 3 bins of 45 degrees at -45, 0 and 45
// degrees, two frequencies 0.3 and 0.4 Hz.
TEST_F(WaveNestRows, MergedRecordFactorsShiftsAndEmptyRecords) {
  WaveVars::Settings& o = wave.settings;
  WaveVars::State& s = wave.state;
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveVars::Work& w = wave.work;
  WaveSpecVars::Work& spw = wave_spc.work;
  WaveSysVars::Work& sy = wave_sys.work;
  o.wave_grav = 9.806f;
  o.wave_halfpi = 1.5707964f;
  o.wave_deg2rad = 0.017453292f;
  o.ibnd = 1;
  wave_name_options();
  sp.wave_nfreq_in = 2;
  sp.wave_ndir_in = 3;
  sp.wave_freq_in(1) = 0.3f;
  sp.wave_freq_in(2) = 0.4f;
  sp.wave_nspc_hdr = s.wave_nspc = 2;
  gr.nj = 3;
  for (int j = 1; j <= 3; ++j) gr.wave_dy(j) = 10;
  // Record 1: energy 1 in the -45 degree bin at (2, 1) and 3 in the +45 degree bin at (0, 30).
  // Record 2: no energy and no wind, its first stamp line ending after the still-water level. Record 3: no energy, wind 50 m/s.
  std::string text =
      "1 0 0 0 0 2 1 1.0\n 1 0 0\n 1 0 0\n"
      "1 0 0 0 0 0 30 3.0\n 0 0 3\n 0 0 3\n"
      "2 0 0 0 0\n 0 0 0\n 0 0 0\n"
      "2 0 0 0 0 0 30 0\n 0 0 0\n 0 0 0\n"
      "3 50 0 0 0 0 0 0\n 0 0 0\n 0 0 0\n"
      "3 50 0 0 0 0 30 0\n 0 0 0\n 0 0 0\n";
  w.spec_file.open_text(text, "spec.in");

  ASSERT_EQ(wave_read_record(false), WaveRecord::kRead);
  ASSERT_TRUE(wave_incident_bins());
  // e = 2 and 6 over two frequencies, mean 4: factors 0.5 and 1.5.
  EXPECT_FLOAT_EQ(spw.wave_bspc_e(1), 0.5f);
  EXPECT_FLOAT_EQ(spw.wave_bspc_e(2), 1.5f);
  // Mean direction of the merged spectrum atan2((3 - 1) sin 45, (1 + 3) cos 45) = atan(1/2).
  const double mean = std::atan(0.5);
  const double bin = M_PI / 4;
  EXPECT_NEAR(spw.wave_bspc_dir(1), (-M_PI / 4 - mean) / bin, 1e-5);
  EXPECT_NEAR(spw.wave_bspc_dir(2), (M_PI / 4 - mean) / bin, 1e-5);
  EXPECT_NEAR(gr.wave_hb1, std::sqrt(5.0), 1e-6);
  EXPECT_FLOAT_EQ(sp.wave_spc_in(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(sp.wave_spc_in(2, 3), 1.5f);

  // Empty records: uniform boundary; the seed goes to the first frequency above 0.36 Hz without
  // wind, above 0.9 g/U = 0.1765 Hz with 50 m/s.
  struct Case {
    int seed_bin;
  };
  for (const Case& c : std::array<Case, 2>{{{2}, {1}}}) {
    sp.wave_spc_in.fill(0);
    sp.wave_wind_speed = 0;
    ASSERT_EQ(wave_read_record(false), WaveRecord::kRead);
    ASSERT_TRUE(wave_incident_bins());
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(sy.wave_row_scale(j), 1.0f) << j;
      EXPECT_EQ(sy.wave_row_dshift(j), 0.0f) << j;
    }
    EXPECT_FLOAT_EQ(sp.wave_spc_in(c.seed_bin, 2), 1e-4f) << c.seed_bin;
    if (c.seed_bin == 2) {
      // The short stamp line kept the index and the position of the first record.
      EXPECT_EQ(sp.wave_spc_index, 1);
      EXPECT_EQ(spw.wave_bspc_x(1), 2.0f);
      EXPECT_EQ(spw.wave_bspc_y(1), 1.0f);
      EXPECT_EQ(gr.wave_hb1, 0.0f);
    }
  }
  // The file ends: no record.
  EXPECT_EQ(wave_read_record(false), WaveRecord::kEndAtStamp);
}

// Stamp lines: a line that ends after the still-water level, or holds a value that cannot be
// decoded, keeps the previous x and y and reads no height; a height of 900 or more means none.
TEST(WaveNestStamp, ShortAndBadLinesKeepThePreviousPosition) {
  struct Case {
    const char* line;
    bool whole;
    real x, y, hs;
  };
  const std::array<Case, 4> cases{{{"7 1 2 0.1 0.5 11 22 1.5", true, 11, 22, 1.5f},
                                   {"7 1 2 0.1 0.5", false, 5, 6, 0},
                                   {"7 1 2 0.1 0.5 11 y 1.5", false, 11, 6, 0},
                                   {"7 1 2 0.1 0.5 11 22 -950", true, 11, 22, 0}}};
  for (const Case& c : cases) {
    CardFile f;
    f.open_text(c.line, "spec.in");
    WaveStamp st;
    st.x = 5;
    st.y = 6;
    ASSERT_TRUE(wave_read_stamp_line(f, st));
    EXPECT_EQ(st.whole, c.whole) << c.line;
    EXPECT_EQ(st.x, c.x) << c.line;
    EXPECT_EQ(st.y, c.y) << c.line;
    EXPECT_EQ(st.hs, c.hs) << c.line;
    EXPECT_EQ(st.swl, 0.5f) << c.line;
  }
}

// "nest.dat" of 3 records with "nest1.dat" holding 5: records 1 to 3 are passed, record 4 is
// missing, so the file restarts at record 3; "nest1.dat" then holds 6. The next cycle finds the
// end again and the run ends instead of restarting for ever.
TEST(WaveNest, NestFileRestartsOnceAtItsLastRecord) {
  std::vector<std::vector<Spc>> recs;
  for (int k = 1; k <= 3; ++k) recs.push_back({{std::to_string(k) + " 0 0 0 0 0 0 0", 0.01 * k, 18}});
  const std::string nest = nested_file(5, 35, 0, recs);
  TempDir dir = nested_deck(nest);
  dir.write("nest.dat", nest);
  dir.write("nest1.dat", "5\n");
  auto r = run_tav("x.sim", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(contains(r.output, " *** nest.dat FILE FOUND ***\n")) << r.output;
  EXPECT_TRUE(contains(r.output, " *** Reset Input Spectrum to No. 3\n")) << r.output;
  EXPECT_EQ(count(r.output, "Reset Input Spectrum"), 1) << r.output;
  EXPECT_TRUE(contains(r.output, "Wave Input Index =       3\n")) << r.output;
  EXPECT_EQ(count(r.output, "Wave Input Index ="), 1) << r.output;
  EXPECT_TRUE(contains(r.output, "end of file encountered reading boundary spectrum")) << r.output;
  std::ifstream in(dir.path() / "nest1.dat");
  int cycle = 0;
  in >> cycle;
  EXPECT_EQ(cycle, 6);
}

// Bad input stops the run naming the file and what could not be read.
TEST(WaveNest, BadInputStopsNamingTheFile) {
  const std::string good = nested_file(5, 35, 0, {{{"1 0 0 0 0 0 0 1", 1.0, 18}, {"1 0 0 0 0 0 30 1", 1.0, 18}}});
  std::string bad_energy = good;
  bad_energy.replace(bad_energy.rfind(" 1"), 2, " x");  // last line: spectrum 2 of record 1
  std::string too_many = good;
  too_many.replace(0, too_many.find('\n'), "5 35 3999 0");
  // The file ends after spectrum 1 of record 1, before the stamp line of its spectrum 2.
  const std::string cut = good.substr(0, good.find("1 0 0 0 0 0 30 1"));
  struct Case {
    const char* file;   // the file that holds the fault
    std::string text;
    std::vector<std::string> says;
  };
  const std::array<Case, 6> cases{
      {{"spec.in", bad_energy, {"spectrum 2 of record 1", "spec.in"}},
       {"spec.in", cut, {"Could not read the stamp line of spectrum 2 of record 1 from file: spec.in",
                         "The file ends after line"}},
       {"nest.dat", cut, {"Could not read the stamp line of spectrum 2 of record 1 from file: nest.dat"}},
       {"nest.dat", bad_energy, {"spectrum 2 of record 1", "nest.dat"}},
       {"nest1.dat", "five\n", {"nest cycle number", "nest1.dat", "five"}},
       {"spec.in", too_many, {"Spectra per record out of range 1 to 3998", "spec.in", "3999"}}}};
  for (const Case& c : cases) {
    TempDir dir = nested_deck(good);
    if (std::string(c.file) == "nest1.dat") dir.write("nest.dat", good);
    dir.write(c.file, c.text);
    auto r = run_tav("x.sim", dir.path().string());
    EXPECT_EQ(r.status, 1) << c.file << "\n" << r.output;
    for (const std::string& s : c.says) EXPECT_TRUE(contains(r.output, s)) << c.file << ": " << s << "\n" << r.output;
  }
}

}  // namespace
