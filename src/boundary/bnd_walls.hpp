// The closed part of the domain's edge and the wall terms of the implicit momentum equations.
// bnd_wall_faces builds the wall-face list (bnd.ncell, bnd.icell, bnd.kface): every face of an
// active cell that leads to a ghost cell belonging to no boundary cell string.
// bnd_terms_walls completes the momentum equations of the implicit step at dry cells and walls.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Fills bnd.ncell, bnd.icell, bnd.kface from the grid connectivity and the cell strings, ordered
// by cell and, within a cell, by face position.
void bnd_wall_faces();

// What the wall and dry-cell terms read and write.
struct BndWallTerms {
  int ncells = 0;
  View1<const int> ncface;
  View2<const int> cell2cell;
  FaceView fnx, fny, rx, ry, ds;               // face geometry [-, m]
  View2<const real> hk;                        // face depth [m]
  View1<const real> kstot;                     // roughness length of each cell [m]
  View1<int> iwet;
  View1<real> u, v;                            // velocities [m/s]; dry cells set to 0
  View1<real> sp, spu, spv, su, sv;            // momentum sources [m^3/s, m^4/s^2]
  bool wall_on = true;                         // wall friction
  real wall_factor = 1.0f;                     // wall roughness over cell roughness [-]
  real (*cd_log)(real dist, real z0) = nullptr;  // log-law drag coefficient (0.4/ln(dist/z0))^2
};

// Dry cells and walls of the implicit momentum equations. A wet cell copies the common implicit
// source sp into spu and spv and adds, for every face towards a dry cell, the linearised wall
// shear Cd |u_t| times the wetted face area ds hk on the diagonal (log law over the distance from
// the centre to the wall, roughness wall_factor x kstot). A dry cell gets u = v = 0, zero
// explicit sources and the diagonal source -1, so its solve returns 0.
void bnd_terms_walls(const BndWallTerms& t);

}  // namespace tav
