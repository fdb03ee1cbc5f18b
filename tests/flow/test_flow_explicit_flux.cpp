// The explicit face-flux loops: on a grid of equal cells the loops read the face geometry from a
// table of the face positions; the same loops reading it per face must give the same bits. On a
// telescoping grid (geometry per face) a uniform stream must carry exactly its physical flux
// through every wet face, and nothing through a face beside a dry cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_explicit_flux.hpp"
#include "flow/flow_grad_runs.hpp"
#include "flow/flow_run_case.hpp"
#include "flow/flow_step_semi.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/riemann.hpp"
#include "numerics/tel_block_grid.hpp"
#include "support/testutil.hpp"

using namespace tav;
using flowtest::BasinRun;

namespace {

struct LoopCase {
  const char* solver;
  int order;
};

RiemannFn solver_of(const std::string& name) { return riemann_select(name == "ROE" ? 1 : name == "HLLC" ? 3 : 2); }

// The face-flux outputs of the flow module with whole momentum-flux arrays (made here where the
// first-order step keeps a window instead), so that every face's momentum fluxes can be read.
FaceFluxOut whole_outputs() {
  for (Array2<real>* a : {&flow.work.momflux_x, &flow.work.momflux_y})
    if (!a->allocated()) a->resize(grid.nmaxfaces, grid.ncellsD);
  FaceFluxOut o = faceflux_outputs();
  o.winx = o.winy = {};
  o.sumx = o.sumy = {};
  return o;
}

void run_loop(const LoopCase& c, const FaceFluxIn& in) {
  if (c.order == 2)
    faceflux_2nd(solver_of(c.solver), in, whole_outputs());
  else
    faceflux_1st(solver_of(c.solver), in, whole_outputs());
}

// The four face arrays the loops write, as bits.
std::vector<std::uint32_t> face_bits() {
  std::vector<std::uint32_t> b;
  const FaceFluxOut o = whole_outputs();
  for (const View2<real>* a : {&o.flux, &o.mfx, &o.mfy, &o.hk})
    for (int i = a->lbound(2); i <= a->ubound(2); ++i)
      for (int k = a->lbound(1); k <= a->ubound(1); ++k) b.push_back(std::bit_cast<std::uint32_t>((*a)(k, i)));
  return b;
}

// The two basins of the window and face-viscosity tests, set moving and stepped twice: nx x 12
// cells of 40 m with a bed rising by `rise` per column to dry land in the east, or a telescoping
// basin of refined and plain blocks on a sloping bed (written into dir). v_cross is the amplitude
// of the north velocity's variation across the basin [m/s]. The run lives as long as the pointer.
std::unique_ptr<BasinRun> moving_basin(bool telescoping, tavtest::TempDir& dir, int nx, double rise,
                                       const std::string& cards, double v_cross) {
  std::unique_ptr<BasinRun> b;
  if (telescoping) {
    const std::string tel = dir.write(
        "basin.tel", convtest::tel_block_text(8, 6, 25.0, [](int bx, int by) { return (bx + by) % 3 == 0; },
                                              [](double x, double) { return 2.5 - 0.012 * x; }));
    b = std::make_unique<BasinRun>(2, 2, 50.0, [](int, int) { return 2.0; }, "TELESCOPING " + tel + "\n" + cards);
  } else {
    b = std::make_unique<BasinRun>(nx, 12, 40.0, [rise](int i, int) { return 3.0 - rise * i; }, cards);
  }
  b->set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
               [v_cross](double x, double y) { return 0.2 * std::sin(x / 70.0) + v_cross * std::cos(y / 50.0); });
  b->step(2);
  return b;
}

class FaceLoopPaths : public ::testing::TestWithParam<LoopCase> {};

// A wet/dry basin of equal cells after two steps (so that gradients and eddy viscosity are set):
// the table path and the per-face path write the same bits (with HLL at second order, the
// table path solves its reconstructed faces in a pass of its own and writes them as it goes, the
// per-face path solves a gathered batch).
TEST_P(FaceLoopPaths, TableAndPerFaceGeometryGiveTheSameBits) {
  const LoopCase c = GetParam();
  // 14 x 7 cells of 40 m, a bed rising to dry land in the east, a wave and a current.
  BasinRun b(14, 7, 40.0, [](int i, int j) { return 3.0 - 0.3 * i + 0.1 * std::sin(1.3 * j); },
             std::string("SOLUTION_SCHEME EXPLICIT\nRIEMANN_SOLVER ") + c.solver +
                 "\nEXPLICIT_ORDER " + std::to_string(c.order) + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
  b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
              [](double x, double) { return 0.2 * std::sin(x / 70.0); });
  b.step(2);
  FaceFluxIn in = faceflux_inputs();
  ASSERT_TRUE(in.equal_geom);
  int dry = 0;
  for (int i = 1; i <= grid.ncells; ++i) dry += flow.state.iwet(i) == 0;
  ASSERT_GT(dry, 0);
  ASSERT_LT(dry, grid.ncells);
  // Entries the loop does not write (wall faces' ghost sides) keep what the arrays held.
  auto clear = [] {
    flow.state.flux.fill(7.0f);
    flow.work.hk.fill(7.0f);
  };
  clear();
  run_loop(c, in);
  const std::vector<std::uint32_t> table = face_bits();
  in.equal_geom = false;
  clear();
  run_loop(c, in);
  const std::vector<std::uint32_t> per_face = face_bits();
  ASSERT_EQ(table.size(), per_face.size());
  for (std::size_t n = 0; n < table.size(); ++n) ASSERT_EQ(table[n], per_face[n]) << "entry " << n;
}

// A telescoping basin of blocks (every third one split in four), flat bed 2 m deep with a dry
// block standing 1 m above the water, and a still surface crossed by a uniform stream of
// 0.3 m/s along x: each wet face carries h U nx ds of water and U times that of x momentum, no y
// momentum; a face beside the dry block carries nothing.
TEST_P(FaceLoopPaths, UniformStreamOnATelescopingGrid) {
  const LoopCase c = GetParam();
  tavtest::TempDir dir;
  const std::string tel = dir.write(
      "basin.tel", convtest::tel_block_text(6, 4, 25.0, [](int bx, int by) { return (bx + by) % 3 == 0; },
                                            [](double x, double y) {
                                              return x > 150.0 && x < 200.0 && y > 50.0 && y < 100.0 ? -1.0 : 2.0;
                                            }));
  BasinRun b(2, 2, 50.0, [](int, int) { return 2.0; },
             "TELESCOPING " + tel + "\nSOLUTION_SCHEME EXPLICIT\nRIEMANN_SOLVER " + c.solver +
                 "\nEXPLICIT_ORDER " + std::to_string(c.order) + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
  const double u0 = 0.3, h0 = 2.0;
  b.set_state([](double, double) { return 0.0; }, [u0](double, double) { return u0; });
  const FaceFluxIn in = faceflux_inputs();
  ASSERT_FALSE(in.equal_geom);
  run_loop(c, in);
  const FlowVars& f = flow;
  int wet_faces = 0, dry_faces = 0;
  for (int i = 1; i <= grid.ncells; ++i)
    for (int k = 1; k <= grid.ncface(i); ++k) {
      const int nb = grid.cell2cell(k, i);
      if (nb > grid.ncells) continue;  // a closed wall: the step's wall terms, not the loop's, matter
      SCOPED_TRACE("cell " + std::to_string(i) + " face " + std::to_string(k));
      if (f.state.iwet(i) == 0 || f.state.iwet(nb) == 0) {
        ++dry_faces;
        EXPECT_EQ(f.state.flux(k, i), 0.0f);
        EXPECT_EQ(f.work.momflux_x(k, i), 0.0f);
        continue;
      }
      ++wet_faces;
      const double q = h0 * u0 * grid.fnx(k, i) * grid.ds(k, i);
      EXPECT_NEAR(f.state.flux(k, i), q, 1e-5 * std::fabs(h0 * u0 * grid.ds(k, i)));
      EXPECT_NEAR(f.work.momflux_x(k, i), u0 * q, 1e-5 * std::fabs(h0 * u0 * u0 * grid.ds(k, i)));
      EXPECT_NEAR(f.work.momflux_y(k, i), 0.0, 1e-6);
      EXPECT_NEAR(f.work.hk(k, i), h0, 1e-5);
    }
  EXPECT_GT(wet_faces, 0);
  EXPECT_GT(dry_faces, 0);
}

// A wet/dry basin of equal cells long enough for runs of cells that reach their neighbours by
// stride, some of them beside dry cells, and the same basin deep enough to stay wet, where whole
// stretches of a run take the batch of consecutive cells: the walk by stride writes the same bits
// as the walk through the neighbour tables, with the geometry from the table of face positions
// and per face.
TEST_P(FaceLoopPaths, StrideRunsAndNeighbourTablesGiveTheSameBits) {
  const LoopCase c = GetParam();
  for (const bool shore : {true, false}) {
    SCOPED_TRACE(shore ? "dry land in the east" : "wet everywhere");
    // 30 x 12 cells of 40 m, a bed rising (to dry land in the east), a wave and a current.
    const double deep = shore ? 3.0 : 8.0;
    BasinRun b(30, 12, 40.0, [deep](int i, int j) { return deep - 0.15 * i + 0.1 * std::sin(1.3 * j); },
               std::string("SOLUTION_SCHEME EXPLICIT\nRIEMANN_SOLVER ") + c.solver +
                   "\nEXPLICIT_ORDER " + std::to_string(c.order) + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
    b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
                [](double x, double) { return 0.2 * std::sin(x / 70.0); });
    b.step(2);
    const View1<const FaceRun> runs = flow.work.face_runs;
    ASSERT_GT(runs.size(), 0);
    // The runs cover most cells, and with dry land some of their faces have a dry side.
    int covered = 0, dry_in_runs = 0;
    for (int r = 1; r <= runs.size(); ++r) {
      covered += runs(r).m;
      for (int i = runs(r).i0; i < runs(r).i0 + runs(r).m; ++i) dry_in_runs += flow.state.iwet(i) == 0;
    }
    EXPECT_GT(covered, grid.ncells / 2);
    if (shore) {
      ASSERT_GT(dry_in_runs, 0);
    } else {
      ASSERT_EQ(dry_in_runs, 0);
    }
    // A face viscosity that varies from face to face, so that the viscous fluxes count too.
    for (int i = 1; i <= grid.ncellsD; ++i)
      for (int k = 1; k <= grid.nmaxfaces; ++k) flow.work.visk(k, i) = 0.05f + 0.01f * static_cast<real>((3 * i + k) % 7);
    for (const bool equal : {true, false}) {
      SCOPED_TRACE(equal ? "geometry from the table" : "geometry per face");
      FaceFluxIn in = faceflux_inputs();
      in.equal_geom = equal;
      flow.state.flux.fill(7.0f);
      flow.work.hk.fill(7.0f);
      run_loop(c, in);
      const std::vector<std::uint32_t> by_stride = face_bits();
      in.runs = {};
      flow.state.flux.fill(7.0f);
      flow.work.hk.fill(7.0f);
      run_loop(c, in);
      const std::vector<std::uint32_t> by_table = face_bits();
      ASSERT_EQ(by_stride.size(), by_table.size());
      for (std::size_t n = 0; n < by_stride.size(); ++n) ASSERT_EQ(by_stride[n], by_table[n]) << "entry " << n;
    }
  }
}

// The face weight a run takes once for a face position is the grid's: on a basin of equal cells
// the set-up marks every position of every run with the weight of each of its faces. A weight
// changed at one face (and at its twin, so that the two sides still add to one) unmarks that
// position of that run only, and the walk by stride, which then reads the weights face by face
// there, still writes the bits of the walk through the neighbour tables.
TEST_P(FaceLoopPaths, RunWeightsAreThoseOfTheGrid) {
  const LoopCase c = GetParam();
  BasinRun b(30, 12, 40.0, [](int i, int j) { return 8.0 - 0.15 * i + 0.1 * std::sin(1.3 * j); },
             std::string("SOLUTION_SCHEME EXPLICIT\nRIEMANN_SOLVER ") + c.solver + "\nEXPLICIT_ORDER " +
                 std::to_string(c.order) + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
  b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
              [](double x, double) { return 0.2 * std::sin(x / 70.0); });
  b.step(2);
  const View1<const FaceRun> runs = flow.work.face_runs;
  ASSERT_GT(runs.size(), 1);
  for (int r = 1; r <= runs.size(); ++r)
    for (int q = 0; q < runs(r).nf; ++q) {
      ASSERT_EQ(runs(r).wsame >> q & 1, 1) << "run " << r << " position " << q;
      for (int i = runs(r).i0; i < runs(r).i0 + runs(r).m; ++i) ASSERT_EQ(runs(r).w[q], interp.wf(runs(r).k[q], i));
    }
  const FaceRun r1 = runs(1);
  const int i = r1.i0 + r1.m / 2, nb = i + r1.stride[0];
  interp.wf(r1.k[0], i) = 0.4f;
  interp.wf(r1.kb[0], nb) = 0.6f;
  flow_face_run_weights();
  for (int r = 1; r <= runs.size(); ++r)
    for (int q = 0; q < runs(r).nf; ++q) EXPECT_EQ(runs(r).wsame >> q & 1, r == 1 && q == 0 ? 0 : 1);
  FaceFluxIn in = faceflux_inputs();
  flow.state.flux.fill(7.0f);
  run_loop(c, in);
  const std::vector<std::uint32_t> by_stride = face_bits();
  in.runs = {};
  flow.state.flux.fill(7.0f);
  run_loop(c, in);
  const std::vector<std::uint32_t> by_table = face_bits();
  ASSERT_EQ(by_stride.size(), by_table.size());
  for (std::size_t n = 0; n < by_stride.size(); ++n) ASSERT_EQ(by_stride[n], by_table[n]) << "entry " << n;
}

// Each loop's momentum-flux window against the whole arrays, on a wet/dry basin of equal cells
// (runs by stride, stretches beside dry cells, wall faces) whose cells outnumber the window's
// columns several times, and on a telescoping grid (cells through the neighbour tables): the same
// volume fluxes and face depths, and each cell's momentum sums those of its faces in the whole
// arrays, added face 1 first from zero, bit for bit.
class MomentumWindow : public ::testing::TestWithParam<LoopCase> {};

TEST_P(MomentumWindow, SumsAreThoseOfTheWholeArrays) {
  const LoopCase c = GetParam();
  const std::string cards = std::string("SOLUTION_SCHEME EXPLICIT\nRIEMANN_SOLVER ") + c.solver + "\nEXPLICIT_ORDER " +
                            std::to_string(c.order) + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n";
  tavtest::TempDir dir;
  for (const bool telescoping : {false, true}) {
    SCOPED_TRACE(telescoping ? "telescoping" : "equal cells");
    const auto basin = moving_basin(telescoping, dir, 70, 0.06, cards, 0.0);
    const FlowVars& f = flow;
    ASSERT_GT(f.work.momsum_x.size(), 0);
    ASSERT_FALSE(f.work.momflux_x.allocated());
    const int w = f.work.momflux_win_x.size(2) - 1;
    if (!telescoping) {
      ASSERT_LT(3 * w, grid.ncells);
    }
    int dry = 0;
    for (int i = 1; i <= grid.ncells; ++i) dry += f.state.iwet(i) == 0;
    ASSERT_GT(dry, 0);
    const FaceFluxIn in = faceflux_inputs();
    auto bits = [](const auto& a) {
      std::vector<std::uint32_t> v;
      for (const real x : a) v.push_back(std::bit_cast<std::uint32_t>(x));
      return v;
    };
    auto loop = [&](const FaceFluxOut& o) {
      if (c.order == 2) faceflux_2nd(solver_of(c.solver), in, o);
      else faceflux_1st(solver_of(c.solver), in, o);
    };
    flow.state.flux.fill(7.0f);
    flow.work.hk.fill(7.0f);
    flow.work.momsum_x.fill(7.0f);
    flow.work.momsum_y.fill(7.0f);
    loop(faceflux_outputs());
    const std::vector<std::uint32_t> flux = bits(f.state.flux), hk = bits(f.work.hk);
    const std::vector<std::uint32_t> sx = bits(f.work.momsum_x), sy = bits(f.work.momsum_y);
    flow.state.flux.fill(7.0f);
    flow.work.hk.fill(7.0f);
    const FaceFluxOut whole = whole_outputs();
    loop(whole);
    EXPECT_EQ(flux, bits(f.state.flux));
    EXPECT_EQ(hk, bits(f.work.hk));
    int moving = 0;
    for (int i = 1; i <= grid.ncells; ++i) {
      real a = 0.0f, b = 0.0f;
      for (int k = 1; k <= grid.ncface(i); ++k) {
        a += whole.mfx(k, i);
        b += whole.mfy(k, i);
      }
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a), sx[i - 1]) << "cell " << i;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(b), sy[i - 1]) << "cell " << i;
      moving += a != 0.0f;
    }
    EXPECT_GT(moving, grid.ncells / 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, MomentumWindow,
                         ::testing::Values(LoopCase{"HLL", 1}, LoopCase{"ROE", 1}, LoopCase{"HLLC", 1},
                                           LoopCase{"HLL", 2}, LoopCase{"ROE", 2}, LoopCase{"HLLC", 2}),
                         [](const auto& info) {
                           return std::string(info.param.solver) + "_order" + std::to_string(info.param.order);
                         });

// Either loop forming each face's viscosity from the cell values and the wet flags they were
// formed with, against reading the face array the eddy viscosity writes from the same values and
// flags: the same bits, also after the wet flags moved on (cells wetted and dried since), on a
// wet/dry basin of equal cells and on a telescoping grid.
TEST(FaceViscosityFromCells, SameBitsAsTheFaceArray) {
  tavtest::TempDir dir;
  struct Case {
    int order;
    bool telescoping;
  };
  for (const Case k : {Case{1, false}, Case{1, true}, Case{2, false}, Case{2, true}}) {
    const int order = k.order;
    const bool telescoping = k.telescoping;
    SCOPED_TRACE((telescoping ? "telescoping, order " : "equal cells, order ") + std::to_string(order));
    const std::string cards =
        "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(order) + "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n";
    const LoopCase c{"HLL", order};
    const auto basin = moving_basin(telescoping, dir, 30, 0.15, cards, 0.1);
    FlowVars& f = flow;
    ASSERT_TRUE(f.work.visk_from_cells);
    // The same call leaves the cell values and flags, and then (as where a transport step reads
    // them) the face array.
    flow_eddy_viscosity();
    ASSERT_TRUE(f.work.visk_from_cells);
    const Array1<real> vis = f.work.vis;
    const Array1<std::uint8_t> vis_wet = f.work.vis_wet;
    ASSERT_GT(*std::max_element(vis.begin(), vis.end()), 0.0f);
    f.settings.difk_copy = true;
    flow_eddy_viscosity();
    f.settings.difk_copy = false;
    ASSERT_FALSE(f.work.visk_from_cells);
    for (int i = 1; i <= grid.ncellsD; ++i) ASSERT_EQ(f.work.vis(i), vis(i)) << "cell " << i;
    // The flags move on: every fifth wet cell dries, every dry cell holding water wets.
    int dried = 0, wetted = 0;
    for (int i = 1; i <= grid.ncells; ++i) {
      if (f.state.iwet(i) == 1 && i % 5 == 0) {
        f.state.iwet(i) = 0;
        ++dried;
      } else if (f.state.iwet(i) == 0 && f.state.h(i) > 0.0f) {
        f.state.iwet(i) = 1;
        ++wetted;
      }
    }
    ASSERT_GT(dried, 0);
    if (!telescoping) {
      ASSERT_GT(wetted, 0);
    }
    FaceFluxIn in = faceflux_inputs();
    ASSERT_EQ(in.vis.size(), 0);
    flow.state.flux.fill(7.0f);
    flow.work.hk.fill(7.0f);
    run_loop(c, in);
    const std::vector<std::uint32_t> faces = face_bits();
    in.vis = vis;
    in.vis_wet = vis_wet;
    flow.state.flux.fill(7.0f);
    flow.work.hk.fill(7.0f);
    run_loop(c, in);
    EXPECT_EQ(faces, face_bits());
  }
}

// The runs of a Cartesian basin: every cell of a run owns the faces the run lists, each leading
// to the cell the stride names, which sees it back as the listed face; runs are ascending and
// apart, and the cells left out own a face toward a wall.
TEST(FaceRuns, MatchTheNeighbourTables) {
  BasinRun b(20, 9, 10.0, [](int, int) { return 5.0; },
             "SOLUTION_SCHEME EXPLICIT\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
  const View1<const FaceRun> runs = flow.work.face_runs;
  ASSERT_GT(runs.size(), 0);
  std::vector<int> in_run(grid.ncells + 1, 0);
  int last = 0;
  for (int r = 1; r <= runs.size(); ++r) {
    const FaceRun& fr = runs(r);
    EXPECT_GT(fr.i0, last);
    EXPECT_GE(fr.m, kFaceRunMin);
    last = fr.i0 + fr.m - 1;
    for (int i = fr.i0; i <= last; ++i) {
      in_run[i] = 1;
      ASSERT_EQ(grid.geom_nfuniq(i), fr.nf) << "cell " << i;
      for (int q = 0; q < fr.nf; ++q) {
        const int k = grid.geom_kfuniq(q + 1, i);
        EXPECT_EQ(k, fr.k[q]);
        EXPECT_EQ(grid.cell2cell(k, i), i + fr.stride[q]) << "cell " << i;
        EXPECT_EQ(grid.geom_kback(k, i), fr.kb[q]) << "cell " << i;
      }
    }
  }
  // Interior cells (no wall face) lie in runs but for the short pieces at the ends of rows.
  int interior = 0, interior_in = 0;
  for (int i = 1; i <= grid.ncells; ++i) {
    bool wall = false;
    for (int k = 1; k <= grid.ncface(i); ++k) wall |= grid.cell2cell(k, i) > grid.ncells;
    if (wall) continue;
    ++interior;
    interior_in += in_run[i];
  }
  EXPECT_GT(interior_in, interior / 2);
}

// The semi-implicit step's face loops (the predicted face fluxes of the level equation, and the
// face fluxes of the corrected level) walk the runs by stride: the same bits as the walk through
// the neighbour tables, on a wet/dry basin.
TEST(FaceRuns, SemiImplicitFaceLoopsGiveTheSameBits) {
  BasinRun b(30, 12, 40.0, [](int i, int j) { return 3.0 - 0.15 * i + 0.1 * std::sin(1.3 * j); },
             "SOLUTION_SCHEME SEMI_IMPLICIT\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
  b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
              [](double x, double) { return 0.2 * std::sin(x / 70.0); });
  b.step(2);
  FlowVars& f = flow;
  ASSERT_GT(f.work.face_runs.size(), 0);
  int dry = 0;
  for (int i = 1; i <= grid.ncells; ++i) dry += f.state.iwet(i) == 0;
  ASSERT_GT(dry, 0);
  const Array1<real> p0 = f.state.p;
  auto bits = [](const auto& a, std::vector<std::uint32_t>& out) {
    for (const real x : a) out.push_back(std::bit_cast<std::uint32_t>(x));
  };
  auto level_and_correct = [&] {
    f.state.p = p0;
    f.work.acoef.fill(7.0f);
    f.state.flux.fill(7.0f);
    flow_semi_level();
    flow_semi_correct();
    std::vector<std::uint32_t> out;
    for (const Array2<real>* a : {&f.work.acoef, &f.state.flux}) bits(*a, out);
    for (const Array1<real>* a : {&f.work.ap, &f.work.su, &f.state.p, &f.state.h, &f.state.u, &f.state.v}) bits(*a, out);
    return out;
  };
  const std::vector<std::uint32_t> by_stride = level_and_correct();
  Array1<FaceRun> runs;
  swap(runs, f.work.face_runs);
  const std::vector<std::uint32_t> by_table = level_and_correct();
  swap(runs, f.work.face_runs);
  ASSERT_EQ(by_stride.size(), by_table.size());
  for (std::size_t n = 0; n < by_stride.size(); ++n) ASSERT_EQ(by_stride[n], by_table[n]) << "entry " << n;
}

INSTANTIATE_TEST_SUITE_P(SolversAndOrders, FaceLoopPaths,
                         ::testing::Values(LoopCase{"HLL", 1}, LoopCase{"HLL", 2}, LoopCase{"ROE", 1},
                                           LoopCase{"ROE", 2}, LoopCase{"HLLC", 1}, LoopCase{"HLLC", 2}),
                         [](const ::testing::TestParamInfo<LoopCase>& p) {
                           return std::string(p.param.solver) + "_order" + std::to_string(p.param.order);
                         });

}  // namespace

namespace {

// The bits of the state a first-order step leaves: level, velocity, wet flags and face fluxes.
std::vector<std::uint32_t> state_bits() {
  const FlowVars& f = flow;
  std::vector<std::uint32_t> b;
  for (const Array1<real>* a : {&f.state.h, &f.state.eta, &f.state.u, &f.state.v})
    for (const real x : *a) b.push_back(std::bit_cast<std::uint32_t>(x));
  for (const int w : f.state.iwet) b.push_back(static_cast<std::uint32_t>(w));
  for (const real x : f.state.flux) b.push_back(std::bit_cast<std::uint32_t>(x));
  return b;
}

}  // namespace

// Whole runs of each scheme that forms the face viscosity from the cells (the explicit step at
// either order, the semi-implicit step), with a shore that wets and dries, against the same runs
// made to write the face array from the start: the same state after six steps, bit for bit. The
// runs that form it from the cells never write the face array at all (all +0, untouched), though
// the wetting and drying closes faces to it.
TEST(FaceViscosityFromCells, WholeRunsSameBitsAsTheFaceArray) {
  for (const char* scheme : {"EXPLICIT\nEXPLICIT_ORDER 1", "EXPLICIT\nEXPLICIT_ORDER 2", "SEMI_IMPLICIT"}) {
    SCOPED_TRACE(scheme);
    auto run = [&](bool face_array) -> std::vector<std::uint32_t> {
      BasinRun b(24, 8, 40.0, [](int i, int) { return 2.6 - 0.15 * i; },
                 std::string("SOLUTION_SCHEME ") + scheme + "\nHYDRO_TIMESTEP 2\nDURATION_RUN 100\n");
      FlowVars& f = flow;
      EXPECT_TRUE(f.work.visk_from_cells);
      if (face_array) {
        f.settings.difk_copy = true;  // as where a transport step reads the face array
        flow_eddy_viscosity();
        EXPECT_FALSE(f.work.visk_from_cells);
      }
      b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
                  [](double x, double) { return 0.2 * std::sin(x / 70.0); });
      b.step(6);
      int dry = 0;
      for (int i = 1; i <= grid.ncells; ++i) dry += f.state.iwet(i) == 0;
      EXPECT_GT(dry, 0);
      EXPECT_LT(dry, grid.ncells / 2);
      if (!face_array) {
        EXPECT_TRUE(f.work.visk_from_cells);
        EXPECT_EQ(std::count_if(f.work.visk.begin(), f.work.visk.end(),
                                [](real x) { return std::bit_cast<std::uint32_t>(x) != 0u; }),
                  0);
      }
      return state_bits();
    };
    const std::vector<std::uint32_t> from_cells = run(false);
    EXPECT_EQ(from_cells, run(true));
  }
}

// The explicit step forms only the face depths its run reads: none in a closed basin without
// wall friction, at first order those of the boundary cell strings where a river and a fixed
// level are their only readers (which read them at those faces alone), at second order then all.
// Each run against the same run forming every face's depth in the face loop: the same state after
// five steps, bit for bit, and the same depths on the string faces.
struct DepthCase {
  const char* name;
  bool strings;
  FlowVars::Work::Depths plan;
  int order = 1;
};
class FaceDepthsKept : public ::testing::TestWithParam<DepthCase> {};

TEST_P(FaceDepthsKept, SameStateAsFormingEveryFaceDepth) {
  const DepthCase c = GetParam();
  constexpr int ni = 20, nj = 6;
  tavtest::TempDir dir;
  std::string cards = "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(c.order) +
                      "\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\nDURATION_RAMP 0 hrs\n"
                      "USE_WALL_FRICTION_TERMS OFF\nMANNINGS_N_CONSTANT 0.025\n";
  if (c.strings) {
    // A river into the west column and a fixed level on the east column.
    auto column = [&](int i) {
      std::string s = std::to_string(nj) + "\n";
      for (int j = 0; j < nj; ++j) s += std::to_string(j * ni + i) + " ";
      return s + "\n";
    };
    const std::string bid = dir.write("edges.bid", "2\n" + column(1) + column(ni));
    cards += "BOUNDARY_BEGIN\nCELLSTRING " + bid + " 1\nFLUX_BEGIN\nFLUX_VALUE 30 m^3/s/boundary\nEND\n"
             "BOUNDARY_END\nBOUNDARY_BEGIN\nCELLSTRING " + bid + " 2\nWSE_BEGIN\nWSE_CONSTANT 0.1\nEND\n"
             "BOUNDARY_END\n";
  }
  using Depths = FlowVars::Work::Depths;
  auto run = [&](bool every) {
    BasinRun b(ni, nj, 50.0, [](int i, int j) { return 3.0 - 0.1 * i + 0.2 * std::sin(1.3 * j); }, cards);
    FlowVars& f = flow;
    EXPECT_EQ(f.work.hk_faces, c.plan);
    EXPECT_EQ(f.work.hk.allocated(), c.plan != Depths::kNone);
    if (every) {
      f.work.hk_faces = Depths::kAll;
      if (!f.work.hk.allocated()) f.work.hk.resize(grid.nmaxfaces, grid.ncellsD);
    }
    b.set_state([](double x, double y) { return 0.2 * std::cos(x / 150.0) + 0.05 * std::sin(y / 40.0); },
                [](double x, double) { return 0.3 * std::sin(x / 170.0); });
    b.step(5);
    std::vector<std::uint32_t> bits = state_bits();
    int string_faces = 0;
    for (int s = 1; s <= bnd.nstr; ++s) {
      const BndCellStringRec& r = bnd.cellstring(s);
      for (int j = 1; j <= r.ncells; ++j, ++string_faces)
        bits.push_back(std::bit_cast<std::uint32_t>(f.work.hk(r.faces(j), r.cells(j))));
    }
    EXPECT_EQ(string_faces > 0, c.strings);
    return bits;
  };
  const std::vector<std::uint32_t> kept = run(false);
  EXPECT_EQ(kept, run(true));
}

INSTANTIATE_TEST_SUITE_P(Runs, FaceDepthsKept,
                         ::testing::Values(DepthCase{"ClosedBasin", false, FlowVars::Work::Depths::kNone},
                                           DepthCase{"RiverAndLevel", true, FlowVars::Work::Depths::kStrings},
                                           DepthCase{"ClosedBasinOrder2", false, FlowVars::Work::Depths::kNone, 2},
                                           DepthCase{"RiverAndLevelOrder2", true, FlowVars::Work::Depths::kAll, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The face loops' sums of each cell's volume fluxes and their outflow test (first order, and
// each stage of second order), on basins that dry toward a shore (equal cells with runs by stride
// and a telescoping grid), against the outflow limit and the update's own sums: at each step, the
// loop finds no cell giving too much water exactly where the limit then changes no flux, and its
// sums are the fluxes added face 1 first from zero; and steps that read the sums leave the same
// state as steps that limit and sum the fluxes, bit for bit.
TEST(VolumeSumsInLoop, SameAsTheOutflowLimitAndTheFluxSums) {
  tavtest::TempDir dir;
  for (const int order : {1, 2}) {
    int within = 0, limited = 0;
    for (const bool telescoping : {false, true}) {
      SCOPED_TRACE((telescoping ? "telescoping, order " : "equal cells, order ") + std::to_string(order));
      const std::string cards = "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER " + std::to_string(order) +
                                "\nHYDRO_TIMESTEP 2\nDURATION_RUN 100\n";
      std::vector<std::uint32_t> with_sums;
      for (const bool sums : {true, false}) {
        const auto basin = moving_basin(telescoping, dir, 40, 0.12, cards, 0.1);
        FlowVars& f = flow;
        ASSERT_GT(f.work.fluxsum.size(), 0);
        if (!sums) f.work.fluxsum.clear();
        std::vector<std::uint32_t> states;
        for (int step = 0; step < 6; ++step) {
          basin->step();
          const std::vector<std::uint32_t> b = state_bits();
          states.insert(states.end(), b.begin(), b.end());
          if (!sums) continue;
          // The loop on this state, then the limit on a copy of its fluxes; every other step with
          // every seventh cell holding a thousandth of its water at the start, so that the limit
          // has cells to limit.
          Array1<real> hold = f.state.h1;
          if (step % 2 == 1)
            for (int i = 7; i <= grid.ncells; i += 7) hold(i) *= 1e-3f;
          FaceFluxIn in = faceflux_inputs();
          in.hold = hold;
          const bool ok = order == 1 ? faceflux_1st(riemann_hll, in, faceflux_outputs())
                                     : faceflux_2nd(riemann_hll, in, faceflux_outputs());
          Array2<real> q = f.state.flux;
          wd_limit_outflow(grid.ncells, grid.ncface, grid.cell2cell, grid.geom_kback, grid.areap, hold, hold, {},
                           run.dtime, q);
          bool same = true;
          for (int i = 1; i <= grid.ncells; ++i)
            for (int k = 1; k <= grid.ncface(i); ++k)
              same = same && std::bit_cast<std::uint32_t>(q(k, i)) == std::bit_cast<std::uint32_t>(f.state.flux(k, i));
          EXPECT_EQ(ok, same) << "step " << step;
          (ok ? within : limited) += 1;
          for (int i = 1; ok && i <= grid.ncells; ++i) {
            real s = 0.0f;
            for (int k = 1; k <= grid.ncface(i); ++k) s += f.state.flux(k, i);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(f.work.fluxsum(i))) << "cell " << i;
          }
        }
        if (sums) with_sums = states;
        else EXPECT_TRUE(with_sums == states);
      }
    }
    EXPECT_GT(within, 0) << "order " << order;
    EXPECT_GT(limited, 0) << "order " << order;
  }
}

// The second-order loop forming the gradients (and the surface-slope term) as it goes, a window
// ahead of its faces, against the same loop reading gradients formed over all cells before it:
// the same face fluxes, sums and outflow test, and the same gradients and slope term left
// behind, bit for bit, on a basin of equal cells that dries toward a shore (the window much
// shorter than the grid; the walk taken in short stretches, so that runs of gradient stencils
// split where the loop stops asking, and the cells outside them through their tables). The
// arrays the walk writes are NaN beforehand, so a face read before its cells' gradients are
// formed would show.
TEST(GradientsAheadOfTheLoop, SameBitsAsGradientsFormedFirst) {
  tavtest::TempDir dir;
  {
    const auto basin = moving_basin(false, dir, 70, 0.12, "SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\n"
                                    "HYDRO_TIMESTEP 2\nDURATION_RUN 100\n", 0.1);
    FlowVars& f = flow;
    ASSERT_GT(f.work.fluxsum.size(), 0);
    ASSERT_LT(3 * (f.work.momflux_win_x.size(2) - 1), grid.ncells);
    ASSERT_GT(f.work.grad_runs.size(), 0);
    const real g = f.settings.grav;
    const GradField fields[] = {{f.state.u, f.work.dux, f.work.duy},
                                {f.state.v, f.work.dvx, f.work.dvy},
                                {f.state.eta, f.work.detax, f.work.detay, false, g, f.work.dpx, f.work.dpy},
                                {f.state.h, f.work.dhx, f.work.dhy}};
    Array1<real>* const walked[] = {&f.work.dux, &f.work.duy, &f.work.dvx,   &f.work.dvy, &f.work.detax,
                                    &f.work.detay, &f.work.dhx, &f.work.dhy, &f.work.dpx, &f.work.dpy};
    auto bits = [&](bool within) {
      std::vector<std::uint32_t> b{within};
      for (const Array1<real>* a : walked)
        for (int i = 1; i <= grid.ncells; ++i) b.push_back(std::bit_cast<std::uint32_t>((*a)(i)));
      for (const View1<real> a : {View1<real>(f.work.fluxsum), View1<real>(f.work.momsum_x), View1<real>(f.work.momsum_y)})
        for (int i = 1; i <= grid.ncells; ++i) b.push_back(std::bit_cast<std::uint32_t>(a(i)));
      for (const real x : f.state.flux) b.push_back(std::bit_cast<std::uint32_t>(x));
      return b;
    };
    // Every other state with a few cells holding a thousandth of their water, so that the test
    // of the outflow limit fails too.
    for (const bool drained : {false, true}) {
      SCOPED_TRACE(drained ? "drained cells" : "as stepped");
      Array1<real> hold = f.state.h1;
      if (drained)
        for (int i = 7; i <= grid.ncells; i += 7) hold(i) *= 1e-3f;
      FaceFluxIn in = faceflux_inputs();
      in.hold = hold;
      grad_runs_eval_fields(der.opts2, f.work.grad_runs, 0, fields, 4);
      f.state.flux.fill(7.0f);
      const std::vector<std::uint32_t> first = bits(faceflux_2nd(riemann_hll, in, faceflux_outputs()));
      for (Array1<real>* a : walked) a->fill(std::numeric_limits<real>::quiet_NaN());
      f.state.flux.fill(7.0f);
      GradWalk walk(der.opts2, f.work.grad_runs, fields, 4, grid.ncells, 7);
      in.grad_walk = &walk;
      const std::vector<std::uint32_t> ahead = bits(faceflux_2nd(riemann_hll, in, faceflux_outputs()));
      EXPECT_EQ(walk.next(), grid.ncells + 1);
      EXPECT_TRUE(first == ahead);
      EXPECT_EQ(first[0], drained ? 0u : 1u);
    }
  }
}

// Whole second-order steps (with the eddy viscosity and the surface-slope term that read the
// gradients after the loop) on the drying basin, and with a limiter, where the gradients are
// formed over all cells first: the same states and gradients as the steps that form them first
// throughout, bit for bit.
TEST(GradientsAheadOfTheLoop, StepsSameBitsAsGradientsFormedFirst) {
  tavtest::TempDir dir;
  for (const char* extra : {"", "SLOPE_LIMITER MINMOD\n"}) {
    SCOPED_TRACE(extra);
    std::vector<std::uint32_t> runs[2];
    for (const bool ahead : {true, false}) {
      const auto basin = moving_basin(false, dir, 70, 0.12, std::string("SOLUTION_SCHEME EXPLICIT\nEXPLICIT_ORDER 2\n"
                                      "HYDRO_TIMESTEP 2\nDURATION_RUN 100\n") + extra, 0.1);
      flow.work.grads_ahead = ahead;
      std::vector<std::uint32_t>& b = runs[ahead];
      for (int step = 0; step < 5; ++step) {
        basin->step();
        const std::vector<std::uint32_t> s = state_bits();
        b.insert(b.end(), s.begin(), s.end());
        for (const Array1<real>* a : {&flow.work.dux, &flow.work.dvy, &flow.work.detax, &flow.work.dhy, &flow.work.dpx,
                                      &flow.work.dpy, &flow.work.vis})
          for (int i = 1; i <= grid.ncells; ++i) b.push_back(std::bit_cast<std::uint32_t>((*a)(i)));
      }
    }
    EXPECT_TRUE(runs[0] == runs[1]);
  }
}

namespace {

// The face runs of a Cartesian grid reconstruct a face across x with the x gradients only (its
// centre lies straight along x from both cells' centres, its viscous points at the centres) and
// one across y with the y gradients, and HLL leaves out the normal's zero component. Against the
// plain reconstruction of the per-face walk, on a wet basin of equal cells with gradients that
// vary in both directions: the same values (==), NaN where the plain walk gives NaN. The cases
// hold the corner where the bits may differ: a velocity of -0 whose x gradient is -0 and y
// gradient positive reconstructs to -0 across x where the plain sum, adding y gradient x 0 = +0,
// gives +0. A cell whose velocity is NaN makes its faces NaN on both walks.
class AxisFaces : public ::testing::TestWithParam<const char*> {};

TEST_P(AxisFaces, SameValuesAsThePlainReconstruction) {
  const char* solver = GetParam();
  struct Case {
    const char* name;
    bool negative_zero, nan;
  };
  for (const Case c : {Case{"moving", false, false}, Case{"-0 velocities", true, false}, Case{"a NaN cell", false, true}}) {
    SCOPED_TRACE(c.name);
    BasinRun b(30, 12, 40.0, [](int i, int j) { return 8.0 - 0.15 * i + 0.1 * std::sin(1.3 * j); },
               std::string("SOLUTION_SCHEME EXPLICIT\nRIEMANN_SOLVER ") + solver +
                   "\nEXPLICIT_ORDER 2\nHYDRO_TIMESTEP 1\nDURATION_RUN 100\n");
    b.set_state([](double x, double y) { return 0.3 * std::cos(x / 90.0) + 0.05 * std::sin(y / 30.0); },
                [](double x, double y) { return 0.2 * std::sin(x / 70.0) + 0.1 * std::cos(y / 50.0); });
    b.step(2);
    ASSERT_TRUE(faceflux_inputs().equal_geom);
    ASSERT_GT(flow.work.face_runs.size(), 0);
    // Every face position of the grid lies across x or across y, exactly: the fast path is taken.
    for (int k = 1; k <= grid.nmaxfaces; ++k) {
      SCOPED_TRACE("face " + std::to_string(k));
      EXPECT_EQ(grid.rpx(k, 1), 0.0f);
      EXPECT_EQ(grid.rpy(k, 1), 0.0f);
      const bool across_x = grid.fny(k, 1) == 0.0f;
      EXPECT_EQ(std::fabs(across_x ? grid.fnx(k, 1) : grid.fny(k, 1)), 1.0f);
      EXPECT_EQ(across_x ? grid.ry(k, 1) : grid.rx(k, 1), 0.0f);
      EXPECT_NE(across_x ? grid.rx(k, 1) : grid.ry(k, 1), 0.0f);
    }
    FlowVars& f = flow;
    if (c.negative_zero) {
      // Every third cell still, its velocity -0 with an x gradient of -0 and a y gradient that
      // is not: the plain sum turns its faces across x to +0.
      for (int i = 1; i <= grid.ncells; i += 3) {
        f.state.u(i) = -0.0f;
        f.work.dux(i) = -0.0f;
        f.work.duy(i) = 0.01f;
      }
    }
    if (c.nan) f.state.u(grid.ncells / 2) = std::numeric_limits<real>::quiet_NaN();
    auto run = [&](bool equal) {
      FaceFluxIn in = faceflux_inputs();
      in.equal_geom = equal;
      if (!equal) in.runs = {};
      flow.state.flux.fill(7.0f);
      flow.work.hk.fill(7.0f);
      run_loop(LoopCase{solver, 2}, in);
      std::vector<real> v;
      const FaceFluxOut o = whole_outputs();
      for (const View2<real>* a : {&o.flux, &o.mfx, &o.mfy, &o.hk})
        for (int i = a->lbound(2); i <= a->ubound(2); ++i)
          for (int k = a->lbound(1); k <= a->ubound(1); ++k) v.push_back((*a)(k, i));
      return v;
    };
    const std::vector<real> fast = run(true), plain = run(false);
    ASSERT_EQ(fast.size(), plain.size());
    int nans = 0, nonzero = 0;
    for (std::size_t n = 0; n < fast.size(); ++n) {
      if (std::isnan(plain[n])) {
        ASSERT_TRUE(std::isnan(fast[n])) << "entry " << n;
        ++nans;
        continue;
      }
      ASSERT_EQ(fast[n], plain[n]) << "entry " << n;
      nonzero += fast[n] != 0.0f;
    }
    EXPECT_GT(nonzero, static_cast<int>(fast.size()) / 4);
    EXPECT_EQ(nans > 0, c.nan);
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, AxisFaces, ::testing::Values("HLL", "ROE", "HLLC"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
