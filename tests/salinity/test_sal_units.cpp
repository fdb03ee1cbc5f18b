// Salinity pieces worked out by hand: the cards and the SALINITY_BOUNDARY block, the boundary
// curves in time, the order of the boundary records, the grid-frame rotation of scatter points
// and the kernels of the transport step (ramped inflow, dry cells, walls, statistics line).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_card_deck.hpp"
#include "flow/flow_vars.hpp"
#include "salinity/sal_bnd.hpp"
#include "salinity/sal_cards.hpp"
#include "salinity/sal_init.hpp"
#include "salinity/sal_step.hpp"
#include "salinity/sal_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace {

using namespace tav;
using tavtest::contains;

class SalUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    run.flow_path = dir.folder();
  }
  void TearDown() override { tavtest::reset_modules(); }
  // The console text of a call that must stop the run.
  std::string fatal(const std::function<void()>& f) {
    tavtest::Console con;
    EXPECT_THROW(f(), FatalError);
    return con.text();
  }
  tavtest::TempDir dir;
};

// WATER_SALINITY sets the initial and the water-property salinity; SALINITY_IC only the initial
// one and the constant kind; the last card wins.
TEST_F(SalUnits, CardsSetTheSettings) {
  flowtest::read_cards("CALC_SALINITY ON\nWATER_SALINITY 30\nSALINITY_IC 20\nSALINITY_SCHMIDT_NUMBER 0.7\n"
                       "SALINITY_MAX_ITER 12\nSALT_OUT_TIMES_LIST 3\n",
                       sal_cards);
  EXPECT_TRUE(sal.settings.on);
  EXPECT_FLOAT_EQ(sal.settings.ic, 20.0f);
  EXPECT_FLOAT_EQ(flow.settings.salw, 30.0f);
  EXPECT_FLOAT_EQ(sal.settings.schmidt, 0.7f);
  EXPECT_EQ(sal.settings.maxit, 12);
  EXPECT_EQ(out.work.group(kOutSalt).list_id, 3);
  flowtest::read_cards("SALINITY_IC_ASCII pts.txt\nWATER_SALINITY 25 ppt\n", sal_cards);
  EXPECT_EQ(sal.settings.ic_kind, 3);  // WATER_SALINITY leaves the kind
  EXPECT_FLOAT_EQ(sal.settings.ic, 25.0f);
  EXPECT_EQ(sal.settings.ic_file, dir.folder() + "pts.txt");
  // A card that only begins with a salinity card name is not one.
  CardFile cf;
  cf.open_text("SALINITY_ICX 3\n");
  std::string line;
  cf.read_line(line);
  bool found = true;
  sal_cards(cf, "SALINITY_ICX", found);
  EXPECT_FALSE(found);
}

// A block of three lines is read whole; one whose end stands on the eleventh line stops after
// ten, comment lines counted, and leaves the end line to the card loop. SALINITY_CELLSTRING
// counts a boundary without a record, and a later block still appends exactly one record.
TEST_F(SalUnits, BoundaryBlocksAndCellstrings) {
  CardFile cf;
  std::string lines = "SALINITY_CELLSTRING name cs1\nSALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT 12.5\nOTHER 1\n"
                      "SALINITY_BOUNDARY_END\nSALINITY_BOUNDARY_BEGIN\n! note\n";
  for (int k = 0; k < 9; ++k) lines += "FILLER\n";
  lines += "END\nNEXT_CARD\n";
  cf.open_text(lines, "t.tacards");
  std::string line, name;
  std::vector<std::string> seen;
  while (cf.read_line(line)) {
    ListReader rd(line);
    rd(name, 37);
    bool found = false;
    sal_cards(cf, name, found);
    if (!found) seen.push_back(name);
  }
  EXPECT_EQ(sal.work.nbnd, 3);
  ASSERT_EQ(sal.work.bnd.size(), 2u);
  EXPECT_FLOAT_EQ(sal.work.bnd[0].salbnd, 12.5f);
  EXPECT_EQ(sal.settings.cellstrings, std::vector<std::string>{"cs1"});
  EXPECT_EQ(seen, (std::vector<std::string>{"END", "NEXT_CARD"}));
}

// Unreadable values stop the run naming the card line.
TEST_F(SalUnits, BadCardValuesStop) {
  struct Case {
    const char* text;
    const char* card;
    const char* line;
  } const cases[] = {
      {"SALINITY_SCHMIDT_NUMBER abc\n", "SALINITY_SCHMIDT_NUMBER", "Line 1"},
      {"SALINITY_SCHMIDT_NUMBER 0\n", "SALINITY_SCHMIDT_NUMBER", "Line 1"},
      {"! c\nSALINITY_MAX_ITERATIONS 2.5\n", "SALINITY_MAX_ITERATIONS", "Line 2"},
      {"SALT_OUT_TIMES_LIST x\n", "SALT_OUT_TIMES_LIST", "Line 1"},
      {"SALT_OUT_TIMES_LIST 7\n", "SALT_OUT_TIMES_LIST", "Line 1"},
      {"SALINITY_IC_ASCII\n", "SALINITY_IC_ASCII", "Line 1"},
      {"SALINITY_CELLSTRING one\n", "SALINITY_CELLSTRING", "Line 1"},
      {"SALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT high\n", "SALINITY_CONSTANT", "Line 2"},
      // The card file ends inside the block.
      {"! c\nSALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT 30\n",
       "Block without its end card: SALINITY_BOUNDARY_BEGIN\n  The card file ends before SALINITY_BOUNDARY_END", "Line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = fatal([&] { flowtest::read_cards(c.text, sal_cards); });
    EXPECT_TRUE(contains(text, "ERROR: ")) << text;
    EXPECT_TRUE(contains(text, c.card)) << text;
    EXPECT_TRUE(contains(text, c.line)) << text;
  }
}

// Salinities outside fresh water to salt alone, a Schmidt number that is not positive and an
// iteration count below one or above a thousand (with no bound, three times the count of the
// scatter-set smoothing would not fit an integer) stop the run naming the card, the value, the
// range and the line.
TEST_F(SalUnits, ValuesOutsideTheirRangeStop) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } const cases[] = {
      {"WATER_SALINITY -5", {"  -5.0000E+00 ppt", "  WATER_SALINITY must be from 0 to 1000 ppt"}},
      {"SALINITY_IC 2000", {"  2.0000E+03 ppt", "  SALINITY_IC must be from 0 to 1000 ppt"}},
      {"SALINITY_IC_CONSTANT -0.1", {"  -1.0000E-01 ppt", "  SALINITY_IC_CONSTANT must be from 0 to 1000 ppt"}},
      {"SALINITY_SCHMIDT_NUMBER -1", {"  -1.0000E+00", "  SALINITY_SCHMIDT_NUMBER must be above 0"}},
      {"SALINITY_MAX_ITER 0", {"  0.0000E+00", "  SALINITY_MAX_ITER must be from 1 to 1000"}},
      {"SALINITY_MAX_ITERATIONS 2147483647", {"  2.1475E+09", "  SALINITY_MAX_ITERATIONS must be from 1 to 1000"}},
      {"SALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT -3\nEND",
       {"  -3.0000E+00 ppt", "  SALINITY_CONSTANT must be from 0 to 1000 ppt"}},
  };
  for (const Case& c : cases) {
    tavtest::reset_modules();
    flowtest::expect_range_stop(std::string("! salt\n") + c.text + "\n", sal_cards, c.lines);
  }
}

// The summary lines of each initial-condition kind.
TEST_F(SalUnits, SummaryLines) {
  EXPECT_EQ(sal_print_lines(), std::vector<std::string>{"Salinity Transport:             OFF"});
  sal.settings.on = true;
  sal.settings.ic = 20.0f;
  EXPECT_EQ(sal_print_lines(), (std::vector<std::string>{"Salinity Transport:             ON",
                                                         "  Initial Salinity:      " + std::string(7, ' ') + "20.000",
                                                         "  Salinity Max Iterations:       30"}));
  sal.settings.ic_kind = 2;
  sal.settings.ic_dset_file = "ic.h5";
  sal.settings.ic_dset_path = "Datasets/Salinity";
  const std::vector<std::string> l = sal_print_lines();
  EXPECT_EQ(l[1], "  Initial Condition File:       ic.h5");
  EXPECT_EQ(l[2], "  Initial Condition Dataset:    Datasets/Salinity");
  sal.settings.ic_kind = 3;
  sal.settings.ic_file = "pts.txt";
  EXPECT_EQ(sal_print_lines()[1], "  Initial Condition Scatter:    pts.txt");
}

SalBndRec curve(std::vector<real> t, std::vector<real> s) {
  SalBndRec r;
  r.ntimes = static_cast<int>(t.size());
  r.times = Array1<real>(r.ntimes);
  r.salts = Array1<real>(r.ntimes);
  for (int i = 1; i <= r.ntimes; ++i) {
    r.times(i) = t[static_cast<std::size_t>(i - 1)];
    r.salts(i) = s[static_cast<std::size_t>(i - 1)];
  }
  return r;
}

// 30, 32, 36 ppt at 0, 1, 2 h: 31 at 0.5 h, 32 at 1 h (the interval advances), 34 at 1.5 h,
// 36 held after the end; the interval never moves back (a repeated earlier time extrapolates the
// later interval); extrapolated before the first point.
// One point holds its value; two points at one time do not divide.
TEST_F(SalUnits, BoundaryCurveInTime) {
  SalBndRec r = curve({0, 1, 2}, {30, 32, 36});
  struct Step {
    real t, want;
    int itime;
  } const steps[] = {{0.5f, 31, 1}, {1.0f, 32, 2}, {1.5f, 34, 2}, {0.5f, 30, 2}, {2.0f, 36, 3}, {5.0f, 36, 3}};
  for (const Step& s : steps) {
    sal_bnd_value(r, s.t);
    EXPECT_NEAR(r.salbnd, s.want, 1e-5f) << s.t;
    EXPECT_EQ(r.itime, s.itime) << s.t;
  }
  SalBndRec e = curve({1, 2}, {30, 32});
  sal_bnd_value(e, 0.0f);
  EXPECT_NEAR(e.salbnd, 28.0f, 1e-5f);
  SalBndRec one = curve({1}, {17});
  sal_bnd_value(one, 3.0f);
  EXPECT_FLOAT_EQ(one.salbnd, 17.0f);
  SalBndRec same = curve({1, 1, 2}, {10, 20, 30});
  sal_bnd_value(same, 0.5f);
  EXPECT_TRUE(std::isfinite(same.salbnd));
  sal_bnd_value(same, 1.5f);
  EXPECT_FLOAT_EQ(same.salbnd, 25.0f);
  SalBndRec none;
  none.salbnd = 4.0f;
  sal_bnd_value(none, 1.0f);
  EXPECT_FLOAT_EQ(none.salbnd, 4.0f);
}

// A boundary group with cells and a salinity curve.
void curve_group(xid fid, const std::string& path, const std::vector<float>& times, const std::vector<float>& s) {
  xid g = -1;
  ASSERT_GE(group_create_generic(fid, path, g), 0);
  const std::vector<std::int32_t> cells{1};
  ASSERT_GE(prop_write_int(g, "Cells", 1, cells, -1), 0);
  if (!times.empty()) {
    ASSERT_GE(prop_write_float(g, "Sal_Times", static_cast<int>(times.size()), times, -1), 0);
  }
  if (!s.empty()) {
    ASSERT_GE(prop_write_float(g, "Salinity", static_cast<int>(s.size()), s, -1), 0);
  }
  group_close(g);
}

// Records follow the kinds' order (flux before tidal) whatever order the boundaries were read
// in; a group without "Sal_Times", or curves of unequal length, stop naming file and group.
TEST_F(SalUnits, RecordsFollowTheBoundaryKinds) {
  const std::string f = dir.file("bc.h5");
  {
    xid fid = -1;
    ASSERT_GE(datafile_create(f, true, fid), 0);
    curve_group(fid, "BC/Tide", {0, 1}, {20, 20});
    curve_group(fid, "BC/River", {0, 1, 2}, {1, 1, 1});
    curve_group(fid, "BC/Bare", {}, {});
    curve_group(fid, "BC/Short", {0, 1}, {5});
    datafile_close(fid);
  }
  Array1<int> one(1);
  one(1) = 1;
  auto set = [&](BndStringRec& r, const char* path) {
    r.str_file = f;
    r.str_path = path;
    r.cs_ncells = 1;
    r.cs_cells = one;
    r.cs_faces = one;
  };
  set(bnd_tidal_grow(), "BC/Tide");
  set(bnd_flux_grow(), "BC/River");
  sal_bnd_init();
  ASSERT_EQ(sal.work.nbnd, 2);
  EXPECT_EQ(sal.work.bnd[0].ntimes, 3);
  EXPECT_EQ(sal.work.bnd[1].ntimes, 2);
  EXPECT_FLOAT_EQ(sal.work.bnd[1].salts(2), 20.0f);

  set(bnd.flux(1), "BC/Bare");
  std::string text = fatal([] { sal_bnd_init(); });
  EXPECT_TRUE(contains(text, "ERROR: Salinity must be specified at multi-wse boundary conditions")) << text;
  EXPECT_TRUE(contains(text, "  File: " + f)) << text;
  EXPECT_TRUE(contains(text, "  Path: BC/Bare")) << text;
  set(bnd.flux(1), "BC/Short");
  text = fatal([] { sal_bnd_init(); });
  EXPECT_TRUE(contains(text, "\"Sal_Times\" has 2 values, \"Salinity\" 1")) << text;
  EXPECT_TRUE(contains(text, "  Path: BC/Short")) << text;
}

// A stored grid angle of 90 degrees turns a point 10 m north of the origin onto the local x axis.
TEST_F(SalUnits, ScatterPointsTurnIntoTheGridFrame) {
  real x = 0, y = 0;
  sal_ic_local(1000.0, 2010.0, 90.0, 1000.0, 2000.0, x, y);
  EXPECT_NEAR(x, 10.0f, 1e-4f);
  EXPECT_NEAR(y, 0.0f, 1e-4f);
  sal_ic_local(1005.0, 2000.0, 0.0, 1000.0, 2000.0, x, y);
  EXPECT_NEAR(x, 5.0f, 1e-6f);
  EXPECT_NEAR(y, 0.0f, 1e-6f);
}

// A row of three active cells 1 | 2 | 3, each with ghosts 4.. beyond its open faces (faces
// 1 N, 2 E, 3 S, 4 W).
struct Row3 {
  Array1<int> ncface = Array1<int>(5);
  Array2<int> c2c = Array2<int>(4, 12);
  Array2<real> dsxy = Array2<real>(4, 12);
  Array1<real> area = Array1<real>(12);
  Row3() {
    ncface.fill(4);
    dsxy.fill(1.0f);
    area.fill(100.0f);
    int g = 3;
    for (int i = 1; i <= 3; ++i) {
      c2c(1, i) = ++g;
      c2c(3, i) = ++g;
      c2c(2, i) = i < 3 ? i + 1 : ++g;
      c2c(4, i) = i > 1 ? i - 1 : ++g;
    }
  }
  SalMesh mesh() const { return {3, ncface, c2c, dsxy, area}; }
};

// Solution of cell p from the assembled coefficients: (sum acoef s(nb) + aux) / (sum acoef - sp).
real cell_value(const Row3& m, int p, const Array2<real>& acoef, const Array1<real>& aux, const Array1<real>& sp,
                const Array1<real>& s) {
  real num = aux(p), den = -sp(p);
  for (int k = 1; k <= 4; ++k) {
    num += acoef(k, p) * s(m.c2c(k, p));
    den += acoef(k, p);
  }
  return num / den;
}

// A dry cell between wet cells of 10 and 20 ppt takes 15 ppt; between dry cells the
// dsxy-weighted mean; wet cells do not exchange with it; no face leads to a ghost.
TEST_F(SalUnits, DryCellTakesTheMeanOfItsWetNeighbours) {
  Row3 m;
  Array1<int> iwet(12);
  iwet.fill(1);
  iwet(2) = 0;
  Array1<real> s(12), aux(12), sp(12);
  s.fill(0.0f);
  s(1) = 10.0f;
  s(3) = 20.0f;
  s(2) = 3.0f;
  aux.fill(7.0f);
  sp.fill(-2.0f);
  Array2<real> acoef(4, 12);
  acoef.fill(5.0f);
  sal_wetdry_terms(m.mesh(), iwet, s, aux, sp, acoef);
  sal_close_walls(m.mesh(), acoef);
  EXPECT_FLOAT_EQ(cell_value(m, 2, acoef, aux, sp, s), 15.0f);
  EXPECT_FLOAT_EQ(acoef(2, 1), 0.0f);  // the wet cell towards the dry one
  for (int p = 1; p <= 3; ++p)
    for (int k = 1; k <= 4; ++k)
      if (m.c2c(k, p) > 3) {
        EXPECT_FLOAT_EQ(acoef(k, p), 0.0f);
      }
  // All dry: the dsxy-weighted mean of the active neighbours.
  iwet.fill(0);
  m.dsxy(2, 2) = 3.0f;
  sal_wetdry_terms(m.mesh(), iwet, s, aux, sp, acoef);
  sal_close_walls(m.mesh(), acoef);
  EXPECT_FLOAT_EQ(cell_value(m, 2, acoef, aux, sp, s), (3.0f * 20.0f + 10.0f) / 4.0f);
  // A dry cell whose neighbours are all ghosts keeps its salinity.
  Row3 lone;
  lone.ncface(1) = 4;
  for (int k = 1; k <= 4; ++k) lone.c2c(k, 1) = 4 + k;
  SalMesh one = lone.mesh();
  one.ncells = 1;
  sal_wetdry_terms(one, iwet, s, aux, sp, acoef);
  EXPECT_FLOAT_EQ(cell_value(lone, 1, acoef, aux, sp, s), 10.0f);
}

// Inflow at ramp 0.5: the ghost holds the mean of the boundary salinity and the cell's starting
// salinity, and the face moves into source and diagonal; outflow: the ghost holds the cell's own.
TEST_F(SalUnits, RampedInflowAtABoundaryFace) {
  Row3 m;
  SalBndRec r;
  r.ncell = 2;
  r.cells = Array1<int>(2);
  r.faces = Array1<int>(2);
  r.cells(1) = 1;
  r.faces(1) = 4;  // west face of cell 1
  r.cells(2) = 3;
  r.faces(2) = 2;  // east face of cell 3
  r.salbnd = 30.0f;
  r.salref = Array1<real>(2);
  r.salref(1) = 10.0f;
  r.salref(2) = 10.0f;
  Array2<real> flux(4, 12), acoef(4, 12);
  flux.fill(0.0f);
  flux(4, 1) = -2.0f;
  flux(2, 3) = 2.0f;
  acoef.fill(2.0f);
  Array1<real> s(12), aux(12), sp(12);
  s.fill(12.0f);
  s(3) = 14.0f;
  aux.fill(0.0f);
  sp.fill(0.0f);
  sal_bnd_faces({r}, 0.5f, m.c2c, flux, s, aux, sp, acoef);
  EXPECT_FLOAT_EQ(s(m.c2c(4, 1)), 20.0f);
  EXPECT_FLOAT_EQ(aux(1), 40.0f);
  EXPECT_FLOAT_EQ(sp(1), -2.0f);
  EXPECT_FLOAT_EQ(acoef(4, 1), 0.0f);
  EXPECT_FLOAT_EQ(s(m.c2c(2, 3)), 14.0f);
  EXPECT_FLOAT_EQ(aux(3), 0.0f);
  EXPECT_FLOAT_EQ(acoef(2, 3), 0.0f);
}

// Time terms: two-level A h1 / dt; three-level with the weights of levels 1 and 2.
TEST_F(SalUnits, TimeTerms) {
  Array1<real> area(1), h1(1), h2(1), s1(1), s2(1), sp(1), aux(1);
  area(1) = 100.0f;
  h1(1) = 2.0f;
  h2(1) = 1.0f;
  s1(1) = 10.0f;
  s2(1) = 4.0f;
  sal_time_terms(1, false, 10.0f, 1.5f, 0.25f, area, h1, h2, s1, s2, sp, aux);
  EXPECT_FLOAT_EQ(sp(1), -20.0f);
  EXPECT_FLOAT_EQ(aux(1), 200.0f);
  sal_time_terms(1, true, 10.0f, 1.5f, 0.25f, area, h1, h2, s1, s2, sp, aux);
  EXPECT_FLOAT_EQ(sp(1), (0.25f - 3.0f) * 10.0f);
  EXPECT_FLOAT_EQ(aux(1), (30.0f - 1.0f) * 10.0f);
}

// Iteration and statistics lines; without a wet cell the extremes overflow their fields.
TEST_F(SalUnits, StepLines) {
  EXPECT_EQ(sal_iter_line(3, 1.5e-6f), "             3    0.1500E-05");
  Array1<int> iwet(3), id(3);
  Array1<real> s(3);
  for (int i = 1; i <= 3; ++i) {
    iwet(i) = 1;
    id(i) = 10 * i;
    s(i) = 35.0f;
  }
  EXPECT_EQ(sal_stats_line(3, iwet, s, id), "   salavg=35.000, salmax(    10)=35.000, salmin(    10)=35.000");
  s(2) = 36.0f;
  s(3) = 30.0f;
  EXPECT_EQ(sal_stats_line(3, iwet, s, id), "   salavg=33.667, salmax(    20)=36.000, salmin(    30)=30.000");
  iwet.fill(0);
  EXPECT_EQ(sal_stats_line(3, iwet, s, id), "   salavg= 0.000, salmax(    10)=******, salmin(    10)=******");
}

}  // namespace
