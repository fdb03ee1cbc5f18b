// Bed friction without drag: after the first full call the friction call forms only the current
// speed, and must leave every friction array as the full call at the same state would, bit for
// bit: roughness length, bed stress, friction velocity, effective velocity, current speed and
// Manning's n, whether formed or left behind; and the full call, which writes no stress into a
// bed stress array still holding its zeros, as the plain stress of the current.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/flow_run_case.hpp"

namespace {
using namespace tav;

// The friction arrays of the active cells, as bits.
std::vector<std::uint32_t> friction_bits() {
  std::vector<std::uint32_t> b;
  const FricVars::Work& w = fric.work;
  const FlowVars::Work& fw = flow.work;
  const Array1<real>& z0 = fric.state.kstot;
  for (const Array1<real>* a : {&z0, &w.taubm, &w.taubmax, &w.uelwc, &fw.uv, &w.manning, &w.cfrict})
    for (int i = 1; i <= grid.ncells; ++i) b.push_back(std::bit_cast<std::uint32_t>((*a)(i)));
  if (w.manning_depth.allocated())
    for (int i = 1; i <= grid.ncells; ++i) b.push_back(std::bit_cast<std::uint32_t>(w.manning_depth(i)));
  b.push_back(w.manning_behind ? 1u : 0u);
  return b;
}

TEST(FrictionZeroDrag, ShortCallGivesTheFullCallsBits) {
  // A basin with a shallow east end (depths below hmin after a wave), stepped so that the
  // current and the depths vary from cell to cell.
  flowtest::BasinRun b(16, 6, 20.0, [](int i, int) { return 4.0 - 0.25 * i; },
                       "SOLUTION_SCHEME EXPLICIT\nBOTTOM_FRICTION_COEF_CONSTANT 0\nHYDRO_TIMESTEP 0.5\n"
                       "DURATION_RUN 100\n");
  b.set_state([](double x, double) { return 0.2 * std::cos(x / 60.0); }, [](double x, double) { return 0.1 * std::sin(x / 40.0); });
  b.step(3);
  ASSERT_TRUE(fric.work.zero_drag_formed);
  for (const bool with_manning : {true, false}) {
    SCOPED_TRACE(with_manning ? "Manning's n formed" : "Manning's n left behind");
    fric_coef(wave_fric_fields(), with_manning);  // the short call
    const std::vector<std::uint32_t> fast = friction_bits();
    fric.work.zero_drag_formed = false;
    fric_coef(wave_fric_fields(), with_manning);  // the full call
    ASSERT_TRUE(fric.work.zero_drag_formed);
    const std::vector<std::uint32_t> full = friction_bits();
    ASSERT_EQ(fast.size(), full.size());
    for (std::size_t n = 0; n < fast.size(); ++n) ASSERT_EQ(fast[n], full[n]) << "entry " << n;
    // The full call writes no bed stress into an array that still holds its zeros; the plain
    // stress of the current, rho cd U^2, formed into one that may hold a stress, gives the same.
    fric.work.zero_drag_formed = false;
    fric.work.taubm_zero = false;
    fric_coef(wave_fric_fields(), with_manning);
    EXPECT_EQ(friction_bits(), full);
  }
  // A drag coefficient of -0 or of any other value takes the full call.
  fric.settings.const_value = -0.0f;
  fric_coef();
  EXPECT_FALSE(fric.work.zero_drag_formed);
}

}  // namespace
