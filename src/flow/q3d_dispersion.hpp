// Momentum dispersion of the quasi-3D mode: in every wet cell the vertical profile of the
// current is reconstructed from the depth-averaged solution, the bed and surface stresses and
// the waves (surf-zone profile where waves break, current profile elsewhere), and h times the
// depth means of the products of its deviations are stored as f3dxx, f3dxy, f3dyy; their
// divergence enters the momentum equations of the implicit scheme. The same per-cell profile
// serves the point, layer and surface velocities (q3d_output.hpp).
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "flow/q3d_profile.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/wave_fields.hpp"

namespace tav {

struct DerCoefRec;

// Wave fields on the flow cells and the roller coefficients (from the wave coupling).
struct Q3dWaveFields {
  View1<const real> whgt;       // wave height [m]
  View1<const real> wper;       // wave period [s]
  View1<const real> wlen;       // wavelength [m]
  View1<const real> worbrep;    // representative bottom orbital velocity [m/s]
  View1<const real> wunitx;     // wave direction, x component of the unit vector [-]
  View1<const real> wunity;     // wave direction, y component [-]
  View1<const real> wdiss;      // wave-breaking dissipation [W/m^2]
  View1<const real> rolenergy;  // surface-roller energy [J/m^2]
  real roller_eff = 1.0f;       // fraction of the breaking dissipation that feeds the roller [-]
  real roller_diss = 0.1f;      // roller dissipation coefficient [-]
};

// Wind forcing (from the meteorological module): a uniform curve and a per-cell field.
struct Q3dWind {
  int lagrangian = 0;                 // 1: stress from the wind relative to the current
  bool curve_on = false;              // uniform wind of a curve
  real velx = 0.0f, vely = 0.0f;      // its velocity [m/s]
  real taux = 0.0f, tauy = 0.0f;      // its surface stress (Eulerian frame) [Pa]
  bool field_on = false;              // wind field
  View1<const real> u, v;             // cell wind velocity [m/s]
  View1<const real> tauxc, tauyc;     // cell wind stress (Eulerian frame) [Pa]
  View1<const real> aux;              // relative-wind coefficient (Lagrangian frame) [m^3/s]
  real kappa = 0.4f;                  // von Karman constant of the wind drag law [-]
};

// Everything the per-cell profile reads, unpacked once per pass from the modules.
struct Q3dCellIn {
  int n = 0;                      // active cells
  Q3dVars::Settings s;            // quasi-3D settings
  Q3dViscCoef visc;               // vertical viscosity coefficients
  real rhow = 1025.0f, grav = 9.81f;
  bool waves = false;             // waves present (run mode 3 or more with wave fields)
  bool bbl_on = false;            // bed stress less the wave boundary-layer streaming
  bool has_fcor = false;
  View1<const int> iwet;
  View1<const real> h, u, v, us, vs, uv, dux, duy, dvx, dvy, fcor, areap;
  View1<const real> taubm, taubmax, cfrict, uelwc, kstot;  // friction: stress [Pa], shear velocity [m/s], ...
  Q3dWaveFields wave;
  Q3dWind wind;
};

// Profile kinds.
enum Q3dKind : int { kQ3dKindNone = 0, kQ3dKindLog = 1, kQ3dKindPower = 2, kQ3dKindQuad = 3, kQ3dKindLinVisc = 4 };

// The profile of one wet cell: its kind and parameters. Scalars the kind does not use are 0.
struct Q3dCellProfile {
  int kind = kQ3dKindNone;
  real ue = 0, ve = 0;    // current relative to the wave mass-flux velocity [m/s]
  real as = 0, bs = 0;    // secondary-flow amplitudes [m/s]
  real wrx = 0, wry = 0;  // wind relative to the current [m/s]
  real zb = 0, zs = 0;    // bed and surface roughness ratios [-]
  real kc = 0;            // streamline curvature [1/m]
  real nut = 0;           // depth-mean vertical eddy viscosity [m^2/s]
  real nub = 0, slope = 0;  // bed value [m^2/s] and gradient [m/s] of the linear viscosity
  real mb = 0, mw = 0;    // power-law exponents of the bed and the surface layer [-]
  real h = 0;             // depth [m]
  Q3dQuad quad;
  Q3dLinVisc lin;
};

// Per-cell inputs from the flow, friction and quasi-3D modules; waves when the run mode is 3 or
// more and fields are given; wind when given.
Q3dCellIn q3d_cell_inputs(const Q3dWaveFields* waves, const Q3dWind* wind);
// Profile of wet cell i by the branch rules of the dispersion; with surf_everywhere (and waves)
// every cell takes the surf-zone form.
Q3dCellProfile q3d_cell_profile(const Q3dCellIn& in, int i, bool surf_everywhere);
// Surface deviation of a profile; kind 0 gives zero.
Q3dVec q3d_profile_dev(const Q3dCellProfile& p);

// Surface stress [Pa] of cell i (breaking waves and roller, then wind) and its friction velocity
// [m/s].
void q3d_surf_stress(const Q3dCellIn& in, int i, real& tx, real& ty, real& ustar);

// Dispersion terms of cells 1..in.n into (dxx, dxy, dyy); with the wave-current interaction the
// surface deviations into (udsx, udsy). Dry cells get zero terms and keep their deviations;
// cells of streamwise profile NONE outside the surf zone keep everything.
void q3d_disp_cells(const Q3dCellIn& in, View1<real> dxx, View1<real> dxy, View1<real> dyy, View1<real> udsx,
                    View1<real> udsy);
// q3d.work.f3dxx, f3dxy, f3dyy (and udsx, udsy) of the present flow state.
void q3d_dispersion(const Q3dWaveFields* waves = wave_q3d_fields(), const Q3dWind* wind = nullptr);

// Momentum sources of the dispersion: f3du = -(d f3dxx/dx + d f3dxy/dy), f3dv likewise, and
// su, sv lowered by ramp times area times the divergence (cells 1..n).
void q3d_mom_sources(const DerCoefRec& rec, int n, real ramp, View1<const real> areap, View1<const real> dxx,
                     View1<const real> dxy, View1<const real> dyy, View1<real> su, View1<real> sv, View1<real> f3du,
                     View1<real> f3dv);

}  // namespace tav
