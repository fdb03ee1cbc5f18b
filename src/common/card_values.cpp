#include "common/card_values.hpp"
#include "common/card_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/fixfmt.hpp"
#include "common/bnd_string_id.hpp"
#include "common/unitconv.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"

namespace tav {

CardFile card_file;

std::string card_reread_line(CardFile& cards, std::size_t maxlen) {
  std::string line;
  cards.backspace();
  if (!cards.read_line(line)) line.clear();
  if (line.size() > maxlen) line.resize(maxlen);
  return line;
}

std::string card_line_ref(const CardFile& cards, int line_number) {
  std::string s = "  Line " + std::to_string(line_number);
  if (!cards.name().empty()) s += " of " + cards.name();
  return s;
}

std::string card_line_ref(const CardFile& cards) { return card_line_ref(cards, cards.line_number()); }

void card_block_unended(const CardFile& cards, std::string_view begin, std::string_view end, int begin_line) {
  diag_print_error("Block without its end card: " + std::string(begin),
                   "  The card file ends before " + std::string(end), card_line_ref(cards, begin_line));
}

std::string card_range_text(const CardRange& range) {
  const auto bound = [](real b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(b));
    return std::string(buf);
  };
  const bool no_lo = range.lo <= -3.4028235e38f, no_hi = range.hi >= 3.4028235e38f;
  if (no_lo && no_hi) return "a number";
  if (no_hi) return range.lo_open ? "above " + bound(range.lo) : bound(range.lo) + " or more";
  if (no_lo) return range.hi_open ? "below " + bound(range.hi) : bound(range.hi) + " or less";
  if (range.hi_open)
    return (range.lo_open ? "above " + bound(range.lo) + " and below " : "from " + bound(range.lo) + " to below ") +
           bound(range.hi);
  return (range.lo_open ? "above " + bound(range.lo) + " and up to " : "from " + bound(range.lo) + " to ") +
         bound(range.hi);
}

void card_check_range(const CardFile& cards, std::string_view card, real value, const CardRange& range,
                      std::string_view unit, std::string_view title) {
  if (range.holds(value)) return;
  const std::string u = unit.empty() ? std::string() : " " + std::string(unit);
  diag_print_error(title.empty() ? "Invalid value for card: " + std::string(card) : std::string(title),
                   "  " + trim(fmt_es(value, 12, 4)) + u,
                   "  " + std::string(card) + " must be " + card_range_text(range) + u, card_line_ref(cards));
}

namespace {

bool is_missing(real v) { return std::fabs(v - kCardMissing) < 1e-5f; }

// One fixed-column integer field: blanks inside it are ignored; an optional sign and at least one
// digit must remain.
bool read_field(std::string_view field, int& v) {
  std::string t;
  for (char c : field)
    if (c != ' ') t += c;
  long long x;
  if (!parse_int(t, x)) return false;
  v = static_cast<int>(x);
  return true;
}

// The `width` characters of the line from position `start` on, blank-padded.
std::string window(const std::string& line, std::size_t start, std::size_t width) {
  return pad(start < line.size() ? std::string_view(line).substr(start) : std::string_view(), width);
}

// The text of the value item of a card line (the item after the card name); empty when it is
// null or absent.
std::string value_item(const std::string& line) {
  std::string name, item;
  ListReader rd(line);
  rd(name, 37)(item);
  return item;
}

}  // namespace

namespace {

template <class T>
void read_plain_number(CardFile& cards, T& value) {
  const std::string line = rtrim(card_reread_line(cards));
  const int line_number = cards.line_number();
  std::string name;
  T v{};
  ListReader rd(line);
  rd(name, 37)(v);
  if (rd.status() == kReadEnd || (rd.status() > 0 && value_item(line).empty()))
    diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value", card_line_ref(cards, line_number));
  if (rd.status() != kReadOk)
    diag_print_error("Invalid Card Specification: ", line,
                     (rd.out_of_range() ? "  Card value is out of range: " : "  Card value is not a number: ") +
                         value_item(line),
                     card_line_ref(cards, line_number));
  value = v;
}

}  // namespace

void card_read_number(CardFile& cards, real& value) { read_plain_number(cards, value); }
void card_read_number(CardFile& cards, int& value) { read_plain_number(cards, value); }

std::vector<std::string> card_read_words(CardFile& cards, int nwords, std::size_t maxlen) {
  const std::string line = card_reread_line(cards);
  std::string name;
  std::vector<std::string> words(static_cast<std::size_t>(std::max(nwords, 0)));
  ListReader rd(line);
  rd(name, 37);
  for (std::string& w : words) rd(w, maxlen);
  return words;
}

void card_check_name_cut(const CardFile& cards, const ListReader& rd, std::string_view card) {
  if (!rd.cut()) return;
  diag_print_error("File name too long on card: " + std::string(card), card_line_ref(cards),
                   "  A file name (with its folder) may hold at most 200 characters",
                   "  Give a shorter folder or file name, or a name relative to the card file's folder");
}

void card_read_real(CardFile& cards, std::string_view default_unit, std::string_view internal_unit,
                    real& value, int& status) {
  real work = kCardMissing;
  std::string name, unit;
  const std::string line = card_reread_line(cards, 200);
  const int line_number = cards.line_number();
  ListReader rd(line);
  rd(name, 37)(work)(unit, 10);
  status = rd.status();

  if (status == kReadEnd && is_missing(work))
    diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value");
  if (status > 0) {
    // A comment right after the card name is a missing value; any other text in place of the
    // number stops the run naming the card, its line and the text.
    const std::string item = value_item(line);
    if (item.starts_with('!') || item.starts_with('#'))
      diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value");
    diag_print_error("Invalid Card Specification: ", line,
                     (rd.out_of_range() ? "  Card value is out of range: " : "  Card value is not a number: ") + item,
                     card_line_ref(cards, line_number));
  }
  if (status == kReadOk && is_missing(work)) {
    // A null value item (",,") or a slash right after the name leaves the marker in place: that
    // is a missing value too, unlike the marker written out with a unit.
    if (value_item(line).empty()) diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value");
  }

  value = work;
  // Without a unit item, or when a comment follows the value, the card reader's default unit.
  const bool use_default = status == kReadEnd || unit.empty() || unit[0] == ' ' || unit[0] == '!' ||
                           unit[0] == '#';
  unitconv_scal(use_default ? default_unit : std::string_view(unit), internal_unit, value,
                {"  Card: " + rtrim(line), card_line_ref(cards, line_number)});
}

void card_read_on_off(CardFile& cards, bool& flag, int& status) {
  status = 0;
  std::string name, text;  // the value text starts blank on every call
  cards.backspace();
  {
    ListReader rd(cards);
    rd(name, 37)(text, 37);
    if (!rd.ok()) {
      status = -1;
      diag_print_warning("Could not read TAV-Flow Control file card: ", name);
      return;
    }
  }
  uppercase(text);
  if (text.starts_with("ON")) {
    flag = true;
  } else if (text.starts_with("OFF")) {
    flag = false;
  } else {
    status = -2;
    diag_print_warning("Invalid value for card: ", name, "  Value must be either ON or OFF");
  }
}

void card_read_dataset(CardFile& cards, std::string_view default_file, std::string_view folder,
                       std::string& file, std::string& path) {
  const std::string line = card_reread_line(cards, 400);
  std::string name, item;
  {
    ListReader rd(line);
    rd(name, 37)(item, 200);
    card_check_name_cut(cards, rd, name);
    // A null item or a slash leaves the file name blank: unreadable as well.
    if (!rd.ok() || item.empty()) diag_print_error("Could not read dataset card: ", name);
  }
  std::string dir, base, ext;
  fileparts(item, dir, base, ext);

  if (ext.empty()) {
    // No extension after the last separator: a path inside the default file.
    path = item;
    file = std::string(default_file);
    return;
  }
  file = item;
  if (ext.starts_with("h5")) {
    std::string n2, f2, p2;
    ListReader rd(line);
    rd(n2, 37)(f2, 200)(p2, 200);
    if (rd.ok() && !p2.empty()) {
      path = p2;
    } else if (name.substr(0, 20) != "INITIAL_STARTUP_FILE") {
      // A hot-start file is read whole and needs no path.
      diag_print_warning("Path not specified for dataset card: ", name);
    }
  }
  // The file lies beside the card file. The joined name is not cut to the field length: a long
  // folder must not turn an existing file into a missing one.
  file = file_find(folder, item);
  if (file_exists(file)) return;
  diag_print_error("Could not find file: ", file);
}

void card_read_date(CardFile& cards, int& year, int& month, int& day, int& hour, int& minute,
                    int& second) {
  const std::string line = card_reread_line(cards, 200);

  // Date: four-digit year, "-", two-digit month, "-", two-digit day around the first "-".
  const std::size_t dash = line.find('-');
  if (dash == std::string::npos || dash < 4) diag_print_error("Could not read date: ", line);
  const std::string date = window(line, dash - 4, 37);
  int y, mo, d;
  if (!read_field(std::string_view(date).substr(0, 4), y) || date[4] != '-' ||
      !read_field(std::string_view(date).substr(5, 2), mo) || date[7] != '-' ||
      !read_field(std::string_view(date).substr(8, 2), d))
    diag_print_error("Could not read date: ", line);

  // Time: two-digit hour, ":", minute, ":", second around the first ":".
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon < 2) diag_print_error("Could not read date: ", line);
  const std::string time = window(line, colon - 2, 37);
  int h, mi, s;
  if (!read_field(std::string_view(time).substr(0, 2), h) || time[2] != ':' ||
      !read_field(std::string_view(time).substr(3, 2), mi) || time[5] != ':' ||
      !read_field(std::string_view(time).substr(6, 2), s))
    diag_print_error("Could not read date: ", time);

  year = y;
  month = mo;
  day = d;
  hour = h;
  minute = mi;
  second = s;
}

void card_read_bid_file(std::string_view folder, std::string& file, std::string& id_text, int& id) {
  CardFile& cards = card_file;
  const int line_number = cards.line_number();
  const std::string line = card_reread_line(cards, std::string::npos);
  cards.backspace();

  std::string name, fname, text;
  {
    ListReader rd(cards);
    rd(name, 37)(fname, 200);
    card_check_name_cut(cards, rd, name);
    rd(text, 200);
    if (!rd.ok() || fname.empty() || text.empty())
      diag_print_error("Could not read Boundary ID file card: ", line, card_line_ref(cards, line_number),
                       "  The card needs a Boundary ID file and a boundary identifier");
  }
  file = fname;
  id_text = text;

  std::string dir, base, ext;
  fileparts(file, dir, base, ext);
  file = file_find(folder, file);
  if (!file_exists(file)) diag_print_error("Could not find Boundary ID file: ", file);

  lowercase(ext);
  if (ext == "h5") {
    bnd_string_id(id_text, id);
  } else if (ext == "2dm" || ext == "bid") {
    int v = 0;
    ListReader rd(id_text);
    rd(v);
    if (!rd.ok())
      diag_print_error("Could not read Boundary ID: ", "  " + id_text,
                       "  The identifier of a *.2dm or *.bid file must be an integer",
                       card_line_ref(cards, line_number));
    id = v;
  } else {
    diag_print_error("Unsupported Boundary ID File type: ", file, "  File must be *.h5, *.2dm, or *.bid");
  }
}

}  // namespace tav
