// The relaxation sweeps of a column on the edges of the update: neighbour values at or below the
// 1e-18 floor, running sums past the cap of 100, unknowns without a diagonal and couplings too
// weak to count inside otherwise plain rows, negative and vanishing start values. Whatever the
// kernel does side by side, its iterate must be that of one update after another in the order of
// the unknowns' numbers, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "wave/wave_col_solve.hpp"

namespace {
using namespace tav;

// A small deterministic spread in [0, 1) from an unknown's number and a salt.
real spread(int m, int salt) {
  const unsigned h = (static_cast<unsigned>(m) * 2654435761u) ^ (static_cast<unsigned>(salt) * 40503u);
  return static_cast<real>((h >> 8) % 1000u) / 1000.0f;
}

TEST(WaveGsLanes, EdgeValuesGiveTheOneByOneIterateBitForBit) {
  struct Case {
    const char* what;
    int nr, nb;
    real coupling;     // scale of the couplings (large ones drive the running sum past 100)
    real tiny_share;   // share of right-hand sides of 1e-20 (starts below the neighbour floor)
    int no_diag;       // every no_diag-th unknown has no diagonal (0: none)
    int weak;          // every weak-th coupling is below the counting limit (0: none)
    real negative;     // share of negative right-hand sides
    int limit;         // sweeps allowed
  };
  const std::vector<Case> cases{
      {"swell column", 13, 35, 0.3f, 0.0f, 0, 0, 0.0f, 1000},
      {"starts below the floor", 10, 9, 0.3f, 0.4f, 0, 0, 0.0f, 1000},
      {"sums past the cap", 9, 8, 90.0f, 0.0f, 0, 0, 0.0f, 4},
      {"missing diagonals and weak couplings", 12, 6, 0.3f, 0.1f, 7, 5, 0.0f, 1000},
      {"negative starts", 8, 5, 0.4f, 0.1f, 11, 0, 0.3f, 50},
      {"four rows, four bins", 4, 4, 0.3f, 0.0f, 0, 0, 0.0f, 1000},
  };
  for (const Case& c : cases) {
    const int nb = c.nb, n = c.nr * c.nb;
    std::vector<real> amat(5 * n), rhs(n), x(n), xr(n);
    std::vector<int> aidx(5 * n), mask(n);
    const View2<real> a(amat.data(), 1, 5, 1, n);
    const View2<int> idx(aidx.data(), 1, 5, 1, n);
    int salt = 0;
    for (int m = 1; m <= n; ++m) {
      const int l = (m - 1) / nb + 1, b = (m - 1) % nb + 1;
      const int nbr[5] = {m, l > 1 ? m - nb : 0, m + nb <= n ? m + nb : 0, b > 1 ? m - 1 : 0, b < nb ? m + 1 : 0};
      for (int k = 1; k <= 5; ++k) {
        idx(k, m) = nbr[k - 1];
        real v = k == 1 ? 1.0f + spread(m, 1) : -c.coupling * (0.2f + spread(m, k));
        if (k == 1 && c.no_diag > 0 && m % c.no_diag == 0) v = 5e-5f;
        if (k > 1 && c.weak > 0 && ++salt % c.weak == 0) v = -5e-5f;
        a(k, m) = nbr[k - 1] > 0 ? v : 0.0f;
      }
      const real r = spread(m, 9);
      rhs[m - 1] = r < c.tiny_share ? 1e-20f : (l == 1 ? 2.0f : 1e-2f) * (0.5f + r);
      if (spread(m, 10) < c.negative) rhs[m - 1] = -rhs[m - 1];
    }
    const WaveSystemView sys{a, idx, View1<const real>(rhs.data(), 1, n), View1<real>(x.data(), 1, n),
                             View1<int>(mask.data(), 1, n)};
    const WaveSolveResult r = wave_gs_kernel(WaveGsKind::kGsr, sys, n, nb, WaveSolveLimits{1e-3f, c.limit});

    // One update after another; an unknown without a diagonal keeps its start.
    auto counts = [&](int k, int m) {
      const int p = idx(k, m);
      return std::fabs(a(k, m)) >= 1e-4f && p > 0 && p <= n && p != m;
    };
    real xmax = 0;
    for (int m = 1; m <= n; ++m) {
      xr[m - 1] = std::fabs(a(1, m)) >= 1e-4f ? rhs[m - 1] / a(1, m) : 0.0f;
      xmax = std::max(xmax, std::fabs(xr[m - 1]));
    }
    int iters = 0;
    real d = 0;
    do {
      d = 0;
      for (int m = 1; m <= n; ++m) {
        if (std::fabs(a(1, m)) < 1e-4f) continue;
        real sum = 0;
        for (int k = 2; k <= 5; ++k) {
          if (!counts(k, m) || !(xr[idx(k, m) - 1] > 1e-18f)) continue;
          if (std::fabs(sum) > 100.0f) sum = 0;
          sum += a(k, m) * xr[idx(k, m) - 1];
        }
        const real xn = (rhs[m - 1] - sum) / a(1, m);
        if (std::fabs(xr[m - 1]) >= xmax / 1000.0f) d = std::max(d, std::fabs((xn - xr[m - 1]) / xr[m - 1]));
        xr[m - 1] = xn;
      }
      ++iters;
    } while (d > 1e-3f && iters < c.limit);

    EXPECT_EQ(r.iters, iters) << c.what;
    EXPECT_EQ(r.status, iters == c.limit ? 2 : 0) << c.what;
    EXPECT_EQ(r.change, d) << c.what;
    EXPECT_EQ(std::memcmp(x.data(), xr.data(), sizeof(real) * n), 0) << c.what;
  }
}

}  // namespace
