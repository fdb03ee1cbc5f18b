// Horizontal eddy viscosity of the depth-averaged momentum equations: per cell by the
// turbulence model of the settings (constant, Falconer, parabolic, Smagorinsky subgrid in two
// forms, mixing length), with the wave bottom-shear and breaking terms when waves act, corrected
// beside dry cells, boundaries and in narrow channels, and carried to the faces.
#pragma once
#include <cmath>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"

namespace tav {

// Wave fields on the flow cells that the eddy viscosity reads (from the wave coupling).
struct EddyWaveFields {
  View1<const real> whgt;   // wave height [m]
  View1<const real> worb;   // bottom orbital velocity [m/s]
  View1<const real> wdiss;  // wave-breaking dissipation [W/m^2]
};

// Per-cell inputs and settings of the cell viscosity.
struct EddyCellIn {
  int n = 0;                             // active cells
  real c0 = 0, cb = 0, smag = 0, smag2 = 0;  // background [m^2/s], bottom-shear [-], Smagorinsky terms [m^2], [m^4]
  real ch = 0, vmax = 0;                 // horizontal coefficient [-] (mixing-length limit), upper limit [m^2/s]
  View1<const real> h, uv, cd, ustar, walldist;
  View1<const real> dux, duy, dvx, dvy;
  // The strain rate eddy_strain_rate of the gradients, formed where they were (empty: formed
  // here from dux .. dvy).
  View1<const real> shear;
  View1<const int> iwet;
  // Waves: wave bottom-shear term cw Whgt Worb and breaking term cbr h (wdiss/rhow)^0.33333.
  bool waves = false;
  real cw = 0, cbr = 0, rhow = 1025.0f;
  View1<const real> whgt, worb, wdiss;
};

// Magnitude of the horizontal strain rate sqrt(2 ux^2 + 2 vy^2 + (uy + vx)^2) [1/s] from the
// velocity gradients [1/s]: the one expression of the shear models, wherever it is formed.
inline real eddy_strain_rate(real ux, real uy, real vx, real vy) {
  const real c = uy + vx;
  return std::sqrt(2.0f * ux * ux + 2.0f * vy * vy + c * c);
}

// Whether the turbulence model (0..5) reads the velocity gradients (through the strain rate).
constexpr bool eddy_reads_strain(int model) {
  return model == kTurbSubgridWu || model == kTurbMixingLength || model == kTurbSubgrid;
}

// The inputs of the cell viscosity from the flow and friction modules and the settings (no waves).
EddyCellIn eddy_cell_inputs();

// Cell viscosity vis(1..n) by the turbulence model (0..5); see flow_eddy_viscosity.
void eddy_cell_values(int model, const EddyCellIn& in, View1<real> vis);

// flow.work.vis and flow.work.visk from the flow state and the bed friction of this iteration
// (fric_coef first), and the face diffusivity of the transported scalars, flow.work.difk, a copy
// of visk; for the mixing-length model also flow.work.walldist. Waves add their terms
// when the run mode is 3 or more and wave fields are given. Where the explicit face loops (the
// explicit step's and the semi-implicit predictor's) are the only reader of the face viscosity
// (no transport step, no structure that closes faces to it), visk is left as it is and the wet
// flags of the call go to flow.work.vis_wet (flow.work.visk_from_cells set): the loop forms
// each face's value from vis and those flags.
void flow_eddy_viscosity(const EddyWaveFields* waves = wave_eddy_fields());
// The active cells with a face toward a ghost cell, ascending: where every cell is wet, the only
// cells the wall correction of a Cartesian grid changes (flow.work.ghost_side_cells, found once by
// flow_alloc; without it the correction scans the neighbour table for them).
Array1<int> ghost_side_cells(int ncells, View1<const int> ncface, View2<const int> cell2cell);

}  // namespace tav
