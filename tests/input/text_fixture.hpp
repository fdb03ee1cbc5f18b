// Fixture of the plain-text input readers: a temporary folder for the files a test writes, the
// log kept there, and a check that a reader stops with given message lines.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace texttest {

class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    tavtest::reset_modules();
    tav::diag.file = dir.file("TAV_DIAG.txt");
  }
  void TearDown() override { tav::diag_log_close(); }

  // Runs `read`, which must stop the run; every expected text must begin a line of the console
  // output (trailing blanks of a message line do not count). Returns the console output.
  std::string expect_stop(const std::function<void()>& read, const std::vector<std::string>& expected) {
    tavtest::Console con;
    EXPECT_THROW(read(), tav::FatalError);
    const std::string out = con.text();
    for (std::string e : expected) {
      // Message lines reach the console without trailing blanks.
      if (!e.empty() && e.back() != '\n') e.erase(e.find_last_not_of(' ') + 1);
      EXPECT_TRUE(out.find("\n" + e) != std::string::npos) << "missing: " << e << "\n" << out;
    }
    return out;
  }

  tavtest::TempDir dir;
};

}  // namespace texttest
