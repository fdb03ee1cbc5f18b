/*
 * Turns the save-point settings into text time series in three stages: set-up names the files,
 * writes their headers and pins the points to cells, each output call appends records, and the
 * closing call appends the end lines. The values come from the rows of the output dataset table.
 * Each row of a due group is called with a sink, which finds the file by quantity name and reads
 * the row's arrays at the pinned cells. The stages share the SaveptGroup entries of out.settings,
 * so set-up has to come first.
 */
#include "output/out_savept.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/geom_cartesian.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "output/out_group_writer.hpp"
#include "output/out_super.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Callers write to the handle without testing it, so they rely on the error call ending the run
// when the open fails.
std::FILE* open_or_stop(const std::string& name, const char* mode) {
  std::FILE* fp = std::fopen(name.c_str(), mode);
  if (!fp) diag_print_error("Could not open the save-point file: ", name);
  return fp;
}

void put(std::FILE* fp, const std::string& s) { std::fwrite(s.data(), 1, s.size(), fp); }

std::string stamp(int y, int mo, int d, int h, int mi) {
  return fmt_i0(y, 4, 4) + "-" + fmt_i0(mo, 2, 2) + "-" + fmt_i0(d, 2, 2) + " " + fmt_i0(h, 2, 2) + ":" +
         fmt_i0(mi, 2, 2);
}

// The last header line depends on v.kind (1 for a scalar, otherwise a vector). savept_close picks
// its end line by the same test, so the two must change together.
void savept_header(std::FILE* fp, const SaveptGroup& g, const SaveptVar& v) {
  const FlowVars::Settings& fs = flow.settings;
  const std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  const std::string label = "\"" + rtrim(out.settings.savept_label) + "\"";
  std::string b = "SAVE_POINT_OUTPUT   " + rtrim(v.name) + "\n";
  b += "REFERENCE_TIME      " + stamp(fs.start_year, fs.start_month, fs.start_day, fs.start_hour, fs.start_min) +
       ":00 UTC\n";
  b += "SAVE_POINT_LABEL    " + label + "\n";
  // The tm fields count years from 1900 and months from 0: tm_year 124 with tm_mon 2 prints as
  // 2024-03. This stamp is in local time, while the reference time above is labelled UTC.
  b += "CREATION_DATE       " + stamp(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min) + "\n";
  b += "TAV_VERSION        " + fmt_f(run.ver_number, 5, 2) + "." + fmt_i0(run.ver_build, 2, 2) + "\n";
  b += "HORIZ_PROJECTION    " + rtrim(grid.settings.hproj_label) + "\n";
  b += "VERT_DATUM          " + rtrim(grid.settings.vproj_label) + "\n";
  b += "TIME_UNITS          hrs\n";
  b += "OUTPUT_UNITS        " + pad(v.units, 10) + "\n";
  b += "NUMBER_POINTS       " + std::to_string(g.npoints()) + "\n";
  b += " \nNAME_BEGIN\n";
  for (const std::string& n : g.pt_name) b += "  " + rtrim(n) + "\n";
  b += "NAME_END\n \nXY_BEGIN\n";
  for (int p = 0; p < g.npoints(); ++p) b += "  " + fmt_f(g.pt_x[p], 12, 4) + " " + fmt_f(g.pt_y[p], 12, 4) + "\n";
  b += "XY_END\n \n";
  b += v.kind == 1 ? "SCALAR_TS_BEGIN\n" : "VECTOR_TS_BEGIN    !Global space\n";
  put(fp, b);
}

// The active cell whose centre is nearest to (x, y); the lowest id wins a tie.
int nearest_cell(real x, real y) {
  grid_global_centres();
  // The global centres serve only when both conditions hold; otherwise the point's coordinates are
  // compared with grid.x and grid.y.
  const bool global = grid.ncellpoly == 0 && grid.xglob.allocated();
  const Array1<real>& cx = global ? grid.xglob : grid.x;
  const Array1<real>& cy = global ? grid.yglob : grid.y;
  real best = 1.0e10f;
  // Cell 1 is also the answer when no centre lies closer than the starting distance of 1.0e10.
  int found = 1;
  for (int i = 1; i <= grid.ncells; ++i) {
    const real dx = cx(i) - x, dy = cy(i) - y;
    const real d = std::sqrt(dx * dx + dy * dy);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

// Whether the run has the module behind group g; savept_init switches off the groups that fail.
// The wave answer reads steer_on, which out_init sets, so it holds only after that call.
bool group_runs(int g) {
  switch (g) {
    case kSpSed:
      return sed.settings.on;
    case kSpSalt:
      return sal.settings.on;
    case kSpWaves:
      return out.settings.steer_on;
    case kSpMorph:
      return sed.settings.on || grid.settings.bathyupd;
    default:
      return true;
  }
}

// One record: the time, then the values at the points (x and y of each point for a vector), 256
// numbers on the first line and 255 on each further line.
void record(const SaveptGroup& g, const std::string& file, const Array1<real>& a, const Array1<real>* b) {
  std::string s(1, ' ');
  s += fmt_es(run.timehrs, 11, 4);
  // The time already counts as the first number. A vector group of 128 points has 256 values: 255
  // fit beside the time, and the y value of the last point opens the second line.
  int count = 1;
  auto num = [&](real v) {
    if (count == 256 || (count > 256 && (count - 256) % 255 == 0)) s += '\n';
    s += ' ';
    s += fmt_es(v, 11, 4);
    ++count;
  };
  for (int p = 0; p < g.npoints(); ++p) {
    num(a(g.pt_cell[p]));
    if (b) num((*b)(g.pt_cell[p]));
  }
  s += '\n';
  // The file is opened for this one record and closed again, so no handle stays open between
  // output times.
  std::FILE* fp = open_or_stop(file, "ab");
  put(fp, s);
  diag_close_output(fp, file);
}

// The file of quantity var of group g; a row that gives a quantity its group does not list is a
// fault of the row table.
const std::string& file_of(const SaveptGroup& g, const char* var) {
  // The comparison is exact, while file names and headers trim the name, so a row has to pass the
  // name just as the group stores it.
  for (const SaveptVar& v : g.vars)
    if (v.name == var) return v.file;
  diag_print_error("Save-point quantity not listed in its group: " + std::string(var), "  Group: " + g.name);
}

// Appends a row's records to the files of the group being written; vectors are turned into the
// global frame by the grid angle (cosine c, sine s).
class SpSink final : public OutSpSink {
 public:
  // Keeps a reference to the group, not a copy, so a sink must not outlive it; savept_write makes
  // a new one for each due group.
  SpSink(const SaveptGroup& grp, real c, real s) : grp_(grp), c_(c), s_(s) {}
  void scalar(const char* var, const Array1<real>& v) const override { record(grp_, file_of(grp_, var), v, nullptr); }
  void vector(const char* var, const Array1<real>& x, const Array1<real>& y) const override {
    record(grp_, file_of(grp_, var), x, &y);
  }
  void to_global(const Array1<real>& x, const Array1<real>& y, Array1<real>& gx, Array1<real>& gy) const override {
    for (int i = 1; i <= grid.ncells; ++i) {
      // Both components are read before either result is stored, so gx and gy may be the same
      // arrays as x and y. With c = 0 and s = 1, the vector (1, 0) becomes (0, 1). Entries beyond
      // grid.ncells are left as they were.
      const real xi = x(i), yi = y(i);
      gx(i) = c_ * xi - s_ * yi;
      gy(i) = s_ * xi + c_ * yi;
    }
  }

 private:
  const SaveptGroup& grp_;
  real c_, s_;
};

}  // namespace

void savept_init() {
  OutVars::Settings& s = out.settings;
  const std::string prefix = rtrim(run.flow_path) + rtrim(run.out_label);
  for (int g = 1; g <= kSaveptNumGroups; ++g) {
    SaveptGroup& grp = s.savept(g);
    // An interval below the time step is raised to it, since records can fall only on steps: 10
    // with a step of 60 becomes 60. Groups not asked for then get -1, while a group whose module
    // does not run just loses its on flag, which is what the later loops test.
    grp.interval = std::max(grp.interval, run.dtime);
    for (SaveptVar& v : grp.vars) v.file = prefix + "_" + rtrim(v.name) + ".sp";
    if (!grp.on) grp.interval = -1.0f;
    if (!group_runs(g)) grp.on = false;
  }
  // Wave points read the wave fields on the flow cells from the first record on.
  if (s.savept(kSpWaves).on) wave_fields_alloc();
  if (hot.settings.cold_start) {
    // Blanked before any header is built, because savept_header prints both labels.
    grid.settings.hproj_label = " ";
    grid.settings.vproj_label = " ";
    // Covers switched-off groups too, so that no series of an earlier run under the same names
    // stays beside the new ones.
    for (int g = 1; g <= kSaveptNumGroups; ++g)
      for (const SaveptVar& v : s.savept(g).vars) file_delete(v.file);
    std::FILE* list = open_or_stop(prefix + ".spx", "wb");
    put(list, "TAV_FLOW_SAVE_PTS_FILENAMES\nSAVE_POINT_LABEL    \"" + rtrim(s.savept_label) + "\"\n");
    for (int g = 1; g <= kSaveptNumGroups; ++g) {
      const SaveptGroup& grp = s.savept(g);
      if (!grp.on) continue;
      for (const SaveptVar& v : grp.vars) {
        put(list, pad(v.file, 200) + "\n");
        std::FILE* fp = open_or_stop(v.file, "wb");
        savept_header(fp, grp, v);
        diag_close_output(fp, v.file);
      }
    }
    diag_close_output(list, prefix + ".spx");
  } else {
    // A continued run leaves the .spx list alone and adds to the series already there; only a file
    // that does not exist yet gets a header.
    for (int g = 1; g <= kSaveptNumGroups; ++g) {
      const SaveptGroup& grp = s.savept(g);
      if (!grp.on) continue;
      for (const SaveptVar& v : grp.vars) {
        std::error_code ec;
        // Has to be tested before the open, because append mode creates a missing file.
        const bool exists = std::filesystem::exists(v.file, ec);
        std::FILE* fp = open_or_stop(v.file, "ab");
        if (!exists) savept_header(fp, grp, v);
        diag_close_output(fp, v.file);
      }
    }
  }
  for (int g = 1; g <= kSaveptNumGroups; ++g) {
    SaveptGroup& grp = s.savept(g);
    if (!grp.on) continue;
    for (int p = 0; p < grp.npoints(); ++p) {
      const int found = nearest_cell(grp.pt_x[p], grp.pt_y[p]);
      const int given = grp.pt_cell[p];
      // The computed cell is used in either case. The warning appears only for a given id within 1
      // to ncells that differs; an id outside that range, such as 0, is replaced silently.
      if (given >= 1 && given <= grid.ncells && given != found)
        diag_print_warning("Specific cell ID for Save Point may be incorrect", " Specified Cell ID: " + std::to_string(given),
                           " Calculated Cell ID: " + std::to_string(found));
      grp.pt_cell[p] = found;
    }
  }
}

void savept_write() {
  // A continued run does not write again the record at the time it starts from.
  if (!hot.settings.cold_start && run.timehrs == hot.work.hot_start_hrs) return;
  const OutVars::Settings& s = out.settings;
  double cd = 1.0, sd = 0.0;
  out_grid_turn(cd, sd);
  const real c = static_cast<real>(cd), sn = static_cast<real>(sd);
  const std::vector<OutField>& rows = out_fields();
  for (int g = 1; g <= kSaveptNumGroups; ++g) {
    const SaveptGroup& grp = s.savept(g);
    if (!grp.on) continue;
    // A group is due when the model time is less than half a second past a multiple of its
    // interval. With an interval of 600, 1200.3 s leaves 0.3 and writes, while 1199.8 s leaves
    // 599.8 and does not.
    const real r = static_cast<real>(std::fmod(static_cast<long double>(run.timesec), static_cast<long double>(grp.interval)));
    if (std::fabs(r) >= 0.5f) continue;
    const SpSink w(grp, c, sn);
    for (const OutField& f : rows) {
      if (f.sp_group != g || f.sp_write == nullptr) continue;
      // A row without an sp_on test is written whenever its group is due.
      if (f.sp_on == nullptr || f.sp_on()) f.sp_write(w);
    }
  }
}

void savept_close() {
  for (int g = 1; g <= kSaveptNumGroups; ++g) {
    const SaveptGroup& grp = out.settings.savept(g);
    if (!grp.on) continue;
    for (const SaveptVar& v : grp.vars) {
      std::FILE* fp = open_or_stop(v.file, "ab");
      // Must match the begin line that savept_header chose from the same kind.
      put(fp, v.kind == 1 ? "SCALAR_TS_END\n" : "VECTOR_TS_END\n");
      diag_close_output(fp, v.file);
    }
  }
}

}  // namespace tav
