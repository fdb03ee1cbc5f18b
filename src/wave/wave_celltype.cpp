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

int list_i(View2<const real> list, int k) { return static_cast<int>(list(1, k)); }
int list_j(View2<const real> list, int k) { return static_cast<int>(list(2, k)); }

bool is_runup(int n, View2<const real> runup, int i, int j) {
  for (int k = 1; k <= n; ++k)
    if (list_i(runup, k) == i && list_j(runup, k) == j) return true;
  return false;
}

// The first working column of the n cells of a structure list, or `col1` when that is smaller.
int first_column(int n, View2<const real> list, const WaveCellMap& m, int col1) {
  int iw = 0, jw = 0;
  for (int k = 1; k <= n; ++k) {
    m.work(list_i(list, k), list_j(list, k), iw, jw);
    col1 = std::min(col1, iw);
  }
  return col1;
}

// Breakwater depths (kind 6 and above, entry 5 of a cell) follow a rise of the still-water level [m].
void breakwater_rise(int n, real rise, View2<real> brk) {
  for (int k = 1; k <= n; ++k)
    if (brk(4, k) >= 6.0f) brk(5, k) += rise;
}

// Water over the crest of each bottom-mound cell [m] becomes its working depth (at least 0.01 m
// unless it is a run-up cell); a mound whose water level falls along the march is kept.
void mound_depths(int n, View2<const real> mound, int nrunup, View2<const real> runup, const WaveCellMap& m,
                  real swl, View2<const real> eta, View1<const real> dxw, View1<real> zc, View1<int> keep,
                  View2<real> d) {
  int iw = 0, jw = 0;
  for (int k = 1; k <= n; ++k) {
    const int i = list_i(mound, k), j = list_j(mound, k);
    zc(k) = eta(i, j) + swl - mound(4, k);
    m.work(i, j, iw, jw);
    int in = i, jn = j;  // next input cell in the marching direction
    if (m.imod == 0) in = std::min(i + 1, m.ni);
    if (m.imod == 1) jn = std::min(j + 1, m.nj);
    if (m.imod == 2) in = std::max(i - 1, 1);
    if (m.imod == 3) jn = std::max(j - 1, 1);
    if ((eta(i, j) - eta(in, jn)) / dxw(iw) > 0.0f) keep(k) = 1;
    real& c = d(iw, jw);
    c = zc(k);
    if (!is_runup(nrunup, runup, i, j)) c = std::max(c, 0.01f);
  }
}

// Steps of the structure cells: the first structure column, breakwater depths following the
// still-water level, and the water over the bottom-mound crests.
void structures() {
  WaveGridVars::State& gr = wave_grid.state;
  WaveSpecVars::State& sp = wave_spc.state;
  WaveGridVars::Work& grw = wave_grid.work;
  WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const WaveCellMap m = wave_cell_map();
  int col1 = first_column(grw.wave_runup_n, grw.wave_runup_list, m, wg.wave_struct_col1);
  // Depths without the breakwater follow the change of still-water level since they were last set.
  breakwater_rise(grw.wave_brk_n, sp.wave_swl - grw.wave_swl_prev, grw.wave_brk_list);
  col1 = first_column(grw.wave_brk_n, grw.wave_brk_list, m, col1);
  grw.wave_swl_prev = sp.wave_swl;
  mound_depths(grw.wave_mound_n, grw.wave_mound_list, grw.wave_runup_n, grw.wave_runup_list, m, sp.wave_swl,
               gr.wave_eta, wg.wave_dxw, grw.wave_mound_zc, grw.wave_mound_keep, wg.wave_depw);
  col1 = first_column(grw.wave_mound_n, grw.wave_mound_list, m, col1);
  wg.wave_struct_col1 = col1 - 1;
}

// Flags of the columns from which the grid stops being uniform along J.
void column_flags(int nx, int ny, int struct_col1, View2<const real> d, View1<int> diffr, View1<int> flag2) {
  for (int i = 1; i <= nx; ++i) diffr(i) = flag2(i) = 0;
  for (int i = 1; i <= nx - 1; ++i) {
    real a = 0, b = 0;
    for (int j = 1; j <= ny; ++j) {
      a += d(i, j) + d(i + 1, j);
      if (i + 2 <= nx) b += d(i, j) + d(i + 1, j) + d(i + 2, j);
    }
    a /= static_cast<real>(ny);
    b /= static_cast<real>(ny);
    if (struct_col1 <= i + 1) {
      diffr(i) = flag2(i) = 1;
      break;
    }
    bool varies = false;
    for (int j = 1; j <= ny; ++j) varies = varies || std::fabs(d(i, j) + d(i + 1, j) - a) > 1e-5f;
    if (varies) {
      diffr(i) = 1;
      break;
    }
    if (i + 2 <= nx)
      for (int j = 1; j <= ny; ++j)
        if (std::fabs(d(i, j) + d(i + 1, j) + d(i + 2, j) - b) > 1e-5f) flag2(i) = 1;
  }
  for (int i = 1; i <= nx - 2; ++i) {
    if (diffr(i) == 1) diffr(i + 1) = 1;
    if (flag2(i) == 1) flag2(i + 1) = 1;
  }
}

// The node column `in` from the cells of column `ic` by the rule of the first column.
void edge_column(int ny, real floor, int ic, int in, View2<const real> c, View2<real> node) {
  node(in, 1) = c(ic, 1);
  node(in, ny + 1) = c(ic, ny);
  for (int j = 2; j <= ny; ++j) node(in, j) = std::max(floor, 0.5f * (c(ic, j - 1) + c(ic, j)));
}

// Node depths, the second node column taking the first column's rule where the first node
// column is dry, and the smallest depth of each column (column 1 takes column 2's) [m].
void node_depths(int nx, int ny, View2<const real> d, View2<real> node, View1<real> dmin) {
  wave_node_values(nx, ny, 0.01f, d, node);
  bool deep = false;
  for (int j = 2; j <= ny; ++j) deep = deep || node(1, j) > 0.01f;
  if (!deep && nx >= 2) edge_column(ny, 0.01f, 2, 2, d, node);
  for (int i = 2; i <= nx; ++i) {
    real m = d(i, 1);
    for (int j = 2; j <= ny; ++j) m = std::min(m, d(i, j));
    dmin(i) = m;
  }
  if (nx >= 2) dmin(1) = dmin(2);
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

// The last column of the leading columns whose inner cells are all plain wet or at least 5 m
// deep (1 when the seaward column holds a depth of 1 m or less).
int first_irregular(int nx, int ny, real h1min, View2<const int> t, View2<const real> d) {
  int last = 1;
  if (h1min <= 1.0f) return last;
  for (int i = 2; i <= nx; ++i) {
    for (int j = 2; j <= ny - 1; ++j)
      if (std::abs(t(i, j)) != 1 && d(i, j) < 5.0f) return last;
    last = i;
  }
  return last;
}

// Coefficients of the n cells of a reflection list: the field value at each cell's input cell,
// or the option's coefficient where the field gives none (above 1) or none is used.
void reflection_coefs(int n, bool from_field, real coef, const WaveCellMap& m, View2<const real> field,
                      View2<const int> ij, View1<real> rc) {
  for (int k = 1; k <= n; ++k) {
    rc(k) = coef;
    if (!from_field) continue;
    int i = 0, j = 0;
    m.input(ij(1, k), ij(2, k), i, j);
    rc(k) = field(i, j) > 1.0f ? coef : field(i, j);
  }
}

// The reflection cells that `pick(i, j)` chooses among columns 2..nx-1 of rows j0..j1, in row
// order: counted up to cap + 1 (the count found), then the first n of them stored with their
// face angles [deg] from `angle(i, j)`.
template <class Pick>
int reflection_count(int nx, int j0, int j1, int cap, Pick pick) {
  int found = 0;
  for (int j = j0; j <= j1; ++j)
    for (int i = 2; i <= nx - 1; ++i)
      if (pick(i, j) && ++found > cap) return found;
  return found;
}
template <class Pick, class Angle>
void reflection_store(int nx, int j0, int j1, int n, Pick pick, Angle angle, View2<int> ij, View1<real> ang) {
  int k = 0;
  for (int j = j0; j <= j1 && k < n; ++j)
    for (int i = 2; i <= nx - 1 && k < n; ++i) {
      if (!pick(i, j)) continue;
      ++k;
      ij(1, k) = i;
      ij(2, k) = j;
      ang(k) = angle(i, j);
    }
}

// Sizes a reflection list for the cells found (at most cap), stores them and their coefficients;
// returns the count found (cap + 1 when there are more).
template <class Pick, class Angle>
int reflection_list(int nx, int j0, int j1, int cap, Pick pick, Angle angle, bool from_field, real coef,
                    const Array2<real>& field, int& n, Array2<int>& ij, Array1<real>& ang, Array1<real>& rc) {
  const int found = reflection_count(nx, j0, j1, cap, pick);
  n = std::min(found, cap);
  wave_list_room(ij, 2, n, cap);
  wave_list_room(ang, n, cap);
  wave_list_room(rc, n, cap);
  reflection_store(nx, j0, j1, n, pick, angle, ij, ang);
  reflection_coefs(n, from_field, coef, wave_cell_map(), field, ij, rc);
  return found;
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
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  const View2<const int> t = wg.wave_celltype;
  auto solid = [t](int i, int j) { return t(i, j) >= 4; };
  auto pick = [t](int i, int j) { return t(i, j) == 4 || t(i, j) == 5; };
  auto angle = [solid](int i, int j) {
    real ang = 0;  // face angle of the reflecting shore [deg]
    if (solid(i - 1, j - 1) && !solid(i + 1, j - 1)) ang = 45;
    if (solid(i - 1, j + 1) && !solid(i + 1, j + 1)) ang = -45;
    if (solid(i + 1, j - 1) && !solid(i - 1, j - 1)) ang = -45;
    if (solid(i + 1, j + 1) && !solid(i - 1, j + 1)) ang = 45;
    if (solid(i - 1, j) && solid(i + 1, j + 1)) ang = 30;
    if (solid(i - 1, j) && solid(i + 1, j - 1)) ang = -30;
    if (solid(i + 1, j) && solid(i - 1, j + 1)) ang = -30;
    if (solid(i + 1, j) && solid(i - 1, j - 1)) ang = 30;
    return ang;
  };
  const int found = reflection_list(nx, 2, ny - 1, kWaveMaxFref, pick, angle, o.sw.fref_field, o.ark,
                                    wave_grid.state.wave_fref_field, grw.wave_nfref, grw.wave_fref_ij,
                                    grw.wave_fref_ang, grw.wave_fref_rc);
  if (!o.sw.fref) return;
  wave_say(wave_free({"Total forward reflection cells  =", found}));
  if (found > kWaveMaxFref) too_many("Total forward reflection cells >", kWaveMaxFref);
  wave_say(wave_free({" "}));
}

void backward_reflection() {
  WaveVars::Settings& o = wave.settings;
  WaveGridVars::Work& grw = wave_grid.work;
  const WaveWorkGridVars::Work& wg = wave_wgrid.work;
  const int nx = wave_grid.state.ni, ny = wave_grid.state.nj;
  const View2<const int> t = wg.wave_celltype;
  auto dry = [t](int i, int j) { return t(i, j) == 0; };
  auto pick = [dry](int i, int j) { return !dry(i, j) && dry(i + 1, j); };
  auto angle = [dry, ny](int i, int j) {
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
    return ang;
  };
  const int found = reflection_list(nx, 1, ny, kWaveMaxBref, pick, angle, o.sw.bref_field, o.arkr,
                                    wave_grid.state.wave_bref_field, grw.wave_nbref, grw.wave_bref_ij,
                                    grw.wave_bref_ang, grw.wave_bref_rc);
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
  column_flags(nx, ny, wg.wave_struct_col1, wg.wave_depw, wg.wave_diffr_col, wg.wave_col_flag2);
  node_depths(nx, ny, wg.wave_depw, wg.wave_node_h, wg.wave_col_dmin);

  wg.wave_block_on = wave_exists("block.dat") ? 1 : 0;
  if (wg.wave_block_on) {
    for (const std::string& l : {wave_free({" *** block.dat FILE FOUND ***"}), wave_free({"     Read block cell file"}),
                                 wave_free({" "})})
      wave_say(l);
    const View2<real> d = wg.wave_depw;
    block_pairs([d](int i, int j) {
      if (i != 1) d(i, j) = 0.0f;  // the seaward column keeps its depth
    });
  }
  wave_cell_types(nx, ny, wg.wave_depw, wg.wave_celltype);
  if (wg.wave_block_on)
    block_pairs([t = View2<int>(wg.wave_celltype), ny](int i, int j) {
      t(i, j) = wave_cell::kBlocked;
      // Reopened beside the block.
      if (j + 1 <= ny && t(i, j + 1) == wave_cell::kDryBelow) t(i, j + 1) = wave_cell::kLateral;
      if (j - 1 >= 1 && t(i, j - 1) == wave_cell::kDryAbove) t(i, j - 1) = wave_cell::kLateral;
    });

  wg.wave_first_irr = first_irregular(nx, ny, gr.wave_h1min, wg.wave_celltype, wg.wave_depw);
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
