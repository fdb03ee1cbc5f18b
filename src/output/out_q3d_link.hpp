// The quasi-3D fields that the velocity group of the global solution writes. The quasi-3D module
// sits below the output; run set-up points this link at its switches and arrays after the
// quasi-3D initialisation, and the writer reads them only while `on` is set.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

struct OutQ3dLink {
  bool on = false;            // quasi-3D runs
  bool layers_on = false;     // layer velocities are output
  bool wave_cur_dev = false;  // wave-current deviation terms udsx, udsy
  int nlay = 0;               // layers, at most 10
  // Dispersion terms [m] (ncellsD entries each).
  View1<const real> f3dxx, f3dxy, f3dyy, f3du, f3dv, udsx, udsy;
  // Layer velocities [m/s], (layer, cell): layer fastest.
  View2<const real> ulay, vlay;
  // Fills ulay and vlay from the current flow; called once before the first layer is written.
  void (*layer_velocity)() = nullptr;
};
extern OutQ3dLink out_q3d;

}  // namespace tav
