// Avalanching of the bed: moves bed material from the upper to the lower cell across every face
// steeper than the angle of repose, conserving bed volume, in relaxed passes over the faces until
// no face is too steep or the pass limit is reached. A kernel over views of the bed and the grid;
// the sediment step calls it after the bed change is applied and before dry-cell erosion.
#pragma once
#include "base/array.hpp"
#include "base/array_view3.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Connectivity the passes walk: simple cells (regular stencil, faces 1 north, 2 east, 3 south,
// 4 west), joint cells at refinement junctions and polygonal cells (both over
// their owned faces).
struct SedAvalGrid {
  int ncells = 0;                       // active cells; neighbours above it are ghosts
  View2<const int> cell2cell;           // (f,i) neighbour across face f
  View1<const int> ncface;              // faces of each cell
  FaceIntView kback;                    // (f,i) face of the neighbour that points back to i
  FaceView dcc;                         // (f,i) centre-to-centre distance across face f [m]
  View1<const real> areap;              // cell area [m^2]
  View1<const real> dx, dy;             // Cartesian cell sizes [m] (simple cells)
  View1<const int> idsimple;            // simple cells, nsimple entries
  int nsimple = 0;
  View1<const int> idjoint;             // joint cells, njoint entries
  int njoint = 0;
  int npoly = 0;                        // polygonal cells are 1..npoly
  View2<const int> kfuniq;              // (m,i) owned faces of cell i
  View1<const int> nfuniq;              // number of owned faces
  View1<const int> idfull;              // full-grid number of each cell for the report; may be empty
};

struct SedAvalResult {
  int passes = 0;          // passes that corrected at least one face
  int faces_first = 0;     // faces corrected in the first pass
  int icell = 0;           // cell (full-grid number when kept) with the largest |change|, 0 if none
  real dzmax = 0.0f;       // its bed change [m]
};

// One avalanching call. tanphi is the tangent of the repose angle, relax the fraction of the
// excess slope removed per pass, maxit the pass limit. Updates zb, adds the change to dzb and,
// with nsed > 1, to dzbk(i,k) in the proportions pbk(i,k,1) of the mixing layer. nmaxfaces sizes
// the exchange work array (one slot per face of every cell), allocated once per call. Writes the
// progress lines and the summary line through the message routines when a face was corrected.
SedAvalResult sed_avalanche(const SedAvalGrid& g, View1<real> zb, View1<real> dzb, View2<real> dzbk,
                            View3<const real> pbk, View1<const real> hardzb, int nsed, int nmaxfaces,
                            real tanphi, real relax, int maxit);

}  // namespace tav
