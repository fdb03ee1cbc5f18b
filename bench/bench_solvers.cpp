// One pressure-correction-like solve on a 500 x 500 five-point system: storage term A/(g dt) on
// the diagonal (sp = -A/(g dt)) plus face coefficients h ds dt/dn from a smoothly varying depth,
// closed walls, a random right-hand side. GMRES and BiCGSTAB at the default limits of the
// pressure correction (20 restart cycles, 15 iterations), timed as whole calls and, apart, the
// gathering and factorisation that every call repeats, GMRES with a kept factor (the iterations
// alone) and one substitution with the factor. Counters: unknowns per second, heap allocations
// per call after the first call (the solvers keep all storage between calls) and the rms
// residual after a call relative to the start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "numerics/solv.hpp"

namespace {

std::atomic<long> g_allocs{0};

}  // namespace

// Every allocation of the process is counted; the replacements stay out of line so that the
// compiler pairs each new with its delete.
[[gnu::noinline]] void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using tav::Array1;
using tav::Array2;
using tav::real;

constexpr int kN = 500;  // cells per side

// The system on a kN x kN Cartesian grid of 10 m cells (ghost cells behind the walls carry
// zero coefficients), cells numbered along x first.
struct PressureSystem {
  int ncells = kN * kN, ncellsD = 0;
  Array1<int> ncface;
  Array2<int> cell2cell;
  Array2<real> acoef;
  Array1<real> ap, su, phi, phi0;

  PressureSystem() {
    const int nghost = 4 * kN;
    ncellsD = ncells + nghost;
    ncface.resize(ncellsD);
    cell2cell.resize(4, ncellsD);
    acoef.resize(4, ncellsD);
    ap.resize(ncells);
    su.resize(ncellsD);
    phi.resize(ncellsD);
    phi0.resize(ncellsD);
    const real dx = 10.0f, area = dx * dx, g = 9.81f, dt = 60.0f;
    auto id = [](int i, int j) { return i + (j - 1) * kN; };
    auto depth = [](int i, int j) { return 2.0f + std::sin(0.02f * i) * std::cos(0.03f * j); };
    int ghost = ncells;
    const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, 1, 0, -1, 0};
    unsigned seed = 12345u;
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        const int c = id(i, j);
        ncface(c) = 4;
        real sum = 0.0f;
        for (int k = 1; k <= 4; ++k) {
          const int ii = i + di[k], jj = j + dj[k];
          const bool inside = ii >= 1 && ii <= kN && jj >= 1 && jj <= kN;
          const int nb = inside ? id(ii, jj) : ++ghost;
          if (!inside) ncface(nb) = 1, cell2cell(1, nb) = c;
          cell2cell(k, c) = nb;
          // h ds dt / dn with the face depth; a wall face carries no flux.
          acoef(k, c) = inside ? 0.5f * (depth(i, j) + depth(ii, jj)) * dx * dt / dx : 0.0f;
          sum += acoef(k, c);
        }
        ap(c) = sum + area / (g * dt);
        seed = seed * 1664525u + 1013904223u;
        su(c) = static_cast<real>(seed >> 8) / 16777216.0f - 0.5f;
      }
  }
  tav::SolvConn conn() const { return {ncells, ncellsD, ncface, cell2cell}; }
  // rms of su + sum acoef phi(nb) - aP phi over the cells.
  double residual() const {
    double ss = 0.0;
    for (int i = 1; i <= ncells; ++i) {
      double r = su(i) - static_cast<double>(ap(i)) * phi(i);
      for (int k = 1; k <= 4; ++k) r += static_cast<double>(acoef(k, i)) * phi(cell2cell(k, i));
      ss += r * r;
    }
    return std::sqrt(ss / ncells);
  }
};

PressureSystem& sys() {
  static PressureSystem s;
  return s;
}

using Solver = void (*)(const tav::SolvConn&, int, tav::View2<const real>, tav::View1<const real>,
                        tav::View1<const real>, tav::View1<real>);

// kept: the solves run as those of the pressure equation under the solve entry, which keep
// their factor, so that the calls after the first time the iterations alone. plain: GMRES's
// residuals and products by the plain loops over each cell's faces, not by the face runs.
void solve_call(benchmark::State& state, Solver solver, int lfil, int niter, bool kept = false, bool plain = false) {
  PressureSystem& s = sys();
  tav::solv = tav::SolverVars();
  tav::solv_default();
  tav::solv.lfil = lfil;
  tav::solv.work.runs_off = plain;
  if (kept) tav::solv.work.eq = 1;
  const tav::SolvConn c = s.conn();
  solver(c, niter, s.acoef, s.ap, s.su, s.phi);  // first call: sizes the storage
  const long a0 = g_allocs.load();
  long a1 = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(s.phi0.begin(), s.phi0.end(), s.phi.begin());
    state.ResumeTiming();
    solver(c, niter, s.acoef, s.ap, s.su, s.phi);
    benchmark::DoNotOptimize(s.phi.data());
  }
  a1 = g_allocs.load();
  state.counters["unknowns_per_s"] =
      benchmark::Counter(static_cast<double>(s.ncells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["allocs_per_call"] =
      static_cast<double>(a1 - a0) / static_cast<double>(state.iterations());
  const double r = s.residual();
  std::copy(s.phi0.begin(), s.phi0.end(), s.phi.begin());
  state.counters["residual_ratio"] = r / s.residual();
  tav::solv.work.eq = 0;
  tav::solv.work.runs_off = false;
}

// The system gathered and factorised once under the fill limit lfil, with fresh solver storage.
PressureSystem& factorised(int lfil) {
  PressureSystem& s = sys();
  tav::solv = tav::SolverVars();
  tav::solv_default();
  tav::solv.lfil = lfil;
  const tav::SolvConn c = s.conn();
  tav::solv_factor_setup(c);
  tav::solv_ilutp(c, s.acoef, s.ap);
  return s;
}

// Argument 0 of the benchmark: the factor made in the row storage and laid out as streams from
// there (the plain form); 1: written straight into the streams.
void factorise(benchmark::State& state, int lfil) {
  PressureSystem& s = factorised(lfil);
  const tav::SolvConn c = s.conn();
  tav::SolverWork& w = tav::solv.work;
  w.factor_plain = state.range(0) == 0;
  tav::solv_ilutp(c, s.acoef, s.ap);  // sizes the storage of the form measured
  const long a0 = g_allocs.load();
  long a1 = 0;
  for (auto _ : state) {
    tav::solv_ilutp(c, s.acoef, s.ap);
    benchmark::DoNotOptimize(w.lu.dinv.data());
  }
  w.factor_plain = false;
  a1 = g_allocs.load();
  state.counters["unknowns_per_s"] =
      benchmark::Counter(static_cast<double>(s.ncells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["allocs_per_call"] =
      static_cast<double>(a1 - a0) / static_cast<double>(state.iterations());
  double entries = 0.0;
  for (int i = 1; i <= c.ncells; ++i) entries += w.lu.nl(i) + w.lu.nu(i);
  state.counters["factor_entries_per_cell"] = entries / c.ncells;
}

// One preconditioner solve x = (LU)^-1 y with the factor of the system under the fill limit lfil:
// the triangular substitutions that every Krylov step repeats.
void substitute(benchmark::State& state, int lfil) {
  PressureSystem& s = factorised(lfil);
  const tav::SolvConn c = s.conn();
  Array1<real> x(c.ncells);
  for (auto _ : state) {
    tav::solv_lusol(c.ncells, s.su, x);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["unknowns_per_s"] =
      benchmark::Counter(static_cast<double>(s.ncells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GmresCall(benchmark::State& state) { solve_call(state, tav::solv_gmres, 8, 20); }
// Argument 0: the plain loops, 1: the face runs.
void BM_GmresKeptFactor(benchmark::State& state) {
  solve_call(state, tav::solv_gmres, 8, 20, true, state.range(0) == 0);
}
void BM_Lusol(benchmark::State& state) { substitute(state, static_cast<int>(state.range(0))); }
void BM_GmresFactorise(benchmark::State& state) { factorise(state, 8); }
void BM_BicgstabCall(benchmark::State& state) { solve_call(state, tav::solv_bicgstab, 35, 15); }
void BM_BicgstabFactorise(benchmark::State& state) { factorise(state, 35); }

BENCHMARK(BM_GmresCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmresKeptFactor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmresFactorise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lusol)->Arg(8)->Arg(35)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BicgstabCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BicgstabFactorise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
