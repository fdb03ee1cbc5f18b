// Avalanching: relaxed passes over the faces that bring every face steeper than the repose
// slope back towards it, moving equal and opposite bed volumes between the two cells.
#include "sediment/sed_aval.hpp"

#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

// Half the excess of slope c over the repose slope, signed like c; zero when the face is not
// steep or the upper cell has no material above its hard bottom.
inline real aval_excess(real c, real zb_here, real zb_nb, real hard_here, real hard_nb, real tanphi, real crit) {
  if (c < -crit && zb_here > hard_here) return 0.5f * (c + tanphi);
  if (c > crit && zb_nb > hard_nb) return 0.5f * (c - tanphi);
  return 0.0f;
}

// One pass over the owned faces of the cells listed (joint or polygonal): exchange weighted by
// the other cell's area, so the two volume changes cancel.
template <class CellOf>
int aval_pass_owned(const SedAvalGrid& g, int count, CellOf cell_of, View1<const real> zt, View1<const real> hardzb,
                    View2<real> ex, real tanphi, real crit) {
  int n = 0;
  for (int m = 1; m <= count; ++m) {
    const int v = cell_of(m);
    for (int l = 1; l <= g.nfuniq(v); ++l) {
      const int f = g.kfuniq(l, v);
      const int nb = g.cell2cell(f, v);
      if (nb > g.ncells) continue;
      const real d = g.dcc(f, v);
      const real c = (zt(nb) - zt(v)) / d;
      const real e = aval_excess(c, zt(v), zt(nb), hardzb(v), hardzb(nb), tanphi, crit);
      if (e == 0.0f) continue;
      const real dp = 2.0f * d * e / (g.areap(v) + g.areap(nb));
      ex(f, v) = g.areap(nb) * dp;
      ex(g.kback(f, v), nb) = -g.areap(v) * dp;
      ++n;
    }
  }
  return n;
}

void aval_progress(int m, int n) { diag_print_message(fmt_x(12) + fmt_i(m, 8) + fmt_x(3) + fmt_i(n, 9)); }

}  // namespace

SedAvalResult sed_avalanche(const SedAvalGrid& g, View1<real> zb, View1<real> dzb, View2<real> dzbk,
                            View3<const real> pbk, View1<const real> hardzb, int nsed, int nmaxfaces,
                            real tanphi, real relax, int maxit) {
  SedAvalResult res;
  if (maxit < 1 || g.ncells < 1) return res;
  const real crit = tanphi + 0.0001f;  // a face is steep above the repose slope plus a tolerance
  const int ncells = g.ncells;

  // Work storage of this call: the working bed and one exchange slot per face of every cell.
  Array1<real> ztw(ncells);
  Array2<real> exw(nmaxfaces, ncells);
  View1<real> zt(ztw);
  View2<real> ex(exw);
  for (int i = 1; i <= ncells; ++i) zt(i) = zb(i);
  exw.fill(0.0f);

  for (int m = 1; m <= maxit; ++m) {
    int n = 0;
    // Simple cells: their west (4) and south (3) faces, so each face once. The two cells share
    // the width along the face, so weighting by the other cell's size across the face (dx west,
    // dy south) conserves volume; the slopes all come from the bed at the start of the pass.
    for (int l = 1; l <= g.nsimple; ++l) {
      const int b = g.idsimple(l);
      for (int f = 4; f >= 3; --f) {
        const int nb = g.cell2cell(f, b);
        if (nb > ncells) continue;
        const real c = (zt(nb) - zt(b)) / g.dcc(f, b);
        const real e = aval_excess(c, zt(b), zt(nb), hardzb(b), hardzb(nb), tanphi, crit);
        if (e == 0.0f) continue;
        const real size_b = f == 4 ? g.dx(b) : g.dy(b);
        const real size_n = f == 4 ? g.dx(nb) : g.dy(nb);
        ex(f, b) = size_n * e;
        ex(f - 2, nb) = -size_b * e;  // back faces: east (2), north (1)
        ++n;
      }
    }
    n += aval_pass_owned(g, g.njoint, [&](int l) { return g.idjoint(l); }, zt, hardzb, ex, tanphi, crit);
    n += aval_pass_owned(g, g.npoly, [](int l) { return l; }, zt, hardzb, ex, tanphi, crit);

    if (n == 0) break;
    res.passes = m;
    for (int i = 1; i <= ncells; ++i) {
      real s = 0.0f;
      for (int f = 1; f <= g.ncface(i); ++f) {
        s += ex(f, i);
        ex(f, i) = 0.0f;
      }
      zt(i) += relax * s;
    }
    if (m == 1) {
      res.faces_first = n;
      diag_print_message(" Avalanching:  Iteration    Number");
      aval_progress(m, n);
    } else if (m % 50 == 0) {
      aval_progress(m, n);
    }
  }
  if (res.faces_first == 0) return res;

  int imax = 0;
  real dmax = 0.0f;
  for (int i = 1; i <= ncells; ++i) {
    const real d = zt(i) - zb(i);
    zb(i) = zt(i);
    dzb(i) += d;
    if (nsed > 1)
      for (int k = 1; k <= nsed; ++k) dzbk(i, k) += pbk(i, k, 1) * d;
    if (std::fabs(d) > std::fabs(dmax)) {
      dmax = d;
      imax = i;
    }
  }
  res.icell = imax == 0 ? 0 : (g.idfull.size() > 0 ? g.idfull(imax) : imax);
  res.dzmax = dmax;
  diag_print_message(fmt_x(3) + "dzbav(" + fmt_i(res.icell, 6) + ") = " + fmt_f(dmax, 9, 5));
  return res;
}

}  // namespace tav
