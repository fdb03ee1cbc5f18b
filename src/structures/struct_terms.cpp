#include "structures/struct_terms.hpp"

namespace tav {

void struct_face_flux() {}
void struct_mom_coef() {}
void struct_pres_coef() {}

}  // namespace tav
