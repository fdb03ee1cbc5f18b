// Readers of the constituent sub-blocks of a boundary block: astronomical constituents named from
// the constituent table, free harmonics given by their speeds, and the constituents of a tidal
// station looked up in a station database. All three make the boundary a tidal one (kind 2) and
// leave n constituents in the block's arrays: amplitudes [m], phases [rad], speeds [rad/h], and
// for the first and last also names, nodal factors and equilibrium arguments [rad].
#include <cmath>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_cards.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/unitconv.hpp"
#include "tide/tide_const.hpp"

namespace tav {

namespace {

constexpr real kDegToRad = 0.017453292f;

bool incident_angle(CardFile& cards, const std::string& word, BndBlock& blk) {
  if (!is_one_of(word, {"INCIDENT_ANGLE", "INCIDENT_DIRECTION"})) return false;
  blk.tide_angle = bnd_incident_angle(BndLine(cards, 1).num(1));
  return true;
}

// A units word, cut to the 6 characters it is held in.
std::string units_word(CardFile& cards) { return BndLine(cards, 1).word(1).substr(0, 6); }

void size_arrays(BndBlock& blk, int n, bool astro) {
  blk.tide_ncon = n;
  blk.tide_amp.resize(n);
  blk.tide_phase.resize(n);
  blk.tide_speed.resize(n);
  if (astro) {
    blk.tide_name.resize(n);
    blk.tide_nodal.resize(n);
    blk.tide_eqarg.resize(n);
  }
}

// Entry i takes speed, nodal factor, equilibrium argument and name of table constituent k.
void set_from_table(BndBlock& blk, int i, const TideTable& t, int k) {
  blk.tide_speed(i) = t.speed(k) * kDegToRad;
  blk.tide_nodal(i) = t.nodal(k);
  blk.tide_eqarg(i) = t.eqarg(k) * kDegToRad;
  blk.tide_name(i) = t.name(k);
}

}  // namespace

void bnd_block_tidal(CardFile& cards, BndBlock& blk, int start_year) {
  TideTable t;
  tide_const_table(start_year, t);
  std::string amp_units = "m", phase_units = "deg";
  blk.kind = 2;
  std::vector<int> index;                        // table index of each constituent, as given
  std::vector<real> amp(kTideNcon + 1, 0.0f);    // amplitude read per table constituent
  std::vector<real> phase(kTideNcon + 1, 0.0f);  // phase read per table constituent
  bnd_read_lines(cards, 10, [&](const std::string& word) {
    if (word == "AMPLITUDE_UNITS") amp_units = units_word(cards);
    else if (word == "PHASE_UNITS") phase_units = units_word(cards);
    else if (incident_angle(cards, word, blk)) {
    } else if (word == "CONSTITUENT") {
      const BndLine l(cards, 3);
      const int k = tide_const_index(t, l.word(1).substr(0, 6));
      // A name the table does not hold is passed over.
      if (k > 0) {
        index.push_back(k);
        amp[k] = l.num(2);
        phase[k] = l.num(3);
      }
      blk.kind = 2;
    } else if (is_one_of(word, {"TIDAL_CONSTITUENTS_END", "TIDAL_END", "END"})) {
      return true;
    }
    return false;
  });
  real amp_fac = 1.0f, phase_fac = 1.0f;
  unitconv(amp_units, "m", amp_fac);
  unitconv(phase_units, "rad", phase_fac);
  const int n = static_cast<int>(index.size());
  size_arrays(blk, n, true);
  for (int i = 1; i <= n; ++i) {
    // A constituent given twice takes the values of its later line in both entries.
    const int k = index[static_cast<std::size_t>(i - 1)];
    blk.tide_amp(i) = amp_fac * amp[k];
    blk.tide_phase(i) = phase_fac * phase[k];
    set_from_table(blk, i, t, k);
  }
}

void bnd_block_harmonic(CardFile& cards, BndBlock& blk) {
  std::string amp_units = "m", phase_units = "deg", speed_units = "deg";
  blk.kind = 2;
  std::vector<real> speed, amp, phase;
  bnd_read_lines(cards, 20, [&](const std::string& word) {
    if (word == "AMPLITUDE_UNITS") amp_units = units_word(cards);
    else if (word == "PHASE_UNITS") phase_units = units_word(cards);
    else if (word == "SPEED_UNITS") speed_units = units_word(cards);
    else if (incident_angle(cards, word, blk)) {
    } else if (is_one_of(word, {"HARMONIC", "CONSTITUENT"})) {
      const BndLine l(cards, 3);
      speed.push_back(l.num(1));
      amp.push_back(l.num(2));
      phase.push_back(l.num(3));
      blk.kind = 2;
    } else if (is_one_of(word, {"HARMONIC_CONSTITUENTS_END", "HARMONIC_END", "END"})) {
      return true;
    }
    return false;
  });
  real amp_fac = 1.0f, phase_fac = 1.0f, speed_fac = 1.0f;
  unitconv(amp_units, "m", amp_fac);
  unitconv(phase_units, "rad", phase_fac);
  // Speeds are angles per hour.
  unitconv(speed_units, "rad", speed_fac);
  const int n = static_cast<int>(speed.size());
  size_arrays(blk, n, false);
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    blk.tide_amp(i) = amp[j] * amp_fac;
    blk.tide_phase(i) = phase[j] * phase_fac;
    blk.tide_speed(i) = speed[j] * speed_fac;
  }
}

namespace {

// Texts of the station sub-block are held in 100 characters; a longer one is refused rather than
// cut, since a cut file or station name would silently name another.
std::string text100(const BndLine& l, const std::string& s) {
  if (s.size() > 100) l.fail("  Text longer than 100 characters: " + s);
  return s;
}

[[noreturn]] void station_error(const std::string& file, int line, const std::string& text) {
  if (line > 0)
    diag_print_error("Problem reading Station Constituents", "  File: " + file,
                     "  Line " + std::to_string(line) + ": " + text);
  diag_print_error("Problem reading Station Constituents", "  File: " + file);
}

// A station line as far as its position: name, identifier, latitude, longitude.
struct StationHead {
  std::string name;
  int id = 0;
  real lat = 0.0f, lon = 0.0f;
};

bool read_head(const std::string& line, StationHead& s) {
  ListReader rd(line);
  rd(s.name, 100)(s.id)(s.lat)(s.lon);
  return rd.ok();
}

}  // namespace

void bnd_block_station(CardFile& cards, BndBlock& blk, int start_year) {
  TideTable t;
  tide_const_table(start_year, t);
  blk.kind = 2;
  blk.tide_station.clear();
  int station_id = 0;
  real lon = -999.0f, lat = -999.0f;
  std::string db_name = "station_database.txt", db_path, db_file;
  std::vector<int> wanted;  // table indices named on a CONSTITUENTS line
  bool listed = false;      // a CONSTITUENTS line was given
  bnd_read_lines(cards, 10, [&](const std::string& word) {
    if (is_one_of(word, {"DATABASE_NAME", "STATION_DATABASE"})) {
      const BndLine l(cards, 1);
      db_name = text100(l, l.word(1));
    } else if (word == "DATABASE_PATH") {
      const BndLine l(cards, 1);
      db_path = text100(l, l.folder(1));
    } else if (is_one_of(word, {"DATABASE_FILE", "DATABASE"})) {
      // Names the database file itself, folder and all.
      const BndLine l(cards, 1);
      db_file = text100(l, l.word(1));
    } else if (is_one_of(word, {"STATION_NAME", "NAME"})) {
      const BndLine l(cards, 1);
      blk.tide_station = text100(l, l.word(1));
    } else if (is_one_of(word, {"STATION_ID", "ID", "ID_NUMBER"})) {
      station_id = BndLine(cards, 1).integer(1);
    } else if (word == "LONGITUDE") {
      lon = BndLine(cards, 1).num(1);
    } else if (word == "LATITUDE") {
      lat = BndLine(cards, 1).num(1);
    } else if (word == "CONSTITUENTS") {
      const int count = std::max(0, BndLine(cards, 1).integer(1));
      const BndLine l(cards, count + 1);
      // A later CONSTITUENTS line replaces an earlier one.
      wanted.clear();
      listed = count > 0;
      for (int i = 2; i <= count + 1; ++i) {
        const int k = tide_const_index(t, l.word(i).substr(0, 6));
        if (k == 0) l.fail("  Constituent not in the constituent table: " + l.word(i));
        wanted.push_back(k);
      }
    } else if (incident_angle(cards, word, blk)) {
    } else if (is_one_of(word, {"TIDAL_STATION_END", "STATION_END", "END"})) {
      return true;
    }
    return false;
  });

  // The database file: path and name joined, or the file named outright.
  std::string file = db_file.empty() ? rtrim(db_path) + rtrim(db_name) : db_file;
  if (file.size() > 100)
    diag_print_error("Station database file name longer than 100 characters: ", file, card_line_ref(cards));
  file = file_find(run.flow_path, file);
  CardFile db;
  if (!db.open(file)) diag_print_error("Could not open station database: ", file, card_line_ref(cards));
  std::string line;
  for (int i = 1; i <= 3; ++i)
    if (!db.read_line(line))
      diag_print_error("Station database ends within its three header lines: ", file);

  std::string want_name = blk.tide_station;
  lowercase(want_name);
  const bool by_position = std::fabs(lon + 999.0f) > 0.001f && std::fabs(lat + 999.0f) > 0.001f;
  std::string taken;  // line of the station taken
  int taken_line = 0;
  real best = 1.0e6f;
  for (int n = 1; n <= 1000 && db.read_line(line); ++n) {
    if (rtrim(line).empty()) continue;
    StationHead s;
    if (!read_head(line, s)) station_error(file, db.line_number(), rtrim(line));
    bool take = false;
    if (station_id > 0) {
      take = s.id == station_id;
    } else if (!want_name.empty()) {
      std::string lower = s.name;
      lowercase(lower);
      take = lower == want_name;
    } else if (by_position) {
      const real d = std::sqrt((lon - s.lon) * (lon - s.lon) + (lat - s.lat) * (lat - s.lat));
      if (d < best) {
        best = d;
        taken = line;
        taken_line = db.line_number();
      }
      continue;
    } else {
      break;  // nothing names a station
    }
    if (take) {
      taken = line;
      taken_line = db.line_number();
      break;
    }
  }
  if (taken_line == 0) station_error(file, 0, "");

  // The station's line in full: head, then phase [deg] and amplitude [m] of every table
  // constituent in table order.
  StationHead s;
  std::vector<real> st_phase(kTideNcon + 1, 0.0f), st_amp(kTideNcon + 1, 0.0f);
  {
    ListReader rd(taken);
    rd(s.name, 100)(s.id)(s.lat)(s.lon);
    for (int k = 1; k <= kTideNcon; ++k) rd(st_phase[k])(st_amp[k]);
    if (!rd.ok()) station_error(file, taken_line, rtrim(taken));
  }
  blk.tide_station = s.name;

  // Without a CONSTITUENTS line every constituent of at least 1 mm at the station is used.
  if (!listed)
    for (int k = 1; k <= kTideNcon; ++k)
      if (st_amp[k] >= 0.001f) wanted.push_back(k);
  const int n = static_cast<int>(wanted.size());
  size_arrays(blk, n, true);
  for (int i = 1; i <= n; ++i) {
    const int k = wanted[static_cast<std::size_t>(i - 1)];
    blk.tide_amp(i) = st_amp[k];
    blk.tide_phase(i) = st_phase[k] * kDegToRad;
    set_from_table(blk, i, t, k);
  }
}

}  // namespace tav
