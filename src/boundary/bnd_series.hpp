// Forcing series of the flux, water-level, multiple water-level and multiple water-level and
// velocity boundaries, read from a model data file (extension beginning "h5"), an XYS curve file
// ("xys", single curves only) or a TSD time-series file ("tsd"). Times are hours from the start
// of the run: TSD times are converted with the file's reference date against the run start that
// bnd_init keeps in bnd.work.start_day, XMDF and XYS times are taken as they stand. Values are stored as read.
//
// Every failure stops the run naming the file, the path or dataset and the boundary: an extension
// that no reader takes (capitals included), a file, group or curve that cannot be read, curves of
// different lengths, times (or rating-curve stages) that do not ascend.
#pragma once
#include <string>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// A single curve: "Times" and `value_name` ("Flow" or "WaterLevel") of a model data file, the
// pairs of an XYS file or the time and first data column of a TSD file. `first_what` names the
// first column in the message when it does not ascend ("times" or "rating-curve stages").
// `who` is a message line naming the boundary.
void bnd_read_curve(const std::string& file, const std::string& path, const std::string& value_name,
                    const std::string& first_what, const std::string& who, int& npts, Array1<real>& first,
                    Array1<real>& second);

// Discharge series and rating curves ("Flow"); rating curves are checked as stages.
void bnd_read_flux_series(const std::string& file, const std::string& path, const std::string& who, bool rating,
                          int& npts, Array1<real>& first, Array1<real>& second);
// Water-level curve ("WaterLevel").
void bnd_read_wse_series(const std::string& file, const std::string& path, const std::string& who, int& npts,
                         Array1<real>& times, Array1<real>& levels);

// One level curve per entry: levels(time, entry). XMDF: "Times" and "WSE/WaterLevel_<id>";
// TSD: one data column per entry.
void bnd_read_mwse_series(const std::string& file, const std::string& path, const std::string& who, int n,
                          const Array1<int>& cells, int& ntimes, Array1<real>& times, Array2<real>& levels);
// One velocity curve per entry: x from the mean of "Left" and "Right", y from "Top" and
// "Bottom" (XMDF), or columns 2k-1 and 2k of a TSD file.
void bnd_read_mwsevel_series(const std::string& file, const std::string& path, const std::string& who, int n,
                             const Array1<int>& cells, int& ntimes, Array1<real>& times, Array2<real>& u,
                             Array2<real>& v);

// Stops the run: a per-entry dataset is missing.
[[noreturn]] void bnd_dataset_not_found(const std::string& file, const std::string& path, const std::string& name);

}  // namespace tav
