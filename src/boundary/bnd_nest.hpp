// Nested boundaries: the water level (kind 7) and the water level and velocity (kind 8) of a
// parent simulation, a run of this model (its card file, XMDF or telescoping grid and XMDF
// solution files) or an ADCIRC run (its mesh and its "63"/"64" record files). Set-up reads each
// parent's grid once and ties every boundary entry to a fixed stencil of parent cells or nodes;
// each step the parent's window of solution steps is brought up to the model time and
// interpolated to the entries, in space with the stencil and in time with Lagrange weights.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_vars.hpp"

namespace tav {

// --- Parent card file and grid -----------------------------------------------------------------

// Reads the parent card file p.par_ctl_file (at most 1000 lines): grid file (with the telescoping
// flag), cell-types path, origin, angle, projection and solution files of the parent; then checks
// that parent and child are both local or both not, and completes blank solution files and paths
// ("<folder><base>_wse.h5" or "_sol.h5", "<label>/Water_Elevation"; the same for velocity).
// File names without a folder are taken in the card file's folder. The start date the file
// gives is returned in start_day (a day number); start_day keeps its value without a date card.
// Without with_velocity the velocity file is not looked for.
void nest_read_parent_cards(NestParentRec& p, double& start_day, bool with_velocity = true);

// Reads a telescoping parent grid file: counts, centres, extents, neighbours packed from the first
// of six slots with their side codes, cell flags. A missing file, a short or unreadable line, a
// cell with more than six neighbours or a neighbour outside the grid stops the run.
void nest_read_parent_tel(const std::string& file, NestParentRec& p);

// Reads a Cartesian parent grid from an XMDF grid file: "CellTypes" in the group of celltypes_path
// (up to its last "/"), "CoordsI" and "CoordsJ" in the grid group (the path before its first "/").
// An unreadable file, group or property, or ni x nj that is not the cell count, stops the run.
void nest_read_parent_grid(const std::string& file, const std::string& celltypes_path, NestParentRec& p);

// --- Parent solution readers --------------------------------------------------------------------

// Brings the parent's level window (par_wse_order + 1 steps) up to the model time timehrs [h]:
// the first call reads the first steps, later calls read one step more per slide while
// timehrs >= the time of window slot max(order, 2). XMDF ("h5" extension) or ADCIRC ("63").
// Refused with a message naming the file: an ADCIRC header whose node count is not the parent
// mesh's, records out of time order, a first record after the end of the run (bnd.work.end_hrs)
// and a model time past the last record.
void nest_read_wse(NestParentRec& p, real timehrs);
// The same for the velocity window (XMDF vector dataset or ADCIRC "64").
void nest_read_vel(NestParentRec& p, real timehrs);

// Step k of an XMDF scalar (vector) dataset of n values: its time and values. status negative
// when the file or group cannot be opened or read, -999 when the dataset has fewer than k steps.
void nest_read_wse_step(const std::string& file, const std::string& path, int n, int k, real& time,
                        View1<real> values, int& status);
void nest_read_vel_step(const std::string& file, const std::string& path, int n, int k, real& time, View1<real> u,
                        View1<real> v, int& status);

// --- Interpolation to the boundary --------------------------------------------------------------

// Stencils of the entries of one boundary: idx(1, j) the number of parent points of entry j,
// idx(2.., j) the points; wgt(1.., j) their weights.
struct NestStencil {
  int n = 0;                // entries
  View2<const int> idx;
  View2<const real> wgt;
};

// The spatial step of one parent step (column s of values): out(j) = the weighted mean over the
// entry's points whose value is above -90; `none` where no valid point carries weight 1e-4.
void nest_interp_space(const NestStencil& st, View2<const real> values, int s, real none, View1<real> out);

// Fills gaps (gap(i) true) of values along a string from the nearest non-gap positions below and
// above, linearly; a gap with neither keeps its value with the warning "Could not fill-in gap".
void nest_gap_fill(int n, View1<const int> gap, View1<real> values);

// The series file of a boundary's interpolated parent steps.
struct NestSeriesOut {
  bool on = false;          // write each new level as a row (time [s] from the child start)
  std::string file;
  double start_day = 0.0;   // child start: the file's reference date [d]
};

// Level of each of the st.n entries at timehrs. The boundary keeps order + 1 interpolated parent
// steps (times [h], lev(entry, level)); filled is false until the first call fills them from the
// parent's window (par_times, par_wse(parent point, slot)), later calls advance them through it.
// They are weighted in time, and a wet entry (iwet of its cell) without a value is filled along
// the string.
void nest_wse_interp(View1<const real> par_times, View2<const real> par_wse, const NestStencil& st, int order,
                     View1<real> times, View2<real> lev, bool& filled, const NestSeriesOut& out,
                     View1<const int> cells, View1<const int> iwet, real timehrs, View1<real> wse);
// Velocity of each entry at timehrs, the two components together; a component above 3 m/s in
// magnitude is kept with the warning "Large forcing velocities found".
void nest_vel_interp(View1<const real> par_times, View2<const real> par_u, View2<const real> par_v,
                     const NestStencil& st, int order, View1<real> times, View2<real> ulev, View2<real> vlev,
                     bool& filled, const NestSeriesOut& out, real timehrs, View1<real> u, View1<real> v);

// --- Set-up and evaluation in the boundary module -----------------------------------------------

// Initialisation of the parents: kind (1 a card file "tacards", 2 an ADCIRC control file), card
// file and grid (kind 1) or mesh (kind 2) with centres or nodes in the flow grid's projection,
// time factor, start and offset from the child start child_start [d], empty windows. A parent of
// this model without any start date, or an ADCIRC parent without a start time, stops the run.
void bnd_nest_parents_init(double child_start);
// A nested boundary whose string has been read: entry coordinates, working arrays, stencils.
template <class Rec>
void bnd_nest_boundary_init(Rec& r);
// Releases the parent grid descriptions once every stencil is made.
void bnd_nest_parents_release();

// One step of the nested boundaries: every parent's windows, then the level (and velocity) of
// every nested boundary, ramped from its start-of-ramp values. iwet is the child's wet flag.
void bnd_nest_eval(real timehrs, real ramp, View1<const int> iwet);

// Parent set-ups outside the boundary initialisation: an ADCIRC parent mesh in the given
// projection, and a parent run of this model from its card file, each tied to n points (x, y)
// in the flow grid's projection. idx and wgt are the stencils as the initialisation makes them.
struct NestSetupOut {
  int npts = 0;                 // parent nodes or cells
  Array2<int> idx;
  Array2<real> wgt;
  real angle = 0.0f;            // flow grid angle (ADCIRC) or flow minus parent grid angle [rad]
};
void nest_adcirc_parent_setup(const std::string& grid_file, ProjRec proj, int n, View1<const real> x,
                              View1<const real> y, std::string& wse_file, std::string& wse_path,
                              std::string* vel_file, std::string* vel_path, NestSetupOut& out);
void nest_parent_setup(NestParentRec& p, bool with_velocity, int n, View1<const real> x, View1<const real> y,
                       NestSetupOut& out);

}  // namespace tav
