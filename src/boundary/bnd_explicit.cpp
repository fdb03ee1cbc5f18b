#include "boundary/bnd_explicit.hpp"

#include "boundary/bnd_force.hpp"
#include "boundary/bnd_ghost.hpp"
#include "boundary/bnd_vars.hpp"

namespace tav {

namespace {

template <class Rec>
void level_strings(BndRecords<Rec>& recs, BndLevelRule rule, const BndFlowFields& f) {
  for (Rec& r : recs) rule(r.cs_ncells, r.cs_cells, r.cs_faces, bnd_wse_level(r), f);
}

// Level eta [m] on the ghost gh: p = g eta and the depth over the ghost's own bed.
void ghost_level(int gh, real eta, const BndFlowFields& f) {
  f.p(gh) = f.grav * eta;
  f.h(gh) = eta - f.mesh.zb(gh);
}

// Normal velocity of the discharge through face k of cell c (positive out of the domain) on the
// ghost gh; a face without wetted area carries no water and leaves the ghost at rest.
void ghost_face_velocity(int c, int k, int gh, const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  const real area = g.ds(k, c) * f.hk(k, c);
  const real w = area > 0.0f ? f.flux(k, c) / area : 0.0f;
  f.u(gh) = g.fnx(k, c) * w;
  f.v(gh) = g.fny(k, c) * w;
}

}  // namespace

void bnd_walk_strings(BndStringRule flux_rule, BndLevelRule level_rule, const BndFlowFields& f) {
  BndVars& b = bnd;
  for (const BndFluxRec& r : b.flux) flux_rule(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  level_strings(b.tidal, level_rule, f);
  level_strings(b.wse, level_rule, f);
  level_strings(b.mwse, level_rule, f);
  level_strings(b.mwsevel, level_rule, f);
  level_strings(b.nest_wse, level_rule, f);
  level_strings(b.nest_wsevel, level_rule, f);
  level_strings(b.tdb_wse, level_rule, f);
  level_strings(b.tdb_wsevel, level_rule, f);
}

// --- Semi-implicit scheme ----------------------------------------------------------------------

void bnd_flux_string_semi(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) f.acoef(faces(j), cells(j)) = 0.0f;
}

void bnd_wse_string_semi(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                         const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j), k = faces(j), gh = f.mesh.cell2cell(k, c);
    ghost_level(gh, level(j), f);
    // The link to the ghost becomes the known term a g eta of the string cell's source; the
    // diagonal keeps a, so the cell's level is solved against the imposed one.
    const real a = f.acoef(k, c);
    f.acoef(k, c) = 0.0f;
    f.su(c) += a * f.p(gh);
  }
}

void bnd_semi_implicit(const BndFlowFields& f) { bnd_walk_strings(bnd_flux_string_semi, bnd_wse_string_semi, f); }

void bnd_level_ghosts_semi(const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (const BndCellStringRec& s : bnd.cellstring) {
    if (s.kind == kBndFlux || s.kind == kBndXshore) continue;
    for (int j = 1; j <= s.ncells; ++j) {
      const int c = s.cells(j), k = s.faces(j), gh = g.cell2cell(k, c);
      f.eta(gh) = f.p(gh) * f.gravinv;
      ghost_face_velocity(c, k, gh, f);
    }
  }
}

void bnd_flux_ghosts_semi(const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (const BndFluxRec& r : bnd.flux) {
    bnd_string_ghost_level(r.cs_ncells, r.cs_cells, r.cs_faces, f);
    for (int j = 1; j <= r.cs_ncells; ++j) {
      const int gh = g.cell2cell(r.cs_faces(j), r.cs_cells(j));
      f.eta(gh) = f.p(gh) * f.gravinv;
    }
  }
}

// --- Explicit scheme ---------------------------------------------------------------------------

void bnd_flux_string_explicit(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  const View1<const real> zb = g.zb;
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j), gh = g.cell2cell(faces(j), c);
    f.h(gh) = f.h(c);
    f.eta(gh) = f.h(c) + zb(gh);
  }
}

void bnd_wse_string_explicit(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                             const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j), k = faces(j), gh = f.mesh.cell2cell(k, c);
    f.eta(gh) = level(j);
    ghost_level(gh, level(j), f);
    ghost_face_velocity(c, k, gh, f);
  }
}

void bnd_explicit(const BndFlowFields& f) { bnd_walk_strings(bnd_flux_string_explicit, bnd_wse_string_explicit, f); }

}  // namespace tav
