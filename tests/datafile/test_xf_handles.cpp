// The owning handles of open files and groups: closing on scope exit, moving, and the file name
// and group path they carry for messages.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <utility>

#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::TempDir;

namespace {

// A file holding the groups "Grid" and "Grid/Depth" and the coordinates group of "Grid".
class DataHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("h.h5");
    DataFile f;
    ASSERT_GE(datafile_create(path, true, f), 0);
    xid g = -1, d = -1, c = -1;
    ASSERT_GT(group_create_generic(f.id(), "Grid", g), 0);
    ASSERT_GT(group_create_generic(g, "Depth", d), 0);
    ASSERT_GE(coords_group_create(g, c), 0);
    group_close(c);
    group_close(d);
    group_close(g);
  }
  int open_objects(xid file) {
    int n = -1;
    EXPECT_GE(datafile_open_object_count(file, n), 0);
    return n;
  }
  TempDir dir;
  std::string path;
};

TEST_F(DataHandles, CloseOnScopeExit) {
  xid fid = -1;
  {
    DataFile f;
    ASSERT_GE(datafile_open(path + "  ", true, f), 0);
    fid = f.id();
    EXPECT_EQ(open_objects(fid), 1);  // the file itself
    {
      DataGroup g, d, c;
      ASSERT_GE(group_open(f, "Grid", g), 0);
      ASSERT_GE(group_open(g, "Depth", d), 0);
      ASSERT_GE(coords_group_open(g, c), 0);
      EXPECT_EQ(open_objects(fid), 4);
    }
    EXPECT_EQ(open_objects(fid), 1);
    DataGroup g;
    ASSERT_GE(group_open(f, "Grid", g), 0);
    EXPECT_EQ(g.close(), 0);
    EXPECT_FALSE(g.is_open());
    EXPECT_EQ(g.close(), 0);  // nothing left to close
    EXPECT_EQ(open_objects(fid), 1);
  }
  EXPECT_LE(H5Iis_valid(fid), 0);
}

TEST_F(DataHandles, MoveLeavesTheSourceEmpty) {
  DataFile f;
  ASSERT_GE(datafile_open(path, true, f), 0);
  const xid fid = f.id();
  DataFile f2(std::move(f));
  EXPECT_EQ(f.id(), -1);
  EXPECT_EQ(f.file(), "");
  EXPECT_EQ(f2.id(), fid);
  EXPECT_EQ(f2.file(), path);

  DataGroup a, b;
  ASSERT_GE(group_open(f2, "Grid", a), 0);
  ASSERT_GE(group_open(a, "Depth", b), 0);
  const xid aid = a.id();
  DataGroup c(std::move(a));
  EXPECT_EQ(a.id(), -1);
  EXPECT_EQ(a.path(), "");
  EXPECT_EQ(a.file(), "");
  EXPECT_EQ(c.id(), aid);
  EXPECT_EQ(open_objects(fid), 3);  // a move closes nothing
  b = std::move(c);                 // b's own group ("Grid/Depth") is closed
  EXPECT_EQ(c.id(), -1);
  EXPECT_EQ(b.id(), aid);
  EXPECT_EQ(b.path(), "Grid");
  EXPECT_EQ(open_objects(fid), 2);
  // Opening into a handle closes what it held, also when the parent is that very group.
  ASSERT_GE(group_open(b, "Depth", b), 0);
  EXPECT_EQ(b.path(), "Grid/Depth");
  EXPECT_EQ(open_objects(fid), 2);
}

TEST_F(DataHandles, CarryFileAndPath) {
  DataFile f;
  ASSERT_GE(datafile_open(path + "   ", true, f), 0);
  EXPECT_EQ(f.file(), path);  // without the trailing blanks of the model's text

  struct Case {
    const char* parent;  // opened below the file root ("" for the root itself)
    const char* child;
    const char* joined;
  };
  for (const Case& k : {Case{"", "Grid", "Grid"}, Case{"", "Grid/Depth ", "Grid/Depth"},
                        Case{"Grid", "Depth", "Grid/Depth"}, Case{"Grid/", "Depth", "Grid/Depth"},
                        Case{"Grid", "/Grid/Depth", "/Grid/Depth"}}) {
    DataGroup p, g;
    xid st;
    if (*k.parent == '\0') {
      st = group_open(f, k.child, g);
    } else {
      ASSERT_GE(group_open(f, k.parent, p), 0);
      EXPECT_EQ(p.path(), k.parent);
      st = group_open(p, k.child, g);
    }
    EXPECT_GE(st, 0) << k.child;
    EXPECT_EQ(g.id(), st);
    EXPECT_EQ(g.path(), k.joined);
    EXPECT_EQ(g.file(), path);
  }
  DataGroup grid, coords;
  ASSERT_GE(group_open(f, "Grid", grid), 0);
  ASSERT_GE(coords_group_open(grid, coords), 0);
  EXPECT_EQ(coords.path(), "Grid/Coordinates");

  // A failed open leaves the handle empty but still naming what was asked for.
  DataGroup missing;
  EXPECT_LT(group_open(grid, "Nothing", missing), 0);
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.path(), "Grid/Nothing");
  EXPECT_EQ(missing.file(), path);
  DataFile none;
  const std::string absent = dir.file("absent.h5");
  EXPECT_EQ(datafile_open(absent, true, none), XF_NOT_HDF5);
  EXPECT_FALSE(none.is_open());
  EXPECT_EQ(none.file(), absent);
}

}  // namespace
