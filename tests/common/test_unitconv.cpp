/*
 * Checks unit conversion by name: the factors and offsets it returns, values converted in place
 * singly or as an array, and the stops on bad names. Expected factors are computed here from unit
 * definitions, so a wrong table entry cannot confirm itself. The tests share the global conversion
 * table and diagnostic settings, so the fixture resets them before each test and gives the log its
 * own directory. Failing conversions are judged by the thrown FatalError, the exact console text
 * and the untouched value.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "base/fatal.hpp"
#include "common/unitconv.hpp"
#include "common/diag.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

using namespace tav;
using tavtest::Console;
using tavtest::TempDir;

namespace {
class UnitConv : public ::testing::Test {
 protected:
  // The reset comes first because the modules keep global state between tests; the check below
  // that an unused table entry is still zero relies on it.
  void SetUp() override {
    tavtest::reset_modules();
    diag.file = dir.file("TAV_DIAG.txt");
  }
  // Closes the log while its directory object still exists, since fixture members are destroyed
  // only after TearDown.
  void TearDown() override { diag_log_close(); }
  TempDir dir;
};

struct FactorCase {
  const char* from;
  const char* to;
  double factor;  // published or defined value of the conversion
  double rtol = 2e-6;  // the table holds single-precision values given to about seven digits
};
}  // namespace

// Factors from the definitions of the units (international foot and pound of 1959, nautical
// mile of 1852 m, standard gravity, US gallon of 231 cubic inches, ...), not from the table.
TEST_F(UnitConv, FactorsMatchTheUnitDefinitions) {
  // Compound factors are built from these: one psi is lb * g0 / (in * in) = 4.448222 / 0.00064516,
  // about 6894.76 Pa.
  constexpr double ft = 0.3048, in = 0.0254, lb = 0.45359237, g0 = 9.80665;
  const std::array<FactorCase, 35> cases{{
      {"ft", "m", ft},
      {"m", "ft", 1.0 / ft},
      {"inches", "cm", 2.54},
      {"mile", "km", 1.609344},
      {"NM", "m", 1852.0},
      {"yd", "ft", 3.0},
      {"day", "s", 86400.0},
      {"hr", "s", 3600.0},
      {"year", "day", 365.0},
      {"week", "hours", 168.0},
      {"deg", "rad", std::numbers::pi / 180.0},
      {"knots", "m/s", 1852.0 / 3600.0},
      {"mph", "m/s", 1609.344 / 3600.0},
      {"kph", "m/s", 1.0 / 3.6},
      {"ft/min", "m/s", ft / 60.0},
      {"lb", "kg", lb},
      {"ton", "lb", 2240.0},
      {"oz", "g", lb / 16.0 * 1000.0},
      {"g/cm^3", "kg/m^3", 1000.0},
      {"lb/ft3", "kg/m3", lb / (ft * ft * ft)},
      {"ton/yd3", "lb/yd3", 2240.0},
      {"psi", "pa", lb * g0 / (in * in)},
      {"psf", "psi", 1.0 / 144.0},
      {"psi", "kpa", lb * g0 / (in * in) / 1000.0},
      {"kg/cm^2", "kpa", g0 * 10.0},
      {"bar", "mb", 1000.0},
      {"inHg", "pa", 3386.389},           // conventional inch of mercury
      {"mmHg", "pa", 133.322387, 5e-6},   // given to six digits in the table
      {"psu", "kg/kg", 0.001},
      {"cfs", "m^3/s", ft * ft * ft},
      {"gal", "l", 231.0 * in * in * in * 1000.0},
      {"cu yards", "ft^3", 27.0},
      {"nm^3", "m^3", 1852.0 * 1852.0 * 1852.0},
      {"ft/s^2", "m/s^2", ft},
      {"ft^2/s", "m^2/s", ft * ft},
  }};
  for (const auto& c : cases) {
    // Both outputs start at -1, which no case expects, so a result that was never written fails.
    real factor = -1, offset = -1;
    unitconv(c.from, c.to, factor, offset);
    // The tolerance scales with the factor: about 6e-7 for ft to m, but about 0.17 for day to s.
    EXPECT_NEAR(factor, c.factor, c.rtol * c.factor) << c.from << " -> " << c.to;
    EXPECT_EQ(offset, 0.0f) << c.from << " -> " << c.to;
  }
}

// These conversions need an offset besides the factor: 98.6 F gives (98.6 - 32) * 5/9 + 273.15 =
// 310.15 K.
TEST_F(UnitConv, TemperatureScalesWithOffsets) {
  struct TempCase {
    const char* from;
    const char* to;
    real value;
    double want;
  };
  // The degree byte and the letter C are separate literals because C is also a hex digit, and a
  // single literal would read it as part of the escape.
  const std::array<TempCase, 10> cases{{
      {"c", "f", 0.0f, 32.0},
      {"C", "F", 100.0f, 212.0},
      {"f", "c", -40.0f, -40.0},
      {"fahrenheit", "celcius", 212.0f, 100.0},
      {"c", "k", 0.0f, 273.15},
      {"k", "f", 0.0f, -459.67},
      {"f", "kelvin", 98.6f, 310.15},
      {"r", "c", 0.0f, -273.15},
      {"rankine", "f", 491.67f, 32.0},
      {"\xba" "C", "k", 25.0f, 298.15},  // the Windows-1252 degree sign before the letter
  }};
  for (const auto& c : cases) {
    real v = c.value;
    unitconv_scal(c.from, c.to, v);
    // Single-precision values near 460 lie about 3e-5 apart, so this absolute tolerance leaves
    // room for only a few rounding steps.
    EXPECT_NEAR(v, c.want, 1e-4) << c.value << " " << c.from << " -> " << c.to;
  }
  // A caller that asks for the factor alone gets it without the offset.
  real factor = 0;
  unitconv("f", "c", factor);
  EXPECT_NEAR(factor, 5.0 / 9.0, 1e-7);
}

// Blank names and the placeholders for no unit give unit 0 and kind 0 just as unknown names do;
// only the status, 0 against -1, tells them apart.
TEST_F(UnitConv, LookupMatchesWholeNamesIgnoringCaseAndTrailingBlanks) {
  struct LookupCase {
    const char* name;
    int unit, kind, status;
  };
  // Unit numbers count within a kind, so 7 stands for a mass in one row and a pressure in another;
  // unit and kind must be read together.
  const std::array<LookupCase, 16> cases{{
      {"M", 4, kUnitLength, 0},
      {"Meters   ", 4, kUnitLength, 0},
      {"METERS", 4, kUnitLength, 0},
      {" m", 0, 0, -1},        // leading blanks count
      {"meters2", 0, 0, -1},   // no prefix matching
      {"", 0, 0, 0},
      {"     ", 0, 0, 0},
      {"!", 0, 0, 0},
      {"#", 0, 0, 0},
      {"-", 0, 0, 0},
      {"TONUS", 7, kUnitMass, 0},
      {"lbs/cyd", 8, kUnitDensity, 0},
      {"cyd", 12, kUnitDischarge, 0},
      {"b", 7, kUnitPressure, 0},
      {"\xba" "c", 1, kUnitTemperature, 0},
      {"\xb0" "c", 0, 0, -1},  // a degree sign of another code page
  }};
  for (const auto& c : cases) {
    // No row expects -5, so all three outputs must be written even when the name is unknown.
    int unit = -5, kind = -5, status = -5;
    unit_lookup(c.name, unit, kind, status);
    EXPECT_EQ(unit, c.unit) << "'" << c.name << "'";
    EXPECT_EQ(kind, c.kind) << "'" << c.name << "'";
    EXPECT_EQ(status, c.status) << "'" << c.name << "'";
  }
}

// Exact comparison is intended: converting between aliases of one unit, or between two names for
// no unit, must not introduce rounding.
TEST_F(UnitConv, SameUnitAndNoUnitConvertExactly) {
  const std::array<std::array<const char*, 2>, 4> cases{{
      {"m", "m"}, {"meters", "M"}, {"", "-"}, {"!", "#"}}};
  for (const auto& c : cases) {
    real factor = 0, offset = 9;
    unitconv(c[0], c[1], factor, offset);
    EXPECT_EQ(factor, 1.0f) << c[0] << " -> " << c[1];
    EXPECT_EQ(offset, 0.0f) << c[0] << " -> " << c[1];
  }
  // Only the converted kind's block of the working table is filled.
  unitconv("hrs", "sec", *std::array<real, 1>{}.data());
  // The table is global and keeps its entries after the call, here the 3600 seconds of an hour.
  EXPECT_EQ(units.unit_factor_table(1, 3), 3600.0f);
  EXPECT_EQ(units.unit_factor_table(7, 7), 0.0f);
}

TEST_F(UnitConv, VectorConvertsEachValueAndChecksNamesEvenWhenEmpty) {
  std::array<real, 3> v{1.0f, 2.0f, 0.5f};
  unitconv_vec("hrs", "sec", 3, v.data());
  // Exact equality holds because the factor 3600 and all three products are representable in
  // single precision.
  EXPECT_EQ(v, (std::array<real, 3>{3600.0f, 7200.0f, 1800.0f}));
  unitconv_vec("hrs", "sec", 0, v.data());
  EXPECT_EQ(v[0], 3600.0f);
  Console con;
  // The names are checked before the count matters, so an unknown unit stops the run even with no
  // values to convert.
  EXPECT_THROW(unitconv_vec("fortnight", "sec", 0, v.data()), FatalError);
  EXPECT_EQ(v[0], 3600.0f);
}

TEST_F(UnitConv, UnknownOrMismatchedUnitsAreFatal) {
  struct ErrCase {
    const char* from;
    const char* to;
    const char* lines;  // console text after "ERROR: Unit conversion error"
  };
  // Names appear in the messages without their trailing blanks, and an empty name leaves nothing
  // after the colon. The source name is checked before the target, and kinds are compared only
  // once both are known.
  const std::array<ErrCase, 4> cases{{
      {"furlong   ", "m", "    Unknown \"from\" unit type: furlong\n"},
      {"bogus", "parsec", "    Unknown \"from\" unit type: bogus\n"},  // only the source is named
      {"m", "parsec  ", "    Unknown \"to\" unit type: parsec\n"},
      {"", "m",
       "    \"To\" and \"from\" units do not match\n    \"To\" Units: m\n    \"From\" Units:\n"},
  }};
  for (const auto& c : cases) {
    Console con;
    real v = 1.0f;
    EXPECT_THROW(unitconv_scal(c.from, c.to, v), FatalError) << c.from << " -> " << c.to;
    EXPECT_EQ(con.text(), std::string("\nERROR: Unit conversion error\n") + c.lines);
    // The value is converted in place, so a failed call must leave it as it was.
    EXPECT_EQ(v, 1.0f);
  }
  Console con;
  real v = 2.0f;
  EXPECT_THROW(unitconv_scal("ft", "hours", v), FatalError);
  EXPECT_EQ(con.text(),
            "\nERROR: Unit conversion error\n"
            "    \"To\" and \"from\" units do not match\n"
            "    \"To\" Units: hours\n"
            "    \"From\" Units: ft\n");
  // The same message must reach the log file as well as the console.
  EXPECT_NE(tavtest::read_file(diag.file).find("do not match"), std::string::npos);
}
