// The first-order explicit step forms the elevation gradient in place in the surface-slope arrays
// unless the output writes it: the step must give the same bits either way.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/out_vars.hpp"
#include "flow/flow_run_case.hpp"

namespace {
using namespace tav;

// Three steps of a wet/dry basin at first order; the slope term, depth, velocity and fluxes as bits.
std::vector<std::uint32_t> run_basin(bool write_gradient) {
  flowtest::BasinRun b(18, 7, 30.0, [](int i, int) { return 2.5 - 0.15 * i; },
                       "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 1\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
  b.set_state([](double x, double y) { return 0.2 * std::cos(x / 80.0) + 0.03 * std::sin(y / 25.0); },
              [](double x, double) { return 0.1 * std::sin(x / 50.0); });
  out.settings.wsegrad_on = write_gradient;
  b.step(3);
  std::vector<std::uint32_t> bits;
  const FlowVars& f = flow;
  for (const Array1<real>* a : {&f.work.dpx, &f.work.dpy, &f.state.h, &f.state.u, &f.state.v})
    for (int i = 1; i <= grid.ncells; ++i) bits.push_back(std::bit_cast<std::uint32_t>((*a)(i)));
  for (const real q : f.state.flux) bits.push_back(std::bit_cast<std::uint32_t>(q));
  return bits;
}

TEST(ExplicitSlopeInPlace, SameBitsAsThroughTheElevationGradient) {
  const std::vector<std::uint32_t> in_place = run_basin(false);
  const std::vector<std::uint32_t> through = run_basin(true);
  ASSERT_EQ(in_place.size(), through.size());
  for (std::size_t n = 0; n < in_place.size(); ++n) ASSERT_EQ(in_place[n], through[n]) << "entry " << n;
}

}  // namespace
