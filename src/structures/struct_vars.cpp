#include "structures/struct_vars.hpp"

#include "grid/grid_vars.hpp"

namespace tav {

StructVars structs;

void struct_gate_state(View1<int> iwet) {
  for (int j = 1; j <= structs.nclosed; ++j) iwet(structs.closed(j)) = 0;
}

void struct_wet_copy(View1<const int> from, View1<int> to) {
  for (int j = 1; j <= structs.ncells; ++j) {
    const int c = structs.cells(j);
    to(c) = from(c);
    for (int k = 1; k <= grid.ncface(c); ++k) {
      const int nb = grid.cell2cell(k, c);
      if (nb > 0) to(nb) = from(nb);
    }
  }
}

}  // namespace tav
