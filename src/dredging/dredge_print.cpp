/*
 * Builds the dredging summary as a list of lines in memory, then writes it to a text file in one
 * pass. The entry point adds the general lines, has a helper append one block per operation, and
 * opens the file only when the list is complete. The values come from the shared dredging settings
 * and state, so dredge_init must have run first: it fills the cell counts and depths and converts
 * the rates and start cells that are printed here.
 */
#include "dredging/dredge_print.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "dredging/dredge_text.hpp"
#include "dredging/dredge_vars.hpp"

namespace tav {

namespace {

// Free-form line: one leading blank, the items one after the other.
std::string ff(const std::string& s) { return " " + s; }

void op_lines(int k, std::vector<std::string>& out) {
  const DredgeOpRec& op = dredge.settings.op(k);
  // The size test comes first, so an operation without a state record reads as non-active instead
  // of indexing past the array.
  const bool active = k <= dredge.state.op.size() && dredge.state.op(k).active;
  out.push_back("operation name = " + rtrim(op.name));
  out.push_back(ff(active ? "Initial status: active" : "Initial status: non-active"));
  out.push_back(ff("--------------"));
  out.push_back("Source Area File: " + rtrim(op.src_file));
  out.push_back("Source Area Path: " + rtrim(op.src_path));
  out.push_back("Number of Source Area Cells = " + fmt_i(op.nsrc_cells, 6));
  // Mean dredge depth, summed in single precision; 0 for an operation without source cells.
  real sum = 0.0f;
  for (int j = 1; j <= op.nsrc_cells; ++j) sum += op.src_depth(j);
  // Each cell counts the same whatever its plan area: depths of 10 and 12 m give 11.
  const real mean = op.nsrc_cells > 0 ? sum / static_cast<real>(op.nsrc_cells) : 0.0f;
  out.push_back(ff("Average dredge depth = " + dredge_free_real(mean)));
  // The set-up has already divided the rate by 86400, so 8640 m3 per day shows as 0.1000.
  out.push_back("Dredge Rate (m3/sec) = " + fmt_f(op.dredge_rate, 12, 4));
  if (op.start_method == DredgeStart::kCell) {
    out.push_back(ff("Dredge Start method = 'CELL'"));
    // This is the active cell number that active_start put in place of the full-grid number on the
    // card, so the two can differ.
    out.push_back(ff("Cell number = " + dredge_free_int(op.start_cell)));
  } else if (op.start_method == DredgeStart::kShallow) {
    out.push_back(ff("Dredge Start method = 'UNIFORM'"));
  }
  if (op.trigger_method == DredgeTrigger::kDepth) {
    out.push_back(ff("Trigger Method = 'DEPTH'"));
    // Depths are positive down: a value of 5 fires once the bed of some source cell is above -5 m.
    out.push_back("Trigger Depth (m) = " + fmt_f(op.trigger_depth, 10, 2));
  } else if (op.trigger_method == DredgeTrigger::kVolume) {
    out.push_back(ff("Trigger Method = 'VOLUME'"));
    out.push_back("Trigger Vol (m3) = " + fmt_f(op.trigger_volume, 15, 2));
  } else if (op.trigger_method == DredgeTrigger::kTimePeriods) {
    out.push_back(ff("Trigger Method = 'TIME PERIODS'"));
    out.push_back("Number of Trigger Time Periods = " + fmt_i(op.ntrigger_periods, 4));
    // A period includes its start and excludes its end when the trigger compares it with the model
    // time.
    for (int j = 1; j <= op.ntrigger_periods; ++j)
      out.push_back("Trigger S/F times (hrs) = " + fmt_i(j, 4) + fmt_f(op.trigger_start(j), 10, 2) +
                    fmt_f(op.trigger_end(j), 10, 2));
  }
  if (op.distribution == DredgeDistribution::kSequential)
    out.push_back(ff("Dredge Material Placement Method = 'SEQUENTIAL'"));
  if (op.distribution == DredgeDistribution::kPercent)
    out.push_back(ff("Dredge Material Placement Method = 'PERCENT'"));
  out.push_back("Number of placement areas = " + fmt_i(op.npa, 3));
  for (int a = 1; a <= op.npa; ++a) {
    const DredgeAreaRec& pa = op.pa(a);
    out.push_back(ff("--------------"));
    out.push_back(ff("For placement area #" + dredge_free_int(a)));
    out.push_back("Placement Area File: " + rtrim(pa.file));
    out.push_back("Placement Area Path: " + rtrim(pa.path));
    out.push_back("Number of Placement Area Cells = " + fmt_i(pa.ncells, 6));
    if (pa.method == DredgePlacement::kUniform) out.push_back(ff("Placement Method = 'UNIFORM'"));
    if (pa.method == DredgePlacement::kCell) {
      out.push_back(ff("Placement Method = 'CELL'"));
      out.push_back(ff("Starting cell = " + dredge_free_int(pa.start_cell)));
      // The console lines carry the operation and area numbers because the headings of the block
      // go only to the file.
      console_free(dredge_free_int(k) + dredge_free_int(a) + "Placement Method = 'CELL'");
      console_free(dredge_free_int(k) + dredge_free_int(a) + "Starting cell = " + dredge_free_int(pa.start_cell));
    }
    // A limit still at the unset mark was not given and gets no line, the same test that
    // placement_area uses.
    if (pa.depth_limit > kDredgeUnset) out.push_back(ff("Depth Limit =" + dredge_free_real(pa.depth_limit)));
    if (pa.thickness_limit > kDredgeUnset)
      out.push_back(ff("Thickness Limit =" + dredge_free_real(pa.thickness_limit)));
    if (op.distribution == DredgeDistribution::kPercent)
      out.push_back(ff("Distribution Percentage = " + dredge_free_real(pa.percent)));
  }
  out.push_back("");
}

}  // namespace

void dredge_print() {
  const DredgeVars::Settings& s = dredge.settings;
  std::vector<std::string> out;
  out.push_back("");
  out.push_back(ff("dredging = " + dredge_free_logical(s.on)));
  out.push_back(ff("Number of dredge operations = " + dredge_free_int(s.nops)));
  out.push_back("");
  for (int k = 1; k <= s.nops; ++k) op_lines(k, out);

  const char* name = "dredge_module_setup.txt";
  std::FILE* f = std::fopen(name, "w");
  if (!f) diag_print_error("Could not create the dredging summary file", std::string("  File: ") + name);
  // Trimming drops the four blanks that dredge_free_real leaves after a number in fixed notation.
  for (const std::string& l : out) std::fprintf(f, "%s\n", rtrim(l).c_str());
  diag_close_output(f, name);
}

}  // namespace tav
