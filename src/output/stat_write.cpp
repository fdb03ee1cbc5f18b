// The statistics datasets: the table of results, the write at the end of a period and the
// reading back of a selection of them when a run continues from a hot start.
#include <cmath>
#include <string>

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "common/out_vars.hpp"
#include "common/run_vars.hpp"
#include "common/strings.hpp"
#include "datafile/datafile.hpp"
#include "flow/flow_vars.hpp"
#include "grid/grid_vars.hpp"
#include "input/read_dataset.hpp"
#include "output/out_dataset.hpp"
#include "output/stat_table.hpp"

namespace tav {

namespace {

using F = StatFields;

constexpr StatRow scalar(int g, std::string_view name, std::string_view units, Array1<real> F::*x, real start = 0.0f,
                         bool restore = false) {
  return {g, name, units, x, nullptr, start, false, false, restore};
}
constexpr StatRow vector(int g, std::string_view name, std::string_view units, Array1<real> F::*x,
                         Array1<real> F::*y, bool restore = false) {
  return {g, name, units, x, y, 0.0f, false, false, restore};
}
constexpr StatRow kept(int g, std::string_view name, std::string_view units, Array1<real> F::*x,
                       bool structured = false) {
  return {g, name, units, x, nullptr, 0.0f, true, structured, false};
}
constexpr StatRow structured(std::string_view name, Array1<real> F::*x) {
  return {kStatFlow, name, "none", x, nullptr, 0.0f, false, true, false};
}

constexpr bool kRestore = true;

const StatRow kRows[] = {
    // Flow.
    scalar(kStatFlow, "Water_Elevation_Max", "m", &F::wse_max, 0.0f, kRestore),
    scalar(kStatFlow, "Water_Elevation_Min", "m", &F::wse_min, kStatBig),
    kept(kStatFlow, "Water_Elevation_Max_Time", "hrs", &F::wse_max_time),
    kept(kStatFlow, "Water_Elevation_Min_Time", "hrs", &F::wse_min_time),
    scalar(kStatFlow, "Water_Elevation_Avg", "m", &F::wse_avg),
    scalar(kStatFlow, "Hydroperiod", "none", &F::hydroperiod, 0.0f, kRestore),
    scalar(kStatFlow, "Water_Elevation_Grad_Max_Mag", "none", &F::wse_grad_max, 0.0f, kRestore),
    vector(kStatFlow, "Current_Velocity_Max", "m/s", &F::vel_max_x, &F::vel_max_y, kRestore),
    scalar(kStatFlow, "Current_Velocity_Max_Mag", "m/s", &F::vel_max_mag, 0.0f, kRestore),
    kept(kStatFlow, "Current_Velocity_Max_Time", "hrs", &F::vel_max_time),
    vector(kStatFlow, "Current_Residual", "m/s", &F::cur_res_x, &F::cur_res_y, kRestore),
    scalar(kStatFlow, "Current_Residual_Mag", "m/s", &F::cur_res_mag, 0.0f, kRestore),
    scalar(kStatFlow, "Flow_Curvature", "1/m", &F::curvature),
    scalar(kStatFlow, "Cur_Grad_Max_Mag", "1/s", &F::cur_grad_max, 0.0f, kRestore),
    kept(kStatFlow, "Grid_Qual_Smoothness", "none", &F::gq_smooth, true),
    structured("Grid_Qual_Courant_X", &F::gq_courant_x),
    structured("Grid_Qual_Courant_Y", &F::gq_courant_y),
    structured("Grid_Qual_Froude_X", &F::gq_froude_x),
    structured("Grid_Qual_Froude_Y", &F::gq_froude_y),
    scalar(kStatFlow, "Vx_Norm_Res_Avg", "none", &F::resu_avg),
    scalar(kStatFlow, "Vy_Norm_Res_Avg", "none", &F::resv_avg),
    scalar(kStatFlow, "Pres_Norm_Res_Avg", "none", &F::resp_avg),
    scalar(kStatFlow, "Vx_Norm_Res_Max", "none", &F::resu_max),
    scalar(kStatFlow, "Vy_Norm_Res_Max", "none", &F::resv_max),
    scalar(kStatFlow, "Pres_Norm_Res_Max", "none", &F::resp_max),
    structured("Courant_Max_X", &F::courant_x),
    structured("Courant_Max_Y", &F::courant_y),
    // Sampled on every grid (wet cells), written only beside the Courant numbers.
    {kStatFlow, "Froude_Max_X", "none", &F::froude_x, nullptr, 0.0f, false, true, false},
    {kStatFlow, "Froude_Max_Y", "none", &F::froude_y, nullptr, 0.0f, false, true, false},
    scalar(kStatFlow, "dudx_Max", "1/s", &F::dudx_max),
    scalar(kStatFlow, "dudy_Max", "1/s", &F::dudy_max),
    scalar(kStatFlow, "dvdx_Max", "1/s", &F::dvdx_max),
    scalar(kStatFlow, "dvdy_Max", "1/s", &F::dvdy_max),
    // Sediment.
    kept(kStatSed, "Ones", "none", &F::ones),
    vector(kStatSed, "Sed_Transp_Max", "kg/m/s", &F::sed_max_x, &F::sed_max_y, kRestore),
    scalar(kStatSed, "Sed_Transp_Max_Mag", "kg/m/s", &F::sed_max_mag),
    vector(kStatSed, "Sed_Transp_Net", "kg/m/s", &F::sed_net_x, &F::sed_net_y, kRestore),
    scalar(kStatSed, "Sed_Transp_Net_Mag", "kg/m/s", &F::sed_net_mag, 0.0f, kRestore),
    scalar(kStatSed, "Sed_Transp_Gross_Mag", "kg/m/s", &F::sed_gross, 0.0f, kRestore),
    scalar(kStatSed, "Conc_Norm_Res_Avg", "none", &F::conc_res),
    // Salinity.
    scalar(kStatSal, "Salinity_Max", "ppt", &F::sal_max),
    scalar(kStatSal, "Salinity_Min", "ppt", &F::sal_min, kStatBig),
    scalar(kStatSal, "Salinity_Avg", "ppt", &F::sal_avg),
    scalar(kStatSal, "Salinity_Norm_Res", "none", &F::sal_res),
    // Waves.
    scalar(kStatWave, "Wave_Height_Max", "m", &F::whgt_max),
    scalar(kStatWave, "Wave_Breaking_Max", "none", &F::wbrk_max),
    scalar(kStatWave, "Ursell_Max", "none", &F::ursell_max),
    scalar(kStatWave, "Wave_Height_Mean", "m", &F::whgt_mean),
    vector(kStatWave, "Wave_Height_Mean_Vec", "m", &F::whgt_vec_x, &F::whgt_vec_y),
    scalar(kStatWave, "Wave_Period_Mean", "sec", &F::wper_mean),
};

constexpr std::string_view kCardNames[kStatNumGroups] = {"FLOW_STATISTICS", "SEDIMENT_STATISTICS",
                                                         "SALINITY_STATISTICS", "WAVE_STATISTICS"};
constexpr std::string_view kWriteNames[kStatNumGroups] = {"Flow", "Sediment", "Salinity", "Wave"};

// Sums of the period to averages (and scaled transports), magnitudes of the averaged vectors.
// Flow and salinity in every active cell; sediment and waves only in the cells wet now, so a
// cell that has dried keeps its sums and no magnitude.
void finish_period(int g) {
  StatFields& f = stats.state.f;
  const int n = grid.ncells;
  const real ninv = 1.0f / static_cast<real>(std::max(stats.state.count[static_cast<std::size_t>(g)], 1));
  const View1<const int> iwet = flow.state.iwet;
  auto avg = [&](Array1<real>& a, int i) { a(i) *= ninv; };
  switch (g) {
    case kStatFlow:
      for (int i = 1; i <= n; ++i) {
        for (Array1<real>* a : {&f.wse_avg, &f.hydroperiod, &f.cur_res_x, &f.cur_res_y, &f.curvature, &f.resu_avg,
                                &f.resv_avg, &f.resp_avg})
          avg(*a, i);
        f.cur_res_mag(i) = std::hypot(f.cur_res_x(i), f.cur_res_y(i));
      }
      break;
    case kStatSed: {
      // Net and gross transport: samples times interval over period length, the time average
      // when the interval equals the time step.
      const StatPeriod& p = stats.settings.sed;
      const real scale = p.interval / (p.end - p.start);
      for (int i = 1; i <= n; ++i) {
        if (iwet(i) == 0) continue;
        f.sed_max_mag(i) = std::hypot(f.sed_max_x(i), f.sed_max_y(i));
        f.sed_net_x(i) *= scale;
        f.sed_net_y(i) *= scale;
        f.sed_net_mag(i) = std::hypot(f.sed_net_x(i), f.sed_net_y(i));
        f.sed_gross(i) *= scale;
        avg(f.conc_res, i);
      }
      break;
    }
    case kStatSal:
      for (int i = 1; i <= n; ++i) avg(f.sal_avg, i), avg(f.sal_res, i);
      break;
    default:
      for (int i = 1; i <= n; ++i) {
        if (iwet(i) == 0) continue;
        avg(f.whgt_vec_x, i);
        avg(f.whgt_vec_y, i);
        f.whgt_mean(i) = std::hypot(f.whgt_vec_x(i), f.whgt_vec_y(i));
        avg(f.wper_mean, i);
      }
      break;
  }
}

// Whether a row's arrays exist in this run.
bool row_present(const StatRow& r) {
  return stat_period(r.group).on && !(r.structured && grid.ncellpoly > 0);
}

}  // namespace

std::span<const StatRow> stat_rows() { return kRows; }

std::string_view stat_card_name(int g) { return kCardNames[g]; }

void stat_write_group(int g) {
  finish_period(g);
  diag_print_message(" ", "Writing " + std::string(kWriteNames[g]) + " Statistics at: " + fmt_f(run.timehrs, 7, 2) + " hrs",
                     " ");
  const StatVars::Settings& s = stats.settings;
  StatFields& f = stats.state.f;
  for (const StatRow& r : kRows) {
    if (r.group != g || !row_present(r)) continue;
    if (r.y)
      out_write_vector(s.file, s.path, std::string(r.name), f.*r.x, f.*r.y, std::string(r.units), run.timehrs, 1);
    else
      out_write_scalar(s.file, s.path, std::string(r.name), f.*r.x, std::string(r.units), run.timehrs, 1);
  }
  stats.state.count[static_cast<std::size_t>(g)] = 0;
  for (const StatRow& r : kRows) {
    if (r.group != g || r.keep || !row_present(r)) continue;
    (f.*r.x).fill(r.start);
    if (r.y) (f.*r.y).fill(r.start);
  }
}

void stat_restore() {
  const StatVars::Settings& s = stats.settings;
  {
    DataFile file;
    if (datafile_open(s.file, true, file) < 0) {
      diag_print_warning("Could not open simulation statistics file: ", s.file);
      return;
    }
    DataGroup group;
    if (group_open(file, rtrim(out.settings.sim_label), group) < 0) {
      diag_print_warning("Invalid dataset in simulation statistics file: ", s.file, "  Path: ",
                         rtrim(out.settings.sim_label));
      return;
    }
  }
  // The values land unchanged in the accumulators of the new period (an average read back
  // counts as one sum); the sample count starts again from 0.
  StatFields& f = stats.state.f;
  for (const StatRow& r : kRows) {
    if (!r.restore || !row_present(r)) continue;
    const std::string path = s.path + std::string(r.name);
    int status = 0;
    if (r.y)
      read_vec_dataset(s.file, path, f.*r.x, f.*r.y, status);
    else
      read_scal_dataset(s.file, path, f.*r.x, status);
    if (status < 0) diag_print_error("Could not read simulation statistics dataset: ", s.file, "  Path: " + path);
  }
}

}  // namespace tav
