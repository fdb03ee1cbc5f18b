#include "boundary/bnd_tdb.hpp"

#include <cmath>
#include <string>
#include <type_traits>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "coords/proj.hpp"
#include "grid/grid_vars.hpp"
#include "input/text_read.hpp"
#include "numerics/series_utils.hpp"
#include "tide/tide_const.hpp"
#include "tide/tide_db.hpp"

namespace tav {

namespace {

constexpr real kRadPerDeg = static_cast<real>(3.14159265358979323846 / 180.0);
constexpr real kSpeedTol = 1e-4f;  // largest accepted difference of a database speed from the table's [deg/h]

bool starts(const std::string& s, const char* head) {
  return s.compare(0, std::char_traits<char>::length(head), head) == 0;
}

// Column j (all entries) of an (entry, constituent) table.
View1<real> column(Array2<real>& a, int j, int n) { return View1<real>(&a(1, j), 1, n); }

// A database projection left LOCAL (no projection block) is taken as geographic NAD83 degrees.
void default_projection(ProjRec& p) {
  if (p.hdatum != 2) return;
  diag_print_warning("Tidal Database Horizontal Projection not specified",
                     " Assuming Projection: Geographic, NAD83, degrees");
  p.hdatum = 1;   // NAD83
  p.hproj = 0;    // GEOGRAPHIC
  p.hunits = 4;   // DEGREES
  p.vdatum = 9;   // LOCAL
  p.vunits = 2;   // METERS
  p.voffset = 0.0f;
}

// Reads the database the record names into `o`, at the entries (x, y) in its projection.
void read_database(const std::string& name, const std::string& path, int n, View1<const real> x,
                   View1<const real> y, int nreq, const Array1<std::string>& req, bool currents, TideDbOut& o) {
  if (starts(name, "EC2001") || starts(name, "ENPAC2003")) {
    tide_db_adcirc(name, path, n, x, y, nreq, req, currents, o);
    return;
  }
  if (starts(name, "LEPROVOST") || starts(name, "FES")) {
    // The set-up refuses these databases for boundaries with currents: they hold none.
    tide_db_global(name, path, n, x, y, nreq, req, o);
    o.speed.resize(o.ncon);
    o.speed.fill(-1.0f);  // no speed from the database: the table's is taken
    if (currents)
      for (Array2<real>* a : {&o.u_amp, &o.u_phase, &o.v_amp, &o.v_phase}) a->resize(n, o.ncon);
    return;
  }
  if (!starts(name, "TPXO"))
    diag_print_error("Invalid Tidal Database Name ", "  Name: " + rtrim(name),
                     "  Known databases: EC2001, ENPAC2003, LEPROVOST, FES95, FES2004, TPXO");
  // TPXO is read from no file: the boundary carries no constituents and imposes its offset alone.
  o.ncon = 0;
  for (Array2<real>* a : {&o.amp, &o.phase, &o.u_amp, &o.u_phase, &o.v_amp, &o.v_phase}) a->resize(n, 0);
}

// Node factor, equilibrium argument [deg] and speed [deg/h] of each constituent from the table
// of the start year. A name the table lacks keeps 1 and 0 (with a warning, "STEADY" silently);
// a database speed that is not the table's stops the run.
void table_values(const TideTable& t, const std::string& db, TideDbOut& o, Array1<real>& nodal, Array1<real>& eqarg) {
  nodal.resize(o.ncon);
  eqarg.resize(o.ncon);
  for (int j = 1; j <= o.ncon; ++j) {
    const std::string name = rtrim(o.names(j));
    const int k = tide_const_index(t, name);
    nodal(j) = 1.0f;
    eqarg(j) = 0.0f;
    if (k == 0) {
      if (name == "STEADY") {
        // A steady term does not turn; a database without speeds leaves only the marker.
        if (o.speed(j) < 0.0f) o.speed(j) = 0.0f;
        continue;
      }
      // Without a speed from the database the constituent could not be synthesised at all.
      if (o.speed(j) < 0.0f)
        diag_print_error("Tidal constituent not found", "  Name: " + name, "  Tidal Database: " + rtrim(db),
                         "  The constituent table does not hold it and the database gives no speed");
      diag_print_warning("Tidal constituent not found", "  Name: " + name, "  Speed: " + text_real(o.speed(j)),
                         "  Setting nodal factor to 1.0", "  Setting equilibrium argument to 0.0");
      continue;
    }
    nodal(j) = t.nodal(k);
    eqarg(j) = t.eqarg(k);
    if (o.speed(j) < 0.0f) {
      o.speed(j) = t.speed(k);
    } else if (std::fabs(o.speed(j) - t.speed(k)) > kSpeedTol) {
      diag_print_error("Invalid tidal constituent ", "  speed found in tidal database", "  Name: " + name,
                       "  Speed: " + text_real(o.speed(j)), "  Table speed: " + text_real(t.speed(k)),
                       "  Tidal Database: " + rtrim(db));
    }
  }
}

// Degrees to radians of a table, then the smoothing along the string of each constituent's
// amplitudes and phases together (as vectors, so that phases either side of +-180 deg average
// without a jump).
void to_radians_smoothed(Array2<real>& amp, Array2<real>& phase, int n, int ncon, int iter, int& width) {
  for (real& p : phase) p *= kRadPerDeg;
  if (iter <= 0 || width < 3) return;
  for (int j = 1; j <= ncon; ++j) smooth_angle(iter, width, n, column(amp, j, n), column(phase, j, n));
}

// A boundary that lies wholly outside the database mesh would get no tide at all; one partly
// outside gets none on the cells outside.
void check_coverage(const TideDbOut& o, int n, const std::string& db, const std::string& path,
                    const std::string& who) {
  if (o.ncovered < 0 || o.ncovered == n) return;
  if (o.ncovered == 0)
    diag_print_error("No tidal database element holds the boundary", "  Tidal Database: " + rtrim(db),
                     "  Database folder: " + rtrim(path), who,
                     "  Boundary cells: " + std::to_string(n) + ", none inside the database mesh",
                     "  Check the database's horizontal projection and the boundary's position");
  diag_print_warning("Tidal database does not cover the whole boundary", "  Tidal Database: " + rtrim(db), who,
                     "  Boundary cells outside the database mesh: " + std::to_string(n - o.ncovered) + " of " +
                         std::to_string(n) + "; they get no tide");
}

template <class Rec>
void setup(Rec& r, int start_year, const std::string& who) {
  constexpr bool currents = std::is_same_v<Rec, BndTdbWsevelRec>;
  TideTable t;
  tide_const_table(start_year, t);
  default_projection(r.tdb_proj);

  const int n = r.cs_ncells;
  Array1<real> x(n), y(n);
  for (int i = 1; i <= n; ++i) {
    x(i) = r.cs_x(i);
    y(i) = r.cs_y(i);
  }
  proj_horiz_conv(grid.settings.proj, r.tdb_proj, n, x, y, {grid.settings.latavg, grid.settings.latavg_given});

  TideDbOut o;
  read_database(r.tdb_name, r.tdb_path, n, x, y, r.tdb_nreq, r.tdb_req, currents, o);
  check_coverage(o, n, r.tdb_name, r.tdb_path, who);
  table_values(t, r.tdb_name, o, r.tdb_nodal, r.tdb_eqarg);
  for (real& e : r.tdb_eqarg) e *= kRadPerDeg;
  for (real& s : o.speed) s *= kRadPerDeg;  // deg/h to rad/h

  r.tdb_ncon = o.ncon;
  r.tdb_names = std::move(o.names);
  r.tdb_speed = std::move(o.speed);
  r.tdb_amp = std::move(o.amp);
  r.tdb_phase = std::move(o.phase);
  to_radians_smoothed(r.tdb_amp, r.tdb_phase, n, r.tdb_ncon, r.tdb_smooth_iter, r.tdb_smooth_width);
  if constexpr (currents) {
    r.tdb_vel_angle = grid.settings.angle;
    r.tdb_u_amp = std::move(o.u_amp);
    r.tdb_u_phase = std::move(o.u_phase);
    r.tdb_v_amp = std::move(o.v_amp);
    r.tdb_v_phase = std::move(o.v_phase);
    to_radians_smoothed(r.tdb_u_amp, r.tdb_u_phase, n, r.tdb_ncon, r.tdb_smooth_iter, r.tdb_smooth_width);
    to_radians_smoothed(r.tdb_v_amp, r.tdb_v_phase, n, r.tdb_ncon, r.tdb_smooth_iter, r.tdb_smooth_width);
  }
}

}  // namespace

void tide_db_bnd_init(BndTdbWseRec& r, int start_year, const std::string& who) { setup(r, start_year, who); }
void tide_db_bnd_init(BndTdbWsevelRec& r, int start_year, const std::string& who) { setup(r, start_year, who); }

}  // namespace tav
