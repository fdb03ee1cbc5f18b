#include "salinity/sal_step.hpp"

#include <algorithm>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_check.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/conv_deferred.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solv.hpp"
#include "salinity/sal_bnd.hpp"
#include "structures/struct_terms.hpp"

namespace tav {

namespace {

// Equation number of salinity in the solver's tables.
constexpr int kEqSal = 5;
// Residual reported before the first solve of a step.
constexpr real kResStart = 100.0f;
// The iterations may stop on the residual only after this many.
constexpr int kMinIterations = 5;
// Iterations at which a line goes to the screen besides the first.
constexpr int kLineEvery = 10;

void copy(View1<const real> from, View1<real> to, int n) {
  for (int i = 1; i <= n; ++i) to(i) = from(i);
}

// Higher-order advection as a deferred correction of the upwind coefficients, from the current
// salinity; on telescoping and unstructured grids also the skewness correction.
void deferred_corrections(View1<real> su) {
  FlowVars& f = flow;
  const int cs = f.settings.conv_scheme;
  const bool regular = grid.ncellsimple >= grid.ncells;
  const ConvFlow fl{f.state.iwet, f.state.flux, f.work.acoef};
  SalVars::Work& w = sal.work;
  View1<const real> s = sal.state.sal;
  const NvdFn lim = nvd_select(cs);
  if (regular) {
    if (cs == 5) conv_hlpa_scal_reg(fl, s, su);
    else if (lim) conv_nvd_scal_reg(fl, lim, s, su);
    return;
  }
  const bool skew = f.settings.skew_corr;
  if (cs != 5 && !lim && !skew) return;
  der_grad_eval(der.opts2, der.limiter, s, w.dsalx, w.dsaly);
  if (cs == 5) conv_hlpa_scal(fl, s, w.dsalx, w.dsaly, su);
  else if (lim) conv_nvd_scal(fl, lim, s, w.dsalx, w.dsaly, su);
  else conv_skew_scal(fl, w.dsalx, w.dsaly, su);
}

void log_line(const std::string& line) {
  const bool opened = diag_log_open();
  diag_log_line(line);
  if (opened || diag_log_is_open()) diag_log_close();
}

}  // namespace

SalMesh sal_mesh() { return {grid.ncells, grid.ncface, grid.cell2cell, grid.dsxy, grid.areap}; }

void sal_time_terms(int n, bool three, real dt, real tfac2, real tfac3, View1<const real> areap,
                    View1<const real> h1, View1<const real> h2, View1<const real> s1, View1<const real> s2,
                    View1<real> sp, View1<real> aux) {
  // (finite-volume time derivative of h S, backward Euler: A h S / dt)
  if (!three) {
    for (int i = 1; i <= n; ++i) {
      const real a = areap(i) * h1(i) / dt;
      sp(i) = -a;
      aux(i) = s1(i) * a;
    }
    return;
  }
  // (three-level backward difference of h S, weights tfac2 and tfac3 of the flow step)
  for (int i = 1; i <= n; ++i) {
    const real c = areap(i) / dt;
    sp(i) = (tfac3 * h2(i) - tfac2 * h1(i)) * c;
    aux(i) = (tfac2 * h1(i) * s1(i) - tfac3 * h2(i) * s2(i)) * c;
  }
}

void sal_face_coef(AcoefFn f, const SalMesh& m, real rschmidt, View2<const real> difk, View2<const real> hk,
                   View2<const real> flux, View2<real> acoef) {
  for (int i = 1; i <= m.ncells; ++i) {
    const int nf = m.ncface(i);
    for (int k = 1; k <= nf; ++k) {
      // (Fickian diffusion by the eddy viscosity over the Schmidt number, D = nu_t / Sc h ds / dx)
      const real d = difk(k, i) * rschmidt * hk(k, i) * m.dsxy(k, i);
      acoef(k, i) = f(d, flux(k, i));
    }
  }
}

void sal_wetdry_terms(const SalMesh& m, View1<const int> iwet, View1<const real> s, View1<real> aux,
                      View1<real> sp, View2<real> acoef) {
  const int n = m.ncells;
  for (int p = 1; p <= n; ++p) {
    const int nf = m.ncface(p);
    if (iwet(p) == 1) {
      for (int k = 1; k <= nf; ++k) acoef(k, p) *= static_cast<real>(iwet(m.cell2cell(k, p)));
      continue;
    }
    if (iwet(p) != 0) continue;
    aux(p) = 0.0f;
    sp(p) = 0.0f;
    int nwet = 0;
    bool active = false;
    for (int k = 1; k <= nf; ++k) {
      const int nb = m.cell2cell(k, p);
      if (nb <= n) {
        nwet += iwet(nb);
        active = true;
      }
    }
    for (int k = 1; k <= nf; ++k) {
      const int nb = m.cell2cell(k, p);
      acoef(k, p) = nb > n ? 0.0f : nwet > 0 ? static_cast<real>(iwet(nb)) : m.dsxy(k, p);
    }
    // With only ghost neighbours the cell would have no equation: it keeps its salinity.
    if (!active) {
      sp(p) = -1.0f;
      aux(p) = s(p);
    }
  }
}

void sal_bnd_faces(const std::vector<SalBndRec>& recs, real ramp, View2<const int> cell2cell,
                   View2<const real> flux, View1<real> s, View1<real> aux, View1<real> sp, View2<real> acoef) {
  for (const SalBndRec& r : recs) {
    for (int i = 1; i <= r.ncell; ++i) {
      const int w = r.cells(i), c = r.faces(i);
      const int g = cell2cell(c, w);
      if (flux(c, w) < 0.0f) {
        // (inflow: upwind advection of the boundary salinity, ramped from the initial one)
        const real sb = ramp * r.salbnd + (1.0f - ramp) * r.salref(i);
        s(g) = sb;
        aux(w) += sb * acoef(c, w);
        sp(w) -= acoef(c, w);
      } else {
        s(g) = s(w);
      }
      acoef(c, w) = 0.0f;
    }
  }
}

void sal_close_walls(const SalMesh& m, View2<real> acoef) {
  const int n = m.ncells;
  for (int p = 1; p <= n; ++p) {
    const int nf = m.ncface(p);
    for (int k = 1; k <= nf; ++k)
      if (m.cell2cell(k, p) > n) acoef(k, p) = 0.0f;
  }
}

std::string sal_iter_line(int iter, real res) { return fmt_x(4) + fmt_i(iter, 10) + " " + fmt_e(res, 13, 4); }

std::string sal_stats_line(int n, View1<const int> iwet, View1<const real> s, View1<const int> idfull) {
  int count = 0, imax = 1, imin = 1;
  double sum = 0.0;
  real smax = -1.0e6f, smin = 1.0e6f;
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 1) continue;
    ++count;
    sum += s(i);
    if (s(i) > smax) {
      smax = s(i);
      imax = i;
    }
    if (s(i) < smin) {
      smin = s(i);
      imin = i;
    }
  }
  const double avg = count >= 2 ? sum / count : sum;
  return "   salavg=" + fmt_f(avg, 6, 3) + ", salmax(" + fmt_i(idfull(imax), 6) + ")=" + fmt_f(smax, 6, 3) +
         ", salmin(" + fmt_i(idfull(imin), 6) + ")=" + fmt_f(smin, 6, 3);
}

void sal_restore_level() {
  SalVars::State& st = sal.state;
  if (st.sal.allocated() && st.sal1.allocated()) copy(st.sal1, st.sal, st.sal.size());
}

namespace {

// Time terms and face coefficients of the salinity equation; three levels only where the flow
// keeps them.
void sal_coef(const SalMesh& m) {
  FlowVars& f = flow;
  SalVars::State& st = sal.state;
  const int n = grid.ncells;
  const bool three = run.flow_tlev == 2 && st.sal2.allocated() && f.state.h2.allocated();
  sal_time_terms(n, three, run.dtime, f.settings.tfac2, f.settings.tfac3, grid.areap, f.state.h1,
                 three ? View1<const real>(f.state.h2) : View1<const real>(f.state.h1), st.sal1,
                 three ? View1<const real>(st.sal2) : View1<const real>(st.sal1), f.work.sp, sal.work.sal_aux);
  sal_face_coef(acoef_select(f.settings.conv_scheme, false), m, 1.0f / sal.settings.schmidt, f.work.difk, f.work.hk,
                f.state.flux, f.work.acoef);
}

// Wet and dry cells, open boundaries, walls and structures.
void sal_bnd_terms(const SalMesh& m) {
  FlowVars& f = flow;
  SalVars::State& st = sal.state;
  SalVars::Work& w = sal.work;
  sal_wetdry_terms(m, f.state.iwet, st.sal, w.sal_aux, f.work.sp, f.work.acoef);
  sal_bnd_faces(w.bnd, run.ramp, grid.cell2cell, f.state.flux, st.sal, w.sal_aux, f.work.sp, f.work.acoef);
  sal_close_walls(m, f.work.acoef);
  struct_sal_coef(st.sal, w.sal_aux, f.work.sp, f.work.acoef);
}

}  // namespace

void sal_step(const StepHooks& hooks) {
  FlowVars& f = flow;
  SalVars::State& st = sal.state;
  SalVars::Work& w = sal.work;
  const SalVars::Settings& set = sal.settings;
  const SalMesh m = sal_mesh();
  const int n = grid.ncells;

  // The step starts from the previous level, ghost cells included.
  copy(st.sal1, st.sal, grid.ncellsD);
  sal_bnd_update();

  sal_coef(m);
  sal_bnd_terms(m);

  if (diag.debug_mode) {
    copy(w.sal_aux, f.work.su, n);
    flow_check_nan(kEqSal, hooks.diag_write);
  }
  diag_print_message(" Salinity: iter     Sal_res");
  f.work.sal_res = kResStart;

  int last = 1;
  for (int c = 1; c <= set.maxit; ++c) {
    last = c;
    copy(w.sal_aux, f.work.su, n);
    deferred_corrections(f.work.su);
    solv_solve(f.work.acoef, f.work.su, f.work.sp, w.sal_work, st.sal, kEqSal, f.state.iwet, f.work.res);
    f.work.sal_res = f.work.res(kEqSal);
    if (c == 1 || c % kLineEvery == 0) console_line(sal_iter_line(c, f.work.sal_res));
    if (f.work.sal_res < set.tol && c > kMinIterations) break;
  }

  const std::string line = sal_iter_line(last, f.work.sal_res);
  if (last % kLineEvery != 0) console_line(line);
  log_line(line);

  diag_print_message(sal_stats_line(n, f.state.iwet, st.sal, grid.idfull));
}

}  // namespace tav
