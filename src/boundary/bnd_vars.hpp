// The boundary module's data: every open boundary of the flow model as one record in the record
// array of its kind (flux, tidal, single and multiple water level, water level and velocity,
// cross-shore, nested, tidal database), the parent simulations of the nested boundaries, the
// cell strings of all open boundaries and the wall-face list of the closed faces on the grid's
// edge. Records are appended while the card file is read (bnd_cards), completed by the boundary
// initialisation and read, and partly written, at every time step.
#pragma once
#include <deque>
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"
#include "coords/proj.hpp"

namespace tav {

// Boundary kind codes: the record array of a boundary, the order in which the cell strings of
// the kinds are listed, and the kind stored in each cell string.
enum BndKind : int {
  kBndFlux = 1,          // discharge
  kBndTidal = 2,         // tidal constituents, harmonic constituents or tidal station
  kBndWse = 3,           // single water level (constant or curve)
  kBndMwse = 4,          // one water-level curve per entry
  kBndMwsevel = 5,       // one water-level and one velocity curve per entry
  kBndXshore = 6,        // cross-shore
  kBndNestWse = 7,       // water level of a parent simulation
  kBndNestWsevel = 8,    // water level and velocity of a parent simulation
  kBndTdbWse = 9,        // water level from a tidal database
  kBndTdbWsevel = 10,    // water level and velocity from a tidal database
};

// Flux units codes of a flux boundary's constant discharge, as read from its block.
enum BndFluxUnits : int {
  kFluxM3sCell = 0,      // cubic metres per second per cell
  kFluxM3sBoundary = 1,  // cubic metres per second for the whole boundary
  kFluxFt3sBoundary = 2, // cubic feet per second for the whole boundary
  kFluxFt3sCell = 3,     // cubic feet per second per cell
};

// Flux input kinds.
enum BndFluxKind : int { kFluxConstant = 1, kFluxCurve = 2, kFluxRating = 3 };

// The boundary string of a record: where it is read from and, once read, its entries. An entry
// is one active cell with one of its open faces; a cell with two open faces gives two entries.
struct BndStringRec {
  int bid = 0;           // Boundary ID: the number of the string inside its source file
  int str_type = 0;      // 1 cellstring, 2 nodestring
  std::string str_file;  // file of the string
  std::string str_path;  // path of the string in that file, or its Boundary ID as text
  int cs_ncells = 0;     // number of entries
  Array1<int> cs_cells;  // active cell of each entry, in string order
  Array1<int> cs_faces;  // position of each entry's open face in its cell's face list
};

// Discharge boundary (kind 1). Discharges read from the cards are in the units of flux_units;
// the initialisation turns them into m^3/s for the whole boundary.
struct BndFluxRec : BndStringRec {
  int flux_kind = kFluxCurve;  // 1 constant, 2 time series, 3 rating curve
  int ts_npts = 0;             // points of the discharge series
  int ts_start = 1;            // first series point of the last interpolation in time
  real flux_conv = 0.667f;     // exponent of the depth in the weights spreading the discharge [-]
  real flux_dir = -999.0f;     // inflow direction in grid axes [deg]; below -900 not given
  real flux_value = 0.0f;      // discharge of the boundary at the model time, ramped [m^3/s]
  real flux_const = 0.0f;      // constant discharge of input kind 1 [flux_units, then m^3/s]
  Array1<real> ts_times;       // series times [h]
  int rc_npts = 0;             // points of the rating curve
  Array1<real> rc_stage;       // rating-curve water levels [m]
  Array1<real> ts_values;      // series discharges [m^3/s]
  Array1<real> rc_flow;        // rating-curve discharges [m^3/s]
  int flux_units = kFluxM3sCell;  // units code of flux_const as read
  int ts_order = 1;            // order of the interpolation in time
  int ts_smooth_width = 0;     // width of the moving average along time
  int ts_smooth_iter = 0;      // passes of that smoothing
  std::string data_file;       // file of the series or rating curve
  std::string data_path;       // dataset path in that file
};

// Tidal-constituent, harmonic and tidal-station boundary (kind 2).
struct BndTidalRec : BndStringRec {
  bool tide_astro = true;         // nodal factors and equilibrium arguments apply (not harmonics)
  std::string tide_station;       // station name of a tidal-station boundary
  int tide_ncon = 0;              // number of constituents
  Array1<real> tide_amp;          // amplitude of each constituent [m]
  Array1<real> tide_speed;        // angular speed [rad/h]
  Array1<real> tide_phase;        // phase [rad]
  Array1<real> tide_nodal;        // nodal factor [-]
  Array1<real> tide_eqarg;        // equilibrium argument [rad]
  Array1<std::string> tide_name;  // constituent names (6 characters)
  real tide_angle = -999.0f;      // incident direction in grid axes [rad]; below -900 not given
  Array2<real> tide_lag;          // (entry, constituent): phase lag from the reference cell [rad]
  real wse_gradx = 0.0f;          // water-level gradient along x [m/m]; no card sets it
  real wse_grady = 0.0f;          // water-level gradient along y [m/m]; no card sets it
  real wse_offset = 0.0f;         // mean level about which the tide is imposed [m]
  Array1<real> wse_init;          // start-of-ramp level per entry [m]
  Array1<real> wse_cell;          // imposed level per entry [m]
  Array1<real> wse_grad;          // level difference of each entry from the reference cell [m]
  Array1<real> wse_cell_corr;     // imposed level plus the wind and wave correction [m]
  bool wse_corr_on = true;        // wind and wave forcing correction along the string
};

// Single water-level boundary (kind 3): a constant level or one curve.
struct BndWseRec : BndStringRec {
  int ts_npts = 0;              // points of the curve; 0 without a curve file
  int ts_start = 1;             // first curve point of the last interpolation in time
  real wse_value = 0.0f;        // constant level [m]
  real wse_offset = 0.0f;       // added to the level or the curve [m]
  real wse_gradx = 0.0f;        // water-level gradient along the grid's x axis [m/m]
  real wse_grady = 0.0f;        // water-level gradient along the grid's y axis [m/m]
  Array1<real> wse_init;        // start-of-ramp level per entry [m]
  Array1<real> wse_cell;        // imposed level per entry [m]
  Array1<real> wse_grad;        // level difference of each entry from the reference cell [m]
  Array1<real> wse_cell_corr;   // imposed level plus the wind and wave correction [m]
  Array1<real> ts_times;        // curve times [h]
  Array1<real> ts_values;       // curve levels [m]
  int wse_method = 0;           // 1 piecewise polynomial, 2 cubic spline
  int ts_order = 2;             // order of the interpolation in time
  int ts_smooth_width = 0;      // width of the moving average along time
  int ts_smooth_iter = 0;       // passes of that smoothing
  std::string data_file;        // curve file; blank: a constant level
  std::string data_path;        // dataset path of the curve
  bool wse_corr_on = true;      // wind and wave forcing correction along the string
};

// Multiple water-level boundary (kind 4): one level curve per entry.
struct BndMwseRec : BndStringRec {
  int ts_npts = 0;              // times of the curves
  int ts_start = 1;             // first time of the last interpolation in time
  real wse_offset = 0.0f;       // added to every curve [m]
  Array1<real> wse_cell;        // imposed level per entry [m]
  Array1<real> wse_init;        // start-of-ramp level per entry [m]
  Array1<real> ts_times;        // curve times [h]
  Array2<real> ts_values;       // (time, entry): level [m]
  int ts_order = 2;             // order of the interpolation in time
  int ts_smooth_iter = 0;       // passes of the smoothing along time
  int ts_smooth_width = 0;      // width of that smoothing
  int sp_smooth_iter = 0;       // passes of the smoothing along the string
  int sp_smooth_width = 0;      // width of that smoothing
  std::string data_file;        // file of the curves
  std::string data_path;        // dataset path of the curves
};

// Multiple water-level and velocity boundary (kind 5): one level and one velocity curve per entry.
struct BndMwsevelRec : BndStringRec {
  int ts_npts = 0;              // times of the level curves
  int ts_start = 1;             // first level time of the last interpolation in time
  real wse_offset = 0.0f;       // added to every level curve [m]
  Array1<real> wse_cell;        // imposed level per entry [m]
  Array1<real> wse_init;        // start-of-ramp level per entry [m]
  int vts_npts = 0;             // times of the velocity curves
  int vts_start = 1;            // first velocity time of the last interpolation in time
  Array1<real> vel_u_cell;      // imposed x velocity per entry [m/s]
  Array1<real> vel_u_init;      // start-of-ramp x velocity per entry [m/s]
  Array1<real> vel_v_cell;      // imposed y velocity per entry [m/s]
  Array1<real> vel_v_init;      // start-of-ramp y velocity per entry [m/s]
  Array1<real> ts_times;        // level times [h]
  Array2<real> ts_values;       // (time, entry): level [m]
  Array1<real> vts_times;       // velocity times [h]
  Array2<real> vts_u;           // (time, entry): x velocity [m/s]
  Array2<real> vts_v;           // (time, entry): y velocity [m/s]
  int ts_order = 2;             // order of the level interpolation in time (the water-level block)
  int vts_order = 2;            // order of the velocity interpolation in time; no card sets it
  int ts_smooth_width = 0;      // width of the smoothing of the levels along time
  int ts_smooth_iter = 0;       // passes of that smoothing
  int vts_smooth_width = 0;     // width of the smoothing of the velocities along time
  int vts_smooth_iter = 0;      // passes of that smoothing
  int sp_smooth_iter = 0;       // passes of the smoothing of the levels along the string
  int sp_smooth_width = 0;      // width of that smoothing
  int vsp_smooth_iter = 0;      // passes of the smoothing of the velocities along the string
  int vsp_smooth_width = 0;     // width of that smoothing
  std::string data_file;        // file of the level curves
  std::string data_path;        // dataset path of the level curves
  std::string vel_file;         // file of the velocity curves
  std::string vel_path;         // dataset path of the velocity curves
};

// Cross-shore boundary (kind 6).
struct BndXshoreRec : BndStringRec {
  Array1<real> xs_wse_cell;  // level of each entry along the string [m]
  Array1<real> xs_u_cell;    // x velocity imposed on each entry [m/s]
  Array1<real> xs_v_cell;    // y velocity imposed on each entry [m/s]
};

// Nested water-level boundary (kind 7): the level of a parent simulation.
struct BndNestWseRec : BndStringRec {
  Array1<real> cs_x, cs_y;      // global centre of each entry cell [m]
  int wse_order = 1;            // order of the interpolation in time; wse_order+1 levels held
  Array1<real> wse_times;       // model time of each held parent level [h]
  bool wse_filled = false;      // the held levels have been filled from the parent
  real wse_offset = 0.0f;       // added to the interpolated level [m]
  Array1<real> wse_init;        // start-of-ramp level per entry [m]
  Array1<real> wse_cell;        // imposed level per entry [m]
  Array2<real> wse_interp;      // (entry, level): parent level at each entry; -999 no value [m]
  int nest_npts = 0;            // parent points per entry: 4 a parent of this model, 3 ADCIRC
  Array2<int> nest_stencil;     // (1..nest_npts+1, entry): count, then the parent cells or nodes
  Array2<real> nest_weights;    // (1..nest_npts, entry): interpolation weights [-]
  bool wse_out_on = false;      // write the interpolated parent levels to a series file
  std::string wse_out_file;     // that file
  int parent_id = 0;            // index of the parent simulation in nest_parent
};

// Nested water-level and velocity boundary (kind 8).
struct BndNestWsevelRec : BndStringRec {
  Array1<real> cs_x, cs_y;      // global centre of each entry cell [m]
  int wse_order = 1;            // order of the level interpolation in time
  int vel_order = 1;            // order of the velocity interpolation in time
  real wse_offset = 0.0f;       // added to the interpolated level [m]
  Array1<real> wse_init;        // start-of-ramp level per entry [m]
  Array1<real> wse_cell;        // imposed level per entry [m]
  Array2<real> wse_interp;      // (entry, level): parent level [m]
  Array1<real> vel_u_init;      // start-of-ramp x velocity per entry [m/s]
  Array1<real> vel_u_cell;      // imposed x velocity per entry [m/s]
  Array2<real> vel_u_interp;    // (entry, level): parent x velocity [m/s]
  Array1<real> vel_v_init;      // start-of-ramp y velocity per entry [m/s]
  Array1<real> vel_v_cell;      // imposed y velocity per entry [m/s]
  Array2<real> vel_v_interp;    // (entry, level): parent y velocity [m/s]
  Array1<real> wse_times;       // model time of each held parent level [h]
  Array1<real> vel_times;       // model time of each held parent velocity level [h]
  bool wse_filled = false;      // the held levels have been filled from the parent
  bool vel_filled = false;      // the held velocity levels likewise
  int nest_npts = 0;            // parent points per entry
  Array2<int> nest_stencil;     // (1..nest_npts+1, entry): count, then the parent cells or nodes
  Array2<real> nest_weights;    // (1..nest_npts, entry): interpolation weights [-]
  bool wse_out_on = false;      // write the interpolated parent levels to a series file
  bool vel_out_on = false;      // write the interpolated parent velocities to a series file
  std::string wse_out_file;     // level series file
  std::string vel_out_file;     // velocity series file
  int parent_id = 0;            // index of the parent simulation in nest_parent
};

// Tidal-database water-level boundary (kind 9).
struct BndTdbWseRec : BndStringRec {
  Array1<real> cs_x, cs_y;        // global centre of each entry cell [m]
  real wse_offset = 0.0f;         // level to which the tide is added [m]
  Array1<real> wse_cell;          // imposed level per entry [m]
  Array1<real> wse_cell_corr;     // imposed level plus the wind and wave correction [m]
  Array1<real> wse_init;          // start-of-ramp level per entry [m]
  int tdb_nreq = 0;               // constituents requested in the block
  Array1<std::string> tdb_req;    // their names (6 characters)
  int tdb_ncon = 0;               // constituents taken from the database
  Array2<real> tdb_amp;           // (entry, constituent): amplitude [m]
  Array2<real> tdb_phase;         // (entry, constituent): phase [rad]
  Array1<real> tdb_nodal;         // nodal factor of each constituent [-]
  Array1<real> tdb_eqarg;         // equilibrium argument [rad]
  Array1<real> tdb_speed;         // angular speed [rad/h]
  Array1<std::string> tdb_names;  // names of the constituents used
  std::string tdb_name;           // database name (10 characters)
  std::string tdb_path;           // folder of the database files
  ProjRec tdb_proj;               // horizontal projection of the database
  bool wse_out_on = false;        // output switch (reported by the summary)
  int tdb_smooth_iter = 0;        // passes of the smoothing of the tables along the string
  int tdb_smooth_width = 0;       // width of that smoothing [entries]
  bool wse_corr_on = false;       // wind and wave forcing correction along the string
};

// Tidal-database water-level and velocity boundary (kind 10).
struct BndTdbWsevelRec : BndStringRec {
  Array1<real> cs_x, cs_y;        // global centre of each entry cell [m]
  real wse_offset = 0.0f;         // level to which the tide is added [m]
  Array1<real> wse_init;          // start-of-ramp level per entry [m]
  Array1<real> wse_cell_corr;     // imposed level plus the wind and wave correction [m]
  Array1<real> wse_cell;          // imposed level per entry [m]
  Array1<real> vel_u_init;        // start-of-ramp x velocity per entry [m/s]
  Array1<real> vel_u_cell;        // imposed x velocity per entry [m/s]
  Array1<real> vel_v_init;        // start-of-ramp y velocity per entry [m/s]
  Array1<real> vel_v_cell;        // imposed y velocity per entry [m/s]
  int tdb_nreq = 0;               // constituents requested in the block
  Array1<std::string> tdb_req;    // their names (6 characters)
  int tdb_ncon = 0;               // constituents taken from the database
  Array2<real> tdb_amp;           // (entry, constituent): level amplitude [m]
  Array2<real> tdb_u_amp;         // (entry, constituent): x velocity amplitude [m/s]
  Array2<real> tdb_v_amp;         // (entry, constituent): y velocity amplitude [m/s]
  Array2<real> tdb_phase;         // (entry, constituent): level phase [rad]
  Array2<real> tdb_u_phase;       // (entry, constituent): x velocity phase [rad]
  Array2<real> tdb_v_phase;       // (entry, constituent): y velocity phase [rad]
  Array1<real> tdb_nodal;         // nodal factor of each constituent [-]
  Array1<real> tdb_eqarg;         // equilibrium argument [rad]
  Array1<real> tdb_speed;         // angular speed [rad/h]
  Array1<std::string> tdb_names;  // names of the constituents used
  std::string tdb_name;           // database name (10 characters)
  std::string tdb_path;           // folder of the database files
  ProjRec tdb_proj;               // horizontal projection of the database
  bool wse_out_on = false;        // level output switch (reported by the summary)
  bool vel_out_on = false;        // velocity output switch (reported by the summary)
  int tdb_smooth_iter = 0;        // passes of the smoothing of the tables along the string
  int tdb_smooth_width = 0;       // width of that smoothing [entries]
  real tdb_vel_angle = 0.0f;      // turn of the database velocities into grid axes [deg]
  bool wse_corr_on = false;       // wind and wave forcing correction along the string
};

// Parent simulation of nested boundaries; several boundaries may share one.
struct NestParentRec {
  int par_kind = 0;               // 1 a run of this model, 2 an ADCIRC run (set at initialisation)
  bool par_vel_on = false;        // a nested water-level and velocity boundary uses it
  int par_wse_order = 1;          // largest level order of the boundaries using it
  int par_vel_order = 1;          // largest velocity order of those boundaries
  int par_wse_step = 0;           // parent level steps read so far
  int par_vel_step = 0;           // parent velocity steps read so far
  real par_time_scale = 0.0f;     // hours per time unit of the parent solution files [h]
  // Day numbers near 44,000 step by 5.6 minutes in single precision: start and offset are double.
  double par_start_day = -999.0;  // parent start as a day number [d]; -999 not given
  double par_time_offset = -999.0;  // parent start after the model start [h]; -999 not given
  Array1<real> par_times;         // times of the held parent levels [h]
  Array1<real> par_vel_times;     // times of the held parent velocity levels [h]
  Array2<real> par_wse;           // (parent cell, level): level [m]
  Array2<real> par_u;             // (parent cell, level): x velocity [m/s]
  Array2<real> par_v;             // (parent cell, level): y velocity [m/s]
  int par_npts = 0;               // parent cells (ADCIRC nodes)
  Array1<int> par_celltypes;      // 1 active parent cell, 0 inactive (grid set-up only)
  std::string par_ctl_file;       // parent card file (or ADCIRC control file)
  std::string par_grid_file;      // parent grid file; parents are matched on it
  std::string par_wse_file, par_wse_path;  // parent level solution
  std::string par_vel_file, par_vel_path;  // parent velocity solution
  std::string par_celltypes_path; // path of the cell types in the parent grid file
  bool par_telescoping = false;   // the parent grid is telescoping
  ProjRec par_proj;               // horizontal projection of the parent
  bool par_proj_given = false;    // a projection block of the parent block set par_proj
  int par_nactive = 0;            // active parent cells
  int par_maxfaces = 0;           // faces per parent cell: 6 telescoping, 4 Cartesian, 3 ADCIRC
  real par_x0 = 0.0f, par_y0 = 0.0f;  // parent grid origin [m]
  real par_angle = 0.0f;          // parent grid orientation, 360 minus its card value [deg]
  // Parent grid description, needed only to compute the stencils; released after set-up.
  Array2<int> par_nbr;            // (face slot, parent cell): neighbour, 0 none
  Array2<int> par_facedir;        // (face slot, parent cell): side 1 N, 2 E, 3 S, 4 W
  Array1<int> par_nfaces;         // neighbours stored for each parent cell
  int par_nelem = 0;              // elements of an ADCIRC mesh
  Array2<int> par_elem;           // (corner, element): nodes of each ADCIRC element
  Array1<real> par_dx, par_dy;    // parent cell widths along the parent grid's axes [m]
  Array1<real> par_x, par_y;      // parent cell centres (parent grid frame) or nodes [m]
  // ADCIRC record files ("63" levels, "64" velocities), read forward one record per parent step.
  CardFile par_wse_records, par_vel_records;
};

// A growable array of records, numbered from 1. Appending never moves, copies or releases an
// earlier record, so each record keeps its arrays, and anything holding a record (or a view of
// one of its arrays) stays valid for the rest of the run.
template <class Rec>
class BndRecords {
 public:
  Rec& operator()(int i) {
    detail::check_index(1, i, 1, size());
    return recs_[static_cast<std::size_t>(i - 1)];
  }
  const Rec& operator()(int i) const {
    detail::check_index(1, i, 1, size());
    return recs_[static_cast<std::size_t>(i - 1)];
  }
  int size() const { return static_cast<int>(recs_.size()); }
  // Appends one record with the start values of its type and returns it.
  Rec& append() { return recs_.emplace_back(); }
  void clear() { recs_.clear(); }
  // Removes record i with the arrays it owns; the records after it move up one place. Only the
  // initialisation does this (duplicated multiple water-level boundaries), before anyone holds one.
  void erase(int i) {
    detail::check_index(1, i, 1, size());
    recs_.erase(recs_.begin() + (i - 1));
  }
  auto begin() { return recs_.begin(); }
  auto end() { return recs_.end(); }
  auto begin() const { return recs_.begin(); }
  auto end() const { return recs_.end(); }

 private:
  std::deque<Rec> recs_;
};

// Cell string of one open boundary, built from its record by the boundary initialisation so
// that later users walk the entries of every boundary without knowing its kind.
struct BndCellStringRec {
  int kind = 0;       // kind code (1..10) of the boundary that owns the string
  int ncells = 0;     // number of entries
  Array1<int> cells;  // active cell of each entry, in string order
  Array1<int> faces;  // face of each entry cell that leads to the boundary's ghost cell
};

// What the surface forcing of the boundaries (bnd_force_x, bnd_force_y) reads of the flow, wave
// and meteorological modules. Those modules sit above the boundaries, so the flow step binds the
// views it owns once per call and the wave and meteorological set-up bind theirs; every switch
// is off and every view empty until bound, which is a run without waves, wind or pressure.
struct BndForceFields {
  // Flow state.
  View1<const real> u, v, h;       // velocity [m/s], total depth [m]
  View1<const real> us, vs;        // wave mass-flux (Stokes) velocity [m/s]
  View1<const real> fric_aux1;     // bottom-friction coefficient times cell area (implicit scheme) [m^3/s]
  View1<const real> areap;         // plan area of the cell [m^2]
  bool wave_mass_flux = false;     // the Stokes velocity is part of the flow
  // Waves (a coupled run).
  bool waves = false;              // wave forcing present (run mode 3)
  View1<const real> wavestrx, wavestry;  // wave forcing per unit area over water density [m^2/s^2]
  bool streaming = false;          // bottom-boundary-layer streaming stress (FLOW_BBL_STREAMING)
  View1<const real> worbrep, wper, wlen, wunitx, wunity, kstot;
  real (*bbl_streaming)(real rho, real z0, real uw, real t, real l) = nullptr;
  real rhow = 1025.0f;             // water density [kg/m^3]
  // Quasi-3D dispersion fed back to the flow (a coupled run's wave forcing includes it).
  bool q3d_disp = false;           // quasi-3D mode on with its dispersion in the momentum equations
  View1<const real> f3dxx, f3dxy, f3dyy;  // dispersion terms, h times depth means of u'u', u'v', v'v' [m^3/s^2]
  real ramp = 1.0f;                // ramp factor of the forcing [-]
  // Wind and atmospheric pressure.
  bool wind_lagrangian = false;    // wind stress from the wind relative to the current
  bool wind_curve_on = false;      // one wind curve for the whole grid
  real wind_velx = 0.0f, wind_vely = 0.0f;  // its velocity [m/s]
  real wind_taux = 0.0f, wind_tauy = 0.0f;  // its kinematic stress, ramp included [m^2/s^2]
  bool wind_field_on = false;      // spatially variable wind
  View1<const real> wind_u, wind_v, wind_tauxc, wind_tauyc, wind_aux;
  bool press_field_on = false;     // spatially variable atmospheric pressure
  View1<const real> dpatmx, dpatmy;  // its gradient [Pa/m]
};

struct BndVars {
  // What the cards set beyond the boundary records.
  struct Settings {
    real vel_damping{};  // velocity damping at open water-level boundaries [0..100]; default from its card row
  } settings;

  // Nothing: a hot start restores no boundary value. The start-of-ramp values of the records are
  // taken again from the restored water level and velocities.
  struct State {
  } state;

  // Pairing of the older one-card-per-boundary form with its constituent blocks.
  struct Work {
    bool tide_string_pending = false;  // a tidal record waits for its constituents
    bool tide_const_pending = false;   // a tidal record waits for its cell-string card
    // Kept from one parent sub-block to the next: dataset references are resolved against them.
    std::string par_params_file;       // parent parameters file, default file of a dataset
    std::string par_ctl_folder;        // folder of the last parent control file
    // Taken from the flow module by the initialisation (bnd_init).
    real grav = 9.81f;                 // gravitational acceleration [m/s^2]
    double start_day = 0.0;            // run start as a day number: TSD series times count from it [d]
    double end_hrs = 1.0e30;           // end of the run [h after its start]; far off until set up
    BndForceFields force;              // surface forcing of the forcing correction and cross-shore set-up
  } work;

  // The boundaries themselves, one array per kind in card-file order, with their counts. Each
  // record carries its card settings, its string, its forcing and the values imposed at every
  // step.
  BndRecords<BndFluxRec> flux;
  int nflux = 0;
  BndRecords<BndTidalRec> tidal;
  int ntide = 0;
  BndRecords<BndWseRec> wse;
  int nwse = 0;
  BndRecords<BndMwseRec> mwse;
  int nmwse = 0;
  BndRecords<BndMwsevelRec> mwsevel;
  int nmwsevel = 0;
  BndRecords<BndXshoreRec> xshore;
  int nxshore = 0;
  BndRecords<BndNestWseRec> nest_wse;
  int nnestwse = 0;
  BndRecords<BndNestWsevelRec> nest_wsevel;
  int nnestwsevel = 0;
  BndRecords<BndTdbWseRec> tdb_wse;
  int ntdbwse = 0;
  BndRecords<BndTdbWsevelRec> tdb_wsevel;
  int ntdbwsevel = 0;
  BndRecords<NestParentRec> nest_parent;  // parent simulations of the nested boundaries
  int npar = 0;

  // Cell strings of all open boundaries, kind by kind in kind order, and the wall faces: active
  // cell icell(j) and its face kface(j) lead to a ghost cell that belongs to no cell string,
  // i.e. a ghost cell behind a closed boundary. Built once the boundaries are initialised.
  int nstr = 0;
  Array1<BndCellStringRec> cellstring;
  int ncell = 0;
  Array1<int> icell;
  Array1<int> kface;
};
extern BndVars bnd;

// Empties the store: no boundary, no parent simulation, no cell string, velocity damping 0.
// Also clears the grid's node-string count, which the boundary strings of a mesh fill.
void bnd_default();

// Append one record of a kind: the count goes up by one and the new last record, number
// count, holds the kind's defaults; every earlier record is left as it was.
BndFluxRec& bnd_flux_grow();
BndTidalRec& bnd_tidal_grow();
BndWseRec& bnd_wse_grow();
BndMwseRec& bnd_mwse_grow();
BndMwsevelRec& bnd_mwsevel_grow();
BndXshoreRec& bnd_xshore_grow();
BndNestWseRec& bnd_nest_wse_grow();
BndNestWsevelRec& bnd_nest_wsevel_grow();
BndTdbWseRec& bnd_tdb_wse_grow();
BndTdbWsevelRec& bnd_tdb_wsevel_grow();
NestParentRec& nest_parent_grow();

// Fills cell string number counter+1 of `bnd.cellstring` (sized by the caller for all strings)
// with the kind and copies of cells(1..n) and faces(1..n); raises the counter.
void bnd_add_cellstring(int& counter, int kind, int n, View1<const int> cells, View1<const int> faces);

}  // namespace tav
