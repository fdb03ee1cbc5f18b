// A flow run on an unstructured mesh, through the built program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grid/mesh_fixture.hpp"
#include "input/dataset_writer.hpp"
#include "support/testutil.hpp"

namespace {

// Runs the program as a user would, with mesh, bed dataset and card file in one folder, and judges
// it by exit status, printed output and the files it leaves.
TEST(MeshRun, ReadsTheMeshPrintsItAndRunsToTheEnd) {
  tavtest::TempDir dir;
  gridtest::Mesh m = gridtest::skewed_square();
  m.strings = {{1, 2, 3}};  // the south edge, a boundary to be
  dir.write("mesh.2dm", gridtest::mesh_text(m));
  // A bed that moves: node depths 2 m, then 3 m an hour later.
  interptest::write_dataset(dir.file("bed.h5"), "Bed", {0.0, 3600.0},
                            {std::vector<float>(9, 2.0f), std::vector<float>(9, 3.0f)});
  // Files are named without a folder, so they must be found in the directory handed to run_tav
  // below.
  dir.write("case.tacards",
            "GRID_FILE mesh.2dm\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nGEOMETRY_OUTPUT ON\n"
            "CELL_TO_CELL_OUTPUT ON\nOUTPUT_NODE_TO_CELL ON\nCELL_TO_NODE_OUTPUT ON\n"
            "BATHYMETRY_UPDATE_DATASET bed.h5 Bed\nEND_PARAMETERS\n");
  const auto r = tavtest::run_tav("case.tacards", dir.path().string());
  // The checks that follow mean little after a failed run, so the test ends here and shows the
  // output.
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("  Grid File:                    mesh.2dm"), std::string::npos) << r.output;
  // Five elements; eight outer edges, two of them on the node string.
  EXPECT_NE(r.output.find("  Total cells:                      13"), std::string::npos) << r.output;
  // One active cell per element; the 8 outer edges bring the total to 13.
  EXPECT_NE(r.output.find("  Active cells:                      5"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("END OF SIMULATION"), std::string::npos) << r.output;
  // One file for each of the four output cards switched on above, named after case.tacards.
  for (const char* f : {"case_geo.txt", "case_cell2cell.txt", "case_cell2node.txt", "case_node2cell.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(f))) << f;
  const auto geo = tavtest::split_lines(tavtest::read_file(dir.file("case_geo.txt")));
  // Must hold before geo[0] is used, as indexing an empty vector is undefined.
  ASSERT_FALSE(geo.empty());
  EXPECT_EQ(geo[0], " 13 4");
}

TEST(MeshRun, ABadMeshStopsWithItsMessage) {
  tavtest::TempDir dir;
  // The triangle refers to nodes 1, 2 and 5, but only nodes 1 to 3 are defined.
  dir.write("mesh.2dm", "E3T 1 1 2 5\nND 1 0 0 1\nND 2 1 0 1\nND 3 0 1 1\n");
  dir.write("case.tacards", "GRID_FILE mesh.2dm\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nEND_PARAMETERS\n");
  const auto r = tavtest::run_tav("case.tacards", dir.path().string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("ERROR: Node id out of range in 2dm file:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  Node: 5"), std::string::npos) << r.output;
  // The stop must come before the run completes, not merely add a message to it.
  EXPECT_EQ(r.output.find("END OF SIMULATION"), std::string::npos);
}

}  // namespace
