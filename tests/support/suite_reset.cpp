// Every test suite of a test program starts and ends with the one module reset.
#include <gtest/gtest.h>

#include "support/module_reset.hpp"

namespace tavtest {

namespace {

// Every suite starts from fresh modules and leaves none of its state (an open log, a log name in
// a temporary folder it has deleted, boundary strings, card values) to the suites after it when
// the whole test program runs in one process, as when each suite runs in a process of its own.
class SuiteReset : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite&) override { reset_modules(); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { reset_modules(); }
};

const bool kSuiteResetOn = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteReset);
  return true;
}();

}  // namespace

}  // namespace tavtest
