// Free-format (list-directed) reading of card lines, text files and console answers, and the
// card file that the card readers step back in to read their values again.
// Items are separated by blanks or a comma; a slash standing alone (followed by a blank, a comma
// or the end of the line) ends the items of a read; a text item may be quoted and otherwise ends
// at the first blank or comma. A slash inside an item, or one that begins a name, belongs to the
// item, so that folder names of this platform ("runs/inlet/grid.h5") read unquoted. A text
// longer than its target keeps its leftmost characters. A repeat count, a star and an item
// (3*0.5, 2*'a b') stand for that many copies of the item; a count and a star alone (3*) for that
// many null items. The count is a positive whole number without a sign; copies are handed out
// one by one, never stored, so a large count costs nothing until a caller takes its items.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.hpp"

namespace tav {

// A text file held as lines, read line by line with a one-line step back, so that a card reader
// can read the line just offered again. Lines lose a trailing carriage return.
class CardFile {
 public:
  CardFile() = default;
  // Reads the whole file; false when it does not exist or cannot be opened. A file that is not
  // a regular one (a device, a pipe, a folder) stops the run naming it.
  bool open(const std::string& path);
  // Lines from text already in memory (tests, and files read elsewhere).
  void open_text(std::string_view text, std::string name = "");
  void close() { lines_.clear(); pos_ = 0; open_ = false; }
  bool is_open() const { return open_; }
  // Next line; false at the end of the file.
  bool read_line(std::string& line);
  // Steps back one line, so that the next read returns the line just read.
  void backspace() { if (pos_ > 0) --pos_; }
  bool at_end() const { return pos_ >= lines_.size(); }
  // Number (from 1) of the line most recently read; 0 before the first read.
  int line_number() const { return static_cast<int>(pos_); }
  const std::string& name() const { return name_; }
  // Characters of the lines not yet read (line ends counted): bounds a count the file declares
  // before room is made for it.
  std::size_t chars_left() const;

 private:
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
  std::string name_;
  bool open_ = false;
};

// Status values of a free-format read: 0 success, -1 the input ended before all items were read,
// positive an item could not be read as its target type.
constexpr int kReadOk = 0;
constexpr int kReadEnd = -1;
constexpr int kReadBad = 1;

class ListReader {
 public:
  // Reads from text already held: the end of the text ends the read with status -1.
  explicit ListReader(std::string_view text);
  // Reads straight from a file from its current line on: a read that needs more items goes on
  // with the following lines, which it consumes. The file is left after the last line used.
  explicit ListReader(CardFile& file);
  ~ListReader();
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // Each item read keeps the target unchanged on a null item, after a slash, or once the read has
  // failed or ended; status() tells which.
  ListReader& text(std::string& s, std::size_t maxlen = 200);
  ListReader& operator()(std::string& s, std::size_t maxlen = 200) { return text(s, maxlen); }
  ListReader& operator()(float& v);
  ListReader& operator()(double& v);
  ListReader& operator()(int& v);
  ListReader& operator()(long long& v);
  ListReader& operator()(bool& v);
  // Skips one item of any kind.
  ListReader& skip();

  int status() const { return status_; }
  bool ok() const { return status_ == kReadOk; }
  // The failed item was a number too large in magnitude for its target (a real beyond single or
  // double precision, an integer beyond its type).
  bool out_of_range() const { return range_; }
  // The most recent item call stored a value in its target (false after a null item, a slash,
  // a failure or the end of the input).
  bool got() const { return got_; }
  // The most recent item came in quotes.
  bool quoted() const { return quoted_; }
  // The most recent text item was longer than its maxlen and was cut to it.
  bool cut() const { return cut_; }
  // The text of the item that could not be read (a malformed number, a bad repeat count).
  const std::string& bad_item() const { return bad_; }
  // The current line holds a further item (a read may take it without going on to the next line).
  bool line_has_item() const;
  // Finishes the read: a file read moves past the current line.
  void finish();

 private:
  enum class Tok { Value, Null, Stop };
  // Next item token; false when the read has ended or failed (status set).
  bool next(std::string& tok, bool& quoted, Tok& kind);
  bool fill_line();
  bool want_item();
  void fail(const std::string& tok, bool range);

  std::string buf_;
  std::size_t p_ = 0;
  CardFile* file_ = nullptr;
  int status_ = kReadOk;
  bool stopped_ = false;      // a slash ended the items
  bool range_ = false;        // the failed item was a number out of its target's range
  bool finished_ = false;
  bool got_ = false;
  bool quoted_ = false;
  bool cut_ = false;
  std::string bad_;
  std::string last_;  // text of the last number read, for the range check of narrower targets
  // Copies of a repeated item still to hand out.
  long long repeat_left_ = 0;
  std::string repeat_tok_;
  bool repeat_quoted_ = false;
  bool repeat_null_ = false;
  bool last_was_comma_ = true;  // a comma right at the start makes the first item null
};

// Number parsing shared by the readers: a whole text as a free-format number. A real must be
// finite (a magnitude beyond a double's range fails); an integer must fit 64 bits.
bool parse_real(std::string_view s, double& v);
bool parse_int(std::string_view s, long long& v);

}  // namespace tav
