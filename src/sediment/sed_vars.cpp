#include "sediment/sed_vars.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "grid/grid_vars.hpp"
#include "sediment/sed_cards.hpp"

namespace tav {

SedVars sed;

void sed_default() {
  // A fresh record carries every default that no card table row gives, without size classes or
  // bed layers; the plain-value cards' rows give the rest.
  SedVars::Settings& s = sed.settings;
  s = SedVars::Settings();
  sed_card_defaults();
  s.pct_slot.fill(0);
  for (int k = 1; k <= kSedNumPct; ++k) s.pct_slot[static_cast<std::size_t>(kSedPercentiles[k - 1])] = k;
}

int sed_pct_slot(int p) {
  return p >= 1 && p <= 99 ? sed.settings.pct_slot[static_cast<std::size_t>(p)] : 0;
}

namespace {

// Makes `list` hold n records, keeping the first ones in their places.
template <class Rec>
void resize_keep(Array1<Rec>& list, int n) {
  if (list.size() == n && list.allocated() == (n > 0)) return;
  Array1<Rec> grown(n);
  for (int k = 1; k <= std::min(n, list.size()); ++k) grown(k) = std::move(list(k));
  list.swap(grown);
}

}  // namespace

void sed_class_grow() { resize_keep(sed.settings.sclass, sed.settings.nsed); }

void sed_layer_grow() {
  SedVars::Settings& s = sed.settings;
  if (s.nlay == 0) s.nlay = 1;
  resize_keep(s.layer, s.nlay);
}

void sed_dealloc() {
  sed.state = SedVars::State();
  sed.work = SedVars::Work();
}

void sed_friction_init() {
  fric.settings.bedslope_apply = fric.settings.bedslope_on && sed.settings.morph_ramp;
  if (fric.settings.rough_type != kRoughDynamic || sed.settings.on) return;
  // Without a grain size the grain, ripple and Shields formulas would divide by zero: fine sand
  // stands in.
  const SedVars::Settings& s = sed.settings;
  const real d50 = (s.single && s.d50_mm > 0.0f) ? s.d50_mm / 1000.0f : kSedD50Default;
  sed.work.d50.resize(grid.ncellsD);
  sed.work.d90.resize(grid.ncellsD);
  sed.work.d50.fill(d50);
  sed.work.d90.fill(1.5f * d50);
}

void sed_percentile_diameter(real percent, Array1<real>& diam) {
  const int nsed = sed.settings.nsed;
  const Array1<real>& lnd = sed.work.cumfrac;
  const Array1<real>& dk = sed.work.diam;
  const bool runs = dk.allocated();
  const Array3<real>& pbk = sed.state.pbk;
  const real target = percent / 100.0f;
  for (int i = 1; i <= grid.ncells; ++i) {
    real total = 0.0f;
    for (int k = 1; k <= nsed; ++k) total += pbk(i, k, 1);
    if (target >= total) {  // the whole mixture is finer: the top limit of the coarsest class
      diam(i) = std::exp(lnd(nsed + 1));
      continue;
    }
    // The first class whose cumulative fraction reaches the target (empty classes are passed).
    int k = nsed;
    real below = 0.0f;
    for (int j = 1; j <= nsed; ++j) {
      const real f = pbk(i, j, 1);
      if (below < target && target <= below + f) {
        k = j;
        break;
      }
      below += f;
    }
    // Classes of one diameter form one run H..T spanning the limits H to T + 1.
    int lo = k, hi = k;
    if (runs) {
      while (lo > 1 && std::fabs(dk(lo - 1) - dk(k)) < 1e-6f) --lo;
      while (hi < nsed && std::fabs(dk(hi + 1) - dk(k)) < 1e-6f) ++hi;
    }
    real clo = 0.0f, chi = 0.0f;
    for (int j = 1; j <= hi; ++j) {
      if (j < lo) clo += pbk(i, j, 1);
      chi += pbk(i, j, 1);
    }
    const real w = (chi - target) / (chi - clo);
    diam(i) = std::exp((1.0f - w) * lnd(hi + 1) + w * lnd(lo));
  }
}

FricBedMaterial sed_bed_material() {
  return {sed.work.d50, sed.work.d90, sed.settings.rhosed, sed_shields_crit_soulsby};
}

}  // namespace tav
