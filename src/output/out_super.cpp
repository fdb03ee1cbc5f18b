#include "output/out_super.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/out_fields.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "output/out_write.hpp"
#include "output/out_group_writer.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

constexpr int kObjId = 17255;  // ties the datasets to the point set
constexpr double kDegToRad = 0.017453292;

int sup_count() { return diag.debug_mode ? grid.ncellsD : grid.ncells; }

struct Turn {
  double c, s;
  Turn() { out_grid_turn(c, s); }
};

std::FILE* open_or_stop(const std::string& name, const char* mode) {
  std::FILE* fp = std::fopen(name.c_str(), mode);
  if (!fp) diag_print_error("Could not open the super-file output file: ", name);
  return fp;
}

void put(std::FILE* fp, const std::string& s) { std::fwrite(s.data(), 1, s.size(), fp); }

// A value in the 12-character exponent form; a non-number as -999 without decimals.
void value_field(std::string& b, real v) {
  if (std::isnan(v))
    b += "       -999.";
  else
    b += fmt_es(v, 12, 5);
}

// Opens the dataset file of short name sname for one more time step: a new file (model time 0,
// or none yet) gets its header and a DATA line in the super file; an existing one loses its
// closing "ENDDS" so that the new step takes its place. A file this run extends for the first
// time is listed in this run's super file too.
std::string sup_file(const std::string& prefix, const std::string& sname) { return prefix + "_" + sname + ".dat"; }

std::FILE* sup_dataset_open(const std::string& prefix, const std::string& dname, const std::string& sname,
                            bool vector) {
  const std::string file = sup_file(prefix, sname);
  const int n = sup_count();
  std::vector<std::string>& listed = out.work.sup_listed;
  const bool seen = std::find(listed.begin(), listed.end(), sname) != listed.end();
  std::error_code ec;
  const bool create = run.timehrs < 1.0e-6f || !std::filesystem::exists(file, ec);
  if (!seen) {
    listed.push_back(sname);
    std::FILE* sup = open_or_stop(prefix + "_sol.sup", "ab");
    put(sup, "DATA    \"" + file + "\"\n");
    diag_close_output(sup, prefix + "_sol.sup");
  }
  if (create) {
    std::FILE* fp = open_or_stop(file, "wb");
    put(fp, "DATASET\nOBJTYPE \"scat2d\"\n" + std::string(vector ? "BEGVEC" : "BEGSCL") + "\nOBJID " +
                fmt_i(kObjId, 5) + "\nND " + fmt_i(n, 6) + "\nNC " + fmt_i(n, 6) + "\nNAME \"" + dname +
                "\"\nRT_JULIAN " + fmt_f(out.settings.time_ref_julian, 15, 3) + "\nTIMEUNITS hours\n");
    return fp;
  }
  // Step back over the closing line of the previous time step.
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size >= 6) {
    char tail[6] = {};
    if (std::FILE* rd = std::fopen(file.c_str(), "rb")) {
      std::fseek(rd, static_cast<long>(size - 6), SEEK_SET);
      const std::size_t got = std::fread(tail, 1, 6, rd);
      std::fclose(rd);
      if (got == 6 && std::string(tail, 6) == "ENDDS\n") std::filesystem::resize_file(file, size - 6, ec);
    }
  }
  return open_or_stop(file, "ab");
}

std::string ts_line() { return "TS 0 " + fmt_f(run.timehrs, 12, 4) + "\n"; }

}  // namespace

void out_grid_turn(double& c, double& s) {
  // Whole turns are taken off first, so that an angle of 360 degrees leaves coordinates exact.
  const double th = std::fmod(static_cast<double>(grid.settings.angle), 360.0) * kDegToRad;
  c = std::cos(th);
  s = std::sin(th);
}

void out_sup_init(const std::string& prefix) {
  std::FILE* fp = open_or_stop(prefix + "_sol.sup", "wb");
  put(fp, "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\n");
  diag_close_output(fp, prefix + "_sol.sup");
  out.work.sup_listed.clear();
}

void out_sup_xy(const std::string& prefix, const std::string& name) {
  const int n = sup_count();
  const Turn t;
  std::string b = "SCAT2D\nBEGSET\nNAME  \"" + name + "\"\nID " + fmt_i(kObjId, 5) + "\nDELEV 0.0\nIXY " + fmt_i(n, 6) + "\n";
  for (int i = n; i >= 1; --i) {
    const double x = grid.x(i), y = grid.y(i);
    b += fmt_i(i, 8) + " " + fmt_f(x * t.c - y * t.s + grid.settings.x0, 12, 5) + " " +
         fmt_f(x * t.s + y * t.c + grid.settings.y0, 12, 5) + "\n";
  }
  b += "ENDSET\n";
  std::FILE* fp = open_or_stop(prefix + ".xy", "wb");
  put(fp, b);
  diag_close_output(fp, prefix + ".xy");
}

void out_sup_scalar(const std::string& prefix, const std::string& dname, const std::string& sname,
                    const Array1<real>& v) {
  const int n = sup_count();
  std::FILE* fp = sup_dataset_open(prefix, dname, sname, false);
  std::string b = ts_line();
  b.reserve(b.size() + static_cast<std::size_t>(n) * 13 + 8);
  for (int i = 1; i <= n; ++i) {
    value_field(b, v(i));
    b += '\n';
  }
  b += "ENDDS\n";
  put(fp, b);
  diag_close_output(fp, sup_file(prefix, sname));
}

void out_sup_vector(const std::string& prefix, const std::string& dname, const std::string& sname,
                    const Array1<real>& vx, const Array1<real>& vy) {
  const int n = sup_count();
  const Turn t;
  std::FILE* fp = sup_dataset_open(prefix, dname, sname, true);
  std::string b = ts_line();
  b.reserve(b.size() + static_cast<std::size_t>(n) * 26 + 8);
  for (int i = 1; i <= n; ++i) {
    if (std::isnan(vx(i))) {
      b += "       -999.        -999.\n";
      continue;
    }
    value_field(b, static_cast<real>(vx(i) * t.c - vy(i) * t.s));
    b += ' ';
    value_field(b, static_cast<real>(vx(i) * t.s + vy(i) * t.c));
    b += '\n';
  }
  b += "ENDDS\n";
  put(fp, b);
  diag_close_output(fp, sup_file(prefix, sname));
}

namespace {

// The rows' super-file datasets go to the files under the run's prefix.
class SupWriter final : public OutSupSink {
 public:
  explicit SupWriter(std::string prefix) : prefix_(std::move(prefix)) {}
  void scalar(const std::string& dname, const std::string& sname, const Array1<real>& v) const override {
    out_sup_scalar(prefix_, dname, sname, v);
  }
  void vector(const std::string& dname, const std::string& sname, const Array1<real>& x,
              const Array1<real>& y) const override {
    out_sup_vector(prefix_, dname, sname, x, y);
  }

 private:
  std::string prefix_;
};

// The groups with super files in the order they are written, whether a due group announces
// itself with the progress line, and what else the group needs to be written (null: nothing).
struct SupGroup {
  int group;
  bool announce;
  bool (*on)();
};
// With one wind curve for the whole grid the meteorological group announces itself but has no
// field to write.
constexpr SupGroup kSupGroups[] = {
    {kOutWse, true, nullptr},
    {kOutVel, true, nullptr},
    {kOutEddy, true, nullptr},
    {kOutSed, true, [] { return sed.settings.on; }},
    {kOutMorph, true, nullptr},
    {kOutSalt, false, nullptr},
    {kOutWave, true, nullptr},
    {kOutMet, true, met_wind_on},
};

}  // namespace

void out_super_write(bool& progress) {
  const SupWriter w(rtrim(run.flow_path) + rtrim(run.out_label));
  const std::vector<OutField>& rows = out_fields();
  for (const SupGroup& g : kSupGroups) {
    if (!out_time_due(g.group) || (g.on != nullptr && !g.on())) continue;
    if (g.announce) out_progress_line(progress);
    for (const OutField& f : rows) {
      if (f.group != g.group || (f.sup.empty() && f.sup_write == nullptr)) continue;
      bool (*on)() = f.sup_on != nullptr ? f.sup_on : f.on;
      if (on != nullptr && !on()) continue;
      if (f.sup_write != nullptr) f.sup_write(w);
      else w.scalar(std::string(f.name), std::string(f.sup), f.array());
    }
  }
}

}  // namespace tav
