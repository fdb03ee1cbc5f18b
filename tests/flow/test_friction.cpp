// The friction module: cards, initialisation, summary, bed stress and dynamic roughness, and the
// friction and vegetation blocks of a whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_test_grid.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/vegetation.hpp"
#include "flow/water_props.hpp"
#include "grid/grid_vars.hpp"
#include "input/dataset_writer.hpp"
#include "sediment/sed_vars.hpp"
#include "support/fatal_text.hpp"
#include "support/module_reset.hpp"
#include "support/run_in_process.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;
using tavtest::fatal_text;

class Friction : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.run_mode = kRunFlowOnly;
    run.flow_path = dir.folder();
    flowtest::make_grid({"...", "...", "..."});
    flow_alloc();
  }
  void cards(const std::string& text) {
    CardFile cf;
    cf.open_text(text, "basin.tacards");
    std::string line;
    while (cf.read_line(line)) {
      std::string name;
      ListReader rd(line);
      rd(name, 37);
      bool found = false;
      fric_cards(cf, name, found);
      if (!found) veg_cards(cf, name, found);
      EXPECT_TRUE(found) << name;
    }
  }
  // Friction set up afresh from the card text alone.
  void fresh(const std::string& text) {
    tavtest::reset_module("fric");
    cards(text);
    fric_init();
  }
  std::string summary() {
    tavtest::Console con;
    fric_print();
    return con.text();
  }
  tavtest::TempDir dir;
};

TEST_F(Friction, DefaultsGiveTheDynamicBlock) {
  EXPECT_EQ(fric.settings.rough_type, kRoughDynamic);
  EXPECT_TRUE(fric.settings.wall_on);
  EXPECT_EQ(fric.settings.wc_model, kWcQuad);
  EXPECT_FLOAT_EQ(fric.settings.wave_coef, 0.65f);
  const std::string s = summary();
  for (const char* line : {"  Bottom and Wall Friction\n", "    Dynamic bottom friction:    ON\n",
                           "      Ripple:                   1.00000\n", "    Wall Friction:              ON\n",
                           "    Wall Friction Factor:        1.000\n", "    Bed-slope Friction Factor:  OFF\n"})
    EXPECT_NE(s.find(line), std::string::npos) << line << s;
  EXPECT_EQ(s.find("Wave-Current"), std::string::npos);
}

// A roughness height with its unit: held as metres, printed in millimetres, stored as a
// roughness length in every cell, ghost cells included.
TEST_F(Friction, RoughnessHeightConstant) {
  cards("ROUGHNESS_HEIGHT_CONSTANT 5 mm\n");
  EXPECT_FLOAT_EQ(fric.settings.const_value, 0.005f);
  fric_init();
  for (int i = 1; i <= grid.ncellsD; ++i) ASSERT_NEAR(fric.state.kstot(i), 1.667e-4f, 1e-7f) << i;
  EXPECT_NE(summary().find("    Constant Roughness Height:  5.000 mm\n"), std::string::npos);
}

// The arrays a run keeps follow its friction law and scheme: what the kernels read is there for
// every cell, ghosts included; the linearised friction only for the scheme that keeps it, the
// depth of a lagging Manning's n apart only with the dynamic roughness, the bed-slope factor
// (1 to start with) only when asked for. A constant drag run
// whose steps leave Manning's n behind never writes it: it stays as it came (zero).
TEST_F(Friction, ArraysFollowTheLawAndScheme) {
  struct Case {
    const char* cards;
    int scheme;
    bool aux1, aux2, manning_depth, bedslope;
  };
  const Case cases[] = {
      {"BOTTOM_FRICTION_COEF_CONSTANT 0\n", kSchemeExplicit, false, false, false, false},
      {"BOTTOM_FRICTION_COEF_CONSTANT 0.003\n", kSchemeSemiImplicit, false, true, false, false},
      {"BOTTOM_FRICTION_COEF_CONSTANT 0.003\nBED_SLOPE_FRICTION_FACTOR ON\n", kSchemeImplicit, true, false, false,
       true},
      {"MANNINGS_N_CONSTANT 0.025\n", kSchemeExplicit, false, false, false, false},
      {"ROUGHNESS_HEIGHT_CONSTANT 5 mm\n", kSchemeImplicit, true, false, false, false},
      {"", kSchemeExplicit, false, false, true, false},  // the dynamic roughness, the default
  };
  const int nd = grid.ncellsD;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cards) + "scheme " + std::to_string(c.scheme));
    flow.settings.solution_scheme = c.scheme;
    fresh(c.cards);
    const FricVars::Work& w = fric.work;
    const Array1<real>* const needed[] = {&w.cfrict, &w.manning, &fric.state.kstot, &w.uelwc, &w.taubm, &w.taubmax};
    for (const Array1<real>* a : needed) EXPECT_EQ(a->size(), nd);
    EXPECT_EQ(w.aux1.allocated(), c.aux1);
    EXPECT_EQ(w.aux2.allocated(), c.aux2);
    EXPECT_EQ(w.manning_depth.allocated(), c.manning_depth);
    EXPECT_EQ(w.bedslope.allocated(), c.bedslope);
    if (c.bedslope) {
      ASSERT_EQ(w.bedslope.size(), nd);
      for (int i = 1; i <= nd; ++i) ASSERT_EQ(w.bedslope(i), 1.0f) << i;
    }
  }
  // A constant drag coefficient, stepped without a Manning reader, then brought level.
  flow.settings.solution_scheme = kSchemeExplicit;
  fresh("BOTTOM_FRICTION_COEF_CONSTANT 0.0025\n");
  flow.state.h.fill(4.0f);
  for (int step = 0; step < 3; ++step) fric_coef(nullptr, false);
  for (int i = 1; i <= nd; ++i) ASSERT_EQ(std::bit_cast<std::uint32_t>(fric.work.manning(i)), 0u) << i;
  // The depth moves on before a reader brings n level: n of the 4 m the calls saw, from
  // cd = g n^2 / h^(1/3).
  flow.state.h.fill(7.0f);
  fric_manning_update();
  const real n_expect = std::sqrt(0.0025f * std::cbrt(4.0f) / flow.settings.grav);
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(fric.work.manning(i), n_expect, 1e-6f) << i;
}

// The last roughness card decides; a dataset of roughness heights becomes roughness lengths with
// a floor of 1e-5 m on the height, and the ghost cells take their neighbour's values.
TEST_F(Friction, RoughnessHeightDataset) {
  const std::string file = dir.file("rough.h5");
  interptest::write_dataset(file, "Rough/Height", {0.0}, {{0.03f, 0.0f, -1.0f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.06f}});
  cards("MANNINGS_N_VALUE 0.03\nROUGHNESS_DATASET rough.h5 Rough/Height\n");
  EXPECT_EQ(fric.settings.rough_type, kRoughHeight);
  EXPECT_FALSE(fric.settings.const_on);
  grid.ncellsfull = 9;
  fric_init();
  EXPECT_NEAR(fric.state.kstot(1), 0.001f, 1e-8f);
  EXPECT_NEAR(fric.state.kstot(2), 1e-5f / 30.0f, 1e-12f);
  EXPECT_NEAR(fric.state.kstot(3), 1e-5f / 30.0f, 1e-12f);
  EXPECT_NEAR(fric.state.kstot(9), 0.002f, 1e-8f);
  const int ghost_of_9 = grid.cell2cell(1, 9);  // north of the north-east cell
  EXPECT_EQ(fric.state.kstot(ghost_of_9), fric.state.kstot(9));
  const std::string s = summary();
  EXPECT_NE(s.find("    Roughness Height File:      rough.h5\n"), std::string::npos) << s;
  EXPECT_NE(s.find("    Roughness Height Path:      Rough/Height\n"), std::string::npos) << s;
}

TEST_F(Friction, BadInputStops) {
  struct BadCase {
    const char* deck;
    const char* message;
  };
  const BadCase cases[] = {
      {"BOTTOM_ROUGHNESS_METHOD SMOOTH\n", "ERROR: Invalid bottom roughness method"},
      {"RIPPPLE_METHOD FLAT\n", "ERROR: Invalid wave ripple method"},
      {"BED_FRICTION_COEF 7\n", "ERROR: Invalid bottom friction input: 7"},
      {"MANNINGS_N_CONSTANT 0.02x\n", "Card value is not a number: 0.02x"},
      {"VEGETATION_HEIGHT tall\n", "Line 1 of basin.tacards"},
  };
  for (const BadCase& c : cases) {
    const std::string text = fatal_text([&] { cards(c.deck); });
    EXPECT_NE(text.find(c.message), std::string::npos) << c.deck << text;
  }
  // A linear coefficient without its constant has no value to run with.
  cards("BED_FRICTION_COEF 4\n");
  EXPECT_NE(fatal_text([] { fric_init(); }).find("ERROR: Linear bottom friction must be spatially constant"),
            std::string::npos);
}

// A dataset whose values cannot be read (a group without a time step) stops the run naming it.
TEST_F(Friction, UnreadableDatasetsStop) {
  const std::string file = dir.file("empty.h5");
  interptest::write_dataset(file, "Rough/None", {}, {});
  grid.ncellsfull = 9;
  cards("MANNINGS_N_DATASET empty.h5 Rough/None\nINCLUDE_VEGETATION ON\nVEGETATION_STEM_DENSITY " + file +
        " Rough/None\n");
  std::string text = fatal_text([] { fric_init(); });
  EXPECT_NE(text.find("ERROR: Could not find roughness dataset"), std::string::npos) << text;
  EXPECT_NE(text.find("       File: " + file), std::string::npos) << text;
  EXPECT_NE(text.find("       Path: Rough/None"), std::string::npos) << text;
  text = fatal_text([] { veg_init(); });
  EXPECT_NE(text.find("vegetation stem density"), std::string::npos) << text;
  EXPECT_NE(text.find("       Path: Rough/None"), std::string::npos) << text;
}

// Manning's n 0.02 in 1 m and in 20 m of water (depth cap 10 m), current 1 m/s without waves.
TEST_F(Friction, ManningBedStress) {
  cards("MANNINGS_N_CONSTANT 0.02\n");
  fric_init();
  flow.state.h.fill(1.0f);
  flow.state.h(5) = 20.0f;
  flow.state.u.fill(1.0f);
  flow.state.v.fill(0.0f);
  fric_coef();
  const real cd1 = 9.81f * 0.0004f;
  EXPECT_NEAR(fric.work.cfrict(1), cd1, 1e-7f);
  EXPECT_NEAR(fric.work.cfrict(5), 0.0018215f, 1e-7f);
  EXPECT_NEAR(fric.work.taubm(1), 1025.0f * cd1, 1e-4f);
  EXPECT_NEAR(fric.work.taubmax(1), std::sqrt(cd1), 1e-6f);
  EXPECT_FLOAT_EQ(fric.work.uelwc(1), 1.0f);
  EXPECT_FLOAT_EQ(flow.work.uv(1), 1.0f);
  // Back from the drag coefficient to the roughness length of the log law.
  EXPECT_NEAR(fric.state.kstot(1), std::exp(-(1.0f + 0.4f / std::sqrt(cd1))), 1e-8f);
}

// The call of an implicit outer iteration leaves Manning's n at its last full value and forms
// everything else exactly as a full call would; fric_manning_update then gives the full call's
// Manning's n. Manning's n is the input of the Manning roughness and never left behind. The
// drag coefficient input varies from cell to cell (zero, signed zero, repeats): its roughness
// length is h exp(-(1 + 0.4/sqrt(cd))) of each cell's own coefficient.
TEST_F(Friction, IterationCallLeavesManningBehind) {
  const char* const inputs[] = {"BOTTOM_FRICTION_COEF_CONSTANT 0.0025\n", "MANNINGS_N_CONSTANT 0.02\n",
                                "ROUGHNESS_HEIGHT_CONSTANT 5 mm\n", "LINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.001\n"};
  const int n = grid.ncells;
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    fresh(input);
    if (fric.settings.rough_type == kRoughDrag) {
      const real cds[] = {0.0025f, 0.004f, 0.0f, -0.0f, 0.004f, 0.004f, 0.0025f, 0.01f, 0.0f};
      for (int i = 1; i <= n; ++i) fric.work.cfrict(i) = cds[(i - 1) % 9];
    }
    for (int i = 1; i <= n; ++i) {
      flow.state.h(i) = 0.5f + 1.7f * static_cast<real>(i);  // 2.2 to 15.8 m: both sides of the cap
      flow.state.u(i) = 0.3f;
      flow.state.v(i) = -0.1f * static_cast<real>(i);
      fric.work.uelwc(i) = 0.25f;
    }
    fric_coef();
    const Array1<real> manning_before = fric.work.manning;
    for (int i = 1; i <= n; ++i) flow.state.h(i) *= 0.9f;
    const FricVars start = fric;
    fric_coef(nullptr, false);
    const FricVars inner = fric;
    fric = start;
    fric_coef(nullptr, true);
    const FricVars full = fric;
    fric = inner;
    const bool derived = fric.settings.rough_type != kRoughManning;
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(inner.work.cfrict(i), full.work.cfrict(i)) << i;
      EXPECT_EQ(inner.state.kstot(i), full.state.kstot(i)) << i;
      EXPECT_EQ(inner.work.taubm(i), full.work.taubm(i)) << i;
      EXPECT_EQ(inner.work.manning(i), derived ? manning_before(i) : full.work.manning(i)) << i;
      const real cd = full.work.cfrict(i), h = flow.state.h(i);
      EXPECT_EQ(full.state.kstot(i), fric.settings.rough_type == kRoughHeight
                                   ? start.state.kstot(i)
                                   : std::max(h * std::exp(-(1.0f + 0.4f / std::sqrt(cd))), 1e-6f))
          << i;
    }
    fric_manning_update();
    for (int i = 1; i <= n; ++i) EXPECT_EQ(fric.work.manning(i), full.work.manning(i)) << i;
    // Brought level, a second update changes nothing.
    for (int i = 1; i <= n; ++i) flow.state.h(i) = 1.0f;
    fric_manning_update();
    for (int i = 1; i <= n; ++i) EXPECT_EQ(fric.work.manning(i), full.work.manning(i)) << i;
  }
}

// Still water at 15 deg C and 35 ppt over the default sand (no sediment, no grain-size card):
// only ripples and grains are rough.
TEST_F(Friction, DynamicRoughnessInStillWater) {
  flow.settings.rhow = water_density_unesco(15.0f, 35.0f);
  flow.settings.viscos = water_visc_dyn(15.0f, 35.0f) / flow.settings.rhow;
  const real dstar = std::cbrt((2650.0f / flow.settings.rhow - 1.0f) * 9.81f) * 2e-4f /
                     std::pow(flow.settings.viscos, 2.0f / 3.0f);
  ASSERT_NEAR(dstar, 4.465f, 0.005f);
  fric_init();
  sed_friction_init();
  EXPECT_FLOAT_EQ(sed.work.d50(1), 0.0002f);
  EXPECT_FLOAT_EQ(sed.work.d90(1), 0.0003f);
  flow.state.h.fill(2.0f);
  flow.work.uv.fill(0.0f);
  run.dtime = 60.0f;
  fric_roughness_update(sed_bed_material());
  for (int i = 1; i <= grid.ncells; ++i) {
    EXPECT_EQ(fric.work.ksdune(i), 0.0f);
    EXPECT_EQ(fric.work.ksmegar(i), 0.0f);
    EXPECT_EQ(fric.work.kstrans(i), 0.0f);
    EXPECT_NEAR(fric.work.ksgrain(i), 0.0009f, 1e-9f);
    EXPECT_NEAR(fric.state.kstot(i), (0.0327f + 0.0009f) / 30.0f, 2e-6f);
  }
}

// A cell holds only the water its faces brought: one just wetted from dry, or one left nearly
// dry, can hold nothing or a film. Its roughness, drag and bed stress are those of a column hmin
// deep (0.05 m), finite and not zero, for every roughness input, the dynamic roughness (whose
// dune height goes with (d50 / h)^0.3) included. Cells 1 and 3 hold 0 and 0.01 m, cell 2 hmin.
TEST_F(Friction, EmptyAndFilmCellsTakeTheDragOfTheLeastDepth) {
  const char* const inputs[] = {"", "MANNINGS_N_CONSTANT 0.02\n", "ROUGHNESS_HEIGHT_CONSTANT 5 mm\n",
                                "BOTTOM_FRICTION_COEF_CONSTANT 0.0025\n", "LINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.001\n"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    fresh(input);
    const bool dynamic = fric.settings.rough_type == kRoughDynamic;
    if (dynamic) sed_friction_init();
    ASSERT_FLOAT_EQ(flow.settings.hmin, 0.05f);
    flow.state.h.fill(1.0f);
    flow.state.h(1) = 0.0f;
    flow.state.h(2) = 0.05f;
    flow.state.h(3) = 0.01f;
    flow.state.u.fill(0.3f);
    flow.state.v.fill(0.0f);
    fric.work.uelwc.fill(0.3f);
    run.dtime = 60.0f;
    fric_coef();
    if (dynamic) {
      fric_roughness_update(sed_bed_material());
      fric_coef();
    }
    const FricVars::Work& w = fric.work;
    for (int i : {1, 3}) {
      const Array1<real>& z0 = fric.state.kstot;
      EXPECT_TRUE(std::isfinite(w.cfrict(i)) && std::isfinite(z0(i)) && std::isfinite(w.taubm(i))) << i;
      EXPECT_EQ(w.cfrict(i), w.cfrict(2)) << i;
      EXPECT_EQ(z0(i), z0(2)) << i;
      EXPECT_EQ(w.taubm(i), w.taubm(2)) << i;
      if (dynamic) EXPECT_EQ(w.ksdune(i), w.ksdune(2)) << i;
    }
    EXPECT_GT(w.cfrict(2), 0.0f);
    // Over a log or Manning law the thin column is the rougher one.
    if (fric.settings.rough_type != kRoughLinear && fric.settings.rough_type != kRoughDrag)
      EXPECT_GT(w.cfrict(2), w.cfrict(4));
  }
}

// A frictionless bed (drag coefficient +0): without waves the drag coefficient, Manning's n and
// the bed stress are +0 at every depth and current (cd, sqrt(cd h^(1/3) / g), rho cd U^2), the
// roughness length its floor 1e-6 m and the friction velocity sqrt(0 + 1e-15). The HT91 fit of
// the wave-current models (Soulsby et al. 1993) forms its own current drag from the roughness
// length, so a call with waves leaves a stress that the next call without them must take back
// to zero, in its full form and in the short one that follows.
TEST_F(Friction, FrictionlessBedAfterAWaveCall) {
  fresh("BOTTOM_FRICTION_COEF_CONSTANT 0\nWAVE_CURRENT_MEAN_STRESS HT91\n");
  const int n = grid.ncells, nd = grid.ncellsD;
  flow.state.h.fill(3.0f);
  flow.state.u.fill(0.4f);
  flow.state.v.fill(-0.3f);
  Array1<real> worb(nd), wper(nd), wang(nd);
  worb.fill(0.5f);
  wper.fill(8.0f);
  wang.fill(0.3f);
  const FricWaveFields waves{worb, worb, wper, wang};
  run.run_mode = kRunCoupled;
  fric_coef(&waves);
  const FricVars::Work& w = fric.work;
  for (int i = 1; i <= n; ++i) ASSERT_GT(w.taubm(i), 0.0f) << i;
  run.run_mode = kRunFlowOnly;
  for (const char* call : {"full call", "short call"}) {
    SCOPED_TRACE(call);
    fric_coef(nullptr);
    EXPECT_TRUE(w.zero_drag_formed);
    EXPECT_FALSE(w.manning_behind);
    for (int i = 1; i <= n; ++i) {
      for (const Array1<real>* a : {&w.taubm, &w.manning, &w.cfrict})
        ASSERT_EQ(std::bit_cast<std::uint32_t>((*a)(i)), 0u) << i;
      EXPECT_EQ(fric.state.kstot(i), 1e-6f) << i;
      EXPECT_FLOAT_EQ(w.taubmax(i), std::sqrt(1e-15f)) << i;
      EXPECT_FLOAT_EQ(w.uelwc(i), 0.5f) << i;
      EXPECT_FLOAT_EQ(flow.work.uv(i), 0.5f) << i;
    }
  }
}

// The vegetation drag of the defaults: K = 0.0024, N 100 per m^2 in 2 m of water, ue 0.5 m/s,
// 100 m^2: the implicit source falls by 0.0024 x 1 x 100 / 2 x 0.5 x 100 = 6.
TEST_F(Friction, VegetationDrag) {
  Array1<real> h(2), ue(2), area(2), n(2), sp(2);
  h.fill(2.0f);
  h(2) = 0.5f;  // shallower than the stems: hv = h
  ue.fill(0.5f);
  area.fill(100.0f);
  n.fill(100.0f);
  sp.fill(-1.0f);
  veg_drag(2, veg.settings.cd, veg.settings.diam, veg.settings.height, h, ue, area, n, sp);
  EXPECT_NEAR(sp(1), -7.0f, 1e-5f);
  EXPECT_NEAR(sp(2), -1.0f - 0.0024f * 0.5f * 100.0f * 0.5f * 100.0f, 1e-5f);
}

// A whole run of the bundled basin with a Manning constant and vegetation.
TEST(FrictionRun, SummaryOnConsoleAndLog) {
  tavtest::TempDir dir;
  std::filesystem::copy(std::string(TAV_SOURCE_DIR) + "/examples/basin", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::vector<float> density(50, 10.0f);
  interptest::write_dataset(dir.file("veg.h5"), "Veg/Density", {0.0}, {density});
  std::string deck = tavtest::read_file(dir.file("basin.tacards"));
  deck.insert(deck.find("END_PARAMETERS"),
              "MANNINGS_N_CONSTANT 0.02\nINCLUDE_VEGETATION ON\nVEGETATION_STEM_DENSITY veg.h5 Veg/Density\n");
  dir.write("basin.tacards", deck);
  const tavtest::RunResult r = tavtest::run_in_process("basin.tacards", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string log = tavtest::read_file(dir.file("TAV_DIAG.txt"));
  for (const std::string& text : {r.output, log})
    for (const char* line : {"  Bottom and Wall Friction\n", "    Constant Mannings N:        0.020\n",
                             "    Wall Friction:              ON\n", "Vegetation Flow Drag:           ON\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

}  // namespace
