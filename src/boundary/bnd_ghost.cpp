#include "boundary/bnd_ghost.hpp"

#include "boundary/bnd_vars.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

void bnd_ghost_copy(View1<real> values) {
  for (int s = 1; s <= bnd.nstr; ++s) {
    const BndCellStringRec& str = bnd.cellstring(s);
    for (int j = 1; j <= str.ncells; ++j) {
      const int c = str.cells(j);
      values(grid.cell2cell(str.faces(j), c)) = values(c);
    }
  }
}

}  // namespace tav
