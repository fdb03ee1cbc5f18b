// Text output of the wave model: a buffered output file held open from set-up to the end of the
// run, the stamp lines of the spectrum records, and the fixed-format writers of the field blocks
// (up to 2500 x 2500 values each): rows of the input grid from the last to the first, each value
// taken from the working cell that holds it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"
#include "wave/wave_fields.hpp"

namespace tav {

// An output text file, opened new or for appending; writes go through a large buffer and are
// pushed out by flush() once for each spectrum. A file that cannot be opened or written stops the
// run naming it.
class WaveTextFile {
 public:
  WaveTextFile() = default;
  ~WaveTextFile() { close(); }
  WaveTextFile(const WaveTextFile&) = delete;
  WaveTextFile& operator=(const WaveTextFile&) = delete;
  WaveTextFile(WaveTextFile&& o) noexcept;
  WaveTextFile& operator=(WaveTextFile&& o) noexcept;

  void open(const std::string& name, bool append);
  bool is_open() const { return f_ != nullptr; }
  const std::string& name() const { return name_; }
  void write(std::string_view text);           // as it stands
  void line(std::string_view text);            // text and a line end
  void flush();
  void close();

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
};

// The two parts of a record stamp as the outputs write them.
struct WaveOutStamp {
  int date_hi = 0;  // leading part of a date-time stamp (0 for an index)
  int index = 0;    // index, or the trailing five digits of a date-time stamp
};

// Stamp forms of the outputs: `lead` is the form of an index stamp (date_hi 0): "I8" for the
// field files, "1X,I8" for the partition files, "5X,I8" for the spectra and station heights,
// "I7,I6" for setup.wav (which keeps the date form for every index).
enum class StampLead { kI8, kX1I8, kX5I8, kI7I6 };
std::string wave_stamp_text(const WaveOutStamp& s, StampLead lead);

// Appends v as the classic Fw.d field (asterisks when it does not fit); a fast path for the
// common case, the general writer otherwise.
void wave_put_f(std::string& out, real v, int w, int d);

// The orientation map of the working grid in linear form, for loops over whole planes: input
// cell (I, J) lies in working cell (c0 + ci I + cj J, r0 + ri I + rj J). ni, nj: input counts.
struct WaveCellLine {
  int c0 = 0, ci = 1, cj = 0, r0 = 0, ri = 0, rj = 1;
  int ni = 0, nj = 0;
  explicit WaveCellLine(const WaveCellMap& m);
  int c(int i, int j) const { return c0 + ci * i + cj * j; }
  int r(int i, int j) const { return r0 + ri * i + rj * j; }
};

// A vector (ax, ay) of the working axes turned back into the input axes (imod x 90 degrees
// anticlockwise).
void wave_turn_back(int imod, real ax, real ay, real& ox, real& oy);

// One block of a field: rows J = nj..1, I = 1..ni, `per_line` values per line (0: the whole row
// on one line; a row always starts a new line), the value of input cell (I, J) being
// `get(c, r)` of its working cell, written by `put(out, value)`. The text goes to `file` as it
// grows, in pieces of about a megabyte.
template <class Get, class Put>
void wave_field_block(WaveTextFile& file, std::string& out, const WaveCellLine& m, int per_line, Get get, Put put) {
  for (int j = m.nj; j >= 1; --j) {
    int k = 0;
    for (int i = 1; i <= m.ni; ++i) {
      put(out, get(m.c(i, j), m.r(i, j)));
      if (++k == per_line || i == m.ni) {
        out += '\n';
        k = 0;
      }
    }
    if (out.size() > (1u << 20)) {
      file.write(out);
      out.clear();
    }
  }
  file.write(out);
  out.clear();
}

// A block of Fw.d values, 16 a line.
void wave_field_f(WaveTextFile& file, std::string& out, const WaveCellLine& m, View2<const real> a, int w, int d);

// A block of list-directed rows, one record a row.
void wave_field_free(WaveTextFile& file, std::string& out, const WaveCellLine& m, View2<const real> a);

}  // namespace tav
