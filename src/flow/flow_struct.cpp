/*
 * Gathers the flow state, work arrays, settings and run clock into one record, through which
 * structure code reaches the hydrodynamic fields.
 */
#include "flow/flow_struct.hpp"

#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"

namespace tav {

StructFlowFields flow_struct_fields() {
  FlowVars& fl = flow;
  StructFlowFields f;
  f.p = fl.state.p;
  f.p1 = fl.state.p1;
  f.p2 = fl.state.p2;
  f.h = fl.state.h;
  f.h1 = fl.state.h1;
  f.h2 = fl.state.h2;
  f.u = fl.state.u;
  f.v = fl.state.v;
  f.u1 = fl.state.u1;
  f.v1 = fl.state.v1;
  f.u2 = fl.state.u2;
  f.v2 = fl.state.v2;
  f.uv = fl.work.uv;
  f.iwet = fl.state.iwet;
  f.dpx = fl.work.dpx;
  f.dpy = fl.work.dpy;
  // Work arrays that the chosen scheme leaves unallocated have size 0, so test the size before
  // indexing.
  f.acoef = fl.work.acoef;
  f.su = fl.work.su;
  f.sv = fl.work.sv;
  f.sp = fl.work.sp;
  f.spu = fl.work.spu;
  f.spv = fl.work.spv;
  f.pp = fl.work.pp;
  f.aux1 = fl.work.aux1;
  f.aux2 = fl.work.aux2;
  f.aux3 = fl.work.aux3;
  f.flux = fl.state.flux;
  f.grav = fl.settings.grav;
  f.hmin = fl.settings.hmin;
  // The time step and clock are those at the call; bind again after either advances.
  f.dtime = run.dtime;
  f.tfac1 = fl.settings.tfac1;
  f.tfac2 = fl.settings.tfac2;
  f.tfac3 = fl.settings.tfac3;
  f.tlev = run.flow_tlev;
  f.timesec = run.timesec;
  return f;
}

}  // namespace tav
