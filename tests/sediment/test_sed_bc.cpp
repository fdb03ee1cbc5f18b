// Sediment boundary conditions: the inflow capacities of the open boundaries, the position in an
// inflow series (the end values held outside it), the set-up check of a series, the inflow
// records spread over their wet inflow faces, the boundary face of a record's cell, and the bed
// in the ghost cells.
#include <gtest/gtest.h>

#include "base/array.hpp"
#include "base/fatal.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "sediment/sed_bc.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

// Cells 1..n side by side along a western boundary, each with its west face (4 of 4) open to its
// own ghost n + i; face lengths given; depth 2 m, speed 0.5 m/s, flux -len h u (inflow).
struct Edge {
  int n, nd;
  Array1<int> iwet, ncface;
  Array2<int> c2c;
  Array2<real> flux, ds;
  Array1<real> h, uv;
  Array2<real> ctstarp, ctkstar, pb, pbk1;
  Array1<int> cells, faces;
  Edge(int ncells, int nsed, std::initializer_list<real> lens) : n(ncells), nd(2 * ncells) {
    iwet.resize(nd);
    ncface.resize(nd);
    c2c.resize(4, nd);
    flux.resize(4, nd);
    ds.resize(4, nd);
    h.resize(nd);
    uv.resize(nd);
    for (Array2<real>* a : {&ctstarp, &ctkstar, &pb, &pbk1}) a->resize(nd, nsed);
    cells.resize(n);
    faces.resize(n);
    iwet.fill(1);
    int i = 0;
    for (real len : lens) {
      ++i;
      ncface(i) = 4;
      for (int k = 1; k <= 3; ++k) c2c(k, i) = i;  // closed sides point back (not ghosts)
      c2c(4, i) = n + i;
      ds(4, i) = len;
      h(i) = 2.0f;
      uv(i) = 0.5f;
      flux(4, i) = -len * 2.0f * 0.5f;
      cells(i) = i;
      faces(i) = 4;
      for (int k = 1; k <= nsed; ++k) {
        pb(i, k) = 1.0f / static_cast<real>(nsed);
        pbk1(i, k) = pb(i, k);
      }
    }
  }
  SedBndFlow flow() const { return {c2c, flux, ds, h, uv, iwet}; }
  SedBndSeries record(const Array1<real>& times, const Array2<real>& values, int format) const {
    return {n, cells, faces, times.size(), times, values, format};
  }
};

Array1<real> series_times(std::initializer_list<real> t) {
  Array1<real> a(static_cast<int>(t.size()));
  int i = 0;
  for (real x : t) a(++i) = x;
  return a;
}

}  // namespace

// Position in the series 0.5, 1.5 h: the first value held before it, the last after it, linear
// between; the index only moves on.
TEST(SedBc, SeriesPosition) {
  const Array1<real> t = series_times({0.5f, 1.5f, 3.0f});
  struct Case {
    real time;
    int i;
    real w;
  };
  const Case cases[] = {{0.0f, 1, 0.0f}, {0.5f, 1, 0.0f}, {1.0f, 1, 0.5f}, {1.5f, 2, 0.0f},
                        {2.25f, 2, 0.5f}, {3.0f, 2, 1.0f}, {7.0f, 2, 1.0f}};
  int itime = 0;
  for (const Case& c : cases) {
    const SedSeriesPos p = sed_series_pos(t, 3, c.time, itime);
    EXPECT_EQ(p.i, c.i) << c.time;
    EXPECT_FLOAT_EQ(p.w, c.w) << c.time;
  }
}

// Under two times, or times that do not increase, are refused naming file and group.
TEST(SedBc, SeriesCheck) {
  tavtest::reset_modules();
  tavtest::TempDir dir;
  diag.file = dir.file("TAV_DIAG.txt");
  tavtest::Console con;
  const Array1<real> one = series_times({1.0f});
  const Array1<real> same = series_times({0.0f, 1.0f, 1.0f});
  const Array1<real> good = series_times({0.0f, 1.0f, 2.0f});
  EXPECT_THROW(sed_series_check("bc.h5", "Sediment_Flux/Str1", one, 1), FatalError);
  EXPECT_THROW(sed_series_check("bc.h5", "Sediment_Flux/Str2", same, 3), FatalError);
  EXPECT_NO_THROW(sed_series_check("bc.h5", "Sediment_Flux/Str3", good, 3));
  const std::string text = con.text();
  EXPECT_TRUE(tavtest::contains(text, "bc.h5"));
  EXPECT_TRUE(tavtest::contains(text, "Sediment_Flux/Str1"));
  EXPECT_TRUE(tavtest::contains(text, "Sediment_Flux/Str2"));
  tavtest::reset_modules();
}

// A total series 2, 4 kg/s at 0.5, 1.5 h over one wet inflow cell: 2 kg/s at 5 minutes (held
// before the first time), 3 at 1 h; the calculated rate equals the specified one, and the
// concentration in the ghost times h uv len gives it back.
TEST(SedBc, TotalSeriesRates) {
  Edge e(1, 1, {10.0f});
  const Array1<real> t = series_times({0.5f, 1.5f});
  Array2<real> v(2, 1);
  v(1, 1) = 2.0f;
  v(2, 1) = 4.0f;
  Array1<real> rate(1);
  int itime = 0;
  const SedBndTotals a = sed_bnd_record(e.record(t, v, 1), itime, 5.0f / 60.0f, 1.0f, 1, e.flow(), e.pbk1, e.pb,
                                        rate, e.ctkstar, e.ctstarp);
  EXPECT_FLOAT_EQ(a.specified, 2.0f);
  EXPECT_FLOAT_EQ(a.calculated, 2.0f);
  const SedBndTotals b = sed_bnd_record(e.record(t, v, 1), itime, 1.0f, 1.0f, 1, e.flow(), e.pbk1, e.pb, rate,
                                        e.ctkstar, e.ctstarp);
  EXPECT_FLOAT_EQ(b.specified, 3.0f);
  EXPECT_FLOAT_EQ(b.calculated, 3.0f);
  EXPECT_FLOAT_EQ(e.ctkstar(2, 1) * 2.0f * 0.5f * 10.0f, 3.0f);
  EXPECT_EQ(sed_bnd_line(true, 3.0f), "Specified Total Inflow Sediment Transport Rate: 3 kg/sec");
  EXPECT_EQ(sed_bnd_line(false, 2.5f), "Calculated Total Inflow Sediment Transport Rate: 2.5 kg/sec");
}

// A per-class record over two wet inflow cells of 10 m and 30 m: equal totals, and the second
// cell carries three times the class transport of the first; the ghost's potential capacity
// gives the concentration back through the cell's fraction. During the ramp the ramp scales the
// rate.
TEST(SedBc, PerClassRecordSpreadsByFaceLength) {
  Edge e(2, 2, {10.0f, 30.0f});
  e.pb(1, 1) = 0.25f;
  e.pb(1, 2) = 0.75f;
  const Array1<real> t = series_times({0.0f, 10.0f});
  Array2<real> v(2, 2);
  v(1, 1) = v(2, 1) = 1.0f;
  v(1, 2) = v(2, 2) = 3.0f;
  Array1<real> rate(2);
  int itime = 0;
  const SedBndTotals a = sed_bnd_record(e.record(t, v, 2), itime, 1.0f, 0.8f, 2, e.flow(), e.pbk1, e.pb, rate,
                                        e.ctkstar, e.ctstarp);
  EXPECT_FLOAT_EQ(a.specified, 4.0f * 0.8f);
  EXPECT_NEAR(a.calculated, a.specified, 1e-6f);
  for (int k = 1; k <= 2; ++k) {
    const real q1 = e.ctkstar(3, k) * 2.0f * 0.5f * 10.0f, q2 = e.ctkstar(4, k) * 2.0f * 0.5f * 30.0f;
    EXPECT_NEAR(q2, 3.0f * q1, 1e-6f);
    EXPECT_NEAR(e.pb(1, k) * e.ctstarp(3, k), e.ctkstar(3, k), 1e-7f);
  }
}

// All dry or all outflow: nothing calculated and no ghost concentration from the series; a cell
// without speed gives concentration 0 rather than a division by zero.
TEST(SedBc, RecordWithoutInflow) {
  const Array1<real> t = series_times({0.0f, 10.0f});
  Array2<real> v(2, 1);
  v.fill(5.0f);
  Array1<real> rate(1);
  for (int mode = 0; mode < 3; ++mode) {
    Edge e(2, 1, {10.0f, 10.0f});
    if (mode == 0) e.iwet.fill(0);
    if (mode == 1) e.flux.fill(1.0f);
    if (mode == 2) e.uv.fill(0.0f);
    e.ctkstar(3, 1) = e.ctkstar(4, 1) = -7.0f;
    int itime = 0;
    const SedBndTotals r = sed_bnd_record(e.record(t, v, 2), itime, 1.0f, 1.0f, 1, e.flow(), e.pbk1, e.pb, rate,
                                          e.ctkstar, e.ctstarp);
    EXPECT_FLOAT_EQ(r.specified, 5.0f) << mode;
    EXPECT_EQ(r.calculated, 0.0f) << mode;
    if (mode == 0) {
      EXPECT_EQ(e.ctkstar(3, 1), -7.0f);
    }
    if (mode == 2) {
      EXPECT_EQ(e.ctkstar(3, 1), 0.0f);
    }
  }
}

// A total series over three cells whose previous fractions differ: the class rates sum to the
// total and follow the mean fractions; each ghost holds its own cell's fractions.
TEST(SedBc, TotalSeriesSplitsByMeanFractions) {
  Edge e(3, 2, {10.0f, 10.0f, 10.0f});
  const real f1[3] = {0.2f, 0.5f, 0.8f};
  for (int i = 1; i <= 3; ++i) {
    e.pbk1(i, 1) = f1[i - 1];
    e.pbk1(i, 2) = 1.0f - f1[i - 1];
  }
  const Array1<real> t = series_times({0.0f, 10.0f});
  Array2<real> v(2, 1);
  v.fill(6.0f);
  Array1<real> rate(2);
  int itime = 0;
  sed_bnd_record(e.record(t, v, 1), itime, 1.0f, 1.0f, 2, e.flow(), e.pbk1, e.pb, rate, e.ctkstar, e.ctstarp);
  EXPECT_NEAR(rate(1) + rate(2), 6.0f, 1e-5f);
  EXPECT_NEAR(rate(1), 6.0f * 0.5f, 1e-5f);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(e.pb(3 + i, 1), f1[i - 1]);
}

// Open boundaries: the capacity rule copies the cell's capacity times the factor into the ghost
// of an inflow face, the rate rule gives rate/(uv h)/rhos whatever the factor, 0 without speed;
// outflow ghosts are left alone. A record cell's boundary face is the one to a ghost.
TEST(SedBc, InflowStringsAndFaces) {
  Edge e(2, 1, {10.0f, 10.0f});
  e.flux(4, 2) = 5.0f;  // outflow
  e.ctstarp(1, 1) = e.ctstarp(2, 1) = 0.6f;
  e.ctstarp(4, 1) = 9.0f;
  Array1<BndCellStringRec> s(1);
  s(1).ncells = 2;
  s(1).cells = e.cells;
  s(1).faces = e.faces;
  sed_bnd_inflow_strings(s, 1, SedInflowRule::kCapacity, 0.5f, 0.0f, 2650.0f, 1, e.flow(), e.ctstarp);
  EXPECT_FLOAT_EQ(e.ctstarp(3, 1), 0.3f);
  EXPECT_EQ(e.ctstarp(4, 1), 9.0f);
  sed_bnd_inflow_strings(s, 1, SedInflowRule::kRate, 0.0f, 2.0f, 2650.0f, 1, e.flow(), e.ctstarp);
  EXPECT_FLOAT_EQ(e.ctstarp(3, 1), 2.0f / (0.5f * 2.0f) / 2650.0f);
  e.uv(1) = 0.0f;
  sed_bnd_inflow_strings(s, 1, SedInflowRule::kRate, 0.0f, 2.0f, 2650.0f, 1, e.flow(), e.ctstarp);
  EXPECT_EQ(e.ctstarp(3, 1), 0.0f);

  Array1<int> faces(2);
  sed_bnd_faces_find(2, e.cells, 2, e.ncface, e.c2c, faces);
  EXPECT_EQ(faces(1), 4);
  e.c2c(4, 2) = 1;  // no ghost neighbour
  sed_bnd_faces_find(2, e.cells, 2, e.ncface, e.c2c, faces);
  EXPECT_EQ(faces(2), 0);

  Array1<real> zb(4), dzb(4);
  zb(1) = -3.0f;
  dzb(1) = 0.01f;
  e.c2c(4, 2) = 4;
  sed_bed_ghost(s, 1, e.c2c, zb, dzb);
  EXPECT_EQ(zb(3), -3.0f);
  EXPECT_EQ(dzb(3), 0.01f);
}
