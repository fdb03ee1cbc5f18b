#include "boundary/bnd_flux.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"

namespace tav {

void bnd_flux_distribute(const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (int b = 1; b <= bnd.nflux; ++b) {
    const BndFluxRec& r = bnd.flux(b);
    const real th = r.flux_dir * 0.017453292f, c = std::cos(th), s = std::sin(th);
    // Conveyance weights along the inflow direction and the discharge they would carry.
    real t = 0.0f;
    for (int j = 1; j <= r.cs_ncells; ++j) {
      const int i = r.cs_cells(j), k = r.cs_faces(j), gh = g.cell2cell(k, i);
      // A face with a dry side conveys nothing. Its weight is zero without reading the depth or
      // the friction of the cell, which a dry cell need not hold as numbers (a roughness formed
      // at zero depth), so that a string of dry cells carries nothing rather than no number.
      const bool wet = f.iwet(i) != 0 && f.iwet(gh) != 0;
      const real w = wet ? std::pow(f.hk(k, i), r.flux_conv) / std::max(f.manning(i), 1e-5f) : 0.0f;
      f.u(gh) = c * w;
      f.v(gh) = s * w;
      t += g.ds(k, i) * f.hk(k, i) * (g.fnx(k, i) * f.u(gh) + g.fny(k, i) * f.v(gh));
    }
    const real sigma = r.flux_value / std::max(std::fabs(t), 1e-6f);
    real qcalc = 0.0f;
    for (int j = 1; j <= r.cs_ncells; ++j) {
      const int i = r.cs_cells(j), k = r.cs_faces(j), gh = g.cell2cell(k, i);
      f.u(gh) *= sigma;
      f.v(gh) *= sigma;
      const real q = g.ds(k, i) * f.hk(k, i) * static_cast<real>(f.iwet(i) * f.iwet(gh)) *
                     (g.fnx(k, i) * f.u(gh) + g.fny(k, i) * f.v(gh));
      f.flux(k, i) = q;
      f.flux(g.geom_kback(k, i), gh) = -q;
      qcalc -= q;
    }
    // A zero discharge has no relative error and never warns.
    if (std::fabs((qcalc - r.flux_value) / r.flux_value) > 0.001f)
      diag_print_warning("Problem distributing flow at flux boundary ", "  Flux Boundary:   " + std::to_string(b),
                         "  Specified Flux:  " + fmt_es(r.flux_value, 14, 6) + " m^3/s",
                         "  Calculated Flux: " + fmt_es(qcalc, 14, 6) + " m^3/s");
  }
}

void bnd_string_face_flux(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (int j = 1; j <= n; ++j) {
    const int i = cells(j), k = faces(j), gh = g.cell2cell(k, i);
    const real q = static_cast<real>(f.iwet(i)) * g.ds(k, i) * f.hk(k, i) * (g.fnx(k, i) * f.u(gh) + g.fny(k, i) * f.v(gh));
    f.flux(k, i) = q;
    f.flux(g.geom_kback(k, i), gh) = -q;
  }
}

void bnd_flux_faces(const BndFlowFields& f) {
  for (const BndFluxRec& r : bnd.flux) bnd_string_face_flux(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndXshoreRec& r : bnd.xshore) bnd_string_face_flux(r.cs_ncells, r.cs_cells, r.cs_faces, f);
}

}  // namespace tav
