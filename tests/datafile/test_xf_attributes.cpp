// Descriptive attributes of dataset groups and the "Coordinates" group.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "datafile/xf_storage.hpp"
#include "datafile/xf_testutil.hpp"

using namespace tav;
using tavtest::DataFileTest;
using tavtest::h5dump;

namespace {

// Writes attributes to groups of an XMDF file and reads them back, checking status codes as well
// as values. A negative status is a failure, and answers come back through reference arguments,
// which the tests often preset to a wrong value to show whether the call touched them. Rewriting
// differs by attribute: location and unit codes can be replaced, while a reference time or an
// ellipsoid radius is refused the second time. Groups are closed by the test that opened them.
class DatasetAttributes : public DataFileTest {};

TEST_F(DatasetAttributes, ReftimeIsWrittenOnceAndReadBitForBit) {
  xid g = -1;
  ASSERT_GT(dset_create_scalar(file, "D", "m", "Hours", -1, g), 0);
  bool exists = true;
  // The status of 1 says that the query worked, not that the attribute is there. The answer is in
  // exists, preset to true so that the false must come from the call.
  EXPECT_EQ(group_reftime_exists(g, exists), 1);
  EXPECT_FALSE(exists);
  // A third has no exact binary form, so a detour through float or rounded text would change the
  // last bits and fail the memcmp below.
  const double jd = 2455197.5 + 1.0 / 3.0;
  ASSERT_GE(dset_write_reftime(g, jd), 0);
  // The second write is refused, and the read that follows still finds the first value.
  EXPECT_LT(dset_write_reftime(g, 1.0), 0);
  double back = 0;
  ASSERT_GE(dset_read_reftime(g, back), 0);
  EXPECT_EQ(std::memcmp(&back, &jd, sizeof jd), 0);
  EXPECT_EQ(dset_reftime_exists(g, exists), 1);
  EXPECT_TRUE(exists);
  xid h = -1;
  ASSERT_GT(group_create_generic(file, "Any", h), 0);
  ASSERT_GE(group_write_reftime(h, 2451545.0), 0);
  ASSERT_GE(group_read_reftime(h, back), 0);
  EXPECT_EQ(back, 2451545.0);
  // A missing "Reftime" is HDF5's failure, with its messages kept for diagnosis.
  xid k = -1;
  ASSERT_GT(group_create_generic(file, "None", k), 0);
  // Emptied first, so that the errors counted below can only come from the failed read.
  xfpClearErrorStore();
  back = -1;
  EXPECT_LT(dset_read_reftime(k, back), 0);
  EXPECT_EQ(back, -1);
  int n = 0;
  datafile_error_count(n);
  EXPECT_GT(n, 0);
  // HDF5 can keep a file open while groups in it are open, so all three are closed before the file
  // is closed and h5dump reads it.
  group_close(g);
  group_close(h);
  group_close(k);
  close();
  std::string out = h5dump("-a /D/Reftime", path);
  EXPECT_NE(out.find("H5T_IEEE_F64LE"), std::string::npos) << out;
  // The attribute is stored as an array of one element, not as an HDF5 scalar.
  EXPECT_NE(out.find("SIMPLE { ( 1 ) / ( 1 ) }"), std::string::npos) << out;
}

TEST_F(DatasetAttributes, LocationCodesAndLocalCoordinates) {
  xid g = -1;
  ASSERT_GT(dset_create_vector(file, "V", "m/s", "Hours", -1, g), 0);
  ASSERT_GE(dset_write_location(g, 0), 0);
  ASSERT_GE(dset_write_location(g, 2), 0);  // overwritten
  int c = -1, ci = -1, cj = -1, ck = -1;
  ASSERT_GE(dset_read_location(g, c), 0);
  EXPECT_EQ(c, 2);
  // The single location code does not stand in for the local i and j codes, which have not been
  // written yet.
  EXPECT_LT(dset_read_location_ij(g, ci, cj), 0);
  ASSERT_GE(dset_write_location_ijk(g, 1, 2, 3), 0);
  ASSERT_GE(dset_read_location_ijk(g, ci, cj, ck), 0);
  EXPECT_EQ((std::array<int, 3>{ci, cj, ck}), (std::array<int, 3>{1, 2, 3}));
  // Written over the i and j of the triple above, so the read must give 0 and 0 instead of 1 and
  // 2.
  ASSERT_GE(dset_write_location_ij(g, 0, 0), 0);
  ASSERT_GE(dset_read_location_ij(g, ci, cj), 0);
  EXPECT_EQ(ci + cj, 0);
  bool local = true;
  // Unlike the failed Reftime read, which leaves its argument alone, this one sets the flag to
  // false.
  EXPECT_LT(dset_read_local_coords(g, local), 0);
  EXPECT_FALSE(local);
  ASSERT_GE(dset_write_local_coords(g), 0);
  ASSERT_GE(dset_read_local_coords(g, local), 0);
  EXPECT_TRUE(local);
  group_close(g);
}

class CoordinatesGroup : public DataFileTest {};

TEST_F(CoordinatesGroup, CreatedOnceWithVersionTwo) {
  xid c = -1;
  ASSERT_EQ(coords_group_create(file, c), 1);
  EXPECT_TRUE(xfpIsGroupOfType(c, "Coordinates"));
  group_close(c);
  ASSERT_EQ(coords_group_create(file, c), 1);  // reused
  int v = 0;
  ASSERT_GE(coords_read_version(c, v), 0);
  EXPECT_EQ(v, 2);
  group_close(c);
  ASSERT_GT(coords_group_open(file, c), 0);
  group_close(c);
  // A description of the first version has no "Version".
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "Old", g), 0);
  // With the store emptied, the count of 0 below shows that a missing "Version" is treated as
  // normal and leaves no error behind.
  xfpClearErrorStore();
  // v still holds 2 from the group above, so the 1 has to be set by this call.
  EXPECT_EQ(coords_read_version(g, v), 0);
  EXPECT_EQ(v, 1);
  int n = -1;
  datafile_error_count(n);
  EXPECT_EQ(n, 0);
  group_close(g);
}

TEST_F(CoordinatesGroup, CodesRealsAndWellKnownText) {
  xid c = -1;
  ASSERT_EQ(coords_group_create(file, c), 1);
  ASSERT_GE(coords_write_horiz_units(c, 2), 0);
  ASSERT_GE(coords_write_horiz_units(c, 3), 0);
  int i = 0;
  ASSERT_GE(coords_read_horiz_units(c, i), 0);
  EXPECT_EQ(i, 3);
  // The integer attributes share one pair of signatures, so a table can drive them. All go into
  // the same group with different values, so a reader that looked up another attribute's name
  // would return the wrong number.
  struct IntCase {
    xid (*write)(xid, int);
    xid (*read)(xid, int&);
    int value;
  };
  for (const IntCase& k : {IntCase{coords_write_horiz_datum, coords_read_horiz_datum, 4},
                           IntCase{coords_write_vert_datum, coords_read_vert_datum, 5},
                           IntCase{coords_write_vert_units, coords_read_vert_units, 6},
                           IntCase{coords_write_utm_zone, coords_read_utm_zone, 18},
                           IntCase{coords_write_spc_zone, coords_read_spc_zone, 3104},
                           IntCase{coords_write_hpgn_area, coords_read_hpgn_area, 7},
                           IntCase{coords_write_ellipse, coords_read_ellipse, 21},
                           IntCase{coords_write_longitude_code, coords_read_longitude_code, 1}}) {
    ASSERT_GE(k.write(c, k.value), 0);
    int back = 0;
    ASSERT_GE(k.read(c, back), 0);
    EXPECT_EQ(back, k.value);
  }
  ASSERT_GE(coords_write_major_r(c, 6378137.0), 0);
  // A second radius is refused, and the read below still gives the first.
  EXPECT_LT(coords_write_major_r(c, 1.0), 0);
  double r = 0;
  ASSERT_GE(coords_read_major_r(c, r), 0);
  EXPECT_EQ(r, 6378137.0);
  ASSERT_GE(coords_write_minor_r(c, 6356752.314245), 0);
  ASSERT_GE(coords_read_minor_r(c, r), 0);
  EXPECT_EQ(r, 6356752.314245);
  ASSERT_GE(coords_write_latitude_code(c, 1), 0);
  EXPECT_LT(coords_write_latitude(c, 30.5), 0);  // "Latitude" exists as a code
  // Code and real value share one attribute name, and only the stored type tells them apart.
  // Reading the wrong form gives its own status, and the code survives the refused write.
  EXPECT_EQ(coords_read_latitude(c, r), XF_WRONG_CLASS);
  ASSERT_GE(coords_read_latitude_code(c, i), 0);
  EXPECT_EQ(i, 1);
  // The real form in a group of its own.
  xid g = -1;
  ASSERT_GT(group_create_generic(file, "Real", g), 0);
  ASSERT_GE(coords_write_longitude(g, -75.25), 0);
  ASSERT_GE(coords_read_longitude(g, r), 0);
  EXPECT_EQ(r, -75.25);
  EXPECT_EQ(coords_read_longitude_code(g, i), XF_WRONG_CLASS);
  group_close(g);

  const std::string wkt(40, 'W');
  int len = -1;
  EXPECT_LT(coords_wkt_length(c, len), 0);
  // A failed length query leaves the argument as it was.
  EXPECT_EQ(len, -1);
  ASSERT_GE(coords_write_wkt(c, wkt), 0);
  ASSERT_GE(coords_wkt_length(c, len), 0);
  // The length matches the 40 characters of the text, with no terminator counted.
  EXPECT_EQ(len, 40);
  std::string t;
  ASSERT_GE(coords_read_wkt(c, t), 0);
  EXPECT_EQ(t, wkt);
  bool local = false;
  ASSERT_GE(coords_write_local(c, true), 0);
  ASSERT_GE(coords_read_local(c, local), 0);
  EXPECT_TRUE(local);
  group_close(c);
}

}  // namespace
