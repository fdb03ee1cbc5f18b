#include "output/out_obs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "grid/grid_vars.hpp"
#include "output/hotstart.hpp"
#include "output/out_group_writer.hpp"

namespace tav {

namespace {

constexpr int kPerLine = 255;  // cells per header line, values per data line

// Whether a row lists variable v among its words (blank-separated).
bool lists(std::string_view words, std::string_view v) {
  std::size_t at = 0;
  while (at < words.size()) {
    const std::size_t end = std::min(words.find(' ', at), words.size());
    if (words.substr(at, end - at) == v) return true;
    at = end + 1;
  }
  return false;
}

// Whether variable v of observation group g is written in this run: some row gives it to the
// group and the run carries that row.
bool var_on(int g, const std::string& v) {
  for (const OutField& f : out_fields())
    if (f.obs_group == g && lists(f.obs, v)) return f.obs_on == nullptr || f.obs_on();
  return false;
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

// Appends a row's lines to the files of the group being written.
class ObsSink final : public OutObsSink {
 public:
  explicit ObsSink(const OutObsGroup& grp) : grp_(grp) {}
  void values(const char* var, const Array1<real>& v) const override {
    std::string b;
    data_line(b, grp_, v);
    append(file_of(grp_, var), b);
  }
  const Array1<int>& cells() const override { return grp_.cells; }
  void text(const char* var, const std::string& lines) const override { append(file_of(grp_, var), lines); }

 private:
  const OutObsGroup& grp_;
};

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
      if (!var_on(g, grp.var_names[j])) continue;
      // A continued run keeps the lines of the earlier one and adds a header before its own.
      std::FILE* fp = open_or_stop(grp.files[j], hot.settings.cold_start ? "wb" : "ab");
      header(fp, grp);
      diag_close_output(fp, grp.files[j]);
    }
  }
}

void out_obs_write() {
  OutVars::Settings& s = out.settings;
  const std::vector<OutField>& rows = out_fields();
  for (int g = 1; g <= kObsNumGroups; ++g) {
    const OutObsGroup& grp = s.obs(g);
    if (!grp.on || grp.interval <= 0.0f || std::fmod(run.timesec, grp.interval) >= 0.5f) continue;
    const ObsSink w(grp);
    for (const OutField& f : rows) {
      if (f.obs_group != g || f.obs_write == nullptr) continue;
      if (f.obs_on == nullptr || f.obs_on()) f.obs_write(w);
    }
  }
}

}  // namespace tav
