// The grid and wave-model files of a coupled plane-beach deck, for the tests that run one: the
// flow grid "beach_grid.cart" of nx x ny square cells of dx [m], every row alike, and in the
// folder w/ the wave simulation "beach.sim" with its options, the same depths and a spectrum of
// three frequencies by five directions with all the energy (a 1 m, 8 s sea) in 0.125 Hz and one
// direction bin (3 normal to the shore, 2 oblique). The caller writes the card file.
#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "support/testutil.hpp"

namespace coupletest {

// depth_text(c): the still-water depth of column c (1-based) as it is written [m, positive down].
inline void write_plane_beach(const tavtest::TempDir& dir, int nx, int ny, double dx,
                              const std::function<std::string(int)>& depth_text, int direction_bin) {
  char size[32];
  std::snprintf(size, sizeof size, "%.1f", dx);
  std::ostringstream g;
  g << "GRID_TYPE REGULAR\nGRID_VERSION 1.0\nGRID_ANGLE 0.0 deg\nGRID_ORIGIN_X 0.0 m\nGRID_ORIGIN_Y 0.0 m\n"
    << "GRID_NUMBER_CELLS_X " << nx << "\nGRID_NUMBER_CELLS_Y " << ny << "\nGRID_RESOLUTION_X " << size
    << " m\nGRID_RESOLUTION_Y " << size << " m\nGRID_DEPTHS_BEGIN\n";
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) g << depth_text(i) << "\n";
  g << "GRID_DEPTHS_END\n";
  dir.write("beach_grid.cart", g.str());
  std::filesystem::create_directory(dir.file("w"));
  dir.write("w/beach.sim", "TAV-WAVE  0.0 0.0 0.0\nOPTS  beach.std\nDEP   dep.in\nSPEC  spec.in\nWAVE  beach_wave.out\n");
  dir.write("w/beach.std", " 1 0 1 1 0 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0 0 1 0 0\n");
  std::ostringstream d;
  d << nx << " " << ny << " " << size << "\n";
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) d << (i > 1 ? " " : "") << depth_text(i);
    d << "\n";
  }
  dir.write("w/dep.in", d.str());
  std::string row;
  for (int k = 1; k <= 5; ++k) row += k == direction_bin ? " 4.7746" : " 0.0";
  std::ostringstream s;
  s << "3 5\n 0.100 0.125 0.150\n";
  for (int k = 1; k <= 5; ++k)
    s << k << " 0.0 0.0 0.125 0.0\n 0.0 0.0 0.0 0.0 0.0\n" << row << "\n 0.0 0.0 0.0 0.0 0.0\n";
  dir.write("w/spec.in", s.str());
}

}  // namespace coupletest
