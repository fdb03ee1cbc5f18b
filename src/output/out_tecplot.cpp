#include "output/out_tecplot.hpp"

#include <charconv>
#include <cstdio>
#include <type_traits>

#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "grid/grid_vars.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

constexpr int kPerLine = 10;

template <class T>
void block_of(std::string& buf, const Array1<T>& a, int n) {
  // Arrays a scheme does not keep are written as zeros, so every zone has all its blocks.
  if (!a.allocated() || a.size() < n) {
    for (int i = 1; i <= n; ++i) buf += (i % kPerLine == 0 || i == n) ? " 0\n" : " 0";
    return;
  }
  if constexpr (std::is_same_v<T, real>) {
    tecplot_block(buf, &a(1), n);
  } else {
    char tmp[16];
    for (int i = 1; i <= n; ++i) {
      buf += ' ';
      const auto r = std::to_chars(tmp, tmp + sizeof tmp, a(i));
      buf.append(tmp, r.ptr);
      if (i % kPerLine == 0 || i == n) buf += '\n';
    }
  }
}

// Header, zone line, count line and value blocks of the current state.
std::string zone_text(bool history) {
  const int n = grid.ncellsD;
  const FlowVars& f = flow;
  std::string b;
  b.reserve(static_cast<std::size_t>(n) * 16 * 12 + 512);
  b += " title= \"TAV2D Results\"\n";
  b += " variables = \"x\",\"y\",\"u\",\"v\",\n";
  b += " \"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\"\n";
  const bool sed_on = sed.settings.on, sal_on = sal.settings.on;
  if (sed_on) b += " ,\"sed\"\n";
  if (sal_on) b += " ,\"sal\"\n";
  if (history) {
    char tmp[32];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, run.timesec / 3600.0f);
    b += " zone t=\"" + std::string(tmp, r.ptr) + "\",    f=block,\n";
  } else {
    b += " zone f=block,\n";
  }
  b += " i = " + std::to_string(n) + "\n";
  block_of(b, grid.x, n);
  block_of(b, grid.y, n);
  block_of(b, f.state.u, n);
  block_of(b, f.state.v, n);
  block_of(b, f.work.uv, n);
  block_of(b, f.state.h, n);
  // Water surface elevation from p, value by value.
  Array1<real>& zs = out.work.s1;
  if (zs.size() < n) zs.resize(n);
  for (int i = 1; i <= n; ++i) zs(i) = f.state.p(i) * f.settings.gravinv;
  block_of(b, zs, n);
  block_of(b, grid.state.zb, n);
  block_of(b, fric.work.taubm, n);
  block_of(b, f.work.vis, n);
  block_of(b, f.state.iwet, n);
  if (sed_on) block_of(b, sed.work.ctot, n);
  if (sal_on) block_of(b, sal.state.sal, n);
  return b;
}

void write_all(std::FILE* fp, const std::string& text, const std::string& name) {
  if (std::fwrite(text.data(), 1, text.size(), fp) != text.size())
    diag_print_error("Could not write the Tecplot file: ", name);
}

}  // namespace

void tecplot_block(std::string& buf, const float* v, int n) {
  char tmp[24];
  for (int i = 0; i < n; ++i) {
    tmp[0] = ' ';
    const auto r = std::to_chars(tmp + 1, tmp + sizeof tmp, v[i]);
    buf.append(tmp, r.ptr);
    if ((i + 1) % kPerLine == 0 || i + 1 == n) buf += '\n';
  }
}

void out_tecplot_dat() {
  const std::string& name = out.settings.tecplot_dat_file;
  std::FILE* fp = std::fopen(name.c_str(), "wb");
  if (!fp) diag_print_error("Could not create the Tecplot file: ", name);
  write_all(fp, zone_text(false), name);
  std::fclose(fp);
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
  write_all(out.work.tecplot_his, zone_text(true), name);
  std::fflush(out.work.tecplot_his);
}

void out_tecplot_close() {
  if (!out.work.tecplot_his) return;
  std::fclose(out.work.tecplot_his);
  out.work.tecplot_his = nullptr;
}

}  // namespace tav
