#include "common/unitconv.hpp"

#include <cmath>

#include <vector>

#include <array>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"

namespace tav {

UnitVars units;

namespace {

struct UnitName {
  std::string_view name;  // accepted name, lower case
  int kind;
  int unit;
};

// Accepted names of every unit, in lower case (the one written with capitals, "tonUS", is
// matched in any case like all the others). "\xba" is the degree sign of the Windows-1252
// code page; a degree sign of any other code is not accepted.
constexpr UnitName kNames[] = {
    // Angle
    {"rad", 1, 1}, {"radian", 1, 1}, {"radians", 1, 1},
    {"deg", 1, 2}, {"degree", 1, 2}, {"degrees", 1, 2}, {"\xba", 1, 2},
    // Time
    {"s", 2, 1}, {"sec", 2, 1}, {"second", 2, 1}, {"seconds", 2, 1},
    {"min", 2, 2}, {"minute", 2, 2}, {"minutes", 2, 2},
    {"h", 2, 3}, {"hr", 2, 3}, {"hrs", 2, 3}, {"hour", 2, 3}, {"hours", 2, 3},
    {"d", 2, 4}, {"dy", 2, 4}, {"day", 2, 4}, {"days", 2, 4},
    {"w", 2, 5}, {"wk", 2, 5}, {"week", 2, 5}, {"weeks", 2, 5},
    {"y", 2, 6}, {"yr", 2, 6}, {"yrs", 2, 6}, {"year", 2, 6}, {"years", 2, 6},
    // Length
    {"um", 3, 1}, {"micron", 3, 1}, {"microns", 3, 1},
    {"mm", 3, 2}, {"millimeter", 3, 2}, {"millimeters", 3, 2},
    {"cm", 3, 3}, {"centimeter", 3, 3}, {"centimeters", 3, 3},
    {"m", 3, 4}, {"meter", 3, 4}, {"meters", 3, 4},
    {"km", 3, 5}, {"kilometer", 3, 5}, {"kilometers", 3, 5},
    {"in", 3, 6}, {"inch", 3, 6}, {"inches", 3, 6},
    {"ft", 3, 7}, {"feet", 3, 7}, {"foot", 3, 7},
    {"yd", 3, 8}, {"yds", 3, 8}, {"yard", 3, 8}, {"yards", 3, 8},
    {"sm", 3, 9}, {"smi", 3, 9}, {"mile", 3, 9}, {"mi", 3, 9}, {"statutemile", 3, 9}, {"statmi", 3, 9},
    {"nm", 3, 10}, {"nmi", 3, 10}, {"nauticalmile", 3, 10}, {"nautmi", 3, 10},
    // Velocity
    {"mmps", 4, 1}, {"mm/s", 4, 1}, {"mm/sec", 4, 1}, {"millimeter/second", 4, 1}, {"millimeters/second", 4, 1},
    {"cmps", 4, 2}, {"cm/s", 4, 2}, {"cm/sec", 4, 2}, {"centimeter/second", 4, 2}, {"centimeters/second", 4, 2},
    {"mps", 4, 3}, {"m/s", 4, 3}, {"m/sec", 4, 3}, {"meter/second", 4, 3}, {"meters/second", 4, 3},
    {"kph", 4, 4}, {"km/hr", 4, 4}, {"km/h", 4, 4}, {"kilometer/hour", 4, 4}, {"kilometers/hour", 4, 4},
    {"fps", 4, 5}, {"ftps", 4, 5}, {"ft/s", 4, 5}, {"ft/sec", 4, 5}, {"feet/sec", 4, 5}, {"feet/second", 4, 5},
    {"foot/second", 4, 5},
    {"knot", 4, 6}, {"knots", 4, 6},
    {"mph", 4, 7}, {"mile/hr", 4, 7}, {"mi/hr", 4, 7}, {"miles/hour", 4, 7}, {"mile/hour", 4, 7},
    {"m/min", 4, 8}, {"meter/minute", 4, 8}, {"meters/minute", 4, 8},
    {"m/hr", 4, 9}, {"m/hrs", 4, 9}, {"meter/hour", 4, 9}, {"meters/hour", 4, 9}, {"meters/hours", 4, 9},
    {"ft/min", 4, 10}, {"fpm", 4, 10}, {"feet/min", 4, 10}, {"foot/min", 4, 10},
    {"ft/hr", 4, 11}, {"ft/hour", 4, 11}, {"feet/hr", 4, 11}, {"feet/hour", 4, 11},
    // Temperature
    {"c", 5, 1}, {"celcius", 5, 1}, {"cel", 5, 1}, {"centigrade", 5, 1}, {"cen", 5, 1}, {"\xba" "c", 5, 1},
    {"f", 5, 2}, {"fahrenheit", 5, 2}, {"fah", 5, 2}, {"\xba" "f", 5, 2},
    {"k", 5, 3}, {"kelvin", 5, 3}, {"kel", 5, 3}, {"\xba" "k", 5, 3},
    {"r", 5, 4}, {"rankine", 5, 4}, {"ran", 5, 4}, {"\xba" "r", 5, 4},
    // Mass
    {"mg", 6, 1}, {"milligram", 6, 1},
    {"cg", 6, 2}, {"centigram", 6, 2},
    {"g", 6, 3}, {"gram", 6, 3},
    {"kg", 6, 4}, {"kilogram", 6, 4},
    {"oz", 6, 5}, {"once", 6, 5},
    {"lb", 6, 6}, {"pound", 6, 6},
    {"ton", 6, 7}, {"tonus", 6, 7},
    // Density
    {"g/cm^3", 7, 1}, {"g/cm3", 7, 1}, {"gram/cm^3", 7, 1}, {"gram/centimeter^3", 7, 1},
    {"g/m^3", 7, 2}, {"g/m3", 7, 2}, {"gram/meter^3", 7, 2},
    {"kg/m^3", 7, 3}, {"kg/m3", 7, 3}, {"kilogram/meter^3", 7, 3},
    {"oz/gal", 7, 4},
    {"oz/in^3", 7, 5}, {"oz/in3", 7, 5}, {"oz/cin", 7, 5},
    {"lb/in^3", 7, 6}, {"lbs/in^3", 7, 6}, {"lb/in3", 7, 6}, {"lbs/in3", 7, 6}, {"lb/cin", 7, 6}, {"lbs/cin", 7, 6},
    {"lb/ft^3", 7, 7}, {"lb/ft3", 7, 7}, {"lb/cft", 7, 7}, {"lb/cf", 7, 7},
    {"lbs/ft^3", 7, 7}, {"lbs/ft3", 7, 7}, {"lbs/cft", 7, 7}, {"lbs/cf", 7, 7},
    {"lb/yd^3", 7, 8}, {"lb/yd3", 7, 8}, {"lb/cyd", 7, 8}, {"lbs/yd^3", 7, 8}, {"lbs/yd3", 7, 8}, {"lbs/cyd", 7, 8},
    {"ton/yd^3", 7, 9}, {"ton/yd3", 7, 9}, {"ton/cyd", 7, 9}, {"tons/yd^3", 7, 9}, {"tons/yd3", 7, 9},
    {"tons/cyd", 7, 9},
    // Pressure
    {"pa", 8, 1}, {"pascal", 8, 1}, {"pascals", 8, 1},
    {"hpa", 8, 2}, {"heptopascal", 8, 2}, {"heptopascals", 8, 2},
    {"kpa", 8, 3}, {"kilopascal", 8, 3}, {"kilopascals", 8, 3},
    {"kg/cm^2", 8, 4},
    {"kg/m^2", 8, 5},
    {"mb", 8, 6}, {"milibar", 8, 6},
    {"b", 8, 7}, {"bar", 8, 7},
    {"mmhg", 8, 8},
    {"inhg", 8, 9},
    {"psf", 8, 10}, {"lb/ft^2", 8, 10}, {"lb/ft2", 8, 10}, {"lb/foot^2", 8, 10}, {"lb/foot2", 8, 10},
    {"psi", 8, 11}, {"lb/in^2", 8, 11}, {"lb/inch^2", 8, 11}, {"lb/in2", 8, 11}, {"lb/inch2", 8, 11},
    // Concentration as a mass fraction
    {"pph", 9, 1}, {"%", 9, 1},
    {"ppt", 9, 2}, {"g/kg", 9, 2}, {"psu", 9, 2},
    {"ppm", 9, 3}, {"mg/kg", 9, 3}, {"mgr/kg", 9, 3},
    {"kg/kg", 9, 4}, {"g/g", 9, 4},
    // Discharge
    {"cms", 10, 1}, {"m^3/s", 10, 1}, {"cu m/s", 10, 1}, {"m^3/sec", 10, 1}, {"meter^3/second", 10, 1},
    {"meter^3/seconds", 10, 1},
    {"cmh", 10, 2}, {"m^3/hr", 10, 2}, {"cu m/hr", 10, 2}, {"m^3/hour", 10, 2}, {"meter^3/hour", 10, 2},
    {"meter^3/hours", 10, 2},
    {"cmd", 10, 3}, {"m^3/d", 10, 3}, {"cu m/d", 10, 3}, {"m^3/day", 10, 3}, {"meter^3/day", 10, 3},
    {"meter^3/days", 10, 3},
    {"cfs", 10, 4}, {"ft^3/s", 10, 4}, {"cu ft/s", 10, 4}, {"ft^3/sec", 10, 4}, {"feet^3/second", 10, 4},
    {"feet^3/seconds", 10, 4},
    {"cfh", 10, 5}, {"ft^3/hr", 10, 5}, {"cu ft/hr", 10, 5}, {"ft^3/hour", 10, 5}, {"feet^3/hour", 10, 5},
    {"feet^3/hours", 10, 5},
    {"cfd", 10, 6}, {"ft^3/d", 10, 6}, {"cu ft/d", 10, 6}, {"ft^3/day", 10, 6}, {"feet^3/day", 10, 6},
    {"feet^3/days", 10, 6},
    {"ls", 10, 7}, {"l/s", 10, 7}, {"l/sec", 10, 7}, {"l/second", 10, 7}, {"l/seconds", 10, 7},
    {"lh", 10, 8}, {"l/h", 10, 8}, {"l/hr", 10, 8}, {"l/hour", 10, 8}, {"l/hours", 10, 8},
    {"ld", 10, 9}, {"l/d", 10, 9}, {"l/day", 10, 9}, {"l/days", 10, 9},
    {"cys", 10, 10}, {"yd^3/s", 10, 10}, {"cu yd/s", 10, 10}, {"yd^3/sec", 10, 10}, {"yard^3/second", 10, 10},
    {"yard^3/seconds", 10, 10},
    {"cyh", 10, 11}, {"yd^3/hr", 10, 11}, {"cu yd/hr", 10, 11}, {"yard^3/hour", 10, 11}, {"yard^3/hours", 10, 11},
    {"cyd", 10, 12}, {"yd^3/d", 10, 12}, {"cu yd/d", 10, 12}, {"yd^3/day", 10, 12}, {"yard^3/day", 10, 12},
    {"yard^3/days", 10, 12},
    // Volume
    {"mm^3", 11, 1}, {"millimeter^3", 11, 1}, {"cu millimeter", 11, 1}, {"cu millimeters", 11, 1},
    {"cm^3", 11, 2}, {"centimeter^3", 11, 2}, {"cu centimeter", 11, 2}, {"cu centimeters", 11, 2},
    {"m^3", 11, 3}, {"cu m", 11, 3}, {"cu meter", 11, 3}, {"cu meters", 11, 3},
    {"km^3", 11, 4}, {"cu kilometer", 11, 4}, {"cu kilometers", 11, 4},
    {"in^3", 11, 5}, {"inch^3", 11, 5}, {"cu inch", 11, 5}, {"cu inches", 11, 5},
    {"ft^3", 11, 6}, {"feet^3", 11, 6}, {"foot^3", 11, 6},
    {"yd^3", 11, 7}, {"yds^3", 11, 7}, {"yard^3", 11, 7}, {"cu yards", 11, 7},
    {"sm^3", 11, 8}, {"smi^3", 11, 8}, {"mile^3", 11, 8}, {"cu mile", 11, 8}, {"mi^3", 11, 8}, {"cu mi", 11, 8},
    {"statutemile^3", 11, 8}, {"statmi^3", 11, 8},
    {"nm^3", 11, 9}, {"nmi^3", 11, 9}, {"nauticalmile^3", 11, 9}, {"cu nauticalmile", 11, 9}, {"nautmi^3", 11, 9},
    {"gal", 11, 10}, {"gallon", 11, 10}, {"gallons", 11, 10},
    {"ml", 11, 11}, {"mililiter", 11, 11}, {"mililitre", 11, 11},
    {"l", 11, 12}, {"liter", 11, 12}, {"litre", 11, 12},
    // Acceleration
    {"m/s^2", 12, 1}, {"meter/second^2", 12, 1}, {"m/sec^2", 12, 1},
    {"ft/s^2", 12, 2}, {"feet/second^2", 12, 2}, {"ft/sec^2", 12, 2},
    // Area per time (diffusivity)
    {"m^2/s", 13, 1}, {"meter^2/second", 13, 1}, {"m^2/sec", 13, 1},
    {"ft^2/s", 13, 2}, {"feet^2/second", 13, 2}, {"ft^2/sec", 13, 2},
};

// Value of each unit in the reference unit of its kind (kinds 1 to 13, units 1 to 12), as
// single-precision constants. Temperature (kind 5) has no common factor; see kTemperature.
constexpr real kValues[14][12] = {
    {},
    // Angle [rad]: radian, degree (pi/180)
    {1.0f, 0.017453292f},
    // Time [s]: second, minute, hour, day, week, year of 365 days
    {1.0f, 60.0f, 3600.0f, 86400.0f, 604800.0f, 31536000.0f},
    // Length [m]: um, mm, cm, m, km, inch, foot, yard, statute mile, nautical mile
    {1e-6f, 0.001f, 0.01f, 1.0f, 1000.0f, 0.0254f, 0.3048f, 0.9144f, 1609.344f, 1852.0f},
    // Velocity [m/s]: mm/s, cm/s, m/s, km/h, ft/s, knot (1852/3600), mph, m/min, m/h, ft/min, ft/h
    {0.001f, 0.01f, 1.0f, 0.27777778f, 0.3048f, 0.51444444f, 0.44704f, 0.016666667f, 0.00027777778f,
     0.00508f, 0.000084666667f},
    // Temperature: see kTemperature
    {},
    // Mass [kg]: mg, cg, g, kg, ounce, pound, long ton of 2240 pounds
    {1e-6f, 1e-5f, 0.001f, 1.0f, 0.028349523f, 0.45359237f, 1016.0469f},
    // Density [kg/m^3]: g/cm^3, g/m^3, kg/m^3, oz/US gal, oz/in^3, lb/in^3, lb/ft^3, lb/yd^3,
    // long ton/yd^3
    {1000.0f, 0.001f, 1.0f, 7.4891517f, 1729.994f, 27679.905f, 16.018463f, 0.59327642f, 1328.9392f},
    // Pressure [Pa]: Pa, hPa, kPa, kgf/cm^2, kgf/m^2, mbar, bar, mmHg, inHg, lbf/ft^2, lbf/in^2
    {1.0f, 100.0f, 1000.0f, 98066.5f, 9.80665f, 100.0f, 100000.0f, 133.322f, 3386.39f, 47.8803f, 6894.76f},
    // Mass fraction [kg/kg]: part per hundred, thousand, million; kg/kg
    {0.01f, 0.001f, 1e-6f, 1.0f},
    // Discharge [m^3/s]: m^3/s, m^3/h, m^3/d, ft^3/s, ft^3/h, ft^3/d, l/s, l/h, l/d, yd^3/s,
    // yd^3/h, yd^3/d
    {1.0f, 0.00027777778f, 0.000011574074f, 0.028316847f, 0.0000078657907f, 3.2774128e-7f, 0.001f,
     2.7777778e-7f, 1.1574074e-8f, 0.76455486f, 0.00021237635f, 0.0000088490146f},
    // Volume [m^3]: mm^3, cm^3, m^3, km^3, in^3, ft^3, yd^3, statute mile^3, nautical mile^3,
    // US gallon (231 in^3), ml, l
    {1e-9f, 1e-6f, 1.0f, 1e9f, 0.000016387064f, 0.028316847f, 0.76455486f, 4.1681818e9f, 6.3521822e9f,
     0.0037854118f, 1e-6f, 0.001f},
    // Acceleration [m/s^2]: m/s^2, ft/s^2
    {1.0f, 0.3048f},
    // Diffusivity [m^2/s]: m^2/s, ft^2/s
    {1.0f, 0.09290304f},
};

// Number of units in each kind.
constexpr int kUnitCount[14] = {0, 2, 6, 10, 11, 4, 7, 9, 11, 4, 12, 12, 2, 2};

// Temperature scales 1 Celsius, 2 Fahrenheit, 3 kelvin, 4 Rankine, tied to the kelvin by
// T = a*T_K + b. From scale A to scale B: factor a_B/a_A, offset b_B - b_A*a_B/a_A.
// Indexed [target][source].
constexpr real kTempFactor[4][4] = {
    {1.0f, 0.5555556f, 1.0f, 0.5555556f},
    {1.8f, 1.0f, 1.8f, 1.0f},
    {1.0f, 0.5555556f, 1.0f, 0.5555556f},
    {1.8f, 1.0f, 1.8f, 1.0f},
};
constexpr real kTempOffset[4][4] = {
    {0.0f, -17.777779f, -273.15f, -273.15f},
    {32.0f, 0.0f, -459.67f, -459.67f},
    {273.15f, 255.37222f, 0.0f, 0.0f},
    {491.67f, 459.67f, 0.0f, 0.0f},
};

constexpr bool lower_case_only(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

// The table's own consistency: 353 names of 92 units, each name once, stored in lower case,
// every unit number within its kind and every unit named at least once.
constexpr bool table_consistent() {
  constexpr std::size_t n = std::size(kNames);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& e = kNames[i];
    if (!lower_case_only(e.name) || e.name.empty()) return false;
    if (e.kind < 1 || e.kind > 13 || e.unit < 1 || e.unit > kUnitCount[e.kind]) return false;
    for (std::size_t j = i + 1; j < n; ++j)
      if (kNames[j].name == e.name) return false;
  }
  for (int k = 1; k <= 13; ++k)
    for (int u = 1; u <= kUnitCount[k]; ++u) {
      bool named = false;
      for (const auto& e : kNames) named = named || (e.kind == k && e.unit == u);
      if (!named) return false;
    }
  return true;
}
static_assert(std::size(kNames) == 353, "the unit table accepts 353 names");
static_assert(table_consistent(), "unit names unique, lower case, and every unit named");
constexpr int unit_total() {
  int t = 0;
  for (int c : kUnitCount) t += c;
  return t;
}
static_assert(unit_total() == 92, "the unit table holds 92 units");

// A message line of the conversion error: one blank, the text, the name without its trailing
// blanks, held in a 100-character line.
std::string message_line(std::string_view text, std::string_view name) {
  return pad(" " + std::string(text) + rtrim(name), 100);
}

}  // namespace

void unit_lookup(std::string_view name, int& unit, int& kind, int& status) {
  std::string s = rtrim(name);
  lowercase(s);
  unit = 0;
  kind = kUnitNone;
  status = 0;
  if (s.empty() || s == "!" || s == "#" || s == "-") return;
  for (const auto& e : kNames) {
    if (e.name == s) {
      unit = e.unit;
      kind = e.kind;
      return;
    }
  }
  status = -1;
}

namespace {
// The conversion error, followed by the caller's lines saying where the value came from.
[[noreturn]] void unit_error(std::vector<std::string> lines, const std::vector<std::string>& where) {
  lines.insert(lines.begin(), "Unit conversion error");
  lines.insert(lines.end(), where.begin(), where.end());
  diag_print_error_lines(std::vector<std::string_view>(lines.begin(), lines.end()));
}
}  // namespace

void unitconv(std::string_view from, std::string_view to, real& factor, real& offset,
              const std::vector<std::string>& where) {
  int ua, ka, sa, ub, kb, sb;
  unit_lookup(from, ua, ka, sa);
  if (sa == -1) unit_error({message_line("   Unknown \"from\" unit type: ", from)}, where);
  unit_lookup(to, ub, kb, sb);
  if (sb == -1) unit_error({message_line("   Unknown \"to\" unit type: ", to)}, where);
  if (ka != kb)
    unit_error({message_line("   \"To\" and \"from\" units do not match ", ""), message_line("   \"To\" Units: ", to),
                message_line("   \"From\" Units: ", from)},
               where);
  if (ua == 0 || ub == 0) {
    factor = 1.0f;
    offset = 0.0f;
    return;
  }
  units.unit_factor_table.fill(0.0f);
  units.unit_offset_table.fill(0.0f);
  const int n = kUnitCount[ka];
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      if (ka == kUnitTemperature) {
        units.unit_factor_table(b, a) = kTempFactor[b - 1][a - 1];
        units.unit_offset_table(b, a) = kTempOffset[b - 1][a - 1];
      } else {
        // The diagonal is exactly 1 by the quotient of a value by itself.
        units.unit_factor_table(b, a) = kValues[ka][a - 1] / kValues[ka][b - 1];
      }
    }
  }
  factor = units.unit_factor_table(ub, ua);
  offset = units.unit_offset_table(ub, ua);
}

void unitconv(std::string_view from, std::string_view to, real& factor) {
  real offset;
  unitconv(from, to, factor, offset);
}

void unitconv_scal(std::string_view from, std::string_view to, real& value, const std::vector<std::string>& where) {
  real factor, offset;
  unitconv(from, to, factor, offset, where);
  const real original = value;
  const real scaled = value * factor;
  value = scaled + offset;
  // A value near the top of single precision can overflow in the larger unit.
  if (!std::isfinite(value))
    unit_error({message_line("   Value out of range after conversion: ", trim(fmt_es(original, 12, 4))),
                message_line("   \"From\" Units: ", from), message_line("   \"To\" Units: ", to)},
               where);
}

void unitconv_vec(std::string_view from, std::string_view to, int n, real* values) {
  real factor, offset;
  unitconv(from, to, factor, offset);
  for (int i = 0; i < n; ++i) {
    const real scaled = values[i] * factor;
    values[i] = scaled + offset;
  }
}

}  // namespace tav
