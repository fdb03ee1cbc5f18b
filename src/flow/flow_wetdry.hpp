// Wetting and drying of the implicit scheme: depth and wet flag of every cell from the water
// level and the bed (a wet cell still filling from a neighbour whose level would wet it stays
// wet below the drying depth), removal of wet cells that the flow cannot sustain (behind closed boundaries,
// in one- and two-cell-wide channels that are too shallow, and, without ponding, wet areas cut
// off from every open boundary and structure), start values of newly wetted cells, and closure
// of every face between a wet and a dry cell.
#pragma once
#include <algorithm>

#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/flow_hooks.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// Continuity of a cell over one step, h c1 = c2 h1 - c3 h2 + rain - dt/A sum(flux): (1, 1, 0)
// for the two-level scheme, the three-level weights otherwise.
struct WdContinuity {
  real c1 = 1.0f, c2 = 1.0f, c3 = 0.0f;  // weights of h, h1, h2 [-]
  real rain = 0.0f;                      // net rain less evaporation over the step [m]
};

// The water [m^3] a cell can give over a step of dt [s]: the depth it holds at the step's time
// scheme (c2 h1 - c3 h2, times pore, the part of its area that holds water, 1 outside porous
// cells) and the rain, never less than none, over its plan area [m^2], and what flows in over the
// step (inflow [m^3/s]). The outflow limit's test, and that of the loops that apply it as they go,
// is whether a cell's outflow over the step exceeds it.
inline real wd_water_available(const WdContinuity& c, real h1, real h2, real pore, real area, real inflow, real dt) {
  const real held = c.c2 * h1 - c.c3 * h2;
  return std::max(pore * held + c.rain, 0.0f) * area + inflow * dt;
}

// Outflow limit: the outgoing face fluxes of every active cell 1..n whose outflow over the step
// would take more water than the cell holds and receives are scaled down to that, so that no
// cell drains below its bed. Each face keeps opposite fluxes on its two sides; a limit lowers a
// neighbour's inflow, so the passes repeat (a few at most) until no cell needs one. stor, when
// given, is the part of each cell's area that holds water (below 1 in porous cells) [-].
void wd_limit_outflow(int n, View1<const int> ncface, View2<const int> cell2cell, FaceIntView kback,
                      View1<const real> areap, View1<const real> h1, View1<const real> h2, WdContinuity c, real dt,
                      View2<real> flux, View1<const real> stor = {});

// Depth of the active cells 1..n from continuity with the face fluxes, so that water enters or
// leaves a cell only through its faces (and rain); the water level of a wet cell follows its
// depth (eta = zb + h, p = g eta), a dry cell keeps its level. A depth below the bed by
// round-off is taken as zero. stor, when given, is the part of each cell's area that holds water
// [-]: a cell of part s keeps its gain in s times its area, so its level moves by gain / s.
void wd_depth_from_fluxes(int n, View1<const int> ncface, View1<const real> areap, View1<const real> zb,
                          View1<const real> h1, View1<const real> h2, WdContinuity c, real dt, real grav,
                          View2<const real> flux, View1<const int> iwet, View1<real> h, View1<real> eta,
                          View1<real> p, View1<const real> stor = {});

// The two above, wd_limit_outflow then wd_depth_from_fluxes, with the same results: the depths are
// formed in the pass that tests whether any cell needs the outflow limit, and only when one does
// does the limit run and the depths follow it.
void wd_keep_water(int n, View1<const int> ncface, View2<const int> cell2cell, FaceIntView kback,
                   View1<const real> areap, View1<const real> zb, View1<const real> h1, View1<const real> h2,
                   WdContinuity c, real dt, real grav, View2<real> flux, View1<const int> iwet, View1<real> h,
                   View1<real> eta, View1<real> p, View1<const real> stor = {});

// wd_keep_water on the flow state, with the step's time scheme and, with rain_depth, the net
// rain of the step [m]: the level of every active cell from the water its faces passed.
void flow_wetdry_keep_water(real rain_depth = 0.0f);

// The full update of h and iwet from p, zb and the drying depths; see the header comment. The
// structure hook of `hooks` sets the tide gates and weirs of the model time (none without it).
void flow_wetdry(const StepHooks& hooks);

// The wetting and drying of the starting state: when the update leaves every active cell dry
// (water with no open boundary and no structure to hold it), ponding is switched on and the
// update repeated.
void flow_wetdry_start(const StepHooks& hooks);

// The no-ponding rule: dries every wet cell that no path of wet cells joins to a boundary cell
// string or a structure.
void flow_wetdry_connect();

// Distance of each active cell from the nearest dry cell (ghost cells included), less half the
// square root of that cell's area, i.e. roughly to its edge [m]; 1e6 m without a dry cell.
// Writes dist(1..ncells). A binned search: the work storage grows on the first call only.
void flow_wall_distance(Array1<real>& dist);

// flow_wall_distance into flow.work.walldist when a wet flag has changed since the last time
// (or there was none).
void flow_wall_distance_update();

}  // namespace tav
