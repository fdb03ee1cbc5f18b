// Meteorological forcing: where wind, atmospheric pressure, precipitation and evaporation come
// from (one wind curve, met stations, field files; a pressure curve or field; constant rates),
// the constants of the wind stress, the met stations with their series and weights, the curves,
// and the wind, stress and pressure fields on the flow cells that the flow, boundaries and
// output read.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"
#include "coords/proj.hpp"

namespace tav {

// One met station: where it stands, how its wind is measured and its series in time.
struct MetStationRec {
  std::string name;          // station name; also the base name of a yearly station file
  std::string file;          // data file; for a pair of curve files the speed curve
  std::string path;          // dataset path, the direction curve of a pair, or a station file's folder
  int ntimes = 0;            // points of the series
  int istart = 1;            // search start of the time interpolation, kept between steps
  real wfac = 1.0f;          // factor on the wind speed [-]
  real zanem = 10.0f;        // anemometer height [m]
  real x = -999.0f, y = -999.0f;      // position in the grid's coordinates [m]
  real lon = -999.0f, lat = -999.0f;  // longitude and latitude [deg]
  Array1<real> times;        // series times, hours from the run start [h]
  Array1<real> wspd;         // speed as read [m/s]; after set-up the x component of the 10 m wind [m/s]
  Array1<real> wdir;         // direction as read [deg from N]; after set-up the y component [m/s]
  real ucur = 0.0f, vcur = 0.0f;  // station wind now, ramp included [m/s]
  real power = 1.0f;         // power of the inverse-distance weight, 1 to 5 [-]
  int smooth_iter = 0;       // passes of the time smoothing
  int smooth_width = 0;      // width of the time-smoothing window [points], odd
};

// Physical ranges of the wind and pressure that field files and curves give: wind speeds up to
// 100 m/s and sea-level pressures from 85000 to 110000 Pa. Values outside them are refused where
// they are read, naming the file and the value.
constexpr real kMetWindMax = 100.0f;
constexpr real kMetPressLo = 85000.0f, kMetPressHi = 110000.0f;
inline std::string met_press_range() { return "85000 to 110000 Pa"; }
inline std::string met_wind_range() { return "0 to 100 m/s"; }

// The kinds of wind and pressure field files, with the numbers the model has always given them.
enum class MetFieldFormat : int {
  kOceanweather = 0,  // Oceanweather wind and pressure files of their own grid
  kFleet = 3,         // wind records of a fleet file, no pressure
  kSingle = 6,        // one file of wind and pressure records
  kStress = 7         // one file of wind stress and pressure records
};
// The frame of the wind stress: from the wind itself (Eulerian) or from the wind relative to the
// current (Lagrangian).
enum class MetWindFrame : int { kEulerian = 0, kLagrangian = 1 };

struct MetVars {
  struct Settings {
    // Wind sources and constants.
    bool wind_curve_on = false;   // one wind curve for the whole grid
    bool sta_on = false;          // wind from met stations
    bool wind_field_on = false;   // wind field files
    bool press_field_on = false;  // pressure field files
    bool press_curve_on = false;  // atmospheric pressure from a curve
    MetFieldFormat wind_field_fmt = MetFieldFormat::kOceanweather;  // kind of the field files
    MetWindFrame wind_lagrangian = MetWindFrame::kEulerian;         // frame of the wind stress
    real wind_factor = 1.0f;      // factor on the curve and field wind speeds [-]
    real wind_anem_height = 10.0f;  // anemometer height of the curve and field winds [m]
    real wind_drag_kappa = 0.4f;  // numerator of the drag law (0.4 times the drag scale factor) [-]
    real wind_rho_ratio = 0.0012f;  // air to water density ratio [-]
    real patm_amb = 101325.0f;    // ambient atmospheric pressure [Pa]
    // Input files; a blank name gives no file.
    std::string wind_file, wind_path;    // wind curve or field file and its companion
    std::string press_file, press_path;  // pressure curve or field file and its companion
    std::string wind_xy_file;            // coordinates of the field grid
    bool wind_xy_on = false;             // the field grid comes from wind_xy_file
    bool wind_grid_out = false;          // write the field grid
    std::string wind_grid_file = "wind_grid.xyz";
    std::string wind_intp_file;          // wind-to-flow interpolation coefficients
    // Field grid and records.
    int wind_grid_nrow = 0, wind_grid_ncol = 0;
    real wind_grid_y0 = 0.0f, wind_grid_x0 = 0.0f;  // first row (y) and first column (x)
    real wind_grid_dy = 0.0f, wind_grid_dx = 0.0f;  // row and column spacing
    real wind_time_inc = 0.0f;    // time between records of a fleet or single file [h]
    real wind_undef = -9999.0f;   // undefined field velocity
    real wind_vdef = 0.0f;        // velocity put in place of an undefined one [m/s]
    real wind_vmin = -100.0f, wind_vmax = 100.0f;  // valid field velocity component [m/s]
    real press_undef = -9999.0f;  // undefined field pressure
    real press_pdef = -9999.0f;   // pressure put in place of an undefined one [Pa]
    real press_min = 100000.0f, press_max = 110000.0f;  // valid field pressure [Pa]
    int wind_smooth_iter = 0;     // spatial smoothing passes of the wind field, 0..100
    int press_smooth_iter = 5;    // spatial smoothing passes of the pressure gradient, 0..100
    ProjRec proj;                 // projection of the station coordinates and of the field grid
    // Precipitation and evaporation.
    bool rain_evap_on = false;    // rain or evaporation forcing
    real precip_rate = 0.0f;      // precipitation rate [m/h]
    real evap_rate = 0.0f;        // evaporation rate [m/h]
    std::string rain_evap_file, rain_file, evap_file;  // curve files named by the cards (not read)
  } settings;
  // Nothing: every forcing is recomputed from its inputs at the model time.
  struct State {
  } state;
  struct Work {
    // Met stations and the weight of each at each active cell, stations of a cell contiguous.
    std::vector<MetStationRec> sta;  // stations 1..nsta held from index 0
    int nsta = 0;
    Array2<real> sta_wt;             // (station, cell) weight [-]; each cell's weights sum to 1
    Array1<real> sta_u, sta_v;       // station winds now, ramp included, side by side [m/s]
    // Curves.
    int wind_crv_n = 0, wind_crv_start = 1;
    Array1<real> wind_crv_time, wind_crv_vx, wind_crv_vy;  // [h], x and y wind at 10 m [m/s]
    int press_crv_n = 0, press_crv_start = 1;
    Array1<real> press_crv_time, press_crv_val;            // [h], [Pa]
    real wind_velx = 0.0f, wind_vely = 0.0f;  // uniform wind of the wind curve now [m/s]
    real wind_taux = 0.0f, wind_tauy = 0.0f;  // its kinematic surface stress, ramp included [m^2/s^2]
    // Per-cell fields (ncellsD entries).
    Array1<real> wind_u, wind_v;              // wind velocity of each cell [m/s]
    Array1<real> wind_tauxc, wind_tauyc;      // kinematic wind stress of each cell [m^2/s^2]
    Array1<real> wind_aux;                    // Lagrangian wind coefficient times cell area [m^3/s]
    Array1<real> patm;                        // atmospheric pressure of each cell [Pa]
    Array1<real> dpatmx, dpatmy;              // atmospheric pressure gradient [Pa/m]
    // Field grid (wind_grid_nrow x wind_grid_ncol nodes) in the flow grid's coordinates, and the
    // wind-to-flow coefficients of every cell 1..ncellsD: the first corner (row, column) of the
    // field-grid quadrilateral holding the centre (0 none) and the weights of its corners
    // (i,j), (i+1,j), (i,j+1), (i+1,j+1).
    Array2<real> wind_grid_x, wind_grid_y;
    Array2<int> wind_intp_ij;
    Array2<real> wind_intp_wt;
    // Field files, open for the run (held as lines); a file that ended or failed is closed and
    // no further record is read from it.
    CardFile wind_src, press_src;
    // Last record read on the field grid, and the two records about the model time on the cells.
    Array2<real> wind_fld_u, wind_fld_v;      // field wind [m/s] (format 7: stress [m^2/s^2])
    Array2<real> press_fld;                   // field pressure [Pa]
    Array1<real> wind_rec_u1, wind_rec_v1, wind_rec_u2, wind_rec_v2;  // earlier, later wind
    Array1<real> press_rec_p1, press_rec_p2;  // earlier, later pressure [Pa]
    real wind_rec_t1 = -1.0f, wind_rec_t2 = -1.0f;    // their times [h from the start]; -1 none
    real press_rec_t1 = -1.0f, press_rec_t2 = -1.0f;
    int wind_nrec = 0, press_nrec = 0;        // records read from the wind and pressure files
    Array1<real> smooth_tmp;                  // scratch of the wet-cell smoothing (ncells)
  } work;
};
extern MetVars met;

// Every default of the settings; no station, curve or field.
void met_default();

// Wind forcing of any kind is present.
inline bool met_wind_on() { return met.settings.sta_on || met.settings.wind_curve_on || met.settings.wind_field_on; }
// Atmospheric pressure forcing is present.
inline bool met_press_on() { return met.settings.press_curve_on || met.settings.press_field_on; }
// A wind that differs from cell to cell (stations or fields) drives the flow.
inline bool met_cell_wind_on() { return met.settings.sta_on || met.settings.wind_field_on; }

}  // namespace tav
