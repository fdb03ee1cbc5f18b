/*
 * Lists the grid faces that are closed walls and, separately, puts wall friction and dry-cell
 * values into the momentum sources. The list is what remains after the ghost cells behind open
 * boundary strings are unmarked. The friction step does not read that list: it finds walls through
 * iwet of the neighbour, so a dry interior cell acts as a wall too.
 */
#include "boundary/bnd_walls.hpp"

#include <cmath>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

void bnd_wall_faces() {
  BndVars& b = bnd;
  const GridVars& g = grid;
  // mark(c) = 1 for a ghost cell behind a closed face, 0 for one behind an open boundary face.
  Array1<int> mark(g.ncellsD);
  mark.fill(1);
  for (int s = 1; s <= b.nstr; ++s) {
    const BndCellStringRec& r = b.cellstring(s);
    for (int j = 1; j <= r.ncells; ++j) {
      const int c = r.cells(j);
      const int gc = g.cell2cell(r.faces(j), c);
      if (gc == 0) {
        const int id = (g.idfull.allocated() && c <= g.idfull.size() && g.idfull(c) > 0) ? g.idfull(c) : c;
        diag.msg[0] = " Problem at boundary cell: " + std::to_string(id);
        diag_print_error(diag.msg[0]);
      }
      mark(gc) = 0;
    }
  }
  auto is_wall = [&](int k, int i) {
    const int gc = g.cell2cell(k, i);
    return gc > g.ncells && mark(gc) == 1;
  };
  int n = 0;
  // This pass only counts, to size the arrays; the filling pass must use the same test or m would
  // not end at n.
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) n += is_wall(k, i) ? 1 : 0;
  b.ncell = n;
  b.icell = Array1<int>(n);
  b.kface = Array1<int>(n);
  int m = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k)
      if (is_wall(k, i)) {
        ++m;
        b.icell(m) = i;
        b.kface(m) = k;
      }
}

void bnd_terms_walls(const BndWallTerms& t) {
  if (!t.wall_on) {
    for (int i = 1; i <= t.ncells; ++i) {
      // iwet serves as a factor, so it must be 0 or 1: wet gives sp * 1 + 0, dry gives sp * 0 - 1
      // = -1.
      const real w = static_cast<real>(t.iwet(i));
      t.sp(i) = t.sp(i) * w + (w - 1.0f);
      t.spu(i) = t.spv(i) = t.sp(i);
      t.u(i) *= w;
      t.v(i) *= w;
      t.su(i) *= w;
      t.sv(i) *= w;
    }
    return;
  }
  for (int i = 1; i <= t.ncells; ++i) {
    if (t.iwet(i) != 1) {
      t.u(i) = t.v(i) = 0.0f;
      t.spu(i) = t.spv(i) = t.sp(i) = -1.0f;
      t.su(i) = t.sv(i) = 0.0f;
      continue;
    }
    // Must precede the face loop, which accumulates friction in spu and spv; sp itself stays
    // without it.
    t.spu(i) = t.spv(i) = t.sp(i);
    const real z0 = t.wall_factor * t.kstot(i);
    for (int k = 1; k <= t.ncface(i); ++k) {
      if (t.iwet(t.cell2cell(k, i)) != 0) continue;
      const real area = t.hk(k, i) * t.ds(k, i);  // wetted face area [m^2]
      // With the normal along y, only u is tangential, so v gets no drag.
      if (std::fabs(t.fny(k, i)) > 0.999f) {
        t.spu(i) -= t.cd_log(std::fabs(t.ry(k, i)), z0) * std::fabs(t.u(i)) * area;
      } else if (std::fabs(t.fnx(k, i)) > 0.999f) {
        t.spv(i) -= t.cd_log(std::fabs(t.rx(k, i)), z0) * std::fabs(t.v(i)) * area;
      } else {
        const real d = std::sqrt(t.rx(k, i) * t.rx(k, i) + t.ry(k, i) * t.ry(k, i));
        // Removes the normal part of the velocity: normal (0.6, 0.8) and velocity (5, 0) give un =
        // 3, tangential (3.2, -2.4), speed 4.
        const real un = t.fnx(k, i) * t.u(i) + t.fny(k, i) * t.v(i);
        const real ut = t.u(i) - t.fnx(k, i) * un;
        const real vt = t.v(i) - t.fny(k, i) * un;
        const real f = t.cd_log(d, z0) * std::sqrt(ut * ut + vt * vt) * area;
        t.spu(i) -= f;
        t.spv(i) -= f;
      }
    }
  }
}

}  // namespace tav
