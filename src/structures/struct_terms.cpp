#include "structures/struct_terms.hpp"

namespace tav {

void struct_face_flux() {}
void struct_mom_coef() {}
void struct_pres_coef() {}
void struct_sal_coef(View1<const real>, View1<real>, View1<real>, View2<real>) {}

}  // namespace tav
