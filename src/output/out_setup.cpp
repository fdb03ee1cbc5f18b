/*
 * Brings the output settings into the state the writers work from. Groups first get their names
 * and files, then adjust_to_modules clears the lists and switches that the running modules cannot
 * serve, and group_times copies each remaining list into its group and moves it to the model time.
 * A list_id of 0 means that a group has no list of its own, which either leaves it off or lets it
 * take over another group. Old files are removed once the file names are settled and before
 * Cell_Area, the first dataset, is written.
 */
#include "output/out_setup.hpp"

#include <filesystem>
#include <string_view>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "dredging/dredge_vars.hpp"
#include "flow/flow_vars.hpp"
#include "flow/wave_fields.hpp"
#include "grid/grid_vars.hpp"
#include "met/met_vars.hpp"
#include "output/hotstart.hpp"
#include "output/out_dataset.hpp"
#include "output/out_super.hpp"
#include "salinity/sal_vars.hpp"
#include "sediment/sed_vars.hpp"

namespace tav {

namespace {

// Row k - 1 of the table below belongs to group number k, so the rows must stay in the order of
// the kOut numbers that index the groups.
struct GroupName {
  std::string_view name;
  std::string_view suffix;
};
// Names and file suffixes of the groups, in table order (WAVEADV shares the wave file).
constexpr GroupName kGroupNames[kOutNumGroups] = {
    {"WSE", "_wse.h5"},   {"VEL", "_vel.h5"},       {"EDDY", "_visc.h5"},       {"SED", "_sed.h5"},
    {"MORPH", "_morph.h5"}, {"SALT", "_salt.h5"},   {"WAVE", "_wave.h5"},       {"MET", "_met.h5"},
    {"TRANS", "_trans.h5"}, {"BEDCOMP", "_bedcomp.h5"}, {"SEDFRAC", "_sedfrac.h5"}, {"WAVEADV", "_wave.h5"},
    {"FRIC", "_fric.h5"},
};

// Card versions before this one write every group into the solution file.
constexpr real kVersionGroupFiles = 3.8f;

// The group takes over another group's times and file (and so writes into that file).
void take_over(OutGroup& to, const OutGroup& from) {
  // The copy replaces the whole struct, including list_id, time index and on flag; only the name
  // is put back.
  const std::string name = to.name;
  to = from;
  to.name = name;
}

void reference_time() {
  const auto& s = flow.settings;
  double jd = 0.0;
  // A run without a start date has no calendar reference: its datasets count hours from 0.
  if (s.start_year == 0 && s.start_month == 0 && s.start_day == 0) {
    out.settings.time_ref_julian = 0.0;
    return;
  }
  // A negative return marks a date that cannot be converted.
  if (datafile_cal2julian(true, s.start_year, s.start_month, s.start_day, s.start_hour, s.start_min, s.start_sec, jd) < 0)
    diag_print_error("Invalid starting date of the run: " + std::to_string(s.start_year) + "-" +
                     std::to_string(s.start_month) + "-" + std::to_string(s.start_day));
  out.settings.time_ref_julian = jd;
}

// Works on list ids and switches only, so it must run before group_times, which turns the ids into
// times. The order inside matters as well: broad switches are expanded first and narrowed
// afterwards.
void adjust_to_modules(const OutCouplingState& c) {
  OutVars::Settings& s = out.settings;
  Array1<OutGroup>& g = out.work.group;
  const bool waves = run_with_waves(run.run_mode);
  if (!flow.settings.pred_corr) s.preddepth_on = s.predwse_on = s.predvel_on = false;
  if (!sed.settings.on) {
    g(kOutSed).list_id = g(kOutBedcomp).list_id = g(kOutSedfrac).list_id = 0;
    s.morph_on = false;
    // The bed changes with a bathymetry-update dataset or dredging alone too: their runs write it.
    if (!grid.settings.bathyupd && !dredge.settings.on) g(kOutMorph).list_id = 0;
    // The transport group serves sediment and salinity, so it goes only when neither runs.
    if (!sal.settings.on) g(kOutTrans).list_id = 0;
  } else if (sed.settings.single) {
    g(kOutBedcomp).list_id = g(kOutSedfrac).list_id = 0;
  } else if (g(kOutBedcomp).list_id == 0) {
    // With several sediment sizes, bed composition without a list of its own follows the
    // morphology times.
    g(kOutBedcomp).list_id = g(kOutMorph).list_id;
  }
  if (!sal.settings.on) g(kOutSalt).list_id = 0;
  const SedAdaptTotal adapt = sed.settings.adapt_tot;
  if (adapt != SedAdaptTotal::kSpatialLength) s.adaptlen_tot_on = false;
  if (adapt != SedAdaptTotal::kMaxBedSuspLength && adapt != SedAdaptTotal::kWghtAvgBedSuspLength)
    s.adaptlen_susp_on = s.adaptlen_bed_on = false;
  if (!waves) {
    g(kOutWave).list_id = g(kOutWaveadv).list_id = 0;
    s.wavedetails_on = s.wavediss_on = s.waverad_on = s.wavefracbrk_on = s.wavedisscoef_on = false;
    s.waveorb_on = s.wavelen_on = s.wavevel_on = s.wavevelmag_on = s.rollenergy_on = s.rollstress_on = false;
  } else {
    // Must precede the roller test below: the details switch turns the roller datasets on, and a
    // run without a roller has to turn them off again.
    if (s.wavedetails_on)
      s.wavediss_on = s.wavebrkidx_on = s.waverad_on = s.wavefracbrk_on = s.waveorb_on = s.wavelen_on =
          s.rollenergy_on = s.rollstress_on = true;
    if (!c.roller_on) s.rollenergy_on = s.rollstress_on = s.rolldiss_on = false;
    if (!flow.settings.wave_mass_flux) s.wavevel_on = s.wavevelmag_on = false;
  }
  if (!met_wind_on()) {
    g(kOutMet).list_id = 0;
    s.windmag_on = s.windstress_on = s.windstressmag_on = false;
  }
  if (!met_press_on()) s.atmpres_on = s.atmpresgrad_on = false;
  if (flow.settings.solution_scheme == kSchemeImplicit) {
    if (diag.debug_mode) s.presres_on = s.velres_on = true;
  } else {
    s.presres_on = s.velres_on = false;
  }
  // Bed-friction datasets without a list of their own go with the velocities into "_vel.h5".
  if ((s.bedshear_on || s.normrough_on || s.normapprough_on) && g(kOutFric).list_id == 0)
    take_over(g(kOutFric), g(kOutVel));
  // Tested after the take-over, so a group that has just received the velocity list counts too. If
  // the velocities have no list either, the id is still 0 and the roughness switches stay as they
  // are.
  if (g(kOutFric).list_id != 0)
    s.roughht_on = s.roughripple_on = s.roughmegaripple_on = s.roughdune_on = s.roughgrain_on = s.roughtransp_on =
        s.manning_on = true;
}

// The group's own copy of its list's times, with the times before the model time passed over.
void group_times(OutGroup& grp) {
  // Ids outside 1 to kOutNumLists, 0 included, and empty lists switch the group off.
  const int id = grp.list_id;
  const OutTimeList* list = (id >= 1 && id <= kOutNumLists) ? &out.settings.time_list(id) : nullptr;
  if (!list || list->ntimes <= 0) {
    grp.on = false;
    grp.ntimes = 0;
    return;
  }
  grp.ntimes = list->ntimes;
  grp.times = list->times;
  // The loop below moves idx to the first time not yet passed: with times 0, 1, 2, 3 and a model
  // time of 1.5 it stops at 3, the entry for 2. The 0.0001 h margin keeps a time equal to the
  // model time. idx never goes beyond the last entry, even if that time has passed too.
  grp.idx = 1;
  grp.tested = grp.due = false;
  grp.on = true;
  while (grp.idx < grp.ntimes && grp.times(grp.idx) + 0.0001 < static_cast<double>(run.timehrs)) grp.idx += 1;
  // Only a bare file name gets the flow path in front; one that already has a folder is kept.
  std::string folder;
  filepath(grp.file, folder);
  if (folder.empty()) grp.file = rtrim(run.flow_path) + grp.file;
}

// Removes an old result file; one that exists but cannot be removed stops the run.
void delete_result_file(const std::string& name) {
  std::error_code ec;
  // Groups can share a file, so a second call for the same name finds nothing and simply returns.
  if (!std::filesystem::exists(name, ec)) return;
  if (!std::filesystem::remove(name, ec) || ec) diag_print_error("Could not access output file " + name);
}

}  // namespace

void out_init(const OutCouplingState& coupling) {
  OutVars::Settings& s = out.settings;
  Array1<OutGroup>& g = out.work.group;

  reference_time();
  s.steer_on = coupling.steer_on;

  out_file_names();
  // A card version of 3.7 puts all groups into sol_file; from 3.8 on, each group's file is
  // grid_rec plus its suffix, such as "_wse.h5".
  const bool one_file = run.card_version < kVersionGroupFiles;
  for (int k = 1; k <= kOutNumGroups; ++k) {
    g(k).name = kGroupNames[k - 1].name;
    g(k).file = one_file ? s.sol_file : s.grid_rec + std::string(kGroupNames[k - 1].suffix);
    g(k).on = false;
    g(k).idx = 1;
  }

  adjust_to_modules(coupling);
  for (int k = 1; k <= kOutNumGroups; ++k) group_times(g(k));

  // These take-overs come after group_times, so the receiver gets times, index and a file path
  // that are already complete. Sediment and salinity without lists of their own are thus written
  // at the transport times into the transport file.
  if (g(kOutTrans).on) {
    if (g(kOutSed).list_id == 0 && sed.settings.on) take_over(g(kOutSed), g(kOutTrans));
    if (g(kOutSalt).list_id == 0 && sal.settings.on) take_over(g(kOutSalt), g(kOutTrans));
  }
  if (g(kOutWave).on && g(kOutWaveadv).list_id == 0 && s.wavedetails_on && coupling.steer_on)
    take_over(g(kOutWaveadv), g(kOutWave));
  if (!flow.settings.wave_mass_flux) s.totvel_on = s.totvelmag_on = s.wavevel_on = s.wavevelmag_on = false;
  // Follows the mass-flux test because that may just have cleared totvel_on, and the magnitude is
  // not kept without the vector.
  if (!s.totvel_on) s.totvelmag_on = false;

  if (hot.settings.cold_start) {
    // A continued run keeps these files and goes on in them; the diagnostic file below is removed
    // in both cases.
    delete_result_file(s.sol_file);
    for (int k = 1; k <= kOutNumGroups; ++k)
      if (g(k).on) delete_result_file(g(k).file);
  }
  delete_result_file(s.diag_file);

  // The wave group reads the wave fields on the flow cells from its first output on.
  if (g(kOutWave).on) wave_fields_alloc();
  out_dataset_init();
  // Scratch arrays over all ncellsD entries; the gradient arrays below are sized only if a dataset
  // that needs them is switched on.
  out.work.s1.resize(grid.ncellsD);
  out.work.s2.resize(grid.ncellsD);
  out.work.s3.resize(grid.ncellsD);
  if (s.velgrad_on || s.velcurv_on || s.streamcurv_on)
    for (Array1<real>* a : {&out.work.dux, &out.work.duy, &out.work.dvx, &out.work.dvy}) a->resize(grid.ncellsD);
  if (s.cellarea_on)
    out_write_scalar(s.sol_file, rtrim(s.sim_label) + "/", "Cell_Area", grid.areap, "m^2", run.timehrs, 1);
  if (s.super_on) {
    const std::string prefix = rtrim(run.flow_path) + rtrim(run.out_label);
    out_sup_init(prefix);
    out_sup_xy(prefix, rtrim(run.out_label));
    if (s.cellarea_on) out_sup_scalar(prefix, "Cell_Area", "area", grid.areap);
  }
}

}  // namespace tav
