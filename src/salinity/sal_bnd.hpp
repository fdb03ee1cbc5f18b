// Salinity boundary records: one per open flow boundary, built at initialisation from the
// boundary records (flux, tidal, single, multiple and multiple-with-velocity water level,
// cross-shore, nested, nested with velocity, tidal database, tidal database with velocity, in
// that order), each with the salinity curve ("Sal_Times" [h], "Salinity" [ppt]) of the group its
// cell string was read from; and the evaluation of those curves in time.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

// Replaces the salinity boundary records by one record per open boundary, in the order above.
// A boundary whose file or group cannot be opened, or whose group has no "Sal_Times", stops the
// run naming the file and the group.
void sal_bnd_init();

// Fills a new record, number n + 1, with the curve of the group `path` of the model data file
// `file` and with the cells and boundary faces of the string; n becomes n + 1.
void sal_bnd_file_read(const std::string& file, const std::string& path, int ncell, View1<const int> cells,
                       View1<const int> faces, int& n);

// Boundary salinity of a record at model time t [h]: linear in time between curve points
// (extrapolated before the first), held at the last value after the last point and for a curve
// of one point; itime moves forward only. A record without curve keeps its salinity.
void sal_bnd_value(SalBndRec& r, real t);
// Every record at the current model time.
void sal_bnd_update();

// salref of every record: the salinity of its cells now (start of the run, or after a hot start).
void sal_bnd_set_ref(View1<const real> s);

}  // namespace tav
