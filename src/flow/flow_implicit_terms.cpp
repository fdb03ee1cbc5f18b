// Assembly of the implicit scheme's equations: the per-step storage and forcing terms, the
// momentum coefficients, the pseudo-velocities, face fluxes and pressure-correction equation
// (SIMPLEC on the depth-integrated equations, Rhie-Chow momentum interpolation of the face
// fluxes), and the correction of velocity, flux and water level by the solved correction.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "boundary/bnd_ghost.hpp"
#include "boundary/bnd_implicit.hpp"
#include "boundary/bnd_vars.hpp"
#include "boundary/bnd_walls.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_bnd.hpp"
#include "base/bit_select.hpp"
#include "flow/flow_cell_blocks.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_struct.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/friction_formulas.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/vegetation.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_limiters.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"

namespace tav {

namespace {

// Momentum storage terms of one cell of area A for the two- and three-level schemes (the latter
// with the weights tfac2 on level 1 and tfac3 on level 2), c = 1/dt: the diagonal part a1 and the
// x and y sources a3, a2. The momentum is stored over at least hmin: a cell wetted from a depth
// near zero (it holds only the water that reached it) keeps a momentum equation with a diagonal.
// One formula for the stored terms (time_terms_kernel) and those the momentum cell pass forms
// itself (mom_cell_terms), so both give the same bits. The storage terms of the level equation
// take no arrays either: flow_pcorr_coef forms them where it reads them (level_storage).
struct MomStorage {
  real a1, a3, a2;
};
template <bool Three>
inline MomStorage mom_storage(real c, real tfac2, real tfac3, real hmin, real A, real h1, real u1, real v1, real h2,
                              real u2, real v2) {
  if constexpr (!Three) {
    const real l = c * A * std::max(h1, hmin);
    return {-l, u1 * l, l * v1};
  }
  const real w2 = c * A * tfac3 * std::max(h2, hmin);
  const real w1 = tfac2 * c * A * std::max(h1, hmin);
  return {w2 - w1, u1 * w1 - u2 * w2, v1 * w1 - w2 * v2};
}

// The storage terms of the level equation of a cell of area A, a = 1/(g dt): the coefficient
// -A a of the level [m s] and the source of the old levels [m^3/s], p1 A a, or with three levels
// (tfac2 p1 - tfac3 p2) A a.
struct LevelStorage {
  real coef, src;
};
inline LevelStorage level_storage(bool three, real A, real a, real tfac2, real tfac3, real p1, real p2) {
  return {-(A * a), three ? (tfac2 * p1 - tfac3 * p2) * A * a : p1 * A * a};
}

// Surface stress per unit mass (tx, ty) [m^2/s^2] times the cell area into the momentum sources.
void surface_stress_kernel(int n, View1<const real> areap, View1<const real> tx, View1<const real> ty,
                           View1<real> aux3, View1<real> aux2) {
  for (int i = 1; i <= n; ++i) {
    aux3(i) += tx(i) * areap(i);
    aux2(i) += ty(i) * areap(i);
  }
}

void surface_stress_uniform_kernel(int n, View1<const real> areap, real tx, real ty, View1<real> aux3,
                                   View1<real> aux2) {
  for (int i = 1; i <= n; ++i) {
    aux3(i) += tx * areap(i);
    aux2(i) += ty * areap(i);
  }
}

// The Lagrangian wind as an implicit drag towards the wind plus the Stokes velocity: with the
// coefficient c = wind_aux, sp -= c, su += c (Wx + us), sv += c (Wy + vs).
void relative_wind_kernel(int n, View1<const real> aux, View1<const real> wx, View1<const real> wy,
                          View1<const real> us, View1<const real> vs, View1<real> sp, View1<real> su,
                          View1<real> sv) {
  for (int i = 1; i <= n; ++i) {
    const real c = aux(i);
    sp(i) -= c;
    su(i) += (wx(i) + us(i)) * c;
    sv(i) += (wy(i) + vs(i)) * c;
  }
}

void relative_wind_uniform_kernel(int n, View1<const real> aux, real wx, real wy, View1<const real> us,
                                  View1<const real> vs, View1<real> sp, View1<real> su, View1<real> sv) {
  for (int i = 1; i <= n; ++i) {
    const real c = aux(i);
    sp(i) -= c;
    su(i) += (wx + us(i)) * c;
    sv(i) += (wy + vs(i)) * c;
  }
}

// Atmospheric pressure gradient as an explicit force on the water column: -(h / rho) grad(patm) A.
void atm_pressure_kernel(int n, real rinv, View1<const real> dpx, View1<const real> dpy, View1<const real> h,
                         View1<const real> areap, View1<real> su, View1<real> sv) {
  for (int i = 1; i <= n; ++i) {
    const real c = rinv * h(i) * areap(i);
    su(i) -= dpx(i) * c;
    sv(i) -= dpy(i) * c;
  }
}

// First entry of a cell array of lower bound 1 that holds at least the nd cells, for face loops
// that read a neighbour's value as base[j - 1]; the shape is checked in the checked build.
template <class T>
T* cell_array_base(View1<T> a, int nd) {
  detail::check_index(1, a.lbound(), 1, 1);
  detail::check_index(1, nd, 1, a.ubound());
  return a.data();
}

// The pressure-correction coefficient a and the face flux q of a face between the active cells
// i and j from the face depth hf, length dsf, centre distance dnf, normal (nx, ny) and
// interpolation weight w toward j, with the cells' response coefficients d, r, pseudo-velocities
// (u, v) and pressures p (see pcorr_faces). One formula for the table walk and the run walk, so
// both give the same bits.
struct PcorrFaceValues {
  real a, q;
};
inline PcorrFaceValues pcorr_interior(real hf, real dsf, real dnf, real nx, real ny, real w, real di, real dj, real ri,
                                      real rj, real ui, real uj, real vi, real vj, real pi, real pj) {
  const real df = dj * w + di * (1.0f - w);
  const real a = hf * hf * dsf * df / ((1.0f - rj * w) - ri * (1.0f - w)) / dnf;
  const real uf = uj * w + ui * (1.0f - w);
  const real vf = vj * w + vi * (1.0f - w);
  const real q = dsf * hf * ((uf * nx + vf * ny) - hf * (pj - pi) * df / dnf);
  return {a, q};
}

// A face geometry quantity along the active cells at one face slot: the entry of the x-th cell
// from the first at p[x * step], step 0 for the one column that a grid of equal cells shares.
struct FaceCol {
  const real* p;
  std::ptrdiff_t step;
};
inline FaceCol face_col(FaceView a, int k, int i0, int ncells) {
  const real* first = &a(k, i0);
  return {first, ncells > i0 ? &a(k, i0 + 1) - first : 0};
}

// One face slot of a run of m cells that reach the neighbour across it s places on (an active
// cell, which sees the face back at its slot kb): the faces of pcorr_faces without the
// neighbour tables. The face arrays are read and written with the stride nf of their columns,
// the cell arrays at x and x + s; a face with a dry side gets a = q = 0 by a select, the
// formula being formed for it too (its value is not kept), so that the loop has no branch.
template <bool Coef, bool Flux>
void pcorr_run(int m, int s, std::ptrdiff_t nf, const int* __restrict iw, const real* __restrict d,
               const real* __restrict r, const real* __restrict u, const real* __restrict v, const real* __restrict p,
               const real* __restrict hk, const real* __restrict wf, FaceCol ds, FaceCol dn, FaceCol nx, FaceCol ny,
               real* __restrict a_own, real* __restrict a_back, real* __restrict q_own, real* __restrict q_back) {
  for (int x = 0; x < m; ++x) {
    const std::ptrdiff_t f = x * nf;
    const bool wet = (iw[x] != 0) & (iw[x + s] != 0);
    const PcorrFaceValues fv =
        pcorr_interior(hk[f], ds.p[x * ds.step], dn.p[x * dn.step], nx.p[x * nx.step], ny.p[x * ny.step], wf[f], d[x],
                       d[x + s], r[x], r[x + s], u[x], u[x + s], v[x], v[x + s], p[x], p[x + s]);
    if (Coef) {
      const real a = select_if(wet, fv.a, 0.0f);
      a_own[f] = a;
      a_back[f] = a;
    }
    if (Flux) {
      const real q = select_if(wet, fv.q, 0.0f);
      q_own[f] = q;
      q_back[f] = -q;
    }
  }
}

// One face slot of a run of m cells (see pcorr_run): the flux correction of flow_correct,
// q - (pp_j - pp_i) a on both sides of each face between wet cells. A face with a dry side keeps
// both of its fluxes, each chosen by a select, so that the loop has no branch.
void correct_run(int m, int s, std::ptrdiff_t nf, const int* __restrict iw, const real* __restrict pp,
                 const real* __restrict a, real* __restrict q_own, real* __restrict q_back) {
  for (int x = 0; x < m; ++x) {
    const std::ptrdiff_t f = x * nf;
    const bool wet = (iw[x] != 0) & (iw[x + s] != 0);
    const real q = q_own[f] - (pp[x + s] - pp[x]) * a[f];
    q_own[f] = select_if(wet, q, q_own[f]);
    q_back[f] = select_if(wet, -q, q_back[f]);
  }
}

// One face slot of a run of m cells (see pcorr_run): the face value of the wet-side rule of
// interp_cell2face (kInterpWetSide), the linear interpolation between wet cells, the wet cell's
// value across a wet/dry face and the mean between dry cells, chosen by selects.
void wet_side_run(int m, int s, std::ptrdiff_t nf, const int* __restrict iw, const real* __restrict phi,
                  const real* __restrict wf, real* __restrict own, real* __restrict back) {
  for (int x = 0; x < m; ++x) {
    const std::ptrdiff_t f = x * nf;
    const real pi = phi[x], pn = phi[x + s], w = wf[f];
    const bool wi = iw[x] == 1, wn = iw[x + s] == 1;
    const real lin = (1.0f - w) * pi + w * pn;
    const real mean = 0.5f * (pi + pn);
    const real wet_side = select_if(wi, pi, pn);
    const real v = select_if(wi == wn, select_if(wi, lin, mean), wet_side);
    own[f] = v;
    back[f] = v;
  }
}

// The velocity correction of the wet cells 1..n, u -= c dpp/dx, v -= c dpp/dy with
// c = h d / (1 - r); a dry cell keeps its velocity, chosen by a select so that the loop has no
// branch (the correction formed for it is not kept).
void correct_velocities(int n, const int* __restrict iw, const real* __restrict h, const real* __restrict d,
                        const real* __restrict r, const real* __restrict gx, const real* __restrict gy,
                        real* __restrict u, real* __restrict v) {
  for (int x = 0; x < n; ++x) {
    const bool wet = iw[x] != 0;
    const real c = h[x] * d[x] / (1.0f - r[x]);
    u[x] = select_if(wet, u[x] - gx[x] * c, u[x]);
    v[x] = select_if(wet, v[x] - c * gy[x], v[x]);
  }
}

// The active cells 1..nc of the face loops: cells(first, last) for each stretch outside the
// regular runs (flow.work.face_runs), walked through the neighbour tables, and slot(fr, m, c, own,
// back) for face slot m of run fr, walked by stride: c is the offset of the run's first cell in
// the cell arrays, own and back the offsets of its face and of the face seen back from its
// neighbour in face arrays of nf faces per cell.
template <class Cells, class Slot>
void runs_and_tables(View1<const FaceRun> runs, int nc, int nf, Cells cells, Slot slot) {
  int first = 1;
  for (int n = 1; n <= runs.size(); ++n) {
    const FaceRun& fr = runs(n);
    cells(first, fr.i0 - 1);
    const int c = fr.i0 - 1;
    for (int m = 0; m < fr.nf; ++m) {
      const std::ptrdiff_t own = static_cast<std::ptrdiff_t>(c) * nf + (fr.k[m] - 1);
      const std::ptrdiff_t back = static_cast<std::ptrdiff_t>(c + fr.stride[m]) * nf + (fr.kb[m] - 1);
      slot(fr, m, c, own, back);
    }
    first = fr.i0 + fr.m;
  }
  cells(first, nc);
}

// Per face between active cells (each face once, both sides written): with Coef the
// pressure-correction coefficient a_f = h_f^2 ds d_f / ((1 - r_f) dn); with Flux the face flux by
// momentum interpolation, q = ds h_f (u_f . n - d_f h_f (p_j - p_i) / dn), from the
// pseudo-velocities uhat, vhat and the response coefficients d, r of flow_pcorr_coef. Faces of a
// dry cell get 0. Across a ghost the cell's own values serve.
// The cells of the regular runs (flow.work.face_runs) go one face slot at a time by stride
// (pcorr_run); the others cell by cell through the neighbour tables, the face arrays, all of the
// shape (nmaxfaces, ncellsD), read through one column offset per cell (the faces of a cell lie
// together) and the neighbour's cell values through cell_array_base.
template <bool Coef, bool Flux>
void pcorr_faces() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  const int nf = g.nmaxfaces, nd = g.ncellsD;
  const real* const uhat = cell_array_base(View1<const real>(flow_pseudo_u()), nd);
  const real* const vhat = cell_array_base(View1<const real>(flow_pseudo_v()), nd);
  const real* const dcoef = cell_array_base(View1<const real>(f.work.dcoef), nd);
  const real* const rcoef = cell_array_base(View1<const real>(f.work.anbsum), nd);
  const real* const p = cell_array_base(View1<const real>(f.state.p), nd);
  const int* const iwet = cell_array_base(View1<const int>(f.state.iwet), nd);
  const int* const nfuniq = cell_array_base(View1<const int>(g.geom_nfuniq), nd);
  const FaceView ds = g.ds, dn = g.dn, fnx = g.fnx, fny = g.fny;
  const int* const kfu = face_array_base(View2<const int>(g.geom_kfuniq), nf, nd);
  const FaceIntView kbv = g.geom_kback;  // face seen back: one column may serve every cell
  const int* const kbk = face_table_base(kbv, nf, nd);
  const std::ptrdiff_t kbs = kbv.active_stride();
  const int* const c2c = face_array_base(View2<const int>(g.cell2cell), nf, nd);
  const real* const hk = face_array_base(View2<const real>(f.work.hk), nf, nd);
  const real* const wf = face_array_base(View2<const real>(interp.wf), nf, nd);
  real* const acoef = Coef ? face_array_base(View2<real>(f.work.acoef), nf, nd) : nullptr;
  real* const flux = Flux ? face_array_base(View2<real>(f.state.flux), nf, nd) : nullptr;
  const int nc = g.ncells;
  auto tables = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const int nu = nfuniq[i - 1];
      if (nu == 0) continue;
      const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(i - 1) * nf;
      const int* ku = kfu + ci;
      const int* nbi = c2c + ci;
      const int* kbi = kbk + static_cast<std::ptrdiff_t>(i - 1) * kbs;
      const real* hki = hk + ci;
      const real* wfi = wf + ci;
      const real* dsi = &ds(1, i);
      const real* dni = &dn(1, i);
      const real* fnxi = &fnx(1, i);
      const real* fnyi = &fny(1, i);
      real* ai = Coef ? acoef + ci : nullptr;
      real* qi = Flux ? flux + ci : nullptr;
      const bool wi = iwet[i - 1] != 0;
      const real di = dcoef[i - 1], ri = rcoef[i - 1], ui = uhat[i - 1], vi = vhat[i - 1], pi = p[i - 1];
      for (int m = 0; m < nu; ++m) {
        const int k = ku[m] - 1;
        const int j = nbi[k];
        const int kb = kbi[k];
        real a = 0.0f, q = 0.0f;
        if (wi && iwet[j - 1] != 0) {
          const real hf = hki[k];
          const real dsf = dsi[k], dnf = dni[k];
          if (j > nc) {
            if (Coef) a = di * hf * hf * dsf / (1.0f - ri) / dnf;
            if (Flux) q = dsf * hf * ((ui * fnxi[k] + vi * fnyi[k]) - di * hf * (p[j - 1] - pi) / dnf);
          } else {
            const PcorrFaceValues fv =
                pcorr_interior(hf, dsf, dnf, fnxi[k], fnyi[k], wfi[k], di, dcoef[j - 1], ri, rcoef[j - 1], ui,
                               uhat[j - 1], vi, vhat[j - 1], pi, p[j - 1]);
            a = fv.a;
            q = fv.q;
          }
        }
        const std::ptrdiff_t back = static_cast<std::ptrdiff_t>(j - 1) * nf + (kb - 1);
        if (Coef) {
          ai[k] = a;
          acoef[back] = a;
        }
        if (Flux) {
          qi[k] = q;
          flux[back] = -q;
        }
      }
    }
  };
  runs_and_tables(f.work.face_runs, nc, nf, tables,
                  [&](const FaceRun& fr, int m, int c, std::ptrdiff_t own, std::ptrdiff_t back) {
                    const int k = fr.k[m];
                    pcorr_run<Coef, Flux>(fr.m, fr.stride[m], nf, iwet + c, dcoef + c, rcoef + c, uhat + c, vhat + c,
                                          p + c, hk + own, wf + own, face_col(ds, k, fr.i0, nc),
                                          face_col(dn, k, fr.i0, nc), face_col(fnx, k, fr.i0, nc),
                                          face_col(fny, k, fr.i0, nc), Coef ? acoef + own : nullptr,
                                          Coef ? acoef + back : nullptr, Flux ? flux + own : nullptr,
                                          Flux ? flux + back : nullptr);
                  });
}

// A face quantity of a block of consecutive cells as one run of nmf values per cell, for face
// loops that walk the faces of those cells as one flat sequence: the array itself when it has a
// column per cell, else the one column that a grid of equal cells shares, repeated over a block
// once (the same values, so the same arithmetic per face).
class FaceRuns {
 public:
  static constexpr int kCells = 64;  // cells of a block
  FaceRuns(FaceView a, int nc, int nmf) {
    if (nc < 1) return;
    const real* first = &a(1, 1);
    const std::ptrdiff_t span = &a(1, nc) - first;
    if (span == static_cast<std::ptrdiff_t>(nc - 1) * nmf) {
      full_ = first;
      nmf_ = nmf;
    } else if (span == 0) {
      rep_.resize(static_cast<std::size_t>(kCells) * nmf);
      for (int c = 0; c < kCells; ++c)
        for (int k = 0; k < nmf; ++k) rep_[static_cast<std::size_t>(c) * nmf + k] = first[k];
      nmf_ = nmf;
    }
  }
  // The run of cells i0..i1 (at most kCells), or nullptr when a cell of them has fewer faces
  // than face slots (or the array has neither layout): the caller then walks cell by cell.
  const real* run(View1<const int> ncface, int i0, int i1) const {
    if (nmf_ == 0 || !cell_block_has_faces(ncface, i0, i1 - i0 + 1, nmf_)) return nullptr;
    return full_ != nullptr ? full_ + static_cast<std::ptrdiff_t>(i0 - 1) * nmf_ : rep_.data();
  }

 private:
  const real* full_ = nullptr;
  std::vector<real> rep_;
  int nmf_ = 0;
};

// Sums in face order from zero over the four face slots of each of m consecutive cells, of a
// face array a (out[x] for the x-th cell), or of the products w a with the face quantity w of the
// same layout: one pass over the cells that the compiler runs side by side.
void face_sums4(int m, const real* __restrict a, real* __restrict out) {
  for (int x = 0; x < m; ++x) {
    const real* ax = a + 4 * x;
    out[x] = (((0.0f + ax[0]) + ax[1]) + ax[2]) + ax[3];
  }
}
void face_wsums4(int m, const real* __restrict w, const real* __restrict a, real* __restrict out) {
  for (int x = 0; x < m; ++x) {
    const real* ax = a + 4 * x;
    const real* wx = w + 4 * x;
    out[x] = (((0.0f + wx[0] * ax[0]) + wx[1] * ax[1]) + wx[2] * ax[2]) + wx[3] * ax[3];
  }
}

// The face sums of the m cells from i0 of a face array a of nmf face slots per cell (a points at
// cell 1), in face order from zero: out[x] for cell i0 + x. Blocks of four-faced cells by
// face_sums4, others cell by cell over their faces; the same sums either way.
void cell_face_sums(View1<const int> ncface, const real* a, int nmf, int i0, int m, real* out) {
  const real* a0 = a + static_cast<std::ptrdiff_t>(i0 - 1) * nmf;
  if (nmf == 4 && cell_block_has_faces(ncface, i0, m, 4)) {
    face_sums4(m, a0, out);
    return;
  }
  for (int x = 0; x < m; ++x) {
    const real* ax = a0 + static_cast<std::ptrdiff_t>(x) * nmf;
    const int nf = ncface(i0 + x);
    real s = 0.0f;
    for (int k = 0; k < nf; ++k) s += ax[k];
    out[x] = s;
  }
}

// What mom_storage reads of the cells 1..n of the step: the old levels through pointers at cell
// 1 (with two levels the level-2 pointers repeat level 1, whose values are then not used) and the
// weights.
struct StorageIn {
  bool three = false;
  real c = 0.0f, tfac2 = 0.0f, tfac3 = 0.0f, hmin = 0.0f;
  const real *h1 = nullptr, *u1 = nullptr, *v1 = nullptr, *h2 = nullptr, *u2 = nullptr, *v2 = nullptr;
};
StorageIn storage_inputs(int n) {
  const FlowVars& f = flow;
  const bool three = run.flow_tlev == 2;
  StorageIn s;
  s.three = three;
  s.c = 1.0f / run.dtime;
  s.tfac2 = f.settings.tfac2;
  s.tfac3 = f.settings.tfac3;
  s.hmin = f.settings.hmin;
  s.h1 = cell_array_base(View1<const real>(f.state.h1), n);
  s.u1 = cell_array_base(View1<const real>(f.state.u1), n);
  s.v1 = cell_array_base(View1<const real>(f.state.v1), n);
  s.h2 = three ? cell_array_base(View1<const real>(f.state.h2), n) : s.h1;
  s.u2 = three ? cell_array_base(View1<const real>(f.state.u2), n) : s.u1;
  s.v2 = three ? cell_array_base(View1<const real>(f.state.v2), n) : s.v1;
  return s;
}

// The storage terms of cells 1..n into aux1 (diagonal), aux3 and aux2 (x and y sources).
void time_terms_kernel(int n, const StorageIn& s, View1<const real> areap, View1<real> aux1, View1<real> aux3,
                       View1<real> aux2) {
  auto cells = [&](auto three) {
    for (int i = 1; i <= n; ++i) {
      const int x = i - 1;
      const MomStorage m = mom_storage<decltype(three)::value>(s.c, s.tfac2, s.tfac3, s.hmin, areap(i), s.h1[x], s.u1[x],
                                                               s.v1[x], s.h2[x], s.u2[x], s.v2[x]);
      aux1(i) = m.a1;
      aux3(i) = m.a3;
      aux2(i) = m.a2;
    }
  };
  if (s.three)
    cells(std::true_type());
  else
    cells(std::false_type());
}

// The cell terms of the momentum equations of cells 1..n (see flow_mom_coef): sources su, sv,
// the bed friction coefficient fa and the diagonal sp; fcor may be null (no Coriolis force),
// bedslope too (a factor of 1, and 1 cd = cd exactly). The storage terms come from aux1..3
// (Levels 0), or are formed by mom_storage from the old levels in st, of two (Levels 1) or three
// time levels (Levels 2; aux1..3 then null). The loop is made for each presence of fcor and
// bedslope (Fc, Slope), so that it has no branch and runs side by side.
template <int Levels, bool Fc, bool Slope>
void mom_cell_loop(int n, const StorageIn& st, const real* __restrict fcor, const real* __restrict areap,
                    const real* __restrict u, const real* __restrict v, const real* __restrict h,
                    const real* __restrict dpx, const real* __restrict dpy, const real* __restrict aux1,
                    const real* __restrict aux2, const real* __restrict aux3, const real* __restrict bedslope,
                    const real* __restrict cfrict, const real* __restrict uelwc, real* __restrict su,
                    real* __restrict sv, real* __restrict fa, real* __restrict sp) {
  const real* __restrict h1 = st.h1;
  const real* __restrict u1 = st.u1;
  const real* __restrict v1 = st.v1;
  const real* __restrict h2 = st.h2;
  const real* __restrict u2 = st.u2;
  const real* __restrict v2 = st.v2;
  const real c = st.c, tfac2 = st.tfac2, tfac3 = st.tfac3, hmin = st.hmin;
  for (int x = 0; x < n; ++x) {
    const real A = areap[x];
    const real fc = Fc ? fcor[x] : 0.0f;
    MomStorage m;
    if constexpr (Levels > 0)
      m = mom_storage<Levels == 2>(c, tfac2, tfac3, hmin, A, h1[x], u1[x], v1[x], h2[x], u2[x], v2[x]);
    else
      m = {aux1[x], aux3[x], aux2[x]};
    su[x] = (fc * v[x] - dpx[x]) * h[x] * A + m.a3;
    sv[x] = (-fc * u[x] - dpy[x]) * h[x] * A + m.a2;
    fa[x] = (Slope ? bedslope[x] * cfrict[x] : cfrict[x]) * uelwc[x] * A;
    sp[x] = m.a1 - fa[x];
  }
}
template <int Levels>
void mom_cell_terms(int n, const StorageIn& st, const real* fcor, const real* areap, const real* u, const real* v,
                    const real* h, const real* dpx, const real* dpy, const real* aux1, const real* aux2,
                    const real* aux3, const real* bedslope, const real* cfrict, const real* uelwc, real* su, real* sv,
                    real* fa, real* sp) {
  auto loop = [&](auto fc, auto slope) {
    mom_cell_loop<Levels, decltype(fc)::value, decltype(slope)::value>(n, st, fcor, areap, u, v, h, dpx, dpy, aux1, aux2,
                                                                         aux3, bedslope, cfrict, uelwc, su, sv, fa, sp);
  };
  auto with_slope = [&](auto fc) {
    if (bedslope != nullptr)
      loop(fc, std::true_type());
    else
      loop(fc, std::false_type());
  };
  if (fcor != nullptr)
    with_slope(std::true_type());
  else
    with_slope(std::false_type());
}

// Momentum face coefficients of n consecutive face slots: a = w(visk hk dsxy, flux).
template <class W>
void face_coef_run(W wfn, int n, const real* __restrict vk, const real* __restrict hk, const real* __restrict dsxy,
                   const real* __restrict q, real* __restrict a) {
  for (int x = 0; x < n; ++x) a[x] = wfn(vk[x] * hk[x] * dsxy[x], q[x]);
}

// Face depths of n consecutive face slots from their pressures and bed levels, at least hmin.
void face_depth_run(int n, real hmin, real gi, const real* __restrict pk, const real* __restrict zbk,
                    real* __restrict hk) {
  for (int x = 0; x < n; ++x) hk[x] = std::max(hmin, pk[x] * gi - zbk[x]);
}

}  // namespace

void flow_time_terms() {
  FlowVars& f = flow;
  const BndForceFields& wf = bnd.work.force;
  const bool eulerian_wind = !wf.wind_lagrangian && (wf.wind_curve_on || wf.wind_field_on);
  // The storage terms depend on the old levels alone, which hold for the whole step: the
  // momentum cell pass forms them where it reads them (mom_storage), and aux1..3 are neither
  // written nor allocated. They are kept in the arrays when the step adds surface stresses to
  // them, or structures (rubble mounds) set their own in some cells.
  bool& kept = flow_imp.work.time_terms_kept;
  kept = !flow_imp.settings.form_time_terms || wave_fields_on() || eulerian_wind || struct_any();
  if (!kept) return;
  const int nd = grid.ncellsD;
  for (Array1<real>* a : {&f.work.aux1, &f.work.aux2, &f.work.aux3})
    if (a->size() != nd) a->resize(nd);
  time_terms_kernel(grid.ncells, storage_inputs(grid.ncells), grid.areap, f.work.aux1, f.work.aux3, f.work.aux2);
  // Wave forcing (radiation-stress force per unit area over the water density) on every active
  // cell, dry ones included: wave_props_flowgrid has already zeroed it on dry cells.
  if (wave_fields_on())
    surface_stress_kernel(grid.ncells, grid.areap, wavefl.work.wavestrx, wavefl.work.wavestry, f.work.aux3,
                          f.work.aux2);
  // The Eulerian wind stress: the curve's uniform stress, else that of each cell. The Lagrangian
  // wind enters each outer iteration instead (flow_mom_coef).
  if (wf.wind_lagrangian) return;
  if (wf.wind_curve_on) {
    surface_stress_uniform_kernel(grid.ncells, grid.areap, wf.wind_taux, wf.wind_tauy, f.work.aux3, f.work.aux2);
  } else if (wf.wind_field_on) {
    surface_stress_kernel(grid.ncells, grid.areap, wf.wind_tauxc, wf.wind_tauyc, f.work.aux3, f.work.aux2);
  }
}

void flow_mom_coef(AcoefFn afn) {
  FlowVars& f = flow;
  const GridVars& g = grid;
  View1<real> su = f.work.su, sv = f.work.sv, sp = f.work.sp, fa = fric.work.aux1;
  View2<real> acoef = f.work.acoef;
  View1<const real> h = f.state.h, u = f.state.u, v = f.state.v, dpx = f.work.dpx, dpy = f.work.dpy;
  View1<const real> areap = g.areap, aux1 = f.work.aux1, aux2 = f.work.aux2, aux3 = f.work.aux3;
  View1<const real> fcor = f.settings.fcor, cfrict = fric.work.cfrict, uelwc = fric.work.uelwc,
                    bedslope = fric.work.bedslope;
  View2<const real> visk = f.work.visk, hk = f.work.hk, flux = f.state.flux;
  const FaceView dsxy = g.dsxy;
  const bool has_fcor = f.settings.fcor.allocated();
  {
    // Pressure gradient explicit (-g grad(eta) h A, dpx already holds g grad(eta)); bottom stress
    // implicit, -cfrict uelwc phi A. One pass over the cells through plain pointers, which the
    // compiler runs side by side; without a Coriolis parameter it is 0 in every cell.
    // The storage terms from aux1..3 when flow_time_terms kept them there, else formed here.
    const int n = g.ncells, nd = g.ncellsD;
    const bool kept = flow_imp.work.time_terms_kept;
    const StorageIn st = kept ? StorageIn() : storage_inputs(n);
    auto pass = [&](auto levels) {
      mom_cell_terms<decltype(levels)::value>(
          n, st, has_fcor ? cell_array_base(fcor, n) : nullptr, cell_array_base(areap, n), cell_array_base(u, nd),
          cell_array_base(v, nd), cell_array_base(h, nd), cell_array_base(dpx, n), cell_array_base(dpy, n),
          kept ? cell_array_base(aux1, n) : nullptr, kept ? cell_array_base(aux2, n) : nullptr,
          kept ? cell_array_base(aux3, n) : nullptr, bedslope.size() > 0 ? cell_array_base(bedslope, n) : nullptr,
          cell_array_base(cfrict, n), cell_array_base(uelwc, n), cell_array_base(su, n), cell_array_base(sv, n),
          cell_array_base(fa, n), cell_array_base(sp, n));
    };
    if (kept)
      pass(std::integral_constant<int, 0>());
    else if (st.three)
      pass(std::integral_constant<int, 2>());
    else
      pass(std::integral_constant<int, 1>());
  }
  // Face coefficients from the conductance (viscosity x depth x face length over distance) and
  // the flux, with the scheme's weight function expanded in the loop.
  View1<const int> ncface = g.ncface;
  const int nc = g.ncells, nmf = g.nmaxfaces, nd = g.ncellsD;
  const real* const vk = face_array_base(visk, nmf, nd);
  const real* const hf = face_array_base(hk, nmf, nd);
  const real* const qf = face_array_base(flux, nmf, nd);
  real* const af = face_array_base(acoef, nmf, nd);
  FaceRuns dsxy_runs(dsxy, nc, nmf);
  acoef_dispatch(afn, [&](auto wfn) {
    for (int i0 = 1; i0 <= nc; i0 += FaceRuns::kCells) {
      const int i1 = std::min(nc, i0 + FaceRuns::kCells - 1);
      const std::ptrdiff_t c0 = static_cast<std::ptrdiff_t>(i0 - 1) * nmf;
      const real* dr = dsxy_runs.run(ncface, i0, i1);
      if (dr != nullptr) {
        // Every face slot of these cells is a face: one flat loop over them (vectorised).
        face_coef_run(wfn, static_cast<int>((i1 - i0 + 1) * nmf), vk + c0, hf + c0, dr, qf + c0, af + c0);
        continue;
      }
      for (int i = i0; i <= i1; ++i) {
        // The face arrays through one column offset (see pcorr_faces).
        const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(i - 1) * nmf;
        const real* di = &dsxy(1, i);
        const int nf = ncface(i);
        for (int k = 0; k < nf; ++k) af[ci + k] = wfn(vk[ci + k] * hf[ci + k] * di[k], qf[ci + k]);
      }
    }
  });
  // Bottom friction on the velocity relative to the wave mass-flux (Stokes) velocity.
  if (run_with_waves(run.run_mode) && f.settings.wave_mass_flux)
    for (int i = 1; i <= g.ncells; ++i) {
      su(i) += f.work.us(i) * fa(i);
      sv(i) += f.work.vs(i) * fa(i);
    }
  // Atmospheric pressure field.
  const BndForceFields& wf = bnd.work.force;
  if (wf.press_field_on)
    atm_pressure_kernel(g.ncells, 1.0f / f.settings.rhow, wf.dpatmx, wf.dpatmy, h, areap, su, sv);
  // Momentum dispersion of the vertical profile of the current, ramped like the forcing.
  if (q3d.settings.on && q3d.settings.to_flow)
    q3d_mom_sources(der.opts2, g.ncells, run.ramp, areap, q3d.work.f3dxx, q3d.work.f3dxy, q3d.work.f3dyy, su, sv,
                    q3d.work.f3du, q3d.work.f3dv);
  // Wind relative to the current (Lagrangian frame): the curve's wind, else that of each cell.
  if (wf.wind_lagrangian && wf.wind_aux.size() > 0) {
    if (wf.wind_curve_on)
      relative_wind_uniform_kernel(g.ncells, wf.wind_aux, wf.wind_velx, wf.wind_vely, f.work.us, f.work.vs, sp, su,
                                   sv);
    else if (wf.wind_field_on)
      relative_wind_kernel(g.ncells, wf.wind_aux, wf.wind_u, wf.wind_v, f.work.us, f.work.vs, sp, su, sv);
  }
  if (veg.settings.on)
    veg_drag(g.ncells, veg.settings.cd, veg.settings.diam, veg.settings.height, h, uelwc, areap, veg.work.density, sp);
}

void flow_bnd_terms_implicit() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  BndWallTerms t;
  t.ncells = g.ncells;
  t.ncface = g.ncface;
  t.cell2cell = g.cell2cell;
  t.fnx = g.fnx;
  t.fny = g.fny;
  t.rx = g.rx;
  t.ry = g.ry;
  t.ds = g.ds;
  t.hk = f.work.hk;
  t.kstot = fric.state.kstot;
  t.iwet = f.state.iwet;
  t.u = f.state.u;
  t.v = f.state.v;
  t.sp = f.work.sp;
  t.spu = f.work.spu;
  t.spv = f.work.spv;
  t.su = f.work.su;
  t.sv = f.work.sv;
  t.wall_on = fric.settings.wall_on;
  t.wall_factor = fric.settings.wall_factor;
  t.cd_log = fric_cd_log;
  bnd_terms_implicit(flow_bnd_fields(), t);
  if (struct_any()) struct_mom_coef(flow_struct_fields());
}

void flow_pcorr_coef() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  const real alpha = solv.relax(2);
  View1<const real> sp = f.work.sp, areap = g.areap, dpx = f.work.dpx, dpy = f.work.dpy, h = f.state.h,
                    u = f.state.u, v = f.state.v;
  View1<const int> iwet = f.state.iwet;
  View1<real> dcoef = f.work.dcoef, rcoef = f.work.anbsum, uhat = flow_pseudo_u(), vhat = flow_pseudo_v();
  View2<real> acoef = f.work.acoef;

  // 1. Relaxed response coefficients d = alpha A / aP and r = alpha sum(a) / aP. A positive
  //    source is left out of aP so that 1 - r stays at least 1 - alpha and d stays finite.
  //    By blocks of cells: the sums of the face coefficients first (cell_face_sums), then the
  //    cells' values, each a pass over the block.
  View1<const int> ncface = g.ncface;
  const int nc = g.ncells, nmf = g.nmaxfaces, nd = g.ncellsD;
  real sums[FaceRuns::kCells];
  const real* const af = face_array_base(View2<const real>(acoef), nmf, nd);
  for (int i0 = 1; i0 <= nc; i0 += FaceRuns::kCells) {
    const int m = std::min(nc - i0 + 1, FaceRuns::kCells);
    cell_face_sums(ncface, af, nmf, i0, m, sums);
    for (int x = 0; x < m; ++x) {
      const int i = i0 + x;
      const real s = sums[x];
      const real ap = std::max(s - std::min(sp(i), 0.0f), 1e-6f);
      const real c = alpha * static_cast<real>(iwet(i)) / ap;
      rcoef(i) = s * c;
      dcoef(i) = areap(i) * c;
      uhat(i) = (dpx(i) * dcoef(i) * h(i) + u(i)) * static_cast<real>(iwet(i));
      vhat(i) = static_cast<real>(iwet(i)) * (dcoef(i) * dpy(i) * h(i) + v(i));
    }
  }
  // 2. Face coefficients of the pressure-correction equation and 3. face fluxes, in one pass over
  //    the faces; skewness-corrected fluxes where the grid has skewed faces.
  if (f.settings.skew_corr) {
    pcorr_faces<true, false>();
    flow_face_flux_skew();
  } else {
    pcorr_faces<true, true>();
  }
  // 4. Prescribed fluxes of the flux and cross-shore boundary faces.
  flow_bnd_flux_faces();
  // 5. Storage and volume imbalance: su = -A (eta - eta_1)/dt - sum of the outflows.
  View1<real> spw = f.work.sp, su = f.work.su;
  const bool three = run.flow_tlev == 2;
  View1<const real> p = f.state.p, p1 = f.state.p1, p2 = three ? View1<const real>(f.state.p2) : p1;
  View2<const real> flux = f.state.flux;
  const real pf = run.flow_tlev == 1 ? 1.0f : f.settings.tfac1;
  const real a = 1.0f / (f.settings.grav * run.dtime), tfac2 = f.settings.tfac2, tfac3 = f.settings.tfac3;
  const real* const qf = face_array_base(flux, nmf, nd);
  for (int i0 = 1; i0 <= nc; i0 += FaceRuns::kCells) {
    const int m = std::min(nc - i0 + 1, FaceRuns::kCells);
    cell_face_sums(ncface, qf, nmf, i0, m, sums);
    for (int x = 0; x < m; ++x) {
      const int i = i0 + x;
      const LevelStorage st = level_storage(three, areap(i), a, tfac2, tfac3, p1(i), p2(i));
      spw(i) = st.coef;
      su(i) = p(i) * pf * st.coef + st.src - sums[x];
    }
  }
  // 6. Deferred skewness source.
  if (f.settings.skew_corr) flow_pcorr_skew_source();
}

void flow_face_flux() { pcorr_faces<false, true>(); }

void flow_correct() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  View1<real> pp = f.work.pp, p = f.state.p, h = f.state.h, u = f.state.u, v = f.state.v;
  // 1. Zero-gradient ghost values of pp behind the wall faces and the flux and cross-shore
  //    strings; a cross-shore outflow ghost keeps the correction that imposes its level.
  for (int n = 1; n <= bnd.ncell; ++n) pp(g.cell2cell(bnd.kface(n), bnd.icell(n))) = pp(bnd.icell(n));
  bnd_ghost_pp_strings(pp, f.state.flux);
  // 2. Gradient of the correction.
  grad_runs_eval(der.opts2, f.work.grad_runs, der.limiter, f.work.pp, f.work.dppx, f.work.dppy);
  // 3. Velocity correction of the wet cells, then the flux correction of each face between wet
  //    cells: the cells of the regular runs one face slot at a time by stride (correct_run), the
  //    others through the neighbour tables.
  View1<const real> dppx = f.work.dppx, dppy = f.work.dppy, dcoef = f.work.dcoef, rcoef = f.work.anbsum;
  View1<const int> iwet = f.state.iwet;
  const int nc = g.ncells, nmf = g.nmaxfaces, nd = g.ncellsD;
  correct_velocities(nc, cell_array_base(iwet, nd), cell_array_base(View1<const real>(h), nd),
                     cell_array_base(dcoef, nd), cell_array_base(rcoef, nd), cell_array_base(dppx, nd),
                     cell_array_base(dppy, nd), cell_array_base(u, nd), cell_array_base(v, nd));
  const int* const nfuniq = cell_array_base(View1<const int>(g.geom_nfuniq), nd);
  const int* const kfu = face_array_base(View2<const int>(g.geom_kfuniq), nmf, nd);
  const FaceIntView kbv = g.geom_kback;  // face seen back: one column may serve every cell
  const int* const kbk = face_table_base(kbv, nmf, nd);
  const std::ptrdiff_t kbs = kbv.active_stride();
  const int* const c2c = face_array_base(View2<const int>(g.cell2cell), nmf, nd);
  const real* const af = face_array_base(View2<const real>(f.work.acoef), nmf, nd);
  real* const qf = face_array_base(View2<real>(f.state.flux), nmf, nd);
  const int* const iw = cell_array_base(iwet, nd);
  const real* const ppc = cell_array_base(View1<const real>(pp), nd);
  auto tables = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const int nu = nfuniq[i - 1];
      if (iw[i - 1] == 0 || nu == 0) continue;
      // The face arrays through one column offset (see pcorr_faces).
      const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(i - 1) * nmf;
      const int* ku = kfu + ci;
      const int* nbi = c2c + ci;
      const int* kbi = kbk + static_cast<std::ptrdiff_t>(i - 1) * kbs;
      const real* ai = af + ci;
      real* qi = qf + ci;
      const real ppi = ppc[i - 1];
      for (int m = 0; m < nu; ++m) {
        const int k = ku[m] - 1;
        const int j = nbi[k];
        if (iw[j - 1] == 0) continue;  // faces to dry cells keep their flux
        const real q = qi[k] - (ppc[j - 1] - ppi) * ai[k];
        qi[k] = q;
        qf[static_cast<std::ptrdiff_t>(j - 1) * nmf + (kbi[k] - 1)] = -q;
      }
    }
  };
  runs_and_tables(f.work.face_runs, nc, nmf, tables,
                  [&](const FaceRun& fr, int m, int c, std::ptrdiff_t own, std::ptrdiff_t back) {
                    correct_run(fr.m, fr.stride[m], nmf, iw + c, ppc + c, af + own, qf + own, qf + back);
                  });
  // 4. Skewness correction of the fluxes between wet cells.
  if (f.settings.skew_corr) flow_correct_skew();
  // 5. Water level and depth of every cell, ghosts included; the scaled correction is the start
  //    guess of the next solve.
  View1<const real> zb = g.state.zb;
  const real prel = f.settings.p_relax, pfac = f.settings.pres_corr_fac, gi = f.settings.gravinv,
             hmin = f.settings.hmin;
  for (int i = 1; i <= g.ncellsD; ++i) {
    p(i) += prel * pp(i);
    pp(i) *= pfac;
    h(i) = std::max(hmin, p(i) * gi - zb(i));
  }
  // 6. Ghost water levels behind the wall faces.
  for (int n = 1; n <= bnd.ncell; ++n) p(g.cell2cell(bnd.kface(n), bnd.icell(n))) = p(bnd.icell(n));
  // 7. Ghost levels of the flux strings and of the cross-shore strings without outflow.
  bnd_ghost_level_strings(flow_bnd_fields());
}

Array2<real>& flow_face_pressures() { return flow.work.acoef; }

Array1<real>& flow_pseudo_u() { return flow.work.spu; }
Array1<real>& flow_pseudo_v() { return flow.work.spv; }

void flow_face_depths() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  View2<const real> pk = flow_face_pressures(), zbk = g.state.zbk;
  const FaceView dsx = g.dsx, dsy = g.dsy;
  View2<real> hk = f.work.hk;
  View1<real> dpx = f.work.dpx, dpy = f.work.dpy;
  const real gi = f.settings.gravinv, hmin = f.settings.hmin;
  View1<const int> ncface = g.ncface;
  View1<const real> areap = g.areap;
  // The face arrays through one column offset per cell (see pcorr_faces).
  const int nc = g.ncells, nmf = g.nmaxfaces, nd = g.ncellsD;
  const real* const pf = face_array_base(pk, nmf, nd);
  const real* const zf = face_array_base(zbk, nmf, nd);
  real* const hf = face_array_base(hk, nmf, nd);
  FaceRuns dsx_runs(dsx, nc, nmf), dsy_runs(dsy, nc, nmf);
  // By blocks of cells: the face depths of a block whose cells have every face slot as one flat
  // loop over its faces (vectorised), else cell by cell; then the gradient sums of each cell in
  // face order. The same values either way.
  for (int i0 = 1; i0 <= nc; i0 += FaceRuns::kCells) {
    const int i1 = std::min(nc, i0 + FaceRuns::kCells - 1);
    if (cell_block_has_faces(ncface, i0, i1 - i0 + 1, nmf)) {
      const std::ptrdiff_t c0 = static_cast<std::ptrdiff_t>(i0 - 1) * nmf;
      face_depth_run(static_cast<int>((i1 - i0 + 1) * nmf), hmin, gi, pf + c0, zf + c0, hf + c0);
    } else {
      for (int i = i0; i <= i1; ++i) {
        const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(i - 1) * nmf;
        face_depth_run(ncface(i), hmin, gi, pf + ci, zf + ci, hf + ci);
      }
    }
    const real* xr = nmf == 4 ? dsx_runs.run(ncface, i0, i1) : nullptr;
    const real* yr = nmf == 4 ? dsy_runs.run(ncface, i0, i1) : nullptr;
    if (xr != nullptr && yr != nullptr) {
      // Four faces to every cell: the gradient sums as passes over the block.
      const int m = i1 - i0 + 1;
      const std::ptrdiff_t c0 = static_cast<std::ptrdiff_t>(i0 - 1) * nmf;
      real sx[FaceRuns::kCells], sy[FaceRuns::kCells];
      face_wsums4(m, xr, pf + c0, sx);
      face_wsums4(m, yr, pf + c0, sy);
      for (int x = 0; x < m; ++x) {
        dpx(i0 + x) = sx[x] / areap(i0 + x);
        dpy(i0 + x) = sy[x] / areap(i0 + x);
      }
      continue;
    }
    for (int i = i0; i <= i1; ++i) {
      const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(i - 1) * nmf;
      const real* dsxi = &dsx(1, i);
      const real* dsyi = &dsy(1, i);
      const int nf = ncface(i);
      real sx = 0.0f, sy = 0.0f;
      for (int k = 0; k < nf; ++k) {
        const real pv = pf[ci + k];
        sx += dsxi[k] * pv;
        sy += dsyi[k] * pv;
      }
      // Green-Gauss gradient of the face pressures.
      dpx(i) = nf > 0 ? sx / areap(i) : 0.0f;
      dpy(i) = nf > 0 ? sy / areap(i) : 0.0f;
    }
  }
}

// The face pressures of interp_cell2face with the wet-side rule and no skewness correction: the
// cells of the regular runs one face slot at a time by stride (wet_side_run), the others through
// the neighbour tables. The same values either way.
static void face_pressures_by_runs() {
  FlowVars& f = flow;
  const GridVars& g = grid;
  const int nc = g.ncells, nf = g.nmaxfaces, nd = g.ncellsD;
  const int* const iw = cell_array_base(View1<const int>(f.state.iwet), nd);
  const real* const p = cell_array_base(View1<const real>(f.state.p), nd);
  const real* const wf = face_array_base(View2<const real>(interp.wf), nf, nd);
  Array2<real>& pka = flow_face_pressures();
  real* const pk = face_array_base(View2<real>(pka), nf, nd);
  runs_and_tables(
      f.work.face_runs, nc, nf,
      [&](int first, int last) { interp_cell2face_wet_side_cells(f.state.p, f.state.iwet, pka, first, last); },
      [&](const FaceRun& fr, int m, int c, std::ptrdiff_t own, std::ptrdiff_t back) {
        wet_side_run(fr.m, fr.stride[m], nf, iw + c, p + c, wf + own, pk + own, pk + back);
      });
}

// Velocity gradients, limited pressure gradient, face pressures (wet side across wet/dry faces)
// and the face depths and pressure gradient that follow: the end of every outer iteration. Within
// a step the velocity gradients go by the gradient runs of its stencils (the same sums); the
// starting state, formed before any step has found them, through the stencil tables; likewise the
// face pressures by the face runs.
static void gradients_and_face_values(View1<const GradRun> runs) {
  FlowVars& f = flow;
  grad_runs_evalvec(der.opts2, runs, der.limiter, f.state.u, f.state.v, f.work.dux, f.work.duy, f.work.dvx, f.work.dvy);
  if (der.limiter > 0) der_grad_lim(f.state.p, der.limiter, f.work.dpx, f.work.dpy);
  if (f.settings.skew_corr || runs.size() == 0)
    interp_cell2face(f.state.p, kInterpWetSide, f.state.iwet, f.settings.skew_corr, flow_face_pressures(), &f.work.dpx,
                     &f.work.dpy);
  else
    face_pressures_by_runs();
  flow_face_depths();
}

void flow_init_fields() { gradients_and_face_values(View1<const GradRun>()); }

void flow_iteration_face_values() { gradients_and_face_values(flow.work.grad_runs); }

}  // namespace tav
