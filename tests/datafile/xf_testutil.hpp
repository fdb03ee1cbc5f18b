// Helpers of the model data file tests: a temporary folder with a fresh data file, and h5dump
// for checking what landed in a file with an independent HDF5 tool.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "datafile/datafile.hpp"
#include "support/testutil.hpp"

namespace tavtest {

// Runs h5dump with the options on the file; standard output and error together.
inline std::string h5dump(const std::string& options, const std::string& file) {
  return command_output("/usr/bin/h5dump " + options + " '" + file + "'");
}

// The lines of h5dump's output from the line holding `from` on, up to the line holding `until`.
inline std::string section(const std::string& text, const std::string& from, const std::string& until = "}") {
  std::size_t b = text.find(from);
  if (b == std::string::npos) return {};
  std::size_t e = text.find(until, b + from.size());
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// A temporary folder holding "test.h5", created as a model data file; closed at the end.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("test.h5");
    ASSERT_GE(tav::datafile_create(path, true, file), 0);
  }
  void TearDown() override {
    if (file >= 0) tav::datafile_close(file);
  }
  void reopen(bool read_only) {
    tav::datafile_close(file);
    ASSERT_GE(tav::datafile_open(path, read_only, file), 0);
  }
  void close() {
    tav::datafile_close(file);
    file = -1;
  }
  TempDir dir;
  std::string path;
  tav::xid file = -1;
};

}  // namespace tavtest
