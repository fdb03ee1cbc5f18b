// Step writes that hold little memory: a dataset is opened without a chunk cache for each block
// written, so a block that fills part of a compressed chunk must read the chunk back, merge and
// store it again; a whole compressed step is compressed by the model and stored as it is; a
// large chunk goes to the file at once rather than held to the close, without putting the
// earlier steps at risk; and the library's free lists are kept small after a whole-grid step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

class WriteMemory : public DataFileTest {};

// A smooth field of n points, as the model writes (compressible, every value distinct).
std::vector<float> field(int n, float phase) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = std::sin(0.001f * static_cast<float>(i) + phase);
  return v;
}

// A step written in pieces (out of order, each filling part of the one chunk of the step, so
// compressed by HDF5's filter) reads back as the same step written whole (a chunk of 120 KB,
// compressed by the model), compressed or not, over several steps; and both store the same
// number of bytes, as both are one zlib stream at the dataset's level.
TEST_F(WriteMemory, StepsInPiecesEqualWholeSteps) {
  constexpr int n = 30000;
  for (int compression : {-1, 4}) {
    const std::string whole = "W" + std::to_string(compression), pieces = "P" + std::to_string(compression);
    xid gw = -1, gp = -1;
    ASSERT_GT(dset_create_scalar(file, whole, "m", "Hours", compression, gw), 0);
    ASSERT_GT(dset_create_scalar(file, pieces, "m", "Hours", compression, gp), 0);
    for (int s = 1; s <= 3; ++s) {
      const std::vector<float> v = field(n, static_cast<float>(s));
      ASSERT_GE(dset_write_scalar_step(gw, s, n, v), 0);
      int step = 0;
      ASSERT_GE(dset_init_scalar_step(gp, s, n, -1.0f, 1.0f, step), 0);
      ASSERT_EQ(step, s);
      // Last third, first third, middle third.
      for (int first : {20001, 1, 10001}) {
        const std::span<const float> part(v.data() + first - 1, 10000);
        ASSERT_GE(dset_write_scalar_portion(gp, step, 10000, first, part), 0) << compression << " step " << s;
      }
    }
    for (int s = 1; s <= 3; ++s) {
      std::vector<float> a(n), b(n);
      ASSERT_GE(dset_read_scalar_step(gw, s, n, a), 0);
      ASSERT_GE(dset_read_scalar_step(gp, s, n, b), 0);
      EXPECT_EQ(a, b) << "compression " << compression << " step " << s;
      EXPECT_EQ(a, field(n, static_cast<float>(s))) << "compression " << compression << " step " << s;
    }
    group_close(gw);
    group_close(gp);
  }
  close();
  // The layout stays one step per chunk, deflated where asked.
  const std::string w = h5dump("-H -p -d /W4/Values", path), p = h5dump("-H -p -d /P4/Values", path);
  for (const std::string* out : {&w, &p}) {
    EXPECT_NE(out->find("CHUNKED ( 1, 30000 )"), std::string::npos) << *out;
    EXPECT_NE(out->find("DEFLATE { LEVEL 4 }"), std::string::npos) << *out;
  }
  const auto stored = [](const std::string& out) {
    const std::size_t at = out.find("SIZE ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('(', at) - at);
  };
  EXPECT_FALSE(stored(w).empty()) << w;
  EXPECT_EQ(stored(w), stored(p)) << w << p;
  // Compressed: less room than the 3 x 120 KB of values.
  EXPECT_LT(std::stoul(stored(w).substr(5)), 3u * 120000u) << w;
}

// A compressed vector step of a 1000 x 200 grid (a chunk of 1.6 MB) reads back exactly, and the
// buffers HDF5 used for it are not kept on its free lists afterwards.
TEST_F(WriteMemory, WholeGridVectorStepLeavesLittleHeld) {
  constexpr int n = 200000;
  std::vector<float> v = field(2 * n, 0.5f);
  xid g = -1;
  ASSERT_GT(dset_create_vector(file, "V", "m/s", "Hours", 1, g), 0);
  ASSERT_GE(dset_write_vector_step(g, 0.0, n, 2, v), 0);
  ASSERT_GE(dset_write_vector_step(g, 1.0, n, 2, v), 0);
  std::vector<float> back(2 * static_cast<std::size_t>(n));
  ASSERT_GE(dset_read_vector_step(g, 2, n, 2, back), 0);
  EXPECT_EQ(back, v);
  group_close(g);
  close();
  const std::int64_t held = datafile_held_free_bytes();
  ASSERT_GE(held, 0);
  // Once the file is closed, what its writes freed is back with the allocator but for a few
  // small records: far below one chunk (1.6 MB), which the lists would otherwise keep.
  EXPECT_LE(held, 256 * 1024) << "bytes held on HDF5's free lists";
}

// The steps a file holds, read with a fresh open; -1 when it does not open or read.
int steps_held(const std::string& path, std::vector<float>& first) {
  xid f = -1, g = -1;
  if (datafile_open(path, true, f) < 0) return -1;
  int steps = -1;
  if (group_open(f, "S", g) >= 0) {
    if (dset_num_times(g, steps) < 0 || (steps >= 1 && dset_read_scalar_step(g, 1, static_cast<int>(first.size()), first) < 0))
      steps = -1;
    group_close(g);
  }
  datafile_close(f);
  return steps;
}

// A step of 120 KB appended to a file, the process killed after each of its writes in turn:
// the file always opens with the first step intact, and holds both once every write is out
// (the last writes come after the step is reachable),
// whether the chunk is stored by HDF5 (no compression) or compressed by the model.
TEST_F(WriteMemory, LargeStepCutAtAnyWriteKeepsTheEarlierStep) {
  constexpr int n = 30000;
  const std::vector<float> v1 = field(n, 1.0f), v2 = field(n, 2.0f);
  for (int compression : {-1, 4}) {
    SCOPED_TRACE("compression " + std::to_string(compression));
    xid g = -1;
    if (file >= 0) close();
    ASSERT_GE(datafile_create(path, true, file), 0);
    ASSERT_GT(dset_create_scalar(file, "S", "m", "Hours", compression, g), 0);
    ASSERT_GE(dset_write_scalar_step(g, 0.0, n, v1), 0);
    group_close(g);
    close();
    const std::string before = path + ".before";
    std::filesystem::copy_file(path, before, std::filesystem::copy_options::overwrite_existing);
    for (long k = 0;; ++k) {
      std::filesystem::copy_file(before, path, std::filesystem::copy_options::overwrite_existing);
      datafile_test_keep_writes(k);
      ASSERT_GE(datafile_open(path, false, file), 0);
      ASSERT_GE(group_open(file, "S", g), 0);
      dset_write_scalar_step(g, 1.0, n, v2);
      group_close(g);
      close();
      const bool whole = datafile_test_writes_issued() < k;
      datafile_test_keep_writes(-1);
      std::vector<float> first(n);
      const int steps = steps_held(path, first);
      ASSERT_GE(steps, whole ? 2 : 1) << "after " << k << " writes";
      ASSERT_EQ(first, v1) << "after " << k << " writes";
      if (whole) {
        ASSERT_GT(k, 3) << "the append takes several writes";
        xid f = -1;
        ASSERT_GE(datafile_open(path, true, f), 0);
        ASSERT_GE(group_open(f, "S", g), 0);
        std::vector<float> second(n);
        EXPECT_GE(dset_read_scalar_step(g, 2, n, second), 0);
        EXPECT_EQ(second, v2);
        group_close(g);
        datafile_close(f);
        break;
      }
    }
  }
}

}  // namespace
