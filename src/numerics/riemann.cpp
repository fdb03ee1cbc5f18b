/*
 * Gives the inline solver kernels ordinary functions of one signature, so that a solver can be
 * chosen once at run time and passed on as a pointer.
 */
#include "numerics/riemann.hpp"

#include "numerics/riemann_kernels.hpp"

namespace tav {

void riemann_hll(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                 const RiemannConst& rc, std::array<real, 3>& f) {
  riemann_kernels::hll(hL, hR, etaL, etaR, uL, uR, vL, vR, nx, ny, rc, f);
}

void riemann_hllc(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                  const RiemannConst& rc, std::array<real, 3>& f) {
  riemann_kernels::hllc(hL, hR, etaL, etaR, uL, uR, vL, vR, nx, ny, rc, f);
}

void riemann_roe(real hL, real hR, real etaL, real etaR, real uL, real uR, real vL, real vR, real nx, real ny,
                 const RiemannConst& rc, std::array<real, 3>& f) {
  riemann_kernels::roe(hL, hR, etaL, etaR, uL, uR, vL, vR, nx, ny, rc, f);
}

// Value 2 and any unknown value fall to HLL without a message, so a caller that wants bad values
// rejected must test them first.
RiemannFn riemann_select(int riemann_solver) {
  switch (riemann_solver) {
    case 1: return riemann_roe;
    case 3: return riemann_hllc;
    default: return riemann_hll;
  }
}

}  // namespace tav
