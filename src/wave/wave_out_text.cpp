/*
 * Formats wave results as fixed-width text and sends it to buffered files. A field block reads its
 * plane through a linear cell map and appends each number to the caller's string, which is then
 * handed to the file in large pieces. Writing, flushing or closing a file that is not open does
 * nothing, so text sent before opening is lost silently.
 */
#include "wave/wave_out_text.hpp"

#include <cmath>
#include <utility>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "wave/wave_msg.hpp"

namespace tav {

// The source must give up its handle, or its destructor would close the same file a second time.
WaveTextFile::WaveTextFile(WaveTextFile&& o) noexcept : f_(std::exchange(o.f_, nullptr)), name_(std::move(o.name_)) {}

WaveTextFile& WaveTextFile::operator=(WaveTextFile&& o) noexcept {
  if (this != &o) {
    if (f_) std::fclose(f_);
    f_ = std::exchange(o.f_, nullptr);
    name_ = std::move(o.name_);
  }
  return *this;
}

void WaveTextFile::open(const std::string& name, bool append) {
  close();
  name_ = name;
  f_ = std::fopen(name.c_str(), append ? "ab" : "wb");
  if (!f_) diag_print_error("Could not open wave output file: " + name);
  // The buffer has to be set before the first write to the stream.
  std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
}

void WaveTextFile::write(std::string_view text) {
  if (!f_ || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size())
    diag_print_error("Could not write wave output file: " + name_);
}

void WaveTextFile::line(std::string_view text) {
  write(text);
  write("\n");
}

void WaveTextFile::flush() {
  if (f_ && std::fflush(f_) != 0) diag_print_error("Could not write wave output file: " + name_);
}

void WaveTextFile::close() {
  if (!f_) return;
  // The member is cleared before the close, so a failed close cannot lead the destructor to close
  // the handle again.
  std::FILE* f = std::exchange(f_, nullptr);
  if (std::fclose(f) != 0) diag_print_error("Could not close wave output file: " + name_);
}

std::string wave_stamp_text(const WaveOutStamp& s, StampLead lead) {
  // An index above 9999 fills all five digits, so the parts can stand side by side: 20100110 and
  // 12345 give "2010011012345".
  if ((s.date_hi > 0 || lead == StampLead::kI7I6) && s.index > 9999) return fmt_i(s.date_hi, 8) + fmt_i(s.index, 5);
  // The last digit of the leading part moves into the second field, which keeps the zeros of
  // the trailing five digits: 201001100000 prints as 201001 and 100000.
  if (s.date_hi > 0 || lead == StampLead::kI7I6)
    return fmt_i(s.date_hi / 10, 7) + fmt_i(static_cast<long long>(s.date_hi % 10) * 100000 + s.index, 6);
  switch (lead) {
    case StampLead::kX1I8: return " " + fmt_i(s.index, 8);
    case StampLead::kX5I8: return "     " + fmt_i(s.index, 8);
    default: return fmt_i(s.index, 8);
  }
}

// Scales to an integer and writes its digits from right to left: -3.14 with w 8, d 1 gives 31.4,
// then 31, then "-3.1" after four spaces. NaN, infinities and values from 1e9 up fail the range
// test and go to fmt_f, as does text wider than w.
void wave_put_f(std::string& out, real v, int w, int d) {
  static constexpr double kPow10[] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double a = std::fabs(static_cast<double>(v));
  if (d <= 9 && a < 1e9) {
    const double x = a * kPow10[d];
    long long n = static_cast<long long>(x);
    const double frac = x - static_cast<double>(n);
    // Near a tie the decimal expansion of the binary value decides: left to the general writer,
    // as are negative values that round to zero (written "-0.000").
    if (std::fabs(frac - 0.5) > 1e-6 && !(std::signbit(v) && (n + (frac > 0.5 ? 1 : 0)) == 0)) {
      if (frac > 0.5) ++n;
      char buf[32];
      int k = 31;
      buf[k] = '\0';
      for (int q = 0; q < d; ++q) {
        buf[--k] = static_cast<char>('0' + n % 10);
        n /= 10;
      }
      if (d > 0) buf[--k] = '.';
      // Runs at least once, so 0.25 keeps its leading zero.
      do {
        buf[--k] = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n > 0);
      if (std::signbit(v)) buf[--k] = '-';
      const int len = 31 - k;
      if (len <= w) {
        out.append(static_cast<std::size_t>(w - len), ' ');
        out.append(buf + k, static_cast<std::size_t>(len));
        return;
      }
    }
  }
  out += fmt_f(v, w, d);
}

WaveCellLine::WaveCellLine(const WaveCellMap& m) : ni(m.ni), nj(m.nj) {
  m.work(0, 0, c0, r0);
  int c = 0, r = 0;
  m.work(1, 0, c, r);
  ci = c - c0;
  ri = r - r0;
  m.work(0, 1, c, r);
  cj = c - c0;
  rj = r - r0;
}

void wave_turn_back(int imod, real ax, real ay, real& ox, real& oy) {
  static constexpr real kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
  // Brings negative turns into 0..3 as table indices: -1 becomes 3.
  const int q = ((imod % 4) + 4) % 4;
  ox = kCos[q] * ax - kSin[q] * ay;
  oy = kSin[q] * ax + kCos[q] * ay;
}

void wave_field_f(WaveTextFile& file, std::string& out, const WaveCellLine& m, View2<const real> a, int w, int d) {
  wave_field_block(
      file, out, m, 16, [a](int c, int r) { return a(c, r); }, [w, d](std::string& o, real v) { wave_put_f(o, v, w, d); });
}

void wave_field_free(WaveTextFile& file, std::string& out, const WaveCellLine& m, View2<const real> a) {
  wave_field_block(file, out, m, 0, [a](int c, int r) { return a(c, r); }, [](std::string& o, real v) {
    o += ' ';
    o += WaveItem(v).text;
  });
}

}  // namespace tav
