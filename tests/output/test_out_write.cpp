#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "output/out_write.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;

namespace {

class DueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    run.dtime = 600.0f;
    run.dtime8 = 600.0;
  }
  static void give_times(int g, const std::vector<double>& t) {
    OutGroup& grp = out.work.group(g);
    grp.on = true;
    grp.idx = 1;
    grp.tested = false;
    grp.ntimes = static_cast<int>(t.size());
    grp.times.resize(grp.ntimes);
    for (int i = 1; i <= grp.ntimes; ++i) grp.times(i) = t[i - 1];
  }
  static void at_seconds(double s) {
    run.timesec8 = s;
    run.timesec = static_cast<real>(s);
    run.timehrs = run.timesec / 3600.0f;
  }
};

}  // namespace

// Within half a step (300 s) of an output time, ahead or behind, under every scheme: due, and
// the step is written under the output time while the accumulator keeps its sum.
TEST_F(DueTest, HalfAStepUnderEveryScheme) {
  struct Case {
    int scheme;
    double seconds;  // model time
    bool due;
  };
  const Case cases[] = {
      {kSchemeImplicit, 0.95 * 3600.0, true},    {kSchemeImplicit, 3600.0 - 210.0, true},
      {kSchemeImplicit, 3600.0 - 300.0, true},   {kSchemeImplicit, 3600.0 - 310.0, false},
      {kSchemeImplicit, 3600.0 + 290.0, true},   {kSchemeExplicit, 3600.0 - 290.0, true},
      {kSchemeExplicit, 3600.0 - 310.0, false},  {kSchemeSemiImplicit, 3600.0 + 290.0, true},
      {kSchemeSemiImplicit, 3600.0 + 310.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    flow.settings.solution_scheme = c.scheme;
    give_times(kOutWse, {1.0});
    at_seconds(c.seconds);
    EXPECT_EQ(out_time_due(kOutWse), c.due);
    if (c.due) {
      EXPECT_EQ(run.timehrs, 1.0f);
      EXPECT_EQ(run.timesec, 3600.0f);
      EXPECT_EQ(run.timesec8, c.seconds);
    } else {
      EXPECT_EQ(run.timesec8, c.seconds);
      EXPECT_EQ(run.timehrs, static_cast<real>(c.seconds) / 3600.0f);
    }
  }
}

// A time half-way between two steps is written at one of them only: the first step reaches it
// within half a step; a second test at that step (the ASCII writer after the XMDF writer) answers
// the same, and the next step, as close to it, has moved on to the next time.
TEST_F(DueTest, HalfWayTimeWrittenOnce) {
  give_times(kOutWse, {1.0, 2.0});
  at_seconds(3300.0);
  EXPECT_TRUE(out_time_due(kOutWse));
  at_seconds(3300.0);
  EXPECT_TRUE(out_time_due(kOutWse));
  EXPECT_EQ(run.timehrs, 1.0f);
  at_seconds(3900.0);
  EXPECT_FALSE(out_time_due(kOutWse));
  EXPECT_FALSE(out_time_due(kOutWse));
  EXPECT_EQ(out.work.group(kOutWse).idx, 2);
}

// Output times closer together than a step: the one behind is skipped at the next step; past
// the last time the group is never due again; a group that is off is never due.
TEST_F(DueTest, CloseTimesSkippedAndEndOfList) {
  give_times(kOutVel, {1.0, 1.02, 1.3});
  const struct {
    double seconds;
    bool due;
    int idx;
  } steps[] = {{3600.0, true, 1}, {4200.0, false, 3}, {4800.0, true, 3}, {5400.0, false, 4}, {6000.0, false, 4}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.seconds);
    at_seconds(s.seconds);
    EXPECT_EQ(out_time_due(kOutVel), s.due);
    EXPECT_EQ(out.work.group(kOutVel).idx, s.idx);
  }
  at_seconds(3600.0);
  give_times(kOutEddy, {1.0});
  out.work.group(kOutEddy).on = false;
  EXPECT_FALSE(out_time_due(kOutEddy));
}

// A continued run: the first test after the first step passes over every time up to the start
// (the earlier run wrote them) and writes the next one.
TEST_F(DueTest, ContinuedRunPassesOverEarlierTimes) {
  give_times(kOutWse, {0.0, 1.0, 2.0, 3.0});
  at_seconds(2.0 * 3600.0 + 600.0);
  EXPECT_FALSE(out_time_due(kOutWse));
  EXPECT_EQ(out.work.group(kOutWse).idx, 4);
  at_seconds(3.0 * 3600.0);
  EXPECT_TRUE(out_time_due(kOutWse));
  EXPECT_EQ(run.timehrs, 3.0f);
}

// Nothing due: the driver writes nothing (no progress line, no file).
TEST_F(DueTest, NothingDueWritesNothing) {
  tavtest::TempDir dir;
  tavtest::Console con;
  give_times(kOutWse, {5.0});
  out.work.group(kOutWse).file = dir.file("bay_wse.h5");
  at_seconds(3600.0);
  out_write();
  EXPECT_EQ(con.text(), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("bay_wse.h5")));
}
