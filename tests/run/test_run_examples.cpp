// Every example under examples/ run through the built program in a copy of its folder, as a user
// runs it (the current folder the example's folder), and every number its opening comment claims
// checked against the result file the claim names. A claim is a comment line of the card file
//   ! expect: FILE QUANTITY MEASURE = VALUE +- TOLERANCE
// FILE is a result file of the run, relative to the example's folder. In a model data file
// (.h5), QUANTITY is a dataset of the Simulation group at one cell, Name@cell, or Name.x@cell and
// Name.y@cell for a component of a vector dataset, optionally followed by "-" or "/" and a second
// such term (a bare cell number takes the first term's dataset). In a text file it is columnN,
// the N-th number of every line that starts with N numbers. MEASURE is "last" (the last time step
// or line) or "range" (the largest minus the smallest over all time steps or lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/datafile.hpp"
#include "support/testutil.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TAV_SOURCE_DIR) / "examples";

// The example folders, in name order: each one is a case, so a new example is checked at once.
std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(kExamples))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The card file of an example: the one .tacards file at the top of its folder ("" when there is
// not exactly one).
std::string card_file(const fs::path& dir) {
  std::vector<std::string> found;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".tacards") found.push_back(e.path().filename().string());
  return found.size() == 1 ? found.front() : "";
}

struct Claim {
  std::string line;  // as written, for the messages
  std::string file, quantity, measure;
  double value = 0.0, tol = 0.0;
};

// The claims of a card file, or the first line that starts a claim and does not parse.
std::vector<Claim> claims_of(const std::string& cards, std::string& bad) {
  const std::string mark = "! expect:";
  std::vector<Claim> out;
  for (const std::string& l : tavtest::split_lines(cards)) {
    if (l.rfind(mark, 0) != 0) continue;
    std::istringstream in(l.substr(mark.size()));
    Claim c;
    std::string eq, pm;
    c.line = l;
    if (!(in >> c.file >> c.quantity >> c.measure >> eq >> c.value >> pm >> c.tol) || eq != "=" || pm != "+-" ||
        (c.measure != "last" && c.measure != "range") || c.tol <= 0.0) {
      bad = l;
      return {};
    }
    out.push_back(c);
  }
  return out;
}

// One value per record of a text file: the column's number on every line holding that many.
std::vector<double> text_series(const std::string& path, int column) {
  std::vector<double> s;
  for (const std::string& l : tavtest::split_lines(tavtest::read_file(path))) {
    const std::vector<double> v = tavtest::numbers_of(l);
    if (static_cast<int>(v.size()) >= column) s.push_back(v[static_cast<std::size_t>(column - 1)]);
  }
  return s;
}

// One value per time step of a dataset of the Simulation group at one cell (1-based), component
// 0 for x or a scalar, 1 for y.
std::vector<double> cell_series(const std::string& path, const std::string& name, int comp, int cell,
                                std::string& error) {
  std::vector<double> s;
  tav::DataFile f;
  tav::DataGroup g;
  if (tav::datafile_open(path, true, f) < 0 || tav::group_open(f, "Simulation/" + name, g) < 0) {
    error = "no dataset Simulation/" + name;
    return s;
  }
  int steps = 0, values = 0, comps = 1;
  tav::dset_num_times(g.id(), steps);
  tav::dset_num_values(g.id(), values);
  tav::dset_num_components(g.id(), comps);
  if (cell < 1 || cell > values || comp >= comps) {
    error = "cell or component outside the dataset (" + std::to_string(values) + " values of " +
            std::to_string(comps) + " components)";
    return s;
  }
  std::vector<float> v(static_cast<std::size_t>(values * comps));
  for (int k = 1; k <= steps; ++k) {
    const int st = comps == 1 ? tav::dset_read_scalar_step(g.id(), k, values, std::span<float>(v))
                              : tav::dset_read_vector_step(g.id(), k, values, comps, std::span<float>(v));
    if (st < 0) {
      error = "cannot read time step " + std::to_string(k);
      return {};
    }
    s.push_back(v[static_cast<std::size_t>((cell - 1) * comps + comp)]);
  }
  return s;
}

// A term Name[.x|.y]@cell (or a bare cell, taking `name` and `comp` from the term before it).
std::vector<double> term_series(const std::string& path, const std::string& term, std::string& name, int& comp,
                                std::string& error) {
  const std::size_t at = term.find('@');
  if (at != std::string::npos) {
    name = term.substr(0, at);
    comp = 0;
    if (name.size() > 2 && (name.ends_with(".x") || name.ends_with(".y"))) {
      comp = name.back() == 'y' ? 1 : 0;
      name.resize(name.size() - 2);
    }
  }
  const std::string cell = at == std::string::npos ? term : term.substr(at + 1);
  if (name.empty() || cell.empty() || cell.find_first_not_of("0123456789") != std::string::npos) {
    error = "cannot read the term " + term;
    return {};
  }
  return cell_series(path, name, comp, std::atoi(cell.c_str()), error);
}

// The series of a claim's quantity, one value per time step or line; empty with `error` set when
// the file or the quantity cannot be read.
std::vector<double> quantity_series(const fs::path& dir, const Claim& c, std::string& error) {
  const std::string path = (dir / c.file).string();
  if (!fs::exists(path)) {
    error = "the run wrote no " + c.file;
    return {};
  }
  if (c.file.ends_with(".h5")) {
    const std::size_t op = c.quantity.find_first_of("-/", c.quantity.find('@'));
    std::string name;
    int comp = 0;
    std::vector<double> a = term_series(path, c.quantity.substr(0, op), name, comp, error);
    if (op == std::string::npos || !error.empty()) return a;
    const std::vector<double> b = term_series(path, c.quantity.substr(op + 1), name, comp, error);
    if (!error.empty() || a.size() != b.size()) return {};
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = c.quantity[op] == '-' ? a[k] - b[k] : a[k] / b[k];
    return a;
  }
  const int column = c.quantity.rfind("column", 0) == 0 ? std::atoi(c.quantity.c_str() + 6) : 0;
  if (column < 1) {
    error = "a text file's quantity is columnN";
    return {};
  }
  return text_series(path, column);
}

double measure(const std::vector<double>& s, const std::string& m) {
  if (m == "last") return s.back();
  const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
  return *hi - *lo;
}

class ExampleRun : public ::testing::TestWithParam<std::string> {};

// The example runs to its end from its own folder, writes the result files its comment names,
// and each claimed number is there, within its tolerance.
TEST_P(ExampleRun, ClaimsHold) {
  const fs::path source = kExamples / GetParam();
  const std::string cards = card_file(source);
  ASSERT_FALSE(cards.empty()) << source << " holds no single .tacards file";
  std::string bad;
  const std::vector<Claim> claims = claims_of(tavtest::read_file((source / cards).string()), bad);
  ASSERT_TRUE(bad.empty()) << cards << ": cannot read the claim\n  " << bad;
  ASSERT_FALSE(claims.empty()) << cards << " claims no number (no \"! expect:\" line)";

  tavtest::TempDir dir;
  fs::copy(source, dir.path(), fs::copy_options::recursive);
  const tavtest::RunResult r = tavtest::run_tav(cards, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(tavtest::contains(r.output, "END OF SIMULATION")) << r.output;
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.line);
    std::string error;
    const std::vector<double> s = quantity_series(dir.path(), c, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(s.empty()) << "no records in " << c.file;
    EXPECT_NEAR(measure(s, c.measure), c.value, c.tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, ::testing::ValuesIn(example_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
