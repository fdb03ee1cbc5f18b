// Every module instance declared under src/ ("extern Type name;" in a header) has a row in the
// tests' module reset, so that a new module cannot be left out of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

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
      if (std::regex_search(line, m, fresh))
        ADD_FAILURE() << e.path().string() << ":" << n << " resets module '" << m[3]
                      << "' by hand; call tavtest::reset_modules() or tavtest::reset_module(\"" << m[3] << "\")";
    }
  }
  EXPECT_GT(files, 100);
}
