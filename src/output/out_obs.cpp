#include "output/out_obs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/q3d_output.hpp"
#include "flow/q3d_setup.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

constexpr int kPerLine = 255;  // cells per header line, values per data line

// Whether variable v of group g is written in this run.
bool var_on(const OutObsGroup& grp, int g, const std::string& v) {
  // The profile of the suspended load is never written.
  if (v == "Csuspro") return false;
  if (v == "velpro") return q3d.settings.on;
  if (g == 3 && (v == "Csus" || v == "qtx" || v == "qty")) return sed.settings.on;
  if (v == "sal") return sal.settings.on;
  if (v == "bed") return sed.settings.on;
  (void)grp;
  return true;
}

std::FILE* open_or_stop(const std::string& name, const char* mode) {
  std::FILE* fp = std::fopen(name.c_str(), mode);
  if (!fp) diag_print_error("Could not open the observation-cell file: ", name);
  return fp;
}

void header(std::FILE* fp, const OutObsGroup& grp) {
  std::string b = "% time(hrs)";
  for (int k = 1; k <= grp.cell_count; ++k) {
    b += fmt_i(grp.cells_full(k), 10);
    if (k % kPerLine == 0 && k < grp.cell_count) b += "\n% time(hrs)";
  }
  b += '\n';
  std::fwrite(b.data(), 1, b.size(), fp);
}

// One data line of the values of a at the group's cells, continued 255 values to a line.
void data_line(std::string& b, const OutObsGroup& grp, const Array1<real>& a, int stride = 1, int k0 = 0) {
  b += " " + fmt_f(run.timehrs, 10, 4);
  for (int k = 1; k <= grp.cell_count; ++k) {
    b += " " + fmt_es(a(grp.cells(k) * stride + k0), 11, 4);
    if (k % kPerLine == 0 && k < grp.cell_count) b += '\n';
  }
  b += '\n';
}

void append(const std::string& file, const std::string& text) {
  std::FILE* fp = open_or_stop(file, "ab");
  std::fwrite(text.data(), 1, text.size(), fp);
  diag_close_output(fp, file);
}

const std::string& file_of(const OutObsGroup& grp, const char* var) {
  const auto it = std::find(grp.var_names.begin(), grp.var_names.end(), var);
  return grp.files[static_cast<std::size_t>(it - grp.var_names.begin())];
}

void write_var(const OutObsGroup& grp, const char* var, const Array1<real>& a) {
  std::string b;
  data_line(b, grp, a);
  append(file_of(grp, var), b);
}

// The vertical profile of the current at every listed cell: one line a cell with the time, the
// profile kind, depth, velocity, wave mass-flux velocity, the twelve profile parameters and the
// x and y velocity at each of the profile heights.
void write_velpro(const OutObsGroup& grp) {
  const FlowVars& f = flow;
  Q3dVars::Work& w = q3d.work;
  const int n = q3d.settings.nsig;
  const bool stokes = f.work.us.allocated();
  std::string b;
  for (int k = 1; k <= grp.cell_count; ++k) {
    const int i = grp.cells(k);
    Q3dCellProfile p;
    q3d_profile_points(i, n, w.obs3, p, w.obs2, w.obs1);
    b += " " + fmt_f(run.timehrs, 9, 3) + " " + fmt_i(p.kind, 3);
    const real head[] = {f.state.h(i), f.state.u(i),  f.state.v(i), stokes ? f.work.us(i) : 0.0f,
                         stokes ? f.work.vs(i) : 0.0f, p.ue, p.ve, p.as, p.bs, p.wrx, p.wry, p.zb, p.zs,
                         p.kc, p.nut, p.nub, p.slope};
    for (const real x : head) b += " " + fmt_es(x, 11, 4);
    for (int m = 1; m <= n; ++m) b += " " + fmt_es(w.obs2(m), 11, 4) + " " + fmt_es(w.obs1(m), 11, 4);
    b += '\n';
  }
  append(file_of(grp, "velpro"), b);
}

}  // namespace

void out_obs_init() {
  OutVars::Settings& s = out.settings;
  const std::string prefix = rtrim(run.flow_path) + rtrim(run.out_label);
  for (int g = 1; g <= kObsNumGroups; ++g) {
    OutObsGroup& grp = s.obs(g);
    if (!grp.on) {
      grp.interval = -1.0f;
      continue;
    }
    grp.interval = static_cast<real>(std::max(static_cast<double>(grp.interval), run.dtime_card));
    grp.files.clear();
    for (const std::string& v : grp.var_names) grp.files.push_back(prefix + "_" + rtrim(v) + ".txt");
  }
  for (int g = 1; g <= kObsNumGroups; ++g) {
    OutObsGroup& grp = s.obs(g);
    if (!grp.on) continue;
    // Listed cells must be active cells of the full grid: the data lines read them as such.
    grp.cells.resize(grp.cell_count);
    for (int k = 1; k <= grp.cell_count; ++k) {
      const int id = grp.cells_full(k);
      const int act = id >= 1 && id <= grid.ncellsfull ? grid.idact(id) : 0;
      if (act < 1)
        diag_print_error("Observation cell is not an active cell of the grid: " + std::to_string(id),
                         "  Card: " + grp.card, "  Group: " + grp.name,
                         "  Cells are numbered 1 to " + std::to_string(grid.ncellsfull) + " on the full grid");
      grp.cells(k) = act;
    }
    for (std::size_t j = 0; j < grp.var_names.size(); ++j) {
      if (!var_on(grp, g, grp.var_names[j])) continue;
      // A continued run keeps the lines of the earlier one and adds a header before its own.
      std::FILE* fp = open_or_stop(grp.files[j], hot.settings.cold_start ? "wb" : "ab");
      header(fp, grp);
      diag_close_output(fp, grp.files[j]);
    }
  }
}

void out_obs_write() {
  OutVars::Settings& s = out.settings;
  const FlowVars& f = flow;
  Array1<real>& a = out.work.s1;
  Array1<real>& b = out.work.s2;
  const int n = grid.ncellsD;
  for (int g = 1; g <= kObsNumGroups; ++g) {
    const OutObsGroup& grp = s.obs(g);
    if (!grp.on || grp.interval <= 0.0f || std::fmod(run.timesec, grp.interval) >= 0.5f) continue;
    if (g == 1) {
      write_var(grp, "u", f.state.u);
      write_var(grp, "v", f.state.v);
      write_var(grp, "eta", f.state.eta);
      if (q3d.settings.on) write_velpro(grp);
    } else if (g == 2) {
      for (int i = 1; i <= n; ++i) {
        a(i) = f.state.h(i) * f.state.u(i);
        b(i) = f.state.h(i) * f.state.v(i);
      }
      write_var(grp, "Qx", a);
      write_var(grp, "Qy", b);
    } else if (g == 3) {
      if (sed.settings.on) {
        // Suspended concentration: the total concentration times the fraction in suspension,
        // of wet cells.
        const bool have = sed.work.ctot.allocated() && sed.work.fsus.allocated();
        for (int i = 1; i <= n; ++i)
          a(i) = have ? static_cast<real>(f.state.iwet(i)) * sed.work.ctot(i) * sed.work.fsus(i) : 0.0f;
        write_var(grp, "Csus", a);
        write_var(grp, "qtx", sed.work.qtx);
        write_var(grp, "qty", sed.work.qty);
      }
      if (sal.settings.on) write_var(grp, "sal", sal.state.sal);
    } else if (g == 4 && sed.settings.on) {
      for (int k = 1; k <= sed.settings.nsed; ++k) {
        for (int i = 1; i <= n; ++i) a(i) = sed.state.pbk(i, k, 1);
        write_var(grp, "bed", a);
      }
    }
  }
}

}  // namespace tav
