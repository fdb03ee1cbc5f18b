// Wave-induced transport term of the bed exchange.
#include "sediment/sed_wave_term.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "common/diag.hpp"

namespace tav {

void sed_wave_transport(const SedWaveGrid& g, int nsed, View3<const real> pbk, View2<const real> qwave,
                        View1<const real> wunitx, View1<const real> wunity, View1<const int> iwet,
                        View1<const real> zb, View1<const real> hardzb, View2<const real> ctk,
                        View2<const real> ctkstar, View2<real> qwon, View2<real> facf, View2<real> sb) {
  const int ncells = g.ncells;
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= ncells; ++i) qwon(i, k) = pbk(i, k, 1) * qwave(i, k);

  // Face factors: the wave direction at the face, interpolated towards an active neighbour;
  // nothing crosses a face with a dry cell on either side.
  for (int i = 1; i <= ncells; ++i) {
    for (int f = 1; f <= g.ncface(i); ++f) {
      const int nb = g.cell2cell(f, i);
      real ex = wunitx(i), ey = wunity(i);
      if (nb <= ncells) {
        const real w = g.interp_wf(f, i);
        ex = w * wunitx(nb) + (1.0f - w) * ex;
        ey = w * wunity(nb) + (1.0f - w) * ey;
      }
      const real wet = (iwet(i) != 0 && iwet(nb) != 0) ? 1.0f : 0.0f;
      facf(f, i) = wet * g.ds(f, i) * (g.fnx(f, i) * ex + g.fny(f, i) * ey);
    }
  }
  // Ghost cells carry their boundary cell's rate.
  for (int m = 1; m <= g.nbnd; ++m) {
    const int i = g.bcell(m);
    const int gh = g.cell2cell(g.bface(m), i);
    for (int k = 1; k <= nsed; ++k) qwon(gh, k) = qwon(i, k);
  }
  // An exposed hard bottom has nothing to give: close its faces in both directions towards a
  // lower cell or another exposed hard bottom.
  for (int m = 1; m <= g.nhard; ++m) {
    const int i = g.idhard(m);
    if (i > ncells || zb(i) > hardzb(i)) continue;
    for (int f = 1; f <= g.ncface(i); ++f) {
      const int nb = g.cell2cell(f, i);
      if (zb(nb) <= hardzb(nb) || zb(nb) < zb(i)) {
        facf(f, i) = 0.0f;
        facf(g.kback(f, i), nb) = 0.0f;
      }
    }
  }
  // Net upwind outflow per unit area; exporting lowers the bed (the exchange term supplies
  // sediment to the bed when positive).
  for (int k = 1; k <= nsed; ++k) {
    for (int i = 1; i <= ncells; ++i) {
      real out = 0.0f, in = 0.0f;
      for (int f = 1; f <= g.ncface(i); ++f) {
        const real fa = facf(f, i);
        out += std::max(fa, 0.0f);
        in += std::min(fa, 0.0f) * qwon(g.cell2cell(f, i), k);
      }
      sb(i, k) -= (in + out * qwon(i, k)) / g.areap(i);
      if (sb(i, k) > 50.0f) {
        std::string faces = "acoef(k,i) ";
        for (int f = 1; f <= g.ncface(i); ++f) faces += fmt::format(" {}", facf(f, i));
        console_free(faces);
        console_free(fmt::format("pbk(i,ks,1) {}", pbk(i, k, 1)));
        console_free(fmt::format("Qws(i,ks) {}", qwon(i, k)));
        console_free(fmt::format("Ctk(i,ks) {}", ctk(i, k)));
        if (ctkstar.size(1) > 0) console_free(fmt::format("Ctkstar(i,ks) {}", ctkstar(i, k)));
      }
    }
  }
}

}  // namespace tav
