#include "boundary/bnd_implicit.hpp"

#include <algorithm>
#include <cmath>

#include "boundary/bnd_force.hpp"
#include "boundary/bnd_vars.hpp"
#include "numerics/conv_weights.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"

namespace tav {

namespace {

// One boundary face of a string: cell i, its face k, the ghost g, the face discharge Q, the
// wetted face area A and the upwind neighbour coefficient a of the momentum equations.
struct Face {
  int i, k, g;
  real q, area, a;
};

Face face(int i, int k, const BndFlowFields& f) {
  const BndMesh& m = f.mesh;
  const real q = f.flux(k, i);
  const real d = f.visk(k, i) * f.hk(k, i) * m.dsxy(k, i);
  return {i, k, m.cell2cell(k, i), q, f.hk(k, i) * m.ds(k, i), acoef_upwind(d, q)};
}

// Interior unit discharge of component t over the ghost depth; stored on the ghost for later use.
real fill(View1<const real> t, const Face& e, const BndFlowFields& f) {
  return static_cast<real>(f.iwet(e.i)) * f.h(e.i) * t(e.i) / f.h(e.g);
}

// Dirichlet velocity (ug, vg) on the ghost: the face coefficient stays on the diagonal and the
// ghost term becomes a known source.
void dirichlet(const Face& e, real ug, real vg, const BndFlowFields& f) {
  f.u(e.g) = ug;
  f.v(e.g) = vg;
  f.su(e.i) += e.a * ug;
  f.sv(e.i) += e.a * vg;
  f.sp(e.i) -= e.a;
  f.acoef(e.k, e.i) = 0.0f;
}

// Normal velocity of the face discharge at a face along a grid line: the normal component is
// imposed as vn, the tangential one enters with value zero and its ghost value is the fill value.
void normal_face(const Face& e, bool along_y, real vn, const BndFlowFields& f) {
  if (along_y) {
    f.v(e.g) = vn;
    f.u(e.g) = fill(f.u, e, f);
    f.sv(e.i) += e.a * vn;
  } else {
    f.u(e.g) = vn;
    f.v(e.g) = fill(f.v, e, f);
    f.su(e.i) += e.a * vn;
  }
  f.sp(e.i) -= e.a;
  f.acoef(e.k, e.i) = 0.0f;
}

void wse_face(const Face& e, const BndFlowFields& f, bool damped) {
  const real nx = f.mesh.fnx(e.k, e.i), ny = f.mesh.fny(e.k, e.i);
  const real un = e.q / e.area;
  const bool along_y = std::fabs(ny) > 0.9999f, along_x = std::fabs(nx) > 0.9999f;
  if (!along_y && !along_x) {
    dirichlet(e, nx * un, ny * un, f);
    return;
  }
  real vn = (along_y ? ny : nx) * un;
  if (damped && e.q <= 0.0f) {
    // Steady local balance of the normal momentum with friction and the damping c.
    const int i = e.i;
    const real fc = f.fcor.size() > 0 ? f.fcor(i) : 0.0f;
    const real den = f.cfrict(i) * f.uv(i) + f.vel_damping;
    real d2 = 0.0f;
    if (along_y) {
      der_sumx(der.opts2, i, f.dvx, d2);
      vn = (bnd_force_y(i) + (-f.dpy(i) - fc * f.u(i) - f.vis(i) * d2) * f.h(i)) / den + f.vs(i);
    } else {
      der_sumy(der.opts2, i, f.dux, d2);
      vn = (bnd_force_x(i) + (fc * f.v(i) - f.dpx(i) - f.vis(i) * d2) * f.h(i)) / den + f.us(i);
    }
  }
  normal_face(e, along_y, vn, f);
}

// Least effective velocity of the longshore-current friction under waves [m/s].
constexpr real kMinSpeed = 0.01f;

// Direction code opposite to d (1 N, 2 E, 3 S, 4 W).
int opposite_dir(int d) { return (d + 1) % 4 + 1; }

// Solved component and axis of a cross-shore string: a boundary face north or south of its
// middle cell means the string runs along x and carries a longshore current v.
bool xshore_along_x(const BndXshoreRec& r, const BndMesh& m) {
  const int mid = std::max(1, r.cs_ncells / 2);
  return m.geom_idir(r.cs_faces(mid), r.cs_cells(mid)) % 2 == 1;
}

// Cross-shore face terms of the momentum equations: the longshore current imposed where water
// enters through the boundary face.
void xshore_face_mom(const BndXshoreRec& r, const BndFlowFields& f) {
  for (int j = 1; j <= r.cs_ncells; ++j) {
    const int c = r.cs_cells(j);
    if (f.iwet(c) == 0) continue;
    const Face e = face(c, r.cs_faces(j), f);
    // Normal component (w) and tangential one (t) of a face whose normal lies along x or y.
    const int d = f.mesh.geom_idir(e.k, c);
    const bool xface = d == 2 || d == 4;
    const View1<real> w = xface ? f.u : f.v, t = xface ? f.v : f.u;
    const View1<real> sw = xface ? f.su : f.sv, spw = xface ? f.spu : f.spv;
    const real wb = xface ? r.xs_u_cell(j) : r.xs_v_cell(j);
    w(e.g) = wb;
    if (e.q >= 0.0f) {
      w(e.g) = fill(w, e, f);
    } else {
      sw(c) += e.a * wb;
      spw(c) -= e.a;
    }
    t(e.g) = fill(t, e, f);
    f.acoef(e.k, c) = 0.0f;
  }
}

// Cross-shore set-up: the level of the first cell integrated along the string with g h deta/dq = F.
void xshore_setup(BndXshoreRec& r, const BndFlowFields& f) {
  const int m = r.cs_ncells;
  if (m < 1) return;
  const bool along_x = xshore_along_x(r, f.mesh);
  const View1<const real> q = along_x ? f.mesh.x : f.mesh.y;  // position along the string [m]
  r.xs_wse_cell(1) = f.gravinv * f.p(r.cs_cells(1));
  for (int j = 1; j < m; ++j) {
    const int c = r.cs_cells(j), cn = r.cs_cells(j + 1);
    const real hs = f.h(cn) + f.h(c);
    const real fs = along_x ? bnd_force_x(cn) + bnd_force_x(c) : bnd_force_y(cn) + bnd_force_y(c);
    const real dq = q(cn) - q(c);
    r.xs_wse_cell(j + 1) = r.xs_wse_cell(j) + (hs > 0.0f ? f.gravinv * fs * dq / hs : 0.0f);
  }
}

// Cross-shore level imposed on the ghosts of outflow faces, the interior coefficient of the
// opposite side standing in for the boundary face's own.
void xshore_pres(const BndXshoreRec& r, const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (int j = 1; j <= r.cs_ncells; ++j) {
    const int c = r.cs_cells(j), k = r.cs_faces(j), gh = g.cell2cell(k, c);
    if (f.flux(k, c) > 0.0f) {
      f.pp(gh) = f.grav * r.xs_wse_cell(j) - f.p(gh);
      real e = 0.0f;
      if (g.ncface(c) == 4) {
        e = f.acoef(g.geom_oppface(k), c);
      } else {
        const int od = opposite_dir(g.geom_idir(k, c));
        for (int m = 1; m <= g.ncface(c); ++m)
          if (g.geom_idir(m, c) == od) e += f.acoef(m, c);
      }
      f.su(c) += e * f.pp(gh);
      f.sp(c) -= e;
    }
    f.acoef(k, c) = 0.0f;
  }
}

// Dirichlet level of one water-level record, corrected by the set-up of its forcing when its
// switch is on.
template <class Rec>
void wse_record(Rec& r, const BndFlowFields& f) {
  bnd_wse_string_implicit(r.cs_ncells, r.cs_cells, r.cs_faces, bnd_wse_level(r), f);
}

// Dry cells follow their wet neighbours (ghosts included): the corrected level becomes the mean of
// theirs, or the dsxy-weighted mean of all active neighbours when none of those is wet.
void dry_cells(const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (int i = 1; i <= g.ncells; ++i) {
    if (f.iwet(i) != 0) continue;
    int w = 0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(k, i);
      if (n <= g.ncells) w += f.iwet(n);
    }
    real s = 0.0f, sw = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(k, i);
      const real a = w >= 1 ? static_cast<real>(f.iwet(n)) : (n <= g.ncells ? g.dsxy(k, i) : 0.0f);
      f.acoef(k, i) = a;
      s += a * f.p(n);
      sw += a;
    }
    f.su(i) = s - sw * f.p(i);
    f.sp(i) = 0.0f;
  }
}

}  // namespace

void bnd_flux_face_mom(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) {
    const Face e = face(cells(j), faces(j), f);
    dirichlet(e, f.u(e.g), f.v(e.g), f);
  }
}

void bnd_wse_face_mom(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) wse_face(face(cells(j), faces(j), f), f, false);
}

void bnd_wse1_face_mom(int n, View1<const int> cells, View1<const int> faces, const BndFlowFields& f) {
  const bool poly = f.mesh.poly;
  const bool damped = f.vel_damping >= 1e-6f;
  for (int j = 1; j <= n; ++j) {
    const Face e = face(cells(j), faces(j), f);
    if (poly) {
      const real un = e.q / e.area;
      dirichlet(e, f.mesh.fnx(e.k, e.i) * un, f.mesh.fny(e.k, e.i) * un, f);
    } else {
      wse_face(e, f, damped);
    }
  }
}

void bnd_vel_face_mom(int n, View1<const int> cells, View1<const int> faces, View1<const real> ub,
                      View1<const real> vb, const BndFlowFields& f) {
  for (int j = 1; j <= n; ++j) {
    const Face e = face(cells(j), faces(j), f);
    if (e.q < 0.0f) {
      const real w = static_cast<real>(f.iwet(e.i));
      dirichlet(e, ub(j) * w, vb(j) * w, f);
    } else {
      f.u(e.g) = fill(f.u, e, f);
      f.v(e.g) = fill(f.v, e, f);
      f.acoef(e.k, e.i) = 0.0f;
    }
  }
}

void bnd_xshore_current(const BndFlowFields& f) {
  const int nsweep = std::max(5, 30 - f.flow_iter * f.flow_iter);
  for (BndXshoreRec& r : bnd.xshore) {
    const int m = r.cs_ncells;
    if (m < 2) continue;
    const bool along_x = xshore_along_x(r, f.mesh);
    Array1<real>& w = along_x ? r.xs_v_cell : r.xs_u_cell;
    (along_x ? r.xs_u_cell : r.xs_v_cell).fill(0.0f);
    const View1<const real> s = along_x ? f.mesh.dy : f.mesh.dx;
    // Bed friction of string cell j (cell c) on the longshore current w(j) [m/s]: with waves the
    // drag coefficient times the effective velocity of current and waves, the same bed stress
    // the interior cells feel, with the cross-shore component of the ghost. The effective
    // velocity is floored at kMinSpeed so that a current still at rest is not divided by a
    // vanishing friction (the sweeps then take w down to the balance); without waves the bare
    // drag coefficient.
    auto friction = [&](int j, int c) {
      if (!f.wavecur_stress) return f.cfrict(c);
      const int g = f.mesh.cell2cell(r.cs_faces(j), c);
      const real uc = along_x ? f.u(g) : w(j), vc = along_x ? w(j) : f.v(g);
      const real a = f.wavecur_stress(f.h(c), f.cfrict(c), f.kstot(c), uc, vc, f.us(c), f.vs(c), f.worb(c),
                                      f.worbrep(c), f.wper(c), f.wang(c));
      return std::max(a, f.cfrict(c) * kMinSpeed);
    };
    // Inertia of the current over the step [m/s]: the balance is that of the string cell's own
    // alongshore momentum, h1 (w - w1)/dt = F - C w + mixing, with w1 the cell's current at the
    // previous time level, as the interior cells take their time term. The boundary current then
    // spins up with the water beside it: a steady balance alone would let water in at the
    // equilibrium current of the present forcing while the interior is still at rest, a source
    // that no step length removes. In a steady state the term vanishes; without a time step
    // (dt = 0) the balance is the steady one.
    const View1<const real> w1 = along_x ? f.v1 : f.u1;
    const bool inertia = f.dt > 0.0f;
    for (int it = 0; it < nsweep; ++it)
      for (int j = 1; j <= m; ++j) {
        const int c = r.cs_cells(j);
        auto mix = [&](int cn) {
          return static_cast<real>(f.iwet(cn)) * 0.5f * (f.vis(cn) + f.vis(c)) * (f.h(cn) + f.h(c)) /
                 (s(c) * (s(cn) + s(c)));
        };
        const real dm = j > 1 ? mix(r.cs_cells(j - 1)) : 0.0f;
        const real dp = j < m ? mix(r.cs_cells(j + 1)) : 0.0f;
        const real wm = j > 1 ? w(j - 1) : 0.0f, wp = j < m ? w(j + 1) : 0.0f;
        const real fr = along_x ? bnd_force_y(c) : bnd_force_x(c);
        const real lt = inertia ? std::max(f.h1(c), f.hmin) / f.dt : 0.0f;
        const real src = inertia ? lt * w1(c) : 0.0f;
        w(j) = 0.5f * ((fr + dm * wm + dp * wp + src) / (dm + dp + friction(j, c) + lt + 1e-15f) + w(j)) *
               static_cast<real>(f.iwet(c));
      }
  }
}

void bnd_wse_string_implicit(int n, View1<const int> cells, View1<const int> faces, View1<const real> level,
                             const BndFlowFields& f) {
  const BndMesh& g = f.mesh;
  for (int j = 1; j <= n; ++j) {
    const int i = cells(j), k = faces(j), gh = g.cell2cell(k, i);
    f.pp(gh) = f.grav * level(j) - f.p(gh);
    const real a = f.acoef(k, i);
    f.sp(i) -= a;
    f.acoef(k, i) = 0.0f;
    f.su(i) += a * f.pp(gh);
  }
}

void bnd_terms_implicit(const BndFlowFields& f, const BndWallTerms& walls) {
  BndVars& b = bnd;
  // 1. Open-boundary faces, kind by kind.
  for (const BndFluxRec& r : b.flux) bnd_flux_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndTidalRec& r : b.tidal) bnd_wse_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndWseRec& r : b.wse) bnd_wse1_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndMwseRec& r : b.mwse) bnd_wse_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndMwsevelRec& r : b.mwsevel)
    bnd_vel_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, r.vel_u_cell, r.vel_v_cell, f);
  for (const BndNestWseRec& r : b.nest_wse) bnd_wse_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndNestWsevelRec& r : b.nest_wsevel)
    bnd_vel_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, r.vel_u_cell, r.vel_v_cell, f);
  for (const BndTdbWseRec& r : b.tdb_wse) bnd_wse_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, f);
  for (const BndTdbWsevelRec& r : b.tdb_wsevel)
    bnd_vel_face_mom(r.cs_ncells, r.cs_cells, r.cs_faces, r.vel_u_cell, r.vel_v_cell, f);
  // 2. Dry cells and walls.
  bnd_terms_walls(walls);
  // 3. Cross-shore boundaries.
  if (b.nxshore > 0) {
    bnd_xshore_current(f);
    for (const BndXshoreRec& r : b.xshore) xshore_face_mom(r, f);
  }
}

void bnd_wsevel_implicit(const BndFlowFields& f) {
  BndVars& b = bnd;
  dry_cells(f);
  for (const BndFluxRec& r : b.flux)
    for (int j = 1; j <= r.cs_ncells; ++j) f.acoef(r.cs_faces(j), r.cs_cells(j)) = 0.0f;
  for (BndTidalRec& r : b.tidal) wse_record(r, f);
  for (BndWseRec& r : b.wse) wse_record(r, f);
  for (BndMwseRec& r : b.mwse) wse_record(r, f);
  for (BndMwsevelRec& r : b.mwsevel) wse_record(r, f);
  for (BndXshoreRec& r : b.xshore) xshore_setup(r, f);
  for (const BndXshoreRec& r : b.xshore) xshore_pres(r, f);
  for (BndNestWseRec& r : b.nest_wse) wse_record(r, f);
  for (BndNestWsevelRec& r : b.nest_wsevel) wse_record(r, f);
  for (BndTdbWseRec& r : b.tdb_wse) wse_record(r, f);
  for (BndTdbWsevelRec& r : b.tdb_wsevel) wse_record(r, f);
}

}  // namespace tav
