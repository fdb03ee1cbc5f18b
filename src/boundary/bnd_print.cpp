/*
 * Turns the boundary records held in the global bnd into the text lines of the settings summary,
 * and starts the writing of the boundary ID file. bnd_print takes its lines from bnd_print_lines,
 * which hands each list of records to sections; that calls one section function per record. These
 * append to one shared list, so the order of the calls is the order of the report. On the way,
 * stored values are turned back into the units and directions of the input cards. The records, the
 * settings and the grid angle must therefore be final before the summary is built.
 */
#include "boundary/bnd_print.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/fixfmt.hpp"
#include "boundary/bnd_strings.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/series_utils.hpp"

namespace tav {

namespace {

// Degrees per radian, for the tidal angles and speeds, which the records hold in radians. The flux
// direction is already held in degrees and goes to card_direction without this factor.
constexpr double kDeg = 57.295776;

using Lines = std::vector<std::string>;

// A stored direction [deg] in the convention of the card: 90 - grid angle - s, brought into
// 0..360 (0 and 360 stay). The grid angle is held as 360 minus the card value, so one turn may
// not be enough (a derived direction of 180 on an unrotated grid gives -450, shown as 270).
double card_direction(double s) {
  // With a card angle of 30, held as 330, a stored direction of 0 gives 90 - 330 - 0 = -240, and
  // one added turn shows it as 120.
  double d = 90.0 - grid.settings.angle - s;
  while (d < 0.0) d += 360.0;
  while (d > 360.0) d -= 360.0;
  return d;
}

// Takes only the base part that the records of all kinds share, so one function serves every
// section. The tidal flag changes nothing but the padding of the cell count, which is two columns
// shorter there.
void string_group(Lines& b, const BndStringRec& r, bool tidal = false) {
  b.push_back("      Cellstring File:          " + rtrim(r.str_file));
  b.push_back("      Cellstring Path:          " + rtrim(r.str_path));
  b.push_back((tidal ? "      Boundary Cells:         " : "      Boundary Cells:           ") + fmt_i(r.cs_ncells, 6));
}

void correction_line(Lines& b, bool on) {
  b.push_back(on ? "      WSE Forcing Correction:   ON" : "      WSE Forcing Correction:   OFF");
}

// Prints the two gradients turned by the grid angle, and nothing when both are zero within 1e-9.
// The test is written as a negated "greater than", so a pair of NaN values also prints no line.
void rotated_gradients(Lines& b, real gx, real gy) {
  if (!(std::fabs(gx) > 1e-9f || std::fabs(gy) > 1e-9f)) return;
  // The grid angle is held in degrees, while cos and sin take radians.
  const double a = grid.settings.angle * 0.017453292;
  double r1 = gx * std::cos(a) - gy * std::sin(a);
  double r2 = gx * std::sin(a) + gy * std::cos(a);
  // The rounded factor and the trigonometry leave tiny remainders where the exact result is zero.
  // At 90 degrees, gx = 1e-5 and gy = 0 give r1 of about 5e-13, which would appear in the exponent
  // format as if it were a real gradient; it is set to 0, while r2 keeps 1e-5.
  if (std::fabs(r1) < 1e-10) r1 = 0.0;
  if (std::fabs(r2) < 1e-10) r2 = 0.0;
  b.push_back("      Water Level Gradients:   " + fmt_x(1) + fmt_e(r1, 9, 2) + fmt_x(1) + fmt_e(r2, 9, 2));
}

// Flux value in the units of the card: the stored value over the unit factor of initialisation.
real card_flux(const BndFluxRec& r) {
  // The stored flux is the total of the whole string in m^3/s, so the two per-cell units also
  // divide by the number of cells, which must not be zero for them.
  const real n = static_cast<real>(r.cs_ncells);
  switch (r.flux_units) {
    case kFluxM3sCell: return r.flux_const / n;
    case kFluxFt3sBoundary: return r.flux_const / 0.028316848f;
    // With 10 cells the divisor is 0.28316848, so a stored 2.8316848 m^3/s is shown as 10 ft^3/s
    // per cell.
    case kFluxFt3sCell: return r.flux_const / (n * 0.028316848f);
    default: return r.flux_const;
  }
}

// The kind decides which value lines appear: a constant shows its number in card units, a time
// series or a rating curve shows its file and point count. The unit, direction and conveyance
// lines follow for each kind.
void flux_section(Lines& b, int n, const BndFluxRec& r) {
  b.push_back("    Flux Boundary:              " + fmt_i(n, 2));
  string_group(b, r);
  // Shared by the time series and the rating curve, whose point counts are kept in different
  // fields (ts_npts and rc_npts), so the count is passed in.
  auto data_lines = [&](int npts) {
    b.push_back("        Data File:              " + rtrim(r.data_file));
    b.push_back("        Data Path:              " + rtrim(r.data_path));
    b.push_back("        Number of Points:       " + fmt_i(npts, 6));
  };
  switch (r.flux_kind) {
    case kFluxConstant:
      b.push_back("      Flux Value:               " + fmt_e(card_flux(r), 10, 3));
      break;
    case kFluxCurve:
      b.push_back("      Flux Time Series:           ");
      data_lines(r.ts_npts);
      break;
    case kFluxRating:
      b.push_back("      Stage-Flux Curve:           ");
      data_lines(r.rc_npts);
      break;
    default:
      break;
  }
  switch (r.flux_units) {
    case kFluxM3sCell: b.push_back("      Flux Input Units:          m^3/s/cell"); break;
    case kFluxM3sBoundary: b.push_back("      Flux Input Units:          m^3/s/boundary"); break;
    case kFluxFt3sCell: b.push_back("      Flux Input Units:          ft^3/s/cell"); break;
    // The unit ft^3/s per boundary has no case of its own and gets its label here.
    default: b.push_back("      Flux Input Units:          ft^3/s/boundary"); break;
  }
  b.push_back("      Direction:                " + fmt_f(card_direction(r.flux_dir), 8, 3) + " deg");
  b.push_back("      Conveyance Coefficient:   " + fmt_f(r.flux_conv, 8, 3));
}

// One record type covers three headings: astronomical constituents with a station name, the same
// without one, and plain harmonics. The flag tide_astro also selects the table further down,
// because names, nodal factors and equilibrium arguments are shown only for astronomical
// constituents.
void tidal_section(Lines& b, int n, const BndTidalRec& r) {
  if (r.tide_astro && !rtrim(r.tide_station).empty()) {
    b.push_back("      Tidal Station Boundary:   " + fmt_i(n, 2));
    b.push_back("      Station Name:             " + rtrim(r.tide_station));
  } else if (r.tide_astro) {
    b.push_back("    Tidal Boundary:            " + fmt_i(n, 2));
  } else {
    b.push_back("    Harmonic Boundary:         " + fmt_i(n, 2));
  }
  string_group(b, r, true);
  b.push_back("      Water Level Offset:     " + fmt_f(r.wse_offset, 7, 3) + " m");
  // These are the gradients as stored; rotated_gradients prints the same pair near the end of the
  // section, turned by the grid angle. Both use the limit of 1e-9, so the two lines appear or stay
  // away together.
  if (std::fabs(r.wse_gradx) > 1e-9f || std::fabs(r.wse_grady) > 1e-9f)
    b.push_back("      Water Level Gradients:  " + fmt_x(1) + fmt_e(r.wse_gradx, 9, 2) + fmt_x(1) +
                fmt_e(r.wse_grady, 9, 2));
  // A value of -900 or less means that no incident direction is set, and the line is left out.
  // Other values are in radians and become degrees before the card convention is applied.
  if (r.tide_angle > -900.0f)
    b.push_back("      Incident Direction:       " + fmt_f(card_direction(r.tide_angle * kDeg), 7, 3) + " deg");
  if (r.tide_astro) {
    b.push_back("      Number of Constituents:   " + fmt_i(r.tide_ncon, 6));
    b.push_back("      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.");
    b.push_back("                [deg/hr]      [m]     [deg]       [-]        [deg]");
    for (int k = 1; k <= r.tide_ncon; ++k)
      b.push_back(fmt_x(6) + fmt_i(k, 2) + fmt_x(2) + pad(r.tide_name(k), 6) + fmt_f(r.tide_speed(k) * kDeg, 9, 5) +
                  fmt_x(2) + fmt_f(r.tide_amp(k), 7, 3) + fmt_x(2) + fmt_f(r.tide_phase(k) * kDeg, 8, 2) + fmt_x(3) +
                  fmt_f(r.tide_nodal(k), 7, 3) + fmt_x(4) + fmt_f(r.tide_eqarg(k) * kDeg, 8, 2));
  } else {
    b.push_back("      Number of Harmonics:   " + fmt_i(r.tide_ncon, 6));
    b.push_back("      ID    Speed     Amplitude  Phase");
    b.push_back("           [deg/hr]      [m]     [deg]");
    // The loop counts from 1 because the constituent arrays are indexed from 1; with no harmonics
    // only the heading lines remain.
    for (int k = 1; k <= r.tide_ncon; ++k)
      b.push_back(fmt_x(6) + fmt_i(k, 2) + fmt_x(2) + fmt_f(r.tide_speed(k) * kDeg, 9, 5) + fmt_x(2) +
                  fmt_f(r.tide_amp(k), 7, 3) + fmt_x(2) + fmt_f(r.tide_phase(k) * kDeg, 8, 2));
  }
  rotated_gradients(b, r.wse_gradx, r.wse_grady);
  correction_line(b, r.wse_corr_on);
}

// An empty data file name marks a constant level. In that case the value is printed in place of
// the file, the point count and the interpolation order, which describe only a series.
void wse_section(Lines& b, int n, const BndWseRec& r) {
  b.push_back("    Single Water Level Boundary: " + fmt_i(n, 2));
  string_group(b, r);
  if (rtrim(r.data_file).empty()) {
    b.push_back("      Water Level Value:      " + fmt_f(r.wse_value, 7, 3) + " m");
  } else {
    b.push_back("      Water Level Data File:    " + rtrim(r.data_file));
    if (!rtrim(r.data_path).empty()) b.push_back("      Water Level Data Path:    " + rtrim(r.data_path));
    b.push_back("      Water Level Data Points: " + fmt_i(r.ts_npts, 6));
    b.push_back("      Temporal Interp Order:" + fmt_i(r.ts_order, 6));
  }
  b.push_back("      Water Level Offset:     " + fmt_f(r.wse_offset, 7, 3) + " m");
  rotated_gradients(b, r.wse_gradx, r.wse_grady);
  correction_line(b, r.wse_corr_on);
}

// One data block of a multiple boundary; `wide` selects the labels of the water-level kind.
void data_block(Lines& b, const std::string& file, const std::string& path, int npts, int t_iter, int t_width,
                int s_iter, int s_width, bool wide) {
  const std::string sub = wide ? "          Iterations:          " : "          Iterations:       ";
  const std::string wid = wide ? "          Width:               " : "          Width:            ";
  b.push_back("        File:                   " + rtrim(file));
  // The path is optional, since a file that is not a model data file has no group inside it; an
  // empty one gets no line.
  if (!rtrim(path).empty()) b.push_back("        Path:                   " + rtrim(path));
  b.push_back((wide ? "        Data Points:            " : "        Time Steps:           ") + fmt_i(npts, 6));
  b.push_back("        Temporal Smothing:");
  b.push_back(sub + fmt_i(t_iter, 6));
  b.push_back(wid + fmt_i(t_width, 6));
  b.push_back("        Spatial Smothing:");
  b.push_back(sub + fmt_i(s_iter, 6));
  b.push_back(wid + fmt_i(s_width, 6));
}

// Header, string group and water-level block of a multiple boundary (with or without velocities).
template <class Rec>
void level_section(Lines& b, const std::string& title, int n, const Rec& r, bool wide) {
  // Rec is a template parameter because the two multiple-boundary records are separate types that
  // name their string and level fields alike. Renaming such a field in one of them breaks the
  // build here.
  b.push_back(title + fmt_i(n, 2));
  string_group(b, r);
  b.push_back("      WSE Data:");
  data_block(b, r.data_file, r.data_path, r.ts_npts, r.ts_smooth_iter, r.ts_smooth_width, r.sp_smooth_iter,
             r.sp_smooth_width, wide);
}

void mwse_section(Lines& b, int n, const BndMwseRec& r) {
  level_section(b, "    Multiple Water Level Boundary: ", n, r, true);
}

void mwsevel_section(Lines& b, int n, const BndMwsevelRec& r) {
  // The level block takes the narrow labels here, unlike in mwse_section, so that it matches the
  // velocity block below it.
  level_section(b, "    Multiple Water Level and Velocity Boundary: ", n, r, false);
  b.push_back("      Velocity Data:");
  // The velocity series has its own file, step count and smoothing settings, held apart from those
  // of the level, so the two blocks can differ in every line.
  data_block(b, r.vel_file, r.vel_path, r.vts_npts, r.vts_smooth_iter, r.vts_smooth_width, r.vsp_smooth_iter,
             r.vsp_smooth_width, false);
}

// File lines of a nested boundary's output series: base name and extension, then its folder.
void output_file_lines(Lines& b, const std::string& file) {
  std::string folder, base, ext;
  // The name is split so that the folder can go on a line of its own, which is left out when the
  // name carries no folder.
  fileparts(rtrim(file), folder, base, ext);
  b.push_back("          File:                 " + rtrim(base) + "." + rtrim(ext));
  if (!rtrim(folder).empty()) b.push_back("          Path:                 " + rtrim(folder));
}

// Solution file of a parent and, when given, its dataset path.
void input_lines(Lines& b, const char* head, const std::string& file, const std::string& path) {
  b.push_back(head);
  b.push_back("          File:                 " + rtrim(file));
  if (!rtrim(path).empty()) b.push_back("          Path:                 " + rtrim(path));
}

// Parent, its control and grid files: the first lines of both nested sections.
template <class Rec>
const NestParentRec& parent_lines(Lines& b, const Rec& r) {
  // The boundary holds only the id of its parent, and the files, start date and projection come
  // from the parent's record. The reference is handed back so that the caller can go on with
  // input_lines and parent_tail without a second lookup. Boundaries with the same parent repeat
  // these lines.
  const NestParentRec& p = bnd.nest_parent(r.parent_id);
  b.push_back("      Parent Simulation:       " + fmt_i(r.parent_id, 2));
  b.push_back("        Control File:           " + rtrim(p.par_ctl_file));
  b.push_back("        Grid File:              " + rtrim(p.par_grid_file));
  return p;
}

// The file is named only when the output is on, so an unused name in the record does not reach the
// summary.
void level_output_lines(Lines& b, bool on, const std::string& file) {
  b.push_back(on ? "        WSE Output:             ON" : "        WSE Output:             OFF");
  if (on) output_file_lines(b, file);
}

// Start date and projection group of a parent: the last lines of both nested sections.
void parent_tail(Lines& b, const NestParentRec& p) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The start is held as a Julian day and split into calendar parts, which are then put together
  // as year-month-day and hour:minute:second.
  time_julian2cal(p.par_start_day, y, mo, d, h, mi, s);
  b.push_back("        Start Date and Time:    " + fmt_i(y, 4) + "-" + fmt_i0(mo, 2, 2) + "-" + fmt_i0(d, 2, 2) + " " +
              fmt_i0(h, 2, 2) + ":" + fmt_i0(mi, 2, 2) + ":" + fmt_i0(s, 2, 2) + " UTC");
  const ProjRec& q = p.par_proj;
  b.push_back("        Horizontal Projection");
  b.push_back("          Coordinate System:    " + std::string(proj_name(q.hproj)));
  // Code 22 is the local system, which has neither datum nor zone to show. For the others, a zone
  // of 0 counts as not set. tdb_projection follows the same rules with less indentation, so a
  // change to one belongs in both.
  if (q.hproj != 22) {
    b.push_back("          Datum:                " + std::string(proj_datum_name(q.hdatum)));
    if (q.hzone != 0) b.push_back("          Zone:                 " + fmt_i(q.hzone, 4));
  }
  b.push_back("          Units:                " + std::string(proj_unit_name(q.hunits)));
}

void nest_wse_section(Lines& b, int n, const BndNestWseRec& r) {
  b.push_back("    Nested Water Level Boundary: " + fmt_i(n, 2));
  string_group(b, r);
  const NestParentRec& p = parent_lines(b, r);
  input_lines(b, "        WSE Input: ", p.par_wse_file, p.par_wse_path);
  level_output_lines(b, r.wse_out_on, r.wse_out_file);
  parent_tail(b, p);
}

// Follows nest_wse_section and adds the velocity input and output. The parent's inputs come first,
// then the outputs of this boundary, and the parent's date and projection close the section.
void nest_wsevel_section(Lines& b, int n, const BndNestWsevelRec& r) {
  b.push_back("    Nested Water Level and Velocity Boundary: " + fmt_i(n, 2));
  string_group(b, r);
  const NestParentRec& p = parent_lines(b, r);
  input_lines(b, "        WSE Iput: ", p.par_wse_file, p.par_wse_path);
  input_lines(b, "        Vel Input: ", p.par_vel_file, p.par_vel_path);
  level_output_lines(b, r.wse_out_on, r.wse_out_file);
  b.push_back(r.vel_out_on ? "        Velocity Output:        ON" : "        Velocity Output:        OFF");
  if (r.vel_out_on) output_file_lines(b, r.vel_out_file);
  parent_tail(b, p);
}

// Projection group of a tidal database: the coordinate system, and for a non-local system its
// datum and (when set) zone; the units.
void tdb_projection(Lines& b, const ProjRec& p) {
  b.push_back("      Tidal Database Horizontal Projection");
  b.push_back("        Coordinate System:      " + std::string(proj_name(p.hproj)));
  if (p.hproj != 22) {
    b.push_back("        Datum:                  " + std::string(proj_datum_name(p.hdatum)));
    if (p.hzone != 0) b.push_back("        Zone:                   " + fmt_i(p.hzone, 4));
  }
  b.push_back("        Units:                  " + std::string(proj_unit_name(p.hunits)));
}

// Constituent table of one quantity of a tidal-database boundary: per constituent the speed,
// the smallest, largest and mean amplitude and phase along the string (the means those of the
// mean phasor), the node factor and the equilibrium argument. Phases, arguments and speeds are
// held in radians (per hour) and shown in degrees.
void constituent_table(Lines& b, const char* title, bool velocity, int n, int ncon, const Array1<std::string>& names,
                       const Array1<real>& speed, const Array1<real>& nodal, const Array1<real>& eqarg,
                       const Array2<real>& amp, const Array2<real>& phase) {
  b.push_back(title);
  b.push_back("                             Amplitude            Phase         Nodal     Eq.");
  b.push_back(velocity ? "                  Speed        [m/s]              [deg]         Factor   Arg."
                       : "                  Speed         [m]               [deg]         Factor   Arg.");
  b.push_back("      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]");
  for (int k = 1; k <= ncon; ++k) {
    // A string always has entries (its reader refuses an empty one); without any the row shows 0.
    real amin = 0.0f, amax = 0.0f, tmin = 0.0f, tmax = 0.0f, amean = 0.0f, tmean = 0.0f;
    // Guards the element addresses taken below: with no cells there is no first entry to point at.
    if (n > 0) {
      // The views cover column k without copying it. They rely on the first index, the cell,
      // running contiguously in memory.
      const View1<const real> a(&amp(1, k), 1, n), t(&phase(1, k), 1, n);
      amin = amax = a(1);
      // The phase limits compare plain numbers and know nothing of the wrap at a full turn. Phases
      // of 350 and 10 degrees show a minimum of 10 and a maximum of 350.
      tmin = tmax = t(1);
      for (int i = 2; i <= n; ++i) {
        amin = std::min(amin, a(i));
        amax = std::max(amax, a(i));
        tmin = std::min(tmin, t(i));
        tmax = std::max(tmax, t(i));
      }
      // The mean is taken over phasors, so it need not lie between the limits. Two cells of
      // amplitude 1 with phases of 350 and 10 degrees have a mean amplitude of cos(10 deg) =
      // 0.985, below the minimum of 1, and a mean direction at the wrap itself instead of 180.
      mean_angle(n, a, t, amean, tmean);
    }
    b.push_back(fmt_x(6) + fmt_i(k, 2) + fmt_x(2) + pad(names(k), 6) + fmt_f(speed(k) * kDeg, 9, 5) + fmt_x(1) +
                fmt_f(amin, 6, 3) + fmt_f(amax, 6, 3) + fmt_f(amean, 6, 3) + fmt_x(1) + fmt_f(tmin * kDeg, 6, 1) +
                fmt_f(tmax * kDeg, 6, 1) + fmt_f(tmean * kDeg, 6, 1) + fmt_x(1) + fmt_f(nodal(k), 6, 3) + fmt_x(2) +
                fmt_f(eqarg(k) * kDeg, 6, 2));
  }
}

// Works for both tidal-database records because they name their level fields alike; the velocity
// tables are added by tdb_wsevel_section alone.
template <class Rec>
void level_table(Lines& b, const Rec& r) {
  constituent_table(b, "      Summary of Water Level Constitients:", false, r.cs_ncells, r.tdb_ncon, r.tdb_names,
                    r.tdb_speed, r.tdb_nodal, r.tdb_eqarg, r.tdb_amp, r.tdb_phase);
}

void tdb_wse_section(Lines& b, int n, const BndTdbWseRec& r) {
  b.push_back("    Tidal Database Water Level Boundary: " + fmt_i(n, 2));
  string_group(b, r);
  b.push_back("      Number of Constituents:   " + fmt_i(r.tdb_ncon, 2));
  level_table(b, r);
  correction_line(b, r.wse_corr_on);
  b.push_back(r.wse_out_on ? "        WSE Output:             ON" : "        WSE Output:             OFF");
  tdb_projection(b, r.tdb_proj);
}

void tdb_wsevel_section(Lines& b, int n, const BndTdbWsevelRec& r) {
  b.push_back("    Tidal Database Water Level and Velocity Boundary: " + fmt_i(n, 2));
  string_group(b, r);
  b.push_back("      Number of Constituents:   " + fmt_i(r.tdb_ncon, 2));
  level_table(b, r);
  // The U and V tables reuse the names, speeds, nodal factors and equilibrium arguments of the
  // level table; only the amplitudes and phases are their own.
  constituent_table(b, "      Summary of U-Velocity Constitients:", true, r.cs_ncells, r.tdb_ncon, r.tdb_names,
                    r.tdb_speed, r.tdb_nodal, r.tdb_eqarg, r.tdb_u_amp, r.tdb_u_phase);
  constituent_table(b, "      Summary of V-Velocity Constitients:", true, r.cs_ncells, r.tdb_ncon, r.tdb_names,
                    r.tdb_speed, r.tdb_nodal, r.tdb_eqarg, r.tdb_v_amp, r.tdb_v_phase);
  correction_line(b, r.wse_corr_on);
  b.push_back(r.wse_out_on ? "        WSE Output:               ON" : "        WSE Output:               OFF");
  b.push_back(r.vel_out_on ? "        Velocity Output:          ON" : "        Velocity Output:          OFF");
  tdb_projection(b, r.tdb_proj);
}

// Numbers the records of one kind from 1 in stored order. The count is local, so it starts again
// with each kind, and an empty list adds no lines.
template <class Rec, class F>
void sections(Lines& b, const BndRecords<Rec>& recs, F section) {
  int n = 0;
  for (const Rec& r : recs) section(b, ++n, r);
}

// True when `name` is the string file of a boundary of the run.
template <class Rec>
bool reads(const BndRecords<Rec>& recs, const std::string& name) {
  // The error_code overload keeps a missing file from throwing; the comparison then gives false.
  // An ID file that does not exist yet therefore matches nothing and may be written.
  std::error_code ec;
  for (const Rec& r : recs)
    if (std::filesystem::equivalent(name, rtrim(r.str_file), ec)) return true;
  return false;
}

// Goes through the same ten lists as bnd_print_lines. A new boundary kind must be added here too,
// or its string file could be overwritten by the ID file.
bool is_string_file(const std::string& name) {
  const BndVars& b = bnd;
  return reads(b.flux, name) || reads(b.tidal, name) || reads(b.wse, name) || reads(b.mwse, name) ||
         reads(b.mwsevel, name) || reads(b.xshore, name) || reads(b.nest_wse, name) || reads(b.nest_wsevel, name) ||
         reads(b.tdb_wse, name) || reads(b.tdb_wsevel, name);
}

}  // namespace

// Builds the text without writing it, so the lines can be used apart from the output. The heading
// is present even when there are no boundaries.
std::vector<std::string> bnd_print_lines() {
  Lines b{"  Boundaries"};
  // A damping of 1e-6 or less counts as switched off and is not mentioned.
  if (bnd.settings.vel_damping > 1e-6f)
    b.push_back("    Open WSE Boundary Velocity Damping: " + fmt_e(bnd.settings.vel_damping, 10, 3));
  sections(b, bnd.flux, flux_section);
  sections(b, bnd.tidal, tidal_section);
  sections(b, bnd.wse, wse_section);
  sections(b, bnd.mwse, mwse_section);
  sections(b, bnd.mwsevel, mwsevel_section);
  // A cross-shore boundary shows nothing beyond its cell string, so a lambda stands in for a
  // section function.
  sections(b, bnd.xshore, [](Lines& l, int n, const BndXshoreRec& r) {
    l.push_back("    Cross-shore Boundary:       " + fmt_i(n, 2));
    string_group(l, r);
  });
  sections(b, bnd.nest_wse, nest_wse_section);
  sections(b, bnd.nest_wsevel, nest_wsevel_section);
  sections(b, bnd.tdb_wse, tdb_wse_section);
  sections(b, bnd.tdb_wsevel, tdb_wsevel_section);
  return b;
}

void bnd_print() {
  // Comes before the tests below, so the summary is written whether or not an ID file follows.
  diag_write_block(bnd_print_lines());
  if (!out.settings.ascii_in) return;
  // The check and the write must use the same name; trailing blanks are cut first so that the
  // extension joins the name directly.
  const std::string name = rtrim(out.settings.grid_rec) + ".bid";
  // Writing over a string file that this run reads would replace the user's own input.
  if (is_string_file(name)) {
    diag_print_warning("Boundary ID file not written", "  It is a boundary string file of the run: " + name);
    return;
  }
  bnd_write_bid_file(name);
}

}  // namespace tav
