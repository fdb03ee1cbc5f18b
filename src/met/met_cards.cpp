/*
 * Reads the wind, pressure, rain and station cards of a card file into the shared record `met`.
 * met_cards gets one card at a time and offers it to the wind constants, then to the plain rows,
 * then to the cards read by code; the first that knows it takes it. Block cards go on to
 * walk_block, which reads further lines from the same CardFile up to the end card or a line limit.
 * Several cards write the same settings, so the later one in the file wins. met_card_defaults
 * overwrites the fields of the row cards and must therefore run before the first card is read.
 */
#include "met/met_cards.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_blocks.hpp"
#include "common/card_rows.hpp"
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
// The end card counts as well: two file cards, one comment and OCEANWEATHER_END use up all four
// lines. A fifth line is not read by the block but left for whoever reads the card file next.
constexpr int kOwBlockLines = 4;
constexpr int kSingleBlockLines = 4;
constexpr int kStationBlockLines = 20;
// Limits of the spatial smoothing passes.
constexpr int kSmoothMax = 100;

// Exact comparison, case included, against each spelling in the list; a word that merely starts
// with one of them does not match.
bool is(std::string_view card, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), card) != names.end();
}

// Does not return, so callers use the value they have just tested without a second branch. The
// message carries the card, the reason and the place in the card file.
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
  // Without an h5 file the two strings hold two files: WIND_SPEED_CURVE speed.xys fills `file` and
  // WIND_DIRECTION_CURVE direction.xys fills `path`, each leaving the other string alone. With an
  // h5 file one card fills both strings, whatever `into_file` says.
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
  // Only a word that begins with LAG in capitals selects the Lagrangian frame; every other word
  // gives the Eulerian one without a message. An empty item has already stopped the run in
  // read_item.
  const std::string w = read_item(cards, card);
  met.settings.wind_lagrangian = w.compare(0, 3, "LAG") == 0 ? MetWindFrame::kLagrangian : MetWindFrame::kEulerian;
}

// A real of a card with optional units, stored in the internal unit; a value outside `range`
// stops the run naming the card.
real read_real(CardFile& cards, const std::string& card, std::string_view def_unit, std::string_view unit,
               const CardRange& range) {
  // The range is tested after the unit conversion, so its limits are in `unit`, not in the unit
  // written on the card: a time increment of 7200 sec read into hrs is tested as 2.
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

// Wind constants, taken at the top level and inside a wind curve block.
constexpr CardRow<S> kWindRows[] = {
    card_real({"WIND_DRAG_COEFFICIENT"}, &S::wind_drag_kappa, 0.4f).within(kCardNonNegative)
        .says("numerator of the wind drag law"),
    card_real({"WIND_FACTOR", "WIND_VELOCITY_FACTOR"}, &S::wind_factor, 1.0f).within(kCardNonNegative)
        .says("factor on the curve and field wind speeds"),
    card_real({"ANEMOMETER_HEIGHT"}, &S::wind_anem_height, 10.0f).in("length", "m").within(kHeightRange)
        .shown("  Anemometer Height:         ", 'f', 9, 3, " m")
        .says("height of the wind measurements"),
    card_real({"AMBIENT_ATM_PRESSURE", "AMBIENT_ATMOSPHERIC_PRESSURE", "ATMOSPHERIC_PRESSURE"}, &S::patm_amb,
              101325.0f)
        .in("pressure", "mb", "Pa").within(kCardPositive).shown("  Ambient Atm Pressure:        ", 'f', 10, 2, " Pa")
        .says("ambient atmospheric pressure"),
};

// Plain cards of the top level only.
constexpr CardRow<S> kMetRows[] = {
    // The two short spellings of the ambient pressure are not taken inside a wind curve block.
    card_real({"AMB_ATM_PRESSURE", "AMB_ATM_PRES"}, &S::patm_amb, 101325.0f).in("pressure", "mb", "Pa")
        .within(kCardPositive).says("ambient atmospheric pressure (top level only)"),
    card_real({"WIND_PRESSURE_TIME_INCREMENT", "WIND_TIME_INCREMENT", "STRESS_PRESSURE_TIME_INCREMENT"},
              &S::wind_time_inc, 0.0f)
        .in("time", "sec", "hrs").within(kCardPositive).says("time between the records of a fleet or single file"),
    card_switch({"OUTPUT_WIND_PRESSURE_GRID"}, &S::wind_grid_out, false).says("output of the wind field grid"),
    card_int({"WIND_SPATIAL_SMOOTHING_ITERATIONS", "WIND_SPATIAL_SMOOTH_ITER"}, &S::wind_smooth_iter, 0)
        .clamped(CardRange{0.0f, static_cast<real>(kSmoothMax)}).says("spatial smoothing passes of the wind field"),
    card_int({"ATM_PRESSURE_SPATIAL_SMOOTHING_ITERATIONS", "ATM_PRES_SPATIAL_SMOOTHING_ITERATIONS",
              "ATM_PRES_SPATIAL_SMOOTH_ITER"},
             &S::press_smooth_iter, 5)
        .clamped(CardRange{0.0f, static_cast<real>(kSmoothMax)})
        .says("spatial smoothing passes of the pressure gradient"),
    card_real({"RAIN_VALUE", "RAIN", "RAIN_CONSTANT", "PRECIPITATION_CONSTANT", "PRECIPITATION_VALUE"}, &S::precip_rate,
              0.0f)
        .in("velocity", "m/hr").within(kCardNonNegative).sets(&S::rain_evap_on, true)
        .shown("  Precipitation:          ", 'f', 10, 2, " m/hr")
        .says("constant precipitation rate"),
    card_real({"EVAPORATION_VALUE", "EVAPORATION", "EVAPORATION_CONSTANT"}, &S::evap_rate, 0.0f)
        .in("velocity", "m/hr").within(kCardNonNegative).sets(&S::rain_evap_on, true)
        .shown("  Evaporation:            ", 'f', 10, 2, " m/hr")
        .says("constant evaporation rate"),
};

// The tag of `word` in a table of cards read by code; `none` when the word names none of them.
template <const auto& Table, class Tag>
Tag find_card(std::string_view word, Tag none) {
  // card_find gives a null pointer for a word that no row of the table lists; turning it into
  // `none` lets callers switch on the result directly.
  const auto* c = card_find<Table>(word);
  return c ? c->card : none;
}

// Wind constants read by code.
enum class WindCard { None, Frame, DragScale };
// Each row ties all spellings of a card to one tag, and its text is what met_card_reference hands
// out. A new card needs a row here, a tag and a case in wind_constant_card.
constexpr CardSpecial<WindCard> kWindSpecials[] = {
    {{"WIND_REFERENCE_FRAME", "WIND_RELATIVE_VELOCITY"}, WindCard::Frame,
     "wind stress from the wind relative to the current: LAGRANGIAN (else Eulerian)"},
    {{"WIND_DRAG_SCALE_FACTOR"}, WindCard::DragScale, "scale factor of the wind drag (0.4 times it is the numerator)"},
};

// A wind constant card; false when `card` is none of them.
bool wind_constant_card(CardFile& cards, const std::string& card) {
  // True means that the card has been read and stored, so the caller must not offer it to another
  // table. met_cards and wind_curve_block both come through here, which keeps the wind constants
  // the same at the top level and inside the block.
  S& s = met.settings;
  if (card_rows_take<kWindRows>(cards, card, s)) return true;
  switch (find_card<kWindSpecials>(card, WindCard::None)) {
    case WindCard::Frame:
      read_frame(cards, card);
      return true;
    case WindCard::DragScale: {
      real f = 0.0f;
      read_number(cards, card, f, kCardNonNegative);
      // Stored in the same field as WIND_DRAG_COEFFICIENT, so the later of the two cards counts. A
      // scale of 1 gives the default 0.4, and a scale of 1.5 gives 0.6.
      s.wind_drag_kappa = 0.4f * f;
      return true;
    }
    case WindCard::None:
      break;
  }
  return false;
}

void grid_param(CardFile& cards, const std::string& card) {
  S& s = met.settings;
  // The card line was already consumed to find its name, so it is read again and the name skipped
  // as the first item. The y values come before the x values: "WIND_GRID_PARAMETERS 51 61 20 -100
  // 0.25 0.5" gives 51 rows, 61 columns, y0 20, x0 -100, dy 0.25 and dx 0.5.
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
  // Taken before the first read, while the file still stands at the begin card, so that the
  // message about an unended block can point to where it started.
  const int begin_line = cards.line_number();
  bool proj = false;
  for (int n = 1; n <= limit; ++n) {
    std::string line, word;
    if (!cards.read_line(line)) card_block_unended(cards, begin, end, begin_line);
    ListReader rd(line);
    rd.text(word, 37);
    if (rd.status() > 0) return proj;
    if (word.empty() || word[0] == '!' || word[0] == '#') continue;
    // Tested before `take`, so every block accepts a projection block. It writes to
    // met.settings.proj, the one projection shared by all meteorological input.
    if (is(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      proj_read_horiz_block(cards, met.settings.proj);
      proj = true;
      // Cancels the ++n of the loop: a projection block met at n = 2 leaves the next line with n =
      // 2 again, and the limit applies to the block's own lines only.
      --n;
      continue;
    }
    // Only 1 matters here. A result of -1 is treated like 0, so an unknown card is passed over
    // without a message and still uses up one line of the limit.
    if (take(word) == 1) return proj;
  }
  return proj;
}

// Reads a wind curve block. The curve is switched on before any line is read, so even a block
// without cards turns it on. WIND_FILE and STATION_NAME both set wind_file, and the later one
// counts.
void wind_curve_block(CardFile& cards) {
  S& s = met.settings;
  s.wind_curve_on = true;
  walk_block(cards, "WIND_CURVE_BEGIN", "WIND_CURVE_END", kWindCurveBlockLines, [&](const std::string& w) {
    if (is(w, {"WIND_CURVE_END", "END"})) return 1;
    if (w == "WIND_FILE") {
      card_read_dataset(cards, "", run.flow_path, s.wind_file, s.wind_path);
      // A card with a single name can leave it in wind_path with wind_file empty. The name is then
      // the file, so it moves over, and the emptied path gets its default after the walk.
      if (s.wind_file.empty()) {
        s.wind_file = s.wind_path;
        s.wind_path.clear();
      }
    } else if (w == "STATION_NAME") {
      s.wind_file = read_item(cards, w);
    } else if (w == "STATION_PATH") {
      s.wind_path = file_beside(run.flow_path, read_item(cards, w));
    } else if (!wind_constant_card(cards, w)) {
      // Reached only when neither the block's own cards nor the wind constants know the word. The
      // call in the condition has already stored the value when it returns true.
      return -1;
    }
    return 0;
  });
  // Done after the walk because STATION_PATH may follow WIND_FILE; inside the loop the default
  // could not be told from a path that is still to come.
  if (s.wind_path.empty()) s.wind_path = run.flow_path;
}

// Reads a block of Oceanweather files. The format is set at once, but the wind and pressure fields
// are switched on separately by their own file cards, so a block with only WIND_FILE leaves
// press_field_on as it was.
void ow_block(CardFile& cards) {
  S& s = met.settings;
  s.wind_field_fmt = MetFieldFormat::kOceanweather;
  const bool proj_read = walk_block(cards, "OCEANWEATHER_BEGIN", "OCEANWEATHER_END", kOwBlockLines, [&](const std::string& w) {
    if (is(w, {"OCEANWEATHER_END", "END"})) return 1;
    if (w == "WIND_FILE") {
      s.wind_file = read_item(cards, w);
      s.wind_field_on = true;
      // Unlike the OCEANWEATHER_WIND_FILE card of the top level, the block also fills wind_path,
      // starting from the file name placed beside run.flow_path. wind_file itself stays as
      // written.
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
    // All four values are set, so whatever an earlier card or block left in the shared projection
    // is replaced. A projection block inside this block prevents that, even if it gives only some
    // of the values.
    s.proj.hdatum = 1;
    s.proj.hproj = 0;
    s.proj.hzone = 0;
    s.proj.hunits = 4;
  }
}

// Reads a block for one file that holds both wind and pressure. Both fields are therefore switched
// on together, and only wind_file is filled; press_file is not touched.
void single_block(CardFile& cards) {
  S& s = met.settings;
  s.wind_field_on = s.press_field_on = true;
  s.wind_field_fmt = MetFieldFormat::kSingle;
  walk_block(cards, "WIND_PRESSURE_SINGLE_BEGIN", "WIND_PRESSURE_SINGLE_END", kSingleBlockLines, [&](const std::string& w) {
    if (is(w, {"WIND_PRESSURE_SINGLE_END", "WIND_PRESSURE_END", "END"})) return 1;
    if (is(w, {"FILE", "WIND_PRESSURE_FILE"})) {
      s.wind_file = read_item(cards, w);
    } else if (is(w, {"GRID_PARAM", "GRID_PARAMETERS"})) {
      grid_param(cards, w);
    } else if (w == "TIME_INCREMENT") {
      // Shares wind_time_inc with the top-level card WIND_TIME_INCREMENT and stores hours as that
      // card does: 10800 sec become 3 hrs. Zero or a negative increment stops the run.
      s.wind_time_inc = read_real(cards, w, "sec", "hrs", kCardPositive);
    } else if (is(w, {"XY_FILE", "COORDINATES_FILE"})) {
      s.wind_xy_file = read_item(cards, w);
      s.wind_xy_on = true;
    } else if (is(w, {"UNDEFINED_VELOCITY", "VELOCITY_UNDEFINED"})) {
      // The undefined and default values are stored with no range check here, so negative markers
      // are accepted.
      card_read_number(cards, s.wind_undef);
    } else if (is(w, {"DEFAULT_VELOCITY", "VELOCITY_DEFAULT"})) {
      card_read_number(cards, s.wind_vdef);
    } else if (is(w, {"UNDEFINED_PRESSURE", "PRESSURE_UNDEFINED"})) {
      card_read_number(cards, s.press_undef);
    } else if (is(w, {"DEFAULT_PRESSURE", "PRESSURE_DEFAULT"})) {
      card_read_number(cards, s.press_pdef);
    } else if (w == "OUTPUT_GRID_FILE") {
      s.wind_grid_file = read_item(cards, w);
      // Naming the output file is enough to turn the output on; no separate switch card is needed.
      s.wind_grid_out = true;
    } else {
      return -1;
    }
    return 0;
  });
}

// A longitude below 180 is taken as west and stored negative; 180 and above are kept.
real longitude(real lon) { return lon < 180.0f ? -lon : lon; }

// Marks the shared projection as geographic in degrees, with the same hproj and hunits as the
// Oceanweather default. Datum and zone keep their values. As there is one projection for all
// stations, a latitude or longitude given for one of them changes it for the others too.
void geographic() {
  met.settings.proj.hproj = 0;
  met.settings.proj.hunits = 4;
}

}  // namespace

// Reads one station block. Each call appends a new record and raises nsta with it, so the count
// and the list must only be changed together. Two blocks with the same name give two stations,
// since names are not compared.
void met_station_block(CardFile& cards) {
  MetVars::Work& w = met.work;
  met.settings.sta_on = true;
  w.sta.emplace_back();
  w.nsta += 1;
  // The reference points into the vector, so nothing may add a station before the walk ends;
  // growth could move the records and leave it dangling.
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
      // Only the file is required. The path may be missing from the card and is then stored as an
      // empty string.
      if (v[0].empty()) bad_value(cards, c, "Missing file name");
      r.file = v[0];
      r.path = v[1];
    } else if (c == "WIND_SPEED_CURVE") {
      // The same split as for the top-level curve cards, but into this station's record;
      // met.settings.wind_file is not involved, and wind_curve_on stays as it is.
      curve_file(cards, c, r.file, r.path, true);
    } else if (c == "WIND_DIRECTION_CURVE") {
      curve_file(cards, c, r.file, r.path, false);
    } else if (c == "COORDINATES") {
      std::string line = card_reread_line(cards), name;
      // Sets x and y only. Unlike the latitude and longitude cards it leaves the projection alone,
      // so the coordinates are in whatever projection the settings hold.
      ListReader rd(line);
      rd(name, 37)(r.x)(r.y);
      if (!rd.ok()) bad_value(cards, c, "Expected two coordinates: " + line);
    } else if (c == "LATITUDE_LONGITUDE") {
      // One line gives both numbers, latitude first. Swapped values are caught only when the first
      // is beyond 90 degrees: "-100 30" stops the run, "30 60" does not.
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
      // An even width grows by one: 4 becomes 5 and 0 becomes 1, while 5 stays.
      if (r.smooth_width % 2 == 0) r.smooth_width += 1;  // a window about its centre point
    } else if (c == "POWER_PARAMETER") {
      card_read_number(cards, r.power);
      // A power outside 1 to 5 is moved to the nearer limit without a message, so 0.5 is stored as
      // 1 and 8 as 5. The other ranges of this block stop the run instead.
      r.power = std::clamp(r.power, 1.0f, 5.0f);
    } else {
      return -1;
    }
    return 0;
  });
}

namespace {

// The top-level cards read by code.
enum class MetCard {
  None,
  OutTimesList,
  InputCurve,
  SpeedCurve,
  DirectionCurve,
  CurveBlock,
  PressureCurve,
  OwWindFile,
  OwPressFile,
  OwXyFile,
  OwBlock,
  FleetFile,
  SingleFile,
  StressFile,
  XyFile,
  GridParam,
  SingleBlock,
  StationBlock,
  GridFile,
  RainEvapCurve,
  RainCurve,
  EvapCurve,
};

// The rows give the spellings, the tag that met_cards switches on and the text for the reference
// list. Cards taken only inside a block are compared in the block's own code, so the text of its
// begin card is the place to describe them.
constexpr CardSpecial<MetCard> kMetSpecials[] = {
    {{"WIND_OUT_TIMES_LIST"}, MetCard::OutTimesList, "output time list (0 to 4) of the wind and pressure fields"},
    {{"WIND_INPUT_CURVE"}, MetCard::InputCurve, "wind speed and direction curve: file.h5 /path, or file.tsd"},
    {{"WIND_SPEED_CURVE"}, MetCard::SpeedCurve, "wind speed curve (file.h5 path, or file.xys)"},
    {{"WIND_DIRECTION_CURVE"}, MetCard::DirectionCurve, "wind direction curve (file.h5 path, or file.xys)"},
    {{"WIND_CURVE_BEGIN"}, MetCard::CurveBlock,
     "block of a wind curve (WIND_FILE, STATION_NAME, STATION_PATH and the wind constants), ends with "
     "WIND_CURVE_END"},
    {{"ATM_PRESSURE_INPUT_CURVE", "ATM_PRESSURE_CURVE", "PRESSURE_INPUT_CURVE", "PRESSURE_CURVE"},
     MetCard::PressureCurve, "atmospheric pressure curve"},
    {{"OCEANWEATHER_WIND_FILE"}, MetCard::OwWindFile, "Oceanweather wind field file"},
    {{"OCEANWEATHER_PRES_FILE", "OCEANWEATHER_PRESSURE_FILE"}, MetCard::OwPressFile,
     "Oceanweather pressure field file"},
    {{"OCEANWEATHER_XY_FILE"}, MetCard::OwXyFile, "coordinates file of the Oceanweather fields"},
    {{"OCEANWEATHER_BEGIN"}, MetCard::OwBlock,
     "block of Oceanweather files (WIND_FILE, PRESSURE_FILE, a projection block), ends with OCEANWEATHER_END"},
    {{"WIND_FLEET_FILE"}, MetCard::FleetFile, "wind fleet file (wind only)"},
    {{"WIND_PRESSURE_SINGLE_FILE", "WIND_PRESSURE_FLEET_FILE", "WIND_AND_PRESSURE_FILE"}, MetCard::SingleFile,
     "single file of wind and pressure fields"},
    {{"STRESS_PRESSURE_SINGLE_FILE"}, MetCard::StressFile, "single file of wind stress and pressure fields"},
    {{"WIND_PRESSURE_XY_FILE", "WIND_PRES_XY_FILE", "WIND_PRESSURE_COORDINATES_FILE"}, MetCard::XyFile,
     "coordinates file of the wind and pressure fields"},
    {{"WIND_PRESSURE_GRID_PARAM", "WIND_GRID_PARAMETERS", "STRESS_PRESSURE_GRID_PARAMETERS"}, MetCard::GridParam,
     "field grid: rows, columns, origin y and x, spacing y and x"},
    {{"WIND_PRESSURE_SINGLE_BEGIN", "WIND_PRESSURE_BEGIN"}, MetCard::SingleBlock,
     "block of a single wind and pressure file (FILE, GRID_PARAM, TIME_INCREMENT, XY_FILE, undefined and default "
     "values, OUTPUT_GRID_FILE), ends with WIND_PRESSURE_SINGLE_END"},
    {{"MET_STATION_BEGIN", "METEOROLOGICAL_STATION_BEGIN", "MET_STA_BEGIN"}, MetCard::StationBlock,
     "block of one meteorological station (NAME, MET_FILE, WIND_PATH, curves, COORDINATES or LATITUDE and "
     "LONGITUDE, WIND_FACTOR, ANEMOMETER_HEIGHT, smoothing, POWER_PARAMETER), ends with MET_STATION_END"},
    {{"OUTPUT_WIND_PRESSURE_GRID_FILE"}, MetCard::GridFile, "file of the wind field grid output (turns it on)"},
    {{"RAIN_EVAP_INPUT_CURVE", "PRECIP_EVAP_INPUT_CURVE", "RAIN_EVAP_CURVE", "PRECIP_EVAP_CURVE"},
     MetCard::RainEvapCurve, "curve of precipitation and evaporation"},
    {{"RAIN_INPUT_CURVE", "PRECIPITATION_INPUT_CURVE", "RAIN_CURVE", "PRECIPITATION_CURVE"}, MetCard::RainCurve,
     "precipitation curve"},
    {{"EVAP_INPUT_CURVE", "EVAPORATION_INPUT_CURVE", "EVAP_CURVE", "EVAPORATION_CURVE"}, MetCard::EvapCurve,
     "evaporation curve"},
};

}  // namespace

// Handles one top-level card, reading on from `cards` when it opens a block. `found` starts as
// true and becomes false only when none of the three tables knows the name; the card is then left
// for the caller to deal with.
void met_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name).substr(0, 37);
  S& s = met.settings;
  if (wind_constant_card(cards, card)) return;
  if (card_rows_take<kMetRows>(cards, card, s)) return;
  switch (find_card<kMetSpecials>(card, MetCard::None)) {
    case MetCard::None:
      found = false;
      break;
    case MetCard::OutTimesList: {
      int id = 0;
      card_read_number(cards, id);
      // The limit is kOutNumLists, but the message and the description of the card spell it out as
      // 4. A change of the constant needs both texts changed as well.
      if (id < 0 || id > kOutNumLists) bad_value(cards, card, "Time list id must be 0 to 4: " + std::to_string(id));
      out.work.group(kOutMet).list_id = id;
      break;
    }
    case MetCard::InputCurve: {
      card_read_dataset(cards, "", run.flow_path, s.wind_file, s.wind_path);
      // The card names one file that holds both speed and direction; a speed curve in an .xys file
      // has its direction in a second file, which this card cannot name.
      std::string folder, base, ext;
      // Only the extension is used; folder and base are there because fileparts returns all three
      // parts.
      fileparts(s.wind_file, folder, base, ext);
      if (ext == "xys")
        diag_print_error("Invalid Card Specification: " + card, "  Found the .xys file " + s.wind_file,
                         "  WIND_INPUT_CURVE takes one file of speed and direction: file.h5 /path, or file.tsd",
                         "  For .xys curves give WIND_SPEED_CURVE speed.xys and WIND_DIRECTION_CURVE direction.xys",
                         card_line_ref(cards));
      s.wind_curve_on = true;
      break;
    }
    case MetCard::SpeedCurve:
      curve_file(cards, card, s.wind_file, s.wind_path, true);
      s.wind_curve_on = true;
      break;
    case MetCard::DirectionCurve:
      curve_file(cards, card, s.wind_file, s.wind_path, false);
      s.wind_curve_on = true;
      break;
    case MetCard::CurveBlock:
      wind_curve_block(cards);
      break;
    case MetCard::PressureCurve:
      card_read_dataset(cards, "", run.flow_path, s.press_file, s.press_path);
      s.press_curve_on = true;
      break;
    case MetCard::OwWindFile:
      // The three Oceanweather file cards each set the format, so they work in any order and one
      // alone is enough. The format is a single setting for wind and pressure: a later fleet,
      // single or stress card replaces it for both.
      s.wind_file = read_item(cards, card);
      s.wind_field_on = true;
      s.wind_field_fmt = MetFieldFormat::kOceanweather;
      break;
    case MetCard::OwPressFile:
      s.press_file = read_item(cards, card);
      s.press_field_on = true;
      s.wind_field_fmt = MetFieldFormat::kOceanweather;
      break;
    case MetCard::OwXyFile:
      s.wind_xy_file = read_item(cards, card);
      s.wind_xy_on = true;
      s.wind_field_fmt = MetFieldFormat::kOceanweather;
      break;
    case MetCard::OwBlock:
      ow_block(cards);
      break;
    case MetCard::FleetFile:
      s.wind_file = read_item(cards, card);
      s.wind_field_on = true;
      // Also undoes an earlier pressure field card, so the order matters: OCEANWEATHER_PRES_FILE
      // before this card is switched off again, while after it the pressure comes back on and the
      // format changes to Oceanweather.
      s.press_field_on = false;  // a fleet file carries no pressure
      s.wind_field_fmt = MetFieldFormat::kFleet;
      break;
    case MetCard::SingleFile:
      s.wind_file = read_item(cards, card);
      s.wind_field_on = s.press_field_on = true;
      s.wind_field_fmt = MetFieldFormat::kSingle;
      break;
    case MetCard::StressFile:
      s.wind_file = read_item(cards, card);
      s.wind_field_on = s.press_field_on = true;
      s.wind_field_fmt = MetFieldFormat::kStress;
      break;
    case MetCard::XyFile:
      // Does not touch the format, unlike OCEANWEATHER_XY_FILE, so it can go with any of the field
      // files.
      s.wind_xy_file = read_item(cards, card);
      s.wind_xy_on = true;
      break;
    case MetCard::GridParam:
      grid_param(cards, card);
      break;
    case MetCard::SingleBlock:
      single_block(cards);
      break;
    case MetCard::StationBlock:
      met_station_block(cards);
      break;
    case MetCard::GridFile:
      s.wind_grid_file = read_item(cards, card);
      // Sets the same switch as OUTPUT_WIND_PRESSURE_GRID; if that card follows and says off, the
      // file name stays but the output is off.
      s.wind_grid_out = true;
      break;
    case MetCard::RainEvapCurve:
      // The combined curve, the rain curve and the evaporation curve have a file name each and do
      // not replace one another here. They share rain_evap_on with the constant rates, and no card
      // in these tables turns it off.
      s.rain_evap_file = read_item(cards, card);
      s.rain_evap_on = true;
      break;
    case MetCard::RainCurve:
      s.rain_file = read_item(cards, card);
      s.rain_evap_on = true;
      break;
    case MetCard::EvapCurve:
      s.evap_file = read_item(cards, card);
      s.rain_evap_on = true;
      break;
  }
}

// Sets the fields named in the two row tables to their defaults; fields written only by cards read
// by code are not reset. The ambient pressure has a row in both tables, so its default of 101325
// must stay the same in both, or the second call would decide.
void met_card_defaults() {
  card_rows_default(kWindRows, met.settings);
  card_rows_default(kMetRows, met.settings);
}

// An empty text from the wind table means that it has nothing to say about the card, and the plain
// rows are asked next. Cards read by code are not looked up.
std::string met_card_summary(std::string_view card) {
  const std::string wind = card_rows_summary<kWindRows>(card, met.settings);
  return wind.empty() ? card_rows_summary<kMetRows>(card, met.settings) : wind;
}

// Lists the two row tables first and then the two tables of cards read by code. A table added to
// met_cards must be added here too, or its cards will be read but not documented.
std::vector<CardDoc> met_card_reference() {
  std::vector<CardDoc> d = card_rows_doc(kWindRows);
  for (CardDoc& c : card_rows_doc(kMetRows)) d.push_back(std::move(c));
  for (CardDoc& c : card_specials_doc(kWindSpecials)) d.push_back(std::move(c));
  for (CardDoc& c : card_specials_doc(kMetSpecials)) d.push_back(std::move(c));
  return d;
}

}  // namespace tav
