// Step writes that hold little memory: a dataset is opened without a chunk cache for each block
// written, so a block that fills part of a compressed chunk must read the chunk back, merge and
// store it again; a whole compressed step is compressed by the model and stored as it is, from
// the caller's values or from slabs it forms as the compression asks for them; a
// large chunk goes to the file at once rather than held to the close, without putting the
// earlier steps at risk; and the library's free lists are kept small after a whole-grid step.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "datafile/xf_datasets.hpp"
#include "datafile/xf_props.hpp"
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

// The stored bytes of the chunk of step s of dataset path/Values, as the file holds
// them (compressed where the dataset is); empty when it cannot be read.
std::vector<unsigned char> stored_chunk(const std::string& file, const std::string& path, int s) {
  std::vector<unsigned char> bytes;
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return bytes;
  const hid_t d = H5Dopen2(f, (path + "/Values").c_str(), H5P_DEFAULT);
  if (d >= 0) {
    const hsize_t offset[3] = {static_cast<hsize_t>(s - 1), 0, 0};
    hsize_t size = 0;
    std::uint32_t mask = 0;
    if (H5Dget_chunk_storage_size(d, offset, &size) >= 0 && size > 0) {
      bytes.resize(size);
      if (H5Dread_chunk(d, H5P_DEFAULT, offset, &mask, bytes.data()) < 0) bytes.clear();
    }
    H5Dclose(d);
  }
  H5Fclose(f);
  return bytes;
}

// A step whose values come a slab at a time (FloatFill) lands in the file exactly as the same
// step written from a buffer: the same stored chunk bytes (so the same zlib stream, stored
// blocks of level 0 included), the same minimum and maximum with null entries left out, the
// same values read back. Cases: scalar and vector; a whole-grid step split into many slabs
// with a short last one, one of exactly one slab, and one below the size the model compresses
// itself (gathered and written through HDF5); no filter, deflate at levels 0, 1 and 9.
TEST_F(WriteMemory, StepsFromSlabsEqualStepsFromABuffer) {
  const float null = -999.0f;
  for (int components : {1, 2})
    for (int points : {40001, static_cast<int>(kFillSlabValues) / components, 3000})
      for (int compression : {-1, 0, 1, 9}) {
        const std::string tag = std::to_string(components) + "_" + std::to_string(points) + "_" +
                                std::to_string(compression);
        SCOPED_TRACE(tag);
        const std::size_t n = static_cast<std::size_t>(points) * static_cast<std::size_t>(components);
        xid ga = -1, gb = -1;
        const std::string a = "A" + tag, b = "B" + tag;
        if (components == 1) {
          ASSERT_GT(dset_create_scalar(file, a, "m", "Hours", compression, ga), 0);
          ASSERT_GT(dset_create_scalar(file, b, "m", "Hours", compression, gb), 0);
        } else {
          ASSERT_GT(dset_create_vector(file, a, "m/s", "Hours", compression, ga), 0);
          ASSERT_GT(dset_create_vector(file, b, "m/s", "Hours", compression, gb), 0);
        }
        for (xid g : {ga, gb}) {
          xid props = -1;
          ASSERT_GE(props_group_create(g, props), 0);
          ASSERT_GE(prop_write_float(props, "nullvalue", 1, std::span<const float>(&null, 1), -1), 0);
          group_close(props);
        }
        for (int s = 1; s <= 2; ++s) {
          // Every seventh point null (inactive), and a spike that only the range over every
          // slab finds.
          std::vector<float> v = field(static_cast<int>(n), static_cast<float>(s));
          for (std::size_t e = 0; e < n; e += 7 * static_cast<std::size_t>(components))
            for (int c = 0; c < components; ++c) v[e + static_cast<std::size_t>(c)] = null;
          v[n - 1] = 5.0f * static_cast<float>(s);
          std::size_t asked = 0;
          const FloatFill fill = [&](std::size_t first, std::size_t count, float* out) {
            ASSERT_LE(first + count, n);
            ASSERT_EQ(first % static_cast<std::size_t>(components), 0u) << "slabs hold whole points";
            std::copy(v.begin() + static_cast<std::ptrdiff_t>(first),
                      v.begin() + static_cast<std::ptrdiff_t>(first + count), out);
            asked += count;
          };
          if (components == 1) {
            ASSERT_GE(dset_write_scalar_step(ga, s, points, v), 0);
            ASSERT_GE(dset_write_scalar_step_fill(gb, s, points, fill), 0);
          } else {
            ASSERT_GE(dset_write_vector_step(ga, s, points, 2, v), 0);
            ASSERT_GE(dset_write_vector_step_fill(gb, s, points, 2, fill), 0);
          }
          EXPECT_EQ(asked, 2 * n) << "each value is formed once for the range, once for the write";
        }
        for (xid g : {ga, gb}) group_close(g);
        reopen(true);
        for (int s = 1; s <= 2; ++s) {
          std::vector<float> va(n), vb(n);
          xid g = -1;
          for (auto [name, out] : {std::pair{&a, &va}, std::pair{&b, &vb}}) {
            ASSERT_GE(group_open(file, *name, g), 0);
            if (components == 1)
              ASSERT_GE(dset_read_scalar_step(g, s, points, *out), 0);
            else
              ASSERT_GE(dset_read_vector_step(g, s, points, 2, *out), 0);
            group_close(g);
          }
          EXPECT_EQ(va, vb) << "step " << s;
        }
        for (const char* range : {"Mins", "Maxs"}) {
          std::vector<float> ra(2), rb(2);
          xid g = -1;
          for (auto [name, out] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
            ASSERT_GE(group_open(file, *name, g), 0);
            ASSERT_GE(xfpReadDset1DFloat(g, range, 2, *out), 0);
            group_close(g);
          }
          EXPECT_EQ(ra, rb) << range;
          EXPECT_NE(ra[0], null) << range;
        }
        close();
        for (int s = 1; s <= 2; ++s) {
          const std::vector<unsigned char> ca = stored_chunk(path, a, s),
                                           cb = stored_chunk(path, b, s);
          ASSERT_FALSE(ca.empty()) << "step " << s;
          EXPECT_TRUE(ca == cb) << "stored chunk of step " << s << ": " << ca.size() << " and " << cb.size()
                                << " bytes";
        }
        ASSERT_GE(datafile_open(path, false, file), 0);
      }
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
