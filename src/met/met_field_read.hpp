// Readers of gridded meteorological field files, one record per call from a file the caller
// holds open (read into lines): Oceanweather wind and pressure files, single wind-and-pressure
// files and fleet wind files; and the Blended Sea Winds reader of big-endian binary snapshots.
// Record times are hours from the run's start. Status: 0 a record read, negative the end of the
// file (the file is closed, with a warning), positive a read error.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "common/listread.hpp"

namespace tav {

// What the values of a record may be: numbers; wind speeds of 0 to 100 m/s and pressures of
// 85000 to 110000 Pa, except nodes that carry the undefined marker (within 0.001), which the
// interpolation leaves out. Stress files carry stresses: their vector is only checked to be a
// number. A value outside stops the run naming the file, the line and the node.
struct MetFieldLimits {
  real wind_undef = -9999.0f;
  real press_undef = -9999.0f;
  bool stress = false;
};

// Oceanweather record: a header line whose date group (year 4, month, day, hour, minute 2 columns
// each) fills columns 69 to 80, then the field values in free format, first index fastest. A
// closed file gives -4 and reads nothing; the end of the file before a header -1 (closed, with
// a warning). A header line whose date cannot be read, and a record whose values end before
// ni x nj ("Missing data in ..."), stop the run naming file and line. Pressures come in
// millibars and are returned in Pa.
int met_read_ow_wind(CardFile& f, int ni, int nj, real& time, Array2<real>& u, Array2<real>& v,
                     const MetFieldLimits& lim = {});
int met_read_ow_pres(CardFile& f, int ni, int nj, real& time, Array2<real>& p, const MetFieldLimits& lim = {});

// Single file: time += dt first; then ni x nj lines of u, v, p (second index fastest). The end of
// the file before a record closes it with a warning (-1); the end inside a record, or a malformed
// line, stops the run naming file and line.
int met_read_single(CardFile& f, int ni, int nj, real& time, real dt, Array2<real>& u, Array2<real>& v,
                    Array2<real>& p, const MetFieldLimits& lim = {});

// Fleet file: a header (year 4 columns, month, day, hour 2 each), ni x nj speeds and ni x nj
// directions (wind from, degrees clockwise from north), one per line, second index fastest;
// each point becomes u = -W sin(theta), v = -W cos(theta). The end of the file before a header
// gives -1 (closed, with a warning); inside a record it stops the run as a malformed line does.
int met_read_fleet(CardFile& f, int ni, int nj, real& time, Array2<real>& u, Array2<real>& v,
                   const MetFieldLimits& lim = {});

// A number in the fixed columns col..col+width-1 (1-based) of a header line: false when the
// field is blank, cut short or not a number.
bool met_fixed_value(const std::string& line, int col, int width, int& v);
bool met_fixed_value(const std::string& line, int col, int width, real& v);

// Blended Sea Winds: the file folder + name with the date of `time` written as YYYYMMDD into
// characters 3 to 10 of the name, a big-endian sequential binary file of snapshot pairs (x then y
// component, n reals each) at 0, 6, 12 and 18 h of the day. Returns the last pair read up to the
// hour of `time` into u, v (n values each): 0, or 1 when the file is missing or a record is short.
constexpr int kBswPoints = 1035360;
int met_read_bsw(const std::string& folder, const std::string& name, real time, Array1<real>& u, Array1<real>& v,
                 int n = kBswPoints);

// The name with characters 3 to 10 (1-based) replaced by the date YYYYMMDD of `time` [h from the
// run's start]; a shorter name is padded with blanks first.
std::string met_bsw_name(const std::string& name, real time);

}  // namespace tav
