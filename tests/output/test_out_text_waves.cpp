// The wave, wind and atmospheric-pressure parts of the plain-text outputs, written from fields
// filled by the test: the Tecplot blocks, the WAVE and MET super-file groups, the wave and wind
// datasets of the diagnostic dump and the WAVES and SEDIMENT save points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "h5dump_util.hpp"
#include "met/met_vars.hpp"
#include "output/out_diag.hpp"
#include "output/out_savept.hpp"
#include "output/out_super.hpp"
#include "output/out_tecplot.hpp"
#include "sediment/sed_vars.hpp"
#include "support/testutil.hpp"

using namespace tav;
using flowtest::BasinRun;
using tavtest::contains;

namespace {

// A 3 x 2 basin of 10 m cells whose wave and met fields are filled with distinct values per
// cell; the basin resets every module before and after.
class WaveText : public ::testing::Test {
 protected:
  void SetUp() override {
    basin = std::make_unique<BasinRun>(3, 2, 10.0, [](int, int) { return 1.0; },
                                       "HYDRO_TIMESTEP 30\nDURATION_RUN 1\nGLOBAL_SUPER_FILES ON\n");
    n = grid.ncellsD;
    wave_fields_alloc();
    WaveFieldVars::Work& w = wavefl.work;
    for (int i = 1; i <= n; ++i) {
      const real r = static_cast<real>(i);
      w.whgt(i) = 0.5f + 0.125f * r;
      w.wper(i) = 6.0f + r;
      w.wang(i) = 0.25f * r;
      w.wlen(i) = 40.0f + r;
      w.worb(i) = 0.01f * r;
      w.wunitx(i) = 0.6f;
      w.wunity(i) = -0.8f;
      w.wavestrx(i) = 3.0e-3f * r;
      w.wavestry(i) = 4.0e-3f * r;
      w.wdiss(i) = 2.0f * r;
      w.wbrkind(i) = 0.1f * r;
      w.rolenergy(i) = 8.0f * r;
      w.roller_stx(i) = -r;
      w.roller_sty(i) = 2.0f * r;
      w.roller_diss(i) = 0.5f * r;
    }
    MetVars::Work& m = met.work;
    for (Array1<real>* a : {&m.wind_u, &m.wind_v, &m.wind_tauxc, &m.wind_tauyc, &m.patm}) a->resize(n);
    for (int i = 1; i <= n; ++i) {
      const real r = static_cast<real>(i);
      m.wind_u(i) = 5.0f + r;
      m.wind_v(i) = -r;
      m.wind_tauxc(i) = 1.0e-4f * r;
      m.wind_tauyc(i) = -2.0e-4f * r;
      m.patm(i) = 101325.0f + r;
    }
    m.wind_taux = 3.0e-5f;
    m.wind_tauy = -4.0e-5f;
    run.timesec = 0.0f;
    run.timehrs = 0.0f;
  }
  void TearDown() override { basin.reset(); }
  std::string file(const std::string& name) const { return basin->dir().file(name); }
  // Switches one output group on with a single output time at 0 h.
  static void due_now(int g) {
    OutGroup& grp = out.work.group(g);
    grp.on = true;
    grp.ntimes = 1;
    grp.times.resize(1);
    grp.times(1) = 0.0;
    grp.idx = 1;
  }
  std::unique_ptr<BasinRun> basin;
  int n = 0;
};

struct TecCase {
  const char* name;
  int run_mode;
  bool wind_curve, wind_field, press_field;
  std::string extra_dat;  // header lines after line 3 of the snapshot file
  std::string extra_his;  // the same in the history file
  int blocks;
};

class TecplotForcing : public WaveText, public ::testing::WithParamInterface<TecCase> {};

TEST_P(TecplotForcing, BlocksFollowTheirVariableNames) {
  const TecCase& c = GetParam();
  run.run_mode = c.run_mode;
  met.settings.wind_curve_on = c.wind_curve;
  met.settings.wind_field_on = c.wind_field;
  met.settings.press_field_on = c.press_field;
  out_tecplot_dat();
  run.timesec = 5400.0f;
  out_tecplot_his_open();
  out_tecplot_his();
  out_tecplot_close();
  const std::string base =
      " title= \"TAV2D Results\"\n variables = \"x\",\"y\",\"u\",\"v\",\n \"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\","
      "\"iwet\"\n";
  const std::string dat = tavtest::read_file(out.settings.tecplot_dat_file);
  const std::string dat_head = base + c.extra_dat + " zone f=block,\n i = ";
  ASSERT_EQ(dat.substr(0, dat_head.size()), dat_head) << dat.substr(0, 400);
  const std::string his = tavtest::read_file(out.settings.tecplot_his_file);
  const std::string his_head = base + c.extra_his + " zone t=\"1.5\",    f=block,\n i = ";
  ASSERT_EQ(his.substr(0, his_head.size()), his_head) << his.substr(0, 400);
  // Both files hold the same numbers; the forcing blocks follow iwet in the order of the names.
  const std::vector<double> v = tavtest::numbers_of(dat.substr(dat_head.size()));
  EXPECT_EQ(tavtest::numbers_of(his.substr(his_head.size())), v);
  ASSERT_EQ(v.size(), 1u + static_cast<std::size_t>(c.blocks * n));
  std::vector<const Array1<real>*> extra;
  const WaveFieldVars::Work& w = wavefl.work;
  if (c.run_mode == kRunCoupled) extra = {&w.wavestrx, &w.wavestry, &w.whgt, &w.wper, &w.worb, &w.wang, &w.wdiss};
  if (c.wind_curve || c.wind_field) {
    extra.push_back(&met.work.wind_tauxc);
    extra.push_back(&met.work.wind_tauyc);
  }
  if (c.press_field) extra.push_back(&met.work.patm);
  ASSERT_EQ(11 + static_cast<int>(extra.size()), c.blocks);
  for (std::size_t e = 0; e < extra.size(); ++e)
    for (int i = 1; i <= n; ++i) EXPECT_EQ(static_cast<real>(v[(11 + e) * n + i]), (*extra[e])(i)) << e << " " << i;
}

INSTANTIATE_TEST_SUITE_P(
    , TecplotForcing,
    ::testing::Values(
        TecCase{"FlowOnly", 2, false, false, false, "", "", 11},
        TecCase{"CoupledWithWindFieldAndPressure", 3, false, true, true,
                " ,\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\",\"wavediss\"\n"
                " ,\"tauwindx\",\"tauwindy\"\n ,\"pressatm\"\n",
                " ,\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\",\"wavediss\"\n"
                " ,\"tauwindx\",\"tauwindy\"\n ,\"pressatm\"\n",
                21},
        TecCase{"WindCurveOnly", 2, true, false, false, " ,\"tauwindx\",\"tauwindy\"\n",
                " ,\"tauwindx\",\"tauwindy\"\n", 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveText, SuperFileWaveAndMetGroups) {
  OutVars::Settings& s = out.settings;
  s.wavediss_on = s.wavebrkidx_on = s.waverad_on = s.waveorb_on = s.wavelen_on = true;
  s.rollenergy_on = s.rollstress_on = s.rolldiss_on = s.windstress_on = true;
  met.settings.wind_field_on = true;
  due_now(kOutWave);
  due_now(kOutMet);
  bool progress = false;
  out_super_write(progress);
  EXPECT_TRUE(progress);
  const std::string prefix = basin->dir().folder() + "basin";
  const std::string sup = tavtest::read_file(prefix + "_sol.sup");
  for (const char* sn : {"Hs", "Tp", "wav", "wdiss", "wbrkind", "rad", "wOrb", "wLen", "rolenergy", "rolstress",
                         "roldiss", "wind", "wndstr"})
    EXPECT_TRUE(contains(sup, "DATA    \"" + prefix + "_" + sn + ".dat\"\n")) << sn << sup;
  EXPECT_FALSE(contains(sup, "_wvel.dat"));  // no wave mass flux
  // The values of cell 1 (the first value line) and cell 2 of some of the files.
  auto values = [&](const char* sn, int cell) {
    const std::vector<std::string> l = tavtest::split_lines(tavtest::read_file(prefix + "_" + sn + ".dat"));
    return tavtest::numbers_of(l.at(9 + cell));
  };
  EXPECT_TRUE(contains(tavtest::read_file(prefix + "_Hs.dat"), "NAME \"Wave_Height\"\n"));
  EXPECT_EQ(values("Hs", 2), std::vector<double>{0.75});
  EXPECT_EQ(values("rolenergy", 2), std::vector<double>{8.0});  // half the roller energy
  const std::vector<double> wav = values("wav", 1);
  ASSERT_EQ(wav.size(), 2u);
  EXPECT_NEAR(wav[0], 0.625 * 0.6, 1e-6);
  EXPECT_NEAR(wav[1], -0.625 * 0.8, 1e-6);
  EXPECT_EQ(values("rolstress", 2), (std::vector<double>{-2.0, 4.0}));
  EXPECT_EQ(values("wind", 1), (std::vector<double>{6.0, -1.0}));
  EXPECT_EQ(values("wndstr", 2), (std::vector<double>{2.0e-4, -4.0e-4}));

  // Format 7 fields carry the stress only; a wind curve alone writes no field.
  met.settings.wind_field_fmt = MetFieldFormat::kStress;
  run.timehrs = 0.0f;
  out.work.group(kOutWave).on = false;
  progress = false;
  out_super_write(progress);
  EXPECT_EQ(tavtest::count_of(tavtest::read_file(prefix + "_wind.dat"), "\nTS 0 "), 1u);
  EXPECT_EQ(tavtest::count_of(tavtest::read_file(prefix + "_wndstr.dat"), "\nTS 0 "), 1u);  // recreated at 0 h
  met.settings.wind_field_on = false;
  met.settings.wind_curve_on = true;
  std::filesystem::remove(prefix + "_wndstr.dat");
  out_super_write(progress);
  EXPECT_FALSE(std::filesystem::exists(prefix + "_wndstr.dat"));
}

TEST_F(WaveText, DiagnosticDumpWithWavesAndWind) {
  out.settings.steer_on = true;
  met.settings.wind_curve_on = true;
  out_diag_write();
  const std::string f = out.settings.diag_file;
  const std::map<std::string, std::string> units = tavtest::h5_units(f, "Simulation_diag");
  EXPECT_EQ(units.size(), 26u);
  const std::map<std::string, std::string> added{{"Wave_Height_Debug", "m/s"},     {"Wave_Period_Debug", "s"},
                                                 {"Wave_Height_Vec", "m"},        {"Wave_Rad_Stress_Debug", "none"},
                                                 {"Wave_Rad_Str_Mag_Debug", "none"}, {"Wind_Stress_Debug", "none"}};
  for (const auto& [name, u] : added) {
    ASSERT_TRUE(units.count(name)) << name;
    EXPECT_EQ(units.at(name), u) << name;
  }
  // |(3, 4) 1e-3 i| = 5e-3 i; the curve's stress in every cell.
  const std::vector<double> mag = tavtest::h5_values(f, "/Simulation_diag/Wave_Rad_Str_Mag_Debug/Values");
  ASSERT_GE(mag.size(), static_cast<std::size_t>(grid.ncells));
  for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(mag[i - 1], 5.0e-3 * i, 1e-8) << i;
  const std::vector<double> wind = tavtest::h5_values(f, "/Simulation_diag/Wind_Stress_Debug/Values");
  ASSERT_GE(wind.size(), 2u * grid.ncells);
  EXPECT_NEAR(wind[0], 3.0e-5, 1e-11);
  EXPECT_NEAR(wind[2 * grid.ncells - 1], -4.0e-5, 1e-11);
}

TEST_F(WaveText, WaveAndSedimentSavePoints) {
  // One point at the centre of cell 5 in both groups; the grid turned by 90 degrees.
  savept_group_id("W1", 5, 15.0f, 15.0f, {"WAVES", "SED"});
  out.settings.steer_on = true;
  SedVars& sd = sed;
  sd.settings.on = true;
  sd.settings.nsed = 2;
  sd.settings.nlay = 1;
  for (Array1<real>* a : {&sd.work.ctot, &sd.work.fsus, &sd.work.qtx, &sd.work.qty}) a->resize(n);
  sd.work.betas.resize(n, 2);
  sd.work.ikwork2.resize(n, 2);
  sd.state.pbk.resize(n, 2, 1);
  for (int i = 1; i <= n; ++i) {
    sd.work.ctot(i) = 2.0f;
    sd.work.fsus(i) = 0.25f;
    sd.work.qtx(i) = 1.0e-3f;
    sd.work.qty(i) = 0.0f;
    sd.work.betas(i, 1) = 1.0f;
    sd.work.betas(i, 2) = 3.0f;
    sd.work.ikwork2(i, 1) = 0.02f;
    sd.work.ikwork2(i, 2) = 0.06f;
    sd.state.pbk(i, 1, 1) = 0.75f;
    sd.state.pbk(i, 2, 1) = 0.25f;
  }
  // The point is found among the centres of the grid as read; the angle set afterwards turns
  // only the vectors written.
  grid_global_centres();
  grid.settings.angle = 90.0f;
  savept_init();
  savept_write();
  savept_close();
  // One record per quantity: the time, then the value or the vector of the point.
  auto record = [&](const char* q) {
    const std::string t = tavtest::read_file(file(std::string("basin_") + q + ".sp"));
    const std::size_t b = t.find("_TS_BEGIN");
    const std::vector<std::string> l = tavtest::split_lines(t.substr(t.find('\n', b) + 1));
    return l;
  };
  auto numbers = [&](const char* q) { return tavtest::numbers_of(record(q).at(0)); };
  EXPECT_EQ(numbers("height"), (std::vector<double>{0.0, 1.125}));
  EXPECT_EQ(numbers("period"), (std::vector<double>{0.0, 11.0}));
  EXPECT_EQ(numbers("diss"), (std::vector<double>{0.0, 10.0}));
  // (0.6, -0.8) 1.125 turned by 90 degrees: (0.9, 0.675).
  const std::vector<double> hv = numbers("hgt-vec");
  ASSERT_EQ(hv.size(), 3u);
  EXPECT_NEAR(hv[1], 0.9, 1e-4);
  EXPECT_NEAR(hv[2], 0.675, 1e-4);
  EXPECT_EQ(record("hgt-vec").back(), "VECTOR_TS_END");
  EXPECT_EQ(numbers("susp_conc"), (std::vector<double>{0.0, 0.5}));
  EXPECT_EQ(numbers("susp_beta"), (std::vector<double>{0.0, 1.5}));
  const std::vector<double> tr = numbers("trans");
  ASSERT_EQ(tr.size(), 3u);
  EXPECT_NEAR(tr[1], 0.0, 1e-9);
  EXPECT_NEAR(tr[2], 1.0e-3, 1e-9);
  // The mixing coefficients of the classes weighted by the surface fractions 0.75 and 0.25.
  const std::vector<double> epsv = numbers("susp_epsv");
  ASSERT_EQ(epsv.size(), 2u);
  EXPECT_NEAR(epsv[1], 0.75 * 0.02 + 0.25 * 0.06, 1e-7);
  EXPECT_EQ(record("susp_epsv").back(), "SCALAR_TS_END");
}

}  // namespace
