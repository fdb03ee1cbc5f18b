// Spatial-derivative cards, the set-up of both stencil sets and their update after wetting and
// drying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "numerics/der_test_grids.hpp"
#include "common/listread.hpp"

using namespace tav;
using dertest::DerTest;

namespace {

class DerCards : public DerTest {
 protected:
  // Offers each line of the text to the card reader as the card loop does; the found flags.
  std::vector<bool> offer(const std::string& text) {
    cf.open_text(text, "case.tacards");
    std::vector<bool> found;
    std::string line;
    while (cf.read_line(line)) {
      ListReader r(line);
      std::string card;
      r.text(card, 37);
      bool f = false;
      der_cards(cf, card, f);
      found.push_back(f);
    }
    return found;
  }
  CardFile cf;
};

}  // namespace

TEST_F(DerCards, DefaultsAndNames) {
  der.scheme = 5;
  der.idpow = 0;
  der.limiter = 3;
  der_default();
  EXPECT_EQ(der.scheme, kDerCbggcr);
  EXPECT_EQ(der.idpow, 1);
  EXPECT_EQ(der.limiter, kLimNone);
  EXPECT_EQ(der_scheme_name(kDerCbgg), "CBGG");
  EXPECT_EQ(der_scheme_name(kDerCbwlsfs), "CBWLSFS");
  EXPECT_EQ(der_scheme_name(9), "");
  EXPECT_EQ(der_limiter_name(kLimVanAlbada), "VAN_ALBADA");
  EXPECT_EQ(der_limiter_name(-1), "");
}

TEST_F(DerCards, SchemeNamesShortAndLong) {
  struct Case {
    const char* line;
    int scheme;
  };
  const Case cases[] = {
      {"SPATIAL_DERIVATIVES CBWLSFS", kDerCbwlsfs},
      {"SPATIAL_DERIVATIVE_METHOD CELL-BASED_WEIGHTED-LEAST-SQUARES", kDerCbwlsfs},
      {"SPATIAL_DERIVATIVE_SCHEME CBGG", kDerCbgg},
      {"SPATIAL_DERIVATIVE CELL-BASED_GREEN-GAUSS", kDerCbgg},
      {"SPATIAL_DERIVATIVE CELL_BASED_GREEN_GAUSS  ! comment", kDerCbgg},
      {"SPATIAL_DERIVATIVE_SCHEME CBGGCR", kDerCbggcr},
      {"SPATIAL_DERIVATIVE_SCHEME CELL-BASED_GREEN-GAUSS_CELL-RECON", kDerCbggcr},
      {"SPATIAL_DERIVATIVE_SCHEME CBFD", kDerCbfd},
      {"SPATIAL_DERIVATIVE_SCHEME CELL-BASED_FINITE-DIFFERENCE", kDerCbfd},
  };
  for (const Case& c : cases) {
    der.scheme = kDerHybrid;
    EXPECT_EQ(offer(c.line), std::vector<bool>{true}) << c.line;
    EXPECT_EQ(der.scheme, c.scheme) << c.line;
  }
}

TEST_F(DerCards, InvalidSchemeIsFatalOnConsoleAndLog) {
  struct Case {
    const char* line;
    const char* value;
  };
  // Names are compared exactly: lower case does not match.
  const Case cases[] = {{"SPATIAL_DERIVATIVE_SCHEME cbgg", "cbgg"},
                        {"SPATIAL_DERIVATIVES GREEN-GAUSS", "GREEN-GAUSS"},
                        {"SPATIAL_DERIVATIVES", "(none)"}};
  for (const Case& c : cases) {
    std::string text = fatal_text([&] { offer(c.line); });
    EXPECT_NE(text.find("ERROR: Invalid spatial derivative method or scheme"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Value: ") + c.value), std::string::npos) << text;
    EXPECT_NE(text.find("Line 1 of case.tacards"), std::string::npos) << text;
    EXPECT_NE(log().find("Invalid spatial derivative method or scheme"), std::string::npos);
  }
}

// Schemes with a name but no stencils would run with every gradient zero: refused at the card.
TEST_F(DerCards, SchemesWithoutStencilsAreRefused) {
  for (const char* value : {"CBGGFR", "CELL-BASED_GREEN-GAUSS_FACE-RECON", "CBGGLR", "CELL-BASED_GREEN-GAUSS_LINEAR",
                            "NBGG", "NODE-BASED_GREEN-GAUSS", "CBWLSNS", "EXTENDED_CELL-BASED_LEAST-SQUARES"}) {
    der.scheme = kDerCbgg;
    std::string text = fatal_text([&] { offer(std::string("SPATIAL_DERIVATIVE_SCHEME ") + value); });
    EXPECT_NE(text.find(std::string("ERROR: Spatial derivative scheme not available: ") + value), std::string::npos)
        << text;
    EXPECT_NE(text.find("CBGG, CBGGCR, CBWLSFS, CBFD"), std::string::npos) << text;
    EXPECT_EQ(der.scheme, kDerCbgg);
  }
}

TEST_F(DerCards, InverseDistancePowerIsClamped) {
  struct Case {
    const char* value;
    int power;
  };
  const Case cases[] = {{"7", 2}, {"-3", 0}, {"0", 0}, {"1", 1}, {"2", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(offer(std::string("INVERSE_DISTANCE_POWER ") + c.value), std::vector<bool>{true});
    EXPECT_EQ(der.idpow, c.power) << c.value;
  }
}

TEST_F(DerCards, InverseDistancePowerMustBeAnInteger) {
  std::string text = fatal_text([&] { offer("INVERSE_DISTANCE_POWER two"); });
  EXPECT_NE(text.find("Invalid Card Specification"), std::string::npos) << text;
  EXPECT_NE(text.find("not an integer: two"), std::string::npos) << text;
  text = fatal_text([&] { offer("INVERSE_DISTANCE_POWER"); });
  EXPECT_NE(text.find("Missing Card Value"), std::string::npos) << text;
}

TEST_F(DerCards, SlopeLimiterNames) {
  for (int code = 0; code <= 8; ++code) {
    der.limiter = -1;
    EXPECT_EQ(offer("SLOPE_LIMITER " + std::string(der_limiter_names[static_cast<std::size_t>(code)])),
              std::vector<bool>{true});
    EXPECT_EQ(der.limiter, code);
  }
}

TEST_F(DerCards, UnknownSlopeLimiterKeepsTheLimiterWithAWarning) {
  der.limiter = kLimVanLeer;
  EXPECT_EQ(offer("SLOPE_LIMITER SUPERBEE"), std::vector<bool>{true});
  EXPECT_EQ(der.limiter, kLimVanLeer);
  std::string text = con.text();
  EXPECT_NE(text.find("WARNING: Invalid value for card: SLOPE_LIMITER"), std::string::npos) << text;
  EXPECT_NE(text.find("Value: SUPERBEE"), std::string::npos) << text;
  EXPECT_NE(text.find("Slope limiter stays VAN_LEER"), std::string::npos) << text;
}

TEST_F(DerCards, OtherCardsAreNotTaken) {
  EXPECT_EQ(offer("SKEWNESS_CORRECTION ON\nSPATIAL_DERIVATIVE_SCHEMES CBGG\nSLOPE_LIMITER MINMOD"),
            (std::vector<bool>{false, false, true}));
  EXPECT_EQ(der.scheme, kDerCbggcr);
}

// ---------------------------------------------------------------------------------------------

using DerSetup = DerTest;

TEST_F(DerSetup, CellReconstructionNeedsJunctionsOrPolygonsAndSkewnessCorrection) {
  struct Case {
    const char* grid;
    bool skew;
    int scheme;
  };
  const Case cases[] = {{"cartesian", true, kDerCbgg},   {"telescoping", true, kDerCbggcr},
                        {"telescoping", false, kDerCbgg}, {"unstructured", true, kDerCbggcr},
                        {"unstructured", false, kDerCbgg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + (c.skew ? " skew on" : " skew off"));
    reset_grid();
    reset_modules();
    if (std::string(c.grid) == "cartesian")
      cart(3, 3, 10, 10);
    else if (std::string(c.grid) == "telescoping")
      tel(dertest::junction_cells());
    else
      pinwheel();
    flow.settings.skew_corr = c.skew;
    der_init(flow.state.iwet, flow.state.iwet1, flow.settings.skew_corr);  // with the default scheme
    EXPECT_EQ(der.scheme, c.scheme);
    EXPECT_EQ(der.opts.scheme, c.scheme);
    EXPECT_EQ(der.opts2.scheme, c.scheme);
    EXPECT_EQ(der.opts.wetdry, 0);
    EXPECT_EQ(der.opts2.wetdry, 1);
    EXPECT_EQ(der.opts2.ndim, grid.ncellsD);
    EXPECT_EQ(der.opts.nsten_cr, c.scheme == kDerCbggcr ? grid.nmaxfaces + 1 : 0);
  }
}

TEST_F(DerSetup, StencilTableSizeFollowsTheGridKind) {
  cart(3, 3, 10, 10);
  init(kDerCbgg);
  EXPECT_EQ(der.opts.nsten, 3);  // the cell and its two neighbours along one axis
  reset_grid();
  tel(dertest::junction_cells());
  init(kDerCbgg);
  EXPECT_EQ(der.opts.nsten, 7);  // the cell and up to six faces
  reset_grid();
  pinwheel();
  init(kDerCbwlsfs);
  EXPECT_GE(der.opts.nsten, grid.nmaxfaces + 1);
}

TEST_F(DerSetup, BothSetsBuiltOnEveryGridKindAndGhostsStayEmpty) {
  struct Case {
    const char* grid;
    int scheme;
  };
  const Case cases[] = {{"cartesian", kDerCbgg},      {"cartesian", kDerCbfd},        {"cartesian", kDerCbwlsfs},
                        {"telescoping", kDerCbggcr},  {"telescoping", kDerCbwlsfs},   {"unstructured", kDerCbggcr},
                        {"unstructured", kDerCbwlsfs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::string(der_scheme_name(c.scheme)));
    reset_grid();
    reset_modules();
    if (std::string(c.grid) == "cartesian")
      cart(4, 3, 10, 10);
    else if (std::string(c.grid) == "telescoping")
      tel(dertest::junction_cells());
    else
      pinwheel();
    init(c.scheme);
    for (const DerCoefRec* r : {&der.opts, &der.opts2}) {
      for (int i = 1; i <= grid.ncells; ++i) {
        EXPECT_GT(r->x_count(i), 0) << i;
        EXPECT_GT(r->y_count(i), 0) << i;
      }
      for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) {
        EXPECT_EQ(r->x_count(i), 0) << i;
        EXPECT_EQ(r->y_count(i), 0) << i;
        if (c.scheme == kDerCbggcr) {
          EXPECT_EQ(r->ncrx(i), 0) << i;
          EXPECT_EQ(r->ncry(i), 0) << i;
        }
      }
    }
    // Set-up leaves the list of all active cells until the first change of a wet flag.
    EXPECT_EQ(der.nlist, 0);
  }
}

TEST_F(DerSetup, SpacingRatiosOnlyWithALimiter) {
  cart_widths({3, 1, 1, 2}, {4, 2, 2});
  init(kDerCbgg);
  EXPECT_FALSE(der.rgx.allocated());
  init(kDerCbgg, kLimMinmod);
  ASSERT_TRUE(der.rgx.allocated());
  // Cell 2 of the bottom row: centres at 1.5, 3.5, 4.5 -> (3.5 - 1.5) / (4.5 - 3.5) = 2.
  EXPECT_FLOAT_EQ(der.rgx(2), 2.0f);
  // Cell 3: (4.5 - 3.5) / (6 - 4.5).
  EXPECT_FLOAT_EQ(der.rgx(3), 1.0f / 1.5f);
  // Row centres 2, 5, 7: the middle row (cell 6) has (5 - 2) / (7 - 5).
  EXPECT_FLOAT_EQ(der.rgy(6), 1.5f);
  // The bottom row's south neighbour is a ghost one row height below: (2 - (-2)) / (5 - 2).
  EXPECT_FLOAT_EQ(der.rgy(2), 4.0f / 3.0f);
  for (int i = grid.ncells + 1; i <= grid.ncellsD; ++i) EXPECT_EQ(der.rgx(i), 1.0f);
}

TEST_F(DerSetup, SpacingRatiosOfJointCellsUseTheLastFaceOfEachSide) {
  tel(dertest::junction_cells());
  init(kDerCbgg, kLimMinmod);
  ASSERT_TRUE(der.rgx.allocated());
  // Cell 1 at x = 0: west neighbour cell 4 at -20, last east face towards cell 3 at 15.
  EXPECT_FLOAT_EQ(der.rgx(1), 20.0f / 15.0f);
  EXPECT_FLOAT_EQ(der.rgy(1), 1.0f);  // ghosts 20 m north and south
}

// ---------------------------------------------------------------------------------------------

using DerWetDry = DerTest;

TEST_F(DerWetDry, UpdateRebuildsOnlyChangedCellsAndTheirNeighbours) {
  // Both storage forms of the stencils: compact (patterns shared by the cells) and full tables.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full tables" : "compact");
    reset_grid();
    reset_modules();
    // 4 x 4 cells of 10 m, numbered row by row from the south-west.
    cart(4, 4, 10, 10);
    init(kDerCbgg);
    ASSERT_TRUE(der.opts2.compact);
    if (full) der_rec_expand(der.opts2);
    ASSERT_EQ(der.opts2.compact, !full);
    const int c = 6, n = 10, e = 7, s = 2, w = 5;
    const double h = 1.0 / 20.0;
    // A marker on a cell's stored stencil that no rebuild would leave: a foreign weight in the
    // full tables, the pattern of the interior cell c on a corner cell in the compact form.
    const int other = der.opts2.compact ? der.opts2.pat(c) : 0;
    auto mark = [&](int i, real v) {
      if (der.opts2.compact) der.opts2.pat(i) = other;
      else der.opts2.wcx(1, i) = v;
    };
    auto marked = [&](int i, real v) {
      return der.opts2.compact ? der.opts2.pat(i) == other : der.opts2.wcx(1, i) == v;
    };

    // A step without changes recomputes nothing: a marker on cell 1 survives.
    mark(1, 99.0f);
    der_update_wetdry(flow.state.iwet, flow.state.iwet1);
    EXPECT_EQ(der.nlist, 0);
    EXPECT_TRUE(marked(1, 99.0f));
    mark(16, 77.0f);

    // Cell 6 dries: it and its four face neighbours are rebuilt, in increasing order.
    flow.state.iwet(c) = 0;
    der_update_wetdry(flow.state.iwet, flow.state.iwet1);
    ASSERT_EQ(der.nlist, 5);
    EXPECT_EQ((std::vector<int>{der.list(1), der.list(2), der.list(3), der.list(4), der.list(5)}),
              (std::vector<int>{s, w, c, e, n}));
    EXPECT_EQ(der.opts2.x_count(c), 0);
    EXPECT_EQ(der.opts2.y_count(c), 0);
    // East neighbour: the face towards the dry cell carries the cell's own value.
    dertest::expect_stencil(stencil_x(der.opts2, e), {{e, -h}, {8, h}});
    // North neighbour: the same in y.
    dertest::expect_stencil(stencil_y(der.opts2, n), {{n, -h}, {14, h}});
    // Cells further away and the every-cell-wet set are untouched.
    EXPECT_TRUE(marked(1, 99.0f));
    EXPECT_TRUE(marked(16, 77.0f));
    dertest::expect_stencil(stencil_x(der.opts, c), {{e, h}, {w, -h}});

    // The next level: nothing changed since, nothing recomputed; then the cell wets again.
    flow.state.iwet1 = flow.state.iwet;
    der_update_wetdry(flow.state.iwet, flow.state.iwet1);
    EXPECT_EQ(der.nlist, 0);
    flow.state.iwet(c) = 1;
    der_update_wetdry(flow.state.iwet, flow.state.iwet1);
    EXPECT_EQ(der.nlist, 5);
    dertest::expect_stencil(stencil_x(der.opts2, c), {{e, h}, {w, -h}});
    dertest::expect_stencil(stencil_x(der.opts2, e), {{8, h}, {c, -h}});
    EXPECT_EQ(der.opts2.compact, !full);
  }
}

TEST_F(DerWetDry, BoundaryCellDryingSkipsGhostNeighboursInTheList) {
  cart(3, 3, 10, 10);
  init(kDerCbwlsfs);
  flow.state.iwet(1) = 0;  // south-west corner: two active neighbours, two ghosts
  der_update_wetdry(flow.state.iwet, flow.state.iwet1);
  ASSERT_EQ(der.nlist, 3);
  EXPECT_EQ((std::vector<int>{der.list(1), der.list(2), der.list(3)}), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(der.opts2.x_count(1), 0);
  EXPECT_GT(der.opts.x_count(1), 0);
}

TEST_F(DerWetDry, LeastSquaresRebuildReachesCellsSharingOnlyANode) {
  // Four triangles about the centre of a square: the south (1) and north (3) triangles share
  // only the centre node, and so do east (2) and west (4); each is in the other's extended
  // stencil.
  pinwheel();
  grid.nmaxcell2 = 1;
  grid.geom_nsten.resize(grid.ncellsD);
  grid.geom_isten.resize(1, grid.ncellsD);
  const int across[] = {0, 3, 4, 1, 2};
  for (int i = 1; i <= 4; ++i) {
    grid.geom_nsten(i) = 1;
    grid.geom_isten(1, i) = across[i];
  }
  init(kDerCbwlsfs);
  auto names = [](const std::vector<std::pair<int, real>>& s, int c) {
    for (const auto& e : s)
      if (e.first == c) return true;
    return false;
  };
  ASSERT_TRUE(names(stencil_x(der.opts2, 1), 3) || names(stencil_y(der.opts2, 1), 3));

  // The north triangle dries: its face neighbours and the south triangle are rebuilt.
  flow.state.iwet(3) = 0;
  der_update_wetdry(flow.state.iwet, flow.state.iwet1);
  ASSERT_EQ(der.nlist, 4);
  EXPECT_EQ((std::vector<int>{der.list(1), der.list(2), der.list(3), der.list(4)}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(names(stencil_x(der.opts2, 1), 3));
  EXPECT_FALSE(names(stencil_y(der.opts2, 1), 3));
  // A linear field is fitted exactly from the wet cells alone, whatever the dry cell holds; the
  // every-cell-wet set still reads it.
  Array1<real> f = field([](double x, double y) { return 2 * x + 3 * y; });
  f(3) = 1000.0f;
  real gx = 0, gy = 0;
  der_grad_cell_scalar(der.opts2, 1, f, gx, gy);
  EXPECT_NEAR(gx, 2.0, 1e-4);
  EXPECT_NEAR(gy, 3.0, 1e-4);
  der_grad_cell_scalar(der.opts, 1, f, gx, gy);
  EXPECT_GT(std::fabs(gy - 3.0f), 1.0f);

  // It wets again: the south triangle reads it once more, as after a fresh build.
  flow.state.iwet1 = flow.state.iwet;
  flow.state.iwet(3) = 1;
  der_update_wetdry(flow.state.iwet, flow.state.iwet1);
  EXPECT_EQ(der.nlist, 4);
  EXPECT_TRUE(names(stencil_x(der.opts2, 1), 3) || names(stencil_y(der.opts2, 1), 3));
}
