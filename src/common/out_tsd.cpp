#include "common/out_tsd.hpp"

#include <cstdio>
#include <filesystem>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/time.hpp"

namespace tav {

namespace {

// A value in 11 characters that always begins with a blank, so that blank-separated readers
// keep neighbouring values apart: four decimals where that fits (-9999.9999 to 99999.9999),
// else an exponent form with four significant digits (" -1.234E+05").
std::string value_field(real v) {
  if (v > -10000.0f && v < 100000.0f) return fmt_f(v, 11, 4);
  return fmt_es(v, 11, 3);
}

}  // namespace

void out_tsd_create(const std::string& file, const std::string& title, const std::string& units, int ncols,
                    int nrows, double jday) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  time_julian2cal(jday, year, month, day, hour, minute, second);
  std::FILE* fp = std::fopen(file.c_str(), "wb");
  if (!fp) diag_print_error("Could not create output file: ", file);
  const std::string text = "TIME_SERIES\n\"" + title + "\"  \"" + units + "\"  " + fmt_i(ncols + 1, 6) + "  " +
                           fmt_i(nrows, 6) + "  \"" + fmt_i0(month, 2, 2) + "/" + fmt_i0(day, 2, 2) + "/" +
                           fmt_i0(year, 4, 4) + " " + fmt_i0(hour, 2, 2) + ":" + fmt_i0(minute, 2, 2) + ":" +
                           fmt_i0(second, 2, 2) + "\"\n";
  std::fwrite(text.data(), 1, text.size(), fp);
  diag_close_output(fp, file);
}

void out_tsd_append(const std::string& file, int n, real time, const Array1<real>& values) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) diag_print_error("Could not find output file: ", file);
  std::string line = fmt_f(time, 13, 3) + " ";
  for (int i = 1; i <= n; ++i) {
    line += value_field(values(i));
    // At most 10000 values to a line.
    if (i % 10000 == 0 && i < n) line += '\n';
  }
  line += '\n';
  std::FILE* fp = std::fopen(file.c_str(), "ab");
  if (!fp) diag_print_error("Could not open output file: ", file);
  std::fwrite(line.data(), 1, line.size(), fp);
  diag_close_output(fp, file);
}

}  // namespace tav
