// Small tidal-database files for the tests, in both layouts: a 12-node mesh database (an
// ADCIRC-format mesh and its file of harmonic constants) and global grid files of one constituent.
#pragma once
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tidetest {

// Makes p the working folder for the object's lifetime: the global reader writes its inspection
// files into the working folder.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~WorkingFolder() { std::filesystem::current_path(old_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path old_;
};

// The mesh: nodes k = 1..12 at x = 50 ((k - 1) mod 3), y = 100 ((k - 1) div 3) [m]; each
// 50 x 100 m square split along its north-west to south-east diagonal, 12 triangles.
inline double node_x(int k) { return 50.0 * ((k - 1) % 3); }
inline double node_y(int k) { return 100.0 * ((k - 1) / 3); }

inline std::string grd_text() {
  std::ostringstream s;
  s << "test mesh\n12 12\n";
  for (int k = 1; k <= 12; ++k) s << k << " " << node_x(k) << " " << node_y(k) << " 10.0\n";
  int e = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) {
      const int a = 3 * j + i + 1, b = a + 1, c = b + 3, d = a + 3;
      s << ++e << " 3 " << a << " " << b << " " << d << "\n";
      s << ++e << " 3 " << b << " " << c << " " << d << "\n";
    }
  return s.str();
}

struct Con {
  std::string name;
  double speed;  // [deg/h]
};

// (amplitude, phase [deg]) of constituent c (0-based) at node k for line 1 (water level), 2 (u)
// or 3 (v).
using Constants = std::function<std::pair<double, double>(int line, int c, int k)>;

// The constants file: the constituents with their speeds in rad/s, then one block of three lines
// per node of `nodes` (in that order).
inline std::string tdb_text(const std::vector<Con>& cons, const std::vector<int>& nodes, const Constants& f) {
  std::ostringstream s;
  s.precision(10);
  s << cons.size() << "\n";
  for (const Con& c : cons) s << c.speed / 206264.8 << " 1.0 0.0 " << c.name << "\n";
  s << nodes.size() << "\n";
  for (int k : nodes)
    for (int line = 1; line <= 3; ++line) {
      if (line == 1) s << k;
      for (std::size_t c = 0; c < cons.size(); ++c) {
        const auto [a, p] = f(line, static_cast<int>(c), k);
        s << " " << a << " " << p;
      }
      s << "\n";
    }
  return s.str();
}

inline std::vector<int> all_nodes() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

// M2 (0.5 + 0.001 y m at 30 deg; currents u 0.1 m/s at 0, v 0.05 m/s at 90) and K1 (0.2 m at
// 120 deg, no currents).
inline std::pair<double, double> m2k1(int line, int c, int k) {
  if (line == 1) return c == 0 ? std::pair{0.5 + 0.001 * node_y(k), 30.0} : std::pair{0.2, 120.0};
  if (c == 1) return {0.0, 0.0};
  return line == 2 ? std::pair{0.1, 0.0} : std::pair{0.05, 90.0};
}

inline const std::vector<Con> kM2K1{{"M2", 28.9841042}, {"K1", 15.0410686}};

// A global grid file: columns `step` apart from lon0, rows `step` apart from 0; amplitude
// 10 + 2 i + 4 j cm at `phase` deg; the cells listed in `undef` hold the undefined value 99999
// in both; `fes2004` adds the two lines that close each row of that layout.
inline std::string global_text(int nlon, int nlat, double phase, const std::vector<std::pair<int, int>>& undef = {},
                               double lon0 = 0.0, bool fes2004 = false,
                               const std::function<double(int, int)>& phase_at = nullptr, double step = 100.0) {
  std::ostringstream s;
  s << lon0 << " " << lon0 + step * (nlon - 1) << "\n0 " << step * (nlat - 1) << "\n" << step << " " << step << "\n"
    << nlon << " " << nlat << "\n99999 99999\n";
  auto is_undef = [&](int i, int j) {
    for (const auto& [a, b] : undef)
      if (a == i && b == j) return true;
    return false;
  };
  for (int j = 1; j <= nlat; ++j) {
    for (int i0 = 1; i0 <= nlon; i0 += 30) {
      const int i1 = std::min(nlon, i0 + 29);
      for (int i = i0; i <= i1; ++i) s << (is_undef(i, j) ? 99999.0 : 10.0 + 2 * i + 4 * j) << (i < i1 ? " " : "\n");
      for (int i = i0; i <= i1; ++i)
        s << (is_undef(i, j) ? 99999.0 : (phase_at ? phase_at(i, j) : phase)) << (i < i1 ? " " : "\n");
    }
    if (fes2004) s << "row end\nrow end\n";
  }
  return s.str();
}

}  // namespace tidetest
