// Readers of card values. The card-file reader takes a line, offers its first word to the module
// card readers, and the one that accepts the card reads the values of that same line with these
// routines: each steps the card file back one line and reads it again as a number with optional
// units, an ON/OFF switch, a dataset reference, a date and time, or a Boundary ID file and
// identifier. The file is left after the card line (or after the lines a read went on into).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/types.hpp"
#include "common/listread.hpp"

namespace tav {

// The flow card file, open while the command line and the flow set-up read it; the Boundary ID
// card reader always reads from it.
extern CardFile card_file;

// The card line just offered, read again as text (the file is left after it), keeping at most
// `maxlen` characters; empty when there is no line.
std::string card_reread_line(CardFile& cards, std::size_t maxlen = std::string::npos);

// "  Line 12 of run.tacards": where the card most recently read stands, for messages.
std::string card_line_ref(const CardFile& cards);
std::string card_line_ref(const CardFile& cards, int line_number);

// A file name longer than the 200 characters a name holds would be cut to another name: when
// the reader's last text item was cut, stops the run naming the card, the line and the length.
void card_check_name_cut(const CardFile& cards, const ListReader& rd, std::string_view card);

// The physical range of a card value: lo to hi, lo itself excluded when lo_open, hi when hi_open.
struct CardRange {
  real lo = -3.4028235e38f;
  real hi = 3.4028235e38f;
  bool lo_open = false;
  bool hi_open = false;
  bool holds(real v) const { return (lo_open ? v > lo : v >= lo) && (hi_open ? v < hi : v <= hi); }
};

// Ranges of most physical values: above zero (a length, time or density that divides), or zero
// and above (a coefficient, rate or thickness that may vanish).
constexpr CardRange kCardPositive{0.0f, 3.4028235e38f, true};
constexpr CardRange kCardNonNegative{0.0f};
// Iteration counts of a card: a solve or loop of more than 10,000 iterations in one step would
// hold a run for hours on any grid; such a count is a typing error.
constexpr CardRange kCardIterations{0.0f, 10000.0f};

// The values a range allows, as the messages word them: "from 0 to 1000", "above 0 and below 1",
// "0 or more", "10 or less", "a number" (bounds in %g form).
std::string card_range_text(const CardRange& range);

// Stops the run when `value` (in `unit`) lies outside `range`: the message names the card, the
// value, the range and the card line. `title` replaces the first line "Invalid value for card: ".
void card_check_range(const CardFile& cards, std::string_view card, real value, const CardRange& range,
                      std::string_view unit = {}, std::string_view title = {});

// Missing-value marker of card values; a value within 1e-5 of it counts as missing.
constexpr real kCardMissing = -9999.0f;

// Reads "NAME value [unit]" from the card line and converts the value from its unit (or, without
// a unit item or when a comment follows the value, from `default_unit`) to `internal_unit`.
// status: 0, or -1 when the line ended before a unit item. A line without a value, or with a
// value that is not a number, stops the run naming the card line; so does a unit that does not
// convert to the internal unit.
void card_read_real(CardFile& cards, std::string_view default_unit, std::string_view internal_unit,
                    real& value, int& status);

// Reads "NAME value" with a plain number (no unit). A missing value, or one that is not a
// number of the type or does not fit it, stops the run naming the card line and the text.
void card_read_number(CardFile& cards, real& value);
void card_read_number(CardFile& cards, int& value);

// The first `nwords` items after the card name (list-directed, quotes removed, each cut to
// `maxlen` characters); an item the line does not hold comes back empty.
std::vector<std::string> card_read_words(CardFile& cards, int nwords, std::size_t maxlen = 200);

// Reads "NAME ON|OFF" straight from the file (a card without its value takes the first item of
// the next line). Only the leading letters count, in any case: ON... sets the flag, OFF... clears
// it. status: 0; -1 the read failed (warning, flag unchanged); -2 neither ON nor OFF (warning,
// flag unchanged).
void card_read_on_off(CardFile& cards, bool& flag, int& status);

// Reads "NAME file [path]". An item without an extension is a path inside `default_file`, which
// is returned as the file without any check. A model data file (extension beginning "h5") also
// reads the path (a warning when it is missing, except on INITIAL_STARTUP_FILE; the path then
// keeps its value). The file is looked for beside the card file, in `folder` (file_find), and
// returned under the name it was found by; a file not found stops the run.
void card_read_dataset(CardFile& cards, std::string_view default_file, std::string_view folder,
                       std::string& file, std::string& path);

// Reads "NAME yyyy-mm-dd hh:mm:ss ..." in fixed columns around the first "-" and the first ":"
// of the line; whatever follows the seconds is ignored. An unreadable date or time stops the run.
void card_read_date(CardFile& cards, int& year, int& month, int& day, int& hour, int& minute,
                    int& second);

// Reads "NAME file identifier" straight from the flow card file `card_file`. The file is looked
// for beside the card file, in `folder` (file_find). The
// identifier of an "h5" file is the Boundary ID at the end of its string path; that of a "2dm" or
// "bid" file is the integer given. Any other file type, a missing file or an unreadable card
// stops the run.
void card_read_bid_file(std::string_view folder, std::string& file, std::string& id_text, int& id);

}  // namespace tav
