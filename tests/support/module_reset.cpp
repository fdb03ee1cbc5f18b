/*
 * Puts the model's process-wide module records back to a fresh state through one table, whose rows
 * pair a module name with a function that assigns a new instance and, where there is one, calls
 * the module's defaults routine. reset_modules walks the table from top to bottom, while
 * reset_module looks up a single row and runs only that. Row order matters because some defaults
 * routines read or write records of other modules, so a new row must come after the rows it reads
 * or writes into.
 */
#include "support/module_reset.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "boundary/bnd_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/time.hpp"
#include "common/unitconv.hpp"
#include "common/watch.hpp"
#include "coupling/steer.hpp"
#include "coupling/steer_wave.hpp"
#include "coords/proj.hpp"
#include "coupling/cwave.hpp"
#include "coupling/roller_vars.hpp"
#include "dredging/dredge_vars.hpp"
#include "coords/proj_pkg.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/vegetation.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/wave_fields.hpp"
#include "met/met_vars.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "wave/wave_out_vars.hpp"
#include "wave/wave_col_vars.hpp"
#include "wave/wave_vars.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "numerics/conv_deferred.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "output/hotstart.hpp"
#include "output/stat.hpp"
#include "output/out_q3d_link.hpp"
#include "structures/struct_vars.hpp"

namespace tavtest {

using namespace tav;

// The table is built on the first call and shared by later ones. Its lambdas capture nothing,
// which lets them convert to the plain function pointer that ModuleReset holds.
const std::vector<ModuleReset>& module_resets() {
  // The run record first (the grid defaults read its file names, the flow defaults set its ramp
  // and report interval), then the defaults in the order of the run set-up (a row never wipes
  // what an earlier row's defaults set in it), then the modules without a defaults routine.
  static const std::vector<ModuleReset> table{
      {"run", [] { run = RunVars(); }, ""},
      {"grid", [] { grid = GridVars(); grid_default(); }, ""},
      // The solver record before the flow defaults, which set its relaxation factors.
      {"solv", [] { solv = SolverVars(); solv_default(); }, ""},
      {"flow", [] { flow = FlowVars(); flow_default(); }, ""},
      {"fric", [] { fric = FricVars(); fric_default(); }, ""},
      {"hot", [] { hot = HotVars(); hot_default(); }, ""},
      {"sed", [] { sed = SedVars(); sed_default(); }, ""},
      {"sal", [] { sal = SalVars(); sal_default(); }, ""},
      {"met", [] { met = MetVars(); met_default(); }, ""},
      {"roller", [] { roller = RollerVars(); roller_default(); }, ""},
      {"out", [] { out = OutVars(); out_default(); }, ""},
      {"out_q3d", [] { out_q3d = OutQ3dLink(); }, ""},
      {"wavefl", [] { wavefl = WaveFieldVars(); }, ""},
      {"cwave", [] { cwave = CwaveVars(); cwave_default(); }, ""},
      {"der", [] { der = DerVars(); der_default(); }, ""},
      {"veg", [] { veg = VegVars(); veg_default(); }, ""},
      {"q3d", [] { q3d = Q3dVars(); q3d_default(); }, ""},
      {"dredge", [] { dredge = DredgeVars(); dredge_default(); }, ""},
      {"stats", [] { stats = StatVars(); stat_default(); }, ""},
      {"diag",
       [] {
         // The log is closed while diag still holds the state it was opened with; the assignment
         // below discards that state.
         diag_log_close();
         // A Console object may be alive during a reset, as in run_in_process, and it owns these
         // two streams. Without saving them the new record would drop the capture in the middle of
         // a test.
         std::FILE* console = diag.console;
         std::FILE* input = diag.input;
         diag = DiagVars();
         diag_default();
         // Put back after diag_default, so that nothing the defaults do to these two pointers
         // lasts.
         diag.console = console;
         diag.input = input;
       },
       ""},
      {"watch", [] { watch = WatchVars(); watch_default(); }, ""},
      {"steer", [] { steer = SteerVars(); steer_default(); }, ""},
      {"steer_wg", [] { steer_wg = SteerWaveVars(); }, ""},
      {"bnd", [] { bnd = BndVars(); bnd_default(); }, ""},
      {"structs", [] { structs = StructVars(); struct_default(); }, ""},
      {"interp", [] { interp = InterpVars(); }, ""},
      {"conv", [] { conv = ConvVars(); }, ""},
      {"timevars", [] { timevars = TimeVars(); }, ""},
      {"units", [] { units = UnitVars(); }, ""},
      {"card_file", [] { card_file = CardFile(); }, ""},
      {"flow_imp", [] { flow_imp = FlowImplicitVars(); }, ""},
      {"flow_diag", [] { flow_diag = FlowDiagVars(); }, ""},
      {"proj_conv", [] { proj_conv = ProjConvVars(); }, ""},
      {"proj_pkg", [] { proj_pkg = ProjPkgVars(); }, ""},
      // The wave model's stage records: fresh instances, storage released.
      {"wave", [] { wave = WaveVars(); }, ""},
      {"wave_grid", [] { wave_grid = WaveGridVars(); }, ""},
      {"wave_spc", [] { wave_spc = WaveSpecVars(); }, ""},
      {"wave_wgrid", [] { wave_wgrid = WaveWorkGridVars(); }, ""},
      {"wave_sys", [] { wave_sys = WaveSysVars(); }, ""},
      {"wave_res", [] { wave_res = WaveResVars(); }, ""},
      // The wave output module: files closed, fresh instance.
      {"wave_out", [] { wave_out_reset(); }, ""},
      {"wave_col", [] { wave_col = WaveColVars(); }, ""},
      {"datafile", nullptr,
       "the data file library's storage types are HDF5 handles made once per process; its own tests "
       "set and release them"},
  };
  return table;
}

void reset_modules() {
  // A row with a null reset, such as datafile, is passed over silently here, whereas reset_module
  // throws for it.
  for (const ModuleReset& m : module_resets())
    if (m.reset) m.reset();
}

void reset_module(std::string_view name) {
  for (const ModuleReset& m : module_resets())
    if (m.name == name) {
      // The name matched a row that is deliberately kept, so the caller gets a different message
      // from that for an unknown name.
      if (!m.reset) throw std::invalid_argument("module '" + std::string(name) + "' is kept by the reset");
      // Defaults that write into other modules do so here too: resetting "flow" also sets the
      // relaxation factors in solv, and resetting "solv" alone leaves them without the flow
      // defaults' values.
      m.reset();
      return;
    }
  // Reached only when no row has exactly this name, so a misspelt name fails the test instead of
  // resetting nothing.
  throw std::invalid_argument("no module '" + std::string(name) + "' in the reset table");
}

}  // namespace tavtest
