// Set-up of the parent simulations and of the nested boundaries, their evaluation at each step,
// and the two stand-alone parent set-ups (an ADCIRC mesh, a parent run of this model) that tie
// a list of points to a parent without a boundary record.
#include <cmath>
#include <filesystem>
#include <string>
#include <type_traits>

#include "base/fixfmt.hpp"
#include "boundary/bnd_nest.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "coords/proj.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_adcirc.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_coef_parent.hpp"

namespace tav {

namespace {

constexpr real kSearch = 1.0e6f;  // fall-off distance of the nearest-point weight [m]

// -999 marks a value that was not given. The test allows 1e-4 either way, so -999.00005 still
// counts as unset, and a real offset of -999 h cannot be told apart from a missing one.
bool unset(double v) { return std::fabs(v + 999.0) < 1e-4; }

// An empty name or a directory gives false. The error_code overload makes a failed file query come
// back as false too, instead of throwing.
bool exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

ProjLatitude latitude() { return {grid.settings.latavg, grid.settings.latavg_given}; }

// A projection that no block filled is taken as geographic NAD83 degrees, the usual frame of
// ADCIRC meshes; the zone is kept.
void assume_geographic(ProjRec& p) {
  diag_print_warning("No horizontal projection defined for ADCIRC grid", "   Assuming Geographic, NAD83, Degrees");
  p.hdatum = 1;
  p.hproj = 0;
  p.hunits = 4;
  p.vdatum = 9;
  p.vunits = 2;
  p.voffset = 0.0f;
}

// Parent run of this model: card file, grid, centres in the flow grid's projection. The start
// date of its card file comes back in start_day.
void read_tav_parent(NestParentRec& p, double& start_day, bool with_velocity) {
  // The card file has to be read first: it supplies the telescoping flag that picks the reader
  // below, and the grid file and cell-types path handed to it.
  nest_read_parent_cards(p, start_day, with_velocity);
  if (p.par_telescoping) {
    p.par_maxfaces = 6;
    nest_read_parent_tel(rtrim(p.par_grid_file), p);
  } else {
    p.par_maxfaces = 4;
    nest_read_parent_grid(rtrim(p.par_grid_file), p.par_celltypes_path, p);
  }
  proj_horiz_conv(p.par_proj, grid.settings.proj, p.par_npts, p.par_x, p.par_y, latitude());
}

// ADCIRC mesh: nodes in world coordinates of the mesh, then in the flow grid's projection.
void read_adcirc_parent(NestParentRec& p, bool proj_given) {
  p.par_maxfaces = 3;
  double x0 = 0.0, y0 = 0.0;
  Array1<real> depth;
  grid_read_adcirc(rtrim(p.par_grid_file), p.par_nelem, p.par_npts, x0, y0, p.par_x, p.par_y, depth, p.par_elem);
  // The reader returns node positions relative to (x0, y0). The sum is formed in double and must
  // come before the conversion below, which needs full world coordinates: x0 = 500000 and a node
  // at 12.5 give 500012.5.
  for (int k = 1; k <= p.par_npts; ++k) {
    p.par_x(k) = static_cast<real>(x0 + p.par_x(k));
    p.par_y(k) = static_cast<real>(y0 + p.par_y(k));
  }
  if (!proj_given) assume_geographic(p.par_proj);
  proj_horiz_conv(p.par_proj, grid.settings.proj, p.par_npts, p.par_x, p.par_y, latitude());
}

// Stencils of n points (x, y) in the flow grid's projection into the parent's grid or mesh.
void stencils(const NestParentRec& p, int n, View1<const real> x, View1<const real> y, Array2<int>& idx,
              Array2<real>& wgt) {
  // The kind decides which description of the parent must still be in memory: the element table
  // for a mesh, or the neighbours, side codes and cell sizes for a grid. Both are gone after
  // bnd_nest_parents_release.
  if (p.par_kind == 2) {
    interp_coef_mesh(p.par_nelem, p.par_x, p.par_y, p.par_elem, n, x, y, kSearch, idx, wgt);
    return;
  }
  CartGridDesc d;
  d.ncells = d.ncellsD = p.par_npts;
  d.x0 = p.par_x0;
  d.y0 = p.par_y0;
  d.angle = p.par_angle;
  d.x = p.par_x;
  d.y = p.par_y;
  d.dx = p.par_dx;
  d.dy = p.par_dy;
  d.cell2cell = p.par_nbr;
  d.idir = p.par_facedir;
  d.ncface = p.par_nfaces;
  interp_coef_grid(d, n, x, y, kSearch, idx, wgt);
}

Array2<real> zeros(int n1, int n2) {
  Array2<real> a(n1, n2);
  a.fill(0.0f);
  return a;
}

Array1<real> zeros(int n) {
  Array1<real> a(n);
  a.fill(0.0f);
  return a;
}

// Completes one parent in dependent steps: the kind from the file extension, then the grid or
// mesh, then the time placement, and last the windows, whose size needs the point count just read.
void init_parent(NestParentRec& p, double child_start) {
  std::string ext;
  fileext(rtrim(p.par_ctl_file), ext);
  // Only the first seven characters of the extension are compared, and anything that does not
  // match is treated as an ADCIRC parent.
  p.par_kind = ext.compare(0, 7, "tacards") == 0 ? 1 : 2;
  if (p.par_kind == 1) {
    double start = -999.0;
    read_tav_parent(p, start, true);
    p.par_time_scale = 1.0f;
    // A start day already in the record wins over the date of the card file, which only fills a
    // gap. The run stops if both are missing.
    if (unset(p.par_start_day)) p.par_start_day = start;
    if (unset(p.par_start_day))
      diag_print_error("Parent simulation has no start date", "  Parent control file: " + rtrim(p.par_ctl_file),
                       "  Give STARTING_DATE_TIME (or STARTING_JDATE and STARTING_JDATE_HOUR) in that file",
                       "  or in the PARENT block of the boundary");
    // Days become hours, and an offset already given is kept. A parent starting on day 10.0 with a
    // child starting on day 12.5 gives -60 h: the parent starts 60 h before the child.
    if (unset(p.par_time_offset)) p.par_time_offset = (p.par_start_day - child_start) * 24.0;
  } else {
    read_adcirc_parent(p, p.par_proj_given);
    // Factor from seconds to hours: a record time of 7200 s becomes 2 h.
    p.par_time_scale = static_cast<real>(1.0 / 3600.0);
    // ADCIRC times count seconds from the parent's own start: without it they cannot be placed.
    if (unset(p.par_time_offset))
      diag_print_error("ADCIRC parent simulation has no start time", "  Parent control file: " + rtrim(p.par_ctl_file),
                       "  Give STARTING_DATE_TIME or RELATIVE_START_TIME in the PARENT block of the boundary");
  }
  // Lagrange weights of a given order need one step more than the order, so order 2 keeps three
  // parent steps, one column of par_wse for each.
  const int q = p.par_wse_order + 1;
  p.par_times = zeros(q);
  p.par_wse = zeros(p.par_npts, q);
  // The same flag guards nest_read_vel in bnd_nest_eval, so the velocity windows are only read
  // where they were allocated here.
  if (p.par_vel_on) {
    const int qv = p.par_vel_order + 1;
    p.par_vel_times = zeros(qv);
    p.par_u = zeros(p.par_npts, qv);
    p.par_v = zeros(p.par_npts, qv);
  }
}

template <class Rec>
NestStencil stencil_of(const Rec& r) {
  // Holds views of the record's own arrays, not copies, so it is built afresh for each call and
  // must not outlive them.
  return {r.cs_ncells, r.nest_stencil, r.nest_weights};
}

NestSeriesOut series(bool on, const std::string& file) { return {on, rtrim(file), bnd.work.start_day}; }

}  // namespace

void bnd_nest_parents_init(double child_start) {
  for (NestParentRec& p : bnd.nest_parent) init_parent(p, child_start);
}

// Requires the parent to be initialised and its grid not yet released, since the stencils are
// computed from that grid. The string's cells must be known as well, because they size every array
// and give the entry coordinates.
template <class Rec>
void bnd_nest_boundary_init(Rec& r) {
  const int n = r.cs_ncells;
  const NestParentRec& p = bnd.nest_parent(r.parent_id);
  r.cs_x = zeros(n);
  r.cs_y = zeros(n);
  // Must precede the loop, which takes the entry positions from xglob and yglob.
  grid_global_centres();
  for (int j = 1; j <= n; ++j) {
    r.cs_x(j) = grid.xglob(r.cs_cells(j));
    r.cs_y(j) = grid.yglob(r.cs_cells(j));
  }
  r.wse_times = zeros(r.wse_order + 1);
  r.wse_cell = zeros(n);
  r.wse_init = zeros(n);
  r.wse_interp = zeros(n, r.wse_order + 1);
  // Resolved at compile time, so a record type without velocity members can still instantiate this
  // template.
  if constexpr (std::is_same_v<Rec, BndNestWsevelRec>) {
    r.vel_times = zeros(r.vel_order + 1);
    r.vel_u_cell = zeros(n);
    r.vel_u_init = zeros(n);
    r.vel_v_cell = zeros(n);
    r.vel_v_init = zeros(n);
    r.vel_u_interp = zeros(n, r.vel_order + 1);
    r.vel_v_interp = zeros(n, r.vel_order + 1);
  }
  // A mesh parent uses three points, the nodes of a triangle; a grid parent uses four.
  r.nest_npts = p.par_kind == 1 ? 4 : 3;
  stencils(p, n, r.cs_x, r.cs_y, r.nest_stencil, r.nest_weights);
}
// The template body is visible in this source only, so other sources can link to just these two
// instantiations. A further record type needs its own line here.
template void bnd_nest_boundary_init(BndNestWseRec&);
template void bnd_nest_boundary_init(BndNestWsevelRec&);

// Assigning empty arrays frees the storage. The point count, the coordinates and the solution
// windows stay; of these the evaluation at each step needs the windows, together with the stencils
// held by the boundaries.
void bnd_nest_parents_release() {
  for (NestParentRec& p : bnd.nest_parent) {
    p.par_nbr = Array2<int>();
    p.par_facedir = Array2<int>();
    p.par_nfaces = Array1<int>();
    p.par_dx = Array1<real>();
    p.par_dy = Array1<real>();
    p.par_celltypes = Array1<int>();
    p.par_elem = Array2<int>();
  }
}

void bnd_nest_eval(real timehrs, real ramp, View1<const int> iwet) {
  BndVars& b = bnd;
  // All windows are advanced before any boundary is evaluated, so boundaries that share a parent
  // see the same steps and the parent is read once per call.
  for (NestParentRec& p : b.nest_parent) {
    nest_read_wse(p, timehrs);
    if (p.par_vel_on) nest_read_vel(p, timehrs);
  }
  // Generic over the record type, so both nested kinds get their water level by the same path.
  auto level = [&](auto& r) {
    const NestParentRec& p = b.nest_parent(r.parent_id);
    nest_wse_interp(p.par_times, p.par_wse, stencil_of(r), r.wse_order, r.wse_times, r.wse_interp,
                    r.wse_filled, series(r.wse_out_on, r.wse_out_file), r.cs_cells, iwet, timehrs, r.wse_cell);
    // The offset sits inside the ramped term and so fades in with the level. With ramp 0.25, start
    // value 0.2, parent level 1.0 and offset 0.1 the result is 0.75 * 0.2 + 0.25 * 1.1 = 0.425.
    // The blend overwrites wse_cell, which nest_wse_interp must therefore have refilled first.
    for (int i = 1; i <= r.cs_ncells; ++i)
      r.wse_cell(i) = (1.0f - ramp) * r.wse_init(i) + ramp * (r.wse_cell(i) + r.wse_offset);
  };
  for (BndNestWseRec& r : b.nest_wse) level(r);
  for (BndNestWsevelRec& r : b.nest_wsevel) {
    level(r);
    const NestParentRec& p = b.nest_parent(r.parent_id);
    nest_vel_interp(p.par_vel_times, p.par_u, p.par_v, stencil_of(r), r.vel_order, r.vel_times, r.vel_u_interp,
                    r.vel_v_interp, r.vel_filled, series(r.vel_out_on, r.vel_out_file), timehrs, r.vel_u_cell, r.vel_v_cell);
    // Both components are blended with the same ramp as the level, but no offset applies to them.
    for (int i = 1; i <= r.cs_ncells; ++i) {
      r.vel_u_cell(i) = (1.0f - ramp) * r.vel_u_init(i) + ramp * r.vel_u_cell(i);
      r.vel_v_cell(i) = (1.0f - ramp) * r.vel_v_init(i) + ramp * r.vel_v_cell(i);
    }
  }
}

// The solution file of an ADCIRC parent must exist; record files ("63"/"64") have no dataset
// path, XMDF files get the default path when none is given.
void adcirc_solution(std::string& file, std::string& path, const char* missing, const char* records,
                     const char* no_path, const char* default_path) {
  if (!exists(rtrim(file))) diag_print_error(missing, rtrim(file));
  std::string ext;
  fileext(rtrim(file), ext);
  // The extension decides by its first two characters. A record file loses any path it was given,
  // an XMDF file gets the default only if its path is blank, and other extensions leave the path
  // as it is.
  if (ext.compare(0, 2, records) == 0) {
    path.clear();
  } else if (ext.compare(0, 2, "h5") == 0 && rtrim(path).empty()) {
    path = default_path;
    diag_print_warning(no_path, std::string("  Setting path to default: ") + default_path);
  }
}

// The parent record is local, so the mesh is dropped on return and the caller keeps only what is
// in out. The projection comes by value: an assumed geographic frame does not reach the caller.
void nest_adcirc_parent_setup(const std::string& grid_file, ProjRec proj, int n, View1<const real> x,
                              View1<const real> y, std::string& wse_file, std::string& wse_path,
                              std::string* vel_file, std::string* vel_path, NestSetupOut& out) {
  NestParentRec p;
  p.par_kind = 2;
  p.par_grid_file = grid_file;
  p.par_proj = proj;
  // Either code alone, hdatum 2 or hproj 22, makes the projection count as not given, and
  // geographic degrees are then assumed.
  read_adcirc_parent(p, !(proj.hdatum == 2 || proj.hproj == 22));
  out.npts = p.par_npts;
  stencils(p, n, x, y, out.idx, out.wgt);
  adcirc_solution(wse_file, wse_path, "Could not find parent water level solution file: ", "63",
                  "Path not specified for water surface elevation in XMDF file",
                  "Datasets/Water Surface Elevation (63)");
  // A null pointer for either the file or the path skips the velocity solution altogether.
  if (vel_file && vel_path)
    adcirc_solution(*vel_file, *vel_path, "Could not find parent current velocity solution file: ", "64",
                    "Path not specified for depth-averaged current velocity in XMDF file",
                    "Datasets/Depth-averaged Velocity (64)");
  // No parent angle is subtracted for a mesh; a flow grid at 30 degrees gives about 0.524 rad.
  out.angle = grid.settings.angle * static_cast<real>(M_PI / 180.0);
}

void nest_parent_setup(NestParentRec& p, bool with_velocity, int n, View1<const real> x, View1<const real> y,
                       NestSetupOut& out) {
  p.par_kind = 1;
  // The caller's start day is passed in and survives only if the card file has no date. Unlike in
  // init_parent, a date in the file takes precedence.
  double start = p.par_start_day;
  read_tav_parent(p, start, with_velocity);
  p.par_start_day = start;
  // Has to follow the reading of the card file, which sets par_angle. A flow grid at 30 degrees
  // and a parent at 10 give 20 degrees, about 0.349 rad.
  out.angle = (grid.settings.angle - p.par_angle) * static_cast<real>(M_PI / 180.0);
  out.npts = p.par_npts;
  stencils(p, n, x, y, out.idx, out.wgt);
}

}  // namespace tav
