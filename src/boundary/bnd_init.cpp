/*
 * Turns the boundary records held in bnd into data the time loop can use. For a record, the cell
 * string is read first because its length sizes the arrays and tables that follow; forcing series
 * are then loaded, smoothed and converted, and the per-entry levels and velocities start at zero.
 * Nested boundaries are set up between the initialisation and the release of their parents. Once
 * the strings are final they are gathered into the common list bnd.cellstring, which other
 * boundary code walks by index. A separate routine warns about kinds that need the implicit
 * scheme.
 */
#include "boundary/bnd_init.hpp"

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include "base/fixfmt.hpp"
#include "boundary/bnd_nest.hpp"
#include "boundary/bnd_series.hpp"
#include "boundary/bnd_strings.hpp"
#include "boundary/bnd_tdb.hpp"
#include "boundary/bnd_vars.hpp"
#include "boundary/bnd_walls.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/series_utils.hpp"

namespace tav {

namespace {

// Indexed directly by the kind code, so the order must follow the kBnd codes; the empty entry
// fills slot 0, which puts the tidal database kinds at 9 and 10.
constexpr const char* kKindNames[] = {"",
                                      "flux",
                                      "tidal",
                                      "single water level",
                                      "multiple water level",
                                      "multiple water level and velocity",
                                      "cross-shore",
                                      "nested water level",
                                      "nested water level and velocity",
                                      "tidal database water level",
                                      "tidal database water level and velocity"};

// The message line that names a boundary: its kind, its record number and its Boundary ID.
std::string who(int kind, int i, const BndStringRec& r) {
  return "  Boundary: " + std::string(kKindNames[kind]) + " " + std::to_string(i) + ", Boundary ID " +
         std::to_string(r.bid) + " of " + rtrim(r.str_file);
}

// Reads the string of a record; a string without entries has already stopped the run.
void read_string(int kind, int i, BndStringRec& r) { bnd_read_cellstring(r, who(kind, i, r)); }

// Position of the reference cell of a string of n entries: n/2, the only entry for n = 1.
int ref_pos(int n) { return std::max(1, n / 2); }

Array1<real> zeros(int n) {
  Array1<real> a(n);
  a.fill(0.0f);
  return a;
}

// Column j (all times) of a table (time, entry) as a series.
View1<real> column(Array2<real>& tab, int j, int ntimes) { return View1<real>(&tab(1, j), 1, ntimes); }

// Smooths every time row of tab along the string (n entries) through a scratch copy.
void smooth_rows(Array2<real>& tab, int ntimes, int n, int iter, int& width) {
  // Values of one time are not adjacent in the table, whose first index (time) is the contiguous
  // one, so each row is gathered into scratch, smoothed and written back. Columns need no copy.
  Array1<real> row(n);
  for (int t = 1; t <= ntimes; ++t) {
    for (int j = 1; j <= n; ++j) row(j) = tab(t, j);
    smooth_series(iter, width, n, row);
    for (int j = 1; j <= n; ++j) tab(t, j) = row(j);
  }
}

void smooth_columns(Array2<real>& tab, int ntimes, int n, int iter, int& width) {
  // column() takes the address of tab(1, j), an element that does not exist when the table has no
  // times.
  if (ntimes <= 0) return;
  for (int j = 1; j <= n; ++j) smooth_series(iter, width, ntimes, column(tab, j, ntimes));
}

// The order of an interpolation in time limited by the number of points.
void limit_order(int& order, int npts) {
  // Order p needs p + 1 points: order 5 with 3 points becomes 2. The floor of 1 also applies to a
  // single point, so the result can then exceed what the points support.
  order = std::min(order, npts - 1);
  if (order <= 0) order = 1;
}

// Level of each entry relative to the reference cell from the water-level gradients [m].
template <class Rec>
void gradient_offsets(Rec& r) {
  // Offsets are measured from the middle entry, which therefore gets zero. With wse_gradx = 1e-4,
  // a cell 500 m further along x gets +0.05 m.
  const int c0 = r.cs_cells(ref_pos(r.cs_ncells));
  for (int j = 1; j <= r.cs_ncells; ++j) {
    const int c = r.cs_cells(j);
    r.wse_grad(j) = r.wse_gradx * (grid.x(c) - grid.x(c0)) + r.wse_grady * (grid.y(c) - grid.y(c0));
  }
}

// Step 2: a multiple water-level boundary on the string path of a water-level and velocity
// boundary is dropped; the latter carries both.
void remove_duplicated_mwse() {
  for (const BndMwsevelRec& v : bnd.mwsevel) {
    // Erasing moves the next record into slot i, so i advances only past a record that is kept;
    // otherwise the one after a match would be skipped.
    int i = 1;
    while (i <= bnd.mwse.size()) {
      if (bnd.mwse(i).str_path == v.str_path) bnd.mwse.erase(i);
      else ++i;
    }
  }
  // The count must follow the list, because the init loop runs to nmwse and register_strings sizes
  // the string list from it.
  bnd.nmwse = bnd.mwse.size();
}

// Step 3: the older one-card-per-boundary form pairs a tidal cell string with its constituents.
void check_legacy_pairing() {
  const bool str = bnd.work.tide_string_pending, con = bnd.work.tide_const_pending;
  if (str && !con)
    diag_print_error("Missing tidal constituents for cell string",
                     std::string("Tread= ") + (str ? "T" : "F") + "  Tide_read=" + (con ? "T" : "F"));
  if (!str && con) {
    diag_print_warning("Missing cell string for tidal constituents", "  Tidal constituents will be ignored");
    // Constituents alone are not an error: the tidal list is emptied and its count zeroed, so the
    // later tidal loop and the string list see no such boundary.
    bnd.tidal.clear();
    bnd.ntide = 0;
  }
}

// Unit factor of a flux boundary of n entries: its discharges times it are m^3/s for the boundary.
real flux_unit_factor(int units, int n) {
  // Per-cell units are multiplied by the number of entries to give the boundary total: 2 ft3/s per
  // cell over 10 cells is 2 * 10 * 0.028316848 = 0.566 m3/s. Units without a case are taken as
  // m3/s for the whole boundary.
  switch (units) {
    case kFluxM3sCell: return static_cast<real>(n);
    case kFluxFt3sBoundary: return 0.028316848f;
    case kFluxFt3sCell: return static_cast<real>(n) * 0.028316848f;
    default: return 1.0f;
  }
}

void init_flux(int i, BndFluxRec& r) {
  read_string(kBndFlux, i, r);
  const int n = r.cs_ncells;
  // Values below -900 mean that no direction was given; it is then derived from the middle face
  // and points into the domain, in degrees anticlockwise from x. For string type 1 the side codes
  // 1 N, 2 E, 3 S, 4 W give 270, 180, 90 and 0. Otherwise the angle of (rx, ry) is turned by half
  // a circle, so a vector along +x gives -180, equivalent to 180.
  if (r.flux_dir < -900.0f) {
    const int p = ref_pos(n), c = r.cs_cells(p), f = r.cs_faces(p);
    if (r.str_type == 1)
      r.flux_dir = 90.0f * static_cast<real>(4 - grid.geom_idir(f, c));
    else
      r.flux_dir = std::atan2(grid.ry(f, c), grid.rx(f, c)) * 57.295776f - 180.0f;
  }
  const real factor = flux_unit_factor(r.flux_units, n);
  const std::string w = who(kBndFlux, i, r);
  switch (r.flux_kind) {
    case kFluxConstant:
      // The stored discharge is scaled in place, so running the initialisation twice on one record
      // would apply the factor twice.
      r.flux_const *= factor;
      break;
    case kFluxCurve:
      bnd_read_flux_series(r.data_file, r.data_path, w, false, r.ts_npts, r.ts_times, r.ts_values);
      limit_order(r.ts_order, r.ts_npts);
      if (r.ts_smooth_iter > 0 && r.ts_smooth_width > 0)
        smooth_series(r.ts_smooth_iter, r.ts_smooth_width, r.ts_npts, r.ts_values);
      for (real& q : r.ts_values) q *= factor;
      break;
    case kFluxRating:
      bnd_read_flux_series(r.data_file, r.data_path, w, true, r.rc_npts, r.rc_stage, r.rc_flow);
      break;
    default:
      break;
  }
}

void init_tidal(int i, BndTidalRec& r) {
  read_string(kBndTidal, i, r);
  const int n = r.cs_ncells, m = r.tide_ncon;
  // Short strings lose the forcing correction here, before allocation: bnd_wse_level tests the
  // same switch and then returns wse_cell without touching wse_cell_corr.
  if (n < 3) r.wse_corr_on = false;
  r.wse_init = zeros(n);
  r.wse_cell = zeros(n);
  r.wse_grad = zeros(n);
  if (r.wse_corr_on) r.wse_cell_corr = zeros(n);
  r.tide_lag = Array2<real>(n, m);
  r.tide_lag.fill(0.0f);
  const bool angle = r.tide_angle > -900.0f;
  real hmean = 0.0f;
  if (angle) {
    // Mean still-water depth over the string, with zb the bed elevation: offset 0 and beds at -4
    // and -6 m give 5 m. It must be positive because the wave speed sqrt(g h) derived from it
    // divides the lag below; the negated test also catches NaN.
    for (int j = 1; j <= n; ++j) hmean += r.wse_offset - grid.state.zb(r.cs_cells(j));
    hmean /= static_cast<real>(n);
    if (!(hmean > 0.0f))
      diag_print_error("Tidal boundary with an incident direction has no depth along its string",
                       "  Mean still-water depth: " + std::to_string(hmean) + " m",
                       "  A long wave needs water to travel in; drop INCIDENT_ANGLE or check the bed",
                       who(kBndTidal, i, r));
  }
  const int c0 = r.cs_cells(ref_pos(n));
  const real speed = angle ? std::sqrt(bnd.work.grav * hmean) : 0.0f;
  for (int j = 1; j <= n; ++j) {
    const int c = r.cs_cells(j);
    const real dx = grid.x(c) - grid.x(c0), dy = grid.y(c) - grid.y(c0);
    r.wse_grad(j) = r.wse_gradx * dx + r.wse_grady * dy;
    if (!angle) continue;
    // Distance from the reference cell, projected on the travel direction (tide_angle in radians),
    // over the wave speed, in hours. At 5 m depth the speed is about 7 m/s, so 25.2 km gives 1 h.
    // Entries on the side the wave comes from get a negative lag. Multiplying by the constituent
    // speed per hour turns it into a phase.
    const real lag = (dx * std::cos(r.tide_angle) + dy * std::sin(r.tide_angle)) / speed / 3600.0f;
    for (int k = 1; k <= m; ++k) r.tide_lag(j, k) = r.tide_speed(k) * lag;
  }
}

void init_wse(int i, BndWseRec& r) {
  read_string(kBndWse, i, r);
  const int n = r.cs_ncells;
  if (n < 3) r.wse_corr_on = false;
  // The series is optional: a blank file name skips reading, order limiting and smoothing, and the
  // arrays below are still allocated.
  if (!rtrim(r.data_file).empty()) {
    bnd_read_wse_series(r.data_file, r.data_path, who(kBndWse, i, r), r.ts_npts, r.ts_times, r.ts_values);
    limit_order(r.ts_order, r.ts_npts);
    if (r.ts_smooth_iter > 0 && r.ts_smooth_width > 0)
      smooth_series(r.ts_smooth_iter, r.ts_smooth_width, r.ts_npts, r.ts_values);
  }
  r.wse_init = zeros(n);
  r.wse_cell = zeros(n);
  r.wse_grad = zeros(n);
  if (r.wse_corr_on) r.wse_cell_corr = zeros(n);
  // Without a gradient the zeros just allocated already are the right offsets.
  if (std::fabs(r.wse_gradx) > 1e-20f || std::fabs(r.wse_grady) > 1e-20f) gradient_offsets(r);
}

void init_mwse(int i, BndMwseRec& r) {
  read_string(kBndMwse, i, r);
  const int n = r.cs_ncells;
  // The reader takes the entry count and cells, so the string has to be read before this call.
  // Smoothing along the string then comes before smoothing in time, and the second works on the
  // result of the first.
  bnd_read_mwse_series(r.data_file, r.data_path, who(kBndMwse, i, r), n, r.cs_cells, r.ts_npts, r.ts_times,
                       r.ts_values);
  if (r.sp_smooth_iter > 0 && r.sp_smooth_width > 2)
    smooth_rows(r.ts_values, r.ts_npts, n, r.sp_smooth_iter, r.sp_smooth_width);
  if (r.ts_smooth_iter > 0 && r.ts_smooth_width > 0 && n > 0)
    smooth_columns(r.ts_values, r.ts_npts, n, r.ts_smooth_iter, r.ts_smooth_width);
  r.wse_cell = zeros(n);
  r.wse_init = zeros(n);
}

void init_mwsevel(int i, BndMwsevelRec& r) {
  read_string(kBndMwsevel, i, r);
  const int n = r.cs_ncells;
  const std::string w = who(kBndMwsevel, i, r);
  bnd_read_mwse_series(r.data_file, r.data_path, w, n, r.cs_cells, r.ts_npts, r.ts_times, r.ts_values);
  // Velocities have their own times and count (vts_npts), separate from the levels, so their
  // smoothing loops must use vts_npts and the v-prefixed settings.
  bnd_read_mwsevel_series(r.vel_file, r.vel_path, w, n, r.cs_cells, r.vts_npts, r.vts_times, r.vts_u, r.vts_v);
  if (r.sp_smooth_iter > 0 && r.sp_smooth_width > 2)
    smooth_rows(r.ts_values, r.ts_npts, n, r.sp_smooth_iter, r.sp_smooth_width);
  if (r.vsp_smooth_iter > 0 && r.vsp_smooth_width > 2)
    for (int t = 1; t <= r.vts_npts; ++t) {
      // x then y velocities of each time row.
      Array1<real> row(n);
      // Both components pass through the same scratch row, which is refilled completely before
      // each smoothing.
      for (Array2<real>* tab : {&r.vts_u, &r.vts_v}) {
        for (int j = 1; j <= n; ++j) row(j) = (*tab)(t, j);
        smooth_series(r.vsp_smooth_iter, r.vsp_smooth_width, n, row);
        for (int j = 1; j <= n; ++j) (*tab)(t, j) = row(j);
      }
    }
  if (r.ts_smooth_iter > 0 && r.ts_smooth_width > 0 && n > 0)
    smooth_columns(r.ts_values, r.ts_npts, n, r.ts_smooth_iter, r.ts_smooth_width);
  if (r.vts_smooth_iter > 0 && r.vts_smooth_width > 0 && n > 0 && r.vts_npts > 0)
    for (int j = 1; j <= n; ++j) {
      smooth_series(r.vts_smooth_iter, r.vts_smooth_width, r.vts_npts, column(r.vts_u, j, r.vts_npts));
      smooth_series(r.vts_smooth_iter, r.vts_smooth_width, r.vts_npts, column(r.vts_v, j, r.vts_npts));
    }
  r.wse_cell = zeros(n);
  r.wse_init = zeros(n);
  r.vel_u_cell = zeros(n);
  r.vel_u_init = zeros(n);
  r.vel_v_cell = zeros(n);
  r.vel_v_init = zeros(n);
}

void init_xshore(int i, BndXshoreRec& r) {
  read_string(kBndXshore, i, r);
  const int n = r.cs_ncells;
  // The set-up and the longshore current are integrated from cell to cell along the string.
  if (n < 2)
    diag_print_error("Cross-shore boundary needs at least two cells", "  Cells in the string: " + std::to_string(n),
                     who(kBndXshore, i, r));
  // Puts the end with the lower bed first, because xshore_setup takes the level of entry 1 from
  // the flow and integrates onwards from there. Beds of -1, -3, -8 m are reversed to -8, -3, -1.
  // Only the two ends are compared. Cells and faces are swapped together, since entry j of one
  // belongs to entry j of the other.
  if (n > 0 && grid.state.zb(r.cs_cells(1)) > grid.state.zb(r.cs_cells(n)))
    for (int a = 1, b = n; a < b; ++a, --b) {
      std::swap(r.cs_cells(a), r.cs_cells(b));
      std::swap(r.cs_faces(a), r.cs_faces(b));
    }
  r.xs_wse_cell = zeros(n);
  r.xs_u_cell = zeros(n);
  r.xs_v_cell = zeros(n);
}

template <class Rec>
void check_parents(const BndRecords<Rec>& recs) {
  // Parent ids are 1-based indices up to npar; they are checked before any parent or nested
  // boundary is initialised.
  for (const Rec& r : recs)
    if (r.parent_id < 1 || r.parent_id > bnd.npar)
      diag_print_error("Nested boundary without a parent simulation", "  Boundary ID: " + std::to_string(r.bid),
                       "  Boundary ID file: " + r.str_file,
                       "  Give its boundary block a PARENT sub-block naming the parent simulation");
}

// Entry coordinates, working arrays and requested names of a tidal-database boundary (kinds 9
// and 10), then its constituents from the database.
template <class Rec>
void init_tdb(int kind, int i, Rec& r, int start_year) {
  read_string(kind, i, r);
  const int n = r.cs_ncells;
  r.cs_x = zeros(n);
  r.cs_y = zeros(n);
  grid_global_centres();
  for (int j = 1; j <= n; ++j) {
    r.cs_x(j) = grid.xglob(r.cs_cells(j));
    r.cs_y(j) = grid.yglob(r.cs_cells(j));
  }
  r.wse_cell = zeros(n);
  r.wse_init = zeros(n);
  r.wse_cell_corr = zeros(n);
  if (r.tdb_nreq < 0)
    diag_print_error("Invalid number of tidal constituents: " + std::to_string(r.tdb_nreq),
                     "  The CONSTITUENTS card gives a count of 0 or more", who(kind, i, r));
  // A request for zero constituents is valid; the name list still gets one element so that it is
  // not empty.
  if (r.tdb_nreq == 0 && r.tdb_req.size() == 0) r.tdb_req.resize(1);
  // Compiled only for the record type that has velocity arrays. The comparisons test prefixes, so
  // FES2004 is caught by FES, while a name shorter than the prefix simply does not match.
  if constexpr (std::is_same_v<Rec, BndTdbWsevelRec>) {
    r.vel_u_cell = zeros(n);
    r.vel_u_init = zeros(n);
    r.vel_v_cell = zeros(n);
    r.vel_v_init = zeros(n);
    const std::string& name = r.tdb_name;
    if (name.compare(0, 9, "LEPROVOST") == 0 || name.compare(0, 3, "FES") == 0)
      diag_print_error("Invalid Boundary Specified", "  Cannot use the LEPROVOST, FES952 or FES2004 tidal databases",
                       "  These databases do not contain velocities.",
                       "  Either change the boundary condition or select",
                       "  a the tidal database which contains current velocities", "  such as EC2001 or ENPAC2003",
                       who(kind, i, r));
  }
  // Comes last because the record passed in must already hold its coordinates, constituent request
  // and arrays.
  tide_db_bnd_init(r, start_year, who(kind, i, r));
}

template <class Rec>
void add_strings(int& counter, int kind, const BndRecords<Rec>& recs) {
  for (const Rec& r : recs) bnd_add_cellstring(counter, kind, r.cs_ncells, r.cs_cells, r.cs_faces);
}

// Step 11: the cell-string list, kind by kind in kind order.
void register_strings() {
  BndVars& b = bnd;
  // The total relies on the counts matching the record lists; add_strings walks the lists
  // themselves, with one counter carried by reference across all kinds.
  b.nstr = b.nflux + b.ntide + b.nwse + b.nmwse + b.nmwsevel + b.nxshore + b.nnestwse + b.nnestwsevel + b.ntdbwse +
           b.ntdbwsevel;
  b.cellstring = Array1<BndCellStringRec>(b.nstr);
  int counter = 0;
  add_strings(counter, kBndFlux, b.flux);
  add_strings(counter, kBndTidal, b.tidal);
  add_strings(counter, kBndWse, b.wse);
  add_strings(counter, kBndMwse, b.mwse);
  add_strings(counter, kBndMwsevel, b.mwsevel);
  add_strings(counter, kBndXshore, b.xshore);
  add_strings(counter, kBndNestWse, b.nest_wse);
  add_strings(counter, kBndNestWsevel, b.nest_wsevel);
  add_strings(counter, kBndTdbWse, b.tdb_wse);
  add_strings(counter, kBndTdbWsevel, b.tdb_wsevel);
}

}  // namespace

void bnd_init(const BndInitRun& run) {
  BndVars& b = bnd;
  // Gravity must be stored before the tidal records are initialised, as init_tidal reads it for
  // the wave speed.
  b.work.grav = run.grav;
  b.work.start_day = bnd_start_day(run.start);
  b.work.end_hrs = run.end_hrs;
  // Duplicates go before any string or series is read, so a dropped record costs no file access.
  if (b.nmwsevel > 0) remove_duplicated_mwse();
  check_legacy_pairing();
  for (int i = 1; i <= b.nflux; ++i) init_flux(i, b.flux(i));
  for (int i = 1; i <= b.ntide; ++i) init_tidal(i, b.tidal(i));
  for (int i = 1; i <= b.nwse; ++i) init_wse(i, b.wse(i));
  for (int i = 1; i <= b.nmwse; ++i) init_mwse(i, b.mwse(i));
  for (int i = 1; i <= b.nmwsevel; ++i) init_mwsevel(i, b.mwsevel(i));
  if (grid.ncellpoly > 0 && b.nxshore > 0)
    diag_print_error("Cross-shore boundary condition not supported",
                     "  Cross-shore boundaries need a Cartesian or telescoping grid",
                     who(kBndXshore, 1, b.xshore(1)));
  for (int i = 1; i <= b.nxshore; ++i) init_xshore(i, b.xshore(i));
  check_parents(b.nest_wse);
  check_parents(b.nest_wsevel);
  bnd_nest_parents_init(b.work.start_day);
  for (int i = 1; i <= b.nnestwse; ++i) {
    read_string(kBndNestWse, i, b.nest_wse(i));
    bnd_nest_boundary_init(b.nest_wse(i));
  }
  for (int i = 1; i <= b.nnestwsevel; ++i) {
    read_string(kBndNestWsevel, i, b.nest_wsevel(i));
    bnd_nest_boundary_init(b.nest_wsevel(i));
  }
  // Parent data may be released only after both nested kinds have been initialised.
  bnd_nest_parents_release();
  for (int i = 1; i <= b.ntdbwse; ++i) init_tdb(kBndTdbWse, i, b.tdb_wse(i), run.start.year);
  for (int i = 1; i <= b.ntdbwsevel; ++i) init_tdb(kBndTdbWsevel, i, b.tdb_wsevel(i), run.start.year);
  // Has to follow all record initialisation: it passes on strings as they now stand, including
  // cross-shore ones that init_xshore reversed.
  register_strings();
  bnd_wall_faces();
}

namespace {

template <class Rec>
void warn_ignored(const BndRecords<Rec>& recs, int kind, const std::string& scheme, const char* what) {
  // Numbering restarts for each kind and follows list order, matching the record numbers used in
  // the initialisation messages.
  int i = 0;
  for (const Rec& r : recs)
    diag_print_warning("Boundary acts only under SOLUTION_SCHEME IMPLICIT", who(kind, ++i, r),
                       "  Under SOLUTION_SCHEME " + scheme + " " + what);
}

}  // namespace

// Only warns and changes no record. The velocity kinds still impose their level, so their message
// differs from that of cross-shore boundaries, which are not applied at all.
void bnd_warn_not_implicit(const std::string& scheme) {
  const BndVars& b = bnd;
  const char* vel = "its velocities are not applied; it imposes its water level only";
  warn_ignored(b.mwsevel, kBndMwsevel, scheme, vel);
  warn_ignored(b.xshore, kBndXshore, scheme, "it is not applied");
  warn_ignored(b.nest_wsevel, kBndNestWsevel, scheme, vel);
  warn_ignored(b.tdb_wsevel, kBndTdbWsevel, scheme, vel);
}

}  // namespace tav
