#include "structures/struct_terms.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "grid/grid_vars.hpp"
#include "structures/struct_culvert.hpp"
#include "structures/struct_vars.hpp"

namespace tav {

namespace {

// The grid arrays the structure terms read, as views: every step hook takes them once per call.
struct GridView {
  int ncells;
  View1<const int> ncface;
  // Neighbour, side code and back face of each face.
  View2<const int> cell2cell;
  FaceIntView idir;
  FaceIntView kback;
  FaceView ds;                              // face length [m]
  View1<const real> areap, zb;              // plan area [m^2], bed elevation [m]
};
GridView grid_view() {
  return {grid.ncells, grid.ncface, grid.cell2cell, grid.geom_idir, grid.geom_kback, grid.ds, grid.areap, grid.state.zb};
}

// Which side of a structure a face of one of its cells lies on.
enum Side { kOther = 0, kBack = 1, kFront = 2 };

Side side_of(const GridView& gv, const StructLineRec& r, int s, int k, int c) {
  const int code = gv.idir(k, c);
  if (code == r.orient_back(s)) return kBack;
  if (code == r.orient(s)) return kFront;
  return kOther;
}

// Outward sign of a face direction code: + for north and east, - for south and west.
real code_sign(int code) { return code == 1 || code == 2 ? 1.0f : -1.0f; }
// Codes 2 and 4 are faces of the x-momentum equation.
bool x_face(int code) { return code == 2 || code == 4; }

// Mean values of x over the neighbours across the back and the front faces of cell c, and
// whether every one of those neighbours is wet.
struct SideMeans {
  real back = 0.0f, front = 0.0f;
  int nback = 0, nfront = 0;
  bool all_wet = true;
};

SideMeans side_means(const GridView& gv, const StructLineRec& r, int s, int c, View1<const real> x,
                     View1<const int> iwet) {
  SideMeans m;
  for (int k = 1; k <= gv.ncface(c); ++k) {
    const Side sd = side_of(gv, r, s, k, c);
    if (sd == kOther) continue;
    const int nb = gv.cell2cell(k, c);
    if (iwet.size() > 0 && iwet(nb) == 0) m.all_wet = false;
    if (sd == kBack) {
      m.back += x(nb);
      ++m.nback;
    } else {
      m.front += x(nb);
      ++m.nfront;
    }
  }
  if (m.nback > 0) m.back /= static_cast<real>(m.nback);
  if (m.nfront > 0) m.front /= static_cast<real>(m.nfront);
  return m;
}

// Calls fn(s, e, c) for every entry that passes water by method 1: open gate entries and every
// weir entry (weir entries are always open).
template <class Fn>
void each_method1(Fn fn) {
  for (const StructLineRec* r : {&structs.gate, &structs.weir})
    for (int s = 1; s <= r->n; ++s) {
      if (r->meth(s) != StructMethod::kFaceDischarge) continue;
      for (int e = r->cell_start(s - 1) + 1; e <= r->cell_start(s); ++e)
        if (r->open(e) == 1) fn(*r, s, e, r->cells(e));
    }
}

// --- Discharges ------------------------------------------------------------------------------

// Orifice discharge of an open method-1 gate entry: q = K sqrt(delta) with
// K = r1 C r2 sqrt(2g) H dist, the opening H reduced where the upstream water does not fill it;
// below a small head the root gives way to a cubic of finite slope (struct_head_root), so that
// the gate passes slack water.
void gate_flux(StructLineRec& r, const StructFlowFields& f) {
  const GridView gv = grid_view();
  const real g = f.grav, sq2g = std::sqrt(2.0f * g);
  for (int s = 1; s <= r.n; ++s) {
    if (r.meth(s) != StructMethod::kFaceDischarge) continue;
    for (int e = r.cell_start(s - 1) + 1; e <= r.cell_start(s); ++e) {
      r.q(e) = r.dq_up(e) = r.dq_down(e) = 0.0f;
      if (r.open(e) != 1) continue;
      const int c = r.cells(e);
      const SideMeans m = side_means(gv, r, s, c, f.p, f.iwet);
      const real eb = m.back / g, ef = m.front / g;
      const bool fwd = eb >= ef;
      const real up = std::max(eb, ef), delta = std::fabs(eb - ef), h = r.open_height(s);
      const real d = std::max(0.0f, up - gv.zb(c));
      const real r1 = std::min(1.0f, d / h);
      const real r2 = std::min(1.0f, d / std::max(1e-15f, up - r.bottom_elev(s)));
      const real cf = fwd ? r.flow_coef(s, 1) : r.flow_coef(s, 2);
      // (orifice equation, q = C H sqrt(2 g delta) per unit width)
      const real k = r1 * cf * r2 * sq2g * h * r.dist_coef(e) * (m.all_wet ? 1.0f : 0.0f);
      const real sgn = fwd ? 1.0f : -1.0f;
      const HeadRoot hr = struct_head_root(delta);
      r.q(e) = sgn * k * hr.r;
      r.dq_up(e) = sgn * k * hr.dr;
      r.dq_down(e) = -r.dq_up(e);
    }
  }
}

// Weir discharge of a method-1 weir entry: the free weir flow C sqrt(g) H^1.5 reduced by
// 1 - exp(-8.5 delta / H) as the downstream level rises; H the upstream head over the crest (the
// cell bed, raised to the crest at set-up).
void weir_flux(StructLineRec& r, const StructFlowFields& f) {
  const GridView gv = grid_view();
  const real g = f.grav, sqg = std::sqrt(g);
  for (int s = 1; s <= r.n; ++s) {
    if (r.meth(s) != StructMethod::kFaceDischarge) continue;
    for (int e = r.cell_start(s - 1) + 1; e <= r.cell_start(s); ++e) {
      const int c = r.cells(e);
      const SideMeans m = side_means(gv, r, s, c, f.p, f.iwet);
      const real eb = m.back / g, ef = m.front / g;
      const bool fwd = eb >= ef;
      const real up = std::max(eb, ef), delta = std::fabs(eb - ef);
      const real h = std::max(0.0f, up - gv.zb(c)), hd = h + 1e-15f;
      // (broad-crested weir, critical flow q = C sqrt(g) H^1.5, reduced by submergence 1 - exp(-8.5 delta / H))
      const real ex = std::exp(-8.5f * delta / hd);
      const real cf = fwd ? r.flow_coef(s, 1) : r.flow_coef(s, 2);
      const real b = cf * sqg * r.dist_coef(e) * (m.all_wet ? 1.0f : 0.0f) * std::sqrt(h);
      const real sgn = fwd ? 1.0f : -1.0f;
      r.q(e) = sgn * (1.0f - ex) * h * b;
      r.dq_down(e) = -sgn * (ex * 8.5f / hd) * h * b;
      r.dq_up(e) = sgn * ((1.0f - ex) * 1.5f * b + ex * 8.5f * (hd - delta) / (hd * hd) * h * b);
    }
  }
}

// Culvert discharges, relaxed by half towards the new value at every call; none while either end
// cell is dry.
void culvert_flux(const StructFlowFields& f) {
  StructCulvertRec& c = structs.culv;
  const real g = f.grav;
  for (int j = 1; j <= c.n; ++j) {
    const int cb = c.cells(j, 1), cs = c.cells(j, 2);
    const real eb = f.p(cb) / g, es = f.p(cs) / g, q_old = c.q(j);
    real q = 0.0f, dqb = 0.0f, dqs = 0.0f;
    c.vel(j) = 0.0f;
    if (!(eb <= es + 1e-15f && es <= eb + 1e-15f)) {
      const bool bay_up = eb > es;
      const real eu = bay_up ? eb : es;
      if ((!bay_up && c.flap_gate(j) == FlapGate::kOn) || eu <= std::max(c.invert_bay(j), c.invert_sea(j)) + f.hmin) {
        c.q(j) = c.dq_bay(j) = c.dq_sea(j) = 0.0f;
        continue;
      }
      const CulvertBarrel b{c.type(j), c.radius(j), c.width(j), c.height(j), c.length(j), c.darcy(j), c.manning(j)};
      const CulvertFlow cf =
          bay_up ? culvert_discharge(b, eb, es, c.invert_bay(j), c.invert_sea(j), c.entry_loss_bay(j), c.exit_loss_sea(j), g)
                 : culvert_discharge(b, es, eb, c.invert_sea(j), c.invert_bay(j), c.entry_loss_sea(j), c.exit_loss_bay(j), g);
      if (bay_up) {
        q = cf.q;
        dqb = cf.dq_u;
        dqs = cf.dq_w;
      } else {
        q = -cf.q;
        dqs = -cf.dq_u;
        dqb = -cf.dq_w;
      }
      c.vel(j) = q / (cf.area + 1e-15f);
    }
    const real wet = static_cast<real>(f.iwet(cb) * f.iwet(cs));
    c.q(j) = 0.5f * (q + q_old) * wet;
    c.dq_bay(j) = dqb * wet;
    c.dq_sea(j) = dqs * wet;
  }
}

// --- Momentum --------------------------------------------------------------------------------

// Method-1 gates and weirs: the neighbours receive the momentum of the water leaving the
// structure towards them and lose the link to the blocked cell.
void line_momentum(const StructFlowFields& f) {
  const GridView gv = grid_view();
  each_method1([&](const StructLineRec& r, int s, int e, int c) {
    const real q = r.q(e);
    for (int k = 1; k <= gv.ncface(c); ++k) {
      const int nb = gv.cell2cell(k, c), kb = gv.kback(k, c), code = gv.idir(k, c);
      const Side sd = side_of(gv, r, s, k, c);
      const real a = sd == kBack ? std::max(0.0f, -q) : sd == kFront ? std::max(0.0f, q) : 0.0f;
      const real ds = gv.ds(k, c);
      View1<real> sn = x_face(code) ? f.su : f.sv;
      View1<real> spn = x_face(code) ? f.spu : f.spv;
      View1<real> spt = x_face(code) ? f.spv : f.spu;
      if (a > 0.0f) sn(nb) += code_sign(code) * ds * a * a / f.h(nb);  // side faces may face a wall
      spn(nb) -= ds * std::fabs(q);
      spt(nb) -= f.acoef(kb, nb);
      f.acoef(kb, nb) = 0.0f;
    }
  });
}

// Method-2 gates and weirs: an extra Manning-type friction g n^2 |U| / h^(1/3) in the structure
// cell and in its neighbours across the back and front faces.
void line_friction(const StructFlowFields& f) {
  const GridView gv = grid_view();
  auto fric = [&](int x, real n) {
    if (f.iwet(x) == 0) return;  // a dry cell (or a wall's ghost) holds no current to resist
    // (Manning's law, bed stress / rho = g n^2 |U| U / h^(1/3))
    const real F = f.uv(x) * gv.areap(x) * static_cast<real>(f.iwet(x)) * f.grav * n * n / std::pow(f.h(x), 0.33333f);
    f.spu(x) -= F;
    f.spv(x) -= F;
  };
  for (const StructLineRec* r : {&structs.gate, &structs.weir})
    for (int s = 1; s <= r->n; ++s) {
      if (r->meth(s) != StructMethod::kCellFriction) continue;
      for (int e = r->cell_start(s - 1) + 1; e <= r->cell_start(s); ++e) {
        if (r->open(e) != 1) continue;
        const int c = r->cells(e);
        const SideMeans m = side_means(gv, *r, s, c, f.p, View1<const int>());
        const bool rev = m.nback > 0 && m.nfront > 0 && m.back < m.front;
        const real n = r->dist_coef(e) * r->flow_coef(s, rev ? 2 : 1);
        fric(c, n);
        for (int k = 1; k <= gv.ncface(c); ++k)
          if (side_of(gv, *r, s, k, c) != kOther) fric(gv.cell2cell(k, c), n);
      }
    }
}

// Culverts: the jet leaves the outlet in its outflow direction (an angle outside 0..2 pi gives
// neither momentum nor damping).
void culvert_momentum(const StructFlowFields& f) {
  const StructCulvertRec& c = structs.culv;
  for (int j = 1; j <= c.n; ++j) {
    const bool to_sea = c.q(j) >= 0.0f;
    const int out = to_sea ? c.cells(j, 2) : c.cells(j, 1);
    const real th = to_sea ? c.angle_sea(j) : c.angle_bay(j);
    if (!(std::fabs(th - 3.1415927f) <= 3.1415927f)) continue;
    const real m = std::fabs(c.vel(j) * c.q(j));
    f.su(out) += std::cos(th) * m;
    f.sv(out) += std::sin(th) * m;
    f.spu(out) -= std::fabs(c.q(j));
    f.spv(out) -= std::fabs(c.q(j));
  }
}

bool in_mound(const StructRubbleRec& r, int m, int cell) {
  for (int e = r.cell_start(m - 1) + 1; e <= r.cell_start(m); ++e)
    if (r.cells(e) == cell) return true;
  return false;
}

// Rubble mounds: the Forchheimer resistance (a + b |U|) g h A in the mound cells, half of it in
// the active neighbours outside the mound; the storage terms are set again and replace every
// other explicit source of a mound cell.
void rubble_momentum(const StructFlowFields& f) {
  const GridView gv = grid_view();
  const StructRubbleRec& r = structs.rub;
  const real g = f.grav, dt = f.dtime;
  for (int m = 1; m <= r.n; ++m)
    for (int e = r.cell_start(m - 1) + 1; e <= r.cell_start(m); ++e) {
      const int c = r.cells(e);
      const real A = gv.areap(c);
      if (f.tlev == 1) {
        const real w = f.h1(c) * A / dt;
        f.aux1(c) = -w;
        f.aux3(c) = f.u1(c) * w;
        f.aux2(c) = f.v1(c) * w;
      } else {
        const real a = f.h1(c) * f.tfac2 * A / dt, b = f.h2(c) * f.tfac3 * A / dt;
        f.aux1(c) = b - a;
        f.aux3(c) = f.u1(c) * a - f.u2(c) * b;
        f.aux2(c) = f.v1(c) * a - f.v2(c) * b;
      }
      f.su(c) = f.aux3(c) - f.dpx(c) * f.h(c) * A;
      f.sv(c) = f.aux2(c) - f.dpy(c) * f.h(c) * A;
      // (Forchheimer law of flow through a porous medium, hydraulic gradient a U + b U^2)
      const real F = (f.uv(c) * r.forch_b(m) + r.forch_a(m)) * g * f.h(c) * A * static_cast<real>(f.iwet(c));
      f.spu(c) -= F;
      f.spv(c) -= F;
      for (int k = 1; k <= gv.ncface(c); ++k) {
        const int nb = gv.cell2cell(k, c);
        if (nb <= 0 || nb > gv.ncells || in_mound(r, m, nb)) continue;
        const real Fn = (f.uv(nb) * r.forch_b(m) + r.forch_a(m)) * (0.5f * g) * f.h(nb) * gv.areap(nb) *
                        static_cast<real>(f.iwet(nb));
        f.spu(nb) -= Fn;
        f.spv(nb) -= Fn;
      }
    }
}

// --- Report ----------------------------------------------------------------------------------

// A real in the free form of list output: 15 columns, 7 significant digits, fixed notation with
// 4 trailing blanks for 0.1 <= |x| < 1e7, exponent notation otherwise.
std::string free_form_real(real x) {
  const double a = std::fabs(static_cast<double>(x));
  if (a >= 0.1 && a < 1e7) {
    int before = 1;
    for (double t = 10.0; a >= t; t *= 10.0) ++before;
    const int dec = a < 1.0 ? 7 : 7 - before;
    return fmt_f(x, 11, dec) + "    ";
  }
  return fmt_es(x, 15, 6);
}

void report_line(int slot, int number, real t, real q) {
  auto& file = structs.work.fort[slot];
  const std::string name = "fort." + std::to_string(number);
  if (!file) {
    file.reset(std::fopen(name.c_str(), "w"));
    if (!file) diag_print_error("Could not open the structure discharge file: " + name);
  }
  const std::string line = " " + free_form_real(t) + free_form_real(q) + "\n";
  std::fputs(line.c_str(), file.get());
  diag_flush_output(file.get(), name);
}

void report_lines(StructLineRec& r, int slot1, int number1, View2<const real> flux, real t) {
  const GridView gv = grid_view();
  for (int s = 1; s <= r.n; ++s) {
    if (r.meth(s) != StructMethod::kFaceDischarge && r.meth(s) != StructMethod::kCellFriction) continue;
    real sum = 0.0f;
    for (int e = r.cell_start(s - 1) + 1; e <= r.cell_start(s); ++e) {
      if (r.open(e) != 1) continue;
      const int c = r.cells(e);
      for (int k = 1; k <= gv.ncface(c); ++k) {
        if (gv.idir(k, c) != r.orient_back(s)) continue;
        sum += r.meth(s) == StructMethod::kFaceDischarge ? r.q(e) * gv.ds(k, c) : -flux(k, c);
      }
    }
    r.flow(s) = sum;
    const bool faces = r.meth(s) == StructMethod::kFaceDischarge;
    report_line(faces ? slot1 : slot1 + 1, faces ? number1 : number1 + 100, t, sum);
  }
}

}  // namespace

View1<const real> struct_storage() { return structs.work.stor; }

bool struct_any() { return structs.gate.n + structs.weir.n + structs.culv.n + structs.rub.n > 0; }

void struct_face_flux(const StructFlowFields& f) {
  if (structs.gate.n > 0) gate_flux(structs.gate, f);
  if (structs.weir.n > 0) weir_flux(structs.weir, f);
  if (structs.culv.n > 0) culvert_flux(f);
}

void struct_mom_coef(const StructFlowFields& f) {
  line_momentum(f);
  line_friction(f);
  culvert_momentum(f);
  rubble_momentum(f);
}

void struct_pres_coef(const StructFlowFields& f) {
  const GridView gv = grid_view();
  const real g = f.grav;
  each_method1([&](const StructLineRec& r, int s, int e, int c) {
    const real q = r.q(e);
    for (int k = 1; k <= gv.ncface(c); ++k) {
      const Side sd = side_of(gv, r, s, k, c);
      if (sd == kOther) continue;
      const int nb = gv.cell2cell(k, c);
      const real ds = gv.ds(k, c);
      f.su(nb) += sd == kBack ? -q * ds : q * ds;
      const bool upstream = sd == kBack ? q >= 0.0f : q <= 0.0f;
      f.sp(nb) -= std::fabs(upstream ? r.dq_up(e) : r.dq_down(e)) * ds / g;
    }
  });
  const StructCulvertRec& c = structs.culv;
  for (int j = 1; j <= c.n; ++j) {
    const int cb = c.cells(j, 1), cs = c.cells(j, 2);
    f.su(cb) -= c.q(j);
    f.sp(cb) -= c.dq_bay(j) / g;
    f.su(cs) += c.q(j);
    f.sp(cs) += c.dq_sea(j) / g;
    f.su(cb) -= (c.dq_sea(j) / g) * f.pp(cs);
    f.su(cs) += (c.dq_bay(j) / g) * f.pp(cb);
  }
  // Rubble mounds store water only in their pores.
  const StructRubbleRec& r = structs.rub;
  for (int m = 1; m <= r.n; ++m)
    for (int e = r.cell_start(m - 1) + 1; e <= r.cell_start(m); ++e) {
      const int i = r.cells(e);
      const real fs = static_cast<real>(f.iwet(i)) * gv.areap(i) / (f.dtime * g) * (1.0f - r.porosity(m));
      f.sp(i) += fs;
      f.su(i) += f.tlev == 1 ? fs * (f.p(i) - f.p1(i)) : fs * (f.tfac1 * f.p(i) - f.tfac2 * f.p1(i) + f.tfac3 * f.p2(i));
    }
}

void struct_depth_sources(View1<real> h, View1<real> eta, View1<real> p, View1<const int> iwet, View1<const real> zb,
                          real dt, real c1, real grav) {
  const GridView gv = grid_view();
  const View1<const real> stor = struct_storage();
  auto move = [&](int i, real q) {  // q: outflow of cell i [m^3/s]
    const real a = stor.size() > 0 ? gv.areap(i) * stor(i) : gv.areap(i);  // area holding the water [m^2]
    h(i) = std::max(h(i) - q * dt / (a * c1), 0.0f);
    if (iwet(i) == 0) return;
    eta(i) = zb(i) + h(i);
    p(i) = grav * eta(i);
  };
  each_method1([&](const StructLineRec& r, int s, int e, int c) {
    for (int k = 1; k <= gv.ncface(c); ++k) {
      const Side sd = side_of(gv, r, s, k, c);
      const int nb = gv.cell2cell(k, c);
      if (sd == kOther || nb > gv.ncells) continue;
      const real q = r.q(e) * gv.ds(k, c);
      move(nb, sd == kBack ? q : -q);
    }
  });
  const StructCulvertRec& cv = structs.culv;
  for (int j = 1; j <= cv.n; ++j) {
    move(cv.cells(j, 1), cv.q(j));
    move(cv.cells(j, 2), -cv.q(j));
  }
}

void struct_vel_adjust(View1<real> u, View1<real> v) {
  const GridView gv = grid_view();
  each_method1([&](const StructLineRec& r, int s, int, int c) {
    for (int k = 1; k <= gv.ncface(c); ++k) {
      if (side_of(gv, r, s, k, c) == kOther) continue;
      const int nb = gv.cell2cell(k, c);
      if (x_face(gv.idir(k, c)))
        u(nb) *= 2.0f;
      else
        v(nb) *= 2.0f;
    }
  });
}

void struct_visc_zero(View2<real> visk) {
  const GridView gv = grid_view();
  const StructRubbleRec& r = structs.rub;
  for (int e = 1; r.n > 0 && e <= r.cell_start(r.n); ++e) {
    const int c = r.cells(e);
    for (int k = 1; k <= gv.ncface(c); ++k) {
      visk(k, c) = 0.0f;
      const int nb = gv.cell2cell(k, c);
      if (nb > 0) visk(gv.kback(k, c), nb) = 0.0f;
    }
  }
}

void struct_flow_report(View2<const real> flux, real timesec) {
  const real t = timesec / 3600.0f;
  report_lines(structs.gate, 0, 107, flux, t);
  report_lines(structs.weir, 2, 108, flux, t);
  const StructCulvertRec& c = structs.culv;
  for (int j = 1; j <= c.n; ++j)
    diag_print_message("   Culvert " + fmt_i(j, 4) + " Flow" + fmt_f(c.q(j), 12, 5) + " m^3/s");
}

// --- Transport -------------------------------------------------------------------------------

void struct_sal_coef(View1<const real> sal, View1<real> aux, View1<real> sp, View2<real> acoef) {
  const GridView gv = grid_view();
  each_method1([&](const StructLineRec& r, int s, int e, int c) {
    const real q = r.q(e), qp = std::max(0.0f, q), qm = std::max(0.0f, -q);
    const SideMeans m = side_means(gv, r, s, c, sal, View1<const int>());
    for (int k = 1; k <= gv.ncface(c); ++k) {
      const Side sd = side_of(gv, r, s, k, c);
      if (sd == kOther) continue;
      const int nb = gv.cell2cell(k, c);
      const real ds = gv.ds(k, c);
      // Only the water entering a neighbour changes its salinity: the salinity equation holds
      // the old depth in its storage term, so water leaving a cell takes its salt with it
      // without a term of its own (a term there would take the salt out twice).
      const real qin = sd == kBack ? qm : qp;
      aux(nb) += sd == kBack ? qm * m.front * ds : qp * m.back * ds;
      sp(nb) -= qin * ds;
      acoef(gv.kback(k, c), nb) = 0.0f;
    }
  });
  const StructCulvertRec& c = structs.culv;
  for (int j = 1; j <= c.n; ++j) {
    const int cb = c.cells(j, 1), cs = c.cells(j, 2);
    const real q = c.q(j), aq = std::fabs(q);
    if (q > 0.0f) {
      sp(cs) -= aq;
      aux(cs) += sal(cb) * q;
    } else {
      sp(cb) -= aq;
      aux(cb) += sal(cs) * aq;
    }
  }
}

void struct_sed_coef(View1<const real> conc, View1<const real> r, View1<real> su, View1<real> sp, View2<real> acoef) {
  const GridView gv = grid_view();
  each_method1([&](const StructLineRec& rec, int s, int e, int c) {
    const real q = rec.q(e), qp = std::max(0.0f, q), qm = std::max(0.0f, -q);
    real sb = 0.0f, rb = 0.0f, sf = 0.0f, rf = 0.0f;
    int nb_ = 0, nf = 0;
    for (int k = 1; k <= gv.ncface(c); ++k) {
      const Side sd = side_of(gv, rec, s, k, c);
      const int nb = gv.cell2cell(k, c);
      if (sd == kBack) {
        sb += conc(nb);
        rb += conc(nb) * r(nb);
        ++nb_;
      } else if (sd == kFront) {
        sf += conc(nb);
        rf += conc(nb) * r(nb);
        ++nf;
      }
    }
    // Concentration-weighted class factors and mean concentrations of the two sides.
    const real rho_b = rb / (sb + 1e-15f), rho_f = rf / (sf + 1e-15f);
    const real cb = nb_ > 0 ? sb / static_cast<real>(nb_) : 0.0f, cf = nf > 0 ? sf / static_cast<real>(nf) : 0.0f;
    for (int k = 1; k <= gv.ncface(c); ++k) {
      const Side sd = side_of(gv, rec, s, k, c);
      if (sd == kOther) continue;
      const int nb = gv.cell2cell(k, c);
      const real ds = gv.ds(k, c);
      if (sd == kBack) {
        su(nb) += cf * rho_f * ds * qm;
        sp(nb) -= ds * (qp * rho_b + qm);
      } else {
        su(nb) += cb * rho_b * ds * qp;
        sp(nb) -= ds * (qm * rho_f + qp);
      }
      acoef(gv.kback(k, c), nb) = 0.0f;
    }
  });
  const StructCulvertRec& cv = structs.culv;
  for (int j = 1; j <= cv.n; ++j) {
    const int cb = cv.cells(j, 1), cs = cv.cells(j, 2);
    const real q = cv.q(j), aq = std::fabs(q);
    if (q > 0.0f) {
      sp(cb) -= q * r(cb);
      su(cs) += conc(cb) * r(cb) * q;
      sp(cs) -= q;
    } else {
      sp(cb) -= aq;
      su(cb) += conc(cs) * r(cs) * aq;
      sp(cs) -= aq * r(cs);
    }
  }
}

void struct_bed_change(View1<real> dzb, View2<real> dzbk, int nsed) {
  for (const StructLineRec* r : {&structs.gate, &structs.weir})
    for (int e = 1; r->n > 0 && e <= r->cell_start(r->n); ++e) {
      const int c = r->cells(e);
      dzb(c) = 0.0f;
      if (nsed > 1)
        for (int ks = 1; ks <= nsed; ++ks) dzbk(c, ks) = 0.0f;
    }
  const StructRubbleRec& rb = structs.rub;
  for (int m = 1; m <= rb.n; ++m)
    for (int e = rb.cell_start(m - 1) + 1; e <= rb.cell_start(m); ++e) {
      const int c = rb.cells(e);
      dzb(c) /= rb.porosity(m);
      if (nsed > 1)
        for (int ks = 1; ks <= nsed; ++ks) dzbk(c, ks) /= rb.porosity(m);
    }
}

void struct_hardbottom_init(View1<real> hardzb) {
  const StructLineRec& g = structs.gate;
  for (int s = 1; s <= g.n; ++s)
    for (int e = g.cell_start(s - 1) + 1; e <= g.cell_start(s); ++e)
      hardzb(g.cells(e)) = std::max(hardzb(g.cells(e)), g.bottom_elev(s));
}

}  // namespace tav
