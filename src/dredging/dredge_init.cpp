#include "dredging/dredge_init.hpp"

#include <cctype>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "dredging/dredge_text.hpp"
#include "dredging/dredge_update.hpp"
#include "dredging/dredge_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/dset_check.hpp"

namespace tav {

namespace {

// Dataset values above this mark a cell of an area.
constexpr real kInArea = 1e-20f;
// Largest departure of the PERCENT shares of an operation from 100 [%].
constexpr real kPercentTol = 0.01f;

template <class K>
void shell_sort(View1<K> keys, View1<int> comp, int n, bool round_single) {
  int h = 1;
  do h = 3 * h + 1;
  while (h <= n);
  do {
    h /= 3;
    if (h < n) {
      for (int i = h + 1; i <= n; ++i) {
        K v = keys(i);
        if (round_single) v = static_cast<K>(static_cast<real>(v));
        const int cv = comp(i);
        int j = i;
        while (j > h && v < keys(j - h)) {
          keys(j) = keys(j - h);
          comp(j) = comp(j - h);
          j -= h;
        }
        keys(j) = v;
        comp(j) = cv;
      }
    }
  } while (h > 1);
}

std::string op_ref(int k) { return "  Dredge operation " + std::to_string(k) + ": " + dredge.settings.op(k).name; }

// Values of an area dataset on the cells it describes: the full grid where the grid keeps the
// full-grid map, the cells themselves on an unstructured mesh. The file lies beside the card file.
Array1<real> read_area(const std::string& file_in, const std::string& path, const std::string& what, int k) {
  const std::string file = file_find(run.flow_path, file_in);
  const bool full = grid.idact.size() == grid.ncellsfull + 1;
  const int count = full ? grid.ncellsfull : grid.ncells;
  Array1<real> v(count);
  DataFile f;
  if (datafile_open(file, true, f) < 0)
    diag_print_error("Could not open the " + what + " file", op_ref(k), "  File: " + file, "  Path: " + path);
  DataGroup g;
  if (group_open(f, path, g) < 0)
    diag_print_error("Could not open the " + what + " dataset", op_ref(k), "  File: " + file, "  Path: " + path);
  int points = 0;
  if (dset_num_values(g.id(), points) < 0)
    diag_print_error("Could not read the number of values of the " + what + " dataset", op_ref(k), "  File: " + file,
                     "  Path: " + path);
  dset_check_length(file, path, points, count);
  if (dset_read_scalar_step(g.id(), 1, count, std::span<float>(v.data(), static_cast<std::size_t>(count))) < 0)
    diag_print_error("Could not read the first time step of the " + what + " dataset", op_ref(k), "  File: " + file,
                     "  Path: " + path);
  // Depths of the cells of the area, the null value or zero elsewhere; only active cells count.
  std::string quantity = what + " value";
  quantity[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(quantity[0])));
  const DsetRange range{quantity, "m", -1.0e4f, 1.0e4f, false, false, true};
  std::span<const int> used;
  if (full && count > 0) used = std::span<const int>(&grid.idact(1), static_cast<std::size_t>(count));
  dset_check_values(file, path, std::span<const real>(v.data(), static_cast<std::size_t>(count)), 1, range, used);
  return v;
}

// Active cell of dataset entry j, 0 when the entry is not an active cell.
int active_of(int j) {
  if (grid.idact.size() != grid.ncellsfull + 1) return j <= grid.ncells ? j : 0;
  return grid.idact(j);
}

// Active cells of an area and their dataset values, in dataset order.
void area_cells(const Array1<real>& v, Array1<int>& cells, Array1<real>& values) {
  std::vector<int> c;
  std::vector<real> x;
  for (int j = 1; j <= v.size(); ++j) {
    const int a = active_of(j);
    if (v(j) > kInArea && a > 0) {
      c.push_back(a);
      x.push_back(v(j));
    }
  }
  const int n = static_cast<int>(c.size());
  cells.resize(n);
  values.resize(n);
  for (int i = 1; i <= n; ++i) {
    cells(i) = c[static_cast<std::size_t>(i - 1)];
    values(i) = x[static_cast<std::size_t>(i - 1)];
  }
}

// The active number of a start cell given as a full-grid cell; one that names no active cell
// stops the run.
int active_start(int full, int k, const std::string& card) {
  const bool mapped = grid.idact.size() == grid.ncellsfull + 1;
  const int a = full >= 1 && full <= (mapped ? grid.ncellsfull : grid.ncells) ? active_of(full) : 0;
  if (a <= 0)
    diag_print_error("The start cell of a dredge operation is not an active cell", op_ref(k),
                     "  Card: " + card + " " + std::to_string(full));
  return a;
}

// Orders positions 1..n of a cell list by distance from cell s, with the list `with` moved along.
template <class T>
void order_by_distance(int s, int n, Array1<int>& cells, Array1<T>& with) {
  Array1<real> d(n);
  Array1<int> perm(n);
  for (int j = 1; j <= n; ++j) {
    const int c = cells(j);
    const real dx = grid.x(s) - grid.x(c);
    const real dy = grid.y(s) - grid.y(c);
    d(j) = std::sqrt(dx * dx + dy * dy);
    perm(j) = j;
  }
  dredge_shell_sort(d, perm, n);
  Array1<int> c2(n);
  Array1<T> w2(n);
  for (int j = 1; j <= n; ++j) {
    c2(j) = cells(perm(j));
    w2(j) = with(perm(j));
  }
  cells = std::move(c2);
  with = std::move(w2);
}

// PERCENT shares every area: each given, and together the whole dredged volume.
void check_percent(const DredgeOpRec& op, int k) {
  if (op.distribution != DredgeDistribution::kPercent || op.npa < 2) return;
  real sum = 0.0f;
  std::string list;
  bool given = true;
  for (int a = 1; a <= op.npa; ++a) {
    const real p = op.pa(a).percent;
    given = given && p >= 0.0f;
    sum += p;
    list += " " + trim(dredge_free_real(p));
  }
  if (!given || std::fabs(sum - 100.0f) > kPercentTol)
    diag_print_error("The DISTRIBUTION_PERCENTAGE of every placement area of a PERCENT operation must be given",
                     "  and the percentages must add up to 100", op_ref(k), "  Percentages:" + list);
}

// Full-grid number of active cell c, for messages.
int full_of(int c) { return grid.idfull.size() >= c && grid.idfull(c) > 0 ? grid.idfull(c) : c; }

// Material taken from a cell and put back on the same cell moves nothing and spoils the volume
// totals: no placement area may share a cell with its operation's source area.
void check_overlap(const DredgeOpRec& op, int k) {
  if (op.nsrc_cells == 0 || op.npa == 0) return;
  std::vector<unsigned char> in_source(static_cast<std::size_t>(grid.ncells) + 1, 0);
  for (int j = 1; j <= op.nsrc_cells; ++j) in_source[static_cast<std::size_t>(op.src_cells(j))] = 1;
  for (int a = 1; a <= op.npa; ++a) {
    const DredgeAreaRec& pa = op.pa(a);
    int shared = 0, first = 0;
    for (int j = 1; j <= pa.ncells; ++j)
      if (in_source[static_cast<std::size_t>(pa.cells(j))]) {
        if (shared++ == 0) first = pa.cells(j);
      }
    if (shared > 0)
      diag_print_error("Placement area " + std::to_string(a) + " of a dredge operation overlaps its source area",
                       op_ref(k), "  Source: " + op.src_file + " " + op.src_path,
                       "  Placement area: " + pa.file + " " + pa.path,
                       "  Cells in both: " + std::to_string(shared) + ", the first full-grid cell " +
                           std::to_string(full_of(first)));
  }
}

void source_area(DredgeOpRec& op, int k) {
  if (op.src_file.empty() || op.src_path.empty())
    diag_print_error("A dredge operation has no DEPTH_DATASET", op_ref(k));
  area_cells(read_area(op.src_file, op.src_path, "dredge depth", k), op.src_cells, op.src_depth);
  op.nsrc_cells = op.src_cells.size();
  if (op.start_method == DredgeStart::kCell) {
    console_free("srt cell " + dredge_free_int(k) + dredge_free_int(op.start_cell));
    op.start_cell = active_start(op.start_cell, k, "START_CELL");
    console_free("srt cell " + dredge_free_int(k) + dredge_free_int(op.start_cell));
    order_by_distance(op.start_cell, op.nsrc_cells, op.src_cells, op.src_depth);
  }
}

void placement_area(DredgeAreaRec& a, int k, int n) {
  if (a.file.empty() || a.path.empty())
    diag_print_error("Placement area " + std::to_string(n) + " of a dredge operation has no AREA card", op_ref(k));
  Array1<real> values;
  area_cells(read_area(a.file, a.path, "placement area", k), a.cells, values);
  a.ncells = a.cells.size();
  a.cell_limit.resize(a.ncells);
  a.area = 0.0f;
  // The limits come from the initial bed: the shallower of the depth limit and the depth the
  // thickness limit leaves. A limit no card gave takes no part; without either the limit is
  // -999 m, no limit in practice.
  const bool by_depth = a.depth_limit > kDredgeUnset;
  const bool by_thickness = a.thickness_limit > kDredgeUnset;
  for (int j = 1; j <= a.ncells; ++j) {
    const int c = a.cells(j);
    a.area += grid.areap(c);
    const real thick = -grid.state.zb(c) - a.thickness_limit;
    if (by_depth && by_thickness) a.cell_limit(j) = std::min(a.depth_limit, thick);
    else if (by_thickness) a.cell_limit(j) = thick;
    else a.cell_limit(j) = a.depth_limit;
  }
  if (a.method == DredgePlacement::kCell) {
    a.start_cell = active_start(a.start_cell, k, "START_CELL of placement area " + std::to_string(n));
    order_by_distance(a.start_cell, a.ncells, a.cells, a.cell_limit);
  }
}

void open_detail(int k, int npa) {
  const std::string name = "DredgeDetailsOpNum_" + std::to_string(k) + ".csv";
  console_free("writing data into file: " + name);
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) diag_print_error("Could not create the dredging detail file", "  File: " + name, op_ref(k));
  dredge.work.detail[static_cast<std::size_t>(k - 1)].reset(f);
  std::fputs((dredge_detail_header(npa) + "\n").c_str(), f);
  diag_flush_output(f, name);
}

}  // namespace

void dredge_shell_sort(View1<real> keys, View1<int> companions, int n) { shell_sort(keys, companions, n, false); }
void dredge_shell_sort_dp(View1<double> keys, View1<int> companions, int n) {
  shell_sort(keys, companions, n, true);
}

std::string dredge_detail_header(int npa) {
  std::string h =
      "time, Dredged Vol., Placed Vol., Excess Vol., Tot. Dredge Vol., Total Placed Vol., Total Excess Vol., "
      "Dredge Vol. Remaining, Vol. in Source Area";
  if (npa >= 2) {
    h += " ";
    for (int a = 1; a <= npa; ++a) h += ",VolPA_" + std::to_string(a) + ",TotVolPA_" + std::to_string(a);
  }
  return h;
}

void dredge_init() {
  DredgeVars& d = dredge;
  const int nops = d.settings.nops;
  d.work.vol_table.resize(nops, kDredgeColumns);
  d.work.detail.clear();
  d.work.detail.resize(static_cast<std::size_t>(nops));
  d.state.op.resize(nops);
  int most = 0;  // longest cell list, for the work arrays of the update
  for (int k = 1; k <= nops; ++k) {
    DredgeOpRec& op = d.settings.op(k);
    console_free("k = " + dredge_free_int(k) + "  in dredge init");
    console_free("name= " + op.src_file);
    check_percent(op, k);
    source_area(op, k);
    most = std::max(most, op.nsrc_cells);
    for (int a = 1; a <= op.npa; ++a) {
      placement_area(op.pa(a), k, a);
      most = std::max(most, op.pa(a).ncells);
    }
    check_overlap(op, k);
    op.dredge_rate /= 86400.0f;  // m^3 per day to m^3/s

    DredgeOpState& st = d.state.op(k);
    st = DredgeOpState();
    st.pa_next.resize(op.npa);
    st.pa_next.fill(1);
    st.pa_vol.resize(op.npa);
    st.pa_vol_total.resize(op.npa);
    open_detail(k, op.npa);
  }
  d.settings.update_interval *= 60.0f;  // minutes to seconds
  d.state.elapsed = 0.0f;
  dredge_work_alloc(most);
  if (!grid.state.zb0.allocated()) grid.state.zb0 = grid.state.zb;
}

}  // namespace tav
