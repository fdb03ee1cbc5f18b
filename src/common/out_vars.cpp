/*
 * Turns the output cards of the card file into the output settings and names the output files.
 * out_default sets the start values, then out_cards takes one card at a time: it tries the table
 * of on/off switches, then the table of cards read by code, and last hands the name to
 * out_point_cards for observation cells and save points. What is read lands in the shared object
 * out, mostly in its settings, while the time list a group follows goes to its work part.
 * out_file_names builds the file names from the folder and run label as they stand when it is
 * called, so it belongs after the cards. A value that cannot be used ends in an error that names
 * the card and its place in the file.
 */
#include "common/out_vars.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/fixfmt.hpp"
#include "common/card_rows.hpp"
#include "common/card_values.hpp"
#include "common/diag.hpp"
#include "common/listread.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "common/unitconv.hpp"

namespace tav {

// One object shared by everything that deals with output: the functions here and those of the
// point cards write straight into it, without it being passed along. A second call of a reader
// therefore works on what the earlier cards left there.
OutVars out;

namespace {

using S = OutVars::Settings;

constexpr CardWord kCompressionWords[] = {{"ON", 1}, {"OFF", 0}};

// Output switches: each card turns one output on or off.
constexpr CardRow<S> kPlainCards[] = {
    card_switch({"GLOBAL_TECPLOT_FILES"}, &S::tecplot_on, false)
        .says("global output also as Tecplot files"),
    card_switch({"GLOBAL_SUPER_FILES", "GLOBAL_SUPER_ASCII"}, &S::super_on, false)
        .says("global output also as super files (text)"),
    card_switch({"OUTPUT_GLOBAL_XMDF", "GLOBAL_XMDF", "GLOBAL_XMDF_OUTPUT"}, &S::xmdf_on, true)
        .says("global output to the model data file"),
    card_switch({"CELL_AREA_OUTPUT", "OUTPUT_CELL_AREA", "OUTPUT_AREA", "AREA_OUTPUT"}, &S::cellarea_on, false)
        .says("cell areas in the global output"),
    card_switch({"CELL_TO_CELL_OUTPUT", "OUTPUT_CELL_TO_CELL"}, &S::cell2cell, false)
        .says("table of each cell's neighbours (_cell2cell.txt)"),
    card_switch({"CELL_TO_NODE_OUTPUT", "OUTPUT_CELL_TO_NODE"}, &S::cell2node, false)
        .says("table of each cell's nodes (_cell2node.txt)"),
    card_switch({"NODE_TO_CELL_OUTPUT", "OUTPUT_NODE_TO_CELL"}, &S::node2cell, false)
        .says("table of each node's cells (_node2cell.txt)"),
    card_switch({"GEOMETRY_OUTPUT", "OUTPUT_GEOMETRY", "GEO_CELLS_OUTPUT", "OUTPUT_GEO_CELLS"}, &S::geocells, false)
        .says("cell geometry table of general grids (_geo.txt)"),
    card_switch({"OUTPUT_ASCII_INPUT"}, &S::ascii_in, false)
        .says("the Cartesian grid file (_grid.cart) and the boundary id file written out"),
    card_switch({"OUTPUT_WAVE_DETAILS", "WAVE_OUTPUT_DETAILS"}, &S::wavedetails_on, false)
        .says("the detailed wave datasets in the global output"),
    card_switch({"WRITE_ASCII_INPUT_FILES"}, &S::ascii_input, false)
        .says("accepted, read by nothing"),
    card_switch({"CELL_FROM_CELL_OUTPUT", "OUTPUT_CELL_FROM_CELL"}, &S::cellfromcell_on, false)
        .says("accepted, read by nothing"),
    card_switch({"VEL_MAG_OUTPUT", "OUTPUT_VELOCITY_MAGNITUDE", "VELOCITY_MAGNITUDE_OUTPUT"}, &S::velmag_on, true)
        .says("current speed dataset"),
    card_switch({"TOTAL_VEL_OUTPUT", "OUTPUT_TOTAL_VELOCITY", "TOTAL_FLUX_VELOCITY_OUTPUT", "TOTAL_FLUX_VEL_OUTPUT"}, &S::totvel_on, false)
        .says("total flux velocity (current and wave mass flux) dataset"),
    card_switch({"TOTAL_VEL_MAG_OUTPUT", "OUTPUT_TOTAL_VELOCITY_MAGNITUDE", "TOTAL_FLUX_VELOCITY_MAG_OUTPUT", "TOTAL_FLUX_VEL_MAG_OUTPUT"}, &S::totvelmag_on, false)
        .says("total flux speed dataset"),
    card_switch({"PRESSURE_OUTPUT", "WATER_PRESSURE_OUTPUT", "OUTPUT_PRESSURE", "PRES_OUTPUT", "OUTPUT_WATER_PRESSURE"}, &S::pres_on, false)
        .says("water pressure dataset"),
    card_switch({"PRESSURE_GRADIENT_OUTPUT", "WATER_PRES_GRAD_OUTPUT", "OUTPUT_PRESSURE_GRADIENT", "PRES_GRAD_OUTPUT"}, &S::presgrad_on, false)
        .says("water pressure gradient dataset"),
    card_switch({"TOTAL_DEPTH_OUTPUT", "WATER_DEPTH_OUTPUT", "TOTAL_WATER_DEPTH_OUTPUT", "OUTPUT_WATER_DEPTH"}, &S::depth_on, false)
        .says("total water depth dataset"),
    card_switch({"PRED_WATER_DEPTH_OUTPUT", "PREDICTED_TOTAL_WATER_DEPTH_OUTPUT", "PREDICTED_WATER_DEPTH_OUTPUT"}, &S::preddepth_on, false)
        .says("predicted total water depth dataset"),
    card_switch({"PREDICTED_WATER_LEVEL_OUTPUT", "PREDICTED_WATER_ELEVATION_OUTPUT", "PRED_WATER_LEVEL_OUTPUT", "PREDICTED_WATER_SURFACE_ELEVATION_OUTPUT"}, &S::predwse_on, false)
        .says("predicted water level dataset"),
    card_switch({"PRED_CUR_VEL_OUTPUT", "PREDICTED_CURRENT_VELOCITY_OUTPUT"}, &S::predvel_on, false)
        .says("predicted current velocity dataset"),
    card_switch({"VELOCITY_CURVATURE_OUTPUT", "OUTPUT_VELOCITY_CURVATURE"}, &S::velcurv_on, false)
        .says("velocity curvature dataset"),
    card_switch({"VELOCITY_GRADIENT_OUTPUT", "OUTPUT_VELOCITY_GRADIENT"}, &S::velgrad_on, false)
        .says("velocity gradient datasets"),
    card_switch({"STREAMWISE_CURVATURE_OUTPUT", "OUTPUT_STREAMWISE_CURVATURE"}, &S::streamcurv_on, false)
        .says("streamwise curvature dataset"),
    card_switch({"WATER_LEVEL_GRADIENT_OUTPUT", "OUTPUT_WATER_LEVEL_GRADIENT"}, &S::wsegrad_on, false)
        .says("water level gradient dataset"),
    card_switch({"PRESSURE_CORRECTION_OUTPUT", "PRES_COR_OUTPUT", "OUTPUT_PRES_COR", "OUTPUT_PRESSURE_CORRECTION"}, &S::prescor_on, false)
        .says("pressure correction dataset"),
    card_switch({"PRESSURE_CORRECTION_GRADIENT_OUTPUT", "PRES_COR_GRAD_OUTPUT", "OUTPUT_PRES_COR_GRAD", "OUTPUT_PRESSURE_CORRECTION_GRADIENT"}, &S::prescorgrad_on, false)
        .says("pressure correction gradient dataset"),
    card_switch({"VOL_RES_OUTPUT", "VOLUME_RESIDUAL_OUTPUT", "OUTPUT_VOLUME_RESIDUAL", "VOLUME_BALANCE_OUTPUT", "OUTPUT_VOLUME_BALANCE"}, &S::volres_on, false)
        .says("volume residual dataset"),
    card_switch({"PRESSURE_RESIDUALS_OUTPUT", "OUTPUT_PRESSURE_RESIDUALS"}, &S::presres_on, false)
        .says("pressure residual dataset"),
    card_switch({"VELOCITY_RESIDUALS_OUTPUT", "OUTPUT_VELOCITY_RESIDUALS"}, &S::velres_on, false)
        .says("velocity residual datasets"),
    card_switch({"CONC_OUTPUT", "CONCENTRATION_OUTPUT", "OUTPUT_CONC", "OUTPUT_CONCENTRATION"}, &S::conc_on, true)
        .says("sediment concentration dataset"),
    card_switch({"CONC_FRAC_OUTPUT", "OUTPUT_CONC_FRAC", "OUTPUT_CONCENCTRATION_FRACTION"}, &S::concfrac_on, false)
        .says("concentration datasets of the size classes"),
    card_switch({"CONC_SUSP_OUTPUT", "OUTPUT_CONC_SUSP", "OUTPUT_CONCENCTRATION_SUSPENDED"}, &S::concsusp_on, false)
        .says("accepted, read by nothing"),
    card_switch({"CAPAC_OUTPUT", "CAPACITY_OUTPUT", "OUTPUT_CAPAC", "OUTPUT_CAPACITY"}, &S::capac_on, true)
        .says("sediment transport capacity dataset"),
    card_switch({"MORPH_OUTPUT", "OUTPUT_MORPH", "OUTPUT_MORPHOLOGY_CHANGE"}, &S::morph_on, true)
        .says("morphology change dataset"),
    card_switch({"FRAC_SUSP_OUTPUT", "SUSP_FRAC_OUTPUT", "OUTPUT_FRAC_SUSP", "FRACTION_SUSPENDED_OUTPUT"}, &S::fracsusp_on, false)
        .says("suspended fraction dataset"),
    card_switch({"BED_FRAC_OUTPUT", "BED_FRACTION_OUTPUT", "OUTPUT_BED_FRAC", "OUTPUT_BED_FRACTION", "SIZE_FRACTION_OUTPUT", "OUTPUT_SIZE_FRACTION", "SED_FRAC_OUTPUT", "OUTPUT_SED_FRACTION"}, &S::bedfrac_on, false)
        .says("bed fraction datasets of the size classes"),
    card_switch({"THICKNESS_OUTPUT", "OUTPUT_THICKNESS", "LAYER_THICKNESS_OUTPUT", "OUTPUT_LAYER_THICKNESS"}, &S::thick_on, false)
        .says("bed layer thickness datasets"),
    card_switch({"ADAPTATION_COEFFICIENT_TOTAL_OUTPUT", "OUTPUT_ADAPTATION_COEFFICIENT_TOTAL", "ADAPTATION_TOTAL_OUTPUT", "OUTPUT_ADAPTATION_TOTAL"}, &S::adaptcoef_on, false)
        .says("total adaptation coefficient dataset"),
    card_switch({"ADAPTATION_LENGTH_TOTAL_OUTPUT", "OUTPUT_ADAPTATION_LENGTH_TOTAL"}, &S::adaptlen_tot_on, false)
        .says("total adaptation length dataset"),
    card_switch({"ADAPTATION_LENGTH_SUSPENDED_OUTPUT", "OUTPUT_ADAPTATION_SUSPENDED_TOTAL"}, &S::adaptlen_susp_on, false)
        .says("suspended-load adaptation length dataset"),
    card_switch({"ADAPTATION_LENGTH_BED_OUTPUT", "OUTPUT_ADAPTATION_BED_TOTAL"}, &S::adaptlen_bed_on, false)
        .says("bed-load adaptation length dataset"),
    card_switch({"SEDIMENT_CORRECTION_TOTAL_OUTPUT", "OUTPUT_SEDIMENT_CORRECTION_TOTAL"}, &S::sedcor_tot_on, false)
        .says("total-load correction factor dataset"),
    card_switch({"SEDIMENT_CORRECTION_SUSPENDED_OUTPUT", "OUTPUT_SEDIMENT_CORRECTION_SUSPENDED"}, &S::sedcor_susp_on, false)
        .says("suspended-load correction factor dataset"),
    card_switch({"BEDLOAD_VELOCITY_OUTPUT", "OUTPUT_BEDLOAD_VELOCITY", "BED_LOAD_VELOCITY_OUTPUT", "OUTPUT_BED_LOAD_VELOCITY"}, &S::bedloadvel_on, false)
        .says("bed-load velocity dataset"),
    card_switch({"WAVE_DISS_OUTPUT", "WAVE_DISSIP_OUTPUT", "WAVE_BREAK_DISS_OUTPUT", "WAVE_DISSIPATION_OUTPUT"}, &S::wavediss_on, false)
        .says("wave breaking dissipation dataset"),
    card_switch({"WAVE_RAD_OUTPUT", "WAVE_STRESS_OUTPUT", "WAVE_RADIATION_STRESS_OUTPUT"}, &S::waverad_on, false)
        .says("wave radiation stress (forcing) dataset"),
    card_switch({"WAVE_BREAK_INDEX_OUTPUT", "WAVE_BREAKING_INDEX_OUTPUT"}, &S::wavebrkidx_on, false)
        .says("wave breaking index dataset"),
    card_switch({"WAVE_FRAC_BREAK_OUTPUT"}, &S::wavefracbrk_on, false)
        .says("fraction of breaking waves dataset"),
    card_switch({"WAVE_DISSIP_COEF_OUTPUT", "WAVE_DISSIP_COEFF_OUTPUT"}, &S::wavedisscoef_on, false)
        .says("wave dissipation coefficient dataset"),
    card_switch({"WAVE_BOT_ORB_VEL_OUTPUT", "WAVE_ORB_VEL_OUTPUT"}, &S::waveorb_on, false)
        .says("wave bottom orbital velocity dataset"),
    card_switch({"WAVE_LENGTH_OUTPUT", "OUTPUT_WAVE_LENGTH"}, &S::wavelen_on, false)
        .says("wavelength dataset"),
    card_switch({"WAVE_VELOCITY_OUTPUT", "OUTPUT_WAVE_VELOCITY", "WAVE_VEL_OUTPUT", "WAVE_FLUX_VELOCITY_OUTPUT"}, &S::wavevel_on, false)
        .says("wave mass-flux velocity dataset"),
    card_switch({"WAVE_VELOCITY_MAGNITUDE_OUTPUT", "OUTPUT_WAVE_VELOCITY_MAGNITUDE", "WAVE_VEL_MAG_OUTPUT", "WAVE_FLUX_VELOCITY_MAG_OUTPUT", "WAVE_FLUX_VEL_MAG_OUTPUT"}, &S::wavevelmag_on, false)
        .says("wave mass-flux speed dataset"),
    card_switch({"ROLLER_ENERGY_OUTPUT", "OUTPUT_ROLLER_ENERGY"}, &S::rollenergy_on, false)
        .says("roller energy dataset"),
    card_switch({"ROLLER_STRESS_OUTPUT", "OUTPUT_ROLLER_STRESS"}, &S::rollstress_on, false)
        .says("roller stress dataset"),
    card_switch({"ROLLER_DISSIPATION_OUTPUT", "OUTPUT_ROLLER_DISSIPATION"}, &S::rolldiss_on, false)
        .says("roller dissipation dataset"),
    card_switch({"OUTPUT_WIND_VELOCITY", "WIND_VELOCITY_OUTPUT"}, &S::wind_on, false)
        .says("wind velocity dataset"),
    card_switch({"WIND_MAG_OUTPUT", "OUTPUT_WIND_MAG", "WIND_MAGNITUDE_OUTPUT", "OUTPUT_WIND_MAGNITUDE"}, &S::windmag_on, false)
        .says("wind speed dataset"),
    card_switch({"WIND_STRESS_OUTPUT", "OUTPUT_WIND_STRESS"}, &S::windstress_on, false)
        .says("wind stress dataset"),
    card_switch({"WIND_STRESS_MAG_OUTPUT", "OUTPUT_WIND_STRESS_MAG"}, &S::windstressmag_on, false)
        .says("wind stress magnitude dataset"),
    card_switch({"ATM_PRESS_OUTPUT", "OUTPUT_ATM_PRESS", "ATM_PRES_OUTPUT", "OUTPUT_ATM_PRES", "OUTPUT_ATMOSPHERIC_PRESSURE"}, &S::atmpres_on, false)
        .says("atmospheric pressure dataset"),
    card_switch({"ATM_PRESS_GRAD_OUTPUT", "OUTPUT_ATM_PRESS_GRAD", "ATM_PRES_GRAD_OUTPUT", "OUTPUT_ATM_PRES_GRAD", "OUTPUT_ATMOSPHERIC_PRESSURE_GRADIENT"}, &S::atmpresgrad_on, false)
        .says("atmospheric pressure gradient dataset"),
    card_switch({"MEAN_BED_SHEAR_STRESS_OUTPUT", "OUTPUT_MEAN_BED_SHEAR_STRESS"}, &S::bedshear_on, false)
        .says("mean bed shear stress dataset"),
    card_switch({"NORMALIZED_BED_ROUGHNESS_OUTPUT", "NORMALIZED_ROUGHNESS_OUTPUT", "NORM_BED_ROUGH_OUTPUT"}, &S::normrough_on, false)
        .says("normalized bed roughness dataset"),
    card_switch({"NORMALIZED_APPARENT_ROUGHNESS_OUTPUT", "NORM_BED_APP_ROUGH_OUTPUT"}, &S::normapprough_on, false)
        .says("normalized apparent roughness dataset"),
    card_switch({"ROUGHNESS_HEIGHT_OUTPUT", "OUTPUT_ROUGHNESS_HEIGHT"}, &S::roughht_on, false)
        .says("roughness height dataset"),
    card_switch({"RIPPLE_ROUGHNESS_HEIGHT_OUTPUT", "OUTPUT_RIPPLE_ROUGHNESS_HEIGHT"}, &S::roughripple_on, false)
        .says("ripple roughness height dataset"),
    card_switch({"MEGARIPPLE_ROUGHNESS_HEIGHT_OUTPUT", "OUTPUT_MEGARIPPLE_ROUGHNESS_HEIGHT"}, &S::roughmegaripple_on, false)
        .says("megaripple roughness height dataset"),
    card_switch({"DUNE_ROUGHNESS_HEIGHT_OUTPUT", "OUTPUT_DUNE_ROUGHNESS_HEIGHT"}, &S::roughdune_on, false)
        .says("dune roughness height dataset"),
    card_switch({"GRAIN_ROUGHNESS_HEIGHT_OUTPUT", "OUTPUT_GRAIN_ROUGHNESS_HEIGHT"}, &S::roughgrain_on, false)
        .says("grain roughness height dataset"),
    card_switch({"TRANSPORT_ROUGHNESS_HEIGHT_OUTPUT", "OUTPUT_TRANSPORT_ROUGHNESS_HEIGHT"}, &S::roughtransp_on, false)
        .says("transport roughness height dataset"),
    // Only the upper-case words count here; a lower-case "on" is reported rather than silently
    // leaving the datasets uncompressed.
    card_word<&S::compression>({"XMDF_COMPRESSION"}, kCompressionWords, 0, 3)
        .says("datasets of the model data files created compressed (OFF... counts as OFF)"),
};

// Output cards read by code: the time list a group follows (the group in `index`), the time
// lists themselves, the label and folder, and cards accepted for old card files that change
// nothing.
enum class OutKind { GroupList, TimeList, TimeSeries, Label, Path, FileName, NoValue };
// What a row of kSpecialCards carries to the switch in out_cards. A new kind needs a case there as
// well as its row.
struct OutCard {
  OutKind kind = OutKind::NoValue;
  // Set for GroupList rows alone, where it picks the output group. TimeList and TimeSeries rows
  // leave it 0, because four names share one row and the list number is taken from the last
  // character of the name instead.
  int index = 0;
};

// A row without a description adds names to the row before it.
constexpr CardSpecial<OutCard> kSpecialCards[] = {
    {{"WSE_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutWse}, "output time list (0 to 4, 0 none) of the water level"},
    {{"VEL_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutVel}, "output time list (0 to 4, 0 none) of the current velocity"},
    {{"EDDY_OUT_TIMES_LIST", "VISC_OUT_TIMES_LIST", "EDDY_VISCOSITY_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutEddy}, "output time list (0 to 4, 0 none) of the eddy viscosity"},
    {{"SED_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutSed}, "output time list (0 to 4, 0 none) of the sediment concentration and capacity"},
    {{"MORPH_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutMorph}, "output time list (0 to 4, 0 none) of the depth and morphology change"},
    {{"WAVE_OUT_TIMES_LIST", "WAVES_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutWave}, "output time list (0 to 4, 0 none) of the waves"},
    {{"TRANS_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutTrans}, "output time list (0 to 4, 0 none) of the sediment transport rates"},
    {{"BED_OUT_TIMES_LIST", "BEDCOMP_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutBedcomp}, "output time list (0 to 4, 0 none) of the bed composition"},
    {{"SEDMIX_OUT_TIMES_LIST", "FRAC_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutSedfrac}, "output time list (0 to 4, 0 none) of the size-class fractions"},
    {{"WAVE_DETAILS_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutWaveadv}, "output time list (0 to 4, 0 none) of the wave details"},
    {{"STRESS_OUT_TIMES_LIST", "BED_SHEAR_STRESS_OUT_TIMES_LIST", "ROUGHNESS_OUT_TIMES_LIST", "ROUGH_OUT_TIMES_LIST", "ROUGHNESS_STRESS_OUT_TIMES_LIST", "FRICTION_OUT_TIMES_LIST", "FRIC_OUT_TIMES_LIST"}, {OutKind::GroupList, kOutFric}, "output time list (0 to 4, 0 none) of the bed shear stress and roughness"},
    {{"TIME_LIST_1", "TIME_LIST_2", "TIME_LIST_3", "TIME_LIST_4"}, {OutKind::TimeList},
     "output time list n: a count of segments, each a start, end and increment, then a unit (default hrs)"},
    {{"TIME_SERIES_1", "TIME_SERIES_2", "TIME_SERIES_3", "TIME_SERIES_4"}, {OutKind::TimeSeries},
     "output time list n: a count and that many times [hrs], which may go on over the following lines"},
    {{"SIMULATION_LABEL"}, {OutKind::Label}, "label of the group holding the datasets in every output file"},
    {{"OUTPUT_PATH"}, {OutKind::Path}, "folder of the output files, relative to the card file's folder; it must exist"},
    {{"GLOBAL_WATER_LEVEL_OUTPUT", "WSE_OUT_FILE", "WSE_SOL_FILE", "GLOBAL_VELOCITY_OUTPUT", "VEL_OUT_FILE", "VEL_SOL_FILE", "GLOBAL_EDDY_VISCOSITY_OUTPUT", "EDDY_VISCOSITY_OUT_FILE"},
     {OutKind::FileName},
     "name of a group's output file: read and ignored (files are named from the output folder and the card file)"},
    {{"EDDY_OUT_FILE", "VISC_OUT_FILE", "VISC_SOL_FILE", "SED_OUT_FILE", "SED_SOL_FILE", "SEDIMENT_OUTPUT_FILE", "GLOBAL_MORPHOLOGY_OUTPUT", "MORPH_OUT_FILE"},
     {OutKind::FileName},
     {}},
    {{"MORPHOLOGY_OUTPUT_FILE", "GLOBAL_SALINITY_OUTPUT", "SAL_OUT_FILE", "SALT_OUT_FILE", "SALINITY_OUTPUT_FILE", "GLOBAL_WAVES_OUTPUT", "GLOBAL_WAVE_OUTPUT", "WAVE_OUT_FILE"},
     {OutKind::FileName},
     {}},
    {{"WAVES_OUT_FILE", "WAVE_SOL_FILE", "GLOBAL_WIND_OUTPUT", "WIND_OUT_FILE", "WIND_SOL_FILE", "WIND_OUTPUT_FILE", "GLOBAL_TRANS_RATE_OUTPUT", "TRANS_OUT_FILE"},
     {OutKind::FileName},
     {}},
    {{"TRANSPORT_OUTPUT_FILE", "BED_OUT_FILE", "BED_SOL_FILE", "BEDCOMP_OUT_FILE", "BEDCOMP_SOL_FILE", "SEDMIX_OUT_FILE", "WAVEADV_OUT_FILE", "WAVEADV_OUTPUT_FILE"},
     {OutKind::FileName},
     {}},
    {{"BED_SHEAR_STRESS_OUT_FILE", "SHEAR_OUT_FILE", "ROUGHNESS_OUT_FILE", "ROUGHNESS_OUTPUT_FILE"},
     {OutKind::FileName},
     {}},
    {{"GLBL_CONC_CAPAC_OUTPUT", "GLBL_CONCENTRATION_OUTPUT", "U_TIME_SERIES_OUTPUT", "V_TIME_SERIES_OUTPUT", "ETA_TIME_SERIES_OUTPUT", "X_FLOW_RATE_OUTPUT", "Y_FLOW_RATE_OUTPUT", "QX_TRANS_RATE_OUTPUT"},
     {OutKind::NoValue},
     "accepted without a value and without effect"},
    {{"QY_TRANS_RATE_OUTPUT"},
     {OutKind::NoValue},
     {}},
};

// n of a card NAME_n with n = 1..4.
int list_number(std::string_view name) { return name.back() - '0'; }

// Does not return, and the readers below lean on that: after each check they go on to use the
// count, the id or the numbers without testing them again. The place reported is that of the
// reader at the time of the call.
[[noreturn]] void bad_card_value(const CardFile& cards, const std::string& card, const std::string& what) {
  diag_print_error("Invalid Card Specification: " + card, "  " + what, card_line_ref(cards));
}

// TIME_SERIES_n: a count and that many times in hours, read straight from the file (they may go
// on over following lines, which are then consumed); kept in the order given.
void time_series_read(CardFile& cards, const std::string& card, int n) {
  // The card loop has already read this line to get the card name, so the reader steps back one
  // line and reads name and count again together. The name read here is only skipped over;
  // messages use the one passed in.
  cards.backspace();
  // Reads from the file rather than from a single line held as text, which is what lets the times
  // run on over several lines. out_time_list_read works on one line only.
  ListReader rd(cards);
  std::string name;
  int count = 0;
  rd(name, 37)(count);
  if (!rd.ok()) bad_card_value(cards, card, "The number of times is missing or not a whole number");
  // A count of 0 passes and leaves an empty list; a negative one is refused here, whereas
  // out_time_list_read treats a negative segment count as 0.
  if (count < 0) bad_card_value(cards, card, "Negative number of times: " + std::to_string(count));
  // Tested before the list is sized, so a mistyped huge count ends in a message rather than in a
  // huge allocation.
  if (count > kOutMaxTimes)
    bad_card_value(cards, card,
                   "Too many output times: " + std::to_string(count) + " (at most " + std::to_string(kOutMaxTimes) + ")");
  // TIME_SERIES_n and TIME_LIST_n fill the same list n. The list is replaced as a whole, so when a
  // file gives both, or one of them twice, the later card wins and nothing of the earlier one is
  // left.
  OutTimeList& list = out.settings.time_list(n);
  list = OutTimeList();
  list.times.resize(count);
  // Stops at the first item that fails, so that bad_item in the message below points at that item
  // and not at a later one.
  for (int i = 1; i <= count && rd.ok(); ++i) rd(list.times(i));
  if (!rd.ok())
    bad_card_value(cards, card,
                   "Expected " + std::to_string(count) + " times; a time is missing or is not a number: " + rd.bad_item());
  rd.finish();
  // Set last, once all the times have been read; until then the list is sized but still has the
  // time count of a fresh OutTimeList.
  list.ntimes = count;
}

}  // namespace

// Puts the settings into their state before any card is read. It must run before the cards, since
// it would undo the switches, label, folder and save points they set, and after run.flow_path is
// known, since that becomes the default folder. The time lists, the list ids of the groups and the
// observation groups are not reset here.
void out_default() {
  S& s = out.settings;
  s.sim_label = "Simulation";
  s.path.clear();
  if (!rtrim(run.flow_path).empty()) s.path = run.flow_path;
  // The start value of a switch stands in its row of kPlainCards, next to its names, so a new
  // switch needs no line here.
  card_rows_default(kPlainCards, s);
  // Has no row in kPlainCards, so the call above does not reach it and it is set by hand.
  s.manning_on = false;
  // Both are raised by the point cards: obsts once an observation block has given at least one
  // cell, obsflow once a save point has been put into at least one group.
  s.obsts = s.obsflow = false;
  savept_default();
}

// Forms the names by joining text, so they do not follow later changes: if the folder or the run
// label changes afterwards, this must be called again. With path "out/" and label "run1" the
// solution file becomes "out/run1_sol.h5".
void out_file_names() {
  S& s = out.settings;
  // No separator is put between folder and label, so a path that is not empty has to end with one
  // already. An empty path gives bare file names.
  s.grid_rec = rtrim(s.path) + rtrim(run.out_label);
  s.tecplot_his_file = s.grid_rec + "_tecplot.his";
  s.tecplot_dat_file = s.grid_rec + "_tecplot.dat";
  s.sol_file = s.grid_rec + "_sol.h5";
  s.diag_file = s.grid_rec + "_diag.h5";
}

// Reads a card such as "TIME_LIST_1 2 0 2 1 2 6 2 hrs": two segments, 0 to 2 by 1 and 2 to 6 by 2.
// It counts the times of each segment (3 and 3), merges them into ascending order without repeats
// (0, 1, 2, 4, 6), converts them to hours and stores them as list n. The card line must be the one
// read last, because the function steps back to read it again.
void out_time_list_read(CardFile& cards, int n) {
  cards.backspace();
  std::string line;
  cards.read_line(line);
  // Whatever stands beyond 1000 characters is dropped, numbers and unit alike. Together with the
  // test on nseg below, this keeps the segment count at 500 or less.
  if (line.size() > 1000) line.resize(1000);
  ListReader rd(line);
  std::string name;
  int nseg = 0;
  rd(name, 37)(nseg);
  if (!rd.ok()) bad_card_value(cards, name, "The number of segments is missing or not a whole number");
  // A negative count is taken as 0, which gives an empty list rather than an error. The clamp also
  // has to come before the cast to an unsigned type below, where a negative number would turn into
  // a very large one.
  nseg = std::max(nseg, 0);
  // Each segment takes three numbers of the one line, so the line's length bounds the count;
  // a larger count is refused before any room is made for it.
  if (static_cast<std::size_t>(nseg) > line.size() / 2)
    bad_card_value(cards, name,
                   "Expected " + std::to_string(3LL * nseg) +
                       " numbers (start, end and increment of each segment); the line holds far fewer");
  // The test above keeps nseg small, so these sizes stay modest and 3 * nseg in the message below
  // fits an int; the message above needs 3LL because nseg may still be anything there.
  std::vector<double> start(nseg), end(nseg), inc(nseg);
  for (int k = 0; k < nseg && rd.ok(); ++k) rd(start[k])(end[k])(inc[k]);
  if (!rd.ok())
    bad_card_value(cards, name,
                   "Expected " + std::to_string(3 * nseg) +
                       " numbers (start, end and increment of each segment); one is missing or is not a number: " +
                       rd.bad_item());
  // The unit is optional and stands after the last segment. A missing or blank one leaves the
  // times in hours.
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
  // Counts the times of all segments so far, before repeats are dropped, so the limit applies to
  // the segments together: each one may use only what the earlier ones have left over.
  long long total = 0;
  for (int k = 0; k < nseg; ++k) {
    // The end is included only when a whole number of increments reaches it: 0 to 10 by 3 gives
    // trunc(3.33) + 1 = 4 times, 0, 3, 6 and 9.
    const double mk = inc[k] > 0.0 ? std::trunc((end[k] - start[k]) / inc[k]) + 1.0 : 1.0;
    // Written as a negated "less or equal" so that a NaN count, for which every comparison is
    // false, is refused too. It has to come before the cast below, since converting a double too
    // large for the integer type is undefined.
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
  // Each pass uses up exactly one time of one segment, kept or not, so total passes empty all
  // segments. In the example of 0 to 2 by 1 and 2 to 6 by 2 there are six passes: 0, 1, the 2 of
  // the second segment, the 2 of the first (dropped), 4 and 6.
  for (long long step = 0; step < total; ++step) {
    // Never still -1 after the inner loop: as long as step is below total, at least one segment
    // has a time left, so inc[pick] and next[pick] below are valid.
    int pick = -1;
    double tmin = 0.0;
    for (int k = 0; k < nseg; ++k) {
      if (next[k] >= m[k]) continue;
      // Formed from the start and the step number instead of adding the increment again and again,
      // so rounding errors do not build up along a long segment.
      const double t = start[k] + static_cast<double>(next[k]) * inc[k];
      // The "or equal" is what gives a tie to the later segment. This matters for the test below,
      // which takes its tolerance from the increment of the segment picked.
      if (pick < 0 || t <= tmin) {
        pick = k;
        tmin = t;
      }
    }
    // Compares with the last time kept, not the last one looked at. For an increment of 0.5 the
    // tolerance is 0.005; for an increment of 0 it is 0, so such a single time is dropped only
    // when it equals the last one exactly.
    if (std::fabs(tmin - last) > static_cast<double>(0.01f) * inc[pick]) {
      times.push_back(tmin);
      last = tmin;
    }
    // Moves on even when the time was dropped; otherwise the same repeat would be picked in every
    // remaining pass and the later times would be lost.
    next[pick] += 1;
  }

  // Conversion comes after the merge, so the repeat test works on the numbers and increments as
  // they stand on the card. With times in seconds, for instance, 7200 ends up as 2 hours.
  real factor = 1.0f, offset = 0.0f;
  unitconv(unit, "hrs", factor, offset, {"  Card: " + name, card_line_ref(cards)});
  OutTimeList& list = out.settings.time_list(n);
  // Replaced only now, when the whole line has been read and checked. As with TIME_SERIES_n, an
  // earlier card for the same n is lost completely.
  list = OutTimeList();
  list.ntimes = static_cast<int>(times.size());
  list.times.resize(list.ntimes);
  for (int i = 1; i <= list.ntimes; ++i)
    list.times(i) = times[i - 1] * static_cast<double>(factor) + static_cast<double>(offset);
}

// Offers one card to the output tables and tells through found whether it was theirs; with found
// false nothing has been done for the card and the caller can try it elsewhere. The order matters
// when a name stands in more than one table: the switches come first, then kSpecialCards, then the
// point cards.
void out_cards(CardFile& cards, const std::string& card, bool& found) {
  found = true;
  const std::string name = rtrim(card);
  S& s = out.settings;
  if (card_rows_take<kPlainCards>(cards, name, s)) return;
  const CardSpecial<OutCard>* c = card_find<kSpecialCards>(name);
  if (!c) {
    // The point cards also accept a bare END, so found comes back true for that name although no
    // table here lists it.
    found = out_point_cards(cards, name);
    return;
  }
  switch (c->card.kind) {
    case OutKind::GroupList: {
      int id = 0;
      card_read_number(cards, id);
      // A list id names one of the four lists, or 0 for no output.
      if (id < 0 || id > kOutNumLists)
        bad_card_value(cards, name, "Time list id must be 0 to 4: " + std::to_string(id));
      // Only the number is stored. Whether list id holds any times is not checked, so the group
      // card may stand before or after the card that fills the list.
      out.work.group(c->card.index).list_id = id;
      break;
    }
    case OutKind::TimeList:
      // The digit at the end of the name is the list number, which holds for names ending in _1 to
      // _4. A name with two digits would be misread: "_10" would give 0.
      out_time_list_read(cards, list_number(name));
      break;
    case OutKind::TimeSeries:
      time_series_read(cards, name, list_number(name));
      break;
    case OutKind::Label:
      s.sim_label = card_read_words(cards, 1, 100)[0];
      break;
    case OutKind::Path: {
      // The folder the output files go into, relative to the card file's folder. It must exist:
      // the files would otherwise land somewhere the user did not ask for, or fail at the first
      // write.
      s.path = file_beside(run.flow_path, as_folder(card_read_words(cards, 1, 200)[0]));
      // With the error code passed in, is_directory reports failure as false instead of throwing,
      // so a folder that cannot be looked up gets the same message as one that does not exist. An
      // empty path is not tested.
      std::error_code ec;
      if (!s.path.empty() && !std::filesystem::is_directory(s.path, ec))
        bad_card_value(cards, name, "Output folder does not exist: " + s.path);
      break;
    }
    case OutKind::FileName:
      card_read_words(cards, 1, 200);
      break;
    case OutKind::NoValue:
      break;
  }
}

// Lists the cards in the order out_cards tries them: the switches and special cards first, then
// the point cards. The loop binds to the temporary vector returned by out_point_card_reference,
// which lives until the loop ends, so its entries can be moved out rather than copied.
std::vector<CardDoc> out_card_reference() {
  std::vector<CardDoc> d = card_reference(kPlainCards, kSpecialCards);
  for (CardDoc& c : out_point_card_reference()) d.push_back(std::move(c));
  return d;
}

}  // namespace tav
