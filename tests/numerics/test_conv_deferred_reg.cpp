// Deferred corrections on regular grids: three cells worked by hand, the far-upwind rules at
// ghost and dry cells, and conservation of the total source for random fields.
#include <gtest/gtest.h>

#include <string>

#include "numerics/conv_deferred.hpp"
#include "numerics/conv_test_grids.hpp"

using namespace tav;
using convtest::ConvTest;

namespace {

enum class Routine { kHlpaScal, kHlpaVec, kNvdScal, kNvdVec };
const char* name(Routine r) {
  switch (r) {
    case Routine::kHlpaScal: return "conv_hlpa_scal_reg";
    case Routine::kHlpaVec: return "conv_hlpa_vec_reg";
    case Routine::kNvdScal: return "conv_nvd_scal_reg";
    default: return "conv_nvd_vec_reg";
  }
}

class ConvReg : public ConvTest {
 protected:
  // Applies a routine (with GAMMA for the normalised-variable ones) to phi (and to v for the
  // velocity forms) starting from zero sources.
  void apply(Routine r, const Array1<real>& phi, const Array1<real>& v) {
    su = zeros();
    sv = zeros();
    const ConvFlow fl = flow_view();
    switch (r) {
      case Routine::kHlpaScal: conv_hlpa_scal_reg(fl, phi, su); break;
      case Routine::kHlpaVec: conv_hlpa_vec_reg(fl, phi, v, su, sv); break;
      case Routine::kNvdScal: conv_nvd_scal_reg(fl, nvd_gamma, phi, su); break;
      case Routine::kNvdVec: conv_nvd_vec_reg(fl, nvd_gamma, phi, v, su, sv); break;
    }
  }
  // Field from values of the active cells; ghosts 0.
  static Array1<real> values(std::initializer_list<real> v) {
    Array1<real> a(grid.ncellsD);
    int i = 0;
    for (real x : v) a(++i) = x;
    return a;
  }
  Array1<real> su, sv;
};

const Routine kAll[] = {Routine::kHlpaScal, Routine::kHlpaVec, Routine::kNvdScal, Routine::kNvdVec};

}  // namespace

TEST_F(ConvReg, ThreeCellsWorkedByHand) {
  // U, C, D holding 0, 1, 3 with a unit flux from C to D: phit = 1/3. HLPA's face value is
  // 1 + 2 / 3 (correction 2/3); GAMMA gives psi = 2/3 of the step to the linear value 2
  // (correction 2/3). C loses what D gains. Run eastward (cells 1, 2, 3) and westward (3, 2, 1).
  // v holds 0, 1, 0.5 along the same cells: C is an extremum there and v is not corrected.
  cart(3, 1, 10, 10);
  struct Case {
    bool east;
    int c, d;
  };
  for (const Case& cs : {Case{true, 2, 3}, Case{false, 2, 1}})
    for (Routine r : kAll) {
      SCOPED_TRACE(std::string(name(r)) + (cs.east ? " east" : " west"));
      flow_arrays();
      if (cs.east) set_face(2, 2, 1.0f, 1.0f);
      else set_face(2, 4, 1.0f, 1.0f);
      const Array1<real> phi = cs.east ? values({0, 1, 3}) : values({3, 1, 0});
      const Array1<real> v = cs.east ? values({0, 1, 0.5f}) : values({0.5f, 1, 0});
      apply(r, phi, v);
      EXPECT_NEAR(su(cs.c), -2.0 / 3.0, 1e-6);
      EXPECT_NEAR(su(cs.d), 2.0 / 3.0, 1e-6);
      EXPECT_EQ(su(4 - cs.d), 0.0f);  // the far-upwind cell (no flux through its faces)
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(sv(i), 0.0f) << i;
    }
}

TEST_F(ConvReg, FarUpwindGhostOrDryCell) {
  // The same 0, 1, 3 profile with the far-upwind cell a ghost (left of cell 1 of three cells)
  // or dry (cell 1 of four); a routine that uses that cell corrects by 2/3, one that skips the
  // face not at all.
  struct Case {
    Routine r;
    bool uses;
  };
  const Case cases[] = {{Routine::kHlpaScal, true},
                        {Routine::kHlpaVec, false},
                        {Routine::kNvdScal, false},
                        {Routine::kNvdVec, true}};
  for (bool dry : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name(c.r)) + (dry ? " dry" : " ghost"));
      reset_grid();
      cart(dry ? 4 : 3, 1, 10, 10);
      flow_arrays();
      const int ic = dry ? 2 : 1;
      set_face(ic, 2, 1.0f, 1.0f);
      Array1<real> phi = dry ? values({0, 1, 3, 3}) : values({1, 3, 3});
      if (dry) flow.state.iwet(1) = 0;
      apply(c.r, phi, zeros());
      EXPECT_NEAR(su(ic), c.uses ? -2.0 / 3.0 : 0.0, 1e-6);
      EXPECT_NEAR(su(ic + 1), c.uses ? 2.0 / 3.0 : 0.0, 1e-6);
    }
}

TEST_F(ConvReg, UniformFieldAndConservation) {
  // Random fluxes, two dry cells: a uniform field is not corrected, and for random fields
  // every correction moves source between cells without changing the total.
  cart(7, 6, 10, 20);
  random_faces(11);
  flow.state.iwet(9) = 0;
  flow.state.iwet(23) = 0;
  Array1<real> one(grid.ncellsD);
  one.fill(2.5f);
  for (Routine r : kAll) {
    SCOPED_TRACE(name(r));
    apply(r, one, one);
    EXPECT_EQ(abs_sum(su) + abs_sum(sv), 0.0);
    const Array1<real> phi = random_field(3), v = random_field(4);
    apply(r, phi, v);
    EXPECT_GT(abs_sum(su), 0.1);
    EXPECT_NEAR(sum(su), 0.0, 1e-6 * abs_sum(su));
    EXPECT_NEAR(sum(sv), 0.0, 1e-6 * (abs_sum(sv) + 1e-30));
    // A dry cell evaluates no face and no wet cell corrects towards it.
    EXPECT_EQ(su(9), 0.0f);
    EXPECT_EQ(su(23), 0.0f);
  }
}
