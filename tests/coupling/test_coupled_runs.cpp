// Whole coupled runs of the program with the wave model inside the flow run, on the bundled
// plane-beach example (35 x 5 cells of 10 m, 4 m deep offshore falling at 1:100 to a wall at
// 0.55 m, waves of 1 m and 8 s normal to the shore): the steering cycle and its messages, the
// interpolation-coefficient files and their reuse, the wave set-up against the classic result,
// and the input that must stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "output/h5dump_util.hpp"
#include "support/testutil.hpp"

namespace {

using tavtest::read_file;

// The framed records of a coefficient file: each the data bytes between its two length words.
// Empty when the framing is broken.
std::vector<std::string> records(const std::string& path) {
  const std::string b = read_file(path);
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p + 4 <= b.size()) {
    std::int32_t n = 0;
    std::memcpy(&n, b.data() + p, 4);
    if (n < 0 || p + 8 + static_cast<std::size_t>(n) > b.size()) return {};
    std::int32_t tail = 0;
    std::memcpy(&tail, b.data() + p + 4 + n, 4);
    if (tail != n) return {};
    out.push_back(b.substr(p + 4, static_cast<std::size_t>(n)));
    p += 8 + static_cast<std::size_t>(n);
  }
  return p == b.size() ? out : std::vector<std::string>{};
}

template <class T>
T word(const std::string& rec, int k = 0) {
  T v{};
  std::memcpy(&v, rec.data() + 4 * k, 4);
  return v;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class CoupledRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/coupled_beach", dir.path(),
                          std::filesystem::copy_options::recursive);
  }
  // Replaces (or adds before END_PARAMETERS) the card lines given, one "NAME value" per line.
  void cards(const std::vector<std::string>& lines) {
    std::string t = read_file(dir.file("beach.tacards"));
    for (const std::string& l : lines) {
      const std::string name = l.substr(0, l.find(' '));
      const std::regex old("(^|\\n)" + name + " [^\\n]*\\n");
      if (std::regex_search(t, old)) t = std::regex_replace(t, old, "$1" + l + "\n");
      else t.insert(t.find("END_PARAMETERS"), l + "\n");
    }
    dir.write("beach.tacards", t);
  }
  // A short run: the set-up wave run and one cycle.
  tavtest::RunResult short_run(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> c{"DURATION_RUN 0.02"};
    c.insert(c.end(), extra.begin(), extra.end());
    cards(c);
    return tavtest::run_tav("beach.tacards", dir.path().string());
  }
  // Sets option k (1-based) of the wave model's option line "w/beach.std".
  void wave_option(int k, const std::string& value) {
    std::istringstream in(read_file(dir.file("w/beach.std")));
    std::vector<std::string> v;
    for (std::string x; in >> x;) v.push_back(x);
    v.at(static_cast<std::size_t>(k - 1)) = value;
    std::string line;
    for (const std::string& x : v) line += " " + x;
    dir.write("w/beach.std", line + "\n");
  }
  std::string f2w() const { return dir.file("Intpcoef_flwav.bin"); }
  std::string w2f() const { return dir.file("w/Intpcoef_wavfl.bin"); }
  tavtest::TempDir dir;
};

// The whole example: one wave run at set-up, a cycle just after 0, 0.5, 1 and 1.5 h, the method
// lines on console and log, both coefficient files in their format, and the wave set-up.
// The whole run has a suite of its own: it is the longest.
class CoupledBeachRun : public CoupledRun {};

TEST_F(CoupledBeachRun, RunsFourCyclesAndSetsUpTheShore) {
  const auto r = tavtest::run_tav("beach.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string& o = r.output;
  EXPECT_EQ(count(o, "*** Finished TAV-Wave Run ***"), 1u);
  for (const char* m : {"*** TAV-Flow run succesful ***", "*** Starting TAV-Wave run ***",
                        "*** TAV-Wave run succesful ***"})
    EXPECT_EQ(count(o, m), 4u) << m;
  EXPECT_EQ(count(o, "*** Starting TAV-Flow Run ***"), 5u);  // after the set-up run and each cycle
  // Each cycle comes at the first step past a steering time: 120 s, then 0.5 h + 120 s, ...
  for (const char* t : {"time= 1.20000E+02", "time= 1.92000E+03", "time= 3.72000E+03", "time= 5.52000E+03"}) {
    const std::size_t step = o.find(t);
    ASSERT_NE(step, std::string::npos) << t;
    const std::size_t cycle = o.rfind("*** TAV-Flow run succesful ***", step);
    ASSERT_NE(cycle, std::string::npos) << t;
    EXPECT_EQ(o.find("ntime=", cycle), o.find("ntime=", o.rfind("ntime=", step))) << t;
  }
  // The card file named without a folder keeps the log beside it, not in the wave folder.
  EXPECT_FALSE(std::filesystem::exists(dir.file("w/TAV_DIAG.txt")));
  const std::string log = read_file(dir.file("TAV_DIAG.txt"));
  for (const char* m : {"   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)\n",
                        "            + tide(wave_time) - tide(flow_time)\n",
                        "   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)\n"}) {
    EXPECT_EQ(count(o, std::string("\n") + m), 4u) << m;
    EXPECT_EQ(count(log, std::string("\n") + m), 4u) << m;
  }
  for (const char* m : {"Calculating flow-to-wave interpolation coefficients\n   Extrapolation distance:    20.000 m\n",
                        "Saving flow-to-wave interpolation coefficients",
                        "Calculating wave-to-flow interpolation coefficients\n   Extrapolation distance:    20.000 m\n",
                        "Saving wave-to-flow interpolation coefficients"})
    EXPECT_EQ(count(o, m), 1u) << m;

  // Flow-to-wave file beside the card file: 7, 0, (175, 255, 35, 5), 20.0, 4, then three records
  // per wave point; its first twelve bytes are "04000000 07000000 04000000".
  const std::string head = read_file(f2w()).substr(0, 12);
  EXPECT_EQ(head, std::string("\x04\0\0\0\x07\0\0\0\x04\0\0\0", 12));
  const auto a = records(f2w());
  ASSERT_EQ(a.size(), 5u + 3u * 35u * 5u);
  EXPECT_EQ(word<std::int32_t>(a[0]), 7);
  EXPECT_EQ(word<std::int32_t>(a[1]), 0);
  EXPECT_EQ((std::array<std::int32_t, 4>{word<std::int32_t>(a[2], 0), word<std::int32_t>(a[2], 1),
                                         word<std::int32_t>(a[2], 2), word<std::int32_t>(a[2], 3)}),
            (std::array<std::int32_t, 4>{175, 255, 35, 5}));
  EXPECT_FLOAT_EQ(word<float>(a[3]), 20.0f);
  EXPECT_EQ(word<std::int32_t>(a[4]), 4);
  // Wave-to-flow file in the folder of the simulation file: 6, 0, counts, 20.0, two per cell.
  const auto b = records(w2f());
  ASSERT_EQ(b.size(), 4u + 2u * 255u);
  EXPECT_EQ(word<std::int32_t>(b[0]), 6);
  EXPECT_EQ(word<std::int32_t>(b[1]), 0);
  EXPECT_EQ(word<std::int32_t>(b[2], 0), 175);
  EXPECT_EQ(word<std::int32_t>(b[2], 1), 255);
  EXPECT_FLOAT_EQ(word<float>(b[3]), 20.0f);

  // Wave set-up: the mean level of the middle row over 1.5 to 2 h rises across the surf zone,
  // from a set-down offshore to a set-up at the wall. Linear theory puts the rise at about
  // 3 g^2/8 / (1 + 3 g^2/8) of the depth decrease from the break point (Bowen et al. 1968),
  // g = H/h about 0.4 for these random waves: some 5 to 10 cm over the 2 m of depth lost across
  // this surf zone; the check allows the range 0.02 to 0.30 m.
  const std::vector<double> wse = tavtest::h5_values(dir.file("beach_wse.h5"), "/Simulation/Water_Elevation/Values");
  ASSERT_EQ(wse.size(), 6u * 175u);
  std::array<double, 35> mean{};
  for (int s = 0; s < 6; ++s)
    for (int i = 0; i < 35; ++i) mean[static_cast<std::size_t>(i)] += wse[static_cast<std::size_t>(s * 175 + 2 * 35 + i)] / 6.0;
  const double rise = mean[34] - mean[0];
  EXPECT_GT(rise, 0.02);
  EXPECT_LT(rise, 0.30);
  EXPECT_GT(mean[34], 0.0);
  EXPECT_LT(mean[0], 0.0);
  for (int i = 20; i < 35; ++i) EXPECT_GT(mean[static_cast<std::size_t>(i)], mean[static_cast<std::size_t>(i - 1)]) << i;
}

// A second run of the same grids reads both files and leaves them as they were; a new grid
// modification number recomputes both.
TEST_F(CoupledRun, StencilFilesAreReadBackAndRenewedWithTheGridNumber) {
  ASSERT_EQ(short_run().status, 0);
  const std::string a = read_file(f2w()), b = read_file(w2f());
  const auto again = short_run();
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("Reading flow-to-wave interpolation coefficients"), std::string::npos);
  EXPECT_NE(again.output.find("Reading wave-to-flow interpolation coefficients"), std::string::npos);
  EXPECT_EQ(again.output.find("Calculating"), std::string::npos);
  EXPECT_EQ(read_file(f2w()), a);
  EXPECT_EQ(read_file(w2f()), b);

  const auto renewed = short_run({"GRID_MODIFICATION_NUMBER 1"});
  ASSERT_EQ(renewed.status, 0) << renewed.output;
  EXPECT_EQ(count(renewed.output, "Calculating"), 2u);
  EXPECT_EQ(word<std::int32_t>(records(f2w())[1]), 1);
  EXPECT_EQ(word<std::int32_t>(records(w2f())[1]), 1);

  // Distances 0.0005 m off the stored ones keep the flow-to-wave file (tolerance 0.001 m) and
  // renew the wave-to-flow one (0.0001 m).
  const auto near = short_run({"FLOW_EXTRAPOLATION_DISTANCE 20.0005", "WAVE_EXTRAPOLATION_DISTANCE 20.0005"});
  ASSERT_EQ(near.status, 0) << near.output;
  EXPECT_NE(near.output.find("Reading flow-to-wave interpolation coefficients"), std::string::npos);
  EXPECT_NE(near.output.find("Calculating wave-to-flow interpolation coefficients"), std::string::npos);
}

// A file that fails its checks is deleted and rebuilt: cut short, a count above the stencil
// width, a cell beyond the grid, a wave point outside the wave grid.
struct BadFile {
  const char* what;
  bool flow_to_wave;                       // which file is spoilt
  std::function<void(std::string&)> spoil;  // on the file's bytes
};

class CoupledStencilFiles : public CoupledRun, public ::testing::WithParamInterface<BadFile> {};

// Byte offset of the data of record k (0-based) of a well-framed file.
std::size_t data_at(const std::string& b, int k) {
  std::size_t p = 0;
  for (int r = 0; r < k; ++r) {
    std::int32_t n = 0;
    std::memcpy(&n, b.data() + p, 4);
    p += 8 + static_cast<std::size_t>(n);
  }
  return p + 4;
}
void put(std::string& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST_P(CoupledStencilFiles, SpoiltFileIsRecomputed) {
  const BadFile& c = GetParam();
  ASSERT_EQ(short_run().status, 0);
  const std::string name = c.flow_to_wave ? f2w() : w2f();
  const std::string good = read_file(name);
  std::string bad = good;
  c.spoil(bad);
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bad;
  const auto r = short_run();
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(c.flow_to_wave ? "Calculating flow-to-wave" : "Calculating wave-to-flow"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(std::string("Interpolation coefficient file does not fit this run: ") +
                          (c.flow_to_wave ? "Intpcoef_flwav.bin" : "w/Intpcoef_wavfl.bin")),
            std::string::npos)
      << r.output;
  EXPECT_EQ(read_file(name), good);
}

// Files left from a wave grid of other cell sizes or another origin, with the same counts and
// given extrapolation distances, are rebuilt with a note, into the files a first run of the new
// grids writes.
TEST_F(CoupledRun, StencilFilesOfAnotherWaveGridAreRebuilt) {
  struct Case {
    const char* what;
    std::string file, from, to;
  };
  for (const Case& c : {Case{"cell size", "w/dep.in", "35 5 10.0", "35 5 12.0"},
                        Case{"origin", "w/beach.sim", "TAV-WAVE  0.0 0.0 0.0", "TAV-WAVE  5.0 0.0 0.0"}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(f2w());
    std::filesystem::remove(w2f());
    const std::string original = read_file(dir.file(c.file));
    ASSERT_NE(original.find(c.from), std::string::npos) << original.substr(0, 80);
    const std::vector<std::string> distances{"FLOW_EXTRAPOLATION_DISTANCE 20", "WAVE_EXTRAPOLATION_DISTANCE 20"};
    ASSERT_EQ(short_run(distances).status, 0);
    std::string moved = original;
    moved.replace(moved.find(c.from), c.from.size(), c.to);
    dir.write(c.file, moved);
    const auto r = short_run(distances);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "Interpolation coefficient file does not fit this run: "), 2u) << r.output;
    EXPECT_EQ(count(r.output, "Calculating"), 2u) << r.output;
    const std::string a = read_file(f2w()), b = read_file(w2f());
    std::filesystem::remove(f2w());
    std::filesystem::remove(w2f());
    ASSERT_EQ(short_run(distances).status, 0);
    EXPECT_EQ(read_file(f2w()), a);
    EXPECT_EQ(read_file(w2f()), b);
    dir.write(c.file, original);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoupledStencilFiles,
    ::testing::Values(
        BadFile{"f2w_cut", true, [](std::string& b) { b.resize(b.size() - 30); }},
        BadFile{"w2f_cut", false, [](std::string& b) { b.resize(b.size() / 2); }},
        // Point (1, 1): count record 5; a count of 9 is above the width 4.
        BadFile{"f2w_count", true, [](std::string& b) { put(b, data_at(b, 5), 9); }},
        // The cell of point (1, 1) beyond the 255 cells.
        BadFile{"f2w_cell", true, [](std::string& b) { put(b, data_at(b, 6), 400); }},
        // Cell 1 tied to wave column 40 of 35, and to a point of mixed signs.
        BadFile{"w2f_point", false, [](std::string& b) { put(b, data_at(b, 4), 40); }},
        BadFile{"w2f_mixed", false, [](std::string& b) { put(b, data_at(b, 4) + 4, -1); }}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.what); });

// Zero water level and current: the two method lines say so.
TEST_F(CoupledRun, ZeroLevelAndCurrentMethodsAreAnnounced) {
  const auto r = short_run({"WAVE_WATER_LEVEL 0", "WAVE_CURRENT_VELOCITY 0"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("   wse(wave_time,wave_grid) = 0.0 m\n"), std::string::npos);
  EXPECT_NE(r.output.find("   vel(wave_time,wave_grid)=0.0\n"), std::string::npos);
  EXPECT_EQ(r.output.find("tide(flow_time)"), std::string::npos);
}

// The roller mass flux without the roller warns once and is ignored.
TEST_F(CoupledRun, RollerMassFluxWithoutRollerWarnsOnce) {
  const auto r = short_run({"ROLLER_MASS_FLUX ON"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "WARNING: Roller mass flux turned on but roller model turned off\n  Ignoring roller mass flux."),
            1u)
      << r.output;
}

// The surface roller over the whole example, with the wave model writing its data file: a solve
// after every wave run with its sweep lines, one step of each roller dataset per wave run, the
// flow cells' roller stress equal to the wave grid's at the coincident points, and the forcing
// moved shoreward against the same run without the roller.
class CoupledRollerRun : public CoupledRun {};

// The middle-row centroid sum x Fx / sum Fx [m from the offshore end] of the I component of the
// flow output "Wave_Rad_Str" at its last time (2 h); cells of 10 m.
double forcing_centroid(const std::string& file) {
  const std::vector<double> f = tavtest::h5_values(file, "/Simulation/Wave_Rad_Str/Values");
  const std::size_t last = f.size() - 2u * 175u;
  double sx = 0.0, s = 0.0;
  for (std::size_t i = 0; i < 35; ++i) {
    const double fx = f.at(last + 2u * (2u * 35u + i));
    sx += (10.0 * static_cast<double>(i) + 5.0) * fx;
    s += fx;
  }
  return sx / s;
}

TEST_F(CoupledRollerRun, SolvesEveryWaveRunWritesItsDatasetsAndMovesTheForcingShoreward) {
  wave_option(22, "1");  // the wave model writes its data file
  cards({"ROLLER ON", "ROLLER_STRESS_OUTPUT ON", "WAVE_RAD_OUTPUT ON"});
  const auto r = tavtest::run_tav("beach.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string& o = r.output;

  // Five solves: the first sweep, the accepting one (20 or later), the datasets made by the first.
  const std::regex solve(
      "\n\\*\\*\\* Starting Roller \\*\\*\\*\\*\nIteration  Error\n      1     \\d\\.\\d{3}E[+-]\\d{2}\n"
      "   ([ \\d]{4})     \\d\\.\\d{3}E[+-]\\d{2}\n(( CREATED DATASET - \\w+\n)*)\\*\\*\\* Roller Finished \\*\\*\\*\\*\n");
  int solves = 0;
  for (auto m = std::sregex_iterator(o.begin(), o.end(), solve); m != std::sregex_iterator(); ++m, ++solves) {
    EXPECT_GE(std::stoi((*m)[1].str()), 20);
    EXPECT_EQ((*m)[2].str(), solves == 0 ? " CREATED DATASET - Roller_Energy\n CREATED DATASET - Roller_Stress_Mag\n"
                                           " CREATED DATASET - Dissipation\n CREATED DATASET - Roller_Stress\n"
                                         : "");
  }
  EXPECT_EQ(solves, 5) << o;
  EXPECT_EQ(count(o, "*** Starting Roller ****"), 5u);

  // One step per wave run, at (count - 1) steering intervals.
  const std::string wf = dir.file("w/beach_wave_out.h5");
  for (const char* name : {"Roller_Energy", "Roller_Stress_Mag", "Dissipation", "Roller_Stress"})
    EXPECT_EQ(tavtest::h5_values(wf, std::string("/Dataset/") + name + "/Times"),
              (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}))
        << name;
  const std::vector<double> en = tavtest::h5_values(wf, "/Dataset/Roller_Energy/Values");
  const std::vector<double> mag = tavtest::h5_values(wf, "/Dataset/Roller_Stress_Mag/Values");
  const std::vector<double> vec = tavtest::h5_values(wf, "/Dataset/Roller_Stress/Values");
  ASSERT_EQ(en.size(), 5u * 175u);
  ASSERT_EQ(mag.size(), 5u * 175u);
  ASSERT_EQ(vec.size(), 2u * 5u * 175u);
  for (std::size_t k = 0; k < mag.size(); ++k) {
    EXPECT_NEAR(mag[k], std::hypot(vec[2 * k], vec[2 * k + 1]), 1e-6 * mag[k] + 1e-12) << k;
    EXPECT_GE(en[k], 0.0) << k;
    const std::size_t i = k % 35;
    if (i == 0 || i == 34) EXPECT_EQ(en[k], 0.0) << k;  // the sweeps never update the end columns
  }
  // In the surf zone of the middle row (from 200 m to the wall) the roller carries energy.
  for (std::size_t i = 20; i < 34; ++i) EXPECT_GT(en[4u * 175u + 2u * 35u + i], 1.0) << i;
  EXPECT_GT(*std::max_element(mag.begin() + 4 * 175, mag.end()), 1e-4);

  // The flow output at 2 h: the same stress at every cell, the grids' points coinciding.
  const std::vector<double> flow = tavtest::h5_values(dir.file("beach_wave.h5"), "/Simulation/Roller_Stress/Values");
  ASSERT_GE(flow.size(), 2u * 175u);
  const std::size_t last = flow.size() - 2u * 175u;
  for (std::size_t k = 0; k < 175; ++k)
    EXPECT_NEAR(std::hypot(flow[last + 2 * k], flow[last + 2 * k + 1]), mag[4u * 175u + k], 1e-6 * mag[4u * 175u + k] + 1e-12)
        << k;

  // The roller stores breaking energy and releases it further on: the wave forcing moves
  // shoreward (Svendsen 1984), here its centroid by at least a cell length.
  const double with_roller = forcing_centroid(dir.file("beach_wave.h5"));
  cards({"ROLLER OFF"});
  const auto plain = tavtest::run_tav("beach.tacards", dir.path().string());
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(count(plain.output, "Starting Roller"), 0u);
  EXPECT_GE(with_roller - forcing_centroid(dir.file("beach_wave.h5")), 1.0);
}

// Without the wave model's data file the roller still runs but writes no dataset and opens no file.
TEST_F(CoupledRun, RollerWithoutWaveDataFileWritesNoDatasets) {
  const auto r = short_run({"ROLLER ON"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "*** Roller Finished ****"), 2u) << r.output;
  EXPECT_EQ(count(r.output, "CREATED DATASET"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("w/beach_wave_out.h5")));
}

// The wave model's data file over two wave runs: each dataset made by the first run carries the
// run's reference time (Julian day 2456658.5 for 2014-01-01 00:00, as the flow output), and the
// second run appends its step without a warning about that attribute.
TEST_F(CoupledRun, WaveDataFileCarriesTheReferenceTimeOnce) {
  wave_option(22, "1");
  const auto r =
      short_run({"TIME_LIST_1 1 0 0.02 0.01", "WSE_OUT_TIMES_LIST 1", "STARTING_DATE_TIME 2014-01-01 00:00:00"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "*** Finished TAV-Wave Run ***") + count(r.output, "*** TAV-Wave run succesful ***"), 2u)
      << r.output;
  EXPECT_EQ(count(r.output, "reference time"), 0u) << r.output;
  const std::string wf = dir.file("w/beach_wave_out.h5");
  // The value of the "Reftime" attribute of a dataset group, -1 when it has none.
  auto reftime = [](const std::string& file, const std::string& group) {
    const std::string t = tavtest::command_output("h5dump -m %.17g -a " + group + "/Reftime " + file);
    const std::size_t p = t.find("(0): ");
    return p == std::string::npos ? -1.0 : std::stod(t.substr(p + 5));
  };
  const double flow_ref = reftime(dir.file("beach_wse.h5"), "/Simulation/Water_Elevation");
  ASSERT_EQ(flow_ref, 2456658.5) << tavtest::h5dump("-A", dir.file("beach_wse.h5"));
  for (const char* name : {"Wave", "Height", "Period", "Direction", "Water_Level", "Currents"}) {
    EXPECT_EQ(tavtest::h5_values(wf, std::string("/Dataset/") + name + "/Times").size(), 2u) << name;
    EXPECT_EQ(reftime(wf, std::string("/Dataset/") + name), flow_ref) << name;
  }
}

// A coefficient file that cannot be written stops the run naming it.
TEST_F(CoupledRun, UnwritableStencilFileStops) {
  cards({"DURATION_RUN 0.02"});
  std::filesystem::create_directory(f2w());
  const auto r = tavtest::run_tav("beach.tacards", dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR: Could not write interpolation coefficient file:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Intpcoef_flwav.bin"), std::string::npos);
}

// A negative steering interval typed at the prompt stops the run at the first cycle, naming the
// model time.
TEST_F(CoupledRun, NegativeIntervalAtThePromptStopsAtTheFirstCycle) {
  std::string t = read_file(dir.file("beach.tacards"));
  t = std::regex_replace(t, std::regex("STEERING_INTERVAL[^\\n]*\\n"), "");
  dir.write("beach.tacards", t);
  const auto r = tavtest::run_tav("", dir.path().string(), "beach.tacards\n-0.5\n3\n1\n0\n");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("ERROR: Wave boundary input time series is wrong at:\n 120\n"), std::string::npos) << r.output;
  EXPECT_EQ(count(r.output, "*** Starting TAV-Wave run ***"), 0u);
}

}  // namespace
