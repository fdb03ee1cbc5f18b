/*
 * Gives the grid settings their defaults, then changes them card by card as a card file is read.
 * grid_default overwrites every setting it touches, so it has to run before the first call of
 * grid_cards. grid_cards tries a table of plain one-value cards, then a table of special cards
 * whose enumerator picks a branch of a switch. Those branches either read the current line again
 * for its values or hand the following lines to a projection block reader. The block readers write
 * to the record they are given and do not touch the grid, so other callers can use them on their
 * own records.
 */
#include "grid/grid_cards.hpp"

#include <string_view>
#include <type_traits>

#include "base/fixfmt.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_vars.hpp"
#include "common/card_blocks.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

void grid_default() {
  grid.ncellsfull = 0;
  grid.ncells = 0;
  grid.ncellsD = 0;
  grid.nnodes = 0;
  grid.ncellsimple = 0;
  grid.ncelljoint = 0;
  grid.ncellpoly = 0;
  grid.nmaxfaces = 4;
  grid.nmaxsub = 2;
  grid.nmaxcellsnode = 4;
  grid.xorigin = 0.0;
  grid.yorigin = 0.0;
  // Faces 1..4 are north, east, south, west.
  grid.geom_oppface.resize(4);
  grid.geom_facesign.resize(4);
  // The C arrays count from 0 and the grid tables from 1, hence k - 1 in the loop. For k = 2
  // (east) the opposite face is opp[1] = 4 (west) and the sign is +1; north and east are positive,
  // south and west negative.
  const int opp[4] = {3, 4, 1, 2};
  const real sign[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int k = 1; k <= 4; ++k) {
    grid.geom_oppface(k) = opp[k - 1];
    grid.geom_facesign(k) = sign[k - 1];
  }

  // The names are copied here, so run must already hold its default file names; a later GRID_FILE
  // or TELESCOPING card replaces them.
  grid.settings.file = run.grid_file;
  grid.settings.tel_file = run.grid_tel_file;
  grid.settings.type = 0;
  grid.settings.depth_path.clear();
  grid.settings.celltypes_path.clear();
  grid.settings.bathyupd_file.clear();
  grid.settings.bathyupd_path.clear();
  grid.settings.bathyupd = false;
  grid.settings.angle = 0.0f;
  grid.settings.x0 = 0.0f;
  grid.settings.y0 = 0.0f;
  grid.settings.lat_file.clear();
  grid.settings.lat_path.clear();
  grid.settings.lon_file.clear();
  grid.settings.lon_path.clear();
  grid.settings.latavg = 0.0f;
  grid.settings.latavg_given = false;
  grid.settings.nmod = 0;
  // proj_default comes first, so that the zone, vertical units and offset set below it stand
  // whatever it puts in the record. Vertical unit codes count from 1: 2 is the second entry of
  // proj_vunit_names.
  proj_default(grid.settings.proj);
  grid.settings.proj.hzone = 0;
  grid.settings.proj.vunits = 2;
  grid.settings.proj.voffset = 0.0f;
  grid.settings.hproj_label.clear();
  grid.settings.vproj_label.clear();
}

namespace {

// The current card line, read again.
std::string reread(CardFile& cards) {
  std::string line;
  // The line was already consumed to get the card name. One step back and one read return its text
  // and leave the file where it was, so the next read still gets the following line.
  cards.backspace();
  cards.read_line(line);
  return line;
}

// Does not return, so callers may use their values after the check without another branch. The
// line number reported is that of the card, because reread leaves the file on that line.
[[noreturn]] void value_error(const CardFile& cards, const std::string& card, const std::string& line) {
  diag_print_error("Could not read value of card: ", rtrim(card),
                   "  File: " + cards.name() + ", line " + free_int(cards.line_number()), "  " + line);
}

// Reads "NAME text [text]" from the current card line; a missing or empty text is an error.
void read_texts(CardFile& cards, const std::string& card, std::string& a, std::string* b = nullptr) {
  std::string line = reread(cards);
  // Both texts go to locals first. The caller's strings change only when each text asked for was
  // read and is not empty.
  ListReader r(line);
  std::string name, va, vb;
  r.text(name, 37).text(va);
  card_check_name_cut(cards, r, card);
  bool ok = r.ok() && !va.empty();
  if (ok && b) {
    r.text(vb);
    ok = r.ok() && !vb.empty();
  }
  if (!ok) value_error(cards, card, line);
  a = va;
  if (b) *b = vb;
}

// A grid file lies beside the card file; `ext` gets its extension in lower case.
std::string with_card_folder(const std::string& name, std::string& ext) {
  // Only the extension is kept from the split; the lookup gets the name as it was given. Lower
  // case lets the caller compare the extension without regard to how the user typed it.
  std::string folder, base;
  fileparts(name, folder, base, ext);
  lowercase(ext);
  return file_find(run.flow_path, name);
}

void read_real(CardFile& cards, std::string_view unit, real& v) {
  int status = 0;
  card_read_real(cards, unit, unit, v, status);
}

// The first word of a line (blank for an empty line) and the item that follows it.
std::string first_word(const std::string& line) {
  ListReader r(line);
  std::string w;
  r.text(w, 37);
  return w;
}

// Reads past the word that names the item, then reads the item as the type of `value`. A number
// starts from its present value, a text starts empty so that a missing one is noticed. `value` is
// assigned only after a good read; otherwise the run stops with the line shown.
template <class T>
void read_item(CardFile& cards, const std::string& line, T& value) {
  ListReader r(line);
  std::string name;
  r.text(name, 37);
  T v = value;
  bool ok = false;
  if constexpr (std::is_same_v<T, std::string>) {
    v.clear();
    r.text(v);
    ok = r.ok() && !v.empty();
  } else {
    r(v);
    ok = r.ok();
  }
  if (!ok)
    diag_print_error("Could not read projection block item: ", rtrim(name),
                     "  File: " + cards.name() + ", line " + free_int(cards.line_number()), "  " + line);
  value = v;
}

// Cuts to n characters before trimming, so only the start of a long text takes part in a
// comparison: head("ABCDEFG", 5) gives "ABCDE". A text shorter than n is kept whole, less its
// trailing blanks.
std::string head(const std::string& s, std::size_t n) { return rtrim(std::string_view(s).substr(0, std::min(n, s.size()))); }

}  // namespace

// Changes only the fields whose items appear in the block; the rest of rec keeps what the caller
// put there. Words that match no branch are passed over, but their lines still count towards the
// ten.
void proj_read_horiz_block(CardFile& cards, ProjRec& rec) {
  std::string line;
  // Taken before the loop, while the file is still on the opening line, so that an unended block
  // can be reported where it began.
  const int begin_line = cards.line_number();
  for (int n = 1; n <= 10; ++n) {
    if (!cards.read_line(line)) card_block_unended(cards, "HORIZONTAL_PROJECTION_BEGIN", "HORIZONTAL_PROJECTION_END", begin_line);
    std::string word = first_word(line);
    if (!word.empty() && (word[0] == '!' || word[0] == '#')) continue;
    if (is_one_of(word, {"COORDINATE_DATUM", "HORIZONTAL_DATUM", "DATUM"})) {
      std::string v;
      read_item(cards, line, v);
      std::string v5 = head(v, 5);
      // The code is the position in the name table, counted from 0. A name that is not in the
      // table leaves rec.hdatum as it was, without an error; the coordinate system below works the
      // same way.
      for (int c = 0; c < static_cast<int>(proj_datum_names.size()); ++c)
        if (v5 == proj_datum_names[static_cast<std::size_t>(c)]) {
          rec.hdatum = c;
          break;
        }
    } else if (is_one_of(word, {"COORDINATE_SYSTEM", "COORD_SYSTEM", "SYSTEM", "HORIZONTAL_COORDINATE_SYSTEM"})) {
      std::string v;
      read_item(cards, line, v);
      std::string v40 = head(v, 40);
      for (int c = 0; c < static_cast<int>(proj_names.size()); ++c)
        if (v40 == proj_names[static_cast<std::size_t>(c)]) {
          rec.hproj = c;
          break;
        }
    } else if (is_one_of(word, {"COORDINATE_ZONE", "ZONE"})) {
      read_item(cards, line, rec.hzone);
    } else if (is_one_of(word, {"COORDINATE_UNITS", "HORIZONTAL_UNITS", "UNITS"})) {
      // Only codes 0..4 can be chosen; US_FEET, INTL_FEET and unknown names keep the units.
      std::string v;
      read_item(cards, line, v);
      std::string v15 = head(v, 15);
      for (int c = 0; c <= 4; ++c)
        if (v15 == proj_unit_names[static_cast<std::size_t>(c)]) {
          rec.hunits = c;
          break;
        }
    } else if (is_one_of(word, {"HORIZONTAL_PROJECTION_END", "HORIZ_PROJ_END", "END"})) {
      break;
    } else if (is_one_of(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      diag_print_error("Found a horizontal projection block within another ", "  horizontal projection block");
    }
  }
  // Checked after the loop because the zone may come before or after the system. The test is on
  // rec, so a system or zone it held before the block counts too; zone 0 means none was given.
  if (rec.hproj == 2 && rec.hzone == 0)
    diag_print_error("Invalid horizontal projection specified",
                     "  Zone must be specified for State Plane Coordinate System");
}

// Same line loop as the horizontal block, but stricter with names: an unknown datum or unit stops
// the run instead of keeping the old code.
void proj_read_vert_block(CardFile& cards, ProjRec& rec) {
  std::string line;
  const int begin_line = cards.line_number();
  for (int n = 1; n <= 10; ++n) {
    if (!cards.read_line(line)) card_block_unended(cards, "VERTICAL_PROJECTION_BEGIN", "VERTICAL_PROJECTION_END", begin_line);
    std::string word = first_word(line);
    if (!word.empty() && (word[0] == '!' || word[0] == '#')) continue;
    if (is_one_of(word, {"DATUM", "VERTICAL_DATUM"})) {
      std::string v;
      read_item(cards, line, v);
      std::string v6 = head(v, 6);
      // Datum codes start at 0, so -1 is free to mean that no name matched.
      int code = -1;
      for (int c = 0; c < static_cast<int>(proj_vdatum_names.size()); ++c)
        if (v6 == proj_vdatum_names[static_cast<std::size_t>(c)]) {
          code = c;
          break;
        }
      if (code < 0) diag_print_error("Invalid Input Vertical Coordinate Datum: ", v);
      rec.vdatum = code;
    } else if (is_one_of(word, {"UNITS", "VERTICAL_UNITS"})) {
      std::string v;
      read_item(cards, line, v);
      std::string v6 = head(v, 6);
      int code = -1;
      // Unit codes start at 1, unlike the datum codes, hence c - 1 as the index. A match at index
      // 1 gives code 2, the value that grid_default sets.
      for (int c = 1; c <= static_cast<int>(proj_vunit_names.size()); ++c)
        if (v6 == proj_vunit_names[static_cast<std::size_t>(c - 1)]) {
          code = c;
          break;
        }
      if (code < 0) diag_print_error("Invalid Input Vertical Coordinate Units: ", v);
      rec.vunits = code;
    } else if (is_one_of(word, {"OFFSET", "VERTICAL_OFFSET"})) {
      read_item(cards, line, rec.voffset);
    } else if (is_one_of(word, {"VERTICAL_PROJECTION_END", "VERT_PROJ_END", "END"})) {
      break;
    } else if (is_one_of(word, {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"})) {
      diag_print_error("Found a vertical projection block within another ", "  vertical projection block");
    }
  }
}

namespace {

using S = GridVars::Settings;

// Grid cards that set one value.
constexpr CardRow<S> kPlainCards[] = {
    card_real({"GRID_ORIGIN_X"}, &S::x0, 0.0f).in("length", "m").says("grid origin, global x"),
    card_real({"GRID_ORIGIN_Y"}, &S::y0, 0.0f).in("length", "m").says("grid origin, global y"),
    card_real({"AVERAGE_LATITUDE", "LATITUDE_AVERAGE"}, &S::latavg, 0.0f).in("angle", "deg")
        .within(CardRange{-90.0f, 90.0f}).sets(&S::latavg_given, true)
        .says("average latitude of the grid, for the Coriolis term"),
};

// Grid cards read by code.
enum class GridCard { ModNumber, File, Telescoping, Bathymetry, BathyUpdate, CellTypes, Angle, Latitudes,
                      Longitudes, AvgLongitude, HorizProj, VertProj };

// All spellings in a row lead to the same enumerator. A new card needs an enumerator, a row here
// and a case in grid_cards; without the case the card would count as found and do nothing.
constexpr CardSpecial<GridCard> kSpecialCards[] = {
    {{"GRID_MODIFICATION_NUMBER"}, GridCard::ModNumber, "grid modification number (in the names of coefficient files)"},
    {{"GRID_FILE"}, GridCard::File, "grid file (.h5 or .2dm)"},
    {{"TELESCOPING", "TELESCOPING_FILE"}, GridCard::Telescoping, "telescoping grid file (.tel)"},
    {{"BATHYMETRY_DATASET"}, GridCard::Bathymetry, "file and path of the depths (the path in the grid file is taken)"},
    {{"BATHYMETRY_UPDATE_DATASET", "BATHYMETRY_DATASETS"}, GridCard::BathyUpdate,
     "file and path of a bathymetry update"},
    {{"GRID_CELL_TYPES"}, GridCard::CellTypes, "path of the cell types in the grid file"},
    {{"GRID_ANGLE"}, GridCard::Angle, "grid orientation [deg]"},
    {{"CELL_LATITUDES"}, GridCard::Latitudes, "dataset of the cell latitudes"},
    {{"CELL_LONGITUDES"}, GridCard::Longitudes, "dataset of the cell longitudes"},
    {{"AVERAGE_LONGITUDE"}, GridCard::AvgLongitude, "accepted for older card files and ignored"},
    {{"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"}, GridCard::HorizProj,
     "block of the horizontal projection of the grid, ends with HORIZONTAL_PROJECTION_END"},
    {{"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"}, GridCard::VertProj,
     "block of the vertical datum and units of the grid, ends with VERTICAL_PROJECTION_END"},
};

}  // namespace

void grid_cards(CardFile& cards, const std::string& card, bool& found) {
  // Set true at the start and cleared only when neither table knows the card, so the early return
  // for plain cards and each case below leave it true.
  found = true;
  const std::string name = rtrim(card);
  if (card_rows_take<kPlainCards>(cards, name, grid.settings)) return;
  const CardSpecial<GridCard>* c = card_find<kSpecialCards>(name);
  if (!c) {
    found = false;
    return;
  }
  switch (c->card) {
    case GridCard::ModNumber: {
      std::string line = reread(cards);
      ListReader r(line);
      std::string w;
      int v = grid.settings.nmod;
      r.text(w, 37)(v);
      if (!r.ok()) value_error(cards, card, line);
      grid.settings.nmod = v;
      break;
    }
    case GridCard::File: {
      std::string f, ext;
      read_texts(cards, card, f);
      grid.settings.file = with_card_folder(f, ext);
      // A prefix test on the lower-case extension, so ".2DM" counts as well. Type 2 also keeps
      // grid_write_cart from writing the grid, since that needs type 0.
      if (ext.rfind("2dm", 0) == 0) grid.settings.type = 2;
      break;
    }
    case GridCard::Telescoping: {
      std::string f, ext;
      read_texts(cards, card, f);
      grid.settings.tel_file = with_card_folder(f, ext);
      break;
    }
    case GridCard::Bathymetry: {
      // Depths always come from the grid file; only the path inside it is taken.
      std::string f, p;
      // The file name has to be read to reach the path behind it, and is then dropped. Both must
      // be present on the card.
      read_texts(cards, card, f, &p);
      grid.settings.depth_path = p;
      break;
    }
    case GridCard::BathyUpdate:
      read_texts(cards, card, grid.settings.bathyupd_file, &grid.settings.bathyupd_path);
      // The name was read straight into the setting and is resolved in place here. The flag
      // follows last, once both the file and the path are known to be given.
      grid.settings.bathyupd_file = file_find(run.flow_path, grid.settings.bathyupd_file);
      grid.settings.bathyupd = true;
      break;
    case GridCard::CellTypes:
      read_texts(cards, card, grid.settings.celltypes_path);
      break;
    case GridCard::Angle: {
      real v = 0.0f;
      read_real(cards, "deg", v);
      // Stored as the complement to a full turn: a card value of 30 gives 330, and 0 gives 360.
      // grid_write_cart subtracts from 360 again to write the user's value, so the two must change
      // together.
      grid.settings.angle = 360.0f - v;
      break;
    }
    case GridCard::Latitudes:
      card_read_dataset(cards, run.flow_name, run.flow_path, grid.settings.lat_file, grid.settings.lat_path);
      break;
    case GridCard::Longitudes:
      card_read_dataset(cards, run.flow_name, run.flow_path, grid.settings.lon_file, grid.settings.lon_path);
      break;
    case GridCard::AvgLongitude:
      // Accepted for older card files; the longitude is not used.
      break;
    case GridCard::HorizProj:
      // The reader consumes the block's lines, so the caller carries on after them. Items the
      // block leaves out keep the values from grid_default or from an earlier block.
      proj_read_horiz_block(cards, grid.settings.proj);
      break;
    case GridCard::VertProj:
      proj_read_vert_block(cards, grid.settings.proj);
      break;
  }
}

// Built from the same two tables that grid_cards searches, so the list of cards and the cards
// accepted stay in step.
std::vector<CardDoc> grid_card_reference() {
  return card_reference(kPlainCards, kSpecialCards);
}

}  // namespace tav
