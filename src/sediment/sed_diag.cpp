/*
 * Sums the sediment transport of each cell over the size classes, and turns the state of the
 * sediment solution into text for the run's messages. The iteration and extremes functions return
 * lines for the caller to print, while the cell dump and failure block read the global sediment,
 * flow, grid and wave variables and write their lines themselves. sed_coef_fail is the entry for a
 * failed cell: it hands sed_fail_block to the flow solver's report, which covers the sediment
 * part. Per-cell values in the dumps go through the guarded readers, so a printed 0 can also mean
 * that the array is not kept.
 */
#include "sediment/sed_diag.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "flow/flow_solver_fail.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Entry of a per-cell array, 0 where the run does not keep it.
real at(const Array1<real>& a, int i) { return i >= a.lbound() && i <= a.ubound() ? a(i) : 0.0f; }
// The allocation test comes first, so the bounds of an array that was never allocated are not
// consulted.
real at(const Array2<real>& a, int i, int k) {
  return a.allocated() && i >= a.lbound(1) && i <= a.ubound(1) && k >= a.lbound(2) && k <= a.ubound(2) ? a(i, k)
                                                                                                       : 0.0f;
}
// Only the upper bounds are tested here, so the indices passed in must not lie below the lower
// ones.
real at(const Array3<real>& a, int i, int k, int j) {
  return a.allocated() && i <= a.ubound(1) && k <= a.ubound(2) && j <= a.ubound(3) ? a(i, k, j) : 0.0f;
}

std::string rec(const std::string& label, real v) { return " " + label + " " + free_real(v); }

// A label line and a line of the values it names, in the free layout of the failure report.
void item(std::vector<std::string>& lines, const std::string& label, const std::vector<real>& v) {
  // An empty list still adds its second line, so labels and value lines stay paired.
  lines.push_back(" " + label);
  std::string s;
  for (real x : v) s += " " + free_real(x);
  lines.push_back(s);
}

}  // namespace

// Pass the same `two` here and to sed_iter_line, since it adds the pbk_err column to both.
std::string sed_iter_header(bool two) {
  return two ? " Sediment: iter     Ctk_res       pbk_err" : " Sediment: iter      Ctk_res";
}

std::string sed_iter_line(int iter, real res, real pbk_err, bool two) {
  std::string s = fmt_x(5) + fmt_i(iter, 9) + " " + fmt_es(res, 13, 4) + " ";
  if (two) s += fmt_es(pbk_err, 13, 4) + " ";
  return s;
}

// Fills the totals of cells 1..n: the concentration, its capacity, the suspended fraction and the
// two components of the transport. The class sums are gathered first because all the outputs draw
// on them.
void sed_transport_totals(int n, int nsed, real schmidt, real slope_coef, bool waves, const SedTotalsFields& f,
                          const SedTotalsOut& o) {
  for (int i = 1; i <= n; ++i) {
    real ct = 0.0f, cs = 0.0f, sus = 0.0f, gx = 0.0f, gy = 0.0f, slope = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      ct += f.conc(i, k);
      cs += f.ctkstar(i, k);
      // Weighted by concentration: classes of 0.3 and 0.1 with suspended shares 0.5 and 1 give sus
      // = 0.25 and ct = 0.4, so fsus = 0.625.
      sus += f.rsk(i, k) * f.conc(i, k);
      // Only the suspended share of a class diffuses, so its gradient is weighted by rsk.
      gx += f.rsk(i, k) * f.dcx(i, k);
      gy += f.rsk(i, k) * f.dcy(i, k);
      slope += f.slopework(i, k);
    }
    o.ctot(i) = ct;
    o.cstot(i) = cs;
    // The floor makes the fraction 0, not NaN, in a cell without sediment.
    o.fsus(i) = sus / std::max(ct, 1.0e-15f);
    // Mixing over the depth: the viscosity divided by the Schmidt number, which must not be zero,
    // times h.
    const real e = f.h(i) * f.vis(i) / schmidt;
    // Carried by the current, less diffusion down the concentration gradient, less the slope term,
    // which is directed down the bed slope for a positive coefficient.
    real qx = f.u(i) * f.h(i) * ct - e * gx - slope_coef * slope * f.dzbx(i);
    real qy = f.v(i) * f.h(i) * ct - e * gy - slope_coef * slope * f.dzby(i);
    // The wave arrays are read only in this branch, so a run without waves need not supply them.
    if (waves) {
      real w = 0.0f;
      for (int k = 1; k <= nsed; ++k) w += f.qwon(i, k);
      qx += f.wunitx(i) * w;
      qy += f.wunity(i) * w;
    }
    // Used as a factor, so a dry cell gets zero transport; its ctot, cstot and fsus are still
    // written.
    const real wet = f.iwet(i) != 0 ? static_cast<real>(f.iwet(i)) : 0.0f;
    o.qtx(i) = qx * wet;
    o.qty(i) = qy * wet;
  }
}

// Reports the largest total concentration, bed change and, with several classes, fraction change
// over the wet cells, each with its cell number.
std::string sed_extremes_line(int n, int nsed, View1<const int> iwet, View1<const real> ctot, View1<const real> dzb,
                              View2<const real> pbk1, View2<const real> pb1, View1<const int> idfull) {
  real cmax = 0.0f, dmax = 0.0f, pmax = 0.0f;
  // If nothing exceeds zero, for example when every cell is dry, the line shows cell 1 with value
  // 0.
  int ic = 1, id = 1, ip = 1;
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 1) continue;
    if (ctot(i) > cmax) {
      cmax = ctot(i);
      ic = i;
    }
    // Magnitudes are compared but the signed value is kept: changes of 0.01 and -0.02 report
    // -0.02. The strict test keeps the first cell in a tie.
    if (std::fabs(dzb(i)) > std::fabs(dmax)) {
      dmax = dzb(i);
      id = i;
    }
    // With a single class there is no fraction change to report, and pbk1 and pb1 are not read.
    if (nsed > 1) {
      for (int k = 1; k <= nsed; ++k) {
        const real d = pbk1(i, k) - pb1(i, k);
        if (std::fabs(d) > std::fabs(pmax)) {
          pmax = d;
          ip = i;
        }
      }
    }
  }
  // Prints the number from idfull where that map is given, otherwise the index itself. Every
  // position passed in is at least 1, even when no cell was picked.
  auto cell = [&](int i) { return fmt_i(idfull.size() > 0 ? idfull(i) : i, 6); };
  std::string s = "   Ct(" + cell(ic) + ")=" + fmt_f(cmax, 9, 5) + ", dzb(" + cell(id) + ")=" + fmt_f(dmax, 9, 5);
  if (nsed > 1) s += ", dpbk(" + cell(ip) + ")=" + fmt_f(pmax, 9, 5);
  return s;
}

// Writes the values of one cell and one size class, gathered first and then sent as a single
// block.
void sed_cell_dump(int i, int k) {
  const SedVars::Work& w = sed.work;
  const SedVars::State& st = sed.state;
  const FlowVars& f = flow;
  std::vector<std::string> lines{""};
  // A cell outside the range of idfull is printed under its own index.
  const int id = i >= grid.idfull.lbound() && i <= grid.idfull.ubound() ? grid.idfull(i) : i;
  lines.push_back(" id = " + free_int(id) + " ks = " + free_int(k));
  // Column and row are printed for grid type 0 only; icol and jrow are read without the bounds
  // guard, so i must be a valid cell there.
  if (grid.settings.type == 0)
    lines.push_back("  Column = " + free_int(grid.icol(i)) + "  Row = " + free_int(grid.jrow(i)));
  lines.push_back(rec("Ctk1(i,ks) =", at(w.ctk1, i, k)));
  lines.push_back(rec("Ctk(i,ks) =", at(st.ctk, i, k)));
  lines.push_back(rec("Ctkstar(i,ks) =", at(w.ctkstar, i, k)));
  lines.push_back(rec("CtstarP(i,ks) =", at(w.ctstarp, i, k)));
  // The third index is fixed at 1, so the fraction at index 2 appears only in sed_fail_block.
  lines.push_back(rec("pbk(i,ks,1) =", at(st.pbk, i, k, 1)));
  lines.push_back(rec("Sb(i,ks) =", at(w.sb, i, k)));
  lines.push_back(rec("alphat(i) =", at(w.alphat, i)));
  lines.push_back(rec("su(i) =", at(f.work.su, i)));
  lines.push_back(rec("sp(i) =", at(f.work.sp, i)));
  lines.push_back(rec("h(i) =", at(f.state.h, i)));
  lines.push_back(rec("eta(i) =", at(f.state.eta, i)));
  lines.push_back(rec("zb(i) =", at(grid.state.zb, i)));
  lines.push_back(rec("dzb(i) =", at(w.dzb, i)));
  lines.push_back(rec("uv(i) =", at(f.work.uv, i)));
  lines.push_back(rec("u(i) =", at(f.state.u, i)));
  lines.push_back(rec("v(i) =", at(f.state.v, i)));
  // The wave values are added only when the run mode includes waves.
  if (run_with_waves(run.run_mode)) {
    const WaveFieldVars::Work& wf = wavefl.work;
    lines.push_back(rec("Whgt(i) =", at(wf.whgt, i)));
    lines.push_back(rec("Worb(i)", at(wf.worb, i)));
    lines.push_back(rec("Worbrep(i) =", at(wf.worbrep, i)));
    lines.push_back(rec("Wang(i) =", at(wf.wang, i)));
    lines.push_back(rec("Wper(i) =", at(wf.wper, i)));
    lines.push_back(rec("Wlen(i) =", at(wf.wlen, i)));
  }
  diag_write_block(lines);
}

// Has the form of a callback taking just the cell number, so everything else comes from the global
// variables.
void sed_fail_block(int i) {
  const SedVars::Work& w = sed.work;
  const SedVars::State& st = sed.state;
  const int nsed = sed.settings.nsed;
  std::vector<std::string> lines{" Sediment Iteration: " + free_int(run.flow_iter)};
  // Collects one value per class, k = 1..nsed, so that a whole class row fits on one value line;
  // `get` picks the array.
  auto classes = [&](auto get) {
    std::vector<real> v;
    for (int k = 1; k <= nsed; ++k) v.push_back(get(k));
    return v;
  };
  // A single-class run prints the class 1 values in pairs and leaves out the fractions, per-class
  // bed changes and db values, which are listed only in the other branch.
  if (sed.settings.single) {
    item(lines, "alphat(i),dzb(i)", {at(w.alphat, i), at(w.dzb, i)});
    item(lines, "wsfall(1),varsigma(i,1),Sb(i,1)", {at(w.wsfall, 1), at(w.varsigma, i, 1), at(w.sb, i, 1)});
    item(lines, "btk(i,1),btk1(i,1)", {at(w.btk, i, 1), at(w.btk1, i, 1)});
    item(lines, "CtstarP(i,1),Ctkstar(i,1)", {at(w.ctstarp, i, 1), at(w.ctkstar, i, 1)});
    item(lines, "Ctk(i,1),Ctk1(i,1)", {at(st.ctk, i, 1), at(w.ctk1, i, 1)});
  } else {
    item(lines, "alphat(i)", {at(w.alphat, i)});
    item(lines, "(wsfall(ks),ks=1,nsed)", classes([&](int k) { return at(w.wsfall, k); }));
    item(lines, "(Sb(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.sb, i, k); }));
    item(lines, "(varsigma(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.varsigma, i, k); }));
    item(lines, "(CtstarP(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.ctstarp, i, k); }));
    item(lines, "(btk(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.btk, i, k); }));
    item(lines, "(btk1(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.btk1, i, k); }));
    item(lines, "(Ctk(i,ks),ks=1,nsed)", classes([&](int k) { return at(st.ctk, i, k); }));
    item(lines, "(Ctk1(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.ctk1, i, k); }));
    item(lines, "dzb(i)", {at(w.dzb, i)});
    item(lines, "(dzbk(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.dzbk, i, k); }));
    item(lines, "(pbk(i,ks,1),ks=1,nsed)", classes([&](int k) { return at(st.pbk, i, k, 1); }));
    item(lines, "(pbk(i,ks,2),ks=1,nsed)", classes([&](int k) { return at(st.pbk, i, k, 2); }));
    item(lines, "(pbk1(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.pbk1, i, k); }));
    // The db values are paired with their db1 counterparts, for second index 1 here and 2 below.
    item(lines, "db(i,1),db1(i,1)", {at(st.db, i, 1), at(w.db1, i, 1)});
    item(lines, "db(i,2),db1(i,2)", {at(st.db, i, 2), at(w.db1, i, 2)});
    item(lines, "(rsk(i,ks),ks=1,nsed)", classes([&](int k) { return at(w.rsk, i, k); }));
  }
  diag_write_block(lines);
}

// Call it with the cell where the transport capacity could not be computed; the cell's report is
// requested first and the error message follows it.
void sed_coef_fail(int i) {
  // Equation 4 is the sediment concentration in the solver's tables: header, flow, sediment and
  // wave blocks of the cell.
  flow_solver_fail(i, 4, sed_fail_block);
  diag_print_error("Problem calculating transport capacity");
}

}  // namespace tav
