#include "coupling/roller_solve.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr int kMaxSweeps = 1000;   // sweeps of one solve
constexpr int kMinSweeps = 20;     // sweeps before convergence is tested
constexpr int kCheckEvery = 50;    // sweeps between reports and divergence tests
constexpr real kMinCelerity = 0.1f;  // celerity floor of the pseudo-time step [m/s]
constexpr real kMinWave = 1e-6f;     // wave height above which a point carries a roller [m]

// The I and J transport terms, d(uR)/dx and d(vR)/dy, of point (i, j) from the current values of
// R (points already visited in this sweep hold their new values). Edge false promises
// 3 <= i <= ni-2 and 3 <= j <= nj-2, so that every neighbour test drops out of the interior.
template <int Scheme, bool Edge>
struct Transport;

// First-order upwind: the difference towards the point from the side the transport comes from.
template <bool Edge>
real upwind1_j(const RollerSweep& s, int i, int j, real vij) {
  const auto& v = s.v;
  const auto& r = s.r;
  if ((!Edge || j > 1) && vij > 0.0f) return (vij * r(i, j) - v(i, j - 1) * r(i, j - 1)) / s.dyf(j);
  if ((!Edge || j < s.nj) && vij <= 0.0f) return (v(i, j + 1) * r(i, j + 1) - vij * r(i, j)) / s.dyf(j + 1);
  return 0.0f;
}

template <bool Edge>
struct Transport<kRollerUpwind1, Edge> {
  static real ti(const RollerSweep& s, int i, int j, real uij) {
    const auto& u = s.u;
    const auto& r = s.r;
    if (uij > 0.0f) return (uij * r(i, j) - u(i - 1, j) * r(i - 1, j)) / s.dxf(i);
    if (uij < 0.0f) return (u(i + 1, j) * r(i + 1, j) - uij * r(i, j)) / s.dxf(i + 1);
    return 0.0f;
  }
  static real tj(const RollerSweep& s, int i, int j, real vij) { return upwind1_j<Edge>(s, i, j, vij); }
};

// Lax-Wendroff: the centred difference less the second-order correction; along J the first and
// last rows take the first-order upwind term.
template <bool Edge>
struct Transport<kRollerLax, Edge> {
  static real ti(const RollerSweep& s, int i, int j, real uij) {
    const auto& u = s.u;
    const auto& r = s.r;
    const real up = u(i + 1, j), um = u(i - 1, j), rp = r(i + 1, j), r0 = r(i, j), rm = r(i - 1, j);
    return (up * rp - um * rm) / s.dxc(i) -
           0.5f * s.dt * (up * up * rp - 2.0f * uij * uij * r0 + um * um * rm) / (s.dxf(i + 1) * s.dxf(i));
  }
  static real tj(const RollerSweep& s, int i, int j, real vij) {
    if (Edge && (j == 1 || j == s.nj)) return upwind1_j<true>(s, i, j, vij);
    const auto& v = s.v;
    const auto& r = s.r;
    const real vp = v(i, j + 1), vm = v(i, j - 1), rp = r(i, j + 1), r0 = r(i, j), rm = r(i, j - 1);
    return (vp * rp - vm * rm) / s.dyc(j) -
           0.5f * s.dt * (vp * vp * rp - 2.0f * vij * vij * r0 + vm * vm * rm) / (s.dyf(j + 1) * s.dyf(j));
  }
};

// Second-order upwind: the three-point one-sided difference, first order next to the last point
// and nothing at the end the transport leaves from.
template <bool Edge>
struct Transport<kRollerUpwind2, Edge> {
  static real ti(const RollerSweep& s, int i, int j, real uij) {
    const auto& u = s.u;
    const auto& r = s.r;
    const real f0 = uij * r(i, j);
    if (uij > 0.0f) {
      if (!Edge || i > 2) return (3.0f * f0 - 4.0f * (u(i - 1, j) * r(i - 1, j)) + u(i - 2, j) * r(i - 2, j)) / (2.0f * s.dxf(i));
      return (f0 - u(i - 1, j) * r(i - 1, j)) / s.dxf(i);
    }
    if (!Edge || i < s.ni - 1)
      return (-3.0f * f0 + 4.0f * (u(i + 1, j) * r(i + 1, j)) - u(i + 2, j) * r(i + 2, j)) / (2.0f * s.dxf(i));
    return (u(i + 1, j) * r(i + 1, j) - f0) / s.dxf(i + 1);
  }
  static real tj(const RollerSweep& s, int i, int j, real vij) {
    const auto& v = s.v;
    const auto& r = s.r;
    const real g0 = vij * r(i, j);
    if (vij > 0.0f) {
      if (!Edge || j > 2) return (3.0f * g0 - 4.0f * (v(i, j - 1) * r(i, j - 1)) + v(i, j - 2) * r(i, j - 2)) / (2.0f * s.dyf(j));
      if (j == 2) return (g0 - v(i, j - 1) * r(i, j - 1)) / s.dyf(j);
      return 0.0f;
    }
    if (!Edge || j < s.nj - 1)
      return (-3.0f * g0 + 4.0f * (v(i, j + 1) * r(i, j + 1)) - v(i, j + 2) * r(i, j + 2)) / (2.0f * s.dyf(j));
    if (j == s.nj - 1) return (v(i, j + 1) * r(i, j + 1) - g0) / s.dyf(j + 1);
    return 0.0f;
  }
};

// One point of the sweep: the roller dissipation from R before its update, the pseudo-time gain
// dt (e Dw - (TI + Dr) - TJ), R kept at or above zero; the gain before that limit is summed.
template <int Scheme, bool Edge>
inline void sweep_point(const RollerSweep& s, int i, int j, real& sum) {
  if (s.act(i, j) == 0) return;
  // (roller dissipation of the roller energy balance, D_r = g beta R / c, beta the dissipation coefficient)
  const real dr = s.grav_beta * s.r(i, j) / s.c(i, j);
  s.rdiss(i, j) = dr;
  const real ti = Transport<Scheme, Edge>::ti(s, i, j, s.u(i, j));
  const real tj = Transport<Scheme, Edge>::tj(s, i, j, s.v(i, j));
  const real gain = s.dt * (s.eff * s.dw(i, j) - (ti + dr) - tj);
  s.r(i, j) = std::max(s.r(i, j) + gain, 0.0f);
  sum += gain * gain;
}

// A sweep of one scheme: the lines next to the I ends and the points next to the J ends check
// their neighbours; the interior of a line does not.
template <int Scheme>
real sweep(const RollerSweep& s) {
  real sum = 0.0f;
  const int ni = s.ni, nj = s.nj;
  for (int i = 2; i <= ni - 1; ++i) {
    if (i < 3 || i > ni - 2) {
      for (int j = 1; j <= nj; ++j) sweep_point<Scheme, true>(s, i, j, sum);
      continue;
    }
    const int head = std::min(2, nj);
    for (int j = 1; j <= head; ++j) sweep_point<Scheme, true>(s, i, j, sum);
    for (int j = 3; j <= nj - 2; ++j) sweep_point<Scheme, false>(s, i, j, sum);
    for (int j = std::max(3, nj - 1); j <= nj; ++j) sweep_point<Scheme, true>(s, i, j, sum);
  }
  return sum;
}

using SweepFn = real (*)(const RollerSweep&);

SweepFn sweep_of(int scheme) {
  if (scheme == kRollerUpwind1) return sweep<kRollerUpwind1>;
  if (scheme == kRollerLax) return sweep<kRollerLax>;
  return sweep<kRollerUpwind2>;
}

// A sweep line: three blanks, the sweep in four columns, two blanks, the error as ES12.3.
void sweep_line(int n, real err) { diag_print_message("   " + fmt_i(n, 4) + "  " + fmt_es(err, 12, 3)); }

// Per point the active flag, the celerity and the transport velocities, J first.
void roller_fields(const RollerWaveFields& wg, real grav, real hdry, int ni, int nj, RollerField<int> act,
                   RollerField<real> c, RollerField<real> u, RollerField<real> v) {
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const real h = wg.h(i, j);
      act(i, j) = (h > hdry && wg.hgt(i, j) > kMinWave) ? 1 : 0;
      const real ci = std::sqrt(grav * std::max(h, hdry));
      c(i, j) = ci;
      u(i, j) = ci * wg.unitx(i, j) + wg.u(i, j);
      v(i, j) = ci * wg.unity(i, j) + wg.v(i, j);
    }
}

// A wave-grid field (I first) into its J-first copy and back.
void to_sweep(View2<const real> a, RollerField<real> t, int ni, int nj) {
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) t(i, j) = a(i, j);
}
void from_sweep(RollerField<const real> t, View2<real> a, int ni, int nj) {
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) a(i, j) = t(i, j);
}

// Pseudo-time step: the Courant number times the smallest forward spacing over the celerity
// (at least 0.1 m/s) of the points i = 1 .. ni-1; the current does not enter.
real pseudo_step(View1<const real> dxf, View1<const real> dyf, RollerField<const real> c, int ni, int nj,
                 real courant) {
  real m = 1e20f;
  // (Courant-Friedrichs-Lewy condition, dt = Cr min(dx) / c)
  for (int i = 1; i <= ni - 1; ++i)
    for (int j = 1; j <= nj; ++j) m = std::min(m, std::min(dxf(i), dyf(j)) / std::max(c(i, j), kMinCelerity));
  return courant * m;
}

// Roller stresses R ex^2, R ex ey, R ey^2 at every point (active or not), the roller dissipation
// added to the breaking dissipation.
void roller_stresses(const RollerWaveFields& wg, View2<const real> r, View2<const real> rdiss, int ni, int nj,
                     View2<real> sxx, View2<real> sxy, View2<real> syy) {
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      // (roller radiation stresses, R e_x^2, R e_x e_y, R e_y^2)
      const real ex = wg.unitx(i, j), ey = wg.unity(i, j), rij = r(i, j);
      sxx(i, j) = rij * ex * ex;
      sxy(i, j) = rij * ex * ey;
      syy(i, j) = rij * ey * ey;
      wg.diss(i, j) += rdiss(i, j);
    }
}

// Forces of the roller stresses per unit water density, minus their divergence (central inside,
// one-sided at the edges), tapered to nothing in water of at most hr = max(5 hdry, 0.05 m) and
// full from 2 hr; added to the wave forcing.
void roller_forces(const RollerWaveFields& wg, View1<const real> dxc, View1<const real> dyc, View2<const real> sxx,
                   View2<const real> sxy, View2<const real> syy, View2<real> fx, View2<real> fy, int ni, int nj,
                   real hdry, real rhow) {
  const real hr = std::max(5.0f * hdry, 0.05f);
  const real pi = std::numbers::pi_v<real>;
  for (int j = 1; j <= nj; ++j) {
    const int jp = std::min(j + 1, nj), jm = std::max(j - 1, 1);
    for (int i = 1; i <= ni; ++i) {
      const int ip = std::min(i + 1, ni), im = std::max(i - 1, 1);
      // (force as minus the divergence of the stresses, F_i = -dS_ij/dx_j / rho, tapered by a cosine in shallow water)
      const real w = 0.5f - 0.5f * std::cos(pi * std::min(std::max(wg.h(i, j) - hr, 0.0f), hr) / hr);
      const real ax = (-(sxx(ip, j) - sxx(im, j)) / dxc(i) - (sxy(i, jp) - sxy(i, jm)) / dyc(j)) * w;
      const real ay = (-(sxy(ip, j) - sxy(im, j)) / dxc(i) - (syy(i, jp) - syy(i, jm)) / dyc(j)) * w;
      fx(i, j) = ax / rhow;
      fy(i, j) = ay / rhow;
      wg.strx(i, j) += fx(i, j);
      wg.stry(i, j) += fy(i, j);
    }
  }
}

bool same_extent(View2<const real> a, int ni, int nj) { return a.size(1) == ni && a.size(2) == nj; }

}  // namespace

real roller_sweep(const RollerSweep& s, int scheme) { return sweep_of(scheme)(s); }

RollerSolveEnv roller_env_coupled() {
  RollerSolveEnv e;
  e.grav = flow.settings.grav;
  e.rhow = flow.settings.rhow;
  e.hdry = flow.settings.hdry;
  e.xmdf = wave.settings.sw.xmdf;
  e.file = rtrim(wave.settings.wave_xmdf_file);
  // The k-th wave run of the coupled run writes (k - 1) steering intervals [h].
  const real hours = static_cast<real>(steer.steer_count - 1) * steer.steer_interval / 3600.0f;
  e.time = static_cast<double>(hours);
  e.reftime = out.settings.time_ref_julian;
  return e;
}

bool roller_solve(const RollerWaveFields& wg, const RollerSolveEnv& env) {
  RollerVars::State& st = roller.state;
  RollerVars::Work& rw = roller.work;
  const RollerVars::Settings& set = roller.settings;
  const int ni = st.en.size(1), nj = st.en.size(2);
  if (!st.en.allocated() || ni < 3 || nj < 2 || rw.dxf.size() != ni || rw.dyf.size() != nj ||
      !same_extent(wg.h, ni, nj) || !same_extent(wg.hgt, ni, nj) || !same_extent(wg.unitx, ni, nj) ||
      !same_extent(wg.unity, ni, nj) || !same_extent(wg.u, ni, nj) || !same_extent(wg.v, ni, nj) ||
      !same_extent(wg.diss, ni, nj) || !same_extent(wg.strx, ni, nj) || !same_extent(wg.stry, ni, nj))
    diag_print_error("Surface roller arrays do not match the wave grid",
                     "  Roller grid: " + std::to_string(ni) + " x " + std::to_string(nj) + ", wave grid: " +
                         std::to_string(wg.h.size(1)) + " x " + std::to_string(wg.h.size(2)));

  diag_print_message(" ", "*** Starting Roller ****");

  // The work fields of the sweeps, J first: flags, celerity, transport velocities, the breaking
  // dissipation, R and the roller dissipation (copied in, and back after the sweeps).
  Array2<int> act(nj, ni);
  Array2<real> c(nj, ni), u(nj, ni), v(nj, ni), dw(nj, ni), r(nj, ni), rdiss(nj, ni);
  roller_fields(wg, env.grav, env.hdry, ni, nj, act, c, u, v);
  to_sweep(wg.diss, dw, ni, nj);
  to_sweep(st.en, r, ni, nj);
  to_sweep(rw.diss, rdiss, ni, nj);

  RollerSweep s;
  s.ni = ni;
  s.nj = nj;
  s.dt = pseudo_step(rw.dxf, rw.dyf, c, ni, nj, set.courant);
  s.grav_beta = env.grav * set.diss_coef;
  s.eff = set.eff_coef;
  s.dxf = rw.dxf;
  s.dyf = rw.dyf;
  s.dxc = rw.dxc;
  s.dyc = rw.dyc;
  s.act = act;
  s.c = c;
  s.u = u;
  s.v = v;
  s.dw = dw;
  s.r = r;
  s.rdiss = rdiss;

  diag_print_message("Iteration  Error");
  const SweepFn sweep_fn = sweep_of(set.scheme);
  const real points = static_cast<real>(ni) * static_cast<real>(nj);
  real err_ref = 0.0f, err = 0.0f;
  bool done = false;
  for (int n = 1; n <= kMaxSweeps && !done; ++n) {
    err = std::sqrt(sweep_fn(s) / points);
    if (n == 1) {
      sweep_line(n, err);
      err_ref = err;
      continue;
    }
    if (n < kMinSweeps) continue;
    const real change = std::abs(err - err_ref);
    if (err < set.tol || change < 1e-6f || change / std::max(err, set.tol) < 0.01f) {
      sweep_line(n, err);
      done = true;
    } else if (n % kCheckEvery == 0) {
      sweep_line(n, err);
      if (err > err_ref) {
        // R and the roller dissipation of the last sweep stay; the wave grid is left alone.
        from_sweep(r, st.en, ni, nj);
        from_sweep(rdiss, rw.diss, ni, nj);
        diag_print_warning("Roller Model Divergent", "  Roller Stresses Ignored", "*** Roller Finished ****");
        return false;
      }
      err_ref = err;
    }
  }
  // The sweep limit ends the iteration as if converged, the line counting one past the last.
  if (!done) sweep_line(kMaxSweeps + 1, err);
  from_sweep(r, st.en, ni, nj);
  from_sweep(rdiss, rw.diss, ni, nj);
  act = Array2<int>();
  for (Array2<real>* a : {&c, &u, &v, &dw, &r, &rdiss}) *a = Array2<real>();

  Array2<real> sxx(ni, nj), sxy(ni, nj), syy(ni, nj);
  roller_stresses(wg, st.en, rw.diss, ni, nj, sxx, sxy, syy);
  roller_forces(wg, rw.dxc, rw.dyc, sxx, sxy, syy, rw.fx, rw.fy, ni, nj, env.hdry, env.rhow);
  roller_out_xmdf(wg.diss, env);
  diag_print_message("*** Roller Finished ****", " ");
  return true;
}

void roller_fill_flow(const RollerInterpScal& scal, const RollerInterpVec& vec) {
  WaveFieldVars::Work& w = wavefl.work;
  vec(roller.work.fx, roller.work.fy, w.roller_stx, w.roller_sty);
  scal(roller.work.diss, w.roller_diss);
}

}  // namespace tav
