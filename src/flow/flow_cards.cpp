/*
 * Turns the hydrodynamic cards of a card file into settings of the flow model, the run and the
 * matrix solver. Cards that store one value are rows of a table with their names, default and
 * range; cards that need conversion or touch several settings go through an enum and a switch.
 * Defaults must be in place before reading starts. flow_cards then takes one card name at a time,
 * reads the value from the current line again and reports whether the name is known. Some cards
 * write the same setting, so their order in the file can matter.
 */
#include "flow/flow_cards.hpp"

#include <array>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "base/fixfmt.hpp"
#include "flow/flow_vars.hpp"
#include "numerics/solver_settings.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/time.hpp"

namespace tav {

namespace {

using S = FlowVars::Settings;

// Ranges of physical values.
constexpr CardRange kPositive = kCardPositive;
constexpr CardRange kNonNegative = kCardNonNegative;

// The last argument of the SOLUTION_SCHEME row limits the comparison to three letters, so a scheme
// added here must differ from EXP, IMP and SEM within its first three.
constexpr CardWord kSchemeWords[] = {
    {"EXPLICIT", kSchemeExplicit}, {"IMPLICIT", kSchemeImplicit}, {"SEMI_IMPLICIT", kSchemeSemiImplicit}};
// The numbers are what S::riemann_solver stores; the default 2 in its row is HLL.
constexpr CardWord kRiemannWords[] = {{"ROE", 1}, {"HLL", 2}, {"HLLC", 3}};

// Cards that set one plain value. A value out of a row's range stops the run, except on the
// few cards that bring it into the range. flow_card_defaults applies the defaults.
constexpr CardRow<S> kPlainCards[] = {
    // Water properties, wetting and drying. Water between freezing and boiling.
    card_real({"GRAVITY", "GRAVITATIONAL_CONSTANT"}, &S::grav, 9.81f).within(kPositive)
        .says("gravitational acceleration [m/s^2]"),
    card_real({"WATER_TEMPERATURE"}, &S::tempw, 15.0f).in("temperature", "C").within(CardRange{0.0f, 100.0f})
        .shown("    Temperature:             ", 'f', 8, 2, " deg C")
        .says("water temperature, for density and viscosity"),
    card_real({"MIN_DEPTH", "MINIMUM_DEPTH", "MINIMUM_WATER_DEPTH"}, &S::hmin, 0.05f).in("length", "m")
        .within(kNonNegative).shown("    Minimum Depth:           ", 'e', 11, 3, " m")
        .says("smallest water depth kept in a cell"),
    card_real({"DRYING_DEPTH"}, &S::hdry, 0.05f).in("length", "m").within(kNonNegative)
        .shown("    Drying Depth:            ", 'f', 8, 3, " m")
        .says("depth below which a cell is dry"),
    card_real({"DRYING_DEPTH_ONE_CELL", "ONE_CELL_DRYING_DEPTH"}, &S::hdry_one_cell, 0.25f).in("length", "m")
        .within(kNonNegative).shown("    One-cell Drying Depth: ", 'f', 8, 3, " m")
        .says("drying depth of one-cell-wide channels"),
    card_real({"DRYING_DEPTH_TWO_CELL", "TWO_CELL_DRYING_DEPTH"}, &S::hdry_two_cell, 0.1f).in("length", "m")
        .within(kNonNegative).shown("    Two-cell Drying Depth: ", 'f', 8, 3, " m")
        .says("drying depth of two-cell-wide channels"),
    card_switch({"WATER_PONDING"}, &S::ponding, false).shown("    Water Ponding:              ", 'o')
        .says("water left standing in dry cells"),
    card_switch({"ONE_CELL_WIDE_CHANNELS", "ONE-CELL-WIDE_CHANNELS", "NARROW_CHANNELS"}, &S::narrow, false)
        .shown("    Narrow Channels:            ", 'o')
        .says("wetting and drying of narrow channels by their own drying depths"),
    // Time stepping.
    card_switch({"VARIABLE_TIMESTEP", "ADAPTATIVE_TIMESTEP"}, &S::var_dt, true)
        .says("time step reduced and raised by the solver's progress"),
    // Negative counts become 0; a count beyond any iteration limit is refused.
    card_int({"SPIN_UP_ITERATIONS", "SPINUP_ITERATIONS"}, &S::spinup, 0)
        .within(CardRange{CardRange{}.lo, kCardIterations.hi}).clamped(CardRange{0.0f})
        .says("spin-up iterations (stored only)"),
    // Schemes. The weighting default -1 means not given (the temporal scheme then decides).
    card_word<&S::solution_scheme>({"SOLUTION_SCHEME"}, kSchemeWords, kSchemeImplicit, 3)
        .says("solution scheme of the flow equations (first three letters count)"),
    card_real({"IMPLICIT_WEIGHTING_FACTOR"}, &S::theta, -1.0f).clamped(CardRange{0.0f, 1.0f})
        .shown("    Implicit Weighting Factor: ", 'f', 6, 3)
        .says("weighting of the three-level implicit scheme (-1: set by the temporal scheme)"),
    card_switch({"PREDICTOR_CORRECTOR_SCHEME", "PREDICTOR_CORRECTOR"}, &S::pred_corr, false)
        .shown("    Predictor-Corrector Scheme: ", 'o')
        .says("predictor-corrector step of the implicit scheme"),
    card_int({"EXPLICIT_ORDER", "EXPLICIT_SOLUTION_ORDER"}, &S::explicit_order, 1).clamped(CardRange{1.0f, 2.0f})
        .shown("    Order Accuracy:            ", 'i', 3)
        .says("spatial order of the explicit and semi-implicit schemes"),
    card_word<&S::riemann_solver>({"RIEMANN_SOLVER"}, kRiemannWords, 2)
        .shown("    Riemann Solver:             ")
        .says("Riemann solver of the explicit scheme"),
    card_switch({"SKEWNESS_CORRECTION"}, &S::skew_corr, true).shown("    Skewness Correction:        ", 'o')
        .says("correction of fluxes across skewed faces"),
    card_switch({"VOLUME_CONSERVATION_CORRECTION", "VOLUME_CORRECTION", "WATER_VOLUME_CORRECTION"}, &S::volcorr, false)
        .says("correction of the water volume after each step"),
    card_switch({"WATER_BALANCE", "WATER_VOLUME_BALANCE"}, &S::volbal, false).says("water volume balance in the log"),
    card_int({"MAKE_FLOW_1D"}, &S::flow_1d, 0).says("one-dimensional mode flag (stored only)"),
    // Turbulence and wave mass flux: viscosities and their coefficients are not negative.
    card_real({"EDDY_VISCOSITY_CONSTANT"}, &S::visc_const, 1e-6f).within(kNonNegative)
        .shown("    Constant:                  ", 'e', 10, 3)
        .says("constant part of the eddy viscosity [m^2/s]"),
    card_real({"EDDY_VISCOSITY_BOTTOM"}, &S::visc_bot, 0.0667f).within(kNonNegative)
        .shown("    Current Bottom Shear:      ", 'f', 6, 3)
        .says("coefficient of the eddy viscosity from bottom shear"),
    card_real({"EDDY_VISCOSITY_HORIZONTAL", "EDDY_VISCOSITY_HORIZ"}, &S::visc_hor, 0.2f).within(kNonNegative)
        .shown("    Current Horizontal Shear:  ", 'f', 6, 3)
        .says("coefficient of the eddy viscosity from horizontal shear"),
    card_real({"EDDY_VISCOSITY_WAVE"}, &S::visc_wave, 0.5f).within(kNonNegative)
        .shown("    Wave Bottom Shear:         ", 'f', 6, 3)
        .says("coefficient of the eddy viscosity from wave bottom shear"),
    card_real({"EDDY_VISCOSITY_BREAKING", "VISCOSITY_COEF_WAVE_BREAKING"}, &S::visc_brk, 0.1f).within(kNonNegative)
        .shown("    Wave Breaking:             ", 'f', 6, 3)
        .says("coefficient of the eddy viscosity from wave breaking"),
    card_real({"EDDY_VISCOSITY_MAX_LIMIT", "EDDY_VISCOSITY_MAX", "EDDY_VISCOSITY_MAXIMUM"}, &S::visc_max, 20.0f)
        .within(kNonNegative).says("largest eddy viscosity [m^2/s]"),
    card_switch({"EDDY_VISCOSITY_CROSS_DIFFUSION", "CROSS_DIFFUSION"}, &S::vis_crossdiff, false)
        .says("cross-diffusion terms of the eddy viscosity"),
    card_switch({"WAVE_FLUX", "WAVE_MASS_FLUX", "STOKES_VELOCITY", "STOKES_VELOCITIES", "WAVE_VOLUME_FLUX",
                 "WAVE_TRANSPORT_VELOCITY"},
                &S::wave_mass_flux, false)
        .shown("  Wave Mass Flux:               ", 'o')
        .says("wave mass flux (Stokes drift) in the flow"),
    card_switch({"ROLLER_MASS_FLUX", "ROLLER_VOLUME_FLUX", "ROLLER_FLUX_VELOCITY"}, &S::roller_mass_flux, false)
        .shown("    Roller Mass Flux:           ", 'o')
        .says("surface roller mass flux in the flow"),
    // Relaxation and residual limits of the implicit scheme.
    card_real({"PRESSURE_RELAXATION", "PRESSURE_RELAX", "PRES_RELAX"}, &S::p_relax, 1.0f)
        .shown("    Pressure Relaxation:        ", 'f', 6, 3)
        .says("relaxation of the pressure update"),
    card_real({"PRESSURE_CORRECTION_FACTOR", "PRES_CORR_FAC", "PRES_COR_FAC"}, &S::pres_corr_fac, 0.2f)
        .says("pressure-correction factor"),
    card_real({"PRESSURE_MAX_RESIDUAL", "PRES_MAX_RES"}, &S::p_res_max, 0.001f)
        .shown("    Pressure Max Residual:      ", 'e', 9, 2)
        .says("largest pressure residual accepted"),
    card_real({"PRESSURE_TARGET_RESIDUAL", "PRES_TARGET_RES"}, &S::p_tol, 1e-4f)
        .shown("    Pressure Target Residual:   ", 'e', 9, 2)
        .says("pressure residual the iterations aim at"),
    card_real({"PRESSURE_MIN_RESIDUAL", "PRES_MIN_RES"}, &S::p_res_min, 1e-8f)
        .shown("    Pressure Min Residual:      ", 'e', 9, 2)
        .says("pressure residual below which the iterations stop"),
    card_real({"VELOCITY_MAX_RESIDUAL", "VEL_MAX_RES"}, &S::v_res_max, 0.01f)
        .shown("    Velocity Max Residual:      ", 'e', 9, 2)
        .says("largest velocity residual accepted"),
    card_real({"VELOCITY_TARGET_RESIDUAL", "VEL_TARGET_RES"}, &S::v_tol, 0.001f)
        .shown("    Velocity Target Residual:   ", 'e', 9, 2)
        .says("velocity residual the iterations aim at"),
    card_real({"VELOCITY_MIN_RESIDUAL", "VEL_MIN_RES"}, &S::v_res_min, 1e-7f)
        .shown("    Velocity Min Residual:      ", 'e', 9, 2)
        .says("velocity residual below which the iterations stop"),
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
  TemporalScheme,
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

// A row ties the accepted spellings of a card to its enumerator and to the text of the card
// reference. A new card needs the enumerator, a row here and a case in flow_cards; without the
// case the name would be found but its value silently left unread.
constexpr CardSpecial<Card> kSpecialCards[] = {
    {{"WATER_DENSITY"}, Card::WaterDensity, "water density [kg/m^3] (else from temperature and salinity)"},
    {{"WATER_VISCOSITY_KINEMATIC", "WATER_KINMATIC_VISCOSITY"}, Card::WaterViscosity,
     "kinematic viscosity [m^2/s] (else from temperature)"},
    {{"CORIOLIS_APPROXIMATION", "CORIOLIS_PLANE"}, Card::Coriolis, "F-PLANE or BETA-PLANE Coriolis parameter"},
    {{"HYDRO_TIMESTEP"}, Card::Timestep, "time step [sec], from a microsecond to a day"},
    {{"STARTING_DATE_TIME"}, Card::StartDateTime, "start date and time, yyyy-mm-dd hh:mm:ss"},
    {{"STARTING_JDATE"}, Card::StartJdate, "start date as YYDDD (two-digit year, day of the year)"},
    {{"STARTING_JDATE_HOUR"}, Card::StartJdateHour, "start hour of the STARTING_JDATE day"},
    {{"DURATION_RUN", "SIMULATION_DURATION"}, Card::DurationRun, "duration of the run [hrs], 0 or more"},
    {{"DURATION_RAMP", "RAMP_DURATION"}, Card::DurationRamp, "duration of the ramp [days], 0 or more"},
    {{"TEMPORAL_SCHEME", "IMPLICIT_SCHEME"}, Card::TemporalScheme, "TWO-LEVEL or THREE-LEVEL implicit scheme"},
    {{"ADVECTION_SCHEME"}, Card::AdvectionScheme, "advection scheme by name (NONE turns advection off)"},
    {{"USE_ADVECTION_TERMS"}, Card::UseAdvection, "OFF turns advection off"},
    {{"2D_MODE"}, Card::Mode2d, "accepted and ignored"},
    {{"NUM_THREADS", "OPENMP_THREADS"}, Card::NumThreads, "read and ignored: the model runs on one thread"},
    {{"PARAMS_FILE"}, Card::ParamsFile, "name of the model parameters file"},
    {{"TURBULENCE_MODEL"}, Card::TurbulenceModel,
     "CONSTANT, FALCONER, PARABOLIC, SUBGRID-WU, MIXING-LENGTH or SUBGRID (the default for any other word)"},
    {{"USE_MIXING_TERMS"}, Card::UseMixing, "OFF turns turbulent mixing off"},
    {{"MATRIX_SOLVER", "SOLVER_TYPE"}, Card::MatrixSolver, "matrix solver of the implicit scheme by name"},
    {{"HYDRO_MAX_ITERATIONS", "HYDRO_MAX_ITER", "SOLVER_MAX_ITER"}, Card::HydroMaxIter,
     "outer iterations of a step, 0 to 10000"},
    {{"PRESSURE_ITERATIONS", "PRESSURE_ITER", "PRES_ITER", "PRESS_ITER"}, Card::PressureIter,
     "solver iterations of the pressure equation, 0 to 10000"},
    {{"VELOCITY_ITERATIONS", "VELOCITY_ITER", "VEL_ITER"}, Card::VelocityIter,
     "solver iterations of the velocity equations, 0 to 10000"},
    {{"VELOCITY_RELAXATION", "VELOCITY_RELAX", "VEL_RELAX"}, Card::VelocityRelax,
     "relaxation of the velocity equations, above 0"},
    {{"SUCCESSIVE_OVER_RELAXATION_CONSTANT", "SOR_CONSTANT"}, Card::SorConstant,
     "over-relaxation of the SOR solvers"},
    {{"VELOCITY_MAX", "VELOCITY_MAXIMUM"}, Card::VelocityMax, "speed above which a run is divergent [m/s]"},
    {{"WSE_MAX", "WATER_SURFACE_ELEVATION_MAXIMUM", "WATER_LEVEL_MAX", "WATER_LEVEL_MAXIMUM"}, Card::WseMax,
     "water level above which a run is divergent [m]"},
};

// A plain number after the card name. A missing or unreadable number stops the run.
template <class T>
void read_number(CardFile& cards, T& value) {
  // The line is fetched again because the caller passes no text, only the card file; the card name
  // is then skipped as the first item of up to 37 characters.
  const std::string line = rtrim(card_reread_line(cards));
  std::string name, item;
  // The number goes to a local first, so value is assigned only after the status has been tested.
  T v{};
  ListReader rd(line);
  rd(name, 37)(v);
  if (rd.status() == kReadEnd) diag_print_error("Invalid Card Specification: ", line, "  Missing Card Value");
  if (rd.status() != kReadOk) {
    // The failed read gives no text to show, so a second reader takes the same item as a string.
    // For a value of abc the message can then quote abc.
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
  // The word stays empty when the line holds nothing but the card name, and callers rely on that:
  // the Coriolis card falls back to the f-plane and the parameters file card refuses the line.
  const std::string line = card_reread_line(cards);
  std::string name, word;
  ListReader rd(line);
  rd(name, 37)(word, maxlen);
  return word;
}

// The result is in internal_unit. With days and hrs a plain 0.5 comes back as 12, so callers must
// give their range limits in the internal unit.
real read_real_units(CardFile& cards, std::string_view default_unit, std::string_view internal_unit) {
  real v = 0.0f;
  int status = 0;
  card_read_real(cards, default_unit, internal_unit, v, status);
  return v;
}

// Day number, hours and hours since the start of the year of the start date and time.
void start_time_values() {
  FlowVars& f = flow;
  time_cal2julian(f.settings.start_year, f.settings.start_month, f.settings.start_day, f.settings.start_hour, f.settings.start_min, f.settings.start_sec, f.settings.start_jday);
  f.settings.start_jhrs = 24.0f * f.settings.start_jday;
  // Subtracting the day number of 1 January leaves the hours within the year: a start_jday 1.25
  // days above it gives 30 hours. flow_bnd_eval passes this value on to the boundary evaluation.
  f.settings.start_toff = f.settings.start_jhrs - 24.0f * static_cast<real>(time_julian_day(f.settings.start_year, 1, 1));
}

void advection_off_warning() {
  diag_print_warning("Turning off advection", "  Only recomended for testing or idealized cases");
}

// Only the first three characters count, and case matters: OFF and OFFLINE match, while OF or an
// empty word does not.
bool begins_off(const std::string& word) { return word.compare(0, 3, "OFF") == 0; }

// The hydrodynamic cards read their numbers with the flow reader above.
constexpr CardReaders kFlowReaders = [] {
  // Starts from the common readers and replaces just the plain number and count ones, so the
  // others keep their common behaviour.
  CardReaders r = kCardReaders;
  r.number = [](CardFile& cards, real& v) { read_number(cards, v); };
  r.count = [](CardFile& cards, int& v) { read_number(cards, v); };
  return r;
}();

}  // namespace

// Resets the settings of the plain cards, so a call after reading has begun would discard values
// already read. Settings that only a special card writes are not touched.
void flow_card_defaults() { card_rows_default(kPlainCards, flow.settings); }

std::string flow_card_summary(std::string_view card) { return card_rows_summary<kPlainCards>(card, flow.settings); }

std::vector<CardDoc> flow_card_reference() {
  return card_reference(kPlainCards, kSpecialCards);
}

// The match is exact. The position found is itself the number stored in conv_scheme, so the order
// of flow_advection_names carries meaning, and position 0 is the one flow_cards treats as
// advection off.
int flow_advection_index(const std::string& name) {
  for (int i = 0; i < kNumAdvectionSchemes; ++i)
    if (name == flow_advection_names[i]) return i;
  return -1;
}

// Splits YYDDD into a year and a day of the year and checks the day against the length of that
// year. The outputs are written only after the checks have passed, so a refused word leaves the
// caller's date as it was. 24060 gives 2024, a leap year, and day 60, which is 29 February; 23366
// is refused because 2023 has 365 days.
bool flow_jdate_decode(const std::string& word, int& year, int& month, int& day) {
  if (word.size() != 5) return false;
  // Testing for digits first keeps signs and blanks away from parse_int. The cast is needed
  // because isdigit is undefined for negative char values.
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  long long yy = 0, yday = 0;
  parse_int(word.substr(0, 2), yy);
  parse_int(word.substr(2, 3), yday);
  // Two-digit years pivot at 50: 00-49 this century, 50-99 the last.
  const int y = static_cast<int>(yy < 50 ? 2000 + yy : 1900 + yy);
  // The pivot limits y to 1950 through 2049, where 2000 is the only century year and is a leap
  // year by the 400 rule.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (yday < 1 || yday > (leap ? 366 : 365)) return false;
  year = y;
  time_yearday2cal(year, static_cast<int>(yday), month, day);
  return true;
}

// Looks the name up in both tables, leaves a plain card to the common row reader and otherwise
// runs the case of the special card. found becomes false only for a name in neither table; a known
// card followed by an unknown word still counts as found.
void flow_cards(CardFile& cards, const std::string& card_name, bool& found) {
  found = true;
  const std::string card = rtrim(card_name);
  const auto ref = card_find<kPlainCards, kSpecialCards>(card);
  if (!ref) {
    found = false;
    return;
  }
  if (ref.plain) {
    card_row_read(cards, *ref.plain, card, flow.settings, kFlowReaders);
    return;
  }
  FlowVars& f = flow;

  switch (ref.special->card) {
    // --- Water properties, wetting and drying ---
    case Card::WaterDensity:
      f.settings.rhow = read_real_units(cards, "kg/m^3", "kg/m^3");
      card_check_range(cards, card, f.settings.rhow, kPositive, "kg/m^3");
      // Marks the density as given on a card, to tell it from one computed from temperature and
      // salinity.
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
      // One letter decides: BETA-PLANE or just b gives the beta plane, and anything else, a
      // missing word included, gives the f-plane without a message.
      f.settings.coriolis_mode = (!w.empty() && w[0] == 'b') ? kCoriolisBetaPlane : kCoriolisFPlane;
      break;
    }

    // --- Time ---
    case Card::Timestep: {
      const real dt = read_real_units(cards, "sec", "sec");
      // From a microsecond up to a day: a longer step would pass over the tides it is to resolve.
      card_check_range(cards, card, dt, CardRange{1e-6f, 86400.0f}, "sec", "Invalid time step: ");
      // The four copies of the step start out equal; setting one alone would let them disagree
      // from the first step.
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
      // The card gives the hour alone, so minutes and seconds left by an earlier
      // STARTING_DATE_TIME card must be cleared.
      f.settings.start_min = 0;
      f.settings.start_sec = 0;
      // Combines the hour with the year, month and day already stored, so STARTING_JDATE has to
      // come before this card in the file.
      start_time_values();
      break;
    case Card::DurationRun:
      f.settings.duration_hrs = read_real_units(cards, "hrs", "hrs");
      card_check_range(cards, card, f.settings.duration_hrs, kNonNegative, "hrs");
      // Held in seconds, while the setting keeps hours: 48 hours become 172800.
      run.stimet = 3600.0f * f.settings.duration_hrs;
      break;
    case Card::DurationRamp:
      // Written in days but held in hours, so 0.5 is stored as 12 and the range check below names
      // hours.
      run.rampdur = read_real_units(cards, "days", "hrs");
      card_check_range(cards, card, run.rampdur, kNonNegative, "hrs");
      break;

    // --- Schemes ---
    case Card::TemporalScheme:
      // Writes the same setting as IMPLICIT_WEIGHTING_FACTOR, so the later of the two cards wins.
      // Anything but the exact word THREE-LEVEL counts as two-level and gives 0.
      f.settings.theta = read_word(cards) == "THREE-LEVEL" ? 1.0f : 0.0f;
      break;
    case Card::AdvectionScheme: {
      const std::string w = read_word(cards);
      const int i = flow_advection_index(w);
      // The -1 of an unknown name is never stored; if the run goes on, the earlier scheme stays in
      // force.
      if (i >= 0) f.settings.conv_scheme = i;
      else card_row_unknown_word(cards, card_name, w);
      if (f.settings.conv_scheme == 0) advection_off_warning();
      break;
    }
    case Card::UseAdvection:
      // Works one way only: a word other than OFF does not bring back a scheme that
      // ADVECTION_SCHEME has set to NONE, while a later ADVECTION_SCHEME card can undo the OFF.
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
      // The number is parsed and then dropped, which still stops the run on a missing or
      // unreadable value.
      read_number(cards, n);
      f.settings.num_threads = 1;
      f.settings.nthreads_used = 1;
      break;
    }
    case Card::ParamsFile: {
      // File names may take up to 200 characters in place of the default 37.
      std::string name = read_word(cards, 200);
      if (name.empty())
        diag_print_error("Could not read file name of card: ", rtrim(card_reread_line(cards)), card_line_ref(cards));
      run.flow_name = file_find(run.flow_path, name);
      break;
    }

    // --- Turbulence ---
    case Card::TurbulenceModel: {
      // Whole words are compared, so spellings with a hyphen and with an underscore are listed
      // separately. Unlike an unknown advection or solver name, an unknown word here replaces the
      // setting with the subgrid model, even if an earlier card chose another.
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
        // Mixing is turned off through two settings together, the constant model and a zero
        // viscosity. A TURBULENCE_MODEL or EDDY_VISCOSITY_CONSTANT card further down overrides one
        // of the pair and can bring mixing back.
        f.settings.turb_model = kTurbConstant;
        f.settings.visc_const = 0.0f;
        diag_print_warning("Turning off diffusion", "  Only recomended for testing or idealized cases");
      }
      break;

    // --- Solver iterations, residuals and limits ---
    case Card::MatrixSolver: {
      const std::string w = read_word(cards);
      // A negative result is an unknown name and leaves solv.type alone. A known type without a
      // working solver is replaced by GMRES with a warning, and any other is stored as it is.
      const int t = solv_type_from_name(w);
      if (t < 0) {
        card_row_unknown_word(cards, card_name, w);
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
      // Negative counts are caught first to get a message of their own, which leaves the upper end
      // to the range check after it.
      read_number(cards, f.settings.maxit);
      // A count of outer iterations cannot be negative (0 runs no iteration).
      if (f.settings.maxit < 0)
        diag_print_error("Invalid outer iteration count: " + std::to_string(f.settings.maxit), card_line_ref(cards),
                         "  " + card_name + " must be 0 or more");
      card_check_range(cards, card, static_cast<real>(f.settings.maxit), kCardIterations);
      f.settings.maxit0 = f.settings.maxit;
      break;
    case Card::PressureIter:
      // Slot 1 of the solver arrays belongs to the pressure equation, slots 2 and 3 to the
      // velocity equations.
      read_number(cards, solv.maxit(1));
      card_check_range(cards, card, static_cast<real>(solv.maxit(1)), kCardIterations);
      solv.maxit0(1) = solv.maxit(1);
      break;
    case Card::VelocityIter:
      read_number(cards, solv.maxit(2));
      card_check_range(cards, card, static_cast<real>(solv.maxit(2)), kCardIterations);
      // One card serves both velocity slots. Only slot 2 is read and checked, so the copies have
      // to follow the check.
      solv.maxit(3) = solv.maxit(2);
      solv.maxit0(2) = solv.maxit0(3) = solv.maxit(2);
      break;
    case Card::VelocityRelax:
      // Written as not greater than zero, the test below also refuses NaN, which a test for zero
      // or less would let pass.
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
      // A value of -5 is kept as 5, while zero is left for the range check to refuse.
      f.settings.vel_max = std::fabs(read_real_units(cards, "m/s", "m/s"));
      card_check_range(cards, card, f.settings.vel_max, kPositive, "m/s");
      break;
    case Card::WseMax: {
      // Held as pressure with the gravity known at this card; a later GRAVITY card does not
      // change it.
      const real level = std::fabs(read_real_units(cards, "m", "m"));
      card_check_range(cards, card, level, kPositive, "m");
      // A level of 10 m with gravity 9.81 is held as 98.1, the same measure as state.p, from which
      // flow_wall_ghost_levels gets a level by dividing by gravity.
      f.settings.wse_max = level * f.settings.grav;
      break;
    }
  }
}

}  // namespace tav
