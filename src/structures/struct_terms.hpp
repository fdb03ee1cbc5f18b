// Flow terms of the hydraulic structures (tide gates, weirs, culverts, rubble mounds) in the
// implicit step: their face fluxes and their terms of the momentum and pressure-correction
// equations. No structure is built yet, so each adds nothing; the implicit step already calls
// them where the structures act, after the boundaries.
#pragma once

namespace tav {

// Face fluxes of the tide-gate, weir and culvert faces.
void struct_face_flux();
// Structure terms of the momentum equations.
void struct_mom_coef();
// Structure terms of the pressure-correction equation.
void struct_pres_coef();

}  // namespace tav
