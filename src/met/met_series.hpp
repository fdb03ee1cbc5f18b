// Readers of the wind series of the wind curve and of the met stations: the yearly observation
// files of a station, and the speed-direction series of a model data file, a TSD file or a pair
// of XYS files; the turning of speeds and directions into wind components at 10 m. Times are
// hours from the run's start; day numbers and their differences are kept in double precision.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Day number (day 0 = 30 December 1899) of a date and time of day, in double precision.
double met_day_number(int year, int month, int day, int hour, int minute, int second);
// The run's start as a day number, from the start date and time of the hydrodynamic cards.
double met_start_day();

// Yearly observation files "<folder><id>h<year>.txt" of a station, from the year of start_day to
// that of end_day [day numbers]: two header lines, then year, month, day, hour, minute, direction
// [deg from N, 999 missing], speed [m/s, 99 missing], five unused values and the pressure. Lines
// with a missing direction or speed are skipped; lines from an hour before the start to an hour
// after the end are kept, their times hours after the start (0 at the earliest). The series grow
// with the lines kept. A missing file, or no line kept, stops the run.
void met_read_station_file(const std::string& id, const std::string& folder, double start_day, double end_day, int& n,
                           Array1<real>& times, Array1<real>& spd, Array1<real>& dir, Array1<real>* pres = nullptr);

// A speed and direction series of `file` by its lower-case extension: "h5" the properties
// "Times", "Magnitude" and "Direction" of group `path`; "tsd" the first two value columns, times
// shifted from the file's start date to the run's; "xys" the speeds of `file` and the directions
// of the XYS file `path` (the counts must agree). Any other extension, or a model data file
// without the three properties, stops the run naming the file.
void met_read_speed_dir(const std::string& file, const std::string& path, const std::string& ext, int& n,
                        Array1<real>& times, Array1<real>& spd, Array1<real>& dir);

// Speeds and directions (where the wind comes from, clockwise from north [deg]) in place into x
// and y components of the grid frame: each speed times f, a = (dir + 180 + angle) [deg], x = S sin a,
// y = S cos a. A north wind on an unrotated grid blows towards -y.
void met_wind_components(int n, real f, real angle, View1<real> spd_x, View1<real> dir_y);

}  // namespace tav
