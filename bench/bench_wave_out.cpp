// The wave model's output step on the largest grid, 2500 x 2500 cells: one "wavfld" block (the
// heights, periods and directions of every cell in fixed format, written to a scratch file) and
// the combination of the forward and reflected waves of a second pass with the first. Each case
// reports cell-updates per second (items_per_second); the block case also its time per block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/array.hpp"
#include "wave/wave_out_parts.hpp"
#include "wave/wave_out_text.hpp"

namespace {

using namespace tav;

constexpr int kN = 2500;

struct Fields {
  Array2<real> hs{kN, kN}, hb{kN, kN}, db{kN, kN}, hgt{kN, kN}, per{kN, kN}, dir{kN, kN}, p1h{kN, kN}, p1d{kN, kN},
      p1p{kN, kN};
  Fields() {
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        // Waves that shoal and break towards the last column, turning with the rows.
        hs(i, j) = 2.0f * (1.0f - static_cast<real>(i) / kN) + 0.001f * static_cast<real>(j % 7);
        hb(i, j) = 0.1f * hs(i, j);
        db(i, j) = 180.0f;
        hgt(i, j) = hs(i, j);
        per(i, j) = 8.0f + 0.001f * static_cast<real>(i % 13);
        dir(i, j) = -30.0f + 60.0f * static_cast<real>(j) / kN;
        p1h(i, j) = 0.5f * hs(i, j);
        p1d(i, j) = 0.3f;
        p1p(i, j) = 6.0f;
      }
  }
};

Fields& fields() {
  static Fields f;
  return f;
}

void BM_WaveFieldBlock(benchmark::State& st) {
  Fields& f = fields();
  const std::string name = (std::filesystem::temp_directory_path() / "tav_bench_wavfld").string();
  WaveTextFile file;
  std::string buf;
  const WaveCellLine m(WaveCellMap{0, kN, kN});
  for (auto _ : st) {
    file.open(name, false);
    wave_field_f(file, buf, m, f.hgt, 7, 3);
    wave_field_f(file, buf, m, f.per, 5, 1);
    wave_field_f(file, buf, m, f.dir, 6, 1);
    file.close();
  }
  std::remove(name.c_str());
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN);
}
BENCHMARK(BM_WaveFieldBlock)->Unit(benchmark::kMillisecond);

void BM_WaveOutCombinePass2(benchmark::State& st) {
  Fields& f = fields();
  for (auto _ : st) {
    wave_out_combine_kernel(f.hs, f.hb, f.db, f.hgt, f.per, f.dir, f.p1h, f.p1d, f.p1p, kN, kN, 2, true, kN + 1,
                            kN + 1, 0.017453292f, 3.1415927f);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kN * kN);
}
BENCHMARK(BM_WaveOutCombinePass2)->Unit(benchmark::kMillisecond);

}  // namespace
