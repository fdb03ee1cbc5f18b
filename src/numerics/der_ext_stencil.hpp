// The extended stencil of a cell on an unstructured grid (the cells that share a node with it
// but not a face), read by the least-squares gradients. The unstructured-grid geometry builds
// it (nmaxcell2, geom_nsten, geom_isten of the grid module); grids without that table have an
// empty extended stencil, which these accessors report.
#pragma once

namespace tav {

// Most cells of one extended stencil.
template <class G>
int der_ext_limit(const G& g) {
  if constexpr (requires { g.nmaxcell2; })
    return g.nmaxcell2;
  else
    return 0;
}

// Number of cells of the extended stencil of cell i.
template <class G>
int der_ext_count(const G& g, int i) {
  if constexpr (requires { g.geom_nsten; })
    return g.geom_nsten.allocated() ? g.geom_nsten(i) : 0;
  else
    return 0;
}

// Cell m of the extended stencil of cell i.
template <class G>
int der_ext_cell(const G& g, int m, int i) {
  if constexpr (requires { g.geom_isten; })
    return g.geom_isten(m, i);
  else
    return 0;
}

}  // namespace tav
