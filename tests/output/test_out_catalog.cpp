// The datasets of the global solution groups: names, units and the switches and modules that
// call for them, read back from the written files; a few values against independent results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/wave_fields.hpp"
#include "input/grid_weights.hpp"
#include "met/met_vars.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "common/out_fields.hpp"
#include "output/out_group_writer.hpp"
#include "output/out_super.hpp"
#include "output/h5dump_util.hpp"
#include "output/out_q3d_link.hpp"
#include "output/out_write.hpp"
#include "output/stat_table.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;
using Units = std::map<std::string, std::string>;

namespace {

// Sizes a per-cell array (ncellsD entries) and fills it.
void fill(Array1<real>& a, real v) {
  a.resize(grid.ncellsD);
  a.fill(v);
}
void fill(Array2<real>& a, int n, real v) {
  a.resize(grid.ncellsD, n);
  a.fill(v);
}

class Catalog : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    // A 3 x 2 basin of 10 m cells, 2 m deep, every cell wet.
    tavtest::cart_rows({"...", "..."}, 10.0, -2.0);
    flow_alloc();
    flow.state.h.fill(2.0f);
    run.dtime = 600.0f;
    for (Array1<real>* a : {&out.work.s1, &out.work.s2, &out.work.s3}) a->resize(grid.ncellsD);
  }
  void TearDown() override { tavtest::reset_modules(); }

  // Makes group g due now, writing into file name; returns the full file name.
  std::string due(int g, const std::string& name) {
    OutGroup& grp = out.work.group(g);
    grp.on = true;
    grp.idx = 1;
    grp.ntimes = 1;
    grp.times.resize(1);
    grp.times(1) = run.timehrs;
    grp.tested = false;
    run.timesec8 = 3600.0 * static_cast<double>(run.timehrs);
    grp.file = dir.file(name);
    return grp.file;
  }
  // Writes the due groups; returns whether a progress line was written.
  bool write() {
    bool progress = false;
    out_global_write(progress);
    return progress;
  }

  tavtest::TempDir dir;
  tavtest::Console con;
};

// --- Module fields as the running modules would leave them ----------------------------------

void sediment(int nsed, int nlay) {
  SedVars& s = sed;
  s.settings.on = true;
  s.settings.nsed = nsed;
  s.settings.nlay = nlay;
  fill(s.state.ctk, nsed, 0.1f);
  fill(s.work.ctkstar, nsed, 0.2f);
  for (Array1<real>* a : {&s.work.ctot, &s.work.cstot, &s.work.qtx, &s.work.qty, &s.work.fsus, &s.work.cres,
                          &s.work.alphat, &s.work.vlsus, &s.work.vltot, &s.work.d50, &s.work.d90})
    fill(*a, 0.001f);
  for (Array2<real>* a : {&s.work.btk, &s.work.betas, &s.work.u_b, &s.work.qwon}) fill(*a, nsed, 0.5f);
  s.state.pbk.resize(grid.ncellsD, nsed, nlay);
  s.state.pbk.fill(1.0f / static_cast<real>(nsed));
  fill(s.state.db, nlay, 0.2f);
  // Class limits 0.1, 0.2, 0.4, ... mm.
  s.work.cumfrac.resize(nsed + 1);
  for (int k = 1; k <= nsed + 1; ++k) s.work.cumfrac(k) = std::log(0.0001f * std::pow(2.0f, static_cast<real>(k - 1)));
}

void waves() {
  WaveFieldVars::Work& w = wavefl.work;
  for (Array1<real>* a : {&w.whgt, &w.wper, &w.wlen, &w.worb, &w.wunitx, &w.wunity, &w.wavestrx, &w.wavestry,
                          &w.wdiss, &w.wbrkind, &w.rolenergy, &w.roller_stx, &w.roller_sty, &w.roller_diss})
    fill(*a, 1.0f);
}

void wind_fields() {
  MetVars::Work& m = met.work;
  for (Array1<real>* a : {&m.wind_u, &m.wind_v, &m.wind_tauxc, &m.wind_tauyc, &m.patm, &m.dpatmx, &m.dpatmy})
    fill(*a, 1.0f);
}

void friction() {
  FricVars::Work& f = fric.work;
  for (Array1<real>* a : {&f.taubm, &f.uelwc, &f.cfrict, &fric.state.kstot, &f.manning, &f.ksripple, &f.ksmegar, &f.ksdune,
                          &f.ksgrain, &f.kstrans})
    fill(*a, 0.01f);
}

struct Case {
  const char* label;
  int group;
  std::function<void()> setup;
  bool progress;  // the group writes the progress line
  Units expected;
};

const Units kSedFull = {
    {"Concentration", "kg/m^3"},    {"Capacity", "kg/m^3"},     {"Concentration_01", "kg/m^3"},
    {"Capacity_01", "kg/m^3"},      {"Concentration_02", "kg/m^3"}, {"Capacity_02", "kg/m^3"},
    {"Concentration_03", "kg/m^3"}, {"Capacity_03", "kg/m^3"},  {"Total_Sediment_Transport", "kg/m/s"},
    {"Fraction_Suspended", "none"}, {"Conc_Res", "-"},          {"alphat", ""},
    {"vLsus", "m"},                 {"vLtot", "m"},             {"Beta_t", ""},
    {"Beta_s", ""},                 {"u_b", "m/s"},             {"Wave_Sed_Trans_Onshore", "m^2/s"},
    {"Wave_Sed_Trans", "m^2/s"}};

const Units kWaveFull = {
    {"Wave_Height", "m"},          {"Wave_Period", "s"},         {"Wave_Height_Vec", "m"},
    {"Wave_Dissipation", "none"},  {"Wave_Breaking", "none"},    {"Wave_Rad_Str", "none"},
    {"Wave_Rad_Str_Mag", "none"},  {"Wave_Bot_Orb_Vel", "m/s"},  {"Wave_Length", "m"},
    {"Wave_Flux_Velocity", "m/s"}, {"Wave_Flux_Velocity_Magnitude", "m/s"}, {"Roller_Energy", ""},
    {"Roller_Stress", "m/s"},      {"Roller_Dissipation", ""}};

const Units kFricFull = {{"Bed_Shear_Stress_Mean", "Pa"},
                         {"Norm_App_Rough", "-"},
                         {"Norm_Rough", "-"},
                         {"Roughness_Height_Total", "-"},
                         {"Roughness_Height_Ripple", "-"},
                         {"Roughness_Height_Megaripple", "-"},
                         {"Roughness_Height_Dune", "-"},
                         {"Roughness_Height_Grain", "-"},
                         {"Roughness_Height_Transport_Current", "-"},
                         {"Mannings_Coefficient", "-"}};

Units q3d_units() {
  Units u = {{"Current_Velocity", "m/s"}, {"Current_Magnitude", "m/s"}, {"f3dxx", "m"}, {"f3dxy", "m"},
             {"f3dyy", "m"},             {"f3du", "m"},                {"f3dv", "m"},  {"udsx", "m"},
             {"udsy", "m"}};
  for (int n = 1; n <= 10; ++n) {
    u["Current_Velocity_Lay" + std::to_string(n)] = "m/s";
    u["Current_Velocity_Lay" + std::to_string(n) + "_mag"] = "m/s";
  }
  return u;
}

Array1<real> q3d_terms;
Array2<real> q3d_layers;

const Case kCases[] = {
    {"sediment, every switch", kOutSed,
     [] {
       sediment(3, 1);
       sed.settings.wave_on = true;
       waves();
       OutVars::Settings& s = out.settings;
       s.concfrac_on = s.fracsusp_on = s.adaptcoef_on = s.adaptlen_susp_on = s.adaptlen_tot_on = true;
       s.sedcor_tot_on = s.sedcor_susp_on = s.bedloadvel_on = true;
       diag.debug_mode = true;
     },
     true, kSedFull},
    {"sediment, Exner: no capacity", kOutSed,
     [] {
       sediment(2, 1);
       sed.settings.model = SedModel::kExner;
       out.settings.concfrac_on = true;
     },
     true,
     {{"Concentration", "kg/m^3"},
      {"Concentration_01", "kg/m^3"},
      {"Concentration_02", "kg/m^3"},
      {"Total_Sediment_Transport", "kg/m/s"}}},
    {"waves, every switch", kOutWave,
     [] {
       waves();
       OutVars::Settings& s = out.settings;
       s.wavediss_on = s.wavebrkidx_on = s.waverad_on = s.waveorb_on = s.wavelen_on = s.wavevel_on = true;
       s.wavevelmag_on = s.rollenergy_on = s.rollstress_on = s.rolldiss_on = true;
     },
     true, kWaveFull},
    {"waves, no switch", kOutWave, waves, true,
     {{"Wave_Height", "m"}, {"Wave_Period", "s"}, {"Wave_Height_Vec", "m"}}},
    {"wind field and pressure", kOutMet,
     [] {
       wind_fields();
       met.settings.wind_field_on = true;
       OutVars::Settings& s = out.settings;
       s.windmag_on = s.windstress_on = s.windstressmag_on = s.atmpres_on = s.atmpresgrad_on = true;
     },
     true,
     {{"Wind_Velocity", "m/s"},
      {"Wind_Magnitude", "m/s"},
      {"Wind_Stress", "N/m^2"},
      {"Wind_Stress_Magnitude", "N/m^2"},
      {"Atm_Pressure", "Pa"},
      {"Atm_Pressure_GradX", "Pa/m"},
      {"Atm_Pressure_GradY", "Pa/m"}}},
    {"wind field of format 7: stress only", kOutMet,
     [] {
       wind_fields();
       met.settings.sta_on = true;
       met.settings.wind_field_fmt = MetFieldFormat::kStress;
       out.settings.windmag_on = out.settings.windstress_on = true;
     },
     true, {{"Wind_Stress", "N/m^2"}}},
    {"wind curve without switches", kOutMet,
     [] {
       met.settings.wind_curve_on = true;
       met.work.wind_velx = 3.0f;
       met.work.wind_vely = -4.0f;
     },
     true, {{"Wind_Velocity", "m/s"}, {"Wind_Magnitude", "m/s"}}},
    {"no wind: pressure only, no progress line", kOutMet,
     [] {
       wind_fields();
       out.settings.atmpres_on = true;
     },
     false, {{"Atm_Pressure", "Pa"}}},
    {"bed composition, two layers and classes", kOutBedcomp,
     [] {
       sediment(2, 2);
       sed.work.pct_out = {true, false, false, false, false, false, false, true, false, false, false, true, false};
       out.settings.thick_on = out.settings.bedfrac_on = true;
     },
     false,
     {{"D50", "mm"},
      {"D90", "mm"},
      {"D 5", "mm"},
      {"Thickness (1)", "m"},
      {"Fraction_01 (1)", "none"},
      {"Fraction_02 (1)", "none"},
      {"Thickness (2)", "m"},
      {"Fraction_01 (2)", "none"},
      {"Fraction_02 (2)", "none"}}},
    {"bed composition, median only", kOutBedcomp, [] { sediment(2, 2); }, false, {{"D50", "mm"}}},
    {"friction, every switch", kOutFric,
     [] {
       friction();
       OutVars::Settings& s = out.settings;
       s.bedshear_on = s.normapprough_on = s.normrough_on = s.roughht_on = s.roughripple_on = true;
       s.roughmegaripple_on = s.roughdune_on = s.roughgrain_on = s.roughtransp_on = s.manning_on = true;
     },
     false, kFricFull},
    {"wave mass flux on: total-flux velocity", kOutVel,
     [] {
       flow.settings.wave_mass_flux = true;
       fill(flow.work.us, 0.1f);
       fill(flow.work.vs, 0.1f);
       out.settings.totvel_on = out.settings.totvelmag_on = true;
     },
     true,
     {{"Current_Magnitude", "m/s"},
      {"Current_Velocity", "m/s"},
      {"Total_Flux_Velocity", "m/s"},
      {"Total_Flux_Velocity_Magnitude", "m/s"}}},
    {"wave mass flux off: no total-flux velocity whatever the cards", kOutVel,
     [] { out.settings.totvel_on = out.settings.totvelmag_on = true; }, true,
     {{"Current_Magnitude", "m/s"}, {"Current_Velocity", "m/s"}}},
    {"quasi-3D with ten layers", kOutVel,
     [] {
       fill(q3d_terms, 0.1f);
       q3d_layers.resize(10, grid.ncellsD);
       q3d_layers.fill(0.3f);
       OutQ3dLink& q = out_q3d;
       q.on = q.layers_on = q.wave_cur_dev = true;
       q.nlay = 10;
       q.f3dxx = q.f3dxy = q.f3dyy = q.f3du = q.f3dv = q.udsx = q.udsy = q3d_terms;
       q.ulay = q.vlay = q3d_layers;
     },
     true, q3d_units()},
};

}  // namespace

TEST_F(Catalog, NamesUnitsAndConditions) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    SetUp();
    c.setup();
    const std::string file = due(c.group, "group.h5");
    EXPECT_EQ(write(), c.progress);
    EXPECT_EQ(tavtest::h5_units(file), c.expected);
    std::remove(file.c_str());
  }
}

// The name and unit a row of the output table gives are those of the first dataset it writes,
// and a row writes only datasets its group is expected to hold.
class Recorder final : public OutSink {
 public:
  void scalar(const std::string& name, const Array1<real>&, const std::string& units, int) const override {
    seen.emplace_back(name, units);
  }
  void vector(const std::string& name, const Array1<real>&, const Array1<real>&, const std::string& units,
              int) const override {
    seen.emplace_back(name, units);
  }
  void progress() const override {}
  mutable std::vector<std::pair<std::string, std::string>> seen;
};

TEST_F(Catalog, RowsNameTheirFirstDataset) {
  int rows_seen = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    SetUp();
    c.setup();
    for (const OutField& f : out_fields()) {
      if (f.group != c.group || (f.on != nullptr && !f.on())) continue;
      SCOPED_TRACE(std::string(f.name));
      EXPECT_TRUE((f.array == nullptr) != (f.write == nullptr));
      Recorder r;
      if (f.write != nullptr) f.write(r);
      else r.scalar(std::string(f.name), f.array(), std::string(f.unit), f.cells);
      // A row may write nothing (wind fields of stress only announce the group).
      if (r.seen.empty()) continue;
      EXPECT_EQ(r.seen.front().first, f.name);
      EXPECT_EQ(r.seen.front().second, f.unit);
      for (const auto& [name, unit] : r.seen) EXPECT_TRUE(c.expected.count(name)) << name;
      ++rows_seen;
    }
  }
  EXPECT_GT(rows_seen, 40);
}

// The super files: a row's short name is the file of the first dataset it writes there, a plain
// row writes its own array under its own name, and no two rows share a file (the files are
// extended step by step, so a shared one would mix two fields).
class SupRecorder final : public OutSupSink {
 public:
  void scalar(const std::string& dname, const std::string& sname, const Array1<real>&) const override {
    seen.emplace_back(dname, sname);
  }
  void vector(const std::string& dname, const std::string& sname, const Array1<real>&,
              const Array1<real>&) const override {
    seen.emplace_back(dname, sname);
  }
  mutable std::vector<std::pair<std::string, std::string>> seen;
};

TEST_F(Catalog, SuperFileRowsNameTheirFile) {
  std::map<std::string, std::string> file_of;  // short name -> row that writes it
  for (const OutField& f : out_fields()) {
    if (f.sup.empty()) {
      EXPECT_EQ(f.sup_write, nullptr) << f.name;
      continue;
    }
    EXPECT_TRUE(f.sup_write != nullptr || f.array != nullptr) << f.name;
    EXPECT_TRUE(file_of.emplace(std::string(f.sup), std::string(f.name)).second)
        << f.name << " and " << file_of[std::string(f.sup)] << " share " << f.sup;
  }
  int rows_seen = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    SetUp();
    c.setup();
    for (const OutField& f : out_fields()) {
      bool (*on)() = f.sup_on != nullptr ? f.sup_on : f.on;
      if (f.group != c.group || f.sup.empty() || (on != nullptr && !on())) continue;
      SCOPED_TRACE(std::string(f.name));
      SupRecorder r;
      if (f.sup_write != nullptr) f.sup_write(r);
      else r.scalar(std::string(f.name), std::string(f.sup), f.array());
      if (r.seen.empty()) continue;
      EXPECT_EQ(r.seen.front().second, f.sup);
      // Every file a row writes is its own.
      for (const auto& [dname, sname] : r.seen) {
        const auto it = file_of.find(sname);
        EXPECT_TRUE(it == file_of.end() || it->second == f.name) << sname;
      }
      ++rows_seen;
    }
  }
  EXPECT_GT(rows_seen, 12);
}

// The super-file list names the wave group's files in the order the rows give them, each dataset
// under its long name, and a switched-off dataset gets no file.
TEST_F(Catalog, SuperFilesOfTheWaveGroup) {
  waves();
  flow.work.us.resize(grid.ncellsD);
  flow.work.vs.resize(grid.ncellsD);
  OutVars::Settings& s = out.settings;
  s.wavediss_on = s.waverad_on = s.wavelen_on = s.wavevel_on = s.rollstress_on = true;
  due(kOutWave, "wave.h5");
  run.flow_path = dir.file("");
  run.out_label = "w";
  bool progress = false;
  out_super_write(progress);
  EXPECT_TRUE(progress);
  std::string list;
  for (const std::string& line : tavtest::split_lines(tavtest::read_file(dir.file("w_sol.sup"))))
    list += line.substr(line.rfind('_') + 1, line.size() - line.rfind('_') - 6) + " ";
  EXPECT_EQ(list, "Hs Tp wav wdiss rad wLen wvel rolstress ");
  const std::string rad = tavtest::read_file(dir.file("w_rad.dat"));
  EXPECT_TRUE(tavtest::contains(rad, "BEGVEC\nOBJID 17255\nND      6\nNC      6\nNAME \"Wave_Stress\"\n")) << rad;
  EXPECT_TRUE(tavtest::contains(tavtest::read_file(dir.file("w_wav.dat")), "NAME \"Wave_Vector\"\n"));
}

// The Tecplot files: a row writes one block, of every cell, for each variable its header part
// names, in the dat file and in the history file alike.
class TecCounter final : public OutTecSink {
 public:
  void block(const Array1<real>& v) const override { sizes.push_back(v.size()); }
  void block(const Array1<int>& v) const override { sizes.push_back(v.size()); }
  mutable std::vector<int> sizes;
};

TEST_F(Catalog, TecplotRowsWriteTheBlocksTheyName) {
  sediment(1, 1);
  waves();
  wavefl.work.wang.resize(grid.ncellsD);
  wind_fields();
  fill(sal.state.sal, 30.0f);
  fill(fric.work.taubm, 0.1f);
  fill(flow.work.vis, 0.1f);
  int rows = 0;
  for (const OutField& f : out_fields()) {
    if (f.tec_write == nullptr) {
      EXPECT_TRUE(f.tec.empty() && f.tec_his.empty()) << f.name;
      continue;
    }
    SCOPED_TRACE(std::string(f.name));
    TecCounter c;
    f.tec_write(c);
    const std::size_t names = tavtest::count_of(std::string(f.tec), "\"") / 2;
    EXPECT_EQ(c.sizes.size(), names);
    if (!f.tec_his.empty()) EXPECT_EQ(tavtest::count_of(std::string(f.tec_his), "\"") / 2, names);
    for (int n : c.sizes) EXPECT_EQ(n, grid.ncellsD);
    ++rows;
  }
  EXPECT_EQ(rows, 6);
}

// The observation cells: a row writes lines only for the variables it lists, each of them, and
// together the rows of a group give every variable its card lists (the profile of the suspended
// load aside, which is never written); derived values against their formulas.
class ObsRecorder final : public OutObsSink {
 public:
  ObsRecorder() {
    cells_.resize(2);
    cells_(1) = 1;
    cells_(2) = 5;
  }
  void values(const char* var, const Array1<real>& v) const override {
    seen.emplace_back(var, std::vector<real>{v(1), v(5)});
  }
  const Array1<int>& cells() const override { return cells_; }
  void text(const char* var, const std::string&) const override { seen.emplace_back(var, std::vector<real>{}); }
  mutable std::vector<std::pair<std::string, std::vector<real>>> seen;

 private:
  Array1<int> cells_;
};

TEST_F(Catalog, ObservationRowsWriteTheVariablesTheyList) {
  sediment(2, 1);
  sed.work.ctot.fill(0.4f);
  sed.work.fsus.fill(0.25f);
  flow.state.iwet.fill(1);
  flow.state.iwet(5) = 0;
  flow.state.u.fill(0.5f);
  flow.state.v.fill(-0.25f);
  sal.settings.on = true;
  fill(sal.state.sal, 30.0f);
  std::map<std::string, std::vector<real>> first;  // first line of each variable
  std::map<int, std::string> group_vars;
  for (const OutField& f : out_fields()) {
    if (f.obs_group == 0) {
      EXPECT_TRUE(f.obs.empty() && f.obs_write == nullptr) << f.name;
      continue;
    }
    SCOPED_TRACE(std::string(f.name));
    ASSERT_NE(f.obs_write, nullptr);
    group_vars[f.obs_group] += std::string(f.obs) + " ";
    if (f.obs_on != nullptr && !f.obs_on()) continue;
    ObsRecorder r;
    f.obs_write(r);
    std::string written;
    for (const auto& [var, v] : r.seen) {
      if (first.emplace(var, v).second) written += var + " ";
      EXPECT_TRUE(tavtest::contains(" " + std::string(f.obs) + " ", " " + var + " ")) << var;
    }
    EXPECT_EQ(written, std::string(f.obs) + " ");
  }
  // The variables of each group, as its card block lists them.
  const std::map<int, std::string> lists = {{1, "eta u v velpro "}, {2, "Qx Qy "}, {3, "Csus qtx qty sal "}, {4, "bed "}};
  EXPECT_EQ(group_vars, lists);
  // Discharge per unit width h u, h v with h = 2 m; suspended load ctot fsus of wet cells only.
  const std::map<std::string, std::vector<real>> expect = {
      {"Qx", {1.0f, 1.0f}}, {"Qy", {-0.5f, -0.5f}}, {"Csus", {0.1f, 0.0f}}, {"sal", {30.0f, 30.0f}},
      {"bed", {0.5f, 0.5f}}, {"u", {0.5f, 0.5f}}};
  for (const auto& [var, v] : expect) {
    ASSERT_EQ(first.count(var), 1U) << var;
    EXPECT_EQ(first[var], v) << var;
  }
  EXPECT_EQ(first.count("velpro"), 0U);  // the profile needs the quasi-3D mode
}

// The save points: a row writes records only for the quantities it lists, each of them, of the
// kind (scalar or vector) its group's list gives them, and together the rows of a group give every
// quantity the group lists; vectors come in the global frame; values against their formulas.
class SpRecorder final : public OutSpSink {
 public:
  struct Rec {
    std::string var;
    int kind;  // 1 scalar, 2 vector
    std::vector<real> at;  // cells 1 and 5 of a scalar; x and y at cell 1 of a vector
  };
  void scalar(const char* var, const Array1<real>& v) const override { seen.push_back({var, 1, {v(1), v(5)}}); }
  void vector(const char* var, const Array1<real>& x, const Array1<real>& y) const override {
    seen.push_back({var, 2, {x(1), y(1)}});
  }
  // A grid turned a quarter anticlockwise: (x, y) is (-y, x) in the global frame.
  void to_global(const Array1<real>& x, const Array1<real>& y, Array1<real>& gx, Array1<real>& gy) const override {
    for (int i = 1; i <= grid.ncells; ++i) {
      const real xi = x(i), yi = y(i);
      gx(i) = -yi;
      gy(i) = xi;
    }
  }
  mutable std::vector<Rec> seen;
};

TEST_F(Catalog, SavePointRowsWriteTheQuantitiesTheyList) {
  savept_default();
  sediment(2, 1);
  sed.settings.on = true;
  sed.work.ctot.fill(0.4f);
  sed.work.fsus.fill(0.25f);
  fill(sed.work.ikwork2, 2, 0.02f);
  sed.work.ikwork2(1, 2) = 0.06f;  // bed fractions 1/2 each: mean 0.04 in cell 1
  grid.state.zb0 = grid.state.zb;
  for (int i = 1; i <= grid.ncellsD; ++i) grid.state.zb0(i) += 0.125f;  // the bed fell 0.125 m
  waves();
  wavefl.work.whgt.fill(2.0f);
  wavefl.work.wunitx.fill(0.6f);
  wavefl.work.wunity.fill(0.8f);
  fill(sal.state.sal, 30.0f);
  flow.state.iwet.fill(1);
  flow.state.iwet(5) = 0;
  flow.state.u.fill(0.5f);
  flow.state.v.fill(-0.25f);
  flow.state.eta.fill(0.1f);
  std::map<int, std::vector<std::string>> given;  // quantities the rows give each group
  std::map<std::string, SpRecorder::Rec> first;
  for (const OutField& f : out_fields()) {
    if (f.sp_group == 0) {
      EXPECT_TRUE(f.sp.empty() && f.sp_write == nullptr && f.sp_on == nullptr) << f.name;
      continue;
    }
    SCOPED_TRACE(std::string(f.name));
    ASSERT_NE(f.sp_write, nullptr);
    const SaveptGroup& grp = out.settings.savept(f.sp_group);
    std::vector<std::string> listed;
    std::istringstream words{std::string(f.sp)};
    for (std::string w; words >> w;) listed.push_back(w);
    given[f.sp_group].insert(given[f.sp_group].end(), listed.begin(), listed.end());
    ASSERT_TRUE(f.sp_on == nullptr || f.sp_on()) << "every quantity is carried in this set-up";
    SpRecorder r;
    f.sp_write(r);
    std::vector<std::string> written;
    for (const SpRecorder::Rec& rec : r.seen) {
      written.push_back(rec.var);
      first.emplace(rec.var, rec);
      const auto v = std::find_if(grp.vars.begin(), grp.vars.end(), [&](const SaveptVar& q) { return q.name == rec.var; });
      ASSERT_NE(v, grp.vars.end()) << rec.var << " is not a quantity of group " << grp.name;
      EXPECT_EQ(rec.kind, v->kind) << rec.var;
    }
    EXPECT_EQ(written, listed);
  }
  // Every quantity of every group, and no other.
  for (int g = 1; g <= kSaveptNumGroups; ++g) {
    SCOPED_TRACE(out.settings.savept(g).name);
    std::vector<std::string> names;
    for (const SaveptVar& v : out.settings.savept(g).vars) names.push_back(v.name);
    std::vector<std::string> got = given[g];
    std::sort(names.begin(), names.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, names);
  }
  // The current (0.5, -0.25) turned a quarter is (0.25, 0.5), its discharge h = 2 m times that;
  // the suspended load ctot fsus of wet cells; the bed-weighted mixing (0.02 + 0.06) / 2; depth
  // 2 m below the datum; wave height 2 m along (0.6, 0.8), turned.
  const std::map<std::string, std::vector<real>> expect = {
      {"eta", {0.1f, 0.1f}},          {"uv", {0.25f, 0.5f}},       {"flux", {0.5f, 1.0f}},
      {"totdep", {2.0f, 2.0f}},       {"susp_conc", {0.1f, 0.0f}}, {"trans", {-0.001f, 0.001f}},
      {"susp_epsv", {0.04f, 0.0f}},   {"susp_beta", {0.5f, 0.0f}}, {"salt", {30.0f, 30.0f}},
      {"height", {2.0f, 2.0f}},       {"hgt-vec", {-1.6f, 1.2f}},  {"depth", {2.0f, 2.0f}},
      {"morph", {-0.125f, -0.125f}},  {"period", {1.0f, 1.0f}},     {"diss", {1.0f, 1.0f}}};
  EXPECT_EQ(first.size(), expect.size());
  for (const auto& [var, v] : expect) {
    ASSERT_EQ(first.count(var), 1U) << var;
    ASSERT_EQ(first[var].at.size(), v.size());
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(first[var].at[k], v[k], 1e-6f) << var << " " << k;
  }
}

// The statistics families: together, group by group in table order, they give exactly the
// datasets the statistics file has always held, with their units, kinds, start values and
// restore rules.
struct StatDataset {
  int group;
  const char* name;
  const char* unit;
  bool vector;
  real start;
  bool keep, structured, restore;
};
constexpr real kBig = 1.0e20f;
constexpr StatDataset kStatDatasets[] = {
    {kStatFlow, "Water_Elevation_Max", "m", false, 0, false, false, true},
    {kStatFlow, "Water_Elevation_Min", "m", false, kBig, false, false, false},
    {kStatFlow, "Water_Elevation_Max_Time", "hrs", false, 0, true, false, false},
    {kStatFlow, "Water_Elevation_Min_Time", "hrs", false, 0, true, false, false},
    {kStatFlow, "Water_Elevation_Avg", "m", false, 0, false, false, false},
    {kStatFlow, "Hydroperiod", "none", false, 0, false, false, true},
    {kStatFlow, "Water_Elevation_Grad_Max_Mag", "none", false, 0, false, false, true},
    {kStatFlow, "Current_Velocity_Max", "m/s", true, 0, false, false, true},
    {kStatFlow, "Current_Velocity_Max_Mag", "m/s", false, 0, false, false, true},
    {kStatFlow, "Current_Velocity_Max_Time", "hrs", false, 0, true, false, false},
    {kStatFlow, "Current_Residual", "m/s", true, 0, false, false, true},
    {kStatFlow, "Current_Residual_Mag", "m/s", false, 0, false, false, true},
    {kStatFlow, "Flow_Curvature", "1/m", false, 0, false, false, false},
    {kStatFlow, "Cur_Grad_Max_Mag", "1/s", false, 0, false, false, true},
    {kStatFlow, "Grid_Qual_Smoothness", "none", false, 0, true, true, false},
    {kStatFlow, "Grid_Qual_Courant_X", "none", false, 0, false, true, false},
    {kStatFlow, "Grid_Qual_Courant_Y", "none", false, 0, false, true, false},
    {kStatFlow, "Grid_Qual_Froude_X", "none", false, 0, false, true, false},
    {kStatFlow, "Grid_Qual_Froude_Y", "none", false, 0, false, true, false},
    {kStatFlow, "Vx_Norm_Res_Avg", "none", false, 0, false, false, false},
    {kStatFlow, "Vy_Norm_Res_Avg", "none", false, 0, false, false, false},
    {kStatFlow, "Pres_Norm_Res_Avg", "none", false, 0, false, false, false},
    {kStatFlow, "Vx_Norm_Res_Max", "none", false, 0, false, false, false},
    {kStatFlow, "Vy_Norm_Res_Max", "none", false, 0, false, false, false},
    {kStatFlow, "Pres_Norm_Res_Max", "none", false, 0, false, false, false},
    {kStatFlow, "Courant_Max_X", "none", false, 0, false, true, false},
    {kStatFlow, "Courant_Max_Y", "none", false, 0, false, true, false},
    {kStatFlow, "Froude_Max_X", "none", false, 0, false, true, false},
    {kStatFlow, "Froude_Max_Y", "none", false, 0, false, true, false},
    {kStatFlow, "dudx_Max", "1/s", false, 0, false, false, false},
    {kStatFlow, "dudy_Max", "1/s", false, 0, false, false, false},
    {kStatFlow, "dvdx_Max", "1/s", false, 0, false, false, false},
    {kStatFlow, "dvdy_Max", "1/s", false, 0, false, false, false},
    {kStatSed, "Ones", "none", false, 0, true, false, false},
    {kStatSed, "Sed_Transp_Max", "kg/m/s", true, 0, false, false, true},
    {kStatSed, "Sed_Transp_Max_Mag", "kg/m/s", false, 0, false, false, false},
    {kStatSed, "Sed_Transp_Net", "kg/m/s", true, 0, false, false, true},
    {kStatSed, "Sed_Transp_Net_Mag", "kg/m/s", false, 0, false, false, true},
    {kStatSed, "Sed_Transp_Gross_Mag", "kg/m/s", false, 0, false, false, true},
    {kStatSed, "Conc_Norm_Res_Avg", "none", false, 0, false, false, false},
    {kStatSal, "Salinity_Max", "ppt", false, 0, false, false, false},
    {kStatSal, "Salinity_Min", "ppt", false, kBig, false, false, false},
    {kStatSal, "Salinity_Avg", "ppt", false, 0, false, false, false},
    {kStatSal, "Salinity_Norm_Res", "none", false, 0, false, false, false},
    {kStatWave, "Wave_Height_Max", "m", false, 0, false, false, false},
    {kStatWave, "Wave_Breaking_Max", "none", false, 0, false, false, false},
    {kStatWave, "Ursell_Max", "none", false, 0, false, false, false},
    {kStatWave, "Wave_Height_Mean", "m", false, 0, false, false, false},
    {kStatWave, "Wave_Height_Mean_Vec", "m", true, 0, false, false, false},
    {kStatWave, "Wave_Period_Mean", "sec", false, 0, false, false, false},
};

TEST_F(Catalog, StatisticsRowsListTheDatasetsOfTheFile) {
  std::size_t n = 0;
  for (int g = 0; g < kStatNumGroups; ++g)
    for (const OutStat& f : stat_table().families) {
      if (f.group != g) continue;
      EXPECT_NE(f.sample, nullptr) << f.what;
      for (const OutStatSet& d : f.sets) {
        ASSERT_LT(n, std::size(kStatDatasets)) << d.name;
        const StatDataset& e = kStatDatasets[n++];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.group, e.group);
        EXPECT_EQ(d.name, e.name);
        EXPECT_EQ(d.unit, e.unit);
        EXPECT_EQ(d.vector, e.vector);
        EXPECT_EQ(d.start, e.start);
        EXPECT_EQ(d.keep, e.keep);
        EXPECT_EQ(d.structured, e.structured);
        EXPECT_EQ(d.restore, e.restore);
      }
    }
  EXPECT_EQ(n, std::size(kStatDatasets));
}

// A family's sampling and end of period touch its own accumulators only: every other array
// (the y arrays of scalars left empty) keeps its values; a family of a group writes something.
TEST_F(Catalog, StatisticsRowsTouchOnlyTheirOwnAccumulators) {
  sediment(1, 1);
  waves();
  fill(sal.state.sal, 30.0f);
  flow.state.iwet.fill(1);
  flow.state.u.fill(0.5f);
  flow.state.v.fill(-0.25f);
  flow.work.uv.fill(0.559f);
  flow.state.eta.fill(0.1f);
  for (Array1<real>* r : {&flow.work.resu, &flow.work.resv, &flow.work.resp}) fill(*r, 0.5f);
  grid_nbr_weights_init();
  flow.state.iwet1.fill(1);
  der_init(flow.state.iwet, flow.state.iwet1, flow.settings.skew_corr);
  Array1<real> res(grid.ncellsD);
  res.fill(0.5f);
  StatInputs in;
  in.sed = {sed.work.qtx, sed.work.qty, res};
  in.sal = {sal.state.sal, res};
  const WaveFieldVars::Work& w = wavefl.work;
  in.wave = {w.whgt, w.wlen, w.wper, w.wunitx, w.wunity, w.wdiss};
  run.timehrs = 2.0f;
  run.dtime = 60.0f;
  const StatTable& t = stat_table();
  stats.state.acc.assign(2 * static_cast<std::size_t>(t.nsets), Array1<real>());
  for (std::size_t f = 0; f < t.families.size(); ++f)
    for (std::size_t k = 0; k < t.families[f].sets.size(); ++k)
      for (int c = 0; c < (t.families[f].sets[k].vector ? 2 : 1); ++c) {
        Array1<real>& a = stats.state.acc[2 * (static_cast<std::size_t>(t.first[f]) + k) + c];
        a.resize(grid.ncellsD);
        a.fill(-7.0f);  // below every sample, so that a maximum takes the sample
      }
  const std::vector<Array1<real>> before = stats.state.acc;
  for (std::size_t f = 0; f < t.families.size(); ++f) {
    SCOPED_TRACE(std::string(t.families[f].what));
    stats.state.acc = before;
    const OutStatAcc a = stat_acc(f);
    if (t.families[f].init) t.families[f].init(a);
    t.families[f].sample(in, a);
    if (t.families[f].finish) t.families[f].finish(a);
    const std::size_t lo = 2 * static_cast<std::size_t>(t.first[f]);
    const std::size_t hi = lo + 2 * t.families[f].sets.size();
    bool changed = false;
    for (std::size_t j = 0; j < before.size(); ++j) {
      const bool same = before[j].size() == stats.state.acc[j].size() &&
                        std::equal(before[j].begin(), before[j].end(), stats.state.acc[j].begin());
      if (j < lo || j >= hi) EXPECT_TRUE(same) << "array " << j;
      else changed = changed || !same;
    }
    EXPECT_TRUE(changed);
  }
}

// Only the salinity due: its dataset without a progress line.
TEST_F(Catalog, SalinityWithoutProgressLine) {
  fill(sal.state.sal, 30.0f);
  const std::string file = due(kOutSalt, "salt.h5");
  EXPECT_FALSE(write());
  EXPECT_EQ(tavtest::h5_units(file), (Units{{"Salinity", "ppt"}}));
  EXPECT_FALSE(tavtest::contains(con.text(), "WRITING GLOBAL OUTPUT"));
}

// A wind curve's wind is one vector, the same in every cell; its magnitude |(3, -4)| = 5.
TEST_F(Catalog, WindCurveFillsEveryCell) {
  met.settings.wind_curve_on = true;
  met.work.wind_velx = 3.0f;
  met.work.wind_vely = -4.0f;
  const std::string file = due(kOutMet, "met.h5");
  write();
  EXPECT_EQ(tavtest::h5_values(file, "/Simulation/Wind_Magnitude/Values"), std::vector<double>(6, 5.0));
  const std::vector<double> v = tavtest::h5_values(file, "/Simulation/Wind_Velocity/Values");
  ASSERT_EQ(v.size(), 12u);
  for (std::size_t j = 0; j < 12; j += 2) {
    EXPECT_EQ(v[j], 3.0);
    EXPECT_EQ(v[j + 1], -4.0);
  }
}

// Percentiles of a bed of two equal classes 0.1-0.2 mm and 0.2-0.4 mm, each log-uniform within
// its limits: D50 = 0.2 mm, D5 = 0.1 x 2^0.1 mm, D10 = 0.1 x 2^0.2 mm.
TEST_F(Catalog, PercentileDiameters) {
  sediment(2, 1);
  sed.work.pct_out = {true, true, false, false, false, false, false, false, false, false, false, false, false};
  const std::string file = due(kOutBedcomp, "bed.h5");
  write();
  for (const auto& [name, mm] : {std::pair{"D 5", 0.1 * std::pow(2.0, 0.1)}, std::pair{"D10", 0.1 * std::pow(2.0, 0.2)}}) {
    SCOPED_TRACE(name);
    const std::vector<double> v = tavtest::h5_values(file, std::string("\"/Simulation/") + name + "/Values\"");
    ASSERT_EQ(v.size(), 6u);
    for (double x : v) EXPECT_NEAR(x, mm, 1e-5);
  }
  Array1<real> d(grid.ncellsD);
  sed_percentile_diameter(50.0f, d);
  EXPECT_NEAR(d(1), 0.0002f, 1e-8f);
}

// Percent volume error of a cell whose depth rose from 1.9 to 2 m in a step without face flux:
// 0.1 m x 100 m^2 of 200 m^3 is 5 %; with rain of exactly 0.1 m in the step (0.6 m/h over
// 600 s, full ramp) the water is accounted for and the error is 0.
TEST_F(Catalog, VolumeErrorPercent) {
  struct Rain {
    bool on;
    double expected;
  };
  for (const Rain& r : {Rain{false, 5.0}, Rain{true, 0.0}}) {
    SCOPED_TRACE(r.on);
    flow.state.h1.fill(1.9f);
    run.flow_tlev = 1;
    run.ramp = 1.0f;
    flow_imp.settings.rain_evap_on = r.on;  // the rain the step applied
    flow_imp.settings.precip_rate = 0.6f;
    out.settings.volres_on = true;
    const std::string file = due(kOutWse, r.on ? "rain.h5" : "dry.h5");
    write();
    for (double x : tavtest::h5_values(file, "/Simulation/Vol_Per_Err/Values")) EXPECT_NEAR(x, r.expected, 1e-4);
  }
}

// The limiter's spacing ratios: with the second-order explicit scheme and a slope limiter at the
// start time, and not at a later output.
TEST_F(Catalog, LimiterRatiosAtTheStartOnly) {
  flow.settings.solution_scheme = kSchemeExplicit;
  flow.settings.explicit_order = 2;
  flow_dealloc();
  flow_alloc();
  der.limiter = 1;
  fill(der.rgx, 1.0f);
  fill(der.rgy, 1.0f);
  const std::string file = due(kOutWse, "wse.h5");
  write();
  run.timehrs = 1.0f;
  due(kOutWse, "wse.h5");
  write();
  const std::string rgx = tavtest::h5dump("-d /Simulation/rgx/Values", file);
  EXPECT_TRUE(tavtest::contains(rgx, "DATASPACE  SIMPLE { ( 1, 6 )")) << rgx;
  const std::string dhx = tavtest::h5dump("-d /Simulation/dhx/Values", file);
  EXPECT_TRUE(tavtest::contains(dhx, "DATASPACE  SIMPLE { ( 2, 6 )")) << dhx;
}

// Solid-body rotation u = -w y, v = w x about a point off a 5 x 5 grid: the streamlines are
// circles and the curvature at radius r is 1/r. The writer takes the gradients of the current it
// writes, not the flow's own gradient arrays (left stale here at zero); at the interior cells
// the gradient of the linear field is exact.
TEST_F(Catalog, StreamwiseCurvatureOfSolidBodyRotation) {
  const tavtest::CellIds id = tavtest::cart_rows({".....", ".....", ".....", ".....", "....."}, 10.0, -2.0);
  grid_nbr_weights_init();
  flow_dealloc();
  flow_alloc();
  flow.state.iwet.fill(1);
  flow.state.iwet1.fill(1);
  der_init(flow.state.iwet, flow.state.iwet1, flow.settings.skew_corr);
  for (Array1<real>* a : {&out.work.s1, &out.work.s2, &out.work.s3, &out.work.dux, &out.work.duy, &out.work.dvx,
                          &out.work.dvy})
    a->resize(grid.ncellsD);
  const double w = 0.01, xc = -15.0, yc = -5.0;
  FlowVars& f = flow;
  for (int i = 1; i <= grid.ncellsD; ++i) {
    const double x = grid.x(i) - xc, y = grid.y(i) - yc;
    f.state.u(i) = static_cast<real>(-w * y);
    f.state.v(i) = static_cast<real>(w * x);
    f.work.uv(i) = static_cast<real>(w * std::hypot(x, y));
  }
  std::vector<int> interior;
  for (std::size_t r = 1; r <= 3; ++r)
    for (std::size_t c = 1; c <= 3; ++c) interior.push_back(id[r][c]);
  auto expected = [&](int i) { return 1.0 / std::hypot(grid.x(i) - xc, grid.y(i) - yc); };
  out.settings.streamcurv_on = true;
  const std::string file = due(kOutVel, "vel.h5");
  write();
  const std::vector<double> k = tavtest::h5_values(file, "/Simulation/Streamwise_Curvature/Values");
  ASSERT_EQ(k.size(), static_cast<std::size_t>(grid.ncellsfull));
  for (int i : interior) EXPECT_NEAR(k[static_cast<std::size_t>(grid.idfull(i) - 1)], expected(i), 1e-5) << i;
  // The super file "curv" of the velocity group holds the same values.
  run.flow_path = dir.folder();
  run.out_label = "rot";
  const std::string prefix = dir.folder() + "rot";
  out_sup_init(prefix);
  due(kOutVel, "vel2.h5");
  bool progress = false;
  out_super_write(progress);
  const std::vector<std::string> lines = tavtest::split_lines(tavtest::read_file(prefix + "_curv.dat"));
  std::size_t ts = 0;
  while (ts < lines.size() && lines[ts].rfind("TS ", 0) != 0) ++ts;
  ASSERT_LT(ts + grid.ncellsfull, lines.size());
  for (int i : interior)
    EXPECT_NEAR(std::stod(lines[ts + static_cast<std::size_t>(grid.idfull(i))]), expected(i), 1e-5) << i;
  // The flow's own gradients are left as they were.
  for (int i = 1; i <= grid.ncellsD; ++i) EXPECT_EQ(f.work.duy(i), 0.0f) << i;
}

// On a mesh the datasets hold one value per mesh node.
TEST_F(Catalog, MeshStepsHoldOneValuePerNode) {
  tavtest::reset_module("grid");
  tavtest::Mesh m;
  m.nodes = {{0, 0, 2}, {10, 0, 2}, {20, 0, 2}, {0, 10, 2}, {10, 10, 2}, {20, 10, 2}};
  m.elements = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6, 5}};
  tavtest::read_grid_text(tavtest::kMesh, tavtest::mesh_text(m));
  grid_nbr_weights_init();
  flow_dealloc();
  flow_alloc();
  for (Array1<real>* a : {&out.work.s1, &out.work.s2, &out.work.s3}) a->resize(grid.ncellsD);
  for (int i = 1; i <= grid.ncells; ++i) flow.state.eta(i) = 0.5f;
  const std::string wse = due(kOutWse, "mesh_wse.h5");
  const std::string vel = due(kOutVel, "mesh_vel.h5");
  write();
  EXPECT_EQ(tavtest::h5_values(wse, "/Simulation/Water_Elevation/Values"), std::vector<double>(6, 0.5));
  const std::string v = tavtest::h5dump("-H -d /Simulation/Current_Velocity/Values", vel);
  EXPECT_TRUE(tavtest::contains(v, "DATASPACE  SIMPLE { ( 1, 6, 2 )")) << v;
}
