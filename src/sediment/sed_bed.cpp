#include "sediment/sed_bed.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

namespace {

// Least fraction of a class in the mixing layer [-].
constexpr real kFracMin = 1.0e-20f;

// Negative fractions of layer j of cell i to 0, then the layer's fractions to a sum of 1 (left
// alone when nothing remains).
void clip_layer(Array3<real>& pbk, int i, int j, int nsed) {
  real sum = 0.0f;
  for (int k = 1; k <= nsed; ++k) {
    pbk(i, k, j) = std::max(pbk(i, k, j), 0.0f);
    sum += pbk(i, k, j);
  }
  if (sum <= 0.0f) return;
  for (int k = 1; k <= nsed; ++k) pbk(i, k, j) /= sum;
}

// Layers 3..nlay of cell i move up by one (layer 3 has gone into layer 2). The bottom layer is
// halved when it is at least lmax thick, else it stays and the layer above takes a copy of it.
void pull_up(Array3<real>& pbk, View2<real> db, int i, int nsed, int nlay, real lmax) {
  const bool halve = db(i, nlay) >= lmax;
  const int last = halve ? nlay - 2 : nlay - 1;
  for (int j = 3; j <= last; ++j) {
    db(i, j) = db(i, j + 1);
    for (int k = 1; k <= nsed; ++k) pbk(i, k, j) = pbk(i, k, j + 1);
  }
  if (halve) {
    db(i, nlay - 1) = db(i, nlay) = 0.5f * db(i, nlay);
    for (int k = 1; k <= nsed; ++k) pbk(i, k, nlay - 1) = pbk(i, k, nlay);
  }
}

}  // namespace

void sed_bedchange_single(int n, const SedBedConst& b, real ws, View1<const real> alphat, View1<const real> conc,
                          View1<const real> ctkstar, View1<const real> sb, View1<real> dzb) {
  const real f = b.tbed / b.bdry;
  for (int i = 1; i <= n; ++i) dzb(i) = f * (alphat(i) * ws * (conc(i) - ctkstar(i)) + sb(i));
}

real sed_bedchange_mixed(int n, int nsed, const SedBedConst& b, const SedMixedFields& f, View1<real> scratch,
                         View2<real> pbkint, View1<real> dzb, View2<real> dzbk, View2<real> pb1,
                         View2<const real> pb2) {
  const real a = b.tbed, bd = b.bdry;
  // Per-class work values of one cell: u, v, w of the balance and the fractions on entry.
  View1<real> uu(scratch.data(), 1, nsed), vv(scratch.data() + nsed, 1, nsed);
  View1<real> ww(scratch.data() + 2 * nsed, 1, nsed), qq(scratch.data() + 3 * nsed, 1, nsed);
  real err = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (f.iwet(i) == 0) {
      dzb(i) = 0.0f;
      for (int k = 1; k <= nsed; ++k) dzbk(i, k) = 0.0f;
      continue;
    }
    const real del = f.db(i, 1), del1 = f.db1(i, 1);
    // The bottom of the mixing layer rises or stays: mixing-layer material passes down; it
    // falls: layer-2 material comes up.
    const bool down = dzb(i) - del + del1 >= 0.0f;
    real su = 0.0f, sv = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      pbkint(i, k) = down ? f.pbk1(i, k) : pb2(i, k);
      const real e = f.alphat(i) * f.ws(k);
      const real c = f.ctkstar(i, k) / pb1(i, k);
      ww(k) = a * e * c + bd * del;
      const real old = pbkint(i, k) * (del - del1) + f.pbk1(i, k) * del1;
      vv(k) = a * (f.sb(i, k) * del + e * (f.conc(i, k) * del - c * old));
      uu(k) = a * e * c * pbkint(i, k);
      su += uu(k) / ww(k);
      sv += vv(k) / ww(k);
    }
    const real z = sv / (1.0f - su);
    dzb(i) = z;
    real sum = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      dzbk(i, k) = (uu(k) * z + vv(k)) / ww(k);
      const real p = (f.pbk1(i, k) * del1 + dzbk(i, k) - pbkint(i, k) * (z - del + del1)) / del;
      qq(k) = pb1(i, k);
      pb1(i, k) = std::max(0.5f * (p + qq(k)), kFracMin);
      sum += pb1(i, k);
    }
    for (int k = 1; k <= nsed; ++k) {
      pb1(i, k) /= sum;
      err = std::max(err, std::fabs(pb1(i, k) - qq(k)));
    }
  }
  return err;
}

void sed_hardbottom_limit(int nhard, int nsed, View1<const int> idhard, View1<const real> hardzb,
                          View1<const real> zb1, View1<const real> dzb, View2<real> ctstarp) {
  for (int m = 1; m <= nhard; ++m) {
    const int c = idhard(m);
    if (hardzb(c) > zb1(c) + dzb(c))
      for (int k = 1; k <= nsed; ++k) ctstarp(c, k) *= 0.7f;
  }
}

void sed_layer_update(int n, int nsed, int nlay, real lmin, real lmax, View1<const int> iwet, View1<const real> dzb,
                      View2<const real> db1, View2<const real> pbkint, View2<real> db, Array3<real>& pbk) {
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) == 0) {
      for (int j = 1; j <= nlay; ++j) db(i, j) = db1(i, j);
      continue;
    }
    const real rise = dzb(i) - db(i, 1) + db1(i, 1);
    const real g = db1(i, 2) + rise;
    if (g >= lmin && g <= lmax) {
      db(i, 2) = g;
      for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) = (rise * pbkint(i, k) + db1(i, 2) * pbk(i, k, 2)) / g;
      clip_layer(pbk, i, 2, nsed);
      for (int j = 3; j <= nlay; ++j) db(i, j) = db1(i, j);
    } else if (g > lmax) {
      // Split layer 2; the two deepest layers merge to make room.
      for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) = (rise * pbkint(i, k) + db1(i, 2) * pbk(i, k, 2)) / g;
      clip_layer(pbk, i, 2, nsed);
      db(i, nlay) = db1(i, nlay - 1) + db1(i, nlay);
      for (int k = 1; k <= nsed; ++k)
        pbk(i, k, nlay) = (db1(i, nlay) * pbk(i, k, nlay) + db1(i, nlay - 1) * pbk(i, k, nlay - 1)) / db(i, nlay);
      for (int j = nlay - 2; j >= 3; --j) {
        db(i, j + 1) = db1(i, j);
        for (int k = 1; k <= nsed; ++k) pbk(i, k, j + 1) = pbk(i, k, j);
      }
      for (int k = 1; k <= nsed; ++k) pbk(i, k, 3) = pbk(i, k, 2);
      if (rise > lmin) {
        db(i, 2) = rise;
        db(i, 3) = db1(i, 2);
      } else {
        db(i, 2) = db(i, 3) = 0.5f * g;
      }
    } else {
      // Layer 2 merges with layer 3, and with further layers while the merged layer would not
      // be positive (erosion through several layers in one step); the stack is refilled from
      // the bottom once for every layer taken.
      for (int j = 3; j <= nlay; ++j) db(i, j) = db1(i, j);
      real t = g + db1(i, 3);
      for (int k = 1; k <= nsed; ++k)
        pbk(i, k, 2) = rise * pbkint(i, k) + db1(i, 2) * pbk(i, k, 2) + db1(i, 3) * pbk(i, k, 3);
      pull_up(pbk, db, i, nsed, nlay, lmax);
      while (t <= 0.0f && db(i, 3) > 0.0f) {
        t += db(i, 3);
        for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) += db(i, 3) * pbk(i, k, 3);
        pull_up(pbk, db, i, nsed, nlay, lmax);
      }
      if (t > 0.0f) {
        for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) /= t;
      }
      db(i, 2) = std::max(t, 0.0f);
      clip_layer(pbk, i, 2, nsed);
    }
  }
}

void sed_depth_update(int n, int nsed, real gravinv, real hdry, View1<const real> p, View1<const real> zb,
                      View1<real> h, View2<real> conc) {
  const real h2 = 2.0f * hdry;
  for (int i = 1; i <= n; ++i) {
    const real hold = h(i);
    const real hnew = std::max(hdry, p(i) * gravinv - zb(i));
    h(i) = hnew;
    if (hnew > h2 && hold > h2) {
      const real r = hold / hnew;
      for (int k = 1; k <= nsed; ++k) conc(i, k) *= r;
    }
  }
}

}  // namespace tav
