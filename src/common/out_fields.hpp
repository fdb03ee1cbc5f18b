// Rows of the global-output dataset table. A module gives the datasets its output groups write as
// rows, in a function of its own folder (flow_out_fields, sed_out_fields, ...), in the order they
// are written; output/out_fields.cpp gathers them in one module table, and the global output
// writes, for each output group that is due, the rows of that group. A new module's results reach
// the global output through its rows and one row of that table.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/types.hpp"

namespace tav {

// Which cells of a dataset carry values: only the wet ones (dry cells hold the null value), or
// every active cell.
constexpr int kOutWet = 0;
constexpr int kOutAll = 1;

// Where a row's datasets go: one time step of a dataset of the output group being written.
class OutSink {
 public:
  virtual ~OutSink() = default;
  virtual void scalar(const std::string& name, const Array1<real>& v, const std::string& units, int cells) const = 0;
  virtual void vector(const std::string& name, const Array1<real>& x, const Array1<real>& y, const std::string& units,
                      int cells) const = 0;
  // The magnitude of the vector (x, y) of the active cells 1..n, written as a scalar. Formed
  // into `scratch` and written through scalar() unless the sink forms it as it writes (the
  // model data file writer), which then leaves the scratch array untouched.
  virtual void magnitude(const std::string& name, int n, const Array1<real>& x, const Array1<real>& y,
                         const std::string& units, int cells, Array1<real>& scratch) const;
  // The " WRITING GLOBAL OUTPUT" line, for a group that announces itself only when some of its
  // datasets are written.
  virtual void progress() const = 0;
};

// Where a row's super-file datasets go: one time step of the dataset of long name dname, in the
// dataset file of short name sname.
class OutSupSink {
 public:
  virtual ~OutSupSink() = default;
  virtual void scalar(const std::string& dname, const std::string& sname, const Array1<real>& v) const = 0;
  virtual void vector(const std::string& dname, const std::string& sname, const Array1<real>& x,
                      const Array1<real>& y) const = 0;
};

// Where a row's Tecplot blocks go: one block of values per variable, at every cell the zone
// lists.
class OutTecSink {
 public:
  virtual ~OutTecSink() = default;
  virtual void block(const Array1<real>& v) const = 0;
  virtual void block(const Array1<int>& v) const = 0;
};

// Where a row's observation-cell values go: one data line of the values of v at the listed cells
// of the observation group being written, in the file of variable var; or lines the row forms
// itself, one per listed cell (cells() gives them as active cells).
class OutObsSink {
 public:
  virtual ~OutObsSink() = default;
  virtual void values(const char* var, const Array1<real>& v) const = 0;
  virtual const Array1<int>& cells() const = 0;
  virtual void text(const char* var, const std::string& lines) const = 0;
};

// Where a row's save-point records go: one record of the values of v (or of x and y) at the points
// of the save-point group being written, in the file of quantity var. Vectors are given in the
// global frame: to_global turns grid-frame components (x, y) by the grid angle into (gx, gy) at
// every active cell (the output may be the input).
class OutSpSink {
 public:
  virtual ~OutSpSink() = default;
  virtual void scalar(const char* var, const Array1<real>& v) const = 0;
  virtual void vector(const char* var, const Array1<real>& x, const Array1<real>& y) const = 0;
  virtual void to_global(const Array1<real>& x, const Array1<real>& y, Array1<real>& gx, Array1<real>& gy) const = 0;
};

// One result of the global output: a dataset (or a family of datasets formed together) of an
// output group.
struct OutField {
  int group = 0;           // output group that writes it (OutGroupId)
  std::string_view name{};  // dataset name (of the first dataset of a family)
  std::string_view unit{};  // unit of its values
  int cells = kOutWet;     // kOutWet or kOutAll
  bool (*on)() = nullptr;  // whether the run writes it (output switches, scheme); null: always
  // A scalar written as the state holds it.
  const Array1<real>& (*array)() = nullptr;
  // Datasets formed by code (vectors, derived values, families): written through the sink.
  void (*write)(const OutSink&) = nullptr;
  std::string_view what{};  // one line saying what it is
  // Super files: a scalar written as `array` holds it goes to the file of short name `sup`, under
  // `name`; datasets formed by code go through `sup_write`. A row with neither has no super file.
  // The super file writes the row when `sup_on` says so, or, without it, when `on` does.
  std::string_view sup{};
  void (*sup_write)(const OutSupSink&) = nullptr;
  bool (*sup_on)() = nullptr;
  // Tecplot files: the variable names the row adds to the header (`tec`; `tec_his` in the
  // history file where it differs) and the blocks of those variables, in that order, when
  // `tec_on` says so (null: always). A row without `tec_write` has no Tecplot variables.
  std::string_view tec{};
  std::string_view tec_his{};
  bool (*tec_on)() = nullptr;
  void (*tec_write)(const OutTecSink&) = nullptr;
  // Observation cells: the variables the row gives observation group `obs_group` (`obs`, names
  // as the group lists them, blank-separated) and their lines through `obs_write`, when `obs_on`
  // says so (null: always). A row with no `obs_group` has no observation-cell variables.
  int obs_group = 0;
  std::string_view obs{};
  bool (*obs_on)() = nullptr;
  void (*obs_write)(const OutObsSink&) = nullptr;
  // Save points: the quantities the row gives save-point group `sp_group` (`sp`, names as the
  // group lists them, blank-separated) and their records through `sp_write`, when `sp_on` says
  // so (null: always). A row with no `sp_group` has no save-point quantities.
  int sp_group = 0;
  std::string_view sp{};
  bool (*sp_on)() = nullptr;
  void (*sp_write)(const OutSpSink&) = nullptr;
};

// Magnitude of (x, y) at cells 1..n into m.
inline void out_magnitude(int n, const Array1<real>& x, const Array1<real>& y, Array1<real>& m) {
  for (int i = 1; i <= n; ++i) m(i) = std::sqrt(x(i) * x(i) + y(i) * y(i));
}

inline void OutSink::magnitude(const std::string& name, int n, const Array1<real>& x, const Array1<real>& y,
                               const std::string& units, int cells, Array1<real>& scratch) const {
  out_magnitude(n, x, y, scratch);
  scalar(name, scratch, units, cells);
}

}  // namespace tav
