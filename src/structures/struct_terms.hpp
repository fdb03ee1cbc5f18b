// Terms of the hydraulic structures in the implicit flow equations: the discharges through tide
// gates, weirs and culverts from the levels on their two sides, their terms in the momentum and
// pressure-correction equations, the Forchheimer resistance and porous storage of rubble mounds,
// the velocity adjustment beside blocked structures, the eddy viscosity cut at rubble mounds and
// the discharge report of every implicit step. The flow module binds its fields once per call in
// a StructFlowFields record.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// The flow fields the structure hooks read and write. p is water level times gravity.
struct StructFlowFields {
  View1<const real> p, p1, p2;         // [m^2/s^2]
  View1<const real> h, h1, h2;         // depth [m]
  View1<real> u, v;                    // velocity [m/s]
  View1<const real> u1, v1, u2, v2;    // earlier velocities [m/s]
  View1<const real> uv;                // current speed [m/s]
  View1<const int> iwet;
  View1<const real> dpx, dpy;          // gradient of p [m/s^2]
  View2<real> acoef;                   // neighbour coefficients of the equation being assembled
  View1<real> su, sv, sp, spu, spv;    // sources (su, sp also those of the pressure correction)
  View1<const real> pp;                // last pressure correction [m^2/s^2]
  View1<real> aux1, aux2, aux3;        // storage terms of the momentum equations
  View2<const real> flux;              // face volume fluxes, outward [m^3/s]
  real grav = 9.81f, hmin = 0.0f, dtime = 0.0f;
  real tfac1 = 1.0f, tfac2 = 1.0f, tfac3 = 0.0f;
  int tlev = 1;                        // 1 two-level, 2 three-level storage terms
  real timesec = 0.0f;                 // model time [s]
};

// True when the run has structures whose hooks act in the flow step.
bool struct_any();

// Discharges of the method-1 tide gates and weirs and of the culverts from the current levels.
void struct_face_flux(const StructFlowFields& f);
// Structure terms of the momentum equations (gates, weirs, culverts, rubble mounds).
void struct_mom_coef(const StructFlowFields& f);
// Structure terms of the pressure-correction equation.
void struct_pres_coef(const StructFlowFields& f);
// Doubles the face-normal velocity of the neighbours across the back and front faces of open
// method-1 gates and of method-1 weirs.
void struct_vel_adjust(View1<real> u, View1<real> v);
// The depth pass that rebuilds every depth from the face fluxes of the step does not see the water
// the tide gates, weirs and culverts move between cells that share no open face: this takes the
// structure discharges of the step out of the cells they leave and puts them into the cells they
// reach (in the pores only, inside a rubble mound). dt [s] the step, c1 the weight of the new level in the storage term, grav [m/s^2]; eta
// and p follow the depth of wet cells.
void struct_depth_sources(View1<real> h, View1<real> eta, View1<real> p, View1<const int> iwet, View1<const real> zb,
                          real dt, real c1, real grav);
// Part of each active cell's area that holds water: the porosity in rubble-mound cells, 1
// elsewhere; an empty view without mounds.
View1<const real> struct_storage();
// No eddy viscosity on the faces of rubble-mound cells.
void struct_visc_zero(View2<real> visk);
// The discharge of every gate and weir to the fort.107/207/108/208 files (time [h] and
// discharge [m^3/s]) and a message line per culvert.
void struct_flow_report(View2<const real> flux, real timesec);

// --- Transport -------------------------------------------------------------------------------

// Salt exchange through open method-1 gates, method-1 weirs and culverts in the salinity equation,
// from the salinity sal [ppt]: cuts the links to the structure cells in acoef, adds the inflow
// times the salinity on the other side to the explicit source aux and the outflow to sp.
void struct_sal_coef(View1<const real> sal, View1<real> aux, View1<real> sp, View2<real> acoef);
// The same for the concentration conc [kg/m^3] of one sediment class with its class factor r [-].
void struct_sed_coef(View1<const real> conc, View1<const real> r, View1<real> su, View1<real> sp, View2<real> acoef);
// No bed change at gate and weir cells; the bed change of rubble-mound cells divided by their
// porosity. dzb (cell) [m], dzbk (cell, class) [m] used when nsed > 1.
void struct_bed_change(View1<real> dzb, View2<real> dzbk, int nsed);
// The gate bottom is a hard bottom: hardzb = max(hardzb, bottom elevation) at gate cells [m].
void struct_hardbottom_init(View1<real> hardzb);

}  // namespace tav
