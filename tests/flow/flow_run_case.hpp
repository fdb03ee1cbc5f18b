// A closed rectangular basin run in-process for the flow step tests: writes a Cartesian grid
// and a card deck into a temporary folder, runs the set-up, lets the test set the starting state
// and then steps the time loop. Every module the run touches is reset before and after.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "boundary/bnd_vars.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "coupling/cwave.hpp"
#include "coupling/roller_vars.hpp"
#include "coupling/steer.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/friction.hpp"
#include "flow/vegetation.hpp"
#include "flow/wave_fields.hpp"
#include "flow/q3d_setup.hpp"
#include "grid/grid_vars.hpp"
#include "input/interp_vars.hpp"
#include "met/met_vars.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "output/hotstart.hpp"
#include "output/stat.hpp"
#include "run/run_flow.hpp"
#include "run/run_setup.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"
#include "structures/struct_vars.hpp"
#include "support/module_reset.hpp"
#include "support/testutil.hpp"

namespace flowtest {

class BasinRun {
 public:
  // ni x nj cells of dx metres; depth(i, j) the still-water depth of column i, row j (1-based,
  // rows from the south) [m, positive down]; cards are added to the deck; files (name, text) are
  // written beside it before the set-up reads it.
  BasinRun(int ni, int nj, double dx, const std::function<double(int, int)>& depth, const std::string& cards,
           const std::vector<std::pair<std::string, std::string>>& files = {}) {
    using namespace tav;
    tavtest::reset_modules();
    diag.file = dir_.file("TAV_DIAG.txt");
    run.run_mode = kRunFlowOnly;
    run.flow_on = true;
    run.flow_path = dir_.folder();
    run.out_label = "basin";
    run.flow_card_file = dir_.folder() + "basin.tacards";
    std::string g = "GRID_TYPE REGULAR\nGRID_ANGLE 0.0\nGRID_ORIGIN_X 0.0\nGRID_ORIGIN_Y 0.0\nGRID_NUMBER_CELLS_X " +
                    std::to_string(ni) + "\nGRID_NUMBER_CELLS_Y " + std::to_string(nj) + "\nGRID_RESOLUTION_X " +
                    std::to_string(dx) + "\nGRID_RESOLUTION_Y " + std::to_string(dx) + "\nGRID_DEPTHS_BEGIN\n";
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) g += std::to_string(depth(i, j)) + "\n";
    g += "GRID_DEPTHS_END\n";
    dir_.write("basin_grid.cart", g);
    dir_.write("basin.tacards", "GRID_FILE basin_grid.cart\nWATER_PONDING ON\n" + cards + "END_PARAMETERS\n");
    for (const auto& [name, text] : files) dir_.write(name, text);
    try {
      hooks = run_setup();
    } catch (const FatalError&) {
      // The console goes with the run: keep its text for the test that looks at the message.
      failed_setup_console() = con_.text();
      throw;
    }
    diag_log_close();
  }
  // The console text of the last set-up that stopped with a fatal error.
  static std::string& failed_setup_console() {
    static std::string text;
    return text;
  }
  ~BasinRun() { tavtest::reset_modules(); }

  // Starting state: water level eta(x, y) [m] and velocity (u, v)(x, y) [m/s] in every active
  // cell; cells where the level leaves less than hdry are dry at hmin, or with dry_water, dry
  // with the water above their bed (none where the level lies below it). Both time levels.
  void set_state(const std::function<double(double, double)>& eta,
                 const std::function<double(double, double)>& u = nullptr, bool dry_water = false) {
    using namespace tav;
    FlowVars& f = flow;
    const Array1<int> iwet_setup = f.state.iwet;
    for (int i = 1; i <= grid.ncellsD; ++i) {
      const bool active = i <= grid.ncells;
      const double e = eta(grid.x(i), grid.y(i));
      const real zb = grid.state.zb(i);
      const bool wet = active && e - zb >= f.settings.hdry;
      const real dry_h = dry_water ? std::max(static_cast<real>(e - zb), 0.0f) : f.settings.hmin;
      f.state.h(i) = wet ? static_cast<real>(e - zb) : dry_h;
      f.state.eta(i) = f.state.h(i) + zb;
      f.state.p(i) = f.settings.grav * f.state.eta(i);
      if (active) f.state.iwet(i) = wet ? 1 : 0;  // ghost flags are the step's to set
      f.state.u(i) = wet && u ? static_cast<real>(u(grid.x(i), grid.y(i))) : 0.0f;
      f.state.v(i) = 0.0f;
    }
    // Each ghost cell behind a boundary string takes the state of its string cell, as a start
    // from an initial condition gives it, so the boundaries act from the first step.
    for (int n = 1; n <= bnd.nstr; ++n) {
      const BndCellStringRec& str = bnd.cellstring(n);
      for (int j = 1; j <= str.ncells; ++j) {
        const int c = str.cells(j), k = grid.cell2cell(str.faces(j), c);
        grid.state.zb(k) = grid.state.zb(c);
        f.state.h(k) = f.state.h(c);
        f.state.eta(k) = f.state.eta(c);
        f.state.p(k) = f.state.p(c);
        f.state.u(k) = f.state.u(c);
        f.state.v(k) = f.state.v(c);
      }
    }
    f.state.h1 = f.state.h;
    f.state.p1 = f.state.p;
    f.state.u1 = f.state.u;
    f.state.v1 = f.state.v;
    f.state.iwet1 = f.state.iwet;
    // The wet/dry-aware gradient stencils follow the new wet flags.
    der_update_wetdry(f.state.iwet, iwet_setup);
  }

  void step(int n = 1) {
    for (int k = 0; k < n; ++k) tav::run_flow_step(hooks);
  }

  // Water volume of the active cells [m^3].
  static double volume() {
    double s = 0;
    for (int i = 1; i <= tav::grid.ncells; ++i)
      s += static_cast<double>(tav::flow.state.h(i)) * tav::grid.areap(i);
    return s;
  }

  const tavtest::TempDir& dir() const { return dir_; }
  // What the run has written to the console so far.
  std::string console() { return con_.text(); }

  // The step hooks the set-up built; a test may stand in for one of them.
  tav::StepHooks hooks;

 private:
  tavtest::TempDir dir_;
  tavtest::Console con_;
};

}  // namespace flowtest
