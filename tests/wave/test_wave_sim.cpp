// The wave simulation file: grid placement, keyword lines, the folder rule and the name of the
// model data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wave/wave_fixture.hpp"
#include "wave/wave_sim.hpp"
#include "wave/wave_vars.hpp"

namespace {
using namespace tav;
using tavtest::TempDir;

class WaveSim : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::run.run_mode = tav::kRunWaveOnly;  // the wave model on its own
    wave.settings.wave_deg2rad = 0.017453292f;
  }
  void TearDown() override { tavtest::reset_modules(); }
  TempDir dir;
};

TEST_F(WaveSim, NamesMoveIntoTheFolderOfTheSimulationFile) {
  const WaveVars::Settings& s = wave.settings;
  const WaveGridVars::Settings& gset = wave_grid.settings;
  dir.write("bay.sim", "TAV-WAVE  1000.0 2000.0 30.0\nDEP   data/bay.dep\nSPEC  bay.eng\n");
  const std::string folder = dir.folder();
  wave_read_sim(dir.file("bay.sim"));
  EXPECT_EQ(s.wave_file_dep, folder + "bay.dep");
  EXPECT_EQ(s.wave_file_spec, folder + "bay.eng");
  EXPECT_EQ(s.wave_file_opts, folder + "options.std");
  EXPECT_EQ(s.wave_file_spec2, folder + "wave.spc");
  EXPECT_EQ(s.wave_xmdf_file, folder + "bay_out.h5");
  EXPECT_EQ(s.wave_file_setup, "setup.wav");
  EXPECT_EQ(gset.wave_x0, 1000.0f);
  EXPECT_EQ(gset.wave_y0, 2000.0f);
  EXPECT_NEAR(gset.wave_sin_az, 0.5f, 1e-6f);
  EXPECT_NEAR(gset.wave_cos_az, 0.8660254f, 1e-6f);
}

TEST_F(WaveSim, ModelNameKeywordsAndLastLine) {
  struct Case {
    std::string text;
    std::string spec, spec2, eta, xmdf;  // relative to the folder
  };
  const std::vector<Case> cases{
      // An unknown model name reads no keyword line; the model data file is named after nothing.
      {"XYZ       1 2 3\nSPEC  a.eng\n", "spec.in", "wave.spc", "eta.in", "_out.h5"},
      // "SPEC2" leaves the spectrum file; "SUR" names the water level; "XMDF" as the last line.
      {"KORVEN    1 2 3\nSPEC2 two.spc\nSURF  level.in\nXMDF  results.h5\n", "spec.in", "two.spc", "level.in",
       "results_out.h5"},
      // An earlier XMDF line does not name the model data file; an unknown keyword's name does.
      {"MILOT     1 2 3\nXMDF  results.h5\nFOO   other.x.y\n", "spec.in", "wave.spc", "eta.in", "other_out.h5"},
      // The later of two lines wins; a "\" is part of the name, not a folder separator.
      {"TAVX      1 2 3\nSPEC  a.eng\nSPEC  b\\c.eng\n", "b\\c.eng", "wave.spc", "eta.in", "b\\c_out.h5"},
  };
  for (const Case& c : cases) {
    SetUp();
    dir.write("c.sim", c.text);
    wave_read_sim(dir.file("c.sim"));
    const WaveVars::Settings& s = wave.settings;
    EXPECT_EQ(s.wave_file_spec, dir.folder() + c.spec) << c.text;
    EXPECT_EQ(s.wave_file_spec2, dir.folder() + c.spec2) << c.text;
    EXPECT_EQ(s.wave_file_eta, dir.folder() + c.eta) << c.text;
    EXPECT_EQ(s.wave_xmdf_file, dir.folder() + c.xmdf) << c.text;
  }
}

TEST_F(WaveSim, NoneAndShortHeadersKeepTheDefaults) {
  for (const std::string& text : {std::string(""), std::string("TAV-WAVE  1 2\nSPEC  a.eng\n")}) {
    SetUp();
    dir.write("d.sim", text);
    wave_read_sim(dir.file("d.sim"));
    EXPECT_EQ(wave.settings.wave_file_spec, "spec.in") << text;
    EXPECT_EQ(wave.settings.wave_xmdf_file, "tav-wave_out.h5") << text;
  }
  SetUp();
  wave_read_sim("none");
  EXPECT_EQ(wave.settings.wave_file_dep, "dep.in");
  EXPECT_EQ(wave.settings.wave_xmdf_file, "tav-wave_out.h5");
}

}  // namespace
