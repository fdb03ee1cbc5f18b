#include <gtest/gtest.h>

#include <string>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "common/time.hpp"
#include "common/watch.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {
// Spends at least the given processor time [s].
double burn_cpu(double seconds) {
  const double t0 = time_cpu();
  volatile double x = 0.0;
  while (time_cpu() - t0 < seconds) x = x + 1.0;
  return time_cpu() - t0;
}
}  // namespace

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
    watch_init();
  }
  void TearDown() override {
    diag_log_close();
    watch_free();
  }
  std::string log() { return tavtest::read_file(diag.file); }
  TempDir dir;
};

TEST_F(WatchTest, StartStopPrintTable) {
  Console con;
  EXPECT_EQ(watch_start("hydro step"), 1);
  const double spent = burn_cpu(0.02);
  watch_stop("hydro step");
  EXPECT_EQ(watch_start("sediment"), 2);
  watch_stop(2);

  const WatchRec& w = watch.table(1);
  EXPECT_TRUE(w.active);
  EXPECT_FALSE(w.running);
  EXPECT_GE(w.cpu_total, 0.9 * spent);
  EXPECT_GE(w.clock_total, 0.0);
  EXPECT_EQ(watch_index("hydro step"), 1);
  EXPECT_EQ(watch.count, 2);

  watch_print();
  const auto lines = con.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Watch Name                    Clock Time (sec)   CPU Time (sec)");
  // One blank, the name in 30 columns, clock total F10.4, 6 blanks, CPU total F10.4.
  const std::string& row = lines[2];
  ASSERT_EQ(row.size(), 1u + 30u + 10u + 6u + 10u);
  EXPECT_EQ(row.substr(0, 31), " hydro step                    ");
  EXPECT_NEAR(std::stod(row.substr(31, 10)), w.clock_total, 1e-4);
  EXPECT_EQ(row.substr(41, 6), "      ");
  EXPECT_NEAR(std::stod(row.substr(47, 10)), w.cpu_total, 1e-4);
  EXPECT_EQ(row.substr(47, 10).find('.'), 5u);  // four decimals
  EXPECT_EQ(lines[3].substr(0, 9), " sediment");
  EXPECT_EQ(log(), con.text());
}

TEST_F(WatchTest, NamesAreCutToThirtyCharactersAndTrailingBlanksIgnored) {
  const std::string long_name = "a name of exactly thirty chars and more";
  const int i = watch_index(long_name);
  EXPECT_EQ(watch.table(i).name, long_name.substr(0, 30));
  EXPECT_EQ(watch_index(long_name.substr(0, 30)), i);
  EXPECT_EQ(watch_index("output   "), watch_index("output"));
  EXPECT_NE(watch_index(" output"), watch_index("output"));
  EXPECT_EQ(watch.count, 3);
}

TEST_F(WatchTest, StartingARunningWatchWarnsAndKeepsFirstStart) {
  Console con;
  watch_start("wave");
  const double cpu0 = watch.table(1).cpu_start;
  const double clock0 = watch.table(1).clock_start;
  burn_cpu(0.01);
  watch_start("wave");
  EXPECT_EQ(watch.table(1).cpu_start, cpu0);
  EXPECT_EQ(watch.table(1).clock_start, clock0);
  EXPECT_TRUE(watch.table(1).running);
  EXPECT_EQ(con.text(), "\nWARNING:  Trying to starts running watch:\nwave\n\n");
}

TEST_F(WatchTest, EachStopAddsTimeSinceTheLastStart) {
  watch_start("flow");
  burn_cpu(0.01);
  watch_stop("flow");
  const double first = watch.table(1).cpu_total;
  burn_cpu(0.01);
  watch_stop("flow");
  // The second stop adds (now - start) again, which is no less than the first addition plus
  // the time spent in between.
  EXPECT_GE(watch.table(1).cpu_total - first, first + 0.009);
}

TEST_F(WatchTest, StopErrorsNameTheWatch) {
  Console con;
  // A name never used is added as a new watch, then found inactive.
  EXPECT_THROW(watch_stop("never started"), FatalError);
  EXPECT_EQ(watch.count, 1);
  EXPECT_NE(con.text().find("ERROR:  Trying to stop inactive watch: 1\n  Watch name: never started\n"),
            std::string::npos);

  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {{51, "ERROR:  Invalid watch index: 51 > 50\n"},
                        {0, "ERROR:  Invalid watch index: 0 > 50\n"},
                        {7, "ERROR:  Trying to stop inactive watch: 7\n"}};
  for (const auto& c : cases) {
    Console c2;
    EXPECT_THROW(watch_stop(c.number), FatalError);
    EXPECT_NE(c2.text().find(c.text), std::string::npos) << c2.text();
  }

  Console c3;
  EXPECT_THROW(watch_stop(), FatalError);
  EXPECT_EQ(c3.text(), "\nERROR:  Call to watch_stop requires a watch name or index\n");
  EXPECT_NE(log().find("Call to watch_stop requires a watch name or index"), std::string::npos);
}

TEST_F(WatchTest, FiftyFirstNameIsFatal) {
  Console con;
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(watch_start("w" + std::to_string(i)), i);
  EXPECT_THROW(watch_start("one too many"), FatalError);
  EXPECT_NE(con.text().find("ERROR:  Maximum size of watches 50 exceeded\n  Watch name: one too many\n"),
            std::string::npos);
  // The table stays consistent: 50 watches, and they can still be stopped and printed.
  EXPECT_EQ(watch.count, 50);
  watch_stop("w50");
  watch_print();
  EXPECT_EQ(watch_index("w1"), 1);
}

TEST_F(WatchTest, LifecycleAndStatusLine) {
  watch_start("a");
  watch_stop("a");
  // Re-initialisation clears the records; the names stay until the count is reset.
  watch_init();
  EXPECT_FALSE(watch.table(1).active);
  EXPECT_EQ(watch.table(1).cpu_total, 0.0);
  watch_free();
  EXPECT_EQ(watch.count, 0);
  EXPECT_FALSE(watch.table.allocated());
  // A watch used without a table gets one rather than writing past it.
  EXPECT_EQ(watch_start("late"), 1);
  EXPECT_EQ(watch.table.size(), 50);

  Console con;
  watch_print_status();
  EXPECT_EQ(con.text(), "Watches                         ON\n");
}

// Consecutive phases: a switch stops one watch and starts the next at one reading of the clocks,
// so the second starts where the first stopped and the totals partition the time between the
// first start and the last stop.
TEST_F(WatchTest, SwitchHandsOverAtOneReadingOfTheClocks) {
  const int a = watch_index("flow"), b = watch_index("sediment");
  watch_start(a);
  const double cpu0 = watch.table(a).cpu_start, clock0 = watch.table(a).clock_start;
  burn_cpu(0.01);
  watch_switch(a, b);
  const WatchRec& wa = watch.table(a);
  const WatchRec& wb = watch.table(b);
  EXPECT_FALSE(wa.running);
  EXPECT_TRUE(wb.running);
  EXPECT_DOUBLE_EQ(wb.cpu_start, cpu0 + wa.cpu_total);
  EXPECT_DOUBLE_EQ(wb.clock_start, clock0 + wa.clock_total);
  EXPECT_GE(wa.cpu_total, 0.009);
  burn_cpu(0.01);
  watch_switch(b, a);
  watch_stop(a);
  EXPECT_GE(wb.cpu_total, 0.009);
  EXPECT_FALSE(wa.running);
  EXPECT_FALSE(wb.running);

  // The checks of a stop and a start apply: an unknown number or a watch never started stops
  // the run, switching to a running watch warns and keeps its start.
  struct Case {
    int from, to;
    const char* text;
  };
  const Case cases[] = {{a, 51, "ERROR:  Invalid watch index: 51 > 50\n"},
                        {0, b, "ERROR:  Invalid watch index: 0 > 50\n"},
                        {7, a, "ERROR:  Trying to stop inactive watch: 7\n"}};
  for (const Case& c : cases) {
    Console con;
    EXPECT_THROW(watch_switch(c.from, c.to), FatalError);
    EXPECT_NE(con.text().find(c.text), std::string::npos) << con.text();
  }
  watch_start(b);
  const double start_b = watch.table(b).cpu_start;
  Console con;
  watch_switch(a, b);
  EXPECT_EQ(watch.table(b).cpu_start, start_b);
  EXPECT_EQ(con.text(), "\nWARNING:  Trying to starts running watch:\nsediment\n\n");
}
