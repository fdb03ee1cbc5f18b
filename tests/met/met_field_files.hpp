// Met field files written by the tests: the Oceanweather record header.
#pragma once
#include <string>

#include "base/fixfmt.hpp"

namespace mettest {

// An Oceanweather record header line (no line end): grid description at columns 6, 16, 23, 32,
// 44 and 58, the date label "DT=" at 66-68 and the date group at 69-80.
inline std::string ow_header(int rows, int cols, double d, double lat, double lon, const std::string& date) {
  using tav::fmt_f;
  using tav::fmt_i;
  std::string l(80, ' ');
  auto put = [&l](int col, const std::string& s) { l.replace(static_cast<std::size_t>(col - 1), s.size(), s); };
  put(1, "iLat=");
  put(6, fmt_i(rows, 4));
  put(10, "iLong=");
  put(16, fmt_i(cols, 4));
  put(20, "DX=");
  put(23, fmt_f(d, 6, 4));
  put(29, "DY=");
  put(32, fmt_f(d, 6, 4));
  put(38, "SWLat=");
  put(44, fmt_f(lat, 6, 3));
  put(50, "SWLon=");
  put(58, fmt_f(lon, 6, 2));
  put(66, "DT=");
  put(69, date);
  return l;
}

}  // namespace mettest
