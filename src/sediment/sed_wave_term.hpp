// Wave-induced transport term: the part of each size class's load that travels with the waves,
// along the wave direction, as an upwind divergence across the cell faces, taken into the bed
// exchange term of the coupling iteration. A kernel over views, which the sediment step calls in
// each coupling iteration after the bed-slope term and before the bed update.
#pragma once
#include "base/array.hpp"
#include "base/array_view3.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

struct SedWaveGrid {
  int ncells = 0;
  View2<const int> cell2cell;   // (f,i) neighbour across face f
  View1<const int> ncface;      // faces of each cell
  FaceIntView kback;            // (f,i) face of the neighbour that points back to i
  FaceView ds;                  // face length [m]
  FaceView fnx, fny;   // outward unit normal of the face
  View2<const real> interp_wf;  // (f,i) weight of the neighbour in a face value [-]
  View1<const real> areap;      // cell area [m^2]
  View1<const int> bcell, bface;  // boundary cells and their boundary faces, over all strings
  int nbnd = 0;
  View1<const int> idhard;      // hard-bottom cells, nhard entries
  int nhard = 0;
};

// One call for all classes. qwon(i,k) = pbk(i,k,1) qwave(i,k) [kg/m/s] for active cells, copied
// to the ghost cell behind every boundary face (zero gradient). F (the face transport factor,
// (nmaxfaces, ncellsD) [m]) is face length times the wave direction along the outward normal,
// zero when either side is dry and across faces of an exposed hard bottom towards a lower cell
// or another exposed hard bottom. The net outflow N(i,k) [kg/m^2/s], upwind, is taken from
// Sb(i,k): a cell that exports wave-induced transport loses bed. Screen records of a cell
// whose Sb exceeds 50 (ctkstar only for them; may be empty).
void sed_wave_transport(const SedWaveGrid& g, int nsed, View3<const real> pbk, View2<const real> qwave,
                        View1<const real> wunitx, View1<const real> wunity, View1<const int> iwet,
                        View1<const real> zb, View1<const real> hardzb, View2<const real> ctk,
                        View2<const real> ctkstar, View2<real> qwon, View2<real> facf, View2<real> sb);

}  // namespace tav
