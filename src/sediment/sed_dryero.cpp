// Erosion of dry cells next to eroding wet cells.
#include "sediment/sed_dryero.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

real sed_dryero_weight(real s, real smin, real smax) {
  // Equal slopes would divide by zero: the weight is then a step at that slope.
  if (!(smax > smin)) return s >= smax ? 1.0f : 0.0f;
  return std::clamp((s - smin) / (smax - smin), 0.0f, 1.0f);
}

SedDryEroResult sed_dry_erosion(int ncells, int ncellsD, View2<const int> cell2cell, View1<const int> ncface,
                                FaceView dcc, View1<const real> areap, View1<const int> iwet,
                                View1<real> dzb, View1<real> zb, View1<const real> zb1, View2<real> dzbk,
                                View3<const real> pbk, int nsed, real frac, real smin, real smax) {
  SedDryEroResult res;
  // Work storage of this call: the receive flags and one candidate list of a cell's faces.
  const int nmaxfaces = cell2cell.size(1);
  Array1<int> recvw(ncellsD);
  Array1<int> candw(nmaxfaces);
  Array1<real> sharew(nmaxfaces);
  recvw.fill(0);
  View1<int> recv(recvw), cand(candw);
  View1<real> share(sharew);

  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0 || dzb(i) > -1e-15f) continue;
    // Dry, active neighbours standing above the cell on a slope over 0.05; a candidate below
    // the minimum slope counts but takes nothing.
    int l = 0;
    for (int f = 1; f <= ncface(i); ++f) {
      const int j = cell2cell(f, i);
      if (j > ncells || iwet(j) != 0) continue;
      const real s = (zb(j) - zb(i)) / dcc(f, i);
      if (!(s > 0.05f)) continue;
      ++l;
      cand(l) = j;
      share(l) = sed_dryero_weight(s, smin, smax);
    }
    if (l == 0) continue;
    ++res.nwet;
    const real v0 = dzb(i) * areap(i);  // volume eroded in the step (negative) [m^3]
    real d = 0.0f;
    for (int m = 1; m <= l; ++m) {
      share(m) *= frac / static_cast<real>(l);
      d += share(m);
    }
    const real dzb_old = dzb(i);
    dzb(i) = dzb_old * (1.0f - d);
    zb(i) = zb1(i) + dzb(i);
    if (nsed > 1)
      for (int k = 1; k <= nsed; ++k) dzbk(i, k) += pbk(i, k, 1) * (dzb(i) - dzb_old);
    real vsum = 0.0f;
    for (int m = 1; m <= l; ++m) {
      const int j = cand(m);
      recv(j) = 1;
      const real x = share(m) * v0;  // volume moved to this dry cell (negative) [m^3]
      dzb(j) += x / areap(j);
      zb(j) = zb1(j) + dzb(j);
      if (nsed > 1)
        for (int k = 1; k <= nsed; ++k) dzbk(j, k) += pbk(i, k, 1) * x / areap(j);
      vsum += x;
    }
    const real v1 = dzb(i) * areap(i);
    const real vbal = v1 - v0 + vsum;
    if (std::fabs(vbal) > 1e-6f * std::fabs(v0)) {
      ++res.nproblem;
      diag_print_warning("Problem distributing erosion at dry cells", " i = " + std::to_string(i),
                         fmt::format("volorig,volnew,volsum,volbal = {} {} {} {}", v0, v1, vsum, vbal));
    }
  }
  if (res.nwet == 0) return res;

  for (int i = 1; i <= ncellsD; ++i) {
    if (recv(i) == 0) continue;
    ++res.ndry;
    res.dzmin = std::min(res.dzmin, dzb(i));
  }
  diag_print_message("  Erosion of dry cells:", "    Number of wet cells with reduced erosion: " + fmt_i(res.nwet, 6),
                     "    Number of dry cells with erosion:         " + fmt_i(res.ndry, 6),
                     "    Maximum erosion of dry cell:             " + fmt_es(res.dzmin, 13, 2) + " m");
  return res;
}

void sed_dryero_check_slopes(real smin, real smax) {
  if (smin > smax)
    diag_print_error("Minimum slope of dry-cell erosion is above the maximum slope",
                     "  Check cards: EROSION_DRY_CELLS_MIN_SLOPE = " + fmt::format("{}", smin) +
                         ", EROSION_DRY_CELLS_MAX_SLOPE = " + fmt::format("{}", smax));
}

}  // namespace tav
