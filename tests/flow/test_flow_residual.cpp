// Cell volume residual: hand cases of the kernel (rain, a cell without faces, a dry cell, the
// three-level weights), the closed-basin sum and the volume-corrected step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/array.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_residual.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "support/testutil.hpp"

namespace {
using namespace tav;

// Three cells of 100 m^2 over a step of 100 s with 1 mm of net rain: cell 1 rose by the rain and
// passes no flow, cell 2 has no faces, cell 3 is dry (hmin both levels) and drains 0.01 m^3/s.
TEST(VolumeResidual, HandCases) {
  struct Case {
    int tlev;
    real tfac1, tfac2, tfac3;
  };
  // Two-level, and three-level with the weights 1.5, 2, 0.5 of the second-order backward step.
  const Case cases[] = {{1, 0, 0, 0}, {2, 1.5f, 2.0f, 0.5f}};
  Array1<real> area(3), h(3), h1(3), h2(3), res(3);
  Array1<int> nf(3);
  Array2<real> flux(4, 3);
  area.fill(100.0f);
  nf(1) = 4, nf(2) = 0, nf(3) = 4;
  flux.fill(0.0f);
  flux(2, 3) = 0.01f;
  h1(1) = 1.0f, h(1) = 1.001f;
  h1(2) = 2.0f, h(2) = 2.1f;
  h1(3) = h(3) = 0.001f;
  for (int i = 1; i <= 3; ++i) h2(i) = h1(i) - 0.002f;
  for (const Case& c : cases) {
    flow_volume_residual_kernel(3, c.tlev, c.tfac1, c.tfac2, c.tfac3, 100.0f, 0.001f, area, nf, flux, h, h1, h2, res);
    for (int i = 1; i <= 3; ++i) {
      const double dh = c.tlev == 1 ? static_cast<double>(h(i)) - h1(i)
                                    : 1.5 * h(i) - 2.0 * h1(i) + 0.5 * h2(i);
      const double q = i == 3 ? 0.01 * 100.0 : 0.0;
      EXPECT_NEAR(res(i), dh * 100.0 + q - 0.1, 2e-5) << c.tlev << " cell " << i;
    }
  }
  // Cell 1 under the two-level scheme: the rain alone, residual 0.
  flow_volume_residual_kernel(3, 1, 0, 0, 0, 100.0f, 0.001f, area, nf, flux, h, h1, h2, res);
  EXPECT_NEAR(res(1), 0.0f, 1e-5f);
}

// A seiche in a closed basin: the face fluxes cancel in the sum, so the residuals add up to the
// storage change; with the volume correction every corrected cell conserves its water.
TEST(VolumeResidual, ClosedBasin) {
  for (const char* cards : {"", "VOLUME_CORRECTION ON\n"}) {
    flowtest::BasinRun b(8, 3, 50.0, [](int, int) { return 4.0; }, std::string("HYDRO_TIMESTEP 20\n") + cards);
    b.set_state([](double x, double) { return 0.05 * std::cos(3.14159265 * x / 400.0); });
    tavtest::Console con;
    b.step();
    Array1<real> res(grid.ncells);
    flow_volume_residual(res);
    double sum = 0.0, storage = 0.0, scale = 0.0;
    for (int i = 1; i <= grid.ncells; ++i) {
      sum += res(i);
      storage += (static_cast<double>(flow.state.h(i)) - flow.state.h1(i)) * grid.areap(i);
      scale += std::fabs(flow.state.flux(2, i)) * run.dtime;
    }
    ASSERT_GT(scale, 1.0) << "the seiche moves water";
    EXPECT_NEAR(sum, storage, 1e-5 * scale) << cards;
    if (std::string(cards).empty()) continue;
    EXPECT_FALSE(tavtest::contains(con.text(), "Large volume correction")) << con.text();
    for (int i = 1; i <= grid.ncells; ++i) EXPECT_NEAR(res(i), 0.0f, 1e-4 * scale / grid.ncells) << i;
  }
}

}  // namespace
