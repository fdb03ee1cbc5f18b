#include "run/run_setup.hpp"

#include <algorithm>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "boundary/bnd_cards.hpp"
#include "boundary/bnd_init.hpp"
#include "boundary/bnd_print.hpp"
#include "boundary/bnd_vars.hpp"
#include "coupling/cwave.hpp"
#include "coupling/steer.hpp"
#include "coupling/wave_forcing.hpp"
#include "dredging/dredge_cards.hpp"
#include "dredging/dredge_init.hpp"
#include "dredging/dredge_print.hpp"
#include "dredging/dredge_vars.hpp"
#include "flow/bathy_update.hpp"
#include "flow/flow_cards.hpp"
#include "flow/flow_eddy_viscosity.hpp"
#include "flow/flow_explicit_flux.hpp"
#include "flow/q3d_dispersion.hpp"
#include "flow/q3d_output.hpp"
#include "flow/q3d_setup.hpp"
#include "flow/flow_implicit.hpp"
#include "flow/flow_init.hpp"
#include "flow/flow_solver_fail.hpp"
#include "flow/flow_step_diag.hpp"
#include "flow/flow_vars.hpp"
#include "flow/flow_wetdry.hpp"
#include "flow/friction.hpp"
#include "flow/vegetation.hpp"
#include "grid/grid_cards.hpp"
#include "grid/grid_connect.hpp"
#include "grid/grid_init.hpp"
#include "grid/grid_print.hpp"
#include "grid/grid_vars.hpp"
#include "input/grid_weights.hpp"
#include "input/interp_face.hpp"
#include "numerics/der_eval.hpp"
#include "numerics/der_setup.hpp"
#include "numerics/der_vars.hpp"
#include "numerics/solv.hpp"
#include "numerics/solver_settings.hpp"
#include "output/hotstart.hpp"
#include "output/out_diag.hpp"
#include "output/out_q3d_link.hpp"
#include "output/out_obs.hpp"
#include "output/out_savept.hpp"
#include "output/out_setup.hpp"
#include "output/out_summary.hpp"
#include "output/stat.hpp"
#include "coupling/roller_vars.hpp"
#include "met/met_cards.hpp"
#include "met/met_init.hpp"
#include "met/met_vars.hpp"
#include "salinity/sal_cards.hpp"
#include "salinity/sal_init.hpp"
#include "salinity/sal_step.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_cards.hpp"
#include "sediment/sed_diag.hpp"
#include "sediment/sed_init.hpp"
#include "sediment/sed_step.hpp"
#include "sediment/sed_vars.hpp"
#include "structures/struct_cards.hpp"
#include "structures/struct_init.hpp"
#include "structures/struct_vars.hpp"
#include "common/out_vars.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "run/run_card_reference.hpp"
#include "run/run_flow.hpp"
#include "run/run_report.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"

namespace tav {

namespace {

using CardReader = void (*)(CardFile&, const std::string&, bool&);
using Routine = void (*)();
// A routine called only while its module is switched on; `on` is null for unconditional calls.
struct Step {
  Routine call;
  bool (*on)();
};

// Module defaults, in the order later modules rely on (each may read what earlier ones set).
constexpr Routine kDefaults[] = {
    grid_default,  // grid
    flow_default,  // hydrodynamics
    solv_default,  // matrix solvers
    fric_default,  // friction
    bnd_default,   // boundaries
    struct_default,  // hydraulic structures
    hot_default,   // initial condition and hot start
    sed_default,   // sediment
    sal_default,   // salinity
    met_default,   // meteorology
    roller_default,  // surface roller
    out_default,   // output
    der_default,   // spatial derivatives
    diag_default,  // diagnostics
    cwave_default,  // constant waves
    veg_default,   // vegetation
    dredge_default,  // dredging
    q3d_default,   // quasi-3D profiles
    stat_default,  // simulation statistics
};

// Card readers, offered each card in this order until one accepts it.
constexpr CardReader kModuleReaders[] = {
    grid_cards,  // grid
    flow_cards,  // hydrodynamics
    // boundaries, with the run start as the cards have given it so far
    [](CardFile& c, const std::string& name, bool& found) {
      const FlowVars::Settings& fs = flow.settings;
      bnd_cards(c, name, found,
                {fs.start_year, fs.start_month, fs.start_day, fs.start_hour, fs.start_min, fs.start_sec});
    },
    // hydraulic structures, with the water properties as the cards have given them so far
    [](CardFile& c, const std::string& name, bool& found) {
      struct_cards(c, name, found, flow.settings.grav, flow.settings.viscos);
    },
    fric_cards,  // friction
    hot_cards,   // initial condition and hot start
    sed_cards,   // sediment
    sal_cards,   // salinity
    met_cards,   // meteorology
    roller_cards,  // surface roller
    out_cards,   // output
    diag_cards,  // diagnostics
    cwave_cards,  // constant waves
    q3d_cards,   // quasi-3D profiles
    veg_cards,   // vegetation
    dredge_cards,  // dredging
    der_cards,   // spatial derivatives
    stat_cards,  // simulation statistics
};

// The hooks of the hydraulic structures, as their set-up left them: the wet/dry passes of the
// set-up call them as the steps do.
StepHooks structure_hooks() {
  StepHooks h;
  const StructStepHooks s = struct_step_hooks();
  h.struct_gates = s.gates;
  h.struct_report = s.report;
  return h;
}

// Module initialisation, after the grid is read.
constexpr Step kInits[] = {
    {grid_init, nullptr},
    {[] {
       const FlowVars::Settings& fs = flow.settings;
       bnd_init({fs.grav, {fs.start_year, fs.start_month, fs.start_day, fs.start_hour, fs.start_min, fs.start_sec},
               fs.duration_hrs});
     },
     nullptr},
    {solv_init, nullptr},
    {[] { struct_init(flow.settings.grav, flow.settings.viscos); }, nullptr},
    {bathy_init, [] { return grid.settings.bathyupd; }},
    {[] { flow_init(structure_hooks()); }, nullptr},
    {grid_nbr_weights_init, nullptr},
    {[] { der_init(flow.state.iwet, flow.state.iwet1, flow.settings.skew_corr); }, nullptr},
    {fric_init, nullptr},
    {sed_friction_init, nullptr},
    {sed_init, [] { return sed.settings.on; }},
    {sal_init, [] { return sal.settings.on; }},
    {met_init, nullptr},
    {[] { out_init({steer.steer_on, roller.settings.on}); }, nullptr},
    {out_obs_init, [] { return out.settings.obsts; }},
    {savept_init, [] { return out.settings.obsflow; }},
    {stat_init, nullptr},
    {veg_init, [] { return veg.settings.on; }},
    {q3d_init, [] { return q3d.settings.on; }},
    {dredge_init, [] { return dredge.settings.on; }},
};

// Settings summaries.
constexpr Routine kPrints[] = {
    run_print,
    diag_print,
    grid_print,
    flow_print,
    struct_print,  // hydraulic structures
    fric_print,
    met_print,  // meteorology
    bnd_print,  // boundaries; also the Boundary ID file (after out_init has named the output)
    sed_print,  // sediment (also when off)
    sal_print,  // salinity
    out_print,
    stat_print,
};

// The first word of a card line, cut to the 37 characters of a card name; false at the end of
// the file.
bool next_card(CardFile& cards, std::string& card) {
  for (;;) {
    if (cards.at_end()) return false;
    card.clear();
    ListReader rd(cards);
    rd.text(card, 37);
    if (rd.status() == kReadEnd) return false;
    if (!card.empty()) return true;
  }
}

// Value of the first TAV_VERSION card, 0 when there is none.
void read_version_card() {
  run.card_version = 0;
  CardFile cards;
  if (!cards.open(run.flow_card_file)) return;
  std::string card;
  while (next_card(cards, card)) {
    if (card != "TAV_VERSION") continue;
    cards.backspace();
    std::string line, name;
    cards.read_line(line);
    ListReader rd(line);
    rd(name, 37)(run.card_version);
    if (!rd.ok())
      diag_print_error("Invalid Card Specification: ", line, "  Card value is not a number",
                       card_line_ref(cards));
    return;
  }
}

// A starting state with no wet cell (a bed above the initial level everywhere, a grid of one
// row) computes nothing until a boundary floods it; the user is told rather than left to wonder.
void warn_all_dry() {
  for (int i = 1; i <= grid.ncells; ++i)
    if (flow.state.iwet(i) == 1) return;
  diag_print_warning("Every active cell is dry at the start of the run",
                     "  Grid file: " + grid_file_name(),
                     "  Active cells: " + free_int(grid.ncells) + "  Wet cells: 0",
                     "  Drying depth: " + free_real(flow.settings.hdry) + " m");
}

// Initial wet and dry state and the water-surface elevation of the starting state. The gradient
// stencils were built on the flags iwet_built of the set-up (a still level at 0 m); every cell
// whose flag the initial condition or this update changed is rebuilt.
void initial_wet_dry(const Array1<int>& iwet_built) {
  flow_wetdry_start(structure_hooks());
  warn_all_dry();
  der_update_wetdry(flow.state.iwet, iwet_built);
  flow.state.iwet1 = flow.state.iwet;
  for (int i = 1; i <= flow.state.eta.size(); ++i)
    flow.state.eta(i) = flow.state.iwet(i) == 1 ? flow.state.p(i) * flow.settings.gravinv : -999.0f;
  if (flow.settings.volbal) {
    flow.work.aux4 = flow.state.h;
    for (real& d : flow.work.aux4) d = std::max(d, flow.settings.hmin);
  }
}

// Points the velocity output at the quasi-3D switches and fields.
void link_q3d_output() {
  const Q3dVars::Settings& s = q3d.settings;
  const Q3dVars::Work& w = q3d.work;
  out_q3d.on = true;
  out_q3d.layers_on = s.layers_on;
  out_q3d.wave_cur_dev = s.wave_cur_dev;
  out_q3d.nlay = s.nlay;
  out_q3d.f3dxx = w.f3dxx;
  out_q3d.f3dxy = w.f3dxy;
  out_q3d.f3dyy = w.f3dyy;
  out_q3d.f3du = w.f3du;
  out_q3d.f3dv = w.f3dv;
  out_q3d.udsx = w.udsx;
  out_q3d.udsy = w.udsy;
  out_q3d.ulay = w.ulay;
  out_q3d.vlay = w.vlay;
  out_q3d.layer_velocity = [] { q3d_layer_velocity(); };
}

// The most time steps one run may take. A year at a one-second step is about 3e7 steps; beyond
// 1e8 a run outlasts any reasonable wait on a small grid, and is far more likely a time step or
// duration given in the wrong unit than a run someone means to wait for.
constexpr double kMaxRunSteps = 1e8;

// Stops a run whose duration and time step ask for more steps than kMaxRunSteps (a duration of
// 1e30 hours, a step of 1e-5 s), naming both cards.
void check_step_count() {
  const double steps = (static_cast<double>(run.stimet) - run.timesec8) / run.dtime8;
  if (steps <= kMaxRunSteps) return;
  diag_print_error("The run would take " + trim(fmt_es(steps, 12, 3)) + " time steps",
                   "  DURATION_RUN:    " + free_real(run.stimet / 3600.0f) + " hrs",
                   "  HYDRO_TIMESTEP:  " + free_real(run.dtime) + " sec",
                   "  A run may take at most " + trim(fmt_es(kMaxRunSteps, 10, 1)) +
                       " steps: check the two cards and their units");
}

// Printable form of a card name for a message: bytes outside printable ASCII as \xNN.
std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A card file in which no card was recognised (an empty file, a file that is not a card file)
// would otherwise run on every default and stop at a grid file it never named.
void check_cards_read(const CardsRead& got) {
  if (got.known > 0) return;
  if (got.unknown == 0)
    diag_print_error("The card file holds no cards: " + run.flow_card_file,
                     "  A card file has one card per line: a card name and its values",
                     "  (GRID_FILE, HYDRO_TIMESTEP, DURATION_RUN, ...)");
  diag_print_error("No card of the card file was recognised: " + run.flow_card_file,
                   "  Its first card could not be read: " + printable(got.first_unknown),
                   "  Is it a TAV card file (text, one card per line, such as GRID_FILE name)?");
}

// The calls the time loop and the hydrodynamic step make into the modules that run, as the
// set-up leaves them.
StepHooks step_hooks() {
  StepHooks h = structure_hooks();
  const MetStepHooks met_hooks = met_step_hooks();
  h.met_update = met_hooks.update;
  h.met_wind_stress = met_hooks.wind_stress;
  const WaveStepHooks wave_hooks = wave_forcing_hooks();
  h.waves = wave_hooks.waves;
  h.wave_props = wave_hooks.props;
  h.wave_break_prob = wave_hooks.break_prob;
  h.diag_write = out_diag_write;
  h.restore_levels = run_restore_levels;
  if (sed.settings.on) {
    h.sed_save_levels = sed_save_levels;
    h.sediment = sed_step;
  }
  if (sal.settings.on) h.salinity = sal_step;
  if (dredge.settings.on) h.dredging = run_dredge_step;
  return h;
}

}  // namespace

const CardNames& run_card_names() {
  // The names and aliases of the card reference; a reference name with lower-case letters stands
  // for a family of cards (Dpp_DATASET), whose cards its module lists.
  static const std::vector<std::string> owned = [] {
    std::vector<std::string> o;
    for (const CardModuleDoc& m : run_card_modules())
      for (const CardDoc& d : m.cards)
        for (const std::string& n : d.names)
          if (std::none_of(n.begin(), n.end(), [](char c) { return c >= 'a' && c <= 'z'; })) o.push_back(n);
    for (std::string& n : sed_percentile_cards()) o.push_back(std::move(n));
    return o;
  }();
  static const CardNames all = [] {
    CardNames a(owned.begin(), owned.end());
    // The card loop reads at most 37 characters of a card name: a longer name can never be
    // matched, and is not offered.
    std::erase_if(a, [](std::string_view n) { return n.size() > 37; });
    return a;
  }();
  return all;
}

bool run_card_skipped(const std::string& card) { return card == "TAV_VERSION" || steer_is_card(card); }

CardsRead run_read_cards(CardFile& cards) {
  CardsRead got;
  std::string card;
  // The whole file is read, however long, so that no card after a fixed line count is lost.
  while (next_card(cards, card)) {
    if (card == "END_PARAMETERS") break;
    if (card[0] == '!' || card[0] == '#') continue;
    if (run_card_skipped(card)) {
      ++got.known;
      continue;
    }
    bool found = false;
    for (CardReader reader : kModuleReaders) {
      found = false;
      reader(cards, card, found);
      if (found) break;
    }
    if (found) {
      ++got.known;
    } else {
      if (got.unknown++ == 0) got.first_unknown = card;
      const std::string near = card_suggest(card, run_card_names());
      if (near.empty()) diag_print_message(" " + card + " not found");
      else diag_print_message(" " + card + " not found", " did you mean " + near + "?");
    }
  }
  return got;
}

StepHooks run_setup() {
  read_version_card();

  console_free("Setting Module Defaults");
  for (Routine r : kDefaults) r();

  std::string folder, base, ext;
  fileparts(run.flow_card_file, folder, base, ext);
  console_free("Reading TAV-Flow Card File: " + base + "." + ext);
  if (!card_file.open(run.flow_card_file))
    diag_print_error("Could not open the card file: ", run.flow_card_file);
  check_cards_read(run_read_cards(card_file));
  card_file.close();
  // Constant waves act on the flow from the start: the output and statistics set-up, which run
  // before the wave forcing is set up, count them as waves.
  if (cwave.settings.on) run.run_mode = kRunFlowConstantWaves;

  // An old hot-start file stays until this run's first one is complete and renamed over it, so a
  // run stopped before its first hot-start time still leaves a file to restart from.

  console_free("Reading Grid");
  grid_read();

  console_free("Initializing Modules");
  for (const Step& s : kInits)
    if (!s.on || s.on()) s.call();
  // Rain and evaporation of the meteorological forcing act through the implicit step's volume
  // update.
  flow_imp.settings.rain_evap_on = met.settings.rain_evap_on;
  flow_imp.settings.precip_rate = met.settings.precip_rate;
  flow_imp.settings.evap_rate = met.settings.evap_rate;
  // A failed solve reports the flow, sediment and wave state of its cell.
  if (sed.settings.on) solv.fail_report = [](int i, int ieq) { flow_solver_fail(i, ieq, sed_fail_block); };
  else solv.fail_report = [](int i, int ieq) { flow_solver_fail(i, ieq); };

  for (Routine r : kPrints) r();
  if (veg.settings.on) veg_print();
  if (q3d.settings.on) q3d_print();
  if (dredge.settings.on) dredge_print();
  cwave_print();
  roller_print();
  hot_print();

  // Starting state from the initial-condition or hot-start file, then the wave forcing of that
  // state before the hot start continues the clock.
  const Array1<int> iwet_built = flow.state.iwet;
  if (!hot.settings.cold_start) hot_ic_read();
  wave_forcing_init();
  if (!hot.settings.cold_start) hot_init();

  initial_wet_dry(iwet_built);
  if (sal.settings.on && hot.settings.cold_start) sal_start();

  // Initial derived fields: bed slopes from the bed elevation (no limiter) and the bed
  // elevation at the faces. The slopes go with it, so that on skewed joint and polygonal faces
  // the skewness correction carries the bed to the face midpoint.
  der_grad_eval(der_all_wet(), 0, grid.state.zb, grid.state.dzbx, grid.state.dzby);
  // Only bed and pressure changes read the all-wet stencils again; they build them anew then.
  // The storage they and the grid reading held goes back to the system, rather than stay with
  // the allocator as free space that the time steps never ask for; so does the memory of the
  // stencil update's scratch, which the set-up filled over every cell.
  der_release_all_wet();
  der_update_renew();
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  interp_cell2face(grid.state.zb, kInterpLinear, flow.state.iwet, flow.settings.skew_corr, grid.state.zbk, &grid.state.dzbx, &grid.state.dzby);

  // The implicit scheme starts from gradients, face pressures, face depths and face fluxes
  // consistent with the starting state, as the end of a step leaves them.
  if (flow.settings.solution_scheme == kSchemeImplicit) {
    flow_implicit_init();
    flow_init_fields();
  }
  // Face fluxes follow the starting velocities unless a hot-start file gave every one of them.
  if (hot.settings.cold_start || !hot.work.hot_flux_read) flow_flux_init();

  // Bed friction of the starting state (with the initial roughness length of the dynamic
  // roughness), then the eddy viscosity that follows from it. Flux boundaries and sediment read
  // Manning's n every step; without them the steps may leave it to the output that writes it.
  fric.settings.manning_each_step = bnd.nflux > 0 || sed.settings.on;
  // Only the transport steps read the copy of the face viscosity.
  flow.settings.difk_copy = sed.settings.on || sal.settings.on;
  // After a step its velocity gradients are read only by the flow statistics and the failure
  // reports of the transport steps.
  flow.settings.vel_grad_kept =
      sed.settings.on || sal.settings.on || stats.settings.global.on || stats.settings.flow.on;
  // Where they are not kept, the first-order explicit step's gradient walk forms the strain rate
  // of the shear models in their place.
  const bool first_order = flow.settings.solution_scheme == kSchemeExplicit && flow.settings.explicit_order == 1;
  if (first_order && !flow.settings.vel_grad_kept && eddy_reads_strain(flow.settings.turb_model))
    flow.work.shear.resize(grid.ncellsD);
  else
    flow.work.shear.clear();
  // The explicit step forms only the face depths that this run reads; its face loops take a
  // run's neighbour weight once where the grid gives the run one.
  flow_face_depth_plan(sed.settings.on || sal.settings.on);
  flow_face_run_weights();
  fric_coef();
  flow_eddy_viscosity();
  if (q3d.settings.on) {
    q3d_dispersion();
    link_q3d_output();
  }
  // A continued sediment run writes its first record from the state it continues from: the
  // fields its last step derived, derived again from that state with the friction above.
  if (!hot.settings.cold_start && sed.settings.on) sed_continue_fields();

  // The time step against the stable step of the starting state (explicit and semi-implicit).
  flow_check_timestep();
  flow_check_level_limit();
  check_step_count();
  return step_hooks();
}

}  // namespace tav
