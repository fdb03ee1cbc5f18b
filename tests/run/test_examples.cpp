// Every example deck under examples/ runs to its end when started from another folder: the files
// its card file and wave simulation file name are found beside them, and the log and results are
// written there, not into the current folder. The decks are listed from the folder when the tests
// start, so that a new example is run without a change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testutil.hpp"

namespace {

namespace fs = std::filesystem;

struct ExampleDeck {
  std::string name;    // test name: the example folder and the control file's base name
  std::string folder;  // example folder under examples/
  std::string file;    // control file in it: a card file, or a simulation file where none is
};

std::string test_name(const std::string& text) {
  std::string n;
  for (char c : text) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

std::vector<ExampleDeck> example_decks() {
  std::vector<ExampleDeck> decks;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(TAV_SOURCE_DIR) / "examples", ec)) {
    if (!e.is_directory()) continue;
    std::vector<std::string> cards, sims;
    for (const fs::directory_entry& f : fs::directory_iterator(e.path())) {
      if (!f.is_regular_file()) continue;
      const std::string ext = f.path().extension().string();
      if (ext == ".tacards") cards.push_back(f.path().filename().string());
      if (ext == ".sim") sims.push_back(f.path().filename().string());
    }
    const std::string folder = e.path().filename().string();
    for (const std::string& file : cards.empty() ? sims : cards)
      decks.push_back({test_name(folder + "_" + fs::path(file).stem().string()), folder, file});
  }
  std::sort(decks.begin(), decks.end(), [](const ExampleDeck& a, const ExampleDeck& b) { return a.name < b.name; });
  return decks;
}

class Examples : public ::testing::TestWithParam<ExampleDeck> {};

// The deck is copied into a scratch folder and run from a sibling folder by a relative name, as a
// user runs `tav examples/basin/basin.tacards` from the repository.
TEST_P(Examples, RunFromAnotherFolder) {
  const ExampleDeck& d = GetParam();
  tavtest::TempDir dir;
  fs::copy(fs::path(TAV_SOURCE_DIR) / "examples" / d.folder, dir.path() / "deck", fs::copy_options::recursive);
  fs::create_directory(dir.path() / "elsewhere");
  const tavtest::RunResult r = tavtest::run_tav("../deck/" + d.file, (dir.path() / "elsewhere").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(tavtest::contains(r.output, "END OF SIMULATION")) << r.output;
  EXPECT_TRUE(fs::exists(dir.path() / "deck" / "TAV_DIAG.txt"));
  // The current folder holds only the console input the test runner left there and the report
  // files the model keeps under fixed names in the working folder (the structure discharges).
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path() / "elsewhere")) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == ".stdin" || name.starts_with("fort.")) << name << " written into the current folder";
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, Examples, ::testing::ValuesIn(example_decks()),
                         [](const ::testing::TestParamInfo<ExampleDeck>& info) { return info.param.name; });

}  // namespace
