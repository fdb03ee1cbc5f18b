#include "output/out_dataset.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_node.hpp"

namespace tav {

namespace {

enum class Kind { Scalar, Vector };

// Mesh-node values of the step being written (meshes of polygonal cells only). Cell values of
// other grids go to the writer a slab at a time (cell_values) and need no full-grid copy.
struct Buffers {
  Array1<real> node;    // mesh-node values of a scalar
  Array2<real> nodevec; // mesh-node values of a vector
} buf;

[[noreturn]] void write_failed(const char* what, const std::string& file, const std::string& path, xid status) {
  const std::string head = std::string("Could not ") + what + ": ", status_line = "  Library status: " + std::to_string(status);
  // The system's reason, where the library recorded one (a full disk, a file-size limit).
  const std::string reason = datafile_system_reason();
  if (!reason.empty())
    diag_print_error(head, "  File: " + file, "  Dataset: " + path, status_line, "  Reason: " + reason);
  diag_print_error(head, "  File: " + file, "  Dataset: " + path, status_line);
}

std::string join_path(const std::string& group_path, const std::string& name, const std::string& file) {
  std::string path = rtrim(group_path) + rtrim(name);
  // A cut path could fall onto another dataset's name; stop instead.
  if (path.size() > kOutPathMax)
    diag_print_error("Dataset path longer than " + std::to_string(kOutPathMax) + " characters: ", path,
                     "  File: " + file);
  return path;
}

bool on_nodes() { return grid.ncellpoly > 0; }

// The values of a step on the full grid, formed a slab at a time as the writer asks for them
// (nc = 1 for a scalar, 2 for a vector with the pair of an entry side by side): full-grid entry j
// takes the value of its active cell; inactive cells, and dry ones unless allcells is 1, keep
// the null value. On a mesh of polygonal cells the entries are the mesh nodes, interpolated
// first. The writer asks for the values twice (range, then the values), so they are formed from
// the cell arrays instead of kept, which spares a full-grid copy at every write.
// With `magnitude` (and vy), the values are the magnitudes sqrt(x^2 + y^2), one per entry, of the
// active cells 1..n (any other cell null), formed as out_magnitude forms them; not on meshes.
FloatFill cell_values(const Array1<real>& vx, const Array1<real>* vy, int allcells, bool magnitude = false,
                      int n = 0) {
  const Array1<int>& iwet = flow.state.iwet;
  if (on_nodes()) {
    if (vy) {
      interp_cell2node_vec(vx, *vy, iwet, buf.nodevec, allcells);
      const real* const p = &buf.nodevec(1, 1);
      return [p](std::size_t first, std::size_t count, float* out) { std::copy(p + first, p + first + count, out); };
    }
    interp_cell2node_scal(vx, iwet, buf.node, allcells);
    const real* const p = &buf.node(1);
    return [p](std::size_t first, std::size_t count, float* out) { std::copy(p + first, p + first + count, out); };
  }
  const View1<const int> act = grid.idact, wet = iwet;
  const View1<const real> x = vx;
  const View1<const real> y = vy ? View1<const real>(*vy) : View1<const real>();
  if (magnitude)
    return [=](std::size_t first, std::size_t count, float* out) {
      for (std::size_t e = first; e < first + count; ++e) {
        const int i = act(static_cast<int>(e) + 1);
        const bool has = i > 0 && i <= n && (allcells == 1 || wet(i) == 1);
        out[e - first] = has ? std::sqrt(x(i) * x(i) + y(i) * y(i)) : kOutNull;
      }
    };
  if (vy)  // slabs hold whole points: entry j is the pair out[2 (j - 1)], out[2 (j - 1) + 1]
    return [=](std::size_t first, std::size_t count, float* out) {
      const int j0 = static_cast<int>(first / 2) + 1, j1 = static_cast<int>((first + count) / 2);
      for (int j = j0; j <= j1; ++j, out += 2) {
        const int i = act(j);
        const bool has = i > 0 && (allcells == 1 || wet(i) == 1);
        out[0] = has ? x(i) : kOutNull;
        out[1] = has ? y(i) : kOutNull;
      }
    };
  return [=](std::size_t first, std::size_t count, float* out) {
    const int j0 = static_cast<int>(first) + 1, j1 = static_cast<int>(first + count);
    for (int j = j0; j <= j1; ++j, ++out) {
      const int i = act(j);
      *out = i > 0 && (allcells == 1 || wet(i) == 1) ? x(i) : kOutNull;
    }
  };
}

// Opens the dataset at path in file, creating the file and the dataset with its attributes when
// they do not exist.
void open_dataset(Kind kind, const std::string& file, const std::string& path, const std::string& units,
                  DataFile& f, DataGroup& g) {
  if (datafile_open(file, false, f) < 0) datafile_create(file, false, f);
  if (f.is_open() && group_open(f, path, g) >= 0) return;
  const char* what = kind == Kind::Scalar ? "create scalar dataset" : "create vector dataset";
  if (!f.is_open()) write_failed(what, file, path, f.id());
  xid gid = -1;
  const xid st = kind == Kind::Scalar
                     ? dset_create_scalar(f.id(), path, units, "Hours", out.settings.compression, gid)
                     : dset_create_vector(f.id(), path, units, "Hours", out.settings.compression, gid);
  if (st <= 0 || gid < 0) write_failed(what, file, path, st);
  xid pid = -1;
  const float null_value[1] = {kOutNull};
  xid s = dset_write_reftime(gid, out.settings.time_ref_julian);
  if (s >= 0) s = props_group_create(gid, pid);
  if (s >= 0) s = prop_write_float(pid, "nullvalue", 1, null_value, -1);
  if (pid >= 0) {
    const xid c = group_close(pid);
    if (s >= 0) s = c;
  }
  if (s >= 0) {
    if (kind == Kind::Scalar) {
      s = dset_write_location(gid, 0);
    } else {
      s = dset_write_local_coords(gid);
      if (s >= 0) s = dset_write_location_ij(gid, 0, 0);
    }
  }
  const xid c = group_close(gid);
  if (s < 0) write_failed("write the attributes of dataset", file, path, s);
  if (c < 0) write_failed("close dataset", file, path, c);
  const xid o = group_open(f, path, g);
  if (o < 0) write_failed("open dataset", file, path, o);
}

void close_all(DataFile& f, DataGroup& g, const std::string& file, const std::string& path) {
  out_status_check(g.close(), "close dataset", file, path);
  out_status_check(f.close(), "close file", file, path);
}

// Appends the step of values fill forms (one per full-grid entry, a pair for a vector) to the
// dataset at path in file, made first where it does not exist.
void write_step(Kind kind, const std::string& file, const std::string& path, const std::string& units, real time,
                const FloatFill& fill) {
  DataFile f;
  DataGroup g;
  open_dataset(kind, file, path, units, f, g);
  const xid st = kind == Kind::Scalar
                     ? dset_write_scalar_step_fill(g.id(), static_cast<double>(time), grid.ncellsfull, fill)
                     : dset_write_vector_step_fill(g.id(), static_cast<double>(time), grid.ncellsfull, 2, fill);
  out_status_check(st, "write a time step of dataset", file, path);
  close_all(f, g, file, path);
}

}  // namespace

void out_status_check(std::int64_t status, const char* what, const std::string& file, const std::string& path) {
  if (status < 0) write_failed(what, file, path, status);
}

void out_dataset_init() {
  // The buffers are sized by the first dataset that needs them.
  buf = Buffers();
}

void out_write_scalar(const std::string& file, const std::string& group_path, const std::string& name,
                      const Array1<real>& values, const std::string& units, real time, int allcells) {
  const FloatFill fill = cell_values(values, nullptr, allcells);
  write_step(Kind::Scalar, file, join_path(group_path, name, file), units, time, fill);
}

void out_write_vector(const std::string& file, const std::string& group_path, const std::string& name,
                      const Array1<real>& vx, const Array1<real>& vy, const std::string& units, real time,
                      int allcells) {
  const FloatFill fill = cell_values(vx, &vy, allcells);
  write_step(Kind::Vector, file, join_path(group_path, name, file), units, time, fill);
}

void out_write_magnitude(const std::string& file, const std::string& group_path, const std::string& name, int n,
                         const Array1<real>& vx, const Array1<real>& vy, const std::string& units, real time,
                         int allcells, Array1<real>& scratch) {
  if (on_nodes()) {
    out_magnitude(n, vx, vy, scratch);
    out_write_scalar(file, group_path, name, scratch, units, time, allcells);
    return;
  }
  const FloatFill fill = cell_values(vx, &vy, allcells, true, n);
  write_step(Kind::Scalar, file, join_path(group_path, name, file), units, time, fill);
}

void out_write_points(const std::string& file, const std::string& group_path, const std::string& name,
                      std::span<const real> values, const std::string& units, real time) {
  const std::string path = join_path(group_path, name, file);
  DataFile f;
  DataGroup g;
  open_dataset(Kind::Scalar, file, path, units, f, g);
  const xid st = dset_write_scalar_step(g.id(), static_cast<double>(time), static_cast<int>(values.size()), values);
  out_status_check(st, "write a time step of dataset", file, path);
  close_all(f, g, file, path);
}

}  // namespace tav
