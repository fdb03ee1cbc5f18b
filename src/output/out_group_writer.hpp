// The writer of one output group of the global solution: the group's file and label path, and
// the progress line. Internal to the output folder.
#pragma once
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/fixfmt.hpp"
#include "base/types.hpp"
#include "common/out_fields.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "output/out_dataset.hpp"

namespace tav {

// The " WRITING GLOBAL OUTPUT - " line, once per driver call.
void out_progress_line(bool& progress);

// Writes into the file of one group under the simulation label, at the group's due time; the
// progress line goes through `progress`.
class OutGroupWriter final : public OutSink {
 public:
  OutGroupWriter(int g, bool& progress)
      : file_(out.work.group(g).file), path_(rtrim(out.settings.sim_label) + "/"), progress_(progress) {}
  void scalar(const std::string& name, const Array1<real>& v, const std::string& units, int cells) const override {
    out_write_scalar(file_, path_, name, v, units, run.timehrs, cells);
  }
  void vector(const std::string& name, const Array1<real>& x, const Array1<real>& y, const std::string& units,
              int cells) const override {
    out_write_vector(file_, path_, name, x, y, units, run.timehrs, cells);
  }
  // Formed from x and y as the file takes it: the scratch array is used on meshes only.
  void magnitude(const std::string& name, int n, const Array1<real>& x, const Array1<real>& y,
                 const std::string& units, int cells, Array1<real>& scratch) const override {
    out_write_magnitude(file_, path_, name, n, x, y, units, run.timehrs, cells, scratch);
  }
  void progress() const override { out_progress_line(progress_); }

 private:
  const std::string& file_;
  std::string path_;
  bool& progress_;
};

// Every module's rows of the output dataset table (common/out_fields.hpp), in the order of the
// module table; within a group, the order its datasets are written.
const std::vector<OutField>& out_fields();

}  // namespace tav
