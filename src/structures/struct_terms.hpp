// Flow terms of the hydraulic structures (tide gates, weirs, culverts, rubble mounds) in the
// implicit step: their face fluxes and their terms of the momentum and pressure-correction
// equations. No structure is built yet, so each adds nothing; the implicit step already calls
// them where the structures act, after the boundaries.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Face fluxes of the tide-gate, weir and culvert faces.
void struct_face_flux();
// Structure terms of the momentum equations.
void struct_mom_coef();
// Structure terms of the pressure-correction equation.
void struct_pres_coef();
// Salt exchange through tide gates and weirs in the salinity equation, from the salinity sal
// [ppt]: closes the structure faces in acoef, adds the inflow times the salinity on the other
// side to the explicit source aux and the outflow to the diagonal part sp.
void struct_sal_coef(View1<const real> sal, View1<real> aux, View1<real> sp, View2<real> acoef);

}  // namespace tav
