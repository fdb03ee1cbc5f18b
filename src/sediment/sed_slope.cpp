/*
 * Applies the effects of bed slope to transport. The two corrections resolve the bed gradient
 * along the current through sed_slopes and then scale, in place, either the hiding coefficient or
 * the capacity and its suspended share. The diffusion term is separate: it builds face
 * coefficients, closes some faces, and sums the bed differences into a source for each cell.
 */
#include "sediment/sed_slope.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

// Currents at or below this speed feel no slope correction [m/s].
constexpr real kUvMin = 0.0001f;

}  // namespace

SedSlopes sed_slopes(real u, real v, real uv, real zx, real zy) {
  // The floor keeps still water from dividing by zero.
  const real r = 1.0f / std::max(uv, 1.0e-5f);
  return {(u * zx + v * zy) * r, (u * zy - v * zx) * r};
}

real sed_dey_factor(real ss, real sn, real tanphi) {
  const real s = std::clamp(ss, -tanphi, tanphi);
  const real t = std::min(std::fabs(sn), tanphi);
  return std::pow(1.0f + s / tanphi, 0.75f) * std::pow(1.0f - t / tanphi, 0.37f);
}

void sed_bedslope_dey(int n, int nsed, real tanphi, const SedSlopeFields& f, View2<real> varsigma) {
  if (nsed < 1 || varsigma.size(2) < nsed) return;  // no hiding formula: nothing to scale
  for (int i = 1; i <= n; ++i) {
    if (!(f.uv(i) > kUvMin)) continue;
    const SedSlopes s = sed_slopes(f.u(i), f.v(i), f.uv(i), f.dzbx(i), f.dzby(i));
    const real fac = sed_dey_factor(s.s, s.n, tanphi);
    for (int k = 1; k <= nsed; ++k) varsigma(i, k) *= fac;
  }
}

void sed_bedslope_bailard(int n, int nsed, real cb, real cs, const SedSlopeFields& f, View1<const real> uelwc,
                          View1<const real> ws, View2<real> ctstarp, View2<real> rsk) {
  for (int i = 1; i <= n; ++i) {
    if (!(f.uv(i) > kUvMin)) continue;
    const real ss = sed_slopes(f.u(i), f.v(i), f.uv(i), f.dzbx(i), f.dzby(i)).s;
    const real b = 1.0f - cb * ss;
    // Uphill flow, with ss positive, reduces both parts; downhill flow increases them.
    const real g = uelwc(i) * cs * ss;
    for (int k = 1; k <= nsed; ++k) {
      const real c = ctstarp(i, k);
      if (c < 1.0e-5f) continue;
      const real r = rsk(i, k);
      // Steep up-current slopes would make either part negative: each stops at nothing.
      const real sus = std::max((1.0f - g / ws(k)) * r * c, 0.0f);
      const real bed = std::max((1.0f - r) * b * c, 0.0f);
      ctstarp(i, k) = bed + sus;
      // The share is recomputed from the new parts, so that share times capacity still gives the
      // suspended part.
      rsk(i, k) = sus / std::max(ctstarp(i, k), 1.0e-6f);
    }
  }
}

void sed_bedslope_term(const SedSlopeMesh& m, const SedSlopeTermFields& f, const Array1<BndCellStringRec>& strings,
                       int nstr, real coef, View1<const real> rsk, View1<const real> conc, View1<real> slopework,
                       View2<real> acoef, View1<real> sb) {
  const int n = m.ncells;
  for (int i = 1; i <= n; ++i) slopework(i) = f.h(i) * f.uv(i) * (1.0f - rsk(i)) * conc(i);
  for (int i = 1; i <= n; ++i) {
    const int nf = m.ncface(i);
    // Ghost faces are skipped below, so without this they would keep values from an earlier use of
    // the work array.
    for (int k = 1; k <= nf; ++k) acoef(k, i) = 0.0f;
  }
  for (int i = 1; i <= n; ++i) {
    const int nu = m.nfuniq(i);
    for (int j = 1; j <= nu; ++j) {
      const int k = m.kfuniq(j, i);
      const int nb = m.cell2cell(k, i);
      // Faces to ghost cells carry no slope flux.
      if (nb > n) continue;
      const real qi = slopework(i), qn = slopework(nb);
      real qf = 0.0f;
      if (qi > 1.0e-10f && qn > 1.0e-10f) {
        const real w = m.wf(k, i);
        // The harmonic mean leans to the smaller rate: 2 and 6 with w = 0.5 give 3.
        qf = 1.0f / ((1.0f - w) / qi + w / qn);
      }
      const real d = static_cast<real>(f.iwet(i) * f.iwet(nb)) * m.dsxy(k, i) * qf;
      acoef(k, i) = d;
      // Both sides get the same coefficient, so what one cell loses its neighbour gains.
      acoef(m.kback(k, i), nb) = d;
    }
  }
  for (int s = 1; s <= nstr; ++s) {
    const BndCellStringRec& r = strings(s);
    for (int j = 1; j <= r.ncells; ++j) acoef(r.faces(j), r.cells(j)) = 0.0f;
  }
  // No slope flux leaves a hard-bottom cell that lies on its hard bottom towards a lower
  // neighbour or one on its hard bottom as well.
  for (int j = 1; j <= f.nhard; ++j) {
    const int p = f.idhard(j);
    if (f.zb(p) > f.hardzb(p)) continue;
    const int nf = m.ncface(p);
    for (int k = 1; k <= nf; ++k) {
      const int nb = m.cell2cell(k, p);
      if (nb > n) continue;
      // A face towards a higher neighbour with loose sediment stays open, so material can still
      // arrive.
      if (f.zb(nb) <= f.hardzb(nb) || f.zb(p) > f.zb(nb)) {
        acoef(k, p) = 0.0f;
        acoef(m.kback(k, p), nb) = 0.0f;
      }
    }
  }
  for (int i = 1; i <= n; ++i) {
    const int nf = m.ncface(i);
    real sum = 0.0f;
    // Ghost neighbours are read here too, so zb1 must cover them, although their coefficient is
    // zero.
    for (int k = 1; k <= nf; ++k) sum += acoef(k, i) * (f.zb1(m.cell2cell(k, i)) - f.zb1(i));
    sb(i) = coef / m.areap(i) * sum;
  }
}

}  // namespace tav
