// The hot-start field table: a hot-start file written from a filled state and read back into
// freshly set-up modules restores every field the table lists, value for value; the table's rows
// are what the file holds, and the reader looks only for the fields the run carries.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/hot_fields.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "output/h5dump_util.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;

// Values of every dataset of the field table, by name: cells 1..ncells, or the points.
using Snapshot = std::map<std::string, std::vector<real>>;

Snapshot snapshot() {
  Snapshot s;
  Array1<real> buf(grid.ncellsD), buf_y(grid.ncellsD);
  for (const HotDataset& d : hot_datasets()) {
    std::vector<real>& v = s[d.name];
    if (d.shape == HotShape::kPoints) {
      Array1<real> p;
      d.get(p);
      v.assign(p.begin(), p.end());
      continue;
    }
    d.get(buf);
    for (int i = 1; i <= grid.ncells; ++i) v.push_back(buf(i));
    if (d.shape != HotShape::kVector) continue;
    d.get_y(buf_y);
    for (int i = 1; i <= grid.ncells; ++i) v.push_back(buf_y(i));
  }
  return s;
}

// A value for cell i of field number n: distinct across cells and fields, within [lo, lo + 0.5).
real pattern(int n, int i, real lo) { return lo + 0.5f * std::fmod(0.137f * static_cast<real>(n) + 0.031f * static_cast<real>(i), 1.0f); }

// Fills every state array a hot start carries with values no set-up gives: levels and pressures
// apart (the file holds both), wet and dry cells, fluxes, the ghost levels of the boundary
// strings, the bed with a double-precision remainder, concentrations, layers and fractions,
// salinity, roughness and ripples. Returns the values each dataset must hold, formed from the
// arrays themselves rather than through the table, so that a row pointing at the wrong array
// shows.
Snapshot fill_state() {
  FlowVars::State& f = flow.state;
  const int nc = grid.ncells;
  Snapshot expect;
  auto cells = [&](const std::string& name, auto value) {
    std::vector<real>& v = expect[name];
    for (int i = 1; i <= nc; ++i) v.push_back(static_cast<real>(value(i)));
  };
  for (int i = 1; i <= grid.ncellsD; ++i) {
    f.eta(i) = pattern(1, i, -0.2f);
    f.p(i) = pattern(2, i, 0.1f) * flow.settings.grav;
    f.u(i) = pattern(3, i, -0.25f);
    f.v(i) = pattern(4, i, 0.0f);
  }
  for (int i = 1; i <= nc; ++i) f.iwet(i) = i % 3 == 0 ? 0 : 1;
  for (int i = 1; i <= nc; ++i)
    for (int k = 1; k <= grid.nmaxfaces; ++k) f.flux(k, i) = pattern(10 + k, i, -1.0f);
  cells("Water_Elevation", [&](int i) { return f.eta(i); });
  cells("Water_Pressure", [&](int i) { return f.p(i); });
  cells("Current_Velocity", [&](int i) { return f.u(i); });
  for (int i = 1; i <= nc; ++i) expect["Current_Velocity"].push_back(f.v(i));
  cells("Wet", [&](int i) { return f.iwet(i); });
  for (int k = 1; k <= grid.nmaxfaces; ++k) cells("Flux" + std::to_string(k), [&](int i) { return f.flux(k, i); });
  if (sed.settings.on) {
    SedVars::State& s = sed.state;
    const int nsed = sed.settings.nsed;
    for (int i = 1; i <= nc; ++i) {
      grid.state.zb(i) = -pattern(20, i, 1.5f);
      // The double-precision bed a few parts in 10^8 off its single-precision value.
      const real rem = 1e-7f * static_cast<real>(i % 5 - 2);
      s.zbd(i) = static_cast<double>(grid.state.zb(i)) - static_cast<double>(rem);
    }
    cells("Depth", [&](int i) { return -grid.state.zb(i); });
    cells("Depth_Remainder", [&](int i) { return 1e-7f * static_cast<real>(i % 5 - 2); });
    for (int k = 1; k <= nsed; ++k)
      for (int i = 1; i <= nc; ++i) s.ctk(i, k) = pattern(30 + k, i, 0.0f);
    if (nsed == 1) cells("Concentration", [&](int i) { return s.ctk(i, 1); });
    for (int k = 1; nsed > 1 && k <= nsed; ++k)
      cells(fmt::format("Concentration_{:02d}", k), [&](int i) { return s.ctk(i, k); });
    for (int m = 1; nsed > 1 && m <= sed.settings.nlay; ++m) {
      for (int i = 1; i <= nc; ++i) {
        s.db(i, m) = pattern(40 + m, i, 0.1f);
        // Fractions of the classes of a layer that sum to one.
        real rest = 1.0f;
        for (int k = 1; k < nsed; ++k) {
          s.pbk(i, k, m) = rest * pattern(50 + k + 10 * m, i, 0.2f);
          rest -= s.pbk(i, k, m);
        }
        s.pbk(i, nsed, m) = rest;
      }
      cells(fmt::format("Thickness ({})", m), [&](int i) { return s.db(i, m); });
      for (int k = 1; k <= nsed; ++k)
        cells(fmt::format("Fraction_{:02d} ({})", k, m), [&](int i) { return s.pbk(i, k, m); });
    }
  }
  if (sal.settings.on) {
    for (int i = 1; i <= grid.ncellsD; ++i) sal.state.sal(i) = pattern(60, i, 20.0f);
    cells("Salinity", [&](int i) { return sal.state.sal(i); });
  }
  FricVars::State& r = fric.state;
  if (fric.settings.rough_type == kRoughDynamic) {
    for (int i = 1; i <= grid.ncellsD; ++i) r.kstot(i) = pattern(70, i, 1e-4f) * 1e-2f;
    cells("Roughness_Length", [&](int i) { return r.kstot(i); });
  }
  if (fric.settings.rough_type == kRoughDynamic && fric.settings.ripple_method == kFricRippleMemory) {
    for (int i = 1; i <= grid.ncellsD; ++i) {
      r.ripple_hgt(i) = pattern(71, i, 0.01f) * 0.1f;
      r.ripple_len(i) = pattern(72, i, 0.1f);
      r.ripple_aux(i) = pattern(73, i, -1.0f);
    }
    cells("Ripple_Height", [&](int i) { return r.ripple_hgt(i); });
    cells("Ripple_Length", [&](int i) { return r.ripple_len(i); });
    cells("Ripple_Direction", [&](int i) { return r.ripple_aux(i); });
  }
  const std::vector<int> ghosts = hot_string_ghosts();
  for (std::size_t j = 0; j < ghosts.size(); ++j) {
    f.p(ghosts[j]) = flow.settings.grav * (0.05f * static_cast<real>(j) - 0.1f);
    expect[kHotGhostPressure].push_back(f.p(ghosts[j]));
  }
  return expect;
}

// A 4 x 3 basin 2 m deep with a water-level boundary along its west column (cells 1, 5, 9).
const char* const kWestLevel = "BOUNDARY_BEGIN\nCELLSTRING west.bid 1\nWSE_BEGIN\nWSE_CONSTANT 0.0\nEND\nBOUNDARY_END\n";
const char* const kSand = "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA SOULSBY\n";

struct Case {
  const char* what;
  std::string cards;
  std::vector<std::string> datasets;  // the datasets the file must hold
  std::vector<std::string> absent;    // and those it must not
};

class HotFieldsRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(HotFieldsRoundTrip, EveryCarriedFieldComesBackExactly) {
  const Case& c = GetParam();
  const std::string cards = "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n" + c.cards;
  const std::vector<std::pair<std::string, std::string>> files = {{"west.bid", "1\n3\n1 5 9\n"}};
  auto depth = [](int, int) { return 2.0; };
  tavtest::TempDir out;
  const std::string file = out.file("hot.h5");
  Snapshot written;
  std::map<std::string, std::string> units;  // of the datasets written
  std::set<std::string> rows;                // names of the rows the run carries
  {
    flowtest::BasinRun a(4, 3, 10.0, depth, cards, files);
    const Snapshot expect = fill_state();
    hot.settings.hot_out_on = hot.settings.hot_out_time_on = true;
    hot.settings.hot_out_time = run.timehrs;
    hot.settings.hot_out_file = file;
    hot_write();
    written = snapshot();
    // Every dataset of the file holds the array its name says.
    EXPECT_EQ(written.size(), expect.size());
    for (const auto& [name, values] : expect) {
      ASSERT_TRUE(written.count(name)) << name;
      EXPECT_EQ(written.at(name), values) << name;
    }
    for (const HotDataset& d : hot_datasets()) units[d.name] = d.unit;
    for (const HotField& f : hot_fields())
      if (f.carried()) rows.insert(std::string(f.name));
  }
  // The file holds exactly the datasets of the table, with their units, in the group of the hot
  // start.
  const std::map<std::string, std::string> in_file = tavtest::h5_units(file, "Datasets");
  EXPECT_EQ(in_file.size(), written.size());
  for (const auto& [name, values] : written) {
    ASSERT_TRUE(in_file.count(name)) << name;
    if (!units.at(name).empty()) {
      EXPECT_EQ(in_file.at(name), units.at(name)) << name;
    }
    EXPECT_FALSE(values.empty()) << name;
  }
  for (const std::string& name : c.datasets) EXPECT_TRUE(written.count(name)) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(written.count(name) || in_file.count(name)) << name;

  flowtest::BasinRun b(4, 3, 10.0, depth, cards, files);
  // The fresh set-up starts elsewhere: the read has everything to restore.
  const Snapshot fresh = snapshot();
  ASSERT_EQ(fresh.size(), written.size());
  hot.settings.hot_ic_file = file;
  hot.settings.hot_ic_path = "Datasets/";
  hot_read();
  Snapshot back = snapshot();
  // The ghost levels wait in the reader's work for the start of the continued run (hot_init).
  if (back.count(kHotGhostPressure)) back[kHotGhostPressure] = hot.work.ghost_p;
  for (const auto& [name, values] : written) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(back.count(name));
    EXPECT_NE(fresh.at(name), values);
    const std::vector<real>& got = back.at(name);
    ASSERT_EQ(got.size(), values.size());
    for (std::size_t j = 0; j < values.size(); ++j) ASSERT_EQ(got[j], values[j]) << "value " << j + 1;
  }
  EXPECT_TRUE(hot.work.hot_wse_read && hot.work.hot_pres_read && hot.work.hot_vel_read && hot.work.hot_wet_read &&
              hot.work.hot_flux_read);
  EXPECT_FALSE(hot.work.hot_conc_equil);
  const std::string log = b.console();
  EXPECT_FALSE(contains(log, "WARNING")) << log;
  EXPECT_TRUE(rows.count("Water_Pressure") && rows.count("Current_Velocity") && rows.count("Wet") && rows.count("Flux1"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HotFieldsRoundTrip,
    ::testing::Values(
        Case{"flow under a constant drag", "BOTTOM_FRICTION_COEF_CONSTANT 0.003\n",
             {"Water_Pressure", "Water_Elevation", "Current_Velocity", "Wet", "Flux1", "Flux4"},
             {"Depth", "Salinity", "Roughness_Length", kHotGhostPressure}},
        Case{"one sand, salinity, ripples that carry over",
             std::string(kSand) + "CONSTANT_GRAIN_SIZE 0.2 mm\nCALC_SALINITY ON\nSALINITY_IC 30\n"
                                  "BOTTOM_ROUGHNESS_METHOD DYNAMIC\nRIPPPLE_METHOD SOULSBY_WHITEHOUSE\n",
             {"Depth", "Depth_Remainder", "Concentration", "Salinity", "Roughness_Length", "Ripple_Height",
              "Ripple_Length", "Ripple_Direction"},
             {"Concentration_01", "Thickness (1)", kHotGhostPressure}},
        Case{"two sands in layers, dynamic roughness, west level",
             std::string(kSand) + "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n"
                                  "BOTTOM_ROUGHNESS_METHOD DYNAMIC\n" + kWestLevel,
             {"Concentration_01", "Concentration_02", "Thickness (1)", "Fraction_01 (1)", "Fraction_02 (1)",
              "Roughness_Length", kHotGhostPressure},
             {"Concentration", "Ripple_Height", "Salinity"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::to_string(i.index); });

}  // namespace
