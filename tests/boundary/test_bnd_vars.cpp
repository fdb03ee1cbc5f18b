// The boundary store: defaults of new records, growth that keeps earlier records whole, the
// emptying of the store and the cell-string records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boundary/bnd_vars.hpp"
#include "support/module_reset.hpp"
#include "grid/grid_vars.hpp"

namespace {
using namespace tav;

// The store is global, so it is reset before each test; the counts and the positions from 1
// checked below rely on that.
class BndStore : public ::testing::Test {
 protected:
  void SetUp() override { tavtest::reset_modules(); }
};

TEST_F(BndStore, NewRecordsHoldTheirKindsDefaults) {
  const BndFluxRec& f = bnd_flux_grow();
  EXPECT_EQ(bnd.nflux, 1);
  // The grow call hands back the stored record itself, not a copy, so whatever a caller sets
  // through the reference is in the store.
  EXPECT_EQ(&f, &bnd.flux(1));
  EXPECT_EQ(f.bid, 0);
  EXPECT_EQ(f.flux_kind, 2);
  // Compared exactly, as a default is set from the same float literal with no arithmetic in
  // between.
  EXPECT_EQ(f.flux_conv, 0.667f);
  // -999 marks a value that no card has given; the tide angle and the parent's start day and
  // offset use it too.
  EXPECT_EQ(f.flux_dir, -999.0f);
  EXPECT_EQ(f.flux_value, 0.0f);
  EXPECT_EQ(f.flux_const, 0.0f);
  EXPECT_EQ(f.ts_start, 1);
  EXPECT_EQ(f.ts_order, 1);
  EXPECT_EQ(f.flux_units, 0);
  EXPECT_EQ(f.ts_smooth_iter + f.ts_smooth_width, 0);
  EXPECT_TRUE(f.str_file.empty() && f.str_path.empty() && f.data_file.empty() && f.data_path.empty());

  const BndTidalRec& t = bnd_tidal_grow();
  // The corrections are on from the start, so a record that must go without them has to switch
  // them off.
  EXPECT_TRUE(t.tide_astro);
  EXPECT_TRUE(t.wse_corr_on);
  EXPECT_EQ(t.tide_angle, -999.0f);
  EXPECT_EQ(t.tide_ncon, 0);
  EXPECT_EQ(t.tide_amp.size(), 0);
  EXPECT_TRUE(t.tide_station.empty());

  const BndMwsevelRec& m = bnd_mwsevel_grow();
  // Both series of this kind start at order 2, where the single flux series above starts at 1.
  EXPECT_EQ(m.ts_order, 2);
  EXPECT_EQ(m.vts_order, 2);
  EXPECT_EQ(m.ts_start, 1);
  EXPECT_EQ(m.vts_start, 1);

  EXPECT_EQ(bnd_nest_wse_grow().wse_order, 1);
  const BndNestWsevelRec& n = bnd_nest_wsevel_grow();
  EXPECT_EQ(n.wse_order + n.vel_order, 2);
  EXPECT_TRUE(n.wse_out_file.empty() && n.vel_out_file.empty());

  // The database projection of a new tidal-database record: local, metres, zone 0.
  const ProjRec& p = bnd_tdb_wsevel_grow().tdb_proj;
  EXPECT_EQ(p.hdatum, 2);
  EXPECT_EQ(p.hproj, 22);
  EXPECT_EQ(p.hzone, 0);
  EXPECT_EQ(p.hunits, 2);
  EXPECT_EQ(p.vdatum, 9);
  EXPECT_EQ(p.vunits, 2);

  const NestParentRec& par = nest_parent_grow();
  EXPECT_EQ(bnd.npar, 1);
  EXPECT_EQ(par.par_wse_order, 1);
  EXPECT_EQ(par.par_start_day, -999.0f);
  EXPECT_EQ(par.par_time_offset, -999.0f);
}

// For each kind: k appends, each record given its Boundary ID and an owned array before the next
// append. Afterwards the count is k, the records are in append order, every earlier record kept
// its array (and stayed where it was), and a tidal-database record's requested names stay
// readable.
TEST_F(BndStore, AppendsKeepEarlierRecordsWhole) {
  // Lets one loop drive record types that differ: both functions return the common base, and count
  // points at the live counter, so it is read after the appends and not when the table is built.
  struct Kind {
    const char* name;
    std::function<BndStringRec&()> grow;
    std::function<BndStringRec&(int)> rec;
    const int* count;
  };
  // The lambdas must spell out their reference return type. Without it they would return a copy
  // cut down to its own value, and the addresses compared below would mean nothing.
  const std::vector<Kind> kinds{
      {"flux", []() -> BndStringRec& { return bnd_flux_grow(); }, [](int i) -> BndStringRec& { return bnd.flux(i); },
       &bnd.nflux},
      {"tidal", []() -> BndStringRec& { return bnd_tidal_grow(); }, [](int i) -> BndStringRec& { return bnd.tidal(i); },
       &bnd.ntide},
      {"mwse", []() -> BndStringRec& { return bnd_mwse_grow(); }, [](int i) -> BndStringRec& { return bnd.mwse(i); },
       &bnd.nmwse},
      {"xshore", []() -> BndStringRec& { return bnd_xshore_grow(); },
       [](int i) -> BndStringRec& { return bnd.xshore(i); }, &bnd.nxshore},
      {"nest_wsevel", []() -> BndStringRec& { return bnd_nest_wsevel_grow(); },
       [](int i) -> BndStringRec& { return bnd.nest_wsevel(i); }, &bnd.nnestwsevel},
      {"tdb_wse", []() -> BndStringRec& { return bnd_tdb_wse_grow(); },
       [](int i) -> BndStringRec& { return bnd.tdb_wse(i); }, &bnd.ntdbwse},
  };
  // Enough appends that storage which moves its records as it grows would be caught by the address
  // check.
  constexpr int k = 40;
  for (const Kind& kind : kinds) {
    std::vector<const BndStringRec*> where;
    for (int i = 1; i <= k; ++i) {
      BndStringRec& r = kind.grow();
      EXPECT_EQ(&r, &kind.rec(i)) << kind.name;
      r.bid = i;
      r.cs_ncells = i;
      // The arrays differ in length as well as content, so a mix-up between records shows either
      // way. Entry j of record i is 100 i + j, for example 302 for i = 3, j = 2; with j at most 40
      // no two records share a value.
      r.cs_cells.resize(i);
      for (int j = 1; j <= i; ++j) r.cs_cells(j) = 100 * i + j;
      where.push_back(&r);
    }
    ASSERT_EQ(*kind.count, k) << kind.name;
    for (int i = 1; i <= k; ++i) {
      const BndStringRec& r = kind.rec(i);
      // References handed out earlier must still point at their records after all later appends.
      EXPECT_EQ(&r, where[i - 1]) << kind.name;
      EXPECT_EQ(r.bid, i) << kind.name;
      ASSERT_EQ(r.cs_cells.size(), i) << kind.name;
      for (int j = 1; j <= i; ++j) EXPECT_EQ(r.cs_cells(j), 100 * i + j) << kind.name;
    }
  }

  BndTdbWseRec& first = bnd.tdb_wse(1);
  first.tdb_nreq = 2;
  first.tdb_req.resize(2);
  first.tdb_req(1) = "M2";
  first.tdb_req(2) = "K1";
  // The store already holds 40 records of this kind. This append gives the new one a request array
  // of its own, which must leave the first record's names alone.
  bnd_tdb_wse_grow().tdb_req.resize(1);
  EXPECT_EQ(bnd.tdb_wse(1).tdb_req(1), "M2");
  EXPECT_EQ(bnd.tdb_wse(1).tdb_req(2), "K1");
}

TEST_F(BndStore, DefaultsEmptyTheStore) {
  bnd_flux_grow();
  bnd_nest_wse_grow();
  nest_parent_grow();
  // Settings, reading state, counts and arrays are all disturbed first, so the checks cannot pass
  // on values that were never changed.
  bnd.settings.vel_damping = 50.0f;
  bnd.work.tide_string_pending = true;
  bnd.nstr = 1;
  bnd.cellstring.resize(1);
  // This counter belongs to the grid module, yet emptying the boundary store has to clear it as
  // well.
  grid.nnodestr = 3;
  bnd_default();
  // Counts are not negative, so a sum of zero means that each of them is zero.
  EXPECT_EQ(bnd.nflux + bnd.nnestwse + bnd.npar + bnd.nstr + grid.nnodestr, 0);
  EXPECT_EQ(bnd.flux.size() + bnd.nest_wse.size() + bnd.nest_parent.size(), 0);
  EXPECT_EQ(bnd.settings.vel_damping, 0.0f);
  EXPECT_FALSE(bnd.work.tide_string_pending);
}

TEST_F(BndStore, CellStringsCopyTheirEntries) {
  // The caller sizes the array first and passes its own counter; each call moves the counter on by
  // one and fills that position.
  bnd.cellstring.resize(2);
  Array1<int> cells(3), faces(3);
  for (int j = 1; j <= 3; ++j) {
    cells(j) = 10 + j;
    faces(j) = j;
  }
  int counter = 0;
  bnd_add_cellstring(counter, kBndWse, 3, cells, faces);
  // A string without cells is allowed: it still takes a position and keeps its kind, with both
  // arrays empty.
  Array1<int> none;
  bnd_add_cellstring(counter, kBndTdbWsevel, 0, none, none);
  cells(1) = 0;  // the string holds its own copy
  EXPECT_EQ(counter, 2);
  const BndCellStringRec& s = bnd.cellstring(1);
  EXPECT_EQ(s.kind, 3);
  EXPECT_EQ(s.ncells, 3);
  EXPECT_EQ(s.cells(1), 11);
  EXPECT_EQ(s.cells(3), 13);
  EXPECT_EQ(s.faces(2), 2);
  EXPECT_EQ(bnd.cellstring(2).kind, 10);
  EXPECT_EQ(bnd.cellstring(2).cells.size() + bnd.cellstring(2).faces.size(), 0);
}

}  // namespace
