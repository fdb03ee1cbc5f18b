#include "output/out_tecplot.hpp"

#include <charconv>
#include <cstdio>
#include <string>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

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

// Header, zone line, count line and value blocks of the current state.
void write_zone(std::FILE* fp, const std::string& name, bool history) {
  const int n = grid.ncellsD;
  const FlowVars& f = flow;
  ZoneWriter w(fp, name);
  std::string& b = w.buf();
  b += " title= \"TAV2D Results\"\n";
  b += " variables = \"x\",\"y\",\"u\",\"v\",\n";
  b += " \"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\"\n";
  const bool sed_on = sed.settings.on, sal_on = sal.settings.on;
  // Wave blocks in a coupled wave-flow run, wind stress with a wind curve or wind fields,
  // atmospheric pressure with pressure fields.
  const bool waves = run.run_mode == kRunCoupled;
  const bool wind = met.settings.wind_curve_on || met.settings.wind_field_on;
  const bool press = met.settings.press_field_on;
  if (sed_on) b += " ,\"sed\"\n";
  if (sal_on) b += " ,\"sal\"\n";
  if (waves)
    b += history ? " ,\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\",\"wavediss\"\n"
                 : " ,\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\",\"wavediss\"\n";
  if (wind) b += " ,\"tauwindx\",\"tauwindy\"\n";
  if (press) b += " ,\"pressatm\"\n";
  if (history) {
    char tmp[32];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, run.timesec / 3600.0f);
    b += " zone t=\"" + std::string(tmp, r.ptr) + "\",    f=block,\n";
  } else {
    b += " zone f=block,\n";
  }
  b += " i = " + std::to_string(n) + "\n";
  block_of(w, grid.x, n);
  block_of(w, grid.y, n);
  block_of(w, f.state.u, n);
  block_of(w, f.state.v, n);
  block_of(w, f.work.uv, n);
  block_of(w, f.state.h, n);
  // Water surface elevation from p, value by value.
  Array1<real>& zs = out.work.s1;
  if (zs.size() < n) zs.resize(n);
  for (int i = 1; i <= n; ++i) zs(i) = f.state.p(i) * f.settings.gravinv;
  block_of(w, zs, n);
  block_of(w, grid.state.zb, n);
  block_of(w, fric.work.taubm, n);
  block_of(w, f.work.vis, n);
  block_of(w, f.state.iwet, n);
  if (sed_on) block_of(w, sed.work.ctot, n);
  if (sal_on) block_of(w, sal.state.sal, n);
  if (waves) {
    const WaveFieldVars::Work& wf = wavefl.work;
    for (const Array1<real>* a : {&wf.wavestrx, &wf.wavestry, &wf.whgt, &wf.wper, &wf.worb, &wf.wang, &wf.wdiss})
      block_of(w, *a, n);
  }
  if (wind) {
    block_of(w, met.work.wind_tauxc, n);
    block_of(w, met.work.wind_tauyc, n);
  }
  if (press) block_of(w, met.work.patm, n);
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
