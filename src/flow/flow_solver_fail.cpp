/*
 * Prints what the flow solver holds around one cell after a failed solve, changing none of it. The
 * lines of a block are gathered as label and values in one list and handed over together by
 * diag_write_block. Arrays that a scheme may not keep are read through the at overloads, which
 * give 0 instead of touching missing storage, so a printed 0 can also mean that the array is
 * absent. The list is emptied and used again for the waves.
 */
#include "flow/flow_solver_fail.hpp"

#include <string>
#include <vector>

#include "common/diag.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "numerics/diag_solver_fail.hpp"

namespace tav {

namespace {

// Entry i of a per-cell or per-face array, 0 where the array is not kept by the scheme in force.
real at(const Array1<real>& a, int i) { return a.allocated() && i >= a.lbound() && i <= a.ubound() ? a(i) : 0.0f; }
// Only the allocation is tested here, so k and i must lie within the array; the callers keep k
// within 1..ncface(i).
real at(const Array2<real>& a, int k, int i) { return a.allocated() ? a(k, i) : 0.0f; }
real at(const FaceGeom& a, int k, int i) { return a.allocated() ? a(k, i) : 0.0f; }

// Puts a blank before each number, the first included, so a line of values starts indented.
std::string values(std::initializer_list<real> v) {
  std::string s;
  for (real x : v) s += " " + free_real(x);
  return s;
}

}  // namespace

void flow_solver_fail(int i, int ieq, void (*sed_block)(int)) {
  diag_solver_fail(i, ieq);
  const FlowVars& f = flow;
  const GridVars& g = grid;
  // Called from both ways out, so a sediment failure still gets its own block when the flow block
  // is left out.
  auto sediment_block = [&] {
    if (ieq == 4 && sed_block) sed_block(i);
  };
  // h and iwet stand for the whole flow state: u, v, p and the previous level are read below
  // without a test of their own.
  if (i > g.ncells || !f.state.h.allocated() || !f.state.iwet.allocated()) {
    sediment_block();
    return;
  }
  const int n = g.ncface(i);
  std::vector<std::string> b;
  auto item = [&](const char* label, const std::string& vals) {
    b.push_back(std::string(" ") + label);
    b.push_back(vals);
  };
  auto faces = [&](const auto& a) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += " " + free_real(at(a, k, i));
    return s;
  };
  // Reads the neighbours' entries directly, without the at test, so the array must be allocated
  // and must cover the ghost cells that cell2cell can name.
  auto nbrs = [&](const auto& a) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += " " + free_real(static_cast<double>(a(g.cell2cell(k, i))));
    return s;
  };
  std::string ids, wets;
  for (int k = 1; k <= n; ++k) {
    ids += " " + free_int(g.cell2cell(k, i));
    wets += " " + free_int(f.state.iwet(g.cell2cell(k, i)));
  }
  item("iwet(i),iwet1(i)", " " + free_int(f.state.iwet(i)) + " " + free_int(f.state.iwet1(i)));
  item("u(i),v(i),uv(i),u1(i),v1(i)", values({f.state.u(i), f.state.v(i), at(f.work.uv, i), f.state.u1(i), f.state.v1(i)}));
  // p is g times the water level, so gravinv turns it back into metres before it is printed beside
  // the bed level.
  item("zb(i),p(i)*gravinv,pp(i),h(i),h1(i)",
       values({g.state.zb(i), f.state.p(i) * f.settings.gravinv, at(f.work.pp, i), f.state.h(i), f.state.h1(i)}));
  item("cell2cell(1:ncface(i),i)", ids);
  item("iwet(cell2cell(1:ncface(i),i))", wets);
  // pp is tested here because nbrs does not; without it the label stands over an empty line.
  item("pp(cell2cell(1:ncface(i),i)", f.work.pp.allocated() ? nbrs(f.work.pp) : std::string());
  item("h(cell2cell(1:ncface(i),i)", nbrs(f.state.h));
  item("p(cell2cell(1:ncface(i),i)", nbrs(f.state.p));
  item("(flux(k,i),k=1,ncface(i))", faces(f.state.flux));
  item("(acoef(k,i),k=1,ncface(i))", faces(f.work.acoef));
  item("(hk(k,i),k=1,ncface(i))", faces(f.work.hk));
  item("(dsxy(k,i),k=1,ncface(i))", faces(g.dsxy));
  item("(visk(k,i),k=1,ncface(i))", faces(f.work.visk));
  item("su(i),sp(i)", values({at(f.work.su, i), at(f.work.sp, i)}));
  item("cfrict(i)", values({at(fric.work.cfrict, i)}));
  item("vis(i),uelwc(i)", values({at(f.work.vis, i), at(fric.work.uelwc, i)}));
  item("dpx(i),dpy(i)", values({at(f.work.dpx, i), at(f.work.dpy, i)}));
  item("dppx(i),dppy(i)", values({at(f.work.dppx, i), at(f.work.dppy, i)}));
  item("dux(i),duy(i),dvx(i),dvy(i)", values({at(f.work.dux, i), at(f.work.duy, i), at(f.work.dvx, i), at(f.work.dvy, i)}));
  diag_write_block(b);
  // Emptied so that the wave block does not print the flow lines again.
  b.clear();
  sediment_block();
  // Wave block while waves act on the flow (run mode 3 or more).
  if (run_with_waves(run.run_mode)) {
    const WaveFieldVars::Work& w = wavefl.work;
    item("Whgt(i),Wper(i),Wlen(i)", values({at(w.whgt, i), at(w.wper, i), at(w.wlen, i)}));
    item("wavestrx(i),wavestry(i)", values({at(w.wavestrx, i), at(w.wavestry, i)}));
    item("wunitx(i),wunity(i)", values({at(w.wunitx, i), at(w.wunity, i)}));
    item("Worb(i),Worbrep(i)", values({at(w.worb, i), at(w.worbrep, i)}));
    item("us(i),vs(i)", values({at(f.work.us, i), at(f.work.vs, i)}));
    diag_write_block(b);
  }
}

}  // namespace tav
