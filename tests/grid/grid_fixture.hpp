// Shared set-up of the grid tests: a fresh grid, run and output module in a temporary case
// folder, console capture, and small writers of Cartesian and telescoping grid files.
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
#include "support/testutil.hpp"

namespace gridtest {

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fresh diagnostics, still writing to the captured console.
    std::FILE* console = tav::diag.console;
    std::FILE* input = tav::diag.input;
    tav::diag = tav::DiagVars();
    tav::diag.console = console;
    tav::diag.input = input;
    tav::diag.file = dir.file("TAV_DIAG.txt");
    tav::run = tav::RunVars();
    tav::run.flow_path = dir.folder();
    tav::run.out_label = "case";
    tav::run.grid_file = dir.folder() + "case_grid.h5";
    tav::run.flow_name = dir.folder() + "case_mp.h5";
    tav::run.grid_tel_file = dir.folder() + "case.tel";
    reset_grid();
  }
  void TearDown() override {
    tav::diag_log_close();
    tav::grid = tav::GridVars();
  }
  static void reset_grid() {
    tav::grid = tav::GridVars();
    tav::grid_default();
    tav::out = tav::OutVars();
    tav::out_default();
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

// Text of a Cartesian grid file with uniform cells; depths in full-grid order (i fastest).
inline std::string cart_text(int ni, int nj, double dx, double dy, const std::vector<double>& depths,
                             const std::vector<int>& activity = {}, double angle = 0.0) {
  std::ostringstream s;
  s << "GRID_TYPE REGULAR\nGRID_VERSION 1.0\n";
  s << "GRID_ANGLE " << angle << " deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n";
  s << "GRID_NUMBER_CELLS_X " << ni << "\nGRID_NUMBER_CELLS_Y " << nj << "\n";
  s << "GRID_RESOLUTION_X " << dx << " m\nGRID_RESOLUTION_Y " << dy << " m\n";
  s << "GRID_DEPTHS_BEGIN\n";
  for (double d : depths) s << d << "\n";
  s << "GRID_DEPTHS_END\n";
  if (!activity.empty()) {
    s << "GRID_ACTIVITY_BEGIN\n";
    for (int a : activity) s << a << "\n";
    s << "GRID_ACTIVITY_END\n";
  }
  return s.str();
}

// One cell record of a telescoping file: centre, extents, eight neighbour slots, depth.
struct TelRec {
  double x, y, dx, dy;
  std::array<int, 8> slot;
  double depth;
};

inline std::string tel_text(const std::vector<TelRec>& cells) {
  std::ostringstream s;
  s << "Telescoping grid\n0.0 0.0 0.0 " << cells.size() << "\n";
  int n = 0;
  for (const TelRec& c : cells) {
    s << ++n << " " << c.x << " " << c.y << " " << c.dx << " " << c.dy;
    for (int v : c.slot) s << " " << v;
    s << " " << c.depth << "\n";
  }
  return s.str();
}

}  // namespace gridtest
