/*
 * Keeps the one store of open-boundary data: empties it, appends records to it, files cell strings
 * in it and gathers the grid arrays the boundaries use. Records come in through the grow
 * functions, so bnd_default has to run before them. Cell strings follow once the caller has sized
 * their array.
 */
#include "boundary/bnd_flow_fields.hpp"
#include "boundary/bnd_vars.hpp"

#include <algorithm>

#include "boundary/bnd_cards.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

BndMesh bnd_mesh() {
  const GridVars& g = grid;
  BndMesh m;
  m.ncells = g.ncells;
  m.poly = g.ncellpoly != 0;
  m.ncface = g.ncface;
  m.cell2cell = g.cell2cell;
  m.geom_idir = g.geom_idir;
  m.geom_kback = g.geom_kback;
  m.geom_oppface = g.geom_oppface;
  m.ds = g.ds;
  m.dsxy = g.dsxy;
  m.fnx = g.fnx;
  m.fny = g.fny;
  m.rx = g.rx;
  m.ry = g.ry;
  m.x = g.x;
  m.y = g.y;
  m.dx = g.dx;
  m.dy = g.dy;
  m.areap = g.areap;
  m.zb = g.state.zb;
  return m;
}

BndVars bnd;

void bnd_default() {
  BndVars& b = bnd;
  bnd_card_defaults();
  b.work.tide_string_pending = false;
  b.work.tide_const_pending = false;
  b.work.par_params_file.clear();
  b.work.par_ctl_folder.clear();
  b.work.grav = 9.81f;
  b.work.start_day = 0.0;
  b.work.end_hrs = 1.0e30;
  // Clearing destroys the records, so references handed out earlier by the grow functions end
  // here.
  b.flux.clear();
  b.tidal.clear();
  b.wse.clear();
  b.mwse.clear();
  b.mwsevel.clear();
  b.xshore.clear();
  b.nest_wse.clear();
  b.nest_wsevel.clear();
  b.tdb_wse.clear();
  b.tdb_wsevel.clear();
  b.nest_parent.clear();
  b.nflux = b.ntide = b.nwse = b.nmwse = b.nmwsevel = b.nxshore = 0;
  b.nnestwse = b.nnestwsevel = b.ntdbwse = b.ntdbwsevel = 0;
  b.npar = 0;
  b.nstr = 0;
  b.cellstring.clear();
  b.ncell = 0;
  b.icell.clear();
  b.kface.clear();
  // Count and list go together: bnd_read_cellstring checks a Boundary ID against the count before
  // it indexes the list.
  grid.nnodestr = 0;
  grid.nodestr.clear();
}

namespace {

// Appends a record with the start values and defaults of its type (the member initialisers)
// and raises the kind's count, which always equals the number of records.
template <class Rec>
Rec& grow(BndRecords<Rec>& recs, int& count) {
  // The reference outlives later appends because the deque never moves its elements when one is
  // added at the end.
  Rec& r = recs.append();
  // Taken from the size, not incremented, so the count is right even after an erase: 3 records
  // less 1, plus this one, gives 3.
  count = recs.size();
  return r;
}

}  // namespace

BndFluxRec& bnd_flux_grow() { return grow(bnd.flux, bnd.nflux); }
BndTidalRec& bnd_tidal_grow() { return grow(bnd.tidal, bnd.ntide); }
BndWseRec& bnd_wse_grow() { return grow(bnd.wse, bnd.nwse); }
BndMwseRec& bnd_mwse_grow() { return grow(bnd.mwse, bnd.nmwse); }
BndMwsevelRec& bnd_mwsevel_grow() { return grow(bnd.mwsevel, bnd.nmwsevel); }
BndXshoreRec& bnd_xshore_grow() { return grow(bnd.xshore, bnd.nxshore); }
BndNestWseRec& bnd_nest_wse_grow() { return grow(bnd.nest_wse, bnd.nnestwse); }
BndNestWsevelRec& bnd_nest_wsevel_grow() { return grow(bnd.nest_wsevel, bnd.nnestwsevel); }
BndTdbWseRec& bnd_tdb_wse_grow() { return grow(bnd.tdb_wse, bnd.ntdbwse); }
BndTdbWsevelRec& bnd_tdb_wsevel_grow() { return grow(bnd.tdb_wsevel, bnd.ntdbwsevel); }
NestParentRec& nest_parent_grow() { return grow(bnd.nest_parent, bnd.npar); }

void bnd_add_cellstring(int& counter, int kind, int n, View1<const int> cells, View1<const int> faces) {
  // Raised first because strings are numbered from 1: a counter of 0 fills string 1.
  ++counter;
  BndCellStringRec& cs = bnd.cellstring(counter);
  cs.kind = kind;
  cs.ncells = n;
  // A negative n leaves both arrays empty and skips the loop.
  const int m = std::max(n, 0);
  cs.cells.resize(m);
  cs.faces.resize(m);
  for (int j = 1; j <= m; ++j) {
    cs.cells(j) = cells(j);
    cs.faces(j) = faces(j);
  }
}

}  // namespace tav
