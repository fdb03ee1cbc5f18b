// Water and rotating-frame properties of the flow model: the Coriolis parameter (constant or on a
// beta plane), the viscosity of water, four equations of state of sea water, the salinity that
// matches a given density, and the streamline curvature of a depth-averaged current. Pure
// functions in single precision; they keep no state and report no errors.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Twice the angular velocity of the Earth [1/s].
constexpr real kTwoOmega = 1.4544411e-4f;
// Mean radius of the Earth [m].
constexpr real kEarthRadius = 6371000.0f;
// Degrees to radians [rad/deg].
constexpr real kDeg2Rad = 0.017453292f;

// Coriolis parameter f = 2 Omega sin(latitude) [1/s]; latitude in degrees.
real coriolis_f(real lat_deg);

// Beta-plane Coriolis parameter of every element: out(i) = f0 + beta (y(i) - y0) [1/s], with
// f0 = 2 Omega sin(lat) and beta = 2 Omega cos(lat) / R [1/(m s)]. y [m] must have at least the
// extent of out; y0 [m] is the reference northing at which f equals f0.
void coriolis_beta_plane(const Array1<real>& y, real y0, real lat_deg, Array1<real>& out);
// Northward gradient of the Coriolis parameter beta = 2 Omega cos(lat) / R [1/(m s)].
real coriolis_beta(real lat_deg);

// Kinematic viscosity of fresh water [m^2/s] at temperature t [deg C].
real water_visc_kin_fresh(real t);
// Dynamic viscosity of sea water [kg/(m s)] at temperature t [deg C] and salinity s [ppt].
real water_visc_dyn(real t, real s);

// Density of sea water at atmospheric pressure [kg/m^3], temperature t [deg C], salinity s [ppt].
// One-atmosphere international equation of state (UNESCO 1981, EOS-80); s >= 0.
real water_density_unesco(real t, real s);
// The same with the fourth pure-water coefficient rounded to 1.00168e-4.
real water_density_unesco_alt(real t, real s);
// Eckart (1958) equation of state at atmospheric pressure.
real water_density_eckart(real t, real s);
// Linearised density about 35 ppt.
real water_density_linear(real t, real s);

// Salinity [ppt] at which water_density_unesco(t, s) equals rho [kg/m^3]: secant iteration from
// the salinities 25 and 35, stopping when the step or the density misfit falls below 0.001, after
// at most 100 rounds; the last estimate is returned whether or not the tolerances were met.
real water_salinity_from_density(real t, real rho);

// Curvature of the streamlines [1/m] of the velocity (u, v) [m/s] with squared speed s [m^2/s^2]
// and derivatives dudx, dudy, dvdx, dvdy [1/s]; positive where the current turns
// counter-clockwise along its path. The speed is floored at 1e-3 m/s (s at 1e-6).
real streamline_curvature(real u, real v, real s, real dudx, real dudy, real dvdx, real dvdy);

}  // namespace tav
