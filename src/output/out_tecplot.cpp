#include "output/out_tecplot.hpp"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/out_group_writer.hpp"

namespace tav {

namespace {

constexpr int kPerLine = 10;

// Text goes to the file in pieces of about a megabyte, so a zone of many cells needs no buffer
// of its own size.
constexpr std::size_t kChunk = 1 << 20;

class ZoneWriter {
 public:
  ZoneWriter(std::FILE* fp, const std::string& name) : fp_(fp), name_(name) { buf_.reserve(kChunk + 4096); }
  std::string& buf() { return buf_; }
  void flush_if_full() {
    if (buf_.size() >= kChunk) flush();
  }
  void flush() {
    if (std::fwrite(buf_.data(), 1, buf_.size(), fp_) != buf_.size())
      diag_print_error("Could not write the Tecplot file: ", name_);
    buf_.clear();
  }

 private:
  std::FILE* fp_;
  const std::string& name_;
  std::string buf_;
};

template <class T>
void block_of(ZoneWriter& w, const Array1<T>& a, int n) {
  std::string& buf = w.buf();
  // Arrays a scheme does not keep are written as zeros, so every zone has all its blocks.
  if (!a.allocated() || a.size() < n) {
    for (int i = 1; i <= n; ++i) {
      buf += " 0";
      if (i % kPerLine == 0 || i == n) {
        buf += '\n';
        w.flush_if_full();
      }
    }
    return;
  }
  char tmp[24];
  tmp[0] = ' ';
  for (int i = 1; i <= n; ++i) {
    const auto r = std::to_chars(tmp + 1, tmp + sizeof tmp, a(i));
    buf.append(tmp, r.ptr);
    if (i % kPerLine == 0 || i == n) {
      buf += '\n';
      w.flush_if_full();
    }
  }
}

// The rows' Tecplot blocks go to the zone, every cell the point set lists.
class TecBlocks final : public OutTecSink {
 public:
  explicit TecBlocks(ZoneWriter& w) : w_(w) {}
  void block(const Array1<real>& v) const override { block_of(w_, v, grid.ncellsD); }
  void block(const Array1<int>& v) const override { block_of(w_, v, grid.ncellsD); }

 private:
  ZoneWriter& w_;
};

bool tec_row_on(const OutField& f) { return f.tec_write != nullptr && (f.tec_on == nullptr || f.tec_on()); }

// Header, zone line, count line and value blocks of the current state: the variables of the
// output table's rows that have them, in table order.
void write_zone(std::FILE* fp, const std::string& name, bool history) {
  const std::vector<OutField>& rows = out_fields();
  ZoneWriter w(fp, name);
  std::string& b = w.buf();
  b += " title= \"TAV2D Results\"\n";
  for (const OutField& f : rows)
    if (tec_row_on(f)) b += history && !f.tec_his.empty() ? f.tec_his : f.tec;
  if (history) {
    char tmp[32];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, run.timesec / 3600.0f);
    b += " zone t=\"" + std::string(tmp, r.ptr) + "\",    f=block,\n";
  } else {
    b += " zone f=block,\n";
  }
  b += " i = " + std::to_string(grid.ncellsD) + "\n";
  const TecBlocks blocks(w);
  for (const OutField& f : rows)
    if (tec_row_on(f)) f.tec_write(blocks);
  w.flush();
}

}  // namespace

void out_tecplot_dat() {
  const std::string& name = out.settings.tecplot_dat_file;
  std::FILE* fp = std::fopen(name.c_str(), "wb");
  if (!fp) diag_print_error("Could not create the Tecplot file: ", name);
  write_zone(fp, name, false);
  diag_close_output(fp, name);
}

void out_tecplot_his_open() {
  out_tecplot_close();
  const std::string& name = out.settings.tecplot_his_file;
  out.work.tecplot_his = std::fopen(name.c_str(), "wb");
  if (!out.work.tecplot_his) diag_print_error("Could not create the Tecplot file: ", name);
}

void out_tecplot_his() {
  const std::string& name = out.settings.tecplot_his_file;
  if (!out.work.tecplot_his) {
    out.work.tecplot_his = std::fopen(name.c_str(), "ab");
    if (!out.work.tecplot_his) diag_print_error("Could not open the Tecplot file: ", name);
  }
  write_zone(out.work.tecplot_his, name, true);
  diag_flush_output(out.work.tecplot_his, name);
}

void out_tecplot_close() {
  diag_close_output(out.work.tecplot_his, out.settings.tecplot_his_file);
}

}  // namespace tav
