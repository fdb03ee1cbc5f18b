// Shared set-up of the grid tests: every module fresh, a temporary case folder, console
// capture, and the Cartesian and telescoping grid file writers of tests/support.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_vars.hpp"
#include "common/out_vars.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "support/module_reset.hpp"
#include "support/test_grid.hpp"
#include "support/testutil.hpp"

namespace gridtest {

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every module fresh, diagnostics still writing to the captured console.
    tavtest::reset_modules();
    tav::diag.file = dir.file("TAV_DIAG.txt");
    tav::run.flow_path = dir.folder();
    tav::run.out_label = "case";
    tav::run.grid_file = dir.folder() + "case_grid.h5";
    tav::run.flow_name = dir.folder() + "case_mp.h5";
    tav::run.grid_tel_file = dir.folder() + "case.tel";
    reset_grid();
  }
  void TearDown() override { tav::diag_log_close(); }
  // The grid and output modules afresh, their defaults taking the file names set above.
  static void reset_grid() {
    tavtest::reset_module("grid");
    tavtest::reset_module("out");
  }
  // Runs fn, which must stop with a fatal error; returns what it wrote to the console.
  template <class F>
  std::string fatal_text(F fn) {
    std::size_t before = con.text().size();
    EXPECT_THROW(fn(), tav::FatalError);
    return con.text().substr(before);
  }
  // Offers every card line of the text to the grid card reader, as the card loop does.
  static std::vector<bool> offer_cards(tav::CardFile& cf, const std::string& text) {
    cf.open_text(text, "case.tacards");
    std::vector<bool> found;
    std::string line;
    while (cf.read_line(line)) {
      tav::ListReader r(line);
      std::string card;
      r.text(card, 37);
      if (card.empty()) continue;
      bool f = false;
      tav::grid_cards(cf, card, f);
      if (!f) tav::out_cards(cf, card, f);
      found.push_back(f);
    }
    return found;
  }
  std::string log() { return tavtest::read_file(tav::diag.file); }

  tavtest::TempDir dir;
  tavtest::Console con;
};

// The grid file writers of the one test-grid builder.
using tavtest::cart_text;
using tavtest::tel_text;
using tavtest::TelRec;

}  // namespace gridtest
