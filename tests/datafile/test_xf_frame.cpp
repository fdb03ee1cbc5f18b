// The library frame: the error store, the closing of a file's open objects, the storage types
// of reals and the read block size.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

TEST(DatafileErrorStore, KeepsTheFirst256MessagesAfterAReset) {
  xfpClearErrorStore();
  std::vector<std::string> msgs;
  EXPECT_EQ(datafile_error_messages(0, msgs), XF_FAILURE);  // no store yet
  for (int i = 1; i <= 257; ++i) xfpPushErrorMessage("message " + std::to_string(i));
  int n = 0;
  datafile_error_count(n);
  EXPECT_EQ(n, 256);
  EXPECT_EQ(datafile_error_messages(255, msgs), XF_FAILURE);
  EXPECT_TRUE(msgs.empty());  // nothing copied on a count that differs
  ASSERT_EQ(datafile_error_messages(256, msgs), 1);
  EXPECT_EQ(msgs.front(), "message 1");
  EXPECT_EQ(msgs.back(), "message 256");
  // A long message is cut to 255 characters.
  xfpClearErrorStore();
  xfpPushErrorMessage(std::string(400, 'x'));
  ASSERT_EQ(datafile_error_messages(1, msgs), 1);
  EXPECT_EQ(msgs[0].size(), 255u);
  xfpClearErrorStore();
  datafile_error_count(n);
  EXPECT_EQ(n, 0);
}

TEST(DatafileErrorStore, HoldsHdf5sMessagesAndTakesFileTextsAsArguments) {
  tavtest::TempDir dir;
  // A file name full of format directives must come through verbatim.
  std::string name = dir.file("%s%n%d.h5");
  xid f = -1;
  ASSERT_GE(datafile_create(name, true, f), 0);
  datafile_close(f);
  EXPECT_LT(datafile_create(name, false, f), 0);  // exists: HDF5 refuses and reports
  int n = 0;
  datafile_error_count(n);
  ASSERT_GE(n, 3);
  std::vector<std::string> msgs;
  ASSERT_EQ(datafile_error_messages(n, msgs), 1);
  // Three lines per entry of HDF5's stack, the innermost entry first, the API call last.
  ASSERT_EQ(n % 3, 0);
  EXPECT_EQ(msgs[0].rfind("  #000: ", 0), 0u) << msgs[0];
  EXPECT_EQ(msgs[1].rfind("    major(", 0), 0u) << msgs[1];
  EXPECT_EQ(msgs[2].rfind("    minor(", 0), 0u) << msgs[2];
  EXPECT_NE(msgs[n - 3].find("in H5Fcreate(): "), std::string::npos) << msgs[n - 3];
  bool named = false;
  for (const std::string& m : msgs) named = named || m.find("%s%n%d.h5") != std::string::npos;
  EXPECT_TRUE(named);
  // Opening resets the store.
  ASSERT_GE(datafile_open(name, true, f), 0);
  datafile_error_count(n);
  EXPECT_EQ(n, 0);
  datafile_close(f);
}

class DatafileFrame : public DataFileTest {};

TEST_F(DatafileFrame, CloseAllClosesEveryOpenObjectAndTheFile) {
  xid g = -1, pg = -1;
  ASSERT_GT(group_create_generic(file, "G", g), 0);
  ASSERT_GT(props_group_create(g, pg), 0);
  std::array<std::int32_t, 2> v = {1, 2};
  ASSERT_GE(prop_write_int(pg, "P", 2, v, -1), 0);
  ASSERT_GE(xfpWriteAttributeInt(g, "A", 2, v), 0);
  group_close(pg);
  // A group, a dataset and an attribute left open, as a failed caller might leave them.
  hid_t d = H5Dopen2(g, "PROPERTIES/P", H5P_DEFAULT);
  hid_t a = H5Aopen(g, "A", H5P_DEFAULT);
  ASSERT_GE(d, 0);
  ASSERT_GE(a, 0);
  int count = 0;
  ASSERT_GE(datafile_open_object_count(file, count), 0);
  EXPECT_EQ(count, 4);
  std::vector<OpenObjectRec> objs;
  ASSERT_EQ(datafile_open_object_list(file, count, objs), 1);
  std::vector<int> kinds;
  for (const auto& o : objs) kinds.push_back(o.kind);
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 5, 6}));  // file, group, dataset, attribute
  auto named = std::find_if(objs.begin(), objs.end(), [](const OpenObjectRec& o) { return o.kind == 5; });
  EXPECT_EQ(named->name, "/G/PROPERTIES/P");
  EXPECT_EQ(datafile_open_object_list(file, count - 1, objs), XF_OBJ_COUNT_CHANGED);
  xfpPushErrorMessage("left over");
  EXPECT_EQ(datafile_close_all(file), 1);
  int n = -1;
  datafile_error_count(n);
  EXPECT_EQ(n, 0);
  for (xid id : {g, xid{d}, xid{a}, file}) EXPECT_LE(H5Iis_valid(id), 0) << id;
  file = -1;
  // The file itself is intact.
  ASSERT_GE(datafile_open(path, true, file), 0);
  ASSERT_GT(group_open(file, "G/PROPERTIES", pg), 0);
  std::array<std::int32_t, 2> back{};
  EXPECT_GE(prop_read_int(pg, "P", 2, back), 0);
  EXPECT_EQ(back, v);
  group_close(pg);
}

TEST_F(DatafileFrame, StorageTypesAreLittleEndianIeee) {
  ASSERT_EQ(datafile_lib_init(), 0);
  ASSERT_EQ(datafile_lib_init(), 0);  // a second initialisation changes nothing
  std::array<float, 1> f = {1.5f};
  std::array<double, 1> d = {0.1};
  EXPECT_GE(xfpWriteAttributeFloat(file, "F", 1, f), 0);
  EXPECT_GE(xfpWriteAttributeDouble(file, "D", 1, d), 0);
  close();
  std::string out = h5dump("-A", path);
  EXPECT_NE(tavtest::section(out, "ATTRIBUTE \"F\"").find("H5T_IEEE_F32LE"), std::string::npos) << out;
  EXPECT_NE(tavtest::section(out, "ATTRIBUTE \"D\"").find("H5T_IEEE_F64LE"), std::string::npos) << out;
}

TEST(DatafileLibrary, ReadBlockSizeMustHoldAnEntry) {
  std::int64_t saved = datafile_get_read_block_size();
  EXPECT_EQ(saved, 2000000);
  EXPECT_EQ(datafile_set_read_block_size(3), 1);
  EXPECT_EQ(datafile_get_read_block_size(), 3);
  EXPECT_EQ(datafile_set_read_block_size(0), XF_FAILURE);
  EXPECT_EQ(datafile_get_read_block_size(), 3);
  datafile_set_read_block_size(saved);
}

TEST(DatafileLibrary, CloseAndReopenTheLibrary) {
  tavtest::TempDir dir;
  xid f = -1;
  ASSERT_GE(datafile_create(dir.file("a.h5"), true, f), 0);
  EXPECT_EQ(datafile_lib_close(), 0);  // closes the file with everything else
  // The next use opens the library again with fresh storage types.
  ASSERT_GE(datafile_open(dir.file("a.h5"), false, f), 0);
  std::array<double, 1> d = {2.5};
  EXPECT_GE(xfpWriteAttributeDouble(f, "D", 1, d), 0);
  datafile_close(f);
}

// Runs one after the other in one process each end by closing the library: every run creates,
// writes through the driver of files opened to be written, and reads back what it wrote.
TEST(DatafileLibrary, RunAfterRunInOneProcess) {
  tavtest::TempDir dir;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const std::string name = dir.file("run" + std::to_string(run) + ".h5");
    xid f = -1;
    ASSERT_GE(datafile_create(name, true, f), 0);
    std::array<double, 1> d = {0.5 * run};
    EXPECT_GE(xfpWriteAttributeDouble(f, "D", 1, d), 0);
    EXPECT_GE(datafile_close(f), 0);
    ASSERT_GE(datafile_open(name, false, f), 0);
    std::array<double, 1> e = {2.0 * run};
    EXPECT_GE(xfpWriteAttributeDouble(f, "E", 1, e), 0);
    EXPECT_GE(datafile_close(f), 0);
    ASSERT_GE(datafile_open(name, true, f), 0);
    std::array<double, 1> back{};
    EXPECT_GE(xfpReadAttributeDouble(f, "D", 1, back), 0);
    EXPECT_EQ(back[0], 0.5 * run);
    EXPECT_GE(xfpReadAttributeDouble(f, "E", 1, back), 0);
    EXPECT_EQ(back[0], 2.0 * run);
    EXPECT_GE(datafile_close(f), 0);
    int n = -1;
    datafile_error_count(n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(datafile_lib_close(), 0);
  }
}

}  // namespace
