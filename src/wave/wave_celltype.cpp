#include "wave/wave_celltype.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_fields.hpp"
#include "wave/wave_inputs.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr real kNoFloor = -1e30f;

int list_i(const Array2<real>& list, int k) { return static_cast<int>(list(1, k)); }
int list_j(const Array2<real>& list, int k) { return static_cast<int>(list(2, k)); }

bool is_runup(int i, int j) {
  const WaveGridVars::Work& grw = wave_grid.work;
  for (int k = 1; k <= grw.wave_runup_n; ++k)
    if (list_i(grw.wave_runup_list, k) == i && list_j(grw.wave_runup_list, k) == j) return true;
  return false;
}

// Steps of the structure cells: the first structure column, breakwater depths following the
// still-water level, and the water over the bottom-mound crests.
void structures() {
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const WaveCellMap m = wave_cell_map();
  int iw = 0, jw = 0;
  for (int k = 1; k <= grw.wave_runup_n; ++k) {
    m.work(list_i(grw.wave_runup_list, k), list_j(grw.wave_runup_list, k), iw, jw);
    wg.wave_struct_col1 = std::min(wg.wave_struct_col1, iw);
  }
  // Depths without the breakwater follow the change of still-water level since they were last set.
  const real rise = sp.wave_swl - grw.wave_swl_prev;
  for (int k = 1; k <= grw.wave_brk_n; ++k) {
    if (grw.wave_brk_list(4, k) >= 6.0f) grw.wave_brk_list(5, k) += rise;
    m.work(list_i(grw.wave_brk_list, k), list_j(grw.wave_brk_list, k), iw, jw);
    wg.wave_struct_col1 = std::min(wg.wave_struct_col1, iw);
  }
  grw.wave_swl_prev = sp.wave_swl;
  for (int k = 1; k <= grw.wave_mound_n; ++k) {
    const int i = list_i(grw.wave_mound_list, k), j = list_j(grw.wave_mound_list, k);
    grw.wave_mound_zc(k) = gr.wave_eta(i, j) + sp.wave_swl - grw.wave_mound_list(4, k);  // water over the crest [m]
    m.work(i, j, iw, jw);
    int in = i, jn = j;  // next input cell in the marching direction
    if (m.imod == 0) in = std::min(i + 1, m.ni);
    if (m.imod == 1) jn = std::min(j + 1, m.nj);
    if (m.imod == 2) in = std::max(i - 1, 1);
    if (m.imod == 3) jn = std::max(j - 1, 1);
    if ((gr.wave_eta(i, j) - gr.wave_eta(in, jn)) / wg.wave_dxw(iw) > 0.0f) grw.wave_mound_keep(k) = 1;
    real& d = wg.wave_depw(iw, jw);
    d = grw.wave_mound_zc(k);
    if (!is_runup(i, j)) d = std::max(d, 0.01f);
    wg.wave_struct_col1 = std::min(wg.wave_struct_col1, iw);
  }
  wg.wave_struct_col1 -= 1;
}

// Flags of the columns from which the grid stops being uniform along J.
void column_flags() {
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  const Array2<real>& d = wg.wave_depw;
  for (int i = 1; i <= nx; ++i) wg.wave_diffr_col(i) = wg.wave_col_flag2(i) = 0;
  for (int i = 1; i <= nx - 1; ++i) {
    real a = 0, b = 0;
    for (int j = 1; j <= ny; ++j) {
      a += d(i, j) + d(i + 1, j);
      if (i + 2 <= nx) b += d(i, j) + d(i + 1, j) + d(i + 2, j);
    }
    a /= static_cast<real>(ny);
    b /= static_cast<real>(ny);
    if (wg.wave_struct_col1 <= i + 1) {
      wg.wave_diffr_col(i) = wg.wave_col_flag2(i) = 1;
      break;
    }
    bool varies = false;
    for (int j = 1; j <= ny; ++j) varies = varies || std::fabs(d(i, j) + d(i + 1, j) - a) > 1e-5f;
    if (varies) {
      wg.wave_diffr_col(i) = 1;
      break;
    }
    if (i + 2 <= nx)
      for (int j = 1; j <= ny; ++j)
        if (std::fabs(d(i, j) + d(i + 1, j) + d(i + 2, j) - b) > 1e-5f) wg.wave_col_flag2(i) = 1;
  }
  for (int i = 1; i <= nx - 2; ++i) {
    if (wg.wave_diffr_col(i) == 1) wg.wave_diffr_col(i + 1) = 1;
    if (wg.wave_col_flag2(i) == 1) wg.wave_col_flag2(i + 1) = 1;
  }
}

// The node column `in` from the cells of column `ic` by the rule of the first column.
void edge_column(int ny, real floor, int ic, int in, View2<const real> c, View2<real> node) {
  node(in, 1) = c(ic, 1);
  node(in, ny + 1) = c(ic, ny);
  for (int j = 2; j <= ny; ++j) node(in, j) = std::max(floor, 0.5f * (c(ic, j - 1) + c(ic, j)));
}

void node_depths() {
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  wave_node_values(nx, ny, 0.01f, wg.wave_depw, wg.wave_node_h);
  bool deep = false;
  for (int j = 2; j <= ny; ++j) deep = deep || wg.wave_node_h(1, j) > 0.01f;
  if (!deep && nx >= 2) edge_column(ny, 0.01f, 2, 2, wg.wave_depw, wg.wave_node_h);
  for (int i = 2; i <= nx; ++i) {
    real dmin = wg.wave_depw(i, 1);
    for (int j = 2; j <= ny; ++j) dmin = std::min(dmin, wg.wave_depw(i, j));
    wg.wave_col_dmin(i) = dmin;
  }
  if (nx >= 2) wg.wave_col_dmin(1) = wg.wave_col_dmin(2);
}

// Reads the pairs of "block.dat"; `put(i, j)` takes each.
template <class Put>
void block_pairs(Put put) {
  CardFile f;
  if (!f.open("block.dat")) diag_print_error("Could not read file: block.dat");
  int n = 0;
  {
    ListReader r(f);
    r(n);
    if (!r.ok()) wave_read_error("the number of blocked cells", f, r.status());
  }
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  for (int k = 1; k <= n; ++k) {
    int i = 0, j = 0;
    ListReader r(f);
    r(i)(j);
    if (!r.ok()) wave_read_error("blocked cell " + std::to_string(k), f, r.status());
    if (i < 1 || i > nx || j < 1 || j > ny)
      diag_print_error("Blocked cell outside the working grid in file: " + f.name(),
                       "  Line " + std::to_string(f.line_number()) + ": cell I = " + std::to_string(i) +
                           ", J = " + std::to_string(j) + " (grid " + std::to_string(nx) + " x " +
                           std::to_string(ny) + ")");
    put(i, j);
  }
}

void first_irregular() {
  WaveGridVars::State& gr = wave_grid.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  wg.wave_first_irr = 1;
  if (gr.wave_h1min <= 1.0f) return;
  for (int i = 2; i <= gr.ni; ++i) {
    for (int j = 2; j <= gr.nj - 1; ++j)
      if (std::abs(wg.wave_celltype(i, j)) != 1 && wg.wave_depw(i, j) < 5.0f) return;
    wg.wave_first_irr = i;
  }
}

// Coefficient of a reflection cell: the field value at the cell's input cell, or the option's
// coefficient where the field gives none (above 1).
real coefficient(bool from_field, real coef, const Array2<real>& field, int iw, int jw) {
  if (!from_field) return coef;
  int i = 0, j = 0;
  wave_cell_map().input(iw, jw, i, j);
  return field(i, j) > 1.0f ? coef : field(i, j);
}

// Appends a reflection cell with its face angle [deg] and coefficient to a list of n cells.
void append_cell(int& n, int cap, Array2<int>& ij, Array1<real>& ang, Array1<real>& rc, int i, int j, real face, real coef) {
  const int k = ++n;
  wave_list_room(ij, 2, k, cap);
  wave_list_room(ang, k, cap);
  wave_list_room(rc, k, cap);
  ij(1, k) = i;
  ij(2, k) = j;
  ang(k) = face;
  rc(k) = coef;
}

void too_many(const char* head, int cap) {
  wave_say(wave_free({head, cap}));
  wave_say(wave_free({"Need to increase total reflection cells"}));
  wave_say(wave_free({"allowed -- Stop run"}));
  std::string answer;
  console_read_line(answer);
}

void forward_reflection() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  const Array2<int>& t = wg.wave_celltype;
  auto solid = [&](int i, int j) { return t(i, j) >= 4; };
  int found = 0;
  grw.wave_nfref = 0;
  for (int j = 2; j <= ny - 1 && found <= kWaveMaxFref; ++j)
    for (int i = 2; i <= nx - 1 && found <= kWaveMaxFref; ++i) {
      if (t(i, j) != 4 && t(i, j) != 5) continue;
      if (++found > kWaveMaxFref) break;
      real ang = 0;  // face angle of the reflecting shore [deg]
      if (solid(i - 1, j - 1) && !solid(i + 1, j - 1)) ang = 45;
      if (solid(i - 1, j + 1) && !solid(i + 1, j + 1)) ang = -45;
      if (solid(i + 1, j - 1) && !solid(i - 1, j - 1)) ang = -45;
      if (solid(i + 1, j + 1) && !solid(i - 1, j + 1)) ang = 45;
      if (solid(i - 1, j) && solid(i + 1, j + 1)) ang = 30;
      if (solid(i - 1, j) && solid(i + 1, j - 1)) ang = -30;
      if (solid(i + 1, j) && solid(i - 1, j + 1)) ang = -30;
      if (solid(i + 1, j) && solid(i - 1, j - 1)) ang = 30;
      append_cell(grw.wave_nfref, kWaveMaxFref, grw.wave_fref_ij, grw.wave_fref_ang, grw.wave_fref_rc, i, j, ang,
                  coefficient(o.sw.fref_field, o.ark, wave_grid.state.wave_fref_field, i, j));
    }
  if (!o.sw.fref) return;
  wave_say(wave_free({"Total forward reflection cells  =", found}));
  if (found > kWaveMaxFref) too_many("Total forward reflection cells >", kWaveMaxFref);
  wave_say(wave_free({" "}));
}

void backward_reflection() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  const Array2<int>& t = wg.wave_celltype;
  auto dry = [&](int i, int j) { return t(i, j) == 0; };
  int found = 0;
  grw.wave_nbref = 0;
  for (int j = 1; j <= ny && found <= kWaveMaxBref; ++j)
    for (int i = 2; i <= nx - 1 && found <= kWaveMaxBref; ++i) {
      if (dry(i, j) || !dry(i + 1, j)) continue;
      if (++found > kWaveMaxBref) break;
      const int jp = std::min(j + 1, ny), jm = std::max(j - 1, 1);
      real ang = 0;
      if (dry(i + 1, jp) && !dry(i + 1, jm)) ang = 30;
      if (dry(i + 1, jm) && !dry(i + 1, jp)) ang = -30;
      if (dry(i, jp) && !dry(i, jm)) {
        ang = 45;
        if (dry(i + 1, jm)) ang = 30;
      }
      if (dry(i, jm) && !dry(i, jp)) {
        ang = -45;
        if (dry(i + 1, jp)) ang = -30;
      }
      if (j == 1 && ny >= 2) {
        ang = 0;
        if (dry(i, 2)) ang = -30;
        if (dry(i - 1, 2)) ang = -45;
      }
      if (j == ny && ny >= 2) {
        ang = 0;
        if (dry(i, ny - 1)) ang = 30;
        if (dry(i - 1, ny - 1)) ang = 45;
      }
      append_cell(grw.wave_nbref, kWaveMaxBref, grw.wave_bref_ij, grw.wave_bref_ang, grw.wave_bref_rc, i, j, ang,
                  coefficient(o.sw.bref_field, o.arkr, wave_grid.state.wave_bref_field, i, j));
    }
  wave_size_bref_spectra(grw.wave_nbref);
  if (!o.sw.bref) return;
  const std::string line = wave_free({"Total backward reflection cells =", found});
  wave_say(line);
  if (run.run_mode != kRunCoupled) wave_log(line);
  if (found > kWaveMaxBref) too_many("Total backward reflection cells >", kWaveMaxBref);
  wave_say(wave_free({" "}));
}

}  // namespace

void wave_cells_pass() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::State& gr = wave_grid.state;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = gr.ni, ny = gr.nj;
  structures();
  column_flags();
  node_depths();

  wg.wave_block_on = wave_exists("block.dat") ? 1 : 0;
  if (wg.wave_block_on) {
    for (const std::string& l : {wave_free({" *** block.dat FILE FOUND ***"}), wave_free({"     Read block cell file"}),
                                 wave_free({" "})})
      wave_say(l);
    block_pairs([&](int i, int j) {
      if (i != 1) wg.wave_depw(i, j) = 0.0f;  // the seaward column keeps its depth
    });
  }
  wave_cell_types(nx, ny, wg.wave_depw, wg.wave_celltype);
  if (wg.wave_block_on)
    block_pairs([&](int i, int j) {
      Array2<int>& t = wg.wave_celltype;
      t(i, j) = wave_cell::kBlocked;
      // Reopened beside the block.
      if (j + 1 <= ny && t(i, j + 1) == wave_cell::kDryBelow) t(i, j + 1) = wave_cell::kLateral;
      if (j - 1 >= 1 && t(i, j - 1) == wave_cell::kDryAbove) t(i, j - 1) = wave_cell::kLateral;
    });

  first_irregular();
  forward_reflection();
  backward_reflection();
  if (o.sw.currents && run.run_mode != kRunCoupled) {
    wave_node_values(nx, ny, kNoFloor, wg.wave_cur_u, wg.wave_node_u);
    wave_node_values(nx, ny, kNoFloor, wg.wave_cur_v, wg.wave_node_v);
  }
}

void wave_node_values(int nx, int ny, real floor, View2<const real> c, View2<real> node) {
  edge_column(ny, floor, 1, 1, c, node);
  for (int i = 2; i <= nx; ++i) {
    node(i, 1) = 0.5f * (c(i - 1, 1) + c(i, 1));
    node(i, ny + 1) = 0.5f * (c(i - 1, ny) + c(i, ny));
    for (int j = 2; j <= ny; ++j)
      node(i, j) = std::max(floor, 0.25f * (c(i - 1, j - 1) + c(i, j - 1) + c(i - 1, j) + c(i, j)));
  }
  edge_column(ny, floor, nx, nx + 1, c, node);
}

void wave_cell_types(int nx, int ny, View2<const real> d, View2<int> type) {
  auto dry = [&](int i, int j) { return d(i, j) <= 0.0f; };
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      type(i, j) = dry(i, j) ? wave_cell::kDry : (j == 1 || j == ny) ? wave_cell::kLateral : wave_cell::kWet;
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx; ++i) {
      if (dry(i, j)) continue;
      int t = wave_cell::kWet;
      if (dry(i, j - 1)) t = wave_cell::kDryBelow;
      if (dry(i, j + 1)) t = wave_cell::kDryAbove;
      if (dry(i - 1, j)) {
        t = wave_cell::kDryBehind;
        if (dry(i, j - 1)) t = wave_cell::kDryBehindBelow;
        if (dry(i, j + 1)) t = wave_cell::kDryBehindAbove;
      }
      type(i, j) = t;
    }
  for (int i = 2; i <= nx; ++i)
    for (const int j : {1, ny})
      if (!dry(i, j) && dry(i - 1, j)) type(i, j) = wave_cell::kLateralAfterDry;
}

}  // namespace tav
