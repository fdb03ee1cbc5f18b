// Model data files: creation with the identification datasets, opening with the check, and the
// version queries.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::h5dump;
using tavtest::TempDir;

namespace {

// Creates, reopens and queries model data files in temporary directories, then checks them through
// the datafile calls, with h5dump and on disk. datafile_create writes the two identification
// datasets, and datafile_open accepts a file only if it is HDF5 and has the expected "File Type".
// Both fill the file id by reference: a failed create leaves its negative status there, a failed
// open leaves -1. A file is closed before it is opened again or dumped.
TEST(DatafileFiles, NewFileHoldsExactlyItsIdentification) {
  TempDir dir;
  std::string path = dir.file("new.h5");
  xid f = -1;
  xid st = datafile_create(path + "   ", true, f);  // trailing blanks of the model's text dropped
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, f);
  float v = 0;
  EXPECT_GE(datafile_file_version(f, v), 0);
  EXPECT_EQ(v, 2.0f);
  datafile_close(f);
  ASSERT_TRUE(std::filesystem::exists(path));
  std::string out = h5dump("", path);
  EXPECT_NE(out.find("DATASET \"File Type\""), std::string::npos) << out;
  EXPECT_NE(out.find("DATASET \"File Version\""), std::string::npos) << out;
  // Nothing else: the root group and the two datasets.
  std::string listing = h5dump("-n", path);
  int objects = 0;
  // rfind with position 0 tests whether the line starts with the text, so an object name
  // containing "group" is not counted.
  for (const std::string& l : tavtest::split_lines(listing))
    if (l.rfind(" group", 0) == 0 || l.rfind(" dataset", 0) == 0) ++objects;
  EXPECT_EQ(objects, 3) << listing;
  std::string layout = h5dump("-p -H -d '/File Version'", path);
  // A contiguous dataset cannot carry filters or grow, in keeping with the fixed size of 1 checked
  // below.
  EXPECT_NE(layout.find("CONTIGUOUS"), std::string::npos) << layout;
  EXPECT_EQ(layout.find("DEFLATE"), std::string::npos) << layout;
  EXPECT_NE(layout.find("SIMPLE { ( 1 ) / ( 1 ) }"), std::string::npos) << layout;
  ASSERT_GE(datafile_open(path, true, f), 0);
  datafile_close(f);
}

TEST(DatafileFiles, OverwriteDecidesWhatHappensToAnExistingFile) {
  TempDir dir;
  std::string path = dir.file("d.h5");
  xid f = -1, g = -1;
  ASSERT_GE(datafile_create(path, true, f), 0);
  // This group marks the old contents: it must survive the refused create and vanish with the
  // overwriting one.
  ASSERT_GT(group_create_generic(f, "Kept", g), 0);
  group_close(g);
  datafile_close(f);
  xid st = datafile_create(path, false, f);
  EXPECT_LT(st, 0);
  // The id holds the error status, so there is nothing to close before the file is opened again.
  EXPECT_EQ(f, st);
  ASSERT_GE(datafile_open(path, true, f), 0);
  EXPECT_GT(group_open(f, "Kept", g), 0);  // unchanged
  group_close(g);
  datafile_close(f);
  ASSERT_GE(datafile_create(path, true, f), 0);
  EXPECT_LT(group_open(f, "Kept", g), 0);  // emptied and identified anew
  float v = 0;
  EXPECT_GE(datafile_file_version(f, v), 0);
  datafile_close(f);
}

TEST(DatafileFiles, OpeningChecksTheFileKind) {
  TempDir dir;
  // Any value but -1 will do here, so that the reset by the failed open is visible.
  xid f = 7;
  EXPECT_EQ(datafile_open(dir.file("missing.h5"), true, f), XF_NOT_HDF5);
  EXPECT_EQ(f, -1);
  std::string text = dir.write("grid.h5", "not a data file\n");
  EXPECT_EQ(datafile_open(text, true, f), XF_NOT_HDF5);
  // An HDF5 file whose "File Type" is spelled otherwise, and one without it.
  std::string other = dir.file("other.h5");
  ASSERT_GE(datafile_create(other, true, f), 0);
  // Deleting the root's members removes both identification datasets but leaves a valid HDF5 file,
  // so the next open gets past the HDF5 check and fails on the type.
  ASSERT_EQ(xfpDeleteGroupMembers(f), 1);
  // The created files hold "Xmdf", so the comparison is case-sensitive.
  ASSERT_GE(xfpWriteDsetString(f, "File Type", "xmdf"), 0);
  datafile_close(f);
  EXPECT_EQ(datafile_open(other, false, f), XF_NOT_XMDF);
  EXPECT_EQ(f, -1);
  std::string bare = dir.file("bare.h5");
  ASSERT_GE(datafile_create(bare, true, f), 0);
  ASSERT_EQ(xfpDeleteGroupMembers(f), 1);
  datafile_close(f);
  EXPECT_EQ(datafile_open(bare, true, f), XF_NOT_XMDF);
}

TEST(DatafileFiles, ReadOnlyFilesReadButRefuseWrites) {
  TempDir dir;
  std::string path = dir.file("ro.h5");
  xid f = -1, g = -1;
  ASSERT_GE(datafile_create(path, true, f), 0);
  ASSERT_GT(group_create_generic(f, "A", g), 0);
  datafile_close(f);  // closes A too
  // The id became invalid with the file, so closing it again fails.
  EXPECT_LT(group_close(g), 0);
  ASSERT_GE(datafile_open(path, true, f), 0);
  float v = 0;
  EXPECT_GE(datafile_file_version(f, v), 0);
  EXPECT_LT(group_create_generic(f, "B", g), 0);
  std::array<float, 1> x = {1};
  // A property write is refused just like the new group above, while the version could still be
  // read.
  EXPECT_LT(prop_write_float(f, "P", 1, x, -1), 0);
  datafile_close(f);
}

TEST(DatafileFiles, VersionsAndInMemoryFiles) {
  float v = 0;
  EXPECT_EQ(datafile_lib_version(v), 1);
  EXPECT_EQ(v, 2.0f);
  TempDir dir;
  std::string path = dir.file("mem.h5");
  xid f = -1;
  ASSERT_GE(datafile_create_in_memory(path, f), 0);
  EXPECT_GE(datafile_file_version(f, v), 0);
  EXPECT_EQ(v, 2.0f);
  datafile_close(f);
  // Closing discards the contents: the path served as a name and no file appears there.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
