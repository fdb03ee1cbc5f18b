#include "common/listread.hpp"

#include <cmath>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "common/diag.hpp"

namespace tav {

bool CardFile::open(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  // A device or a pipe would never end, or never start: only regular files are read.
  if (!std::filesystem::is_regular_file(path, ec))
    diag_print_error("Not a regular file: ", path, "  An input file must be a regular file, not a device, pipe or folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines_.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A byte-order mark that some editors put before the first line of a UTF-8 file is no part
    // of the first card.
    if (lines_.empty() && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    lines_.push_back(std::move(line));
  }
  pos_ = 0;
  name_ = path;
  open_ = true;
  return true;
}

std::size_t CardFile::chars_left() const {
  std::size_t n = 0;
  for (std::size_t k = pos_; k < lines_.size(); ++k) n += lines_[k].size() + 1;
  return n;
}

void CardFile::open_text(std::string_view text, std::string name) {
  lines_.clear();
  std::size_t a = 0;
  while (a <= text.size()) {
    std::size_t b = text.find('\n', a);
    if (b == std::string_view::npos) {
      if (a < text.size()) lines_.emplace_back(text.substr(a));
      break;
    }
    std::string line(text.substr(a, b - a));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    a = b + 1;
  }
  pos_ = 0;
  name_ = std::move(name);
  open_ = true;
}

bool CardFile::read_line(std::string& line) {
  if (pos_ >= lines_.size()) return false;
  line = lines_[pos_++];
  return true;
}

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_sep(char c) { return is_blank(c) || c == ','; }
// A slash ends the items only where it stands alone.
bool is_stop(const std::string& b, std::size_t p) {
  return b[p] == '/' && (p + 1 >= b.size() || is_sep(b[p + 1]));
}
}  // namespace

bool parse_real(std::string_view s, double& v) {
  // Classic numeric input: optional sign, digits with an optional point, optional exponent
  // introduced by E, D or Q (or a bare sign).
  std::string t;
  std::size_t i = 0, n = s.size();
  if (n == 0) return false;
  if (s[i] == '+' || s[i] == '-') t += s[i++];
  bool digits = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) { t += s[i++]; digits = true; }
  if (i < n && s[i] == '.') {
    t += s[i++];
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) { t += s[i++]; digits = true; }
  }
  if (!digits) return false;
  if (i < n) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    t += 'e';
    if (i < n && (s[i] == '+' || s[i] == '-')) t += s[i++];
    bool ed = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) { t += s[i++]; ed = true; }
    if (!ed || i != n) return false;
  }
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  // A magnitude beyond the range of a double comes back as an infinity: not a number the model
  // can use. (An underflow comes back as zero or a tiny value and stands.)
  return end && *end == '\0' && std::isfinite(v);
}

namespace {
// True when the text has the form of a real number, whatever its magnitude: tells a value out of
// range from a text that is no number at all.
bool parse_real_any(std::string_view s) {
  double v = 0;
  if (parse_real(s, v)) return true;
  std::string t(s);
  for (char& c : t)
    if (c == 'd' || c == 'D' || c == 'q' || c == 'Q') c = 'e';
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && !t.empty() && std::isinf(v) &&
         t.find_first_of("iInN") == std::string::npos;
}
}  // namespace

bool parse_int(std::string_view s, long long& v) {
  std::size_t i = 0, n = s.size();
  if (n == 0) return false;
  std::string t;
  if (s[i] == '+' || s[i] == '-') t += s[i++];
  if (i == n) return false;
  for (; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    t += s[i];
  }
  errno = 0;
  v = std::strtoll(t.c_str(), nullptr, 10);
  return errno == 0;
}

ListReader::ListReader(std::string_view text) : buf_(text) {}

ListReader::ListReader(CardFile& file) : file_(&file) {
  if (!file_->read_line(buf_)) {
    status_ = kReadEnd;
    finished_ = true;
  }
}

ListReader::~ListReader() { finish(); }

void ListReader::finish() { finished_ = true; }

bool ListReader::fill_line() {
  if (!file_) return false;
  if (!file_->read_line(buf_)) return false;
  p_ = 0;
  return true;
}

bool ListReader::want_item() {
  got_ = false;
  quoted_ = false;
  return status_ == kReadOk && !stopped_;
}

void ListReader::fail(const std::string& tok, bool range) {
  status_ = kReadBad;
  range_ = range;
  bad_ = tok;
}

bool ListReader::line_has_item() const {
  if (repeat_left_ > 0) return true;
  std::size_t q = p_;
  while (q < buf_.size() && is_blank(buf_[q])) ++q;
  return q < buf_.size() && !is_stop(buf_, q);
}

bool ListReader::next(std::string& tok, bool& quoted, Tok& kind) {
  tok.clear();
  quoted = false;
  if (repeat_left_ > 0) {
    --repeat_left_;
    tok = repeat_tok_;
    quoted = repeat_quoted_;
    kind = repeat_null_ ? Tok::Null : Tok::Value;
    return true;
  }
  for (;;) {
    while (p_ < buf_.size() && is_blank(buf_[p_])) ++p_;
    if (p_ >= buf_.size()) {
      // End of the line: a file read goes on with the next line, a text read ends.
      if (!fill_line()) {
        status_ = kReadEnd;
        return false;
      }
      last_was_comma_ = false;
      continue;
    }
    char c = buf_[p_];
    if (is_stop(buf_, p_)) {
      stopped_ = true;
      kind = Tok::Stop;
      return false;
    }
    if (c == ',') {
      ++p_;
      if (last_was_comma_) {
        kind = Tok::Null;
        return true;
      }
      last_was_comma_ = true;
      continue;
    }
    break;
  }
  // A repeat count: digits and a star, then the item, or nothing (null items).
  long long repeat = 0;
  {
    std::size_t q = p_;
    while (q < buf_.size() && std::isdigit(static_cast<unsigned char>(buf_[q]))) ++q;
    if (q > p_ && q < buf_.size() && buf_[q] == '*') {
      std::string count = buf_.substr(p_, q - p_);
      errno = 0;
      if (!parse_int(count, repeat) || repeat < 1) {
        std::size_t e = q;
        while (e < buf_.size() && !is_sep(buf_[e])) ++e;
        fail(buf_.substr(p_, e - p_), errno == ERANGE);
        return false;
      }
      p_ = q + 1;
    }
  }
  bool null = false;
  char c = p_ < buf_.size() ? buf_[p_] : ' ';
  if (repeat > 0 && (is_sep(c) || is_stop(buf_, p_))) {
    null = true;  // "3*" and a separator: null items
  } else if (c == '\'' || c == '"') {
    quoted = true;
    ++p_;
    for (;;) {
      if (p_ >= buf_.size()) break;  // an unclosed quote ends with the line
      if (buf_[p_] == c) {
        if (p_ + 1 < buf_.size() && buf_[p_ + 1] == c) {
          tok += c;
          p_ += 2;
          continue;
        }
        ++p_;
        break;
      }
      tok += buf_[p_++];
    }
  } else {
    while (p_ < buf_.size() && !is_sep(buf_[p_]) && !is_stop(buf_, p_)) tok += buf_[p_++];
  }
  // Consume the separator that follows: blanks and at most one comma.
  while (p_ < buf_.size() && is_blank(buf_[p_])) ++p_;
  last_was_comma_ = false;
  if (p_ < buf_.size() && buf_[p_] == ',') {
    ++p_;
    last_was_comma_ = true;
  }
  kind = null ? Tok::Null : Tok::Value;
  if (repeat > 1) {
    repeat_left_ = repeat - 1;
    repeat_tok_ = tok;
    repeat_quoted_ = quoted;
    repeat_null_ = null;
  }
  return true;
}

ListReader& ListReader::text(std::string& s, std::size_t maxlen) {
  if (!want_item()) return *this;
  std::string tok;
  bool q;
  Tok k;
  cut_ = false;
  if (!next(tok, q, k) || k != Tok::Value) return *this;
  if (tok.size() > maxlen) {
    tok.resize(maxlen);
    cut_ = true;
  }
  s = std::move(tok);
  got_ = true;
  quoted_ = q;
  return *this;
}

ListReader& ListReader::skip() {
  std::string dummy;
  return text(dummy, std::numeric_limits<std::size_t>::max());
}

ListReader& ListReader::operator()(double& v) {
  if (!want_item()) return *this;
  std::string tok;
  bool q;
  Tok k;
  if (!next(tok, q, k) || k != Tok::Value) return *this;
  double x;
  if (q || !parse_real(tok, x)) {
    fail(tok, !q && parse_real_any(tok));
    return *this;
  }
  v = x;
  got_ = true;
  last_ = std::move(tok);
  return *this;
}

ListReader& ListReader::operator()(float& v) {
  double d = v;
  (*this)(d);
  if (got_) {
    // A value that single precision cannot hold would become an infinity.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      got_ = false;
      fail(last_, true);
    } else {
      v = static_cast<float>(d);
    }
  }
  return *this;
}

ListReader& ListReader::operator()(long long& v) {
  if (!want_item()) return *this;
  std::string tok;
  bool q;
  Tok k;
  if (!next(tok, q, k) || k != Tok::Value) return *this;
  long long x;
  errno = 0;
  if (q || !parse_int(tok, x)) {
    fail(tok, !q && errno == ERANGE);
    return *this;
  }
  v = x;
  got_ = true;
  last_ = std::move(tok);
  return *this;
}

ListReader& ListReader::operator()(int& v) {
  long long x = v;
  (*this)(x);
  if (got_) {
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
      got_ = false;
      fail(last_, true);
    } else {
      v = static_cast<int>(x);
    }
  }
  return *this;
}

ListReader& ListReader::operator()(bool& v) {
  if (!want_item()) return *this;
  std::string tok;
  bool q;
  Tok k;
  if (!next(tok, q, k) || k != Tok::Value) return *this;
  std::size_t i = (!tok.empty() && tok[0] == '.') ? 1 : 0;
  char c = i < tok.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(tok[i]))) : ' ';
  if (c == 'T') v = true;
  else if (c == 'F') v = false;
  else {
    fail(tok, false);
    return *this;
  }
  got_ = true;
  return *this;
}

}  // namespace tav
