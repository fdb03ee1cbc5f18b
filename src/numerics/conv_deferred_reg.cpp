// Deferred corrections on regular grids: the far-upwind cell is the next cell along the grid line.
#include <cmath>

#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/conv_deferred.hpp"

namespace tav {

namespace {

// One transported component: its field, the source it corrects and its face work array.
struct RegComp {
  View1<const real> phi;
  View1<real> src;
  View2<real> wrk;
};

// The shared face loop. kHlpa selects the HLPA face value, otherwise the limiter's; far_active
// demands an active, wet far-upwind cell.
template <bool kHlpa, int NC>
void reg_faces(const ConvFlow& fl, const RegComp (&c)[NC], bool far_active, NvdFn lim) {
  const GridVars& g = grid;
  const int ncells = g.ncells;
  View1<const int> ncface(g.ncface), nfuniq(g.geom_nfuniq), opp(g.geom_oppface), iwet(fl.iwet);
  View2<const int> c2c(g.cell2cell), kfuniq(g.geom_kfuniq);
  const FaceIntView kback = g.geom_kback;
  View2<const real> flux(fl.flux), wf(interp.wf);

  for (int n = 0; n < NC; ++n)
    for (int i = 1; i <= ncells; ++i)
      for (int k = 1; k <= ncface(i); ++k) c[n].wrk(k, i) = 0.0f;

  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) continue;
    for (int j = 1; j <= nfuniq(i); ++j) {
      const int k = kfuniq(j, i);
      const int nb = c2c(k, i);
      if (nb > ncells || iwet(nb) == 0) continue;
      const int kb = kback(k, i);
      const real f = flux(k, i);
      // Upwind C, downwind D and far-upwind U; a zero flux counts as outflow (and corrects 0).
      int ic, id, iu;
      if (f >= 0.0f) {
        ic = i;
        id = nb;
        iu = c2c(opp(k), i);
      } else {
        ic = nb;
        id = i;
        iu = c2c(k, nb);
      }
      if (iu < 1) continue;  // no cell beyond (not on a complete regular grid)
      if (far_active && (iu > ncells || iwet(iu) == 0)) continue;
      for (int n = 0; n < NC; ++n) {
        const View1<const real>& phi = c[n].phi;
        const real pc = phi(ic), pd = phi(id), pu = phi(iu);
        const real den = pd - pu;
        if (!(std::fabs(den) > 1e-20f)) continue;
        const real phit = (pc - pu) / den;
        // Outside (0, 1) the cell is a local extremum or the profile is not monotone: upwind.
        if (!(phit > 0.0f && phit < 1.0f)) continue;
        real corr;
        if constexpr (kHlpa) {
          corr = f * (pd - pc) * phit;
        } else {
          const real w = wf(k, i);
          const real plin = w * phi(nb) + (1.0f - w) * phi(i);
          corr = lim(phit) * (plin - pc) * f;
        }
        c[n].wrk(k, i) = corr;
        c[n].wrk(kb, nb) = -corr;
      }
    }
  }

  for (int n = 0; n < NC; ++n)
    for (int i = 1; i <= ncells; ++i) {
      real s = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) s += c[n].wrk(k, i);
      c[n].src(i) -= s;
    }
}

template <bool kHlpa>
void reg_scal(const ConvFlow& fl, View1<const real> phi, View1<real> su, bool far_active, NvdFn lim) {
  if (grid.ncells < 1) return;
  conv_work_fit(conv.work.wrk1);
  const RegComp c[1] = {{phi, su, conv.work.wrk1}};
  reg_faces<kHlpa, 1>(fl, c, far_active, lim);
}

template <bool kHlpa>
void reg_vec(const ConvFlow& fl, View1<const real> u, View1<const real> v, View1<real> su, View1<real> sv,
             bool far_active, NvdFn lim) {
  if (grid.ncells < 1) return;
  conv_work_fit(conv.work.wrk1);
  conv_work_fit(conv.work.wrk2);
  const RegComp c[2] = {{u, su, conv.work.wrk1}, {v, sv, conv.work.wrk2}};
  reg_faces<kHlpa, 2>(fl, c, far_active, lim);
}

}  // namespace

void conv_hlpa_scal_reg(const ConvFlow& fl, View1<const real> phi, View1<real> su) {
  reg_scal<true>(fl, phi, su, false, nullptr);
}

void conv_hlpa_vec_reg(const ConvFlow& fl, View1<const real> u, View1<const real> v, View1<real> su,
                       View1<real> sv) {
  reg_vec<true>(fl, u, v, su, sv, true, nullptr);
}

void conv_nvd_scal_reg(const ConvFlow& fl, NvdFn limiter, View1<const real> phi, View1<real> su) {
  reg_scal<false>(fl, phi, su, true, limiter);
}

void conv_nvd_vec_reg(const ConvFlow& fl, NvdFn limiter, View1<const real> u, View1<const real> v,
                      View1<real> su, View1<real> sv) {
  reg_vec<false>(fl, u, v, su, sv, false, limiter);
}

}  // namespace tav
