// The face pass of interp_cell2face against the plain face-by-face rules, bit for bit: every
// scheme on a graded Cartesian grid with inactive cells and on a skewed mesh, with a scatter of
// dry cells and dry ghosts. The reference forms each owned face's value with the textbook
// branches and writes it to both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_face.hpp"
#include "input/interp_fixture.hpp"
#include "input/interp_vars.hpp"

using namespace tav;
using interptest::InterpTest;

namespace {

real clamp_between(real v, real a, real b) { return std::min(std::max(v, std::min(a, b)), std::max(a, b)); }

void reference(const Array1<real>& phi, int scheme, const Array1<int>& iwet, const Array1<real>& gx,
               const Array1<real>& gy, Array2<real>& phik) {
  const GridVars& g = grid;
  for (int i = 1; i <= g.ncells; ++i)
    for (int m = 1; m <= g.geom_nfuniq(i); ++m) {
      const int k = g.geom_kfuniq(m, i), nb = g.cell2cell(k, i), kb = g.geom_kback(k, i);
      const real w = interp.wf(k, i);
      const bool wi = iwet(i) == 1, wn = iwet(nb) == 1;
      real v = (1.0f - w) * phi(i) + w * phi(nb);
      if (scheme == kInterpWetSide) {
        if (wi && !wn) v = phi(i);
        else if (!wi && wn) v = phi(nb);
        else if (!wi && !wn) v = 0.5f * (phi(i) + phi(nb));
      } else if (scheme == kInterpDryGhost) {
        if (nb > g.ncells && iwet(nb) == 0) v = phi(i);
      } else if (scheme == kInterpWetOnly) {
        if (!(wi && wn)) v = 0.0f;
      } else if (scheme == kInterpExtrapolated) {
        const real ei = phi(i) + gx(i) * g.rx(k, i) + gy(i) * g.ry(k, i);
        const real en = phi(nb) + gx(nb) * g.rx(kb, nb) + gy(nb) * g.ry(kb, nb);
        if (wi && wn) v = clamp_between((1.0f - w) * ei + w * en, phi(i), phi(nb));
        else if (wi) v = ei;
        else if (wn) v = en;
        else v = 0.5f * (phi(i) + phi(nb));
      }
      phik(k, i) = v;
      phik(kb, nb) = v;
    }
}

// Wavy field and gradients, and every third or so cell dry (ghosts included).
void fill_case(Array1<real>& phi, Array1<real>& gx, Array1<real>& gy) {
  const int n = grid.ncellsD;
  phi.resize(n);
  gx.resize(n);
  gy.resize(n);
  for (int i = 1; i <= n; ++i) {
    const real x = grid.x(i), y = grid.y(i);
    phi(i) = 1.3f + std::sin(0.37f * x + 0.11f * static_cast<real>(i)) * std::cos(0.23f * y);
    gx(i) = 0.05f * std::cos(0.5f * x);
    gy(i) = -0.03f * std::sin(0.7f * y + static_cast<real>(i));
    flow.state.iwet(i) = (i * 7 + i / 3) % 5 < 2 ? 0 : 1;
  }
}

void expect_bits(const Array2<real>& a, const Array2<real>& b) {
  for (int i = 1; i <= grid.ncellsD; ++i)
    for (int k = 1; k <= grid.nmaxfaces; ++k)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a(k, i)), std::bit_cast<std::uint32_t>(b(k, i)))
          << "face " << k << " of cell " << i << ": " << a(k, i) << " vs " << b(k, i);
}

void compare_every_scheme() {
  Array1<real> phi, gx, gy;
  fill_case(phi, gx, gy);
  int dry = 0;
  for (int i = 1; i <= grid.ncellsD; ++i) dry += flow.state.iwet(i) == 0;
  ASSERT_GT(dry, 2);
  for (const int scheme : {kInterpExtrapolated, kInterpLinear, kInterpWetSide, kInterpDryGhost, kInterpWetOnly}) {
    SCOPED_TRACE(scheme);
    Array2<real> got(grid.nmaxfaces, grid.ncellsD), want(grid.nmaxfaces, grid.ncellsD);
    got.fill(-7.0f);
    want.fill(-7.0f);
    interp_cell2face(phi, scheme, flow.state.iwet, false, got, &gx, &gy);
    reference(phi, scheme, flow.state.iwet, gx, gy, want);
    expect_bits(got, want);
  }
}

TEST_F(InterpTest, FacePassMatchesThePlainRulesBitForBitOnAGradedGridWithHoles) {
  // Uneven widths and heights (weights other than one half) and two inactive cells.
  read_rect({5, 20, 7, 13, 9}, {3, 11, 6, 8}, {}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1});
  ASSERT_LT(grid.ncells, 20);
  compare_every_scheme();
}

TEST_F(InterpTest, FacePassMatchesThePlainRulesBitForBitOnASkewedMesh) {
  read_mesh(gridtest::skewed_square());
  ASSERT_GT(grid.ncellpoly, 0);
  compare_every_scheme();
}

}  // namespace
