/*
 * Lets a run with no boundary cell strings pass and stops one that has them with an error message.
 */
#include "boundary/bnd_apply.hpp"

#include <string>

#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"

namespace tav {

// With bnd.nstr at 0 it returns without changing anything.
void bnd_eval() {
  if (bnd.nstr > 0)
    diag_print_error("Open boundaries are not available with this solution scheme",
                     "  Boundary cell strings: " + std::to_string(bnd.nstr),
                     "  Use SOLUTION_SCHEME IMPLICIT or a closed basin");
}

void bnd_flux_distribute() {}
void bnd_explicit() {}
void bnd_semi_implicit() {}
void bnd_flux_faces() {}


}  // namespace tav
