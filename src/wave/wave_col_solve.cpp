#include "wave/wave_col_solve.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "wave/wave_msg.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kSmallCoef = 1e-4f;    // a coefficient below this is no coupling
constexpr real kRunaway = 5000.0f;    // an action above this is a diverged iterate, stored as 0

// Marks of an unknown for the relaxation sweeps: bit 0 a diagonal that counts, bits 2..5 the
// coupling slots read, kGsPlain all of them plain neighbours, kGsPlainRow (on a row's first
// unknown) every unknown of the row plain.
constexpr int kGsDiag = 1;
constexpr int kGsPlain = 1 << 6;
constexpr int kGsPlainRow = 1 << 7;

// A quotient |xn - xo| / |xo| whose numerator lies below (1 - 2^-20) of the rounded d |xo| is
// below d however the product rounds, so it rounds to d at most and cannot raise the change
// measure; the products are kept clear of the subnormal range, where rounding is coarser.
constexpr real kBelowOne = 1.0f - 1.0f / 1048576.0f;
constexpr real kProductFloor = 1e-30f;

constexpr int kLanes = 4;  // unknowns of one group of lanes

// Four lanes of single precision values and of integer masks (all bits set where a comparison
// holds); each lane does the operations of one unknown's update in the same order as the update
// on its own, so a lane's result is that update's bit for bit.
typedef real Lanes __attribute__((vector_size(kLanes * sizeof(real))));
typedef int LaneMask __attribute__((vector_size(kLanes * sizeof(int))));

inline Lanes lanes_abs(Lanes v) { return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & 0x7fffffff); }
inline Lanes lanes_pick(LaneMask c, Lanes yes, Lanes no) {
  return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(yes) & c) | (reinterpret_cast<LaneMask>(no) & ~c));
}
inline bool lanes_any(LaneMask c) { return (c[0] | c[1] | c[2] | c[3]) != 0; }
inline Lanes lanes_of(real v) { return Lanes{v, v, v, v}; }

// A wavefront of four plain rows of nb bins starting after unknown m0 (of n): at step s = 1 ..
// nb + 3 row q (lane q) takes bin s - q, while that lies in 1..nb. The updates of a step read only
// values of earlier steps (the row below and the bin below already updated, the row above and
// the bin above not yet), so they go side by side in the lanes and share one division. The values
// carried from step to step: the bin below of each lane is the lane's own new value of the step
// before, the row below of lane q that of lane q - 1, and the row above of lane q the bin above
// of lane q + 1; only the rows below and above the wavefront are read apart. A lane outside its
// row (entering and leaving) reads a value of the segment and leaves it as it was. Returns the
// largest relative change of an unknown of at least `threshold`.
real gs_wavefront(const WaveSystemView& sys, int m0, int nb, int n, real threshold) {
  const real* const a = sys.amat.data();
  const real* const b = sys.rhs.data();
  const int* const mask = sys.mask.data();
  real* const x = sys.x.data();
  const int stride = nb - 1;  // between the unknowns of neighbouring rows at one step
  // At a step the unknown of row 0 lies at offset o, that of row q at o + q * stride.
  auto gather = [&](const auto* v, int o) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(v)>>;
    typedef T V __attribute__((vector_size(kLanes * sizeof(T))));
    return V{v[o], v[o + stride], v[o + 2 * stride], v[o + 3 * stride]};
  };
  auto coef = [&](int k, int o) {
    const real* p = a + 5 * static_cast<std::ptrdiff_t>(o) + (k - 1);
    const std::ptrdiff_t st = 5 * static_cast<std::ptrdiff_t>(stride);
    return Lanes{p[0], p[st], p[2 * st], p[3 * st]};
  };
  const Lanes tiny = lanes_of(1e-18f), cap = lanes_of(100.0f), zero = lanes_of(0.0f), one = lanes_of(1.0f);
  const Lanes thr = lanes_of(threshold), below_one = lanes_of(kBelowOne), pfloor = lanes_of(kProductFloor);
  const LaneMask lane = {0, 1, 2, 3};
  Lanes dl = zero;
  int o = m0;  // lane 0's offset at step 1
  Lanes xb = zero;          // the bins below, new values (none before the first bin)
  Lanes xo = gather(x, o);  // the values the step replaces
  for (int s = 1; s < nb + kLanes; ++s, ++o) {
    const LaneMask bin = s - lane;
    const LaneMask bits = gather(mask, o) & ((bin >= 1) & (bin <= nb));
    // The bins above, old values; that of the last row's last bin (unread) stays in the segment.
    const int o3 = o + 3 * stride;
    const Lanes xa = {x[o + 1], x[o + 1 + stride], x[o + 1 + 2 * stride], x[std::min(o3 + 1, n - 1)]};
    // Row below: lane 0 reads the row before the wavefront, lanes 1..3 the lane before.
    const real below = (mask[o] & (1 << 2)) ? x[o - nb] : 0.0f;
    const Lanes xrb = {below, xb[0], xb[1], xb[2]};
    // Row above: lanes 0..2 read the bin above of the lane after, lane 3 the row after.
    const real above = (mask[o3] & (1 << 3)) ? x[o3 + nb] : 0.0f;
    const Lanes xra = {xa[1], xa[2], xa[3], above};
    const Lanes xp[4] = {xrb, xra, xb, xa};
    // The neighbour sum. A term that does not count adds +0, which leaves the sum as it is (a
    // sum that starts at +0 never becomes -0), so the terms are masked apart from the sum and
    // only the additions wait on one another. Where a term finds the sum above the cap, the step
    // goes again with the sum reset as the update one by one does it.
    LaneMask use[4];
    Lanes term[4];
    for (int k = 2; k <= 5; ++k) {
      use[k - 2] = ((bits & (1 << k)) != 0) & (xp[k - 2] > tiny);
      term[k - 2] = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(coef(k, o) * xp[k - 2]) & use[k - 2]);
    }
    Lanes sum = zero + term[0];
    LaneMask capped = {0, 0, 0, 0};
    for (int k = 3; k <= 5; ++k) {
      capped |= use[k - 2] & (lanes_abs(sum) > cap);
      sum += term[k - 2];
    }
    if (lanes_any(capped)) {
      sum = zero;
      for (int k = 2; k <= 5; ++k) {
        sum = lanes_pick(use[k - 2] & (lanes_abs(sum) > cap), zero, sum);
        sum += term[k - 2];
      }
    }
    const LaneMask dg = (bits & kGsDiag) != 0;
    const Lanes xn = lanes_pick(dg, (gather(b, o) - sum) / lanes_pick(dg, coef(1, o), one), xo);
    const Lanes den = lanes_abs(xo);
    const LaneMask counts = dg & (den >= thr);
    if (lanes_any(counts)) {
      // dl = max(dl, |(xn - xo) / xo|), dividing only when a quotient may exceed dl.
      const Lanes num = lanes_abs(xn - xo), bound = dl * den;
      const LaneMask need = counts & ~((bound >= pfloor) & (num < bound * below_one));
      if (lanes_any(need)) {
        const Lanes q = num / lanes_pick(need, den, one);
        dl = lanes_pick(need & (dl < q), q, dl);
      }
    }
    for (int q = 0; q < kLanes; ++q) x[o + q * stride] = xn[q];
    xb = xn;
    xo = xa;
  }
  real d = 0;
  for (int q = 0; q < kLanes; ++q) d = std::max(d, dl[q]);
  return d;
}

// One Gauss-Seidel sweep over unknowns 1..n in the order of their numbers; returns the largest
// relative change of an unknown of at least `threshold`. Runs of plain rows go as wavefronts of
// four rows: at step s row q of the four takes bin s - q, so every value an update reads
// is the one the order of the numbers gives it (the row below and the bin below already updated,
// the row above and the bin above not yet), while the updates of a step are independent of each
// other and go side by side (gs_wavefront). Other rows and a part row at the end go unknown by
// unknown.
real gs_sweep(const WaveSystemView& sys, int n, int nb, int rows, real threshold) {
  // The sweep reads the storage of unknown m at offset m - 1: slots 1..5 of its coefficients and
  // couplings together, then its right-hand side, mask and iterate.
  const real* const a = sys.amat.data();
  const int* const idx = sys.aidx.data();
  const real* const b = sys.rhs.data();
  const int* const mask = sys.mask.data();
  real* const x = sys.x.data();
  real d = 0;
  auto relax = [&](int m) {
    const int bits = mask[m - 1];
    if (!(bits & kGsDiag)) return;
    const real* am = a + 5 * static_cast<std::ptrdiff_t>(m - 1);
    const int* im = idx + 5 * static_cast<std::ptrdiff_t>(m - 1);
    real sum = 0;
    for (int k = 2; k <= 5; ++k) {
      if (!(bits & (1 << k))) continue;
      const real xp = x[im[k - 1] - 1];
      if (xp > 1e-18f) {
        if (std::fabs(sum) > 100.0f) sum = 0;
        sum += am[k - 1] * xp;
      }
    }
    const real xn = (b[m - 1] - sum) / am[0];
    const real xo = x[m - 1];
    const real den = std::fabs(xo);
    if (den >= threshold) {
      // d = max(d, |(xn - xo) / xo|), dividing only when the quotient may exceed d.
      const real num = std::fabs(xn - xo), bound = d * den;
      if (!(bound >= kProductFloor && num < bound * kBelowOne)) d = std::max(d, num / den);
    }
    x[m - 1] = xn;
  };
  int l = 1;
  while (l <= rows) {
    int run = 0;
    while (run < kLanes && l + run <= rows && (mask[(l + run - 1) * nb] & kGsPlainRow)) ++run;
    const int m0 = (l - 1) * nb;
    if (run == kLanes && nb >= kLanes) {
      d = std::max(d, gs_wavefront(sys, m0, nb, n, threshold));
    } else {
      run = 1;
      for (int m = m0 + 1; m <= m0 + nb; ++m) relax(m);
    }
    l += run;
  }
  for (int m = rows * nb + 1; m <= n; ++m) relax(m);
  return d;
}

WaveSystemView system_view(const WaveColSystem& c, int n) {
  // The views reach only the n unknowns of the segment: nothing outside the system is read.
  return {View2<const real>(c.amat.data(), 1, 5, 1, n), View2<const int>(c.aidx.data(), 1, 5, 1, n),
          View1<const real>(c.rhs.data(), 1, n), View1<real>(c.x.data(), 1, n),
          View1<int>(c.mask.data(), 1, n)};
}

int solve_gs(WaveGsKind kind, const char* name, const WaveColSystem& c, int col, int r1, int r2, int n) {
  const int nb = c.ndir - c.bin1 + 1;
  const int nr = r2 - r1 + 1;
  n = std::min(n, nr * nb);
  const WaveSystemView sys = system_view(c, std::max(n, 0));
  const WaveSolveResult r = wave_gs_kernel(kind, sys, n, nb, wave_gs_limits(c.cell_size));
  if (r.status == 1) {
    wave_say(wave_free({std::string(name) + " TYPE 1:", col}));
  } else if (r.status == 2) {
    wave_say(wave_free({std::string(name) + " TYPE 2:", col, r.iters, r.change}));
  } else if (n > 0) {
    wave_store_solution(sys.x, r1, nr, c.bin1, nb, c.act);
  }
  return r.status;
}

int solve_adi(const WaveColSystem& c, WaveColVars::Work& w, int col, int r1, int r2, int n) {
  const int nb = c.ndir - c.bin1 + 1;
  const int nr = r2 - r1 + 1;
  if (n <= 0 || nr <= 0 || nb <= 0) return 0;
  n = nr * nb;
  const WaveSystemView sys = system_view(c, n);
  const WaveSolveResult r = wave_adi_kernel(sys, nr, nb, wave_adi_limits(c.cell_size), w);
  if (r.status != 0) {
    wave_say(wave_free({"ADI TYPE 2", col, r.iters, r.change}));
    return r.status;
  }
  const View2<const real> x = w.adi_x;
  for (int l = 1; l <= nr; ++l)
    for (int b = 1; b <= nb; ++b) sys.x((l - 1) * nb + b) = x(b, l);
  wave_store_solution(sys.x, r1, nr, c.bin1, nb, c.act);
  return 0;
}

// Forward elimination and back substitution of the tridiagonal line
//   d(l) x(l) - lo(l) x(l-1) - hi(l) x(l+1) = rhs(l),  l = 1..n,
// with x(0) = x0 and x(n+1) = xn1 given; e and g are the recurrence x(l-1) = e(l-1) x(l) + g(l-1).
// A pivot offset of 1e-10 keeps an empty line from dividing by zero.
template <class D, class Lo, class Hi, class Rhs, class Out>
void tridiag(int n, real x0, real xn1, D d, Lo lo, Hi hi, Rhs rhs, View1<real> e, View1<real> g, Out out) {
  e(0) = 0;
  g(0) = x0;
  for (int l = 1; l <= n; ++l) {
    const real piv = d(l) - lo(l) * e(l - 1) + 1e-10f;
    e(l) = hi(l) / piv;
    g(l) = (rhs(l) + lo(l) * g(l - 1)) / piv;
  }
  real next = xn1;
  for (int l = n; l >= 1; --l) {
    next = out(l, e(l) * next + g(l));
  }
}

}  // namespace

WaveSolveLimits wave_gs_limits(real cell_size) {
  return cell_size <= 0.5f ? WaveSolveLimits{1e-6f, 10000} : WaveSolveLimits{0.001f, 1000};
}

WaveSolveLimits wave_adi_limits(real cell_size) {
  return cell_size <= 0.5f ? WaveSolveLimits{1e-6f, 5000} : WaveSolveLimits{0.001f, 500};
}

WaveSolveResult wave_gs_kernel(WaveGsKind kind, const WaveSystemView& sys, int n, int nb, WaveSolveLimits lim) {
  WaveSolveResult r;
  if (n <= 0) return r;
  const View2<const real> a = sys.amat;
  const View2<const int> idx = sys.aidx;
  const View1<const real> b = sys.rhs;
  const View1<real> x = sys.x;
  bool any = false;
  real xmax = 0;
  for (int m = 1; m <= n; ++m) {
    x(m) = std::fabs(a(1, m)) >= kSmallCoef ? b(m) / a(1, m) : 0.0f;
    any = any || x(m) > 1e-20f;
    xmax = std::max(xmax, std::fabs(x(m)));
  }
  if (!any) return r;  // nothing to propagate: the start is the answer
  const bool gsm = kind == WaveGsKind::kGsm;
  // What a sweep needs of the matrix is fixed for the solve: which unknowns have a diagonal, and
  // which of their four couplings name another unknown of the segment with a coefficient that
  // counts. One pass marks them, so that the sweeps read only the couplings and the iterate; it
  // also marks the unknowns whose couplings are all plain neighbours (same bin in the rows below
  // and above, the bins either side in the same row) and the rows made only of such unknowns.
  const View1<int> mask = sys.mask;
  nb = std::max(nb, 1);
  const int rows = n / nb;  // whole rows; the unknowns of a part row beyond them go one by one
  bool fault = false;
  for (int m1 = 0; m1 < n; m1 += nb) {  // m1 unknowns before the row
    const int last = std::min(nb, n - m1);
    bool row_plain = last == nb;
    for (int bin = 1; bin <= last; ++bin) {
      const int m = m1 + bin;
      const int plain_link[6] = {0, 0, m - nb, m + nb, bin > 1 ? m - 1 : -1, bin < nb ? m + 1 : -1};
      int bits = kGsPlain;
      if (std::fabs(a(1, m)) >= kSmallCoef) {
        bits |= kGsDiag;
        if (idx(1, m) != m) {
          if (gsm) {
            r.status = 1;
            return r;
          }
          fault = true;
        }
        for (int k = 2; k <= 5; ++k) {
          const int p = idx(k, m);
          if (std::fabs(a(k, m)) >= kSmallCoef && p > 0 && p <= n && p != m) {
            bits |= 1 << k;
            if (p != plain_link[k]) bits &= ~kGsPlain;
          }
        }
      }
      row_plain = row_plain && (bits & kGsPlain) != 0;
      mask(m) = bits;
    }
    if (row_plain) mask(m1 + 1) |= kGsPlainRow;
  }
  // Only unknowns of at least a thousandth of the largest start take part in the change measure,
  // so that the relative change of nearly empty bins does not hold the iteration up.
  const real threshold = xmax / 1000.0f;
  for (;;) {
    const real d = gs_sweep(sys, n, nb, rows, threshold);
    ++r.iters;
    r.change = d;
    if (gsm) {
      if (r.iters > lim.limit) {
        r.status = 2;
        return r;
      }
      if (d <= lim.tol) return r;
    } else {
      if (fault) {
        r.status = 1;
        return r;
      }
      if (d > lim.tol && r.iters < lim.limit) continue;
      // Stopped at the limit: counted a failure even when the last sweep met the tolerance.
      if (r.iters == lim.limit) r.status = 2;
      return r;
    }
  }
}

WaveSolveResult wave_adi_kernel(const WaveSystemView& sys, int nr, int nb, WaveSolveLimits lim,
                                WaveColVars::Work& w) {
  WaveSolveResult r;
  const View2<real> d = w.adi_d, cs = w.adi_cs, cn = w.adi_cn, cw = w.adi_cw, ce = w.adi_ce, q = w.adi_q;
  const View2<real> x = w.adi_x, xold = w.adi_xold;
  const View1<int> link_lo = w.adi_link_lo, link_hi = w.adi_link_hi;
  const View1<real> e = w.adi_e, g = w.adi_g;
  const int n = nr * nb;

  // The frame rows 0 and nr + 1 and bins 0 and nb + 1 read as zero outside the segment.
  for (int l = 0; l <= nr + 1; ++l)
    for (int b = 0; b <= nb + 1; ++b) x(b, l) = 0;
  bool any = false;
  for (int l = 1; l <= nr; ++l)
    for (int b = 1; b <= nb; ++b) {
      const int m = (l - 1) * nb + b;
      d(b, l) = sys.amat(1, m);
      cs(b, l) = -sys.amat(2, m);
      cn(b, l) = -sys.amat(3, m);
      cw(b, l) = -sys.amat(4, m);
      ce(b, l) = -sys.amat(5, m);
      q(b, l) = sys.rhs(m);
      if (d(b, l) > kSmallCoef) x(b, l) = q(b, l) / d(b, l);
      any = any || x(b, l) > 1e-20f;
    }
  // A first or last row whose outward slot names an unknown of the segment (a reflection into
  // another bin) reads that unknown's value as its outside neighbour.
  for (int b = 1; b <= nb; ++b) {
    const int plo = sys.aidx(2, b);
    const int phi = sys.aidx(3, (nr - 1) * nb + b);
    link_lo(b) = plo > 0 && plo <= n ? plo : 0;
    link_hi(b) = phi > 0 && phi <= n ? phi : 0;
  }
  if (!any) return r;

  auto at = [&](int p) -> real& { return x((p - 1) % nb + 1, (p - 1) / nb + 1); };
  auto frame = [&](int b) {
    if (link_lo(b) > 0) x(b, 0) = at(link_lo(b));
    if (link_hi(b) > 0) x(b, nr + 1) = at(link_hi(b));
  };
  for (int it = 1; it <= lim.limit; ++it) {
    // Along the bins, row by row: rows below already hold this iteration's values.
    for (int l = 1; l <= nr; ++l) {
      for (int b = 0; b <= nb + 1; ++b) xold(b, l) = x(b, l);
      if (l == 1 || l == nr)
        for (int b = 1; b <= nb; ++b) frame(b);
      tridiag(
          nb, 0.0f, 0.0f, [&](int b) { return d(b, l); }, [&](int b) { return cw(b, l); },
          [&](int b) { return ce(b, l); },
          [&](int b) { return q(b, l) + cs(b, l) * x(b, l - 1) + cn(b, l) * x(b, l + 1); }, e, g,
          [&](int b, real v) { return x(b, l) = v; });
    }
    // Along the rows, bin by bin: bins below already hold this sweep's values.
    for (int b = 1; b <= nb; ++b) {
      frame(b);
      tridiag(
          nr, x(b, 0), x(b, nr + 1), [&](int l) { return d(b, l); }, [&](int l) { return cs(b, l); },
          [&](int l) { return cn(b, l); },
          [&](int l) { return q(b, l) + cw(b, l) * x(b - 1, l) + ce(b, l) * x(b + 1, l); }, e, g,
          [&](int l, real v) { return x(b, l) = std::fabs(v) > kRunaway ? 0.0f : v; });
    }
    real change = 0;
    for (int l = 1; l <= nr; ++l)
      for (int b = 1; b <= nb; ++b)
        change = std::max(change, std::fabs((x(b, l) - xold(b, l)) / (xold(b, l) + 1e-20f)));
    r.iters = it;
    r.change = change;
    if (change < lim.tol) return r;
  }
  r.status = 2;
  return r;
}

void wave_store_solution(View1<real> x, int r1, int nr, int bin1, int nb, View2<real> act) {
  int m = 0;
  for (int l = 0; l < nr; ++l)
    for (int b = 0; b < nb; ++b) {
      ++m;
      if (x(m) > kRunaway) x(m) = 0;
      act(r1 + l, bin1 + b) = x(m);
    }
}

WaveColSystem wave_col_system() {
  return {wave_sys.work.wave_amat, wave_sys.work.wave_aidx, wave_sys.work.wave_rhs, wave_sys.work.wave_xsol, wave_sys.work.wave_act, wave_spc.state.wave_bin1, wave_spc.state.wave_ndir, wave_grid.state.wave_cell_size,
          wave_sys.work.wave_gs_mask};
}

int wave_col_solve(WaveColSolver which, const WaveColSystem& sys, WaveColVars::Work& w, int col, int r1, int r2, int n) {
  switch (which) {
    case WaveColSolver::kGsr:
      return solve_gs(WaveGsKind::kGsr, "GSR", sys, col, r1, r2, n);
    case WaveColSolver::kGsm:
      return solve_gs(WaveGsKind::kGsm, "GSM", sys, col, r1, r2, n);
    case WaveColSolver::kAdi:
      return solve_adi(sys, w, col, r1, r2, n);
  }
  return 0;
}

int wave_solve_gsr(int col, int r1, int r2, int n) {
  return wave_col_solve(WaveColSolver::kGsr, wave_col_system(), wave_col.work, col, r1, r2, n);
}

int wave_solve_gsm(int col, int r1, int r2, int n) {
  return wave_col_solve(WaveColSolver::kGsm, wave_col_system(), wave_col.work, col, r1, r2, n);
}

int wave_adi_solve(int col, int r1, int r2, int n) {
  wave_col_alloc();
  return wave_col_solve(WaveColSolver::kAdi, wave_col_system(), wave_col.work, col, r1, r2, n);
}

}  // namespace tav
