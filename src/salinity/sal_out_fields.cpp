// Row of the global-output dataset table and statistics families of the salinity model.
#include "salinity/sal_out_fields.hpp"

#include <algorithm>

#include "common/out_fields.hpp"
#include "common/out_fields_stat.hpp"
#include "common/out_vars.hpp"
#include "grid/grid_vars.hpp"
#include "salinity/sal_vars.hpp"

namespace tav {

namespace {

// Salinity of every active cell, wet or dry: extremes and mean.
enum { kSalMax, kSalMin, kSalAvg };
// The rows stand in the order of the enum, whose constants pick the array in a.x. The minimum
// starts at kStatBig so that the first sample replaces it; a start of 0 would stay below any
// positive salinity.
constexpr OutStatSet kSalSets[] = {
    {.name = "Salinity_Max", .unit = "ppt"},
    {.name = "Salinity_Min", .unit = "ppt", .start = kStatBig},
    {.name = "Salinity_Avg", .unit = "ppt"},
};

void stat_sal_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> s = in.sal.sal;
  const View1<real> smax = a.x(kSalMax), smin = a.x(kSalMin), savg = a.x(kSalAvg);
  for (int i = 1; i <= grid.ncells; ++i) {
    smax(i) = std::max(smax(i), s(i));
    smin(i) = std::min(smin(i), s(i));
    // Only a sum is kept during the period: samples of 30, 32 and 34 ppt leave 96, which
    // stat_mean_of turns into 32 with ninv = 1/3.
    savg(i) += s(i);
  }
}

// Mean normalised residual of the salinity solve.
constexpr OutStatSet kSalResSets[] = {{.name = "Salinity_Norm_Res", .unit = "none"}};

void stat_sal_res_sample(const StatInputs& in, const OutStatAcc& a) {
  const View1<const real> r = in.sal.res;
  const View1<real> sres = a.x(0);
  for (int i = 1; i <= grid.ncells; ++i) sres(i) += r(i);
}

// Sums of the period to means, in every active cell.
void stat_mean_of(const OutStatAcc& a, int k) {
  // Scales in place, so it must run once per period: a second call would scale the means again.
  const View1<real> v = a.x(k);
  for (int i = 1; i <= grid.ncells; ++i) v(i) *= a.ninv;
}

}  // namespace

// The lambdas read the global sal when called, not when the row is built, so the row can be formed
// before sal_init sizes the arrays.
std::vector<OutField> sal_out_fields() {
  return {
      {.group = kOutSalt, .name = "Salinity", .unit = "ppt", .array = []() -> const Array1<real>& { return sal.state.sal; },
       .what = "salinity", .sup = "sal", .tec = " ,\"sal\"\n",
       .tec_on = [] { return sal.settings.on; }, .tec_write = [](const OutTecSink& w) { w.block(sal.state.sal); },
       .obs_group = 3, .obs = "sal", .obs_on = [] { return sal.settings.on; },
       .obs_write = [](const OutObsSink& w) { w.values("sal", sal.state.sal); }, .sp_group = kSpSalt, .sp = "salt",
       .sp_write = [](const OutSpSink& w) { w.scalar("salt", sal.state.sal); }},
  };
}

std::vector<OutStat> sal_stat_fields() {
  // Each finish scales only the summed set of its family; the extremes stay out of it, since ninv
  // would shrink them.
  return {
      {.group = kStatSal, .sets = kSalSets, .sample = stat_sal_sample,
       .finish = [](const OutStatAcc& a) { stat_mean_of(a, kSalAvg); }, .what = "salinity: extremes and mean"},
      {.group = kStatSal, .sets = kSalResSets, .sample = stat_sal_res_sample,
       .finish = [](const OutStatAcc& a) { stat_mean_of(a, 0); }, .what = "normalised residual of the salinity solve"},
  };
}

}  // namespace tav
