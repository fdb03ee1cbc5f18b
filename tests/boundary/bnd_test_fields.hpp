// Flow fields for the boundary routines, owned by a test and sized for the grid it has just built.
#pragma once
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "boundary/bnd_flow_fields.hpp"
#include "boundary/bnd_vars.hpp"
#include "grid/grid_vars.hpp"

namespace bndtest {
using tav::Array1;
using tav::Array2;
using tav::BndFlowFields;
using tav::bnd;
using tav::grid;
using tav::real;

inline Array1<real> vals(const std::vector<real>& v) {
  Array1<real> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
  return a;
}

// Flow fields sized for the grid just built, all wet at depth h.
struct Fields {
  Array1<real> p, h, u, v, eta, manning, vis, cfrict, zero, su, sv, sp, spu, spv, pp;
  Array1<int> iwet;
  Array2<real> flux, hk, visk, acoef;
  BndFlowFields f;
  explicit Fields(real depth) {
    const int nd = grid.ncellsD, nf = grid.nmaxfaces;
    for (Array1<real>* a : {&p, &h, &u, &v, &eta, &manning, &vis, &cfrict, &zero, &su, &sv, &sp, &spu, &spv, &pp}) {
      *a = Array1<real>(nd);
      a->fill(0.0f);
    }
    h.fill(depth);
    manning.fill(0.025f);
    iwet = Array1<int>(nd);
    iwet.fill(1);
    for (Array2<real>* a : {&flux, &hk, &visk, &acoef}) {
      *a = Array2<real>(nf, nd);
      a->fill(0.0f);
    }
    hk.fill(depth);
    f.mesh = tav::bnd_mesh();
    f.p = p; f.h = h; f.u = u; f.v = v; f.eta = eta; f.iwet = iwet; f.flux = flux; f.hk = hk; f.visk = visk;
    f.manning = manning; f.vis = vis; f.cfrict = cfrict; f.uv = zero; f.dpx = zero; f.dpy = zero;
    f.dvx = zero; f.dux = zero; f.us = zero; f.vs = zero; f.acoef = acoef; f.su = su; f.sv = sv;
    f.sp = sp; f.spu = spu; f.spv = spv; f.pp = pp;
    bnd.work.force.h = h;
    bnd.work.force.u = u;
    bnd.work.force.v = v;
  }
};

}  // namespace bndtest
