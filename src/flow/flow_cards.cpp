#include "flow/flow_cards.hpp"

#include <array>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "base/fixfmt.hpp"
#include "flow/flow_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/card_table.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"

namespace tav {

namespace {

using S = FlowVars::Settings;

// A card whose value is a plain setting: a number (with or without a unit) or an ON/OFF switch,
// stored in one member, with its default and the range of values that make sense. A value out
// of the range stops the run, except on the few cards that bring it into the range (`clamp`).
// Adding such a card is one row here; flow_default applies the defaults from the same rows.
struct PlainCard {
  std::array<std::string_view, 6> names;  // card name and its aliases
  real S::*r = nullptr;                   // the member set, by kind: real,
  int S::*i = nullptr;                    // integer
  bool S::*b = nullptr;                   // or switch
  real dflt = 0;                          // default (a switch: 0 OFF, 1 ON)
  std::string_view unit;                  // default unit of the card value; empty: a plain number
  std::string_view internal;              // unit the setting is held in
  CardRange range;                        // values that make sense
  bool clamp = false;                     // a value outside is raised or lowered into the range
  real refuse_above = 0;                  // on a clamped card: a value above it stops the run (0: none)
};

// Ranges of physical values.
constexpr CardRange kPositive = kCardPositive;
constexpr CardRange kNonNegative = kCardNonNegative;

constexpr PlainCard with_unit(std::array<std::string_view, 6> names, real S::*m, real dflt, std::string_view unit,
                              CardRange range = {}) {
  return {names, m, nullptr, nullptr, dflt, unit, unit, range};
}
constexpr PlainCard number(std::array<std::string_view, 6> names, real S::*m, real dflt, CardRange range = {}) {
  return {names, m, nullptr, nullptr, dflt, {}, {}, range};
}
constexpr PlainCard clamped_number(std::array<std::string_view, 6> names, real S::*m, real dflt, CardRange range) {
  return {names, m, nullptr, nullptr, dflt, {}, {}, range, true};
}
constexpr PlainCard clamped_count(std::array<std::string_view, 6> names, int S::*m, int dflt, CardRange range = {},
                                  real refuse_above = 0) {
  return {names, nullptr, m, nullptr, static_cast<real>(dflt), {}, {}, range, true, refuse_above};
}
constexpr PlainCard on_off_card(std::array<std::string_view, 6> names, bool S::*m, bool dflt) {
  return {names, nullptr, nullptr, m, dflt ? 1.0f : 0.0f};
}

const PlainCard kPlainCards[] = {
    // Water properties, wetting and drying. Water between freezing and boiling.
    number({"GRAVITY", "GRAVITATIONAL_CONSTANT"}, &S::grav, 9.81f, kPositive),
    with_unit({"WATER_TEMPERATURE"}, &S::tempw, 15.0f, "C", CardRange{0.0f, 100.0f}),
    with_unit({"MIN_DEPTH", "MINIMUM_DEPTH", "MINIMUM_WATER_DEPTH"}, &S::hmin, 0.05f, "m", kNonNegative),
    with_unit({"DRYING_DEPTH"}, &S::hdry, 0.05f, "m", kNonNegative),
    with_unit({"DRYING_DEPTH_ONE_CELL", "ONE_CELL_DRYING_DEPTH"}, &S::hdry_one_cell, 0.25f, "m", kNonNegative),
    with_unit({"DRYING_DEPTH_TWO_CELL", "TWO_CELL_DRYING_DEPTH"}, &S::hdry_two_cell, 0.1f, "m", kNonNegative),
    on_off_card({"WATER_PONDING"}, &S::ponding, false),
    on_off_card({"ONE_CELL_WIDE_CHANNELS", "ONE-CELL-WIDE_CHANNELS", "NARROW_CHANNELS"}, &S::narrow, false),
    // Time stepping.
    on_off_card({"VARIABLE_TIMESTEP", "ADAPTATIVE_TIMESTEP"}, &S::var_dt, true),
    // Negative counts become 0; a count beyond any iteration limit is refused.
    clamped_count({"SPIN_UP_ITERATIONS", "SPINUP_ITERATIONS"}, &S::spinup, 0, CardRange{0.0f}, kCardIterations.hi),
    // Schemes. The weighting default -1 means not given (the temporal scheme then decides).
    clamped_number({"IMPLICIT_WEIGHTING_FACTOR"}, &S::theta, -1.0f, CardRange{0.0f, 1.0f}),
    on_off_card({"PREDICTOR_CORRECTOR_SCHEME", "PREDICTOR_CORRECTOR"}, &S::pred_corr, false),
    clamped_count({"EXPLICIT_ORDER", "EXPLICIT_SOLUTION_ORDER"}, &S::explicit_order, 1, CardRange{1.0f, 2.0f}),
    on_off_card({"SKEWNESS_CORRECTION"}, &S::skew_corr, true),
    on_off_card({"VOLUME_CONSERVATION_CORRECTION", "VOLUME_CORRECTION", "WATER_VOLUME_CORRECTION"}, &S::volcorr, false),
    on_off_card({"WATER_BALANCE", "WATER_VOLUME_BALANCE"}, &S::volbal, false),
    clamped_count({"MAKE_FLOW_1D"}, &S::flow_1d, 0),
    // Turbulence and wave mass flux: viscosities and their coefficients are not negative.
    number({"EDDY_VISCOSITY_CONSTANT"}, &S::visc_const, 1e-6f, kNonNegative),
    number({"EDDY_VISCOSITY_BOTTOM"}, &S::visc_bot, 0.0667f, kNonNegative),
    number({"EDDY_VISCOSITY_HORIZONTAL", "EDDY_VISCOSITY_HORIZ"}, &S::visc_hor, 0.2f, kNonNegative),
    number({"EDDY_VISCOSITY_WAVE"}, &S::visc_wave, 0.5f, kNonNegative),
    number({"EDDY_VISCOSITY_BREAKING", "VISCOSITY_COEF_WAVE_BREAKING"}, &S::visc_brk, 0.1f, kNonNegative),
    number({"EDDY_VISCOSITY_MAX_LIMIT", "EDDY_VISCOSITY_MAX", "EDDY_VISCOSITY_MAXIMUM"}, &S::visc_max, 20.0f,
           kNonNegative),
    on_off_card({"EDDY_VISCOSITY_CROSS_DIFFUSION", "CROSS_DIFFUSION"}, &S::vis_crossdiff, false),
    on_off_card({"WAVE_FLUX", "WAVE_MASS_FLUX", "STOKES_VELOCITY", "STOKES_VELOCITIES", "WAVE_VOLUME_FLUX",
                 "WAVE_TRANSPORT_VELOCITY"},
                &S::wave_mass_flux, false),
    on_off_card({"ROLLER_MASS_FLUX", "ROLLER_VOLUME_FLUX", "ROLLER_FLUX_VELOCITY"}, &S::roller_mass_flux, false),
    // Relaxation and residual limits of the implicit scheme.
    number({"PRESSURE_RELAXATION", "PRESSURE_RELAX", "PRES_RELAX"}, &S::p_relax, 1.0f),
    number({"PRESSURE_CORRECTION_FACTOR", "PRES_CORR_FAC", "PRES_COR_FAC"}, &S::pres_corr_fac, 0.2f),
    number({"PRESSURE_MAX_RESIDUAL", "PRES_MAX_RES"}, &S::p_res_max, 0.001f),
    number({"PRESSURE_TARGET_RESIDUAL", "PRES_TARGET_RES"}, &S::p_tol, 1e-4f),
    number({"PRESSURE_MIN_RESIDUAL", "PRES_MIN_RES"}, &S::p_res_min, 1e-8f),
    number({"VELOCITY_MAX_RESIDUAL", "VEL_MAX_RES"}, &S::v_res_max, 0.01f),
    number({"VELOCITY_TARGET_RESIDUAL", "VEL_TARGET_RES"}, &S::v_tol, 0.001f),
    number({"VELOCITY_MIN_RESIDUAL", "VEL_MIN_RES"}, &S::v_res_min, 1e-7f),
};

// Cards whose reading does more than store one value.
enum class Card {
  WaterDensity,
  WaterViscosity,
  Coriolis,
  Timestep,
  StartDateTime,
  StartJdate,
  StartJdateHour,
  DurationRun,
  DurationRamp,
  SolutionScheme,
  TemporalScheme,
  RiemannSolver,
  AdvectionScheme,
  UseAdvection,
  Mode2d,
  NumThreads,
  ParamsFile,
  TurbulenceModel,
  UseMixing,
  MatrixSolver,
  HydroMaxIter,
  PressureIter,
  VelocityIter,
  VelocityRelax,
  SorConstant,
  VelocityMax,
  WseMax,
};

struct SpecialCard {
  std::string_view name;
  Card card;
};

constexpr SpecialCard kSpecialCards[] = {
    {"WATER_DENSITY", Card::WaterDensity},
    {"WATER_VISCOSITY_KINEMATIC", Card::WaterViscosity},
    {"WATER_KINMATIC_VISCOSITY", Card::WaterViscosity},
    {"CORIOLIS_APPROXIMATION", Card::Coriolis},
    {"CORIOLIS_PLANE", Card::Coriolis},
    {"HYDRO_TIMESTEP", Card::Timestep},
    {"STARTING_DATE_TIME", Card::StartDateTime},
    {"STARTING_JDATE", Card::StartJdate},
    {"STARTING_JDATE_HOUR", Card::StartJdateHour},
    {"DURATION_RUN", Card::DurationRun},
    {"SIMULATION_DURATION", Card::DurationRun},
    {"DURATION_RAMP", Card::DurationRamp},
    {"RAMP_DURATION", Card::DurationRamp},
    {"SOLUTION_SCHEME", Card::SolutionScheme},
    {"TEMPORAL_SCHEME", Card::TemporalScheme},
    {"IMPLICIT_SCHEME", Card::TemporalScheme},
    {"RIEMANN_SOLVER", Card::RiemannSolver},
    {"ADVECTION_SCHEME", Card::AdvectionScheme},
    {"USE_ADVECTION_TERMS", Card::UseAdvection},
    {"2D_MODE", Card::Mode2d},
    {"NUM_THREADS", Card::NumThreads},
    {"OPENMP_THREADS", Card::NumThreads},
    {"PARAMS_FILE", Card::ParamsFile},
    {"TURBULENCE_MODEL", Card::TurbulenceModel},
    {"USE_MIXING_TERMS", Card::UseMixing},
    {"MATRIX_SOLVER", Card::MatrixSolver},
    {"SOLVER_TYPE", Card::MatrixSolver},
    {"HYDRO_MAX_ITERATIONS", Card::HydroMaxIter},
    {"HYDRO_MAX_ITER", Card::HydroMaxIter},
    {"SOLVER_MAX_ITER", Card::HydroMaxIter},
    {"PRESSURE_ITERATIONS", Card::PressureIter},
    {"PRESSURE_ITER", Card::PressureIter},
    {"PRES_ITER", Card::PressureIter},
    {"PRESS_ITER", Card::PressureIter},
    {"VELOCITY_ITERATIONS", Card::VelocityIter},
    {"VELOCITY_ITER", Card::VelocityIter},
    {"VEL_ITER", Card::VelocityIter},
    {"VELOCITY_RELAXATION", Card::VelocityRelax},
    {"VELOCITY_RELAX", Card::VelocityRelax},
    {"VEL_RELAX", Card::VelocityRelax},
    {"SUCCESSIVE_OVER_RELAXATION_CONSTANT", Card::SorConstant},
    {"SOR_CONSTANT", Card::SorConstant},
    {"VELOCITY_MAX", Card::VelocityMax},
    {"VELOCITY_MAXIMUM", Card::VelocityMax},
    {"WSE_MAX", Card::WseMax},
    {"WATER_SURFACE_ELEVATION_MAXIMUM", Card::WseMax},
    {"WATER_LEVEL_MAX", Card::WseMax},
    {"WATER_LEVEL_MAXIMUM", Card::WseMax},
};

// Every card name of the module: a plain card by its row, or a special card.
const CardLookup<PlainCard, Card>& card_table() {
  static const auto table = card_lookup(kPlainCards, kSpecialCards);
  return table;
}

// A plain number after the card name. A missing or unreadable number stops the run.
template <class T>
void read_number(CardFile& cards, T& value) {
  const std::string line = rtrim(card_reread_line(cards));
  std::string name, item;
  T v{};
  ListReader rd(line);
  rd(name, 37)(v);
  if (rd.status() == kReadEnd) diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value");
  if (rd.status() != kReadOk) {
    ListReader again(line);
    again(name, 37)(item);
    diag_print_error("Invalid Card Specification: ", line,
                     (rd.out_of_range() ? "  Card value is out of range: " : "  Card value is not a number: ") + item,
                     card_line_ref(cards));
  }
  value = v;
}

// The first word after the card name (up to 37 characters); empty when there is none.
std::string read_word(CardFile& cards, std::size_t maxlen = 37) {
  const std::string line = card_reread_line(cards);
  std::string name, word;
  ListReader rd(line);
  rd(name, 37)(word, maxlen);
  return word;
}

// A word that names none of a card's choices leaves the setting as it was; the user is told,
// so that a misspelt scheme does not run silently with another one.
void unknown_word_warning(const CardFile& cards, const std::string& card, const std::string& word) {
  diag_print_warning("Invalid value for card: ", card, "  Value not recognised: " + word, card_line_ref(cards),
                     "  The setting keeps its previous value");
}

real read_real_units(CardFile& cards, std::string_view default_unit, std::string_view internal_unit) {
  real v = 0.0f;
  int status = 0;
  card_read_real(cards, default_unit, internal_unit, v, status);
  return v;
}

void on_off(CardFile& cards, bool& flag) {
  int status = 0;
  card_read_on_off(cards, flag, status);
}

// Day number, hours and hours since the start of the year of the start date and time.
void start_time_values() {
  FlowVars& f = flow;
  time_cal2julian(f.settings.start_year, f.settings.start_month, f.settings.start_day, f.settings.start_hour, f.settings.start_min, f.settings.start_sec, f.settings.start_jday);
  f.settings.start_jhrs = 24.0f * f.settings.start_jday;
  f.settings.start_toff = f.settings.start_jhrs - 24.0f * static_cast<real>(time_julian_day(f.settings.start_year, 1, 1));
}

void advection_off_warning() {
  diag_print_warning("Turning off advection", "  Only recomended for testing or idealized cases");
}

bool begins_off(const std::string& word) { return word.compare(0, 3, "OFF") == 0; }

// Reads a plain card's value from its line and stores it; a value out of the card's range stops
// the run or, on a clamped card, is brought into the range.
void read_plain(CardFile& cards, const PlainCard& c, const std::string& card) {
  S& st = flow.settings;
  if (c.b) {
    on_off(cards, st.*c.b);
    return;
  }
  if (c.i) {
    int v = 0;
    read_number(cards, v);
    if (c.refuse_above > 0) card_check_range(cards, card, static_cast<real>(v), CardRange{CardRange{}.lo, c.refuse_above});
    if (v < static_cast<double>(c.range.lo)) v = static_cast<int>(c.range.lo);
    if (v > static_cast<double>(c.range.hi)) v = static_cast<int>(c.range.hi);
    st.*c.i = v;
    return;
  }
  real v = 0;
  if (c.unit.empty()) read_number(cards, v);
  else v = read_real_units(cards, c.unit, c.internal);
  if (c.clamp) v = std::clamp(v, c.range.lo, c.range.hi);
  else card_check_range(cards, card, v, c.range, c.internal);
  st.*c.r = v;
}

}  // namespace

void flow_card_defaults() {
  S& st = flow.settings;
  for (const PlainCard& c : kPlainCards) {
    if (c.r) st.*c.r = c.dflt;
    else if (c.i) st.*c.i = static_cast<int>(c.dflt);
    else st.*c.b = c.dflt != 0.0f;
  }
}

void flow_card_word_warning(const CardFile& cards, const std::string& card, const std::string& word) {
  unknown_word_warning(cards, card, word);
}

int flow_advection_index(const std::string& name) {
  for (int i = 0; i < kNumAdvectionSchemes; ++i)
    if (name == flow_advection_names[i]) return i;
  return -1;
}

bool flow_jdate_decode(const std::string& word, int& year, int& month, int& day) {
  if (word.size() != 5) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  long long yy = 0, yday = 0;
  parse_int(word.substr(0, 2), yy);
  parse_int(word.substr(2, 3), yday);
  // Two-digit years pivot at 50: 00-49 this century, 50-99 the last.
  const int y = static_cast<int>(yy < 50 ? 2000 + yy : 1900 + yy);
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (yday < 1 || yday > (leap ? 366 : 365)) return false;
  year = y;
  time_yearday2cal(year, static_cast<int>(yday), month, day);
  return true;
}

void flow_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name);
  const auto& table = card_table();
  const auto it = table.find(card);
  if (it == table.end()) {
    found = false;
    return;
  }
  if (it->second.plain) {
    read_plain(cards, *it->second.plain, card);
    return;
  }
  FlowVars& f = flow;

  switch (it->second.special) {
    // --- Water properties, wetting and drying ---
    case Card::WaterDensity:
      f.settings.rhow = read_real_units(cards, "kg/m^3", "kg/m^3");
      card_check_range(cards, card, f.settings.rhow, kPositive, "kg/m^3");
      f.settings.rhow_method = kPropGiven;
      break;
    case Card::WaterViscosity:
      read_number(cards, f.settings.viscos);
      card_check_range(cards, card, f.settings.viscos, kNonNegative, "m^2/s");
      f.settings.viscos_method = kPropGiven;
      break;
    case Card::Coriolis: {
      std::string w = read_word(cards);
      lowercase(w);
      f.settings.coriolis_mode = (!w.empty() && w[0] == 'b') ? kCoriolisBetaPlane : kCoriolisFPlane;
      break;
    }

    // --- Time ---
    case Card::Timestep: {
      const real dt = read_real_units(cards, "sec", "sec");
      // From a microsecond up to a day: a longer step would pass over the tides it is to resolve.
      card_check_range(cards, card, dt, CardRange{1e-6f, 86400.0f}, "sec", "Invalid time step: ");
      run.dtime = dt;
      run.dtime8 = dt;
      run.dtime_card = dt;
      run.dtime_old = dt;
      break;
    }
    case Card::StartDateTime:
      card_read_date(cards, f.settings.start_year, f.settings.start_month, f.settings.start_day, f.settings.start_hour, f.settings.start_min, f.settings.start_sec);
      start_time_values();
      break;
    case Card::StartJdate: {
      const std::string w = read_word(cards);
      if (!flow_jdate_decode(w, f.settings.start_year, f.settings.start_month, f.settings.start_day))
        diag_print_error("Invalid Card Specification: ", rtrim(card_reread_line(cards)),
                         "  Start date must be YYDDD, a two-digit year and a day of that year: " + w, card_line_ref(cards));
      break;
    }
    case Card::StartJdateHour:
      read_number(cards, f.settings.start_hour);
      f.settings.start_min = 0;
      f.settings.start_sec = 0;
      start_time_values();
      break;
    case Card::DurationRun:
      f.settings.duration_hrs = read_real_units(cards, "hrs", "hrs");
      card_check_range(cards, card, f.settings.duration_hrs, kNonNegative, "hrs");
      run.stimet = 3600.0f * f.settings.duration_hrs;
      break;
    case Card::DurationRamp:
      run.rampdur = read_real_units(cards, "days", "hrs");
      card_check_range(cards, card, run.rampdur, kNonNegative, "hrs");
      break;

    // --- Schemes ---
    case Card::SolutionScheme: {
      const std::string word = read_word(cards);
      const std::string w = word.substr(0, 3);
      if (w == "EXP")
        f.settings.solution_scheme = kSchemeExplicit;
      else if (w == "IMP")
        f.settings.solution_scheme = kSchemeImplicit;
      else if (w == "SEM")
        f.settings.solution_scheme = kSchemeSemiImplicit;
      else
        unknown_word_warning(cards, card_name, word);
      break;
    }
    case Card::TemporalScheme:
      f.settings.theta = read_word(cards) == "THREE-LEVEL" ? 1.0f : 0.0f;
      break;
    case Card::RiemannSolver: {
      const std::string w = read_word(cards);
      bool known = false;
      for (int i = 1; i <= 3; ++i)
        if (w == flow_riemann_names[i]) {
          f.settings.riemann_solver = i;
          known = true;
        }
      if (!known) unknown_word_warning(cards, card_name, w);
      break;
    }
    case Card::AdvectionScheme: {
      const std::string w = read_word(cards);
      const int i = flow_advection_index(w);
      if (i >= 0) f.settings.conv_scheme = i;
      else unknown_word_warning(cards, card_name, w);
      if (f.settings.conv_scheme == 0) advection_off_warning();
      break;
    }
    case Card::UseAdvection:
      if (begins_off(read_word(cards))) {
        f.settings.conv_scheme = 0;
        advection_off_warning();
      }
      break;
    case Card::Mode2d:
      break;
    case Card::NumThreads: {
      // The model runs on one thread whatever is asked for.
      int n = 1;
      read_number(cards, n);
      f.settings.num_threads = 1;
      f.settings.nthreads_used = 1;
      break;
    }
    case Card::ParamsFile: {
      std::string name = read_word(cards, 200);
      if (name.empty())
        diag_print_error("Could not read file name of card: ", rtrim(card_reread_line(cards)), card_line_ref(cards));
      run.flow_name = file_find(run.flow_path, name);
      break;
    }

    // --- Turbulence ---
    case Card::TurbulenceModel: {
      const std::string w = read_word(cards);
      if (w == "CONSTANT")
        f.settings.turb_model = kTurbConstant;
      else if (w == "FALCONER")
        f.settings.turb_model = kTurbFalconer;
      else if (w == "PARABOLIC")
        f.settings.turb_model = kTurbParabolic;
      else if (w == "SUBGRID-WU" || w == "SUBGRID_WU")
        f.settings.turb_model = kTurbSubgridWu;
      else if (w == "MIXING-LENGTH" || w == "MIXING_LENGTH" || w == "MIXING")
        f.settings.turb_model = kTurbMixingLength;
      else if (w == "SUBGRID" || w == "SUBGRID-V2")
        f.settings.turb_model = kTurbSubgrid;
      else {
        diag_print_warning("Invalid turbulence model", "  Check TAV-Flow Card File", "  Using Subgrid model");
        f.settings.turb_model = kTurbSubgrid;
      }
      break;
    }
    case Card::UseMixing:
      if (begins_off(read_word(cards))) {
        f.settings.turb_model = kTurbConstant;
        f.settings.visc_const = 0.0f;
        diag_print_warning("Turning off diffusion", "  Only recomended for testing or idealized cases");
      }
      break;

    // --- Solver iterations, residuals and limits ---
    case Card::MatrixSolver: {
      const std::string w = read_word(cards);
      const int t = solv_type_from_name(w);
      if (t < 0) {
        unknown_word_warning(cards, card_name, w);
        break;
      }
      if (!solv_type_solves(t)) {
        // The name is known but no solver stands behind it: a run with it would never solve
        // its equations.
        diag_print_warning("Matrix solver " + w + " is not available", card_line_ref(cards),
                           "  Using the default solver GMRES");
        solv.type = kSolvGmres;
      } else {
        solv.type = t;
      }
      break;
    }
    case Card::HydroMaxIter:
      read_number(cards, f.settings.maxit);
      // A count of outer iterations cannot be negative (0 runs no iteration).
      if (f.settings.maxit < 0)
        diag_print_error("Invalid outer iteration count: " + std::to_string(f.settings.maxit), card_line_ref(cards),
                         "  " + card_name + " must be 0 or more");
      card_check_range(cards, card, static_cast<real>(f.settings.maxit), kCardIterations);
      f.settings.maxit0 = f.settings.maxit;
      break;
    case Card::PressureIter:
      read_number(cards, solv.maxit(1));
      card_check_range(cards, card, static_cast<real>(solv.maxit(1)), kCardIterations);
      solv.maxit0(1) = solv.maxit(1);
      break;
    case Card::VelocityIter:
      read_number(cards, solv.maxit(2));
      card_check_range(cards, card, static_cast<real>(solv.maxit(2)), kCardIterations);
      solv.maxit(3) = solv.maxit(2);
      solv.maxit0(2) = solv.maxit0(3) = solv.maxit(2);
      break;
    case Card::VelocityRelax:
      read_number(cards, solv.relax(2));
      // The relaxation divides the momentum diagonal: it must be positive.
      if (!(solv.relax(2) > 0.0f))
        diag_print_error("Invalid velocity relaxation: " + trim(fmt_es(solv.relax(2), 12, 4)), card_line_ref(cards),
                         "  " + card_name + " must be above 0");
      solv.relax(3) = solv.relax(2);
      break;
    case Card::SorConstant:
      read_number(cards, solv.sor_relax);
      break;
    // The limits are taken by size; a limit of zero would call every state divergent.
    case Card::VelocityMax:
      f.settings.vel_max = std::fabs(read_real_units(cards, "m/s", "m/s"));
      card_check_range(cards, card, f.settings.vel_max, kPositive, "m/s");
      break;
    case Card::WseMax: {
      // Held as pressure with the gravity known at this card; a later GRAVITY card does not
      // change it.
      const real level = std::fabs(read_real_units(cards, "m", "m"));
      card_check_range(cards, card, level, kPositive, "m");
      f.settings.wse_max = level * f.settings.grav;
      break;
    }
  }
}

CardNames flow_card_names() {
  CardNames n;
  card_names_add(n, kPlainCards);
  card_names_add(n, kSpecialCards);
  return n;
}

}  // namespace tav
