/*
 * Builds the linear system for one size class's concentration and tidies the solution, in arrays
 * the caller passes in. The time term overwrites su and sp, so it goes first and the bed exchange
 * adds to them. The hard-bottom cap has to lower ctstarp before the coefficients read it. Open
 * boundaries then turn inflow into source terms, walls are cleared after that, and the clamp
 * follows the solve.
 */
#include "sediment/sed_transport.hpp"

#include <algorithm>
#include <cmath>

#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"

namespace tav {

namespace {

// Largest coefficient magnitude taken as sound [m^3/s].
constexpr real kCoefMax = 1.0e20f;

}  // namespace

// Filled by position, so this order must match the members of SedMesh.
SedMesh sed_mesh() { return {grid.ncells, grid.ncface, grid.cell2cell, grid.dsxy, grid.areap, interp.wf}; }

void sed_conc_time(int n, bool three, real dt, real tfac1, real tfac2, real tfac3, View1<const int> iwet,
                   View1<const real> areap, const SedTimeLevels& t, View1<real> su, View1<real> sp) {
  if (!three) {
    for (int i = 1; i <= n; ++i) {
      const real w = static_cast<real>(iwet(i) != 0 ? 1 : 0) * areap(i) / dt;
      su(i) = w * t.h1(i) * t.c1(i) / t.btk1(i);
      // With w = 1, h = h1 = 2 and both factors 0.8, sp = -2.5 and su = 2.5 c1, so storage alone
      // keeps the old concentration.
      sp(i) = -w * (t.h(i) * (1.0f / t.btk(i) - 1.0f) + t.h1(i));
    }
    return;
  }
  for (int i = 1; i <= n; ++i) {
    const real w = static_cast<real>(iwet(i) != 0 ? 1 : 0) * areap(i) / dt;
    su(i) = w * (tfac2 * t.h1(i) * t.c1(i) / t.btk1(i) - tfac3 * t.h2(i) * t.c2(i) / t.btk2(i));
    sp(i) = -w * (tfac1 * t.h(i) * (1.0f / t.btk(i) - 1.0f) + tfac2 * t.h1(i) - tfac3 * t.h2(i));
  }
}

void sed_conc_hardcap(int nhard, View1<const int> idhard, real bdry, real tbed, real ws, View1<const real> zb,
                      View1<const real> hardzb, View1<const real> pb, View1<const real> alphat,
                      View1<const real> conc, View1<const real> sb, View1<real> ctstarp) {
  for (int m = 1; m <= nhard; ++m) {
    const int i = idhard(m);
    const real e = alphat(i) * ws;
    real lim = bdry * pb(i) * (zb(i) - hardzb(i)) / (tbed * e) + conc(i) + sb(i) / (e + 1.0e-6f);
    // sed_conc_coef multiplies by pb again, hence the division. With no sediment above the hard
    // bottom, sb = 0, pb = 0.5 and conc = 0.2, the cap is 0.4 and C* is 0.2: no erosion.
    lim = std::max(lim, 0.0f) / std::max(pb(i), 1.0e-6f);
    ctstarp(i) = std::min(ctstarp(i), lim);
  }
}

int sed_conc_coef(AcoefFn fn, const SedMesh& m, real ws, real diam, real disp, const SedClassFields& f,
                  View1<real> conc, View1<real> ctkstar, View1<real> su, View1<real> sp, View2<real> acoef) {
  const int n = m.ncells;
  for (int i = 1; i <= n; ++i) {
    ctkstar(i) = f.pb(i) * f.ctstarp(i);
    const real e = m.areap(i) * f.alphat(i) * ws;
    su(i) += e * ctkstar(i);
    sp(i) -= e;
    const int nf = m.ncface(i);
    // Bed-load dispersion scale of the cell: shear velocity times grain size [m^2/s].
    const real bed = disp * f.ustar(i) * diam;
    for (int k = 1; k <= nf; ++k) {
      const int nb = m.cell2cell(k, i);
      const real w = m.wf(k, i);
      const real r = (1.0f - w) * f.rsk(i) + w * f.rsk(nb);
      const real d = f.hk(k, i) * m.dsxy(k, i) * ((1.0f - r) * bed + r * f.visk(k, i));
      const real a = fn(d, f.flux(k, i));
      // The negated test also catches a NaN, which fails every comparison.
      if (!(std::fabs(a) <= kCoefMax)) return i;
      acoef(k, i) = a;
    }
    if (f.iwet(i) == 1) {
      for (int k = 1; k <= nf; ++k) {
        const int nb = m.cell2cell(k, i);
        if (f.iwet(nb) == 0) {
          // Beside several wet cells, the dry one keeps the value of the last visited.
          conc(nb) = conc(i);
          acoef(k, i) = 0.0f;
        }
      }
      continue;
    }
    if (f.iwet(i) != 0) continue;
    int nwet = 0;
    bool active = false;
    for (int k = 1; k <= nf; ++k) {
      const int nb = m.cell2cell(k, i);
      if (nb <= n) {
        active = true;
        if (f.iwet(nb) == 1) ++nwet;
      }
    }
    // Two wet neighbours out of four give 1, 1, 0, 0; with su = sp = 0 the diagonal is 2 and the
    // solve yields their mean.
    for (int k = 1; k <= nf; ++k) {
      const int nb = m.cell2cell(k, i);
      if (nb > n) acoef(k, i) = 0.0f;
      else if (nwet > 0) acoef(k, i) = f.iwet(nb) == 1 ? 1.0f : 0.0f;
      else acoef(k, i) = m.dsxy(k, i);
    }
    // Discards the bed exchange added above, which would pull the cell away from that mean.
    su(i) = 0.0f;
    sp(i) = 0.0f;
    // With ghost neighbours only the cell would have no equation: it keeps its concentration.
    if (!active) {
      sp(i) = -1.0f;
      su(i) = conc(i);
    }
  }
  return 0;
}

void sed_conc_bnd(int ncell, View1<const int> cells, View1<const int> faces, View2<const int> cell2cell,
                  View2<const real> flux, View1<const int> iwet, View1<const real> ctstarp, View1<real> pb,
                  View1<real> conc, View1<real> su, View1<real> sp, View2<real> acoef) {
  for (int j = 1; j <= ncell; ++j) {
    const int c = cells(j), f = faces(j);
    if (iwet(c) == 0) continue;
    const int g = cell2cell(f, c);
    if (flux(f, c) < 0.0f) {
      conc(g) = pb(c) * ctstarp(g);
      // With coefficient 2 and ghost value 0.5, su gains 1 and sp loses 2, so the diagonal keeps
      // its 2 once the face coefficient is zeroed below.
      su(c) += acoef(f, c) * conc(g);
      sp(c) -= acoef(f, c);
    } else {
      conc(g) = conc(c);
      pb(g) = pb(c);
    }
    acoef(f, c) = 0.0f;
  }
}

// Run before sed_conc_bnd, this would erase the coefficients its inflow terms need.
void sed_conc_walls(const SedMesh& m, View2<real> acoef) {
  const int n = m.ncells;
  for (int i = 1; i <= n; ++i) {
    const int nf = m.ncface(i);
    for (int k = 1; k <= nf; ++k)
      if (m.cell2cell(k, i) > n) acoef(k, i) = 0.0f;
  }
}

void sed_conc_clamp(int n, real cmax, View1<real> conc, View1<const real> resid, View1<real> cres) {
  for (int i = 1; i <= n; ++i) {
    const real c = conc(i);
    // A non-number fails both comparisons and becomes 0.
    conc(i) = c > 0.0f ? std::min(c, cmax) : 0.0f;
    // The lowest residual over successive calls survives, so cres needs a starting value; a NaN
    // residual leaves it unchanged.
    cres(i) = std::min(cres(i), resid(i));
  }
}

}  // namespace tav
