// The console text of a fatal error, for tests of the messages that stop a run.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.hpp"
#include "support/testutil.hpp"

namespace tavtest {

// Runs fn, which must stop the run with tav::FatalError, and returns what it wrote to the console.
template <class F>
std::string fatal_text(F fn) {
  Console con;
  EXPECT_THROW(fn(), tav::FatalError);
  return con.text();
}

}  // namespace tavtest
