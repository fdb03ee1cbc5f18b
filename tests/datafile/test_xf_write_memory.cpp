// Step writes that hold little memory: a dataset is opened without a chunk cache for each block
// written, so a block that fills part of a compressed chunk must read the chunk back, merge and
// store it again; a whole compressed step is compressed by the model and stored as it is; and
// the library's free lists are kept small after a whole-grid step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

}  // namespace
