// Flux (river) boundaries: the discharge of each boundary spread over its faces in proportion to
// the conveyance h^c/n of each face, carried as a velocity on the ghost cell beyond the face, and
// the face discharges that follow from those ghost velocities.
#pragma once
#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_flow_fields.hpp"

namespace tav {

// Ghost velocities and face fluxes of every flux boundary from its discharge (flux_value) and
// inflow direction; warns when the faces do not carry the discharge (outflow direction, dry string).
void bnd_flux_distribute(const BndFlowFields& f);

// Face fluxes of n string faces from the ghost velocities: iwet(i) ds hk (n . u_ghost), stored
// on the face and negated on the ghost's back face.
void bnd_string_face_flux(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f);

// bnd_string_face_flux over every flux and every cross-shore string.
void bnd_flux_faces(const BndFlowFields& f);

}  // namespace tav
