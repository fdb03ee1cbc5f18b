#include "input/ascii_dataset.hpp"

#include <filesystem>
#include <type_traits>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "input/text_read.hpp"

namespace tav {

namespace {

constexpr std::size_t kKeywordLength = 37;  // significant characters of a keyword
constexpr std::size_t kNameLength = 50;
constexpr std::size_t kUnitLength = 10;

// First word of a line; empty for a blank line or one that begins with no word.
std::string first_word(const std::string& line) {
  std::string word;
  ListReader(line).text(word, kKeywordLength);
  return word;
}

// One block being read: the steps accumulate here and reach the record at "ENDDS", so the list
// only ever holds finished records and a step's size follows the values that arrived.
template <class Rec>
class BlockReader {
 public:
  BlockReader(CardFile& file, int ncomp, Rec& rec, const char* message)
      : file_(file), ncomp_(ncomp), rec_(rec), message_(message) {}

  void run() {
    std::string line;
    for (;;) {
      if (!file_.read_line(line)) fail("  The file ends before ENDDS");
      const std::string word = first_word(line);
      if (word == "ENDDS") break;
      if (word == "OBJTYPE") argument(rec_.objtype);
      else if (word == "ND") nd_line();
      else if (word == "NC") argument(rec_.nc);
      else if (word == "NAME") argument(rec_.name, kNameLength);
      else if (word == "RT_JULIAN") {
        argument(rec_.reftime);
        rec_.reftime_on = true;
      } else if (word == "TIMEUNITS") argument(rec_.timeunits, kUnitLength);
      else if (word == "TS") time_step();
    }
    finish();
  }

 private:
  [[noreturn]] void fail(const std::string& why, const std::string& more = "") {
    if (more.empty()) diag_print_error(message_, rec_.name, "  File: " + file_.name(), why);
    diag_print_error(message_, rec_.name, "  File: " + file_.name(), why, more);
  }
  void failed_read(const ListReader& r) { fail(text_read_failure(file_, r)); }

  // The keyword's argument, from the keyword's line (and the next lines if it is not there).
  template <class T>
  void argument(T& field) {
    file_.backspace();
    ListReader r(file_);
    r.skip();
    if (!text_read_item(r, field)) failed_read(r);
  }
  void argument(std::string& field, std::size_t maxlen) {
    file_.backspace();
    ListReader r(file_);
    r.skip();
    r.text(field, maxlen);
    if (!r.got()) failed_read(r);
  }

  // The number of points sizes every step, so it must be a count and stay fixed once steps exist.
  void nd_line() {
    int nd = 0;
    argument(nd);
    const std::string where = "  Line " + text_int(file_.line_number()) + ": ND " + text_int(nd);
    if (nd < 0) fail(where, "  The number of points cannot be negative");
    if (ntimes_ > 0 && nd != rec_.nd)
      fail(where, "  The number of points changes from " + text_int(rec_.nd) + " after the first time step");
    rec_.nd = nd;
  }

  // "TS flag time", the statuses when the flag is 1, then the values; each list is one read that
  // begins on the next line and grows as its numbers arrive.
  void time_step() {
    int flag = 0;
    real time = 0;
    {
      file_.backspace();
      ListReader r(file_);
      r.skip();
      if (!text_read_item(r, flag) || !text_read_item(r, time)) failed_read(r);
    }
    ++ntimes_;
    rec_.istat = flag;
    times_.push_back(time);
    has_stat_.push_back(flag == 1);
    if (flag == 1) {
      ListReader r(file_);
      for (int i = 1; i <= rec_.nd; ++i) {
        int s = 0;
        if (!text_read_item(r, s)) failed_read(r);
        stat_.push_back(s);
      }
    }
    ListReader r(file_);
    const long long n = static_cast<long long>(rec_.nd) * ncomp_;
    for (long long i = 1; i <= n; ++i) {
      real v = 0;
      if (!text_read_item(r, v)) failed_read(r);
      values_.push_back(v);
    }
  }

  void finish() {
    const int nd = rec_.nd, nt = ntimes_;
    rec_.ntimes = nt;
    rec_.times.resize(nt);
    for (int k = 1; k <= nt; ++k) rec_.times(k) = times_[static_cast<std::size_t>(k - 1)];
    bool any_stat = false;
    for (bool h : has_stat_) any_stat = any_stat || h;
    if (any_stat) {
      rec_.stat.resize(nd, nt);
      std::size_t next = 0;
      for (int k = 1; k <= nt; ++k)
        for (int i = 1; i <= nd; ++i) rec_.stat(i, k) = has_stat_[static_cast<std::size_t>(k - 1)] ? stat_[next++] : 1;
    }
    // The file gives the components of a point together; the record keeps each component's
    // points together.
    std::size_t next = 0;
    if constexpr (std::is_same_v<decltype(rec_.values), Array2<real>>) {
      rec_.values.resize(nd, nt);
      for (int k = 1; k <= nt; ++k)
        for (int i = 1; i <= nd; ++i) rec_.values(i, k) = values_[next++];
    } else {
      rec_.values.resize(nd, ncomp_, nt);
      for (int k = 1; k <= nt; ++k)
        for (int i = 1; i <= nd; ++i)
          for (int c = 1; c <= ncomp_; ++c) rec_.values(i, c, k) = values_[next++];
    }
  }

  CardFile& file_;
  int ncomp_;
  Rec& rec_;
  const char* message_;
  int ntimes_ = 0;
  std::vector<real> times_, values_;
  std::vector<int> stat_;
  std::vector<bool> has_stat_;
};

template <class Rec>
void read_block(CardFile& file, int ncomp, std::vector<Rec>& list, const char* message) {
  Rec& rec = list.emplace_back();
  if constexpr (std::is_same_v<Rec, AsciiDatasetRec>) rec.ncomp = ncomp;
  BlockReader<Rec>(file, ncomp, rec, message).run();
}

// The top level: blocks by their opening keyword; "OBJTYPE" takes one word, which is dropped; an
// "OBJTYPE" whose word cannot be read ends the scan like the end of the file.
template <class OnBlock>
void scan_file(const std::string& file, OnBlock on_block) {
  const std::string name = rtrim(file);
  CardFile cf;
  if (!std::filesystem::exists(name) || !cf.open(name)) diag_print_error("Could not find file: " + name);
  std::string line;
  while (cf.read_line(line)) {
    const std::string word = first_word(line);
    if (word == "BEGSCL") on_block(cf, 1);
    else if (word == "BEGVEC") on_block(cf, 2);
    else if (word == "OBJTYPE") {
      cf.backspace();
      ListReader r(cf);
      r.skip().skip();
      if (!r.ok()) break;
    }
  }
}

}  // namespace

void read_dataset_ascii_scal(CardFile& file, std::vector<AsciiDatasetScalRec>& list) {
  read_block(file, 1, list, "Problem reading scalar dataset: ");
}

void read_dataset_ascii_vec(CardFile& file, std::vector<AsciiDatasetVecRec>& list) {
  read_block(file, 2, list, "Problem reading vector dataset: ");
}

void read_dataset_ascii_block(CardFile& file, int ncomp, std::vector<AsciiDatasetRec>& list) {
  read_block(file, ncomp, list, "Problem reading dataset: ");
}

void read_dataset_ascii(const std::string& file, std::vector<AsciiDatasetScalRec>& scal,
                        std::vector<AsciiDatasetVecRec>& vec) {
  scal.clear();
  vec.clear();
  scan_file(file, [&](CardFile& cf, int ncomp) {
    if (ncomp == 1) read_dataset_ascii_scal(cf, scal);
    else read_dataset_ascii_vec(cf, vec);
  });
}

void read_dataset_ascii_gen(const std::string& file, std::vector<AsciiDatasetRec>& list) {
  list.clear();
  scan_file(file, [&](CardFile& cf, int ncomp) { read_dataset_ascii_block(cf, ncomp, list); });
}

}  // namespace tav
