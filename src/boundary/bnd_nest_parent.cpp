// Parent simulation of this model: its card file (grid, origin, angle, start, projection and
// solution files) and its grid, telescoping or Cartesian XMDF, read into the parent record.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_nest.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"
#include "datafile/datafile.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_vars.hpp"

namespace tav {

namespace {

constexpr int kMaxCardLines = 1000;  // lines of a parent card file that are read
constexpr int kTelSlots = 6;         // neighbours a telescoping parent cell can hold

// The error_code overload makes a failed lookup return false instead of throwing. An empty name or
// a directory also counts as not existing.
bool exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Either code alone makes a projection local here. The parent is held to a stricter test in
// nest_read_parent_cards.
bool local(const ProjRec& p) { return p.hdatum == 2 || p.hproj == 22; }

// First value of the card line as text (quoted or one word).
std::string text_value(CardFile& cards, std::size_t maxlen = 200) {
  // Works on the card line read last, so it must be called before the next read_line. A card
  // without a value gives an empty string, which callers store or refuse themselves.
  const std::vector<std::string> w = card_read_words(cards, 1, maxlen);
  return w.empty() ? std::string() : w[0];
}

[[noreturn]] void bad_card(const CardFile& cards, const std::string& what, const std::string& value) {
  diag_print_error("Invalid Card Specification: " + what, "  Value: " + value, "  Parent control file: " + cards.name(),
                   card_line_ref(cards));
}

// YYDDD: two-digit year (00-49 this century, 50-99 the last, as the flow card reads it) and the
// day of that year.
void jdate(const CardFile& cards, const std::string& w, int& year, int& month, int& day) {
  // Length and digits are checked first so that the stoi calls below cannot throw. The cast is
  // needed because isdigit is undefined for negative char values.
  bool digits = w.size() == 5;
  for (char c : w) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) bad_card(cards, "STARTING_JDATE must be YYDDD", w);
  const int yy = std::stoi(w.substr(0, 2)), yday = std::stoi(w.substr(2, 3));
  year = yy < 50 ? 2000 + yy : 1900 + yy;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Day 366 passes only in a leap year and day 000 never does. For example 24060 gives year 2024
  // and day 60, which is 29 February.
  if (yday < 1 || yday > (leap ? 366 : 365)) bad_card(cards, "STARTING_JDATE day of the year out of range", w);
  time_yearday2cal(year, yday, month, day);
}

// The time of day becomes a fraction of a day, so 18:00:00 adds 64800 / 86400 = 0.75. The sum is
// kept in double because a float above two million resolves only quarter days.
double day_number(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<double>(time_julian_day(year, month, day)) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// A blank solution file: "<folder><base>" + first suffix that exists, else the second one named
// in the stop.
void default_solution(std::string& file, const std::string& stem, const char* first, const char* what) {
  // A name that is already set is kept as it is, without a check that the file exists.
  if (!rtrim(file).empty()) return;
  file = stem + first;
  if (exists(file)) return;
  file = stem + "_sol.h5";
  if (!exists(file)) diag_print_error(std::string("Could not find parent ") + what + " solution file: ", file);
}

// The arrays of a parent grid of ncells cells with `slots` neighbour slots each; the neighbour
// and side tables start empty.
void size_grid(NestParentRec& p, int ncells, int slots) {
  // The coordinate, size, face-count and cell-type arrays are only sized here, so the grid readers
  // must write them for every cell. In the neighbour table 0 means no neighbour, which is why both
  // tables are cleared.
  p.par_npts = ncells;
  for (Array1<real>* a : {&p.par_x, &p.par_y, &p.par_dx, &p.par_dy}) a->resize(ncells);
  p.par_nfaces.resize(ncells);
  p.par_celltypes.resize(ncells);
  p.par_nbr = Array2<int>(slots, ncells);
  p.par_facedir = Array2<int>(slots, ncells);
  p.par_nbr.fill(0);
  p.par_facedir.fill(0);
}

}  // namespace

// Reads the cards in one pass, then checks the projections and fills in default files and paths,
// since those depend on cards that may stand anywhere in the file. start_day is written only by a
// start card, otherwise the caller's value stays. with_velocity governs only the search for a
// default velocity file, not the velocity path.
void nest_read_parent_cards(NestParentRec& p, double& start_day, bool with_velocity) {
  const std::string ctl = rtrim(p.par_ctl_file);
  console_line("Reading parent TAV grid control file:");
  console_line(ctl);
  std::string folder, base, ext;
  fileparts(ctl, folder, base, ext);
  std::string label = "Simulation";
  if (!exists(ctl)) diag_print_error("Could not find parent control file: ", ctl);
  CardFile cards;
  if (!cards.open(ctl)) diag_print_error("Could not find parent control file: ", ctl);

  // Telescoping flag, origin and angle are reset so that absent cards mean a Cartesian grid at the
  // origin without rotation. File names, dataset paths and projection keep what the record already
  // holds until a card replaces them.
  p.par_telescoping = false;
  p.par_x0 = p.par_y0 = 0.0f;
  p.par_angle = 0.0f;
  int jyear = 0, jmonth = 0, jday = 0;
  bool jdate_seen = false;
  std::string line, card;
  // The count is tested before the read, so no line past the limit is taken from the file.
  for (int n = 1; n <= kMaxCardLines && cards.read_line(line); ++n) {
    ListReader rd(line);
    card.clear();
    rd.text(card, 37);
    // Blank lines are skipped here, and card names that match no branch below are passed over
    // silently.
    if (!rd.ok() || card.empty()) continue;
    int st = 0;
    if (card == "SIMULATION_LABEL") {
      label = text_value(cards, 100);
    } else if (card == "GRID_CELL_TYPES") {
      // This is a path inside the grid file, not a file name, so it is not resolved against the
      // parent's folder.
      p.par_celltypes_path = text_value(cards);
    } else if (card == "GRID_FILE") {
      p.par_grid_file = file_find(folder, text_value(cards));
    } else if (card == "TELESCOPING" || card == "TELESCOPING_FILE") {
      // The name goes into the same field as that of GRID_FILE, and only the flag marks the grid
      // as telescoping.
      p.par_grid_file = file_find(folder, text_value(cards));
      p.par_telescoping = true;
    } else if (card == "GRID_ANGLE" || card == "GRID_ORIENTATION") {
      real v = 0.0f;
      card_read_real(cards, "deg", "deg", v, st);
      // The angle is stored in the opposite sense: a card value of 30 becomes 330. A card value of
      // 0 becomes 360, while a file without the card keeps 0.
      p.par_angle = 360.0f - v;
    } else if (card == "GRID_ORIGIN_X") {
      card_read_real(cards, "m", "m", p.par_x0, st);
    } else if (card == "GRID_ORIGIN_Y") {
      card_read_real(cards, "m", "m", p.par_y0, st);
    } else if (card == "STARTING_DATE_TIME" || card == "START_DATE_TIME") {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      card_read_date(cards, y, mo, d, h, mi, s);
      start_day = day_number(y, mo, d, h, mi, s);
    } else if (card == "STARTING_JDATE") {
      // The date is only held here. start_day is set from it when STARTING_JDATE_HOUR follows, so
      // the order of the two cards matters.
      jdate(cards, text_value(cards, 34), jyear, jmonth, jday);
      jdate_seen = true;
    } else if (card == "STARTING_JDATE_HOUR") {
      int hour = 0;
      card_read_number(cards, hour);
      if (!jdate_seen) bad_card(cards, "STARTING_JDATE_HOUR needs a STARTING_JDATE card before it", std::to_string(hour));
      if (hour < 0 || hour > 9999) bad_card(cards, "STARTING_JDATE_HOUR out of range", std::to_string(hour));
      // The hour counts from the start of the day and may exceed 24: 30 adds 1.25 days.
      start_day = day_number(jyear, jmonth, jday, 0, 0, 0) + hour / 24.0;
    } else if (card == "HORIZONTAL_PROJECTION_BEGIN" || card == "HORIZ_PROJ_BEGIN") {
      proj_read_horiz_block(cards, p.par_proj);
    } else if (card == "VERTICAL_PROJECTION_BEGIN" || card == "VERT_PROJ_BEGIN") {
      proj_read_vert_block(cards, p.par_proj);
    } else if (card == "GLOBAL_WATER_LEVEL_OUTPUT" || card == "WSE_OUT_FILE") {
      p.par_wse_file = file_find(folder, text_value(cards));
    } else if (card == "GLOBAL_VELOCITY_OUTPUT" || card == "VEL_OUT_FILE") {
      p.par_vel_file = file_find(folder, text_value(cards));
    }
  }
  cards.close();

  // The child's own projection must already be in the grid settings when this runs, because the
  // two simulations have to be both local or both non-local.
  const bool child_local = local(grid.settings.proj);
  // A local parent needs both codes, while one of them is enough to rule it out as non-local. A
  // parent with just one of the two is therefore refused whatever the child's projection is.
  const bool parent_local = p.par_proj.hdatum == 2 && p.par_proj.hproj == 22;
  const bool parent_any_local = p.par_proj.hdatum == 2 || p.par_proj.hproj == 22;
  if (child_local && !parent_local)
    diag_print_error("If the child TAV-Flow simulation has a local projection",
                     "  then the Parent TAV-Flow Simulatation must also have a local projection",
                     "  either in the parent or child TAV-Flow card files.", "  Parent control file: " + ctl);
  if (!child_local && parent_any_local)
    diag_print_error("If the child TAV-Flow simulation does not have a local projection",
                     "  then the parent TAV-Flow simulation must also have a non-local projection.",
                     "  Parent control file: " + ctl);

  // Nothing is put between the two parts, so folder has to end in its separator.
  const std::string stem = folder + base;
  default_solution(p.par_wse_file, stem, "_wse.h5", "wse");
  // Built after the card loop because the label card may come late. A label Run1 gives
  // Run1/Water_Elevation.
  if (rtrim(p.par_wse_path).empty()) p.par_wse_path = rtrim(label) + "/Water_Elevation";
  if (with_velocity) default_solution(p.par_vel_file, stem, "_vel.h5", "velocity");
  if (rtrim(p.par_vel_path).empty()) p.par_vel_path = rtrim(label) + "/Current_Velocity";
}

// Expects two header lines, the second holding three unused reals and the cell count, then one
// line per cell: number, centre, sizes, eight neighbour slots and depth. The filled slots are
// packed to the front of the cell's table, with the side of each kept beside it.
void nest_read_parent_tel(const std::string& file, NestParentRec& p) {
  if (!exists(file))
    diag_print_error("Could not find parent grid: ", file, "   Make sure path is assigned to parent grid.");
  CardFile f;
  if (!f.open(file))
    diag_print_error("Could not find parent grid: ", file, "   Make sure path is assigned to parent grid.");
  std::string line;
  // Captures line by reference, so the message shows the text read last. It fits only while the
  // file is being read, and errors in the cell loop below build their own message.
  auto bad = [&](const std::string& why) {
    diag_print_error("Could not read parent telescoping grid: ", "  Grid file: " + file,
                     "  Line " + std::to_string(f.line_number()) + ": " + why, "  Text: " + line);
  };
  // The first read only steps over the opening line; the second leaves the line with the cell
  // count in place.
  if (!f.read_line(line) || !f.read_line(line)) bad("the file ends before the cell count");
  real skip = 0.0f;
  int ncells = 0;
  {
    ListReader rd(line);
    rd(skip)(skip)(skip)(ncells);
    if (!rd.ok()) bad("three reals and the cell count expected");
  }
  if (ncells < 1) bad("the cell count must be positive");
  // Every cell line is there before the arrays are sized from the header's count.
  std::vector<std::string> rows;
  while (static_cast<int>(rows.size()) < ncells && f.read_line(line)) rows.push_back(line);
  // Running out of lines is reported here with the number of cells found, so the loop below can
  // index rows without a check.
  if (static_cast<int>(rows.size()) < ncells) bad("the file ends after " + std::to_string(rows.size()) + " cells");

  size_grid(p, ncells, kTelSlots);
  for (int n = 1; n <= ncells; ++n) {
    line = rows[static_cast<std::size_t>(n - 1)];
    // The number is read only to get past it. Cells are numbered by their position in the file,
    // and the neighbour entries are taken as such positions.
    int id = 0;
    int slot[8] = {};
    real depth = 0.0f;
    ListReader rd(line);
    rd(id)(p.par_x(n))(p.par_y(n))(p.par_dx(n))(p.par_dy(n));
    for (int& s : slot) rd(s);
    rd(depth);
    if (!rd.ok())
      diag_print_error("Could not read parent telescoping grid: ", "  Grid file: " + file,
                       "  Cell " + std::to_string(n) + " (line " + std::to_string(n + 2) + ")", "  Text: " + line);
    int k = 0;
    for (int s = 0; s < 8; ++s) {
      if (slot[s] == 0) continue;
      // Negative entries are refused along with those above ncells, so a stored neighbour can
      // index the cell arrays directly.
      if (slot[s] < 1 || slot[s] > ncells)
        diag_print_error("Parent telescoping grid has a neighbour outside the grid", "  Grid file: " + file,
                         "  Cell " + std::to_string(n) + ": neighbour " + std::to_string(slot[s]),
                         "  Cells in the grid: " + std::to_string(ncells));
      // Tested before k is raised, so a seventh neighbour stops the run instead of being written
      // past the end of the cell's slots.
      if (k == kTelSlots)
        diag_print_error("Parent telescoping grid cell has more than six neighbours", "  Grid file: " + file,
                         "  Cell " + std::to_string(n) + " (line " + std::to_string(n + 2) + ")",
                         "  A cell holds at most two neighbours on three of its sides");
      ++k;
      p.par_nbr(k, n) = slot[s];
      // The side follows from the slot's place in the file, not from the packed index k. Filled
      // slots s = 0, 3 and 6 become entries 1, 2 and 3 with sides 1, 2 and 4.
      p.par_facedir(k, n) = s / 2 + 1;  // slots pair by side: 1 1 2 2 3 3 4 4
    }
    // Only filled entries are counted, and those beyond k keep the zeros from size_grid.
    p.par_nfaces(n) = k;
    // A depth of -999 marks an inactive cell. The tolerance covers one rounding step of a float
    // near 999, about 0.00006.
    p.par_celltypes(n) = std::fabs(depth + 999.0f) > 1e-4f ? 1 : 0;
  }
  p.par_nactive = 0;
  // The types are strictly 0 or 1 here, so their sum is the number of active cells.
  for (int c : p.par_celltypes) p.par_nactive += c;
}

// Reads a Cartesian grid from two groups named by the cell-types path. All counts are checked
// against each other before the arrays are read, and sizes, centres and neighbours are then
// derived from the edge coordinates.
void nest_read_parent_grid(const std::string& file, const std::string& celltypes_path, NestParentRec& p) {
  auto fail = [&](const std::string& what, const std::string& path, xid st) {
    diag_print_error("Could not read parent grid: " + what, "  Grid file: " + file, "  Path: " + path,
                     "  Status: " + std::to_string(st));
  };
  DataFile f;
  xid st = datafile_open(file, true, f);
  if (st < 0) fail("the file is missing or not a model data file", "", st);
  const std::string ct = rtrim(celltypes_path);
  const auto last = ct.rfind('/'), first = ct.find('/');
  // The path is split twice: A/B/CellTypes gives A/B/ as the group of the cell types and A as the
  // group of the coordinates. A path without a slash, or one that starts with a slash, leaves a
  // group empty and is refused.
  const std::string ct_group = last == std::string::npos ? std::string() : ct.substr(0, last + 1);
  const std::string grid_group = first == std::string::npos ? std::string() : ct.substr(0, first);
  if (ct_group.empty() || grid_group.empty()) fail("the cell-types path names no group (GRID_CELL_TYPES)", ct, -1);
  DataGroup gct, gco;
  st = group_open(f, ct_group, gct);
  if (st < 0) fail("group not found", ct_group, st);
  int ncells = 0;
  st = prop_num_values(gct.id(), "CellTypes", ncells);
  if (st < 0 || ncells < 1) fail("no cell types", ct_group + "CellTypes", st);
  st = group_open(f, grid_group, gco);
  if (st < 0) fail("group not found", grid_group, st);
  int ni = 0, nj = 0;
  st = prop_num_values(gco.id(), "CoordsI", ni);
  if (st < 0) fail("no column edges", grid_group + "/CoordsI", st);
  st = prop_num_values(gco.id(), "CoordsJ", nj);
  if (st < 0) fail("no row edges", grid_group + "/CoordsJ", st);
  // The product is formed in long long because two valid int counts can overflow it, as 50000 by
  // 50000 does. Once it equals ncells, the cell index computed below fits an int.
  if (ni < 1 || nj < 1 || static_cast<long long>(ni) * nj != ncells)
    diag_print_error("Parent grid structure is not understood", "  Grid file: " + file,
                     "  CoordsI: " + std::to_string(ni) + "  CoordsJ: " + std::to_string(nj),
                     "  CellTypes: " + std::to_string(ncells));
  std::vector<std::int32_t> types(static_cast<std::size_t>(ncells));
  std::vector<float> ci(static_cast<std::size_t>(ni)), cj(static_cast<std::size_t>(nj));
  st = prop_read_int(gct.id(), "CellTypes", ncells, types);
  if (st < 0) fail("cell types unreadable", ct_group + "CellTypes", st);
  st = prop_read_float(gco.id(), "CoordsI", ni, ci);
  if (st < 0) fail("column edges unreadable", grid_group + "/CoordsI", st);
  st = prop_read_float(gco.id(), "CoordsJ", nj, cj);
  if (st < 0) fail("row edges unreadable", grid_group + "/CoordsJ", st);

  size_grid(p, ncells, 4);
  p.par_nactive = 0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      // Cells run along i first. With ni = 3, the cell at i = 2, j = 2 is number 5, and inside the
      // grid its neighbours are 8, 6, 2 and 4 in slot order.
      const int n = (j - 1) * ni + i;
      const real ei = ci[static_cast<std::size_t>(i - 1)], ej = cj[static_cast<std::size_t>(j - 1)];
      // There is one coordinate per column, the far edge of each, and the first column starts at
      // zero. Edges 10 and 30 give widths 10 and 20 and centres 5 and 20.
      const real dx = i == 1 ? ei : ei - ci[static_cast<std::size_t>(i - 2)];
      const real dy = j == 1 ? ej : ej - cj[static_cast<std::size_t>(j - 2)];
      p.par_dx(n) = dx;
      p.par_dy(n) = dy;
      p.par_x(n) = ei - 0.5f * dx;
      p.par_y(n) = ej - 0.5f * dy;
      // Slots go round the cell in fixed order: next row, next column, previous row, previous
      // column. A side on the rim of the grid gets 0.
      p.par_nbr(1, n) = j < nj ? n + ni : 0;
      p.par_nbr(2, n) = i < ni ? n + 1 : 0;
      p.par_nbr(3, n) = j > 1 ? n - ni : 0;
      p.par_nbr(4, n) = i > 1 ? n - 1 : 0;
      for (int k = 1; k <= 4; ++k) p.par_facedir(k, n) = k;
      // All four slots count even on the rim, unlike in the telescoping reader, so code that loops
      // over the faces must expect a neighbour of 0.
      p.par_nfaces(n) = 4;
      // Types above 1 are folded to 1 and 0 stays 0, so the running sum below counts active cells
      // for types of zero and up.
      p.par_celltypes(n) = std::min(static_cast<int>(types[static_cast<std::size_t>(n - 1)]), 1);
      p.par_nactive += p.par_celltypes(n);
    }
}

}  // namespace tav
