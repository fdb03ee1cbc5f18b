// The salinity transport step: the depth-integrated advection-diffusion equation of salinity,
// discretised in finite-volume coefficient form on the flow grid (time terms, one neighbour
// coefficient per face from the diffusion conductance and the face flux, dry cells tied to their
// wet neighbours, fixed inflow salinity at open boundaries, closed walls, structure terms) and
// solved implicitly in outer iterations with the deferred corrections of the higher-order
// advection schemes; then the iteration and wet-cell statistics lines.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_hooks.hpp"
#include "grid/face_geom.hpp"
#include "numerics/conv_weights.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

// What the kernels read of the grid.
struct SalMesh {
  int ncells = 0;
  View1<const int> ncface;      // faces of each cell
  View2<const int> cell2cell;   // (k,i): cell across face k of cell i
  FaceView dsxy;                // (k,i): face length over the normal distance of the centres [-]
  View1<const real> areap;      // cell area [m^2]
};
// The mesh of the grid module.
SalMesh sal_mesh();

// Time terms of every active cell: two-level, sp = -A h1/dt and aux = A h1 S1/dt; three-level
// (three true), sp = (tfac3 h2 - tfac2 h1) A/dt and aux = (tfac2 h1 S1 - tfac3 h2 S2) A/dt.
void sal_time_terms(int n, bool three, real dt, real tfac2, real tfac3, View1<const real> areap,
                    View1<const real> h1, View1<const real> h2, View1<const real> s1, View1<const real> s2,
                    View1<real> sp, View1<real> aux);

// Neighbour coefficient of every face: f(D, F) with the conductance D = difk / Schmidt hk dsxy
// [m^3/s] and the face flux F, with the weight function f of the advection scheme.
void sal_face_coef(AcoefFn f, const SalMesh& m, real rschmidt, View2<const real> difk, View2<const real> hk,
                   View2<const real> flux, View2<real> acoef);

// Wet and dry cells: a wet cell exchanges nothing with a dry neighbour; a dry cell takes the mean
// of its wet active neighbours, or the dsxy-weighted mean of all its active neighbours when none
// is wet; a dry cell without active neighbour keeps its salinity s.
void sal_wetdry_terms(const SalMesh& m, View1<const int> iwet, View1<const real> s, View1<real> aux,
                      View1<real> sp, View2<real> acoef);

// Open boundaries at ramp factor `ramp`: at a face with inflow the ghost holds the boundary
// salinity ramp salbnd + (1 - ramp) salref and the face's coefficient moves into the source and
// the diagonal; at any other face the ghost holds the cell's salinity. The face then carries no
// coefficient.
void sal_bnd_faces(const std::vector<SalBndRec>& recs, real ramp, View2<const int> cell2cell,
                   View2<const real> flux, View1<real> s, View1<real> aux, View1<real> sp, View2<real> acoef);

// Faces to ghost cells behind closed walls carry no salt: every face to a ghost cell gets no
// coefficient (the open-boundary faces have been dealt with before).
void sal_close_walls(const SalMesh& m, View2<real> acoef);

// " Salinity" iteration line: 4 blanks, the iteration in 10 columns, a blank, the residual E13.4.
std::string sal_iter_line(int iter, real res);
// Statistics line of the wet active cells: mean, and the largest and smallest salinity with the
// full-grid id of their cells.
std::string sal_stats_line(int n, View1<const int> iwet, View1<const real> s, View1<const int> idfull);

// One salinity step, after the hydrodynamic step of the same time step (hooks.diag_write writes
// the diagnostic datasets of a debug-mode finding).
void sal_step(const StepHooks& hooks);

// The current level back to the previous one: a repeated (reduced) flow step starts from it.
void sal_restore_level();

}  // namespace tav
