#include "flow/flow_cards.hpp"

#include <cctype>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "base/fixfmt.hpp"
#include "flow/flow_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"

namespace tav {

namespace {

enum class Card {
  Gravity,
  WaterDensity,
  WaterTemperature,
  WaterViscosity,
  MinDepth,
  DryingDepth,
  DryingDepthOne,
  DryingDepthTwo,
  Ponding,
  NarrowChannels,
  Coriolis,
  Timestep,
  VariableTimestep,
  StartDateTime,
  StartJdate,
  StartJdateHour,
  DurationRun,
  DurationRamp,
  Spinup,
  SolutionScheme,
  TemporalScheme,
  ImplicitWeighting,
  PredictorCorrector,
  RiemannSolver,
  ExplicitOrder,
  AdvectionScheme,
  UseAdvection,
  SkewCorrection,
  VolumeCorrection,
  WaterBalance,
  MakeFlow1d,
  Mode2d,
  NumThreads,
  ParamsFile,
  TurbulenceModel,
  UseMixing,
  ViscConst,
  ViscBottom,
  ViscHoriz,
  ViscWave,
  ViscBreaking,
  ViscMax,
  CrossDiffusion,
  WaveMassFlux,
  RollerMassFlux,
  MatrixSolver,
  HydroMaxIter,
  PressureIter,
  VelocityIter,
  VelocityRelax,
  PressureRelax,
  PresCorrFac,
  SorConstant,
  PresMaxRes,
  PresTargetRes,
  PresMinRes,
  VelMaxRes,
  VelTargetRes,
  VelMinRes,
  VelocityMax,
  WseMax,
};

const std::unordered_map<std::string_view, Card>& card_table() {
  static const std::unordered_map<std::string_view, Card> table = {
      {"GRAVITY", Card::Gravity},
      {"GRAVITATIONAL_CONSTANT", Card::Gravity},
      {"WATER_DENSITY", Card::WaterDensity},
      {"WATER_TEMPERATURE", Card::WaterTemperature},
      {"WATER_VISCOSITY_KINEMATIC", Card::WaterViscosity},
      {"WATER_KINMATIC_VISCOSITY", Card::WaterViscosity},
      {"MIN_DEPTH", Card::MinDepth},
      {"MINIMUM_DEPTH", Card::MinDepth},
      {"MINIMUM_WATER_DEPTH", Card::MinDepth},
      {"DRYING_DEPTH", Card::DryingDepth},
      {"DRYING_DEPTH_ONE_CELL", Card::DryingDepthOne},
      {"ONE_CELL_DRYING_DEPTH", Card::DryingDepthOne},
      {"DRYING_DEPTH_TWO_CELL", Card::DryingDepthTwo},
      {"TWO_CELL_DRYING_DEPTH", Card::DryingDepthTwo},
      {"WATER_PONDING", Card::Ponding},
      {"ONE_CELL_WIDE_CHANNELS", Card::NarrowChannels},
      {"ONE-CELL-WIDE_CHANNELS", Card::NarrowChannels},
      {"NARROW_CHANNELS", Card::NarrowChannels},
      {"CORIOLIS_APPROXIMATION", Card::Coriolis},
      {"CORIOLIS_PLANE", Card::Coriolis},

      {"HYDRO_TIMESTEP", Card::Timestep},
      {"VARIABLE_TIMESTEP", Card::VariableTimestep},
      {"ADAPTATIVE_TIMESTEP", Card::VariableTimestep},
      {"STARTING_DATE_TIME", Card::StartDateTime},
      {"STARTING_JDATE", Card::StartJdate},
      {"STARTING_JDATE_HOUR", Card::StartJdateHour},
      {"DURATION_RUN", Card::DurationRun},
      {"SIMULATION_DURATION", Card::DurationRun},
      {"DURATION_RAMP", Card::DurationRamp},
      {"RAMP_DURATION", Card::DurationRamp},
      {"SPIN_UP_ITERATIONS", Card::Spinup},
      {"SPINUP_ITERATIONS", Card::Spinup},

      {"SOLUTION_SCHEME", Card::SolutionScheme},
      {"TEMPORAL_SCHEME", Card::TemporalScheme},
      {"IMPLICIT_SCHEME", Card::TemporalScheme},
      {"IMPLICIT_WEIGHTING_FACTOR", Card::ImplicitWeighting},
      {"PREDICTOR_CORRECTOR_SCHEME", Card::PredictorCorrector},
      {"PREDICTOR_CORRECTOR", Card::PredictorCorrector},
      {"RIEMANN_SOLVER", Card::RiemannSolver},
      {"EXPLICIT_ORDER", Card::ExplicitOrder},
      {"EXPLICIT_SOLUTION_ORDER", Card::ExplicitOrder},
      {"ADVECTION_SCHEME", Card::AdvectionScheme},
      {"USE_ADVECTION_TERMS", Card::UseAdvection},
      {"SKEWNESS_CORRECTION", Card::SkewCorrection},
      {"VOLUME_CONSERVATION_CORRECTION", Card::VolumeCorrection},
      {"VOLUME_CORRECTION", Card::VolumeCorrection},
      {"WATER_VOLUME_CORRECTION", Card::VolumeCorrection},
      {"WATER_BALANCE", Card::WaterBalance},
      {"WATER_VOLUME_BALANCE", Card::WaterBalance},
      {"MAKE_FLOW_1D", Card::MakeFlow1d},
      {"2D_MODE", Card::Mode2d},
      {"NUM_THREADS", Card::NumThreads},
      {"OPENMP_THREADS", Card::NumThreads},
      {"PARAMS_FILE", Card::ParamsFile},

      {"TURBULENCE_MODEL", Card::TurbulenceModel},
      {"USE_MIXING_TERMS", Card::UseMixing},
      {"EDDY_VISCOSITY_CONSTANT", Card::ViscConst},
      {"EDDY_VISCOSITY_BOTTOM", Card::ViscBottom},
      {"EDDY_VISCOSITY_HORIZONTAL", Card::ViscHoriz},
      {"EDDY_VISCOSITY_HORIZ", Card::ViscHoriz},
      {"EDDY_VISCOSITY_WAVE", Card::ViscWave},
      {"EDDY_VISCOSITY_BREAKING", Card::ViscBreaking},
      {"VISCOSITY_COEF_WAVE_BREAKING", Card::ViscBreaking},
      {"EDDY_VISCOSITY_MAX_LIMIT", Card::ViscMax},
      {"EDDY_VISCOSITY_MAX", Card::ViscMax},
      {"EDDY_VISCOSITY_MAXIMUM", Card::ViscMax},
      {"EDDY_VISCOSITY_CROSS_DIFFUSION", Card::CrossDiffusion},
      {"CROSS_DIFFUSION", Card::CrossDiffusion},
      {"WAVE_FLUX", Card::WaveMassFlux},
      {"WAVE_MASS_FLUX", Card::WaveMassFlux},
      {"STOKES_VELOCITY", Card::WaveMassFlux},
      {"STOKES_VELOCITIES", Card::WaveMassFlux},
      {"WAVE_VOLUME_FLUX", Card::WaveMassFlux},
      {"WAVE_TRANSPORT_VELOCITY", Card::WaveMassFlux},
      {"ROLLER_MASS_FLUX", Card::RollerMassFlux},
      {"ROLLER_VOLUME_FLUX", Card::RollerMassFlux},
      {"ROLLER_FLUX_VELOCITY", Card::RollerMassFlux},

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
      {"PRESSURE_RELAXATION", Card::PressureRelax},
      {"PRESSURE_RELAX", Card::PressureRelax},
      {"PRES_RELAX", Card::PressureRelax},
      {"PRESSURE_CORRECTION_FACTOR", Card::PresCorrFac},
      {"PRES_CORR_FAC", Card::PresCorrFac},
      {"PRES_COR_FAC", Card::PresCorrFac},
      {"SUCCESSIVE_OVER_RELAXATION_CONSTANT", Card::SorConstant},
      {"SOR_CONSTANT", Card::SorConstant},
      {"PRESSURE_MAX_RESIDUAL", Card::PresMaxRes},
      {"PRES_MAX_RES", Card::PresMaxRes},
      {"PRESSURE_TARGET_RESIDUAL", Card::PresTargetRes},
      {"PRES_TARGET_RES", Card::PresTargetRes},
      {"PRESSURE_MIN_RESIDUAL", Card::PresMinRes},
      {"PRES_MIN_RES", Card::PresMinRes},
      {"VELOCITY_MAX_RESIDUAL", Card::VelMaxRes},
      {"VEL_MAX_RES", Card::VelMaxRes},
      {"VELOCITY_TARGET_RESIDUAL", Card::VelTargetRes},
      {"VEL_TARGET_RES", Card::VelTargetRes},
      {"VELOCITY_MIN_RESIDUAL", Card::VelMinRes},
      {"VEL_MIN_RES", Card::VelMinRes},
      {"VELOCITY_MAX", Card::VelocityMax},
      {"VELOCITY_MAXIMUM", Card::VelocityMax},
      {"WSE_MAX", Card::WseMax},
      {"WATER_SURFACE_ELEVATION_MAXIMUM", Card::WseMax},
      {"WATER_LEVEL_MAX", Card::WseMax},
      {"WATER_LEVEL_MAXIMUM", Card::WseMax},
  };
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
    diag_print_error("Invalid Card Specification: ", line, "  Card value is not a number: " + item, card_line_ref(cards));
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

}  // namespace

int flow_advection_index(const std::string& name) {
  for (int i = 0; i < kNumAdvectionSchemes; ++i)
    if (name == flow_advection_names[i]) return i;
  return -1;
}

bool flow_jdate_decode(const std::string& word, int& year, int& month, int& day) {
  if (word.size() != 5) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const int yy = std::stoi(word.substr(0, 2));
  const int yday = std::stoi(word.substr(2, 3));
  // Two-digit years pivot at 50: 00-49 this century, 50-99 the last.
  const int y = yy < 50 ? 2000 + yy : 1900 + yy;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (yday < 1 || yday > (leap ? 366 : 365)) return false;
  year = y;
  time_yearday2cal(year, yday, month, day);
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
  FlowVars& f = flow;

  switch (it->second) {
    // --- Water properties, wetting and drying ---
    case Card::Gravity:
      read_number(cards, f.settings.grav);
      break;
    case Card::WaterDensity:
      f.settings.rhow = read_real_units(cards, "kg/m^3", "kg/m^3");
      f.settings.rhow_method = kPropGiven;
      break;
    case Card::WaterTemperature:
      f.settings.tempw = read_real_units(cards, "C", "C");
      break;
    case Card::WaterViscosity:
      read_number(cards, f.settings.viscos);
      f.settings.viscos_method = kPropGiven;
      break;
    case Card::MinDepth:
      f.settings.hmin = read_real_units(cards, "m", "m");
      break;
    case Card::DryingDepth:
      f.settings.hdry = read_real_units(cards, "m", "m");
      break;
    case Card::DryingDepthOne:
      f.settings.hdry_one_cell = read_real_units(cards, "m", "m");
      break;
    case Card::DryingDepthTwo:
      f.settings.hdry_two_cell = read_real_units(cards, "m", "m");
      break;
    case Card::Ponding:
      on_off(cards, f.settings.ponding);
      break;
    case Card::NarrowChannels:
      on_off(cards, f.settings.narrow);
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
      if (!(dt >= 1e-6f))
        diag_print_error("Invalid time step: ", "  " + trim(fmt_es(dt, 12, 4)) + " sec", card_line_ref(cards));
      run.dtime = dt;
      run.dtime8 = dt;
      run.dtime_card = dt;
      run.dtime_old = dt;
      break;
    }
    case Card::VariableTimestep:
      on_off(cards, f.settings.var_dt);
      break;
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
      run.stimet = 3600.0f * f.settings.duration_hrs;
      break;
    case Card::DurationRamp:
      run.rampdur = read_real_units(cards, "days", "hrs");
      break;
    case Card::Spinup:
      read_number(cards, f.settings.spinup);
      if (f.settings.spinup < 0) f.settings.spinup = 0;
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
    case Card::ImplicitWeighting:
      read_number(cards, f.settings.theta);
      f.settings.theta = std::min(std::max(f.settings.theta, 0.0f), 1.0f);
      break;
    case Card::PredictorCorrector:
      on_off(cards, f.settings.pred_corr);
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
    case Card::ExplicitOrder:
      read_number(cards, f.settings.explicit_order);
      f.settings.explicit_order = std::min(std::max(f.settings.explicit_order, 1), 2);
      break;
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
    case Card::SkewCorrection:
      on_off(cards, f.settings.skew_corr);
      break;
    case Card::VolumeCorrection:
      on_off(cards, f.settings.volcorr);
      break;
    case Card::WaterBalance:
      on_off(cards, f.settings.volbal);
      break;
    case Card::MakeFlow1d:
      read_number(cards, f.settings.flow_1d);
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
      std::string folder;
      filepath(name, folder);
      if (folder.empty()) name = run.flow_path + name;
      run.flow_name = name;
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
    case Card::ViscConst:
      read_number(cards, f.settings.visc_const);
      break;
    case Card::ViscBottom:
      read_number(cards, f.settings.visc_bot);
      break;
    case Card::ViscHoriz:
      read_number(cards, f.settings.visc_hor);
      break;
    case Card::ViscWave:
      read_number(cards, f.settings.visc_wave);
      break;
    case Card::ViscBreaking:
      read_number(cards, f.settings.visc_brk);
      break;
    case Card::ViscMax:
      read_number(cards, f.settings.visc_max);
      break;
    case Card::CrossDiffusion:
      on_off(cards, f.settings.vis_crossdiff);
      break;
    case Card::WaveMassFlux:
      on_off(cards, f.settings.wave_mass_flux);
      break;
    case Card::RollerMassFlux:
      on_off(cards, f.settings.roller_mass_flux);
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
      f.settings.maxit0 = f.settings.maxit;
      break;
    case Card::PressureIter:
      read_number(cards, solv.maxit(1));
      solv.maxit0(1) = solv.maxit(1);
      break;
    case Card::VelocityIter:
      read_number(cards, solv.maxit(2));
      solv.maxit(3) = solv.maxit(2);
      solv.maxit0(2) = solv.maxit0(3) = solv.maxit(2);
      break;
    case Card::VelocityRelax:
      read_number(cards, solv.relax(2));
      solv.relax(3) = solv.relax(2);
      break;
    case Card::PressureRelax:
      read_number(cards, f.settings.p_relax);
      break;
    case Card::PresCorrFac:
      read_number(cards, f.settings.pres_corr_fac);
      break;
    case Card::SorConstant:
      read_number(cards, solv.sor_relax);
      break;
    case Card::PresMaxRes:
      read_number(cards, f.settings.p_res_max);
      break;
    case Card::PresTargetRes:
      read_number(cards, f.settings.p_tol);
      break;
    case Card::PresMinRes:
      read_number(cards, f.settings.p_res_min);
      break;
    case Card::VelMaxRes:
      read_number(cards, f.settings.v_res_max);
      break;
    case Card::VelTargetRes:
      read_number(cards, f.settings.v_tol);
      break;
    case Card::VelMinRes:
      read_number(cards, f.settings.v_res_min);
      break;
    case Card::VelocityMax:
      f.settings.vel_max = std::fabs(read_real_units(cards, "m/s", "m/s"));
      break;
    case Card::WseMax:
      // Held as pressure with the gravity known at this card; a later GRAVITY card does not
      // change it.
      f.settings.wse_max = std::fabs(read_real_units(cards, "m", "m")) * f.settings.grav;
      break;
  }
}

}  // namespace tav
