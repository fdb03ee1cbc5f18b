// Global sediment budget and its table.
#include "sediment/sed_budget.hpp"

#include <algorithm>
#include <cmath>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"

namespace tav {

namespace {

// Bed volumes of a budget, summed in double precision: a large grid adds many small changes.
struct BedSum {
  double change = 0.0, erosion = 0.0, deposition = 0.0;
  // Adds bed volume d: to the net change, and to erosion or deposition by its sign.
  void add(double d) {
    change += d;
    if (d <= 0.0)
      erosion += d;
    else
      deposition += d;
  }
  void add_to(SedBudgetRec& r) const {
    r.bed_change += static_cast<real>(change);
    r.erosion += static_cast<real>(erosion);
    r.deposition += static_cast<real>(deposition);
  }
};

inline void clear_terms(SedBudgetRec& r) { r = SedBudgetRec{}; }

// Balance and percent error with the efflux given (Net takes the cumulative efflux).
inline void close_budget(SedBudgetRec& r, real efflux, real morfac_div) {
  r.balance = r.bed_change / morfac_div + efflux + r.storage;
  r.gross = r.deposition - r.erosion + std::fabs(r.storage) + std::fabs(efflux);
  // The floor keeps a budget without any exchange from dividing by zero: its error is 0.
  r.error_pct = 100.0f * r.balance / std::max(r.gross, 1e-25f);
}

std::string budget_row(const std::string& label, const SedBudgetRec& r, real efflux) {
  std::string s = pad(label, 15);
  for (real x : {r.storage, efflux, r.erosion, r.deposition, r.balance, r.error_pct}) s += fmt_x(1) + fmt_es(x, 9, 2);
  return s;
}

}  // namespace

void sed_budget_compute(const SedBudgetIn& in, std::span<SedBudgetRec> step, std::span<SedBudgetRec> cum,
                        std::span<SedBudgetRec> net) {
  const int nsed = in.nsed;
  for (int k = 0; k <= nsed; ++k) {
    clear_terms(step[k]);
    clear_terms(net[k]);
  }
  // Suspended sediment: dry cells hold none. Storage change over the step by the flow
  // scheme's own time weights. Sums in double precision.
  double net_all = 0.0, step_all = 0.0;
  for (int k = 1; k <= nsed; ++k) {
    double sn = 0.0, ss = 0.0;
    for (int i = 1; i <= in.ncells; ++i) {
      if (in.iwet(i) == 0) continue;
      const double w = static_cast<double>(in.areap(i)) / in.rhosed;
      const double m0 = static_cast<double>(in.h(i)) * in.ctk(i, k) / in.btk(i, k);
      const double m1 = static_cast<double>(in.h1(i)) * in.ctk1(i, k) / in.btk1(i, k);
      sn += w * m0;
      ss += in.tlev == 1 ? w * (m0 - m1)
                         : w * (in.tfac1 * m0 - in.tfac2 * m1 +
                                in.tfac3 * static_cast<double>(in.h2(i)) * in.ctk2(i, k) / in.btk2(i, k));
    }
    net[k].storage = static_cast<real>(sn);
    step[k].storage = static_cast<real>(ss);
    net_all += sn;
    step_all += ss;
  }
  net[0].storage = static_cast<real>(net_all);
  step[0].storage = static_cast<real>(step_all);
  // Net bed change since the start, wet and dry cells alike, all classes together, from the
  // double-precision bed where there is one.
  const bool exact = in.zbd.size() >= in.ncells;
  BedSum bn;
  for (int i = 1; i <= in.ncells; ++i) {
    const double z = exact ? in.zbd(i) : static_cast<double>(in.zb(i));
    bn.add((z - in.zb0(i)) * in.solid * in.areap(i));
  }
  bn.add_to(net[0]);
  // Bed change of the step.
  if (nsed < 2) {
    BedSum b;
    for (int i = 1; i <= in.ncells; ++i) b.add(static_cast<double>(in.dzb(i)) * in.solid * in.areap(i));
    b.add_to(step[0]);
    if (nsed == 1) b.add_to(step[1]);
  } else {
    for (int k = 1; k <= nsed; ++k) {
      BedSum b;
      for (int i = 1; i <= in.ncells; ++i) b.add(static_cast<double>(in.dzbk(i, k)) * in.solid * in.areap(i));
      b.add_to(step[0]);
      b.add_to(step[k]);
    }
  }
  // Efflux through the boundary faces: the water flux of the face, as the transport equation
  // carries it (the cell's velocity and depth where no face fluxes are given), with the ghost
  // cell's concentration, outflow positive.
  for (int m = 1; m <= in.nbnd; ++m) {
    const int i = in.bcell(m), f = in.bface(m);
    const int g = in.cell2cell(f, i);
    const real q = (in.flux.size(2) > 0 ? in.flux(f, i)
                                        : (in.fnx(f, i) * in.u(i) + in.fny(f, i) * in.v(i)) * in.ds(f, i) * in.h(i)) *
                   in.dtime / in.rhosed;
    for (int k = 1; k <= nsed; ++k) {
      step[0].efflux += q * in.ctk(g, k);
      step[k].efflux += q * in.ctk(g, k);
    }
  }
  const real mdiv = std::max(in.morfac, 1.0f);
  for (int k = 0; k <= nsed; ++k) {
    cum[k].storage += step[k].storage;
    cum[k].bed_change += step[k].bed_change;
    cum[k].erosion += step[k].erosion;
    cum[k].deposition += step[k].deposition;
    cum[k].efflux += step[k].efflux;
    close_budget(step[k], step[k].efflux, mdiv);
    close_budget(cum[k], cum[k].efflux, mdiv);
    close_budget(net[k], cum[k].efflux, mdiv);
  }
}

std::vector<std::string> sed_budget_lines(int nsed, std::span<const SedBudgetRec> step,
                                          std::span<const SedBudgetRec> cum, std::span<const SedBudgetRec> net) {
  std::vector<std::string> lines;
  lines.emplace_back(" Sediment Balance Volumes, m^3 (Including Morphologic Acceleration Factor)");
  lines.emplace_back("                 Storage, Net Efflux, Erosion, Deposition, Balance, % Error ");
  lines.push_back(budget_row(" Current", step[0], step[0].efflux));
  if (nsed > 1)
    for (int k = 1; k <= nsed; ++k) lines.push_back(budget_row(" Current_" + fmt_i0(k, 2, 2), step[k], step[k].efflux));
  lines.push_back(budget_row(" Cumulative", cum[0], cum[0].efflux));
  if (nsed > 1)
    for (int k = 1; k <= nsed; ++k) lines.push_back(budget_row(" Cummulative_" + fmt_i0(k, 2, 2), cum[k], cum[k].efflux));
  lines.push_back(budget_row(" Net", net[0], cum[0].efflux));
  return lines;
}

void sed_budget(const SedBudgetIn& in, std::span<SedBudgetRec> step, std::span<SedBudgetRec> cum,
                std::span<SedBudgetRec> net) {
  sed_budget_compute(in, step, cum, net);
  diag_write_block(sed_budget_lines(in.nsed, step, cum, net));
}

}  // namespace tav
