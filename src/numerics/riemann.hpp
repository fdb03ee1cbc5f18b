// Approximate Riemann solvers of the depth-averaged shallow-water equations: the advective flux
// across one face from the states of the two cells that share it, for the explicit and
// semi-implicit face-flux loops. Roe's linearised solver, the two-wave HLL solver and HLLC with
// a contact wave share one signature, so that the time step chooses one (riemann_select) and
// passes it to its face loops.
//
// The flux is the advective part only: volume flux q = h un and the momentum fluxes u q, v q
// carried by the normal velocity, per unit face length; the hydrostatic pressure term is not in
// it. The wave terms act on the jump of the water-surface elevation and of the normal discharge,
// so a still, flat surface over an uneven bed passes no flux through HLL and Roe.
#pragma once
#include <array>

#include "base/types.hpp"

namespace tav {

// Constants the solvers read: gravity, the drying depth (HLL) and the minimum depth (HLLC).
struct RiemannConst {
  real grav = 9.81f;  // gravitational acceleration [m/s^2]
  real hdry = 0.05f;  // HLL: a side is wet when its depth exceeds this [m]
  real hmin = 0.05f;  // HLLC: a side is wet when its depth is at least this [m]
};

// Flux across a face with unit normal (nx, ny) pointing from the left to the right state, from
// depths hL, hR [m], surface elevations etaL, etaR [m] and velocities (uL, vL), (uR, vR) [m/s].
// f[0] volume flux [m^2/s], f[1] x-momentum flux, f[2] y-momentum flux [m^3/s^2], per unit
// face length.
using RiemannFn = void (*)(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx,
                           real ny, const RiemannConst& rc, std::array<real, 3>& f);

// Roe (1981) with Roe-averaged velocities, the mean-depth celerity sqrt(g (hL + hR) / 2) and
// the geometric-mean depth; no entropy fix and no wet/dry test: needs hL + hR > 0.
void riemann_roe(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                 const RiemannConst& rc, std::array<real, 3>& f);
// HLL (Harten, Lax and van Leer, 1983) with wave speeds from a primitive-variable star depth
// and the dry-bed speeds of Toro (2001) where one side is at or below hdry; zero with both dry.
void riemann_hll(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                 const RiemannConst& rc, std::array<real, 3>& f);
// HLLC (Toro, 2001) with two-rarefaction star speed and celerity; a side is wet at depth >= hmin;
// zero with both dry.
void riemann_hllc(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                  const RiemannConst& rc, std::array<real, 3>& f);

// Solver of the RIEMANN_SOLVER value: 1 ROE, 3 HLLC, anything else HLL.
RiemannFn riemann_select(int riemann_solver);

}  // namespace tav
