#include "met/met_cards.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "grid/grid_cards.hpp"
#include "met/met_vars.hpp"

namespace tav {

namespace {

using S = MetVars::Settings;

// Lines each block may take before it ends by itself; a projection block inside does not count.
constexpr int kWindCurveBlockLines = 15;
constexpr int kOwBlockLines = 4;
constexpr int kSingleBlockLines = 4;
constexpr int kStationBlockLines = 20;
// Limits of the spatial smoothing passes.
constexpr int kSmoothMax = 100;

bool is(std::string_view card, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), card) != names.end();
}

[[noreturn]] void bad_value(const CardFile& cards, const std::string& card, const std::string& what) {
  diag_print_error("Invalid Card Specification: " + card, "  " + what, card_line_ref(cards));
}

// The one file or name item of a card line, as written.
std::string read_item(CardFile& cards, const std::string& card) {
  const std::string f = card_read_words(cards, 1, 200)[0];
  if (f.empty()) bad_value(cards, card, "Missing file name");
  return f;
}

std::string ext_of(const std::string& file) {
  std::string ext;
  fileext(file, ext);
  return ext;
}

// A curve card that names a model data file is read again as a file and a path.
void curve_file(CardFile& cards, const std::string& card, std::string& file, std::string& path, bool into_file) {
  const std::string f = read_item(cards, card);
  if (ext_of(f) == "h5") {
    const std::vector<std::string> w = card_read_words(cards, 2, 200);
    file = w[0];
    path = w[1];
  } else {
    (into_file ? file : path) = f;
  }
}

// The wind reference frame: LAGRANGIAN (its first three capitals) or Eulerian.
void read_frame(CardFile& cards, const std::string& card) {
  const std::string w = read_item(cards, card);
  met.settings.wind_lagrangian = w.compare(0, 3, "LAG") == 0 ? 1 : 0;
}

// A real of a card with optional units, stored in the internal unit; a value outside `range`
// stops the run naming the card.
real read_real(CardFile& cards, const std::string& card, std::string_view def_unit, std::string_view unit,
               const CardRange& range) {
  real v = 0.0f;
  int status = 0;
  card_read_real(cards, def_unit, unit, v, status);
  card_check_range(cards, card, v, range, unit);
  return v;
}

// A plain number of a card (in `unit`); a value outside `range` stops the run naming the card.
void read_number(CardFile& cards, const std::string& card, real& v, const CardRange& range,
                 std::string_view unit = {}) {
  card_read_number(cards, v);
  card_check_range(cards, card, v, range, unit);
}

// A wind is measured at a height above the water; the conversion to the 10 m wind takes its
// ratio to that height.
constexpr CardRange kHeightRange = kCardPositive;
constexpr CardRange kLatitudeRange{-90.0f, 90.0f};
// Longitudes are given east or west, from -180 to 360 in whichever convention the data use.
constexpr CardRange kLongitudeRange{-180.0f, 360.0f};

int read_smooth(CardFile& cards) {
  int n = 0;
  card_read_number(cards, n);
  return std::clamp(n, 0, kSmoothMax);
}

// Cards of the wind constants, taken at the top level and inside a wind curve block (where the
// two short spellings of the ambient pressure are not accepted).
bool wind_constant_card(CardFile& cards, const std::string& card, bool in_block) {
  S& s = met.settings;
  if (is(card, {"WIND_REFERENCE_FRAME", "WIND_RELATIVE_VELOCITY"})) {
    read_frame(cards, card);
  } else if (card == "WIND_DRAG_COEFFICIENT") {
    read_number(cards, card, s.wind_drag_kappa, kCardNonNegative);
  } else if (card == "WIND_DRAG_SCALE_FACTOR") {
    real f = 0.0f;
    read_number(cards, card, f, kCardNonNegative);
    s.wind_drag_kappa = 0.4f * f;
  } else if (is(card, {"WIND_FACTOR", "WIND_VELOCITY_FACTOR"})) {
    read_number(cards, card, s.wind_factor, kCardNonNegative);
  } else if (card == "ANEMOMETER_HEIGHT") {
    s.wind_anem_height = read_real(cards, card, "m", "m", kHeightRange);
  } else if (is(card, {"AMBIENT_ATM_PRESSURE", "AMBIENT_ATMOSPHERIC_PRESSURE", "ATMOSPHERIC_PRESSURE"}) ||
             (!in_block && is(card, {"AMB_ATM_PRESSURE", "AMB_ATM_PRES"}))) {
    s.patm_amb = read_real(cards, card, "mb", "Pa", kCardPositive);
  } else {
    return false;
  }
  return true;
}

void grid_param(CardFile& cards, const std::string& card) {
  S& s = met.settings;
  std::string line = card_reread_line(cards), name;
  ListReader rd(line);
  rd(name, 37)(s.wind_grid_nrow)(s.wind_grid_ncol)(s.wind_grid_y0)(s.wind_grid_x0)(s.wind_grid_dy)(s.wind_grid_dx);
  if (!rd.ok()) bad_value(cards, card, "Expected 2 integers and 4 reals: " + line);
}

// Walks the lines of a block: comments and unknown lines count against `limit`; `take` handles a
// card and returns 1 when it ends the block, 0 when handled, -1 when unknown. A projection block
// reads its own lines and does not count. True when the block held a projection block.
// The end of the card file inside the block stops the run, naming the block (`begin`) and its
// end card (`end`).
template <class Take>
bool walk_block(CardFile& cards, std::string_view begin, std::string_view end, int limit, Take take) {
  const int begin_line = cards.line_number();
  bool proj = false;
  for (int n = 1; n <= limit; ++n) {
    std::string line, word;
    if (!cards.read_line(line)) card_block_unended(cards, begin, end, begin_line);
    ListReader rd(line);
    rd.text(word, 37);
    if (rd.status() > 0) return proj;
    if (word.empty() || word[0] == '!' || word[0] == '#') continue;
    if (is(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      proj_read_horiz_block(cards, met.settings.proj);
      proj = true;
      --n;
      continue;
    }
    if (take(word) == 1) return proj;
  }
  return proj;
}

void wind_curve_block(CardFile& cards) {
  S& s = met.settings;
  s.wind_curve_on = true;
  walk_block(cards, "WIND_CURVE_BEGIN", "WIND_CURVE_END", kWindCurveBlockLines, [&](const std::string& w) {
    if (is(w, {"WIND_CURVE_END", "END"})) return 1;
    if (w == "WIND_FILE") {
      card_read_dataset(cards, "", run.flow_path, s.wind_file, s.wind_path);
      if (s.wind_file.empty()) {
        s.wind_file = s.wind_path;
        s.wind_path.clear();
      }
    } else if (w == "STATION_NAME") {
      s.wind_file = read_item(cards, w);
    } else if (w == "STATION_PATH") {
      s.wind_path = file_beside(run.flow_path, read_item(cards, w));
    } else if (!wind_constant_card(cards, w, true)) {
      return -1;
    }
    return 0;
  });
  if (s.wind_path.empty()) s.wind_path = run.flow_path;
}

void ow_block(CardFile& cards) {
  S& s = met.settings;
  s.wind_field_fmt = 0;
  const bool proj_read = walk_block(cards, "OCEANWEATHER_BEGIN", "OCEANWEATHER_END", kOwBlockLines, [&](const std::string& w) {
    if (is(w, {"OCEANWEATHER_END", "END"})) return 1;
    if (w == "WIND_FILE") {
      s.wind_file = read_item(cards, w);
      s.wind_field_on = true;
      filepath(file_beside(run.flow_path, s.wind_file), s.wind_path);
    } else if (is(w, {"PRESSURE_FILE", "PRES_FILE", "PRESS_FILE"})) {
      s.press_file = read_item(cards, w);
      s.press_field_on = true;
      filepath(file_beside(run.flow_path, s.press_file), s.press_path);
    } else {
      return -1;
    }
    return 0;
  });
  // Oceanweather grids are geographic, in degrees on NAD83, unless the block says otherwise.
  if (!proj_read) {
    s.proj.hdatum = 1;
    s.proj.hproj = 0;
    s.proj.hzone = 0;
    s.proj.hunits = 4;
  }
}

void single_block(CardFile& cards) {
  S& s = met.settings;
  s.wind_field_on = s.press_field_on = true;
  s.wind_field_fmt = 6;
  walk_block(cards, "WIND_PRESSURE_SINGLE_BEGIN", "WIND_PRESSURE_SINGLE_END", kSingleBlockLines, [&](const std::string& w) {
    if (is(w, {"WIND_PRESSURE_SINGLE_END", "WIND_PRESSURE_END", "END"})) return 1;
    if (is(w, {"FILE", "WIND_PRESSURE_FILE"})) {
      s.wind_file = read_item(cards, w);
    } else if (is(w, {"GRID_PARAM", "GRID_PARAMETERS"})) {
      grid_param(cards, w);
    } else if (w == "TIME_INCREMENT") {
      s.wind_time_inc = read_real(cards, w, "sec", "hrs", kCardPositive);
    } else if (is(w, {"XY_FILE", "COORDINATES_FILE"})) {
      s.wind_xy_file = read_item(cards, w);
      s.wind_xy_on = true;
    } else if (is(w, {"UNDEFINED_VELOCITY", "VELOCITY_UNDEFINED"})) {
      card_read_number(cards, s.wind_undef);
    } else if (is(w, {"DEFAULT_VELOCITY", "VELOCITY_DEFAULT"})) {
      card_read_number(cards, s.wind_vdef);
    } else if (is(w, {"UNDEFINED_PRESSURE", "PRESSURE_UNDEFINED"})) {
      card_read_number(cards, s.press_undef);
    } else if (is(w, {"DEFAULT_PRESSURE", "PRESSURE_DEFAULT"})) {
      card_read_number(cards, s.press_pdef);
    } else if (w == "OUTPUT_GRID_FILE") {
      s.wind_grid_file = read_item(cards, w);
      s.wind_grid_out = true;
    } else {
      return -1;
    }
    return 0;
  });
}

// A longitude below 180 is taken as west and stored negative; 180 and above are kept.
real longitude(real lon) { return lon < 180.0f ? -lon : lon; }

void geographic() {
  met.settings.proj.hproj = 0;
  met.settings.proj.hunits = 4;
}

}  // namespace

void met_station_block(CardFile& cards) {
  MetVars::Work& w = met.work;
  met.settings.sta_on = true;
  w.sta.emplace_back();
  w.nsta += 1;
  MetStationRec& r = w.sta.back();
  walk_block(cards, "MET_STATION_BEGIN", "MET_STATION_END", kStationBlockLines, [&](const std::string& c) {
    if (is(c, {"MET_STATION_END", "METEOROLOGICAL_STATION_END", "MET_STA_END", "END"})) return 1;
    if (is(c, {"NAME", "STATION_NAME"})) {
      r.name = read_item(cards, c);
    } else if (is(c, {"MET_FILE", "METEOROLOGICAL_FILE", "FILE", "WIND_DATASET", "WIND_DATA"})) {
      r.file = read_item(cards, c);
    } else if (is(c, {"WIND_PATH", "PATH"})) {
      r.path = read_item(cards, c);
    } else if (is(c, {"WIND_INPUT_CURVE", "WIND_CURVE"})) {
      const std::vector<std::string> v = card_read_words(cards, 2, 200);
      if (v[0].empty()) bad_value(cards, c, "Missing file name");
      r.file = v[0];
      r.path = v[1];
    } else if (c == "WIND_SPEED_CURVE") {
      curve_file(cards, c, r.file, r.path, true);
    } else if (c == "WIND_DIRECTION_CURVE") {
      curve_file(cards, c, r.file, r.path, false);
    } else if (c == "COORDINATES") {
      std::string line = card_reread_line(cards), name;
      ListReader rd(line);
      rd(name, 37)(r.x)(r.y);
      if (!rd.ok()) bad_value(cards, c, "Expected two coordinates: " + line);
    } else if (c == "LATITUDE_LONGITUDE") {
      std::string line = card_reread_line(cards), name;
      ListReader rd(line);
      rd(name, 37)(r.lat)(r.lon);
      if (!rd.ok()) bad_value(cards, c, "Expected a latitude and a longitude: " + line);
      card_check_range(cards, c, r.lat, kLatitudeRange, "deg");
      card_check_range(cards, c, r.lon, kLongitudeRange, "deg");
      r.lon = longitude(r.lon);
      geographic();
    } else if (c == "LATITUDE") {
      read_number(cards, c, r.lat, kLatitudeRange, "deg");
      geographic();
    } else if (c == "LONGITUDE") {
      read_number(cards, c, r.lon, kLongitudeRange, "deg");
      r.lon = longitude(r.lon);
      geographic();
    } else if (is(c, {"WIND_FACTOR", "WIND_VELOCITY_FACTOR"})) {
      read_number(cards, c, r.wfac, kCardNonNegative);
    } else if (c == "ANEMOMETER_HEIGHT") {
      r.zanem = read_real(cards, c, "m", "m", kHeightRange);
    } else if (is(c, {"TIME_SMOOTH_ITER", "SMOOTHING_ITERATIONS"})) {
      card_read_number(cards, r.smooth_iter);
    } else if (is(c, {"TIME_SMOOTH_WIDTH", "SMOOTHING_WIDTH"})) {
      card_read_number(cards, r.smooth_width);
      if (r.smooth_width % 2 == 0) r.smooth_width += 1;  // a window about its centre point
    } else if (c == "POWER_PARAMETER") {
      card_read_number(cards, r.power);
      r.power = std::clamp(r.power, 1.0f, 5.0f);
    } else {
      return -1;
    }
    return 0;
  });
}

void met_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name).substr(0, 37);
  S& s = met.settings;
  if (card == "WIND_OUT_TIMES_LIST") {
    int id = 0;
    card_read_number(cards, id);
    if (id < 0 || id > kOutNumLists) bad_value(cards, card, "Time list id must be 0 to 4: " + std::to_string(id));
    out.work.group(kOutMet).list_id = id;
  } else if (wind_constant_card(cards, card, false)) {
  } else if (card == "WIND_INPUT_CURVE") {
    card_read_dataset(cards, "", run.flow_path, s.wind_file, s.wind_path);
    // The card names one file that holds both speed and direction; a speed curve in an .xys file
    // has its direction in a second file, which this card cannot name.
    std::string folder, base, ext;
    fileparts(s.wind_file, folder, base, ext);
    if (ext == "xys")
      diag_print_error("Invalid Card Specification: " + card, "  Found the .xys file " + s.wind_file,
                       "  WIND_INPUT_CURVE takes one file of speed and direction: file.h5 /path, or file.tsd",
                       "  For .xys curves give WIND_SPEED_CURVE speed.xys and WIND_DIRECTION_CURVE direction.xys",
                       card_line_ref(cards));
    s.wind_curve_on = true;
  } else if (card == "WIND_SPEED_CURVE") {
    curve_file(cards, card, s.wind_file, s.wind_path, true);
    s.wind_curve_on = true;
  } else if (card == "WIND_DIRECTION_CURVE") {
    curve_file(cards, card, s.wind_file, s.wind_path, false);
    s.wind_curve_on = true;
  } else if (card == "WIND_CURVE_BEGIN") {
    wind_curve_block(cards);
  } else if (is(card, {"ATM_PRESSURE_INPUT_CURVE", "ATM_PRESSURE_CURVE", "PRESSURE_INPUT_CURVE", "PRESSURE_CURVE"})) {
    card_read_dataset(cards, "", run.flow_path, s.press_file, s.press_path);
    s.press_curve_on = true;
  } else if (card == "OCEANWEATHER_WIND_FILE") {
    s.wind_file = read_item(cards, card);
    s.wind_field_on = true;
    s.wind_field_fmt = 0;
  } else if (is(card, {"OCEANWEATHER_PRES_FILE", "OCEANWEATHER_PRESSURE_FILE"})) {
    s.press_file = read_item(cards, card);
    s.press_field_on = true;
    s.wind_field_fmt = 0;
  } else if (card == "OCEANWEATHER_XY_FILE") {
    s.wind_xy_file = read_item(cards, card);
    s.wind_xy_on = true;
    s.wind_field_fmt = 0;
  } else if (card == "OCEANWEATHER_BEGIN") {
    ow_block(cards);
  } else if (card == "WIND_FLEET_FILE") {
    s.wind_file = read_item(cards, card);
    s.wind_field_on = true;
    s.press_field_on = false;  // a fleet file carries no pressure
    s.wind_field_fmt = 3;
  } else if (is(card, {"WIND_PRESSURE_SINGLE_FILE", "WIND_PRESSURE_FLEET_FILE", "WIND_AND_PRESSURE_FILE"})) {
    s.wind_file = read_item(cards, card);
    s.wind_field_on = s.press_field_on = true;
    s.wind_field_fmt = 6;
  } else if (card == "STRESS_PRESSURE_SINGLE_FILE") {
    s.wind_file = read_item(cards, card);
    s.wind_field_on = s.press_field_on = true;
    s.wind_field_fmt = 7;
  } else if (is(card, {"WIND_PRESSURE_XY_FILE", "WIND_PRES_XY_FILE", "WIND_PRESSURE_COORDINATES_FILE"})) {
    s.wind_xy_file = read_item(cards, card);
    s.wind_xy_on = true;
  } else if (is(card, {"WIND_PRESSURE_GRID_PARAM", "WIND_GRID_PARAMETERS", "STRESS_PRESSURE_GRID_PARAMETERS"})) {
    grid_param(cards, card);
  } else if (is(card, {"WIND_PRESSURE_TIME_INCREMENT", "WIND_TIME_INCREMENT", "STRESS_PRESSURE_TIME_INCREMENT"})) {
    s.wind_time_inc = read_real(cards, card, "sec", "hrs", kCardPositive);
  } else if (is(card, {"WIND_PRESSURE_SINGLE_BEGIN", "WIND_PRESSURE_BEGIN"})) {
    single_block(cards);
  } else if (is(card, {"MET_STATION_BEGIN", "METEOROLOGICAL_STATION_BEGIN", "MET_STA_BEGIN"})) {
    met_station_block(cards);
  } else if (card == "OUTPUT_WIND_PRESSURE_GRID") {
    int status = 0;
    card_read_on_off(cards, s.wind_grid_out, status);
  } else if (card == "OUTPUT_WIND_PRESSURE_GRID_FILE") {
    s.wind_grid_file = read_item(cards, card);
    s.wind_grid_out = true;
  } else if (is(card, {"WIND_SPATIAL_SMOOTHING_ITERATIONS", "WIND_SPATIAL_SMOOTH_ITER"})) {
    s.wind_smooth_iter = read_smooth(cards);
  } else if (is(card, {"ATM_PRESSURE_SPATIAL_SMOOTHING_ITERATIONS", "ATM_PRES_SPATIAL_SMOOTHING_ITERATIONS",
                       "ATM_PRES_SPATIAL_SMOOTH_ITER"})) {
    s.press_smooth_iter = read_smooth(cards);
  } else if (is(card, {"RAIN_EVAP_INPUT_CURVE", "PRECIP_EVAP_INPUT_CURVE", "RAIN_EVAP_CURVE", "PRECIP_EVAP_CURVE"})) {
    s.rain_evap_file = read_item(cards, card);
    s.rain_evap_on = true;
  } else if (is(card, {"RAIN_INPUT_CURVE", "PRECIPITATION_INPUT_CURVE", "RAIN_CURVE", "PRECIPITATION_CURVE"})) {
    s.rain_file = read_item(cards, card);
    s.rain_evap_on = true;
  } else if (is(card, {"EVAP_INPUT_CURVE", "EVAPORATION_INPUT_CURVE", "EVAP_CURVE", "EVAPORATION_CURVE"})) {
    s.evap_file = read_item(cards, card);
    s.rain_evap_on = true;
  } else if (is(card, {"RAIN_VALUE", "RAIN", "RAIN_CONSTANT", "PRECIPITATION_CONSTANT", "PRECIPITATION_VALUE"})) {
    s.precip_rate = read_real(cards, card, "m/hr", "m/hr", kCardNonNegative);
    s.rain_evap_on = true;
  } else if (is(card, {"EVAPORATION_VALUE", "EVAPORATION", "EVAPORATION_CONSTANT"})) {
    s.evap_rate = read_real(cards, card, "m/hr", "m/hr", kCardNonNegative);
    s.rain_evap_on = true;
  } else {
    found = false;
  }
}

CardNames met_card_names() {
  CardNames n;
  card_names_add_words(
      n, "WIND_OUT_TIMES_LIST WIND_DRAG_COEFFICIENT WIND_DRAG_SCALE_FACTOR ANEMOMETER_HEIGHT WIND_REFERENCE_FRAME "
         "WIND_RELATIVE_VELOCITY WIND_FACTOR WIND_VELOCITY_FACTOR AMBIENT_ATM_PRESSURE AMBIENT_ATMOSPHERIC_PRESSURE "
         "ATMOSPHERIC_PRESSURE AMB_ATM_PRESSURE AMB_ATM_PRES WIND_INPUT_CURVE WIND_SPEED_CURVE WIND_DIRECTION_CURVE "
         "WIND_CURVE_BEGIN ATM_PRESSURE_INPUT_CURVE ATM_PRESSURE_CURVE PRESSURE_INPUT_CURVE PRESSURE_CURVE "
         "OCEANWEATHER_WIND_FILE OCEANWEATHER_PRES_FILE OCEANWEATHER_PRESSURE_FILE OCEANWEATHER_XY_FILE "
         "OCEANWEATHER_BEGIN WIND_FLEET_FILE WIND_PRESSURE_SINGLE_FILE WIND_PRESSURE_FLEET_FILE "
         "WIND_AND_PRESSURE_FILE STRESS_PRESSURE_SINGLE_FILE WIND_PRESSURE_XY_FILE WIND_PRES_XY_FILE "
         "WIND_PRESSURE_COORDINATES_FILE WIND_PRESSURE_GRID_PARAM WIND_GRID_PARAMETERS "
         "STRESS_PRESSURE_GRID_PARAMETERS WIND_PRESSURE_TIME_INCREMENT WIND_TIME_INCREMENT "
         "STRESS_PRESSURE_TIME_INCREMENT WIND_PRESSURE_SINGLE_BEGIN WIND_PRESSURE_BEGIN MET_STATION_BEGIN "
         "METEOROLOGICAL_STATION_BEGIN MET_STA_BEGIN OUTPUT_WIND_PRESSURE_GRID OUTPUT_WIND_PRESSURE_GRID_FILE "
         "WIND_SPATIAL_SMOOTHING_ITERATIONS WIND_SPATIAL_SMOOTH_ITER ATM_PRESSURE_SPATIAL_SMOOTHING_ITERATIONS "
         "ATM_PRES_SPATIAL_SMOOTHING_ITERATIONS ATM_PRES_SPATIAL_SMOOTH_ITER RAIN_EVAP_INPUT_CURVE "
         "PRECIP_EVAP_INPUT_CURVE RAIN_EVAP_CURVE PRECIP_EVAP_CURVE RAIN_INPUT_CURVE PRECIPITATION_INPUT_CURVE "
         "RAIN_CURVE PRECIPITATION_CURVE EVAP_INPUT_CURVE EVAPORATION_INPUT_CURVE EVAP_CURVE EVAPORATION_CURVE "
         "RAIN_VALUE RAIN RAIN_CONSTANT PRECIPITATION_CONSTANT PRECIPITATION_VALUE EVAPORATION_VALUE EVAPORATION "
         "EVAPORATION_CONSTANT");
  return n;
}

}  // namespace tav
