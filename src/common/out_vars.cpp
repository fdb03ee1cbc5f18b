#include "common/out_vars.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/unitconv.hpp"

namespace tav {

OutVars out;

namespace {

using S = OutVars::Settings;

// ON/OFF cards: the accepted names (blank-separated aliases), the switch and its default.
struct OnOffRow {
  std::string_view names;
  bool S::*flag;
  bool def;
};

constexpr OnOffRow kOnOff[] = {
    {"GLOBAL_TECPLOT_FILES", &S::tecplot_on, false},
    {"GLOBAL_SUPER_FILES GLOBAL_SUPER_ASCII", &S::super_on, false},
    {"OUTPUT_GLOBAL_XMDF GLOBAL_XMDF GLOBAL_XMDF_OUTPUT", &S::xmdf_on, true},
    {"CELL_AREA_OUTPUT OUTPUT_CELL_AREA OUTPUT_AREA AREA_OUTPUT", &S::cellarea_on, false},
    {"CELL_TO_CELL_OUTPUT OUTPUT_CELL_TO_CELL", &S::cell2cell, false},
    {"CELL_TO_NODE_OUTPUT OUTPUT_CELL_TO_NODE", &S::cell2node, false},
    {"NODE_TO_CELL_OUTPUT OUTPUT_NODE_TO_CELL", &S::node2cell, false},
    {"GEOMETRY_OUTPUT OUTPUT_GEOMETRY GEO_CELLS_OUTPUT OUTPUT_GEO_CELLS", &S::geocells, false},
    {"OUTPUT_ASCII_INPUT", &S::ascii_in, false},
    {"OUTPUT_WAVE_DETAILS WAVE_OUTPUT_DETAILS", &S::wavedetails_on, false},
    {"WRITE_ASCII_INPUT_FILES", &S::ascii_input, false},
    {"CELL_FROM_CELL_OUTPUT OUTPUT_CELL_FROM_CELL", &S::cellfromcell_on, false},
    {"VEL_MAG_OUTPUT OUTPUT_VELOCITY_MAGNITUDE VELOCITY_MAGNITUDE_OUTPUT", &S::velmag_on, true},
    {"TOTAL_VEL_OUTPUT OUTPUT_TOTAL_VELOCITY TOTAL_FLUX_VELOCITY_OUTPUT TOTAL_FLUX_VEL_OUTPUT", &S::totvel_on, false},
    {"TOTAL_VEL_MAG_OUTPUT OUTPUT_TOTAL_VELOCITY_MAGNITUDE TOTAL_FLUX_VELOCITY_MAG_OUTPUT TOTAL_FLUX_VEL_MAG_OUTPUT",
     &S::totvelmag_on, false},
    {"PRESSURE_OUTPUT WATER_PRESSURE_OUTPUT OUTPUT_PRESSURE PRES_OUTPUT OUTPUT_WATER_PRESSURE", &S::pres_on, false},
    {"PRESSURE_GRADIENT_OUTPUT WATER_PRES_GRAD_OUTPUT OUTPUT_PRESSURE_GRADIENT PRES_GRAD_OUTPUT", &S::presgrad_on,
     false},
    {"TOTAL_DEPTH_OUTPUT WATER_DEPTH_OUTPUT TOTAL_WATER_DEPTH_OUTPUT OUTPUT_WATER_DEPTH", &S::depth_on, false},
    {"PRED_WATER_DEPTH_OUTPUT PREDICTED_TOTAL_WATER_DEPTH_OUTPUT PREDICTED_WATER_DEPTH_OUTPUT", &S::preddepth_on,
     false},
    {"PREDICTED_WATER_LEVEL_OUTPUT PREDICTED_WATER_ELEVATION_OUTPUT PRED_WATER_LEVEL_OUTPUT "
     "PREDICTED_WATER_SURFACE_ELEVATION_OUTPUT",
     &S::predwse_on, false},
    {"PRED_CUR_VEL_OUTPUT PREDICTED_CURRENT_VELOCITY_OUTPUT", &S::predvel_on, false},
    {"VELOCITY_CURVATURE_OUTPUT OUTPUT_VELOCITY_CURVATURE", &S::velcurv_on, false},
    {"VELOCITY_GRADIENT_OUTPUT OUTPUT_VELOCITY_GRADIENT", &S::velgrad_on, false},
    {"STREAMWISE_CURVATURE_OUTPUT OUTPUT_STREAMWISE_CURVATURE", &S::streamcurv_on, false},
    {"WATER_LEVEL_GRADIENT_OUTPUT OUTPUT_WATER_LEVEL_GRADIENT", &S::wsegrad_on, false},
    {"PRESSURE_CORRECTION_OUTPUT PRES_COR_OUTPUT OUTPUT_PRES_COR OUTPUT_PRESSURE_CORRECTION", &S::prescor_on, false},
    {"PRESSURE_CORRECTION_GRADIENT_OUTPUT PRES_COR_GRAD_OUTPUT OUTPUT_PRES_COR_GRAD "
     "OUTPUT_PRESSURE_CORRECTION_GRADIENT",
     &S::prescorgrad_on, false},
    {"VOL_RES_OUTPUT VOLUME_RESIDUAL_OUTPUT OUTPUT_VOLUME_RESIDUAL VOLUME_BALANCE_OUTPUT OUTPUT_VOLUME_BALANCE",
     &S::volres_on, false},
    {"PRESSURE_RESIDUALS_OUTPUT OUTPUT_PRESSURE_RESIDUALS", &S::presres_on, false},
    {"VELOCITY_RESIDUALS_OUTPUT OUTPUT_VELOCITY_RESIDUALS", &S::velres_on, false},
    {"CONC_OUTPUT CONCENTRATION_OUTPUT OUTPUT_CONC OUTPUT_CONCENTRATION", &S::conc_on, true},
    {"CONC_FRAC_OUTPUT OUTPUT_CONC_FRAC OUTPUT_CONCENCTRATION_FRACTION", &S::concfrac_on, false},
    {"CONC_SUSP_OUTPUT OUTPUT_CONC_SUSP OUTPUT_CONCENCTRATION_SUSPENDED", &S::concsusp_on, false},
    {"CAPAC_OUTPUT CAPACITY_OUTPUT OUTPUT_CAPAC OUTPUT_CAPACITY", &S::capac_on, true},
    {"MORPH_OUTPUT OUTPUT_MORPH OUTPUT_MORPHOLOGY_CHANGE", &S::morph_on, true},
    {"FRAC_SUSP_OUTPUT SUSP_FRAC_OUTPUT OUTPUT_FRAC_SUSP FRACTION_SUSPENDED_OUTPUT", &S::fracsusp_on, false},
    {"BED_FRAC_OUTPUT BED_FRACTION_OUTPUT OUTPUT_BED_FRAC OUTPUT_BED_FRACTION SIZE_FRACTION_OUTPUT "
     "OUTPUT_SIZE_FRACTION SED_FRAC_OUTPUT OUTPUT_SED_FRACTION",
     &S::bedfrac_on, false},
    {"THICKNESS_OUTPUT OUTPUT_THICKNESS LAYER_THICKNESS_OUTPUT OUTPUT_LAYER_THICKNESS", &S::thick_on, false},
    {"ADAPTATION_COEFFICIENT_TOTAL_OUTPUT OUTPUT_ADAPTATION_COEFFICIENT_TOTAL ADAPTATION_TOTAL_OUTPUT "
     "OUTPUT_ADAPTATION_TOTAL",
     &S::adaptcoef_on, false},
    {"ADAPTATION_LENGTH_TOTAL_OUTPUT OUTPUT_ADAPTATION_LENGTH_TOTAL", &S::adaptlen_tot_on, false},
    {"ADAPTATION_LENGTH_SUSPENDED_OUTPUT OUTPUT_ADAPTATION_SUSPENDED_TOTAL", &S::adaptlen_susp_on, false},
    {"ADAPTATION_LENGTH_BED_OUTPUT OUTPUT_ADAPTATION_BED_TOTAL", &S::adaptlen_bed_on, false},
    {"SEDIMENT_CORRECTION_TOTAL_OUTPUT OUTPUT_SEDIMENT_CORRECTION_TOTAL", &S::sedcor_tot_on, false},
    {"SEDIMENT_CORRECTION_SUSPENDED_OUTPUT OUTPUT_SEDIMENT_CORRECTION_SUSPENDED", &S::sedcor_susp_on, false},
    {"BEDLOAD_VELOCITY_OUTPUT OUTPUT_BEDLOAD_VELOCITY BED_LOAD_VELOCITY_OUTPUT OUTPUT_BED_LOAD_VELOCITY",
     &S::bedloadvel_on, false},
    {"WAVE_DISS_OUTPUT WAVE_DISSIP_OUTPUT WAVE_BREAK_DISS_OUTPUT WAVE_DISSIPATION_OUTPUT", &S::wavediss_on, false},
    {"WAVE_RAD_OUTPUT WAVE_STRESS_OUTPUT WAVE_RADIATION_STRESS_OUTPUT", &S::waverad_on, false},
    {"WAVE_BREAK_INDEX_OUTPUT WAVE_BREAKING_INDEX_OUTPUT", &S::wavebrkidx_on, false},
    {"WAVE_FRAC_BREAK_OUTPUT", &S::wavefracbrk_on, false},
    {"WAVE_DISSIP_COEF_OUTPUT WAVE_DISSIP_COEFF_OUTPUT", &S::wavedisscoef_on, false},
    {"WAVE_BOT_ORB_VEL_OUTPUT WAVE_ORB_VEL_OUTPUT", &S::waveorb_on, false},
    {"WAVE_LENGTH_OUTPUT OUTPUT_WAVE_LENGTH", &S::wavelen_on, false},
    {"WAVE_VELOCITY_OUTPUT OUTPUT_WAVE_VELOCITY WAVE_VEL_OUTPUT WAVE_FLUX_VELOCITY_OUTPUT", &S::wavevel_on, false},
    {"WAVE_VELOCITY_MAGNITUDE_OUTPUT OUTPUT_WAVE_VELOCITY_MAGNITUDE WAVE_VEL_MAG_OUTPUT "
     "WAVE_FLUX_VELOCITY_MAG_OUTPUT WAVE_FLUX_VEL_MAG_OUTPUT",
     &S::wavevelmag_on, false},
    {"ROLLER_ENERGY_OUTPUT OUTPUT_ROLLER_ENERGY", &S::rollenergy_on, false},
    {"ROLLER_STRESS_OUTPUT OUTPUT_ROLLER_STRESS", &S::rollstress_on, false},
    {"ROLLER_DISSIPATION_OUTPUT OUTPUT_ROLLER_DISSIPATION", &S::rolldiss_on, false},
    {"OUTPUT_WIND_VELOCITY WIND_VELOCITY_OUTPUT", &S::wind_on, false},
    {"WIND_MAG_OUTPUT OUTPUT_WIND_MAG WIND_MAGNITUDE_OUTPUT OUTPUT_WIND_MAGNITUDE", &S::windmag_on, false},
    {"WIND_STRESS_OUTPUT OUTPUT_WIND_STRESS", &S::windstress_on, false},
    {"WIND_STRESS_MAG_OUTPUT OUTPUT_WIND_STRESS_MAG", &S::windstressmag_on, false},
    {"ATM_PRESS_OUTPUT OUTPUT_ATM_PRESS ATM_PRES_OUTPUT OUTPUT_ATM_PRES OUTPUT_ATMOSPHERIC_PRESSURE", &S::atmpres_on,
     false},
    {"ATM_PRESS_GRAD_OUTPUT OUTPUT_ATM_PRESS_GRAD ATM_PRES_GRAD_OUTPUT OUTPUT_ATM_PRES_GRAD "
     "OUTPUT_ATMOSPHERIC_PRESSURE_GRADIENT",
     &S::atmpresgrad_on, false},
    {"MEAN_BED_SHEAR_STRESS_OUTPUT OUTPUT_MEAN_BED_SHEAR_STRESS", &S::bedshear_on, false},
    {"NORMALIZED_BED_ROUGHNESS_OUTPUT NORMALIZED_ROUGHNESS_OUTPUT NORM_BED_ROUGH_OUTPUT", &S::normrough_on, false},
    {"NORMALIZED_APPARENT_ROUGHNESS_OUTPUT NORM_BED_APP_ROUGH_OUTPUT", &S::normapprough_on, false},
    {"ROUGHNESS_HEIGHT_OUTPUT OUTPUT_ROUGHNESS_HEIGHT", &S::roughht_on, false},
    {"RIPPLE_ROUGHNESS_HEIGHT_OUTPUT OUTPUT_RIPPLE_ROUGHNESS_HEIGHT", &S::roughripple_on, false},
    {"MEGARIPPLE_ROUGHNESS_HEIGHT_OUTPUT OUTPUT_MEGARIPPLE_ROUGHNESS_HEIGHT", &S::roughmegaripple_on, false},
    {"DUNE_ROUGHNESS_HEIGHT_OUTPUT OUTPUT_DUNE_ROUGHNESS_HEIGHT", &S::roughdune_on, false},
    {"GRAIN_ROUGHNESS_HEIGHT_OUTPUT OUTPUT_GRAIN_ROUGHNESS_HEIGHT", &S::roughgrain_on, false},
    {"TRANSPORT_ROUGHNESS_HEIGHT_OUTPUT OUTPUT_TRANSPORT_ROUGHNESS_HEIGHT", &S::roughtransp_on, false},
};

// Cards that set the time list a group follows.
struct GroupListRow {
  std::string_view names;
  int group;
};
constexpr GroupListRow kGroupLists[] = {
    {"WSE_OUT_TIMES_LIST", kOutWse},
    {"VEL_OUT_TIMES_LIST", kOutVel},
    {"EDDY_OUT_TIMES_LIST VISC_OUT_TIMES_LIST EDDY_VISCOSITY_OUT_TIMES_LIST", kOutEddy},
    {"SED_OUT_TIMES_LIST", kOutSed},
    {"MORPH_OUT_TIMES_LIST", kOutMorph},
    {"WAVE_OUT_TIMES_LIST WAVES_OUT_TIMES_LIST", kOutWave},
    {"TRANS_OUT_TIMES_LIST", kOutTrans},
    {"BED_OUT_TIMES_LIST BEDCOMP_OUT_TIMES_LIST", kOutBedcomp},
    {"SEDMIX_OUT_TIMES_LIST FRAC_OUT_TIMES_LIST", kOutSedfrac},
    {"WAVE_DETAILS_OUT_TIMES_LIST", kOutWaveadv},
    {"STRESS_OUT_TIMES_LIST BED_SHEAR_STRESS_OUT_TIMES_LIST ROUGHNESS_OUT_TIMES_LIST ROUGH_OUT_TIMES_LIST "
     "ROUGHNESS_STRESS_OUT_TIMES_LIST FRICTION_OUT_TIMES_LIST FRIC_OUT_TIMES_LIST",
     kOutFric},
};

// Group file-name cards: the value is read and dropped, since every group file is named from the
// output folder, the card-file name and the group's suffix.
constexpr std::string_view kFileNameCards =
    "GLOBAL_WATER_LEVEL_OUTPUT WSE_OUT_FILE WSE_SOL_FILE GLOBAL_VELOCITY_OUTPUT VEL_OUT_FILE VEL_SOL_FILE "
    "GLOBAL_EDDY_VISCOSITY_OUTPUT EDDY_VISCOSITY_OUT_FILE EDDY_OUT_FILE VISC_OUT_FILE VISC_SOL_FILE SED_OUT_FILE "
    "SED_SOL_FILE SEDIMENT_OUTPUT_FILE GLOBAL_MORPHOLOGY_OUTPUT MORPH_OUT_FILE MORPHOLOGY_OUTPUT_FILE "
    "GLOBAL_SALINITY_OUTPUT SAL_OUT_FILE SALT_OUT_FILE SALINITY_OUTPUT_FILE GLOBAL_WAVES_OUTPUT GLOBAL_WAVE_OUTPUT "
    "WAVE_OUT_FILE WAVES_OUT_FILE WAVE_SOL_FILE GLOBAL_WIND_OUTPUT WIND_OUT_FILE WIND_SOL_FILE WIND_OUTPUT_FILE "
    "GLOBAL_TRANS_RATE_OUTPUT TRANS_OUT_FILE TRANSPORT_OUTPUT_FILE BED_OUT_FILE BED_SOL_FILE BEDCOMP_OUT_FILE "
    "BEDCOMP_SOL_FILE SEDMIX_OUT_FILE WAVEADV_OUT_FILE WAVEADV_OUTPUT_FILE BED_SHEAR_STRESS_OUT_FILE SHEAR_OUT_FILE "
    "ROUGHNESS_OUT_FILE ROUGHNESS_OUTPUT_FILE";

// Cards accepted without a value and without effect.
constexpr std::string_view kNoValueCards =
    "GLBL_CONC_CAPAC_OUTPUT GLBL_CONCENTRATION_OUTPUT U_TIME_SERIES_OUTPUT V_TIME_SERIES_OUTPUT "
    "ETA_TIME_SERIES_OUTPUT X_FLOW_RATE_OUTPUT Y_FLOW_RATE_OUTPUT QX_TRANS_RATE_OUTPUT QY_TRANS_RATE_OUTPUT";

// Whether name is one of the blank-separated words of names.
bool names_hold(std::string_view names, std::string_view name) {
  std::size_t p = 0;
  while (p < names.size()) {
    std::size_t e = names.find(' ', p);
    if (e == std::string_view::npos) e = names.size();
    if (names.substr(p, e - p) == name) return true;
    p = e + 1;
  }
  return false;
}

// n of a card NAME_n with n = 1..4, 0 otherwise.
int list_number(std::string_view name, std::string_view stem) {
  if (name.size() != stem.size() + 1 || name.substr(0, stem.size()) != stem) return 0;
  const char c = name.back();
  return c >= '1' && c <= '4' ? c - '0' : 0;
}

[[noreturn]] void bad_card_value(const CardFile& cards, const std::string& card, const std::string& what) {
  diag_print_error("Invalid Card Specification: " + card, "  " + what, card_line_ref(cards));
}

// TIME_SERIES_n: a count and that many times in hours, read straight from the file (they may go
// on over following lines, which are then consumed); kept in the order given.
void time_series_read(CardFile& cards, const std::string& card, int n) {
  cards.backspace();
  ListReader rd(cards);
  std::string name;
  int count = 0;
  rd(name, 37)(count);
  if (!rd.ok()) bad_card_value(cards, card, "The number of times is missing or not a whole number");
  if (count < 0) bad_card_value(cards, card, "Negative number of times: " + std::to_string(count));
  if (count > kOutMaxTimes)
    bad_card_value(cards, card,
                   "Too many output times: " + std::to_string(count) + " (at most " + std::to_string(kOutMaxTimes) + ")");
  OutTimeList& list = out.settings.time_list(n);
  list = OutTimeList();
  list.times.resize(count);
  for (int i = 1; i <= count && rd.ok(); ++i) rd(list.times(i));
  if (!rd.ok())
    bad_card_value(cards, card,
                   "Expected " + std::to_string(count) + " times; a time is missing or is not a number: " + rd.bad_item());
  rd.finish();
  list.ntimes = count;
}

void xmdf_compression_read(CardFile& cards, const std::string& card) {
  std::string w = card_read_words(cards, 1, 37)[0];
  std::string head = w.substr(0, 3);
  head.resize(3, ' ');
  if (head == "ON ") {
    out.settings.compression = 1;
  } else if (head == "OFF") {
    out.settings.compression = 0;
  } else {
    // Only the upper-case words count here; a lower-case "on" is reported rather than silently
    // leaving the datasets uncompressed.
    diag_print_warning("Invalid value for card: ", card, "  Value not recognised: " + w, card_line_ref(cards),
                       "  The setting keeps its previous value");
  }
}

}  // namespace

void out_default() {
  S& s = out.settings;
  s.sim_label = "Simulation";
  s.path.clear();
  if (!rtrim(run.flow_path).empty()) s.path = run.flow_path;
  s.compression = 0;
  for (const OnOffRow& r : kOnOff) s.*r.flag = r.def;
  s.manning_on = false;
  s.obsts = s.obsflow = false;
  savept_default();
}

void out_file_names() {
  S& s = out.settings;
  s.grid_rec = rtrim(s.path) + rtrim(run.out_label);
  s.tecplot_his_file = s.grid_rec + "_tecplot.his";
  s.tecplot_dat_file = s.grid_rec + "_tecplot.dat";
  s.sol_file = s.grid_rec + "_sol.h5";
  s.diag_file = s.grid_rec + "_diag.h5";
}

void out_time_list_read(CardFile& cards, int n) {
  cards.backspace();
  std::string line;
  cards.read_line(line);
  if (line.size() > 1000) line.resize(1000);
  ListReader rd(line);
  std::string name;
  int nseg = 0;
  rd(name, 37)(nseg);
  if (!rd.ok()) bad_card_value(cards, name, "The number of segments is missing or not a whole number");
  nseg = std::max(nseg, 0);
  // Each segment takes three numbers of the one line, so the line's length bounds the count;
  // a larger count is refused before any room is made for it.
  if (static_cast<std::size_t>(nseg) > line.size() / 2)
    bad_card_value(cards, name,
                   "Expected " + std::to_string(3LL * nseg) +
                       " numbers (start, end and increment of each segment); the line holds far fewer");
  std::vector<double> start(nseg), end(nseg), inc(nseg);
  for (int k = 0; k < nseg && rd.ok(); ++k) rd(start[k])(end[k])(inc[k]);
  if (!rd.ok())
    bad_card_value(cards, name,
                   "Expected " + std::to_string(3 * nseg) +
                       " numbers (start, end and increment of each segment); one is missing or is not a number: " +
                       rd.bad_item());
  std::string unit = "hrs";
  if (rd.line_has_item()) {
    std::string w;
    rd.text(w, 10);
    if (rd.got() && !rtrim(w).empty()) unit = w;
  }

  // Times per segment: (end - start) / increment, truncated, plus one; a single time for an
  // increment of zero or less; none when the end lies before the start.
  // The count is formed in double precision and bounded before anything is built, so a tiny
  // increment stops here rather than filling the memory.
  std::vector<long long> m(nseg), next(nseg, 0);
  long long total = 0;
  for (int k = 0; k < nseg; ++k) {
    const double mk = inc[k] > 0.0 ? std::trunc((end[k] - start[k]) / inc[k]) + 1.0 : 1.0;
    if (!(mk <= static_cast<double>(kOutMaxTimes - total)))
      bad_card_value(cards, name,
                     "Too many output times: segment " + std::to_string(k + 1) + " brings the list past " +
                         std::to_string(kOutMaxTimes) + " times (is its increment too small?)");
    m[k] = mk < 1.0 ? 0 : static_cast<long long>(mk);
    total += m[k];
  }
  // Merge into one ascending sequence; on a tie the segment later on the line wins. A time within
  // a hundredth of its segment's increment of the one before is a repeat and is dropped.
  std::vector<double> times;
  double last = -1.0;
  for (long long step = 0; step < total; ++step) {
    int pick = -1;
    double tmin = 0.0;
    for (int k = 0; k < nseg; ++k) {
      if (next[k] >= m[k]) continue;
      const double t = start[k] + static_cast<double>(next[k]) * inc[k];
      if (pick < 0 || t <= tmin) {
        pick = k;
        tmin = t;
      }
    }
    if (std::fabs(tmin - last) > static_cast<double>(0.01f) * inc[pick]) {
      times.push_back(tmin);
      last = tmin;
    }
    next[pick] += 1;
  }

  real factor = 1.0f, offset = 0.0f;
  unitconv(unit, "hrs", factor, offset, {"  Card: " + name, card_line_ref(cards)});
  OutTimeList& list = out.settings.time_list(n);
  list = OutTimeList();
  list.ntimes = static_cast<int>(times.size());
  list.times.resize(list.ntimes);
  for (int i = 1; i <= list.ntimes; ++i)
    list.times(i) = times[i - 1] * static_cast<double>(factor) + static_cast<double>(offset);
}

void out_cards(CardFile& cards, const std::string& card, bool& found) {
  found = true;
  const std::string name = rtrim(card);
  S& s = out.settings;
  for (const OnOffRow& r : kOnOff) {
    if (!names_hold(r.names, name)) continue;
    int status = 0;
    card_read_on_off(cards, s.*r.flag, status);
    return;
  }
  for (const GroupListRow& r : kGroupLists) {
    if (!names_hold(r.names, name)) continue;
    int id = 0;
    card_read_number(cards, id);
    // A list id names one of the four lists, or 0 for no output.
    if (id < 0 || id > kOutNumLists)
      bad_card_value(cards, name, "Time list id must be 0 to 4: " + std::to_string(id));
    out.work.group(r.group).list_id = id;
    return;
  }
  if (const int n = list_number(name, "TIME_LIST_"); n > 0) {
    out_time_list_read(cards, n);
    return;
  }
  if (const int n = list_number(name, "TIME_SERIES_"); n > 0) {
    time_series_read(cards, name, n);
    return;
  }
  if (name == "SIMULATION_LABEL") {
    s.sim_label = card_read_words(cards, 1, 100)[0];
    return;
  }
  if (name == "OUTPUT_PATH") {
    // The folder the output files go into, relative to the card file's folder. It must exist:
    // the files would otherwise land somewhere the user did not ask for, or fail at the first
    // write.
    s.path = file_beside(run.flow_path, as_folder(card_read_words(cards, 1, 200)[0]));
    std::error_code ec;
    if (!s.path.empty() && !std::filesystem::is_directory(s.path, ec))
      bad_card_value(cards, name, "Output folder does not exist: " + s.path);
    return;
  }
  if (name == "XMDF_COMPRESSION") {
    xmdf_compression_read(cards, name);
    return;
  }
  if (names_hold(kFileNameCards, name)) {
    card_read_words(cards, 1, 200);
    return;
  }
  if (names_hold(kNoValueCards, name)) return;
  if (out_point_cards(cards, name)) return;
  found = false;
}

CardNames out_card_names() {
  CardNames n;
  for (const OnOffRow& r : kOnOff) card_names_add_words(n, r.names);
  for (const GroupListRow& r : kGroupLists) card_names_add_words(n, r.names);
  card_names_add_words(n, "TIME_LIST_1 TIME_LIST_2 TIME_LIST_3 TIME_LIST_4 TIME_SERIES_1 TIME_SERIES_2 TIME_SERIES_3 "
                          "TIME_SERIES_4 SIMULATION_LABEL OUTPUT_PATH XMDF_COMPRESSION");
  card_names_add_words(n, kFileNameCards);
  card_names_add_words(n, kNoValueCards);
  out_point_card_names(n);
  return n;
}

}  // namespace tav
