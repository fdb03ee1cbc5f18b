// Every module instance declared under src/ ("extern Type name;" in a header) has a row in the
// tests' module reset, so that a new module cannot be left out of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "sediment/sed_vars.hpp"
#include "support/module_reset.hpp"

TEST(ModuleReset, EveryModuleInstanceHasARow) {
  std::set<std::string> rows;
  for (const tavtest::ModuleReset& m : tavtest::module_resets()) {
    rows.insert(std::string(m.name));
    EXPECT_TRUE(m.reset != nullptr || !m.why.empty()) << m.name << " is kept without a reason";
  }
  const std::regex decl(R"(^extern\s+[A-Za-z_][A-Za-z0-9_:]*\s+([A-Za-z_][A-Za-z0-9_]*)\s*;)");
  int found = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(TAV_SOURCE_DIR) + "/src")) {
    if (e.path().extension() != ".hpp") continue;
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, decl)) continue;
      ++found;
      EXPECT_TRUE(rows.count(m[1].str())) << "module instance '" << m[1] << "' of " << e.path().string()
                                          << " has no row in tests/support/module_reset.cpp";
    }
  }
  EXPECT_GE(found, 15);
}

// No test resets a module by assigning it a fresh instance (flow = FlowVars()): the reset table
// is the one place that knows every module, so that a test cannot leave one of them out.
TEST(ModuleReset, NoTestAssignsAFreshModuleByHand) {
  std::string names;
  for (const tavtest::ModuleReset& m : tavtest::module_resets()) names += (names.empty() ? "" : "|") + std::string(m.name);
  const std::regex fresh(R"((^|[^A-Za-z0-9_.>])(tav::)?()" + names +
                         R"()\s*=\s*(tav::)?[A-Z][A-Za-z0-9_]*\s*(\(\s*\)|\{\s*\})\s*;)");
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(TAV_SOURCE_DIR) + "/tests")) {
    const std::string ext = e.path().extension().string();
    if ((ext != ".cpp" && ext != ".hpp") || e.path().filename() == "module_reset.cpp") continue;
    ++files;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      // Only lines with an assignment of an empty construction can match: skip the rest cheaply.
      if (line.find('=') == std::string::npos ||
          (line.find("()") == std::string::npos && line.find("{}") == std::string::npos))
        continue;
      if (std::regex_search(line, m, fresh))
        ADD_FAILURE() << e.path().string() << ":" << n << " resets module '" << m[3]
                      << "' by hand; call tavtest::reset_modules() or tavtest::reset_module(\"" << m[3] << "\")";
    }
  }
  EXPECT_GT(files, 100);
}

// No test keeps a reset of its own that walks a hand-picked list of modules by name: such a list
// leaves every module it does not name as an earlier test made it. A fixture resets every
// module; a test may reset by name a module it builds afresh.
TEST(ModuleReset, NoTestResetsAHandPickedListOfModules) {
  const std::regex list_reset(R"(for\s*\([^)]*:\s*\{\s*"[^}]*\}\s*\)\s*\{?\s*(tavtest::)?reset_module\()");
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(TAV_SOURCE_DIR) + "/tests")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp") continue;
    ++files;
    std::ifstream in(e.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("reset_module(") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(text, m, list_reset))
      ADD_FAILURE() << e.path().string() << " resets a list of modules by name: " << m.str()
                    << "\ncall tavtest::reset_modules()";
  }
  EXPECT_GT(files, 100);
}

// The reset leaves every module as the run set-up's defaults do, whatever an earlier test did:
// no row wipes what the defaults of an earlier row set in its module (the flow defaults set the
// solver's relaxation factors and the run's report interval), and the reset of one module keeps
// the others as they are.
TEST(ModuleReset, ResetGivesTheDefaultsOfTheRunSetUp) {
  using namespace tav;
  solv.relax.fill(0.0f);
  run.flow_prt_int = 7;
  bnd.work.grav = 1.0f;
  flow.settings.hdry = 3.0f;
  tavtest::reset_modules();
  EXPECT_EQ(solv.relax(1), 1.0f);  // the pressure correction unrelaxed
  for (int k = 2; k <= kSolvNumEq; ++k) EXPECT_EQ(solv.relax(k), 0.8f) << k;
  EXPECT_EQ(solv.status, 1);
  EXPECT_EQ(run.flow_prt_int, 20);
  EXPECT_EQ(bnd.work.grav, 9.81f);
  EXPECT_EQ(flow.settings.hdry, 0.05f);

  flow.settings.hdry = 3.0f;
  sed.settings.on = true;
  tavtest::reset_module("sed");
  EXPECT_FALSE(sed.settings.on);
  EXPECT_EQ(flow.settings.hdry, 3.0f);
  EXPECT_THROW(tavtest::reset_module("datafile"), std::invalid_argument);
  EXPECT_THROW(tavtest::reset_module("no_such_module"), std::invalid_argument);
}
