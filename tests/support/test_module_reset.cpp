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
