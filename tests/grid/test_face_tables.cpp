// The face tables kept once per face position (the face sides, the back faces and the face
// geometry): read through the table and through the kernels' view they give, at every face of
// every cell and ghost, exactly the values of the full table, on the kinds of grid the readers
// build.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/face_geom.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_vars.hpp"
#include "grid/mesh_fixture.hpp"
#include "support/test_grid.hpp"

using namespace tav;

namespace {

std::uint32_t bits(real v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t bits(int v) { return static_cast<std::uint32_t>(v); }

// A full copy of a face table: every entry, one column per cell.
template <class T>
Array2<T> full_copy(const FaceTable<T>& t) {
  Array2<T> a(t.size(1), t.size(2));
  for (int i = 1; i <= t.size(2); ++i)
    for (int k = 1; k <= t.size(1); ++k) a(k, i) = t(k, i);
  return a;
}

// Every entry of table t, and of its view, holds the bits of `full`; so does the entry a loop over
// the active cells 1..nact reaches by stepping from column to column (face_table_base and
// active_stride).
template <class T>
void expect_reads_as(const FaceTable<T>& t, const Array2<T>& full, const std::string& name, int nact) {
  ASSERT_EQ(t.size(1), full.size(1)) << name;
  ASSERT_EQ(t.size(2), full.size(2)) << name;
  const FaceTableView<T> v = t;
  const T* const base = face_table_base(v, full.size(1), full.size(2));
  const std::ptrdiff_t stride = v.active_stride();
  int bad = 0;
  for (int i = 1; i <= full.size(2); ++i)
    for (int k = 1; k <= full.size(1); ++k) {
      const bool stepped_ok = i > nact || bits(base[(i - 1) * stride + k - 1]) == bits(full(k, i));
      if (bits(t(k, i)) != bits(full(k, i)) || bits(v(k, i)) != bits(full(k, i)) || !stepped_ok) {
        if (++bad <= 5) ADD_FAILURE() << name << " face " << k << " of cell " << i << ": " << v(k, i) << " not " << full(k, i);
      }
    }
  EXPECT_EQ(bad, 0) << name;
}

struct Qty {
  const char* name;
  FaceGeom GridVars::*member;
};
const Qty kGeom[] = {{"ds", &GridVars::ds},     {"dcc", &GridVars::geom_dcc}, {"fnx", &GridVars::fnx},
                     {"fny", &GridVars::fny},   {"dn", &GridVars::dn},        {"rx", &GridVars::rx},
                     {"ry", &GridVars::ry},     {"rnx", &GridVars::rnx},      {"rny", &GridVars::rny},
                     {"rpx", &GridVars::rpx},   {"rpy", &GridVars::rpy},      {"dsx", &GridVars::dsx},
                     {"dsy", &GridVars::dsy},   {"dsxy", &GridVars::dsxy},    {"wfx", &GridVars::geom_wfx},
                     {"wfy", &GridVars::geom_wfy}};

// One grid of each kind: how it is read, and whether its sides are kept once for all cells.
struct GridCase {
  const char* name;
  tavtest::GridKind kind;
  std::string (*text)();
  bool sides_shared;  // every active cell has faces north, east, south, west in that order
};

std::string regular() { return tavtest::cart_text(7, 5, 10.0, 20.0, std::vector<double>(35, 5.0)); }
// Land cells in the middle and along one edge: ghosts inside the grid as well as round it.
std::string with_land() {
  std::vector<int> act(35, 1);
  for (int k : {1, 2, 9, 17, 18, 24, 35}) act[static_cast<std::size_t>(k - 1)] = 0;
  return tavtest::cart_text(7, 5, 10.0, 10.0, std::vector<double>(35, 5.0), act);
}
// A 20 m cell refined on its north and east sides into 10 m cells: up to six faces a cell.
std::string telescoping() {
  return tavtest::tel_text({
      {0, 0, 20, 20, {2, 3, 4, 5, 0, 0, 0, 0}, 1.0},
      {-5, 15, 10, 10, {0, 0, 3, 0, 1, 0, 0, 0}, 1.0},
      {5, 15, 10, 10, {0, 0, 0, 0, 1, 0, 2, 0}, 1.0},
      {15, 5, 10, 10, {0, 0, 0, 0, 5, 0, 1, 0}, 1.0},
      {15, -5, 10, 10, {4, 0, 0, 0, 0, 0, 1, 0}, 1.0},
  });
}
// Equal cells written as a telescoping file: every cell has the four sides of a Cartesian cell.
std::string telescoping_even() {
  return tavtest::tel_text({
      {5, 5, 10, 10, {0, 0, 2, 0, 0, 0, 0, 0}, 2.0},
      {15, 5, 10, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 3.0},
  });
}
std::string mesh() { return tavtest::mesh_text(gridtest::skewed_square()); }
std::string mesh_strip() { return tavtest::mesh_text(gridtest::strip(6)); }

const GridCase kGrids[] = {
    {"regular", tavtest::kCartesian, regular, true},
    {"regular_with_land", tavtest::kCartesian, with_land, true},
    {"telescoping", tavtest::kTelescoping, telescoping, false},
    {"telescoping_even", tavtest::kTelescoping, telescoping_even, true},
    {"mesh", tavtest::kMesh, mesh, false},
    {"mesh_strip", tavtest::kMesh, mesh_strip, false},
};

class FaceTables : public gridtest::GridTest, public ::testing::WithParamInterface<GridCase> {};

}  // namespace

// The sides as the reader lists them (one column per cell) against the table the geometry
// set-up leaves; the back faces against the connectivity; the face geometry against its own
// expansion; each through the table and the view the kernels take.
TEST_P(FaceTables, CompactFormsReadAsTheFullTables) {
  const GridCase& c = GetParam();
  tavtest::read_grid_text(c.kind, c.text(), dir, false);
  const bool has_sides = grid.geom_idir.allocated();
  const Array2<int> sides = has_sides ? full_copy(grid.geom_idir) : Array2<int>();
  if (has_sides) ASSERT_FALSE(grid.geom_idir.compressed());
  grid_init();

  if (c.kind == tavtest::kMesh) {
    EXPECT_FALSE(has_sides);  // a mesh has no sides
  } else {
    ASSERT_TRUE(has_sides);
    EXPECT_EQ(grid.geom_idir.compressed(), c.sides_shared);
    expect_reads_as(grid.geom_idir, sides, "sides", grid.ncells);
    if (c.sides_shared) {
      // One column for the active cells, then the ghosts': each ghost column all zero.
      EXPECT_EQ(grid.geom_idir.bytes(), sizeof(int) * static_cast<std::size_t>(grid.nmaxfaces) *
                                            static_cast<std::size_t>(1 + grid.ncellsD - grid.ncells));
      for (int i = 1; i <= grid.ncells; ++i)
        for (int k = 1; k <= grid.nmaxfaces; ++k) EXPECT_EQ(grid.geom_idir(k, i), k <= grid.ncface(i) ? k : 0);
      for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i)
        for (int k = 1; k <= grid.nmaxfaces; ++k) EXPECT_EQ(grid.geom_idir(k, i), 0);
    }
  }
  // Back faces: the neighbour across face k of cell i sees cell i back through face kback(k,i),
  // read through the table and through the view. Where the sides are shared the back faces are
  // the opposite sides, kept once as well, and the ghost columns are zero.
  const FaceIntView kb = grid.geom_kback;
  EXPECT_EQ(grid.geom_kback.compressed(), c.sides_shared);
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i);
      EXPECT_EQ(grid.cell2cell(grid.geom_kback(k, i), nb), i) << "face " << k << " of cell " << i;
      EXPECT_EQ(kb(k, i), grid.geom_kback(k, i));
      if (c.sides_shared) EXPECT_EQ(kb(k, i), (k + 1) % 4 + 1);
    }
  if (c.sides_shared)
    for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i)
      for (int k = 1; k <= grid.nmaxfaces; ++k) EXPECT_EQ(kb(k, i), 0);
  FaceIntTable kb_full = grid.geom_kback;
  kb_full.expand();
  expect_reads_as(grid.geom_kback, full_copy(kb_full), "kback", grid.ncells);
  for (const Qty& q : kGeom) {
    const FaceGeom& t = grid.*q.member;
    FaceGeom e = t;
    e.expand();
    expect_reads_as(t, full_copy(e), q.name, grid.ncells);
  }
}

// A write to one face of a shared table changes that face alone, and the table then reads as
// the full table with that one entry changed (the sides, where the grid has them, and the face
// length).
TEST_P(FaceTables, WriteToOneFaceChangesThatFaceAlone) {
  const GridCase& c = GetParam();
  tavtest::read_grid_text(c.kind, c.text(), dir);
  const int i = grid.ncells / 2 + 1;
  if (grid.geom_idir.allocated()) {
    Array2<int> want = full_copy(grid.geom_idir);
    grid.geom_idir(2, i) = 7;
    want(2, i) = 7;
    EXPECT_FALSE(grid.geom_idir.compressed());
    expect_reads_as(grid.geom_idir, want, "sides", grid.ncells);
  }
  Array2<real> want = full_copy(grid.ds);
  grid.ds(1, i) = 123.5f;
  want(1, i) = 123.5f;
  EXPECT_FALSE(grid.ds.compressed());
  expect_reads_as(grid.ds, want, "ds", grid.ncells);
}

INSTANTIATE_TEST_SUITE_P(Grids, FaceTables, ::testing::ValuesIn(kGrids),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// compress_uniform on small tables of 2 faces, 3 active cells and 1 ghost, column by column.
struct CompressCase {
  const char* name;
  std::vector<real> cols;  // 8 values, face index fastest
  bool shared;
};
const CompressCase kCompress[] = {
    {"equal", {1, 2, 1, 2, 1, 2, 9, 8}, true},
    {"last_cell_differs", {1, 2, 1, 2, 1, 3, 9, 8}, false},
    {"first_cell_differs", {0, 2, 1, 2, 1, 2, 9, 8}, false},
    // Compared by bits: -0 and +0 are different values to keep.
    {"signed_zero", {0.0f, 2, -0.0f, 2, 0.0f, 2, 9, 8}, false},
    {"ghost_differs_only", {1, 2, 1, 2, 1, 2, 5, 5}, true},
};

}  // namespace

TEST(FaceTablesCompress, SharesOnlyBitIdenticalColumns) {
  for (const CompressCase& c : kCompress) {
    SCOPED_TRACE(c.name);
    FaceGeom t;
    t.resize(2, 4);
    Array2<real> full(2, 4);
    for (int i = 1; i <= 4; ++i)
      for (int k = 1; k <= 2; ++k) full(k, i) = t(k, i) = c.cols[static_cast<std::size_t>(2 * (i - 1) + k - 1)];
    EXPECT_EQ(t.compress_uniform(3), c.shared);
    EXPECT_EQ(t.compressed(), c.shared);
    EXPECT_EQ(t.bytes(), sizeof(real) * (c.shared ? 4u : 8u));
    expect_reads_as(t, full, c.name, 3);
  }
}

#ifdef TAV_BOUNDS_CHECK
// The checked build bounds-checks a compressed table by the cells it stands for, not by the
// columns it stores.
TEST(FaceTablesCompress, CheckedBuildBoundsTheCells) {
  FaceIntTable t;
  t.resize(4, 10);
  for (int i = 1; i <= 8; ++i)
    for (int k = 1; k <= 4; ++k) t(k, i) = k;
  ASSERT_TRUE(t.compress_uniform(8));
  const FaceIntView v = t;
  EXPECT_EQ(v(3, 10), 0);
  EXPECT_EQ(v(3, 8), 3);
  EXPECT_THROW((void)v(3, 11), std::out_of_range);
  EXPECT_THROW((void)v(5, 1), std::out_of_range);
  EXPECT_THROW((void)v(1, 0), std::out_of_range);
}
#endif
