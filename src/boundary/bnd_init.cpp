#include "boundary/bnd_init.hpp"
#include "boundary/bnd_walls.hpp"

#include <string>

#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

template <class Rec>
void check_parents(const BndRecords<Rec>& recs) {
  for (const Rec& r : recs)
    if (r.parent_id < 1 || r.parent_id > bnd.npar)
      diag_print_error("Nested boundary without a parent simulation", "  Boundary ID: " + std::to_string(r.bid),
                       "  Boundary ID file: " + r.str_file,
                       "  Give its boundary block a PARENT sub-block naming the parent simulation");
}

}  // namespace

void bnd_init() {
  check_parents(bnd.nest_wse);
  check_parents(bnd.nest_wsevel);
  bnd_wall_faces();
}

}  // namespace tav
