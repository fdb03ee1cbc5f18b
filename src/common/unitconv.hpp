// Named units and their conversion. The unit table assigns every accepted unit name to one unit
// of one of thirteen kinds (angle, time, length, velocity, temperature, mass, density, pressure,
// mass fraction, discharge, volume, acceleration, diffusivity); numbers convert between units of
// one kind by a factor and, between temperature scales, an offset. Units of different kinds never
// convert into each other: asking for it, or naming a unit the table does not know, is fatal.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Kind codes of the unit table.
enum UnitKind : int {
  kUnitNone = 0,
  kUnitAngle = 1,
  kUnitTime = 2,
  kUnitLength = 3,
  kUnitVelocity = 4,
  kUnitTemperature = 5,
  kUnitMass = 6,
  kUnitDensity = 7,
  kUnitPressure = 8,
  kUnitConcentration = 9,
  kUnitDischarge = 10,
  kUnitVolume = 11,
  kUnitAcceleration = 12,
  kUnitDiffusivity = 13,
};

// Working storage of the conversion: factors and offsets of one kind at a time, indexed
// (target unit, source unit), 12 x 12; entries outside the kind's block are zero. Refilled on
// every conversion between two real units; nothing is carried from one call to the next.
struct UnitVars {
  Array2<real> unit_factor_table{12, 12};  // x[source] * factor = x[target]
  Array2<real> unit_offset_table{12, 12};  // added after the factor (temperature only)
};
extern UnitVars units;

// Looks a unit name up. Letters A-Z match a-z, trailing blanks are ignored, leading blanks count.
// A blank name, "!", "#" and "-" mean "no unit" (unit 0, kind 0, status 0). An unknown name gives
// unit 0, kind 0 and status -1. Keeps no state and writes no message.
void unit_lookup(std::string_view name, int& unit, int& kind, int& status);

// Factor (and offset) that carry a number from unit `from` to unit `to`: x * factor + offset.
// Fatal "Unit conversion error" when a name is unknown (the source is checked first) or the
// kinds differ. Two no-unit marks give factor 1 and offset 0.
void unitconv(std::string_view from, std::string_view to, real& factor);
// `where`: further lines of the error message saying where the value came from (a card line).
void unitconv(std::string_view from, std::string_view to, real& factor, real& offset,
              const std::vector<std::string>& where = {});

// Converts a value in place: value * factor, rounded to single precision, then + offset.
void unitconv_scal(std::string_view from, std::string_view to, real& value,
                   const std::vector<std::string>& where = {});

// Converts n values in place with one factor and offset. Both names are checked even when n is
// zero or less, in which case the values are left unchanged.
void unitconv_vec(std::string_view from, std::string_view to, int n, real* values);

}  // namespace tav
