#include <gtest/gtest.h>
#include <hdf5.h>

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"
#include "grid/grid_vars.hpp"
#include "input/dataset_writer.hpp"
#include "input/interp_fixture.hpp"
#include "input/read_dataset.hpp"

using namespace tav;
using interptest::InterpTest;
using interptest::write_dataset;

namespace {

using Rows = std::vector<std::vector<float>>;

// Value of full-grid cell (or node) j at step s.
float value(int s, int j) { return 10.0f * static_cast<float>(s) + static_cast<float>(j); }

Rows scalar_rows(int steps, int n) {
  Rows r(static_cast<std::size_t>(steps));
  for (int s = 1; s <= steps; ++s)
    for (int j = 1; j <= n; ++j) r[static_cast<std::size_t>(s - 1)].push_back(value(s, j));
  return r;
}

Rows vector_rows(int steps, int n) {
  Rows r(static_cast<std::size_t>(steps));
  for (int s = 1; s <= steps; ++s)
    for (int j = 1; j <= n; ++j) {
      r[static_cast<std::size_t>(s - 1)].push_back(value(s, j));
      r[static_cast<std::size_t>(s - 1)].push_back(-value(s, j));
    }
  return r;
}

// Replaces the "Values" of the dataset at `path` by texts of the same shape: the dataset still
// holds one entry per cell, but no reader can take them as numbers.
void values_as_text(const std::string& file, const std::string& path, std::vector<hsize_t> dims) {
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  const std::string name = path + "/Values";
  ASSERT_GE(H5Ldelete(f, name.c_str(), H5P_DEFAULT), 0);
  const hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, 8);
  const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t d = H5Dcreate2(f, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(d, 0);
  H5Dclose(d);
  H5Sclose(space);
  H5Tclose(type);
  H5Fclose(f);
}

class ReadDataset : public InterpTest {
 protected:
  // A 3 x 2 Cartesian grid whose full-grid cell 3 is inactive: active cells 1..5 are full-grid
  // cells 1, 2, 4, 5, 6.
  void cartesian() {
    read_rect({10, 10, 10}, {10, 10}, {}, {1, 1, 0, 1, 1, 1});
    ASSERT_EQ(grid.ncells, 5);
    ASSERT_EQ(grid.ncellsfull, 6);
    file = dir.file("data.h5");
    write_dataset(file, "Run/Depth", {0.0, 1800.0, 3600.0}, scalar_rows(3, 6));
    write_dataset(file, "Run/Velocity", {0.0, 1800.0, 3600.0}, vector_rows(3, 6), 2, 2451545.0, true);
    values.resize(grid.ncellsD);
    values.fill(-7.0f);
  }
  std::string file;
  Array1<real> values;
  const std::vector<int> full_of_active{1, 2, 4, 5, 6};
};

TEST_F(ReadDataset, ScalarStepsOnACartesianGrid) {
  cartesian();
  real t = 0;
  int st = -99;
  read_scal_step(file, "Run/Depth", 2, t, values, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(t, 1800.0f);  // stored times come back as they are
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(values(i), value(2, full_of_active[static_cast<std::size_t>(i - 1)]));
  for (int g = 6; g <= grid.ncellsD; ++g) EXPECT_FLOAT_EQ(values(g), -7.0f) << "ghosts keep their contents";

  // A step past the last: status 3, nothing touched.
  const Array1<real> before = values;
  t = 42;
  read_scal_step(file, "Run/Depth", 4, t, values, st);
  EXPECT_EQ(st, 3);
  EXPECT_FLOAT_EQ(t, 42.0f);
  for (int i = 1; i <= grid.ncellsD; ++i) EXPECT_EQ(values(i), before(i));

  read_scal_dataset(file, "Run/Depth", values, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(values(3), value(1, 4));

  int n = 0;
  double ref = 0;
  read_scal_last(file, "Run/Depth", n, values, ref, t, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 3);
  EXPECT_FLOAT_EQ(t, 3600.0f);
  EXPECT_DOUBLE_EQ(ref, 2451545.0);
  EXPECT_FLOAT_EQ(values(5), value(3, 6));
}

TEST_F(ReadDataset, FindTakesTheNearestStep) {
  cartesian();
  int st = -99;
  double ref = 0;
  // On a step time: that step, no warning.
  read_scal_find(file, "Run/Depth", 1800.0f, values, ref, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(values(1), value(2, 1));
  EXPECT_DOUBLE_EQ(ref, 2451545.0);
  EXPECT_EQ(con.text().find("Could not find time"), std::string::npos);
  // Halfway between two steps: the earlier one, with a warning (it is 900 away).
  read_scal_find(file, "Run/Depth", 900.0f, values, ref, st);
  EXPECT_FLOAT_EQ(values(1), value(1, 1));
  EXPECT_NE(con.text().find("WARNING: Could not find time:"), std::string::npos) << con.text();
  EXPECT_NE(con.text().find("   Path: Run/Depth"), std::string::npos);
  EXPECT_NE(con.text().find("   Time: 900 hrs"), std::string::npos) << con.text();
  // 0.002 off the last step: warned about, and that step all the same.
  read_scal_find(file, "Run/Depth", 3600.002f, values, ref, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(values(1), value(3, 1));
}

TEST_F(ReadDataset, NodeValuesAreAveragedOntoMeshCells) {
  read_mesh(gridtest::skewed_square());
  ASSERT_EQ(grid.ncellsfull, 9);
  file = dir.file("mesh.h5");
  write_dataset(file, "Bed", {0.0, 60.0, 120.0}, scalar_rows(3, 9));
  values.resize(grid.ncellsD);
  values.fill(-7.0f);
  real t = 0;
  int st = -99;
  read_scal_step(file, "Bed", 3, t, values, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(t, 120.0f);
  // Cell 1 has nodes 1, 2, 5, 4; triangle 4 nodes 5, 6, 9.
  EXPECT_FLOAT_EQ(values(1), 30.0f + (1 + 2 + 5 + 4) / 4.0f);
  EXPECT_FLOAT_EQ(values(4), 30.0f + (5 + 6 + 9) / 3.0f);
  EXPECT_FLOAT_EQ(values(grid.ncellsD), -7.0f);
  read_scal_step(file, "Bed", 4, t, values, st);
  EXPECT_EQ(st, 3);
}

TEST_F(ReadDataset, VectorDatasets) {
  cartesian();
  Array1<real> vy(grid.ncellsD);
  real t = 0;
  int st = -99;
  read_vec_step(file, "Run/Velocity", 3, t, values, vy, st);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(t, 3600.0f);
  EXPECT_FLOAT_EQ(values(3), value(3, 4));
  EXPECT_FLOAT_EQ(vy(3), -value(3, 4));
  read_vec_dataset(file, "Run/Velocity", values, vy, st);
  EXPECT_FLOAT_EQ(vy(5), -value(1, 6));
  int n = 0;
  double ref = 0;
  read_vec_last(file, "Run/Velocity", n, values, vy, ref, t, st);
  EXPECT_EQ(n, 3);
  EXPECT_FLOAT_EQ(values(1), value(3, 1));
  read_vec_find(file, "Run/Velocity", 1800.0f, values, vy, ref, st);
  EXPECT_FLOAT_EQ(vy(2), -value(2, 2));
  // Past the last step: a warning naming the step, status 3, values untouched.
  read_vec_step(file, "Run/Velocity", 9, t, values, vy, st);
  EXPECT_EQ(st, 3);
  EXPECT_FLOAT_EQ(vy(2), -value(2, 2));
  EXPECT_NE(con.text().find("Could not vector time step values"), std::string::npos);
  EXPECT_NE(con.text().find("   Time step: 9"), std::string::npos);
}

TEST_F(ReadDataset, MissingDatasetGivesMinusTwoOrStops) {
  cartesian();
  Array1<real> vy(grid.ncellsD);
  real t = 5;
  int st = 0, n = 0;
  double ref = 0;
  read_scal_step(file, "Run/Nothing", 1, t, values, st);
  EXPECT_EQ(st, -2);
  st = 0;
  read_scal_last(file, "Run/Nothing", n, values, ref, t, st);
  EXPECT_EQ(st, -2);
  st = 0;
  read_scal_find(file, "Run/Nothing", 0.0f, values, ref, st);
  EXPECT_EQ(st, -2);
  st = 0;
  read_vec_step(file, "Run/Nothing", 1, t, values, vy, st);
  EXPECT_EQ(st, -2);
  EXPECT_FLOAT_EQ(values(1), -7.0f);
  EXPECT_FLOAT_EQ(t, 5.0f);
  for (auto reader : {+[](const std::string& f, Array1<real>& v, Array1<real>&) {
                      int s = 0;
                      read_scal_dataset(f, "Run/Nothing", v, s);
                    },
                    +[](const std::string& f, Array1<real>& v, Array1<real>& w) {
                      int s = 0;
                      read_vec_dataset(f, "Run/Nothing", v, w, s);
                    }}) {
    const std::string text = fatal_text([&] { reader(file, values, vy); });
    EXPECT_NE(text.find("ERROR: Could not open dataset from"), std::string::npos) << text;
    EXPECT_NE(text.find("   File: " + file), std::string::npos);
    EXPECT_NE(text.find("   Path: Run/Nothing"), std::string::npos);
  }
}

TEST_F(ReadDataset, AFileThatCannotBeOpenedIsFatal) {
  cartesian();
  const std::string missing = dir.file("absent.h5");
  real t = 0;
  int st = 0;
  const std::string text = fatal_text([&] { read_scal_step(missing, "Run/Depth", 1, t, values, st); });
  EXPECT_NE(text.find("ERROR: Could not open file:"), std::string::npos) << text;
  EXPECT_NE(text.find(missing), std::string::npos);
  // A text file is not a model data file either.
  const std::string bogus = dir.write("notes.h5", "not a data file\n");
  const std::string t2 = fatal_text([&] { read_scal_dataset(bogus, "Run/Depth", values, st); });
  EXPECT_NE(t2.find(bogus), std::string::npos);
}

TEST_F(ReadDataset, PropertiesOfAGroup) {
  const std::string f = dir.file("curve.h5");
  {
    xid fid = -1, g = -1;
    ASSERT_GE(datafile_create(f, true, fid), 0);
    ASSERT_GE(group_create_generic(fid, "Curves/Inflow", g), 0);
    const std::vector<float> times{0, 1, 2, 3}, flow{5, 6, 7, 8};
    ASSERT_GE(prop_write_float(g, "Times", 4, times, -1), 0);
    ASSERT_GE(prop_write_float(g, "Flow", 4, flow, -1), 0);
    group_close(g);
    datafile_close(fid);
  }
  int count = -1;
  Array1<real> v;
  EXPECT_EQ(read_xmdf_property(f, "Curves/Inflow", "Flow", count, v), 0);
  ASSERT_EQ(count, 4);
  ASSERT_EQ(v.size(), 4);
  EXPECT_FLOAT_EQ(v(1), 5.0f);
  EXPECT_FLOAT_EQ(v(4), 8.0f);
  // A missing property: a warning naming it, no values.
  EXPECT_LT(read_xmdf_property(f, "Curves/Inflow", "WaterLevel", count, v), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(v.size(), 0);
  EXPECT_NE(con.text().find("Could not read property from"), std::string::npos);
  EXPECT_NE(con.text().find("   Property: WaterLevel"), std::string::npos);
  EXPECT_LT(read_xmdf_property(dir.file("absent.h5"), "Curves/Inflow", "Flow", count, v), 0);
}

}  // namespace

// A step whose values cannot be read (one value per cell, but stored as texts where the numbers
// belong): each reader's answer as a table, with the values always left untouched.
TEST_F(ReadDataset, AStepThatCannotBeReadIsAnsweredPerReader) {
  cartesian();
  write_dataset(file, "Run/Short", {0.0, 1800.0}, scalar_rows(2, 6), 1, 2451545.0, true);
  write_dataset(file, "Run/ShortVel", {0.0, 1800.0}, vector_rows(2, 6), 2, 2451545.0, true);
  values_as_text(file, "Run/Short", {2, 6});
  values_as_text(file, "Run/ShortVel", {2, 6, 2});
  constexpr int kNegative = -1000;  // any negative status
  struct Case {
    const char* reader;
    const char* first_line;  // "" for no message
    bool fatal;
    const char* step_line;   // "" for none
    int status;
  };
  const std::array<Case, 8> cases{{
      {"scal_dataset", "", false, "", kNegative},
      {"vec_dataset", "ERROR: Could not read vector dataset from", true, "", 0},
      {"scal_step", "", false, "", 3},
      {"vec_step", "WARNING: Could not vector time step values", false, "   Time step: 2", 3},
      {"scal_last", "ERROR: Could not read last time step scalar values from", true, "   Time step: 2", 0},
      {"vec_last", "WARNING: Could not read last time step vector values from", false, "   Time step: 2", kNegative},
      // The nearest step to time 0 is step 1; the scalar message shows the number of steps.
      {"scal_find", "ERROR: Could not read last time step scalar values from", true, "   Time step: 2", 0},
      {"vec_find", "WARNING: Could not read vector values from", false, "   Time step: 1", kNegative},
  }};
  Array1<real> vy(grid.ncellsD);
  vy.fill(-7.0f);
  for (const Case& c : cases) {
    const std::string r = c.reader;
    int st = 99, n = 0;
    real t = 5.0f;
    double ref = 0;
    auto call = [&] {
      if (r == "scal_dataset") read_scal_dataset(file, "Run/Short", values, st);
      if (r == "vec_dataset") read_vec_dataset(file, "Run/ShortVel", values, vy, st);
      if (r == "scal_step") read_scal_step(file, "Run/Short", 2, t, values, st);
      if (r == "vec_step") read_vec_step(file, "Run/ShortVel", 2, t, values, vy, st);
      if (r == "scal_last") read_scal_last(file, "Run/Short", n, values, ref, t, st);
      if (r == "vec_last") read_vec_last(file, "Run/ShortVel", n, values, vy, ref, t, st);
      if (r == "scal_find") read_scal_find(file, "Run/Short", 0.0f, values, ref, st);
      if (r == "vec_find") read_vec_find(file, "Run/ShortVel", 0.0f, values, vy, ref, st);
    };
    std::string text;
    if (c.fatal) {
      text = fatal_text(call);
    } else {
      const std::size_t before = con.text().size();
      call();
      text = con.text().substr(before);
      if (c.status == kNegative) EXPECT_LT(st, 0) << r;
      else EXPECT_EQ(st, c.status) << r;
    }
    if (*c.first_line == '\0') {
      EXPECT_EQ(text, "") << r;
    } else {
      EXPECT_NE(text.find(c.first_line), std::string::npos) << r << ":\n" << text;
    }
    if (*c.step_line != '\0') EXPECT_NE(text.find(c.step_line), std::string::npos) << r << ":\n" << text;
    else EXPECT_EQ(text.find("Time step"), std::string::npos) << r << ":\n" << text;
    EXPECT_FLOAT_EQ(values(1), -7.0f) << r;
    EXPECT_FLOAT_EQ(vy(1), -7.0f) << r;
    EXPECT_FLOAT_EQ(t, 5.0f) << r;
  }
}

namespace {

// One dataset of the check table: its values (one step), a vector dataset when two components
// per point, and the range the caller gives.
struct CheckCase {
  const char* what;
  std::vector<float> values;
  int components;
  DsetRange range;
  std::vector<std::string> says;  // the message lines; empty: the read goes through
};

}  // namespace

// Every reader checks the dataset against the grid and the values that reach active cells
// against the caller's range, naming the file, the path, the cell (or node) and the value; values
// of inactive cells never reach the model and are not checked.
TEST_F(ReadDataset, DatasetsOfAnotherGridOrOutsideTheirRangeStop) {
  cartesian();
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const DsetRange unit_range{"Fraction", "", 0.0f, 1.0f};
  const DsetRange depth_or_null{"Depth", "m", 0.0f, 100.0f, false, false, true};
  auto six = [](float v) { return std::vector<float>(6, v); };
  auto with = [](std::vector<float> v, int at, float x) {
    v[static_cast<std::size_t>(at - 1)] = x;
    return v;
  };
  const CheckCase cases[] = {
      {"another grid", std::vector<float>(7, 0.5f), 1, kDsetAnyNumber,
       {"ERROR: Dataset does not match the grid", "  Values: 7, expected: 6"}},
      {"NaN in an active cell", with(six(0.5f), 4, nan), 1, kDsetAnyNumber,
       {"ERROR: Invalid value in dataset", "  Cell 4: NaN", "  A value must be a number"}},
      {"NaN in the inactive cell", with(six(0.5f), 3, nan), 1, kDsetAnyNumber, {}},
      {"outside the range", with(six(0.5f), 5, 1.5f), 1, unit_range,
       {"  Cell 5: 1.500000E+00", "  Fraction must be from 0 to 1"}},
      {"null value where allowed", with(six(2.0f), 1, -999.0f), 1, depth_or_null, {}},
      {"null value where not allowed", with(six(0.5f), 1, -999.0f), 1, unit_range, {"  Cell 1: -9.990000E+02"}},
      {"infinite vector component", with(std::vector<float>(12, 0.5f), 10, inf), 2, kDsetAnyNumber,
       {"  Cell 5, component 2: Infinity"}},
  };
  Array1<real> vy(grid.ncellsD);
  int n = 0;
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "Check/" + std::to_string(++n);
    write_dataset(file, path, {0.0}, {c.values}, c.components, 2451545.0, true);
    int st = 0;
    auto read = [&] {
      if (c.components == 2) read_vec_dataset(file, path, values, vy, st, c.range);
      else read_scal_dataset(file, path, values, st, c.range);
    };
    if (c.says.empty()) {
      read();
      EXPECT_EQ(st, 0);
      continue;
    }
    const std::string text = fatal_text(read);
    for (const std::string& l : c.says) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
    EXPECT_NE(text.find("  File: " + file), std::string::npos) << text;
    EXPECT_NE(text.find("  Path: " + path), std::string::npos) << text;
  }
  // On a mesh the values are node values: a node that is not a number is named as a node.
  read_mesh(gridtest::skewed_square());
  const std::string mesh = dir.file("mesh_check.h5");
  write_dataset(mesh, "Bed", {0.0}, {with(std::vector<float>(9, 1.0f), 6, nan)});
  values.resize(grid.ncellsD);
  int st = 0;
  const std::string text = fatal_text([&] { read_scal_dataset(mesh, "Bed", values, st); });
  EXPECT_NE(text.find("  Node 6: NaN"), std::string::npos) << text;
}
