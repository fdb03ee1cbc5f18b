// Readers of the flux, water-level and velocity sub-blocks of a boundary block. Each keyword is a
// row of its sub-block's table: a plain value (a clamped integer, an even width, a switch, a
// level in metres) is read and stored by the row alone; the rest are actions below.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string_view>

#include "base/fixfmt.hpp"
#include "boundary/bnd_cards.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

bool bnd_next_word(CardFile& cards, std::string& word) {
  if (cards.at_end()) return false;
  word.clear();
  ListReader rd(cards);
  rd.text(word, 37);
  return rd.status() != kReadEnd;
}

namespace {

// The value items after the keyword of the line just read, each checked as a number by `parse`;
// a missing or unreadable item stops the run naming the line and the text.
template <std::size_t N, class Parse>
void read_items(CardFile& cards, Parse parse) {
  const int line_number = cards.line_number();
  const std::string line = rtrim(card_reread_line(cards));
  std::string name;
  std::array<std::string, N> items;
  ListReader rd(line);
  rd(name, 37);
  for (std::string& s : items) rd(s);
  for (std::size_t k = 0; k < N; ++k) {
    if (items[k].empty())
      diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value", card_line_ref(cards, line_number));
    const int bad = parse(k, items[k]);
    if (bad)
      diag_print_error("Invalid Card Specification: ", line,
                       (bad > 1 ? "  Card value is out of range: " : "  Card value is not a number: ") + items[k],
                       card_line_ref(cards, line_number));
  }
}

// 0 a number that fits a 32-bit real, 1 not a number, 2 out of range.
int parse_real32(const std::string& s, real& v) {
  double d = 0;
  if (!parse_real(s, d)) return 1;
  if (std::fabs(d) > 3.4028234663852886e38) return 2;
  v = static_cast<real>(d);
  return 0;
}

}  // namespace

void bnd_read_value(CardFile& cards, int& v) {
  read_items<1>(cards, [&](std::size_t, const std::string& s) {
    long long x = 0;
    if (!parse_int(s, x)) return 1;
    if (x < INT_MIN || x > INT_MAX) return 2;
    v = static_cast<int>(x);
    return 0;
  });
}

void bnd_read_value(CardFile& cards, real& v) {
  read_items<1>(cards, [&](std::size_t, const std::string& s) { return parse_real32(s, v); });
}

void bnd_read_value(CardFile& cards, real& v1, real& v2) {
  read_items<2>(cards, [&](std::size_t k, const std::string& s) { return parse_real32(s, k == 0 ? v1 : v2); });
}

BndLine::BndLine(CardFile& c, int nitems)
    : cards(&c), line_number(c.line_number()), line(rtrim(card_reread_line(c))),
      items(card_read_words(c, nitems, 1000)) {}

void BndLine::fail(const std::string& why) const {
  diag_print_error("Invalid Card Specification: ", line, why, card_line_ref(*cards, line_number));
}

const std::string& BndLine::word(int k) const {
  const std::string& s = items.at(static_cast<std::size_t>(k - 1));
  if (s.empty()) fail("  Missing Card Value");
  return s;
}

real BndLine::num(int k) const {
  real v = 0.0f;
  const std::string& s = word(k);
  const int bad = parse_real32(s, v);
  if (bad) fail((bad > 1 ? "  Card value is out of range: " : "  Card value is not a number: ") + s);
  return v;
}

int BndLine::integer(int k) const {
  const std::string& s = word(k);
  long long x = 0;
  if (!parse_int(s, x)) fail("  Card value is not a number: " + s);
  if (x < INT_MIN || x > INT_MAX) fail("  Card value is out of range: " + s);
  return static_cast<int>(x);
}

std::string BndLine::folder(int k) const {
  std::string s = word(k);
  const std::size_t at = line.find(s);
  if (at != std::string::npos && line.compare(at + s.size(), 1, "/") == 0) s += '/';
  return s;
}

real bnd_incident_angle(real value) {
  // Direction in the grid's axes, brought once into 0..360.
  real d = 90.0f - grid.settings.angle - value;
  if (d < 0.0f) d += 360.0f;
  else if (d > 360.0f) d -= 360.0f;
  return d * 0.017453292f;
}

namespace {

using B = BndBlock;

// A water level lies within 10 km of the datum: a constant level beyond it is no water level.
constexpr CardRange kLevelRange{-1.0e4f, 1.0e4f};

// What a keyword does.
enum class Op {
  Clamped,     // an integer brought into lo..hi
  EvenWidth,   // an integer; an odd one is raised by one (a smoothing window about its centre)
  Switch,      // ON or OFF
  Metres,      // a level with an optional unit, held in metres
  End,         // ends the sub-block
  // Flux sub-block.
  RatingCurve,
  FluxValue,
  FluxCurve,
  FluxUnits,
  InflowDir,
  Conveyance,
  // Water-level sub-block.
  WseConstant,
  WseCurve,
  WseData,
  WseOutputFile,
  WseNest,
  InterpMethod,
  WseOrder,
  Gradients,
  WseConstituents,
  // Velocity sub-block.
  VelData,
  VelOutputFile,
  VelNest,
  VelConstituents,
};

struct Key {
  std::array<std::string_view, 6> names;  // keyword and its aliases
  Op op;
  int B::*i = nullptr;   // member of Clamped and EvenWidth
  bool B::*b = nullptr;  // member of Switch
  real B::*r = nullptr;  // member of Metres
  int lo = INT_MIN, hi = INT_MAX;
};

constexpr Key clamped(std::array<std::string_view, 6> names, int B::*m, int lo, int hi) {
  return {names, Op::Clamped, m, nullptr, nullptr, lo, hi};
}
constexpr Key as_given(std::array<std::string_view, 6> names, int B::*m) {
  return {names, Op::Clamped, m};
}
constexpr Key even_width(std::array<std::string_view, 6> names, int B::*m) {
  return {names, Op::EvenWidth, m};
}
constexpr Key on_off(std::array<std::string_view, 6> names, bool B::*m) {
  return {names, Op::Switch, nullptr, m};
}
constexpr Key metres(std::array<std::string_view, 6> names, real B::*m) {
  return {names, Op::Metres, nullptr, nullptr, m};
}
constexpr Key action(std::array<std::string_view, 6> names, Op op) { return {names, op}; }

constexpr std::array<std::string_view, 6> kSpaceIterNames = {
    "SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS", "SPACIAL_SMOOTHING_ITERATIONS",
    "SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER"};
constexpr std::array<std::string_view, 6> kSpaceWidthNames = {"SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH",
                                                              "SMOOTHING_WIDTH", "SMOOTH_WIDTH"};
constexpr std::array<std::string_view, 6> kOrderNames = {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"};

const Key kFluxKeys[] = {
    action({"RATING_CURVE", "STAGE_FLOW_CURVE", "STAGE_FLUX_CURVE"}, Op::RatingCurve),
    action({"FLUX_CONSTANT", "FLUX_VALUE", "VALUE"}, Op::FluxValue),
    action({"FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE"}, Op::FluxCurve),
    action({"FLUX_UNITS", "UNITS"}, Op::FluxUnits),
    action({"INFLOW_DIRECTION", "INFLOW_ANGLE", "ANGLE", "DIRECTION", "POSITIVE_FLOW_DIRECTION"}, Op::InflowDir),
    action({"CONVEYANCE_COEFFICIENT", "CONVEYANCE_COEF", "CONVEYANCE"}, Op::Conveyance),
    clamped(kOrderNames, &B::flux_order, 1, 3),
    clamped({"TIME_SMOOTH_ITER"}, &B::flux_smooth_iter, 0, 3),
    clamped({"TIME_SMOOTH_WIDTH"}, &B::flux_smooth_width, 0, 9),
    action({"FLUX_BOUNDARY_END", "FLUX_END", "END"}, Op::End),
};

const Key kWseKeys[] = {
    action({"WSE_CONSTANT", "WSE_VALUE", "VALUE"}, Op::WseConstant),
    action({"WSE_CURVE", "CURVE"}, Op::WseCurve),
    action({"WSE_DATA", "WSE_DATASET", "DATASET", "DATA", "CURVES"}, Op::WseData),
    on_off({"WSE_OUTPUT", "OUT", "OUTPUT"}, &B::wse_out_on),
    action({"WSE_OUTPUT_FILE", "OUTPUT_FILE"}, Op::WseOutputFile),
    action({"WSE_NEST", "WSE_PARENT", "SIMULATION", "SOLUTION", "WSE_SOLUTION"}, Op::WseNest),
    action({"INTERPOLATION_METHOD"}, Op::InterpMethod),
    action({"TIME_INTERP_ORDER"}, Op::WseOrder),
    clamped({"TIME_SMOOTH_ITER"}, &B::wse_smooth_iter, 0, 10),
    clamped({"TIME_SMOOTH_WIDTH"}, &B::wse_smooth_width, 0, 9),
    as_given(kSpaceIterNames, &B::wse_sp_iter),
    even_width(kSpaceWidthNames, &B::wse_sp_width),
    metres({"WSE_OFFSET", "OFFSET_WSE", "OFFSET"}, &B::wse_offset),
    on_off({"WSE_ADJUSTMENT", "ADJUSTMENT", "WIND_WAVE_CORRECTION", "WIND_WAVE_ADJUSTMENT", "CORRECTION"},
           &B::wse_corr_on),
    action({"WSE_GRADIENTS"}, Op::Gradients),
    action({"WSE_CONSTITUENTS"}, Op::WseConstituents),
    action({"WSE_BOUNDARY_END", "WSE_END", "WSE_FORCING_END", "END"}, Op::End),
};

const Key kVelKeys[] = {
    action({"VEL_DATA", "VEL_DATASET", "DATASET", "DATA", "CURVES"}, Op::VelData),
    action({"VEL_NEST", "VEL_PARENT", "SIMULATION", "SOLUTION", "VEL_SOLUTION"}, Op::VelNest),
    on_off({"VEL_OUTPUT", "OUT", "OUTPUT"}, &B::vel_out_on),
    action({"VEL_OUTPUT_FILE", "OUTPUT_FILE"}, Op::VelOutputFile),
    clamped(kOrderNames, &B::vel_order, 1, 3),
    clamped({"TIME_SMOOTH_ITER"}, &B::vel_smooth_iter, 0, 10),
    clamped({"TIME_SMOOTH_WIDTH"}, &B::vel_smooth_width, 0, 9),
    as_given(kSpaceIterNames, &B::vel_sp_iter),
    even_width(kSpaceWidthNames, &B::vel_sp_width),
    action({"VEL_CONSTITUENTS"}, Op::VelConstituents),
    action({"VEL_BOUNDARY_END", "VEL_END", "VEL_FORCING_END", "END"}, Op::End),
};

template <std::size_t N>
const Key* find_key(const Key (&keys)[N], const std::string& word) {
  for (const Key& k : keys)
    for (std::string_view n : k.names)
      if (!n.empty() && n == word) return &k;
  return nullptr;
}

// The word after the keyword of the line just read (up to `maxlen` characters); empty when the
// line has none.
std::string read_word(CardFile& cards, std::size_t maxlen = 37) {
  const std::string line = card_reread_line(cards);
  std::string name, word;
  ListReader rd(line);
  rd(name, 37)(word, maxlen);
  return word;
}

// The keyword of the line just read, as written.
std::string line_keyword(CardFile& cards) {
  const std::string line = card_reread_line(cards);
  std::string word;
  ListReader rd(line);
  rd.text(word, 37);
  return word;
}

// The file name after an output-file keyword, written beside the card file; a line without one
// stops the run.
std::string read_file_name(CardFile& cards) {
  const int line_number = cards.line_number();
  std::string file = read_word(cards, 200);
  if (file.empty())
    diag_print_error("Could not read file name of card: ", rtrim(card_reread_line(cards)),
                     card_line_ref(cards, line_number));
  return file_beside(run.flow_path, file);
}

// Stores a plain value; false for the keywords that are actions.
bool read_plain(CardFile& cards, const Key& k, BndBlock& blk) {
  switch (k.op) {
    case Op::Clamped: {
      int v = 0;
      bnd_read_value(cards, v);
      blk.*k.i = std::max(k.lo, std::min(k.hi, v));
      return true;
    }
    case Op::EvenWidth: {
      int v = 0;
      bnd_read_value(cards, v);
      // An odd width is raised by one; the largest integer, odd, is lowered instead.
      if (v % 2 != 0) v = v == INT_MAX ? v - 1 : v + 1;
      blk.*k.i = v;
      return true;
    }
    case Op::Switch: {
      int status = 0;
      card_read_on_off(cards, blk.*k.b, status);
      return true;
    }
    case Op::Metres: {
      int status = 0;
      card_read_real(cards, "m", "m", blk.*k.r, status);
      return true;
    }
    default:
      return false;
  }
}

// Reads the lines of a sub-block: at most `limit` lines, comment lines included; each other line
// is offered by its first word to `on_key` with the keyword's row (null for an unknown word,
// which is passed over) until an end word. The end of the file ends the sub-block quietly; after
// `limit` lines the following lines go back to the boundary block.
template <std::size_t N, class F>
void read_sub_block(CardFile& cards, const Key (&keys)[N], int limit, BndBlock& blk, F on_key) {
  std::string word;
  for (int n = 1; n <= limit; ++n) {
    if (!bnd_next_word(cards, word)) return;
    if (bnd_is_comment(word)) continue;
    const Key* k = find_key(keys, word);
    if (!k) continue;
    if (k->op == Op::End) return;
    if (!read_plain(cards, *k, blk)) on_key(k->op);
  }
}

void read_dataset(CardFile& cards, std::string& file, std::string& path) {
  card_read_dataset(cards, run.flow_name, run.flow_path, file, path);
}

// Units code of a flux units text; -1 for a text that names no flux unit. A text beginning with
// "!" or "#" is a comment after the value and leaves the units per cell.
int flux_units_code(const std::string& text) {
  if (bnd_is_comment(text)) return kFluxM3sCell;
  static constexpr std::array<std::array<std::string_view, 5>, 4> kNames = {{
      {"m^3/s/cell", "m^3/sec/cell", "CUBIC_METERS_PER_SECOND_PER_CELL"},
      {"m^3/s", "m^3/s/boundary", "m^3/sec", "m^3/sec/boundary", "CUBIC_METERS_PER_SECOND_PER_BOUNDARY"},
      {"ft^3/s", "ft^3/sec", "ft^3/s/boundary", "ft^3/sec/boundary", "CUBIC_FEET_PER_SECOND_PER_BOUNDARY"},
      {"ft^3/s/cell", "ft^3/sec/cell", "CUBIC_FEET_PER_SECOND_PER_CELL"},
  }};
  for (std::size_t code = 0; code < kNames.size(); ++code)
    for (std::string_view n : kNames[code])
      if (!n.empty() && n == text) return static_cast<int>(code);
  return -1;
}

}  // namespace

void bnd_block_flux(CardFile& cards, BndBlock& blk) {
  blk.kind = 0;
  std::string units = "m^3/s/cell";
  int units_line = 0;
  read_sub_block(cards, kFluxKeys, 10, blk, [&](Op op) {
    switch (op) {
      case Op::RatingCurve:
        read_dataset(cards, blk.flux_file, blk.flux_path);
        blk.kind = 1;
        blk.flux_kind = kFluxRating;
        break;
      case Op::FluxValue: {
        // A unit word after the number replaces the units; without one they stay as they were.
        const std::string line = card_reread_line(cards, 200);
        std::string name, value, word;
        ListReader rd(line);
        rd(name, 37)(value)(word, 40);
        bnd_read_value(cards, blk.flux_value);
        if (!word.empty()) {
          units = word;
          units_line = cards.line_number();
        }
        blk.kind = 1;
        blk.flux_kind = kFluxConstant;
        break;
      }
      case Op::FluxCurve:
        read_dataset(cards, blk.flux_file, blk.flux_path);
        blk.kind = 1;
        blk.flux_kind = kFluxCurve;
        break;
      case Op::FluxUnits: {
        const std::string word = read_word(cards, 40);
        if (!word.empty()) {
          units = word;
          units_line = cards.line_number();
        }
        break;
      }
      case Op::InflowDir: {
        // Compass-free direction in the grid's axes, brought once into 0..360.
        real value = 0.0f;
        bnd_read_value(cards, value);
        real d = 90.0f - grid.settings.angle - value;
        if (d < 0.0f) d += 360.0f;
        else if (d > 360.0f) d -= 360.0f;
        blk.flux_dir = d;
        break;
      }
      case Op::Conveyance: {
        real value = 0.0f;
        bnd_read_value(cards, value);
        blk.flux_conv = std::max(0.5f, std::min(1.0f, value));
        break;
      }
      default:
        break;
    }
  });
  if (blk.kind == 0)
    diag_print_error("Input flux data must be specified for flux block", card_line_ref(cards));
  const int code = flux_units_code(units);
  if (code < 0)
    diag_print_error("Unrecognized Flux Units", " Optional units are:", "  CUBIC_METERS_PER_SECOND_PER_CELL",
                     "  CUBIC_METERS_PER_SECOND_PER_BOUNDARY", "  CUBIC_FEET_PER_SECOND_PER_BOUNDARY",
                     "  Units given: " + units, card_line_ref(cards, units_line));
  blk.flux_units = code;
}

void bnd_block_wse(CardFile& cards, BndBlock& blk) {
  blk.kind = 0;
  read_sub_block(cards, kWseKeys, 20, blk, [&](Op op) {
    switch (op) {
      case Op::WseConstant: {
        int status = 0;
        card_read_real(cards, "m", "m", blk.wse_value, status);
        if (!kLevelRange.holds(blk.wse_value))
          card_check_range(cards, line_keyword(cards), blk.wse_value, kLevelRange, "m");
        blk.kind = 3;
        blk.tide_astro = false;
        // A constant level needs no interpolation in time.
        blk.wse_order = 0;
        break;
      }
      case Op::WseCurve:
        read_dataset(cards, blk.wse_file, blk.wse_path);
        blk.kind = 3;
        blk.tide_astro = false;
        break;
      case Op::WseData:
        read_dataset(cards, blk.wse_file, blk.wse_path);
        blk.kind = 4;
        blk.tide_astro = false;
        break;
      case Op::WseOutputFile:
        blk.wse_file = read_file_name(cards);
        blk.wse_out_on = true;
        break;
      case Op::WseNest:
        blk.kind = 7;
        blk.tide_astro = false;
        break;
      case Op::InterpMethod: {
        const std::string w = read_word(cards);
        blk.wse_method = (w == "CUBIC_SPLINE" || w == "CS") ? 2 : 1;
        break;
      }
      case Op::WseOrder: {
        int v = 0;
        bnd_read_value(cards, v);
        blk.wse_order = std::max(1, std::min(3, v));
        blk.wse_method = 1;
        break;
      }
      case Op::Gradients: {
        const int line_number = cards.line_number();
        real gx = 0.0f, gy = 0.0f;
        bnd_read_value(cards, gx, gy);
        if (blk.kind == 4)
          diag_print_error("Cannot specify wse gradients for ", "   nested boundary conditions",
                           card_line_ref(cards, line_number));
        // Gradients given along east and north, turned into the grid's axes.
        const real theta = grid.settings.angle * 0.017453292f;
        blk.wse_gradx = gx * std::cos(theta) + gy * std::sin(theta);
        blk.wse_grady = gy * std::cos(theta) - gx * std::sin(theta);
        break;
      }
      case Op::WseConstituents: {
        const int line_number = cards.line_number();
        const std::string w = read_word(cards);
        if (w == "TIDAL_CONSTITUENTS" || w == "TIDAL") {
          blk.kind = 2;
          blk.tide_astro = true;
        } else if (w == "HARMONIC_CONSTITUENTS" || w == "HARMONIC") {
          blk.kind = 2;
          blk.tide_astro = false;
        } else if (w == "TIDAL_DATABASE") {
          blk.kind = 9;
        } else {
          diag_print_error("Invalid value for card WSE_CONSTITUENTS", "  Valid options are:", "    TIDAL_CONSTITUENTS",
                           "    HARMONIC_CONSTITUENTS", "    TIDAL_DATABASE", "  Value given: " + w,
                           card_line_ref(cards, line_number));
        }
        break;
      }
      default:
        break;
    }
  });
}

void bnd_block_vel(CardFile& cards, BndBlock& blk) {
  blk.kind = 0;
  read_sub_block(cards, kVelKeys, 10, blk, [&](Op op) {
    switch (op) {
      case Op::VelData:
        read_dataset(cards, blk.vel_file, blk.vel_path);
        blk.kind = 5;
        break;
      case Op::VelNest:
        blk.kind = 8;
        break;
      case Op::VelOutputFile:
        blk.vel_file = read_file_name(cards);
        blk.vel_out_on = true;
        break;
      case Op::VelConstituents: {
        const int line_number = cards.line_number();
        const std::string w = read_word(cards);
        if (w != "TIDAL_DATABASE")
          diag_print_error("Invalid value for card VEL_CONSTITUENTS", "  Only valid options is:", "    TIDAL_DATABASE",
                           "  Value given: " + w, card_line_ref(cards, line_number));
        blk.kind = 9;
        break;
      }
      default:
        break;
    }
  });
}

}  // namespace tav
